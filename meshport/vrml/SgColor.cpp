/*
 * Registers the colour list node, whose single field is entered under two names.
 */
#include "SgColor.h"
#include "SgObject.h"

#include <new>

#include "SgClassInfo.h"

namespace {
SgClassInfo* g_info = nullptr;
}

SgClassInfo* SgColor::ClassRecord()
{
    return SgClassInfo::Register(&g_info, "SgColor", SgNode::NodeClassInfo());
}

SgColor::SgColor()
{
    if (!g_info)
        ClassRecord();
    RegisterMember("color", &color, 0);
    // Both entries point at the same field, so a change through one name shows under the other.
    RegisterMember("rgb", &color, 0);
    RegisterDone();
}

SgColor::~SgColor()
{
    ReleaseMemberNodes();
}

SgClassInfo* SgColor::ClassInfo() const
{
    return g_info;
}

SgNode* SgColor::NewInstance()
{
    return new (SgNoThrow) SgColor();
}
