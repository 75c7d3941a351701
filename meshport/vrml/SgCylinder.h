// Cylinder along y, centred on the origin.
#pragma once

#include "SgNode.h"

class SgCylinder : public SgNode {
public:
    SgCylinder();
    ~SgCylinder() override;
    const char* ClassName() const override { return "SgCylinder"; }
    SgClassInfo* ClassInfo() const override;
    int ExecTraverse(SgMatrix* state) override;
    SgNode* NewInstance() override;
    // The cylinder as drawn: half the height above and below the origin.
    int GetBoundingBox(SgVec3f* min, SgVec3f* max) override;

    SgSFBool bottom;
    SgSFFloat height;
    SgSFFloat radius;
    SgSFBool side;
    SgSFBool top;

    static SgClassInfo* ClassRecord();
};
