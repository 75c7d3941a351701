// Property tables: their encoded form, copies and partial changes, and the operations that keep
// the header and the chain of free positions consistent.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "../../BrModel0/tests/model_test_env.h"
#include "brError.h"
#include "brModel.h"
#include "brPropAttr.h"
#include "brPropTab.h"
#include "kaxErrorSite.h"

namespace {

typedef brAtPropTab<brMaterial> MtlTab;
typedef brPropTabOp<brMaterial> MtlOp;

// The colours and the other numbers are fixed, so records differ only by name and by the second
// argument.
brMaterial Mtl(char const *name, double amb) {
  return brMaterial(name, amb, brVector(0.5, 0.5, 0.5), brVector(), 0.2, brVector(1, 1, 1), 0.0);
}

// Encode hands over a buffer that the caller must release with free, and gives its length through
// n. The bytes may contain NULs, so the string is built with that length.
std::string Encoded(brAtData const &t, brBool text) {
  int n = 0;
  char *b = t.Encode(text, &n);
  std::string s(b, static_cast<std::size_t>(n));
  std::free(b);
  return s;
}

// The prototype only supplies the type; the result is a new attribute, or null if nothing could be
// read. The bytes used are passed on through the optional pointer, which stays unwritten if Decode
// throws.
brPtr<brAtData> Decoded(brAtData const &proto, brBool text, std::string const &s, int *used = nullptr) {
  std::vector<char> buf(s.begin(), s.end());
  int u = 0;
  brPtr<brAtData> r(proto.Decode(text, buf.data(), static_cast<int>(buf.size()), &u));
  if (used) *used = u;
  return r;
}

brPtr<brAtData> Table(std::vector<brMaterial> const &recs) {
  brPtr<brAtData> t(new MtlTab("M!MtlTab"));
  t->SetData(recs.data(), static_cast<int>(recs.size()));
  return t;
}

// The pointer leads into the table's own storage, so it must be fetched again after a SetData with
// another count.
brMaterial const *Recs(brAtData const *t) { return static_cast<brMaterial const *>(t->AtData()); }

}  // namespace

TEST(PropTable, EncodingRoundTripsAndNeedsAByteAfterIt) {
  // Position 0 is the header and not a material in use. Its flag -1 says that no position is free,
  // and its name holds the string of the table.
  brMaterial head;
  head.SetPropFlag(-1);
  head.SetPropName("base");
  brMaterial gap;
  // The gap is marked free although the header names no free position. The codec stores flags as
  // they are and does not check the chain.
  gap.SetPropFlag(-1);
  brPtr<brAtData> t = Table({head, Mtl("a", 0.1), gap, Mtl("b", 0.3)});
  for (brBool text : {1, 0}) {
    SCOPED_TRACE(text ? "text" : "binary");
    std::string s = Encoded(*t, text);
    int used = 0;
    brPtr<brAtData> back = Decoded(*t, text, s + "\n", &used);
    ASSERT_TRUE(back);
    EXPECT_EQ(used, static_cast<int>(s.size()));
    ASSERT_EQ(back->AtSize(), 4);
    EXPECT_STREQ(back->AtName(), "M!MtlTab");
    EXPECT_STREQ(Recs(back)[0].PropName(), "base");
    EXPECT_EQ(Recs(back)[2].PropFlag(), -1);
    EXPECT_TRUE(Recs(back)[3].IsEqual(Mtl("b", 0.3)));
    EXPECT_EQ(Encoded(*back, text), s);
    EXPECT_FALSE(Decoded(*t, text, s)) << "no byte after the last record";
  }
  // One position: the count, then the header record on its own line with its flag.
  brPtr<brAtData> one = Table({head});
  EXPECT_EQ(Encoded(*one, 1).substr(0, 6), "\t1\n\t-1");
  // No position: the count alone; a negative count reads as an empty table.
  MtlTab empty("M!MtlTab");
  EXPECT_EQ(Encoded(empty, 1), "\t0");
  for (std::string s : {std::string("\t0\n"), std::string("\t-5\n")}) {
    brPtr<brAtData> e = Decoded(empty, 1, s);
    ASSERT_TRUE(e) << s;
    EXPECT_EQ(e->AtSize(), 0);
    EXPECT_EQ(e->AtData(), nullptr);
  }
}

