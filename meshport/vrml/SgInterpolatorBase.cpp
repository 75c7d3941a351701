/*
 * Finds the pair of keys around an incoming fraction and hands the segment with its weights to the
 * derived class, which sends the value.
 */
#include "SgInterpolatorBase.h"

#include <cstring>

#include "SgClassInfo.h"
#include "SgRouter.h"

namespace {
SgClassInfo* g_info = nullptr;
}

SgClassInfo* SgInterpolatorBase::ClassRecord()
{
    return SgClassInfo::Register(&g_info, "SgInterpolatorBase", SgNode::NodeClassInfo());
}

SgInterpolatorBase::SgInterpolatorBase()
{
    if (!g_info)
        ClassRecord();
    RegisterEventIn("fraction");
    RegisterMember("key", &key, 0);
    // Both names lead to the same field, so either spelling fills key.
    RegisterMember("keys", &key, 0);
}

SgInterpolatorBase::~SgInterpolatorBase()
{
    ReleaseMemberNodes();
}

SgClassInfo* SgInterpolatorBase::ClassInfo() const
{
    return g_info;
}

int SgInterpolatorBase::ExecSpecialEvent(const char* name, SgField* field, SgRouter* router)
{
    if (!name || std::strcmp(name, "fraction") != 0)
        return SgNode::ExecSpecialEvent(name, field, router);
    if (!Router())
        return 0;
    // The fraction comes in any field whose value is one float (SFFloat, SFTime).
    if (!field || (std::strcmp(field->ClassName(), "SgSFFloat") != 0 && std::strcmp(field->ClassName(), "SgSFTime") != 0))
        return SG_ERR;
    const float f = *static_cast<SgSField<float>*>(field)->Get();
    const float* k = key.GetArray();
    for (int i = 0; i + 1 < key.GetCount(); ++i) {
        const float k0 = k[i], k1 = k[i + 1];
        // With rising keys, a fraction on an inner key belongs to the segment it starts, and the
        // last key itself goes to OutOfRange. Keys 0 and 1 with 0.25 give weights 0.75 and 0.25.
        // Equal keys never match, which keeps the divisor above 0.
        if (k0 <= f && f < k1)
            return SendSegment(i, k1 - f, f - k0, (k1 - f) + (f - k0));
    }
    return OutOfRange(f);
}
