/*
 * Exercises brStr, which turns typed values into text (first argument 1) or binary (0) and back,
 * along with its Base64 routines and the brStrChr and brStrRChr searches. Encode returns the bytes
 * written and Decode the bytes consumed; both return 0 when the room or the input is too short.
 * Malformed text instead throws brErrInvFormat, whose line tells which check fired. SetPrec and
 * SetOrder change the state of one object and so affect its later calls.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <cstring>
#include <string>

#include "brError.h"
#include "brStr.h"

namespace {

struct Vec {
  double x, y, z;
};
// Passed to brStr as untyped memory, so the member order matters: sixteen doubles, then the two
// ints. That is 136 bytes without padding, which lets the tests compare whole objects with memcmp.
struct Mat {
  double m[16];
  int f;
  int prj;
};

// Returns just the bytes Encode reports as written, so a refusal shows up as an empty string. The
// 'x' fill makes a count that is too large visible.
std::string Enc(brStr const &s, int type, int count, void const *v, int room = 4096) {
  std::string buf(static_cast<std::size_t>(room), 'x');
  int n = s.Encode(1, buf.data(), room, type, count, v);
  return buf.substr(0, static_cast<std::size_t>(n));
}

// Gives 0 when nothing is thrown. Exceptions of other types pass through and fail the test.
template <class F> int ThrownLine(F f) {
  try {
    f();
  } catch (brErrInvFormat &e) {
    EXPECT_STREQ(e.File(), "brStr.cpp");
    return e.Line();
  }
  return 0;
}

TEST(BaseStr, Defaults) {
  brStr s;
  EXPECT_EQ(s.GetOrder(), 1);
  EXPECT_EQ(s.GetPrec(), 0);
}

TEST(BaseStr, FullPrecisionDouble) {
  brStr s;
  double v = 1.5;
  std::string t = Enc(s, brStrDouble, 1, &v);
  // The C library's exponent has two digits here; readers take two or three.
  EXPECT_EQ(t, "\t1.500000000000000e+00");
  double r = 0;
  // The result is 4, not 5: the white space that ends the token is required but not consumed, so
  // the next call can start on it.
  EXPECT_EQ(s.Decode(1, "\t1.5\n", 5, brStrDouble, 1, &r), 4);
  EXPECT_EQ(r, 1.5);
  EXPECT_EQ(s.Decode(1, "\t1.500000000000000e+000\n", 24, brStrDouble, 1, &r), 23);
  EXPECT_EQ(r, 1.5);
}

TEST(BaseStr, TextIsCLocaleWhateverTheProcessLocale) {
  char const *old = std::setlocale(LC_NUMERIC, nullptr);
  // The string from setlocale may be overwritten by the next call, so it is copied before the
  // locale changes.
  std::string saved = old ? old : "C";
  if (!std::setlocale(LC_NUMERIC, "de_DE.UTF-8") && !std::setlocale(LC_NUMERIC, "fr_FR.UTF-8"))
    GTEST_SKIP() << "no locale with a decimal comma installed";
  brStr s;
  double v = 0.25, r = 0;
  std::string t = Enc(s, brStrDouble, 1, &v);
  EXPECT_EQ(t, "\t2.500000000000000e-01");
  EXPECT_EQ(s.Decode(1, "\t0.75 ", 6, brStrDouble, 1, &r), 5);
  EXPECT_EQ(r, 0.75);
  // The locale belongs to the whole process, so leaving it changed would affect later tests.
  std::setlocale(LC_NUMERIC, saved.c_str());
}

TEST(BaseStr, IntegersAndTokenEnds) {
  brStr s;
  int v[3] = {1, -20, 300};
  EXPECT_EQ(Enc(s, brStrInt, 3, v), "\t1\t-20\t300");
  int r[3] = {0, 0, 0};
  EXPECT_EQ(s.Decode(1, "\t7", 2, brStrInt, 1, r), 0);  // no white space after the token
  // White space alone is input that has not arrived yet, not damage: the result is 0 and nothing
  // is thrown.
  EXPECT_EQ(s.Decode(1, "  \n", 3, brStrInt, 1, r), 0);
  EXPECT_EQ(s.Decode(1, " 4\t5 6 ", 7, brStrInt, 3, r), 6);
  EXPECT_EQ(r[0], 4);
  EXPECT_EQ(r[2], 6);
  EXPECT_EQ(s.Decode(1, " 4 ", 3, brStrInt, 0, r), 0);
  EXPECT_EQ(ThrownLine([&] { s.Decode(1, " x4 ", 4, brStrInt, 1, r); }), 325);
  // The number is well formed but does not fit an int, and it is refused like bad text.
  EXPECT_EQ(ThrownLine([&] { s.Decode(1, " 99999999999 ", 13, brStrInt, 1, r); }), 325);
  // An int is its whole token: trailing characters are damage, not a shorter number.
  for (char const *junk : {" 12abc ", " 7.5 ", " 3$ ", " -4- "})
    EXPECT_EQ(ThrownLine([&] { s.Decode(1, junk, static_cast<int>(std::strlen(junk)), brStrInt, 1, r); }), 325)
        << junk;
  // Sixteen good elements are followed by a damaged seventeenth token, the place of the combined
  // flag word.
  char const mat[] = " 1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1 5x ";
  double m[17];
  EXPECT_EQ(ThrownLine([&] { s.Decode(1, mat, static_cast<int>(sizeof mat - 1), brStrMatrix, 1, m); }), 442);
  EXPECT_EQ(ThrownLine([&] { s.Decode(1, " 1.5 abc ", 9, brStrDouble, 2, r); }), 358);
}

TEST(BaseStr, Precision) {
  brStr s;
  EXPECT_EQ(s.SetPrec(6), 0);
  double pi = 3.14159265;
  EXPECT_EQ(Enc(s, brStrDouble, 1, &pi), "\t3.14159");
  Vec two[2] = {{1, 2, 3}, {4, 5, 6}};
  EXPECT_EQ(Enc(s, brStrVector, 2, two), "\t1\t2\t3\n\t4\t5\t6");
  // SetPrec returns the previous setting. A negative precision keeps the digit count but separates
  // with spaces and puts several vectors on one line, where a positive one uses tabs and line
  // feeds.
  EXPECT_EQ(s.SetPrec(-6), 6);
  EXPECT_EQ(Enc(s, brStrDouble, 1, &pi), " 3.14159");
  EXPECT_EQ(Enc(s, brStrVector, 2, two), " 1 2 3 4 5 6");
  int i = 5;
  EXPECT_EQ(Enc(s, brStrInt, 1, &i), " 5");
  // A precision of 3 is not accepted: it resets the setting to 0, which brings back tabs and full
  // precision. The 17 below does the same.
  EXPECT_EQ(s.SetPrec(3), -6);
  EXPECT_EQ(s.GetPrec(), 0);
  EXPECT_EQ(Enc(s, brStrInt, 1, &i), "\t5");
  s.SetPrec(16);
  EXPECT_EQ(s.SetPrec(17), 16);
  EXPECT_EQ(Enc(s, brStrDouble, 1, &pi), "\t3.141592650000000e+00");
  s.SetPrec(4);
  double r = 2.71828;  // rounded to 3 decimals, then 4 digits
  EXPECT_EQ(Enc(s, brStrDouble, 1, &r), "\t2.718");
}

TEST(BaseStr, Characters) {
  brStr s;
  char abn[3] = {'a', 'b', '\0'};
  // The zero byte is written as '$', which keeps it visible in text, and decoding turns it back.
  EXPECT_EQ(Enc(s, brStrChar, 3, abn), "ab$");
  char r[3] = {1, 1, 1};
  // Two skipped blanks plus three characters give 5.
  EXPECT_EQ(s.Decode(1, "  ab$ ", 6, brStrChar, 3, r), 5);
  EXPECT_EQ(std::memcmp(r, abn, 3), 0);
  // Decoding skips leading white space, so a leading blank would be lost; the encoder refuses it,
  // while the raw type below keeps it.
  EXPECT_EQ(ThrownLine([&] { Enc(s, brStrChar, 2, " a"); }), 571);
  EXPECT_EQ(Enc(s, brStrRaw, 2, " a"), " a");
  EXPECT_EQ(s.Decode(1, " a", 2, brStrRaw, 2, r), 2);
  EXPECT_EQ(r[0], ' ');
  char room3[3];
  EXPECT_EQ(s.Encode(1, room3, 3, brStrChar, 3, abn), 0);  // needs count + 1
  EXPECT_EQ(s.Decode(1, "  ab", 4, brStrChar, 3, r), 0);
}

TEST(BaseStr, TooLittleRoomClearsTheRoom) {
  brStr s;
  int v[2] = {1, 2};
  char buf[18];
  std::memset(buf, 'x', sizeof buf);
  // Four bytes would hold both numbers, but room is checked against a fixed reserve per int. After
  // the first takes 2 of 18 bytes, the remaining 16 are too few, and the part already written is
  // wiped as well.
  EXPECT_EQ(s.Encode(1, buf, 18, brStrInt, 2, v), 0);  // 16 bytes left for the second int
  for (char c : buf) EXPECT_EQ(c, '\0');
  EXPECT_EQ(s.Encode(1, buf, 18, brStrInt, 1, v), 2);
}

TEST(BaseStr, VectorsAndMatricesRoundTrip) {
  brStr s;
  // Text carries 16 significant digits, which does not restore every double, but short decimals
  // like these survive. The memcmp below also tells -0.0 from 0.0, which == would not.
  Vec v[2] = {{1.25, -2, 3e-7}, {0.1, 1e300, -0.0}};
  std::string t = Enc(s, brStrVector, 2, v);
  t += "\n";
  Vec r[2] = {};
  EXPECT_EQ(s.Decode(1, t.data(), int(t.size()), brStrVector, 2, r), int(t.size()) - 1);
  EXPECT_EQ(std::memcmp(r, v, sizeof v), 0);

  Mat m = {};
  for (int k = 0; k < 16; ++k) m.m[k] = k * 0.5 - 3;
  m.f = 1;
  m.prj = 2;
  t = Enc(s, brStrMatrix, 1, &m);
  EXPECT_NE(t.find("\t513"), std::string::npos);
  // Both ints travel as one word, prj * 256 + f = 2 * 256 + 1 = 513.
  EXPECT_EQ(t.substr(t.size() - 4), "\t513");
  t += " ";
  Mat mr = {};
  EXPECT_EQ(s.Decode(1, t.data(), int(t.size()), brStrMatrix, 1, &mr), int(t.size()) - 1);
  EXPECT_EQ(std::memcmp(&mr, &m, sizeof m), 0);
  // Without the closing blank the last token might be cut off, so the whole matrix counts as
  // incomplete.
  EXPECT_EQ(s.Decode(1, t.data(), int(t.size()) - 1, brStrMatrix, 1, &mr), 0);
  std::string bad = "\t1 2x 3 4\n";  // as "%lf %lf %lf": only the last may trail
  EXPECT_EQ(ThrownLine([&] { s.Decode(1, bad.data(), int(bad.size()), brStrVector, 1, r); }), 399);
  bad = t;
  bad[1] = '?';
  EXPECT_EQ(ThrownLine([&] { s.Decode(1, bad.data(), int(bad.size()), brStrMatrix, 1, &mr); }), 442);
}

TEST(BaseStr, BinaryByteOrder) {
  brStr s;
  int one = 1;
  unsigned char b[8];
  EXPECT_EQ(s.Encode(0, reinterpret_cast<char *>(b), 8, brStrInt, 1, &one), 4);
  EXPECT_EQ(b[0], 1);
  EXPECT_EQ(b[3], 0);
  // Order 1 puts the low byte first and order 0 the high byte first, so the int 1 now ends in its
  // 1 byte.
  EXPECT_EQ(s.SetOrder(0), 1);
  EXPECT_EQ(s.Encode(0, reinterpret_cast<char *>(b), 8, brStrInt, 1, &one), 4);
  EXPECT_EQ(b[0], 0);
  EXPECT_EQ(b[3], 1);
  int back = 0;
  EXPECT_EQ(s.Decode(0, reinterpret_cast<char *>(b), 4, brStrInt, 1, &back), 4);
  EXPECT_EQ(back, 1);
  double d = 1.0, dr = 0;  // 3F F0 00 ... big-endian
  EXPECT_EQ(s.Encode(0, reinterpret_cast<char *>(b), 8, brStrDouble, 1, &d), 8);
  EXPECT_EQ(b[0], 0x3F);
  EXPECT_EQ(b[1], 0xF0);
  EXPECT_EQ(s.Decode(0, reinterpret_cast<char *>(b), 8, brStrDouble, 1, &dr), 8);
  EXPECT_EQ(dr, 1.0);
  EXPECT_EQ(s.Encode(0, reinterpret_cast<char *>(b), 7, brStrDouble, 1, &d), 0);
  EXPECT_EQ(s.Decode(0, reinterpret_cast<char *>(b), 7, brStrDouble, 1, &dr), 0);
}

TEST(BaseStr, BinaryCharactersPadToFour) {
  brStr s;
  char buf[8];
  std::memset(buf, 'x', 8);
  // Five characters are padded with zero bytes to the next multiple of four, 8, and the padding
  // counts towards both the room and the result.
  EXPECT_EQ(s.Encode(0, buf, 8, brStrChar, 5, "abcde"), 8);
  EXPECT_EQ(std::memcmp(buf, "abcde\0\0\0", 8), 0);
  EXPECT_EQ(s.Encode(0, buf, 7, brStrChar, 5, "abcde"), 0);
  char r[5];
  EXPECT_EQ(s.Decode(0, buf, 8, brStrChar, 5, r), 8);
  EXPECT_EQ(std::memcmp(r, "abcde", 5), 0);
  EXPECT_EQ(s.Encode(0, buf, 8, 9, 7, "0123456"), 8);  // byte strings alike
}

TEST(BaseStr, BinaryMatrixCarriesFlagAndProjection) {
  brStr s;
  for (int order : {1, 0}) {
    s.SetOrder(order);
    Mat m = {};
    m.m[0] = m.m[5] = m.m[10] = m.m[15] = 1;
    m.f = 1;
    m.prj = 2;
    char buf[132];
    // Sixteen doubles take 128 bytes and the combined word 4.
    EXPECT_EQ(s.Encode(0, buf, 132, brStrMatrix, 1, &m), 132);
    int word;
    std::memcpy(&word, buf + 128, 4);
    // The word was stored high byte first, so it is swapped back before the comparison with 513.
    if (order == 0) word = int(__builtin_bswap32(unsigned(word)));
    EXPECT_EQ(word, 513);
    Mat r = {};
    EXPECT_EQ(s.Decode(0, buf, 132, brStrMatrix, 1, &r), 132);
    EXPECT_EQ(std::memcmp(&r, &m, sizeof m), 0);
  }
}

TEST(BaseStr, Base64Rfc4648Vectors) {
  brStr s;
  const struct {
    char const *in, *out;
  } rows[] = {{"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"}, {"foob", "Zm9vYg=="},
              {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"}};
  for (auto const &r : rows) {
    char buf[64];
    int n = int(std::strlen(r.in));
    int len = s.EncodeB64(buf, sizeof buf, r.in, n);
    std::string want = std::string(r.out) + "\n";
    // The length counts the line feed but not the '$' end mark that follows it in the buffer.
    EXPECT_EQ(len, int(want.size()));
    EXPECT_EQ(std::string(buf), want + "$");
    char out[8];
    int cnt = -1;
    // The length passed in covers the end mark and the terminating zero, yet the result stops
    // before the '$'.
    EXPECT_EQ(s.DecodeB64(buf, len + 2, out, sizeof out, &cnt), len);
    EXPECT_EQ(cnt, n);
    EXPECT_EQ(std::string(out, static_cast<std::size_t>(cnt)), r.in);
  }
  char buf[32];
  EXPECT_EQ(s.EncodeB64(buf, sizeof buf, "", 0), 1);
  EXPECT_STREQ(buf, "\n$");
}

TEST(BaseStr, Base64LinesAndTheCodecForm) {
  brStr s;
  unsigned char bytes[57];
  for (int i = 0; i < 57; ++i) bytes[i] = static_cast<unsigned char>(i * 7);
  char buf[256];
  // 54 bytes make 54 / 3 * 4 = 72 characters, exactly one full line. With 57 bytes, the last three
  // start a second line of 4.
  int len = s.EncodeB64(buf, sizeof buf, bytes, 54);
  EXPECT_EQ(len, 73);  // one line of 72 and its line feed
  EXPECT_EQ(buf[72], '\n');
  EXPECT_EQ(buf[73], '$');
  len = s.EncodeB64(buf, sizeof buf, bytes, 57);
  EXPECT_EQ(len, 72 + 1 + 4 + 1);
  EXPECT_EQ(s.EncodeB64(buf, 20, bytes, 3), 5);  // the room formula asks 0 + 0 + 20
  EXPECT_EQ(s.EncodeB64(buf, 19, bytes, 3), 0);

  std::string t = Enc(s, 7, 3, "abc");
  EXPECT_EQ(t, "YWJj\n$");
  char out[3];
  // Through the typed calls the end mark is counted: 4 characters, a line feed and '$' give 6,
  // where DecodeB64 would return 5.
  EXPECT_EQ(s.Decode(1, t.data(), int(t.size()), 7, 3, out), 6);
  EXPECT_EQ(std::memcmp(out, "abc", 3), 0);
}

TEST(BaseStr, Base64RejectsBadTextAndOverflow) {
  brStr s;
  char out[16];
  int cnt = 0;
  EXPECT_EQ(s.DecodeB64("", 1, out, 16, &cnt), 0);
  EXPECT_EQ(s.DecodeB64("$", 1, out, 16, &cnt), 0);
  EXPECT_EQ(s.DecodeB64("Zm9v", 4, out, 16, &cnt), 0);  // no end mark within the length
  // White space between the characters is skipped but still counted as consumed: 8 bytes precede
  // the '$', and they yield 3 decoded bytes.
  EXPECT_EQ(s.DecodeB64(" Zm\r\n9v\t$", 10, out, 16, &cnt), 8);
  EXPECT_EQ(cnt, 3);
  // The text decodes to 6 bytes and the output holds 5, which throws instead of returning 0.
  EXPECT_EQ(ThrownLine([&] { s.DecodeB64("Zm9vYmFy$", 9, out, 5, &cnt); }), 637);
  // In turn: a character outside the alphabet, an incomplete group, padding after a single
  // character, data after a padded group, and data after '=' within a group.
  for (char const *bad : {"Zm*v$", "Zm9$", "Z===$", "Zg==Zg==$", "Zm=v$"})
    EXPECT_EQ(ThrownLine([&] { s.DecodeB64(bad, int(std::strlen(bad)) + 1, out, 16, &cnt); }), 633)
        << bad;
}

TEST(BaseStr, DoubleByteAwareSearch) {
  // In Shift-JIS the first two bytes form one character whose second byte equals a backslash, so
  // the match is the third byte.
  char const sjis[] = "\x95\x5C\x5C";
  EXPECT_EQ(brStrChr(sjis, '\\'), sjis + 2);
  EXPECT_EQ(brStrRChr(sjis, '\\'), sjis + 2);
  char const path[] = "a\\b\\c";
  EXPECT_EQ(brStrChr(path, '\\'), path + 1);
  EXPECT_EQ(brStrRChr(path, '\\'), path + 3);
  EXPECT_EQ(brStrChr(path, 'z'), nullptr);
  // The scan must not take the terminating zero as the second half of a pair, or it would run past
  // the end.
  char const cut[] = "\xE0";  // a lead byte right before the end
  EXPECT_EQ(brStrChr(cut, 'x'), nullptr);
  EXPECT_EQ(brStrRChr(cut, 'x'), nullptr);
  char const kana[] = "\xB1\\";  // 0xA0-0xDF are single characters
  EXPECT_EQ(brStrChr(kana, '\\'), kana + 1);
  // A UTF-8 text: the trail byte 0x8F of U+304F is no lead byte there, so the '/' after it counts.
  char const utf8[] = "\xE3\x81\x8F/x/\xE3\x81\x8F.wrl";
  // Read as Shift-JIS, E3 81 would pair up and 8F would swallow the '/' at offset 3.
  EXPECT_EQ(brStrChr(utf8, '/'), utf8 + 3);
  EXPECT_EQ(brStrRChr(utf8, '/'), utf8 + 5);
}

}  // namespace
