// The property library: start-up, tables by kind, the texture location, property attributes of
// elements with their marks and topology rules, searches, and the merging of equal records.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <functional>
#include <utility>
#include <vector>

#include "../../BrModel0/tests/model_fixture.h"
#include "prop_test_env.h"
#include "brGeomElem.h"
#include "brModel.h"
#include "brPropAttr.h"
#include "brPropOp.h"
#include "brPropTab.h"

namespace {

// The tests work on the `model`, `world` and `op` that the base fixture supplies, and the helpers
// here add elements to that one model. Building and linking elements may itself set work bits, so
// a test that compares marks builds first and clears the bits afterwards.
class PropOpTest : public PropLibTest {
protected:
  // Curves are built for each cube but surfaces only on request, as the tests of marks and of
  // faces sharing a mapping do.
  brShell *Cube(bool surfaces = false) {
    ModelFixtureOptions o;
    o.surfaces = surfaces;
    o.curves = true;
    return ModelFixture::Cube(model, brVector(0, 0, 0), brVector(1, 1, 1), o);
  }
  // The group is registered with the model at once, because the search for camera groups is later
  // compared with a walk over the model's own group list.
  brGroup *Group() {
    brGroup *g = new brGroup(model);
    brTpBuild::Register(model, g);
    return g;
  }
  // A layer holding a group and a shell.
  brLayer *Layer(brGroup *g, brShell *s) {
    brLayer *l = new brLayer(model);
    brTpBuild::Register(model, l);
    brTpBuild::AddLyrGrp(l, g);
    brTpBuild::AddLyrShl(l, s);
    return l;
  }
};

// Only the ambient value varies and the name stays null, so two records made here are equal
// exactly when `amb` is equal. The merging test relies on that.
brMaterial Mtl(double amb) {
  return brMaterial(nullptr, amb, brVector(0.5, 0.5, 0.5), brVector(), 0.2, brVector(1, 1, 1), 0.0);
}

unsigned Work(brElem const *e) { return e->WorkBits(); }
// Clears the sixteen low bits in one go, so that a later Work() shows in them only what has been
// set since.
void ClearWork(brElem *e) { static_cast<brMemory *>(e)->ClrWork(0xFFFFu); }

// The work bits that running a step leaves on two elements cleared before it.
std::pair<unsigned, unsigned> MarksOf(brElem *a, brElem *b, std::function<void()> const &step) {
  // Both elements are cleared before the step because the results are compared for equality: a bit
  // left from building the shape would look like a mark of the step.
  ClearWork(a);
  ClearWork(b);
  step();
  return {Work(a), Work(b)};
}

}  // namespace

TEST_F(PropOpTest, OneLibraryPerWorldWithItsPrototypes) {
  // The library started by the fixture must be reachable both as the current one and through slot
  // 0 of its world.
  EXPECT_EQ(brPropOp::Cur(), op);
  EXPECT_EQ(world->Lib(0), op);
  for (char const *name : {"M!MtlTab", "M@MtlTab", "_@VisOff", "F@TxtIdx", "H@TxtCrd", "_@UserID",
                           "S@TsMode", "M@CrdSys", "S@CATMax"})
    EXPECT_TRUE(world->FindAttr(name)) << name;
  EXPECT_EQ(world->FindAttr("F@TxtIdx")->AtClass(), -1);
  EXPECT_EQ(world->FindAttr("F@TxtIdx")->BaseClass(), 1);
  EXPECT_NE(op->GetMdfShl(), 0);
  // The shell bit belongs to the world's work mask, so it is also part of the `active` value that
  // later tests take from MdfWork().
  EXPECT_TRUE(world->MdfWork() & op->GetMdfShl()) << "the reserved marking bit is switched on";
}

TEST_F(PropOpTest, TablesByKindUnderTheirNames) {
  int next = 0;
  // With no table the count is 0, yet the next position is 1, because position 0 belongs to the
  // header and is never given to a record.
  EXPECT_EQ(op->GetMtlNum(model, &next), 0);
  EXPECT_EQ(next, 1);
  // Index 0 asks for a free position and the call returns the one it took. In an empty table that
  // is 1.
  EXPECT_EQ(op->SetMtlTab(model, Mtl(0.1), 0), 1);
  EXPECT_TRUE(model->FindAttr("M!MtlTab"));
  // Textures and environment textures share a record type but not a table: each numbers its own
  // records, so both calls return 1 and each name is found only by its own getter.
  EXPECT_EQ(op->SetTxtTab(model, brTexture("t", 0x101, 0, "a.png", -1, 1.0), 0), 1);
  EXPECT_EQ(op->SetEnvTab(model, brTexture("e", 0x101, 0, "b.png", -1, 1.0), 0), 1);
  EXPECT_STREQ(op->GetTxtTab(model, 1).TxtName(), "t");
  EXPECT_STREQ(op->GetEnvTab(model, 1).TxtName(), "e");
  EXPECT_EQ(op->SetPosTab(model, brPosition(), 0), 1);
  EXPECT_TRUE(model->FindAttr("M!PosTab"));
  EXPECT_EQ(op->GetLitNum(model, nullptr), 0);
  // Reading a position when there is no table does not fail: it hands back a record whose flag is
  // -1.
  EXPECT_EQ(op->GetLitTab(model, 1).PropFlag(), -1);
}

