/*
 * Registers the class, starts each box with an edge length of 2, and derives its bounds from the
 * size field.
 */
#include "SgBox.h"
#include "SgObject.h"

#include <new>

#include "SgClassInfo.h"

namespace {
SgClassInfo* g_info = nullptr;
}

SgClassInfo* SgBox::ClassRecord()
{
    return SgClassInfo::Register(&g_info, "SgBox", SgNode::NodeClassInfo());
}

SgBox::SgBox()
{
    if (!g_info)
        ClassRecord();
    size.Set(SgVec3f(2.0f, 2.0f, 2.0f));
    RegisterMember("size", &size, 1);
    RegisterDone();
}

SgBox::~SgBox()
{
    ReleaseMemberNodes();
}

SgClassInfo* SgBox::ClassInfo() const
{
    return g_info;
}

SgNode* SgBox::NewInstance()
{
    return new (SgNoThrow) SgBox();
}

int SgBox::GetBoundingBox(SgVec3f* min, SgVec3f* max)
{
    // Size (2, 4, 6) gives the corners (-1, -2, -3) and (1, 2, 3). Both pointers must be valid.
    const SgVec3f& s = *size.Get();
    *min = SgVec3f(-0.5f * s.x, -0.5f * s.y, -0.5f * s.z);
    *max = SgVec3f(0.5f * s.x, 0.5f * s.y, 0.5f * s.z);
    return 0;
}

bool SgBox::MemberAtDefault(const SgMemberTable& m) const
{
    // These numbers must match the constructor's, or an untouched box would count as changed.
    if (m.field == &size)
        return IsVec3(*size.Get(), 2.0f, 2.0f, 2.0f);
    return false;
}
