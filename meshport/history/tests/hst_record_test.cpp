// Operation records: codes and names, their text and binary forms, reading them back through
// the prototype table, the shift of element numbers, and what Undo and Redo replay.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "brGeomElem.h"
#include "brPrmIdx.h"
#include "hst_test_env.h"

// Checks operation records as plain objects, without a history around them. A record is made,
// written with Text in text or binary form and forwards or inverse, then read back by RoundTrip,
// Decode or ReadRecord. Replay goes through Redo and Undo, whose calls the fixture's basic notes
// as lines that the tests compare. Numbers read with a shift depend on the counters set with
// SetMax, and attribute records depend on the prototypes registered in world, so the tests set
// these up before they read. The sorting of parameter lists is tested at the end without the
// fixture.
class RecordTest : public HstTest {};

TEST_F(RecordTest, CodesAndNamesOfBothDirections) {
  // Each record answers for itself with argument 0 and for its inverse with 1. Paired codes differ
  // only in the 0x0100 and 0x0200 bits, as 0x1105 and 0x1205 do, while a self-inverse record gives
  // the same code both ways. Names are filled with blanks to seven characters.
  struct Case {
    brPtr<brOpData> r;
    int code, inv;
    char const *name, *invName;
  } cases[] = {
      {new brOpMVFS(), 0x1100, 0x1200, "MVFS   ", "KVFS   "},
      {new brOpKEMR(), 0x1105, 0x1205, "KEMR   ", "MEKR   "},
      {new brOpMFKRH(), 0x1206, 0x1106, "MFKRH  ", "KFMRH  "},
      {new brOpTPT3(), 0x210B, 0x220B, "TPT3   ", "DPT3   "},
      {new brOpDCV3(), 0x2209, 0x2109, "DCV3   ", "TCV3   "},
      {new brOpKSS(), 0x2210, 0x2110, "KSS    ", "MSS    "},
      {new brOpTTYCS(), 0x2115, 0x2215, "TTYCS  ", "DTYCS  "},
      {new brOpMRKLYR(), 0x4010, 0x4010, "MRKLYR ", "MRKLYR "},
      {new brOpMRKHFLP(), 0x4006, 0x4006, "MRKHFLP", "MRKHFLP"},
      {new brOpGENLYR(), 0x6100, 0x6200, "GENLYR ", "DELLYR "},
      {new brOpTRSGRP(), 0x5003, 0x5003, "TRSGRP ", "TRSGRP "},
      {new brOpROTSHL(), 0x3001, 0x3001, "ROTSHL ", "ROTSHL "},
      {new brOpSETAT(), 0x0101, 0x0201, "SETAT  ", "DELAT  "},
      {new brOpCHGAT(), 0x0002, 0x0002, "CHGAT  ", "CHGAT  "},
      {new brOpKSF(), 0x2200, 0x2100, "KSF    ", "MSF    "},
      {new brOpNOP(), 0x0000, 0x0000, "NOP    ", "NOP    "},
  };
  for (Case const &c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.r->OpCode(0), c.code);
    EXPECT_EQ(c.r->OpCode(1), c.inv);
    EXPECT_STREQ(c.r->OpName(0), c.name);
    EXPECT_STREQ(c.r->OpName(1), c.invName);
  }
}

