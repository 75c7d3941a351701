/*
 * Sets up a spot light as a set of named fields with starting values. The constructor registers
 * the class when needed, sets the values and then registers the fields; the destructor releases
 * the nodes held by registered members.
 */
#include "SgSpotLight.h"

#include "SgClassInfo.h"

namespace {
SgClassInfo* g_info = nullptr;
}

SgClassInfo* SgSpotLight::ClassRecord()
{
    return SgClassInfo::Register(&g_info, "SgSpotLight", SgNode::NodeClassInfo());
}

SgSpotLight::SgSpotLight()
{
    if (!g_info)
        ClassRecord();
    attenuation.Set(SgVec3f(1.0f, 0.0f, 0.0f));
    // The starting beamWidth is twice the starting cutOffAngle: 1.570796 against 0.785398. The
    // fields on, location and ambientIntensity are left at their types' own starting values.
    beamWidth.Set(1.570796f);
    color.Set(SgCol(1.0f, 1.0f, 1.0f));
    cutOffAngle.Set(0.785398f);
    direction.Set(SgVec3f(0.0f, 0.0f, -1.0f));
    intensity.Set(1.0f);
    radius.Set(100.0f);
    RegisterMember("ambientIntensity", &ambientIntensity, 0);
    RegisterMember("attenuation", &attenuation, 0);
    RegisterMember("beamWidth", &beamWidth, 0);
    RegisterMember("color", &color, 0);
    RegisterMember("cutOffAngle", &cutOffAngle, 0);
    RegisterMember("direction", &direction, 0);
    RegisterMember("intensity", &intensity, 0);
    RegisterMember("location", &location, 0);
    RegisterMember("on", &on, 0);
    RegisterMember("radius", &radius, 0);
    RegisterDone();
}

SgSpotLight::~SgSpotLight()
{
    ReleaseMemberNodes();
}

SgClassInfo* SgSpotLight::ClassInfo() const
{
    return g_info;
}
