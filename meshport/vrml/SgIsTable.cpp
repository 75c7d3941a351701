/*
 * Registers the class record of an IS binding when the first one is built.
 */
#include "SgIsTable.h"

#include "SgClassInfo.h"

namespace {
SgClassInfo* g_info = nullptr;
}

SgIsTable::SgIsTable()
{
    if (!g_info)
        SgClassInfo::Register(&g_info, "SgIsTable", SgObject::ObjectClassInfo());
}

SgClassInfo* SgIsTable::ClassInfo() const
{
    return g_info;
}
