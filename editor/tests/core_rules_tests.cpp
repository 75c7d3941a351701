// The editor's rules for scene names, its command line, the file dialog's extensions, the
// hand-over record of a second instance and the HTML page.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "HtmlExport.h"
#include "SceneFileRules.h"
#include "kaxTestFolder.h"

namespace {

std::string ReadFile(std::string const &path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

} // namespace

TEST(CommandLine, AcceptsSceneNamesOnlyAsWritten)
{
    struct Case {
        char const *line;
        CommandLineKind kind;
        char const *after;
    } const cases[] = {
        {"", CommandLineKind::Empty, ""},
        {"/scenes/a.kac", CommandLineKind::Scene, "/scenes/a.kac"},
        {"\"/my scenes/a.kax\"", CommandLineKind::Scene, "/my scenes/a.kax"},
        {"/scenes/a.KAC", CommandLineKind::Refused, "/scenes/a.KAC"},
        {"/scenes/a.kas", CommandLineKind::Refused, "/scenes/a.kas"},
        {"\"/scenes/a.kac", CommandLineKind::Scene, "\"/scenes/a.kac"},
        {"/scenes/a.kac\"", CommandLineKind::Refused, "/scenes/a.kac\""},
        {"kac", CommandLineKind::Scene, "kac"},
    };
    for (Case const &c : cases) {
        std::string line = c.line;
        EXPECT_EQ(CheckCommandLine(line), c.kind) << c.line;
        EXPECT_EQ(line, c.after) << c.line;
    }
}

TEST(SceneNames, KindAndTitleFollowTheName)
{
    EXPECT_TRUE(IsCipherName("a.KaX"));
    EXPECT_FALSE(IsCipherName("a.kac"));
    EXPECT_TRUE(IsSceneName("A.KAC"));
    EXPECT_FALSE(IsSceneName("a.txt"));
    EXPECT_FALSE(IsSceneName("ax"));
    EXPECT_EQ(TitleForPath("C:\\scenes\\demo.kac"), "demo.kac");
    EXPECT_EQ(TitleForPath("/home/u/demo.kax"), "demo.kax");
    EXPECT_EQ(TitleForPath("demo.kax"), "demo.kax");
}

TEST(FileDialog, ExtensionsFollowTheCurrentFilter)
{
    std::vector<std::string> const ext =
        CollectExtensions("KA SceneFiles (*.kac)|*.kac|KA Scene Files (*.kax)|*.kax|");
    ASSERT_EQ(ext, (std::vector<std::string>{"kac", "kax"}));
    EXPECT_TRUE(CollectExtensions(nullptr).empty());
    EXPECT_TRUE(CollectExtensions("All|*|").empty());

    struct Case {
        char const *name;
        unsigned index;
        bool changed;
        char const *result;
    } const cases[] = {
        {"scene.kac", 2, true, "scene.kax"},
        {"scene.kax", 1, true, "scene.kac"},
        {"scene", 2, false, ""},
        {"scene.", 2, false, ""},
        {".kac", 2, false, ""},
        {"scene.kac", 0, false, ""},
        {"scene.kac", 3, false, ""},
    };
    for (Case const &c : cases) {
        std::string result;
        EXPECT_EQ(NameWithFilterExtension(c.name, ext, c.index, result), c.changed) << c.name;
        if (c.changed) {
            EXPECT_EQ(result, c.result);
        }
    }
}

TEST(HandOver, OnlyTheEditorsOwnRecordIsTaken)
{
    std::string const path = "/scenes/demo.kac";
    COPYDATASTRUCT const good = MakeHandOver(path);
    EXPECT_EQ(good.dwData, 33882u);
    EXPECT_EQ(good.cbData, path.size() + 1); // the terminating zero counts
    std::string got;
    ASSERT_TRUE(PathFromHandOver(&good, got));
    EXPECT_EQ(got, path);

    char unterminated[4] = {'a', '.', 'k', 'a'};
    char inner[] = "a.kac\0tail";
    struct Case {
        char const *what;
        COPYDATASTRUCT record;
        bool taken;
        char const *path;
    } const cases[] = {
        {"other word", {33883, good.cbData, good.lpData}, false, ""},
        {"no zero within the bytes", {33882, 4, unterminated}, false, ""},
        {"length stops before the zero", {33882, static_cast<DWORD>(path.size()), good.lpData}, false, ""},
        {"no bytes", {33882, 0, good.lpData}, false, ""},
        {"null data", {33882, 5, nullptr}, false, ""},
        {"zero inside", {33882, sizeof inner, inner}, true, "a.kac"},
    };
    for (Case const &c : cases) {
        std::string p = "unchanged";
        EXPECT_EQ(PathFromHandOver(&c.record, p), c.taken) << c.what;
        EXPECT_EQ(p, c.taken ? std::string(c.path) : std::string("unchanged")) << c.what;
    }
    EXPECT_FALSE(PathFromHandOver(nullptr, got));
}

TEST(HtmlPage, NamesTheSceneFileAlone)
{
    std::string const scene = kaxtest::TestPath("demo.kax");
    ASSERT_EQ(WriteHtmlPage(scene), HtmlExportResult::Written);
    std::string const page = ReadFile(kaxtest::TestPath("demo.html"));
    EXPECT_EQ(page.rfind("<html>\n<head>\n<title>Lulospin Contents</title>\n", 0), 0u);
    EXPECT_NE(page.find("<OBJECT id=\"obj\" WIDTH=\"640\" HEIGHT=\"480\"classid=\"CLSID:"), std::string::npos);
    EXPECT_NE(page.find("<PARAM NAME=\"PrpFocus\" VALUE=\"0\">\n<PARAM NAME=\"PrpDrawMode\" VALUE=\"2\">\n"),
              std::string::npos);
    EXPECT_NE(page.find("<PARAM NAME=\"PrpDefScene\" VALUE=\"demo.kax\"></OBJECT><BR>\n"), std::string::npos);
    EXPECT_EQ(page.find(kaxtest::TestFolder().string()), std::string::npos);
    EXPECT_EQ(page.substr(page.size() - 26), "</center>\n</body>\n</html>\n");
    EXPECT_EQ(page.find('\r'), std::string::npos);
}

TEST(HtmlPage, EscapesNamesAndLeavesPlaceholdersInThemAlone)
{
    EXPECT_NE(BuildHtmlPage("a\"><script>&'.kac").find("VALUE=\"a&quot;&gt;&lt;script&gt;&amp;&#39;.kac\""),
              std::string::npos);
    EXPECT_NE(BuildHtmlPage("[NAME].kac").find("VALUE=\"[NAME].kac\""), std::string::npos);
    EXPECT_EQ(BuildHtmlPage("x.kac").find('['), std::string::npos);
}

TEST(HtmlPage, ReplacesAWholePageOrNothing)
{
    std::string const scene = kaxtest::TestPath("demo.kac");
    std::string const html = kaxtest::TestPath("demo.html");
    std::ofstream(html) << "old page";
    ASSERT_EQ(WriteHtmlPage(scene), HtmlExportResult::Written);
    EXPECT_NE(ReadFile(html).find("VALUE=\"demo.kac\""), std::string::npos);

    EXPECT_EQ(WriteHtmlPage(kaxtest::TestPath("missing/demo.kac")), HtmlExportResult::WriteFailed);
    EXPECT_EQ(WriteHtmlPage(""), HtmlExportResult::NoScenePath);
    EXPECT_EQ(HtmlPathFor("/a/b.kac"), "/a/b.html");
}
