/*
 * Registers the class under SgGroup with its two fields; neither is set here, so they start with
 * their types' own initial values.
 */
#include "SgCollision.h"
#include "SgObject.h"

#include <new>

#include "SgClassInfo.h"

namespace {
SgClassInfo* g_info = nullptr;
}

SgClassInfo* SgCollision::ClassRecord()
{
    return SgClassInfo::Register(&g_info, "SgCollision", SgGroup::ClassRecord());
}

SgCollision::SgCollision()
{
    if (!g_info)
        ClassRecord();
    RegisterMember("collide", &collide, 0);
    RegisterMember("proxy", &proxy, 1);
    RegisterDone();
}

SgCollision::~SgCollision()
{
    // Has to happen while the proxy field still exists.
    ReleaseMemberNodes();
}

SgClassInfo* SgCollision::ClassInfo() const
{
    return g_info;
}

SgNode* SgCollision::NewInstance()
{
    return new (SgNoThrow) SgCollision();
}
