// URL records and the three conversions.
#include <gtest/gtest.h>

#include <string>
#include <unistd.h>

#include "SgUrl.h"

namespace {
// Splits URL texts into records of kind, host, directory and file, then converts texts to relative
// or absolute form against such a record. The helper parses one text, optionally against a
// reference, and hands back the record. A nonzero result is logged with the text but does not stop
// the test, so texts expected to fail go to ParseUrl directly.
SgUrlRecord Parse(const char* text, const SgUrlRecord* ref = nullptr)
{
    SgUrlRecord r;
    EXPECT_EQ(ParseUrl(text, ref, &r), 0) << text;
    return r;
}
}

TEST(CoreUrl, ParseForms)
{
    struct Case {
        const char* text;
        int kind;
        // The host keeps what is needed to rebuild the text: the scheme for http, the drive letter
        // without its colon, or the two leading backslashes of a share.
        const char* host;
        // Directories have forward slashes and none at either end. A ".." segment removes the one
        // before it, so "/a/b/../c" leaves "a"; at the root it is dropped, and dots inside a name
        // such as "x..y" are content.
        const char* dir;
        const char* file;
    } cases[] = {
        {"/models/cars/a.wrl", 0, "", "models/cars", "a.wrl"},
        {"C:\\models\\cars\\a.wrl", 0, "C", "models/cars", "a.wrl"},
        {"\\\\server\\share\\x.wrl", 0, "\\\\server", "share", "x.wrl"},
        {"http://host.example/x/y.wrl", 1, "http://host.example", "x", "y.wrl"},
        {"http:////host.example/x/y.wrl", 1, "http://host.example", "x", "y.wrl"},
        {"FILE:///tmp/a.wrl", 0, "", "tmp", "a.wrl"},
        {"file:///tmp/a.wrl", 0, "", "tmp", "a.wrl"},
        {"/a/b/../c", 0, "", "a", "c"},
        {"/a/x..y/f", 0, "", "a/x..y", "f"},
        {"/../f", 0, "", "", "f"},
    };
    for (const Case& c : cases) {
        SgUrlRecord r = Parse(c.text);
        EXPECT_EQ(r.kind, c.kind) << c.text;
        EXPECT_STREQ(r.host, c.host) << c.text;
        EXPECT_STREQ(r.directory, c.dir) << c.text;
        EXPECT_STREQ(r.file, c.file) << c.text;
    }
    SgUrlRecord r;
    // A network text needs a path after its host. Null text, in contrast, is accepted.
    EXPECT_EQ(ParseUrl("http://nohostpath", nullptr, &r), 1);
    EXPECT_EQ(ParseUrl(nullptr, nullptr, &r), 0);
    EXPECT_EQ(ParseUrl(std::string(300, 'a').c_str(), nullptr, &r), 1);
}

TEST(CoreUrl, RelativeTextsResolveAgainstTheReferenceOrTheCurrentFolder)
{
    SgUrlRecord posix = Parse("/models/cars/a.wrl");
    SgUrlRecord r = Parse("tex/b.png", &posix);
    EXPECT_STREQ(r.directory, "models/cars/tex");
    EXPECT_STREQ(r.file, "b.png");

    SgUrlRecord net = Parse("http://host.example/x/y.wrl");
    EXPECT_STREQ(ConvertUrl(&net, "z.jpg", 2), "http://host.example/x/z.jpg");
    // A leading slash keeps the reference's host but drops its directory "x".
    EXPECT_STREQ(ConvertUrl(&net, "/top.jpg", 2), "http://host.example/top.jpg");

    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    std::string expect = std::string(cwd) + "/rel.wrl";
    // A working folder that makes the path 255 characters or longer skips this check.
    if (expect.size() < 255) {
        EXPECT_STREQ(ConvertUrl(nullptr, "rel.wrl", 2), expect.c_str());
    }
}

TEST(CoreUrl, Conversions)
{
    SgUrlRecord drive = Parse("C:\\models\\cars\\a.wrl");
    EXPECT_STREQ(ConvertUrl(&drive, "C:\\models\\tex\\b.bmp", 1), "../tex/b.bmp");
    // No relative path leads from one drive to another, so the text comes back unchanged.
    EXPECT_STREQ(ConvertUrl(&drive, "D:\\other\\b.bmp", 1), "D:\\other\\b.bmp");
    EXPECT_STREQ(ConvertUrl(&drive, "c:\\MODELS\\cars\\b.bmp", 1), "b.bmp");
    EXPECT_STREQ(ConvertUrl(&drive, "b.bmp", 2), "C:\\models\\cars\\b.bmp");

    SgUrlRecord posix = Parse("/models/cars/a.wrl");
    struct Case {
        const char* text;
        const char* relative;
    } cases[] = {
        {"/models/tex/b.bmp", "../tex/b.bmp"},
        {"/models/cars/sub/deep/b.bmp", "sub/deep/b.bmp"},
        {"/models/b.bmp", "../b.bmp"},
        {"/other/x/b.bmp", "../../other/x/b.bmp"},
        {"/models/cars/b.bmp", "b.bmp"},
    };
    // The reference directory has two levels. "/other/x/b.bmp" shares neither, so it climbs twice;
    // "/models/tex/b.bmp" shares "models" and climbs once.
    for (const Case& c : cases)
        EXPECT_STREQ(ConvertUrl(&posix, c.text, 1), c.relative) << c.text;
    EXPECT_STREQ(ConvertUrl(&posix, "../tex/b.bmp", 2), "/models/tex/b.bmp");
    EXPECT_STREQ(ConvertUrl(&posix, "x", 0), "x");
    EXPECT_EQ(ConvertUrl(&posix, "x", 3), nullptr);
    EXPECT_STREQ(ConvertUrl(&posix, "http://h/x/y.png", 1), "http://h/x/y.png");
}

TEST(CoreUrl, CaseHelpers)
{
    EXPECT_EQ(CompareNoCase("ABC", "abc"), 0);
    EXPECT_EQ(CompareNoCase("abc", "abd"), -1);
    EXPECT_EQ(CompareNoCase("b", "A"), 1);
    char t[] = "MiXeD";
    // Lowercasing happens in place, hence the writable array.
    ToLower(t);
    EXPECT_STREQ(t, "mixed");
}
