/*
 * Registers the class and its url member for a group node that adds no behaviour of its own here.
 */
#include "SgInline.h"
#include "SgObject.h"

#include <new>

#include "SgClassInfo.h"

namespace {
SgClassInfo* g_info = nullptr;
}

SgClassInfo* SgInline::ClassRecord()
{
    return SgClassInfo::Register(&g_info, "SgInline", SgGroup::ClassRecord());
}

SgInline::SgInline()
{
    // The first instance registers the class, after its base's record.
    if (!g_info)
        ClassRecord();
    RegisterMember("url", &url, 0);
    RegisterDone();
}

SgInline::~SgInline()
{
    ReleaseMemberNodes();
}

SgClassInfo* SgInline::ClassInfo() const
{
    return g_info;
}

SgNode* SgInline::NewInstance()
{
    return new (SgNoThrow) SgInline();
}
