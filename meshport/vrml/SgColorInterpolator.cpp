/*
 * Registers the class under the interpolator base and supplies the colour part of it: SendSegment
 * mixes two neighbouring key colours and sends the result.
 */
#include "SgColorInterpolator.h"
#include "SgObject.h"

#include <new>

#include "SgClassInfo.h"
#include "SgRouter.h"

namespace {
SgClassInfo* g_info = nullptr;
}

SgClassInfo* SgColorInterpolator::ClassRecord()
{
    return SgClassInfo::Register(&g_info, "SgColorInterpolator", SgInterpolatorBase::ClassRecord());
}

SgColorInterpolator::SgColorInterpolator()
{
    if (!g_info)
        ClassRecord();
    RegisterMember("keyValue", &keyValue, 0);
    RegisterMember("values", &keyValue, 0);
    RegisterDone();
}

SgColorInterpolator::~SgColorInterpolator()
{
    ReleaseMemberNodes();
}

SgClassInfo* SgColorInterpolator::ClassInfo() const
{
    return g_info;
}

SgNode* SgColorInterpolator::NewInstance()
{
    return new (SgNoThrow) SgColorInterpolator();
}

int SgColorInterpolator::SendSegment(int i, float wa, float wb, float d)
{
    const SgCol* a = keyValue.Get(i);
    // Segment 2 runs from colour 2 to colour 3. If either is null, SG_ERR is returned and no event
    // is sent.
    const SgCol* b = a ? keyValue.Get(i + 1) : nullptr;
    if (!a || !b)
        return SG_ERR;
    SgSFColor value;
    // The three channels are mixed separately, with the same weights. The field is a local that
    // ends with this call.
    value.Set(SgCol(Mix(a->r, b->r, wa, wb, d), Mix(a->g, b->g, wa, wb, d), Mix(a->b, b->b, wa, wb, d)));
    return Router()->EventOut(this, "value", &value);
}
