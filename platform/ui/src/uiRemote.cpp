// Windows of this user's other programs: a program whose top-level window carries a window
// property answers on a socket of its own in a folder only the user can enter; other programs of
// the user walk, query and send WM_COPYDATA to its top-level windows through it. A peer of another
// user is turned away (the folder's permissions and the peer's credentials are both checked).
#include "uiInternal.h"

#include <wx/app.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <future>
#include <mutex>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

namespace kaxui {
namespace remote {

namespace {

enum Op : uint8_t { kList = 1, kGetProp, kIsWindow, kIsIconic, kShow, kForeground, kLastPopup, kCopyData };

constexpr uint32_t kMaxMessage = 64u << 20; // a WM_COPYDATA payload may be large, but not endless
constexpr int kAnswerSeconds = 120;          // a receiver may ask its user before it answers

struct Proxy {
    pid_t pid = 0;
    uint64_t handle = 0; // the window's handle in its own process
};
HandleTable<Proxy, 0x52> proxies;

// The folder of the sockets; empty when no safe one can be had.
std::string socketFolder()
{
    static const std::string folder = [] {
        std::string dir;
        const char* runtime = std::getenv("XDG_RUNTIME_DIR");
        if (runtime && *runtime)
            dir = std::string(runtime) + "/kax-windows";
        else
            dir = "/tmp/kax-windows-" + std::to_string(getuid());
        ::mkdir(dir.c_str(), 0700);
        struct stat st;
        if (::lstat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != getuid() ||
            (st.st_mode & 077) != 0) {
            std::fprintf(stderr, "window hand-over disabled: %s is not a private folder\n", dir.c_str());
            return std::string();
        }
        return dir;
    }();
    return folder;
}

std::string socketPath(pid_t pid)
{
    return socketFolder() + "/" + std::to_string(pid) + ".sock";
}

bool sameUser(int fd)
{
    ucred cred{};
    socklen_t len = sizeof(cred);
    return ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) == 0 && cred.uid == getuid();
}

bool writeAll(int fd, const void* data, size_t size)
{
    auto* p = static_cast<const char*>(data);
    while (size) {
        ssize_t n = ::send(fd, p, size, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        p += n;
        size -= size_t(n);
    }
    return true;
}

bool readAll(int fd, void* data, size_t size)
{
    auto* p = static_cast<char*>(data);
    while (size) {
        ssize_t n = ::recv(fd, p, size, 0);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        p += n;
        size -= size_t(n);
    }
    return true;
}

// Messages are a 32-bit length and that many bytes.
bool sendMessage(int fd, const std::string& body)
{
    uint32_t n = uint32_t(body.size());
    return writeAll(fd, &n, sizeof(n)) && writeAll(fd, body.data(), body.size());
}

bool receiveMessage(int fd, std::string& body)
{
    uint32_t n = 0;
    if (!readAll(fd, &n, sizeof(n)) || n > kMaxMessage)
        return false;
    body.assign(n, '\0');
    return readAll(fd, body.data(), n);
}

class Writer {
public:
    template <class T>
    Writer& put(T v)
    {
        s.append(reinterpret_cast<const char*>(&v), sizeof(v));
        return *this;
    }
    Writer& text(const std::string& t)
    {
        put(uint32_t(t.size()));
        s += t;
        return *this;
    }
    std::string s;
};

class Reader {
public:
    explicit Reader(const std::string& b) : s(b) {}
    template <class T>
    bool get(T& v)
    {
        if (s.size() - at < sizeof(v))
            return false;
        std::memcpy(&v, s.data() + at, sizeof(v));
        at += sizeof(v);
        return true;
    }
    bool text(std::string& t, uint32_t limit)
    {
        uint32_t n;
        if (!get(n) || n > limit || s.size() - at < n)
            return false;
        t.assign(s.data() + at, n);
        at += n;
        return true;
    }
    const std::string& s;
    size_t at = 0;
};

// ---------------------------------------------------------------------------------------------
// Answering side (runs the request on the toolkit's thread)

HWND ownTopLevel(uint64_t handle)
{
    HWND h = reinterpret_cast<HWND>(uintptr_t(handle));
    Window* w = findWindow(h);
    return w && !(w->style & WS_CHILD) && !w->destroying ? h : nullptr;
}

std::string answer(const std::string& request)
{
    Reader in(request);
    Writer out;
    uint8_t op = 0;
    uint64_t handle = 0;
    if (!in.get(op))
        return std::string();
    if (op == kList) {
        // Only this program's own: asking the others from here could wait on the asker.
        std::vector<HWND> top = localTopLevel();
        out.put(uint32_t(top.size()));
        for (HWND h : top)
            out.put(uint64_t(reinterpret_cast<uintptr_t>(h)));
        return out.s;
    }
    if (!in.get(handle))
        return std::string();
    HWND h = ownTopLevel(handle);
    switch (op) {
    case kIsWindow:
        out.put(uint8_t(h != nullptr));
        break;
    case kGetProp: {
        std::string name;
        if (!in.text(name, 4096))
            return std::string();
        HANDLE value = h ? GetPropA(h, name.c_str()) : nullptr;
        out.put(uint8_t(value != nullptr));
        out.put(uint64_t(reinterpret_cast<uintptr_t>(value)));
        // A value that names one of this program's windows is handed over as that window.
        out.put(uint8_t(value && ownTopLevel(uint64_t(reinterpret_cast<uintptr_t>(value))) != nullptr));
        break;
    }
    case kIsIconic:
        out.put(uint8_t(h && IsIconic(h)));
        break;
    case kShow: {
        int32_t cmd = 0;
        if (!in.get(cmd))
            return std::string();
        out.put(uint8_t(h && ShowWindow(h, cmd)));
        break;
    }
    case kForeground:
        out.put(uint8_t(h && SetForegroundWindow(h)));
        break;
    case kLastPopup: {
        HWND popup = h ? GetLastActivePopup(h) : nullptr;
        out.put(uint64_t(reinterpret_cast<uintptr_t>(popup)));
        break;
    }
    case kCopyData: {
        uint64_t dwData = 0;
        std::string bytes;
        if (!in.get(dwData) || !in.text(bytes, kMaxMessage))
            return std::string();
        LRESULT result = 0;
        if (h) {
            COPYDATASTRUCT cds{};
            cds.dwData = ULONG_PTR(dwData);
            cds.cbData = DWORD(bytes.size());
            cds.lpData = bytes.empty() ? nullptr : bytes.data();
            // The sender is in another program: no handle of it means anything here.
            result = SendMessageA(h, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&cds));
        }
        out.put(int64_t(result));
        break;
    }
    default:
        return std::string();
    }
    return out.s;
}

void serveConnection(int fd)
{
    // Neither side may hold the other up for long: the answer is written on the toolkit's thread.
    timeval tv{10, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof(tv));
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof(tv));
    std::string request;
    if (!sameUser(fd) || !receiveMessage(fd, request) || !wxTheApp) {
        ::close(fd);
        return;
    }
    // The window calls belong to the toolkit's thread: the request waits for it there, and the
    // answer leaves from there too, as the call returns. A program may end the moment its window
    // procedure has returned (a hand-over that quits, say); an answer left to this thread could
    // then be lost with the process, and the sender would see a failure for a call that was made.
    struct Connection {
        explicit Connection(int f) : fd(f) {}
        ~Connection() { ::close(fd); }
        int fd;
    };
    auto connection = std::make_shared<Connection>(fd);
    auto done = std::make_shared<std::promise<void>>();
    std::future<void> answered = done->get_future();
    wxTheApp->CallAfter([done, connection, request] {
        std::string r;
        try {
            r = answer(request);
        } catch (...) {
        }
        if (!r.empty())
            sendMessage(connection->fd, r);
        done->set_value();
    });
    connection.reset();
    answered.wait();
}

std::once_flag serving;

void removeOwnSocket()
{
    ::unlink(socketPath(getpid()).c_str());
}

// ---------------------------------------------------------------------------------------------
// Asking side

// One request to one program; false when it does not answer (a stale socket is cleared away).
bool ask(pid_t pid, const std::string& request, std::string& reply, int seconds = 5)
{
    std::string path = socketPath(pid);
    if (socketFolder().empty() || path.size() >= sizeof(sockaddr_un{}.sun_path))
        return false;
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) != 0) {
        if (errno == ECONNREFUSED && ::kill(pid, 0) != 0)
            ::unlink(path.c_str());
        ::close(fd);
        return false;
    }
    timeval tv{seconds, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof(tv));
    bool ok = sameUser(fd) && sendMessage(fd, request) && receiveMessage(fd, reply);
    ::close(fd);
    return ok;
}

