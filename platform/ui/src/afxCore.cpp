// Strings, run-time classes and files of the application framework.
#include "afxwin.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// ---------------------------------------------------------------------------------------------
// CString

int CString::Compare(const char* s) const
{
    // Null compares as an empty text. The order is by bytes, so upper-case ASCII letters sort
    // before lower-case ones.
    return std::strcmp(s_.c_str(), s ? s : "");
}

int CString::CompareNoCase(const char* s) const
{
    return _stricmp(s_.c_str(), s ? s : "");
}

CString CString::Left(int n) const
{
    // A negative count gives an empty text, and one beyond the length gives the whole string.
    n = std::clamp(n, 0, GetLength());
    return CString(s_.substr(0, size_t(n)));
}

CString CString::Right(int n) const
{
    n = std::clamp(n, 0, GetLength());
    return CString(s_.substr(s_.size() - size_t(n)));
}

CString CString::Mid(int first) const
{
    // The count is deliberately too large; the other overload cuts it to what remains after first.
    return Mid(first, GetLength());
}

CString CString::Mid(int first, int count) const
{
    first = std::clamp(first, 0, GetLength());
    // Must follow the clamp of first, which it uses. For "abcdef", Mid(4, 5) cuts the count to 2
    // and gives "ef"; with an unclamped first, the upper bound could become negative.
    count = std::clamp(count, 0, GetLength() - first);
    return CString(s_.substr(size_t(first), size_t(count)));
}

int CString::Find(char c, int start) const
{
    if (start < 0 || start > GetLength())
        return -1;
    size_t at = s_.find(c, size_t(start));
    return at == std::string::npos ? -1 : int(at);
}

int CString::Find(const char* s, int start) const
{
    // A start equal to the length is allowed and simply finds nothing, unless the text sought is
    // empty.
    if (!s || start < 0 || start > GetLength())
        return -1;
    size_t at = s_.find(s, size_t(start));
    return at == std::string::npos ? -1 : int(at);
}

int CString::ReverseFind(char c) const
{
    size_t at = s_.rfind(c);
    return at == std::string::npos ? -1 : int(at);
}

int CString::FindOneOf(const char* set) const
{
    if (!set)
        return -1;
    size_t at = s_.find_first_of(set);
    return at == std::string::npos ? -1 : int(at);
}

CString& CString::MakeUpper()
{
    // ASCII only: the bytes of other UTF-8 characters stay as they are.
    for (char& c : s_)
        if (c >= 'a' && c <= 'z')
            c = char(c - 'a' + 'A');
    return *this;
}

CString& CString::MakeLower()
{
    // Changes ASCII letters only, like MakeUpper, so the length and other UTF-8 characters stay
    // intact.
    for (char& c : s_)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return *this;
}

CString& CString::MakeReverse()
{
    std::reverse(s_.begin(), s_.end());
    return *this;
}

CString& CString::TrimLeft()
{
    return TrimLeft(" \t\r\n\v\f");
}

CString& CString::TrimRight()
{
    return TrimRight(" \t\r\n\v\f");
}

CString& CString::TrimLeft(const char* set)
{
    size_t at = s_.find_first_not_of(set ? set : "");
    // If all characters are in the set, the search finds nothing and the whole text goes. A null
    // set acts as an empty one and trims nothing.
    s_.erase(0, at == std::string::npos ? s_.size() : at);
    return *this;
}

CString& CString::TrimRight(const char* set)
{
    size_t at = s_.find_last_not_of(set ? set : "");
    // Erases from just after the last character to keep: for "ab" with two blanks behind it, that
    // character is at 1 and the erase starts at 2.
    s_.erase(at == std::string::npos ? 0 : at + 1);
    return *this;
}

int CString::Replace(const char* from, const char* to)
{
    if (!from || !*from)
        return 0;
    // Both texts are copied first, because either may point into this string, whose buffer changes
    // during the loop.
    std::string f = from, t = to ? to : "";
    int count = 0;
    // The search resumes behind the inserted text, so a replacement containing the sought text
    // does not loop forever. Replacing "a" by "aa" in "aa" gives "aaaa" and a count of 2.
    for (size_t at = s_.find(f); at != std::string::npos; at = s_.find(f, at + t.size())) {
        s_.replace(at, f.size(), t);
        ++count;
    }
    return count;
}

int CString::Replace(char from, char to)
{
    int count = 0;
    for (char& c : s_)
        if (c == from) {
            c = to;
            ++count;
        }
    return count;
}

int CString::Remove(char c)
{
    size_t before = s_.size();
    // Moves the kept characters forward and cuts off the rest; the drop in length is the number
    // removed.
    s_.erase(std::remove(s_.begin(), s_.end(), c), s_.end());
    return int(before - s_.size());
}

