/*
 * Registers the class and its three node fields, and answers whether one of these fields still
 * holds its default, a null node.
 */
#include "SgAppearance.h"
#include "SgObject.h"

#include <new>

#include "SgClassInfo.h"

namespace {
SgClassInfo* g_info = nullptr;
}

SgClassInfo* SgAppearance::ClassRecord()
{
    return SgClassInfo::Register(&g_info, "SgAppearance", SgNode::NodeClassInfo());
}

SgAppearance::SgAppearance()
{
    if (!g_info)
        ClassRecord();
    RegisterMember("material", &material, 0);
    RegisterMember("texture", &texture, 0);
    RegisterMember("textureTransform", &textureTransform, 0);
    RegisterDone();
}

SgAppearance::~SgAppearance()
{
    ReleaseMemberNodes();
}

SgClassInfo* SgAppearance::ClassInfo() const
{
    return g_info;
}

SgNode* SgAppearance::NewInstance()
{
    return new (SgNoThrow) SgAppearance();
}

bool SgAppearance::MemberAtDefault(const SgMemberTable& m) const
{
    // Fields are told apart by address, so the entry must point into this very object, not into
    // another appearance.
    if (m.field == &material)
        return *material.Get() == nullptr;
    if (m.field == &texture)
        return *texture.Get() == nullptr;
    if (m.field == &textureTransform)
        return *textureTransform.Get() == nullptr;
    // An entry for any other field counts as not at its default.
    return false;
}
