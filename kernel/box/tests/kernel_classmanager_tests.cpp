// The class catalogue over the test BoxLib folder, plug-in libraries and the box-name map.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "kaxClassManager.h"
#include "kaxDLL.h"
#include "kernel_test_support.h"

using namespace kt;

namespace {

// Adjacent string literals are joined here, so KERNEL_TEST_INSTALL has to expand to a literal and
// not to a variable.
StrPtr const kBoxLib(KERNEL_TEST_INSTALL "/BoxLib");

// Copies a manager's class names into std::string objects, in the order GetClassNames gives them,
// so that a test can compare the whole list at once and get a readable failure text.
struct Names {
    std::vector<std::string> list;
    explicit Names(kaxClassManager const &m)
    {
        auto names = m.GetClassNames();
        for (unsigned i = 0; i < names->GetLength(); ++i)
            list.emplace_back((*names)[i].data());
    }
};

// The test install folder's BoxLib also holds a file of another kind ("readme.txt"), which the
// catalogue passes over.
class ClassManager : public ::testing::Test {
protected:
    // Passed to CreateInstance as the kernel of the new boxes. Being a fixture member, it outlives
    // the managers and boxes that a test body makes.
    TestKernel kernel;
};

} // namespace

TEST_F(ClassManager, CataloguesNamedLibrariesRecursively)
{
    kaxClassManager manager;
    EXPECT_FALSE(manager.IsInitialized());
    // The name is a valid one that works later in this file, so the null result comes from the
    // missing Initialize alone.
    EXPECT_EQ(manager.CreateInstance(StrPtr("TestSphereBox"), &kernel), nullptr); // not initialised
    ASSERT_TRUE(manager.Initialize(kBoxLib));
    EXPECT_TRUE(manager.IsInitialized());
    // The vector comparison heeds order, so this fixes the alphabetical listing as well as the set
    // of names. TestCubeBox sits in a sub-folder and still appears between the others, which shows
    // that the class list is flat.
    std::vector<std::string> const expected = {"SimpleBox", "TestCubeBox", "TestNoFactoryBox", "TestSphereBox"};
    EXPECT_EQ(Names(manager).list, expected);
    EXPECT_EQ(manager.GetClassCount(), 4u);
    // Find returns the address of the stored value, not the value. The dereference needs SimpleBox
    // to be in the catalogue, and the null behind it means that the class is listed without a
    // library.
    EXPECT_EQ(*manager.RefClassCatalogue().Find(NCRegularStrPtr("SimpleBox")), nullptr);

    // The category tree: the sub-folder holds its own record with its class.
    auto const &top = manager.RefCategoryCatalogue();
    // Two levels are checked below: a null result means there is no entry called "Scenes", while a
    // null behind it would mean an entry without a sub-record.
    void *const *scenes = top.Find(NCRegularStrPtr("Scenes"));
    ASSERT_NE(scenes, nullptr);
    ASSERT_NE(*scenes, nullptr);
    // The stored values are untyped. The cast is right only for an entry that stands for a
    // sub-folder; class entries such as TestSphereBox must not be read this way.
    auto const *sub = static_cast<kaxClassManager::CategoryRecord const *>(*scenes);
    EXPECT_NE(sub->Find(NCRegularStrPtr("TestCubeBox")), nullptr);
    EXPECT_NE(top.Find(NCRegularStrPtr("TestSphereBox")), nullptr);
    EXPECT_NE(top.Find(NCRegularStrPtr("SimpleBox")), nullptr);
    // A class is recorded at the level of its own folder only, unlike in the flat class catalogue,
    // where TestCubeBox is listed beside the rest.
    EXPECT_EQ(top.Find(NCRegularStrPtr("TestCubeBox")), nullptr);
}

