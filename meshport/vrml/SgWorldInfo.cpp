/*
 * Registers info and title as plain members, which send no event when set, and the class record at
 * the latest with the first object.
 */
#include "SgWorldInfo.h"

#include "SgClassInfo.h"

namespace {
SgClassInfo* g_info = nullptr;
}

SgClassInfo* SgWorldInfo::ClassRecord()
{
    return SgClassInfo::Register(&g_info, "SgWorldInfo", SgNode::NodeClassInfo());
}

SgWorldInfo::SgWorldInfo()
{
    if (!g_info)
        ClassRecord();
    RegisterMember("info", &info, 1);
    RegisterMember("title", &title, 1);
    RegisterDone();
}

SgWorldInfo::~SgWorldInfo()
{
    ReleaseMemberNodes();
}

SgClassInfo* SgWorldInfo::ClassInfo() const
{
    return g_info;
}
