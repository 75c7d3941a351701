// The editor's rules for scene names, its command line, the file dialog's extensions, the
// hand-over record of a second instance, the HTML page and the settings record.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <libxml/HTMLparser.h>
#include <libxml/tree.h>

#include "EditorSettings.h"
#include "HtmlExport.h"
#include "SceneFileRules.h"
#include "kaxTestFolder.h"

namespace {

// Binary mode keeps every byte as written, including any '\r', which the page test searches for.
std::string ReadFile(std::string const &path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

} // namespace

TEST(CommandLine, AcceptsSceneNamesInAnyLetterCase)
{
    // CheckCommandLine may change the string it is given, so each case holds both the expected
    // kind and the text expected in the line afterwards.
    struct Case {
        char const *line;
        CommandLineKind kind;
        char const *after;
    } const cases[] = {
        {"", CommandLineKind::Empty, ""},
        {"/scenes/a.kac", CommandLineKind::Scene, "/scenes/a.kac"},
        {"\"/my scenes/a.kax\"", CommandLineKind::Scene, "/my scenes/a.kax"},
        {"/scenes/a.KAC", CommandLineKind::Scene, "/scenes/a.KAC"},
        {"/scenes/PINK.Kax", CommandLineKind::Scene, "/scenes/PINK.Kax"},
        {"/scenes/a.kas", CommandLineKind::Refused, "/scenes/a.kas"},
        {"\"/scenes/a.kac", CommandLineKind::Scene, "\"/scenes/a.kac"},
        {"/scenes/a.kac\"", CommandLineKind::Refused, "/scenes/a.kac\""},
        {"kac", CommandLineKind::Scene, "kac"},
    };
    // Quotes are removed only as a pair. A lone leading quote stays, and the name still ends in
    // "kac", so it is a scene; a lone trailing quote becomes the end of the name, which is then
    // refused.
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
    // The name is shorter than a three-letter extension, so the check must cope with fewer
    // characters than it compares.
    EXPECT_FALSE(IsSceneName("ax"));
    // Both the backslash and the slash end the folder part; a name with neither is its own title.
    EXPECT_EQ(TitleForPath("C:\\scenes\\demo.kac"), "demo.kac");
    EXPECT_EQ(TitleForPath("/home/u/demo.kax"), "demo.kax");
    EXPECT_EQ(TitleForPath("demo.kax"), "demo.kax");
}

TEST(FileDialog, ExtensionsFollowTheCurrentFilter)
{
    // The text alternates descriptions and patterns. Extensions come out in filter order, which is
    // what lets a dialog's filter index pick one.
    std::vector<std::string> const ext =
        CollectExtensions("KA SceneFiles (*.kac)|*.kac|KA Scene Files (*.kax)|*.kax|");
    ASSERT_EQ(ext, (std::vector<std::string>{"kac", "kax"}));
    EXPECT_TRUE(CollectExtensions(nullptr).empty());
    // A bare "*" carries no extension, so this filter adds nothing to the list.
    EXPECT_TRUE(CollectExtensions("All|*|").empty());

    // The index counts from 1: 1 picks "kac" and 2 picks "kax", while 0 and 3 fall outside the two
    // entries. The result is compared only when a change is expected.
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
    // "scene.kac" with index 2 takes the second entry and becomes "scene.kax". Names with no
    // extension, with nothing after the dot or with nothing before it are refused, as is an index
    // out of range.
    for (Case const &c : cases) {
        std::string result;
        EXPECT_EQ(NameWithFilterExtension(c.name, ext, c.index, result), c.changed) << c.name;
        if (c.changed) {
            EXPECT_EQ(result, c.result);
        }
    }

    // A name typed with one of the dialog's extensions keeps it.
    EXPECT_TRUE(HasListedExtension("a.kax", ext));
    // The dot in the folder "x.y" must not be taken for the start of the extension, and the
    // comparison ignores case.
    EXPECT_TRUE(HasListedExtension("/x.y/A.KAC", ext));
    EXPECT_FALSE(HasListedExtension("a.kas", ext));
    // The whole name equals a listed extension, but no dot stands before it, so it does not count
    // as one.
    EXPECT_FALSE(HasListedExtension("kac", ext));
    EXPECT_FALSE(HasListedExtension("a.kac.txt", ext));

    // A pattern list with a double extension: a typed "quad.wrl.gz" is kept whole.
    std::vector<std::string> const patterns =
        CollectPatternExtensions("VRML Files (*.wrl;*.wrl.gz)|*.wrl;*.wrl.gz|XVL Files (*.xv3)|*.xv3|All|*.*|");
    // Each pattern between semicolons becomes its own entry with the double extension intact, and
    // "*.*" adds none.
    ASSERT_EQ(patterns, (std::vector<std::string>{"wrl", "wrl.gz", "xv3"}));
    EXPECT_TRUE(HasListedExtension("quad.wrl.gz", patterns));
    EXPECT_TRUE(HasListedExtension("/m/QUAD.WRL.GZ", patterns));
    // "gz" is listed only as part of "wrl.gz", so on its own it does not match.
    EXPECT_FALSE(HasListedExtension("quad.gz", patterns));
    // Here "wrl" is the stem and "gz" the extension. The listed "wrl.gz" would need a dot of its
    // own in front.
    EXPECT_FALSE(HasListedExtension("wrl.gz", patterns));
}

// One instance runs per user and display: the marks carry the display, whatever its screen.
TEST(SingleInstance, TheMarksAreNamedPerDisplay)
{
    // The screen number after the display is cut, so ":0.1" and ":0" share a name, and "unix:0"
    // counts as the local ":0". A real host stays: "host:2.0" gives "host:2". An empty or null
    // display leaves the base name alone.
    struct Case {
        char const *display;
        char const *name;
    } const cases[] = {
        {":0", "Lulospin@:0"},        {":0.1", "Lulospin@:0"},   {"unix:0", "Lulospin@:0"},
        {":1", "Lulospin@:1"},        {"host:2.0", "Lulospin@host:2"}, {"", "Lulospin"},
        {nullptr, "Lulospin"},
    };
    for (Case const &c : cases)
        EXPECT_EQ(InstanceName("Lulospin", c.display), c.name) << (c.display ? c.display : "(none)");
}

TEST(HandOver, OnlyTheEditorsOwnRecordIsTaken)
{
    std::string const path = "/scenes/demo.kac";
    COPYDATASTRUCT const good = MakeHandOver(path);
    EXPECT_EQ(good.dwData, 33882u);
    // The path has 16 characters, so the record must announce 17 bytes.
    EXPECT_EQ(good.cbData, path.size() + 1); // the terminating zero counts
    std::string got;
    ASSERT_TRUE(PathFromHandOver(&good, got));
    EXPECT_EQ(got, path);

    // Four characters in braces get no terminating zero, unlike a string literal, so a reader that
    // ignored the length would run past the array.
    char unterminated[4] = {'a', '.', 'k', 'a'};
    // The array is 11 bytes long: "a.kac", a zero, "tail" and the literal's own zero. The path
    // must end at the first zero, not at the announced length.
    char inner[] = "a.kac\0tail";
    // The refused cases each break one condition: the marking word, a zero within the announced
    // length, a length above nothing, or a data pointer that is not null.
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
        // The output starts with a known text so that a refused record can be seen to leave the
        // caller's string untouched.
        std::string p = "unchanged";
        EXPECT_EQ(PathFromHandOver(&c.record, p), c.taken) << c.what;
        EXPECT_EQ(p, c.taken ? std::string(c.path) : std::string("unchanged")) << c.what;
    }
    EXPECT_FALSE(PathFromHandOver(nullptr, got));
}

