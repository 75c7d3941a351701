// Attribute names, the typed values and their codec text, and the element attribute operations.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "brAtHash.h"
#include "brAtValue.h"
#include "kaxErrorSite.h"
#include "model_test_env.h"

namespace {

brPtr<brAtData> Make(brAtData *a) { return brPtr<brAtData>(a); }

std::string Encoded(brAtData const *a, int text) {
  int n = 0;
  char *b = a->Encode(text, &n);
  std::string s(b, static_cast<std::size_t>(n));
  std::free(b);
  return s;
}

// Decodes an encoding followed by one more byte, as stored records always are.
brPtr<brAtData> RoundTrip(brAtData const *a, int text) {
  std::string s = Encoded(a, text) + "\n";
  int used = 0;
  brPtr<brAtData> r(a->Decode(text, s.data(), static_cast<int>(s.size()), &used));
  // The line end after an empty value's count is not read back.
  EXPECT_LE(used, static_cast<int>(s.size()) - 1);
  EXPECT_GE(used, static_cast<int>(s.size()) - 2);
  return r;
}

}  // namespace

TEST(AttrNames, KindsStorageAndOwners) {
  struct Row {
    char const *name;
    int type, user, temp, saved, mask;
  };
  Row const rows[] = {
      {"E!BndBox", 0, 0, 0, 0, 0x10000},   {"E@RndFact", 1, 0, 0, 0, 0x10000},
      {"M+_Projection", 0, 1, 0, 1, 0x400000}, {"Y*_TopLayer", 1, 1, 0, 1, 0x80000},
      {"_*_ElementProperty", 1, 1, 0, 1, 0x0FFFFFFF}, {"F%TmpMark", 0, 0, 1, 0, 0x40000},
      {"H^Journal", 1, 0, 1, 0, 0x8000},   {"V#Vtx", 0, 1, 0, 0, 0x2000},
  };
  for (Row const &r : rows) {
    brPtr<brAtData> a = Make(new brAtInt(r.name));
    EXPECT_EQ(a->AtType(), r.type) << r.name;
    EXPECT_EQ(a->IsUser(), r.user) << r.name;
    EXPECT_EQ(a->IsTemp(), r.temp) << r.name;
    EXPECT_EQ(a->IsSaved(), r.saved) << r.name;
    EXPECT_EQ(a->OwnerMask(), r.mask) << r.name;
  }
  EXPECT_STREQ(Make(new brAtInt("E@RndFact"))->AtName(), "E@RndFact");
  EXPECT_STREQ(Make(new brAtInt("M+_Projection"))->AtName(), "M+_Projection");
  EXPECT_THROW(brAtInt("E&Bad"), brErrInvAttr);
  EXPECT_THROW(brAtInt("E"), brErrInvAttr);
}

// Errors of the attribute base and of the value classes name the attribute base as their
// source, with the line of the throw.
TEST(AttrNames, ErrorsNameTheAttributeBase) {
  brPtr<brAtData> shared = Make(new brAtInt("E!Int"));
  brPtr<brAtData> second = shared;
  brAtInt proto("E!Int");
  brAtPolygon plg("F!PlgDat");
  int v[] = {1, 2}, used = 0;
  struct Row {
    char const *what;
    std::function<std::string()> site;
    char const *want;
  } const rows[] = {
      {"flag character outside the eight",
       [] { return ErrorSite<brErrInvAttr>([] { brAtInt("E&Bad"); }); }, "brAtData:1746"},
      {"name of one character", [] { return ErrorSite<brErrInvAttr>([] { brAtDouble("E"); }); },
       "brAtData:1746"},
      {"value set while held twice",
       [&] { return ErrorSite<brErrInvAttr>([&] { shared->SetData(v, 2); }); }, "brAtData:2110"},
      {"count beyond the bytes there are",
       [&] { return ErrorSite<brErrInvFormat>([&] { proto.Decode(1, "\t99\n\t1\n", 7, &used); }); },
       "brAtData:2140"},
      {"polygon set resized", [&] { return ErrorSite<brErrNoSupport>([&] { plg.ChgSize(2); }); },
       "brAtData:2160"},
  };
  for (Row const &r : rows) EXPECT_EQ(r.site(), r.want) << r.what;
}

