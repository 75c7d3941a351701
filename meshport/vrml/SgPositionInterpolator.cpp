/*
 * Registers the interpolator's value list and sends the blended position for one segment between
 * two neighbouring values through the router.
 */
#include "SgPositionInterpolator.h"
#include "SgObject.h"

#include <new>

#include "SgClassInfo.h"
#include "SgRouter.h"

namespace {
SgClassInfo* g_info = nullptr;
}

SgClassInfo* SgPositionInterpolator::ClassRecord()
{
    return SgClassInfo::Register(&g_info, "SgPositionInterpolator", SgInterpolatorBase::ClassRecord());
}

SgPositionInterpolator::SgPositionInterpolator()
{
    if (!g_info)
        ClassRecord();
    RegisterMember("keyValue", &keyValue, 0);
    // A second name for the same field: setting either one changes keyValue.
    RegisterMember("values", &keyValue, 0);
    RegisterDone();
}

SgPositionInterpolator::~SgPositionInterpolator()
{
    ReleaseMemberNodes();
}

SgClassInfo* SgPositionInterpolator::ClassInfo() const
{
    return g_info;
}

SgNode* SgPositionInterpolator::NewInstance()
{
    return new (SgNoThrow) SgPositionInterpolator();
}

// Segment i runs from value i to value i + 1. When either is missing nothing is sent and SG_ERR is
// returned, which covers a key list longer than the value list.
int SgPositionInterpolator::SendSegment(int i, float wa, float wb, float d)
{
    const SgVec3f* a = keyValue.Get(i);
    const SgVec3f* b = a ? keyValue.Get(i + 1) : nullptr;
    if (!a || !b)
        return SG_ERR;
    SgSFVec3f value;
    value.Set(SgVec3f(Mix(a->x, b->x, wa, wb, d), Mix(a->y, b->y, wa, wb, d), Mix(a->z, b->z, wa, wb, d)));
    return Router()->EventOut(this, "value", &value);
}
