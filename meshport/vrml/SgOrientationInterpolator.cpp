/*
 * Turns a key segment into one rotation event: SendSegment mixes and normalises the axes, brings
 * the two angles within half a turn, mixes them and hands the result to the router. A fraction out
 * of range is only reported.
 */
#include "SgOrientationInterpolator.h"
#include "SgObject.h"

#include <cmath>
#include <cstdio>
#include <new>

#include "SgClassInfo.h"
#include "SgRouter.h"

namespace {
SgClassInfo* g_info = nullptr;
}

SgClassInfo* SgOrientationInterpolator::ClassRecord()
{
    return SgClassInfo::Register(&g_info, "SgOrientationInterpolator", SgInterpolatorBase::ClassRecord());
}

SgOrientationInterpolator::SgOrientationInterpolator()
{
    if (!g_info)
        ClassRecord();
    RegisterMember("keyValue", &keyValue, 0);
    // A second name for the same field, so both names reach one list.
    RegisterMember("values", &keyValue, 0);
    RegisterDone();
}

SgOrientationInterpolator::~SgOrientationInterpolator()
{
    ReleaseMemberNodes();
}

SgClassInfo* SgOrientationInterpolator::ClassInfo() const
{
    return g_info;
}

SgNode* SgOrientationInterpolator::NewInstance()
{
    return new (SgNoThrow) SgOrientationInterpolator();
}

int SgOrientationInterpolator::SendSegment(int i, float wa, float wb, float d)
{
    const SgRotation* r0 = keyValue.Get(i);
    const SgRotation* r1 = r0 ? keyValue.Get(i + 1) : nullptr;
    // A segment needs both of its end rotations; without them no event is sent.
    if (!r0 || !r1)
        return SG_ERR;
    SgVec3f axis(Mix(r0->axis.x, r1->axis.x, wa, wb, d), Mix(r0->axis.y, r1->axis.y, wa, wb, d),
                 Mix(r0->axis.z, r1->axis.z, wa, wb, d));
    axis.Normalize();
    const float pi = 3.1415927f;
    const float twoPi = 2.0f * pi;
    float a0 = r0->angle, a1 = r1->angle;
    if (std::fabs(a0 - a1) > pi) {
        // A reference, so raising low changes a0 or a1 itself. For 0.1 and 6.2 the gap is 6.1,
        // turns is 0 and the loop lifts 0.1 to about 6.38, leaving a gap of 0.18.
        float& low = a0 < a1 ? a0 : a1;
        const float high = a0 < a1 ? a1 : a0;
        // Whole turns first, so that angles read from a file cannot keep the loop below going; the
        // loop then settles float rounding.
        const float turns = std::floor((high - low - pi) / twoPi);
        if (turns > 0.0f && std::isfinite(turns))
            low += turns * twoPi;
        for (int guard = 0; guard < 8 && std::fabs(a0 - a1) > pi && low < high; ++guard)
            low += twoPi;
    }
    SgSFRotation value;
    value.Set(SgRotation(axis.x, axis.y, axis.z, Mix(a0, a1, wa, wb, d)));
    return Router()->EventOut(this, "value", &value);
}

int SgOrientationInterpolator::OutOfRange(float fraction)
{
    std::fprintf(stderr, "SgOrientationInterpolator::ExecSpecialEvent()\n");
    std::fprintf(stderr, " Fraction seems to be out of range : %f\n", static_cast<double>(fraction));
    return SG_ERR;
}
