#include "SgObject.h"

#include "SgClassInfo.h"

namespace {
SgClassInfo* g_objectInfo = nullptr;
}

SgObject::SgObject()
{
    if (!g_objectInfo)
        SgClassInfo::Register(&g_objectInfo, "SgObject", nullptr, true);
}

SgObject::~SgObject() = default;

const char* SgObject::ClassName() const
{
    return "SgObject";
}

SgClassInfo* SgObject::ClassInfo() const
{
    return g_objectInfo;
}

int SgObject::Write(SgOutStream*, int)
{
    return 0;
}

SgClassInfo* SgObject::ObjectClassInfo()
{
    return SgClassInfo::Register(&g_objectInfo, "SgObject", nullptr, true);
}