TEST(PropTable, DamagedEncodingsReadNothing) {
  MtlTab proto("M!MtlTab");
  // A count far beyond the bytes present is refused before storage is taken for it.
  EXPECT_FALSE(Decoded(proto, 1, "\t2000000000\n\t0\t0\n"));
  char bin[8] = {};
  // This count is close to the largest int, so multiplying it by a record size in int would
  // overflow. The check has to hold before such a product is used.
  int big = 0x7FFFFFF0;
  std::memcpy(bin, &big, 4);
  EXPECT_FALSE(Decoded(proto, 0, std::string(bin, 8)));
  // Cut encodings: null, never a read outside.
  std::string s = Encoded(*Table({Mtl("a", 0.1), Mtl("b", 0.2)}), 1);
  // A cut may give null or brErrInvFormat, depending on where it falls; a table must not come
  // back, even when the first record is complete.
  for (std::size_t cut = 0; cut < s.size(); cut++) {
    try {
      EXPECT_FALSE(Decoded(proto, 1, s.substr(0, cut))) << cut;
    } catch (brErrInvFormat const &) {
    }
  }
  // A damaged number inside a record is an error of the record, passed on.
  EXPECT_THROW(Decoded(proto, 1, "\t1\n\t0x\t0\n\t0\t0\t0\n"), brErrInvFormat);
}

TEST(PropTable, CopySetDataAndChgData) {
  // A name the attribute base refuses: its error, with the base's source and line.
  EXPECT_EQ(ErrorSite<brErrInvAttr>([] { MtlTab("M?MtlTab"); }), "brAtData:1746");
  brPtr<brAtData> t = Table({Mtl("h", 0), Mtl("a", 0.1), Mtl("b", 0.2)});
  EXPECT_EQ(t->AtClass(), -1);
  // A table does not count as the same even when compared with itself.
  EXPECT_FALSE(t->IsSame(t));
  brPtr<brAtData> c(t->Copy());
  // Writing into the copy's records proves that they were copied one by one: the original still
  // has "a" at position 1.
  const_cast<brMaterial *>(Recs(c))[1].SetPropName("changed");
  EXPECT_STREQ(Recs(t)[1].PropName(), "a");

  // The same count overwrites in place; another count takes new storage.
  void const *before = t->AtData();
  brMaterial three[3] = {Mtl("x", 1), Mtl("y", 2), Mtl("z", 3)};
  t->SetData(three, 3);
  EXPECT_EQ(t->AtData(), before);
  EXPECT_STREQ(Recs(t)[2].PropName(), "z");
  t->SetData(three, 2);
  EXPECT_EQ(t->AtSize(), 2);

  // Partial change: the overwritten records come back as a table of their own.
  brMaterial w = Mtl("w", 9);
  // One record is replaced from position 1 on. The former "y" moves into the returned table, which
  // the caller owns.
  brPtr<brAtData> old(t->ChgData(&w, 1, 1));
  ASSERT_TRUE(old);
  EXPECT_EQ(old->AtSize(), 1);
  EXPECT_STREQ(Recs(old)[0].PropName(), "y");
  EXPECT_STREQ(Recs(t)[1].PropName(), "w");
  EXPECT_EQ(t->ChgData(nullptr, 1, 0), nullptr);
  EXPECT_EQ(t->ChgData(&w, 0, 0), nullptr);
  // The table holds two records, so one record at position 2 would end past it. Such a change
  // throws, whereas null data or a count of 0 just changes nothing and returns null.
  EXPECT_THROW(t->ChgData(&w, 1, 2), brErrInvFormat);
  EXPECT_THROW(t->ChgData(&w, 1, -1), brErrInvFormat);

  // A table held twice is never refilled in place.
  brPtr<brAtData> second = t;
  // The second pointer would see its records change, so SetData throws and leaves the two records
  // as they were.
  EXPECT_THROW(t->SetData(three, 3), brErrInvAttr);
  EXPECT_EQ(t->AtSize(), 2);
}

