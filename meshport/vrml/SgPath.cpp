/*
 * Keeps an owned int array and its length in step: Set replaces both, Get copies them out and the
 * destructor frees the array.
 */
#include "SgPath.h"
#include "SgObject.h"

#include <cstring>
#include <new>

#include "SgClassInfo.h"

namespace {
SgClassInfo* g_info = nullptr;
}

SgPath::SgPath()
{
    if (!g_info)
        SgClassInfo::Register(&g_info, "SgPath", SgObject::ObjectClassInfo());
}

SgPath::~SgPath()
{
    delete[] m_names;
}

int SgPath::Set(int count, const int* names)
{
    delete[] m_names;
    m_names = nullptr;
    // Cleared before the allocation, so that an early return leaves an empty path with a null
    // array and not a count without names.
    m_count = 0;
    if (count <= 0)
        return 0;
    m_names = new (SgNoThrow) int[static_cast<unsigned>(count)];
    if (!m_names)
        return 1;
    std::memcpy(m_names, names, sizeof(int) * static_cast<unsigned>(count));
    m_count = count;
    return 0;
}

void SgPath::Get(int* count, int* names) const
{
    *count = m_count;
    if (m_count > 0)
        std::memcpy(names, m_names, sizeof(int) * static_cast<unsigned>(m_count));
}

SgClassInfo* SgPath::ClassInfo() const
{
    return g_info;
}