TEST(AttrNames, ShortSystemNamesAreReadOnlyToTheirEnd) {
  brPtr<brAtData> a = Make(new brAtInt("E!Ab"));
  EXPECT_STREQ(a->AtName(), "E!Ab");
  EXPECT_TRUE(brAtData::SameName("E!Ab", "E!Ab"));
  EXPECT_FALSE(brAtData::SameName("E!Ab", "E!Abc"));
  EXPECT_TRUE(brAtData::SameName("E@RndFact", "E@RndFac"));
  EXPECT_FALSE(brAtData::SameName("E!BndBox", "E#BndBox"));
}

TEST(AttrValues, TextEncodingsOfTheSpecExamples) {
  brAtInt i("E!IntVals");
  int v[] = {1, 2, 3};
  i.SetData(v, 3);
  EXPECT_EQ(Encoded(&i, 1), "\t3\n\t1\t2\t3");
  EXPECT_EQ(i.EncSize(1), 80);
  brAtChar c("E!Chars");
  c.SetData("abc", 4);
  EXPECT_EQ(Encoded(&c, 1), "\t4\nabc$");
  brAtChar raw("E!Chars");
  raw.SetData("abc", 3);
  EXPECT_EQ(Encoded(&raw, 1).substr(0, 4), "\t-3\n");
  std::string long65(64, 'x');
  brAtChar big("E!Chars");
  big.SetData(long65.c_str(), 65);
  EXPECT_EQ(Encoded(&big, 1).substr(0, 5), "\t-65\n");
}

TEST(AttrValues, RoundTripEveryClassInBothForms) {
  brVector vs[] = {brVector(1, 2, 3), brVector(-4.5, 0.25, 1e-7)};
  brMatrix m;
  m.Move(brVector(1, 2, 3));
  brArray<int> ia[2] = {brArray<int>(), brArray<int>(3)};
  ia[1][0] = 7;
  ia[1][1] = -8;
  ia[1][2] = 9;
  brArray<double> da[1] = {brArray<double>(2)};
  da[0][0] = 0.5;
  da[0][1] = -1.25;
  brArray<char> ca[2] = {brArray<char>("hi", 3), brArray<char>("\x01\x02\xff", 3)};
  // Empty texts first, between and last: nothing follows their count's line end.
  brArray<char> ce[4] = {brArray<char>(), brArray<char>("a", 2), brArray<char>(), brArray<char>()};
  brArray<brVector> pp(3);
  pp[0] = brVector(0, 0, 0);
  pp[1] = brVector(1, 0, 0);
  pp[2] = brVector(1, 1, 0);
  brArray<int> pi(4);
  pi[0] = 0;
  pi[1] = 1;
  pi[2] = 2;
  pi[3] = -1;
  brPolyln pl(pp, pi);
  brPolygon pg(pp, pi, 1, 1);
  double one = 2.5;
  int ints[] = {5, -6, 7};
  struct Case {
    char const *what;
    std::function<brAtData *()> make;
  };
  Case const cases[] = {
      {"chars", [] { auto *a = new brAtChar("E!Chr"); a->SetData("text", 5); return a; }},
      {"escaped chars", [] { auto *a = new brAtChar("E!Chr"); a->SetData("\n\t\x80", 3); return a; }},
      {"string", [] { auto *a = new brAtString("E!Str"); a->SetData("s", 2); return a; }},
      {"ints", [&] { auto *a = new brAtInt("E!Int"); a->SetData(ints, 3); return a; }},
      {"one double", [&] { auto *a = new brAtDouble("E!Dbl"); a->SetData(&one, 1); return a; }},
      {"vectors", [&] { auto *a = new brAtVector("E!Vec"); a->SetData(vs, 2); return a; }},
      {"one vector", [&] { auto *a = new brAtTrsPoint("E!Pnt"); a->SetData(vs, 1); return a; }},
      {"matrix", [&] { auto *a = new brAtTrsMatrix("E!Mat"); a->SetData(&m, 1); return a; }},
      {"int lists", [&] { auto *a = new brAtIntArray("E!IAr"); a->SetData(ia, 2); return a; }},
      {"double lists", [&] { auto *a = new brAtDoubleArray("E!DAr"); a->SetData(da, 1); return a; }},
      {"char lists", [&] { auto *a = new brAtCharArray("E!CAr"); a->SetData(ca, 2); return a; }},
      {"char lists with empty texts", [&] { auto *a = new brAtCharArray("E!CAr"); a->SetData(ce, 4); return a; }},
      {"one empty text", [&] { auto *a = new brAtCharArray("E!CAr"); a->SetData(ce, 1); return a; }},
      {"empty ints", [] { return new brAtInt("E!Int"); }},
  };
  for (Case const &c : cases)
    for (int text : {0, 1}) {
      brPtr<brAtData> a(c.make());
      brPtr<brAtData> b = RoundTrip(a, text);
      ASSERT_TRUE(b) << c.what << " text " << text;
      EXPECT_EQ(b->AtClass(), a->AtClass()) << c.what;
      EXPECT_STREQ(b->AtName(), a->AtName()) << c.what;
      EXPECT_TRUE(a->IsSame(b)) << c.what << " text " << text;
    }
  // Records never compare the same; their contents survive the trip.
  for (int text : {0, 1}) {
    brAtPolyln a("E!PlnDat");
    a.SetData(&pl, 1);
    brPtr<brAtData> b = RoundTrip(&a, text);
    ASSERT_TRUE(b);
    brPolyln const &q = *static_cast<brPolyln const *>(b->AtData());
    EXPECT_EQ(q.Pnt().Size(), 3);
    EXPECT_EQ(q.Idx().Size(), 4);
    EXPECT_FALSE(a.IsSame(b));
    brAtPolygon g("F!PlgDat");
    g.SetData(&pg, 1);
    brPtr<brAtData> h = RoundTrip(&g, text);
    ASSERT_TRUE(h);
    EXPECT_EQ(static_cast<brPolygon const *>(h->AtData())->PntSize(), 3);
  }
}

