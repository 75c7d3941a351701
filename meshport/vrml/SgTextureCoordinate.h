// A list of texture coordinates.
#pragma once

#include "SgNode.h"

// There is no traversal or box of its own; the public point list is the whole content.
class SgTextureCoordinate : public SgNode {
public:
    SgTextureCoordinate();
    ~SgTextureCoordinate() override;
    const char* ClassName() const override { return "SgTextureCoordinate"; }
    SgClassInfo* ClassInfo() const override;
    SgNode* NewInstance() override;

    SgMFVec2f point;

    static SgClassInfo* ClassRecord();
};
