/*
 * Supplies a sphere's single field, its class record and its bounding box. The box is worked out
 * from the radius at the time of the call, so nothing has to be refreshed when the radius changes.
 */
#include "SgSphere.h"
#include "SgObject.h"

#include <new>

#include "SgClassInfo.h"

namespace {
SgClassInfo* g_info = nullptr;
}

SgClassInfo* SgSphere::ClassRecord()
{
    return SgClassInfo::Register(&g_info, "SgSphere", SgNode::NodeClassInfo());
}

SgSphere::SgSphere()
{
    if (!g_info)
        ClassRecord();
    radius.Set(1.0f);
    RegisterMember("radius", &radius, 1);
    RegisterDone();
}

SgSphere::~SgSphere()
{
    ReleaseMemberNodes();
}

SgClassInfo* SgSphere::ClassInfo() const
{
    return g_info;
}

SgNode* SgSphere::NewInstance()
{
    return new (SgNoThrow) SgSphere();
}

int SgSphere::GetBoundingBox(SgVec3f* min, SgVec3f* max)
{
    // A radius of 2.5 gives the corners (-2.5, -2.5, -2.5) and (2.5, 2.5, 2.5).
    const float r = *radius.Get();
    *min = SgVec3f(-r, -r, -r);
    *max = SgVec3f(r, r, r);
    return 0;
}
