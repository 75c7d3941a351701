/*
 * Holds strings with their layout fields, and reports which of them are still at their starting
 * values. Emptiness marks the default of the two lists, a null node that of fontStyle.
 */
#include "SgText.h"
#include "SgObject.h"

#include <new>

#include "SgClassInfo.h"

namespace {
SgClassInfo* g_info = nullptr;
}

SgClassInfo* SgText::ClassRecord()
{
    return SgClassInfo::Register(&g_info, "SgText", SgNode::NodeClassInfo());
}

SgText::SgText()
{
    if (!g_info)
        ClassRecord();
    RegisterMember("string", &string, 0);
    RegisterMember("fontStyle", &fontStyle, 0);
    RegisterMember("length", &length, 0);
    RegisterMember("maxExtent", &maxExtent, 0);
    RegisterDone();
}

SgText::~SgText()
{
    ReleaseMemberNodes();
}

SgClassInfo* SgText::ClassInfo() const
{
    return g_info;
}

SgNode* SgText::NewInstance()
{
    return new (SgNoThrow) SgText();
}

int SgText::GetBoundingBox(SgVec3f* min, SgVec3f* max)
{
    *min = SgVec3f(0.0f, 0.0f, 0.0f);
    *max = SgVec3f(0.0f, 0.0f, 0.0f);
    // Success with a box of no size: a shape holding text takes this result and does not print its
    // failure message.
    return 0;
}

bool SgText::MemberAtDefault(const SgMemberTable& m) const
{
    if (m.field == &string)
        return string.GetCount() == 0;
    if (m.field == &fontStyle)
        return *fontStyle.Get() == nullptr;
    if (m.field == &length)
        return length.GetCount() == 0;
    // Compared exactly, so even a tiny extent counts as changed.
    if (m.field == &maxExtent)
        return *maxExtent.Get() == 0.0f;
    return false;
}
