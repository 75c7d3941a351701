/*
 * Supplies the plumbing that a control, its factory and its container share: interface identifiers
 * and their text form, counted strings and variants, class objects, and whole-stream reads and
 * writes. A request for a class goes through GetClassObject, which finds the class in a table,
 * wraps its create function in a Factory and hands that out; CreateInstance later calls the
 * function. BSTR and VARIANT follow one ownership rule: whoever holds the value frees it, with
 * SysFreeString or VariantClear. Failures come back as return values.
 */
#include "kaxCom.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

// Also stands for "no interface": COleControl stores it when a control names none, and
// InternalQueryInterface then refuses to match on it.
const GUID GUID_NULL = {0, 0, 0, {0, 0, 0, 0, 0, 0, 0, 0}};
// The interface identifiers containers and servers agree on.
const IID IID_IUnknown = {0x00000000, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
const IID IID_IDispatch = {0x00020400, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
const IID IID_IClassFactory = {0x00000001, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
const IID IID_ISequentialStream = {0x0C733A30, 0x2A1C, 0x11CE, {0xAD, 0xE5, 0x00, 0xAA, 0x00, 0x44, 0x77, 0x3D}};
const IID IID_IStream = {0x0000000C, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
const IID IID_IOleClientSite = {0x00000118, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
const IID IID_IOleControl = {0xB196B288, 0xBAB4, 0x101A, {0xB6, 0x9C, 0x00, 0xAA, 0x00, 0x34, 0x1D, 0x07}};

namespace kaxcom {

std::string GuidToString(REFGUID g)
{
    // The text is 32 digits, 4 hyphens and 2 braces, 38 characters, so 40 bytes leave room for the
    // ending zero.
    char buf[40];
    std::snprintf(buf, sizeof buf, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}", g.Data1, g.Data2,
                  g.Data3, g.Data4[0], g.Data4[1], g.Data4[2], g.Data4[3], g.Data4[4], g.Data4[5], g.Data4[6],
                  g.Data4[7]);
    return buf;
}

int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

namespace {
bool hexRun(const std::string& s, size_t pos, size_t digits, uint64_t& out)
{
    out = 0;
    for (size_t i = 0; i < digits; ++i) {
        int v = HexDigit(s[pos + i]);
        if (v < 0)
            return false;
        // Each digit shifts the earlier ones up by four bits: "1F" gives 1, then 1 * 16 + 15 = 31.
        // The longest run used here is 12 digits, 48 bits, which fits.
        out = out * 16 + static_cast<uint64_t>(v);
    }
    return true;
}
} // namespace

bool GuidFromString(const std::string& s, GUID& out)
{
    // Length and punctuation are checked first, so the fixed offsets below stay inside the string.
    // Only the braced 38-character form that GuidToString writes is accepted, in either letter
    // case.
    if (s.size() != 38 || s[0] != '{' || s[37] != '}' || s[9] != '-' || s[14] != '-' || s[19] != '-' || s[24] != '-')
        return false;
    uint64_t d1, d2, d3, d4a, d4b;
    if (!hexRun(s, 1, 8, d1) || !hexRun(s, 10, 4, d2) || !hexRun(s, 15, 4, d3) || !hexRun(s, 20, 4, d4a) ||
        !hexRun(s, 25, 12, d4b))
        return false;
    GUID g;
    g.Data1 = static_cast<uint32_t>(d1);
    g.Data2 = static_cast<uint16_t>(d2);
    g.Data3 = static_cast<uint16_t>(d3);
    // The last two groups are split into bytes from the high end. For a text ending in
    // "C000-000000000046", d4a is 0xC000 and gives C0 and 00, and the final byte of d4b, with
    // shift 0, is 0x46.
    g.Data4[0] = static_cast<uint8_t>(d4a >> 8);
    g.Data4[1] = static_cast<uint8_t>(d4a);
    for (int i = 0; i < 6; ++i)
        g.Data4[2 + i] = static_cast<uint8_t>(d4b >> (8 * (5 - i)));
    // Assigned only after every group has parsed, so a failed call leaves out as it was.
    out = g;
    return true;
}

} // namespace kaxcom

// A BSTR points just past its byte count and ends with a zero byte that the count leaves out.
BSTR SysAllocStringLen(const OLECHAR* text, UINT length)
{
    // Keeps the whole block, with its count and ending zero, under 2 GiB.
    if (length > 0x7FFFFFF0u)
        return nullptr;
    // For "ab" this is 4 + 2 + 1 = 7 bytes, and the returned pointer is at offset 4.
    auto* block = static_cast<char*>(std::malloc(sizeof(uint32_t) + length + 1));
    if (!block)
        return nullptr;
    uint32_t n = length;
    std::memcpy(block, &n, sizeof n);
    BSTR s = block + sizeof n;
    if (text)
        std::memcpy(s, text, length);
    else
        std::memset(s, 0, length);
    s[length] = 0;
    return s;
}

BSTR SysAllocString(const OLECHAR* text)
{
    if (!text)
        return nullptr;
    return SysAllocStringLen(text, static_cast<UINT>(std::strlen(text)));
}

void SysFreeString(BSTR text)
{
    // The allocation began at the count, so that address, not the text's, goes back to free.
    if (text)
        std::free(text - sizeof(uint32_t));
}

UINT SysStringLen(BSTR text)
{
    if (!text)
        return 0;
    uint32_t n;
    // The stored count is the length, so zero bytes inside the text are included.
    std::memcpy(&n, text - sizeof n, sizeof n);
    return n;
}

void VariantInit(VARIANT* v)
{
    v->vt = VT_EMPTY;
    v->punkVal = nullptr;
}

HRESULT VariantClear(VARIANT* v)
{
    if (!v)
        return E_INVALIDARG;
    if (v->vt == VT_BSTR)
        SysFreeString(v->bstrVal);
    else if ((v->vt == VT_UNKNOWN || v->vt == VT_DISPATCH) && v->punkVal)
        v->punkVal->Release();
    // Resetting to empty makes a second clear harmless: nothing is freed or released twice.
    VariantInit(v);
    return S_OK;
}

namespace kaxcom {

namespace {

class Factory final : public Object<IClassFactory> {
public:
    Factory(ModuleLock* module, CreateFunction create) : Object(module), module_(module), create_(create) {}

    HRESULT CreateInstance(IUnknown* outer, REFIID riid, void** ppv) override
    {
        if (!ppv)
            return E_POINTER;
        *ppv = nullptr;
        // The create function takes no outer object, so aggregation is refused before anything is
        // created.
        if (outer)
            return CLASS_E_NOAGGREGATION;
        return create_(module_, riid, ppv);
    }
    HRESULT LockServer(BOOL lock) override
    {
        // Server locks go into the same module count that CanUnloadNow tests.
        if (!module_)
            return S_OK;
        if (lock)
            module_->Lock();
        else
            module_->Unlock();
        return S_OK;
    }

protected:
    IUnknown* Interface(REFIID riid) override
    {
        return IsEqualGUID(riid, IID_IClassFactory) ? static_cast<IClassFactory*>(this) : nullptr;
    }

private:
    ModuleLock* module_;
    CreateFunction create_;
};

} // namespace

HRESULT CreateClassFactory(ModuleLock* module, CreateFunction create, IClassFactory** out)
{
    if (!out)
        return E_POINTER;
    *out = nullptr;
    if (!create)
        return E_INVALIDARG;
    auto* f = new (std::nothrow) Factory(module, create);
    if (!f)
        return E_OUTOFMEMORY;
    *out = f;
    return S_OK;
}

HRESULT GetClassObject(ModuleLock& module, const ClassEntry* classes, size_t count, REFCLSID rclsid, REFIID riid,
                       void** ppv)
{
    if (!ppv)
        return E_POINTER;
    *ppv = nullptr;
    for (size_t i = 0; i < count; ++i) {
        if (!IsEqualGUID(*classes[i].clsid, rclsid))
            continue;
        IClassFactory* f = nullptr;
        HRESULT hr = CreateClassFactory(&module, classes[i].create, &f);
        if (FAILED(hr))
            return hr;
        // The caller's reference comes from QueryInterface; the one from creation is dropped
        // either way, so a factory lacking riid does not linger.
        hr = f->QueryInterface(riid, ppv);
        f->Release();
        return hr;
    }
    return CLASS_E_CLASSNOTAVAILABLE;
}

HRESULT CanUnloadNow(const ModuleLock& module) { return module.Count() == 0 ? S_OK : S_FALSE; }

bool GetAmbientBool(IUnknown* site, DISPID dispId, bool& value)
{
    // A false return leaves value untouched, so callers set their default in it beforehand.
    if (!site)
        return false;
    IDispatch* ambients = nullptr;
    if (FAILED(site->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&ambients))) || !ambients)
        return false;
    VARIANT result;
    VariantInit(&result);
    DISPPARAMS none = {nullptr, nullptr, 0, 0};
    HRESULT hr = ambients->Invoke(dispId, GUID_NULL, 0, DISPATCH_PROPERTYGET, &none, &result, nullptr, nullptr);
    ambients->Release();
    bool ok = SUCCEEDED(hr) && result.vt == VT_BOOL;
    if (ok)
        value = result.boolVal != VARIANT_FALSE;
    // Runs also when the answer had another type, to free a string or interface it may carry.
    VariantClear(&result);
    return ok;
}

bool ReadRest(IStream* stream, size_t limit, std::string& out)
{
    out.clear();
    if (!stream)
        return false;
    char buf[65536];
    for (;;) {
        ULONG got = 0;
        HRESULT hr = stream->Read(buf, sizeof buf, &got);
        if (FAILED(hr) || got > sizeof buf)
            return false;
        if (got == 0)
            return true;
        // out.size() never exceeds limit, so the subtraction cannot wrap. With a limit of 100000,
        // a first read of 65536 leaves room for 34464 more bytes.
        if (got > limit - out.size())
            return false;
        try {
            out.append(buf, got);
        } catch (const std::bad_alloc&) {
            out = std::string();
            return false;
        }
    }
}

bool WriteAll(IStream* stream, const void* data, size_t size)
{
    const char* p = static_cast<const char*>(data);
    while (size > 0) {
        // Splits large data so that each count fits ULONG: 0x50000000 bytes go out as 0x40000000,
        // then 0x10000000. A short write counts as failure.
        ULONG chunk = size > 0x40000000u ? 0x40000000u : static_cast<ULONG>(size);
        ULONG put = 0;
        if (FAILED(stream->Write(p, chunk, &put)) || put != chunk)
            return false;
        p += chunk;
        size -= chunk;
    }
    return true;
}

} // namespace kaxcom
