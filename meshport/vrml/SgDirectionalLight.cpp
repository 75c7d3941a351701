/*
 * Sets up a directional light node: white, shining along negative z, with an intensity of 1. The
 * fields are then registered as members.
 */
#include "SgDirectionalLight.h"
#include "SgObject.h"

#include <new>

#include "SgClassInfo.h"

namespace {
SgClassInfo* g_info = nullptr;
}

SgClassInfo* SgDirectionalLight::ClassRecord()
{
    return SgClassInfo::Register(&g_info, "SgDirectionalLight", SgNode::NodeClassInfo());
}

SgDirectionalLight::SgDirectionalLight()
{
    if (!g_info)
        ClassRecord();
    // These defaults are stored before registration, while the fields have no owner, so no cache
    // is cleared and no event is sent.
    color.Set(SgCol(1.0f, 1.0f, 1.0f));
    direction.Set(SgVec3f(0.0f, 0.0f, -1.0f));
    intensity.Set(1.0f);
    RegisterMember("ambientIntensity", &ambientIntensity, 0);
    RegisterMember("color", &color, 0);
    RegisterMember("direction", &direction, 0);
    RegisterMember("intensity", &intensity, 0);
    RegisterMember("on", &on, 0);
    RegisterDone();
}

SgDirectionalLight::~SgDirectionalLight()
{
    ReleaseMemberNodes();
}

SgClassInfo* SgDirectionalLight::ClassInfo() const
{
    return g_info;
}

SgNode* SgDirectionalLight::NewInstance()
{
    return new (SgNoThrow) SgDirectionalLight();
}
