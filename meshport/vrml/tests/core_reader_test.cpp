// Text reader: characters, words, comments, strings and the token tree.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "SgLocalHeap.h"
#include "core_test_util.h"
#include "kaxTestFolder.h"

namespace {
// The tree as "text(line)" items, children in parentheses.
std::string Shape(const SgToken* t, bool lines = false)
{
    std::string s;
    for (; t; t = t->next) {
        if (!s.empty())
            s += ' ';
        s += t->text ? t->text : "?";
        if (lines)
            s += "@" + std::to_string(t->line);
        const SgToken* kids = SgIsPackedGroup(t) ? *SgGroupContent(const_cast<SgToken*>(t)) : t->child;
        if (kids)
            s += "(" + Shape(kids, lines) + ")";
    }
    return s;
}

std::vector<std::string> Words(const std::string& text, bool comments = true)
{
    StringChars chars(text);
    KwReadWord words(&chars);
    if (comments)
        words.EnableComments();
    std::vector<std::string> out;
    char buf[256];
    while (words.ReadWord(buf, sizeof buf) > 0)
        out.emplace_back(buf);
    return out;
}
}

TEST(CoreReader, GroupWithABox)
{
    Tokens t("#VRML V2.0 utf8\nGroup { children [ Box {} ] }\n");
    EXPECT_EQ(t.status, 0);
    EXPECT_EQ(Shape(t.head), "Group {}(children [](Box {}))");
}

TEST(CoreReader, CommasAndStrings)
{
    // Commas are white space wherever they stand; inside a string they are content.
    EXPECT_EQ(Shape(Tokens("1, 2,3 [4,] {,}").head), "1 2 3 [](4) {}");
    EXPECT_EQ(Shape(Tokens("\"a, b\"").head), "\"\"(a, b)");
    Tokens s("\"a b\" \"\"");
    EXPECT_EQ(Shape(s.head), "\"\"(a b) \"\"()");
    ASSERT_NE(s.head->next->child, nullptr);
    EXPECT_STREQ(s.head->next->child->text, "");
    EXPECT_EQ(Shape(Tokens("\"say \\\"hi\\\" # not a comment\"").head), "\"\"(say \\\"hi\\\" # not a comment)");
}

TEST(CoreReader, NulBytesInAStringAreDropped)
{
    // Held as text, a NUL would end the value early and could leave a backslash on its own before it.
    EXPECT_EQ(Shape(Tokens(std::string("\"a\\\0\0b\" \"\0\"", 11)).head), "\"\"(a\\b) \"\"()");
}

TEST(CoreReader, StringContentIsNeverAGroupBoundary)
{
    Tokens t("Text { string [ \"]\" \"}\" \"[\" ] } Box {}");
    EXPECT_EQ(t.status, 0);
    EXPECT_EQ(Shape(t.head), "Text {}(string [](\"\"(]) \"\"(}) \"\"([))) Box {}");
}

TEST(CoreReader, MultiByteCharactersKeepTheClosingQuote)
{
    // Three-byte UTF-8 characters right before the closing quote and inside words.
    Tokens t("\"\xE6\x97\xA5\xE6\x9C\xAC\" W\xE3\x81\x82] next");
    EXPECT_EQ(Shape(t.head), "\"\"(\xE6\x97\xA5\xE6\x9C\xAC) W\xE3\x81\x82");
    // A double-byte code page pair whose trail byte is a delimiter's code stays one character.
    EXPECT_EQ(Words("A\x81]B"), std::vector<std::string>({"A\x81]B"}));
}

TEST(CoreReader, LongWordsAndStringsAreSplit)
{
    std::string word(300, 'x');
    Tokens t(word);
    ASSERT_NE(t.head, nullptr);
    EXPECT_EQ(std::string(t.head->text).size(), 255u);
    ASSERT_NE(t.head->next, nullptr);
    EXPECT_EQ(std::string(t.head->next->text).size(), 45u);

    Tokens s("\"" + std::string(600, 'y') + "\"");
    ASSERT_NE(s.head, nullptr);
    std::size_t total = 0;
    for (SgToken* c = s.head->child; c; c = c->next) {
        EXPECT_LE(std::string(c->text).size(), 255u);
        total += std::string(c->text).size();
    }
    EXPECT_EQ(total, 600u);
}

