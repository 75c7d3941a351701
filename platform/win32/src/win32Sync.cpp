// Mutexes. A named mutex is shared by every process of the user through lock files:
//   <dir>/kax-mutex.guard          serialises opening and removing, so "already exists" is
//                                  decided once and a file is never removed while being opened;
//   <dir>/kax-mutex-<name>.lock    every process holding a handle keeps a shared lock on it;
//   <dir>/kax-mutex-<name>.own     the owning process holds an exclusive lock on it.
// flock locks go with the process, so a mutex whose holders died is free again. The last
// holder to close removes the two files of the name.
#include "win32Internal.h"

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using namespace kaxw32;

namespace {

class Fd {
public:
    explicit Fd(int fd = -1) : fd_(fd) {}
    ~Fd()
    {
        if (fd_ >= 0)
            close(fd_);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return fd_; }
    int release()
    {
        int f = fd_;
        fd_ = -1;
        return f;
    }

private:
    int fd_;
};

int openLockFile(const std::string& path);
int flockRetry(int fd, int op);

struct Core {
    ~Core()
    {
        if (presenceFd < 0)
            return;
        Fd guard(openLockFile(folder + "/kax-mutex.guard"));
        bool guarded = guard.get() >= 0 && flockRetry(guard.get(), LOCK_EX) == 0;
        close(ownerFd);
        // Nobody else holds the name: its files can go. Others open them only under the guard.
        if (guarded && flockRetry(presenceFd, LOCK_EX | LOCK_NB) == 0) {
            unlink((stem + ".lock").c_str());
            unlink((stem + ".own").c_str());
        }
        close(presenceFd);
    }
    std::mutex lock;
    std::condition_variable released;
    std::thread::id owner;
    unsigned recursion = 0;
    std::string name;
    std::string folder; // named mutexes only
    std::string stem;
    int ownerFd = -1;
    int presenceFd = -1;
};

class MutexHandle : public Closable {
public:
    explicit MutexHandle(std::shared_ptr<Core> c) : core(std::move(c)) {}
    std::shared_ptr<Core> core;
};

std::mutex gNamesLock;
std::map<std::string, std::weak_ptr<Core>>& names()
{
    static auto* m = new std::map<std::string, std::weak_ptr<Core>>;
    return *m;
}

// Per-user folder for the lock files; false when no safe one exists.
bool lockFolder(std::string& out)
{
    const char* xdg = getenv("XDG_RUNTIME_DIR");
    struct stat st{};
    if (xdg && *xdg && stat(xdg, &st) == 0 && S_ISDIR(st.st_mode) && access(xdg, W_OK) == 0) {
        out = xdg;
        return true;
    }
    out = "/tmp/kax-" + std::to_string(getuid());
    if (mkdir(out.c_str(), 0700) != 0 && errno != EEXIST)
        return false;
    // Someone else's folder or a planted link must not receive our locks.
    return lstat(out.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == getuid();
}

std::string fileStem(const std::string& name)
{
    std::string enc;
    for (unsigned char c : name) {
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
            c == '-' || c == '_') {
            enc += static_cast<char>(c);
        } else {
            char buf[4];
            snprintf(buf, sizeof buf, "%%%02X", c);
            enc += buf;
        }
    }
    if (enc.size() > 160) {
        uint64_t h = 1469598103934665603ULL; // FNV-1a
        for (unsigned char c : name)
            h = (h ^ c) * 1099511628211ULL;
        char buf[24];
        snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(h));
        enc = enc.substr(0, 100) + "-" + buf;
    }
    return "kax-mutex-" + enc;
}

int openLockFile(const std::string& path)
{
    return open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
}

int flockRetry(int fd, int op)
{
    int rc;
    while ((rc = flock(fd, op)) != 0 && errno == EINTR) {
    }
    return rc;
}

// Holders that exit without closing (the single-instance mutex is never closed) still tidy up.
void removeFilesAtExit()
{
    std::unique_lock<std::mutex> g(gNamesLock, std::try_to_lock);
    if (!g.owns_lock())
        return;
    for (auto& [name, weak] : names()) {
        (void)name;
        auto core = weak.lock();
        if (!core || core->presenceFd < 0)
            continue;
        Fd guard(openLockFile(core->folder + "/kax-mutex.guard"));
        if (guard.get() < 0 || flockRetry(guard.get(), LOCK_EX) != 0)
            continue;
        if (flockRetry(core->presenceFd, LOCK_EX | LOCK_NB) == 0) {
            unlink((core->stem + ".lock").c_str());
            unlink((core->stem + ".own").c_str());
        }
    }
}

