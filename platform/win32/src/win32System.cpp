// Environment, clocks, process ids and the C runtime helpers.
#include "win32Internal.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <random>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

using namespace kaxw32;

namespace {

// Both tick counts and the performance counter read this clock, so they share one origin and don't
// jump when the wall clock is set. Seconds are widened to 64 bits before the multiplication, which
// would overflow a 32-bit type.
int64_t monotonicNs()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<int64_t>(ts.tv_sec) * 1000000000LL + ts.tv_nsec;
}

void toSystemTime(const tm& t, long ms, SYSTEMTIME* st)
{
    // tm counts years from 1900 and months from 0, so March 2024 arrives as 124 and 2 and leaves
    // as 2024 and 3. Weekdays need no shift, as both structures count from Sunday = 0.
    st->wYear = static_cast<WORD>(t.tm_year + 1900);
    st->wMonth = static_cast<WORD>(t.tm_mon + 1);
    st->wDayOfWeek = static_cast<WORD>(t.tm_wday);
    st->wDay = static_cast<WORD>(t.tm_mday);
    st->wHour = static_cast<WORD>(t.tm_hour);
    st->wMinute = static_cast<WORD>(t.tm_min);
    st->wSecond = static_cast<WORD>(t.tm_sec);
    st->wMilliseconds = static_cast<WORD>(ms);
}

// A null st leaves without writing. Nanoseconds are cut, not rounded, to milliseconds: 987654321
// gives 987.
void fillTime(SYSTEMTIME* st, bool local)
{
    if (!st)
        return;
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    tm t{};
    if (local)
        localtime_r(&ts.tv_sec, &t);
    else
        gmtime_r(&ts.tv_sec, &t);
    toSystemTime(t, ts.tv_nsec / 1000000, st);
}

} // namespace

