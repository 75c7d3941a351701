// The auxiliary library: its registration with the world, dimension texts, the vertex order of
// dimension shells, link shells and the classification of groups.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "../../BrModel0/tests/model_fixture.h"
#include "prop_test_env.h"
#include "brAuxOp.h"
#include "brGeomElem.h"
#include "brModel.h"
#include "brPropOp.h"

namespace {

class AuxTest : public PropLibTest {
protected:
  void SetUp() override {
    PropLibTest::SetUp();
    aux = brAuxOp::Cur();
    ASSERT_NE(aux, nullptr);
  }

  brVertex *Vertex(brShell *s, brVector const &p) {
    brVertex *v = new brVertex(s);
    brTpBuild::Register(model, v);
    brGmBuild::AttachPoint(v, new brPoint(new brPtData(p, 0), 0.0));
    return v;
  }

  brShell *Wire(std::vector<brVector> const &pts, std::vector<int> const &runs, std::vector<int> made = {}) {
    return ModelFixture::Wire(model, pts, runs, made);
  }

  brShell *DimShell(int kind, brAuxOp::DimPoints const &dp, char const *text, std::vector<int> made = {}) {
    brArray<brVector> P;
    brArray<int> I;
    EXPECT_EQ(brAuxOp::DimPolyln(kind, &dp, &P, &I), 1);
    std::vector<brVector> pts(P.Data(), P.Data() + P.Size());
    std::vector<int> runs(I.Data(), I.Data() + I.Size());
    brShell *s = Wire(pts, runs, made);
    op->SetDimStr(s, text);
    op->SetDimPos(s, brVector(1, 2, 3));
    return s;
  }

  // A link shell: one vertex, no edge, a position and optionally a link index.
  brShell *LinkShell(brVector const &at, int idx) {
    brShell *s = new brShell(model);
    brTpBuild::Register(model, s);
    brGmBuild::NewCvSeq(s, 0);
    brVertex *v = Vertex(s, at);
    brFace *f = new brFace(s);
    brTpBuild::Register(model, f);
    brLoop *l = new brLoop(f);
    brTpBuild::Register(model, l);
    brTpBuild::SetOutLp(f, l);
    brTpBuild::Register(model, brTpBuild::NewHalf(l, nullptr, v));
    op->SetLnkPos(s, brVector(0, 0, 0));
    if (idx > 0) op->SetLnkIdx(s, idx);
    return s;
  }

  int AddLink(char const *str, char const *data) {
    brXmlLink rec("n", 3, data, str, static_cast<int>(std::strlen(data)) + 1, static_cast<int>(std::strlen(str)) + 1);
    return op->SetLnkTab(model, rec, 0);
  }

  brGroup *Group(std::vector<brShell *> shells, std::vector<brGroup *> kids = {}) {
    brGroup *g = new brGroup(model);
    brTpBuild::Register(model, g);
    for (brShell *s : shells) brTpBuild::AddShl(g, s);
    for (brGroup *k : kids) brTpBuild::AddGrp(g, k);
    return g;
  }

  brAuxOp *aux = nullptr;
};

std::string Str(brArray<char> const &a) { return a.Size() ? std::string(a.Data()) : std::string(); }

brAuxOp::DimPoints Pts(std::initializer_list<brVector> l) {
  brAuxOp::DimPoints d;
  int i = 0;
  for (brVector const &v : l) d.p[i++] = v;
  return d;
}

}  // namespace

