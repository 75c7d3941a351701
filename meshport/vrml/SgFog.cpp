/*
 * Builds a fog node with its defaults and members, and hands the bindable base the address of one
 * bound-node pointer that all fogs share and Bound() reads.
 */
#include "SgFog.h"
#include "SgObject.h"

#include <new>

#include "SgClassInfo.h"

namespace {
SgClassInfo* g_info = nullptr;
SgNode* g_bound = nullptr;
}

SgClassInfo* SgFog::ClassRecord()
{
    return SgClassInfo::Register(&g_info, "SgFog", SgNode::NodeClassInfo());
}

SgFog::SgFog()
    : SgBindableNode(&g_bound, true)
{
    if (!g_info)
        ClassRecord();
    color.Set(SgCol(1.0f, 1.0f, 1.0f));
    fogType.Set(SgString("LINEAR"));
    RegisterMember("color", &color, 0);
    RegisterMember("fogType", &fogType, 0);
    RegisterMember("visibilityRange", &visibilityRange, 0);
    RegisterEventIn("bind");
    RegisterDone();
}

SgFog::~SgFog()
{
    ReleaseMemberNodes();
}

SgClassInfo* SgFog::ClassInfo() const
{
    return g_info;
}

SgNode* SgFog::NewInstance()
{
    return new (SgNoThrow) SgFog();
}

SgFog* SgFog::Bound()
{
    // The downcast holds because only the SgFog constructor passes out the address of g_bound.
    return static_cast<SgFog*>(g_bound);
}