TEST_F(ClassManager, CreatesBoxesThroughTheFactoryExport)
{
    kaxClassManager manager;
    ASSERT_TRUE(manager.Initialize(kBoxLib));
    // The catalogue ignores case, the export does not: the library is found but makes nothing.
    EXPECT_EQ(manager.CreateInstance(StrPtr("testspherebox"), &kernel), nullptr);
    kaxSimpleBox *sphere = manager.CreateInstance(StrPtr("TestSphereBox"), &kernel);
    ASSERT_NE(sphere, nullptr);
    EXPECT_EQ(sphere->GetBoxName(), StrPtr("TestSphereBox"));
    EXPECT_EQ(sphere->RefKernel(), &kernel);
    // Boxes made by a library are ended through Destroy, while the manager that made them is still
    // alive.
    sphere->Destroy();
    kaxSimpleBox *cube = manager.CreateInstance(StrPtr("TestCubeBox"), &kernel);
    ASSERT_NE(cube, nullptr);
    cube->Destroy();

    // These names fail for different reasons: SimpleBox has no library behind it in either
    // spelling, NoSuchClass is not catalogued, and TestNoFactoryBox has a library that yields no
    // box.
    for (char const *none : {"SimpleBox", "simplebox", "NoSuchClass", "TestNoFactoryBox"})
        EXPECT_EQ(manager.CreateInstance(StrPtr(none), &kernel), nullptr) << none;
    // A failed lookup unloads the library; the next request tries again.
    kaxDLL *const *noFactory = manager.RefClassCatalogue().Find(NCRegularStrPtr("TestNoFactoryBox"));
    // The entry outlives the failed request: only the loaded state of its library is gone, so the
    // kaxDLL object can still be asked.
    ASSERT_NE(noFactory, nullptr);
    EXPECT_FALSE((*noFactory)->IsLoaded());
}

TEST_F(ClassManager, OffersVersionStringsAndExports)
{
    kaxClassManager manager;
    ASSERT_TRUE(manager.Initialize(kBoxLib));
    StrPtr text("");
    // The class name is matched without regard to case here too: "testcubebox" finds TestCubeBox.
    // The text comes back through the second argument, and the return value tells whether there
    // was one.
    EXPECT_TRUE(manager.GetSTRVersion(StrPtr("testcubebox"), text, StrPtr("BoxCategory")));
    EXPECT_EQ(text, StrPtr("LegacyScene"));
    EXPECT_FALSE(manager.GetSTRVersion(StrPtr("TestCubeBox"), text, StrPtr("NoSuchValue")));
    EXPECT_FALSE(manager.GetSTRVersion(StrPtr("SimpleBox"), text, StrPtr("BoxCategory")));
    // The three calls separate the cases: a present export resolves, an unknown export in a good
    // library gives null, and a class without a library gives null even for a name that exists
    // elsewhere.
    EXPECT_NE(manager.GetProcAdress(StrPtr("TestSphereBox"), StrPtr("TestPluginCreatedCount")), nullptr);
    EXPECT_EQ(manager.GetProcAdress(StrPtr("TestSphereBox"), StrPtr("NoSuchExport")), nullptr);
    EXPECT_EQ(manager.GetProcAdress(StrPtr("SimpleBox"), StrPtr("TestPluginCreatedCount")), nullptr);
    // Resources come through the window layer; without it there are none.
    EXPECT_EQ(manager.GetBMPResource(StrPtr("TestSphereBox"), 1), nullptr);
    EXPECT_FALSE(manager.GetSTRResource(StrPtr("TestSphereBox"), text, 1));
}

TEST_F(ClassManager, OnlyOneManagerIsInitialisedAtATime)
{
    {
        // The inner scope matters: the destructor of the first manager must run before the third
        // one is initialised, since that is what frees the single place.
        kaxClassManager first;
        ASSERT_TRUE(first.Initialize(kBoxLib));
        kaxClassManager second;
        EXPECT_FALSE(second.Initialize(kBoxLib));
        // A repeated Initialize on the manager that already holds the place is refused as well; it
        // is not treated as a harmless repeat.
        EXPECT_FALSE(first.Initialize(kBoxLib));
    }
    kaxClassManager third;
    EXPECT_TRUE(third.Initialize(kBoxLib));
}

TEST_F(ClassManager, UnlistableFolderFails)
{
    kaxClassManager manager;
    EXPECT_FALSE(manager.Initialize(StrPtr(KERNEL_TEST_INSTALL "/NoSuchFolder")));
    EXPECT_FALSE(manager.IsInitialized());
    // Nothing is locked by the failure.
    kaxClassManager other;
    EXPECT_TRUE(other.Initialize(kBoxLib));
}

TEST_F(ClassManager, FirstOfTwoNamesDifferingInCaseWins)
{
    kaxClassManager manager;
    ASSERT_TRUE(manager.Initialize(StrPtr(KERNEL_TEST_DUP)));
    Names names(manager);
    ASSERT_EQ(names.list.size(), 2u);
    // The comparison ignores case because either spelling may be the one that is kept. What counts
    // is that the pair yields one entry, giving two names in all with SimpleBox.
    EXPECT_EQ(_stricmp(names.list[0].c_str(), "dupbox"), 0);
    EXPECT_EQ(names.list[1], "SimpleBox");
}

