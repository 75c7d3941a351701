// Files, read-only file mappings, temporary files, attributes, folder search and paths.
#include "win32Internal.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <random>
#include <stdio.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <vector>

using namespace kaxw32;

namespace {

// Attributes POSIX has no bit for. Kept in an extended attribute so they travel with the file;
// where the file system has none, in a table for the life of the process.
const char kAttrXattr[] = "user.kax.attributes";
// Only these four bits are saved and read back; the directory and read-only bits are worked out
// from the file mode in attributesOf.
constexpr DWORD kStoredAttributes =
    FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_TEMPORARY;

// Guards attrTable(); the three functions that touch the table each hold it while they do.
std::mutex gAttrLock;
// Keyed by device and inode, not by path, so an entry still applies after a rename within the file
// system and through other hard links.
std::map<std::pair<dev_t, ino_t>, DWORD>& attrTable()
{
    // Never deleted, so the table stays usable for code that runs while static objects are being
    // destroyed.
    static auto* t = new std::map<std::pair<dev_t, ino_t>, DWORD>;
    return *t;
}

// The extended attribute wins. The table is consulted only when the attribute is missing, empty or
// cannot be read, and a file found in neither place has no stored bits.
DWORD storedAttributes(const std::string& path, const struct stat& st)
{
    char buf[16] = {};
    // One byte less than the buffer is offered, so the last zero byte always ends the decimal text
    // for strtoul. A longer value makes the call fail and the table is used.
    ssize_t n = getxattr(path.c_str(), kAttrXattr, buf, sizeof buf - 1);
    if (n > 0)
        return static_cast<DWORD>(strtoul(buf, nullptr, 10)) & kStoredAttributes;
    std::lock_guard<std::mutex> g(gAttrLock);
    auto it = attrTable().find({st.st_dev, st.st_ino});
    return it == attrTable().end() ? 0 : it->second;
}

// Tries the extended attribute first and the table second, and returns true if either took the
// bits. Bits outside kStoredAttributes are dropped silently. Zero is represented by having no
// attribute and no entry.
bool storeAttributes(const std::string& path, const struct stat& st, DWORD attrs)
{
    attrs &= kStoredAttributes;
    int rc;
    if (attrs == 0) {
        rc = removexattr(path.c_str(), kAttrXattr);
        // ENODATA means there was nothing to remove, which is the state asked for.
        if (rc != 0 && errno == ENODATA)
            rc = 0;
    } else {
        char buf[16];
        int len = snprintf(buf, sizeof buf, "%u", attrs);
        rc = setxattr(path.c_str(), kAttrXattr, buf, static_cast<size_t>(len), 0);
    }
    std::lock_guard<std::mutex> g(gAttrLock);
    if (rc == 0) {
        // The attribute now holds the truth. An older table entry would come back into view as
        // soon as the attribute was removed.
        attrTable().erase({st.st_dev, st.st_ino});
        return true;
    }
    // These two codes are taken to mean that this file cannot carry the attribute, so the table
    // steps in. Any other error is a real failure and leaves the table alone.
    if (errno != ENOTSUP && errno != EPERM)
        return false;
    if (attrs)
        attrTable()[{st.st_dev, st.st_ino}] = attrs;
    else
        attrTable().erase({st.st_dev, st.st_ino});
    return true;
}

// Inode numbers are reused after a file is deleted. An entry left behind would give its bits to an
// unrelated new file.
void forgetAttributes(const struct stat& st)
{
    std::lock_guard<std::mutex> g(gAttrLock);
    attrTable().erase({st.st_dev, st.st_ino});
}

// Read-only is the absence of the owner's write bit and is not reported for directories.
// FILE_ATTRIBUTE_NORMAL appears only when no other bit is set: a hidden file with mode 0444 gives
// HIDDEN and READONLY, a plain one with mode 0644 gives NORMAL.
DWORD attributesOf(const std::string& path, const struct stat& st)
{
    DWORD a = storedAttributes(path, st);
    if (S_ISDIR(st.st_mode))
        a |= FILE_ATTRIBUTE_DIRECTORY;
    else if (!(st.st_mode & S_IWUSR))
        a |= FILE_ATTRIBUTE_READONLY;
    return a ? a : FILE_ATTRIBUTE_NORMAL;
}

FILETIME toFileTime(const timespec& ts)
{
    // 100 ns intervals since 1601-01-01.
    uint64_t t = (static_cast<uint64_t>(ts.tv_sec) + 11644473600ULL) * 10000000ULL +
                 static_cast<uint64_t>(ts.tv_nsec) / 100;
    // Unix time 0 becomes 116444736000000000 ticks, cut here into low and high halves. A time
    // before 1970 also works: the cast of a negative tv_sec wraps, and adding the offset wraps it
    // back.
    return FILETIME{static_cast<DWORD>(t), static_cast<DWORD>(t >> 32)};
}

// Owns fd and closes it on destruction. The path is kept only for the unlink that deleteOnClose
// asks for.
class File : public Closable {
public:
    File(int f, std::string p, bool del) : fd(f), path(std::move(p)), deleteOnClose(del) {}
    ~File() override
    {
        // The name goes first. The data stays readable through other descriptors of the file, such
        // as the one a Mapping duplicated, until the last is closed.
        if (deleteOnClose)
            unlink(path.c_str());
        close(fd);
    }
    int fd;
    std::string path;
    bool deleteOnClose;
};

// Holds what is needed to create views, not mapped memory. The size is the limit MapViewOfFile
// checks against and is never larger than the file was at creation.
class Mapping : public Closable {
public:
    Mapping(int f, uint64_t s) : fd(f), size(s) {}
    ~Mapping() override { close(fd); }
    int fd; // own descriptor: the mapping outlives the file handle
    uint64_t size;
};

// A snapshot of the matching names, taken in FindFirstFileA. The folder ends in a slash so that a
// name can be appended directly, and next is the index of the name to try next. It is not a
// Closable, so its handle is meant for FindClose.
class Find : public Object {
public:
    std::string folder;
    std::vector<std::string> names;
    size_t next = 0;
};

std::mutex gViewLock;
// Maps the base address of each live view to its length, because munmap needs a length and
// UnmapViewOfFile is given only the address. Hold gViewLock around every use.
std::map<const void*, size_t>& views()
{
    static auto* v = new std::map<const void*, size_t>;
    return *v;
}

bool failWith(DWORD code)
{
    SetLastError(code);
    return false;
}

// Must run before any call that could change errno.
bool failErrno()
{
    setLastErrorFromErrno();
    return false;
}

// write may accept only part of the data, so it is repeated on the rest. An interrupted call is
// retried, and a call that accepts nothing counts as failure so the loop cannot spin.
bool writeAll(int fd, const char* data, size_t size)
{
    while (size) {
        ssize_t n = write(fd, data, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

std::string withSlash(const std::string& dir)
{
    // A lone slash here would turn an empty folder, meaning the current one, into the root.
    if (dir.empty())
        return "./";
    return dir.back() == '/' ? dir : dir + '/';
}

bool fillFindData(const std::string& folder, const std::string& name, WIN32_FIND_DATAA* data)
{
    std::string full = folder + name;
    struct stat st{};
    // stat describes the target of a symbolic link. For a dangling link lstat succeeds instead, so
    // the entry is listed with the link's own data.
    if (stat(full.c_str(), &st) != 0 && lstat(full.c_str(), &st) != 0)
        return false;
    memset(data, 0, sizeof *data);
    data->dwFileAttributes = attributesOf(full, st);
    // struct stat has no creation time, so the time of the last status change is reported; a
    // chmod, for instance, moves it.
    data->ftCreationTime = toFileTime(st.st_ctim);
    data->ftLastAccessTime = toFileTime(st.st_atim);
    data->ftLastWriteTime = toFileTime(st.st_mtim);
    uint64_t size = S_ISDIR(st.st_mode) ? 0 : static_cast<uint64_t>(st.st_size);
    data->nFileSizeHigh = static_cast<DWORD>(size >> 32);
    data->nFileSizeLow = static_cast<DWORD>(size);
    // FindFirstFileA has already dropped names of MAX_PATH bytes or more, so the name and its
    // terminator fit.
    memcpy(data->cFileName, name.c_str(), name.size() + 1);
    return true;
}

// Steps past each name before trying it, so a file that vanished after the folder was listed is
// skipped and does not end the search.
bool nextFound(Find& f, WIN32_FIND_DATAA* data)
{
    while (f.next < f.names.size()) {
        const std::string& name = f.names[f.next++];
        if (fillFindData(f.folder, name, data))
            return true;
    }
    return false;
}

bool copyContents(int in, int out)
{
    std::vector<char> buf(1 << 16);
    for (;;) {
        ssize_t n = read(in, buf.data(), buf.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return false;
        if (n == 0)
            return true;
        if (!writeAll(out, buf.data(), static_cast<size_t>(n)))
            return false;
    }
}

// The order matters: open the source, open the target without truncating, compare the two, and
// only then empty the target. Stored attributes come last, once the contents are complete.
BOOL copyFile(const std::string& from, const std::string& to, bool failIfExists)
{
    int in = open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0)
        return failErrno();
    struct stat sst{};
    // A directory can be opened for reading, so it has to be turned away here.
    if (fstat(in, &sst) != 0 || S_ISDIR(sst.st_mode)) {
        close(in);
        return failWith(ERROR_ACCESS_DENIED);
    }
    int flags = O_WRONLY | O_CREAT | O_CLOEXEC | (failIfExists ? O_EXCL : 0);
    // The source's permission bits apply only if this call creates the target, and the umask still
    // narrows them.
    int out = open(to.c_str(), flags, sst.st_mode & 0777);
    if (out < 0) {
        DWORD code = errno == EEXIST ? ERROR_FILE_EXISTS : errnoToWin32(errno);
        close(in);
        return failWith(code);
    }
    struct stat dst{};
    fstat(out, &dst);
    // Truncating the target would destroy a source that is the same file.
    if (dst.st_dev == sst.st_dev && dst.st_ino == sst.st_ino) {
        close(in);
        close(out);
        return failWith(ERROR_SHARING_VIOLATION);
    }
    bool ok = ftruncate(out, 0) == 0 && copyContents(in, out);
    // Keeps the error of a failed copy, since the closes below may overwrite errno.
    int err = errno;
    // Some file systems report a delayed write error only at close, so its result counts too.
    ok = close(out) == 0 && ok;
    close(in);
    if (!ok) {
        errno = err;
        return failErrno();
    }
    struct stat nst{};
    if (stat(to.c_str(), &nst) == 0)
        storeAttributes(to, nst, storedAttributes(from, sst));
    return TRUE;
}

// Works on the text alone, without looking at the disk or resolving symbolic links. The result
// always starts with a slash, ".." at the root is dropped, and a trailing slash is kept:
// "/a/./b/../c/" gives "/a/c/".
std::string normalise(const std::string& path)
{
    std::vector<std::string> parts;
    size_t pos = 0;
    while (pos <= path.size()) {
        size_t end = path.find('/', pos);
        if (end == std::string::npos)
            end = path.size();
        std::string seg = path.substr(pos, end - pos);
        if (seg == "..") {
            if (!parts.empty())
                parts.pop_back();
        } else if (!seg.empty() && seg != ".") {
            parts.push_back(seg);
        }
        pos = end + 1;
    }
    std::string out;
    for (const std::string& p : parts)
        out += "/" + p;
    if (out.empty() || (!path.empty() && path.back() == '/' && out != "/"))
        out += "/";
    return out;
}

// An empty string means failure, with the reason in errno.
std::string currentDirectory()
{
    std::vector<char> buf(PATH_MAX);
    if (!getcwd(buf.data(), buf.size()))
        return std::string();
    return buf.data();
}

} // namespace

extern "C" {

BOOL CloseHandle(HANDLE h)
{
    if (!removeHandleOf<Closable>(h))
        return failWith(ERROR_INVALID_HANDLE);
    return TRUE;
}

// The share mode, security attributes and template handle are ignored. Success sets the last error
// as well, since that is how a caller learns whether the file was already there.
HANDLE CreateFileA(LPCSTR name, DWORD access, DWORD, LPSECURITY_ATTRIBUTES, DWORD disposition, DWORD flags, HANDLE)
{
    if (!name || !*name) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    std::string path = posixPath(name);
    int mode;
    if ((access & GENERIC_ALL) || ((access & GENERIC_READ) && (access & GENERIC_WRITE)))
        mode = O_RDWR;
    else if (access & GENERIC_WRITE)
        mode = O_WRONLY;
    else
        mode = O_RDONLY;
    mode |= O_CLOEXEC;
    DWORD readOnlyBit = flags & FILE_ATTRIBUTE_READONLY;
    // Permissions apply to later opens, so the descriptor that creates a 0444 file can still write
    // to it.
    mode_t perm = readOnlyBit ? 0444 : 0666;

    int fd = -1;
    bool created = false;
    bool existed = false;
    switch (disposition) {
    case CREATE_NEW:
        fd = open(path.c_str(), mode | O_CREAT | O_EXCL, perm);
        created = fd >= 0;
        break;
    case CREATE_ALWAYS:
    case OPEN_ALWAYS:
        // The exclusive attempt shows whether this very call made the file. A plain O_CREAT would
        // not tell, and both the attribute update and the last error below depend on it.
        fd = open(path.c_str(), mode | O_CREAT | O_EXCL, perm);
        created = fd >= 0;
        if (fd < 0 && errno == EEXIST) {
            existed = true;
            fd = open(path.c_str(), mode | (disposition == CREATE_ALWAYS ? O_TRUNC : 0));
        }
        break;
    case OPEN_EXISTING:
        fd = open(path.c_str(), mode);
        break;
    case TRUNCATE_EXISTING:
        fd = open(path.c_str(), mode | O_TRUNC);
        break;
    default:
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    if (fd < 0) {
        SetLastError(errno == EEXIST ? ERROR_FILE_EXISTS : errnoToWin32(errno));
        return INVALID_HANDLE_VALUE;
    }
    struct stat st{};
    if (fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
        close(fd);
        SetLastError(ERROR_ACCESS_DENIED);
        return INVALID_HANDLE_VALUE;
    }
    // A file that was merely opened or truncated keeps its attributes; one that was created, or
    // replaced by CREATE_ALWAYS, takes them from flags.
    if (created || (existed && disposition == CREATE_ALWAYS))
        storeAttributes(path, st, flags);
    HANDLE h = addHandle(std::make_shared<File>(fd, path, (flags & FILE_FLAG_DELETE_ON_CLOSE) != 0));
    SetLastError(existed ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
    return h;
}

// Reads until the request is met or the file ends. End of file is not an error: asking for 100
// bytes with 30 left returns TRUE and a count of 30, and the next call returns TRUE with 0.
BOOL ReadFile(HANDLE h, LPVOID buffer, DWORD toRead, LPDWORD read_, LPOVERLAPPED overlapped)
{
    if (read_)
        *read_ = 0;
    auto f = getHandle<File>(h);
    if (!f)
        return failWith(ERROR_INVALID_HANDLE);
    // Only synchronous transfers are supported. A null buffer is accepted when nothing is to be
    // read.
    if (overlapped || (!buffer && toRead))
        return failWith(ERROR_INVALID_PARAMETER);
    DWORD done = 0;
    while (done < toRead) {
        ssize_t n = read(f->fd, static_cast<char*>(buffer) + done, toRead - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return failErrno();
        if (n == 0)
            break;
        done += static_cast<DWORD>(n);
    }
    if (read_)
        *read_ = done;
    return TRUE;
}

BOOL WriteFile(HANDLE h, LPCVOID buffer, DWORD toWrite, LPDWORD written, LPOVERLAPPED overlapped)
{
    if (written)
        *written = 0;
    auto f = getHandle<File>(h);
    if (!f)
        return failWith(ERROR_INVALID_HANDLE);
    if (overlapped || (!buffer && toWrite))
        return failWith(ERROR_INVALID_PARAMETER);
    DWORD done = 0;
    while (done < toWrite) {
        ssize_t n = write(f->fd, static_cast<const char*>(buffer) + done, toWrite - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            // The caller learns how many bytes reached the file before the failure.
            if (written)
                *written = done;
            return failErrno();
        }
        done += static_cast<DWORD>(n);
    }
    if (written)
        *written = done;
    return TRUE;
}

BOOL FlushFileBuffers(HANDLE h)
{
    auto f = getHandle<File>(h);
    if (!f)
        return failWith(ERROR_INVALID_HANDLE);
    return fsync(f->fd) == 0 ? TRUE : failErrno();
}

DWORD GetFileSize(HANDLE h, LPDWORD high)
{
    LARGE_INTEGER size;
    if (!GetFileSizeEx(h, &size))
        return INVALID_FILE_SIZE;
    if (high)
        *high = static_cast<DWORD>(size.HighPart);
    SetLastError(ERROR_SUCCESS); // INVALID_FILE_SIZE can be a true low part
    // A file of 0x1FFFFFFFF bytes returns 0xFFFFFFFF here with 1 in *high; only the last error
    // tells that from a failure.
    return size.LowPart;
}

BOOL GetFileSizeEx(HANDLE h, PLARGE_INTEGER size)
{
    auto f = getHandle<File>(h);
    if (!f)
        return failWith(ERROR_INVALID_HANDLE);
    struct stat st{};
    if (fstat(f->fd, &st) != 0)
        return failErrno();
    if (size)
        size->QuadPart = st.st_size;
    return TRUE;
}

DWORD SetFilePointer(HANDLE h, LONG low, PLONG high, DWORD method)
{
    auto f = getHandle<File>(h);
    if (!f) {
        SetLastError(ERROR_INVALID_HANDLE);
        return INVALID_SET_FILE_POINTER;
    }
    // With a high part the two halves form one signed 64-bit distance. The cast stops a negative
    // low from filling the upper half with ones: high 1 and low 0xFFFFFFF0 give 0x1FFFFFFF0.
    // Without a high part, low is itself signed, so -16 moves back.
    int64_t dist = high ? (static_cast<int64_t>(*high) << 32) | static_cast<DWORD>(low) : low;
    int whence = method == FILE_BEGIN ? SEEK_SET : method == FILE_CURRENT ? SEEK_CUR : method == FILE_END ? SEEK_END : -1;
    if (whence < 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_SET_FILE_POINTER;
    }
    off_t pos = lseek(f->fd, dist, whence);
    if (pos < 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_SET_FILE_POINTER;
    }
    if (high)
        *high = static_cast<LONG>(static_cast<uint64_t>(pos) >> 32);
    // Position 0xFFFFFFFF has the same low part as INVALID_SET_FILE_POINTER, so a cleared last
    // error marks success.
    SetLastError(ERROR_SUCCESS);
    return static_cast<DWORD>(pos);
}

// Cuts or extends the file to the current position, so SetFilePointer normally comes first. Added
// space reads as zeros.
BOOL SetEndOfFile(HANDLE h)
{
    auto f = getHandle<File>(h);
    if (!f)
        return failWith(ERROR_INVALID_HANDLE);
    off_t pos = lseek(f->fd, 0, SEEK_CUR);
    return (pos >= 0 && ftruncate(f->fd, pos) == 0) ? TRUE : failErrno();
}

HANDLE CreateFileMappingA(HANDLE hFile, LPSECURITY_ATTRIBUTES, DWORD protect, DWORD maxHigh, DWORD maxLow, LPCSTR)
{
    auto f = getHandle<File>(hFile);
    if (!f) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    if ((protect & 0xff) != PAGE_READONLY) {
        SetLastError(ERROR_NOT_SUPPORTED);
        return nullptr;
    }
    struct stat st{};
    if (fstat(f->fd, &st) != 0) {
        setLastErrorFromErrno();
        return nullptr;
    }
    uint64_t fileSize = static_cast<uint64_t>(st.st_size);
    uint64_t size = (static_cast<uint64_t>(maxHigh) << 32) | maxLow;
    // A maximum size of zero asks for the whole file at its present length; an empty file is then
    // refused, as mmap cannot map zero bytes.
    if (size == 0)
        size = fileSize;
    if (size == 0) {
        SetLastError(ERROR_FILE_INVALID);
        return nullptr;
    }
    if (size > fileSize) { // a read-only mapping cannot grow the file
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    int fd = dup(f->fd);
    if (fd < 0) {
        setLastErrorFromErrno();
        return nullptr;
    }
    // dup does not carry the close-on-exec flag over, so it is set again.
    fcntl(fd, F_SETFD, FD_CLOEXEC);
    SetLastError(ERROR_SUCCESS);
    return addHandle(std::make_shared<Mapping>(fd, size));
}

LPVOID MapViewOfFile(HANDLE hMap, DWORD access, DWORD offHigh, DWORD offLow, SIZE_T bytes)
{
    auto m = getHandle<Mapping>(hMap);
    if (!m) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    if (access & FILE_MAP_WRITE) {
        SetLastError(ERROR_ACCESS_DENIED);
        return nullptr;
    }
    uint64_t offset = (static_cast<uint64_t>(offHigh) << 32) | offLow;
    long page = sysconf(_SC_PAGESIZE);
    // The first test keeps m->size - offset from wrapping in the last one. mmap needs a
    // page-aligned offset: with 4096-byte pages and a size of 10000, offset 4096 and bytes 0 map
    // the remaining 5904 bytes.
    if (offset >= m->size || offset % static_cast<uint64_t>(page) != 0 || bytes > m->size - offset) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    size_t length = bytes ? bytes : static_cast<size_t>(m->size - offset);
    void* p = mmap(nullptr, length, PROT_READ, MAP_PRIVATE, m->fd, static_cast<off_t>(offset));
    if (p == MAP_FAILED) {
        setLastErrorFromErrno();
        return nullptr;
    }
    std::lock_guard<std::mutex> g(gViewLock);
    views()[p] = length;
    return p;
}

// Takes only the exact address MapViewOfFile returned, not one inside the view. Views do not
// depend on the mapping handle, which may be closed earlier.
BOOL UnmapViewOfFile(LPCVOID base)
{
    size_t length;
    {
        std::lock_guard<std::mutex> g(gViewLock);
        auto it = views().find(base);
        if (it == views().end())
            return failWith(ERROR_INVALID_PARAMETER);
        length = it->second;
        // Must precede munmap. Once the range is free, another thread's mmap may get the same
        // address and record it, and a late erase would remove that new entry.
        views().erase(it);
    }
    munmap(const_cast<void*>(base), length);
    return TRUE;
}

DWORD GetTempPathA(DWORD size, LPSTR buffer)
{
    const char* env = getenv("TMPDIR");
    std::string dir = (env && *env) ? env : "/tmp";
    return copyOut(withSlash(dir), buffer, size);
}

// A nonzero unique only builds a name: no file is made and none is looked for. Zero searches for a
// free name and leaves an empty file under it to reserve it. A return of 0 means failure.
UINT GetTempFileNameA(LPCSTR pathName, LPCSTR prefix, UINT unique, LPSTR out)
{
    if (!pathName || !out) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    std::string base = withSlash(posixPath(pathName));
    std::string pre = prefix ? std::string(prefix).substr(0, 3) : std::string();
    auto nameFor = [&](UINT n) {
        char hex[16];
        snprintf(hex, sizeof hex, "%X", n);
        return base + pre + hex + ".TMP";
    };
    auto give = [&](const std::string& name) {
        if (name.size() >= MAX_PATH) {
            SetLastError(ERROR_FILENAME_EXCED_RANGE);
            return false;
        }
        memcpy(out, name.c_str(), name.size() + 1);
        return true;
    };
    // Only the low 16 bits count: 0x12345 becomes 0x2345, and 0x10000 becomes 0 and so starts a
    // search.
    unique &= 0xffff;
    if (unique != 0)
        return give(nameFor(unique)) ? unique : 0;

    // Created with O_EXCL: a name is never handed to two callers, in any process.
    static thread_local std::mt19937 rng{std::random_device{}() ^ static_cast<unsigned>(getpid())};
    UINT start = rng() % 0xffff;
    for (UINT i = 0; i < 0xffff; ++i) {
        // Visits each number from 1 to 0xffff once, from a random start, and never yields 0, which
        // would read as failure. With start 0xfffe the first is 0xffff and the second 1.
        UINT n = (start + i) % 0xffff + 1;
        std::string name = nameFor(n);
        // Tested before the open, so no file is left behind under a name that does not fit the
        // caller's buffer.
        if (name.size() >= MAX_PATH) {
            SetLastError(ERROR_FILENAME_EXCED_RANGE);
            return 0;
        }
        int fd = open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd >= 0) {
            close(fd);
            give(name);
            SetLastError(ERROR_SUCCESS);
            return n;
        }
        // Only a taken name is worth another try; a missing folder or a lack of permission would
        // fail for every number.
        if (errno != EEXIST) {
            SetLastError(errno == ENOENT || errno == ENOTDIR ? ERROR_DIRECTORY : errnoToWin32(errno));
            return 0;
        }
    }
    SetLastError(ERROR_FILE_EXISTS);
    return 0;
}

BOOL CopyFileA(LPCSTR from, LPCSTR to, BOOL failIfExists)
{
    if (!from || !to)
        return failWith(ERROR_INVALID_PARAMETER);
    return copyFile(posixPath(from), posixPath(to), failIfExists != FALSE);
}

BOOL DeleteFileA(LPCSTR name)
{
    if (!name)
        return failWith(ERROR_INVALID_PARAMETER);
    std::string path = posixPath(name);
    struct stat st{};
    // lstat looks at a symbolic link itself, so a link to a directory can be deleted like a file.
    if (lstat(path.c_str(), &st) != 0)
        return failErrno();
    if (S_ISDIR(st.st_mode))
        return failWith(ERROR_ACCESS_DENIED);
    if (unlink(path.c_str()) != 0)
        return failErrno();
    // With other hard links left the inode lives on, and so must its entry.
    if (st.st_nlink <= 1)
        forgetAttributes(st);
    return TRUE;
}

BOOL MoveFileExA(LPCSTR from, LPCSTR to, DWORD flags)
{
    if (!from || !to)
        return failWith(ERROR_INVALID_PARAMETER);
    std::string a = posixPath(from), b = posixPath(to);
    int rc;
    if (flags & MOVEFILE_REPLACE_EXISTING) {
        rc = rename(a.c_str(), b.c_str());
    } else {
        // Tests for the target and renames in one step. EINVAL or ENOSYS means the file system or
        // kernel lacks this, and the test is then made separately.
        rc = renameat2(AT_FDCWD, a.c_str(), AT_FDCWD, b.c_str(), RENAME_NOREPLACE);
        if (rc != 0 && (errno == EINVAL || errno == ENOSYS)) {
            struct stat st{};
            if (lstat(b.c_str(), &st) == 0)
                return failWith(ERROR_ALREADY_EXISTS);
            rc = rename(a.c_str(), b.c_str());
        }
    }
    if (rc == 0)
        return TRUE;
    if (errno == EEXIST)
        return failWith(ERROR_ALREADY_EXISTS);
    // rename cannot cross file systems, so the file is copied and the source deleted. If the
    // deletion fails the result is FALSE although the copy exists. Directories cannot move this
    // way, since copyFile refuses them.
    if (errno == EXDEV && (flags & MOVEFILE_COPY_ALLOWED)) {
        if (!copyFile(a, b, !(flags & MOVEFILE_REPLACE_EXISTING)))
            return FALSE;
        return DeleteFileA(a.c_str());
    }
    return failErrno();
}

BOOL MoveFileA(LPCSTR from, LPCSTR to)
{
    return MoveFileExA(from, to, MOVEFILE_COPY_ALLOWED);
}

BOOL CreateDirectoryA(LPCSTR name, LPSECURITY_ATTRIBUTES)
{
    if (!name)
        return failWith(ERROR_INVALID_PARAMETER);
    if (mkdir(posixPath(name).c_str(), 0777) == 0)
        return TRUE;
    return errno == EEXIST ? failWith(ERROR_ALREADY_EXISTS) : failErrno();
}

BOOL RemoveDirectoryA(LPCSTR name)
{
    if (!name)
        return failWith(ERROR_INVALID_PARAMETER);
    return rmdir(posixPath(name).c_str()) == 0 ? TRUE : failErrno();
}

DWORD GetFileAttributesA(LPCSTR name)
{
    if (!name) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_FILE_ATTRIBUTES;
    }
    std::string path = posixPath(name);
    struct stat st{};
    if (stat(path.c_str(), &st) != 0) {
        setLastErrorFromErrno();
        return INVALID_FILE_ATTRIBUTES;
    }
    return attributesOf(path, st);
}

BOOL SetFileAttributesA(LPCSTR name, DWORD attrs)
{
    if (!name)
        return failWith(ERROR_INVALID_PARAMETER);
    std::string path = posixPath(name);
    struct stat st{};
    if (stat(path.c_str(), &st) != 0)
        return failErrno();
    if (!S_ISDIR(st.st_mode)) {
        mode_t mode = st.st_mode & 07777;
        // Read-only clears all three write bits, but lifting it restores only the owner's: 0666
        // becomes 0444 and then 0644.
        mode_t want = (attrs & FILE_ATTRIBUTE_READONLY) ? (mode & ~static_cast<mode_t>(0222)) : (mode | S_IWUSR);
        if (want != mode && chmod(path.c_str(), want) != 0)
            return failErrno();
    }
    if (!storeAttributes(path, st, attrs))
        return failErrno();
    return TRUE;
}

// Lists the whole folder now and hands out the names one by one, so files added later do not
// appear. A handle exists only if there was a first result.
HANDLE FindFirstFileA(LPCSTR pattern, LPWIN32_FIND_DATAA data)
{
    if (!pattern || !data) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    std::string full = posixPath(pattern);
    size_t slash = full.find_last_of('/');
    std::string folder = slash == std::string::npos ? "./" : full.substr(0, slash + 1);
    std::string mask = slash == std::string::npos ? full : full.substr(slash + 1);
    if (mask.empty()) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    // A scan for ".dll" libraries finds the ".so" files that stand for them.
    std::string soMask;
    if (endsWithNoCase(mask, ".dll"))
        soMask = mask.substr(0, mask.size() - 4) + ".so";

    DIR* dir = opendir(folder.c_str());
    if (!dir) {
        SetLastError(errno == ENOENT || errno == ENOTDIR ? ERROR_PATH_NOT_FOUND : errnoToWin32(errno));
        return INVALID_HANDLE_VALUE;
    }
    auto find = std::make_shared<Find>();
    find->folder = folder;
    while (dirent* e = readdir(dir)) {
        const char* n = e->d_name;
        if (strlen(n) >= MAX_PATH)
            continue;
        // Both masks are tested in one condition, so a name that fits both is listed once.
        if (wildcardMatch(mask.c_str(), n) || (!soMask.empty() && wildcardMatch(soMask.c_str(), n)))
            find->names.push_back(n);
    }
    closedir(dir);
    if (!nextFound(*find, data)) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    return addHandle(find);
}

BOOL FindNextFileA(HANDLE h, LPWIN32_FIND_DATAA data)
{
    auto f = getHandle<Find>(h);
    if (!f)
        return failWith(ERROR_INVALID_HANDLE);
    if (!data)
        return failWith(ERROR_INVALID_PARAMETER);
    if (!nextFound(*f, data))
        return failWith(ERROR_NO_MORE_FILES);
    return TRUE;
}

BOOL FindClose(HANDLE h)
{
    return removeHandleOf<Find>(h) ? TRUE : failWith(ERROR_INVALID_HANDLE);
}

DWORD GetCurrentDirectoryA(DWORD size, LPSTR buffer)
{
    std::string cwd = currentDirectory();
    if (cwd.empty()) {
        setLastErrorFromErrno();
        return 0;
    }
    return copyOut(cwd, buffer, size);
}

// The current directory belongs to the process, so this changes how relative paths resolve in
// every thread.
BOOL SetCurrentDirectoryA(LPCSTR name)
{
    if (!name)
        return failWith(ERROR_INVALID_PARAMETER);
    return chdir(posixPath(name).c_str()) == 0 ? TRUE : failErrno();
}

// Purely textual, so the file need not exist. With "/srv/app" as the current directory,
// "../x/f.txt" becomes "/srv/x/f.txt".
DWORD GetFullPathNameA(LPCSTR name, DWORD size, LPSTR buffer, LPSTR* filePart)
{
    if (!name || !*name) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    std::string p = posixPath(name);
    if (p[0] != '/')
        p = currentDirectory() + "/" + p;
    std::string full = normalise(p);
    DWORD n = copyOut(full, buffer, size);
    if (filePart) {
        *filePart = nullptr;
        // Set only if the path and its terminator fit the buffer and the path does not end in a
        // slash. For "/srv/x/f.txt" the last slash is at 6, so it points to buffer + 7.
        if (buffer && full.size() < size && full.back() != '/')
            *filePart = buffer + full.find_last_of('/') + 1;
    }
    return n;
}

} // extern "C"
