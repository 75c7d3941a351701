// Root of the runtime's objects and the status convention shared by every runtime operation.
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>

class SgClassInfo;
class SgOutStream;

#ifndef SG_ERR
#define SG_ERR 1
#endif

// TRUE is stored as 0 and FALSE as 1 (stored files and callers rely on it); any nonzero value reads as
// FALSE. A type of its own so that boolean fields get their own template instance.
enum SGBOOL : std::int32_t { SG_TRUE = 0, SG_FALSE = 1 };

class SgObject {
public:
    SgObject();
    virtual ~SgObject();
    virtual const char* ClassName() const;
    virtual SgClassInfo* ClassInfo() const;
    // Writes nothing and returns 0; classes that have a text form override it.
    virtual int Write(SgOutStream* stream, int level);

    // The "SgObject" record, registered on first use.
    static SgClassInfo* ObjectClassInfo();
};

// Names, labels, type names and paths hold at most 255 characters: copies that much of the text (null
// reads as empty) into a buffer of at least 256 characters.
void SgCopyName(char* out, const char* text);

// Storage the runtime asks for and can do without: `new (SgNoThrow) T` gives null when the heap has
// nothing, as the nothrow form does, and counts the refusal on this thread. A read that met one has
// lost part of the scene (a node skipped, a value or a route missing) and fails as a whole.
struct SgNoThrowTag {};
inline constexpr SgNoThrowTag SgNoThrow{};
// Refusals counted on this thread so far; a read compares the count before and after.
long SgNoMemoryCount();
void SgNoteNoMemory();

inline void* operator new(std::size_t n, SgNoThrowTag) noexcept
{
    void* p = ::operator new(n, std::nothrow);
    if (!p)
        SgNoteNoMemory();
    return p;
}
inline void* operator new[](std::size_t n, SgNoThrowTag) noexcept
{
    void* p = ::operator new[](n, std::nothrow);
    if (!p)
        SgNoteNoMemory();
    return p;
}
// Called only when a constructor throws after the storage was had.
inline void operator delete(void* p, SgNoThrowTag) noexcept { ::operator delete(p); }
inline void operator delete[](void* p, SgNoThrowTag) noexcept { ::operator delete[](p); }