// Opens (or with create, creates) the named mutex in this process. existed tells whether
// another handle to it, here or in another process, was open before.
std::shared_ptr<Core> openNamed(const std::string& name, bool create, bool initialOwner, bool& existed)
{
    std::lock_guard<std::mutex> g(gNamesLock);
    if (auto core = names()[name].lock()) {
        existed = true;
        return core;
    }
    std::string folder;
    if (!lockFolder(folder)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return nullptr;
    }
    std::string stem = folder + "/" + fileStem(name);
    Fd guard(openLockFile(folder + "/kax-mutex.guard"));
    if (guard.get() < 0 || flockRetry(guard.get(), LOCK_EX) != 0) {
        setLastErrorFromErrno();
        return nullptr;
    }
    Fd presence(openLockFile(stem + ".lock"));
    Fd owner(openLockFile(stem + ".own"));
    if (presence.get() < 0 || owner.get() < 0) {
        setLastErrorFromErrno();
        return nullptr;
    }
    existed = flockRetry(presence.get(), LOCK_EX | LOCK_NB) != 0;
    if (!existed && !create) {
        // Still under the guard and nobody holds the name: leave no files behind.
        unlink((stem + ".lock").c_str());
        unlink((stem + ".own").c_str());
        SetLastError(ERROR_FILE_NOT_FOUND);
        return nullptr;
    }
    // Under the guard no other process can test the presence lock, so turning the exclusive
    // trial lock into the shared holder's lock is safe.
    if (flockRetry(presence.get(), LOCK_SH) != 0) {
        setLastErrorFromErrno();
        return nullptr;
    }
    auto core = std::make_shared<Core>();
    core->name = name;
    core->folder = folder;
    core->stem = stem;
    if (!existed && initialOwner) {
        if (flockRetry(owner.get(), LOCK_EX | LOCK_NB) == 0) {
            core->owner = std::this_thread::get_id();
            core->recursion = 1;
        }
    }
    core->ownerFd = owner.release();
    core->presenceFd = presence.release();
    names()[name] = core;
    static const bool atExit = atexit(removeFilesAtExit) == 0;
    (void)atExit;
    return core;
}

DWORD acquire(Core& core, DWORD timeoutMs)
{
    auto me = std::this_thread::get_id();
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    std::unique_lock<std::mutex> l(core.lock);
    if (core.owner == me) {
        ++core.recursion;
        return WAIT_OBJECT_0;
    }
    auto isFree = [&] { return core.owner == std::thread::id(); };
    if (timeoutMs == INFINITE)
        core.released.wait(l, isFree);
    else if (!core.released.wait_until(l, deadline, isFree))
        return WAIT_TIMEOUT;
    core.owner = me; // claimed within the process; now across processes
    core.recursion = 1;
    if (core.ownerFd < 0)
        return WAIT_OBJECT_0;
    l.unlock();
    bool got;
    if (timeoutMs == INFINITE) {
        got = flockRetry(core.ownerFd, LOCK_EX) == 0;
    } else {
        for (;;) {
            got = flockRetry(core.ownerFd, LOCK_EX | LOCK_NB) == 0;
            if (got || errno != EWOULDBLOCK || std::chrono::steady_clock::now() >= deadline)
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }
    if (got)
        return WAIT_OBJECT_0;
    l.lock();
    core.owner = std::thread::id();
    core.recursion = 0;
    core.released.notify_one();
    return WAIT_TIMEOUT;
}

} // namespace

extern "C" {

HANDLE CreateMutexA(LPSECURITY_ATTRIBUTES, BOOL initialOwner, LPCSTR name)
{
    std::shared_ptr<Core> core;
    bool existed = false;
    if (name && *name) {
        core = openNamed(name, true, initialOwner != FALSE, existed);
        if (!core)
            return nullptr;
    } else {
        core = std::make_shared<Core>();
        if (initialOwner) {
            core->owner = std::this_thread::get_id();
            core->recursion = 1;
        }
    }
    HANDLE h = addHandle(std::make_shared<MutexHandle>(core));
    SetLastError(existed ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
    return h;
}

HANDLE OpenMutexA(DWORD, BOOL, LPCSTR name)
{
    if (!name || !*name) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    bool existed = false;
    auto core = openNamed(name, false, false, existed);
    if (!core)
        return nullptr;
    return addHandle(std::make_shared<MutexHandle>(core));
}

BOOL ReleaseMutex(HANDLE h)
{
    auto m = getHandle<MutexHandle>(h);
    if (!m) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    Core& core = *m->core;
    std::lock_guard<std::mutex> l(core.lock);
    if (core.owner != std::this_thread::get_id()) {
        SetLastError(ERROR_NOT_OWNER);
        return FALSE;
    }
    if (--core.recursion == 0) {
        if (core.ownerFd >= 0)
            flockRetry(core.ownerFd, LOCK_UN);
        core.owner = std::thread::id();
        core.released.notify_one();
    }
    return TRUE;
}

DWORD WaitForSingleObject(HANDLE h, DWORD timeoutMs)
{
    auto m = getHandle<MutexHandle>(h);
    if (!m) {
        SetLastError(ERROR_INVALID_HANDLE);
        return WAIT_FAILED;
    }
    return acquire(*m->core, timeoutMs);
}

} // extern "C"
