// Registration of a control class, its property page and its type library.
#include "comFaults.h"
#include "kaxComRegister.h"
#include "kaxTestFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>

namespace {

// The five identifiers differ in one digit only, so a key written under the wrong one shows up in
// the checks below.
const CLSID kCtrl = {0x3C2A9E10, 0x5B7D, 0x4E21, {0x8F, 0x01, 0xA1, 0xB2, 0xC3, 0xD4, 0xE5, 0xF6}};
const CLSID kPage = {0x3C2A9E11, 0x5B7D, 0x4E21, {0x8F, 0x01, 0xA1, 0xB2, 0xC3, 0xD4, 0xE5, 0xF6}};
const GUID kLib = {0x3C2A9E12, 0x5B7D, 0x4E21, {0x8F, 0x01, 0xA1, 0xB2, 0xC3, 0xD4, 0xE5, 0xF6}};
const IID kDisp = {0x3C2A9E13, 0x5B7D, 0x4E21, {0x8F, 0x01, 0xA1, 0xB2, 0xC3, 0xD4, 0xE5, 0xF6}};
const IID kEvents = {0x3C2A9E14, 0x5B7D, 0x4E21, {0x8F, 0x01, 0xA1, 0xB2, 0xC3, 0xD4, 0xE5, 0xF6}};
const char kModule[] = "/opt/sample/Sample.so";

const kaxcom::TypeLibrary kTypeLib{
    kLib, 1, 0, "SAMPLELib", "Sample.hlp", "Sample control module",
    {{kDisp, "_DSample", "", {{"PrpDefScene", 1, VT_BSTR}}}, {kEvents, "_DSampleEvents", "", {}}},
    {kCtrl, "Sample", "Sample Control", kDisp, kEvents}};

// The status bits 0x20191 are registered as decimal text, 131072 + 401 = 131473, which the test
// looks for under MiscStatus.
const kaxcom::ControlClass kControl{kCtrl, "SAMPLE.SampleCtrl.1", "Sample Control", 1, 3, 0x20191, kLib, 1, 0};

// Every key below HKEY_CLASSES_ROOT with its values, as "path|name" -> data.
void dumpKey(HKEY root, const std::string& path, std::map<std::string, std::string>& out)
{
    HKEY k;
    // An empty path stands for the root itself, which is opened with a null subkey name.
    if (RegOpenKeyExA(root, path.empty() ? nullptr : path.c_str(), 0, KEY_READ, &k) != ERROR_SUCCESS)
        return;
    // Indexing the map creates the entry, so a key without values still appears, and an empty key
    // left behind makes two dumps differ.
    out[path + "|"]; // the key itself
    char name[512];
    BYTE data[1024];
    for (DWORD i = 0;; ++i) {
        // The lengths go in as buffer sizes and come back as the lengths used, so they must be set
        // anew for each value.
        DWORD nlen = sizeof name, dlen = sizeof data, type = 0;
        if (RegEnumValueA(k, i, name, &nlen, nullptr, &type, data, &dlen) != ERROR_SUCCESS)
            break;
        out[path + "|" + name] = std::string(reinterpret_cast<char*>(data), dlen);
    }
    // The names are gathered first and the key is closed before going down, so no handle stays
    // open across the recursion.
    std::vector<std::string> children;
    for (DWORD i = 0;; ++i) {
        DWORD nlen = sizeof name;
        if (RegEnumKeyExA(k, i, name, &nlen, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
            break;
        children.emplace_back(name, nlen);
    }
    RegCloseKey(k);
    for (const std::string& c : children)
        dumpKey(root, path.empty() ? c : path + "\\" + c, out);
}

std::map<std::string, std::string> dump()
{
    std::map<std::string, std::string> out;
    dumpKey(HKEY_CLASSES_ROOT, "", out);
    return out;
}

// A null name reads the key's default value. The two marker texts keep a missing key apart from a
// key that is there without the value.
std::string value(const std::string& path, const char* name = nullptr)
{
    HKEY k;
    if (RegOpenKeyExA(HKEY_CLASSES_ROOT, path.c_str(), 0, KEY_READ, &k) != ERROR_SUCCESS)
        return "<no key>";
    char data[1024];
    DWORD size = sizeof data;
    LONG r = RegQueryValueExA(k, name, nullptr, nullptr, reinterpret_cast<BYTE*>(data), &size);
    RegCloseKey(k);
    if (r != ERROR_SUCCESS)
        return "<no value>";
    // The size counts the closing zero, which is dropped: "Other" is stored as 6 bytes and comes
    // back as 5 characters. A size of 0 must not be reduced, as it would wrap.
    return std::string(data, size ? size - 1 : 0);
}

// The three parts share one transaction. An early return destroys it without Commit, which takes
// back the writes made so far, so a failure in the last part also undoes the first two.
bool registerAll()
{
    kaxcom::RegistryTransaction tx;
    if (!kaxcom::RegisterTypeLib(tx, kTypeLib, kModule, kaxcom::ModuleFolder(kModule)) ||
        !kaxcom::RegisterControlClass(tx, kModule, kControl) ||
        !kaxcom::RegisterPropertyPageClass(tx, kModule, kPage, "Sample Property Page"))
        return false;
    tx.Commit();
    return true;
}

// The same all-or-nothing rule as in registerAll. The page was registered without a ProgID, so an
// empty one is passed for it.
bool unregisterAll()
{
    kaxcom::RegistryTransaction tx;
    if (!kaxcom::UnregisterTypeLib(tx, kTypeLib) || !kaxcom::UnregisterClass(tx, kCtrl, kControl.progId) ||
        !kaxcom::UnregisterClass(tx, kPage, ""))
        return false;
    tx.Commit();
    return true;
}

class Registration : public testing::Test {
protected:
    void SetUp() override
    {
        std::filesystem::create_directories(kaxtest::TestFolder());
        // Set before the first registry call below, so that the tests work on a registry in their
        // own folder.
        setenv("KAX_REGISTRY", (kaxtest::TestFolder() / "registry").c_str(), 1);
        // Something of the user's own that registration must leave alone.
        kaxcom::RegistryTransaction tx;
        // The folders every system's class registry has; they stay when a module leaves.
        for (const char* key : {"CLSID", "Interface", "TypeLib"})
            ASSERT_TRUE(tx.CreateKey(HKEY_CLASSES_ROOT, key));
        // These entries belong to no class of the test. They are part of each dump, so a removal
        // that went too far would be noticed.
        ASSERT_TRUE(tx.SetString(HKEY_CLASSES_ROOT, ".kac", nullptr, "Stellarix.Scene"));
        ASSERT_TRUE(tx.SetString(HKEY_CLASSES_ROOT, "CLSID\\{00000000-0000-0000-0000-000000000001}", nullptr, "Other"));
        tx.Commit();
    }
    // The failure setting outlives a test, so it is switched off here for the next one.
    void TearDown() override { kaxcom::FailRegistryWriteAfter(-1); }
};

TEST_F(Registration, RegisterWritesTheKeysAndUnregisterRemovesThem)
{
    // Taken after SetUp, so it holds the user's entries and the shared folders, which must all be
    // there again at the end.
    auto before = dump();
    ASSERT_TRUE(registerAll());
    const std::string ctrl = "CLSID\\" + kaxcom::GuidToString(kCtrl);
    EXPECT_EQ(value(ctrl), "Sample Control");
    EXPECT_EQ(value(ctrl + "\\InprocServer32"), kModule);
    EXPECT_EQ(value(ctrl + "\\InprocServer32", "ThreadingModel"), "Apartment");
    EXPECT_EQ(value(ctrl + "\\ProgID"), "SAMPLE.SampleCtrl.1");
    EXPECT_EQ(value(ctrl + "\\MiscStatus\\1"), "131473");
    EXPECT_EQ(value(ctrl + "\\TypeLib"), kaxcom::GuidToString(kLib));
    EXPECT_EQ(value(ctrl + "\\Insertable"), "<no value>"); // present, without value
    EXPECT_EQ(value("SAMPLE.SampleCtrl.1\\CLSID"), kaxcom::GuidToString(kCtrl));
    EXPECT_EQ(value("CLSID\\" + kaxcom::GuidToString(kPage)), "Sample Property Page");
    const std::string lib = "TypeLib\\" + kaxcom::GuidToString(kLib) + "\\1.0";
    EXPECT_EQ(value(lib + "\\0\\linux64"), kModule);
    // The folder is derived from the module path and keeps its last separator.
    EXPECT_EQ(value(lib + "\\HELPDIR"), "/opt/sample/");
    EXPECT_EQ(value("Interface\\" + kaxcom::GuidToString(kDisp)), "_DSample");

    // Registering again changes nothing.
    auto registered = dump();
    ASSERT_TRUE(registerAll());
    EXPECT_EQ(dump(), registered);

    ASSERT_TRUE(unregisterAll());
    EXPECT_EQ(dump(), before);
    ASSERT_TRUE(unregisterAll()); // nothing left to remove is no failure
}

TEST_F(Registration, AFailingWriteLeavesTheRegistryAsItWas)
{
    // A ProgID key the user had before with another value: a failed registration puts it back.
    {
        // The inner block ends this transaction before the first dump. Since the key exists
        // already, undoing a registration must restore its old value, and deleting the key would
        // be wrong.
        kaxcom::RegistryTransaction tx;
        ASSERT_TRUE(tx.SetString(HKEY_CLASSES_ROOT, "SAMPLE.SampleCtrl.1", nullptr, "older"));
        tx.Commit();
    }
    auto before = dump();
    // Failing at the first writes and then at every third one keeps the run short.
    int writes = 0;
    // The step is worked out after each round, so the failure points are 0, 1, 2, 3, 6, 9 and so
    // on. The loop ends when the number of writes let through is enough for the whole
    // registration.
    for (;; writes += writes < 3 ? 1 : 3) {
        kaxcom::FailRegistryWriteAfter(writes);
        bool ok = registerAll();
        // Switched off before the result is looked at, so that neither the dump nor a failed check
        // runs with the failure still set.
        kaxcom::FailRegistryWriteAfter(-1);
        if (ok)
            break;
        ASSERT_EQ(dump(), before) << "failed at write " << writes;
    }
    // Makes sure that the loop met many failure points; a failure setting without effect would let
    // the first round succeed and prove nothing.
    EXPECT_GT(writes, 20);
    auto registered = dump();

    // The same walk for removal. Here the state to return to is the registered one, so keys
    // already deleted must come back with their values.
    for (int n = 0;; n += n < 3 ? 1 : 3) {
        kaxcom::FailRegistryWriteAfter(n);
        bool ok = unregisterAll();
        kaxcom::FailRegistryWriteAfter(-1);
        if (ok)
            break;
        ASSERT_EQ(dump(), registered) << "unregistering failed at write " << n;
    }
}

TEST(ModuleFolder, EndsAtTheLastSeparator)
{
    // A slash, a backslash and a drive colon each end the folder, and the separator is kept so
    // that a file name can be added directly. A bare file name has no folder and gives an empty
    // string.
    EXPECT_EQ(kaxcom::ModuleFolder("/opt/x/Lulopane.so"), "/opt/x/");
    EXPECT_EQ(kaxcom::ModuleFolder("C:\\x\\y.ocx"), "C:\\x\\");
    EXPECT_EQ(kaxcom::ModuleFolder("C:y.ocx"), "C:");
    EXPECT_EQ(kaxcom::ModuleFolder("y.ocx"), "");
}

} // namespace
