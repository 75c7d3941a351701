// The small COM layer the viewer control stands on: identifiers, result codes, the reference-counted
// interfaces, strings and variants for dispatch, streams, class factories and the module's lock count.
// Strings of this layer (BSTR, OLECHAR) are bytes in the process's multi-byte code page.
#ifndef KAX_PLATFORM_COM_H
#define KAX_PLATFORM_COM_H

#include <windows.h>

#include <atomic>
#include <cstdint>
#include <string>

// ---------------------------------------------------------------------------------------------
// Result codes (the values containers and registration tools know)
#ifndef E_UNEXPECTED
#define E_UNEXPECTED ((HRESULT)0x8000FFFFL)
#endif
#ifndef E_ACCESSDENIED
#define E_ACCESSDENIED ((HRESULT)0x80070005L)
#endif
#define CLASS_E_NOAGGREGATION ((HRESULT)0x80040110L)
#define CLASS_E_CLASSNOTAVAILABLE ((HRESULT)0x80040111L)
#define SELFREG_E_TYPELIB ((HRESULT)0x80040200L)
#define SELFREG_E_CLASS ((HRESULT)0x80040201L)
#define DISP_E_MEMBERNOTFOUND ((HRESULT)0x80020003L)
#define DISP_E_UNKNOWNNAME ((HRESULT)0x80020006L)
#define DISP_E_TYPEMISMATCH ((HRESULT)0x80020005L)
#define DISP_E_BADPARAMCOUNT ((HRESULT)0x8002000EL)
#define TYPE_E_ELEMENTNOTFOUND ((HRESULT)0x8002802BL)
#define TYPE_E_LIBNOTREGISTERED ((HRESULT)0x8002801DL)
#define TYPE_E_REGISTRYACCESS ((HRESULT)0x8002801CL)
#define STG_E_INVALIDFUNCTION ((HRESULT)0x80030001L)
#define STG_E_FILENOTFOUND ((HRESULT)0x80030002L)
#define STG_E_ACCESSDENIED ((HRESULT)0x80030005L)
#define STG_E_INSUFFICIENTMEMORY ((HRESULT)0x80030008L)
#define STG_E_INVALIDPOINTER ((HRESULT)0x80030009L)
#define STG_E_WRITEFAULT ((HRESULT)0x8003001DL)
#define STG_E_READFAULT ((HRESULT)0x8003001EL)
#define STG_E_MEDIUMFULL ((HRESULT)0x80030070L)
#define HRESULT_FROM_WIN32(x) \
    ((HRESULT)(x) <= 0 ? ((HRESULT)(x)) : ((HRESULT)(((x) & 0x0000FFFF) | (7 << 16) | 0x80000000)))

// ---------------------------------------------------------------------------------------------
// Identifiers
struct GUID {
    uint32_t Data1;
    uint16_t Data2;
    uint16_t Data3;
    uint8_t Data4[8];
};
typedef GUID IID;
typedef GUID CLSID;
typedef const GUID& REFGUID;
typedef const IID& REFIID;
typedef const CLSID& REFCLSID;

inline bool IsEqualGUID(REFGUID a, REFGUID b)
{
    return a.Data1 == b.Data1 && a.Data2 == b.Data2 && a.Data3 == b.Data3 &&
           std::char_traits<char>::compare(reinterpret_cast<const char*>(a.Data4),
                                           reinterpret_cast<const char*>(b.Data4), 8) == 0;
}
inline bool operator==(REFGUID a, REFGUID b) { return IsEqualGUID(a, b); }
inline bool operator!=(REFGUID a, REFGUID b) { return !IsEqualGUID(a, b); }

extern const GUID GUID_NULL;

namespace kaxcom {
// "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" in capitals, the form the registry keys use.
std::string GuidToString(REFGUID g);
// Takes the same form (either case); anything else gives false and leaves out alone.
bool GuidFromString(const std::string& text, GUID& out);
// The value of a hexadecimal digit (either case), or -1.
int HexDigit(char c);
} // namespace kaxcom

// ---------------------------------------------------------------------------------------------
// Strings and variants for dispatch
typedef char OLECHAR;
typedef OLECHAR* LPOLESTR;
typedef const OLECHAR* LPCOLESTR;
typedef OLECHAR* BSTR;
typedef short VARIANT_BOOL;
typedef unsigned short VARTYPE;
typedef LONG DISPID;
typedef DISPID MEMBERID;
#define VARIANT_TRUE ((VARIANT_BOOL)-1)
#define VARIANT_FALSE ((VARIANT_BOOL)0)

