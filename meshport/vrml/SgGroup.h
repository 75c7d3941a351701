// Grouping node: children and the bounding box of their boxes. The special eventIns addChildren and
// removeChildren are registered but not handled: children change through the children member.
#pragma once

#include "SgNode.h"

class SgGroup : public SgNode {
public:
    SgGroup();
    ~SgGroup() override;
    const char* ClassName() const override { return "SgGroup"; }
    SgClassInfo* ClassInfo() const override;
    int ExecTraverse(SgMatrix* state) override;
    SgNode* NewInstance() override;
    int GetBoundingBox(SgVec3f* min, SgVec3f* max) override;
    SgMFNode* ChildrenField() override { return &children; }
    // The child at a 0-based index; null past the end, and with the index lines below 0.
    SgNode* GetChild(int index) override;

    SgMFNode children;
    SgSFVec3f bboxCenter;
    SgSFVec3f bboxSize;

    static SgClassInfo* ClassRecord();

protected:
    // The box around every child's box (in the children's coordinates); 1 when no child has one.
    int ChildrenBoundingBox(SgVec3f* min, SgVec3f* max);
    bool MemberAtDefault(const SgMemberTable& member) const override;
};
