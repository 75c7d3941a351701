// Grouping node with a local transformation.
#pragma once

#include "SgMatrix.h"
#include "SgGroup.h"

class SgTransform : public SgGroup {
public:
    SgTransform();
    ~SgTransform() override;
    const char* ClassName() const override { return "SgTransform"; }
    SgClassInfo* ClassInfo() const override;
    int ExecTraverse(SgMatrix* state) override;
    SgNode* NewInstance() override;
    int GetBoundingBox(SgVec3f* min, SgVec3f* max) override;
    // The local matrix: T(translation) T(center) R(rotation) R(scaleOrientation) S(scale)
    // R(scaleOrientation)^-1 T(-center).
    void BuildMatrix(SgMatrix& matrix) const;

    SgSFVec3f center;
    SgSFRotation rotation;
    SgSFVec3f scale;
    SgSFRotation scaleOrientation;
    SgSFVec3f translation;

    static SgClassInfo* ClassRecord();

protected:
    bool MemberAtDefault(const SgMemberTable& member) const override;
};
