// Property records: their text and binary encodings, older stored forms, damaged encodings and
// the tolerant comparisons.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "brAtValue.h"
#include "brError.h"
#include "brPropData.h"
#include "brWorld.h"

namespace {

// Each test gets its own world, so what one test registers in it does not decide another. The test
// that first expects "_+Stored" to be unknown relies on this. The pointer is saved after Open
// because Cleanup needs that world as its argument, and Cleanup runs before Close. If Open fails,
// ASSERT_EQ in SetUp keeps the test body from running.
class PropTest : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_EQ(brWorld::Open(nullptr), 0);
    world = brCurWorld;
  }
  void TearDown() override {
    brWorld::Cleanup(world);
    brWorld::Close();
  }
  brWorld *world = nullptr;
};

// EncodeSize gives an upper bound for the buffer and Encode gives the bytes really used, so the
// string is cut to the second number. A result of 0 or less is reported and yields an empty string
// instead of a huge size from the cast. The returned bytes carry no closing byte; callers append
// "\n" when they want the record to decode.
std::string Enc(brPropData const &r, brBool text) {
  int room = r.EncodeSize();
  std::vector<char> buf(static_cast<std::size_t>(room));
  int n = r.Encode(text, buf.data(), room);
  EXPECT_GT(n, 0) << "the size bound leaves too little room";
  return std::string(buf.data(), static_cast<std::size_t>(n > 0 ? n : 0));
}

// Decodes exactly the given bytes from a buffer of that size, so a read beyond them is caught.
int Dec(brPropData &r, brBool text, std::string const &s) {
  // An empty string still gets one byte of storage, but Decode is told the length 0, so it has
  // nothing it may read.
  std::unique_ptr<char[]> buf(new char[s.size() ? s.size() : 1]);
  std::memcpy(buf.get(), s.data(), s.size());
  return r.Decode(text, buf.get(), static_cast<int>(s.size()));
}

// Entry (0, 3) differs per matrix, 1.5 for the first and 3.0 for the second, so swapped or
// repeated matrices show up. Mats(0) is an empty list.
brArray<brMatrix> Mats(int n) {
  brArray<brMatrix> m(n);
  for (int i = 0; i < n; i++) m[i].M_(0, 3) = 1.5 * (i + 1);
  return m;
}

brArray<int> Ints(std::initializer_list<int> v) {
  brArray<int> a(static_cast<int>(v.size()));
  int i = 0;
  for (int x : v) a[i++] = x;
  return a;
}

// The length includes the NUL, so "id-one" becomes 7 chars.
brArray<char> Text(char const *s) { return brArray<char>(s, static_cast<int>(std::strlen(s)) + 1); }

// Both members are functions, so each call builds a new record. A test can then encode one object
// and decode into another that shares no state with it.
struct Case {
  char const *what;
  std::function<std::shared_ptr<brPropData>()> make;   // the record
  std::function<std::shared_ptr<brPropData>()> fresh;  // an empty record of its class
};

template <class T> std::shared_ptr<brPropData> Fresh() { return std::make_shared<T>(); }

