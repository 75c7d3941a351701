/*
 * Wraps one list of 2D points as a node, with the class record and field registration that this
 * needs. The list starts without any points being set here.
 */
#include "SgTextureCoordinate.h"
#include "SgObject.h"

#include <new>

#include "SgClassInfo.h"

namespace {
SgClassInfo* g_info = nullptr;
}

SgClassInfo* SgTextureCoordinate::ClassRecord()
{
    return SgClassInfo::Register(&g_info, "SgTextureCoordinate", SgNode::NodeClassInfo());
}

SgTextureCoordinate::SgTextureCoordinate()
{
    if (!g_info)
        ClassRecord();
    RegisterMember("point", &point, 0);
    RegisterDone();
}

SgTextureCoordinate::~SgTextureCoordinate()
{
    // Runs while point still exists; the base destructor would come too late.
    ReleaseMemberNodes();
}

SgClassInfo* SgTextureCoordinate::ClassInfo() const
{
    return g_info;
}

SgNode* SgTextureCoordinate::NewInstance()
{
    return new (SgNoThrow) SgTextureCoordinate();
}
