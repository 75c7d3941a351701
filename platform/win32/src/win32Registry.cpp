// The registry: a text file shared by every process of the user.
//
//   KAXREG 1
//   [HKEY_LOCAL_MACHINE\SOFTWARE\Orvel\Stellarix+2.5]
//   "INSTALLDIR"=sz:"/opt/stellarix"
//   "Count"=dword:0000000a
//   "Raw"=hex(3):01,ff
//
// Every call reads the file afresh, so values written by another process (the install step)
// are seen at once. Writers serialise on "<file>.lock" and replace the file by rename, so a
// reader never sees half a file. A file without the header line is damaged and reads as empty;
// a damaged line is skipped. Before a damaged file is replaced it is kept as "<file>.damaged".
#include "win32Internal.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <map>
#include <memory>
#include <mutex>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using namespace kaxw32;

namespace {

// Implements the registry calls on a flat map from lower-case key path to values, loaded from and
// saved to one text file. Each call first turns its HKEY into a path with basePath, and joinPath
// adds a subkey; an open key holds nothing but that path. Queries work on a shared read-only Store
// from readStore. Changes go through a WriteSession, which takes the lock, loads the file, lets
// the caller edit its store and writes it back only on commit, so returning early discards the
// edit.
const char kHeader[] = "KAXREG 1";

struct Root {
    uintptr_t handle;
    const char* name;
};

// These names form the first segment of each key path. The file's section headers must spell them
// exactly so, because validRootedPath compares them with case.
const Root kRoots[] = {
    {0x80000000UL, "HKEY_CLASSES_ROOT"},
    {0x80000001UL, "HKEY_CURRENT_USER"},
    {0x80000002UL, "HKEY_LOCAL_MACHINE"},
    {0x80000003UL, "HKEY_USERS"},
};

struct Value {
    std::string name;
    DWORD type = REG_NONE;
    // Raw bytes as the API passes them. For strings that includes the terminating NUL, which the
    // text form leaves out and parseValue puts back.
    std::string data;
};

struct Key {
    std::string path; // as first created, e.g. "HKEY_LOCAL_MACHINE\SOFTWARE\Orvel"
    // In order of first writing, which is also the order RegEnumValueA indexes.
    std::vector<Value> values;