// The second argument of Text picks text (1) or binary (0), the third the inverse direction. A
// binary record of plain numbers takes 8 bytes for the name and 4 for each number.
TEST_F(RecordTest, IntFormsInTextAndBinary) {
  auto mev = New<brOpMEV>(7, 9, 8, 3, 4);
  EXPECT_EQ(Text(*mev), "MEV    \t7\t9\t8\t3\t4");
  // A paired record changes only its name when written inverse; the numbers stay in their order.
  EXPECT_EQ(Text(*mev, 1, 1), "KEV    \t7\t9\t8\t3\t4");
  // Self-inverse records write the values of the operation that undoes them.
  EXPECT_EQ(Text(*New<brOpMRKFC>(7, 3, 1), 1, 1), "MRKFC  \t3\t7\t1");
  // The second number is a signed change, so its inverse is the negative: 2 becomes -2.
  EXPECT_EQ(Text(*New<brOpCHGGRP>(3, 2), 1, 1), "CHGGRP \t3\t-2");
  // The inverse exchanges the pairs (5, 2) and (6, 3) and leaves the fifth number in place.
  EXPECT_EQ(Text(*New<brOpRINGMV>(5, 2, 6, 3, 0), 1, 1), "RINGMV \t6\t3\t5\t2\t0");
  std::string bin = Text(*New<brOpMEF>(1, 2, 3, 4, 5, 6, 7), 0);
  // 8 bytes of name and seven numbers of 4 bytes: 8 + 28 = 36.
  ASSERT_EQ(bin.size(), 36u);
  // The binary name is the seven characters and a zero byte, so the first number starts at offset
  // 8.
  EXPECT_EQ(std::memcmp(bin.data(), "MEF    \0", 8), 0);
  int v[7];
  std::memcpy(v, bin.data() + 8, sizeof v);
  EXPECT_EQ(v[0], 1);
  EXPECT_EQ(v[6], 7);
  EXPECT_EQ(Text(*New<brOpXCHGHF>(5), 0).size(), 12u);
  EXPECT_EQ(Text(*New<brOpMCS>(5), 0).size(), 12u);
  EXPECT_EQ(Text(*New<brOpTCS>(5, 6), 0).size(), 16u);
  EXPECT_EQ(Text(*New<brOpMRKCD>(5, 6), 0).size(), 16u);
  EXPECT_EQ(Text(*New<brOpMRGSHL>(3, 4, 5), 0).size(), 20u);
  // A merge written backwards is the separation of the same face into the same shell.
  EXPECT_EQ(Text(*New<brOpMRGSHL>(3, 4, 5)), "MRGSHL \t3\t4\t5");
  EXPECT_EQ(Text(*New<brOpMRGSHL>(3, 4, 5), 1, 1), "SEPSHL \t3\t4\t5");
  EXPECT_EQ(Text(*New<brOpTTYSS>(5, 3), 1, 1), "DTYSS  \t5\t3");
  EXPECT_EQ(Text(*New<brOpTRSGRP>(2, brMatrix()), 0).size(), 144u);
  // 8 for the name, 4 for the shell and 24 for three doubles make 36. The rotation below has two
  // such vectors and an angle: 8 + 4 + 24 + 24 + 8 = 68.
  EXPECT_EQ(Text(*New<brOpMVSHL>(5, brVector(1, 2, 3)), 0).size(), 36u);
  EXPECT_EQ(Text(*New<brOpROTSHL>(5, brVector(), brVector(0, 0, 1), 1.0), 0).size(), 68u);
  int max[32];
  for (int i = 0; i < 32; ++i) max[i] = i;
  // All 32 table entries are written and no element number: 8 + 32 * 4 = 136.
  EXPECT_EQ(Text(*New<brOpSETMAX>(brOpFields{}, max), 0).size(), 136u);
  // Text forms of transformations break the line where a reader expects it.
  std::string rot = Text(*New<brOpROTSHL>(5, brVector(1, 2, 3), brVector(0, 0, 1), 0.5));
  EXPECT_EQ(std::count(rot.begin(), rot.end(), '\n'), 1);
  EXPECT_NE(rot.find("ROTSHL \t5\t"), std::string::npos);
}

// Every record class, written in both forms and both directions, reads back through the table
// as the class of the direction written, with the same text.
TEST_F(RecordTest, EveryShapeReadsBackThroughThePrototypeTable) {
  // Needed before any attribute record is read: a name without a registered prototype makes Decode
  // throw brErrFileInvAttr.
  world->RegAttr(Ints("F@MtlIdx", {0}));
  brMatrix m;
  // A pure translation has an inverse. With a singular matrix the inverse pass of the loop below
  // would throw brErrInvMatrix while writing.
  m.Move(brVector(1, 2, 3));
  int max[32];
  for (int i = 0; i < 32; ++i) max[i] = 100 + i;
  brPtr<brAtData> a = Ints("F@MtlIdx", {4, 5}), b = Ints("F@MtlIdx", {6});
  brPtr<brOpData> recs[] = {
      new brOpNOP(3), new brOpSETMAX(brOpFields{}, max), new brOpMVFS(1, 2, 3, 4, 5),
      new brOpJVKE(1, 2, 3, 4, 5, 6), new brOpKEF(1, 2, 3, 4, 5, 6, 7), new brOpMFKRH(4, 5, 6),
      new brOpRINGMV(5, 2, 6, 3, 1), new brOpFANMV(4, 5, 6), new brOpUSF(3, 4, 1), new brOpTPT3(8, 9), new brOpKCS(4),
      new brOpDTYSS(2, 3), new brOpNEGSHL(2), new brOpSEPSHL(3, 4, 5), new brOpUNISHL(2, 9),
      new brOpMRKVX(4, 5, 1), new brOpMRKPD(3, 1), new brOpDELGRP(3), new brOpRELSHL(1, 2, 3),
      new brOpCHGGRP(3, -2), new brOpADDLYR(1, 2, 0), new brOpRELLSHL(4, 9, 0),
      new brOpSETAT(3, EL_FACE, a), new brOpDELAT(0, EL_MODEL, b),
      new brOpCHGAT(3, EL_FACE, "F@MtlIdx", 1, 2, a, b), new brOpMVSHL(4, brVector(1, -2, 3)),
      new brOpROTSHL(4, brVector(1, 2, 3), brVector(0, 1, 0), 0.25),
      new brOpSCLSHL(4, brVector(1, 1, 1), 4.0), new brOpMIRSHL(4, brVector(), brVector(1, 0, 0)),
      new brOpTRSSHL(4, m), new brOpTRSGRP(2, m), new brOpMCS(6), new brOpTCS(2, 6), new brOpDCS(2, 6),
      new brOpTTYSS(5, 3), new brOpMRGSHL(3, 4, 5), new brOpMRKCD(7, 2), new brOpMRKCS(3, 1),
      new brOpMRKCV(4, 8), new brOpMRKGRP(2, 5), new brOpMRKLP(9, 6), new brOpMRKPT(1, 3),
      new brOpMRKSF(6, 2), new brOpMRKSS(2, 4)};
  for (brOpData *r : recs)
    for (int text = 0; text < 2; ++text)
      for (int inv = 0; inv < 2; ++inv) {
        // Names the record, form and direction in a failure, which the loop variables alone would
        // not show.
        SCOPED_TRACE(std::string(r->OpName(0)) + (text ? " text" : " binary") + (inv ? " inverse" : ""));
        brPtr<brOpData> got = RoundTrip(*r, text, inv);
        ASSERT_TRUE(got);
        // What was written inverse is read as a forward record of the opposite class. A KEF
        // written inverse must come back with the code that the KEF gives for its inverse.
        EXPECT_EQ(got->OpCode(0), r->OpCode(inv));
        // The record read is written forwards and the source in the direction used before, so both
        // texts must agree in name and in all fields.
        EXPECT_EQ(Text(*got, text), Text(*r, text, inv));
      }
}

