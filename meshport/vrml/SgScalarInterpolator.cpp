/*
 * Mixes two neighbouring key values into one float and sends it through the node's router as the
 * event "value". The class record is registered at the first construction or when ClassRecord is
 * called.
 */
#include "SgScalarInterpolator.h"
#include "SgObject.h"

#include <new>

#include "SgClassInfo.h"
#include "SgRouter.h"

namespace {
SgClassInfo* g_info = nullptr;
}

SgClassInfo* SgScalarInterpolator::ClassRecord()
{
    return SgClassInfo::Register(&g_info, "SgScalarInterpolator", SgInterpolatorBase::ClassRecord());
}

SgScalarInterpolator::SgScalarInterpolator()
{
    if (!g_info)
        ClassRecord();
    RegisterMember("keyValue", &keyValue, 0);
    // A second name for the same field object, not a second list.
    RegisterMember("values", &keyValue, 0);
    RegisterDone();
}

SgScalarInterpolator::~SgScalarInterpolator()
{
    // Must run in this destructor, while keyValue still exists; base destructors run after the
    // fields are gone.
    ReleaseMemberNodes();
}

SgClassInfo* SgScalarInterpolator::ClassInfo() const
{
    return g_info;
}

SgNode* SgScalarInterpolator::NewInstance()
{
    return new (SgNoThrow) SgScalarInterpolator();
}

int SgScalarInterpolator::SendSegment(int i, float wa, float wb, float d)
{
    // A keyValue shorter than the keys sends nothing (after the index lines) and fails the event.
    const float* a = keyValue.Get(i);
    const float* b = a ? keyValue.Get(i + 1) : nullptr;
    if (!a || !b)
        return SG_ERR;
    SgSFFloat value;
    value.Set(Mix(*a, *b, wa, wb, d));
    return Router()->EventOut(this, "value", &value);
}