int CString::Insert(int index, const char* s)
{
    // An index outside the text is moved to the nearest end, so a negative one inserts at the
    // front. The result is the new length.
    index = std::clamp(index, 0, GetLength());
    s_.insert(size_t(index), s ? s : "");
    return GetLength();
}

int CString::Insert(int index, char c)
{
    index = std::clamp(index, 0, GetLength());
    s_.insert(s_.begin() + index, c);
    return GetLength();
}

int CString::Delete(int index, int count)
{
    // An index outside the text changes nothing, while a count reaching past the end is cut off
    // there.
    if (index >= 0 && index < GetLength() && count > 0)
        s_.erase(size_t(index), size_t(count));
    return GetLength();
}

// Returns the leading run made up of characters from the set: "123abc" with the digits as set
// gives "123".
CString CString::SpanIncluding(const char* set) const
{
    size_t at = s_.find_first_not_of(set ? set : "");
    return CString(s_.substr(0, at == std::string::npos ? s_.size() : at));
}

// Returns what comes before the first character from the set: "name=value" with "=" gives "name".
// Without a match the whole text is returned.
CString CString::SpanExcluding(const char* set) const
{
    size_t at = s_.find_first_of(set ? set : "");
    return CString(s_.substr(0, at == std::string::npos ? s_.size() : at));
}

void CString::FormatV(const char* format, va_list args)
{
    if (!format) {
        s_.clear();
        return;
    }
    va_list copy;
    // Measuring uses up an argument list, so it works on a copy and leaves args for the real
    // formatting below.
    va_copy(copy, args);
    int n = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    if (n < 0) {
        s_.clear();
        return;
    }
    // The result is built aside and moved in at the end, so an argument may point to this string's
    // own text, as when a string is formatted into itself.
    std::string out(size_t(n) + 1, '\0');
    std::vsnprintf(out.data(), out.size(), format, args);
    out.resize(size_t(n));
    s_ = std::move(out);
}

void CString::Format(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    FormatV(format, args);
    va_end(args);
}

void CString::AppendFormat(const char* format, ...)
{
    // Formats into a separate string, since FormatV replaces the content of the one it is called
    // on.
    CString more;
    va_list args;
    va_start(args, format);
    more.FormatV(format, args);
    va_end(args);
    s_ += more.s_;
}

BOOL CString::LoadString(UINT id)
{
    // Strings may be long: ask with a growing buffer until the text fits.
    for (size_t size = 256; size <= (1u << 20); size *= 4) {
        std::string buffer(size, '\0');
        int n = ::LoadStringA(AfxGetResourceHandle(), id, buffer.data(), int(size));
        // No characters can mean an absent string or an empty one; the last error tells them
        // apart. An absent one returns FALSE and keeps the old text, an empty one clears it and
        // returns TRUE.
        if (n <= 0) {
            if (GetLastError() == ERROR_RESOURCE_NAME_NOT_FOUND)
                return FALSE;
            s_.clear();
            return TRUE;
        }
        // A result that fills the buffer may be cut, so it is loaded again at four times the size,
        // up to 1 MiB.
        if (size_t(n) < size - 1) {
            buffer.resize(size_t(n));
            s_ = std::move(buffer);
            return TRUE;
        }
    }
    return FALSE;
}

// Gives direct access to at least minLength characters. Growth pads with zeros and changes the
// length, so call ReleaseBuffer afterwards: "ab" grown to 10 and overwritten with a terminated
// "hello" is 10 long until ReleaseBuffer(-1) sets 5.
char* CString::GetBuffer(int minLength)
{
    if (minLength > GetLength())
        s_.resize(size_t(minLength));
    return s_.data();
}

char* CString::GetBufferSetLength(int length)
{
    s_.resize(size_t(std::max(length, 0)));
    return s_.data();
}

void CString::ReleaseBuffer(int newLength)
{
    if (newLength < 0)
        newLength = int(std::strlen(s_.c_str()));
    // Only shortens; a length beyond the current one is reduced to it.
    s_.resize(size_t(std::min(newLength, GetLength())));
}

// ---------------------------------------------------------------------------------------------
// Run-time classes

CObject* CRuntimeClass::CreateObject() const
{
    // Classes registered without a creation function give null, so the caller must check.
    return m_pfnCreateObject ? m_pfnCreateObject() : nullptr;
}

BOOL CRuntimeClass::IsDerivedFrom(const CRuntimeClass* base) const
{
    // Starts with the class itself, so a class counts as derived from itself. Descriptors are
    // compared by address, which requires a single descriptor object for a class.
    for (const CRuntimeClass* c = this; c; c = c->m_pfnGetBaseClass ? c->m_pfnGetBaseClass() : nullptr)
        if (c == base)
            return TRUE;
    return FALSE;
}

