/*
 * Registers the class under SgGroup and gives each new billboard the y axis as its starting axis
 * of rotation.
 */
#include "SgBillboard.h"
#include "SgObject.h"

#include <new>

#include "SgClassInfo.h"

namespace {
SgClassInfo* g_info = nullptr;
}

SgClassInfo* SgBillboard::ClassRecord()
{
    return SgClassInfo::Register(&g_info, "SgBillboard", SgGroup::ClassRecord());
}

SgBillboard::SgBillboard()
{
    if (!g_info)
        ClassRecord();
    axisOfRotation.Set(SgVec3f(0.0f, 1.0f, 0.0f));
    RegisterMember("axisOfRotation", &axisOfRotation, 0);
    RegisterDone();
}

SgBillboard::~SgBillboard()
{
    // The axis field still exists here; it is gone once the base destructor runs.
    ReleaseMemberNodes();
}

SgClassInfo* SgBillboard::ClassInfo() const
{
    return g_info;
}

SgNode* SgBillboard::NewInstance()
{
    return new (SgNoThrow) SgBillboard();
}