TEST(AuxLibrary, StartsWithThePropertyLibraryInEveryWorld) {
  // However a world's property library comes, cell 1 stays empty until the auxiliary library
  // itself is asked for; a local auxiliary object only makes sure of the property library.
  for (int way = 0; way < 4; way++) {
    ASSERT_EQ(brWorld::Open(nullptr), 0);
    brWorld *w = brCurWorld;
    EXPECT_EQ(w->Lib(1), nullptr);
    if (way == 0) brPropOp::Cur();
    if (way == 1) brAuxOp::Cur();
    if (way == 2) {
      ASSERT_EQ(w->AddFile(new brPropOp(0)), 0);
    }
    if (way == 3) brAuxOp local;
    ASSERT_NE(w->Lib(0), nullptr) << way;
    EXPECT_EQ(w->Lib(1) != nullptr, way == 1) << way;
    brAuxOp *asked = brAuxOp::Cur();  // registers it when the cell is empty
    EXPECT_EQ(asked, w->Lib(1));
    EXPECT_EQ(w->Lib(1)->LibType(), 1);
    brWorld::Cleanup(w);
    brWorld::Close();
  }
  EXPECT_EQ(brAuxOp::Cur(), nullptr);
}

TEST_F(AuxTest, DimensionTextsAreFormedWithEscapedFields) {
  struct Case {
    int kind;
    char const *value, *upper, *lower, *text;
  } const cases[] = {
      {0, "12.5", nullptr, nullptr, "LEN:12.5:::#2"},
      {1, "30", "0.5", "0.25", "ANG:30:0.5:0.25:#2"},
      {2, "R5", "", nullptr, "RAD:R5:::#2"},
      {3, "a:b", "c\\d", ":", "DIA:a\\:b:c\\d:\\::#2"},
      {9, "1", nullptr, nullptr, ":1:::#2"},
  };
  for (Case const &c : cases) {
    brArray<char> t;
    brAuxOp::FormDimStr(c.kind, c.value, c.upper, c.lower, &t);
    EXPECT_EQ(Str(t), c.text) << c.text;
  }
}

TEST_F(AuxTest, SeparatorsSkipEscapesAndSecondBytes) {
  struct Case {
    char const *text;
    int at;  // offset of the separator found, -1 for none
  } const cases[] = {
      {"ab:c", 2}, {"a\\:b:", 4}, {"\\:", -1},
      // Backslashes are not escaped themselves: the last one before a colon escapes it.
      {"\\\\:", -1}, {"\\\\:x:", 4},
      // A backslash as second byte of a two-byte character escapes nothing.
      {"\x83\\:x", 2},
      // A single-byte katakana (0xA0..0xDF) is no lead byte: the backslash after it escapes.
      {"\xB1\\:x", -1},
      // A lead byte at the very end takes nothing with it.
      {"\x83", -1}, {"", -1},
  };
  for (Case const &c : cases) {
    char const *p = brAuxOp::NextDimSep(c.text);
    EXPECT_EQ(p ? static_cast<int>(p - c.text) : -1, c.at) << c.text;
  }
  brArray<char> out;
  EXPECT_EQ(brAuxOp::EscDimTxt("x\\:y\\z", &out, 6), 5);
  out.Insert('\0', -1);
  EXPECT_STREQ(out.Data(), "x:y\\z");
}

