/*
 * Makes one declaration record and, on destruction, has its owned default value release its nodes
 * before that value is deleted.
 */
#include "SgFieldTable.h"

#include "SgClassInfo.h"
#include "SgField.h"

namespace {
SgClassInfo* g_info = nullptr;
}

SgFieldTable::SgFieldTable()
{
    if (!g_info)
        SgClassInfo::Register(&g_info, "SgFieldTable", SgObject::ObjectClassInfo());
}

SgFieldTable::~SgFieldTable()
{
    if (value) {
        value->ReleaseNodes();
        delete value;
    }
}

SgClassInfo* SgFieldTable::ClassInfo() const
{
    return g_info;
}
