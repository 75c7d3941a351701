// Streams over memory and over files.
#include "kaxCom.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <limits>
#include <new>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using kaxcom::Object;

namespace {

// The new position for a seek, or false when it falls before the start or overflows.
bool seekTarget(LARGE_INTEGER move, DWORD origin, uint64_t pos, uint64_t size, uint64_t& out)
{
    int64_t base;
    switch (origin) {
    case STREAM_SEEK_SET: base = 0; break;
    case STREAM_SEEK_CUR: base = static_cast<int64_t>(pos); break;
    case STREAM_SEEK_END: base = static_cast<int64_t>(size); break;
    default: return false;
    }
    // The base is never negative, so only a positive move can overflow and the test needs no lower
    // bound. With a size of 10 and STREAM_SEEK_END, a move of -3 gives 7, while -11 gives -1 and
    // is refused. A target past the end is accepted, so both streams must cope with a position
    // beyond their size.
    int64_t d = move.QuadPart;
    if ((d > 0 && base > std::numeric_limits<int64_t>::max() - d) || base + d < 0)
        return false;
    out = static_cast<uint64_t>(base + d);
    return true;
}

// A stream over a buffer it owns. Read, Write and Seek share one position, which is kept apart
// from the buffer size: neither Seek nor SetSize pulls it back inside the data.
class MemoryStream final : public Object<IStream> {
public:
    std::vector<char> bytes;

    HRESULT Read(void* pv, ULONG cb, ULONG* pcbRead) override
    {
        if (pcbRead)
            *pcbRead = 0;
        if (!pv && cb)
            return STG_E_INVALIDPOINTER;
        ULONG n = 0;
        // The position may lie past the end, and the unsigned subtraction would then wrap, so n
        // stays 0 there. With 10 bytes, a position of 8 and cb of 5, n is 2 and the result is
        // S_FALSE.
        if (pos_ < bytes.size())
            n = static_cast<ULONG>(std::min<uint64_t>(cb, bytes.size() - pos_));
        // A null pv is allowed when cb is 0, so memcpy must not be reached with it.
        if (n)
            std::memcpy(pv, bytes.data() + pos_, n);
        pos_ += n;
        if (pcbRead)
            *pcbRead = n;
        return n < cb ? S_FALSE : S_OK;
    }
    HRESULT Write(const void* pv, ULONG cb, ULONG* pcbWritten) override
    {
        if (pcbWritten)
            *pcbWritten = 0;
        if (!pv && cb)
            return STG_E_INVALIDPOINTER;
        // Rules out a wrap in pos_ + cb, which would make the size test below pass on a small sum
        // and let the copy run outside the buffer.
        if (pos_ > std::numeric_limits<size_t>::max() - cb)
            return STG_E_MEDIUMFULL;
        try {
            // Writing past the end fills the gap with zero bytes. With 4 bytes, a position of 6
            // and cb of 2, the buffer grows to 8 and bytes 4 and 5 are zero. A write inside the
            // data overwrites it and never shortens the buffer.
            if (pos_ + cb > bytes.size())
                bytes.resize(pos_ + cb);
        } catch (const std::bad_alloc&) {
            return STG_E_MEDIUMFULL;
        }
        if (cb)
            std::memcpy(bytes.data() + pos_, pv, cb);
        pos_ += cb;
        if (pcbWritten)
            *pcbWritten = cb;
        return S_OK;
    }
    HRESULT Seek(LARGE_INTEGER move, DWORD origin, ULARGE_INTEGER* newPos) override
    {
        uint64_t to;
        if (!seekTarget(move, origin, pos_, bytes.size(), to))
            return STG_E_INVALIDFUNCTION;
        pos_ = to;
        if (newPos)
            newPos->QuadPart = pos_;
        return S_OK;
    }
    // Growing adds zero bytes and shrinking drops the tail. The position stays, so after a shrink
    // it may be past the end, where Read gives 0 bytes and Write fills the gap.
    HRESULT SetSize(ULARGE_INTEGER size) override
    {
        if (size.QuadPart > std::numeric_limits<size_t>::max())
            return STG_E_MEDIUMFULL;
        try {
            bytes.resize(static_cast<size_t>(size.QuadPart));
        } catch (const std::bad_alloc&) {
            return STG_E_MEDIUMFULL;
        }
        return S_OK;
    }
    HRESULT Stat(STATSTG* st, DWORD) override
    {
        if (!st)
            return STG_E_INVALIDPOINTER;
        st->pwcsName = nullptr;
        st->type = STGTY_STREAM;
        st->cbSize.QuadPart = bytes.size();
        return S_OK;
    }

protected:
    IUnknown* Interface(REFIID riid) override
    {
        if (IsEqualGUID(riid, IID_IStream) || IsEqualGUID(riid, IID_ISequentialStream))
            return static_cast<IStream*>(this);
        return nullptr;
    }

private:
    uint64_t pos_ = 0;
};

// A read-only stream that owns its file descriptor. The position lives here and is handed to
// pread, so the descriptor's own file offset is neither used nor moved.
class FileStream final : public Object<IStream> {
public:
    explicit FileStream(int fd) : fd_(fd) {}