TEST_F(ClassManager, FolderIsAppendedToPath)
{
    kaxClassManager manager;
    ASSERT_TRUE(manager.Initialize(kBoxLib));
    char const *path = std::getenv("PATH");
    ASSERT_NE(path, nullptr);
    // A substring search is enough, as PATH holds other entries too. The variable is read after
    // Initialize so that the appended folder is visible.
    EXPECT_NE(std::string(path).find(KERNEL_TEST_INSTALL "/BoxLib"), std::string::npos);
}

TEST(Library, LoadsFreesAndResolves)
{
    // Constructing the object only records the path. Loading waits until Load is called or a
    // request needs the library.
    kaxDLL dll(StrPtr(KERNEL_TEST_INSTALL "/BoxLib/TestSphere.so"));
    EXPECT_FALSE(dll.IsLoaded());
    EXPECT_TRUE(dll.Free()); // not loaded: nothing to do
    // Nothing has called Load yet, so this lookup has to load the library itself, as the next
    // check confirms.
    EXPECT_NE(dll.GetProcAdress(StrPtr("TestPluginCreatedCount")), nullptr);
    EXPECT_TRUE(dll.IsLoaded());
    EXPECT_NE(dll.RefHInstance(), nullptr);
    EXPECT_TRUE(dll.Free());
    EXPECT_FALSE(dll.IsLoaded());
    // The path survives Free, so the same object could be loaded again.
    EXPECT_EQ(dll.GetDLLPath(), StrPtr(KERNEL_TEST_INSTALL "/BoxLib/TestSphere.so"));

    // A bad path is not noticed at construction. It shows when loading is tried, and lookups and
    // box creation then give null instead of throwing.
    kaxDLL missing(StrPtr(KERNEL_TEST_INSTALL "/BoxLib/Missing.so"));
    EXPECT_FALSE(missing.Load());
    EXPECT_EQ(missing.GetProcAdress(StrPtr("x")), nullptr);
    TestKernel kernel;
    EXPECT_EQ(missing.CreateInstance(StrPtr("TestSphereBox"), &kernel), nullptr);
}

// Box-name map texts and what they give.
TEST(BoxNameMap, ParsesItemsEachFollowedByAComma)
{
    struct Case {
        char const *text;
        // Pairs are listed in the order in which the map is walked by index, not necessarily the
        // order of the text.
        std::vector<std::pair<std::string, std::string>> expected;
    };
    // In the third text, "a=b," is complete while "c=d" has no comma and only three characters, so
    // one pair remains. In the fourth, "long=item" also lacks its comma but is long enough to be
    // kept. Spaces before a key are skipped, those after a value stay.
    Case const cases[] = {
        {"a=b,\r\nc=d,", {{"a", "b"}, {"c", "d"}}},
        {"  key=value with spaces ,x=y,", {{"key", "value with spaces "}, {"x", "y"}}},
        {"a=b,c=d", {{"a", "b"}}},              // a last item of three characters is dropped
        {"a=b,long=item", {{"a", "b"}, {"long", "item"}}}, // a longer last item ends the reading
        {"a=1,a=2,", {{"a", "1"}}},              // the first value of a key stays
        {"noequals,", {{"", ""}}},
        {"", {}},
        {",,,,,,,,", {{"", ""}}},
    };
    for (Case const &c : cases) {
        // A fresh manager for each text keeps pairs of an earlier case out of the result. The map
        // can be parsed without Initialize.
        kaxClassManager manager;
        manager.parse_boxname_map(c.text, std::strlen(c.text));
        std::vector<std::pair<std::string, std::string>> got;
        auto const &map = manager.RefBoxNameMap();
        for (unsigned i = 0; i < map.GetLength(); ++i)
            got.emplace_back(map.KeyAt(i).data(), map.ValueAt(i).data());
        EXPECT_EQ(got, c.expected) << c.text;
    }
}

TEST(BoxNameMap, ValueToKeyFindsTheFirstKeyInKeyOrder)
{
    kaxClassManager manager;
    char const text[] = "zeta=Sphere,alpha=Sphere,mid=Cube,";
    // The size of the array counts the terminating zero, which is not part of the text, hence the
    // minus one.
    manager.parse_boxname_map(text, sizeof text - 1);
    // Both zeta and alpha carry Sphere. The text names zeta first, but the search runs over the
    // sorted keys alpha, mid, zeta and stops at alpha.
    EXPECT_EQ(manager.val_to_key(StrPtr("Sphere")), StrPtr("alpha"));
    EXPECT_EQ(manager.val_to_key(StrPtr("Cube")), StrPtr("mid"));
    // Values are compared with regard to case, so "cube" does not match the stored "Cube".
    EXPECT_EQ(manager.val_to_key(StrPtr("cube")), StrPtr(""));
}
