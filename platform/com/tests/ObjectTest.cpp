// Identifiers, reference counting, QueryInterface, class factories, strings, ambients, type data.
#include "kaxComRegister.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// The two identifiers differ in one digit of the first field, so a comparison that skipped that
// field would take one for the other.
const CLSID kSampleClsid = {0x6B1D3A40, 0x1F2E, 0x4C3B, {0x9A, 0x10, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77}};
const IID kSampleDispIid = {0x6B1D3A41, 0x1F2E, 0x4C3B, {0x9A, 0x10, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77}};

TEST(Guid, StringFormRoundTripsAndRejectsDamagedForms)
{
    // Text is written in upper case but read in either case, which is why the next input is in
    // lower case.
    EXPECT_EQ(kaxcom::GuidToString(kSampleClsid), "{6B1D3A40-1F2E-4C3B-9A10-223344556677}");
    GUID back = GUID_NULL;
    ASSERT_TRUE(kaxcom::GuidFromString("{6b1d3a40-1f2e-4c3b-9a10-223344556677}", back));
    EXPECT_EQ(back, kSampleClsid);
    EXPECT_NE(back, kSampleDispIid);

    // In order: empty, without braces, one digit short, one digit too many, a plus for a hyphen,
    // and a G among the hex digits.
    for (const char* bad : {"", "6B1D3A40-1F2E-4C3B-9A10-223344556677", "{6B1D3A40-1F2E-4C3B-9A10-22334455667}",
                            "{6B1D3A40-1F2E-4C3B-9A10-2233445566770}", "{6B1D3A40+1F2E-4C3B-9A10-223344556677}",
                            "{6B1D3A4G-1F2E-4C3B-9A10-223344556677}"}) {
        // Starts from a known value, so the check below shows that a refused text leaves the
        // output as it was.
        GUID g = kSampleDispIid;
        EXPECT_FALSE(kaxcom::GuidFromString(bad, g)) << bad;
        EXPECT_EQ(g, kSampleDispIid) << bad;
    }
}

// A dispatch object that tells when it is gone.
class Sample final : public kaxcom::Object<IDispatch> {
public:
    // Both pointers may be null: the factory's samples report to no flag, and the ambient test's
    // site belongs to no module.
    Sample(kaxcom::ModuleLock* module, bool* gone) : Object(module), gone_(gone) {}

    HRESULT GetTypeInfoCount(UINT* n) override
    {
        *n = 0;
        return S_OK;
    }
    HRESULT GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    // Answers a single question, a property get of the user mode. Clearing userModeKnown makes the
    // object act as a site that lacks the property, with the same error as for any other id.
    HRESULT Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS*, VARIANT* result, EXCEPINFO*, UINT*) override
    {
        if (id != DISPID_AMBIENT_USERMODE || !(flags & DISPATCH_PROPERTYGET) || !userModeKnown)
            return DISP_E_MEMBERNOTFOUND;
        result->vt = VT_BOOL;
        result->boolVal = userMode ? VARIANT_TRUE : VARIANT_FALSE;
        return S_OK;
    }

    bool userModeKnown = true;
    bool userMode = false;

protected:
    // The flag lives outside the object, so a test can still read it after the last Release has
    // destroyed the sample.
    ~Sample() override
    {
        if (gone_)
            *gone_ = true;
    }
    // IUnknown is not listed, yet the tests get it from a sample, so the base class must answer it
    // before or after asking here. Null leads to E_NOINTERFACE.
    IUnknown* Interface(REFIID riid) override
    {
        return IsEqualGUID(riid, IID_IDispatch) || IsEqualGUID(riid, kSampleDispIid) ? static_cast<IDispatch*>(this)
                                                                                      : nullptr;
    }

private:
    bool* gone_;
};

// The creator named in the class table. The new object holds one reference and a successful
// QueryInterface adds the caller's, so the Release leaves exactly that one. When the interface is
// refused, the same Release destroys the object and nothing leaks.
HRESULT CreateSample(kaxcom::ModuleLock* module, REFIID riid, void** ppv)
{
    auto* s = new Sample(module, nullptr);
    HRESULT hr = s->QueryInterface(riid, ppv);
    s->Release();
    return hr;
}

