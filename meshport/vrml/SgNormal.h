// A list of normal vectors.
#pragma once

#include "SgNode.h"

// Node with one registered field, the vector list; destroying it first lets go of member nodes.
class SgNormal : public SgNode {
public:
    SgNormal();
    ~SgNormal() override;
    const char* ClassName() const override { return "SgNormal"; }
    SgClassInfo* ClassInfo() const override;
    SgNode* NewInstance() override;

    SgMFVec3f vector;

    static SgClassInfo* ClassRecord();
};
