/*
 * Sets up a navigation node with five fields and one special event. The constructor starts type
 * with the single value WALK and registers bind, so SgNode::AcceptEvent passes an arriving bind to
 * ExecSpecialEvent, which sends the same field out again.
 */
#include "SgNavigationInfo.h"
#include "SgObject.h"

#include <cstring>
#include <new>

#include "SgClassInfo.h"

namespace {
SgClassInfo* g_info = nullptr;
}

SgClassInfo* SgNavigationInfo::ClassRecord()
{
    return SgClassInfo::Register(&g_info, "SgNavigationInfo", SgNode::NodeClassInfo());
}

SgNavigationInfo::SgNavigationInfo()
{
    if (!g_info)
        ClassRecord();
    const SgString kType[] = {SgString("WALK")};
    type.Set(1, kType);
    RegisterMember("avatarSize", &avatarSize, 0);
    RegisterMember("headlight", &headlight, 0);
    RegisterMember("speed", &speed, 0);
    RegisterMember("type", &type, 0);
    RegisterMember("visibilityLimit", &visibilityLimit, 0);
    RegisterEventIn("bind");
    RegisterDone();
}

SgNavigationInfo::~SgNavigationInfo()
{
    ReleaseMemberNodes();
}

SgClassInfo* SgNavigationInfo::ClassInfo() const
{
    return g_info;
}

SgNode* SgNavigationInfo::NewInstance()
{
    return new (SgNoThrow) SgNavigationInfo();
}

int SgNavigationInfo::ExecSpecialEvent(const char* name, SgField* field, SgRouter* router)
{
    // AcceptEvent has already stripped the name, so set_bind arrives here as bind too. Without a
    // router SendEventOut does nothing and gives 0.
    if (name && std::strcmp(name, "bind") == 0)
        return SendEventOut("bind", field);
    return SgNode::ExecSpecialEvent(name, field, router);
}
