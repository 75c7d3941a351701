// Handle table, error numbers, path spelling and string helpers shared by the layer.
#include "win32Internal.h"

#include <cerrno>
#include <mutex>
#include <unordered_map>

namespace kaxw32 {
namespace {

// Maps opaque handles to shared objects, keeps an error code per thread, and supplies the path and
// string helpers the layer builds on. One mutex guards the table: addHandle issues an id,
// findHandle returns a shared_ptr that keeps the object alive even if another thread removes the
// handle meanwhile, and removeHandle takes the entry out. errno values pass through errnoToWin32
// into the same thread-local code that GetLastError reads.
struct HandleTable {
    std::mutex lock;
    std::unordered_map<uintptr_t, std::shared_ptr<Object>> objects;
    // Ids grow and are never reused, so a closed handle stays invalid.
    uintptr_t next = 0x1000;
};

HandleTable& table()
{
    static HandleTable* t = new HandleTable; // outlives static destructors of callers
    return *t;
}

// Per thread, so a failure in one thread does not overwrite the code another is about to read.
thread_local DWORD tlsLastError = 0;

} // namespace

void* addHandle(std::shared_ptr<Object> object)
{
    HandleTable& t = table();
    std::lock_guard<std::mutex> g(t.lock);
    uintptr_t id = t.next;
    t.next += 4;
    t.objects.emplace(id, std::move(object));
    return reinterpret_cast<void*>(id);
}

std::shared_ptr<Object> findHandle(const void* handle)
{
    HandleTable& t = table();
    std::lock_guard<std::mutex> g(t.lock);
    auto it = t.objects.find(reinterpret_cast<uintptr_t>(handle));
    return it == t.objects.end() ? nullptr : it->second;
}

// accept runs while the table lock is held and std::mutex is not recursive, so it must not call
// back into the handle functions. An unknown handle and a refused object both give false.
bool removeHandle(const void* handle, bool (*accept)(const Object&))
{
    std::shared_ptr<Object> doomed; // destroyed outside the lock
    HandleTable& t = table();
    {
        std::lock_guard<std::mutex> g(t.lock);
        auto it = t.objects.find(reinterpret_cast<uintptr_t>(handle));
        if (it == t.objects.end() || !accept(*it->second))
            return false;
        doomed = std::move(it->second);
        t.objects.erase(it);
    }
    return true;
}

DWORD errnoToWin32(int err)
{
    switch (err) {
    case 0: return ERROR_SUCCESS;
    case ENOENT: return ERROR_FILE_NOT_FOUND;
    case ENOTDIR: return ERROR_PATH_NOT_FOUND;
    case EACCES:
    case EPERM:
    case EISDIR: return ERROR_ACCESS_DENIED;
    case EROFS: return ERROR_WRITE_PROTECT;
    case EEXIST: return ERROR_FILE_EXISTS;
    case EMFILE:
    case ENFILE: return ERROR_TOO_MANY_OPEN_FILES;
    case ENOMEM: return ERROR_NOT_ENOUGH_MEMORY;
    case ENOSPC: return ERROR_DISK_FULL;
    case EBADF: return ERROR_INVALID_HANDLE;
    case EINVAL: return ERROR_INVALID_PARAMETER;
    case ENAMETOOLONG: return ERROR_FILENAME_EXCED_RANGE;
    case ENOTEMPTY: return ERROR_DIR_NOT_EMPTY;
    case EBUSY:
    case ETXTBSY: return ERROR_SHARING_VIOLATION;
    case EAGAIN: return ERROR_LOCK_VIOLATION;
    default: return ERROR_INVALID_FUNCTION;
    }
}

DWORD setLastErrorFromErrno()
{
    // errno must still hold the failed call's value, so no other library call may come in between.
    DWORD code = errnoToWin32(errno);
    tlsLastError = code;
    return code;
}

std::string posixPath(const char* path)
{
    std::string s = path ? path : "";
    for (char& c : s)
        if (c == '\\')
            c = '/';
    return s;
}

char lowerAscii(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

std::string lowerAscii(std::string s)
{
    for (char& c : s)
        c = lowerAscii(c);
    return s;
}

bool equalsNoCase(const std::string& a, const std::string& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (lowerAscii(a[i]) != lowerAscii(b[i]))
            return false;
    return true;
}

bool endsWithNoCase(const std::string& s, const char* suffix)
{
    std::string suf = suffix;
    // The length test comes first because the subtraction would wrap for a suffix longer than s.
    return s.size() >= suf.size() && equalsNoCase(s.substr(s.size() - suf.size()), suf);
}

bool wildcardMatch(const char* p, const char* n)
{
    // Iterative matcher with single-star backtracking: linear in practice, no recursion depth.
    const char* starP = nullptr;
    const char* starN = nullptr;
    while (*n) {
        if (*p == '*') {
            starP = ++p;
            starN = n;
        } else if (*p == '?' || (*p && lowerAscii(*p) == lowerAscii(*n))) {
            ++p;
            ++n;
        } else if (starP) {
            // Mismatch after a star: the star takes one more character and the rest is retried.
            // For *.so against a.b.so the attempt at the first dot fails on b, and the one at the
            // second dot matches.
            p = starP;
            n = ++starN;
        } else {
            return false;
        }
    }
    while (*p == '*')
        ++p;
    return *p == '\0';
}

DWORD copyOut(const std::string& text, char* buffer, DWORD size)
{
    // Strictly less, to leave room for the NUL: abc with size 4 returns 3, with size 3 it returns
    // 4.
    if (buffer && text.size() < size) {
        memcpy(buffer, text.c_str(), text.size() + 1);
        return static_cast<DWORD>(text.size());
    }
    return static_cast<DWORD>(text.size() + 1);
}

} // namespace kaxw32

using namespace kaxw32;

extern "C" {

DWORD GetLastError(void)
{
    return tlsLastError;
}

void SetLastError(DWORD code)
{
    tlsLastError = code;
}

} // extern "C"