TEST(HtmlPage, NamesTheSceneFileAlone)
{
    // No scene file is created under this name: the page is written from the path alone and lands
    // beside it with the extension changed to "html".
    std::string const scene = kaxtest::TestPath("demo.kax");
    ASSERT_EQ(WriteHtmlPage(scene), HtmlExportResult::Written);
    std::string const page = ReadFile(kaxtest::TestPath("demo.html"));
    // A reverse search limited to position 0 can match only at the very start, so this tests the
    // beginning of the page without scanning the rest.
    EXPECT_EQ(page.rfind("<html>\n<head>\n<title>Lulospin Contents</title>\n", 0), 0u);
    EXPECT_NE(page.find("<OBJECT id=\"obj\" WIDTH=\"640\" HEIGHT=\"480\" classid=\"CLSID:"), std::string::npos);
    EXPECT_NE(page.find("<PARAM NAME=\"PrpFocus\" VALUE=\"0\">\n<PARAM NAME=\"PrpDrawMode\" VALUE=\"2\">\n"),
              std::string::npos);
    EXPECT_NE(page.find("<PARAM NAME=\"PrpDefScene\" VALUE=\"demo.kax\"></OBJECT><BR>\n"), std::string::npos);
    // The page must name the scene by file name only, so no part of it may contain the local
    // folder.
    EXPECT_EQ(page.find(kaxtest::TestFolder().string()), std::string::npos);
    // The closing text is 10 + 8 + 8 = 26 characters. The subtraction relies on the page being at
    // least that long, or substr would throw.
    EXPECT_EQ(page.substr(page.size() - 26), "</center>\n</body>\n</html>\n");
    EXPECT_EQ(page.find('\r'), std::string::npos);
}

