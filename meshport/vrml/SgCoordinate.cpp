/*
 * Holds a point list as a node member and works out the box around it on demand. The box is kept
 * until ClearCache drops it. SgField::ValueChanged calls ClearCache on the owner, so edits to the
 * points have to run the field's change protocol.
 */
#include "SgCoordinate.h"
#include "SgObject.h"

#include <new>

#include "SgClassInfo.h"

namespace {
SgClassInfo* g_info = nullptr;
}

SgClassInfo* SgCoordinate::ClassRecord()
{
    return SgClassInfo::Register(&g_info, "SgCoordinate", SgNode::NodeClassInfo());
}

SgCoordinate::SgCoordinate()
{
    if (!g_info)
        ClassRecord();
    RegisterMember("point", &point, 0);
    RegisterDone();
}

SgCoordinate::~SgCoordinate()
{
    ReleaseMemberNodes();
}

SgClassInfo* SgCoordinate::ClassInfo() const
{
    return g_info;
}

SgNode* SgCoordinate::NewInstance()
{
    return new (SgNoThrow) SgCoordinate();
}

int SgCoordinate::ClearCache()
{
    boxValid_ = false;
    boxMin_ = SgVec3f();
    boxMax_ = SgVec3f();
    return 0;
}

int SgCoordinate::GetBoundingBox(SgVec3f* min, SgVec3f* max)
{
    if (!boxValid_) {
        const int n = point.GetCount();
        // Without points there is no p[0] to start from; min, max and the cache stay as they were.
        if (n == 0)
            return 1;
        const SgVec3f* p = point.GetArray();
        // Starting from the first point keeps the origin out of a box that does not reach it.
        SgVec3f lo = p[0], hi = p[0];
        for (int i = 1; i < n; ++i) {
            lo.x = p[i].x < lo.x ? p[i].x : lo.x;
            lo.y = p[i].y < lo.y ? p[i].y : lo.y;
            lo.z = p[i].z < lo.z ? p[i].z : lo.z;
            hi.x = p[i].x > hi.x ? p[i].x : hi.x;
            hi.y = p[i].y > hi.y ? p[i].y : hi.y;
            hi.z = p[i].z > hi.z ? p[i].z : hi.z;
        }
        boxMin_ = lo;
        boxMax_ = hi;
        boxValid_ = true;
    }
    *min = boxMin_;
    *max = boxMax_;
    return 0;
}