TEST_F(AuxTest, DimensionShellsReadBackTheirTexts) {
  brAuxOp::DimPoints dp = Pts({brVector(0, 0, 0), brVector(0, 1, 0), brVector(4, 1, 0), brVector(4, 0, 0)});
  struct Case {
    char const *text;
    int ok;
    char const *value, *upper, *lower;
  } const cases[] = {
      {"LEN:12.5:::#2", 1, "12.5", "", ""},
      {"LEN:a\\:b:::#2", 1, "a:b", "", ""},
      // Version 1 (no tail): tolerances get their signs unless empty or a single blank.
      {"LEN:10:0.1:0.1:", 1, "10", "+0.1", "-0.1"},
      {"LEN:10: ::", 1, "10", " ", ""},
      {"LEN:10:0.1:0.1:#2", 1, "10", "0.1", "0.1"},
      {"LEN:10:0.1:0.1:#3", 0, "", "", ""},
      {"LNG:10:::#2", 0, "", "", ""},
      {"ANG:10:::#2", 0, "", "", ""},  // a length shell is no angle
      {":10:::#2", 0, "", "", ""},
      {"LEN:10::#2", 0, "", "", ""},
      {"", 0, "", "", ""},
  };
  for (Case const &c : cases) {
    brShell *s = DimShell(0, dp, c.text);
    int kind = -1;
    brArray<brVector> pts;
    brVector pos;
    brArray<char> v, u, l;
    ASSERT_EQ(aux->GetDimShl(s, &kind, &pts, &pos, &v, &u, &l), c.ok) << c.text;
    if (!c.ok) continue;
    EXPECT_EQ(kind, 0);
    EXPECT_EQ(Str(v), c.value) << c.text;
    EXPECT_EQ(Str(u), c.upper) << c.text;
    EXPECT_EQ(Str(l), c.lower) << c.text;
    EXPECT_VEC_NEAR(pos, 1, 2, 3, 0.0);
    ASSERT_EQ(pts.Size(), 4);
    for (int i = 0; i < 4; i++) EXPECT_TRUE(pts[i].IsSame(dp.p[i], 1e-12)) << i;
  }
  // A shell without a curve sequence, or without its position, is none.
  brShell *cube = ModelFixture::Cube(model, brVector(0, 0, 0), brVector(1, 1, 1), ModelFixtureOptions());
  op->SetDimStr(cube, "LEN:1:::#2");
  op->SetDimPos(cube, brVector());
  EXPECT_EQ(aux->GetDimShl(cube, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr), 0);
  brShell *bare = DimShell(0, dp, "LEN:1:::#2");
  op->ClrDimPos(bare, nullptr);
  EXPECT_EQ(aux->GetDimShl(bare, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr), 0);
}

TEST_F(AuxTest, SetDimTxtKeepsTheKindAndRoundTripsColons) {
  brAuxOp::DimPoints dp = Pts({brVector(0, 0, 0), brVector(3, 0, 0), brVector(1, 2, 0)});
  brShell *s = DimShell(2, dp, "RAD:1:::#2");
  aux->SetDimTxt(s, "R:2", "+0.1", nullptr);
  EXPECT_STREQ(op->GetDimStr(s), "RAD:R\\:2:+0.1::#2");
  int kind = -1;
  brArray<char> v;
  ASSERT_EQ(aux->GetDimShl(s, &kind, nullptr, nullptr, &v, nullptr, nullptr), 1);
  EXPECT_EQ(kind, 2);
  EXPECT_EQ(Str(v), "R:2");
  // A shell whose text is no dimension text keeps it.
  op->SetDimStr(s, "XYZ");
  aux->SetDimTxt(s, "1", nullptr, nullptr);
  EXPECT_STREQ(op->GetDimStr(s), "XYZ");
}

TEST_F(AuxTest, PolylinesOfEachKind) {
  brAuxOp::DimPoints dp = Pts({brVector(0, 0, 0), brVector(2, 0, 0), brVector(1, 3, 0), brVector(0, 3, 0), brVector(5, 5, 5)});
  brArray<brVector> P;
  brArray<int> I;
  ASSERT_EQ(brAuxOp::DimPolyln(1, &dp, &P, &I), 1);
  ASSERT_EQ(P.Size(), 6);
  // Normal of (p1 - p2) x (p3 - p2) = (1, -3, 0) x (-1, 0, 0) = (0, 0, -3): unit (0, 0, -1).
  EXPECT_VEC_NEAR(P[3], 1, 3, -1, 1e-12);
  EXPECT_VEC_NEAR(P[4], 0, 3, 0, 0.0);
  EXPECT_EQ(std::vector<int>(I.Data(), I.Data() + I.Size()), (std::vector<int>{0, 1, 2, 3, -1, 2, 4, 5, -1}));
  ASSERT_EQ(brAuxOp::DimPolyln(3, &dp, &P, &I), 1);
  ASSERT_EQ(P.Size(), 4);
  // The part of p2 - p0 = (1, 3, 0) across the direction (1, 0, 0) is (0, 3, 0): unit (0, 1, 0).
  EXPECT_VEC_NEAR(P[0], 0, 1, 0, 1e-12);
  EXPECT_VEC_NEAR(P[1], 0, 0, 0, 0.0);
  EXPECT_VEC_NEAR(P[2], 2, 0, 0, 0.0);
  EXPECT_VEC_NEAR(P[3], 2, 0, 0, 0.0);
  EXPECT_EQ(brAuxOp::DimPolyln(4, &dp, &P, &I), 0);
  EXPECT_EQ(brAuxOp::DimPolyln(-1, &dp, nullptr, nullptr), 0);
}