    // The result points into the vector, so adding or erasing a value invalidates it. The empty
    // name is an ordinary name here and stands for the key's default value.
    Value* find(const std::string& name)
    {
        for (Value& v : values)
            if (equalsNoCase(v.name, name))
                return &v;
        return nullptr;
    }
    const Value* find(const std::string& name) const { return const_cast<Key*>(this)->find(name); }
};

struct Store {
    // The sorted order matters: keyExists and childNames find subkeys by scanning on from
    // lower_bound of a prefix.
    std::map<std::string, Key> keys; // by lower-case path
    // Set by a single bad line as well, in which case the good lines are still in keys.
    bool damaged = false;
    // False for a missing or empty file, so that commit does not keep a copy of it as damaged.
    bool exists = false;
};

// Holds a path and no reference to stored data, so a handle outlives the deletion of its key;
// later queries through it then report ERROR_KEY_DELETED.
class RegKey : public Object {
public:
    explicit RegKey(std::string p) : path(std::move(p)) {}
    std::string path;
};

// The first non-empty source wins: KAX_REGISTRY names the file itself, while XDG_CONFIG_HOME,
// HOME, the password database and finally /tmp only supply a base. HOME=/home/u gives
// /home/u/.config/Stellarix/registry.
std::string registryFile()
{
    const char* env = getenv("KAX_REGISTRY");
    if (env && *env)
        return env;
    std::string base;
    const char* xdg = getenv("XDG_CONFIG_HOME");
    if (xdg && *xdg) {
        base = xdg;
    } else {
        const char* home = getenv("HOME");
        std::string h = home && *home ? home : "";
        if (h.empty()) {
            passwd pw{};
            passwd* found = nullptr;
            char buf[4096];
            // getpwuid_r returns 0 even when the user has no entry, so found must be tested as
            // well. pw_dir points into buf, hence the copy into h before buf goes out of scope.
            if (getpwuid_r(getuid(), &pw, buf, sizeof buf, &found) == 0 && found && found->pw_dir)
                h = found->pw_dir;
        }
        base = (h.empty() ? std::string("/tmp") : h) + "/.config";
    }
    return base + "/Stellarix/registry";
}

// ---- text form ------------------------------------------------------------------------------

bool isPlain(unsigned char c)
{
    // Bytes from 0x80 up count as plain, so UTF-8 text is written unchanged. The parameter is
    // unsigned because a signed char would make those bytes negative.
    return c >= 0x20 && c != 0x7f;
}

// Line breaks and other control characters are escaped, so a value stays on one line, which
// parseStore relies on. A tab becomes \t, and byte 0x01 becomes \x01.
std::string quote(const std::string& s)
{
    std::string out = "\"";
    for (unsigned char c : s) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\r') {
            out += "\\r";
        } else if (c == '\t') {
            out += "\\t";
        } else if (!isPlain(c)) {
            char buf[8];
            snprintf(buf, sizeof buf, "\\x%02x", c);
            out += buf;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out + "\"";
}

int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    c = lowerAscii(c);
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

// Parses a quoted string at s[pos]; pos ends after the closing quote.
bool unquote(const std::string& s, size_t& pos, std::string& out)
{
    if (pos >= s.size() || s[pos] != '"')
        return false;
    out.clear();
    for (++pos; pos < s.size(); ++pos) {
        char c = s[pos];
        if (c == '"') {
            ++pos;
            return true;
        }
        if (c != '\\') {
            // Bytes that quote would have escaped are accepted raw too, so a hand-edited file may
            // hold a literal tab.
            out += c;
            continue;
        }
        if (++pos >= s.size())
            return false;
        switch (s[pos]) {
        case '\\': out += '\\'; break;
        case '"': out += '"'; break;
        case 'n': out += '\n'; break;
        case 'r': out += '\r'; break;
        case 't': out += '\t'; break;
        case 'x': {
            // Both hex digits must lie inside the string: pos is at the x, so pos + 2 is the last
            // index read.
            if (pos + 2 >= s.size())
                return false;
            int hi = hexDigit(s[pos + 1]), lo = hexDigit(s[pos + 2]);
            if (hi < 0 || lo < 0)
                return false;
            out += static_cast<char>(hi * 16 + lo);
            pos += 2;
            break;
        }
        // An unknown escape rejects the whole string, so parseStore counts the line as damage and
        // does not guess at its meaning.
        default: return false;
        }
    }
    return false;
}

// Backslash is the path separator and must stay readable, so key paths use percent escapes in
// place of quote's form. The percent sign is escaped itself to keep the round trip exact: 50%
// becomes 50%25. A closing bracket needs no escape, since parseStore takes only the last one on
// the line as the end.
std::string escapeKeyPath(const std::string& p)
{
    std::string out;
    for (unsigned char c : p) {
        if (!isPlain(c) || c == '%') {
            char buf[8];
            snprintf(buf, sizeof buf, "%%%02x", c);
            out += buf;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

bool unescapeKeyPath(const std::string& p, std::string& out)
{
    out.clear();
    for (size_t i = 0; i < p.size(); ++i) {
        if (p[i] != '%') {
            out += p[i];
            continue;
        }
        if (i + 2 >= p.size())
            return false;
        int hi = hexDigit(p[i + 1]), lo = hexDigit(p[i + 2]);
        if (hi < 0 || lo < 0)
            return false;
        out += static_cast<char>(hi * 16 + lo);
        i += 2;
    }
    return true;
}

// REG_MULTI_SZ is left out because its data has NULs between the strings, which the quoted form
// cannot carry; formatValue writes it as hex.
bool isStringType(DWORD t)
{
    return t == REG_SZ || t == REG_EXPAND_SZ;
}

// Uses a readable form only when parseValue can rebuild the exact bytes from it, and hex for the
// rest. A REG_SZ of a, b, NUL becomes sz:"ab", but one with a second NUL inside, or with none at
// the end, goes out as hex.
std::string formatValue(const Value& v)
{
    std::string line = quote(v.name) + "=";
    if (isStringType(v.type) && !v.data.empty() && v.data.back() == '\0' &&
        v.data.find('\0') == v.data.size() - 1) {
        line += (v.type == REG_SZ ? "sz:" : "expand:") + quote(v.data.substr(0, v.data.size() - 1));
    } else if (v.type == REG_DWORD && v.data.size() == 4) {
        // memcpy reads the number in the machine's byte order, the same order parseValue stores it
        // in.
        DWORD d;
        memcpy(&d, v.data.data(), 4);
        char buf[16];
        snprintf(buf, sizeof buf, "dword:%08x", d);
        line += buf;
    } else {
        char buf[32];
        // The type number is kept in the prefix, so types unknown to this code survive a rewrite.
        // Empty data leaves nothing after the colon, which parses back as empty.
        snprintf(buf, sizeof buf, "hex(%u):", v.type);
        line += buf;
        for (size_t i = 0; i < v.data.size(); ++i) {
            snprintf(buf, sizeof buf, i ? ",%02x" : "%02x", static_cast<unsigned char>(v.data[i]));
            line += buf;
        }
    }
    return line;
}

// Reverses formatValue and rejects a line with anything left over. On failure v may be half
// filled, so the caller must drop it.
bool parseValue(const std::string& line, Value& v)
{
    size_t pos = 0;
    if (!unquote(line, pos, v.name) || pos >= line.size() || line[pos] != '=')
        return false;
    std::string rest = line.substr(pos + 1);
    auto startsWith = [&](const char* p) { return rest.compare(0, strlen(p), p) == 0; };
    if (startsWith("sz:") || startsWith("expand:")) {
        v.type = startsWith("sz:") ? REG_SZ : REG_EXPAND_SZ;
        size_t at = rest.find(':') + 1;
        // unquote leaves at just past the closing quote, so any trailing text makes the line
        // invalid.
        if (!unquote(rest, at, v.data) || at != rest.size())
            return false;
        v.data += '\0';
        return true;
    }
    if (startsWith("dword:")) {
        std::string digits = rest.substr(6);
        // At most eight digits, so d cannot overflow 32 bits. Fewer are accepted: dword:a is 10.
        if (digits.empty() || digits.size() > 8)
            return false;
        DWORD d = 0;
        for (char c : digits) {
            int h = hexDigit(c);
            if (h < 0)
                return false;
            d = d * 16 + static_cast<DWORD>(h);
        }
        v.type = REG_DWORD;
        v.data.assign(reinterpret_cast<const char*>(&d), 4);
        return true;
    }
    if (startsWith("hex(")) {
        size_t close = rest.find("):");
        // The type's digits sit from index 4 up to close, so this admits one to ten of them. For
        // hex(3):01,ff close is 5.
        if (close == std::string::npos || close <= 4 || close > 14)
            return false;
        unsigned long long t = 0;
        for (size_t i = 4; i < close; ++i) {
            if (rest[i] < '0' || rest[i] > '9')
                return false;
            t = t * 10 + static_cast<unsigned>(rest[i] - '0');
        }
        // Ten digits fit the 64-bit t but can exceed a DWORD, so the range is checked before the
        // cast.
        if (t > 0xffffffffULL)
            return false;
        v.type = static_cast<DWORD>(t);
        v.data.clear();
        std::string bytes = rest.substr(close + 2);
        // Reads two digits, then needs a comma or the end. In 01,ff the index goes from 0 to 2,
        // skips the comma to 3 and ends at 5; a trailing comma, as in 01, is refused.
        for (size_t i = 0; i < bytes.size();) {
            if (i + 1 >= bytes.size())
                return false;
            int hi = hexDigit(bytes[i]), lo = hexDigit(bytes[i + 1]);
            if (hi < 0 || lo < 0)
                return false;
            v.data += static_cast<char>(hi * 16 + lo);
            i += 2;
            if (i < bytes.size()) {
                if (bytes[i] != ',')
                    return false;
                ++i;
                if (i == bytes.size())
                    return false;
            }
        }
        return true;
    }
    return false;
}

bool validRootedPath(const std::string& path)
{
    std::string root = path.substr(0, path.find('\\'));
    for (const Root& r : kRoots)
        if (root == r.name)
            return path.size() == root.size() ||
                   (path.size() > root.size() + 1 && path.find("\\\\") == std::string::npos &&
                    path.back() != '\\');
    return false;
}

// Reads line by line, with current as the section that value lines belong to. Apart from the
// header check, a bad line only sets damaged and parsing goes on.
Store parseStore(const std::string& text)
{
    Store store;
    store.exists = true;
    size_t pos = 0;
    bool first = true;
    Key* current = nullptr;
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(pos, end - pos);
        pos = end + 1;
        // Drops the carriage return, so a file saved with CRLF line ends still reads.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (first) {
            first = false;
            if (line != kHeader) {
                store.damaged = true;
                store.keys.clear();
                return store;
            }
            continue;
        }
        // Comment lines are not kept in the Store, so formatStore does not write them back.
        if (line.empty() || line[0] == ';')
            continue;
        if (line[0] == '[') {
            std::string path;
            // Reset before the checks, so that values under an unreadable section header are
            // rejected and not added to the section before it.
            current = nullptr;
            if (line.size() < 2 || line.back() != ']' ||
                !unescapeKeyPath(line.substr(1, line.size() - 2), path) || !validRootedPath(path)) {
                store.damaged = true;
                continue;
            }
            // A section that appears twice is merged, and the first spelling of its path stays.
            Key& k = store.keys[lowerAscii(path)];
            if (k.path.empty())
                k.path = path;
            // Stays valid while more sections are added, because std::map does not move its
            // elements.
            current = &k;
            continue;
        }
        Value v;
        if (!current || !parseValue(line, v)) {
            store.damaged = true;
            continue;
        }
        // For a repeated name the later line wins but keeps the earlier one's position.
        if (Value* old = current->find(v.name))
            *old = std::move(v);
        else
            current->values.push_back(std::move(v));
    }
    // first is still set only if the loop saw no line at all.
    if (first)
        store.exists = false; // an empty file is a fresh registry
    return store;
}

// Writes sections in map order, which puts a parent ahead of its subkeys. Anything parseStore
// skipped is absent from the output.
std::string formatStore(const Store& store)
{
    std::string out = std::string(kHeader) + "\n";
    for (const auto& [lower, key] : store.keys) {
        (void)lower;
        out += "[" + escapeKeyPath(key.path) + "]\n";
        for (const Value& v : key.values)
            out += formatValue(v) + "\n";
    }
    return out;
}

// Larger files are not registries anyone wrote with these calls.
constexpr size_t kMaxRegistryFile = 16u << 20;

Store loadStore(const std::string& file, struct stat* seen = nullptr)
{
    // O_NONBLOCK keeps the open from waiting for a writer if the path names a pipe; the S_ISREG
    // test below then rejects it.
    int fd = open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return Store{};
    struct stat st{};
    bool statted = fstat(fd, &st) == 0;
    // Taken from the open descriptor, so it describes the very file whose text is read below, even
    // if the path is renamed over meanwhile.
    if (seen)
        *seen = st;
    if (!statted || !S_ISREG(st.st_mode) || static_cast<uint64_t>(st.st_size) > kMaxRegistryFile) {
        close(fd); // a device, a pipe or a huge file: damaged
        Store damaged;
        damaged.exists = damaged.damaged = true;
        return damaged;
    }
    std::string text;
    char buf[65536];
    // The limit is tested again while reading because the file may grow after fstat.
    while (text.size() <= kMaxRegistryFile) {
        ssize_t n = read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        text.append(buf, static_cast<size_t>(n));
    }
    close(fd);
    return parseStore(text);
}

// Readers share the last parsed file while it is unchanged. Writers replace the file by rename,
// so a new file is a new inode; size and the nanosecond change time catch edits in place.
struct Snapshot {
    std::string file;
    dev_t dev = 0;
    ino_t ino = 0;
    off_t size = -1;
    timespec mtime{};
    timespec ctime{};
    std::shared_ptr<const Store> store;
};

// A snapshot without a store does not match, which is how forgetSnapshot forces a reload. The file
// name is compared too, since the environment that registryFile reads may change between calls.
bool sameFile(const Snapshot& s, const std::string& file, const struct stat& st)
{
    return s.store && s.file == file && s.dev == st.st_dev && s.ino == st.st_ino && s.size == st.st_size &&
           s.mtime.tv_sec == st.st_mtim.tv_sec && s.mtime.tv_nsec == st.st_mtim.tv_nsec &&
           s.ctime.tv_sec == st.st_ctim.tv_sec && s.ctime.tv_nsec == st.st_ctim.tv_nsec;
}

// Guards the fields of lastSnapshot(). The Store behind it is const and shared, so it can be read
// without the lock.
std::mutex gSnapshotLock;
Snapshot& lastSnapshot()
{
    static Snapshot* last = new Snapshot;
    return *last;
}

// File times are only as fine as the kernel's tick, so this process's own writes drop the snapshot.
void forgetSnapshot()
{
    std::lock_guard<std::mutex> g(gSnapshotLock);
    // Drops only the cache's reference; a reader still holding the old Store keeps it alive.
    lastSnapshot().store.reset();
}

// Costs one stat while the file is unchanged. Loading happens outside the lock, so two threads may
// both parse a new file; each gets a complete Store, and the one that finishes last leaves its
// snapshot.
std::shared_ptr<const Store> readStore()
{
    std::mutex& lock = gSnapshotLock;
    Snapshot* last = &lastSnapshot();
    std::string file = registryFile();
    struct stat st{};
    if (stat(file.c_str(), &st) != 0)
        return std::make_shared<const Store>();
    {
        std::lock_guard<std::mutex> g(lock);
        if (S_ISREG(st.st_mode) && sameFile(*last, file, st))
            return last->store;
    }
    struct stat seen{};
    auto store = std::make_shared<const Store>(loadStore(file, &seen));
    std::lock_guard<std::mutex> g(lock);
    // seen stays zeroed when the file could not be opened, so this test also keeps a failed load
    // out of the cache.
    if (S_ISREG(seen.st_mode)) {
        last->file = file;
        // The identity comes from seen and not from the earlier stat, because the file may have
        // been replaced in between and old identity must not be paired with new content.
        last->dev = seen.st_dev;
        last->ino = seen.st_ino;
        last->size = seen.st_size;
        last->mtime = seen.st_mtim;
        last->ctime = seen.st_ctim;
        last->store = store;
    }
    return store;
}

// Creates missing parents first by recursion: for /a/b/c it works back to the nearest existing
// directory, then calls mkdir on the way out. An existing path that is not a directory gives
// false.
bool makeDirs(const std::string& dir)
{
    if (dir.empty())
        return true;
    struct stat st{};
    if (stat(dir.c_str(), &st) == 0)
        return S_ISDIR(st.st_mode);
    size_t slash = dir.find_last_of('/');
    if (slash != std::string::npos && slash > 0 && !makeDirs(dir.substr(0, slash)))
        return false;
    // EEXIST counts as success because another process may create the directory between the stat
    // and this call.
    return mkdir(dir.c_str(), 0700) == 0 || errno == EEXIST;
}

// write may take only part of the data, so the loop continues from done. A result of zero counts
// as failure, or the loop might not end.
bool writeAll(int fd, const std::string& s)
{
    size_t done = 0;
    while (done < s.size()) {
        ssize_t n = write(fd, s.data() + done, s.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

bool saveStore(const std::string& file, const Store& store, bool keepDamaged)
{
    // The temporary file sits beside the target because rename is atomic only within one file
    // system.
    std::string tmp = file + ".XXXXXX";
    // mkostemp overwrites the X characters in place, so it needs a writable, NUL-terminated
    // buffer.
    std::vector<char> name(tmp.begin(), tmp.end());
    name.push_back('\0');
    int fd = mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0)
        return false;
    // The data is synced before the rename, so that after a crash the registry name does not point
    // to content that was not yet written.
    bool ok = writeAll(fd, formatStore(store)) && fsync(fd) == 0;
    // close comes first in the expression so that it runs even when ok is already false.
    ok = close(fd) == 0 && ok;
    if (ok && keepDamaged) {
        std::string damaged = file + ".damaged";
        // link fails if the target exists, so the previous copy has to go first. The hard link
        // keeps the old content reachable once rename gives its name to the new file.
        unlink(damaged.c_str());
        (void)link(file.c_str(), damaged.c_str());
    }
    if (!ok || rename(name.data(), file.c_str()) != 0) {
        unlink(name.data());
        return false;
    }
    return true;
}

// Holds the writers' lock of the registry file for one read-modify-write.
class WriteSession {
public:
    WriteSession() : file_(registryFile())
    {
        size_t slash = file_.find_last_of('/');
        if (slash != std::string::npos)
            makeDirs(file_.substr(0, slash));
        // The lock needs a file of its own: the registry file is replaced on commit, and a lock on
        // it would stay with the old inode. Each session opens its own descriptor, so flock
        // excludes other threads of this process too, and a second session opened in the same
        // thread while one is alive would wait forever.
        lockFd_ = open((file_ + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (lockFd_ >= 0)
            while (flock(lockFd_, LOCK_EX) != 0 && errno == EINTR) {
            }
        // Must follow the lock. Loading earlier could miss another writer's commit, and this
        // session's commit would then undo it.
        store = loadStore(file_);
    }
    ~WriteSession()
    {
        if (lockFd_ >= 0)
            close(lockFd_);
    }
    WriteSession(const WriteSession&) = delete;
    WriteSession& operator=(const WriteSession&) = delete;

    bool commit()
    {
        // Only a regular file is ever replaced; a registry path naming a device stays untouched.
        struct stat st{};
        // lstat does not follow links, so a registry path that is a symbolic link is refused as
        // well.
        if (lstat(file_.c_str(), &st) == 0 && !S_ISREG(st.st_mode))
            return false;
        bool ok = saveStore(file_, store, store.exists && store.damaged);
        forgetSnapshot();
        return ok;
    }

    // Callers edit this copy directly; nothing reaches the file until commit.
    Store store;

private:
    std::string file_;
    int lockFd_ = -1;
};

// ---- key paths ------------------------------------------------------------------------------

bool basePath(HKEY hKey, std::string& out)
{
    // The predefined roots are constants and not table entries, so they are compared before the
    // handle table is asked. A closed handle, or one to another kind of object, gives false.
    uintptr_t h = reinterpret_cast<uintptr_t>(hKey);
    for (const Root& r : kRoots)
        if (h == r.handle) {
            out = r.name;
            return true;
        }
    auto key = getHandle<RegKey>(hKey);
    if (!key)
        return false;
    out = key->path;
    return true;
}

// base + "\" + sub, with empty segments dropped; false when a segment is unusable.
bool joinPath(const std::string& base, const char* sub, std::string& out)
{
    out = base;
    // A null subkey means the base key itself, so opening it yields a second handle to the same
    // path.
    if (!sub)
        return true;
    std::string s = sub;
    size_t pos = 0;
    while (pos <= s.size()) {
        size_t end = s.find('\\', pos);
        if (end == std::string::npos)
            end = s.size();
        std::string seg = s.substr(pos, end - pos);
        if (!seg.empty()) {
            if (seg.size() > 255)
                return false;
            out += "\\" + seg;
        }
        pos = end + 1;
    }
    return true;
}

bool isRootPath(const std::string& path)
{
    return path.find('\\') == std::string::npos;
}

bool keyExists(const Store& store, const std::string& path)
{
    // Roots exist even when the file has no section for them.
    if (isRootPath(path))
        return true;
    std::string lower = lowerAscii(path);
    auto it = store.keys.lower_bound(lower);
    if (it == store.keys.end())
        return false;
    if (it->first == lower)
        return true;
    // A parent may have no section of its own: a file holding only HKEY_USERS\A\B still makes
    // HKEY_USERS\A exist. The added backslash keeps HKEY_USERS\AB from counting as such a subkey.
    return it->first.compare(0, lower.size() + 1, lower + "\\") == 0;
}

// Finds only keys with their own entry. For a parent that keyExists infers from a subkey this is
// null, so callers must test the result.
Key* findKey(Store& store, const std::string& path)
{
    auto it = store.keys.find(lowerAscii(path));
    return it == store.keys.end() ? nullptr : &it->second;
}

const Key* findKey(const Store& store, const std::string& path)
{
    return findKey(const_cast<Store&>(store), path);
}

// The key and any missing parents; returns the key.
Key& createKey(Store& store, const std::string& path)
{
    // The search starts after the root, so roots get no entry here. For HKEY_USERS\A\B the
    // prefixes are HKEY_USERS\A and then, with next at npos, the whole path. Keys already present
    // keep their spelling and values.
    size_t pos = path.find('\\');
    while (pos != std::string::npos) {
        size_t next = path.find('\\', pos + 1);
        std::string prefix = path.substr(0, next);
        Key& k = store.keys[lowerAscii(prefix)];
        if (k.path.empty())
            k.path = prefix;
        pos = next;
    }
    return store.keys[lowerAscii(path)];
}

std::vector<std::string> childNames(const Store& store, const std::string& path)
{
    // The trailing backslash limits the scan to real subkeys, so AB is not listed under A.
    std::string prefix = lowerAscii(path) + "\\";
    std::vector<std::string> names;
    for (auto it = store.keys.lower_bound(prefix); it != store.keys.end(); ++it) {
        if (it->first.compare(0, prefix.size(), prefix) != 0)
            break;
        // Folding case does not change the length, so the prefix size also fits the path in its
        // original spelling, from which the name is cut.
        std::string rest = it->second.path.substr(prefix.size());
        std::string child = rest.substr(0, rest.find('\\'));
        if (names.empty() || !equalsNoCase(names.back(), child))
            names.push_back(child);
    }
    return names;
}

// The registry calls return their error code; this also stores it for callers that ask
// GetLastError.
LONG fail(LONG code)
{
    SetLastError(static_cast<DWORD>(code));
    return code;
}

LONG openKey(HKEY hKey, LPCSTR sub, PHKEY result, bool create, LPDWORD disposition)
{
    if (!result)
        return fail(ERROR_INVALID_PARAMETER);
    *result = nullptr;
    std::string base, path;
    if (!basePath(hKey, base))
        return fail(ERROR_INVALID_HANDLE);
    if (!joinPath(base, sub, path))
        return fail(ERROR_INVALID_PARAMETER);
    // Opening only reads and takes no file lock. Creating tests for the key inside the session, so
    // two processes creating the same key cannot both see it as new.
    if (!create) {
        if (!keyExists(*readStore(), path))
            return fail(ERROR_FILE_NOT_FOUND);
    } else {
        WriteSession session;
        bool existed = keyExists(session.store, path);
        if (disposition)
            *disposition = existed ? REG_OPENED_EXISTING_KEY : REG_CREATED_NEW_KEY;
        // An existing key needs no commit, so the file is not rewritten.
        if (!existed) {
            Key& k = createKey(session.store, path);
            if (k.path.empty())
                k.path = path;
            if (!session.commit())
                return fail(ERROR_CANTWRITE);
        }
    }
    *result = static_cast<HKEY>(addHandle(std::make_shared<RegKey>(path)));
    return ERROR_SUCCESS;
}

} // namespace

extern "C" {

// The access mask is unnamed and unused, so handles from here do not differ in what they permit.
LONG RegOpenKeyExA(HKEY hKey, LPCSTR lpSubKey, DWORD, REGSAM, PHKEY phkResult)
{
    return openKey(hKey, lpSubKey, phkResult, false, nullptr);
}

LONG RegOpenKeyA(HKEY hKey, LPCSTR lpSubKey, PHKEY phkResult)
{
    return openKey(hKey, lpSubKey, phkResult, false, nullptr);
}

LONG RegCreateKeyExA(HKEY hKey, LPCSTR lpSubKey, DWORD, LPSTR, DWORD, REGSAM, const SECURITY_ATTRIBUTES*,
                     PHKEY phkResult, LPDWORD lpdwDisposition)
{
    return openKey(hKey, lpSubKey, phkResult, true, lpdwDisposition);
}

LONG RegCreateKeyA(HKEY hKey, LPCSTR lpSubKey, PHKEY phkResult)
{
    return openKey(hKey, lpSubKey, phkResult, true, nullptr);
}

LONG RegCloseKey(HKEY hKey)
{
    std::string base;
    // A handle opened on a root with an empty subkey also has a root path, but it owns a table
    // entry. getHandle tells the two apart, so that entry is still removed below.
    if (basePath(hKey, base) && isRootPath(base) && !getHandle<RegKey>(hKey))
        return ERROR_SUCCESS; // predefined keys need no closing
    if (!removeHandleOf<RegKey>(hKey))
        return fail(ERROR_INVALID_HANDLE);
    return ERROR_SUCCESS;
}

LONG RegQueryValueExA(HKEY hKey, LPCSTR lpValueName, LPDWORD, LPDWORD lpType, LPBYTE lpData, LPDWORD lpcbData)
{
    std::string path;
    if (!basePath(hKey, path))
        return fail(ERROR_INVALID_HANDLE);
    if (lpData && !lpcbData)
        return fail(ERROR_INVALID_PARAMETER);
    // Keeps the Store alive while key and v point into it, even if another thread replaces the
    // cached snapshot.
    auto snapshot = readStore();
    const Store& store = *snapshot;
    if (!keyExists(store, path))
        return fail(ERROR_KEY_DELETED);
    const Key* key = findKey(store, path);
    const Value* v = key ? key->find(lpValueName ? lpValueName : "") : nullptr;
    if (!v)
        return fail(ERROR_FILE_NOT_FOUND);
    // The type is stored before the size check, so a caller whose buffer is too small still learns
    // it.
    if (lpType)
        *lpType = v->type;
    DWORD size = static_cast<DWORD>(v->data.size());
    if (lpData) {
        // A 12-byte value with room for 8 sets the size to 12, copies nothing and returns
        // ERROR_MORE_DATA. With no data pointer the call succeeds and just reports the size.
        if (*lpcbData < size) {
            *lpcbData = size;
            return fail(ERROR_MORE_DATA);
        }
        memcpy(lpData, v->data.data(), size);
    }
    if (lpcbData)
        *lpcbData = size;
    return ERROR_SUCCESS;
}

LONG RegSetValueExA(HKEY hKey, LPCSTR lpValueName, DWORD, DWORD dwType, const BYTE* lpData, DWORD cbData)
{
    std::string path;
    if (!basePath(hKey, path))
        return fail(ERROR_INVALID_HANDLE);
    if (!lpData && cbData)
        return fail(ERROR_INVALID_PARAMETER);
    if (isRootPath(path))
        return fail(ERROR_ACCESS_DENIED);
    Value v;
    v.name = lpValueName ? lpValueName : "";
    v.type = dwType;
    if (lpData)
        v.data.assign(reinterpret_cast<const char*>(lpData), cbData);
    // A string stored without its terminator would come back unterminated.
    if ((isStringType(dwType) || dwType == REG_MULTI_SZ) && (v.data.empty() || v.data.back() != '\0'))
        v.data += '\0';
    WriteSession session;
    if (!keyExists(session.store, path))
        return fail(ERROR_KEY_DELETED);
    // Normally returns the existing entry. It adds one when keyExists inferred the key from a
    // subkey alone.
    Key& key = createKey(session.store, path);
    if (key.path.empty())
        key.path = path;
    // Replacing keeps the value's index but takes over the new spelling of its name.
    if (Value* old = key.find(v.name))
        *old = std::move(v);
    else
        key.values.push_back(std::move(v));
    if (!session.commit())
        return fail(ERROR_CANTWRITE);
    return ERROR_SUCCESS;
}

LONG RegDeleteValueA(HKEY hKey, LPCSTR lpValueName)
{
    std::string path;
    if (!basePath(hKey, path))
        return fail(ERROR_INVALID_HANDLE);
    WriteSession session;
    Key* key = findKey(session.store, path);
    std::string name = lpValueName ? lpValueName : "";
    // Returns without a commit, so a failed delete leaves the file as it was.
    if (!key || !key->find(name))
        return fail(ERROR_FILE_NOT_FOUND);
    key->values.erase(std::remove_if(key->values.begin(), key->values.end(),
                                     [&](const Value& v) { return equalsNoCase(v.name, name); }),
                      key->values.end());
    if (!session.commit())
        return fail(ERROR_CANTWRITE);
    return ERROR_SUCCESS;
}

LONG RegDeleteKeyA(HKEY hKey, LPCSTR lpSubKey)
{
    std::string base, path;
    if (!basePath(hKey, base))
        return fail(ERROR_INVALID_HANDLE);
    // The comparison with base catches a subkey made only of backslashes, which joinPath reduces
    // to nothing and which would otherwise delete the open key itself.
    if (!lpSubKey || !*lpSubKey || !joinPath(base, lpSubKey, path) || path == base)
        return fail(ERROR_INVALID_PARAMETER);
    WriteSession session;
    if (!keyExists(session.store, path))
        return fail(ERROR_FILE_NOT_FOUND);
    // Only a key without subkeys can go, so a tree has to be deleted from its leaves upward. The
    // key's values go with its entry.
    if (!childNames(session.store, path).empty())
        return fail(ERROR_ACCESS_DENIED);
    session.store.keys.erase(lowerAscii(path));
    if (!session.commit())
        return fail(ERROR_CANTWRITE);
    return ERROR_SUCCESS;
}

LONG RegEnumKeyExA(HKEY hKey, DWORD dwIndex, LPSTR lpName, LPDWORD lpcchName, LPDWORD, LPSTR lpClass,
                   LPDWORD lpcchClass, PFILETIME lpftLastWriteTime)
{
    std::string path;
    if (!basePath(hKey, path))
        return fail(ERROR_INVALID_HANDLE);
    if (!lpName || !lpcchName)
        return fail(ERROR_INVALID_PARAMETER);
    // The list is built anew on each call, so deleting a key shifts the indexes after it. A caller
    // that deletes while enumerating should stay at index 0 or count down.
    std::vector<std::string> names = childNames(*readStore(), path);
    std::sort(names.begin(), names.end(),
              [](const std::string& a, const std::string& b) { return lowerAscii(a) < lowerAscii(b); });
    if (dwIndex >= names.size())
        return fail(ERROR_NO_MORE_ITEMS);
    const std::string& n = names[dwIndex];
    // On input the count includes the NUL, on success it does not: abc needs 4 and reports 3. On
    // ERROR_MORE_DATA the count is left unchanged.
    if (n.size() + 1 > *lpcchName)
        return fail(ERROR_MORE_DATA);
    memcpy(lpName, n.c_str(), n.size() + 1);
    *lpcchName = static_cast<DWORD>(n.size());
    if (lpClass && lpcchClass && *lpcchClass) {
        *lpClass = '\0';
        *lpcchClass = 0;
    }
    // The file records no write times, so a zero time is reported.
    if (lpftLastWriteTime)
        *lpftLastWriteTime = FILETIME{0, 0};
    return ERROR_SUCCESS;
}

LONG RegEnumValueA(HKEY hKey, DWORD dwIndex, LPSTR lpValueName, LPDWORD lpcchValueName, LPDWORD, LPDWORD lpType,
                   LPBYTE lpData, LPDWORD lpcbData)
{
    std::string path;
    if (!basePath(hKey, path))
        return fail(ERROR_INVALID_HANDLE);
    if (!lpValueName || !lpcchValueName || (lpData && !lpcbData))
        return fail(ERROR_INVALID_PARAMETER);
    auto snapshot = readStore();
    const Key* key = findKey(*snapshot, path);
    // A root or inferred key without an entry simply has no values, so enumeration ends at once.
    if (!key || dwIndex >= key->values.size())
        return fail(ERROR_NO_MORE_ITEMS);
    const Value& v = key->values[dwIndex];
    if (v.name.size() + 1 > *lpcchValueName)
        return fail(ERROR_MORE_DATA);
    DWORD size = static_cast<DWORD>(v.data.size());
    // Both size checks come before the first copy, so a caller that gets ERROR_MORE_DATA finds its
    // name and data buffers untouched.
    if (lpData && *lpcbData < size) {
        *lpcbData = size;
        return fail(ERROR_MORE_DATA);
    }
    memcpy(lpValueName, v.name.c_str(), v.name.size() + 1);
    *lpcchValueName = static_cast<DWORD>(v.name.size());
    if (lpType)
        *lpType = v.type;
    if (lpData)
        memcpy(lpData, v.data.data(), size);
    if (lpcbData)
        *lpcbData = size;
    return ERROR_SUCCESS;
}

} // extern "C"
