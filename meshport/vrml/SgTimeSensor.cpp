/*
 * Turns clock times into events. Tick decides whether the sensor is active, then sends isActive,
 * cycleTime and fraction in that order, the first two only when due. lastTick_ carries the state
 * from one tick to the next, and a negative value means inactive.
 */
#include "SgTimeSensor.h"
#include "SgObject.h"

#include <cmath>
#include <new>

#include "SgClassInfo.h"

namespace {
SgClassInfo* g_info = nullptr;
}

SgClassInfo* SgTimeSensor::ClassRecord()
{
    return SgClassInfo::Register(&g_info, "SgTimeSensor", SgNode::NodeClassInfo());
}

SgTimeSensor::SgTimeSensor()
{
    if (!g_info)
        ClassRecord();
    cycleInterval.Set(1.0f);
    loop.Set(SG_FALSE);
    RegisterMember("cycleInterval", &cycleInterval, 0);
    RegisterMember("enabled", &enabled, 0);
    RegisterMember("loop", &loop, 0);
    RegisterMember("startTime", &startTime, 0);
    RegisterMember("stopTime", &stopTime, 0);
    RegisterDone();
    lastTick_ = -1.0f;
}

SgTimeSensor::~SgTimeSensor()
{
    ReleaseMemberNodes();
}

SgClassInfo* SgTimeSensor::ClassInfo() const
{
    return g_info;
}

SgNode* SgTimeSensor::NewInstance()
{
    return new (SgNoThrow) SgTimeSensor();
}

int SgTimeSensor::Tick(float now)
{
    const float cycle = *cycleInterval.Get();
    const float start = *startTime.Get();
    const float stop = *stopTime.Get();
    // Writing the test as !(cycle > 0) also turns away NaN, and keeps the division below from
    // having a zero divisor.
    if (*enabled.Get() != SG_TRUE || !(cycle > 0.0f) || now == lastTick_) {
        lastTick_ = -1.0f;
        return 0;
    }
    bool active;
    // Without loop the sensor runs for one cycle. With loop a stop time at or before the start
    // means no end.
    if (*loop.Get() != SG_TRUE)
        active = start <= now && now < start + cycle;
    else
        active = start <= now && (now < stop || stop <= start);
    if (!active) {
        lastTick_ = -1.0f;
        return 0;
    }
    if (lastTick_ < 0.0f) {
        SgSFBool isActive;
        isActive.Set(SG_TRUE);
        SendEventOut("isActive", &isActive);
    }
    const float f = (now - start) / cycle;
    // With start 10 and cycle 4, ticks at 13 and 15 give 0.75 and 1.25: the whole part changes, so
    // a cycle has begun, and the fraction sent is 0.25. After inactivity lastTick_ is -1, which
    // also counts as a new cycle for a start of zero or later.
    if (std::floor(f) != std::floor((lastTick_ - start) / cycle)) {
        SgSFTime cycleTime;
        cycleTime.Set(now);
        SendEventOut("cycleTime", &cycleTime);
    }
    SgSFFloat fraction;
    fraction.Set(f - std::floor(f));
    SendEventOut("fraction", &fraction);
    // Stored last, because the tests above compare with the previous tick.
    lastTick_ = now;
    return 0;
}