std::vector<Case> Records() {
  std::string big(3000, 'x');
  // 7 is odd, so i * 7 cut to a byte runs through all 256 values before it repeats. The 3000 bytes
  // therefore hold NUL, CR, LF, tab and '$', the bytes that a text form could mistake for its own
  // separators.
  for (std::size_t i = 0; i < big.size(); i++) big[i] = static_cast<char>(i * 7);
  return {
      {"material default", [] { return std::make_shared<brMaterial>(); }, Fresh<brMaterial>},
      {"material named",
       [] {
         return std::make_shared<brMaterial>("red", 0.2, brVector(0.8, 0.1, 0.1),
                                             brVector(0, 0, 0.05), 0.3, brVector(1, 1, 1), 0.25);
       },
       Fresh<brMaterial>},
      {"light default", [] { return std::make_shared<brLight>(); }, Fresh<brLight>},
      {"light spot",
       [] {
         double beam = 0.4, cut = 0.7;
         return std::make_shared<brLight>("spot", 0x112, brVector(1, 2, 3), brVector(0, 1, 0), 0.5,
                                          0.1, brVector(1, 0.5, 0), 2.0, nullptr, nullptr, &beam,
                                          &cut);
       },
       Fresh<brLight>},
      {"link empty", [] { return std::make_shared<brXmlLink>(); }, Fresh<brXmlLink>},
      {"link full",
       [big] {
         // The first image byte is 0, so its size has to be passed; a search for the NUL would
         // find an empty string.
         return std::make_shared<brXmlLink>("lnk", 0x1012, "http://a/b c", "some\nstring\ttext",
                                            big.data(), -1, -1, static_cast<int>(big.size()));
       },
       Fresh<brXmlLink>},
      {"texture file", [] { return std::make_shared<brTexture>("t", 0x101, 3, "wood.jpg", -1, 1.0); },
       Fresh<brTexture>},
      // Stored raw after a line break: leading CR and LF bytes are data, not more break.
      {"texture file name starting with LF",
       [] { return std::make_shared<brTexture>("t", 0x101, 3, "\nwood.jpg", -1, 1.0); }, Fresh<brTexture>},
      {"texture file name starting with CR LF",
       [] { return std::make_shared<brTexture>("t", 0x101, 3, "\r\n\rx", -1, 1.0); }, Fresh<brTexture>},
      {"texture bytes mapped",
       [big] {
         return std::make_shared<brTexture>(nullptr, 0x1002, 1, big.data(),
                                            static_cast<int>(big.size()), 0.375);
       },
       Fresh<brTexture>},
      {"camera default", [] { return std::make_shared<brCamera>(); }, Fresh<brCamera>},
      {"camera lists",
       [] {
         // The four lists have lengths 2, 0, 1 and 3 and share no values, so a decoder that skips
         // the empty one or swaps two of them gives a different record.
         return std::make_shared<brCamera>("cam", 0.9, brVector(1, 2, 3), brVector(0, 1, 0), 0.2,
                                           0.0, 0.5, 900.0, Mats(2), Ints({1, 2}), Ints({}),
                                           Ints({7}), Ints({8, 9, 10}));
       },
       Fresh<brCamera>},
      {"position empty", [] { return std::make_shared<brPosition>(); }, Fresh<brPosition>},
      {"position ids",
       [] {
         brArray<brArray<char>> ids(2);
         ids[0] = Text("id-one");
         ids[1] = Text("second id");
         return std::make_shared<brPosition>("pos", Ints({3, 4}), Mats(2), ids);
       },
       Fresh<brPosition>},
      {"material with attribute",
       [] {
         // The record carries an attribute and a name together, since the base part marks the
         // attribute in the same word that holds the name length.
         auto m = std::make_shared<brMaterial>();
         brPtr<brAtData> a(new brAtInt("_+Note"));
         int v[3] = {5, -6, 7};
         a->SetData(v, 3);
         m->SetPropAttr(a);
         m->SetPropName("noted");
         return m;
       },
       Fresh<brMaterial>},
  };
}

}  // namespace

TEST_F(PropTest, EncodingsRoundTripInBothForms) {
  for (Case const &c : Records()) {
    for (brBool text : {1, 0}) {
      SCOPED_TRACE(std::string(c.what) + (text ? " text" : " binary"));
      auto r = c.make();
      std::string s = Enc(*r, text);
      auto back = c.fresh();
      // The appended LF satisfies the need for a following byte but is not counted as used, so the
      // result is the size of s alone. A caller can go on reading at exactly that byte.
      EXPECT_EQ(Dec(*back, text, s + "\n"), static_cast<int>(s.size()));
      // Encoding the decoded record again must give the same bytes. This also catches fields that
      // IsSame might not look at.
      EXPECT_EQ(Enc(*back, text), s);
      EXPECT_TRUE(back->IsSame(*r));
      if (r->PropName()) {
        EXPECT_STREQ(back->PropName(), r->PropName());
      }
      // One byte must follow every record.
      auto none = c.fresh();
      EXPECT_EQ(Dec(*none, text, s), 0);
    }
  }
}

TEST_F(PropTest, CutShortEncodingsFailWithoutReadingBeyond) {
  for (Case const &c : Records()) {
    for (brBool text : {1, 0}) {
      SCOPED_TRACE(std::string(c.what) + (text ? " text" : " binary"));
      std::string s = Enc(*c.make(), text);
      // Short encodings are cut at every length, long ones at every 37th. An encoding of 3000
      // bytes then costs 82 decodes instead of 3000.
      for (std::size_t cut = 0; cut < s.size(); cut += (s.size() > 600 ? 37 : 1)) {
        // A new record for each cut keeps fields filled by one failed decode out of the next.
        auto r = c.fresh();
        try {
          // Two outcomes pass: 0, or brErrInvFormat when the cut leaves something malformed. An
          // exception of another type leaves the loop and fails the test.
          EXPECT_EQ(Dec(*r, text, s.substr(0, cut)), 0) << "cut at " << cut;
        } catch (brErrInvFormat const &) {
        }
      }
    }
  }
}

