/*
 * Sets up a material node with six lighting fields. The constructor gives three of them their own
 * starting values and leaves the other three as their field classes made them, then enters all six
 * in the member table. MemberAtDefault compares with the same constants, and SgNode::WriteFields
 * leaves out a field that still matches, so a constant changed in one place must change in the
 * other.
 */
#include "SgMaterial.h"
#include "SgObject.h"

#include <new>

#include "SgClassInfo.h"

namespace {
SgClassInfo* g_info = nullptr;
}

SgClassInfo* SgMaterial::ClassRecord()
{
    return SgClassInfo::Register(&g_info, "SgMaterial", SgNode::NodeClassInfo());
}

SgMaterial::SgMaterial()
{
    if (!g_info)
        ClassRecord();
    ambientIntensity.Set(0.2f);
    diffuseColor.Set(SgCol(0.8f, 0.8f, 0.8f));
    shininess.Set(0.2f);
    RegisterMember("ambientIntensity", &ambientIntensity, 0);
    RegisterMember("diffuseColor", &diffuseColor, 0);
    RegisterMember("emissiveColor", &emissiveColor, 0);
    RegisterMember("shininess", &shininess, 0);
    RegisterMember("specularColor", &specularColor, 0);
    RegisterMember("transparency", &transparency, 0);
    RegisterDone();
}

SgMaterial::~SgMaterial()
{
    // The fields die before the base destructor runs, so their nodes are released here, while the
    // table still points at live fields.
    ReleaseMemberNodes();
}

SgClassInfo* SgMaterial::ClassInfo() const
{
    return g_info;
}

SgNode* SgMaterial::NewInstance()
{
    return new (SgNoThrow) SgMaterial();
}

bool SgMaterial::MemberAtDefault(const SgMemberTable& m) const
{
    if (m.field == &ambientIntensity)
        return *ambientIntensity.Get() == 0.2f;
    if (m.field == &diffuseColor)
        return IsCol(*diffuseColor.Get(), 0.8f, 0.8f, 0.8f);
    if (m.field == &emissiveColor)
        return IsCol(*emissiveColor.Get(), 0.0f, 0.0f, 0.0f);
    if (m.field == &shininess)
        return *shininess.Get() == 0.2f;
    if (m.field == &specularColor)
        return IsCol(*specularColor.Get(), 0.0f, 0.0f, 0.0f);
    if (m.field == &transparency)
        return *transparency.Get() == 0.0f;
    return false;
}