std::vector<pid_t> otherPrograms()
{
    std::vector<pid_t> out;
    std::string folder = socketFolder();
    if (folder.empty())
        return out;
    DIR* dir = ::opendir(folder.c_str());
    if (!dir)
        return out;
    while (dirent* e = ::readdir(dir)) {
        std::string name = e->d_name;
        if (name.size() < 6 || name.compare(name.size() - 5, 5, ".sock") != 0)
            continue;
        char* end = nullptr;
        long pid = std::strtol(name.c_str(), &end, 10);
        if (pid > 0 && end && std::string(end) == ".sock" && pid != long(getpid()))
            out.push_back(pid_t(pid));
    }
    ::closedir(dir);
    std::sort(out.begin(), out.end());
    return out;
}

HWND proxyFor(pid_t pid, uint64_t handle)
{
    HWND found = nullptr;
    proxies.forEach([&](void* h, Proxy* p) {
        if (p->pid == pid && p->handle == handle)
            found = static_cast<HWND>(h);
    });
    if (found)
        return found;
    return static_cast<HWND>(proxies.add(std::make_unique<Proxy>(Proxy{pid, handle})));
}

bool askAbout(HWND proxy, Writer& request, std::string& reply, int seconds = 5)
{
    Proxy* p = proxies.find(proxy);
    return p && ask(p->pid, request.s, reply, seconds);
}

