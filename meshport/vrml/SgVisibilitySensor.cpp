/*
 * Registers the class record at the latest when the first sensor is constructed, and the three
 * fields as exposed members of each sensor.
 */
#include "SgVisibilitySensor.h"

#include "SgClassInfo.h"

namespace {
SgClassInfo* g_info = nullptr;
}

SgClassInfo* SgVisibilitySensor::ClassRecord()
{
    return SgClassInfo::Register(&g_info, "SgVisibilitySensor", SgNode::NodeClassInfo());
}

SgVisibilitySensor::SgVisibilitySensor()
{
    if (!g_info)
        ClassRecord();
    RegisterMember("center", &center, 0);
    RegisterMember("enabled", &enabled, 0);
    RegisterMember("size", &size, 0);
    RegisterDone();
}

SgVisibilitySensor::~SgVisibilitySensor()
{
    // Called while the fields still exist; they are destroyed before the base destructor starts.
    ReleaseMemberNodes();
}

SgClassInfo* SgVisibilitySensor::ClassInfo() const
{
    return g_info;
}
