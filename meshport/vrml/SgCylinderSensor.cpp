/*
 * Creates the sensor's class record when needed, sets two defaults and registers the fields as
 * members.
 */
#include "SgCylinderSensor.h"

#include "SgClassInfo.h"

namespace {
SgClassInfo* g_info = nullptr;
}

SgClassInfo* SgCylinderSensor::ClassRecord()
{
    return SgClassInfo::Register(&g_info, "SgCylinderSensor", SgNode::NodeClassInfo());
}

SgCylinderSensor::SgCylinderSensor()
{
    if (!g_info)
        ClassRecord();
    // Set while the fields have no owner yet, so ValueChanged has no node to notify. The fields
    // not set here keep their type's initial value.
    diskAngle.Set(0.262f);
    maxAngle.Set(-1.0f);
    RegisterMember("autoOffset", &autoOffset, 0);
    RegisterMember("diskAngle", &diskAngle, 0);
    RegisterMember("enabled", &enabled, 0);
    RegisterMember("maxAngle", &maxAngle, 0);
    RegisterMember("minAngle", &minAngle, 0);
    RegisterMember("offset", &offset, 0);
    RegisterDone();
}

SgCylinderSensor::~SgCylinderSensor()
{
    ReleaseMemberNodes();
}

SgClassInfo* SgCylinderSensor::ClassInfo() const
{
    return g_info;
}
