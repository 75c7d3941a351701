// The application framework's base: strings, run-time class information, files and archives.
// The framework classes (afxwin.h and the headers after it) are built on the windowing layer of
// winuser.h; names and behaviour follow what the program's sources expect of the framework.
#ifndef KAX_PLATFORM_AFX_H
#define KAX_PLATFORM_AFX_H

#include "windows.h"

#include <cstdarg>
#include <cstdint>
#include <string>

#ifndef AFX_API
// Supplies the value and object base that the framework's other classes build on. CString keeps
// its text in one std::string, and its inline members treat a null pointer as empty text and a bad
// index as zero. The DECLARE and IMPLEMENT macros give a class one static CRuntimeClass, tied to
// its base by a function pointer so that a chain of classes can be walked at run time. Stored data
// passes from an object's Serialize through a CArchive to the CFile it borrows, and file failures
// travel as CFileException objects.
#define AFX_API __attribute__((visibility("default")))
#endif

#define afx_msg
#define AFXAPI
// The argument vanishes in the preprocessor, so a call written inside ASSERT never runs. An
// expression whose side effect is needed goes in VERIFY, which evaluates it and drops the result.
#define ASSERT(f) ((void)0)
#define VERIFY(f) ((void)(f))
#define ASSERT_VALID(p) ((void)0)
#define TRACE(...) ((void)0)
#define TRACE0(s) ((void)0)
// A source that says #define new DEBUG_NEW still gets plain new, because a macro is not expanded
// again inside its own expansion.
#define DEBUG_NEW new
#ifndef _T
#define _T(x) x
#endif
#ifndef TEXT
#define TEXT(x) x
#endif

class CObject;
class CArchive;

// ---------------------------------------------------------------------------------------------
// Strings: bytes (UTF-8), with the framework's operations.
class AFX_API CString {
public:
    CString() = default;
    CString(const char* s) : s_(s ? s : "") {}
    // Copies exactly length bytes without stopping at a zero, so s must have that many readable
    // bytes. A negative length counts as 0.
    CString(const char* s, int length) : s_(s ? std::string(s, size_t(length < 0 ? 0 : length)) : std::string()) {}
    // CString('-', 3) gives "---"; a negative repeat gives an empty string instead of wrapping to
    // a huge size_t.
    CString(char c, int repeat = 1) : s_(size_t(repeat < 0 ? 0 : repeat), c) {}
    CString(const std::string& s) : s_(s) {}
    CString(const CString&) = default;
    CString(CString&&) noexcept = default;
    CString& operator=(const CString&) = default;
    CString& operator=(CString&&) noexcept = default;
    CString& operator=(const char* s)
    {
        s_ = s ? s : "";
        return *this;
    }
    CString& operator=(char c)
    {
        s_.assign(1, c);
        return *this;
    }

    // Counts bytes, so a two-byte UTF-8 letter adds 2.
    int GetLength() const { return int(s_.size()); }
    BOOL IsEmpty() const { return s_.empty(); }
    void Empty() { s_.clear(); }
    // The pointer belongs to this string and lasts until the string changes or is destroyed.
    // Variadic calls such as Format do not apply this conversion; pass GetString() there.
    operator const char*() const { return s_.c_str(); }
    const char* GetString() const { return s_.c_str(); }
    const std::string& str() const { return s_; }
    // Any index outside the text reads as 0, the end included: for "ab", GetAt(2) is 0, so a scan
    // may run until it meets zero.
    char GetAt(int i) const { return i >= 0 && i < GetLength() ? s_[size_t(i)] : 0; }
    char operator[](int i) const { return GetAt(i); }
    // Cannot lengthen the text: an index at or past the end is ignored.
    void SetAt(int i, char c)
    {
        if (i >= 0 && i < GetLength())
            s_[size_t(i)] = c;
    }

