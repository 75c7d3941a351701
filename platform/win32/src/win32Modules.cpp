// Modules over dlopen.
#include "win32Internal.h"

#include <cstdlib>
#include <dlfcn.h>
#include <link.h>
#include <map>
#include <mutex>
#include <set>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using namespace kaxw32;

namespace {

// Loads shared libraries through dlopen and answers module queries about them. LoadLibraryA and
// GetModuleHandleA turn a Windows-style name into a file with resolveLibraryFile, then record the
// resulting handle in loaded() or known(). The other calls accept only handles found in those
// tables, so an arbitrary pointer does not reach the dynamic loader. This mutex guards both tables
// and is held only around table access.
std::mutex gModuleLock;
// Handles LoadLibraryA gave out, with their load counts; anything else is not a module handle.
std::map<void*, int>& loaded()
{
    static auto* m = new std::map<void*, int>;
    return *m;
}
std::set<void*>& known()
{
    static auto* s = new std::set<void*>;
    return *s;
}

bool isFile(const std::string& p)
{
    struct stat st{};
    return stat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::string executablePath()
{
    std::vector<char> buf(4096);
    ssize_t n = readlink("/proc/self/exe", buf.data(), buf.size() - 1);
    if (n <= 0)
        return std::string();
    // readlink writes no NUL, so the length has to come from its return value.
    return std::string(buf.data(), static_cast<size_t>(n));
}

} // namespace

namespace kaxw32 {

// "X.dll" (any case) is "X.so", and so is "X" without an extension; a bare name is looked for
// beside the program, then along PATH.
std::string resolveLibraryFile(const char* name)
{
    std::string p = posixPath(name);
    size_t slash = p.find_last_of('/');
    // Only the last segment is tested for a dot, so v1.2/foo still becomes v1.2/foo.so.
    std::string leaf = slash == std::string::npos ? p : p.substr(slash + 1);
    if (endsWithNoCase(p, ".dll") && !isFile(p))
        p = p.substr(0, p.size() - 4) + ".so";
    else if (!leaf.empty() && leaf.find('.') == std::string::npos && !isFile(p))
        p += ".so";
    // A name with a directory part is not searched for.
    if (p.find('/') != std::string::npos)
        return p;
    std::vector<std::string> dirs;
    std::string exe = executablePath();
    if (!exe.empty())
        dirs.push_back(exe.substr(0, exe.find_last_of('/')));
    if (const char* path = getenv("PATH")) {
        std::string s = path;
        size_t pos = 0;
        while (pos <= s.size()) {
            size_t end = s.find(':', pos);
            if (end == std::string::npos)
                end = s.size();
            // Empty PATH entries are dropped: /a::/b gives /a and /b.
            if (end > pos)
                dirs.push_back(s.substr(pos, end - pos));
            pos = end + 1;
        }
    }
    for (const std::string& d : dirs)
        if (isFile(d + "/" + p))
            return d + "/" + p;
    return p; // left to the dynamic loader's own search
}

} // namespace kaxw32

extern "C" {

HMODULE LoadLibraryA(LPCSTR name)
{
    if (!name || !*name) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    std::string path = resolveLibraryFile(name);
    // RTLD_NOW makes unresolved functions fail here and not at their first call. The lock is not
    // held, since a library's constructors run inside dlopen and may call back into this API.
    void* h = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!h) {
        SetLastError(isFile(path) ? ERROR_BAD_EXE_FORMAT : ERROR_MOD_NOT_FOUND);
        return nullptr;
    }
    std::lock_guard<std::mutex> g(gModuleLock);
    // dlopen returns the same handle for a library that is already open, so loads are counted, one
    // FreeLibrary for each.
    ++loaded()[h];
    return static_cast<HMODULE>(h);
}

BOOL FreeLibrary(HMODULE module)
{
    void* h = module;
    {
        std::lock_guard<std::mutex> g(gModuleLock);
        // Looks only in loaded(): a handle obtained just through GetModuleHandleA holds no
        // reference and is refused.
        auto it = loaded().find(h);
        if (it == loaded().end()) {
            SetLastError(ERROR_INVALID_HANDLE);
            return FALSE;
        }
        if (--it->second == 0)
            loaded().erase(it);
    }
    if (dlclose(h) != 0) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    return TRUE;
}

FARPROC GetProcAddress(HMODULE module, LPCSTR procName)
{
    void* h = module;
    // An ordinal is a small number in pointer form, so it must be turned away before dlsym reads
    // it as a string.
    if (!procName || IS_INTRESOURCE(procName)) { // no ordinals here
        SetLastError(ERROR_PROC_NOT_FOUND);
        return nullptr;
    }
    {
        std::lock_guard<std::mutex> g(gModuleLock);
        if (h && !loaded().count(h) && !known().count(h)) {
            SetLastError(ERROR_INVALID_HANDLE);
            return nullptr;
        }
    }
    if (!h)
        h = dlopen(nullptr, RTLD_NOW);
    dlerror();
    void* sym = dlsym(h, procName);
    if (!sym) {
        SetLastError(ERROR_PROC_NOT_FOUND);
        return nullptr;
    }
    return reinterpret_cast<FARPROC>(sym);
}

HMODULE GetModuleHandleA(LPCSTR name)
{
    void* h;
    if (!name) {
        h = dlopen(nullptr, RTLD_NOW);
    } else {
        std::string path = resolveLibraryFile(name);
        // RTLD_NOLOAD yields a handle only if the library is already in the process, but still
        // adds a reference, which the dlclose below gives back.
        h = dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
        if (h)
            dlclose(h); // no reference is taken, as with the original call
    }
    if (!h) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return nullptr;
    }
    std::lock_guard<std::mutex> g(gModuleLock);
    known().insert(h);
    return static_cast<HMODULE>(h);
}

DWORD GetModuleFileNameA(HMODULE module, LPSTR buffer, DWORD size)
{
    std::string path;
    if (module) {
        {
            std::lock_guard<std::mutex> g(gModuleLock);
            if (!loaded().count(module) && !known().count(module)) {
                SetLastError(ERROR_INVALID_HANDLE);
                return 0;
            }
        }
        link_map* map = nullptr;
        if (dlinfo(module, RTLD_DI_LINKMAP, &map) != 0 || !map) {
            SetLastError(ERROR_INVALID_HANDLE);
            return 0;
        }
        path = map->l_name ? map->l_name : "";
    }
    // The main program's link map carries an empty name, so its handle ends up here just like a
    // null module.
    if (path.empty())
        path = executablePath();
    if (char* real = realpath(path.c_str(), nullptr)) {
        path = real;
        free(real);
    }
    if (!buffer || size == 0) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    // With size 5, /opt/x is cut to /opt plus the NUL and 5 is returned. A path exactly as long as
    // size is cut too, as the NUL needs a place.
    if (path.size() >= size) { // truncated, as the original does
        memcpy(buffer, path.data(), size - 1);
        buffer[size - 1] = '\0';
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return size;
    }
    memcpy(buffer, path.c_str(), path.size() + 1);
    SetLastError(ERROR_SUCCESS);
    return static_cast<DWORD>(path.size());
}

} // extern "C"