TEST(Object, CountsReferencesAndAnswersQueryInterfaceByTheRules)
{
    kaxcom::ModuleLock module;
    bool gone = false;
    auto* s = new Sample(&module, &gone);
    // An object counts in its module from construction on, before any interface is handed out.
    EXPECT_EQ(module.Count(), 1);
    EXPECT_EQ(kaxcom::CanUnloadNow(module), S_FALSE);

    IUnknown* unk = nullptr;
    ASSERT_EQ(s->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&unk)), S_OK);
    IDispatch* disp = nullptr;
    ASSERT_EQ(unk->QueryInterface(kSampleDispIid, reinterpret_cast<void**>(&disp)), S_OK);
    // One identity: IUnknown asked through any interface is the same pointer.
    IUnknown* unk2 = nullptr;
    ASSERT_EQ(disp->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&unk2)), S_OK);
    EXPECT_EQ(unk, unk2);

    // Preset to a non-null value, so the check shows that a refused query clears the pointer.
    void* none = reinterpret_cast<void*>(1);
    EXPECT_EQ(s->QueryInterface(IID_IClassFactory, &none), E_NOINTERFACE);
    EXPECT_EQ(none, nullptr);
    EXPECT_EQ(s->QueryInterface(IID_IDispatch, nullptr), E_POINTER);

    // One reference from new and three from the queries make 4, so AddRef gives 5 and Release goes
    // back to 4. The three releases that follow leave 1, which is why the object must still be
    // there.
    EXPECT_EQ(s->AddRef(), 5u);
    EXPECT_EQ(s->Release(), 4u);
    unk2->Release();
    disp->Release();
    unk->Release();
    EXPECT_FALSE(gone);
    EXPECT_EQ(s->Release(), 0u);
    EXPECT_TRUE(gone);
    EXPECT_EQ(module.Count(), 0);
    EXPECT_EQ(kaxcom::CanUnloadNow(module), S_OK);
}

TEST(ClassFactory, ServesOnlyItsClassAndKeepsTheModuleWhileLocked)
{
    kaxcom::ModuleLock module;
    const kaxcom::ClassEntry classes[] = {{&kSampleClsid, CreateSample}};

    void* out = reinterpret_cast<void*>(1);
    // The interface identifier serves as a class that the table does not hold. The output pointer
    // must be cleared here as well.
    EXPECT_EQ(kaxcom::GetClassObject(module, classes, 1, kSampleDispIid, IID_IClassFactory, &out),
              CLASS_E_CLASSNOTAVAILABLE);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(kaxcom::GetClassObject(module, classes, 1, kSampleDispIid, IID_IClassFactory, nullptr), E_POINTER);
    // The class is known this time, but its factory does not offer IDispatch.
    EXPECT_EQ(kaxcom::GetClassObject(module, classes, 1, kSampleClsid, IID_IDispatch, &out), E_NOINTERFACE);

    IClassFactory* f = nullptr;
    ASSERT_EQ(kaxcom::GetClassObject(module, classes, 1, kSampleClsid, IID_IClassFactory, reinterpret_cast<void**>(&f)),
              S_OK);
    IDispatch* obj = nullptr;
    // Any non-null outer object asks for aggregation, so the factory's own pointer will do for the
    // refusal.
    EXPECT_EQ(f->CreateInstance(reinterpret_cast<IUnknown*>(f), IID_IDispatch, reinterpret_cast<void**>(&obj)),
              CLASS_E_NOAGGREGATION);
    EXPECT_EQ(obj, nullptr);
    // The outer object is null here, so the call gets as far as CreateSample, whose QueryInterface
    // turns the interface down.
    EXPECT_EQ(f->CreateInstance(nullptr, IID_IClassFactory, reinterpret_cast<void**>(&obj)), E_NOINTERFACE);
    ASSERT_EQ(f->CreateInstance(nullptr, IID_IDispatch, reinterpret_cast<void**>(&obj)), S_OK);

    // With the factory and the object both released below, this lock is all that can keep the
    // module in use.
    EXPECT_EQ(f->LockServer(TRUE), S_OK);
    f->Release();
    obj->Release();
    EXPECT_EQ(kaxcom::CanUnloadNow(module), S_FALSE); // the server lock still holds
    ASSERT_EQ(kaxcom::GetClassObject(module, classes, 1, kSampleClsid, IID_IClassFactory, reinterpret_cast<void**>(&f)),
              S_OK);
    // The lock is counted in the module and not in one factory, so a second factory can undo what
    // the first one did.
    f->LockServer(FALSE);
    f->Release();
    EXPECT_EQ(kaxcom::CanUnloadNow(module), S_OK);
}

