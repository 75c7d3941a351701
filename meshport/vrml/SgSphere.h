// Sphere centred on the origin.
#pragma once

#include "SgNode.h"

// The radius is the whole state. GetBoundingBox writes through both pointers unchecked, so neither
// may be null.
class SgSphere : public SgNode {
public:
    SgSphere();
    ~SgSphere() override;
    const char* ClassName() const override { return "SgSphere"; }
    SgClassInfo* ClassInfo() const override;
    int ExecTraverse(SgMatrix* state) override;
    SgNode* NewInstance() override;
    int GetBoundingBox(SgVec3f* min, SgVec3f* max) override;

    SgSFFloat radius;

    static SgClassInfo* ClassRecord();
};
