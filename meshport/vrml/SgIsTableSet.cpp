/*
 * Gathers the three IS tables of a partition by pointer, so a set must not be used after those
 * tables are gone.
 */
#include "SgIsTableSet.h"

#include "SgClassInfo.h"
#include "SgPartition.h"

namespace {
SgClassInfo* g_info = nullptr;
}

SgIsTableSet::SgIsTableSet()
{
    if (!g_info)
        SgClassInfo::Register(&g_info, "SgIsTableSet", nullptr, true);
}

SgIsTableSet::SgIsTableSet(const SgPartition* partition) : SgIsTableSet()
{
    // Without a partition the tables stay null.
    if (!partition)
        return;
    fields = partition->IsFieldTable();
    eventIns = partition->IsEventInTable();
    eventOuts = partition->IsEventOutTable();
}

SgClassInfo* SgIsTableSet::ClassInfo() const
{
    return g_info;
}
