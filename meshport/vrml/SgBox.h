// Box centred on the origin.
#pragma once

#include "SgNode.h"

class SgBox : public SgNode {
public:
    SgBox();
    ~SgBox() override;
    const char* ClassName() const override { return "SgBox"; }
    SgClassInfo* ClassInfo() const override;
    int ExecTraverse(SgMatrix* state) override;
    SgNode* NewInstance() override;
    // The box as drawn: half the size on each side of the origin.
    int GetBoundingBox(SgVec3f* min, SgVec3f* max) override;

    SgSFVec3f size;

    static SgClassInfo* ClassRecord();

protected:
    bool MemberAtDefault(const SgMemberTable& member) const override;
};
