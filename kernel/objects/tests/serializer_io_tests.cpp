// The IO channels: memory streams, text buffers, text over a caller's string, and disk files.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "kaxDictionary.h"
#include "kaxFile.h"
#include "kaxList.h"
#include "kaxNumber.h"
#include "kaxPath.h"
#include "kaxSerializer.h"
#include "kaxStream.h"
#include "kaxString.h"
#include "kaxTextBufferIO.h"
#include "kaxTextIO.h"
#include "kaxTestFolder.h"

namespace {

std::string DataPath(char const *name)
{
    return kaxtest::TestPath(name);
}

// Binary mode keeps CR LF as given. The stream closes on return, so the bytes are in the file
// before a test opens it.
void WriteBytes(std::string const &path, std::string const &bytes)
{
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

// A file that cannot be opened gives an empty string, not an error.
std::string ReadBytes(std::string const &path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(Stream, ReadsItsBytesThenReportsTheEnd)
{
    unsigned char bytes[] = {'a', 'b', 'c', 0xE9, 'e'};
    kaxStream s(bytes, 5);
    // The closed read takes nothing: after Open the first byte is still 'a'.
    EXPECT_EQ(s.InputChar(), 0); // closed
    s.Open();
    EXPECT_EQ(s.InputChar(), 'a');
    EXPECT_EQ(s.InputChar(), 'b');
    EXPECT_EQ(s.InputChar(), 'c');
    // Bytes come out unsigned, so 0xE9 is 233. The text IO below returns the same byte as a
    // negative number.
    EXPECT_EQ(s.InputChar(), 233);
    EXPECT_FALSE(s.IsEnd());
    EXPECT_EQ(s.InputChar(), 'e');
    EXPECT_TRUE(s.IsEnd());
    // A read at the end gives 0, which a zero byte in the data would give too; IsEnd tells them
    // apart.
    EXPECT_EQ(s.InputChar(), 0);
    EXPECT_EQ(s.GetLength(), 5u);
}

TEST(Stream, PositionsStayInsideTheBytes)
{
    unsigned char bytes[] = {'1', '2', '3'};
    kaxStream s(bytes, 3);
    s.Open();
    // Valid positions are 0 to length - 1, so the place behind the last byte is refused.
    EXPECT_FALSE(s.SetCurrentPos(3));
    EXPECT_TRUE(s.SetCurrentPos(2));
    EXPECT_FALSE(s.SetCurrentPos(-1));
    // Seek counts from the current position: 2 - 2 = 0. The next step back would leave the bytes,
    // so it fails and the position stays 0.
    EXPECT_TRUE(s.Seek(-2));
    EXPECT_FALSE(s.Seek(-1));
    long pos = -1;
    EXPECT_TRUE(s.GetCurrentPos(pos));
    EXPECT_EQ(pos, 0);
    char buf[8] = {};
    void *p = buf;
    unsigned long got = 0;
    // Asking for more than is left is no failure; the count tells how many bytes arrived.
    EXPECT_TRUE(s.Input(p, 8, got));
    EXPECT_EQ(got, 3u);
    EXPECT_EQ(std::string(buf, 3), "123");
}

TEST(Stream, WritesGoToTheEndAndCopiesAreDeep)
{
    kaxStream s;
    unsigned long n = 2, written = 0;
    EXPECT_FALSE(s.Output("ab", n, written)); // closed: nothing changes
    EXPECT_EQ(s.GetLength(), 0u);
    s.Open();
    EXPECT_TRUE(s.Output("ab", n, written));
    EXPECT_EQ(written, 2u);
    EXPECT_EQ(s.OutputChar('c'), 'c');
    // OutputChar returns the character as a signed value, so 0xE9 comes back as -23, unlike the
    // 233 that InputChar gives.
    EXPECT_EQ(s.OutputChar(static_cast<char>(0xE9)), static_cast<signed char>(0xE9));
    EXPECT_EQ(s.GetLength(), 4u);
    for (int i = 0; i < 100; ++i)
        s.OutputChar('x');
    EXPECT_EQ(s.GetLength(), 104u);
    kaxStream copy(s);
    s.OutputChar('y');
    // The byte added to the original afterwards must not reach the copy. The copy does take over
    // the open state.
    EXPECT_EQ(copy.GetLength(), 104u);
    EXPECT_TRUE(copy.IsOpen());
    // Copy returns a new object that the caller has to delete.
    kaxIO *again = copy.Copy();
    EXPECT_TRUE(again->IsOpen());
    delete again;
}

TEST(Stream, HoldsTheBytesItIsMadeFromWithoutSpareRoom)
{
    // A scene handed over as bytes is kept once, not in an array twice its size. The growth
    // step is the size (8 at least); the first write then doubles the array.
    struct Bytes : kaxTextBufferIO {
        using kaxTextBufferIO::kaxTextBufferIO;
        unsigned Capacity() const { return m_bytes.GetBufferSize(); }
        unsigned Step() const { return m_bytes.GetExpandSize(); }
    };
    struct Stream : kaxStream {
        using kaxStream::kaxStream;
        unsigned Capacity() const { return m_bytes.GetBufferSize(); }
        unsigned Step() const { return m_bytes.GetExpandSize(); }
    };
    struct Case {
        unsigned length;
        unsigned capacity, step;           // as made
        // For 5 bytes the array holds exactly 5 and the step is the minimum, 8. One more byte
        // doubles the array to 10, and the step follows. An empty array cannot double, so it grows
        // by the step to 8.
        unsigned writtenCapacity, written; // after one more byte: capacity and step
    } const cases[] = {
        {0, 0, 8, 8, 8}, {5, 5, 8, 10, 10}, {8, 8, 8, 16, 16}, {9, 9, 9, 18, 18}, {1000000, 1000000, 1000000, 2000000, 2000000},
    };
    for (Case const &c : cases) {
        SCOPED_TRACE(c.length);
        // One element more than needed, so that data() points at real storage even for length 0
        // and the case differs from the null pointer tried below.
        std::vector<unsigned char> data(c.length + 1, 'q');
        Stream s(data.data(), c.length);
        EXPECT_EQ(s.GetLength(), c.length);
        EXPECT_EQ(s.Capacity(), c.capacity);
        EXPECT_EQ(s.Step(), c.step);
        s.Open();
        EXPECT_EQ(s.OutputChar('x'), 'x');
        EXPECT_EQ(s.GetLength(), c.length + 1);
        EXPECT_EQ(s.Capacity(), c.writtenCapacity);
        EXPECT_EQ(s.Step(), c.written);
        EXPECT_EQ(static_cast<unsigned char const *>(s)[c.length], 'x');
        if (c.length > 0)
            EXPECT_EQ(static_cast<unsigned char const *>(s)[c.length - 1], 'q');
    }
    Stream empty;
    EXPECT_EQ(empty.Capacity(), 1u);
    EXPECT_EQ(empty.Step(), 8u);
    Stream none(nullptr, 5); // nothing to copy: room for the bytes, none held
    EXPECT_EQ(none.GetLength(), 0u);
    EXPECT_EQ(none.Capacity(), 5u);
    Bytes text(StrPtr("xy")); // the text and its terminator
    EXPECT_EQ(text.Capacity(), 3u);
    EXPECT_EQ(text.Step(), 8u);
    EXPECT_STREQ(static_cast<char const *>(text), "xy");
}

TEST(TextBuffer, StaysZeroTerminated)
{
    kaxTextBufferIO t(StrPtr("xy"));
    t.Open();
    EXPECT_EQ(t.StrLen(), 2u);
    // Position 2 is the terminator of "xy" and is refused, so nothing can be placed on or behind
    // it.
    EXPECT_FALSE(t.SetCurrentPos(2));
    EXPECT_FALSE(t.SetCurrentPos(3));
    EXPECT_TRUE(t.SetCurrentPos(1));
    unsigned long n = 2, written = 0;
    // Output appends whatever the position is: with the position at 1 the result is "xyab", not
    // "xab".
    EXPECT_TRUE(t.Output("ab", n, written));
    EXPECT_STREQ(static_cast<char const *>(t), "xyab");
    EXPECT_EQ(t.StrLen(), 4u);
    // A zero character adds nothing, otherwise the "!" that follows would be hidden behind a
    // terminator.
    EXPECT_EQ(t.OutputChar('\0'), 0);
    EXPECT_EQ(t.OutputChar('!'), '!');
    EXPECT_STREQ(static_cast<char const *>(t), "xyab!");
    ASSERT_TRUE(t.SetCurrentPos(4));
    EXPECT_EQ(t.InputChar(), '!');
    EXPECT_FALSE(t.IsEnd());
    EXPECT_EQ(t.InputChar(), 0); // the terminator, then the end
    EXPECT_TRUE(t.IsEnd());
    kaxTextBufferIO empty;
    EXPECT_EQ(empty.StrLen(), 0u);
}

TEST(Stream, RoomAtTheEndIsFilledInPlace)
{
    // A writer asks for room, fills part of it and commits that part: the bytes join the stream
    // as Output would add them; a text buffer keeps its terminator behind them.
    struct Case {
        char const *name;
        kaxStream *io;
        std::string before;
    };
    unsigned char const ab[] = {'a', 'b'};
    kaxStream stream(ab, 2);
    kaxTextBufferIO text(StrPtr("ab"));
    for (Case c : {Case{"stream", &stream, "ab"}, Case{"text buffer", &text, "ab"}}) {
        SCOPED_TRACE(c.name);
        kaxIO &io = *c.io;
        EXPECT_EQ(io.Room(4), nullptr); // closed
        EXPECT_FALSE(io.Commit(1));
        io.Open();
        char *room = io.Room(4);
        ASSERT_NE(room, nullptr);
        std::memcpy(room, "cdef", 4);
        // Commits three of the four bytes, so the "f" stays outside the stream.
        ASSERT_TRUE(io.Commit(3));
        unsigned char const *bytes = *c.io;
        EXPECT_EQ(std::string(reinterpret_cast<char const *>(bytes), 5), "abcde");
        long pos = -1;
        EXPECT_TRUE(io.GetCurrentPos(pos));
        EXPECT_EQ(pos, 5);
        // After the commit the stream is at its end, but the text buffer still has its terminator
        // to read.
        EXPECT_TRUE(io.IsEnd() || c.io == &text);
        // Room given up: nothing joins, the text stays whole.
        room = io.Room(1000);
        ASSERT_NE(room, nullptr);
        // Fills the whole room, so for the text buffer the z's lie where its terminator belongs.
        // Commit(0) has to leave a terminated "abcde" all the same.
        std::memset(room, 'z', 1000);
        EXPECT_TRUE(io.Commit(0));
        EXPECT_FALSE(io.Commit(5000)); // past the room: nothing joins
        // Fetched again because asking for a large room may move the array and leave the earlier
        // pointer dangling.
        bytes = *c.io;
        EXPECT_EQ(std::string(reinterpret_cast<char const *>(bytes), 5), "abcde");
    }
    EXPECT_EQ(stream.GetLength(), 5u);
    EXPECT_EQ(text.StrLen(), 5u);
    EXPECT_STREQ(static_cast<char const *>(text), "abcde");
}

namespace {
// Several megabytes of text: deep elements, long strings with escapes, numbers and dictionaries.
kaxList LargeScene()
{
    kaxList scene;
    std::string longText(200000, 'q');
    // Replaces every 97th character by one of the eight that need an escape. Since 97 leaves 1
    // when divided by 8, the index steps through all of them: position 0 gets "<", 97 gets "&",
    // 194 gets ">".
    for (std::size_t i = 0; i < longText.size(); i += 97)
        longText[i] = "<&> \t\"\n\r"[i % 8];
    scene.Add(kaxString(StrPtr(longText.c_str())));
    kaxList nested;
    nested.Add(kaxNumber(0.1));
    // 69 wraps around the first list give 70 levels, the depth at which the layout test also
    // checks the tabs.
    for (int i = 1; i < 70; ++i) {
        kaxList outer;
        outer.Add(kaxNumber(i));
        outer.Add(nested);
        nested = outer;
    }
    scene.Add(nested);
    for (int i = 0; i < 20000; ++i) {
        kaxDictionary d;
        d.data().Add(StrPtr(("key " + std::to_string(i)).c_str()), kaxNumber(i * 0.37));
        d.data().Add(StrPtr("f"), kaxNumber(static_cast<float>(i) / 3.0f));
        scene.Add(d);
    }
    return scene;
}
} // namespace

TEST(Stream, SerializerWritesTheSameBytesThroughEveryChannel)
{
    // Memory streams take the text into their own bytes; a text IO (over a string) is sent it in
    // blocks.
    kaxList const scene = LargeScene();
    auto write = [&](kaxIO &io) {
        io.Open();
        kaxSerializer s;
        s.SetIO(&io);
        EXPECT_TRUE(s.Write(&scene));
    };
    StrPtr sent("");
    // Works on "sent" itself, so the string holds the full text after the write and can serve as
    // the expected result for the other channels.
    kaxTextIO textIO(sent);
    write(textIO);
    std::string const expected(sent.data(), sent.StrLen());
    // Makes sure the scene is large enough to need many blocks and several growths of the buffers;
    // a small text would not test them.
    ASSERT_GT(expected.size(), 1000000u);
    kaxTextBufferIO text(StrPtr("before"));
    write(text);
    // The text goes behind the 6 characters of "before", as opening does not clear the buffer.
    EXPECT_EQ(text.StrLen(), expected.size() + 6);
    EXPECT_TRUE(std::string(static_cast<char const *>(text)) == "before" + expected);
    kaxStream stream;
    write(stream);
    // An assertion, because the memcmp below would read past the stream's end if it were shorter.
    ASSERT_EQ(stream.GetLength(), expected.size());
    EXPECT_TRUE(std::memcmp(static_cast<unsigned char const *>(stream), expected.data(), expected.size()) == 0);
}

TEST(TextIO, WorksOnTheCallersString)
{
    StrPtr text("a");
    text += static_cast<char>(0xE9);
    kaxTextIO io(text);
    io.Open();
    EXPECT_EQ(io.InputChar(), 'a');
    EXPECT_LT(io.InputChar(), 0); // bytes above 127 come out negative
    EXPECT_TRUE(io.IsEnd());
    // Two characters allow positions 0 and 1, as with the other memory channels.
    EXPECT_FALSE(io.SetCurrentPos(2));
    unsigned long n = 4, written = 99;
    EXPECT_TRUE(io.Output("bc\0d", n, written));
    EXPECT_EQ(written, 2u); // the count is set: up to the zero byte
    EXPECT_EQ(text.StrLen(), 4u);
    kaxTextIO copy(io);
    copy.OutputChar('z');
    EXPECT_EQ(text.StrLen(), 5u); // the copy shares the string
}

TEST(TextIO, SerializerWritesIntoAString)
{
    StrPtr text("");
    {
        kaxTextIO io(text);
        io.Open();
        kaxSerializer s;
        s.SetIO(&io);
        // The cast gives the temporary number an address to pass; it lives until the end of the
        // whole expression, so also during the write.
        EXPECT_TRUE(s.Write(&static_cast<kaxObject const &>(kaxNumber(4))));
    }
    EXPECT_STREQ(text.data(), "\n<NUM>4 \n</NUM>");
}

TEST(Path, HoldsAFileName)
{
    kaxPath empty, named(StrPtr("a/b.kac"));
    EXPECT_EQ(empty.RefFileName().StrLen(), 0u);
    empty = named;
    EXPECT_STREQ(empty.RefFileName().data(), "a/b.kac");
    kaxPath copy(named);
    copy.SetFileName(StrPtr("c"));
    EXPECT_STREQ(named.RefFileName().data(), "a/b.kac");
}

TEST(File, WritesLineFeedsAndReadsWithoutCarriageReturns)
{
    std::string path = DataPath("lines.kac");
    {
        kaxFile f(StrPtr(path.c_str()), StrPtr(""));
        // The block closes the file when it ends, before ReadBytes looks at it.
        ASSERT_TRUE(f.Open("w"));
        unsigned long n = 4, written = 0;
        EXPECT_TRUE(f.Output("a\nb\n", n, written));
        EXPECT_EQ(f.OutputChar('c'), 'c');
    }
    EXPECT_EQ(ReadBytes(path), "a\nb\nc");

    WriteBytes(path, "x\r\ny\r\r\nz");
    kaxFile f;
    f.SetPath(kaxPath(StrPtr(path.c_str())));
    // The mode letter is taken in either case.
    ASSERT_TRUE(f.Open("R"));
    std::string got;
    for (int c; !f.IsEnd() && (c = f.InputChar()) != 0;)
        got += static_cast<char>(c);
    // Two carriage returns before a line feed: the first is passed over, the second returned.
    EXPECT_EQ(got, "x\ny\r\nz");
    EXPECT_TRUE(f.IsEnd());
}

TEST(File, EndIsReportedOneReadAfterTheLastByte)
{
    std::string path = DataPath("three.kac");
    WriteBytes(path, "abc");
    kaxFile f(StrPtr(path.c_str()), StrPtr("r"));
    ASSERT_TRUE(f.Open("r"));
    for (char expected : std::string("abc")) {
        EXPECT_FALSE(f.IsEnd());
        EXPECT_EQ(f.InputChar(), expected);
    }
    // Unlike a memory stream, a file does not know its end right after the last byte: one more
    // read has to fail first. A loop that tests only IsEnd therefore gets an extra 0.
    EXPECT_FALSE(f.IsEnd());
    EXPECT_EQ(f.InputChar(), 0);
    EXPECT_TRUE(f.IsEnd());
}

TEST(File, OpenModesAndPositions)
{
    std::string path = DataPath("modes.kac");
    WriteBytes(path, "a\r\nbcd");
    kaxFile f(StrPtr(path.c_str()), StrPtr(""));
    EXPECT_FALSE(f.Open("a"));
    EXPECT_FALSE(f.IsOpen());
    ASSERT_TRUE(f.Open("r"));
    EXPECT_FALSE(f.Open("r"));
    EXPECT_TRUE(f.IsOpen());
    // A move by nothing counts as a failure, though setting position 0 outright succeeds.
    EXPECT_FALSE(f.Seek(0));
    EXPECT_TRUE(f.SetCurrentPos(0));
    EXPECT_FALSE(f.SetCurrentPos(-1));
    // The position may go past the end and is not cut back to the file's 6 bytes: from 100, a step
    // of -99 arrives at 1.
    EXPECT_TRUE(f.Seek(100));
    EXPECT_TRUE(f.IsEnd());
    EXPECT_TRUE(f.Seek(-99));
    long pos = 0;
    EXPECT_TRUE(f.GetCurrentPos(pos));
    EXPECT_EQ(pos, 1);
    ASSERT_TRUE(f.SetCurrentPos(0));
    char buf[16] = {};
    void *p = buf;
    unsigned long got = 0;
    EXPECT_TRUE(f.Input(p, 16, got));
    EXPECT_EQ(got, 5u); // reached the end: the carriage return is not counted
    EXPECT_EQ(std::string(buf, got), "a\nbcd");
    // Short of the end too only the bytes handed out count, not the carriage return passed.
    ASSERT_TRUE(f.SetCurrentPos(0));
    // The carriage return uses up one of the four bytes asked for, so three characters arrive
    // while the position moves by four.
    EXPECT_TRUE(f.Input(p, 4, got));
    EXPECT_EQ(std::string(buf, got), "a\nb");
    EXPECT_TRUE(f.GetCurrentPos(pos));
    EXPECT_EQ(pos, 4);
    EXPECT_TRUE(f.Close());
    EXPECT_FALSE(f.Close());

    kaxFile missing(StrPtr(DataPath("missing.kac").c_str()), StrPtr(""));
    EXPECT_FALSE(missing.Open("r"));
    EXPECT_EQ(missing.RefMode(), "r");
    // The mode is taken whether or not the file opens, for writing as for reading.
    kaxFile unwritable(StrPtr(DataPath("no-such-folder/x.kac").c_str()), StrPtr(""));
    EXPECT_FALSE(unwritable.Open("W"));
    EXPECT_FALSE(unwritable.IsOpen());
    EXPECT_EQ(unwritable.RefMode(), "w");
    WriteBytes(DataPath("empty.kac"), "");
    kaxFile empty(StrPtr(DataPath("empty.kac").c_str()), StrPtr(""));
    // A file of no bytes cannot be opened for reading, so a caller cannot tell it from a missing
    // one by this result.
    EXPECT_FALSE(empty.Open("r"));
    EXPECT_TRUE(empty.IsEnd());
}

TEST(File, BackslashesSeparateFolders)
{
    std::string path = kaxtest::TestFolder().string() + "\\backslash.kac";
    {
        kaxFile f(StrPtr(path.c_str()), StrPtr(""));
        ASSERT_TRUE(f.Open("w"));
        EXPECT_EQ(f.OutputChar('k'), 'k');
    }
    // Read back under the usual path, which proves that the backslash was taken as a separator and
    // not as part of the name.
    EXPECT_EQ(ReadBytes(DataPath("backslash.kac")), "k");
    kaxFile f(StrPtr(path.c_str()), StrPtr(""));
    ASSERT_TRUE(f.Open("r"));
    EXPECT_EQ(f.InputChar(), 'k');
}

TEST(File, OpenThroughADescriptor)
{
    std::string path = DataPath("descriptor.kac");
    WriteBytes(path, "q");
    kaxFile f(StrPtr(path.c_str()), StrPtr("r"));
    kaxIODescriptor notAPath;
    EXPECT_FALSE(f.Open(&notAPath));
    EXPECT_FALSE(f.Open(static_cast<kaxIODescriptor *>(nullptr)));
    kaxPath any(StrPtr("ignored"));
    // The descriptor has to be a path, but its name is not used: the file opens under its own
    // name, as the 'q' shows.
    ASSERT_TRUE(f.Open(&any));
    EXPECT_EQ(f.InputChar(), 'q');
    kaxIO *copy = f.Copy();
    EXPECT_FALSE(copy->IsOpen()); // a copy never shares the mapping
    delete copy;
    // Deleting the copy leaves the original open at its end, where a read gives 0.
    EXPECT_EQ(f.InputChar(), 0);
}

TEST(File, SceneRoundTripThroughADiskFile)
{
    std::string path = DataPath("scene.kac");
    kaxList l;
    l.Add(kaxNumber(1));
    l.Add(kaxString(StrPtr("two words")));
    {
        kaxFile f(StrPtr(path.c_str()), StrPtr(""));
        ASSERT_TRUE(f.Open("w"));
        kaxSerializer s;
        s.SetIO(&f);
        ASSERT_TRUE(s.Write(&l));
    }
    std::string bytes = ReadBytes(path);
    EXPECT_EQ(bytes.front(), '\n');
    EXPECT_EQ(bytes.substr(bytes.size() - 7), "</LIST>");
    // Written elsewhere with CR LF line ends, it reads the same.
    std::string crlf;
    for (char c : bytes)
        crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    // Each line feed now has a carriage return before it. The file channel drops these while
    // reading, so the scene must compare equal to the one written.
    WriteBytes(path, crlf);
    kaxFile f(StrPtr(path.c_str()), StrPtr(""));
    ASSERT_TRUE(f.Open("r"));
    kaxSerializer s;
    s.SetIO(&f);
    ASSERT_TRUE(s.ReadTag());
    std::unique_ptr<kaxObject> back(s.CreateObject());
    ASSERT_TRUE(back);
    EXPECT_TRUE(*back == l);
}

} // namespace
