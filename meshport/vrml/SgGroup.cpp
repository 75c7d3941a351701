/*
 * Holds child nodes and works out one axis-aligned box from theirs. GetBoundingBox passes straight
 * to ChildrenBoundingBox, which asks each child in turn, so nested groups are measured recursively
 * and no result is cached here. The defaults set in the constructor and the values tested in
 * MemberAtDefault must agree.
 */
#include "SgGroup.h"
#include "SgObject.h"

#include <algorithm>
#include <new>

#include "SgClassInfo.h"

namespace {
SgClassInfo* g_info = nullptr;
}

SgClassInfo* SgGroup::ClassRecord()
{
    return SgClassInfo::Register(&g_info, "SgGroup", SgNode::NodeClassInfo());
}

SgGroup::SgGroup()
{
    if (!g_info)
        ClassRecord();
    bboxSize.Set(SgVec3f(-1.0f, -1.0f, -1.0f));
    RegisterEventIn("addChildren");
    RegisterEventIn("removeChildren");
    RegisterMember("children", &children, 0);
    RegisterMember("bboxCenter", &bboxCenter, 1);
    RegisterMember("bboxSize", &bboxSize, 1);
    RegisterDone();
}

SgGroup::~SgGroup()
{
    ReleaseMemberNodes();
}

SgClassInfo* SgGroup::ClassInfo() const
{
    return g_info;
}

SgNode* SgGroup::NewInstance()
{
    return new (SgNoThrow) SgGroup();
}

int SgGroup::ChildrenBoundingBox(SgVec3f* min, SgVec3f* max)
{
    bool found = false;
    SgVec3f lo, hi;
    for (int i = 0; i < children.GetCount(); ++i) {
        SgNode* child = children.GetArray()[i];
        SgVec3f a, b;
        if (!child || child->GetBoundingBox(&a, &b) != 0)
            continue;
        // The first box seeds lo and hi, so the origin does not creep in: x ranges 2..3 and 5..6
        // give 2..6, not 0..6.
        if (!found) {
            lo = a;
            hi = b;
            found = true;
            continue;
        }
        lo = SgVec3f(std::min(lo.x, a.x), std::min(lo.y, a.y), std::min(lo.z, a.z));
        hi = SgVec3f(std::max(hi.x, b.x), std::max(hi.y, b.y), std::max(hi.z, b.z));
    }
    // Without any child box the outputs stay untouched.
    if (!found)
        return 1;
    *min = lo;
    *max = hi;
    return 0;
}

int SgGroup::GetBoundingBox(SgVec3f* min, SgVec3f* max)
{
    return ChildrenBoundingBox(min, max);
}

SgNode* SgGroup::GetChild(int index)
{
    // Only the upper end is tested here; a negative index goes on to Get, whose null is passed
    // back.
    if (index >= children.GetCount())
        return nullptr;
    SgNode** p = children.Get(index);
    return p ? *p : nullptr;
}

bool SgGroup::MemberAtDefault(const SgMemberTable& m) const
{
    // Members are told apart by field address, not by name.
    if (m.field == &children)
        return children.GetCount() == 0;
    if (m.field == &bboxCenter)
        return IsVec3(*bboxCenter.Get(), 0.0f, 0.0f, 0.0f);
    if (m.field == &bboxSize)
        return IsVec3(*bboxSize.Get(), -1.0f, -1.0f, -1.0f);
    return false;
}
