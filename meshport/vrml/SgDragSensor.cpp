/*
 * Runs the start and end of a drag and remembers the sensor concerned in g_active, which is shared
 * by all drag sensors. BeginDrag stores the start state, announces the drag and then takes that
 * place; EndDrag announces the end and then empties it.
 */
#include "SgDragSensor.h"
#include "SgObject.h"

#include <new>

#include "SgClassInfo.h"

namespace {
SgClassInfo* g_info = nullptr;
SgDragSensor* g_active = nullptr;
}

SgClassInfo* SgDragSensor::ClassRecord()
{
    return SgClassInfo::Register(&g_info, "SgDragSensor", SgNode::NodeClassInfo());
}

SgDragSensor::SgDragSensor()
{
    if (!g_info)
        ClassRecord();
    RegisterDone();
}

SgDragSensor::~SgDragSensor()
{
    // A sensor deleted in the middle of a drag must not stay the active one.
    if (g_active == this)
        g_active = nullptr;
    ReleaseMemberNodes();
}

SgClassInfo* SgDragSensor::ClassInfo() const
{
    return g_info;
}

SgNode* SgDragSensor::NewInstance()
{
    return new (SgNoThrow) SgDragSensor();
}

SgDragSensor* SgDragSensor::ActiveDragSensor()
{
    return g_active;
}

int SgDragSensor::BeginDrag(const SgMatrix& pick, int x, int y)
{
    pickMatrix_ = pick;
    // The start state is in place before isActive goes out, so code reacting to the event finds
    // the new values.
    startX_ = startX2_ = x;
    startY_ = startY2_ = y;
    SgSFBool isActive;
    isActive.Set(SG_TRUE);
    const int result = SendEventOut("isActive", &isActive);
    // The sensor becomes active even when sending failed; the result just tells the caller.
    g_active = this;
    return result;
}

int SgDragSensor::EndDrag()
{
    SgSFBool isActive;
    isActive.Set(SG_FALSE);
    const int result = SendEventOut("isActive", &isActive);
    // Cleared after the event, so receivers of isActive FALSE can still find the active sensor.
    g_active = nullptr;
    return result;
}

int SgDragSensor::Drag(int, int)
{
    return 0;
}
