#include "SgCoordinateInterpolator.h"

#include <cstdio>
#include <new>
#include <vector>

#include "SgClassInfo.h"
#include "SgRouter.h"

namespace {
SgClassInfo* g_info = nullptr;
}

SgClassInfo* SgCoordinateInterpolator::ClassRecord()
{
    return SgClassInfo::Register(&g_info, "SgCoordinateInterpolator", SgInterpolatorBase::ClassRecord());
}

SgCoordinateInterpolator::SgCoordinateInterpolator()
{
    if (!g_info)
        ClassRecord();
    RegisterMember("keyValue", &keyValue, 0);
    RegisterMember("values", &keyValue, 0);
    RegisterDone();
}

SgCoordinateInterpolator::~SgCoordinateInterpolator()
{
    ReleaseMemberNodes();
}

SgClassInfo* SgCoordinateInterpolator::ClassInfo() const
{
    return g_info;
}

SgNode* SgCoordinateInterpolator::NewInstance()
{
    return new (std::nothrow) SgCoordinateInterpolator();
}

int SgCoordinateInterpolator::SendSegment(int i, float wa, float wb, float d)
{
    // n vectors per key; the vectors are not normalised.
    const int keys = key.GetCount();
    const int n = keys > 0 ? keyValue.GetCount() / keys : 0;
    SgMFVec3f value;
    if (n <= 0) {
        value.Set(0, nullptr);
        return Router()->EventOut(this, "value", &value);
    }
    std::vector<SgVec3f> out(static_cast<std::size_t>(n));
    for (int j = 0; j < n; ++j) {
        const SgVec3f* a = keyValue.Get(i * n + j);
        const SgVec3f* b = a ? keyValue.Get((i + 1) * n + j) : nullptr;
        if (!a || !b)
            return SG_ERR;
        out[static_cast<std::size_t>(j)] =
            SgVec3f(Mix(a->x, b->x, wa, wb, d), Mix(a->y, b->y, wa, wb, d), Mix(a->z, b->z, wa, wb, d));
    }
    if (value.Set(n, out.data()))
        return SG_ERR;
    return Router()->EventOut(this, "value", &value);
}

int SgCoordinateInterpolator::OutOfRange(float fraction)
{
    std::fprintf(stderr, "SgCoordinateInterpolator::ExecSpecialEvent()\n");
    std::fprintf(stderr, " Fraction seems be out of range : %f\n", static_cast<double>(fraction));
    return SG_ERR;
}