TEST(AttrValues, MalformedTextIsRefused) {
  brAtInt proto("E!Int");
  brAtChar chars("E!Chr");
  int used = 0;
  struct Row {
    brAtData const *proto;
    char const *text;
  };
  Row const bad[] = {
      {&proto, "\t999999999\n\t1\t2\n"},  // count beyond the bytes there are
      {&chars, "\t4 abc$\n"},             // character count not followed by a line end
      {&proto, "\tx\n"},                  // no number
  };
  for (Row const &r : bad)
    EXPECT_THROW(r.proto->Decode(1, r.text, static_cast<int>(std::strlen(r.text)), &used), brErrInvFormat) << r.text;
  char bin[8] = {};
  int big = 0x7FFFFFFF;
  std::memcpy(bin, &big, 4);
  EXPECT_THROW(proto.Decode(0, bin, 8, &used), brErrInvFormat);
  EXPECT_EQ(proto.Decode(1, "\t3", 2, &used), nullptr);  // nothing after the count
  // A count of 0 with nothing after it reads as nothing, in every class and form; with a byte
  // after it, as the empty value.
  brAtString str("E!Str");
  char zero[5] = {};
  for (brAtData const *p : {static_cast<brAtData const *>(&proto), static_cast<brAtData const *>(&chars),
                            static_cast<brAtData const *>(&str)}) {
    SCOPED_TRACE(p->AtClass());
    EXPECT_EQ(p->Decode(0, zero, 4, &used), nullptr);
    EXPECT_EQ(used, 0);
    EXPECT_EQ(p->Decode(1, "\t0", 2, &used), nullptr);
    brPtr<brAtData> empty(p->Decode(0, zero, 5, &used));
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->AtSize(), 0);
    EXPECT_EQ(used, 4);
  }
  // CR LF after a character count is skipped whole.
  brPtr<brAtData> c(chars.Decode(1, "\t3\r\nab$\n", 8, &used));
  ASSERT_TRUE(c);
  EXPECT_STREQ(static_cast<char const *>(c->AtData()), "ab");
  EXPECT_EQ(used, 7);
}