const CRuntimeClass* CObject::GetThisClass()
{
    // The root descriptor has no base function, which ends the walk in IsDerivedFrom.
    static const CRuntimeClass rc{"CObject", int(sizeof(CObject)), nullptr, nullptr};
    return &rc;
}

const CRuntimeClass* CObject::GetRuntimeClass() const
{
    return GetThisClass();
}

BOOL CObject::IsKindOf(const CRuntimeClass* cls) const
{
    return GetRuntimeClass()->IsDerivedFrom(cls);
}

void CObject::Serialize(CArchive&) {}

// ---------------------------------------------------------------------------------------------
// Files

BOOL CException::GetErrorMessage(LPSTR buffer, UINT size, PUINT) const
{
    // The base class has no message; the buffer is emptied so a caller that ignores FALSE still
    // has a valid text.
    if (buffer && size)
        buffer[0] = 0;
    return FALSE;
}

BOOL CFileException::GetErrorMessage(LPSTR buffer, UINT size, PUINT) const
{
    if (!buffer || !size)
        return FALSE;
    const char* what = m_lOsError > 0 ? std::strerror(int(m_lOsError)) : "file error";
    // Writes the file name and the system's reason, cut to the buffer's size and always
    // terminated.
    std::snprintf(buffer, size, "%s: %s", m_strFileName.GetString(), what);
    return TRUE;
}

namespace {

// Maps errno values to the framework's causes; those not listed become genericException, and the
// raw number travels beside it in m_lOsError.
int causeOf(int error)
{
    switch (error) {
    case ENOENT: return CFileException::fileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG: return CFileException::badPath;
    case EMFILE:
    case ENFILE: return CFileException::tooManyOpenFiles;
    case EACCES:
    case EPERM:
    case EROFS: return CFileException::accessDenied;
    case ENOSPC: return CFileException::diskFull;
    default: return CFileException::genericException;
    }
}

// Lets callers use either separator: "docs\a.txt" becomes "docs/a.txt". Null gives an empty path,
// which Open and GetStatus reject.
std::string posixPath(const char* path)
{
    std::string p = path ? path : "";
    std::replace(p.begin(), p.end(), '\\', '/');
    return p;
}

} // namespace

CFile::CFile(const char* fileName, UINT openFlags)
{
    CFileException error;
    if (!Open(fileName, openFlags, &error))
        throw new CFileException(error.m_cause, error.m_lOsError, fileName);
}

CFile::~CFile()
{
    if (m_hFile != hFileNull)
        ::close(m_hFile);
}

BOOL CFile::Open(const char* fileName, UINT openFlags, CFileException* error)
{
    // A file still open is closed before the new one is tried, so a failed Open leaves the object
    // closed.
    if (m_hFile != hFileNull)
        Close();
    int flags = O_CLOEXEC;
    // The low two bits select the access; a value that is neither read nor write opens for both.
    switch (openFlags & 3) {
    case modeRead: flags |= O_RDONLY; break;
    case modeWrite: flags |= O_WRONLY; break;
    default: flags |= O_RDWR; break;
    }
    if (openFlags & modeCreate) {
        flags |= O_CREAT;
        // modeNoTruncate matters only together with modeCreate: an existing file then keeps its
        // content, and a missing one is still created.
        if (!(openFlags & modeNoTruncate))
            flags |= O_TRUNC;
    }
    std::string path = posixPath(fileName);
    int fd = path.empty() ? -1 : ::open(path.c_str(), flags, 0666);
    // The error is saved at once, because later calls may change errno. An empty path never
    // reaches the system and is reported as not found.
    int e = path.empty() ? ENOENT : errno;
    // A folder is no file: opening one for reading succeeds here, where the file functions the
    // callers expect refuse it as access denied.
    struct stat st;
    if (fd >= 0 && ::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
        ::close(fd);
        fd = -1;
        e = EACCES;
    }
    if (fd < 0) {
        if (error) {
            error->m_cause = causeOf(e);
            error->m_lOsError = e;
            error->m_strFileName = fileName;
        }
        return FALSE;
    }
    m_hFile = fd;
    // Keeps the name as the caller wrote it, with any backslashes, for messages and for
    // GetFileName.
    m_strFileName = fileName;
    return TRUE;
}

void CFile::Close()
{
    if (m_hFile != hFileNull)
        ::close(m_hFile);
    // Marking the handle as closed stops a second Close or the destructor from closing a
    // descriptor number that may by then belong to another file.
    m_hFile = hFileNull;
}

void CFile::Abort()
{
    Close();
}

// Repeats short reads until the count is reached or the file ends. Asking for 100 bytes with 60
// left returns 60 without an exception, so callers detect the end by the smaller result.
UINT CFile::Read(void* buffer, UINT count)
{
    UINT done = 0;
    auto* p = static_cast<char*>(buffer);
    while (done < count) {
        ssize_t n = ::read(m_hFile, p + done, count - done);
        // A signal interrupted the call before any data came, so it is simply repeated.
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            throw new CFileException(causeOf(errno), errno, m_strFileName);
        if (n == 0)
            break;
        done += UINT(n);
    }
    return done;
}