// Length-prefixed and zero-terminated; null is the empty string.
BSTR SysAllocString(const OLECHAR* text);
BSTR SysAllocStringLen(const OLECHAR* text, UINT length);
void SysFreeString(BSTR text);
UINT SysStringLen(BSTR text);

enum VARENUM : VARTYPE { VT_EMPTY = 0, VT_I4 = 3, VT_BSTR = 8, VT_DISPATCH = 9, VT_BOOL = 11, VT_UNKNOWN = 13 };

struct IUnknown;
struct IDispatch;

struct VARIANT {
    VARTYPE vt;
    union {
        LONG lVal;
        BSTR bstrVal;
        VARIANT_BOOL boolVal;
        IUnknown* punkVal;
        IDispatch* pdispVal;
    };
};
typedef VARIANT VARIANTARG;
void VariantInit(VARIANT* v);
// Frees what the variant owns (string, interface reference) and empties it.
HRESULT VariantClear(VARIANT* v);

struct DISPPARAMS {
    VARIANTARG* rgvarg;
    DISPID* rgdispidNamedArgs;
    UINT cArgs;
    UINT cNamedArgs;
};
struct EXCEPINFO;
struct ITypeInfo;

#define DISPATCH_METHOD 0x1
#define DISPATCH_PROPERTYGET 0x2
#define DISPATCH_PROPERTYPUT 0x4
#define DISPID_UNKNOWN (-1)
#define DISPID_PROPERTYPUT (-3)
#define DISPID_AMBIENT_USERMODE (-709)

// ---------------------------------------------------------------------------------------------
// Interfaces
struct IUnknown {
    virtual HRESULT QueryInterface(REFIID riid, void** ppvObject) = 0;
    virtual ULONG AddRef() = 0;
    virtual ULONG Release() = 0;

protected:
    ~IUnknown() = default;
};

struct IDispatch : IUnknown {
    virtual HRESULT GetTypeInfoCount(UINT* pctinfo) = 0;
    virtual HRESULT GetTypeInfo(UINT iTInfo, LCID lcid, ITypeInfo** ppTInfo) = 0;
    virtual HRESULT GetIDsOfNames(REFIID riid, LPOLESTR* rgszNames, UINT cNames, LCID lcid, DISPID* rgDispId) = 0;
    virtual HRESULT Invoke(DISPID dispIdMember, REFIID riid, LCID lcid, WORD wFlags, DISPPARAMS* pDispParams,
                           VARIANT* pVarResult, EXCEPINFO* pExcepInfo, UINT* puArgErr) = 0;

protected:
    ~IDispatch() = default;
};

struct IClassFactory : IUnknown {
    virtual HRESULT CreateInstance(IUnknown* pUnkOuter, REFIID riid, void** ppvObject) = 0;
    virtual HRESULT LockServer(BOOL fLock) = 0;

protected:
    ~IClassFactory() = default;
};

#define STREAM_SEEK_SET 0
#define STREAM_SEEK_CUR 1
#define STREAM_SEEK_END 2
#define STATFLAG_DEFAULT 0
#define STATFLAG_NONAME 1
#define STGTY_STREAM 2

struct STATSTG {
    LPOLESTR pwcsName; // null: the streams of this layer carry no name
    DWORD type;
    ULARGE_INTEGER cbSize;
};

struct ISequentialStream : IUnknown {
    virtual HRESULT Read(void* pv, ULONG cb, ULONG* pcbRead) = 0;
    virtual HRESULT Write(const void* pv, ULONG cb, ULONG* pcbWritten) = 0;

protected:
    ~ISequentialStream() = default;
};

struct IStream : ISequentialStream {
    virtual HRESULT Seek(LARGE_INTEGER dlibMove, DWORD dwOrigin, ULARGE_INTEGER* plibNewPosition) = 0;
    virtual HRESULT SetSize(ULARGE_INTEGER libNewSize) = 0;
    virtual HRESULT Stat(STATSTG* pstatstg, DWORD grfStatFlag) = 0;

protected:
    ~IStream() = default;
};

// The container's side of a control: ambient properties are asked of it as an IDispatch
// (QueryInterface for IID_IDispatch) with DISPATCH_PROPERTYGET.
struct IOleClientSite : IUnknown {
protected:
    ~IOleClientSite() = default;
};