TEST(AttrValues, SetChangeAndResize) {
  brPtr<brAtData> i = Make(new brAtInt("E!Int"));
  int v[] = {5, 6, 7, 8}, w[] = {9, 9};
  i->SetData(v, 4);
  brPtr<brAtData> old(i->ChgData(w, 2, 1));
  int const *now = static_cast<int const *>(i->AtData());
  EXPECT_EQ(now[0], 5);
  EXPECT_EQ(now[1], 9);
  EXPECT_EQ(now[2], 9);
  EXPECT_EQ(now[3], 8);
  ASSERT_EQ(old->AtSize(), 2);
  EXPECT_EQ(static_cast<int const *>(old->AtData())[0], 6);
  EXPECT_EQ(static_cast<int const *>(old->AtData())[1], 7);
  EXPECT_THROW(i->ChgData(w, 2, 3), brErrInvFormat);
  EXPECT_THROW(i->ChgData(w, 2, -1), brErrInvFormat);

  brPtr<brAtData> second = i;  // two holders
  EXPECT_THROW(i->SetData(w, 2), brErrInvAttr);
  EXPECT_EQ(i->AtSize(), 4);

  brPtr<brAtData> d = Make(new brAtDouble("E!Dbl"));
  double x = 4.5;
  d->SetData(&x, 1);
  EXPECT_EQ(d->AtSize(), 1);
  d->ChgSize(3);
  ASSERT_EQ(d->AtSize(), 3);
  double const *dd = static_cast<double const *>(d->AtData());
  EXPECT_EQ(dd[0], 4.5);
  EXPECT_EQ(dd[1], 0.0);
  d->ChgSize(1);
  EXPECT_EQ(*static_cast<double const *>(d->AtData()), 4.5);

  brAtPolygon g("F!PlgDat");
  EXPECT_THROW(g.ChgSize(2), brErrNoSupport);
}

TEST(AttrValues, TransformsAndDeepCopies) {
  brMatrix t;
  t.Move(brVector(0, 0, 5));
  brVector p(1, 0, 0);
  brAtTrsPoint tp("E!Pnt");
  tp.SetData(&p, 1);
  brPtr<brAtData> a(tp.Transform(t));
  EXPECT_VEC_NEAR(*static_cast<brVector const *>(a->AtData()), 1, 0, 5, 1e-12);
  brAtTrsVector tv("E!Dir");
  tv.SetData(&p, 1);
  brPtr<brAtData> b(tv.Transform(t));
  EXPECT_VEC_NEAR(*static_cast<brVector const *>(b->AtData()), 1, 0, 0, 1e-12);
  brAtVector plain("E!Vec");
  EXPECT_EQ(plain.Transform(t), nullptr);

  brArray<int> in[1] = {brArray<int>(2)};
  in[0][0] = 1;
  in[0][1] = 2;
  brAtIntArray src("E!IAr");
  src.SetData(in, 1);
  brPtr<brAtData> cp(src.Copy());
  brArray<int> const *inner = static_cast<brArray<int> const *>(cp->AtData());
  inner[0][0] = 42;
  EXPECT_EQ(static_cast<brArray<int> const *>(src.AtData())[0][0], 1);
}

// ---- element attribute operations ----------------------------------------------------

class ElemAttrTest : public ModelTest {};

TEST_F(ElemAttrTest, TablesComeAndGoWithTheirAttributes) {
  brShell *s = new brShell(model);
  EXPECT_FALSE(s->FindAttr("S!Any"));
  EXPECT_EQ(s->AllAttr().Size(), 0);
  EXPECT_FALSE(s->SetAttr(brPtr<brAtData>(), 0));
  s->SetAttr(Make(new brAtInt("S%XpType")), 1);
  EXPECT_EQ(s->AllAttr().Size(), 1);
  s->SetAttr(Make(new brAtInt("S#User")), 0);
  // Temporaries are cleared only from a table marked as holding them.
  s->ClrAttr(-1, 1);
  EXPECT_FALSE(s->FindAttr("S%XpType"));
  EXPECT_TRUE(s->FindAttr("S#User"));
  s->DelAttr("S#User", 1);
  EXPECT_EQ(s->AllAttr().Size(), 0);
  // Replacing returns the old value, whose count drops by the table's one.
  brPtr<brAtData> a = Make(new brAtInt("S!Val")), b = Make(new brAtInt("S!Val"));
  s->SetAttr(a, 0);
  EXPECT_EQ(a->RefCnt(), 2u);
  brPtr<brAtData> old = s->SetAttr(b, 0);
  EXPECT_EQ(old, a);
  EXPECT_EQ(a->RefCnt(), 2u);  // a, old
}

