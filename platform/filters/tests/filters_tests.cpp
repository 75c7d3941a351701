// The shape-text filter as the editor drives it: loaded by path, found by its version strings,
// and called with a serializer on the chosen file.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "kaxFile.h"
#include "kaxPath.h"
#include "kaxSerializer.h"
#include "kaxShape.h"
#include "kaxShapeUtil.h"
#include "kaxTestFolder.h"
#include "windows.h"

namespace {

using LoadShapeFn = kaxShape *(*)(kaxSerializer &, int);
using SaveShapeFn = bool (*)(kaxShape *, kaxSerializer &);

std::string VersionString(char const *name)
{
    DWORD handle = 0;
    DWORD const size = GetFileVersionInfoSizeA(KAS_FILTER_PATH, &handle);
    if (size == 0)
        return "<no block>";
    std::string block(size, '\0');
    if (!GetFileVersionInfoA(KAS_FILTER_PATH, handle, size, block.data()))
        return "<no block>";
    void *text = nullptr;
    UINT length = 0;
    std::string const query = std::string("\\StringFileInfo\\041104B0\\") + name;
    if (!VerQueryValueA(block.data(), query.c_str(), &text, &length) || !text)
        return "<missing>";
    return static_cast<char const *>(text);
}

std::string Contents(std::string const &path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class KasFilter : public ::testing::Test {
protected:
    void SetUp() override
    {
        library = LoadLibraryA(KAS_FILTER_PATH);
        ASSERT_NE(library, nullptr);
        load = reinterpret_cast<LoadShapeFn>(GetProcAddress(library, "LoadShape"));
        save = reinterpret_cast<SaveShapeFn>(GetProcAddress(library, "SaveShape"));
        ASSERT_TRUE(load && save);
    }
    void TearDown() override
    {
        if (library)
            FreeLibrary(library);
    }
    // The serializer deletes the file it was given when it is given another.
    static kaxFile *OpenFile(std::string const &path, char const *mode)
    {
        auto *file = new kaxFile();
        file->SetPath(kaxPath(StrPtr(path.c_str())));
        file->Open(mode); // the editor does not look at the result either
        return file;
    }
    // As the editor calls the filter: a serializer over the file opened in the mode, closed after.
    kaxShape *Load(std::string const &path)
    {
        kaxSerializer s;
        s.SetIO(OpenFile(path, "r"));
        kaxShape *shape = load(s, 0);
        s.SetIO(nullptr); // closes and deletes the file
        return shape;
    }
    bool Save(kaxShape *shape, std::string const &path)
    {
        kaxSerializer s;
        s.SetIO(OpenFile(path, "w"));
        bool const ok = save(shape, s);
        s.SetIO(nullptr);
        return ok;
    }

    HMODULE library = nullptr;
    LoadShapeFn load = nullptr;
    SaveShapeFn save = nullptr;
};

TEST_F(KasFilter, NamesItsExtensionAndDescription)
{
    EXPECT_EQ(VersionString("FilterExtension"), "*.kas");
    EXPECT_EQ(VersionString("FilterDescription"), "KA ShapeFiles (*.kas)");
}

TEST_F(KasFilter, ShapesRoundTripThroughAFile)
{
    kaxShape *cube = CreateCube();
    std::string const first = kaxtest::TestPath("cube.kas"), second = kaxtest::TestPath("again.kas");
    ASSERT_TRUE(Save(cube, first));
    EXPECT_NE(Contents(first).find("<KAS /1.0>"), std::string::npos);

    kaxShape *read = Load(first);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->Positions().GetLength(), cube->Positions().GetLength());
    EXPECT_EQ(read->Vertices().GetLength(), cube->Vertices().GetLength());
    EXPECT_EQ(read->DrawObjects().GetLength(), cube->DrawObjects().GetLength());
    for (unsigned i = 0; i < cube->Positions().GetLength(); ++i)
        EXPECT_EQ(read->Positions()[i], cube->Positions()[i]) << "position " << i;
    ASSERT_TRUE(Save(read, second));
    EXPECT_EQ(Contents(second), Contents(first));
    delete read;
    delete cube;
}

// Whatever the file holds, a load that fails answers null and a save without a shape or a file
// answers false; nothing is thrown into the caller.
TEST_F(KasFilter, FailuresAreReportedNotThrown)
{
    kaxShape *cube = CreateCube();
    std::string const good = kaxtest::TestPath("good.kas");
    ASSERT_TRUE(Save(cube, good));
    std::string const text = Contents(good);

    struct Case {
        char const *name;
        std::string bytes;
    } const cases[] = {
        {"empty", ""},
        {"not shape text", "hello, world\n"},
        {"another tag", "<SCENE> </SCENE>"},
        {"cut short", text.substr(0, text.size() / 2)},
        {"no end tag", text.substr(0, text.rfind("</KAS>"))},
    };
    for (Case const &c : cases) {
        SCOPED_TRACE(c.name);
        std::string const path = kaxtest::TestPath("bad.kas");
        std::ofstream(path, std::ios::binary) << c.bytes;
        kaxShape *shape = nullptr;
        EXPECT_NO_THROW(shape = Load(path));
        EXPECT_EQ(shape, nullptr);
        delete shape;
    }
    EXPECT_EQ(Load(kaxtest::TestPath("missing.kas")), nullptr);

    EXPECT_FALSE(Save(nullptr, kaxtest::TestPath("none.kas")));
    EXPECT_FALSE(Save(cube, kaxtest::TestPath("no/such/folder/cube.kas")));
    kaxSerializer without;
    EXPECT_FALSE(save(cube, without));
    EXPECT_EQ(load(without, 0), nullptr);
    delete cube;
}

} // namespace
