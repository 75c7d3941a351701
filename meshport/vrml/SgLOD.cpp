/*
 * Picks the level to draw by measuring from the bound viewpoint to the transformed centre and
 * counting the ranges that the distance has reached.
 */
#include "SgLOD.h"
#include "SgObject.h"

#include <cmath>
#include <new>

#include "SgClassInfo.h"
#include "SgMatrix.h"
#include "SgViewpoint.h"

namespace {
SgClassInfo* g_info = nullptr;
}

SgClassInfo* SgLOD::ClassRecord()
{
    return SgClassInfo::Register(&g_info, "SgLOD", SgNode::NodeClassInfo());
}

SgLOD::SgLOD()
{
    if (!g_info)
        ClassRecord();
    RegisterMember("level", &level, 0);
    RegisterMember("center", &center, 1);
    RegisterMember("range", &range, 1);
    RegisterDone();
}

SgLOD::~SgLOD()
{
    ReleaseMemberNodes();
}

SgClassInfo* SgLOD::ClassInfo() const
{
    return g_info;
}

SgNode* SgLOD::NewInstance()
{
    return new (SgNoThrow) SgLOD();
}

SgNode* SgLOD::SelectLevel(const SgMatrix& matrix)
{
    SgViewpoint* viewpoint = SgViewpoint::Bound();
    // Stays 0 without a bound viewpoint, which selects the first level.
    int i = 0;
    if (viewpoint) {
        const SgVec3f& viewer = *viewpoint->position.Get();
        SgVec3f c;
        matrix.TransformPoint(c, *center.Get(), 1.0f);
        const float dx = viewer.x - c.x, dy = viewer.y - c.y, dz = viewer.z - c.z;
        const float d = std::sqrt(dx * dx + dy * dy + dz * dz);
        const float* ranges = range.GetArray();
        // Ranges 10 and 20 pick level 0 below 10, level 1 from 10 up to 20 and level 2 from 20 on,
        // so n ranges serve n + 1 levels.
        while (i < range.GetCount() && d >= ranges[i])
            ++i;
    }
    SgNode** p = level.Get(i);
    return p ? *p : nullptr;
}