void CFile::Write(const void* buffer, UINT count)
{
    UINT done = 0;
    auto* p = static_cast<const char*>(buffer);
    // A single write may take only part of the data, so the rest is sent in further rounds. If a
    // later round throws, the earlier bytes are already in the file.
    while (done < count) {
        ssize_t n = ::write(m_hFile, p + done, count - done);
        if (n < 0 && errno == EINTR)
            continue;
        // A write that accepts nothing would loop forever, so it is treated as a full disk.
        if (n <= 0)
            throw new CFileException(causeOf(n < 0 ? errno : ENOSPC), n < 0 ? errno : ENOSPC, m_strFileName);
        done += UINT(n);
    }
}

ULONGLONG CFile::Seek(LONGLONG offset, UINT from)
{
    // An origin that is neither current nor end counts from the beginning.
    int whence = from == current ? SEEK_CUR : from == end ? SEEK_END : SEEK_SET;
    off_t at = ::lseek(m_hFile, off_t(offset), whence);
    if (at < 0)
        throw new CFileException(CFileException::badSeek, errno, m_strFileName);
    return ULONGLONG(at);
}

ULONGLONG CFile::GetPosition() const
{
    off_t at = ::lseek(m_hFile, 0, SEEK_CUR);
    // Failure gives 0 instead of an exception, and so does GetLength.
    return at < 0 ? 0 : ULONGLONG(at);
}

ULONGLONG CFile::GetLength() const
{
    struct stat st;
    return ::fstat(m_hFile, &st) == 0 ? ULONGLONG(st.st_size) : 0;
}

void CFile::SetLength(ULONGLONG length)
{
    // Cuts the file or extends it with zeros. The file position does not move, so it may lie
    // beyond a shortened end.
    if (::ftruncate(m_hFile, off_t(length)) != 0)
        throw new CFileException(causeOf(errno), errno, m_strFileName);
}

void CFile::Flush()
{
    // Waits until the system has passed the data to the storage device, which can be slow in a
    // loop; on a closed file it does nothing.
    if (m_hFile != hFileNull)
        ::fsync(m_hFile);
}

CString CFile::GetFileName() const
{
    // Separators are unified first, so the last part is found in either style: both "a\b.txt" and
    // "a/b.txt" give "b.txt".
    std::string p = posixPath(m_strFileName);
    size_t slash = p.rfind('/');
    return CString(slash == std::string::npos ? p : p.substr(slash + 1));
}

CString CFile::GetFileTitle() const
{
    CString name = GetFileName();
    int dot = name.ReverseFind('.');
    // Drops only the last extension: "a.tar.gz" gives "a.tar". A name whose only dot comes first,
    // like ".profile", stays whole.
    return dot > 0 ? name.Left(dot) : name;
}

BOOL CFile::GetStatus(CFileStatus& status) const
{
    return GetStatus(m_strFileName, status);
}

BOOL CFile::GetStatus(const char* fileName, CFileStatus& status)
{
    std::string path = posixPath(fileName);
    struct stat st;
    if (path.empty() || ::stat(path.c_str(), &st) != 0)
        return FALSE;
    // Reset only after the file was found, so a failed call leaves the caller's structure
    // untouched and a successful one keeps no old values.
    status = CFileStatus{};
    status.m_ctime = int64_t(st.st_ctime);
    status.m_mtime = int64_t(st.st_mtime);
    status.m_atime = int64_t(st.st_atime);
    status.m_size = ULONGLONG(st.st_size);
    DWORD attributes = ::GetFileAttributesA(path.c_str());
    // If the attributes cannot be read, only the folder flag is still derived from the file's
    // mode.
    if (attributes != INVALID_FILE_ATTRIBUTES)
        status.m_attribute = BYTE(attributes & 0x3F);
    else if (S_ISDIR(st.st_mode))
        status.m_attribute = directory;
    char full[_MAX_PATH];
    if (::GetFullPathNameA(path.c_str(), sizeof(full), full, nullptr) && std::strlen(full) < sizeof(full))
        std::strcpy(status.m_szFullName, full);
    return TRUE;
}

void CFile::Rename(const char* oldName, const char* newName)
{
    // Both names are converted for the call, while the exception carries the old name as the
    // caller gave it.
    if (std::rename(posixPath(oldName).c_str(), posixPath(newName).c_str()) != 0)
        throw new CFileException(causeOf(errno), errno, oldName);
}

void CFile::Remove(const char* fileName)
{
    if (std::remove(posixPath(fileName).c_str()) != 0)
        throw new CFileException(causeOf(errno), errno, fileName);
}
