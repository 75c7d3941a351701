// The module's entry points and registration, run inside the test program: its class factories,
// its unload answer, and registration that fails at any write leaving the registry as it was.
#include "LulopaneApp.h"
#include "LulopaneIds.h"
#include "comFaults.h"
#include "kaxOle.h"
#include "kaxTestFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

// Every key and value below a key, one line each, in the registry's own order.
void dumpKey(HKEY root, const std::string& path, std::string& out)
{
    HKEY k;
    if (RegOpenKeyExA(root, path.c_str(), 0, KEY_READ, &k) != ERROR_SUCCESS)
        return;
    out += "[" + path + "]\n";
    for (DWORD i = 0;; ++i) {
        char name[512];
        DWORD len = sizeof name;
        BYTE data[1024];
        DWORD size = sizeof data, type = 0;
        if (RegEnumValueA(k, i, name, &len, nullptr, &type, data, &size) != ERROR_SUCCESS)
            break;
        out += std::string(name, len) + "=" + std::string(reinterpret_cast<char*>(data), size) + "\n";
    }
    std::vector<std::string> children;
    for (DWORD i = 0;; ++i) {
        char name[512];
        DWORD len = sizeof name;
        if (RegEnumKeyExA(k, i, name, &len, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
            break;
        children.emplace_back(name, len);
    }
    RegCloseKey(k);
    for (const std::string& c : children)
        dumpKey(root, path.empty() ? c : path + "\\" + c, out);
}

std::string classesRoot()
{
    std::string out;
    for (const char* top : {"CLSID", "TypeLib", "Interface", "LULOPANE.LulopaneCtrl.1", "Other"})
        dumpKey(HKEY_CLASSES_ROOT, top, out);
    return out;
}

class Module : public ::testing::Test {
protected:
    void SetUp() override
    {
        setenv("KAX_REGISTRY", kaxtest::TestPath("registry").c_str(), 1);
        // What was there before: a key of another program and an older ProgID of ours.
        HKEY k;
        ASSERT_EQ(RegCreateKeyExA(HKEY_CLASSES_ROOT, "Other\\Key", 0, nullptr, 0, KEY_WRITE, nullptr, &k, nullptr),
                  ERROR_SUCCESS);
        RegCloseKey(k);
        ASSERT_EQ(RegCreateKeyExA(HKEY_CLASSES_ROOT, "LULOPANE.LulopaneCtrl.1", 0, nullptr, 0, KEY_WRITE, nullptr, &k,
                                  nullptr),
                  ERROR_SUCCESS);
        const char old[] = "an older control";
        RegSetValueExA(k, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(old), sizeof old - 1);
        RegCloseKey(k);
    }
    void TearDown() override { kaxcom::FailRegistryWriteAfter(-1); }
};

TEST_F(Module, RegistrationFailingAtAnyWriteReturnsItsStepsCodeAndLeavesNothing)
{
    const std::string before = classesRoot();
    // The type library's keys come first, then the classes'; the last step loads the type library
    // from the module file, here the test program, which carries none. Every write in turn fails.
    std::vector<HRESULT> codes;
    for (int n = 0; n < 200; ++n) {
        kaxcom::FailRegistryWriteAfter(n);
        HRESULT hr = DllRegisterServer();
        kaxcom::FailRegistryWriteAfter(-1);
        ASSERT_EQ(classesRoot(), before) << "write " << n;
        if (codes.empty() || codes.back() != hr)
            codes.push_back(hr);
        if (hr == TYPE_E_CANTLOADLIBRARY)
            break;
    }
    EXPECT_EQ(codes, (std::vector<HRESULT>{SELFREG_E_TYPELIB, SELFREG_E_CLASS, TYPE_E_CANTLOADLIBRARY}));
    EXPECT_EQ(DllRegisterServer(), TYPE_E_CANTLOADLIBRARY);
    EXPECT_EQ(classesRoot(), before);
}

TEST_F(Module, ClassObjectsAreServedForTheTwoClassesOnly)
{
    const CLSID other = {0x5F3C8A10, 0x7B2D, 0x4E61, {0x9C, 0x84, 0x2A, 0x6D, 0x1E, 0x0B, 0x7F, 0x32}};
    struct Case {
        const CLSID* clsid;
        bool out;
        HRESULT expected;
    } const cases[] = {
        {&CLSID_Lulopane, true, S_OK},
        {&CLSID_LulopanePropPage, true, S_OK},
        {&other, true, CLASS_E_CLASSNOTAVAILABLE},
        {&LIBID_LULOPANELib, true, CLASS_E_CLASSNOTAVAILABLE},
        {&other, false, E_POINTER},
    };
    EXPECT_EQ(DllCanUnloadNow(), S_OK);
    for (const Case& c : cases) {
        IClassFactory* f = reinterpret_cast<IClassFactory*>(0x1);
        EXPECT_EQ(DllGetClassObject(*c.clsid, IID_IClassFactory, c.out ? reinterpret_cast<void**>(&f) : nullptr),
                  c.expected);
        if (!c.out)
            continue;
        if (c.expected != S_OK) {
            EXPECT_EQ(f, nullptr);
            continue;
        }
        // A live factory, a lock and a live object each keep the module.
        EXPECT_EQ(DllCanUnloadNow(), S_FALSE);
        IUnknown* object = nullptr;
        ASSERT_EQ(f->CreateInstance(nullptr, IID_IUnknown, reinterpret_cast<void**>(&object)), S_OK);
        IUnknown* outer = object;
        EXPECT_EQ(f->CreateInstance(outer, IID_IUnknown, reinterpret_cast<void**>(&object)), CLASS_E_NOAGGREGATION);
        object = outer;
        f->LockServer(TRUE);
        f->Release();
        EXPECT_EQ(DllCanUnloadNow(), S_FALSE);
        object->Release();
        EXPECT_EQ(DllCanUnloadNow(), S_FALSE);
        DllGetClassObject(*c.clsid, IID_IClassFactory, reinterpret_cast<void**>(&f));
        f->LockServer(FALSE);
        f->Release();
        EXPECT_EQ(DllCanUnloadNow(), S_OK);
    }
}

TEST(PropertyPage, HasItsCaptionAndNoTemplate)
{
    IClassFactory* f = nullptr;
    ASSERT_EQ(DllGetClassObject(CLSID_LulopanePropPage, IID_IClassFactory, reinterpret_cast<void**>(&f)), S_OK);
    IPropertyPage* page = nullptr;
    ASSERT_EQ(f->CreateInstance(nullptr, IID_IPropertyPage, reinterpret_cast<void**>(&page)), S_OK);
    f->Release();
    PROPPAGEINFO info{};
    ASSERT_EQ(page->GetPageInfo(&info), S_OK);
    EXPECT_EQ(info.title, "環境設定");
    EXPECT_EQ(info.size.cx, 0);
    page->Release();
}

} // namespace