// Words, strings, comments and line ends keep their meaning across many buffer refills.
TEST(CoreReader, LargeInputReadsLikeSmallOne)
{
    const std::string piece = "word1\t word2,\"s t\" [x]#note\r\nyy\xC3\xBCzz  -1.25e3}\n";
    const std::vector<std::string> once = {"word1", "word2", ",", "\"", "s t", "\"", "[", "x", "]",
                                           "yy\xC3\xBCzz", "-1.25e3", "}"};
    const int n = 3000;
    std::string text;
    std::vector<std::string> want;
    for (int i = 0; i < n; ++i) {
        text += piece;
        want.insert(want.end(), once.begin(), once.end());
    }
    EXPECT_EQ(Words(text), want);

    StringChars chars(text);
    KwReadWord words(&chars);
    words.EnableComments();
    char buf[256];
    while (words.ReadWord(buf, sizeof buf) > 0) {
    }
    EXPECT_EQ(words.LineNumber(), 2 * n + 1);
}

// Words read in place are the words ReadWord gives, with the same content marks and the same line
// number after each, whatever ends them and wherever the buffer refills.
TEST(CoreReader, WordsInPlaceMatchCopiedWords)
{
    struct Case {
        std::string text;
        bool comments;
        int size;  // the word buffer: small sizes split long words
    };
    std::string large;
    for (int i = 0; i < 3000; ++i)
        large += "w1\t w2,\"s t\" [x]#note\r\nyy\xC3\xBCzz  -1.25e3}\n 1 2 3,\n\r4\t5 ]'q'{a\\b}";
    const Case cases[] = {
        {"[ 1, 2 3, ] after", true, 256},
        {"a#b c # note\nd", false, 256},
        {"a#b c # note\nd", true, 256},
        {"one\r\ntwo\n\rthree\n\nfour\rfive", true, 256},
        {"abcdefghijkl mn,opqrstuvwx]", true, 5},
        {"\"str\" \"\" x\"y\"z 'q'", true, 256},
        {"tail", true, 256},
        {large, true, 256},
        {large, false, 7},
    };
    for (const Case& c : cases) {
        StringChars copiedChars(c.text), inPlaceChars(c.text);
        KwReadWord copied(&copiedChars), inPlace(&inPlaceChars);
        if (c.comments) {
            copied.EnableComments();
            inPlace.EnableComments();
        }
        std::vector<char> a(c.size), b(c.size);
        for (int k = 0;; ++k) {
            bool ca = false, cb = false;
            const char* text = nullptr;
            int la = copied.ReadWord(a.data(), c.size, &ca);
            int lb = inPlace.ReadWordInPlace(b.data(), c.size, &text, &cb);
            ASSERT_EQ(la, lb) << c.text.substr(0, 40) << " word " << k;
            ASSERT_EQ(std::string(a.data(), la), std::string(text, lb)) << c.text.substr(0, 40) << " word " << k;
            ASSERT_EQ(ca, cb) << c.text.substr(0, 40) << " word " << k;
            ASSERT_EQ(copied.LineNumber(), inPlace.LineNumber()) << c.text.substr(0, 40) << " word " << k;
            if (la == 0)
                break;
        }
    }
}

TEST(CoreReader, CommentsEndWordsAndLines)
{
    EXPECT_EQ(Words("a # comment\nb"), std::vector<std::string>({"a", "b"}));
    EXPECT_EQ(Words("word#comment\nnext"), std::vector<std::string>({"word", "next"}));
    EXPECT_EQ(Words("\"#in string\""), std::vector<std::string>({"\"", "#in string", "\""}));
    EXPECT_EQ(Words("a#b", false), std::vector<std::string>({"a#b"}));
}

TEST(CoreReader, LineNumbers)
{
    Tokens t("a\nb c\r\nd\n\ne");
    EXPECT_EQ(Shape(t.head, true), "a@2 b@2 c@3 d@4 e@5");
}

