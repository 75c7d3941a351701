/*
 * Registers the class record and exposes the vector list as a named member.
 */
#include "SgNormal.h"
#include "SgObject.h"

#include <new>

#include "SgClassInfo.h"

namespace {
SgClassInfo* g_info = nullptr;
}

SgClassInfo* SgNormal::ClassRecord()
{
    return SgClassInfo::Register(&g_info, "SgNormal", SgNode::NodeClassInfo());
}

SgNormal::SgNormal()
{
    if (!g_info)
        ClassRecord();
    RegisterMember("vector", &vector, 1);
    RegisterDone();
}

SgNormal::~SgNormal()
{
    ReleaseMemberNodes();
}

SgClassInfo* SgNormal::ClassInfo() const
{
    return g_info;
}

SgNode* SgNormal::NewInstance()
{
    // Gives null when the heap refuses, so the caller must check the result.
    return new (SgNoThrow) SgNormal();
}