// The child reports through its exit code, since a failed EXPECT in a death test's child does not
// reach the parent. `ok` joins three findings: the start-up returned 0, slot 2 now reads
// "M@MtlTab", and a stored material went under that name and not under the old one.
TEST_F(PropOpTest, AStartupWithFlagBitZeroSwitchesEveryWorldToTheJournalledNames) {
  // The switch is process-wide and permanent: it runs in a child process of its own.
  EXPECT_EXIT(
      {
        brPropOp at(1);
        bool ok = at.Startup(world) == 0 && std::strcmp(brPropKey(2), "M@MtlTab") == 0;
        op->SetMtlTab(model, Mtl(0.1), 0);
        ok = ok && model->FindAttr("M@MtlTab") && !model->FindAttr("M!MtlTab");
        std::exit(ok ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
  // The child changed only its own copy of the key table, so the parent still sees the first set
  // of names and the other tests are not affected.
  EXPECT_STREQ(brPropKey(2), "M!MtlTab");
}

TEST_F(PropOpTest, TextureLocationInBothModes) {
  // In this mode the location is kept in the header of the texture table. An empty text is still a
  // text and stays; null takes it away, and as the table has no records the whole attribute goes
  // with it.
  op->SetTxtURL(model, "http://host/tex/");
  EXPECT_STREQ(op->GetTxtURL(model), "http://host/tex/");
  op->SetTxtURL(model, "");
  ASSERT_NE(op->GetTxtURL(model), nullptr) << "the header keeps an empty text";
  EXPECT_STREQ(op->GetTxtURL(model), "");
  op->SetTxtURL(model, nullptr);
  EXPECT_FALSE(model->FindAttr("M!TxtTab"));

  brPropOp attrMode(1);  // not started: the key table stays as it is
  attrMode.SetTxtURL(model, "dir/");
  EXPECT_STREQ(attrMode.GetTxtURL(model), "dir/");
  EXPECT_TRUE(model->FindAttr("M!TxtURL"));
  // With the flag set the location has an attribute of its own, and here the empty text removes
  // it. The getter then gives null, where the header mode above gave "".
  attrMode.SetTxtURL(model, "");
  EXPECT_FALSE(model->FindAttr("M!TxtURL"));
  EXPECT_EQ(attrMode.GetTxtURL(model), nullptr);
}

TEST_F(PropOpTest, IndicesVectorsAndSettingsOfElements) {
  brShell *s = Cube();
  brFace *f = s->TopFc();
  brHalf *h = f->TopLp()->LpHf();
  brGroup *g = Group();
  int flag = -1;

  // Index 0 is worth storing when its flag is set. Only 0 together with flag 0 means "nothing" and
  // removes the attribute.
  op->SetTxtIdx(f, 0, 1);
  EXPECT_EQ(op->GetTxtIdx(f, &flag), 0);
  EXPECT_EQ(flag, 1);
  op->SetTxtIdx(f, 0, 0);
  EXPECT_FALSE(f->FindAttr("F@TxtIdx"));
  // A negative index reads back with its flag at 1 although it was stored with 0, so a caller must
  // not expect to get the given flag back.
  op->SetEnvIdx(f, -2, 0);
  EXPECT_EQ(op->GetEnvIdx(f, &flag), -2);
  EXPECT_EQ(flag, 1);
  EXPECT_EQ(op->ClrEnvIdx(f, &flag), -2);
  op->SetMtlIdx(s, 4);
  EXPECT_EQ(op->GetMtlIdx(s), 4);
  EXPECT_EQ(op->ClrMtlIdx(s), 4);
  EXPECT_EQ(op->GetMtlIdx(s), 0);

  // An unset corner reads as a default that depends on the kind: (0, 0, 1) for a texture
  // coordinate and (0, 0, 0) for a colour.
  EXPECT_VEC_NEAR(op->GetTxtCrd(h), 0, 0, 1, 0);
  EXPECT_VEC_NEAR(op->GetPntCol(h), 0, 0, 0, 0);
  // The test for an empty colour is exact. 1e-300 is still a colour and is stored, while a true
  // zero vector removes the attribute.
  op->SetPntCol(h, brVector(0, 0, 1e-300));
  EXPECT_TRUE(h->FindAttr("H@PntCol"));
  op->SetPntCol(h, brVector(0, 0, 0));
  EXPECT_FALSE(h->FindAttr("H@PntCol"));
  brVector p;
  // The returned number says whether a position is set; the vector itself comes through the
  // pointer.
  EXPECT_EQ(op->GetLnkPos(g, &p), 0);
  op->SetLnkPos(g, brVector(1, 2, 3));
  EXPECT_EQ(op->ClrLnkPos(g, &p), 1);
  EXPECT_VEC_NEAR(p, 1, 2, 3, 0);

  // The texture transform keeps its vector in the fourth column.
  brMatrix unit;
  // Unlike the colour above, the transform is compared with a tolerance: a shift of 1e-7 beside a
  // unit matrix counts as nothing and is not stored, while 1e-3 is kept.
  brVector tiny(1e-7, 0, 0), small(1e-3, 0, 0), v;
  op->SetTxtTrs(f, unit, &tiny);
  EXPECT_FALSE(f->FindAttr("F@TxtTrs"));
  op->SetTxtTrs(f, unit, &small);
  brPtr<brAtData> trs = f->FindAttr("F@TxtTrs");
  ASSERT_TRUE(trs);
  EXPECT_EQ(static_cast<brMatrix const *>(trs->AtData())->M(0, 3), 1e-3);
  // Reading splits the stored matrix again: the shift goes to `v` and the returned matrix has lost
  // it, so it is the unit although the stored entry (0, 3) is 1e-3.
  EXPECT_TRUE(op->GetTxtTrs(f, &v).IsUnit());
  EXPECT_VEC_NEAR(v, 1e-3, 0, 0, 0);

  // The coordinate system keeps the matrix and its inverse.
  brMatrix m;
  m.Move(brVector(1, 2, 3));
  // The second argument chooses which matrix of the pair is meant. A move by (1, 2, 3) set with 1
  // reads back unchanged with 1, and as its inverse, a move by (-1, -2, -3), with 0.
  op->SetCrdSys(m, 1);
  EXPECT_TRUE(op->GetCrdSys(1).IsSame(m));
  brMatrix inv = m;
  inv.Inverse();
  EXPECT_TRUE(op->GetCrdSys(0).IsSame(inv));
  op->SetCrdSys(unit, 0);
  EXPECT_FALSE(model->FindAttr("M@CrdSys"));

  int type = 0, num = 0;
  double tol = 0;
  // A tolerance of 0 is a real value, so (-1, -1, 0) is stored and reads back. Only when the third
  // number is negative as well, as in the last call of this group, does the setting disappear.
  op->SetTsMode(s, -1, -1, 0.0);
  EXPECT_EQ(op->GetTsMode(s, &type, &num, &tol), 1);
  EXPECT_EQ(type, -1);
  EXPECT_EQ(tol, 0.0);
  op->SetTsMode(s, 2, 8, 0.125);
  EXPECT_EQ(op->GetTsMode(s, &type, &num, &tol), 1);
  EXPECT_EQ(num, 8);
  EXPECT_EQ(tol, 0.125);
  op->SetTsMode(s, -1, -1, -1.0);
  EXPECT_EQ(op->GetTsMode(s, &type, &num, &tol), 0);
  // The value is reduced to on or off: 5 goes in and 1 comes out.
  op->SetAxsDrw(g, 5);
  EXPECT_EQ(op->GetAxsDrw(g), 1);
  op->SetCamCur(model, 3);
  EXPECT_EQ(op->GetCamCur(model), 3);
  op->SetCrsAng(s, 0.5);
  EXPECT_EQ(op->ClrCrsAng(s), 0.5);
}

TEST_F(PropOpTest, TextsAndVisibility) {
  brShell *s = Cube();
  brGroup *g = Group();
  // The two texts treat "" differently: a user identifier is not stored at all, while a dimension
  // text is kept and reads back as "".
  op->SetUserID(s, "");
  EXPECT_FALSE(s->FindAttr("_@UserID"));
  op->SetDimStr(s, "");
  ASSERT_NE(op->GetDimStr(s), nullptr);
  EXPECT_STREQ(op->GetDimStr(s), "");
  // The identifier is set on the group but the mark, bit value 4, appears on the model, so it is
  // the model that is cleared and looked at.
  ClearWork(model);
  op->SetUserID(g, "grp");
  EXPECT_TRUE(Work(model) & 4u);
  brPtr<brAtData> first = g->FindAttr("_@UserID");
  // The model is cleared again so that the second, equal text can be shown to set no mark. The
  // attribute objects are compared rather than the texts, because a fresh attribute with the same
  // text would pass a text check.
  ClearWork(model);
  op->SetUserID(g, "grp");
  EXPECT_EQ(g->FindAttr("_@UserID"), first) << "the same text changes nothing";
  EXPECT_FALSE(Work(model) & 4u);
  op->SetUserID(g, nullptr);
  EXPECT_FALSE(g->FindAttr("_@UserID"));
  EXPECT_TRUE(Work(model) & 4u) << "a removed group identifier marks the model too";
  op->SetGrpURL(g, "");
  EXPECT_EQ(op->GetGrpURL(g), nullptr);

  // The host's own bit is what a change of visibility leaves on the shell, beside the attribute
  // that IsShlVisible() follows.
  op->SetMdfBit(0x4000);
  ClearWork(s);
  op->SetVisOff(s, 1);
  EXPECT_EQ(op->IsVisOff(s), 1);
  EXPECT_TRUE(Work(s) & 0x4000u);
  EXPECT_FALSE(model->IsShlVisible(s));
  // Clearing returns the value that was there, so the first call gives 1 and a repeated one gives
  // 0.
  EXPECT_EQ(op->ClrVisOff(s), 1);
  EXPECT_EQ(op->ClrVisOff(s), 0);
  EXPECT_TRUE(model->IsShlVisible(s));
}

TEST_F(PropOpTest, SettingPropertyAttributesMarksWhatMustBeRedone) {
  brShell *s = Cube(true);
  brFace *f = s->TopFc();
  // The mask is read from the world and not written as a number, because it includes the shell bit
  // reserved at start-up.
  unsigned active = static_cast<unsigned>(world->MdfWork());
  op->SetMdfBit(0x1000);
  // Each row gives the exact bits expected on the face and on its shell. A material index or
  // identifier gives 0x1000 | 2 = 0x1002; a texture index adds the world's active bits; a
  // projection sets the active bits alone.
  struct Row {
    char const *what;
    std::function<void()> set;
    unsigned face, shell;
  } const rows[] = {
      {"texture index", [&] { op->SetTxtIdx(f, 2, 0); }, 0x1000u | 2u | active, 0x1000u | 2u | active},
      {"material index", [&] { op->SetMtlIdx(f, 2); }, 0x1000u | 2u, 0x1000u | 2u},
      {"texture projection",
       [&] {
         // A unit matrix would remove the projection instead of storing one, so the projection
         // type is changed to get a matrix that is kept.
         brMatrix m;
         m.Prj_() = 1;
         op->SetTxtPrj(f, m);
       },
       active, active},
      {"user id", [&] { op->SetUserID(f, "f1"); }, 0x1000u | 2u, 0x1000u | 2u},
  };
  for (Row const &r : rows)
    EXPECT_EQ(MarksOf(f, s, r.set), std::make_pair(r.face, r.shell)) << r.what;
  // An index on a layer marks its groups and shells without bit 1.
  brGroup *g = Group();
  brLayer *l = Layer(g, s);
  // Cleared only after the layer has been put together, so that the equality checks below see the
  // marks of the index and nothing from the linking.
  ClearWork(g);
  ClearWork(s);
  op->SetMtlIdx(l, 1);
  EXPECT_EQ(Work(g), 0x1000u);
  EXPECT_EQ(Work(s), 0x1000u);
}

namespace {

// A square A(0,0) B(1,0) C(1,1) D(0,1) whose edge AB already carries the vertex V a quarter
// of the way from A, as a split by a new vertex leaves it; the back face runs the other way.
struct SplitEdge {
  brShell *s;
  brHalf *h, *prevH, *nextH;  // front face: A->V, V->B, B->C
  brHalf *m, *b, *nextB;      // back face: B->V, V->A, A->D
  SplitEdge(brModel *model) {
    // In the lists below, 0 is A, 1 is V, 2 is B, 3 is C and 4 is D. The second face names the
    // same points backwards, so each edge is shared by two halves that run in opposite directions.
    std::vector<brVector> p = {brVector(0, 0, 0), brVector(0.25, 0, 0), brVector(1, 0, 0),
                               brVector(1, 1, 0), brVector(0, 1, 0)};
    ModelFixtureOptions o;
    o.curves = true;
    s = ModelFixture::Build(model, p, {{{0, 1, 2, 3, 4}}, {{4, 3, 2, 1, 0}}}, o);
    // Walks the outer loop to the half that starts at the given point. The comparison is exact,
    // which works because the points are the very ones the shape was built from; the point must be
    // a corner of the loop, as nothing else ends the walk.
    auto from = [](brFace *f, brVector const &at) {
      brHalf *x = f->TopLp()->LpHf();
      while (x->HfVx()->VxPt()->PosPrm().Dist2(at) != 0.0) x = x->NextHf();
      return x;
    };
    brFace *front = s->TopFc(), *back = front->NextFc();
    // The order of the two faces in the shell's list is not taken for granted: on the front face V
    // is followed by B, and if that does not hold for the first face the two change places.
    if (from(front, p[1])->NextHf()->HfVx()->VxPt()->PosPrm().Dist2(p[2]) != 0.0) std::swap(front, back);
    h = from(front, p[1]);
    prevH = h->PrevHf();
    nextH = h->NextHf();
    // `m` runs from B to V as the mate of `h`, and `b` starts at V on the back face, so `m` comes
    // right before `b` there. The test asserts this before it uses them.
    m = h->MateHf();
    b = from(back, p[1]);
    nextB = b->NextHf();
  }
};

}  // namespace

TEST_F(PropOpTest, CornerValuesFollowASplitEdge) {
  // The hooks are called on the world's prototype of the attribute. It works for all elements and
  // finds the values through the halves it is given.
  brAtData *tex = world->FindAttr("H@TxtCrd");
  ASSERT_TRUE(tex);
  SplitEdge e(model);
  ASSERT_EQ(e.m, e.b->PrevHf());
  op->SetTxtCrd(e.prevH, brVector(0, 0, 1));
  op->SetTxtCrd(e.nextH, brVector(1, 0, 1));
  // Before the split the back half ran from B to A, so its corner value belonged to B. The split
  // leaves that value on `b`, which now starts at V, and the hook has to move it on to `m`.
  op->SetTxtCrd(e.b, brVector(1, 0, 1));  // the corner at B before the split
  op->SetTxtCrd(e.nextB, brVector(0, 0, 1));
  // V lies a quarter of the way from A to B, so `h` gets 0.75 * (0, 0, 1) + 0.25 * (1, 0, 1) =
  // (0.25, 0, 1). The back face interpolates between B's old value on `b` and A's on `nextB` and
  // reaches the same number, while `m` receives B's (1, 0, 1).
  tex->PostMVE(e.h, 0, 0);
  EXPECT_VEC_NEAR(op->GetTxtCrd(e.h), 0.25, 0, 1, 1e-12);
  EXPECT_VEC_NEAR(op->GetTxtCrd(e.b), 0.25, 0, 1, 1e-12);
  EXPECT_VEC_NEAR(op->GetTxtCrd(e.m), 1, 0, 1, 1e-12);

  // Corners without colour get none; opposite normals halfway cancel to zero.
  brAtData *col = world->FindAttr("H@PntCol");
  col->PostMVE(e.h, 0, 0);
  EXPECT_FALSE(e.h->FindAttr("H@PntCol"));
  EXPECT_FALSE(e.b->FindAttr("H@PntCol"));
  // A second sheet in the same model, so that the normals are worked out on halves that carry no
  // values from the first part.
  SplitEdge mid(model);
  brAtData *nrm = world->FindAttr("H@PntNrm");
  op->SetPntNrm(mid.prevH, brVector(0, 0, 1));
  op->SetPntNrm(mid.nextH, brVector(0, 0, -1));
  // V sits at a quarter: weights 0.75 and 0.25 leave half a normal, normalised.
  nrm->PostMVE(mid.h, 0, 0);
  EXPECT_VEC_NEAR(op->GetPntNrm(mid.h), 0, 0, 1, 1e-12);
  op->SetPntNrm(mid.prevH, brVector(0, 0, 1));
  // 0.75 * 1 and 0.25 * -3 cancel exactly. A zero vector has no direction to normalise, so the
  // corner must read as zero, and the normal that the previous call left on `mid.h` must not
  // survive.
  op->SetPntNrm(mid.nextH, brVector(0, 0, -3));
  nrm->PostMVE(mid.h, 0, 0);
  EXPECT_VEC_NEAR(op->GetPntNrm(mid.h), 0, 0, 0, 0);

  // Normals turn with their element, other corner values do not.
  brMatrix rot;
  // A quarter turn about the z axis, made by writing the four entries directly.
  rot.M_(0, 0) = 0;
  rot.M_(0, 1) = 1;
  rot.M_(1, 0) = -1;
  rot.M_(1, 1) = 0;
  brAtCrnVec n("H@PntNrm");
  brVector x(1, 0, 0);
  n.SetData(&x, 1);
  // Transform() hands back a new attribute for a normal, held here in a brPtr, and null for a kind
  // that does not turn. Only the length of the turned normal is checked, not its direction.
  brPtr<brAtData> t(n.Transform(rot));
  ASSERT_TRUE(t);
  EXPECT_NEAR(static_cast<brVector const *>(t->AtData())->Length(), 1.0, 1e-12);
  EXPECT_EQ(brAtCrnVec("H@TxtCrd").Transform(rot), nullptr);
}

TEST_F(PropOpTest, UserIdentifiersStayWithTheirElement) {
  brShell *s = Cube();
  brEdge *ed = s->TopEd();
  brHalf *h = ed->LfHf();
  op->SetUserID(ed, "edge");
  op->SetUserID(h, "half");
  op->SetUserID(h->MateHf(), "mate");
  op->SetUserID(h->HfVx(), "vertex");
  brAtData *uid = world->FindAttr("_@UserID");
  EXPECT_FALSE(uid->CopyOk());
  // Given one half, the hook takes the identifiers off four elements: the half, its mate, their
  // edge and the vertex where the half starts. That is why each of them was given one above.
  uid->PreKVE(h, 0, 0);
  for (brElem *e : std::vector<brElem *>{ed, h, h->MateHf(), h->HfVx()})
    EXPECT_EQ(op->GetUserID(e), nullptr);
  op->SetUserID(s, "shell");
  // The second argument is the shell that loses its identifier, so a copied shell does not share
  // the identifier of its source.
  uid->PostCPYSHL(nullptr, s);
  EXPECT_EQ(op->GetUserID(s), nullptr);
}

TEST_F(PropOpTest, IdentifierHashNamesTableRecords) {
  brMaterial named = Mtl(0.3);
  named.SetPropName("steel");
  op->SetMtlTab(model, named, 0);
  brAtIDHash hash("M%IDHash");
  // The number packs two things: the key table slot above bit 24 and the record's position below
  // it. (2 << 24) | 1 is 0x02000001, slot 2 for materials and position 1, where "steel" was
  // stored.
  EXPECT_STREQ(hash.UserID(model, (2 << 24) | 1), "steel");
  EXPECT_EQ(hash.UserID(model, (2 << 24) | 0), nullptr) << "position 0 is the header";
  EXPECT_EQ(hash.UserID(model, (2 << 24) | 2), nullptr);
  EXPECT_EQ(hash.UserID(model, (3 << 24) | 1), nullptr) << "no texture table";
}

TEST_F(PropOpTest, FacesSharingATextureMapping) {
  brShell *s = Cube(true);
  std::vector<brFace *> fs;
  for (brFace *f = s->TopFc(); f; f = f->NextFc()) fs.push_back(f);
  ASSERT_EQ(fs.size(), 6u);
  for (brFace *f : fs) op->SetTxtIdx(f, 1, 0);
  // Five faces keep index 1 and the sixth gets 2, so the search from the first face must return
  // five, with the starting face at the front.
  op->SetTxtIdx(fs[5], 2, 0);
  brPtrAry<brFace> same = op->SameTxtFcs(fs[0]);
  EXPECT_EQ(same.Size(), 5);
  EXPECT_EQ(same[0], fs[0]);
  for (brFace *f : fs) EXPECT_FALSE(Work(f) & 0x30u) << "search marks are cleared";
  op->SetTxtIdx(fs[0], 1, 1);
  EXPECT_EQ(op->SameTxtFcs(fs[0]).Size(), 1) << "a flagged index stands alone";
  // Index 0 means no texture, and the result is then empty: not even the starting face is
  // returned, whereas a flagged index still returns that one face.
  op->SetTxtIdx(fs[1], 0, 0);
  EXPECT_EQ(op->SameTxtFcs(fs[1]).Size(), 0);

  brGroup *g1 = Group(), *g2 = Group(), *g3 = Group();
  op->SetCamIdx(g1, 2);
  op->SetCamIdx(g3, 2);
  // The light index has the same number as the camera indices, so the search would return three
  // groups if it looked at the number without the kind.
  op->SetLitIdx(g2, 2);
  brArray<brGroup *> cams = op->FindCamGrp(model, 2);
  std::vector<brGroup *> want;  // in the order of the model's group list
  for (brGroup *g = model->TopGrp(); g; g = g->NextGrp())
    if (g == g1 || g == g3) want.push_back(g);
  ASSERT_EQ(cams.Size(), 2);
  EXPECT_EQ(cams[0], want[0]);
  EXPECT_EQ(cams[1], want[1]);
  EXPECT_EQ(op->FindLitGrp(model, 2).Size(), 1);
}

TEST_F(PropOpTest, UnifyingMergesEqualRecordsAndRenumbersIndices) {
  brShell *s = Cube();
  // Positions 1..7: 2, 5 and 7 equal, 3 another, the rest distinct; position 4 freed.
  double amb[7] = {0.1, 0.5, 0.9, 0.4, 0.5, 0.6, 0.5};
  for (double a : amb) op->SetMtlTab(model, Mtl(a), 0);
  op->ClrMtlTab(model, 4);
  brFace *f = s->TopFc();
  brEdge *e = s->TopEd();
  brVertex *v = s->TopVx();
  op->SetMtlIdx(s, 2);
  op->SetMtlIdx(f, 5);
  op->SetMtlIdx(e, 7);
  op->SetMtlIdx(v, 3);
  op->SetMtlIdx(f->NextFc(), 4);  // no live record there: left alone
  op->UnifyMtlTab(model);
  int next = 0;
  EXPECT_EQ(op->GetMtlNum(model, &next), 4);
  EXPECT_EQ(next, 5);
  // The records were made without a name and each reads its present position as one. The record
  // that moved from 6 to 4 must therefore read "4", not its former number.
  for (int i = 1; i <= 4; i++) {
    char name[4];
    std::snprintf(name, sizeof name, "%d", i);
    EXPECT_STREQ(op->GetMtlTab(model, i).MtlName(), name);
  }
  EXPECT_EQ(op->GetMtlIdx(s), 2);
  EXPECT_EQ(op->GetMtlIdx(f), 2);
  EXPECT_EQ(op->GetMtlIdx(e), 2);
  EXPECT_EQ(op->GetMtlIdx(v), 3);
  EXPECT_EQ(op->GetMtlIdx(f->NextFc()), 4);
  EXPECT_EQ(op->GetMtlTab(model, 2).AmbInt(), 0.5);
  EXPECT_EQ(op->GetMtlTab(model, 3).AmbInt(), 0.9);
}

TEST_F(PropOpTest, UnifyingTexturesKeepsLocationFlagsAndFacesOnly) {
  brShell *s = Cube();
  op->SetTxtURL(model, "tex/");
  op->SetTxtTab(model, brTexture("a", 0x101, 0, "wood.png", -1, 1.0), 0);
  op->SetTxtTab(model, brTexture("b", 0x101, 0, "wood.png", -1, 1.0), 0);  // differs by name only
  // The third texture differs from the first by the smallest step a double can take, which is
  // enough to keep it apart. Of three records two remain.
  op->SetTxtTab(model, brTexture("c", 0x101, 0, "wood.png", -1, std::nextafter(1.0, 2.0)), 0);
  brFace *f = s->TopFc();
  op->SetTxtIdx(f, 2, 1);
  // The index is put on an edge through the general table operation. Merging renumbers texture
  // indices on faces alone, so the face goes from 2 to 1 with its flag kept, while the edge still
  // reads 3.
  brPropTabOp<brTexture>("M!TxtTab", "F@TxtIdx", model).SetPropIdx(s->TopEd(), 3, 0);
  op->UnifyTxtTab(model);
  EXPECT_EQ(op->GetTxtNum(model, nullptr), 2);
  EXPECT_STREQ(op->GetTxtURL(model), "tex/");
  int flag = 0;
  EXPECT_EQ(op->GetTxtIdx(f, &flag), 1);
  EXPECT_EQ(flag, 1);
  EXPECT_EQ(brPropTabOp<brTexture>("M!TxtTab", "F@TxtIdx", model).GetPropIdx(s->TopEd(), nullptr), 3);

  // Link images that differ one byte past the first kilobyte stay apart.
  std::vector<char> img(4096, 'x'), other = img;
  other[3000] = 'y';
  op->SetLnkTab(model, brXmlLink("l", 1, "a", "s", img.data(), 2, 2, 4096), 0);
  op->SetLnkTab(model, brXmlLink("l", 1, "a", "s", other.data(), 2, 2, 4096), 0);
  op->UnifyLnkTab(model);
  EXPECT_EQ(op->GetLnkNum(model, nullptr), 2);

  // Nothing to merge and no table: nothing is left behind.
  op->UnifyEnvTab(model);
  EXPECT_FALSE(model->FindAttr("M!EnvTab"));
}

namespace {

// One kind's table operations, for running the same steps over every kind.
template <class T> struct TabKind {
  char const *what;
  int slot;  // of the property key table
  // Member pointers let one body drive each kind. `set` returns the position used, `clr` the
  // record it removed, and `num` the table's length, with the next free position through its
  // pointer.
  int (brPropOp::*set)(brModel *, T const &, int);
  T (brPropOp::*clr)(brModel *, int);
  T (brPropOp::*get)(brModel *, int);
  int (brPropOp::*num)(brModel *, int *);
};

// A default record with nothing but a name, so the steps can tell records of any kind apart by
// name.
template <class T> T Named(char const *name) {
  T r;
  r.SetPropName(name);
  return r;
}

// A refused position names the table operation's index check and changes nothing.
template <class F> void ExpectRefusedIndex(F &&call, char const *why) {
  try {
    call();
    ADD_FAILURE() << why << ": not refused";
  } catch (brErrInvNumber const &e) {
    // The error's source position is compared as well as its type, so a refusal raised by some
    // other check does not pass. If the index check moves, the expected position has to follow.
    EXPECT_STREQ(e.File(), "brPropTabOp") << why;
    EXPECT_EQ(e.Line(), 120) << why;
  }
}

// Needs a model without any property table and leaves it that way, which is what lets the caller
// run the kinds one after another on one model.
template <class T> void StoresAndClearsItsOwnTable(brPropOp *op, brModel *model, TabKind<T> const &k) {
  SCOPED_TRACE(k.what);
  char const *key = brPropKey(k.slot);
  auto set = [&](char const *n, int i) { return (op->*k.set)(model, Named<T>(n), i); };
  auto clr = [&](int i) { return (op->*k.clr)(model, i); };
  auto num = [&](int *next) { return (op->*k.num)(model, next); };
  int next = 0;
  EXPECT_EQ(num(&next), 0);
  EXPECT_EQ(next, 1);
  ExpectRefusedIndex([&] { clr(1); }, "no table");
  EXPECT_EQ(set("a", 0), 1);
  EXPECT_EQ(set("b", 0), 2);
  EXPECT_EQ(set("c", 0), 3);
  EXPECT_TRUE(model->FindAttr(key));
  for (int s = 1; s <= 8; s++) {
    // The kind's own slot is left out, and so is slot 6, which names the current-camera setting
    // and not a table of records.
    if (s == k.slot || s == 6) continue;
    EXPECT_FALSE(model->FindAttr(brPropKey(s))) << brPropKey(s);
  }

  EXPECT_STREQ(clr(2).PropName(), "b") << "the removed record comes back";
  // Reading a freed position gives a record that is not alive, whereas clearing it again, a few
  // steps below, is refused.
  EXPECT_FALSE((op->*k.get)(model, 2).IsAlive());
  // The count is the length of the table and includes the hole: only "a" and "c" are alive, yet it
  // is still 3.
  EXPECT_EQ(num(&next), 3);
  EXPECT_EQ(next, 2) << "the freed position is taken next";
  ExpectRefusedIndex([&] { clr(2); }, "a freed record");
  ExpectRefusedIndex([&] { clr(0); }, "the header");
  ExpectRefusedIndex([&] { clr(4); }, "past the end");
  // The three refused calls must have left the count and the next free position as they were.
  EXPECT_EQ(num(&next), 3);
  EXPECT_EQ(next, 2);
  EXPECT_EQ(set("d", 0), 2);
  EXPECT_EQ(set("e", 2), 2) << "a live position is replaced";
  EXPECT_STREQ((op->*k.get)(model, 2).PropName(), "e");

  // Removing from the end shortens the table; the last record takes the table with it.
  EXPECT_STREQ(clr(3).PropName(), "c");
  EXPECT_EQ(num(&next), 2);
  EXPECT_EQ(next, 3);
  EXPECT_STREQ(clr(2).PropName(), "e");
  EXPECT_STREQ(clr(1).PropName(), "a");
  EXPECT_FALSE(model->FindAttr(key));
  EXPECT_EQ(num(&next), 0);
  EXPECT_EQ(next, 1);
}

}  // namespace

TEST_F(PropOpTest, EveryKindStoresAndClearsItsOwnTable) {
  StoresAndClearsItsOwnTable<brTexture>(
      op, model, {"texture", 3, &brPropOp::SetTxtTab, &brPropOp::ClrTxtTab, &brPropOp::GetTxtTab, &brPropOp::GetTxtNum});
  // Same record type as the run before, with another slot and other calls, so a mix-up between the
  // two texture tables would show here.
  StoresAndClearsItsOwnTable<brTexture>(
      op, model,
      {"environment texture", 4, &brPropOp::SetEnvTab, &brPropOp::ClrEnvTab, &brPropOp::GetEnvTab, &brPropOp::GetEnvNum});
  StoresAndClearsItsOwnTable<brCamera>(
      op, model, {"camera", 5, &brPropOp::SetCamTab, &brPropOp::ClrCamTab, &brPropOp::GetCamTab, &brPropOp::GetCamNum});
  StoresAndClearsItsOwnTable<brLight>(
      op, model, {"light", 7, &brPropOp::SetLitTab, &brPropOp::ClrLitTab, &brPropOp::GetLitTab, &brPropOp::GetLitNum});
  StoresAndClearsItsOwnTable<brPosition>(
      op, model, {"position", 8, &brPropOp::SetPosTab, &brPropOp::ClrPosTab, &brPropOp::GetPosTab, &brPropOp::GetPosNum});
  StoresAndClearsItsOwnTable<brMaterial>(
      op, model, {"material", 2, &brPropOp::SetMtlTab, &brPropOp::ClrMtlTab, &brPropOp::GetMtlTab, &brPropOp::GetMtlNum});
  StoresAndClearsItsOwnTable<brXmlLink>(
      op, model, {"link", 1, &brPropOp::SetLnkTab, &brPropOp::ClrLnkTab, &brPropOp::GetLnkTab, &brPropOp::GetLnkNum});

  // Clearing a table leaves the index attributes that name its records alone.
  brGroup *g = Group();
  op->SetCamTab(model, Named<brCamera>("view"), 0);
  op->SetLitTab(model, Named<brLight>("sun"), 0);
  op->SetCamIdx(g, 1);
  op->SetLitIdx(g, 1);
  op->ClrCamTab(model, 1);
  op->ClrLitTab(model, 1);
  EXPECT_EQ(op->GetCamIdx(g), 1);
  EXPECT_EQ(op->GetLitIdx(g), 1);
  // The search goes by the index attribute on the group and does not ask for a light table, so it
  // still finds the group after the table has gone.
  EXPECT_EQ(op->FindLitGrp(model, 1).Size(), 1);
}

TEST_F(PropOpTest, ModifyBitsAreTheHostsToChoose) {
  brPropOp fresh;
  EXPECT_EQ(fresh.GetMdfBit(), 0);
  EXPECT_EQ(fresh.GetMdfShl(), 0) << "no bit before a start-up";
  fresh.SetMdfBit(0x4000);
  fresh.SetMdfShl(0x2000);
  EXPECT_EQ(fresh.GetMdfBit(), 0x4000);
  EXPECT_EQ(fresh.GetMdfShl(), 0x2000);
  // `assigned` starts with flag 1 so that the flags check below proves the assignment brought the
  // flags over too; a default object would read 0 anyway.
  brPropOp copy(fresh), assigned(1);
  assigned = fresh;
  for (brPropOp const *c : {&copy, &assigned}) {
    EXPECT_EQ(c->Flags(), 0);
    EXPECT_EQ(c->GetMdfBit(), 0x4000);
    EXPECT_EQ(c->GetMdfShl(), 0x2000);
  }

  // Closing a step handles the shells marked with the library's shell bit and takes the bit
  // off; another bit, or none, leaves the marks where they are.
  brShell *s = Cube();
  brAtData *crd = world->FindAttr("H@TxtCrd");
  ASSERT_TRUE(crd);
  unsigned const reserved = static_cast<unsigned>(op->GetMdfShl());
  // The rows only mean something if the reserved bit exists and differs from the other one, so
  // both are asserted before use.
  ASSERT_NE(reserved, 0u);
  unsigned const other = 0x4000u;
  ASSERT_EQ(reserved & other, 0u);
  // In the last row the shell carries both bits and the library is set to 0x4000: closing removes
  // that one and leaves the reserved bit standing.
  struct Row {
    int shl;
    unsigned before, after;
  } const rows[] = {
      {static_cast<int>(reserved), reserved, 0u},
      {0, reserved, reserved},
      {static_cast<int>(other), reserved | other, reserved},
  };
  for (Row const &r : rows) {
    op->SetMdfShl(r.shl);
    EXPECT_EQ(op->GetMdfShl(), r.shl);
    ClearWork(s);
    static_cast<brMemory *>(s)->SetWork(r.before);
    crd->OnCloseHst();
    EXPECT_EQ(Work(s), r.after) << "shell bit " << r.shl;
  }
  // Puts back the bit reserved at start-up, so the library ends the test as the fixture made it.
  op->SetMdfShl(static_cast<int>(reserved));
}

namespace {

using Vals = std::vector<double>;

// The sixteen entries row by row. The lists are compared exactly, which works because the test
// values, such as 0.5 and 0.125, are held by a double without rounding. The projection type is not
// among the entries, so its row adds it in front.
Vals Flat(brMatrix const &m) {
  Vals r;
  for (int i = 0; i < 4; i++)
    for (int j = 0; j < 4; j++) r.push_back(m.M(i, j));
  return r;
}
Vals Cat(Vals a, Vals const &b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}
Vals Of(brVector const &v) { return {v.X(), v.Y(), v.Z()}; }

}  // namespace

// Each setting: set, read, clear (the old value back, the attribute gone, the marks its class
// leaves), read again, and the empty value that removes it where there is one.
TEST_F(PropOpTest, EverySettingIsSetReadAndClearedWithItsMarks) {
  brShell *s = Cube();
  brFace *f = s->TopFc();
  brHalf *h = f->TopLp()->LpHf();
  // The face across the edge of `h`. A corner value marks it too, but only with bit value 2, as
  // `halfMarks` states.
  brFace *mateFc = h->MateHf()->HfLp()->LpFc();
  brEdge *ed = s->TopEd();
  brGroup *g = Group();
  // The layer gets a group of its own, apart from `g`, which carries the camera, light and axis
  // settings.
  brGroup *lg = Group();
  brLayer *l = Layer(lg, s);
  unsigned const bit = 0x1000u, active = static_cast<unsigned>(world->MdfWork());
  op->SetMdfBit(static_cast<int>(bit));

  brMatrix unit, scale, prj, crd;
  scale.M_(0, 0) = 2;
  brVector const shift(0.5, 0.25, 0);
  prj.Prj_() = 1;
  prj.M_(0, 1) = 0.5;
  crd.Move(brVector(1, 2, 3));
  // Out values start at 9 so that "nothing written" shows.
  auto ts = [](auto get) {
    int type = 9, num = 9;
    double tol = 9;
    int r = get(&type, &num, &tol);
    return Vals{double(r), double(type), double(num), tol};
  };
  // The member-pointer calls go through a local: g++ 12 loses the fixture's `this` when such a
  // lambda is called from the row lambdas below (UBSan sees a null fixture).
  brPropOp *const opNow = op;
  auto dimPos = [&](int (brPropOp::*get)(brShell *, brVector *)) {
    brVector p(9, 9, 9);
    int r = (opNow->*get)(s, &p);
    return Cat({double(r)}, Of(p));
  };
  auto txtIdx = [&](int (brPropOp::*get)(brFace *, int *)) {
    int flag = 9;
    int r = (opNow->*get)(f, &flag);
    return Vals{double(r), double(flag)};
  };
  auto trs = [&](brMatrix (brPropOp::*get)(brFace *, brVector *)) {
    brVector v(9, 9, 9);
    brMatrix m = (opNow->*get)(f, &v);
    return Cat(Flat(m), Of(v));
  };
  using Marks = std::vector<std::pair<brElem *, unsigned>>;
  Marks const halfMarks = {{f, active}, {s, active}, {mateFc, 2u}};
  struct Row {
    char const *what;
    brElem *on;
    char const *name;
    std::function<void()> set, unset;  // unset: the empty value, where one removes
    std::function<Vals()> get, clr;
    Vals value, none;
    // Checked for exact equality, so an entry with 0 states that the clear marks nothing, while an
    // empty list leaves the marks unchecked.
    Marks marks;  // the work bits a clear leaves
  } const rows[] = {
      {"link index", f, "_@LnkIdx", [&] { op->SetLnkIdx(f, 3); }, [&] { op->SetLnkIdx(f, 0); },
       [&] { return Vals{double(op->GetLnkIdx(f))}; }, [&] { return Vals{double(op->ClrLnkIdx(f))}; }, {3}, {0},
       {{f, bit | 2u}, {s, bit | 2u}}},
      {"camera index", g, "G@CamIdx", [&] { op->SetCamIdx(g, 2); }, [&] { op->SetCamIdx(g, 0); },
       [&] { return Vals{double(op->GetCamIdx(g))}; }, [&] { return Vals{double(op->ClrCamIdx(g))}; }, {2}, {0},
       {{g, bit}}},
      {"light index", g, "G@LitIdx", [&] { op->SetLitIdx(g, 6); }, [&] { op->SetLitIdx(g, 0); },
       [&] { return Vals{double(op->GetLitIdx(g))}; }, [&] { return Vals{double(op->ClrLitIdx(g))}; }, {6}, {0},
       {{g, bit}}},
      {"texture index with its flag", f, "F@TxtIdx", [&] { op->SetTxtIdx(f, 5, 1); }, [&] { op->SetTxtIdx(f, 0, 0); },
       [&] { return txtIdx(&brPropOp::GetTxtIdx); }, [&] { return txtIdx(&brPropOp::ClrTxtIdx); }, {5, 1}, {0, 0},
       {{f, bit | 2u | active}, {s, bit | 2u | active}}},
      {"texture coordinate", h, "H@TxtCrd", [&] { op->SetTxtCrd(h, brVector(0.25, 0.5, 0)); }, nullptr,
       [&] { return Of(op->GetTxtCrd(h)); }, [&] { return Of(op->ClrTxtCrd(h)); }, {0.25, 0.5, 0}, {0, 0, 1},
       halfMarks},
      {"corner colour", h, "H@PntCol", [&] { op->SetPntCol(h, brVector(0.5, 0.25, 1)); },
       [&] { op->SetPntCol(h, brVector()); }, [&] { return Of(op->GetPntCol(h)); },
       [&] { return Of(op->ClrPntCol(h)); }, {0.5, 0.25, 1}, {0, 0, 0}, halfMarks},
      {"corner normal", h, "H@PntNrm", [&] { op->SetPntNrm(h, brVector(0, 1, 0)); },
       [&] { op->SetPntNrm(h, brVector()); }, [&] { return Of(op->GetPntNrm(h)); },
       [&] { return Of(op->ClrPntNrm(h)); }, {0, 1, 0}, {0, 0, 0}, halfMarks},
      {"texture transform", f, "F@TxtTrs", [&] { op->SetTxtTrs(f, scale, &shift); },
       [&] { op->SetTxtTrs(f, unit, nullptr); }, [&] { return trs(&brPropOp::GetTxtTrs); },
       [&] { return trs(&brPropOp::ClrTxtTrs); }, Cat(Flat(scale), Of(shift)), Cat(Flat(unit), {0, 0, 0}),
       {{f, active}, {s, active}}},
      {"texture projection", f, "F@TxtPrj", [&] { op->SetTxtPrj(f, prj); }, [&] { op->SetTxtPrj(f, unit); },
       [&] { return Cat({double(op->GetTxtPrj(f).PrjType())}, Flat(op->GetTxtPrj(f))); },
       [&] {
         // The result is kept in a local because the clear may run only once: a second call would
         // find the projection gone. The getter in the same row can be called twice without harm.
         brMatrix m = op->ClrTxtPrj(f);
         return Cat({double(m.PrjType())}, Flat(m));
       },
       Cat({1}, Flat(prj)), Cat({0}, Flat(unit)), {{f, active}, {s, active}}},
      {"coordinate system", model, "M@CrdSys", [&] { op->SetCrdSys(crd, 0); }, [&] { op->SetCrdSys(unit, 0); },
       [&] { return Flat(op->GetCrdSys(0)); }, [&] { return Flat(op->ClrCrdSys(0)); }, Flat(crd), Flat(unit), {}},
      {"crease angle", s, "S@CrsAng", [&] { op->SetCrsAng(s, 0.75); }, [&] { op->SetCrsAng(s, 0.0); },
       [&] { return Vals{op->GetCrsAng(s)}; }, [&] { return Vals{op->ClrCrsAng(s)}; }, {0.75}, {0},
       {{s, active}, {f, active}}},
      {"shell tessellation", s, "S@TsMode", [&] { op->SetTsMode(s, 2, 8, 0.125); },
       [&] { op->SetTsMode(s, -1, -1, -1.0); },
       [&] { return ts([&](int *a, int *b, double *c) { return op->GetTsMode(s, a, b, c); }); },
       [&] { return ts([&](int *a, int *b, double *c) { return op->ClrTsMode(s, a, b, c); }); }, {1, 2, 8, 0.125},
       {0, 9, 9, 9}, {{s, active}, {f, active}, {ed, active}}},
      {"shell coordinate mode", s, "S@ShlCrd", [&] { op->SetShlCrd(s, 2); }, [&] { op->SetShlCrd(s, 0); },
       [&] { return Vals{double(op->GetShlCrd(s))}; }, [&] { return Vals{double(op->ClrShlCrd(s))}; }, {2}, {0},
       {{s, 0u}}},
      {"dimension position", s, "S@DimPos", [&] { op->SetDimPos(s, brVector(1, 2, 3)); }, nullptr,
       [&] { return dimPos(&brPropOp::GetDimPos); }, [&] { return dimPos(&brPropOp::ClrDimPos); }, {1, 1, 2, 3},
       {0, 9, 9, 9}, {{s, bit}}},
      {"axis drawing", g, "G@AxsDrw", [&] { op->SetAxsDrw(g, 5); }, [&] { op->SetAxsDrw(g, 0); },
       [&] { return Vals{double(op->GetAxsDrw(g))}; }, [&] { return Vals{double(op->ClrAxsDrw(g))}; }, {1}, {0},
       {{g, 0u}}},
      {"current camera", model, brPropKey(6), [&] { op->SetCamCur(model, 4); }, [&] { op->SetCamCur(model, 0); },
       [&] { return Vals{double(op->GetCamCur(model))}; }, [&] { return Vals{double(op->ClrCamCur(model))}; }, {4},
       {0}, {}},
      // Stored whatever the values: (-1, -1, -1) removes a shell's setting but not the file's.
      {"file tessellation", model, "M!TsFile", [&] { op->SetTsFile(model, -1, -1, -1.0); }, nullptr,
       [&] { return ts([&](int *a, int *b, double *c) { return op->GetTsFile(model, a, b, c); }); },
       [&] { return ts([&](int *a, int *b, double *c) { return op->ClrTsFile(model, a, b, c); }); },
       {1, -1, -1, -1}, {0, 9, 9, 9}, {}},
      {"layer visibility", l, brPropKey(9), [&] { op->SetLyrVisOff(l, 3); }, [&] { op->SetLyrVisOff(l, 0); },
       [&] { return Vals{double(op->GetLyrVisOff(l))}; }, [&] { return Vals{double(op->ClrLyrVisOff(l))}; }, {3},
       {0}, {{lg, bit}, {s, bit}}},
  };
  for (Row const &r : rows) {
    SCOPED_TRACE(r.what);
    EXPECT_EQ(r.get(), r.none);
    // Clearing what is not set must give the same values as reading it, defaults and unwritten out
    // values included.
    EXPECT_EQ(r.clr(), r.none) << "clearing nothing";
    r.set();
    EXPECT_TRUE(r.on->FindAttr(r.name));
    EXPECT_EQ(r.get(), r.value);
    // Cleared between the set and the clear, since setting leaves marks of its own and only those
    // of the clear are listed in the row.
    for (auto const &m : r.marks) ClearWork(m.first);
    EXPECT_EQ(r.clr(), r.value);
    EXPECT_FALSE(r.on->FindAttr(r.name));
    for (auto const &m : r.marks) EXPECT_EQ(Work(m.first), m.second) << "marks of the clear";
    EXPECT_EQ(r.get(), r.none);
    if (r.unset) {
      // The clear above has already removed the value, so it is set again to show that the empty
      // value removes it as well. Each row thus ends without its setting and does not disturb the
      // next.
      r.set();
      r.unset();
      EXPECT_FALSE(r.on->FindAttr(r.name)) << "the empty value removes";
    }
  }
}

TEST_F(PropOpTest, LayerVisibilityMarksItsMembersOnlyWhenTheValueChanges) {
  brShell *s = Cube();
  brGroup *g = Group();
  brLayer *l = Layer(g, s);
  op->SetMdfBit(0x14000);  // only the low 16 bits reach the flag words
  // The steps run in order on one layer, each starting from the value the last one left: none, 2,
  // 2, 7, none, none. Marks are expected only where that value changes.
  struct Step {
    char const *what;
    std::function<void()> run;
    unsigned marks;
  } const steps[] = {
      {"first value", [&] { op->SetLyrVisOff(l, 2); }, 0x4000u},
      {"the same value again", [&] { op->SetLyrVisOff(l, 2); }, 0u},
      {"another value", [&] { op->SetLyrVisOff(l, 7); }, 0x4000u},
      {"cleared", [&] { EXPECT_EQ(op->ClrLyrVisOff(l), 7); }, 0x4000u},
      {"cleared again", [&] { EXPECT_EQ(op->ClrLyrVisOff(l), 0); }, 0u},
      {"zero with nothing set", [&] { op->SetLyrVisOff(l, 0); }, 0u},
  };
  // The group and the shell of the layer must be marked alike, so one number serves for both.
  for (Step const &st : steps)
    EXPECT_EQ(MarksOf(g, s, st.run), std::make_pair(st.marks, st.marks)) << st.what;
  brPtr<brAtData> mark;
  op->SetLyrVisOff(l, 1);
  mark = l->FindAttr(brPropKey(9));
  ASSERT_TRUE(mark);
  EXPECT_FALSE(dynamic_cast<brAtPropIdx *>(mark.operator->()));
  // The plain mark is taken off first, so that the other library starts with no value and makes a
  // mark of its own class.
  op->ClrLyrVisOff(l);

  // A library keeping the journalled names marks nothing and keeps the value in an index mark.
  brPropOp journalled(1);
  journalled.SetMdfBit(0x4000);
  // The same change from nothing to 2 gave 0x4000 on both members above. Here neither the set nor
  // the clear marks them, though the value itself still comes back.
  EXPECT_EQ(MarksOf(g, s, [&] { journalled.SetLyrVisOff(l, 2); }), std::make_pair(0u, 0u));
  mark = l->FindAttr(brPropKey(9));
  ASSERT_TRUE(mark);
  EXPECT_TRUE(dynamic_cast<brAtPropIdx *>(mark.operator->()));
  EXPECT_EQ(journalled.GetLyrVisOff(l), 2);
  EXPECT_EQ(MarksOf(g, s, [&] { EXPECT_EQ(journalled.ClrLyrVisOff(l), 2); }), std::make_pair(0u, 0u));
}
