/*
 * Joins one appearance node and one geometry node, and answers box queries by passing them to the
 * geometry. The constructor registers both fields with the base class, and MemberAtDefault
 * recognises them by address.
 */
#include "SgShape.h"
#include "SgObject.h"

#include <cstdio>
#include <new>

#include "SgClassInfo.h"

namespace {
SgClassInfo* g_info = nullptr;
}

SgClassInfo* SgShape::ClassRecord()
{
    return SgClassInfo::Register(&g_info, "SgShape", SgNode::NodeClassInfo());
}

SgShape::SgShape()
{
    if (!g_info)
        ClassRecord();
    RegisterMember("appearance", &appearance, 0);
    RegisterMember("geometry", &geometry, 0);
    RegisterDone();
}

SgShape::~SgShape()
{
    // Has to run in this destructor: the two fields are destroyed right after this body, before
    // the base destructor starts.
    ReleaseMemberNodes();
}

SgClassInfo* SgShape::ClassInfo() const
{
    return g_info;
}

SgNode* SgShape::NewInstance()
{
    return new (SgNoThrow) SgShape();
}

int SgShape::GetBoundingBox(SgVec3f* min, SgVec3f* max)
{
    SgNode* g = *geometry.Get();
    // Missing geometry gives 1 without a message, and min and max stay untouched.
    if (!g)
        return 1;
    if (g->GetBoundingBox(min, max) == 0)
        return 0;
    std::fprintf(stderr, "SgShape::GetBoundingBox()\n");
    std::fprintf(stderr, "  Failed to calculate bounding box of\n");
    std::fprintf(stderr, "  geometry node.\n");
    std::fprintf(stderr, "    geometry node type = %s\n", g->ClassName());
    return 1;
}

bool SgShape::MemberAtDefault(const SgMemberTable& m) const
{
    if (m.field == &appearance)
        return *appearance.Get() == nullptr;
    if (m.field == &geometry)
        return *geometry.Get() == nullptr;
    // A field this class does not know counts as changed.
    return false;
}
