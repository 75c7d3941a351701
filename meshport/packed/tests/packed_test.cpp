// Packed-stream layer and file front: the header as written, round trips through files that the
// standard gzip tool wrote and reads, damaged and truncated members, several members, plain files,
// the unpacked-size limit and files replaced only when a whole new one was written.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>
#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "kaxTestFolder.h"
#include "xvlFront.h"
#include "xvlPacked.h"

namespace {

namespace fs = std::filesystem;

// A file that cannot be opened yields an empty string, just as an empty file does, so a check
// against "" says nothing about whether the file exists. Binary mode keeps NUL bytes and line ends
// as stored.
std::string Slurp(std::string const &path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
// The stream is flushed and closed by its destructor on return, so the next call already finds the
// whole file. Writing by size rather than as a C string lets the gzip headers, which contain zero
// bytes, through in full.
void Spit(std::string const &path, std::string const &bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}
// The same n gives the same text in every run, since the generator starts from a fixed seed and
// wraps in unsigned arithmetic. Every seventh byte is a pseudo-random letter, which keeps the text
// from packing as tightly as a plain repeat; the size-bound test depends on that.
std::string Sample(size_t n) {
  std::string s;
  unsigned x = 12345;
  for (size_t i = 0; i < n; i++) {
    x = x * 1103515245u + 12345u;
    s += static_cast<char>(i % 7 == 0 ? 'a' + (x >> 16) % 26 : "#VRML V2.0 utf8\n"[i % 16]);
  }
  return s;
}
// Every file in the folder, so that a test sees a temporary file left behind.
std::vector<std::string> Listing(fs::path const &dir) {
  std::vector<std::string> names;
  for (auto const &e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
  // directory_iterator promises no order, so the names are sorted before two listings can be
  // compared with ==.
  std::sort(names.begin(), names.end());
  return names;
}
// The exit status decides: the shell reports non-zero when it finds no such command. Tests that
// need the tool skip themselves or leave out that part.
bool HaveGzip() { return std::system("gzip --version > /dev/null 2>&1") == 0; }
// Returns whatever was unpacked before the end or the damage, and reports through last how reading
// stopped: 0 at a proper end, -1 on a read error, -2 if the stream did not open. The pointer is
// written without a check, so it must not be null.
std::string ReadAll(char const *path, int *last) {
  std::string out;
  xvlPackedStream *s = xvlOpenPacked(path);
  if (!s) {
    *last = -2;
    return out;
  }
  // Smaller than most of the samples, so that one file takes many reads and the stream has to
  // carry its state from call to call.
  char buf[1000];
  int n;
  while ((n = xvlReadPacked(s, buf, sizeof buf)) > 0) out.append(buf, static_cast<size_t>(n));
  *last = n;
  xvlClosePacked(s);
  return out;
}

// Versions 1 and 3 differ in the flag byte at offset 3: 0x00 for no optional fields, 0x10 for a
// comment, which then follows the fixed ten bytes. Both forms must read back to the same text.
TEST(PackedHeader, VersionDecidesTheComment) {
  std::string src = kaxtest::TestPath("a.txt"), v1 = kaxtest::TestPath("v1.gz"), v3 = kaxtest::TestPath("v3.gz");
  Spit(src, "hello packed world\n");
  ASSERT_EQ(xvlCompressFile(src.c_str(), v1.c_str(), 1), 0);
  ASSERT_EQ(xvlCompressFile(src.c_str(), v3.c_str(), 3), 0);
  std::string h1 = Slurp(v1), h3 = Slurp(v3);
  // A gzip member has a ten-byte fixed header and an eight-byte trailer, so 18 bytes is the least
  // it can take; the check also covers the ten-byte comparison below.
  ASSERT_GE(h1.size(), 18u);
  // The explicit length is needed because the literal holds zero bytes; built without it, the
  // string would end after the third byte.
  EXPECT_EQ(std::string(h1.data(), 10), std::string("\x1f\x8b\x08\x00\x00\x00\x00\x00\x00\x0b", 10));
  EXPECT_EQ(std::string(h3.data(), 10), std::string("\x1f\x8b\x08\x10\x00\x00\x00\x00\x00\x0b", 10));
  // Thirteen characters and the NUL that ends a gzip comment make 14. The NUL belongs to the
  // format: without it a reader would take packed data for more comment.
  EXPECT_EQ(std::string(h3.data() + 10, 14), std::string("XVL:version=3\0", 14));
  int last = 0;
  EXPECT_EQ(ReadAll(v1.c_str(), &last), "hello packed world\n");
  EXPECT_EQ(last, 0);
  EXPECT_EQ(ReadAll(v3.c_str(), &last), "hello packed world\n");
}

TEST(PackedFiles, RoundTripsWithTheGzipTool) {
  if (!HaveGzip()) GTEST_SKIP() << "no gzip tool";
  std::string text = Sample(100000);
  std::string plain = kaxtest::TestPath("s.wrl"), ours = kaxtest::TestPath("ours.gz"), back = kaxtest::TestPath("back.wrl");
  Spit(plain, text);
  ASSERT_EQ(xvlCompressFile(plain.c_str(), ours.c_str(), 2), 0);
  // The single quotes keep the shell from splitting or expanding the path.
  std::string cmd = "gzip -dc '" + ours + "' > '" + back + "'";
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  EXPECT_EQ(Slurp(back), text);
  // The tool's member (with a file name in the header) unpacks here.
  std::string theirs = kaxtest::TestPath("theirs.wrl.gz"), out = kaxtest::TestPath("out.wrl");
  cmd = "gzip -c -9 '" + plain + "' > '" + theirs + "'";
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  ASSERT_EQ(xvlUncompressFile(theirs.c_str(), out.c_str()), 0);
  EXPECT_EQ(Slurp(out), text);
}

TEST(PackedFiles, SeveralMembersReadAsOneAndPlainFilesPassUnchanged) {
  std::string a = kaxtest::TestPath("a"), b = kaxtest::TestPath("b"), pa = kaxtest::TestPath("a.gz"),
              pb = kaxtest::TestPath("b.gz"), both = kaxtest::TestPath("ab.gz"), out = kaxtest::TestPath("out");
  Spit(a, "first member|");
  Spit(b, "second member");
  ASSERT_EQ(xvlCompressFile(a.c_str(), pa.c_str(), 1), 0);
  // Packed as version 3 on purpose: the reader has to skip a header comment in the middle of the
  // file, not just at its start.
  ASSERT_EQ(xvlCompressFile(b.c_str(), pb.c_str(), 3), 0);
  Spit(both, Slurp(pa) + Slurp(pb));
  ASSERT_EQ(xvlUncompressFile(both.c_str(), out.c_str()), 0);
  EXPECT_EQ(Slurp(out), "first member|second member");
  // The source is now the unpacked file itself. The target still holds the longer text of both
  // members, so leftovers from it would show in the comparison.
  ASSERT_EQ(xvlUncompressFile(a.c_str(), out.c_str()), 0);
  EXPECT_EQ(Slurp(out), "first member|");
  // An empty file has no gzip head to recognise and must pass as plain. Because Slurp cannot tell
  // an empty target from a missing one, the return value is asserted as well.
  Spit(a, "");
  ASSERT_EQ(xvlUncompressFile(a.c_str(), out.c_str()), 0);
  EXPECT_EQ(Slurp(out), "");
}

// Damaged members fail the read at the damage; the earlier target stays whole and no temporary
// file is left in its folder.
TEST(PackedFiles, DamagedMembersFailAndKeepTheTarget) {
  std::string text = Sample(50000);
  std::string plain = kaxtest::TestPath("p"), packed = kaxtest::TestPath("p.gz");
  Spit(plain, text);
  // Version 1 writes no comment, so the header is exactly ten bytes. The fixed offset 40 and the
  // substr(10) calls below depend on this.
  ASSERT_EQ(xvlCompressFile(plain.c_str(), packed.c_str(), 1), 0);
  std::string good = Slurp(packed);
  struct Case {
    char const *name;
    std::string bytes;
  };
  std::string badCrc = good, badLen = good, badData = good;
  // The last eight bytes of a member are the CRC-32 and then the unpacked length, four bytes each,
  // lowest byte first. Size minus 8 is therefore the first CRC byte and size minus 2 the third
  // length byte. XOR with a non-zero value is sure to change the byte.
  badCrc[badCrc.size() - 8] ^= 0x55;
  // 50000 is 0xC350, so the third length byte is 0 and becomes 1: the trailer now claims 50000 +
  // 65536 = 115536 bytes. This copy is kept out of the case table because it is expected to
  // unpack.
  badLen[badLen.size() - 2] ^= 0x01;
  badData[40] ^= 0xFF;
  // The cases hit different stages: the trailer check, the packed data, an early end within the
  // data, within the trailer or right after the header, and a header with a method other than 8 or
  // with a reserved flag bit set.
  std::vector<Case> cases = {{"bad_crc", badCrc},
                             {"bad_data", badData},
                             {"truncated_data", good.substr(0, good.size() / 2)},
                             {"truncated_trailer", good.substr(0, good.size() - 3)},
                             {"header_only", good.substr(0, 10)},
                             {"bad_method", std::string("\x1f\x8b\x07\x00\x00\x00\x00\x00\x00\x0b", 10) + good.substr(10)},
                             {"reserved_flag", std::string("\x1f\x8b\x08\x20\x00\x00\x00\x00\x00\x0b", 10) + good.substr(10)}};
  for (Case const &c : cases) {
    SCOPED_TRACE(c.name);
    std::string bad = kaxtest::TestPath(std::string(c.name) + ".gz"), target = kaxtest::TestPath("kept");
    Spit(bad, c.bytes);
    Spit(target, "earlier contents");
    // Taken after the damaged file and the target are in place, so that any difference afterwards
    // comes from the unpacking itself.
    auto before = Listing(kaxtest::TestFolder());
    EXPECT_EQ(xvlUncompressFile(bad.c_str(), target.c_str()), -1);
    EXPECT_EQ(Slurp(target), "earlier contents");
    EXPECT_EQ(Listing(kaxtest::TestFolder()), before);
    int last = 0;
    ReadAll(bad.c_str(), &last);
    EXPECT_EQ(last, -1);  // the stream opens; its damage fails the read
  }
  // The CRC-32 decides: a length word that disagrees with the data is read and ignored.
  std::string lenOnly = kaxtest::TestPath("len_only.gz"), out = kaxtest::TestPath("len_only");
  Spit(lenOnly, badLen);
  int last = 0;
  EXPECT_EQ(ReadAll(lenOnly.c_str(), &last), text);
  EXPECT_EQ(last, 0);
  ASSERT_EQ(xvlUncompressFile(lenOnly.c_str(), out.c_str()), 0);
  EXPECT_EQ(Slurp(out), text);
}

TEST(PackedFiles, OntoItselfReplacesTheFileWhole) {
  std::string text = Sample(70000);
  std::string f = kaxtest::TestPath("self.wrl");
  Spit(f, text);
  // Source and target are one path, so the packed bytes cannot go straight into the target:
  // opening it for writing would cut off the input. The new file has to be complete before it
  // takes the name.
  ASSERT_EQ(xvlCompressFile(f.c_str(), f.c_str(), 2), 0);
  std::string packed = Slurp(f);
  ASSERT_GE(packed.size(), 2u);
  EXPECT_EQ(packed.substr(0, 2), "\x1f\x8b");
  ASSERT_EQ(xvlUncompressFile(f.c_str(), f.c_str()), 0);
  EXPECT_EQ(Slurp(f), text);
  // The exact list requires a folder that holds nothing but this test's file, and it fails on a
  // leftover temporary file of either call.
  EXPECT_EQ(Listing(kaxtest::TestFolder()), std::vector<std::string>{"self.wrl"});
  // A source that cannot be read leaves the target and the folder as they were.
  EXPECT_EQ(xvlCompressFile(kaxtest::TestPath("missing").c_str(), f.c_str(), 2), -1);
  EXPECT_EQ(xvlUncompressFile(kaxtest::TestPath("missing").c_str(), f.c_str()), -1);
  EXPECT_EQ(Slurp(f), text);
  EXPECT_EQ(Listing(kaxtest::TestFolder()), std::vector<std::string>{"self.wrl"});
  // A target in a folder that does not exist fails.
  EXPECT_EQ(xvlCompressFile(f.c_str(), kaxtest::TestPath("no/such/x.gz").c_str(), 2), -1);
}

TEST(PackedFiles, UnpackedSizeIsCapped) {
  std::string text(300000, 'z');
  // The 300000 bytes lie below the 1 MiB floor of the bound by packed size, so the process-wide
  // limit alone decides here, although a run of one letter packs very tightly.
  std::string plain = kaxtest::TestPath("big"), packed = kaxtest::TestPath("big.gz"), out = kaxtest::TestPath("out");
  Spit(plain, text);
  ASSERT_EQ(xvlCompressFile(plain.c_str(), packed.c_str(), 1), 0);
  // The default of 4 GiB is checked before this test changes it. The limit is shared by the whole
  // process, so a test that alters it has to put it back.
  EXPECT_EQ(xvlUnpackLimit(), 4ull << 30);
  xvlSetUnpackLimit(100000);
  // Up to the restoring call the checks are EXPECT, not ASSERT: an ASSERT that failed would leave
  // the test at once and let the lowered limit leak into later tests.
  EXPECT_EQ(xvlUncompressFile(packed.c_str(), out.c_str()), -1);
  EXPECT_FALSE(fs::exists(out));
  // Exactly the unpacked size: the limit is inclusive, and a file that just reaches it still
  // unpacks.
  xvlSetUnpackLimit(300000);
  EXPECT_EQ(xvlUncompressFile(packed.c_str(), out.c_str()), 0);
  xvlSetUnpackLimit(4ull << 30);
  EXPECT_EQ(Slurp(out), text);
}

// A small packed file may stand for a huge plain one: unpacking into a file takes no more than a
// multiple of the packed size, within a floor and a fixed ceiling, and never more than the limit.
TEST(PackedFiles, UnpackingIntoAFileIsBoundedByThePackedSize) {
  // The bound is 256 times the packed size, raised to at least 1 MiB, cut to at most 1 GiB and
  // then to the limit. 1000 * 256 = 256000 falls under the floor; 8192 * 256 = 2 MiB stands; 16
  // MiB * 256 = 4 GiB is cut to 1 GiB. In the last row the limit of 100000 wins even over the
  // floor.
  struct Row {
    std::uint64_t packed, limit, bound;
  } const rows[] = {
      {0, 4ull << 30, 1u << 20},                 // the floor
      {1000, 4ull << 30, 1u << 20},
      {8192, 4ull << 30, 8192ull * 256},         // the multiple
      {16ull << 20, 4ull << 30, 1ull << 30},     // the ceiling
      {~0ull / 2, 4ull << 30, 1ull << 30},       // no overflow in the multiple
      {8192, 100000, 100000},                    // a lower process-wide limit wins
  };
  for (Row const &r : rows) {
    xvlSetUnpackLimit(r.limit);
    EXPECT_EQ(xvlUnpackBound(r.packed), r.bound) << r.packed << " " << r.limit;
  }
  xvlSetUnpackLimit(4ull << 30);

  // 8 MiB of zeros pack to a few KiB, far past the multiple: refused, nothing written.
  std::string plain = kaxtest::TestPath("zeros"), packed = kaxtest::TestPath("zeros.gz"),
              out = kaxtest::TestPath("zeros.out");
  Spit(plain, std::string(8u << 20, '\0'));
  ASSERT_EQ(xvlCompressFile(plain.c_str(), packed.c_str(), 9), 0);
  // Makes sure the case tests what it should: 8 MiB / 256 = 32768, so a packed file below that
  // size has a bound under 8 MiB, and the refusal cannot come from the 4 GiB limit.
  ASSERT_LT(fs::file_size(packed) * 256, 8u << 20);
  EXPECT_EQ(xvlUncompressFile(packed.c_str(), out.c_str()), -1);
  EXPECT_FALSE(fs::exists(out));
  // Text as it comes packs far less: it unpacks whole.
  std::string text = Sample(3u << 20);
  Spit(plain, text);
  ASSERT_EQ(xvlCompressFile(plain.c_str(), packed.c_str(), 9), 0);
  ASSERT_EQ(xvlUncompressFile(packed.c_str(), out.c_str()), 0);
  EXPECT_EQ(Slurp(out), text);
}

TEST(PackedProbe, GzipHeadNeedsTenBytes) {
  std::string nine = kaxtest::TestPath("nine"), ten = kaxtest::TestPath("ten"), plain = kaxtest::TestPath("plain");
  Spit(nine, std::string("\x1f\x8b\x08\x00\x00\x00\x00\x00\x00", 9));
  Spit(ten, std::string("\x1f\x8b\x08\x00\x00\x00\x00\x00\x00\x0b", 10));
  Spit(plain, "<?xml version=\"1.0\"?>");
  unsigned char area[64];
  // The fill value makes any write visible: the area must stay 0xAA for the nine-byte head and be
  // overwritten for the ten-byte one.
  std::fill(area, area + 64, 0xAA);
  EXPECT_EQ(xvlProbeFile(nine.c_str(), area), 0);
  EXPECT_EQ(area[0], 0xAA);  // a short gzip head leaves the area as it was
  EXPECT_EQ(xvlProbeFile(ten.c_str(), area), 1);
  EXPECT_EQ(area[0], 0);
  // The area is optional; with null, only the answer is wanted. 0 means readable but not gzip, -1
  // means the file could not be opened.
  EXPECT_EQ(xvlProbeFile(plain.c_str(), nullptr), 0);
  EXPECT_EQ(xvlProbeFile(kaxtest::TestPath("missing").c_str(), nullptr), -1);
  EXPECT_EQ(xvlProbeFile("http://example.invalid/a.xv3", nullptr), -1);
  EXPECT_EQ(xvlFrontProbe(nine.c_str()), 0);
  EXPECT_EQ(xvlFrontProbe(ten.c_str()), 1);
  EXPECT_EQ(xvlFrontProbe(plain.c_str()), 0);
  EXPECT_EQ(xvlFrontProbe(kaxtest::TestPath("missing").c_str()), -1);
  // The front accepts a file URL and answers as for the bare path, whereas the layer's own probe
  // above turns down an http one.
  EXPECT_EQ(xvlFrontProbe(("file://" + ten).c_str()), 1);
}

TEST(PackedFront, OpensReadsAndClosesThroughTheLayer) {
  std::string plain = kaxtest::TestPath("d.xv3"), packed = kaxtest::TestPath("d.xv3.gz"), back = kaxtest::TestPath("back");
  std::string text = Sample(40000);
  Spit(plain, text);
  ASSERT_EQ(xvlFrontCompress(plain.c_str(), packed.c_str(), 3), 0);
  // The bare path and the same path as a file URL must open the same data.
  for (std::string name : {packed, "file://" + packed}) {
    xvlFrontHandle *h = xvlFrontOpen(name.c_str());
    ASSERT_NE(h, nullptr) << name;
    EXPECT_EQ(h->kind, 0);
    std::string got;
    char buf[777];
    int n;
    while ((n = xvlFrontRead(h, buf, sizeof buf)) > 0) got.append(buf, static_cast<size_t>(n));
    // The loop also ends on an error, so 0 has to be told apart from -1 here.
    EXPECT_EQ(n, 0);
    EXPECT_EQ(got, text);
    xvlFrontClose(h);
  }
  EXPECT_EQ(xvlFrontOpen(kaxtest::TestPath("missing").c_str()), nullptr);
  // A null handle, which a failed open returns, gives an error on reading and is ignored on
  // closing.
  EXPECT_EQ(xvlFrontRead(nullptr, nullptr, 0), -1);
  xvlFrontClose(nullptr);
  ASSERT_EQ(xvlFrontUncompress(packed.c_str(), back.c_str()), 0);
  EXPECT_EQ(Slurp(back), text);
}

TEST(PackedBuffers, OneCallFormsOfZlib) {
  std::string text = Sample(5000);
  std::vector<unsigned char> packed(8000), back(6000);
  // Both lengths go in as the capacity of the buffer and come back as the bytes used; n then
  // serves as the input size for unpacking.
  unsigned long n = packed.size(), m = back.size();
  ASSERT_EQ(xvlCompressBuffer(reinterpret_cast<unsigned char const *>(text.data()), text.size(), packed.data(), &n, 6), 0);
  ASSERT_EQ(xvlUncompressBuffer(packed.data(), n, back.data(), &m), 0);
  EXPECT_EQ(std::string(reinterpret_cast<char *>(back.data()), m), text);
  // Ten bytes cannot hold the 5000 unpacked ones, so the call must fail instead of returning a
  // cut-off result.
  unsigned long small = 10;
  EXPECT_EQ(xvlUncompressBuffer(packed.data(), n, back.data(), &small), -1);
}

// A write-mode stream on a new file, through a descriptor.
xvlPackedStream *WriteStream(std::string const &path, char const *mode = "wb") {
  // Once the open succeeds the stream owns the descriptor and xvlClosePacked closes it. If the
  // open fails, ownership stays here, hence the close below.
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0) return nullptr;
  xvlPackedStream *s = xvlDOpenPacked(fd, mode, 2);
  if (!s) ::close(fd);
  return s;
}

TEST(PackedStreamOps, CharactersLinesAndFormattedTextRoundTrip) {
  std::string path = kaxtest::TestPath("ops.gz");
  xvlPackedStream *w = WriteStream(path, "wb9");
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(xvlPutcPacked(w, 'A'), 'A');
  EXPECT_EQ(xvlPutcPacked(w, 0x1FE), 0xFE);  // only the low byte goes out
  EXPECT_EQ(xvlPutsPacked(w, "\nsecond line\n"), 13);
  // Both flushes and the change of parameters happen in mid-member: the text written after them
  // must still unpack as one continuous stream.
  EXPECT_EQ(xvlFlushPacked(w, Z_SYNC_FLUSH), 0);
  EXPECT_EQ(xvlSetParamsPacked(w, 1, Z_HUFFMAN_ONLY), 0);
  EXPECT_EQ(xvlPrintfPacked(w, "n=%d s=%s\n", 42, "x"), 9);
  EXPECT_EQ(xvlFlushPacked(w, Z_FULL_FLUSH), 0);
  EXPECT_EQ(xvlPutsPacked(w, "no newline at the end"), 21);
  std::string big(5000, 'q');
  EXPECT_EQ(xvlPrintfPacked(w, "%s", big.c_str()), 0);  // would not fit the 4096-byte buffer
  EXPECT_EQ(xvlPrintfPacked(w, "%s", big.substr(0, 4096).c_str()), 0);  // no room for the NUL
  // Byte values written, in order: two characters, 13, 9 and 21, together 45. The two refused
  // prints must have added nothing.
  EXPECT_EQ(xvlTellPacked(w), 2 + 13 + 9 + 21);
  xvlClosePacked(w);

  xvlPackedStream *r = xvlOpenPacked(path.c_str());
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(xvlGetcPacked(r), 'A');
  EXPECT_EQ(xvlGetcPacked(r), 0xFE);
  struct Line {
    int len;
    char const *want;  // null: no line
  };
  // The length counts the NUL, so 7 yields the six characters "second" and the rest of that line
  // comes next. A length of 1 has room for the NUL alone: it gives an empty string and consumes
  // nothing, as the following full line shows. The last line is returned without a newline, and
  // only the call after it gives null.
  Line const lines[] = {
      {100, "\n"}, {7, "second"}, {100, " line\n"}, {1, ""}, {100, "n=42 s=x\n"},
      {100, "no newline at the end"}, {100, nullptr},
  };
  for (Line const &l : lines) {
    char buf[100];
    // Without this fill a missing NUL could go unnoticed, because leftover zeros on the stack
    // might end the string.
    std::memset(buf, 'z', sizeof buf);
    char *got = xvlGetsPacked(r, buf, l.len);
    if (!l.want) {
      EXPECT_EQ(got, nullptr);
      continue;
    }
    ASSERT_EQ(got, buf) << l.want;
    EXPECT_STREQ(buf, l.want);
  }
  EXPECT_EQ(xvlEofPacked(r), 1);
  EXPECT_EQ(xvlGetcPacked(r), -1);
  xvlClosePacked(r);
  // The standard tool agrees with what was written.
  if (HaveGzip()) {
    std::string out = kaxtest::TestPath("ops.txt");
    ASSERT_EQ(std::system(("gzip -dc < '" + path + "' > '" + out + "'").c_str()), 0);
    EXPECT_EQ(Slurp(out), "A\xFE\nsecond line\nn=42 s=x\nno newline at the end");
  }
}

TEST(PackedStreamOps, SeekTellAndRewindWhileReading) {
  std::string text = Sample(70000);
  std::string plain = kaxtest::TestPath("seek.txt"), packed = kaxtest::TestPath("seek.gz");
  Spit(plain, text);
  ASSERT_EQ(xvlCompressFile(plain.c_str(), packed.c_str(), 2), 0);
  // The plain file runs through the same steps, since seeking must behave alike whether or not the
  // data is packed.
  for (std::string const &path : {packed, plain}) {
    xvlPackedStream *s = xvlOpenPacked(path.c_str());
    ASSERT_NE(s, nullptr) << path;
    struct Step {
      long offset;
      int whence;
      long want;  // the position after, -1 for a refused seek
    };
    // Each successful step is followed by reading one character, which moves the position on by
    // one. After 50000 the stream stands at 50001, so +100 gives 50101; from 50102, -20000 gives
    // 30102. From 11, -12 would land before the start and is refused, as are any seek from the end
    // and one past the 70000 bytes.
    Step const steps[] = {
        {50000, SEEK_SET, 50000}, {100, SEEK_CUR, 50101},  {-20000, SEEK_CUR, 30102},
        {10, SEEK_SET, 10},       {-12, SEEK_CUR, -1},      {0, SEEK_END, -1},
        {69999, SEEK_SET, 69999}, {70001, SEEK_SET, -1},    {5, SEEK_SET, 5},
    };
    for (Step const &st : steps) {
      long at = xvlSeekPacked(s, st.offset, st.whence);
      EXPECT_EQ(at, st.want) << path << " " << st.offset << "/" << st.whence;
      if (at < 0) {
        // A refused seek may leave the stream anywhere, so the next step starts from a rewound
        // one.
        ASSERT_EQ(xvlRewindPacked(s), 0);
        continue;
      }
      EXPECT_EQ(xvlTellPacked(s), at);
      EXPECT_EQ(xvlGetcPacked(s), static_cast<unsigned char>(text[static_cast<size_t>(at)])) << path << " at " << at;
    }
    EXPECT_EQ(xvlRewindPacked(s), 0);
    EXPECT_EQ(xvlTellPacked(s), 0);
    EXPECT_EQ(xvlEofPacked(s), 0);
    std::string all;
    char buf[4000];
    int n;
    while ((n = xvlReadPacked(s, buf, sizeof buf)) > 0) all.append(buf, static_cast<size_t>(n));
    EXPECT_EQ(all, text) << path;
    // The end is reported after a read has run into it; the seek back below has to clear it again.
    EXPECT_EQ(xvlEofPacked(s), 1);
    EXPECT_EQ(xvlTellPacked(s), 70000);
    EXPECT_EQ(xvlSeekPacked(s, 3, SEEK_SET), 3);  // seeking back leaves the end
    EXPECT_EQ(xvlEofPacked(s), 0);
    xvlClosePacked(s);
  }
}

TEST(PackedStreamOps, WriteModeSeeksForwardWithZeros) {
  std::string path = kaxtest::TestPath("fwd.gz"), back = kaxtest::TestPath("fwd.txt");
  xvlPackedStream *w = WriteStream(path);
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(xvlPutsPacked(w, "ab"), 2);
  // Packed output cannot be skipped over, so a forward seek writes zeros: 9998 of them from
  // position 2 to 10000, then 3 more. That makes the 10001 zeros expected in the unpacked file.
  EXPECT_EQ(xvlSeekPacked(w, 10000, SEEK_SET), 10000);
  EXPECT_EQ(xvlSeekPacked(w, 3, SEEK_CUR), 10003);
  EXPECT_EQ(xvlSeekPacked(w, 5, SEEK_SET), -1);  // backwards
  EXPECT_EQ(xvlSeekPacked(w, -1, SEEK_CUR), -1);
  EXPECT_EQ(xvlSeekPacked(w, 0, SEEK_END), -1);
  EXPECT_EQ(xvlPutcPacked(w, 'z'), 'z');
  // 10003 plus the one character: the three refused seeks neither moved the position nor wrote
  // anything.
  EXPECT_EQ(xvlTellPacked(w), 10004);
  xvlClosePacked(w);
  ASSERT_EQ(xvlUncompressFile(path.c_str(), back.c_str()), 0);
  EXPECT_EQ(Slurp(back), "ab" + std::string(10001, '\0') + "z");
}

TEST(PackedStreamOps, ErrorTextNamesTheStream) {
  std::string good = kaxtest::TestPath("good.gz"), src = kaxtest::TestPath("e.txt");
  Spit(src, Sample(3000));
  ASSERT_EQ(xvlCompressFile(src.c_str(), good.c_str(), 2), 0);
  std::string bytes = Slurp(good);
  bytes[bytes.size() - 6] ^= 0x55;  // the CRC no longer matches
  std::string bad = kaxtest::TestPath("bad.gz");
  Spit(bad, bytes);
  int fd = ::open(bad.c_str(), O_RDONLY);
  ASSERT_GE(fd, 0);
  xvlPackedStream *s = xvlDOpenPacked(fd, "rb", 0);
  ASSERT_NE(s, nullptr);
  // A value the layer is not expected to give, so that a call which fails to set the code is
  // noticed.
  int code = 99;
  EXPECT_STREQ(xvlErrorPacked(s, &code), "");
  EXPECT_EQ(code, Z_OK);
  // Larger than the 3000 unpacked bytes, so that this single read runs on into the trailer and
  // meets the wrong CRC. The read then fails as a whole, although the data itself unpacked.
  char buf[8000];
  EXPECT_EQ(xvlReadPacked(s, buf, sizeof buf), -1);
  std::string text = xvlErrorPacked(s, &code);
  EXPECT_EQ(code, Z_DATA_ERROR);
  // A stream opened from a descriptor has no path, so its number stands in the text, followed by
  // zlib's own message for the code.
  EXPECT_EQ(text, "<fd:" + std::to_string(fd) + ">: " + zError(Z_DATA_ERROR));
  // The error sticks: even going back to the start is refused, and the stream can only be closed.
  EXPECT_EQ(xvlSeekPacked(s, 0, SEEK_SET), -1);
  xvlClosePacked(s);
  EXPECT_EQ(::fcntl(fd, F_GETFD), -1);  // the stream owned the descriptor

  // A failed open leaves the caller's descriptor open.
  int fd2 = ::open(src.c_str(), O_RDONLY);
  ASSERT_GE(fd2, 0);
  // The mode names neither reading nor writing. Ownership passes only with success, so the test
  // itself still has to close this descriptor.
  EXPECT_EQ(xvlDOpenPacked(fd2, "x", 0), nullptr);
  EXPECT_NE(::fcntl(fd2, F_GETFD), -1);
  ::close(fd2);
  EXPECT_EQ(xvlDOpenPacked(-1, "rb", 0), nullptr);
  EXPECT_STREQ(xvlErrorPacked(nullptr, &code), zError(Z_STREAM_ERROR));
  EXPECT_EQ(code, Z_STREAM_ERROR);
}

TEST(PackedStreamOps, MisuseGivesErrorResults) {
  std::string src = kaxtest::TestPath("m.txt"), wpath = kaxtest::TestPath("m.gz");
  Spit(src, "line\n");
  xvlPackedStream *r = xvlOpenPacked(src.c_str());
  xvlPackedStream *w = WriteStream(wpath);
  ASSERT_NE(r, nullptr);
  ASSERT_NE(w, nullptr);
  char buf[16];
  // Writing on a reader, reading on a writer, and every operation on no stream at all.
  for (xvlPackedStream *s : {r, static_cast<xvlPackedStream *>(nullptr)}) {
    EXPECT_EQ(xvlPutcPacked(s, 'a'), -1);
    EXPECT_EQ(xvlPutsPacked(s, "a"), -1);
    // Formatted output reports failure as 0 characters, unlike the -1 of its neighbours; flush and
    // parameter calls give a negative code.
    EXPECT_EQ(xvlPrintfPacked(s, "%d", 1), 0);
    EXPECT_LT(xvlFlushPacked(s, Z_SYNC_FLUSH), 0);
    EXPECT_LT(xvlSetParamsPacked(s, 1, Z_DEFAULT_STRATEGY), 0);
  }
  for (xvlPackedStream *s : {w, static_cast<xvlPackedStream *>(nullptr)}) {
    EXPECT_EQ(xvlGetcPacked(s), -1);
    EXPECT_EQ(xvlGetsPacked(s, buf, sizeof buf), nullptr);
    EXPECT_EQ(xvlRewindPacked(s), -1);
    // Not an error value: a writer or a null stream is simply never at the end of its input.
    EXPECT_EQ(xvlEofPacked(s), 0);
  }
  EXPECT_EQ(xvlSeekPacked(nullptr, 0, SEEK_SET), -1);
  EXPECT_EQ(xvlTellPacked(nullptr), -1);
  EXPECT_EQ(xvlGetsPacked(r, nullptr, 5), nullptr);
  EXPECT_EQ(xvlGetsPacked(r, buf, 0), nullptr);
  EXPECT_EQ(xvlPutsPacked(w, nullptr), -1);
  EXPECT_EQ(xvlPrintfPacked(w, nullptr), 0);
  EXPECT_LT(xvlFlushPacked(w, Z_FINISH), 0);  // only the close finishes the member
  EXPECT_LT(xvlFlushPacked(w, 99), 0);
  EXPECT_EQ(xvlSeekPacked(r, 0, 77), -1);
  // The streams still work after all that.
  EXPECT_STREQ(xvlGetsPacked(r, buf, sizeof buf), "line\n");
  EXPECT_EQ(xvlPutsPacked(w, "ok"), 2);
  xvlClosePacked(r);
  xvlClosePacked(w);
  int last = 0;
  // The close finishes the member, so the file is read only afterwards. Exactly "ok" shows that
  // none of the refused calls left a byte in the output.
  EXPECT_EQ(ReadAll(wpath.c_str(), &last), "ok");
}

}  // namespace