// The Euler operators skip their attribute hooks while no element they can reach holds a
// table: tables of the model do not count, a shell's do until it drops them or goes away.
TEST_F(ElemAttrTest, HookGateFollowsTheTablesOfShellParts) {
  ASSERT_FALSE(brElem::AnyShellAttr());
  model->SetAttr(Make(new brAtInt("M!Val")), 1);
  EXPECT_FALSE(brElem::AnyShellAttr());
  brShell *s = new brShell(model);
  s->SetAttr(Make(new brAtInt("S!Val")), 1);
  EXPECT_TRUE(brElem::AnyShellAttr());
  s->DelAttr("S!Val", 1);
  EXPECT_FALSE(brElem::AnyShellAttr());
  s->SetAttr(Make(new brAtInt("S!Val")), 1);
  delete s;
  EXPECT_FALSE(brElem::AnyShellAttr());
  model->DelAttr("M!Val", 1);
}

// Tables are kept aside by element: many elements with tables, some dropping theirs or
// going away, each keeps finding its own; an element's id is untouched by its table.
TEST_F(ElemAttrTest, ManyElementsEachKeepTheirOwnTable) {
  auto valueOf = [](brElem const *e) {
    brPtr<brAtData> a = e->FindAttr("S!N");
    return a ? static_cast<int const *>(a->AtData())[0] : -1;
  };
  std::vector<brShell *> shells;
  for (int i = 0; i < 3000; i++) {
    brShell *s = new brShell(model);
    brTpBuild::Register(model, s);
    brAtInt *a = new brAtInt("S!N");
    a->SetData(&i, 1);
    s->SetAttr(Make(a), 1);
    shells.push_back(s);
  }
  for (int i = 0; i < 3000; i++) {
    ASSERT_EQ(valueOf(shells[i]), i);
    EXPECT_EQ(shells[i]->ElID(), i + 1);
  }
  for (int i = 0; i < 3000; i += 3) shells[i]->DelAttr("S!N", 1);
  for (int i = 1; i < 3000; i += 3) {
    brTpBuild::Unregister(model, shells[i]);
    delete shells[i];
    shells[i] = nullptr;
  }
  for (int i = 0; i < 3000; i++) {
    if (!shells[i]) continue;
    EXPECT_EQ(valueOf(shells[i]), i % 3 == 0 ? -1 : i) << i;
    EXPECT_EQ(shells[i]->AllAttr().Size(), i % 3 == 0 ? 0 : 1) << i;
    EXPECT_EQ(shells[i]->ElID(), i + 1);
  }
  // A new element at a freed address starts without attributes.
  brShell *fresh = new brShell(model);
  EXPECT_FALSE(fresh->FindAttr("S!N"));
  EXPECT_EQ(fresh->ElID(), 0);
  delete fresh;
  for (brShell *s : shells)
    if (s) {
      brTpBuild::Unregister(model, s);
      delete s;
    }
}

TEST_F(ElemAttrTest, CopyClearAndChange) {
  brShell *s = new brShell(model), *t = new brShell(model);
  int v[] = {1, 2, 3};
  brAtInt *a = new brAtInt("S!Vals");
  brPtr<brAtData> keep(a);
  a->SetData(v, 3);
  s->SetAttr(keep, 0);
  s->SetAttr(Make(new brAtInt("S%Tmp")), 0);
  t->CopyAttr(s, -1, 0);
  ASSERT_TRUE(t->FindAttr("S!Vals"));
  EXPECT_NE(t->FindAttr("S!Vals"), keep);  // a copy, not the same value
  t->ClrAttr(-1, 1);
  EXPECT_FALSE(t->FindAttr("S%Tmp"));
  t->ClrAttr(-1, 0);
  EXPECT_EQ(t->AllAttr().Size(), 0);
  // A value seen from two elements is copied before it changes.
  t->SetAttr(keep, 0);
  brAtInt chg("S!Vals");
  int nine = 9;
  chg.SetData(&nine, 1);
  brPtr<brAtData> was = s->ChgAttr(brPtr<brAtData>(chg.Copy()), 1, 0, 0);
  EXPECT_EQ(static_cast<int const *>(s->FindAttr("S!Vals")->AtData())[1], 9);
  EXPECT_EQ(static_cast<int const *>(t->FindAttr("S!Vals")->AtData())[1], 2);
  EXPECT_EQ(static_cast<int const *>(was->AtData())[0], 2);
}