TEST_F(PropTest, BaseTextAndBinaryFixtures) {
  brMaterial plain;
  EXPECT_EQ(Enc(plain, 1).substr(0, 5), std::string("\n\t0\t0"));
  brMaterial named("ab", 0, brVector(), brVector(), 0, brVector(), 0);
  // The base part is the flag 0, then the name length 3, which counts the NUL, then the name with
  // '$' written for that NUL.
  EXPECT_EQ(Enc(named, 1).substr(0, 9), std::string("\n\t0\t3\tab$"));
  std::string bin = Enc(named, 0);
  int word[2];
  std::memcpy(word, bin.data(), 8);
  EXPECT_EQ(word[0], 0);
  EXPECT_EQ(word[1], 3);
  // In binary the three name bytes are padded to four, which keeps what follows on a multiple of
  // four.
  EXPECT_EQ(bin.substr(8, 4), std::string("ab\0\0", 4));
  // Two words of 4 bytes and the padded name make 12. The material adds 1 + 3 + 3 + 1 + 3 + 1 = 12
  // doubles of 8 bytes, 108 bytes in all.
  EXPECT_EQ(bin.size(), 12u + 12 * 8);

  // A named material: the base part, a LF and twelve numbers.
  brMaterial red("red", 0.5, brVector(1, 0, 0), brVector(), 0, brVector(), 0);
  std::string t = Enc(red, 1);
  std::string expect = "\n\t0\t4\tred$\n\t5.000000000000000e-01\t1.000000000000000e+00";
  // After 0.5 and the first colour component 1, ten of the twelve numbers remain, and all are zero
  // here.
  for (int i = 0; i < 10; i++) expect += "\t0.000000000000000e+00";
  EXPECT_EQ(t, expect);
  brMaterial back;
  EXPECT_EQ(Dec(back, 1, expect + "\n"), static_cast<int>(expect.size()));
  EXPECT_TRUE(back.IsEqual(red));
}

TEST_F(PropTest, AttributeRidesOnTheRecordAndRegistersItsName) {
  brPtr<brAtData> wrong(new brAtInt("_$Note"));
  brMaterial m;
  // The name decides: "_$Note" is refused while "_+Stored" below is accepted. After the throw the
  // record still has no attribute.
  EXPECT_THROW(m.SetPropAttr(wrong), brErrInvAttr);
  EXPECT_EQ(static_cast<brAtData *>(m.PropAttr()), nullptr);

  brPtr<brAtData> a(new brAtInt("_+Stored"));
  int v = 42;
  a->SetData(&v, 1);
  m.SetPropAttr(a);
  EXPECT_NE(static_cast<brAtData *>(m.PropAttr()), static_cast<brAtData *>(a));  // a copy is kept
  std::string s = Enc(m, 1);
  // The lowest int in the place of the name length marks that an attribute follows. The record has
  // no name, so nothing is added to it.
  EXPECT_EQ(s.substr(0, 16), std::string("\n\t0\t-2147483648\n"));
  // Setting and encoding the attribute leave the world untouched. The decode below is what
  // registers the name, and the mismatch check further down needs that registration.
  EXPECT_EQ(static_cast<brAtData *>(world->FindAttr("_+Stored")), nullptr);
  brMaterial back;
  ASSERT_GT(Dec(back, 1, s + "\n"), 0);
  EXPECT_NE(static_cast<brAtData *>(world->FindAttr("_+Stored")), nullptr);
  EXPECT_EQ(*static_cast<int const *>(back.PropAttr()->AtData()), 42);
  EXPECT_TRUE(back.IsSame(m));
  EXPECT_FALSE(back.IsSame(brMaterial()));

  // A stored class that differs from the registered prototype, and an unknown class code.
  std::string other = s;
  // "\t1\t9" is the class code 1 and the name length 9, the eight characters of "_+Stored" plus
  // the NUL. Only the code changes and the length of the text stays the same, so the decode fails
  // on the class and not on a shifted field.
  other.replace(other.find("\t1\t9"), 4, "\t2\t9");
  brMaterial r1;
  EXPECT_THROW(Dec(r1, 1, other + "\n"), brErrInvAttr);
  std::string unknown = s;
  unknown.replace(unknown.find("\t1\t9"), 4, "\t7\t9");
  brMaterial r2;
  EXPECT_THROW(Dec(r2, 1, unknown + "\n"), brError);

  // A stored attribute name holding a NUL before its last byte is the text before it.
  for (brBool text : {0, 1}) {
    std::string inner = Enc(m, text);
    // Offset 4 is the 'o', so the stored length stays 9 but the name ends after "_+St". The value
    // 42 must still be found, which shows that the reader skips the full stored length and not
    // just the shortened name.
    inner[inner.find("_+Stored") + 4] = '\0';
    brMaterial r3;
    ASSERT_GT(Dec(r3, text, inner + "\n"), 0) << text;
    EXPECT_STREQ(r3.PropAttr()->AtName(), "_+St");
    EXPECT_EQ(*static_cast<int const *>(r3.PropAttr()->AtData()), 42);
  }

  // Copies share the attribute, which outlives the first record.
  auto first = std::make_shared<brMaterial>(back);
  brMaterial second(*first);
  EXPECT_EQ(static_cast<brAtData *>(first->PropAttr()), static_cast<brAtData *>(second.PropAttr()));
  // Destroying the first record must not free the attribute, because the second still points to
  // the same object.
  first.reset();
  EXPECT_EQ(*static_cast<int const *>(second.PropAttr()->AtData()), 42);
}

