// Writing scenes back as VRML 97 text: the round trip over the fixtures, labels, routes, indentation,
// numbers and the file the writer leaves.
#include <clocale>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "SgGroup.h"
#include "SgTransform.h"
#include "runtime_test_util.h"

using namespace nodes_test;
using namespace runtime_test;

namespace {
std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Writes the scene to a file of its own; the file's path.
std::string WriteToFile(SgPartition& partition)
{
    std::string out = UniqueDataPath();
    SgFileOutStream stream;
    EXPECT_EQ(stream.Open(out.c_str()), 0);
    EXPECT_EQ(partition.WriteFile(&stream), 0);
    EXPECT_EQ(stream.Close(), 0);
    return out;
}
}

// Read, write, read again: the same tree, and writing the second tree gives the same text.
TEST(WriterRoundTrip, FixturesGiveTheSameTree)
{
    for (const char* file : {"core_all_nodes.wrl", "core_def_use.wrl", "core_group_box.wrl", "core_routes.wrl",
                             "core_values.wrl", "nodes_animation.wrl", "nodes_geometry.wrl", "nodes_sensors.wrl",
                             "nodes_world.wrl", "runtime_protos.wrl", "runtime_script.wrl"}) {
        SCOPED_TRACE(file);
        Fixture first(file);
        ASSERT_EQ(first.status, 0);
        std::string out = WriteToFile(first.partition);
        std::string text = ReadFile(out);
        LoadedFile second(out);
        ASSERT_EQ(second.status, 0);
        EXPECT_EQ(second.err, "") << text;
        EXPECT_EQ(Describe(first.partition), Describe(second.partition)) << text;
        EXPECT_EQ(WriteText(second.partition), WriteText(first.partition));
    }
}

TEST(Writer, IndentsByLevelWithTabsForEveryFour)
{
    Scene s("Transform { children [ Transform { children [ Group { children [ Transform { children [ Shape { } ] } ] } ] } ] }");
    std::string out = UniqueDataPath();
    SgFileOutStream stream;
    ASSERT_EQ(stream.Open(out.c_str()), 0);
    s.partition.WriteFile(&stream);
    stream.Close();
    std::string text = ReadFile(out);
    EXPECT_EQ(text.rfind("#VRML V2.0 utf8\nTransform\n{\n  children [\n    Transform\n", 0), 0u) << text;
    // Eight levels deep: two tabs.
    EXPECT_NE(text.find("\n\t\tShape\n\t\t{\n\t\t}\n"), std::string::npos) << text;
}

TEST(Writer, SharedAndRoutedNodesGetLabels)
{
    struct Case {
        const char* scene;
        const char* expected;   // a piece of the text written
    } cases[] = {
        // A named node keeps its name.
        {"DEF G Group { children [ Shape { geometry DEF B Box { } } ] }",
         "geometry DEF B Box"},
        // The route source has no name of its own.
        {"DEF T Transform { children [ TouchSensor {} ] } DEF C TimeSensor { } "
         "DEF S ScalarInterpolator { key [ 0 1 ] keyValue [ 0 1 ] } "
         "ROUTE C.fraction_changed TO S.set_fraction",
         "ROUTE C.fraction_changed TO S.set_fraction\n"},
        // Two nodes named alike and both shared: the later one is renamed.
        {"Group { children [ DEF A Box {} USE A ] } Group { children [ DEF A Sphere {} USE A ] }",
         "DEF _SG00000 "},
        // A DEF name with a blank is quoted.
        {"Group { children [ DEF \"my box\" Box {} USE \"my box\" ] }", "USE \"my box\"\n"},
        // A percent sign is written as it stands.
        {"WorldInfo { title \"100% sure\" }", "title \"100% sure\""},
    };
    for (const Case& c : cases) {
        Scene s(c.scene);
        std::string text = WriteText(s.partition);
        EXPECT_NE(text.find(c.expected), std::string::npos) << c.scene << "\n" << text;
        Scene again(text);
        EXPECT_EQ(again.err, "") << text;
        EXPECT_EQ(Describe(again.partition), Describe(s.partition)) << text;
    }
}

TEST(Writer, UnnamedSharedNodeGetsGeneratedLabel)
{
    Scene s("Group { children [ Shape { geometry Box { size 1 2 3 } } ] }");
    SgGroup* g = s.Root<SgGroup>(0);
    SgNode* shape = g->children.GetArray()[0];
    SgNode* two[] = {shape, shape};
    g->children.Set(2, two);
    std::string text = WriteText(s.partition);
    EXPECT_NE(text.find("DEF _SG00000 Shape"), std::string::npos) << text;
    EXPECT_NE(text.find("USE _SG00000\n"), std::string::npos) << text;
    Scene again(text);
    SgGroup* g2 = again.Root<SgGroup>(0);
    ASSERT_EQ(g2->children.GetCount(), 2);
    EXPECT_EQ(g2->children.GetArray()[0], g2->children.GetArray()[1]);
}

TEST(Writer, RouteFromUnnamedNodeGetsLabel)
{
    Scene s("DEF S ScalarInterpolator { key [ 0 1 ] keyValue [ 0 1 ] }");
    SgNode* clock = s.partition.CreateNode("TimeSensor");
    s.partition.AppendNode(clock);
    s.partition.Router()->AddRoute(clock, "fraction", s.partition.FindLabel("S"), "fraction");
    std::string text = WriteText(s.partition);
    EXPECT_NE(text.find("DEF _SG00000 TimeSensor"), std::string::npos) << text;
    EXPECT_NE(text.find("ROUTE _SG00000.fraction_changed TO S.set_fraction\n"), std::string::npos) << text;
}

