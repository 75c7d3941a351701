// The runtime clock: one process-wide time in seconds (a float, as event times are) and a frame flag.
// Nothing advances it by itself: the host sets or advances it, and the time sensors read it.
#pragma once

#include <ctime>

#include "SgObject.h"

class SgClock : public SgObject {
public:
    SgClock();
    const char* ClassName() const override { return "SgClock"; }
    SgClassInfo* ClassInfo() const override;

    static float Now();
    static void SetTime(float value);
    static void Advance(float delta);
    // Sets the frame flag to 1.
    static void MarkFrame();
    // Records the processor clock reading, clears the frame flag and returns the reading.
    static std::clock_t Stamp();
    static int FrameFlag();

    static SgClassInfo* ClassRecord();
};