TEST_F(PropTest, DamagedCountsAndLengthsAreRefused) {
  // kNothing covers data that may just be incomplete, such as a length that runs past the buffer.
  // kThrows covers content that is wrong in itself, and kNoItems a negative count that is read as
  // zero.
  enum Result { kNothing, kThrows, kNoItems };  // Decode answers 0, throws, or reads on
  struct Row {
    char const *what;
    std::string text;
    int kind;  // 0 material, 1 link, 2 camera, 3 position, 4 texture
    Result result;
  };
  // These are the twelve numbers of a material, so in the rows that use them the name is the only
  // damaged part.
  std::string twelve;
  for (int i = 0; i < 12; i++) twelve += "\t0";
  // Each text starts with a flag and a name length. A link's string size is negative when base64
  // follows, with the byte count as its magnitude: -6 asks for six bytes, but "YWJj" gives the
  // three of "abc", so it throws. INT_MIN has no positive counterpart in an int and throws too. In
  // the camera rows the ninth number, -10, is negative, which announces the lists whose counts are
  // then damaged.
  Row const rows[] = {
      {"name longer than the buffer", "\n\t0\t99999999\tab$" + twelve + "\n", 0, kNothing},
      {"name without its NUL", "\n\t0\t3\tabc" + twelve + "\n", 0, kThrows},
      {"attribute name far too long", "\n\t0\t-2147483648\n\t1\t5000\tx\n", 0, kThrows},
      {"attribute name length zero", "\n\t0\t-2147483648\n\t1\t0\t$\n\t0\n", 0, kNothing},
      {"attribute name length negative", "\n\t0\t-2147483648\n\t1\t-4\tab$\n\t0\n", 0, kNothing},
      {"link data longer than the buffer", "\n\t0\t0\n\t-1000001\tabc\n", 1, kNothing},
      {"link string size INT_MIN", "\n\t0\t0\n\t-1\n\t-2147483648\n\t-2147483648\n\t0\n", 1, kThrows},
      {"link base64 shorter than stored", "\n\t0\t0\n\t-1\n\t-2147483648\n\t-6\nYWJj\n$\n\t0\n", 1,
       kThrows},
      {"link negative image size", "\n\t0\t0\n\t-1\n\t-2147483648\n\t0\n\t-3\n", 1, kNoItems},
      {"camera negative matrix count",
       "\n\t0\t0\n\t1\t0\t0\t0\t0\t0\t1\t0\t-10\t0\t0\n\t-3\n\t0\n\t0\n\t0\n\t0\n", 2, kNoItems},
      {"camera negative list length",
       "\n\t0\t0\n\t1\t0\t0\t0\t0\t0\t1\t0\t-10\t0\t0\n\t0\n\t-2\n\t0\n\t0\n\t0\n", 2, kNoItems},
      {"camera list longer than the buffer",
       "\n\t0\t0\n\t1\t0\t0\t0\t0\t0\t1\t0\t-10\t0\t0\n\t0\n\t500\n\t1\n", 2, kNothing},
      {"position group count beyond the buffer", "\n\t0\t0\n\t-5\n\t0\n", 3, kNothing},
      {"texture negative size", "\n\t0\t0\n\t1\t0\t-4\n", 4, kNoItems},
  };
  for (Row const &row : rows) {
    SCOPED_TRACE(row.what);
    std::shared_ptr<brPropData> r;
    switch (row.kind) {
    case 0: r = std::make_shared<brMaterial>(); break;
    case 1: r = std::make_shared<brXmlLink>(); break;
    case 2: r = std::make_shared<brCamera>(); break;
    case 3: r = std::make_shared<brPosition>(); break;
    default: r = std::make_shared<brTexture>(); break;
    }
    switch (row.result) {
    case kThrows: EXPECT_THROW(Dec(*r, 1, row.text), brErrInvFormat); break;
    case kNothing: EXPECT_EQ(Dec(*r, 1, row.text), 0); break;
    case kNoItems:  // a count below 1 stands for no items: the record reads on to its end
      // The closing LF must be there but is not part of the record, hence the 1 taken off.
      EXPECT_EQ(Dec(*r, 1, row.text), static_cast<int>(row.text.size()) - 1);
      break;
    }
  }
}

