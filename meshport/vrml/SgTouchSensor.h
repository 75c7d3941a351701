// Touch sensor: the partition sends its touchTime; it computes nothing itself.
#pragma once

#include "SgNode.h"

class SgTouchSensor : public SgNode {
public:
    SgTouchSensor();
    ~SgTouchSensor() override;
    const char* ClassName() const override { return "SgTouchSensor"; }
    SgClassInfo* ClassInfo() const override;
    SgNode* NewInstance() override;
    int PointingSensorTest() override { return 0; }
    int ExecTraverse(SgMatrix*) override { return 0; }

    SgSFBool enabled;

    static SgClassInfo* ClassRecord();
};
