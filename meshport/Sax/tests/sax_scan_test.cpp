// The scanners, formatters and path helpers of the XVL3 reader.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "brFileXVL3Impl.h"
#include "brSaxElems.h"

namespace {

std::u16string U(char const *s) {
  std::u16string r;
  for (; *s; s++) r.push_back(static_cast<unsigned char>(*s));
  return r;
}

TEST(SaxScan, Integers) {
  struct Row {
    char const *text;
    int value, used;
  } rows[] = {
      {"  -42;", -42, 5},
      {";7", 0, 0},
      {"", 0, 0},
      {"12ab 3", 12, 4},
      {"abc", 0, 3},
      {"+5,", 5, 2},
      // Overflow saturates instead of wrapping.
      {"99999999999999999999", 2147483647, 20},
      {"-99999999999999999999", -2147483647 - 1, 21},
      {"2147483648", 2147483647, 10},
  };
  for (auto const &r : rows) {
    int v = 0;
    std::u16string t = U(r.text);
    int used = brFileXVL3Impl::ScanInt(t.c_str(), &v);
    EXPECT_EQ(used, r.used) << r.text;
    if (r.used) EXPECT_EQ(v, r.value) << r.text;
  }
}

TEST(SaxScan, Reals) {
  struct Row {
    char const *text;
    double value;
    int used;
  } rows[] = {
      {"1.5e3 ", 1500.0, 5}, {"-.5", -0.5, 3}, {"1,2", 1.0, 1}, {"0.25", 0.25, 4},
      {"1e-2", 0.01, 4},     {"-", 0.0, 1},    {";", 0.0, 0},   {"\t\n 3", 3.0, 4},
      {"1234567890123456789012345678901234567890", 1.2345678901234568e39, 40},
      // An exponent mark with no digits right after it ends its token: the next token is a number
      // of its own, never the exponent.
      {"7e 15.25", 7.0, 2}, {"7E\t3", 7.0, 2}, {"2e", 2.0, 2}, {"7e+15 1", 7e15, 5},
      // Zero stays zero under any exponent.
      {"0e999", 0.0, 5}, {"-.E400", 0.0, 6},
  };
  for (auto const &r : rows) {
    double v = -1;
    std::u16string t = U(r.text);
    int used = brFileXVL3Impl::ScanReal(t.c_str(), &v);
    EXPECT_EQ(used, r.used) << r.text;
    if (r.used) EXPECT_DOUBLE_EQ(v, r.value) << r.text;
  }
  // A 70-character token is no value; an enormous exponent is no hang.
  double v = 0;
  std::u16string big(70, u'1');
  EXPECT_EQ(brFileXVL3Impl::ScanReal(big.c_str(), &v), 0);
  std::u16string e = U("1e2147483647");
  EXPECT_EQ(brFileXVL3Impl::ScanReal(e.c_str(), &v), 12);
  EXPECT_TRUE(v > 1e308);
  e = U("1e-2147483647");
  EXPECT_EQ(brFileXVL3Impl::ScanReal(e.c_str(), &v), 13);
  EXPECT_EQ(v, 0.0);
}

TEST(SaxScan, Vectors) {
  brVector v(9, 9, 9);
  std::u16string t = U("1 2");
  EXPECT_EQ(brFileXVL3Impl::ScanVector(t.c_str(), &v, 2), 3);
  EXPECT_EQ(v.X(), 1);
  EXPECT_EQ(v.Y(), 2);
  EXPECT_EQ(v.Z(), 0);
  // Commas, blanks, tab and line feed read the same; a ";" stops the vector.
  for (char const *s : {"1,2,3", "1 2 3", "1\t2\n3"}) {
    brVector w;
    std::u16string x = U(s);
    EXPECT_GT(brFileXVL3Impl::ScanVector(x.c_str(), &w, 3), 0) << s;
    EXPECT_EQ(w.Z(), 3) << s;
  }
  brVector w(0, 0, 7);
  t = U("4 5;6");
  EXPECT_EQ(brFileXVL3Impl::ScanVector(t.c_str(), &w, 3), 0);
  EXPECT_EQ(w.X(), 4);
  EXPECT_EQ(w.Y(), 5);
  EXPECT_EQ(w.Z(), 7);
  double a = 0;
  t = U("0 0 1 1.5");
  EXPECT_EQ(brFileXVL3Impl::ScanAxisAngle(t.c_str(), &w, &a), 9);
  EXPECT_EQ(a, 1.5);
}

// A long run of vectors read in parts as its text arrives gives the vectors of the whole run,
// wherever the parts end: in a number, between the numbers of a vector, in a run of blanks; and
// where the run stops holding vectors (a ";", a character that ends the text, a token too long
// for a number), the parts stop there too.
TEST(SaxScan, VectorsReadInPartsMatchTheWholeRun) {
  std::u16string longToken(70, u'7');
  std::u16string ended = U("1 2 3 4 ");
  ended.push_back(0x80);  // a character that ends the text for the scanner
  ended += U(" 6 7 8 9");
  struct Row {
    std::u16string text;
    int k;
  } rows[] = {
      {U("0 0 0 1 0 0 1 1 0\n0 1 0"), 3},
      {U("0 0 0 1 0 0 1 1 0\n0 1 0"), 2},
      {U("1.5e3,-2 3\t4 5 6 "), 3},
      {U("1 2 3 4"), 3},
      {U("  1 2 3  x 5 6 7 8 "), 3},
      {U("1 2\n\n\n\n  3 4 5 6 7 8 9"), 3},
      {U("1 2 3 4 5 ; 6 7 8 9 1 2"), 3},
      {U("1 2 3 4 ") + longToken + U(" 6 7 8 9"), 3},
      {ended, 3},
      {U("-.5 1e-2 0.25 12 13 14 15 16 17 18"), 2},
  };
  auto same = [](brArray<brVector> const &a, brArray<brVector> const &b) {
    if (a.Size() != b.Size()) return false;
    for (int i = 0; i < a.Size(); i++)
      if (a[i].X() != b[i].X() || a[i].Y() != b[i].Y() || a[i].Z() != b[i].Z()) return false;
    return true;
  };
  // The run fed in parts of the given lengths, each part offered once it has arrived.
  auto inParts = [](std::u16string const &text, int k, std::vector<size_t> const &lengths) {
    brArray<brVector> to;
    std::u16string run;
    bool stop = false;
    size_t at = 0;
    for (size_t len : lengths) {
      run += text.substr(at, len);
      at += len;
      if (stop) {
        run.clear();
        continue;
      }
      int used = brSaxElemBase::AppendVectorsPart(run.data(), static_cast<int>(run.size()), to, k, &stop);
      run.erase(0, static_cast<size_t>(used));
    }
    run += text.substr(at);
    int used = 0;
    if (!stop) brSaxElemBase::AppendVectors(run.c_str(), to, k, &used);
    return to;
  };
  for (auto const &r : rows) {
    brArray<brVector> whole;
    int used = 0;
    int n = brSaxElemBase::AppendVectors(r.text.c_str(), whole, r.k, &used);
    ASSERT_EQ(n, whole.Size());
    for (size_t cut = 0; cut <= r.text.size(); cut++)
      EXPECT_TRUE(same(inParts(r.text, r.k, {cut}), whole)) << "k " << r.k << ", cut at " << cut;
    for (size_t len = 1; len <= 7; len++) {
      std::vector<size_t> lengths(r.text.size() / len, len);
      EXPECT_TRUE(same(inParts(r.text, r.k, lengths), whole)) << "k " << r.k << ", parts of " << len;
    }
  }
}

TEST(SaxScan, Base64) {
  brFileXVL3Impl ctx;
  ctx.PrepareRead(reinterpret_cast<brModel *>(1), 0);  // tables only: the target is returned
  unsigned char out[16];
  struct Row {
    char const *text;
    int cap, used, bytes;
    char const *want;
  } rows[] = {
      {"TWFu", 16, 4, 3, "Man"},
      {"TW E=\n", 16, 6, 2, "Ma"},
      {"TQ==", 16, 4, 1, "M"},
      {"TWFu", 2, 0, 2, "Ma"},   // too small: 0, the bytes written stay
      {"TW*u", 16, 0, 0, ""},    // outside the alphabet: refused
      {"TWFuTW", 16, 6, 3, "Man"},  // a group cut by the terminator yields nothing
  };
  for (auto const &r : rows) {
    std::u16string t = U(r.text);
    int cap = r.cap;
    EXPECT_EQ(ctx.DecodeBase64(t.c_str(), out, &cap), r.used) << r.text;
    EXPECT_EQ(cap, r.bytes) << r.text;
    EXPECT_EQ(std::string(reinterpret_cast<char *>(out), cap), r.want) << r.text;
  }
  // Units beyond 7 bits never index the table by their low byte.
  std::u16string t = u"T\u0157Fu";
  int cap = 16;
  EXPECT_EQ(ctx.DecodeBase64(t.c_str(), out, &cap), 0);
}

TEST(SaxScan, Formatting) {
  brFileXVL3Impl ctx;
  brXCh buf[64];
  struct Row {
    double x;
    char const *want;
  } rows[] = {{0.00012345, "0.00012345"}, {12345.6, "12345.6"}, {2, "2"},
              {0.5, "0.5"}, {1234.5678, "1234.57"}, {-3.25, "-3.25"}, {0, "0"}, {-0.0, "-0"},
              // The rounding edge: a rest above 4.99 of the digit after the last rounds up.
              {1.000004997, "1.00001"}, {1.0000049905, "1.00001"}, {1.000004985, "1"},
              {-1.000004997, "-1.00001"}, {12.34564995, "12.3457"}, {12.34564989, "12.3456"},
              {0.012345649951, "0.0123457"}, {9999.99995, "10000"}};
  for (auto const &r : rows) {
    ctx.FormatReal(buf, r.x);
    EXPECT_EQ(std::u16string(buf), U(r.want)) << r.x;
  }
  brFileXVL3Impl::FormatInt(buf, -17);
  EXPECT_EQ(std::u16string(buf), U("-17"));
}

TEST(SaxScan, Paths) {
  char out[brXVL3PathMax];
  struct Row {
    char const *in, *want;
  } rows[] = {
      {"C:\\data\\a.xvl", "file:///C|/data/a.xvl"},
      {"/tmp/a%b.xvl", "file:///tmp/a%25b.xvl"},
      {"/m/x/../a.xvl", "file:///m/a.xvl"},
      {"http://h/a.xvl", "http://h/a.xvl"},
      {"rel/t.png", "rel/t.png"},
      // UTF-8 names: the bytes of a character are never taken with the byte after them.
      {"/データ/品%.xvl", "file:///データ/品%25.xvl"},
      {"C:\\品\\a.xvl", "file:///C|/品/a.xvl"},
      {"/m/品/../a.xvl", "file:///m/a.xvl"},
      // Shift_JIS names: a trail byte 0x5C stays part of its character.
      {"/\x95\x5C%.xvl", "file:///\x95\x5C%25.xvl"},
      {"C:\\\x95\x5C\\a.xvl", "file:///C|/\x95\x5C/a.xvl"},
  };
  for (auto const &r : rows) {
    ASSERT_EQ(brFileXVL3Impl::PathToURL(r.in, out), 1) << r.in;
    EXPECT_STREQ(out, r.want);
  }
  EXPECT_EQ(brFileXVL3Impl::PathToURL("C:data", out), 0);
  std::string longPath(2000, 'a');
  EXPECT_EQ(brFileXVL3Impl::PathToURL(("/" + longPath).c_str(), out), 0);

  ASSERT_TRUE(brFileXVL3Impl::NormalizePath("a/b/../c", out));
  EXPECT_STREQ(out, "a/c");
  EXPECT_FALSE(brFileXVL3Impl::NormalizePath("../x", out));

  char *r = brFileXVL3Impl::RelativeURL("/m/a.xvl", "/m/sub/b.xvl", "t.png", 0);
  ASSERT_TRUE(r);
  EXPECT_STREQ(r, "sub/t.png");
  std::free(r);
  EXPECT_EQ(brFileXVL3Impl::RelativeURL("/m/a.xvl", "/m/b.xvl", "t.png", 0), nullptr);
  r = brFileXVL3Impl::RelativeURL("/m/sub/a.xvl", "/m/b.xvl", "t.png", 0);
  ASSERT_TRUE(r);
  EXPECT_STREQ(r, "../t.png");
  std::free(r);
  // The swapped form takes the reference's document first.
  r = brFileXVL3Impl::RelativeURLSwapped("/m/sub/b.xvl", "/m/a.xvl", "t.png", 0);
  ASSERT_TRUE(r);
  EXPECT_STREQ(r, "sub/t.png");
  std::free(r);

  char tok[8];
  char const *end = brFileXVL3Impl::NextToken("ab\\ cd ef", tok, sizeof tok);
  EXPECT_STREQ(tok, "ab cd");
  EXPECT_EQ(*end, ' ');
  brFileXVL3Impl::NextToken("0123456789abc", tok, sizeof tok);  // cut, never beyond the buffer
  EXPECT_STREQ(tok, "0123456");
}

TEST(SaxScan, IdentifierLists) {
  struct Row {
    char const *text;
    std::vector<std::string> ids;
  } rows[] = {
      {"a b", {"a", "b"}},
      {"a\\ b c", {"a b", "c"}},
      {"品 X", {"品", "X"}},
      {"部品 品\\ 2 ロゴ", {"部品", "品 2", "ロゴ"}},
      // Shift_JIS: the trail byte of 0x95 0x5C is no escape.
      {"\x95\x5C x", {"\x95\x5C", "x"}},
  };
  for (auto const &r : rows) EXPECT_EQ(brSaxSplitIds(r.text), r.ids) << r.text;
}

}  // namespace