TEST_F(AuxTest, AngleVerticesComeInPolylineOrderWhateverTheShellOrder) {
  brAuxOp::DimPoints dp = Pts({brVector(3, 0, 0), brVector(2, 0, 0), brVector(0, 0, 0), brVector(0, 2, 0), brVector(0, 3, 0)});
  brArray<brVector> P;
  ASSERT_EQ(brAuxOp::DimPolyln(1, &dp, &P, nullptr), 1);
  for (std::vector<int> made : {std::vector<int>{0, 1, 2, 3, 4, 5}, {5, 4, 3, 2, 1, 0}, {2, 4, 0, 3, 5, 1}}) {
    brShell *s = DimShell(1, dp, "ANG:90:::#2", made);
    int kind = -1;
    brArray<brVector> pts;
    ASSERT_EQ(aux->GetDimShl(s, &kind, &pts, nullptr, nullptr, nullptr, nullptr), 1);
    EXPECT_EQ(kind, 1);
    ASSERT_EQ(pts.Size(), 6);
    for (int i = 0; i < 6; i++) EXPECT_TRUE(pts[i].IsSame(P[i], 1e-12)) << i << " made " << made[0];
  }
  // Polylines that do not fit the kind: the angle text on a length shell, a broken chain.
  brShell *len = DimShell(0, dp, "ANG:90:::#2");
  EXPECT_EQ(aux->GetDimShl(len, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr), 0);
  brShell *broken = Wire({dp.p[0], dp.p[1], dp.p[2], dp.p[3]}, {0, 1, -1, 2, 3, -1});
  EXPECT_EQ(brAuxOp::GetDimVtx(broken, 0, nullptr, nullptr), 0);
  brShell *loop = Wire({dp.p[0], dp.p[1], dp.p[2], dp.p[3]}, {0, 1, 2, 3, 0, -1});
  EXPECT_EQ(brAuxOp::GetDimVtx(loop, 0, nullptr, nullptr), 0);
}