TEST_F(RecordTest, RingMoveReadsTheOlderFormAndItsInverse) {
  char const *old = "RINGMV \t5\t2\t3\t0\t1\n";
  int used = 0;
  // The leading arguments of Decode are the release, the text flag and the shift flag. A record
  // made without fields is enough to call it on, because the result is a new record.
  brPtr<brOpData> r(New<brOpRINGMV>()->Decode(2, 1, 0, old, static_cast<int>(std::strlen(old)), &used));
  ASSERT_TRUE(r);
  brOpRINGMV const &g = static_cast<brOpRINGMV const &>(*r);
  // The older line names one loop, 5, with 2 and 3 behind it. In the present field order the loop
  // fills both loop places, with 3 in the second field and 2 in the fourth.
  EXPECT_EQ((std::vector<int>(g.Fields(), g.Fields() + 5)), (std::vector<int>{5, 3, 5, 2, 0}));
  brPtr<brOpData> back = RoundTrip(*New<brOpRINGMV>(5, 2, 6, 3, 0), 1, 1);
  ASSERT_TRUE(back);
  brOpRINGMV const &b = static_cast<brOpRINGMV const &>(*back);
  // (5, 2, 6, 3, 0) was written inverse, so the record read holds the exchanged pairs as its own
  // forward values.
  EXPECT_EQ((std::vector<int>(b.Fields(), b.Fields() + 5)), (std::vector<int>{6, 3, 5, 2, 0}));
}