TEST(CoreReader, MismatchesAreReported)
{
    Tokens stray("a ] b");
    EXPECT_EQ(Shape(stray.head), "a");
    EXPECT_EQ(stray.pass.ErrorCode(), 0);
    EXPECT_STREQ(stray.pass.ErrorText(), "Parentheses No Match at 1");

    Tokens open("Group { children [ Box {} ");
    EXPECT_NE(open.status, 0);
    EXPECT_EQ(open.pass.ErrorCode(), 1);
    EXPECT_STREQ(open.pass.ErrorText(), "'}' is missing for '{' at 1");
    EXPECT_EQ(Shape(open.head), "Group {}(children [](Box {}))");

    Tokens wrong("[ 1 }");
    EXPECT_EQ(wrong.pass.ErrorCode(), 1);

    Tokens str("\"never closed");
    EXPECT_EQ(str.pass.ErrorCode(), 1);
    EXPECT_STREQ(str.pass.ErrorText(), "Open String at 1");

    EXPECT_NE(Tokens("").status, 0);
    EXPECT_NE(Tokens("# only a comment\n").status, 0);
}

TEST(CoreReader, DeepNestingIsRefused)
{
    std::string deep(100000, '[');
    Tokens t(deep);
    EXPECT_EQ(t.pass.ErrorCode(), 1);
    EXPECT_NE(t.status, 0);
}

TEST(CoreReader, LocalHeapRoundsAndGrows)
{
    SgLocalHeap heap;
    char* a = static_cast<char*>(heap.Allocate(1));
    char* b = static_cast<char*>(heap.Allocate(1));
    EXPECT_EQ(b - a, 16);
    void* big = heap.Allocate(200000);
    ASSERT_NE(big, nullptr);
    char* c = static_cast<char*>(heap.Allocate(1));
    ASSERT_NE(c, nullptr);
    EXPECT_STREQ(heap.Duplicate("abc"), "abc");
    EXPECT_EQ(heap.Allocate(static_cast<std::size_t>(-1)), nullptr);
}

TEST(CoreReader, FileReaderOpensAndFails)
{
    KwReadWordFile missing;
    EXPECT_EQ(missing.Open("/nonexistent/file.wrl"), nullptr);
    EXPECT_EQ(missing.Close(), 0);
    // What is not a regular file is not read: a device that never ends, a pipe that may never
    // be written, a folder.
    std::string pipe = kaxtest::TestPath("core_reader_pipe");
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    for (std::string other : {std::string("/dev/zero"), pipe, kaxtest::TestPath("")}) {
        KwReadWordFile reader;
        EXPECT_EQ(reader.Open(other.c_str()), nullptr) << other;
    }

    std::string path = kaxtest::TestPath("core_reader_small.wrl");
    std::FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fputs("#VRML V2.0 utf8\r\nShape { }\r\n", f);
    std::fclose(f);
    KwReadWordFile reader;
    ASSERT_NE(reader.Open(path.c_str()), nullptr);
    SgVrmlPass1 pass;
    EXPECT_EQ(pass.Parse(&reader), 0);
    EXPECT_EQ(Shape(pass.Head(), true), "Shape@2 {}@2");
}

// A file read while another is being realized (an inline or an external prototype) makes its own
// token heap current; once it is gone the outer read's number groups must expand into the outer heap.
TEST(CoreReader, ANestedReadGivesTheOuterReadItsTokenHeapBack)
{
    Tokens outer("[1 2 3] [4 5]");
    SgLocalHeap* const outerHeap = SgTokenHeap();
    ASSERT_NE(outerHeap, nullptr);
    {
        Tokens inner("[6 7]");
        EXPECT_NE(SgTokenHeap(), outerHeap);
        EXPECT_EQ(Shape(inner.head), "[](6 7)");
    }
    EXPECT_EQ(SgTokenHeap(), outerHeap);
    EXPECT_EQ(Shape(outer.head), "[](1 2 3) [](4 5)");
}