TEST_F(PropTest, OlderStoredFormsDecode) {
  // Link: oldest form (data only), middle form (no image).
  brXmlLink oldest;
  // A positive first number is the data size itself: 3 covers "ab" and the NUL written as '$'.
  // Fields that this form does not store come out as zero.
  ASSERT_GT(Dec(oldest, 1, "\n\t0\t0\n\t3\tab$\n"), 0);
  EXPECT_EQ(oldest.LnkSize(), 3);
  EXPECT_STREQ(oldest.LnkData(), "ab");
  EXPECT_EQ(oldest.LnkType(), 0);
  EXPECT_EQ(oldest.LnkStrSize(), 0);
  brXmlLink middle;
  // Here -1 leads to the newer layout, then come the type 3 and the string size 3. The type is not
  // negative, so no image size follows.
  ASSERT_GT(Dec(middle, 1, "\n\t0\t0\n\t-1\n\t3\n\t3\tabc\n"), 0);
  EXPECT_EQ(middle.LnkType(), 3);
  EXPECT_EQ(std::string(middle.LnkStrData(), 3), "abc");  // positive size: raw bytes
  EXPECT_EQ(middle.LnkImgSize(), 0);
  // CR LF line ends still read.
  brXmlLink crlf;
  // The type word INT_MIN says that an image size follows, and -3 says that three bytes follow in
  // base64.
  ASSERT_GT(Dec(crlf, 1, "\r\n\t0\t0\r\n\t-1\r\n\t-2147483648\r\n\t-3\r\nYWJj\r\n$\r\n\t0\r\n"), 0);
  EXPECT_EQ(std::string(crlf.LnkStrData(), 3), "abc");

  // Viewpoint without lists (gaze distance not negated).
  brCamera cam;
  // The list is filled beforehand to show that decoding a form without lists empties it and does
  // not leave the old value.
  cam.CamGrpOn_() = Ints({1});
  ASSERT_GT(Dec(cam, 1, "\n\t0\t0\n\t1\t0\t0\t5\t0\t0\t1\t0\t7\t0\t0\n"), 0);
  EXPECT_EQ(cam.DistGaz(), 7.0);
  EXPECT_EQ(cam.CamGrpOn_().Size(), 0);
  // Gaze 0 is written as negative zero, so the lists follow.
  brCamera zero("z", 0.5, brVector(), brVector(0, 0, 1), 0, 0.0, 0, 0, Mats(1), Ints({4}), Ints({}),
                Ints({}), Ints({}));
  std::string z = Enc(zero, 1);
  EXPECT_NE(z.find("-0.000000000000000e+00"), std::string::npos);
  brCamera zback;
  ASSERT_GT(Dec(zback, 1, z + "\n"), 0);
  EXPECT_EQ(zback.DistGaz(), 0.0);
  // -0.0 == 0.0 is true, so the check above cannot see a sign left over from the stored form;
  // signbit can.
  EXPECT_FALSE(std::signbit(zback.DistGaz()));
  EXPECT_EQ(zback.CamGrpOn_().Size(), 1);
  EXPECT_EQ(zback.CamMat_().Size(), 1);

  // Position without the id-text mark.
  brPosition pos;
  // Two groups, 5 and 6, are followed by a matrix count of 0. The positive group count says that
  // no id texts follow.
  ASSERT_GT(Dec(pos, 1, "\n\t0\t0\n\t2\n\t5\t6\n\t0\n"), 0);
  EXPECT_EQ(pos.PosGrp_().Size(), 2);
  EXPECT_EQ(pos.PosIds_().Size(), 0);

  // A texture without mapping keeps no blend; a file name is stored raw, image bytes in base64.
  brTexture file("f", 0x101, 0, "a.jpg", -1, 0.5);
  // Type 0x101 lacks the bit 0x1000, so its blend 0.5 reads back as 1.0, while 0x1101 below has
  // the bit and keeps 0.5.
  std::string f = Enc(file, 1);
  EXPECT_NE(f.find("a.jpg$"), std::string::npos);
  brTexture fback;
  ASSERT_GT(Dec(fback, 1, f + "\n"), 0);
  EXPECT_EQ(fback.TxtBlend(), 1.0);
  brTexture env("e", 0x1101, 0, "a.jpg", -1, 0.5);
  brTexture eback;
  ASSERT_GT(Dec(eback, 1, Enc(env, 1) + "\n"), 0);
  EXPECT_EQ(eback.TxtBlend(), 0.5);
  brTexture bytes("b", 1, 0, "abc", 3, 1.0);
  EXPECT_NE(Enc(bytes, 1).find("YWJj"), std::string::npos);
}