TEST_F(RecordTest, ShiftedNumbersTakeTheirKindsCounters) {
  // The counters all differ, so a field shifted by the wrong kind's counter shows a wrong sum.
  SetMax(EL_HALF, 100);
  SetMax(EL_EDGE, 200);
  SetMax(EL_VERTEX, 300);
  SetMax(EL_LAYER, 10);
  SetMax(EL_SHELL, 20);
  SetMax(EL_SURFACE, 40);
  SetMax(EL_SFDATA, 50);
  SetMax(EL_FACE, 60);
  auto fields = [&](brOpData const &r) {
    // The last argument switches the shift on: a stored number n becomes n plus the reading
    // model's counter for the kind of that field.
    brPtr<brOpData> g = RoundTrip(r, 1, 0, 1);
    std::string t = g ? Text(*g) : std::string("none");
    // Drops the name and the tab behind it. For "none" there is no tab, find gives npos, and npos
    // + 1 wraps to 0, so the whole word is kept.
    return t.substr(t.find('\t') + 1);
  };
  // One record with three kinds: four half-edges from 100, an edge from 200 and a vertex from 300,
  // so 5 becomes 205 and 6 becomes 306.
  EXPECT_EQ(fields(*New<brOpSVME>(1, 2, 3, 4, 5, 6)), "101\t102\t103\t104\t205\t306");
  EXPECT_EQ(fields(*New<brOpRELLSHL>(4, 9, 0)), "14\t29\t0");  // no neighbour stays none
  EXPECT_EQ(fields(*New<brOpADDLYR>(1, 2, 0)), "11\t12\t0");
  EXPECT_EQ(fields(*New<brOpMRKSD>(1, 2)), "41\t42");         // surface numbers, not datum numbers
  EXPECT_EQ(fields(*New<brOpMRKHFVX>(1, 2)), "101\t102");
  EXPECT_EQ(fields(*New<brOpRINGMV>(1, 2, 3, 4, 1)), "1\t62\t3\t64\t1");  // loops have no counter set
  EXPECT_EQ(fields(*New<brOpCHGGRP>(3, 2)), "3\t2");                     // groups: counter 0
  // Set only now, because the RINGMV and CHGGRP lines above rely on the loop and group counters
  // still being 0.
  SetMax(EL_CVSEQ, 70);
  SetMax(EL_SFSET, 80);
  SetMax(EL_GROUP, 90);
  SetMax(EL_LOOP, 110);
  SetMax(EL_CURVE, 120);
  // The datum counters differ from those of curves and points, so a record that took the datum
  // counter by mistake would give 131 and not 121.
  SetMax(EL_CVDATA, 130);
  SetMax(EL_POINT, 140);
  SetMax(EL_PTDATA, 150);
  struct Shift {
    brPtr<brOpData> r;
    char const *fields;
  } shifts[] = {
      {new brOpMCS(1), "71"},
      {new brOpTCS(1, 2), "21\t72"},
      {new brOpDCS(1, 2), "21\t72"},
      {new brOpTTYSS(1, 3), "81\t3"},  // the type value is not a number of anything
      {new brOpMRGSHL(1, 2, 3), "61\t22\t23"},
      {new brOpMRKGRP(1, 2), "91\t92"},
      {new brOpMRKLP(1, 2), "111\t112"},
      {new brOpMRKSS(1, 2), "81\t82"},
      {new brOpMRKCS(1, 2), "71\t72"},
      {new brOpMRKSF(1, 2), "41\t42"},
      {new brOpMRKCV(1, 2), "121\t122"},
      {new brOpMRKCD(1, 2), "121\t122"},  // curve numbers, not datum numbers
      {new brOpMRKPT(1, 2), "141\t142"},
  };
  for (Shift const &c : shifts) EXPECT_EQ(fields(*c.r), c.fields) << c.r->OpName(0);
  world->RegAttr(Ints("F@MtlIdx", {0}));
  brPtr<brOpData> onModel = RoundTrip(*New<brOpSETAT>(0, EL_MODEL, Ints("F@MtlIdx", {1})), 1, 0, 1);
  ASSERT_TRUE(onModel);
  // An attribute on the model itself is stored with number 0, which a shift leaves alone. On face
  // 2 the same record moves to 60 + 2 = 62.
  EXPECT_EQ(static_cast<brOpSETAT const &>(*onModel).ElID(), 0);
  brPtr<brOpData> onFace = RoundTrip(*New<brOpSETAT>(2, EL_FACE, Ints("F@MtlIdx", {1})), 1, 0, 1);
  EXPECT_EQ(static_cast<brOpSETAT const &>(*onFace).ElID(), 62);
  // A shift past the int range is damage, not a wrapped number.
  SetMax(EL_EDGE, 2147483600);
  // 2147483600 + 100 is 2147483700, which is 53 more than the largest int, so the read must throw
  // and give no number.
  EXPECT_THROW(RoundTrip(*New<brOpXCHGHF>(100), 0, 0, 1), brErrInvFormat);
}

TEST_F(RecordTest, GeometryRecordsShiftTheirDatumOnlyWhenThereIsOne) {
  SetMax(EL_SURFACE, 40);
  SetMax(EL_SFDATA, 50);
  brSurface s;
  brPtr<brOpData> r = RoundTrip(*New<brOpKSF>(3, 0, &s), 0, 0, 1);
  ASSERT_TRUE(r);
  // The surface number moves by 40, from 3 to 43. Datum number 0 means that there is none and must
  // stay 0, as 50 would name a datum.
  EXPECT_EQ(static_cast<brOpKSF const &>(*r).ElID(), 43);
  EXPECT_EQ(static_cast<brOpKSF const &>(*r).DatumID(), 0);
  brPtr<brOpData> t = RoundTrip(*New<brOpMSF>(3, 7, &s), 1, 1, 1);
  ASSERT_TRUE(t);
  // The make record was written inverse and so comes back as the kill record, which is why the
  // cast below is to brOpKSF. Its datum is there and moves from 7 to 57.
  EXPECT_EQ(t->OpCode(0), 0x2200);
  EXPECT_EQ(static_cast<brOpKSF const &>(*t).DatumID(), 57);
  // A make record without its element record reads as nothing.
  char const *cut = "MSF    \t3\t7\n";
  // Starts at a value other than 0, so the check below proves that Decode sets the count itself
  // when it gives no record.
  int used = 5;
  EXPECT_FALSE(New<brOpMSF>()->Decode(2, 1, 0, cut, static_cast<int>(std::strlen(cut)), &used));
  EXPECT_EQ(used, 0);
}

TEST_F(RecordTest, ReleaseOneGroupLinksHoldTwoNumbers) {
  char const *t = "ADDGRP \t4\t5\n";
  int n = static_cast<int>(std::strlen(t)), used = 0;
  // Release 1 is passed here: two numbers are a complete record, and the third field is filled
  // with 0.
  brPtr<brOpData> r(New<brOpADDGRP>()->Decode(1, 1, 0, t, n, &used));
  ASSERT_TRUE(r);
  // The newline must be there to end the last number but is not counted as read: 11 of the 12
  // characters are used.
  EXPECT_EQ(used, n - 1);
  EXPECT_EQ(static_cast<brOpADDGRP const &>(*r).Field(2), 0);
  // As release 2 the same line lacks its third number, so there is no record and used goes back
  // from 11 to 0.
  EXPECT_FALSE(New<brOpADDGRP>()->Decode(2, 1, 0, t, n, &used));
  EXPECT_EQ(used, 0);
}

