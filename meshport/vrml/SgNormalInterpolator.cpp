/*
 * Supplies only the class record, creation and teardown, and registers no member of its own.
 */
#include "SgNormalInterpolator.h"
#include "SgObject.h"

#include <new>

#include "SgClassInfo.h"

namespace {
SgClassInfo* g_info = nullptr;
}

SgClassInfo* SgNormalInterpolator::ClassRecord()
{
    return SgClassInfo::Register(&g_info, "SgNormalInterpolator", SgInterpolatorBase::ClassRecord());
}

SgNormalInterpolator::SgNormalInterpolator()
{
    if (!g_info)
        ClassRecord();
}

SgNormalInterpolator::~SgNormalInterpolator()
{
    ReleaseMemberNodes();
}

SgClassInfo* SgNormalInterpolator::ClassInfo() const
{
    return g_info;
}

SgNode* SgNormalInterpolator::NewInstance()
{
    // A refused allocation gives null and is counted on this thread, so callers must check.
    return new (SgNoThrow) SgNormalInterpolator();
}