    CString& operator+=(const CString& s)
    {
        s_ += s.s_;
        return *this;
    }
    CString& operator+=(const char* s)
    {
        if (s)
            s_ += s;
        return *this;
    }
    CString& operator+=(char c)
    {
        s_ += c;
        return *this;
    }
    friend CString operator+(const CString& a, const CString& b) { return CString(a.s_ + b.s_); }
    friend CString operator+(const CString& a, const char* b) { return CString(a.s_ + (b ? b : "")); }
    friend CString operator+(const char* a, const CString& b) { return CString(std::string(a ? a : "") + b.s_); }
    // The char overloads match exactly. Without them, string + 'x' could also be read as pointer
    // plus integer through the const char* conversion.
    friend CString operator+(const CString& a, char b) { return CString(a.s_ + b); }
    friend CString operator+(char a, const CString& b) { return CString(std::string(1, a) + b.s_); }
    friend bool operator==(const CString& a, const CString& b) { return a.s_ == b.s_; }
    // A null pointer equals the empty string.
    friend bool operator==(const CString& a, const char* b) { return a.s_ == (b ? b : ""); }
    friend bool operator==(const char* a, const CString& b) { return b == a; }
    friend bool operator!=(const CString& a, const CString& b) { return !(a == b); }
    friend bool operator!=(const CString& a, const char* b) { return !(a == b); }
    friend bool operator!=(const char* a, const CString& b) { return !(b == a); }
    // Orders by byte value, not by language rules: "Z" (0x5A) comes before "a" (0x61), and UTF-8
    // lead bytes sort after ASCII.
    friend bool operator<(const CString& a, const CString& b) { return a.s_ < b.s_; }

