/*
 * Sets up a cylinder node with its default size, registers its members and reports its extent. The
 * box depends on radius and height alone, so switching off side, top or bottom does not shrink it.
 */
#include "SgCylinder.h"
#include "SgObject.h"

#include <new>

#include "SgClassInfo.h"

namespace {
SgClassInfo* g_info = nullptr;
}

SgClassInfo* SgCylinder::ClassRecord()
{
    return SgClassInfo::Register(&g_info, "SgCylinder", SgNode::NodeClassInfo());
}

SgCylinder::SgCylinder()
{
    if (!g_info)
        ClassRecord();
    height.Set(2.0f);
    radius.Set(1.0f);
    RegisterMember("bottom", &bottom, 1);
    RegisterMember("height", &height, 1);
    RegisterMember("radius", &radius, 1);
    RegisterMember("side", &side, 1);
    RegisterMember("top", &top, 1);
    RegisterDone();
}

SgCylinder::~SgCylinder()
{
    ReleaseMemberNodes();
}

SgClassInfo* SgCylinder::ClassInfo() const
{
    return g_info;
}

SgNode* SgCylinder::NewInstance()
{
    return new (SgNoThrow) SgCylinder();
}

int SgCylinder::GetBoundingBox(SgVec3f* min, SgVec3f* max)
{
    const float r = *radius.Get();
    // A radius of 3 and a height of 10 give h = 5 and a box from (-3, -5, -3) to (3, 5, 3).
    const float h = 0.5f * *height.Get();
    *min = SgVec3f(-r, -h, -r);
    *max = SgVec3f(r, h, r);
    return 0;
}
