/*
 * Gives the sensor its class record and registers center, size and enabled by name; the first
 * instance registers the class if nothing has done so before.
 */
#include "SgProximitySensor.h"

#include "SgClassInfo.h"

namespace {
SgClassInfo* g_info = nullptr;
}

SgClassInfo* SgProximitySensor::ClassRecord()
{
    return SgClassInfo::Register(&g_info, "SgProximitySensor", SgNode::NodeClassInfo());
}

SgProximitySensor::SgProximitySensor()
{
    if (!g_info)
        ClassRecord();
    RegisterMember("center", &center, 0);
    RegisterMember("size", &size, 0);
    RegisterMember("enabled", &enabled, 0);
    RegisterDone();
}

SgProximitySensor::~SgProximitySensor()
{
    ReleaseMemberNodes();
}

SgClassInfo* SgProximitySensor::ClassInfo() const
{
    return g_info;
}