    HRESULT Read(void* pv, ULONG cb, ULONG* pcbRead) override
    {
        if (pcbRead)
            *pcbRead = 0;
        if (!pv && cb)
            return STG_E_INVALIDPOINTER;
        ULONG done = 0;
        // pread may give fewer bytes than asked before the end of the file, so the loop goes on
        // until cb is met or a read gives 0. A read broken off by a signal is tried again from the
        // same position.
        while (done < cb) {
            ssize_t got = ::pread(fd_, static_cast<char*>(pv) + done, cb - done, static_cast<off_t>(pos_));
            if (got < 0) {
                if (errno == EINTR)
                    continue;
                return STG_E_READFAULT;
            }
            if (got == 0)
                break;
            done += static_cast<ULONG>(got);
            pos_ += static_cast<uint64_t>(got);
        }
        if (pcbRead)
            *pcbRead = done;
        return done < cb ? S_FALSE : S_OK;
    }
    HRESULT Write(const void*, ULONG, ULONG* pcbWritten) override
    {
        if (pcbWritten)
            *pcbWritten = 0;
        return STG_E_ACCESSDENIED;
    }
    HRESULT Seek(LARGE_INTEGER move, DWORD origin, ULARGE_INTEGER* newPos) override
    {
        // The size is asked of the file at each seek, as it can change while the stream is open. A
        // failing fstat therefore fails the seek for every origin, even STREAM_SEEK_SET.
        uint64_t size;
        if (!fileSize(size))
            return STG_E_READFAULT;
        uint64_t to;
        if (!seekTarget(move, origin, pos_, size, to))
            return STG_E_INVALIDFUNCTION;
        pos_ = to;
        if (newPos)
            newPos->QuadPart = pos_;
        return S_OK;
    }
    HRESULT SetSize(ULARGE_INTEGER) override { return STG_E_ACCESSDENIED; }
    HRESULT Stat(STATSTG* st, DWORD) override
    {
        if (!st)
            return STG_E_INVALIDPOINTER;
        uint64_t size;
        if (!fileSize(size))
            return STG_E_READFAULT;
        st->pwcsName = nullptr;
        st->type = STGTY_STREAM;
        st->cbSize.QuadPart = size;
        return S_OK;
    }

protected:
    // The destructor is protected, so the stream ends through Release, and the descriptor is
    // closed with the last reference.
    ~FileStream() override { ::close(fd_); }
    IUnknown* Interface(REFIID riid) override
    {
        if (IsEqualGUID(riid, IID_IStream) || IsEqualGUID(riid, IID_ISequentialStream))
            return static_cast<IStream*>(this);
        return nullptr;
    }

private:
    bool fileSize(uint64_t& size) const
    {
        struct stat st;
        if (::fstat(fd_, &st) != 0)
            return false;
        size = static_cast<uint64_t>(st.st_size);
        return true;
    }

    int fd_;
    uint64_t pos_ = 0;
};

} // namespace

// Copies the bytes, so the caller may free its own at once. Null data or a zero size gives an
// empty stream. The new stream stands at position 0 and its one reference passes to the caller.
HRESULT CreateStreamOnMemory(const void* data, SIZE_T size, IStream** ppstm)
{
    if (!ppstm)
        return E_POINTER;
    *ppstm = nullptr;
    auto* s = new (std::nothrow) MemoryStream;
    if (!s)
        return E_OUTOFMEMORY;
    if (data && size) {
        try {
            s->bytes.assign(static_cast<const char*>(data), static_cast<const char*>(data) + size);
        } catch (const std::bad_alloc&) {
            // The object starts with one reference, so this Release destroys it.
            s->Release();
            return E_OUTOFMEMORY;
        }
    }
    *ppstm = s;
    return S_OK;
}

HRESULT SHCreateStreamOnFileA(LPCSTR pszFile, DWORD grfMode, IStream** ppstm)
{
    if (!ppstm)
        return E_POINTER;
    *ppstm = nullptr;
    if (!pszFile)
        return E_INVALIDARG;
    // The mode must equal STGM_READ exactly; any further flag bit is refused.
    if (grfMode != STGM_READ)
        return STG_E_INVALIDFUNCTION;
    std::string path(pszFile);
    // Paths may come with either separator: "scenes\a.kac" is opened as "scenes/a.kac".
    for (char& c : path)
        if (c == '\\')
            c = '/';
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return (errno == ENOENT || errno == ENOTDIR) ? STG_E_FILENOTFOUND : STG_E_ACCESSDENIED;
    struct stat st;
    // Opening a directory for reading succeeds, so the kind of file must be checked too. Asking
    // the descriptor and not the path makes sure the answer is about the file that was opened.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return STG_E_ACCESSDENIED;
    }
    auto* s = new (std::nothrow) FileStream(fd);
    // No stream took over the descriptor, so it must be closed here.
    if (!s) {
        ::close(fd);
        return E_OUTOFMEMORY;
    }
    *ppstm = s;
    return S_OK;
}
