// World information: keeps its fields.
#pragma once

#include "SgNode.h"

class SgWorldInfo : public SgNode {
public:
    SgWorldInfo();
    ~SgWorldInfo() override;
    const char* ClassName() const override { return "SgWorldInfo"; }
    SgClassInfo* ClassInfo() const override;

    SgMFString info;
    SgSFString title;

    static SgClassInfo* ClassRecord();
};
