// Material, texture and texture transform of a shape.
#pragma once

#include "SgNode.h"

// Three node fields that may be null. A null field counts as being at its default, and each field
// is judged without regard to the other two.
class SgAppearance : public SgNode {
public:
    SgAppearance();
    ~SgAppearance() override;
    const char* ClassName() const override { return "SgAppearance"; }
    SgClassInfo* ClassInfo() const override;
    int ExecTraverse(SgMatrix* state) override;
    SgNode* NewInstance() override;

    SgSFNode material;
    SgSFNode texture;
    SgSFNode textureTransform;

    static SgClassInfo* ClassRecord();

protected:
    bool MemberAtDefault(const SgMemberTable& member) const override;
};