Writer requestFor(Op op, HWND proxy)
{
    Writer w;
    w.put(uint8_t(op));
    Proxy* p = proxies.find(proxy);
    w.put(p ? p->handle : uint64_t(0));
    return w;
}

// A request whose answer is one yes-or-no byte.
bool askYes(HWND proxy, Writer request)
{
    std::string reply;
    uint8_t yes = 0;
    return askAbout(proxy, request, reply) && Reader(reply).get(yes) && yes;
}

} // namespace

void serve()
{
    std::call_once(serving, [] {
        std::string path = socketPath(getpid());
        if (socketFolder().empty())
            return;
        if (path.size() >= sizeof(sockaddr_un{}.sun_path)) {
            std::fprintf(stderr, "window hand-over disabled: the folder %s has too long a name\n",
                         socketFolder().c_str());
            return;
        }
        int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0)
            return;
        ::unlink(path.c_str());
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
        if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) != 0 || ::listen(fd, 8) != 0) {
            ::close(fd);
            return;
        }
        ::chmod(path.c_str(), 0600);
        std::atexit(removeOwnSocket);
        std::thread([fd] {
            for (;;) {
                int client = ::accept4(fd, nullptr, nullptr, SOCK_CLOEXEC);
                if (client < 0) {
                    if (errno == EINTR || errno == ECONNABORTED)
                        continue;
                    return;
                }
                // One at a time: each request runs on the toolkit's thread anyway.
                serveConnection(client);
            }
        }).detach();
    });
}

bool isProxy(HWND hwnd)
{
    return proxies.find(hwnd) != nullptr;
}

std::vector<HWND> topLevelWindows()
{
    std::vector<HWND> out;
    Writer list;
    list.put(uint8_t(kList));
    for (pid_t pid : otherPrograms()) {
        std::string reply;
        if (!ask(pid, list.s, reply))
            continue;
        Reader in(reply);
        uint32_t count = 0;
        if (!in.get(count))
            continue;
        for (uint32_t i = 0; i < count; ++i) {
            uint64_t h;
            if (!in.get(h))
                break;
            out.push_back(proxyFor(pid, h));
        }
    }
    return out;
}

bool isWindow(HWND proxy)
{
    return askYes(proxy, requestFor(kIsWindow, proxy));
}

bool getProp(HWND proxy, const char* name, HANDLE& value)
{
    Writer w = requestFor(kGetProp, proxy);
    w.text(name ? name : "");
    std::string reply;
    if (!askAbout(proxy, w, reply))
        return false;
    Reader in(reply);
    uint8_t found = 0, window = 0;
    uint64_t v = 0;
    if (!in.get(found) || !in.get(v) || !in.get(window) || !found)
        return false;
    value = window ? static_cast<HANDLE>(proxyFor(proxies.find(proxy)->pid, v))
                   : reinterpret_cast<HANDLE>(uintptr_t(v));
    return true;
}

bool isIconic(HWND proxy)
{
    return askYes(proxy, requestFor(kIsIconic, proxy));
}

bool show(HWND proxy, int cmd)
{
    Writer w = requestFor(kShow, proxy);
    w.put(int32_t(cmd));
    return askYes(proxy, w);
}

bool foreground(HWND proxy)
{
    return askYes(proxy, requestFor(kForeground, proxy));
}

HWND lastActivePopup(HWND proxy)
{
    Writer w = requestFor(kLastPopup, proxy);
    std::string reply;
    uint64_t h = 0;
    if (!askAbout(proxy, w, reply) || !Reader(reply).get(h) || !h)
        return nullptr;
    return proxyFor(proxies.find(proxy)->pid, h);
}

bool copyData(HWND proxy, const COPYDATASTRUCT* cds, LRESULT& result)
{
    if (!cds || (cds->cbData && !cds->lpData) || cds->cbData > kMaxMessage - 64)
        return false;
    Writer w = requestFor(kCopyData, proxy);
    w.put(uint64_t(cds->dwData));
    w.text(std::string(static_cast<const char*>(cds->lpData), cds->cbData));
    std::string reply;
    int64_t r = 0;
    if (!askAbout(proxy, w, reply, kAnswerSeconds) || !Reader(reply).get(r))
        return false;
    result = LRESULT(r);
    return true;
}

} // namespace remote
} // namespace kaxui
