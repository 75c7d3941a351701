// Time sensor, driven by Tick with the clock's time: isActive when it starts, cycleTime at every new
// cycle, fraction at every active tick. Nothing is sent when it stops.
#pragma once

#include "SgNode.h"

class SgTimeSensor : public SgNode {
public:
    SgTimeSensor();
    ~SgTimeSensor() override;
    const char* ClassName() const override { return "SgTimeSensor"; }
    SgClassInfo* ClassInfo() const override;
    SgNode* NewInstance() override;
    int ExecTraverse(SgMatrix*) override { return 0; }
    // One tick at the given time; 0.
    int Tick(float now);
    // The time of the last active tick, -1 while inactive.
    float LastTick() const { return lastTick_; }

    SgSFTime cycleInterval;
    SgSFBool enabled;
    SgSFBool loop;
    SgSFTime startTime;
    SgSFTime stopTime;

    static SgClassInfo* ClassRecord();

private:
    float lastTick_ = -1.0f;
};
