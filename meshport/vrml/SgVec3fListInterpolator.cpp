/*
 * Interpolates between whole lists of vectors: each key owns an equal run of keyValue, and
 * SendSegment blends the runs of keys i and i + 1 and routes the result as the "value" event.
 */
#include "SgVec3fListInterpolator.h"

#include <cstdio>
#include <vector>

#include "SgRouter.h"

SgVec3fListInterpolator::SgVec3fListInterpolator()
{
    RegisterMember("keyValue", &keyValue, 0);
    // A second name for the same field, so both names reach one list.
    RegisterMember("values", &keyValue, 0);
    RegisterDone();
}

SgVec3fListInterpolator::~SgVec3fListInterpolator()
{
    ReleaseMemberNodes();
}

int SgVec3fListInterpolator::SendSegment(int i, float wa, float wb, float d)
{
    // n vectors per key; the vectors are not normalised.
    const int keys = key.GetCount();
    // With 2 keys and 6 vectors n is 3, and segment 0 blends vector j with vector 3 + j.
    const int n = keys > 0 ? keyValue.GetCount() / keys : 0;
    SgMFVec3f value;
    // Without a full run per key, an empty list is still sent.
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

int SgVec3fListInterpolator::OutOfRange(float fraction)
{
    std::fprintf(stderr, "%s::ExecSpecialEvent()\n", ClassName());
    std::fprintf(stderr, " Fraction seems be out of range : %f\n", static_cast<double>(fraction));
    return SG_ERR;
}