TEST_F(AuxTest, LinkShellsReadTheirRecords) {
  int idx = AddLink("Hello", "http://x");
  brShell *s = LinkShell(brVector(1, 2, 3), idx);
  brVector pt, lp(9, 9, 9);
  brArray<char> str, data;
  int got = -1;
  ASSERT_EQ(aux->GetLnkShl(s, &pt, &lp, &str, &data, &got), 1);
  EXPECT_VEC_NEAR(pt, 1, 2, 3, 0.0);
  EXPECT_VEC_NEAR(lp, 0, 0, 0, 0.0);
  EXPECT_EQ(Str(str), "Hello");
  EXPECT_EQ(Str(data), "http://x");
  EXPECT_EQ(got, idx);

  aux->SetLnkTxt(s, "Bye", nullptr);
  ASSERT_EQ(aux->GetLnkShl(s, nullptr, nullptr, &str, &data, &got), 1);
  EXPECT_EQ(Str(str), "Bye");
  EXPECT_EQ(data.Size(), 0);
  EXPECT_EQ(got, idx);

  // A removed record: still a link shell, with no texts and index 0; setting texts then makes
  // a new record the shell points at.
  op->ClrLnkTab(model, idx);
  ASSERT_EQ(aux->GetLnkShl(s, nullptr, nullptr, &str, &data, &got), 1);
  EXPECT_EQ(str.Size(), 0);
  EXPECT_EQ(got, 0);
  aux->SetLnkTxt(s, "New", "d");
  ASSERT_EQ(aux->GetLnkShl(s, nullptr, nullptr, &str, &data, &got), 1);
  EXPECT_EQ(Str(str), "New");
  EXPECT_EQ(Str(data), "d");
  EXPECT_GT(got, 0);
  brXmlLink rec = op->GetLnkTab(model, got);
  EXPECT_EQ(rec.LnkType(), 3);
  EXPECT_EQ(std::to_string(got), rec.LnkName());

  // Not link shells: no position, an edge, a face shell.
  brShell *noPos = LinkShell(brVector(), 0);
  op->ClrLnkPos(noPos, nullptr);
  EXPECT_EQ(aux->GetLnkShl(noPos, nullptr, nullptr, nullptr, nullptr, nullptr), 0);
  brShell *wire = Wire({brVector(0, 0, 0), brVector(1, 0, 0)}, {0, 1, -1});
  op->SetLnkPos(wire, brVector());
  EXPECT_EQ(aux->GetLnkShl(wire, nullptr, nullptr, nullptr, nullptr, nullptr), 0);
  brShell *cube = ModelFixture::Cube(model, brVector(0, 0, 0), brVector(1, 1, 1), ModelFixtureOptions());
  op->SetLnkPos(cube, brVector());
  EXPECT_EQ(aux->GetLnkShl(cube, nullptr, nullptr, nullptr, nullptr, nullptr), 0);
  EXPECT_EQ(aux->GetLnkShl(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr), 0);
}

TEST_F(AuxTest, GroupsOfLinkAndDimensionShells) {
  brShell *a = LinkShell(brVector(), 0), *b = LinkShell(brVector(), 0), *c = LinkShell(brVector(), 0);
  brShell *face = ModelFixture::Cube(model, brVector(0, 0, 0), brVector(1, 1, 1), ModelFixtureOptions());
  brGroup *g1 = Group({a, b}), *g2 = Group({c});
  EXPECT_EQ(aux->IsLnkGrp(g1), 1);
  EXPECT_EQ(aux->IsDimGrp(g1), 0);
  brGroup *top = Group({}, {g1, g2});
  EXPECT_EQ(aux->IsLnkGrp(top), 2);
  brTpBuild::AddShl(g2, face);
  EXPECT_EQ(aux->IsLnkGrp(g2), 0);
  EXPECT_EQ(aux->IsLnkGrp(top), 0);
  brTpBuild::RelShl(g2, face);
  EXPECT_EQ(aux->IsLnkGrp(top), 2);
  // Shells beside child groups, a grandchild group, an empty group.
  brTpBuild::AddShl(top, LinkShell(brVector(), 0));
  EXPECT_EQ(aux->IsLnkGrp(top), 0);
  brGroup *outer = Group({}, {Group({}, {Group({a})})});
  EXPECT_EQ(aux->IsLnkGrp(outer), 0);
  EXPECT_EQ(aux->IsLnkGrp(Group({})), 0);
  EXPECT_EQ(aux->IsLnkGrp(nullptr), 0);

  brAuxOp::DimPoints dp = Pts({brVector(0, 0, 0), brVector(0, 1, 0), brVector(4, 1, 0), brVector(4, 0, 0)});
  brGroup *dims = Group({DimShell(0, dp, "LEN:4:::#2"), DimShell(0, dp, "LEN:4:::")});
  EXPECT_EQ(aux->IsDimGrp(Group({}, {dims})), 2);
  EXPECT_EQ(aux->IsLnkGrp(dims), 0);
}
