// The refill function: pieces never end inside an attribute value opened after the last ">".
#include <gtest/gtest.h>

#include <string>

#include "brFileXVL3SaxRead.h"

namespace {

struct Fill {
  explicit Fill(std::string const &doc) : text(doc), in(nullptr) {
    in.OpenMemory(text.data(), static_cast<long>(text.size()));
  }
  // One request of n bytes; the piece delivered, or "#1" / "#-1" for the other answers.
  std::string Next(long n, int cont) {
    std::string buf(static_cast<size_t>(n), '\0');
    long size = n;
    int r = brXVL3FillChunk(&in, reinterpret_cast<unsigned char *>(&buf[0]), &size, cont);
    if (r != 0) return "#" + std::to_string(r);
    return buf.substr(0, static_cast<size_t>(size));
  }
  std::string text;
  brXVL3InStream in;
};

TEST(SaxFill, Pieces) {
  // A document of exactly one piece ending with ">": whole, then the end.
  std::string doc(1023, ' ');
  doc += '>';
  Fill a(doc);
  EXPECT_EQ(a.Next(1024, 0), doc);
  EXPECT_EQ(a.Next(1024, 1), "");
  // A second start request reads nothing.
  EXPECT_EQ(a.Next(1024, 0), std::string(1024, '\0'));

  // An attribute value opened at the piece's end moves to the next piece with its "=".
  Fill b("<a ix=\"1 2 3\"/>");
  EXPECT_EQ(b.Next(10, 0), "<a ix");
  EXPECT_EQ(b.Next(10, 1), "=\"1 2 3\"/>");
  EXPECT_EQ(b.Next(10, 1), "");

  // A complete attribute at the end is not cut; neither is a piece without ">" or quotes.
  Fill c("<a b=\"1\"c");
  EXPECT_EQ(c.Next(8, 0), "<a b=\"1\"");
  Fill d("abcdefgh12");
  EXPECT_EQ(d.Next(8, 0), "abcdefgh");

  // A piece that is all one value: nothing can be delivered until the request grows.
  Fill e("\"abcdefghijk\">");
  EXPECT_EQ(e.Next(4, 0), "#1");
  EXPECT_EQ(e.Next(64, 1), "\"abcdefghijk\">");
}

}  // namespace
