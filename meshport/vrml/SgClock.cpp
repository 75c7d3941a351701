/*
 * Keeps the time, the frame flag and the last processor clock reading in process-wide variables,
 * shared by all SgClock objects.
 */
#include "SgClock.h"

#include "SgClassInfo.h"

namespace {
SgClassInfo* g_info = nullptr;
float g_time = 0.1f;
// Starts at 1, as if a frame were already marked, until the first Stamp clears it.
int g_frameFlag = 1;
std::clock_t g_stamp = 0;
}

SgClassInfo* SgClock::ClassRecord()
{
    return SgClassInfo::Register(&g_info, "SgClock", SgObject::ObjectClassInfo());
}

SgClock::SgClock()
{
    if (!g_info)
        ClassRecord();
}

SgClassInfo* SgClock::ClassInfo() const
{
    return g_info;
}

float SgClock::Now()
{
    return g_time;
}

void SgClock::SetTime(float value)
{
    g_time = value;
}

void SgClock::Advance(float delta)
{
    g_time += delta;
}

void SgClock::MarkFrame()
{
    g_frameFlag = 1;
}

std::clock_t SgClock::Stamp()
{
    g_stamp = std::clock();
    g_frameFlag = 0;
    return g_stamp;
}

int SgClock::FrameFlag()
{
    return g_frameFlag;
}