// The count tells three results apart: -1 for another record's name, 0 for input that is empty or
// incomplete, and above 0 the characters read. A record is returned only in the last case.
TEST_F(RecordTest, ReadingAnswersOtherNameNothingOrIncomplete) {
  struct Case {
    char const *text;
    int length;  // -1: the whole text
    int used;
  } cases[] = {
      {"KEV    \t1\t2\t3\t4\t5\n", -1, -1},   // another record's name
      {"", 0, 0},                             // empty
      {"MEV    ", -1, 0},                     // only a name
      {"MEV    \t1\t2\t3\t4\t5", -1, 0},      // last number without white space behind it
      {"MEV    \t1\t2\t3\n", -1, 0},          // fewer numbers than fields
      {"MEV    \t1\t2\t3\t4\t5\n", -1, 17},   // reads
  };
  for (Case const &c : cases) {
    SCOPED_TRACE(c.text);
    // 99 is not an expected count, so a path that leaves it unset fails.
    int used = 99;
    int len = c.length < 0 ? static_cast<int>(std::strlen(c.text)) : c.length;
    brPtr<brOpData> r(New<brOpMEV>()->Decode(2, 1, 0, c.text, len, &used));
    EXPECT_EQ(used, c.used);
    EXPECT_EQ(static_cast<bool>(r), c.used > 0);
  }
  char const *bad = "MEV    \t1\tx2\t3\t4\t5\n";
  int used = 0;
  // A field that is no number at all is damage and throws, unlike a line that merely ends too
  // early, which gives nothing and a count of 0.
  EXPECT_THROW(brPtr<brOpData>(New<brOpMEV>()->Decode(2, 1, 0, bad, static_cast<int>(std::strlen(bad)), &used)),
               brErrInvFormat);
}

TEST_F(RecordTest, UndoAndRedoReplayTheRightBodies) {
  struct Case {
    brPtr<brOpData> r;
    char const *redo, *undo;
  } cases[] = {
      {new brOpMEV(7, 9, 8, 3, 4), "MEV 7 9 8 3 4", "KEV 7 9 8 3 4"},
      {new brOpMRKFC(7, 3, 1), "MRKFC 7 3 1", "MRKFC 3 7 1"},
      {new brOpCHGGRP(3, 2), "CHGGRP 3 2", "CHGGRP 3 -2"},
      {new brOpRINGMV(5, 2, 6, 3, 0), "RINGMV 5 2 6 3 0", "RINGMV 6 3 5 2 0"},
      {new brOpTSS(4, 5), "TSS 4 5", "DSS 4 5"},
      {new brOpMCS(6), "MCS 6", "KCS 6"},
      {new brOpTCS(4, 6), "TCS 4 6", "DCS 4 6"},
      {new brOpDCS(4, 6), "DCS 4 6", "TCS 4 6"},
      {new brOpTTYSS(5, 3), "TTYSS 5 3", "DTYSS 5 3"},
      {new brOpMRGSHL(3, 4, 5), "MRGSHL 3 4 5", "SEPSHL 3 4 5"},
      {new brOpMRKGRP(2, 5), "MRKGRP 2 5", "MRKGRP 5 2"},
      {new brOpMRKLP(9, 6), "MRKLP 9 6", "MRKLP 6 9"},
      {new brOpMRKSS(2, 4), "MRKSS 2 4", "MRKSS 4 2"},
      {new brOpMRKCS(3, 1), "MRKCS 3 1", "MRKCS 1 3"},
      {new brOpMRKSF(6, 2), "MRKSF 6 2", "MRKSF 2 6"},
      {new brOpMRKCV(4, 8), "MRKCV 4 8", "MRKCV 8 4"},
      {new brOpMRKPT(1, 3), "MRKPT 1 3", "MRKPT 3 1"},
      {new brOpMRKCD(7, 2), "MRKCD 7 2", "MRKCD 2 7"},
      {new brOpMVSHL(5, brVector(1, 2, 3)), "MVSHL 5 1.000000,2.000000,3.000000",
       "MVSHL 5 -1.000000,-2.000000,-3.000000"},
      {new brOpSCLSHL(5, brVector(1, 1, 1), 4.0), "SCLSHL 5 1.000000,1.000000,1.000000 4.000000",
       "SCLSHL 5 1.000000,1.000000,1.000000 0.250000"},
      {new brOpROTSHL(2, brVector(), brVector(0, 0, 1), 0.5), "ROTSHL 2 0.500000", "ROTSHL 2 -0.500000"},
  };
  // Redo must replay the record as made. Undo must replay either the opposite operation with the
  // same numbers or the same operation with the values that take it back, such as scale factor 4
  // undone by 0.25.
  for (Case &c : cases) {
    SCOPED_TRACE(c.redo);
    EXPECT_EQ(c.r->Redo(), 0);
    EXPECT_EQ(basic.Last(), c.redo);
    EXPECT_EQ(c.r->Undo(), 0);
    EXPECT_EQ(basic.Last(), c.undo);
  }
  auto mark = New<brOpNOP>(3);
  // A NOP answers the number it holds in both directions, where the records above answer 0.
  EXPECT_EQ(mark->Redo(), 3);
  EXPECT_EQ(mark->Undo(), 3);
  EXPECT_EQ(Text(*mark), "NOP    \t3");
}

