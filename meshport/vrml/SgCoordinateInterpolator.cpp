/*
 * Gives the point list interpolator its class identity and creation; the interpolation itself is
 * inherited.
 */
#include "SgCoordinateInterpolator.h"
#include "SgObject.h"

#include <new>

#include "SgClassInfo.h"

namespace {
SgClassInfo* g_info = nullptr;
}

SgClassInfo* SgCoordinateInterpolator::ClassRecord()
{
    // The record handed over is that of SgInterpolatorBase, although the direct C++ base is
    // SgVec3fListInterpolator.
    return SgClassInfo::Register(&g_info, "SgCoordinateInterpolator", SgInterpolatorBase::ClassRecord());
}

SgCoordinateInterpolator::SgCoordinateInterpolator()
{
    if (!g_info)
        ClassRecord();
}

SgCoordinateInterpolator::~SgCoordinateInterpolator()
{
    ReleaseMemberNodes();
}

SgClassInfo* SgCoordinateInterpolator::ClassInfo() const
{
    return g_info;
}

SgNode* SgCoordinateInterpolator::NewInstance()
{
    return new (SgNoThrow) SgCoordinateInterpolator();
}