class PropTabOpTest : public ModelTest {
protected:
  // The table lives in the model and not in this object, so a temporary made for one call sees the
  // same state as any other.
  MtlOp Op() { return MtlOp("M!MtlTab", "_@MtlIdx", model); }
  // The result shows the whole chain: entry 0 is the header with the first free position, a free
  // position holds the next one, -1 ends the chain and 0 marks a record in use.
  std::vector<int> Flags() {
    int n = 0;
    brMaterial const *r = Op().GetPropPtr(&n);
    std::vector<int> f;
    for (int i = 0; i < n; i++) f.push_back(r[i].PropFlag());
    return f;
  }
};

TEST_F(PropTabOpTest, StoresTakeFreePositionsAndRemovalsChainThem) {
  MtlOp op = Op();
  int next = 0;
  EXPECT_EQ(op.GetPropNum(&next), 0);
  EXPECT_EQ(next, 1);
  EXPECT_EQ(op.SetPropTab(Mtl("r1", 1), 5), 1);  // a new table takes position 1 whatever asked
  EXPECT_EQ(op.SetPropTab(Mtl("r2", 2), 0), 2);
  EXPECT_EQ(op.SetPropTab(Mtl("r3", 3), 3), 3);  // the size appends
  EXPECT_EQ(Flags(), (std::vector<int>{-1, 0, 0, 0}));
  EXPECT_EQ(op.GetPropNum(&next), 3);
  EXPECT_EQ(next, 4);

  EXPECT_STREQ(op.ClrPropTab(2).PropName(), "r2");
  // The header points to 2 and position 2 ends the chain. After position 1 is removed too, the
  // chain runs 1, 2, end.
  EXPECT_EQ(Flags(), (std::vector<int>{2, 0, -1, 0}));
  EXPECT_STREQ(op.ClrPropTab(1).PropName(), "r1");
  EXPECT_EQ(Flags(), (std::vector<int>{1, 2, -1, 0}));
  // The number counts positions up to the last one, free ones included, so it stays 3 with only
  // one record in use. The second value is where the next store will go.
  EXPECT_EQ(op.GetPropNum(&next), 3);
  EXPECT_EQ(next, 1);
  EXPECT_NE(op.GetPropTab(1).PropFlag(), 0) << "a free record is returned as it is";
  EXPECT_EQ(op.GetPropTab(0).PropFlag(), -1) << "the header is not a record";
  EXPECT_EQ(op.GetPropTab(9).PropFlag(), -1);

  // Position 0 asks for a free place: the chain gives 1, then 2, and once it is empty the third
  // store appends at 4.
  EXPECT_EQ(op.SetPropTab(Mtl("x", 4), 0), 1);
  EXPECT_EQ(op.SetPropTab(Mtl("y", 5), 0), 2);
  EXPECT_EQ(Flags()[0], -1);
  EXPECT_EQ(op.SetPropTab(Mtl("z", 6), 0), 4);
  EXPECT_EQ(op.SetPropTab(Mtl("y2", 7), 2), 2);  // a live position is replaced
  EXPECT_STREQ(op.GetPropTab(2).PropName(), "y2");

  // Removing the last position cuts it off and leaves the chain before it as it was.
  op.ClrPropTab(2);
  EXPECT_EQ(Flags(), (std::vector<int>{2, 0, -1, 0, 0}));
  op.ClrPropTab(4);
  EXPECT_EQ(Flags(), (std::vector<int>{2, 0, -1, 0}));
}

TEST_F(PropTabOpTest, CallsOutsideTheLimitsAreRefusedUnchanged) {
  MtlOp op = Op();
  EXPECT_THROW(op.ClrPropTab(1), brErrInvNumber) << "no table";
  op.SetPropTab(Mtl("a", 1), 0);
  op.SetPropTab(Mtl("b", 2), 0);
  op.SetPropTab(Mtl("c", 3), 0);
  op.ClrPropTab(2);
  std::vector<int> before = Flags();
  // Positions 1 to 3 exist and 2 is free. Refused are the header 0, the free 2, the 4 past the end
  // and a negative number.
  for (int i : {0, 2, 4, -1}) EXPECT_THROW(op.ClrPropTab(i), brErrInvNumber) << i;
  // A free position cannot be named directly, as that would break the chain; it is handed out
  // through 0. Position 4 would append, but 5 would leave a hole.
  for (int i : {2, 5, -3}) EXPECT_THROW(op.SetPropTab(Mtl("d", 4), i), brErrInvNumber) << i;
  EXPECT_EQ(Flags(), before);
}