TEST_F(RecordTest, SingularMatrixCannotBeUndoneOrWrittenInverse) {
  brMatrix m;
  m.F_() = 0;
  m.M_(0, 0) = 0.0;  // the x axis collapses
  auto r = New<brOpTRSSHL>(4, m);
  // Undo and the inverse form both need the inverted matrix, so both throw here. Redo and the
  // forward text use the matrix as it stands and still work.
  EXPECT_THROW(r->Undo(), brErrInvMatrix);
  int len = 0;
  EXPECT_THROW(r->Encode(1, 1, &len), brErrInvMatrix);
  r->Redo();
  EXPECT_EQ(basic.Last(), "TRSSHL 4 0.000000");
  EXPECT_FALSE(Text(*r).empty());
  brMatrix t;
  t.Move(brVector(2, 0, 0));
  auto mv = New<brOpTRSSHL>(4, t);
  mv->Undo();
  // The move by 2 along x is replayed as a move by -2.
  EXPECT_EQ(basic.Last(), "TRSSHL 4 -2.000000");
}

TEST_F(RecordTest, AttributeRecordsCarryNameAndValue) {
  // The names have 15, 16 and 20 characters. 15 is the longest that still uses the short form;
  // from 16 on the type carries the 0x10000 mark and the length is stored before the name.
  char const *n15 = "F#abcdefghijklm", *n16 = "F#abcdefghijklmn", *n20 = "F#abcdefghijklmnopqr";
  for (char const *n : {n15, n16, n20}) world->RegAttr(Ints(n, {0}));
  auto a15 = New<brOpSETAT>(3, EL_FACE, Ints(n15, {7}));
  std::string t15 = Text(*a15);
  EXPECT_EQ(t15, std::string("SETAT  \t3\t38\t") + n15 + "\n\t1\n\t7");
  std::string t16 = Text(*New<brOpSETAT>(3, EL_FACE, Ints(n16, {7})));
  EXPECT_NE(t16.find("\t3\t65574\t\t16\tF#"), std::string::npos) << t16;  // 38 | 0x10000, then the length
  auto a20 = New<brOpSETAT>(3, EL_FACE, Ints(n20, {7, 8}));
  std::string b20 = Text(*a20, 0);
  // The three numbers behind the 8-byte name are the element number, the marked type and the
  // name's length.
  int iv[3];
  std::memcpy(iv, b20.data() + 8, sizeof iv);
  EXPECT_EQ(iv[1], 38 | 0x10000);
  EXPECT_EQ(iv[2], 20);
  // The mark for a long name belongs to the written form only; the record itself answers the plain
  // type.
  EXPECT_EQ(a20->ElTypeField(), 38);
  for (int text = 0; text < 2; ++text) {
    brPtr<brOpData> back = RoundTrip(*a20, text, 1);
    ASSERT_TRUE(back);
    // The set record was written inverse, so a delete record with the same name and value is read.
    EXPECT_EQ(back->OpCode(0), 0x0201);
    brOpDELAT const &d = static_cast<brOpDELAT const &>(*back);
    EXPECT_EQ(d.ElTypeField(), 38);
    EXPECT_STREQ(d.AtValue()->AtName(), n20);
    EXPECT_EQ(LogBasic::Val(d.AtValue()), LogBasic::Val(a20->AtValue()));
  }
  // Redo of the read-back delete record deletes; Undo sets again.
  brPtr<brOpData> del = RoundTrip(*a15, 1, 1);
  del->Redo();
  EXPECT_EQ(basic.Last(), std::string("DELAT ") + n15 + ":7 3 38");
  del->Undo();
  EXPECT_EQ(basic.Last(), std::string("SETAT ") + n15 + ":7 3 38");
}

TEST_F(RecordTest, AttributeRecordsTemporaryValidAndUnknown) {
  world->RegAttr(Ints("F@Keep", {0}));
  world->RegAttr(Ints("F#Note", {0}));
  EXPECT_FALSE(New<brOpSETAT>(1, EL_FACE, Ints("F@Keep", {1}))->IsTemp());
  // F%Work has no prototype registered in this test, and its record still answers that it is
  // temporary.
  EXPECT_TRUE(New<brOpSETAT>(1, EL_FACE, Ints("F%Work", {1}))->IsTemp());
  EXPECT_TRUE(New<brOpDELAT>(1, EL_FACE, Ints("F#Note", {1}))->IsTemp());
  EXPECT_TRUE(New<brOpCHGAT>(1, EL_FACE, "F#Note", 0, 1, Ints("F#Note", {1}), Ints("F#Note", {2}))->IsTemp());
  auto kept = New<brOpSETAT>(1, EL_FACE, Ints("F@Keep", {1}));
  EXPECT_TRUE(kept->IsValid());
  // The newline ends the last value, which would otherwise count as incomplete and not reach the
  // throw expected below.
  std::string text = Text(*kept) + "\n";
  world->UnregAttr("F@Keep");
  // Validity is looked up when asked: the same record turns invalid once its attribute leaves the
  // table.
  EXPECT_FALSE(kept->IsValid());
  int used = 0;
  EXPECT_THROW(brPtr<brOpData>(kept->Decode(2, 1, 0, text.data(), static_cast<int>(text.size()), &used)),
               brErrFileInvAttr);
}

