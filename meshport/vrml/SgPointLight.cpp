/*
 * Sets up a point light's class record, its default values and the names its fields are registered
 * under.
 */
#include "SgPointLight.h"

#include "SgClassInfo.h"

namespace {
SgClassInfo* g_info = nullptr;
}

SgClassInfo* SgPointLight::ClassRecord()
{
    return SgClassInfo::Register(&g_info, "SgPointLight", SgNode::NodeClassInfo());
}

SgPointLight::SgPointLight()
{
    if (!g_info)
        ClassRecord();
    // Only these four fields get a value here; the other three keep what their field types start
    // with.
    attenuation.Set(SgVec3f(1.0f, 0.0f, 0.0f));
    color.Set(SgCol(1.0f, 1.0f, 1.0f));
    intensity.Set(1.0f);
    radius.Set(100.0f);
    RegisterMember("ambientIntensity", &ambientIntensity, 0);
    RegisterMember("attenuation", &attenuation, 0);
    RegisterMember("color", &color, 0);
    RegisterMember("intensity", &intensity, 0);
    RegisterMember("location", &location, 0);
    RegisterMember("on", &on, 0);
    RegisterMember("radius", &radius, 0);
    RegisterDone();
}

SgPointLight::~SgPointLight()
{
    // Called while the fields still exist, since they are destroyed before the base destructor
    // runs.
    ReleaseMemberNodes();
}

SgClassInfo* SgPointLight::ClassInfo() const
{
    return g_info;
}
