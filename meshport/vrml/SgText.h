// Text strings, drawn with the renderer's bitmap font.
#pragma once

#include "SgNode.h"

class SgText : public SgNode {
public:
    SgText();
    ~SgText() override;
    const char* ClassName() const override { return "SgText"; }
    SgClassInfo* ClassInfo() const override;
    int ExecTraverse(SgMatrix* state) override;
    SgNode* NewInstance() override;
    // An empty box at the origin.
    int GetBoundingBox(SgVec3f* min, SgVec3f* max) override;

    SgMFString string;
    SgSFNode fontStyle;
    SgMFFloat length;
    SgSFFloat maxExtent;

    static SgClassInfo* ClassRecord();

protected:
    bool MemberAtDefault(const SgMemberTable& member) const override;
};