// Urls are rewritten relative to the file written; one holding an escaped quote or backslash keeps its
// escapes, so the file reads back.
TEST(Writer, UrlWithEscapesReadsBack)
{
    for (const char* url : {"a\\\"name.png", "dir\\\\name.png", "plain/sub/name.png"}) {
        SCOPED_TRACE(url);
        Scene s(std::string("Shape { appearance Appearance { texture ImageTexture { url \"") + url + "\" } } }");
        ASSERT_EQ(s.err, "");
        std::string out = WriteToFile(s.partition);
        std::string text = ReadFile(out);
        LoadedFile again(out);
        ASSERT_EQ(again.status, 0) << text;
        EXPECT_EQ(again.err, "") << text;
        EXPECT_EQ(Describe(again.partition), Describe(s.partition)) << text;
        EXPECT_NE(text.find("name.png\""), std::string::npos) << text;
    }
}

// A string cut off by the end of its file keeps what it held, a backslash last among it; written as
// it stands, that backslash would escape the closing quote and the string would swallow every field
// written after it. A value ending in an escaped quote is the same fault seen from the other side.
TEST(Writer, StringCutOffAfterABackslashEndsWhereItIsWritten)
{
    struct Case {
        const char* scene;
        const char* kept; // a field written after the cut-off string
    } const cases[] = {
        {"DEF S Script { field SFInt32 n 5 url \"javascript: f\\", "field SFInt32 n 5"},
        {"DEF S Script { field SFInt32 n 5 field SFString s \"tail\\", "field SFInt32 n 5"},
        {"WorldInfo { title \"t\" info [ \"one\" \"two\\", "title \"t\""},
        // Not cut off, but ending in an escaped quote: that quote is the value's own.
        {"WorldInfo { title \"said \\\"hi\\\"\" info [ \"x\" ] }", "title \"said \\\"hi\\\"\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scene);
        Scene s(std::string("#VRML V2.0 utf8\n") + c.scene);
        ASSERT_EQ(s.status, 0);
        std::string out = WriteToFile(s.partition);
        std::string text = ReadFile(out);
        LoadedFile again(out);
        ASSERT_EQ(again.status, 0) << text;
        EXPECT_EQ(again.err, "") << text;
        EXPECT_STREQ(again.partition.LoadError(), "") << text;
        EXPECT_NE(WriteText(again.partition).find(c.kept), std::string::npos) << text;
    }
}

TEST(Writer, NumbersInTheCLocaleAndExact)
{
    Scene s("Transform { translation 0.1234567 -2.5e-7 1e+20 scale 0.5 0.25 3 }");
    const char* old = std::setlocale(LC_NUMERIC, nullptr);
    std::string saved = old ? old : "C";
    bool german = std::setlocale(LC_NUMERIC, "de_DE.utf8") != nullptr;
    std::string text = WriteText(s.partition);
    std::setlocale(LC_NUMERIC, saved.c_str());
    if (german) {
        EXPECT_EQ(text.find(','), std::string::npos) << text;
    }
    // Short values keep their short form; others are written so that they read back exactly.
    EXPECT_NE(text.find("scale 0.5 0.25 3"), std::string::npos) << text;
    Scene again(text);
    auto* t = again.Root<SgTransform>(0);
    EXPECT_EQ(t->translation.Get()->x, 0.1234567f);
    EXPECT_EQ(t->translation.Get()->y, -2.5e-7f);
    EXPECT_EQ(t->translation.Get()->z, 1e20f);
}

// The new file has a short name of its own: a name as long as the stream's name may be (255
// bytes, here relative to the case's folder) is written, with nothing left beside it.
TEST(Writer, TheLongestNameIsWritten)
{
    std::string const folder = std::filesystem::path(UniqueDataPath()).parent_path();
    std::string const before = std::filesystem::current_path();
    std::filesystem::current_path(folder);
    Scene s("Group { }");
    for (size_t length : {233u, 252u, 255u}) {
        SCOPED_TRACE(length);
        std::string const name = std::string(length - 4, 'w') + ".wrl";
        SgFileOutStream stream;
        EXPECT_EQ(stream.Open(name.c_str()), 0);
        s.partition.WriteFile(&stream);
        EXPECT_EQ(stream.Close(), 0);
        EXPECT_EQ(ReadFile(folder + "/" + name), "#VRML V2.0 utf8\nGroup\n{\n}\n");
    }
    std::filesystem::current_path(before);
    for (auto const& entry : std::filesystem::directory_iterator(folder))
        EXPECT_NE(entry.path().filename().string()[0], '.') << entry.path();
}

TEST(Writer, FileStreamWithoutFileWritesNothing)
{
    SgFileOutStream stream;
    EXPECT_EQ(stream.Output("abc"), 1);
    EXPECT_EQ(stream.Close(), 1);
}

// The file being replaced stays whole until the new text is complete.
TEST(Writer, ReplacesTheFileOnlyWhenComplete)
{
    std::string out = UniqueDataPath();
    {
        std::ofstream old(out);
        old << "old";
    }
    Scene s("Group { }");
    {
        SgFileOutStream stream;
        ASSERT_EQ(stream.Open(out.c_str()), 0);
        s.partition.WriteFile(&stream);
        EXPECT_EQ(ReadFile(out), "old");
        EXPECT_EQ(stream.Close(), 0);
    }
    EXPECT_EQ(ReadFile(out), "#VRML V2.0 utf8\nGroup\n{\n}\n");
    SgFileOutStream bad;
    testing::internal::CaptureStdout();
    EXPECT_EQ(bad.Open("/nonexistent-folder/x.wrl"), 1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "SgFileOutStream::Open()\nCannot Open Output File : /nonexistent-folder/x.wrl\n");
}
