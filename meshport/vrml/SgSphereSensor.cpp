/*
 * Registers the sensor's class and its three fields; no event is computed or sent here. The
 * constructor makes sure the class record exists before it registers the fields.
 */
#include "SgSphereSensor.h"

#include "SgClassInfo.h"

namespace {
SgClassInfo* g_info = nullptr;
}

SgClassInfo* SgSphereSensor::ClassRecord()
{
    return SgClassInfo::Register(&g_info, "SgSphereSensor", SgNode::NodeClassInfo());
}

SgSphereSensor::SgSphereSensor()
{
    if (!g_info)
        ClassRecord();
    // The x axis with a zero angle: no rotation, but still a usable axis.
    offset.Set(SgRotation(1.0f, 0.0f, 0.0f, 0.0f));
    RegisterMember("autoOffset", &autoOffset, 0);
    RegisterMember("enabled", &enabled, 0);
    RegisterMember("offset", &offset, 0);
    RegisterDone();
}

SgSphereSensor::~SgSphereSensor()
{
    ReleaseMemberNodes();
}

SgClassInfo* SgSphereSensor::ClassInfo() const
{
    return g_info;
}
