// Grouping node turning about an axis (kept, the axis is not applied here).
#pragma once

#include "SgGroup.h"

class SgBillboard : public SgGroup {
public:
    SgBillboard();
    ~SgBillboard() override;
    const char* ClassName() const override { return "SgBillboard"; }
    SgClassInfo* ClassInfo() const override;
    int ExecTraverse(SgMatrix* state) override;
    SgNode* NewInstance() override;

    SgSFVec3f axisOfRotation;

    static SgClassInfo* ClassRecord();
};
