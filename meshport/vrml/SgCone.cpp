/*
 * Sets up a cone node with its default size, registers its members and reports its extent. A
 * constructor asks for the class record while g_info is still null.
 */
#include "SgCone.h"
#include "SgObject.h"

#include <new>

#include "SgClassInfo.h"

namespace {
SgClassInfo* g_info = nullptr;
}

SgClassInfo* SgCone::ClassRecord()
{
    return SgClassInfo::Register(&g_info, "SgCone", SgNode::NodeClassInfo());
}

SgCone::SgCone()
{
    if (!g_info)
        ClassRecord();
    bottomRadius.Set(1.0f);
    height.Set(2.0f);
    RegisterMember("bottomRadius", &bottomRadius, 1);
    RegisterMember("height", &height, 1);
    RegisterMember("side", &side, 1);
    RegisterMember("bottom", &bottom, 1);
    RegisterDone();
}

SgCone::~SgCone()
{
    ReleaseMemberNodes();
}

SgClassInfo* SgCone::ClassInfo() const
{
    return g_info;
}

SgNode* SgCone::NewInstance()
{
    return new (SgNoThrow) SgCone();
}

int SgCone::GetBoundingBox(SgVec3f* min, SgVec3f* max)
{
    // A radius of 1 and a height of 2 give r = 1 and h = 1, so the box runs from (-1, -1, -1) to
    // (1, 1, 1).
    const float r = *bottomRadius.Get();
    const float h = 0.5f * *height.Get();
    *min = SgVec3f(-r, -h, -r);
    *max = SgVec3f(r, h, r);
    return 0;
}
