// The shape-filter manager over real filter libraries: the scan of the filter folder, the tables
// and dialog filters it builds, and shapes read and written through the libraries, failures
// included.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "ShapeLoadManager.h"
#include "kaxShape.h"
#include "kaxShapeUtil.h"
#include "kaxTestFolder.h"
#include "kaxWin32CoreKernel.h"

namespace fs = std::filesystem;

namespace {

// Filter("kas") gives the configured directory, a slash and "kas.so". The tests copy or register
// the result, so the libraries have to be built before the tests run.
std::string Filter(char const *name)
{
    return std::string(LULOSPIN_TEST_FILTER_DIR) + "/" + name + ".so";
}

// A file that cannot be opened yields an empty string, so a comparison with expected contents
// fails instead of throwing.
std::string ReadFile(std::string const &path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// True only when the extension is in the table and its pattern text matches exactly. Find returns
// null for an unknown extension, so the pointer is tested before it is read.
bool Claims(ShapeLoadManager const &m, char const *ext, char const *text)
{
    NCRegularStrPtr const *found = m.RefExtensionTable().Find(NCRegularStrPtr(ext));
    return found && *found == StrPtr(text);
}

class Filters : public ::testing::Test {
protected:
    // A filter folder holding the shape-text filter (a symbolic link inside the folder would do
    // as well as a copy).
    fs::path Folder()
    {
        // copy_file throws when its target already exists, so a second call on the same test
        // folder would end the test.
        fs::path const io = kaxtest::TestFolder() / "Lib" / "IO";
        fs::create_directories(io / "kas");
        fs::copy_file(Filter("kas"), io / "kas" / "kas.so");
        return io;
    }
    // The managers are given this kernel's address. As a fixture member it outlives them, since
    // they are locals of the test bodies.
    kaxWin32CoreKernel kernel;
};

} // namespace

TEST_F(Filters, ScanStaysInsideTheFolderAndEndsOnLoops)
{
    fs::path const io = Folder();
    // A link back up (a loop), a link out of the folder to a library that must not be taken,
    // a hidden folder, a file that is no library, and a library deeper than the old path limit.
    fs::create_directory_symlink(io, io / "loop");
    // This folder sits beside "Lib", not under it, so its library can be reached from the scanned
    // folder only through the two links made below.
    fs::path const outside = kaxtest::TestFolder() / "elsewhere";
    fs::create_directories(outside);
    fs::copy_file(Filter("throw"), outside / "throw.so");
    fs::create_directory_symlink(outside, io / "out");
    fs::create_symlink(outside / "throw.so", io / "linked.so");
    fs::create_directories(io / ".hidden");
    fs::copy_file(Filter("dup"), io / ".hidden" / "dup.so");
    std::ofstream(io / "readme.txt") << "not a library";
    // Twelve nested names of 30 letters, "aaa..." to "lll...", add 12 * 31 = 372 characters with
    // their separators. That alone passes the 300 asserted below, whatever the test folder's own
    // length.
    fs::path deep = io;
    for (int i = 0; i < 12; ++i)
        deep /= std::string(30, char('a' + i));
    fs::create_directories(deep);
    // The upper-case suffix is deliberate: the "wrl" claims below hold only if the scan accepts
    // ".SO" as well as ".so".
    fs::copy_file(Filter("null"), deep / "null.SO");
    ASSERT_GT(deep.string().size(), 300u);

    ShapeLoadManager manager;
    ASSERT_TRUE(manager.Initialize(&kernel, StrPtr(io.string().c_str())));
    EXPECT_TRUE(Claims(manager, "kas", "*.kas"));
    EXPECT_TRUE(Claims(manager, "wrl", "*.nul;*.wrl;*.vrml"));
    // The same entry is asked for in capitals, so the lookup must ignore letter case.
    EXPECT_TRUE(Claims(manager, "VRML", "*.nul;*.wrl;*.vrml"));
    // The extension belongs to the library outside the folder. Its absence shows that neither the
    // linked directory nor the linked file was followed.
    EXPECT_EQ(manager.RefExtensionTable().Find(NCRegularStrPtr("thr")), nullptr);
    EXPECT_EQ(manager.RefExtensionTable().Find(NCRegularStrPtr("dup")), nullptr);
    // One description each for the kas and null libraries. A loop that was followed, or a library
    // taken by mistake, could raise the count.
    EXPECT_EQ(manager.RefDescriptionTable().GetLength(), 2u);
}

TEST_F(Filters, AFolderThatCannotBeSearchedLeavesTheManagerUninitialised)
{
    ShapeLoadManager manager;
    // Each call has one bad argument: first a good kernel with a folder that cannot be searched,
    // then a null kernel with a good folder. Either alone must make Initialize fail.
    EXPECT_FALSE(manager.Initialize(&kernel, StrPtr("\\IO")));
    EXPECT_FALSE(manager.Initialize(nullptr, StrPtr(Folder().string().c_str())));
    EXPECT_FALSE(manager.IsInitialized());
    // Without initialisation the manager still answers calls: null for a load, false for a save
    // and an empty dialog filter.
    EXPECT_EQ(manager.LoadShapeFile(StrPtr("a.kas")), nullptr);
    std::unique_ptr<kaxShape> cube(CreateCube());
    EXPECT_FALSE(manager.SaveShapeFile(cube.get(), StrPtr(kaxtest::TestPath("a.kas").c_str())));
    EXPECT_EQ(std::string(manager.GetFilterString(true).data()), "");
}

TEST_F(Filters, TheFirstLibraryKeepsAnExtensionItClaims)
{
    ShapeLoadManager manager;
    // RegisterLibrary is used here without Initialize, so it must work on a manager that was given
    // no kernel.
    EXPECT_TRUE(manager.RegisterLibrary(StrPtr(Filter("kas").c_str())));
    // The second library is refused as a whole: the first one's pattern stays in the table, and
    // nothing is entered under "dup" either.
    EXPECT_FALSE(manager.RegisterLibrary(StrPtr(Filter("dup").c_str())));
    EXPECT_TRUE(Claims(manager, "KAS", "*.kas"));
    EXPECT_EQ(manager.RefExtensionTable().Find(NCRegularStrPtr("dup")), nullptr);
    // Not filters: no library name, no version strings.
    fs::path const text = kaxtest::TestPath("filter.txt");
    // The temporary stream closes at the end of the statement, so the text is on disk before the
    // library is tried.
    std::ofstream(text) << "x";
    EXPECT_FALSE(manager.RegisterLibrary(StrPtr(text.string().c_str())));
    EXPECT_FALSE(manager.RegisterLibrary(StrPtr(".so")));
    // The same text under a library suffix: the name now passes, so the refusal has to come from
    // the contents.
    fs::copy_file(text, kaxtest::TestPath("plain.so"));
    EXPECT_FALSE(manager.RegisterLibrary(StrPtr(kaxtest::TestPath("plain.so").c_str())));
}

TEST_F(Filters, DialogFiltersListWhatLoadsOrSaves)
{
    fs::path const io = Folder();
    fs::copy_file(Filter("null"), io / "null.so");
    ShapeLoadManager manager;
    ASSERT_TRUE(manager.Initialize(&kernel, StrPtr(io.string().c_str())));
    // Sorted by extension text; the '|' of a description shows as 'l'.
    EXPECT_EQ(std::string(manager.GetFilterString(false).data()),
              "KA ShapeFiles (*.kas)|*.kas|Null l filter|*.nul;*.wrl;*.vrml||");
    EXPECT_TRUE(manager.HasEntry(0, true));
    // Two libraries are registered, at indexes 0 and 1, so 2 lies just past the end and must be
    // answered with false.
    EXPECT_FALSE(manager.HasEntry(2, true));
}

TEST_F(Filters, ShapesGoOutAndComeBackThroughTheLibrary)
{
    ShapeLoadManager manager;
    ASSERT_TRUE(manager.Initialize(&kernel, StrPtr(Folder().string().c_str())));
    std::unique_ptr<kaxShape> cube(CreateCube());
    // The capital extension makes both the save and the load find the "kas" filter regardless of
    // case.
    std::string const path = kaxtest::TestPath("cube.KAS");
    ASSERT_TRUE(manager.SaveShapeFile(cube.get(), StrPtr(path.c_str())));
    // The marker must start at offset 1, after a single leading character. A missing file would
    // read as empty and fail here too.
    EXPECT_EQ(ReadFile(path).find("<KAS /1.0"), 1u);
    std::unique_ptr<kaxShape> back(manager.LoadShapeFile(StrPtr(path.c_str())));
    ASSERT_NE(back, nullptr);
    // Only the numbers of positions and draw objects are compared, not the coordinates themselves.
    EXPECT_EQ(back->Positions().GetLength(), cube->Positions().GetLength());
    EXPECT_EQ(back->DrawObjects().GetLength(), cube->DrawObjects().GetLength());
    EXPECT_EQ(manager.LoadShapeFile(StrPtr(kaxtest::TestPath("missing.kas").c_str())), nullptr);
}

TEST_F(Filters, AFailingLibraryReadsNothingAndLeavesTheOldFileWhole)
{
    ShapeLoadManager manager;
    ASSERT_TRUE(manager.Initialize(&kernel, StrPtr(Folder().string().c_str())));
    ASSERT_TRUE(manager.RegisterLibrary(StrPtr(Filter("throw").c_str())));
    ASSERT_TRUE(manager.RegisterLibrary(StrPtr(Filter("null").c_str())));
    std::unique_ptr<kaxShape> cube(CreateCube());
    // One name per way to fail: a library that throws, the null filter, and an extension that no
    // registered library claims.
    for (char const *name : {"old.thr", "old.nul", "old.unknown"}) {
        std::string const path = kaxtest::TestPath(name);
        std::ofstream(path) << "earlier contents";
        EXPECT_EQ(manager.LoadShapeFile(StrPtr(path.c_str())), nullptr) << name;
        EXPECT_FALSE(manager.SaveShapeFile(cube.get(), StrPtr(path.c_str()))) << name;
        // Had the save opened the target itself before the library failed, the earlier text would
        // be cut off, so the old bytes must survive in full.
        EXPECT_EQ(ReadFile(path), "earlier contents") << name;
    }
    // The extension is a registered one here, so the null shape alone causes the refusal.
    EXPECT_FALSE(manager.SaveShapeFile(nullptr, StrPtr(kaxtest::TestPath("a.kas").c_str())));
}

TEST(FilterPaths, ExtensionIsTheTextAfterTheLastDot)
{
    // A dot in a folder name does not count when a later one follows: "/a/b.c/shape.kas" gives
    // "kas". With no dot at all the first character is dropped, so "shape" gives "hape" and "x"
    // gives nothing.
    struct Case {
        char const *path;
        char const *ext;
    } const cases[] = {
        {"/a/b.c/shape.kas", "kas"}, {".kas", "kas"}, {"shape", "hape"}, {"x", ""}, {"", ""}, {"a.", ""},
    };
    for (Case const &c : cases)
        EXPECT_EQ(std::string(ShapeLoadManager::PathExtension(StrPtr(c.path)).data()), c.ext) << c.path;
}