TEST_F(PropTabOpTest, TheTableComesAndGoesWithItsHeader) {
  MtlOp op = Op();
  op.SetPropTab(Mtl("a", 1), 0);
  op.ClrPropTab(1);
  EXPECT_FALSE(model->FindAttr("M!MtlTab")) << "an unnamed header alone is no table";

  // The string is kept as the header's name, so setting it creates a table that has a header and
  // no records. That name then keeps the table alive when its last record goes.
  op.SetPropStr("textures/");
  ASSERT_TRUE(model->FindAttr("M!MtlTab"));
  EXPECT_STREQ(op.GetPropStr(), "textures/");
  op.SetPropTab(Mtl("a", 1), 0);
  op.ClrPropTab(1);
  int next = 0;
  EXPECT_EQ(op.GetPropNum(&next), 0);
  EXPECT_EQ(next, 1);
  EXPECT_STREQ(op.GetPropStr(), "textures/");
  // Without a name and without records the header has nothing left to hold, so the table is
  // removed from the model.
  op.SetPropStr(nullptr);
  EXPECT_FALSE(model->FindAttr("M!MtlTab"));
  EXPECT_EQ(op.GetPropStr(), nullptr);
}

TEST_F(PropTabOpTest, IndexWordsKeepPositionAndFlag) {
  MtlOp op = Op();
  brShell *s = new brShell(model);
  brTpBuild::Register(model, s);
  // The position keeps its low 24 bits and the flag its low 8: 0x1000001 becomes 1 and 0x1FF
  // becomes 0xFF. When both are zero no attribute is stored, but a flag alone is enough to store
  // one. The rows share one shell, so each also overwrites the value before it.
  struct Row {
    int pos, flag, gotPos, gotFlag;
    bool present;
  } const rows[] = {
      {0, 0, 0, 0, false},       {0x1000001, 3, 1, 3, true}, {0, 5, 0, 5, true},
      {7, 0x1FF, 7, 0xFF, true}, {0xFFFFFF, 0, 0xFFFFFF, 0, true},
  };
  for (Row const &r : rows) {
    op.SetPropIdx(s, r.pos, r.flag);
    int flag = -1;
    EXPECT_EQ(op.GetPropIdx(s, &flag), r.gotPos) << r.pos;
    EXPECT_EQ(flag, r.gotFlag) << r.pos;
    brPtr<brAtData> a = s->FindAttr("_@MtlIdx");
    EXPECT_EQ(static_cast<bool>(a), r.present) << r.pos;
    if (a) {
      EXPECT_EQ(a->AtClass(), -1);
    }
  }
  int flag = -1;
  // The first call returns the position left by the last row and removes it. The second finds
  // nothing and reports 0 for both values.
  EXPECT_EQ(op.ClrPropIdx(s, &flag), 0xFFFFFF);
  EXPECT_EQ(op.ClrPropIdx(s, &flag), 0);
  EXPECT_EQ(flag, 0);
}

TEST_F(PropTabOpTest, TablesRideTheModelsAttributeCodec) {
  MtlOp op = Op();
  op.SetPropStr("base");
  op.SetPropTab(Mtl("a", 0.5), 0);
  brPtr<brAtData> t = model->FindAttr("M!MtlTab");
  ASSERT_TRUE(t);
  // An empty table of the same type is enough as prototype; the two positions and the header's
  // string come from the bytes.
  brPtr<brAtData> proto(new MtlTab("M!MtlTab"));
  for (brBool text : {1, 0}) {
    brPtr<brAtData> back = Decoded(*proto, text, Encoded(*t, text) + "\n");
    ASSERT_TRUE(back);
    EXPECT_EQ(back->AtSize(), 2);
    EXPECT_STREQ(Recs(back)[0].PropName(), "base");
    EXPECT_TRUE(Recs(back)[1].IsEqual(Mtl("a", 0.5)));
  }
}