namespace {

// The page as an HTML parser reads it: the errors it met, and the viewer object's attributes and
// parameters.
struct ParsedPage {
    int errors = 0;
    // Pairs in a vector keep the order of the page and any duplicates, both of which a map would
    // lose, so the comparisons check order as well.
    std::vector<std::pair<std::string, std::string>> objectAttributes;
    std::vector<std::pair<std::string, std::string>> params;
    std::string title;
};

// Has the form libxml2 requires of a structured error handler; the context is the page passed in
// when the handler is set.
void CountError(void *context, xmlError *)
{
    ++static_cast<ParsedPage *>(context)->errors;
}

// xmlGetProp returns a copy the caller must free, or null when the attribute is absent. The text
// is copied into the string first, and an absent attribute reads as empty.
std::string Attribute(xmlNode *node, char const *name)
{
    xmlChar *value = xmlGetProp(node, reinterpret_cast<xmlChar const *>(name));
    std::string text = value ? reinterpret_cast<char const *>(value) : "";
    xmlFree(value);
    return text;
}

// The loop goes through the siblings and the recursion through the children, so entries are
// gathered in document order. Names are compared in lower case, which is how libxml2's HTML parser
// stores the page's OBJECT and PARAM tags.
void Walk(xmlNode *node, ParsedPage &page)
{
    for (; node; node = node->next) {
        if (node->type != XML_ELEMENT_NODE)
            continue;
        std::string const name = reinterpret_cast<char const *>(node->name);
        if (name == "object")
            for (xmlAttr *a = node->properties; a; a = a->next)
                page.objectAttributes.emplace_back(reinterpret_cast<char const *>(a->name), Attribute(node, reinterpret_cast<char const *>(a->name)));
        // A param counts only directly inside the object, so one that an error in the markup had
        // moved elsewhere would be missing from the list.
        if (name == "param" && node->parent && xmlStrcmp(node->parent->name, BAD_CAST "object") == 0)
            page.params.emplace_back(Attribute(node, "name"), Attribute(node, "value"));
        if (name == "title" && node->children && node->children->content)
            page.title = reinterpret_cast<char const *>(node->children->content);
        Walk(node->children, page);
    }
}

ParsedPage Parse(std::string const &text)
{
    ParsedPage page;
    htmlParserCtxtPtr context = htmlNewParserCtxt();
    // The handler is given the address of a local, so it is set just before the read and cleared
    // straight after it.
    xmlSetStructuredErrorFunc(&page, &CountError);
    htmlDocPtr doc = htmlCtxtReadMemory(context, text.data(), static_cast<int>(text.size()), "page.html", "UTF-8",
                                        HTML_PARSE_NONET);
    xmlSetStructuredErrorFunc(nullptr, nullptr);
    // The context's own error mark is added, so an error that did not reach the handler still
    // counts. One error may be counted twice, which does no harm as the test asks only for zero.
    page.errors += context->errNo != 0;
    if (doc)
        Walk(xmlDocGetRootElement(doc), page);
    // Walk has copied every string by now, so the tree can go. The call accepts null, which covers
    // a failed read.
    xmlFreeDoc(doc);
    htmlFreeParserCtxt(context);
    return page;
}

} // namespace

