// A geometry with its appearance.
#pragma once

#include "SgNode.h"

class SgShape : public SgNode {
public:
    SgShape();
    ~SgShape() override;
    const char* ClassName() const override { return "SgShape"; }
    SgClassInfo* ClassInfo() const override;
    int ExecTraverse(SgMatrix* state) override;
    SgNode* NewInstance() override;
    // The geometry's box; 1 without geometry or when the geometry has none.
    int GetBoundingBox(SgVec3f* min, SgVec3f* max) override;

    SgSFNode appearance;
    SgSFNode geometry;

    static SgClassInfo* ClassRecord();

protected:
    bool MemberAtDefault(const SgMemberTable& member) const override;
};