    int Compare(const char* s) const;
    int CompareNoCase(const char* s) const;
    CString Left(int n) const;
    CString Right(int n) const;
    CString Mid(int first) const;
    CString Mid(int first, int count) const;
    // Positions are byte offsets; -1 when not found.
    int Find(char c, int start = 0) const;
    int Find(const char* s, int start = 0) const;
    int ReverseFind(char c) const;
    int FindOneOf(const char* set) const;
    CString& MakeUpper();
    CString& MakeLower();
    CString& MakeReverse();
    CString& TrimLeft();
    CString& TrimRight();
    CString& TrimLeft(const char* set);
    CString& TrimRight(const char* set);
    // Relies on TrimLeft handing back this same string, so that both cuts are made in place.
    CString& Trim() { return TrimLeft().TrimRight(); }
    int Replace(const char* from, const char* to);
    int Replace(char from, char to);
    int Remove(char c);
    int Insert(int index, const char* s);
    int Insert(int index, char c);
    int Delete(int index, int count = 1);
    CString SpanIncluding(const char* set) const;
    CString SpanExcluding(const char* set) const;
    // The attribute counts the hidden this as argument 1, hence 2 for the format and 3 for the
    // first value the compiler checks against it.
    void Format(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void FormatV(const char* format, va_list args);
    void AppendFormat(const char* format, ...) __attribute__((format(printf, 2, 3)));
    // From the string table of the resource module; false (and the string unchanged) when there
    // is no such string.
    BOOL LoadString(UINT id);
    // A writable buffer of at least minLength bytes holding the text; ReleaseBuffer takes the
    // length back (up to the first zero when newLength is -1).
    char* GetBuffer(int minLength = 0);
    char* GetBufferSetLength(int length);
    // Call it after writing through GetBuffer: s_ keeps its own length and cannot notice bytes
    // stored through the pointer.
    void ReleaseBuffer(int newLength = -1);

private:
    // May hold zero bytes: CString("a\0b", 3) has length 3, while a reader of the plain pointer
    // sees "a".
    std::string s_;
};

// ---------------------------------------------------------------------------------------------
// Run-time classes
struct AFX_API CRuntimeClass {
    const char* m_lpszClassName;
    int m_nObjectSize;
    // Null for classes set up with IMPLEMENT_DYNAMIC, which cannot be created by descriptor.
    CObject* (*m_pfnCreateObject)();
    // A function instead of a pointer to the base descriptor, so nothing depends on the order in
    // which source files initialise their statics.
    const CRuntimeClass* (*m_pfnGetBaseClass)();
    CObject* CreateObject() const;
    BOOL IsDerivedFrom(const CRuntimeClass* base) const;
};

// A derived class without its own DECLARE macro inherits GetThisClass, so this then yields the
// base's descriptor.
#define RUNTIME_CLASS(class_name) (class_name::GetThisClass())
// Leaves the class in public access; members after the macro need their own specifier.
#define DECLARE_DYNAMIC(class_name)                        \
public:                                                    \
    static const CRuntimeClass* GetThisClass();            \
    virtual const CRuntimeClass* GetRuntimeClass() const;
#define DECLARE_DYNCREATE(class_name) \
    DECLARE_DYNAMIC(class_name)       \
    static CObject* CreateObject();
#define DECLARE_SERIAL(class_name) DECLARE_DYNCREATE(class_name)
// The function-local static is built on the first call and shared afterwards, so a class has one
// descriptor address. sizeof needs the full class definition in view.
#define IMPLEMENT_RUNTIMECLASS_KAX(class_name, base_class_name, create)                                 \
    const CRuntimeClass* class_name::GetThisClass()                                                     \
    {                                                                                                   \
        static const CRuntimeClass rc{#class_name, int(sizeof(class_name)), create,                     \
                                      &base_class_name::GetThisClass};                                  \
        return &rc;                                                                                     \
    }                                                                                                   \
    const CRuntimeClass* class_name::GetRuntimeClass() const { return class_name::GetThisClass(); }
#define IMPLEMENT_DYNAMIC(class_name, base_class_name) \
    IMPLEMENT_RUNTIMECLASS_KAX(class_name, base_class_name, nullptr)
// Needs a default constructor and no pure virtuals left; the object comes from new and belongs to
// the caller.
#define IMPLEMENT_DYNCREATE(class_name, base_class_name)                       \
    CObject* class_name::CreateObject() { return new class_name; }             \
    IMPLEMENT_RUNTIMECLASS_KAX(class_name, base_class_name, &class_name::CreateObject)
// The schema argument is dropped, so no version number is kept for the class.
#define IMPLEMENT_SERIAL(class_name, base_class_name, schema) IMPLEMENT_DYNCREATE(class_name, base_class_name)

// The protected constructor limits creation to derived classes, and the virtual destructor lets an
// object made by CreateObject be deleted through a CObject pointer.
class AFX_API CObject {
public:
    virtual ~CObject() = default;
    static const CRuntimeClass* GetThisClass();
    virtual const CRuntimeClass* GetRuntimeClass() const;
    BOOL IsKindOf(const CRuntimeClass* cls) const;
    // An override should read fields in the order it writes them: the archive passes raw bytes and
    // adds no names or tags.
    virtual void Serialize(CArchive& ar);
    virtual void AssertValid() const {}

protected:
    CObject() = default;
};

// ---------------------------------------------------------------------------------------------
// Files
struct CFileStatus {
    int64_t m_ctime = 0;
    int64_t m_mtime = 0;
    int64_t m_atime = 0;
    ULONGLONG m_size = 0;
    BYTE m_attribute = 0;
    char m_szFullName[_MAX_PATH] = {};
};

class AFX_API CException : public CObject {
public:
    // Meant for exceptions thrown by pointer: the handler that ends one calls this. The object
    // must come from new and must not be touched afterwards.
    void Delete() { delete this; }
    virtual BOOL GetErrorMessage(LPSTR buffer, UINT size, PUINT help = nullptr) const;
};

class AFX_API CFileException : public CException {
public:
    enum { none, genericException, fileNotFound, badPath, tooManyOpenFiles, accessDenied, invalidFile,
           removeCurrentDir, directoryFull, badSeek, hardIO, sharingViolation, lockViolation, diskFull,
           endOfFile };
    // A null fileName becomes an empty m_strFileName through the CString constructor.
    explicit CFileException(int cause = none, LONG osError = -1, const char* fileName = nullptr)
        : m_cause(cause), m_lOsError(osError), m_strFileName(fileName)
    {
    }
    BOOL GetErrorMessage(LPSTR buffer, UINT size, PUINT help = nullptr) const override;
    int m_cause;
    LONG m_lOsError;
    CString m_strFileName;
};

class AFX_API CFile : public CObject {
public:
    // The access and share groups are values, not single bits: modeRead is 0, and shareDenyRead
    // (0x30) equals shareExclusive | shareDenyWrite. Mask the group and compare; testing one bit
    // misleads.
    enum OpenFlags {
        modeRead = 0x0000, modeWrite = 0x0001, modeReadWrite = 0x0002, shareCompat = 0x0000,
        shareExclusive = 0x0010, shareDenyWrite = 0x0020, shareDenyRead = 0x0030, shareDenyNone = 0x0040,
        modeNoInherit = 0x0080, modeCreate = 0x1000, modeNoTruncate = 0x2000, typeText = 0x4000,
        typeBinary = 0x8000
    };
    enum Attribute { normal = 0x00, readOnly = 0x01, hidden = 0x02, system = 0x04, volume = 0x08,
                     directory = 0x10, archive = 0x20 };
    enum SeekPosition { begin = 0x0, current = 0x1, end = 0x2 };
    // Minus one, because 0 is a valid descriptor number.
    static constexpr int hFileNull = -1;