TEST(HtmlPage, IsWellFormedForAnHtmlParser)
{
    // The second name holds a quote and angle brackets that would end the attribute and open a tag
    // if written raw. The parser must hand it back unchanged as PrpDefScene, with no error.
    for (char const *name : {"demo.kac", "a\"><b>&'.kax"}) {
        ParsedPage const page = Parse(BuildHtmlPage(name));
        EXPECT_EQ(page.errors, 0) << name;
        EXPECT_EQ(page.title, "Lulospin Contents");
        std::vector<std::pair<std::string, std::string>> const attributes = {
            {"id", "obj"}, {"width", "640"}, {"height", "480"},
            {"classid", std::string("CLSID:") + kViewerControlClassId}};
        EXPECT_EQ(page.objectAttributes, attributes) << name;
        std::vector<std::pair<std::string, std::string>> const params = {
            {"PrpFocus", "0"},     {"PrpDrawMode", "2"}, {"PrpCullFace", "0"}, {"PrpLockScene", "0"},
            {"PrpPickMode", "1"},  {"PrpGAxis", "0"},    {"PrpLAxis", "0"},    {"PrpBGColor", "0"},
            {"PrpDefScene", name}};
        EXPECT_EQ(page.params, params) << name;
    }
}

TEST(HtmlPage, EscapesNamesAndLeavesPlaceholdersInThemAlone)
{
    EXPECT_NE(BuildHtmlPage("a\"><script>&'.kac").find("VALUE=\"a&quot;&gt;&lt;script&gt;&amp;&#39;.kac\""),
              std::string::npos);
    // A name that looks like a placeholder must come out literally, so text that was filled in
    // must not be searched for placeholders again.
    EXPECT_NE(BuildHtmlPage("[NAME].kac").find("VALUE=\"[NAME].kac\""), std::string::npos);
    // With no bracket in the name, any '[' left in the page would be a placeholder that was not
    // filled.
    EXPECT_EQ(BuildHtmlPage("x.kac").find('['), std::string::npos);
}

TEST(HtmlPage, ReplacesAWholePageOrNothing)
{
    std::string const scene = kaxtest::TestPath("demo.kac");
    std::string const html = kaxtest::TestPath("demo.html");
    std::ofstream(html) << "old page";
    ASSERT_EQ(WriteHtmlPage(scene), HtmlExportResult::Written);
    EXPECT_NE(ReadFile(html).find("VALUE=\"demo.kac\""), std::string::npos);

    // The folder "missing" does not exist and must not be created, so the write fails and is
    // reported as such.
    EXPECT_EQ(WriteHtmlPage(kaxtest::TestPath("missing/demo.kac")), HtmlExportResult::WriteFailed);
    EXPECT_EQ(WriteHtmlPage(""), HtmlExportResult::NoScenePath);
    EXPECT_EQ(HtmlPathFor("/a/b.kac"), "/a/b.html");
}

// One settings record for the run: what the import or the material dialog leaves in it, the
// other finds there.
TEST(EditorSettingsRecord, StartsWithTheDefaultsAndIsShared)
{
    // A reference, not a copy: the assignments below change the record that every caller sees.
    EditorSettings &settings = GetEditorSettings();
    EXPECT_EQ(&settings, &GetEditorSettings());
    EXPECT_EQ(settings.lastImportExtension, "wrl");
    EXPECT_EQ(settings.lastImportFilterIndex, 0);
    EXPECT_EQ(settings.lastTextureExtension, "bmp");
    EXPECT_EQ(settings.lastTextureFilterIndex, 0);
    EXPECT_FALSE(settings.applyImmediately);
    settings.lastTextureExtension = "png";
    EXPECT_EQ(GetEditorSettings().lastTextureExtension, "png");
    // The record lasts for the whole run, so the defaults are put back; a later test would
    // otherwise find "png".
    settings = EditorSettings();
}
