// Version resources of library files: GetFileVersionInfo*, VerQueryValueA.
#include "win32VersionInfo.h"

#include "win32Internal.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace kaxw32;

namespace kaxw32 {
std::string resolveLibraryFile(const char* name);
}

namespace {

class FileSource : public ByteSource {
public:
    explicit FileSource(int fd) : fd_(fd)
    {
        // A failed fstat, or anything that isn't a regular file such as a folder or pipe, leaves
        // size_ at 0, so read() then refuses every request for one byte or more.
        struct stat st{};
        if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode))
            size_ = static_cast<uint64_t>(st.st_size);
    }
    uint64_t size() const override { return size_; }
    bool read(uint64_t offset, void* out, size_t length) const override
    {
        // Comparing length with the room left avoids computing offset + length, which could wrap
        // around. With size_ 100, offset 90 and length 20, 20 is more than the 10 left and the
        // read is refused.
        if (offset > size_ || length > size_ - offset)
            return false;
        char* p = static_cast<char*>(out);
        while (length) {
            ssize_t n = pread(fd_, p, length, static_cast<off_t>(offset));
            // A signal can interrupt pread before it delivers data; nothing has advanced yet, so
            // the same read is repeated.
            if (n < 0 && errno == EINTR)
                continue;
            // Zero means the file ended before the size taken in the constructor, for instance
            // because it was shortened meanwhile. Failing here also keeps the loop from spinning
            // forever.
            if (n <= 0)
                return false;
            p += n;
            offset += static_cast<uint64_t>(n);
            length -= static_cast<size_t>(n);
        }
        return true;
    }

private:
    int fd_;
    uint64_t size_ = 0;
};

// Reads the block of a file; sets the last error when there is none.
bool blockOfFile(LPCSTR fileName, std::string& block)
{
    if (!fileName) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    std::string path = resolveLibraryFile(fileName);
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        setLastErrorFromErrno();
        return false;
    }
    FileSource source(fd);
    bool ok = readVersionBlock(source, block);
    close(fd);
    if (!ok)
        SetLastError(ERROR_RESOURCE_TYPE_NOT_FOUND);
    return ok;
}

} // namespace

extern "C" {

DWORD GetFileVersionInfoSizeA(LPCSTR fileName, LPDWORD handle)
{
    // Cleared before the file is looked at, so the caller gets 0 on failure too.
    if (handle)
        *handle = 0;
    std::string block;
    if (!blockOfFile(fileName, block))
        return 0;
    return static_cast<DWORD>(block.size());
}

BOOL GetFileVersionInfoA(LPCSTR fileName, DWORD, DWORD length, LPVOID data)
{
    std::string block;
    if (!data) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // The file is read afresh, not remembered from the size call, so length is checked against the
    // block as it is now.
    if (!blockOfFile(fileName, block))
        return FALSE;
    if (length < block.size()) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    memcpy(data, block.data(), block.size());
    return TRUE;
}

BOOL VerQueryValueA(LPCVOID pBlock, LPCSTR subBlock, LPVOID* buffer, PUINT length)
{
    if (!pBlock || !subBlock || !buffer || !length) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // The block came from GetFileVersionInfoA, which checked it; its end marks bound the walk.
    const void* value = nullptr;
    unsigned len = 0;
    // A name that isn't found clears both outputs; the argument check above leaves them untouched.
    if (!queryVersionValue(static_cast<const char*>(pBlock), kMaxVersionBlock, subBlock, &value, &len)) {
        *buffer = nullptr;
        *length = 0;
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return FALSE;
    }
    *buffer = const_cast<void*>(value);
    *length = len;
    return TRUE;
}

} // extern "C"
