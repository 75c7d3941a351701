/*
 * Registers the link group's class under SgGroup on first construction, then enters its three
 * fields by name and closes the member list with RegisterDone.
 */
#include "SgAnchor.h"
#include "SgObject.h"

#include <new>

#include "SgClassInfo.h"

namespace {
SgClassInfo* g_info = nullptr;
}

SgClassInfo* SgAnchor::ClassRecord()
{
    return SgClassInfo::Register(&g_info, "SgAnchor", SgGroup::ClassRecord());
}

SgAnchor::SgAnchor()
{
    if (!g_info)
        ClassRecord();
    RegisterMember("description", &description, 0);
    RegisterMember("parameter", &parameter, 0);
    RegisterMember("url", &url, 0);
    RegisterDone();
}

SgAnchor::~SgAnchor()
{
    // Must run here: the fields are destroyed right after this body.
    ReleaseMemberNodes();
}

SgClassInfo* SgAnchor::ClassInfo() const
{
    return g_info;
}

SgNode* SgAnchor::NewInstance()
{
    return new (SgNoThrow) SgAnchor();
}
