/*
 * Registers the two node fields of a point set and answers its bounding box by asking the
 * coordinate node.
 */
#include "SgPointSet.h"
#include "SgObject.h"

#include <new>

#include "SgClassInfo.h"

namespace {
SgClassInfo* g_info = nullptr;
}

SgClassInfo* SgPointSet::ClassRecord()
{
    return SgClassInfo::Register(&g_info, "SgPointSet", SgNode::NodeClassInfo());
}

SgPointSet::SgPointSet()
{
    if (!g_info)
        ClassRecord();
    RegisterMember("color", &color, 0);
    RegisterMember("coord", &coord, 0);
    RegisterDone();
}

SgPointSet::~SgPointSet()
{
    ReleaseMemberNodes();
}

SgClassInfo* SgPointSet::ClassInfo() const
{
    return g_info;
}

SgNode* SgPointSet::NewInstance()
{
    return new (SgNoThrow) SgPointSet();
}

int SgPointSet::GetBoundingBox(SgVec3f* min, SgVec3f* max)
{
    SgNode* c = *coord.Get();
    // Without coordinates min and max are left unwritten, so a caller has to look at the result
    // before using them.
    return c ? c->GetBoundingBox(min, max) : 1;
}