TEST_F(PropTest, ComparisonsUseTheWorldTolerances) {
  brMaterial a("m", 0, brVector(0.5, 0.5, 0.5), brVector(), 0, brVector(), 0);
  brMaterial b(a), c(a);
  // A colour shift of 1e-7 falls within the tolerance and one of 1e-5 does not.
  b.DifCol_() = brVector(0.5 + 1e-7, 0.5, 0.5);
  c.DifCol_() = brVector(0.5 + 1e-5, 0.5, 0.5);
  EXPECT_TRUE(a.IsEqual(b));
  EXPECT_FALSE(a.IsEqual(c));

  brLight l1, l2, l3;
  l2.LitType_() = 0;  // switched off
  l3.BeamWid_() += 1e-7;
  EXPECT_FALSE(l1.IsEqual(l2));
  EXPECT_TRUE(l1.IsEqual(l3));
  brVector at(1, 0, 0);
  brLight partial("p", 0x100, brVector(), brVector(0, 0, 1), 0, 0, brVector(1, 1, 1), 1, nullptr,
                  nullptr, nullptr, nullptr);
  EXPECT_TRUE(partial.IsEqual(l1));

  brCamera c1("c", 0.7, brVector(), brVector(0, 0, 1), 0, 5, 0, 0, Mats(1), Ints({1}), Ints({}),
              Ints({}), Ints({}));
  brCamera c2(c1), c3(c1);
  // The group lists do not count in IsEqual, but the matrices do, and more strictly than colours:
  // 1e-8 in one entry is already a difference.
  c2.CamGrpOn_() = Ints({9, 9});
  c3.CamMat_()[0].M_(1, 1) += 1e-8;
  EXPECT_TRUE(c1.IsEqual(c2));
  EXPECT_FALSE(c1.IsEqual(c3));

  brPosition p1("p", Ints({1}), Mats(1)), p2("q", Ints({2, 3}), Mats(0));
  // Names, groups and even the number of matrices differ, and the two positions still compare
  // equal.
  EXPECT_TRUE(p1.IsEqual(p2));

  // Long data compares in 16 windows of 64 bytes.
  std::string d(2000, 'a');
  std::string outside = d, inside = d;
  // With 2000 bytes the step is 2000 / 16 = 125, so the first windows cover 0 to 63 and 125 to
  // 188. Byte 100 lies between them and goes unnoticed; byte 130 lies in the second and is found.
  outside[100] = 'b';  // windows start at multiples of 125
  inside[130] = 'b';
  brTexture t1("t", 1, 0, d.data(), 2000, 1), t2("t", 1, 0, outside.data(), 2000, 1),
      t3("t", 1, 0, inside.data(), 2000, 1);
  EXPECT_TRUE(t1.IsEqual(t2));
  EXPECT_FALSE(t1.IsEqual(t3));

  // Data still naming a binary block is equal to nothing, not even itself.
  brXmlLink bin("l", 0, "x", nullptr, "_Bin7", -1, 0, -1);
  EXPECT_FALSE(bin.IsEqual(brXmlLink(bin)));
  // "_Bi" is one letter short of the "_Bin" prefix, so it counts as ordinary data and equals its
  // copy.
  brXmlLink plain("l", 0, "x", nullptr, "_Bi", -1, 0, -1);
  EXPECT_TRUE(plain.IsEqual(brXmlLink(plain)));
}