TEST(Bstr, KeepsLengthAndBytesIncludingZeros)
{
    // The length is given by the caller, so the zero in the middle is kept; counting up to the
    // first zero would give 1. The comparison covers 4 bytes to include the zero that closes the
    // string.
    BSTR s = SysAllocStringLen("a\0b", 3);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(SysStringLen(s), 3u);
    EXPECT_EQ(std::memcmp(s, "a\0b\0", 4), 0);
    SysFreeString(s);
    EXPECT_EQ(SysStringLen(nullptr), 0u);
    EXPECT_EQ(SysAllocString(nullptr), nullptr);

    // The variant owns the string once it is stored there, so VariantClear frees it and no
    // SysFreeString may follow.
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_BSTR;
    v.bstrVal = SysAllocString("scene.kac");
    EXPECT_EQ(VariantClear(&v), S_OK);
    EXPECT_EQ(v.vt, VT_EMPTY);
}

TEST(Ambient, UserModeIsAskedOfTheSiteDispatch)
{
    bool gone = false;
    auto* site = new Sample(nullptr, &gone);
    // Starts as the opposite of the site's answer, so a call that reported success without writing
    // would be caught.
    bool userMode = true;
    EXPECT_TRUE(kaxcom::GetAmbientBool(site, DISPID_AMBIENT_USERMODE, userMode));
    EXPECT_FALSE(userMode);
    site->userMode = true;
    EXPECT_TRUE(kaxcom::GetAmbientBool(site, DISPID_AMBIENT_USERMODE, userMode));
    EXPECT_TRUE(userMode);
    // A site that does not know the property leaves the value alone.
    site->userModeKnown = false;
    userMode = false;
    EXPECT_FALSE(kaxcom::GetAmbientBool(site, DISPID_AMBIENT_USERMODE, userMode));
    EXPECT_FALSE(userMode);
    EXPECT_FALSE(kaxcom::GetAmbientBool(nullptr, DISPID_AMBIENT_USERMODE, userMode));
    site->Release();
    EXPECT_TRUE(gone); // the ambient query released what it took
}

TEST(TypeLibrary, AnswersDispatchIdsByName)
{
    kaxcom::TypeLibrary lib{kSampleClsid, 1, 0, "SampleLib", "", "", {{kSampleDispIid, "_DSample", "", {{"PrpDefScene", 1, VT_BSTR}}}},
                            {kSampleClsid, "Sample", "", kSampleDispIid, GUID_NULL}};
    // The lookup ignores case but wants the whole name, so a name one letter short is unknown. The
    // last case asks with the class identifier, which names no interface of the library.
    struct Case {
        const IID* iid;
        const char* name;
        HRESULT hr;
        DISPID id;
    } cases[] = {
        {&kSampleDispIid, "PrpDefScene", S_OK, 1},
        {&kSampleDispIid, "prpdefscene", S_OK, 1},
        {&kSampleDispIid, "PrpDefScen", DISP_E_UNKNOWNNAME, DISPID_UNKNOWN},
        {&kSampleClsid, "PrpDefScene", DISP_E_UNKNOWNNAME, DISPID_UNKNOWN},
    };
    for (const Case& c : cases) {
        // Neither an id of the library nor DISPID_UNKNOWN, so a lookup that left the output alone
        // would show, also when it fails.
        DISPID id = 42;
        EXPECT_EQ(lib.GetIDOfName(*c.iid, c.name, &id), c.hr) << c.name;
        EXPECT_EQ(id, c.id) << c.name;
    }
}

} // namespace