    CFile() = default;
    CFile(const char* fileName, UINT openFlags); // throws CFileException* on failure
    ~CFile() override;
    // A copy would share m_hFile, and one object could close it under the other.
    CFile(const CFile&) = delete;
    CFile& operator=(const CFile&) = delete;

    // Reports failure by its result, with details for an optional object the caller owns, where
    // the opening constructor throws.
    virtual BOOL Open(const char* fileName, UINT openFlags, CFileException* error = nullptr);
    virtual void Close();
    void Abort();
    virtual UINT Read(void* buffer, UINT count);
    virtual void Write(const void* buffer, UINT count); // throws CFileException* on failure
    // The offset is signed so that Seek(-4, end) can name a place before the end.
    virtual ULONGLONG Seek(LONGLONG offset, UINT from);
    ULONGLONG SeekToEnd() { return Seek(0, end); }
    void SeekToBegin() { Seek(0, begin); }
    virtual ULONGLONG GetPosition() const;
    virtual ULONGLONG GetLength() const;
    virtual void SetLength(ULONGLONG length);
    virtual void Flush();
    CString GetFilePath() const { return m_strFileName; }
    CString GetFileName() const;
    CString GetFileTitle() const;
    BOOL GetStatus(CFileStatus& status) const;
    // False when the file's status cannot be read (it does not exist).
    static BOOL GetStatus(const char* fileName, CFileStatus& status);
    static void Rename(const char* oldName, const char* newName);
    static void Remove(const char* fileName);

    int m_hFile = hFileNull;

protected:
    CString m_strFileName;
};

// ---------------------------------------------------------------------------------------------
// Archives: a document's serialisation stream over a file.
class AFX_API CArchive {
public:
    // Bit 0 alone decides the direction. As store is 0 it cannot be tested with &, so IsStoring
    // checks that load is absent.
    enum Mode { store = 0, load = 1 };
    // Borrows the file, which must outlive the archive's use of it.
    CArchive(CFile* file, UINT mode) : m_pFile(file), m_nMode(mode) {}
    BOOL IsLoading() const { return (m_nMode & load) != 0; }
    BOOL IsStoring() const { return (m_nMode & load) == 0; }
    CFile* GetFile() const { return m_pFile; }
    // Without a file this returns 0, the same as reading nothing.
    UINT Read(void* buffer, UINT count) { return m_pFile ? m_pFile->Read(buffer, count) : 0; }
    void Write(const void* buffer, UINT count)
    {
        if (m_pFile)
            m_pFile->Write(buffer, count);
    }
    void Flush()
    {
        if (m_pFile)
            m_pFile->Flush();
    }
    // Leaves the CFile open; closing it stays with its owner.
    void Close() { Flush(); }
    // Naming the class here also declares it, so this header needs no definition of CDocument.
    class CDocument* m_pDocument = nullptr;

private:
    CFile* m_pFile;
    UINT m_nMode;
};

#endif