TEST(AttrTable, LayoutGrowthShrinkAndReuse) {
  brAtHash t;
  EXPECT_EQ(t.Capacity(), 7);
  EXPECT_EQ(brAtHash::KeyNum("E!BndBox", 7), 3);
  EXPECT_EQ(brAtHash::KeyNum("F@TxtIdx", 7), 3);
  EXPECT_EQ(brAtHash::KeyNum("M+_Projection", 7), 2);
  EXPECT_EQ(brAtHash::KeyNum("M*_LayerPropertyDef", 7), 0);
  EXPECT_EQ(brAtHash::KeyNum("E!BndBox", 15), 0);
  EXPECT_EQ(brAtHash::KeyNum("M+_Projection", 15), 8);
  t.SetAttr(Make(new brAtInt("E!BndBox")));
  t.SetAttr(Make(new brAtInt("F@TxtIdx")));
  EXPECT_EQ(t.SlotOf("F@TxtIdx"), 4);
  // A ninth character is not part of the key.
  brPtr<brAtData> r = t.SetAttr(Make(new brAtInt("E!BndBoxX")));
  EXPECT_TRUE(r);
  EXPECT_EQ(t.AtNum(), 2);
  // Deleting the first of a chain, then setting the second again: one entry, not two.
  t.DelAttr("E!BndBox");
  EXPECT_EQ(t.Deleted(), 1);
  brPtr<brAtData> again = t.SetAttr(Make(new brAtInt("F@TxtIdx")));
  EXPECT_TRUE(again);
  EXPECT_EQ(t.AtNum(), 1);
  EXPECT_EQ(t.AllAttr().Size(), 1);
  t.SetAttr(Make(new brAtInt("E!BndBox")));
  EXPECT_EQ(t.Deleted(), 0);
  EXPECT_EQ(t.SlotOf("E!BndBox"), 3);
  // Growth at the fifth, tenth and 21st attribute; shrink back.
  brAtHash g;
  char name[16];
  int caps[22] = {};
  for (int i = 1; i <= 21; i++) {
    std::snprintf(name, sizeof name, "E#n%d", i);
    g.SetAttr(Make(new brAtInt(name)));
    caps[i] = g.Capacity();
  }
  EXPECT_EQ(caps[4], 7);
  EXPECT_EQ(caps[5], 15);
  EXPECT_EQ(caps[9], 15);
  EXPECT_EQ(caps[10], 31);
  EXPECT_EQ(caps[21], 63);
  for (int i = 21; i > 2; i--) {
    std::snprintf(name, sizeof name, "E#n%d", i);
    ASSERT_TRUE(g.DelAttr(name));
  }
  EXPECT_EQ(g.Capacity(), 7);
  EXPECT_EQ(g.AtNum(), 2);
  EXPECT_FALSE(g.DelAttr("E#absent"));
}

namespace {

// An operator set that notes what reaches it and applies it straight to the table.
struct NoteEuler : brEuler {
  std::vector<std::string> seen;
  brPtr<brAtData> SetAttr(brElem *e, brPtr<brAtData> a) override {
    seen.push_back(a->AtName());
    return e->SetAttr(a, 1);
  }
  brPtr<brAtData> DelAttr(brElem *e, char const *name) override {
    seen.push_back(name);
    return e->DelAttr(name, 1);
  }
  brPtr<brAtData> ChgAttr(brElem *e, brPtr<brAtData> a, int pos, int n) override {
    seen.push_back(a->AtName());
    return e->ChgAttr(a, pos, n, 1);
  }
};

bool AlwaysRecording(brHistory const *) { return true; }

}  // namespace

TEST_F(ElemAttrTest, JournalRuleWithAnOperatorSet) {
  NoteEuler eu;
  world->EulerCell.InUse = &eu;
  brElem::SetHstRecording(AlwaysRecording);
  brShell *s = new brShell(model);
  brTpBuild::Register(model, s);
  world->RegAttr(Make(new brAtInt("S!Known")));
  s->SetAttr(Make(new brAtInt("S@Journal")), 0);   // kind 1: always journalled
  s->SetAttr(Make(new brAtInt("S@Direct")), 1);    // mode bit 0: straight into the table
  s->SetAttr(Make(new brAtInt("S!Known")), 0);     // registered, but the model has no history
  s->SetAttr(Make(new brAtInt("S!Other")), 0);
  EXPECT_EQ(eu.seen, std::vector<std::string>{"S@Journal"});
  EXPECT_TRUE(s->FindAttr("S@Journal"));
  EXPECT_TRUE(s->FindAttr("S!Known"));
  s->DelAttr("S@Journal", 0);
  EXPECT_EQ(eu.seen.size(), 2u);
  brElem::SetHstRecording(nullptr);
  world->EulerCell.InUse = nullptr;
}

