// Cone along y, centred on the origin.
#pragma once

#include "SgNode.h"

class SgCone : public SgNode {
public:
    SgCone();
    ~SgCone() override;
    const char* ClassName() const override { return "SgCone"; }
    SgClassInfo* ClassInfo() const override;
    int ExecTraverse(SgMatrix* state) override;
    SgNode* NewInstance() override;
    // The cone as drawn: half the height above and below the origin.
    int GetBoundingBox(SgVec3f* min, SgVec3f* max) override;

    SgSFFloat bottomRadius;
    SgSFFloat height;
    SgSFBool side;
    SgSFBool bottom;

    static SgClassInfo* ClassRecord();
};