TEST_F(RecordTest, ChangeAttributeUndoNegatesAndExchanges) {
  world->RegAttr(Ints("F@MtlIdx", {0}));
  auto c = New<brOpCHGAT>(3, EL_FACE, "F@MtlIdx", 1, 2, Ints("F@MtlIdx", {9}), Ints("F@MtlIdx", {4}));
  c->Redo();
  // Redo sends the new part, 9, with the arguments as given. Undo sends the old part, 4, and
  // negates the second argument, so 1 and 2 become 1 and -2.
  EXPECT_EQ(basic.Last(), "CHGAT F@MtlIdx F@MtlIdx:9 3 38 1 2");
  c->Undo();
  EXPECT_EQ(basic.Last(), "CHGAT F@MtlIdx F@MtlIdx:4 3 38 1 -2");
  brPtr<brOpData> inv = RoundTrip(*c, 0, 1);
  ASSERT_TRUE(inv);
  inv->Redo();
  // Redo of the record read from the inverse form must do exactly what Undo of the original did.
  EXPECT_EQ(basic.Last(), "CHGAT F@MtlIdx F@MtlIdx:4 3 38 1 -2");
}

// Stored lengths and names are checked before anything is allocated for them.
TEST_F(RecordTest, DamagedAttributeHeads) {
  world->RegAttr(Ints("F#abcdefghijklmnopqr", {0}));
  std::string good = Text(*New<brOpSETAT>(3, EL_FACE, Ints("F#abcdefghijklmnopqr", {7})), 0);
  auto read = [&](std::string const &b) {
    int used = 7;
    brPtr<brOpData> r(New<brOpSETAT>()->Decode(2, 0, 0, b.data(), static_cast<int>(b.size()), &used));
    // Puts both results into one number: the bytes read, or -100 plus the count when there is no
    // record. Only -100 means nothing read with a count of 0; an untouched count would give -93.
    return r ? used : -100 + used;
  };
  // The binary form needs no ending character, so the whole block is used.
  EXPECT_EQ(read(good), static_cast<int>(good.size()));
  // A stored length past the end, or below 1 (no characters that could be read): nothing.
  for (int len : {0x7fffffff, 1000, 25, 0, -5}) {
    std::string b = good;
    // The length lies behind the name (8), the element number (4) and the type (4), at offset 16.
    // With 25 the characters and their padding would take all 28 bytes that follow and leave none
    // for the value.
    std::memcpy(&b[16], &len, 4);
    EXPECT_EQ(read(b), -100) << len;
  }
  for (char const *t : {"SETAT  \t3\t65574\t0\tF#abcdefghijklmnopqr\n\t1\t7\n",
                        "SETAT  \t3\t65574\t-5\tF#abcdefghijklmnopqr\n\t1\t7\n"}) {
    int used = 7;
    brPtr<brOpData> r(New<brOpSETAT>()->Decode(2, 1, 0, t, static_cast<int>(std::strlen(t)), &used));
    EXPECT_FALSE(r) << t;
    EXPECT_EQ(used, 0) << t;
  }
  // Cut short anywhere: refused, as nothing or (where the value's own count says more than
  // is there) as damage.
  for (std::size_t cut = 0; cut < good.size(); ++cut) {
    int r = 0;
    try {
      // Even a cut inside the record's own name must give a count of 0, not the -1 of another
      // record's name.
      r = read(good.substr(0, cut));
    } catch (brErrInvFormat const &) {
      r = -100;
    }
    EXPECT_EQ(r, -100) << cut;
  }
}