namespace {

// A table whose slot count can be cut below what its slots hold, as a damaged table would be.
class Squeezed : public brAtHash {
public:
  void Cut(int n) { SetCnt(n); }
};

// A value that refuses to be copied by a copy that asks.
class NoCopy : public brAtInt {
public:
  explicit NoCopy(char const *n) : brAtInt(n) {}
  brBool CopyOk() const override { return 0; }
  brAtData *Instance() const override { return new NoCopy(AtName()); }
};

// The element's table, which only the element and its kin see.
struct TableOf : brElem {
  static brAtHash *Get(brElem const *e) { return (e->*(&TableOf::AtTab))(); }
};

}  // namespace

// Every probe loop is bounded by the slot count: a table with no empty slot on the path and no
// match answers brErrOverflow instead of running on.
TEST(AttrTable, ProbesEndAtTheSlotCount) {
  Squeezed t;
  t.SetAttr(Make(new brAtInt("M*_LayerPropertyDef")));
  ASSERT_EQ(t.SlotOf("M*_LayerPropertyDef"), 0);
  t.Cut(1);  // one slot, and it is taken
  EXPECT_TRUE(t.FindAttr("M*_LayerPropertyDef"));
  auto overflows = [](std::function<void()> const &f) {
    try {
      f();
    } catch (brErrOverflow const &e) {
      EXPECT_STREQ(e.File(), "brAtHash.cpp");
      EXPECT_EQ(e.Line(), 120);
      return true;
    }
    return false;
  };
  EXPECT_TRUE(overflows([&] { t.FindAttr("E!BndBox"); }));
  EXPECT_TRUE(overflows([&] { t.SetAttr(Make(new brAtInt("E!BndBox"))); }));
  EXPECT_TRUE(overflows([&] { t.DelAttr("E!BndBox"); }));
  t.Cut(7);
  EXPECT_EQ(t.AtNum(), 1);
  EXPECT_FALSE(t.FindAttr("E!BndBox"));
}

// The temporary mark goes up with a temporary name set through the element (never through the
// table itself), survives removals and rebuilds, and comes down only by ClrTemp or ClrAttr.
TEST_F(ElemAttrTest, TemporaryMarkOfTheTable) {
  brShell *s = new brShell(model);
  s->SetAttr(Make(new brAtInt("S!Keep")), 1);
  brAtHash *t = TableOf::Get(s);
  ASSERT_TRUE(t);
  EXPECT_FALSE(t->HasTemp());
  t->SetAttr(Make(new brAtInt("S%Direct")));
  EXPECT_FALSE(t->HasTemp());
  // Marked clear: a temporaries-only clear removes nothing, not even the temporary one.
  s->ClrAttr(-1, 1);
  EXPECT_TRUE(s->FindAttr("S%Direct"));
  s->SetAttr(Make(new brAtInt("S^Tmp")), 1);
  EXPECT_TRUE(t->HasTemp());
  s->DelAttr("S^Tmp", 1);
  EXPECT_TRUE(t->HasTemp());
  for (char const *n : {"S!A", "S!B", "S!C", "S!D"}) s->SetAttr(Make(new brAtInt(n)), 1);
  ASSERT_EQ(t->Capacity(), 15);  // rebuilt
  EXPECT_TRUE(t->HasTemp());
  t->ClrTemp();
  EXPECT_FALSE(t->HasTemp());
  t->SetTemp();
  s->ClrAttr(-1, 3);  // bit 1 keeps the mark
  EXPECT_TRUE(t->HasTemp());
  EXPECT_FALSE(s->FindAttr("S%Direct"));
  s->SetAttr(Make(new brAtInt("S%Again")), 1);
  s->ClrAttr(-1, 1);
  EXPECT_FALSE(t->HasTemp());
  EXPECT_FALSE(s->FindAttr("S%Again"));
  EXPECT_TRUE(s->FindAttr("S!Keep"));
  delete s;
}