// The control's side: the container tells it that an ambient property changed.
struct IOleControl : IUnknown {
    virtual HRESULT OnAmbientPropertyChange(DISPID dispID) = 0;

protected:
    ~IOleControl() = default;
};

extern const IID IID_IUnknown;
extern const IID IID_IDispatch;
extern const IID IID_IClassFactory;
extern const IID IID_ISequentialStream;
extern const IID IID_IStream;
extern const IID IID_IOleClientSite;
extern const IID IID_IOleControl;

// ---------------------------------------------------------------------------------------------
// Streams
#define STGM_READ 0x00000000L
#define STGM_WRITE 0x00000001L
#define STGM_READWRITE 0x00000002L
#define STGM_CREATE 0x00001000L

// A growable stream over memory, starting with a copy of the given bytes (none when data is null).
HRESULT CreateStreamOnMemory(const void* data, SIZE_T size, IStream** ppstm);
// A read-only stream over a file (grfMode STGM_READ); other modes give STG_E_INVALIDFUNCTION. A missing
// file gives STG_E_FILENOTFOUND. The file is read as it is asked for, never whole.
HRESULT SHCreateStreamOnFileA(LPCSTR pszFile, DWORD grfMode, IStream** ppstm);

namespace kaxcom {

// ---------------------------------------------------------------------------------------------
// The module's lock count: live objects, live factories' locks and LockServer calls. A module can be
// unloaded only while it is zero.
class ModuleLock {
public:
    void Lock() { count_.fetch_add(1); }
    void Unlock() { count_.fetch_sub(1); }
    LONG Count() const { return count_.load(); }

private:
    std::atomic<LONG> count_{0};
};

// Reference counting and QueryInterface for one object: derive from the interface(s) and answer
// the extra interfaces in Interface(); the object deletes itself at the last Release and holds the
// module's lock while it lives.
template <class Base>
class Object : public Base {
public:
    explicit Object(ModuleLock* module = nullptr) : module_(module)
    {
        if (module_)
            module_->Lock();
    }
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    HRESULT QueryInterface(REFIID riid, void** ppv) override
    {
        if (!ppv)
            return E_POINTER;
        *ppv = nullptr;
        IUnknown* found = IsEqualGUID(riid, IID_IUnknown) ? static_cast<IUnknown*>(this) : Interface(riid);
        if (!found)
            return E_NOINTERFACE;
        found->AddRef();
        *ppv = found;
        return S_OK;
    }
    ULONG AddRef() override { return static_cast<ULONG>(refs_.fetch_add(1) + 1); }
    ULONG Release() override
    {
        LONG left = refs_.fetch_sub(1) - 1;
        if (left == 0)
            delete this;
        return static_cast<ULONG>(left);
    }

protected:
    virtual ~Object()
    {
        if (module_)
            module_->Unlock();
    }
    // The interface asked for other than IUnknown, or null.
    virtual IUnknown* Interface(REFIID riid) = 0;

private:
    std::atomic<LONG> refs_{1};
    ModuleLock* module_;
};

// Makes one new object of a class, answering the interface asked for.
typedef HRESULT (*CreateFunction)(ModuleLock* module, REFIID riid, void** ppv);

// A class factory for one class: CreateInstance refuses aggregation; LockServer keeps the module.
HRESULT CreateClassFactory(ModuleLock* module, CreateFunction create, IClassFactory** out);

// One class the module serves.
struct ClassEntry {
    const CLSID* clsid;
    CreateFunction create;
};

// The body of DllGetClassObject: a new factory for the listed class, asked for the interface.
// A null out pointer gives E_POINTER; a class not listed gives CLASS_E_CLASSNOTAVAILABLE.
HRESULT GetClassObject(ModuleLock& module, const ClassEntry* classes, size_t count, REFCLSID rclsid,
                       REFIID riid, void** ppv);
// The body of DllCanUnloadNow: S_OK while the module holds no lock, else S_FALSE.
HRESULT CanUnloadNow(const ModuleLock& module);

// The boolean ambient property dispId from a control's site (through its IDispatch). False when
// the site has none or answers something else, and value is left alone.
bool GetAmbientBool(IUnknown* site, DISPID dispId, bool& value);

// Reads the whole rest of a stream, at most limit bytes; false when the stream fails or holds more.
bool ReadRest(IStream* stream, size_t limit, std::string& out);
// Writes all bytes; false when the stream takes fewer.
bool WriteAll(IStream* stream, const void* data, size_t size);

} // namespace kaxcom

#endif