extern "C" {

// A null name is reported like an unset variable; a variable set to an empty string still goes
// through copyOut.
DWORD GetEnvironmentVariableA(LPCSTR name, LPSTR buffer, DWORD size)
{
    const char* v = name ? getenv(name) : nullptr;
    if (!v) {
        SetLastError(ERROR_ENVVAR_NOT_FOUND);
        return 0;
    }
    return copyOut(v, buffer, size);
}

// A null value removes the variable, while an empty one sets it to "". Names that are empty or
// contain '=' are refused before the environment is touched.
BOOL SetEnvironmentVariableA(LPCSTR name, LPCSTR value)
{
    if (!name || !*name || strchr(name, '=')) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    int rc;
    if (!value) {
        rc = unsetenv(name);
    } else if (strcmp(name, "PATH") == 0) {
        // Callers append ";folder\sub"; a ';' inside PATH would hide the entry before it.
        std::string v = value;
        // The whole value is converted, not just the appended part: "/usr/bin;plug\sub" is stored
        // as "/usr/bin:plug/sub". Other variables are stored unchanged.
        for (char& c : v) {
            if (c == ';')
                c = ':';
            else if (c == '\\')
                c = '/';
        }
        rc = setenv(name, v.c_str(), 1);
    } else {
        rc = setenv(name, value, 1);
    }
    if (rc != 0) {
        setLastErrorFromErrno();
        return FALSE;
    }
    return TRUE;
}

DWORD GetTickCount(void)
{
    // Keeps the low 32 bits, so the count wraps to 0 about every 49.7 days. Unsigned subtraction
    // of two readings still gives the right interval across one wrap.
    return static_cast<DWORD>(static_cast<uint64_t>(monotonicNs() / 1000000));
}

ULONGLONG GetTickCount64(void)
{
    return static_cast<ULONGLONG>(monotonicNs() / 1000000);
}

BOOL QueryPerformanceCounter(LARGE_INTEGER* count)
{
    if (!count) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    count->QuadPart = monotonicNs();
    return TRUE;
}

BOOL QueryPerformanceFrequency(LARGE_INTEGER* frequency)
{
    if (!frequency) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // Must change together with the unit of monotonicNs, since callers divide counter differences
    // by this value.
    frequency->QuadPart = 1000000000LL; // the counter is in nanoseconds
    return TRUE;
}

void Sleep(DWORD ms)
{
    // 1500 ms becomes 1 s plus 500000000 ns, which keeps tv_nsec below the one second nanosleep
    // accepts. On a signal nanosleep writes the time left back into ts, so the loop resumes the
    // rest instead of starting over.
    timespec ts{static_cast<time_t>(ms / 1000), static_cast<long>(ms % 1000) * 1000000L};
    while (nanosleep(&ts, &ts) != 0 && errno == EINTR) {
    }
}

void GetLocalTime(LPSYSTEMTIME st)
{
    fillTime(st, true);
}

void GetSystemTime(LPSYSTEMTIME st)
{
    fillTime(st, false);
}

DWORD GetCurrentProcessId(void)
{
    return static_cast<DWORD>(getpid());
}

DWORD GetCurrentThreadId(void)
{
    // The kernel's thread id; in the main thread it equals the process id.
    return static_cast<DWORD>(syscall(SYS_gettid));
}

int _stricmp(const char* a, const char* b)
{
    const unsigned char* x = reinterpret_cast<const unsigned char*>(a);
    const unsigned char* y = reinterpret_cast<const unsigned char*>(b);
    for (;; ++x, ++y) {
        // Bytes are compared as unsigned, so those above 127 sort after ASCII. A zero cx with no
        // difference means both strings ended together: "ABC" against "abd" gives 'c' - 'd' = -1.
        int cx = static_cast<unsigned char>(lowerAscii(static_cast<char>(*x)));
        int cy = static_cast<unsigned char>(lowerAscii(static_cast<char>(*y)));
        if (cx != cy || cx == 0)
            return cx - cy;
    }
}

// Stops at the first difference, at a shared terminator or after n characters; n = 0 gives 0
// without reading either string.
int _strnicmp(const char* a, const char* b, size_t n)
{
    for (size_t i = 0; i < n; ++i) {
        int cx = static_cast<unsigned char>(lowerAscii(a[i]));
        int cy = static_cast<unsigned char>(lowerAscii(b[i]));
        if (cx != cy || cx == 0)
            return cx - cy;
    }
    return 0;
}

// Unlike the string versions it goes on past zero bytes, so both blocks must hold n readable bytes
// unless a difference comes earlier.
int _memicmp(const void* a, const void* b, size_t n)
{
    const char* x = static_cast<const char*>(a);
    const char* y = static_cast<const char*>(b);
    for (size_t i = 0; i < n; ++i) {
        int cx = static_cast<unsigned char>(lowerAscii(x[i]));
        int cy = static_cast<unsigned char>(lowerAscii(y[i]));
        if (cx != cy)
            return cx - cy;
    }
    return 0;
}

char* _strlwr(char* s)
{
    for (char* p = s; p && *p; ++p)
        *p = lowerAscii(*p);
    return s;
}

// Converts in place, so s must be writable; a null s is handed back. Bytes outside a-z stay as
// they are.
char* _strupr(char* s)
{
    for (char* p = s; p && *p; ++p)
        if (*p >= 'a' && *p <= 'z')
            *p = static_cast<char>(*p - 'a' + 'A');
    return s;
}

char* _strdup(const char* s)
{
    return s ? strdup(s) : nullptr;
}

// Returns only a name and creates no file. The string comes from strdup, so the caller frees it.
// dir is used only if it is an existing directory; otherwise TMPDIR, then /tmp.
char* _tempnam(const char* dir, const char* prefix)
{
    std::string folder;
    const char* tmp = getenv("TMPDIR");
    struct stat st{};
    if (dir && *dir && stat(posixPath(dir).c_str(), &st) == 0 && S_ISDIR(st.st_mode))
        folder = posixPath(dir);
    else if (tmp && *tmp)
        folder = tmp;
    else
        folder = "/tmp";
    if (folder.back() != '/')
        folder += '/';
    // One generator per thread, so concurrent calls need no lock.
    static thread_local std::mt19937_64 rng{std::random_device{}() ^ static_cast<uint64_t>(getpid())};
    for (int attempt = 0; attempt < 1000; ++attempt) {
        char tail[32];
        // The mask keeps 32 bits, so the tail has exactly eight hex digits: 0x2a becomes
        // "0000002a".
        snprintf(tail, sizeof tail, "%08llx", static_cast<unsigned long long>(rng() & 0xffffffffULL));
        std::string name = folder + (prefix ? prefix : "") + tail;
        if (access(name.c_str(), F_OK) != 0)
            return strdup(name.c_str());
    }
    errno = EEXIST;
    return nullptr;
}

// The drive output is always empty; a "C:" before a slash stays in dir. "C:\data\a.tar.gz" splits
// into "C:\data\", "a.tar" and ".gz".
void _splitpath(const char* path, char* drive, char* dir, char* fname, char* ext)
{
    std::string p = path ? path : "";
    size_t slash = p.find_last_of("/\\");
    std::string d = slash == std::string::npos ? "" : p.substr(0, slash + 1);
    std::string rest = slash == std::string::npos ? p : p.substr(slash + 1);
    // Searched only after the last slash, so a dot in a folder name starts no extension. For
    // ".profile" the name is empty and the extension is ".profile".
    size_t dot = rest.find_last_of('.');
    std::string f = dot == std::string::npos ? rest : rest.substr(0, dot);
    std::string e = dot == std::string::npos ? "" : rest.substr(dot);
    auto put = [](char* out, const std::string& s, size_t cap) {
        if (!out)
            return;
        // cap includes the terminator, so longer parts are cut to cap - 1 characters. Null outputs
        // are skipped.
        size_t n = std::min(s.size(), cap - 1);
        memcpy(out, s.data(), n);
        out[n] = '\0';
    };
    put(drive, "", _MAX_DRIVE);
    put(dir, d, _MAX_DIR);
    put(fname, f, _MAX_FNAME);
    put(ext, e, _MAX_EXT);
}

// Adds the separator and the dot only where they are missing: "data", "a" and "txt" give
// "data/a.txt", as do "data/" and ".txt".
void _makepath(char* path, const char* drive, const char* dir, const char* fname, const char* ext)
{
    if (!path)
        return;
    std::string p;
    if (drive && *drive)
        p += drive;
    if (dir && *dir) {
        p += dir;
        if (p.back() != '/' && p.back() != '\\')
            p += '/';
    }
    if (fname)
        p += fname;
    if (ext && *ext) {
        if (*ext != '.')
            p += '.';
        p += ext;
    }
    // At most _MAX_PATH bytes are written, terminator included; a longer result is cut without an
    // error.
    size_t n = std::min<size_t>(p.size(), _MAX_PATH - 1);
    memcpy(path, p.data(), n);
    path[n] = '\0';
}

} // extern "C"