TEST_F(RecordTest, PrototypeTableBuckets) {
  EXPECT_EQ(brReplay::OpNameHash("NOP    "), 33);
  for (char const *n : {"MEV    ", "KEV    ", "MVE    ", "KVE    "})
    EXPECT_EQ(brReplay::OpNameHash(n), 29) << n;
  EXPECT_FALSE(basic.ProtoBuilt());
  basic.MakeOpProto();
  ASSERT_TRUE(basic.ProtoBuilt());
  char const *want[] = {"MEV    ", "KEV    ", "MVE    ", "KVE    "};
  // All four names share bucket 29, so they fill cells 29 to 32 in the order in which they are
  // added.
  for (int i = 0; i < 4; ++i) EXPECT_STREQ(basic.OpProto(29 + i)->OpName(0), want[i]);
  brOpData *cells[256];
  for (int i = 0; i < 256; ++i) cells[i] = basic.OpProto(i);
  // A second build must change nothing: each cell has to hold the same object as before, not an
  // equal new one.
  basic.MakeOpProto();
  int filled = 0;
  for (int i = 0; i < 256; ++i) {
    EXPECT_EQ(basic.OpProto(i), cells[i]);
    filled += cells[i] != nullptr;
  }
  EXPECT_EQ(filled, 95);
  // An unknown name: -1 (no class), not 0.
  int used = 0;
  EXPECT_FALSE(basic.ReadRecord(2, 1, 0, "QQQ    \t1\n", 10, &used));
  EXPECT_EQ(used, -1);
}

// Near-equal values make the pairwise rule intransitive; the sort keeps the rule all the same.
TEST(PrmIdx, NearTiesAreOrderedByIndex) {
  // The members are the value, then the index. The steps of 0.6e-9 lie within the fallback
  // tolerance of 1e-9, which holds while brCurEps is null, but a and c are 1.2e-9 apart.
  brPrmIdx a{0.0, 2, 0}, b{0.6e-9, 1, 0}, c{1.2e-9, 0, 0};
  EXPECT_EQ(brCmpPrmIdx(&a, &b), 1);  // within the tolerance: by index
  EXPECT_EQ(brCmpPrmIdx(&b, &c), 1);
  // With the two results above this closes a circle: b before a, c before b, yet a before c. Such
  // a rule is no valid order for std::stable_sort, so brSortPrmIdx sorts by exact value first.
  EXPECT_EQ(brCmpPrmIdx(&a, &c), -1);  // apart: by value
  EXPECT_EQ(brCmpPrmIdx(&a, &a), 0);
  brPrmIdx items[] = {{5.0, 9, 0}, c, a, {-1.0, 4, 0}, b, {5.0, 3, 0}};
  brSortPrmIdx(items, 6);
  int idx[6];
  for (int i = 0; i < 6; ++i) idx[i] = items[i].Idx;
  // Runs are built from gaps between neighbours, so a, b and c form one run and come out by index
  // as 0, 1, 2, although a and c are further apart than the tolerance. The two equal values 5.0
  // follow as 3 and 9.
  EXPECT_EQ(std::vector<int>(idx, idx + 6), (std::vector<int>{4, 0, 1, 2, 3, 9}));
}

namespace {

// The binary forms of the attribute records, byte for byte: record name, element number, type
// (with 0x10000 for a long name), then a short name in a blank-padded 16-byte field, or a long
// one's length and characters padded with zero bytes to a multiple of 4 (none for 16), then the
// values; a change record holds its two arguments before the name and the new part before the old.
TEST_F(RecordTest, AttributeRecordsFollowTheirBinaryLayout) {
  world->RegAttr(Ints("F#abcdefghijklmno", {0}));
  world->RegAttr(Ints("F#abcdefghijklmn", {0}));
  // The long names cover both sides of the padding rule: 17 characters are filled up to 20, and 16
  // need no filling. The expected numbers have their lowest byte first, so they fit a
  // little-endian machine.
  struct {
    char const *what;
    std::string written;  // the binary form
    char const *bytes;
  } const cases[] = {
      {"short name", Text(*New<brOpSETAT>(3, EL_FACE, Ints("F@MtlIdx", {7})), 0),
       "5345544154202000" "03000000" "26000000" "46404d746c496478202020202020200001000000" "07000000"},
      {"17 characters", Text(*New<brOpDELAT>(3, EL_FACE, Ints("F#abcdefghijklmno", {7, 8})), 0),
       "44454c4154202000" "03000000" "26000100" "11000000" "46236162636465666768696a6b6c6d6e6f000000"
       "02000000" "07000000" "08000000"},
      {"16 characters", Text(*New<brOpDELAT>(3, EL_FACE, Ints("F#abcdefghijklmn", {7})), 0),
       "44454c4154202000" "03000000" "26000100" "10000000" "46236162636465666768696a6b6c6d6e" "01000000"
       "07000000"},
      {"change", Text(*New<brOpCHGAT>(3, EL_FACE, "F@MtlIdx", 1, 2, Ints("F@MtlIdx", {9}), Ints("F@MtlIdx", {4, 5})), 0),
       "4348474154202000" "03000000" "26000000" "01000000" "02000000" "46404d746c4964782020202020202000"
       "01000000" "09000000" "02000000" "04000000" "05000000"},
  };
  for (auto const &c : cases) {
    std::string hex;
    char digits[3];
    // Read as unsigned char, so that a byte from 0x80 up is not sign-extended, which would print
    // more than two digits and be cut off by the small buffer.
    for (unsigned char b : c.written) {
      std::snprintf(digits, sizeof digits, "%02x", b);
      hex += digits;
    }
    EXPECT_EQ(hex, c.bytes) << c.what;
  }
}

}  // namespace
