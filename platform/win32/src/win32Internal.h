// Shared plumbing of the Win32 layer: the handle table, error mapping and path spelling.
#ifndef KAX_PLATFORM_WIN32INTERNAL_H
#define KAX_PLATFORM_WIN32INTERNAL_H

#include "windows.h"

#include <memory>
#include <string>

namespace kaxw32 {

// Everything a HANDLE or HKEY can stand for. Handles are ids in one table, so a stale or
// forged handle is recognised instead of being dereferenced.
class Object {
public:
    virtual ~Object() = default;
};

// Objects that CloseHandle releases (files, mappings, mutexes).
class Closable : public Object {
};

void* addHandle(std::shared_ptr<Object> object);
std::shared_ptr<Object> findHandle(const void* handle);
// Removes the entry when it holds a T; false (entry kept) otherwise.
bool removeHandle(const void* handle, bool (*accept)(const Object&));

template <class T>
std::shared_ptr<T> getHandle(const void* handle)
{
    return std::dynamic_pointer_cast<T>(findHandle(handle));
}

template <class T>
bool removeHandleOf(const void* handle)
{
    return removeHandle(handle, [](const Object& o) { return dynamic_cast<const T*>(&o) != nullptr; });
}

DWORD errnoToWin32(int err);
// SetLastError from errno; returns the Win32 code.
DWORD setLastErrorFromErrno();

// A caller's path in POSIX spelling: every '\' becomes '/'.
std::string posixPath(const char* path);
// Folds ASCII letters only, as the C runtime's case-insensitive comparisons do.
char lowerAscii(char c);
std::string lowerAscii(std::string s);
bool equalsNoCase(const std::string& a, const std::string& b);
bool endsWithNoCase(const std::string& s, const char* suffix);
// Case-insensitive match with '*' and '?'.
bool wildcardMatch(const char* pattern, const char* name);

// Copies text into a caller's buffer the Win32 way: returns the length without the NUL when it
// fits, else the size needed including the NUL (buffer untouched).
DWORD copyOut(const std::string& text, char* buffer, DWORD size);

} // namespace kaxw32

#endif
