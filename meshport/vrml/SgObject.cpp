/*
 * Holds the root class record, the per-thread count of refused allocations and the bounded name
 * copy.
 */
#include "SgObject.h"

#include <cstring>

#include "SgClassInfo.h"

namespace {
SgClassInfo* g_objectInfo = nullptr;
// Per thread, so a load comparing counts before and after sees only its own refusals.
thread_local long t_noMemory = 0;
}

long SgNoMemoryCount()
{
    return t_noMemory;
}

void SgNoteNoMemory()
{
    ++t_noMemory;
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

void SgCopyName(char* out, const char* text)
{
    std::size_t n = text ? std::strlen(text) : 0;
    if (n > 255)
        n = 255;
    if (n)
        std::memcpy(out, text, n);
    // A 300-character text keeps 255 and ends at out[255]; null gives an empty string.
    out[n] = 0;
}

SgClassInfo* SgObject::ObjectClassInfo()
{
    return SgClassInfo::Register(&g_objectInfo, "SgObject", nullptr, true);
}
