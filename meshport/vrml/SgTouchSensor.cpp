/*
 * Registers the touch sensor's class record and its one field here, enabled; the constructor makes
 * the record on first use, so ClassInfo has it once an instance exists.
 */
#include "SgTouchSensor.h"
#include "SgObject.h"

#include <new>

#include "SgClassInfo.h"

namespace {
SgClassInfo* g_info = nullptr;
}

SgClassInfo* SgTouchSensor::ClassRecord()
{
    return SgClassInfo::Register(&g_info, "SgTouchSensor", SgNode::NodeClassInfo());
}

SgTouchSensor::SgTouchSensor()
{
    if (!g_info)
        ClassRecord();
    RegisterMember("enabled", &enabled, 0);
    RegisterDone();
}

SgTouchSensor::~SgTouchSensor()
{
    ReleaseMemberNodes();
}

SgClassInfo* SgTouchSensor::ClassInfo() const
{
    return g_info;
}

SgNode* SgTouchSensor::NewInstance()
{
    return new (SgNoThrow) SgTouchSensor();
}
