// Points of a coordinate node, optionally coloured.
#pragma once

#include "SgNode.h"

class SgPointSet : public SgNode {
public:
    SgPointSet();
    ~SgPointSet() override;
    const char* ClassName() const override { return "SgPointSet"; }
    SgClassInfo* ClassInfo() const override;
    int ExecTraverse(SgMatrix* state) override;
    SgNode* NewInstance() override;
    // The coordinate node's box; 1 without coordinates.
    int GetBoundingBox(SgVec3f* min, SgVec3f* max) override;

    SgSFNode color;
    SgSFNode coord;

    static SgClassInfo* ClassRecord();
};