// CopyAttr takes the attributes of the kind asked for, and with flag bit 0 only those whose
// value allows copying; a copied temporary name marks the receiving table.
TEST_F(ElemAttrTest, CopyAttrFiltersByKindAndCopyPermission) {
  brShell *src = new brShell(model);
  src->SetAttr(Make(new brAtInt("S!Zero")), 3);
  src->SetAttr(Make(new brAtInt("S@One")), 3);
  src->SetAttr(Make(new NoCopy("S!NoCp")), 3);
  src->SetAttr(Make(new brAtInt("S%Tmp")), 3);
  struct Row {
    int kind, flags;
    std::vector<std::string> copied;
  } const rows[] = {
      {-1, 0, {"S!NoCp", "S!Zero", "S%Tmp", "S@One"}},
      {-1, 1, {"S!Zero", "S%Tmp", "S@One"}},
      {0, 0, {"S!NoCp", "S!Zero", "S%Tmp"}},
      {0, 1, {"S!Zero", "S%Tmp"}},
      {1, 0, {"S@One"}},
      {1, 1, {"S@One"}},
  };
  for (Row const &r : rows) {
    SCOPED_TRACE(testing::Message() << "kind " << r.kind << " flags " << r.flags);
    brShell *dst = new brShell(model);
    dst->CopyAttr(src, r.kind, r.flags);
    std::vector<std::string> names;
    brArray<brPtr<brAtData>> all = dst->AllAttr();
    for (int i = 0; i < all.Size(); i++) {
      names.push_back(all[i]->AtName());
      EXPECT_NE(all[i], src->FindAttr(all[i]->AtName()));  // a copy of its own
    }
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, r.copied);
    bool tmp = std::find(r.copied.begin(), r.copied.end(), "S%Tmp") != r.copied.end();
    ASSERT_TRUE(TableOf::Get(dst));
    EXPECT_EQ(bool(TableOf::Get(dst)->HasTemp()), tmp);
    delete dst;
  }
  delete src;
}

// TrsAttr replaces each attribute of the kind asked for that follows transformations by its
// transformed copy, without notifying the values (no marks); the others stay as they are.
TEST_F(ElemAttrTest, TrsAttrReplacesTransformedValuesOfItsKind) {
  int bit = world->NewWorkBit(1);
  brShell *shl = new brShell(model);
  brVertex *s = new brVertex(shl);
  brVector px(1, 0, 0);
  brAtTrsPoint *pt = new brAtTrsPoint("V!Pnt");
  pt->SetData(&px, 1);
  brAtTrsVector *dir = new brAtTrsVector("V@Dir");
  dir->SetData(&px, 1);
  brAtVector *plain = new brAtVector("V!Vec");
  plain->SetData(&px, 1);
  brPtr<brAtData> keepPlain(plain);
  s->SetAttr(brPtr<brAtData>(pt), 3);
  s->SetAttr(brPtr<brAtData>(dir), 3);
  s->SetAttr(keepPlain, 3);
  s->SetAttr(Make(pt->Copy()), 1);  // set with notification, a moving value marks its vertex
  EXPECT_TRUE(s->TstWork(static_cast<unsigned>(bit)));
  brMatrix rot;  // a quarter turn about z, then a move along z
  rot.M_(0, 0) = 0;
  rot.M_(0, 1) = 1;
  rot.M_(1, 0) = -1;
  rot.M_(1, 1) = 0;
  rot.M_(3, 2) = 5;
  auto vec = [s](char const *n) { return *static_cast<brVector const *>(s->FindAttr(n)->AtData()); };
  s->ClrWork(static_cast<unsigned>(bit));
  s->TrsAttr(rot, 0);
  EXPECT_VEC_NEAR(vec("V!Pnt"), 0, 1, 5, 1e-12);
  EXPECT_VEC_NEAR(vec("V@Dir"), 1, 0, 0, 1e-12);  // kind 1: left
  EXPECT_EQ(s->FindAttr("V!Vec"), keepPlain);
  s->TrsAttr(rot, -1);
  EXPECT_VEC_NEAR(vec("V!Pnt"), -1, 0, 10, 1e-12);
  EXPECT_VEC_NEAR(vec("V@Dir"), 0, 1, 0, 1e-12);
  EXPECT_EQ(s->FindAttr("V!Vec"), keepPlain);
  EXPECT_FALSE(s->TstWork(static_cast<unsigned>(bit)));
  brShell bare(model);
  bare.TrsAttr(rot, -1);  // no table: nothing
  EXPECT_EQ(TableOf::Get(&bare), nullptr);
  delete s;
  delete shl;
  world->FreeWorkBit(bit);
}
