// Rounding factors: clamping, defaults, marks on paired sets kept by element id, and the
// element checks that guard the factor operations.
#include "op_fixture.h"

namespace {

// Builds unit-square surface sets and checks how the factor calls treat their shells, edges,
// vertices and half-edges. Elements are reached by walking from a set to its shell and on to the
// first edge's curve or the first vertex's point. One test writes values and reads them back, one
// passes elements that must be refused, and one writes the pairing attributes by hand and follows
// the id links the setters leave in them.
class RndTest : public OpTest {
protected:
  brSfSet *Quad(int type) {
    std::vector<brVector> pts = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    return ss->GenSfSetIdx(Mesh(pts, {0, 1, 2, 3, -1}), 0.0, type, brNoPoints, nullptr)[0];
  }
  static brCurve *AnyCurve(brSfSet *set) { return set->SsShl()->TopEd()->EdCv(); }
  static brPoint *AnyPoint(brSfSet *set) { return set->SsShl()->TopVx()->VxPt(); }
};

TEST_F(RndTest, FactorsAreClampedAndDefaulted) {
  brSfSet *set = Quad(0);
  brCurve *c = AnyCurve(set);
  brPoint *p = AnyPoint(set);
  // Both start at -1, which no check below expects, so a 0 shows that the call wrote the flag.
  int has = -1, single = -1;
  EXPECT_EQ(ss->GetEdRndFact(c, &has), 1.0);
  EXPECT_EQ(has, 0);
  EXPECT_EQ(ss->GetVxRndFact(p, &has), 1.0);
  EXPECT_EQ(ss->GetShlRndFact(set, &has, &single), 0.0);
  EXPECT_EQ(single, 0);
  brVector hf = ss->GetHfRndFact(c, 1, &has);
  EXPECT_TRUE(hf.IsSame(brVector(0, 1, 0), 0.0));
  // The shell factor is held to -1..1: 3.0 reads back as 1.0 and -7 as -1.0.
  ss->SetShlRndFact(set, 3.0, 1);
  EXPECT_EQ(ss->GetShlRndFact(set, &has, &single), 1.0);
  EXPECT_EQ(single, 1);
  ss->SetShlRndFact(set, -7, 0);
  EXPECT_EQ(ss->GetShlRndFact(set, &has, &single), -1.0);
  EXPECT_EQ(single, 0);
  // The edge factor has a floor of 0 but is not cut at 1: -0.5 becomes 0.0 and 2.5 stays.
  ss->SetEdRndFact(c, -0.5);
  EXPECT_EQ(ss->GetEdRndFact(c, &has), 0.0);
  ss->SetEdRndFact(c, 2.5);
  EXPECT_EQ(ss->GetEdRndFact(c, &has), 2.5);
  // Clearing returns the factor that was set; the next read falls back to the default.
  EXPECT_EQ(ss->ClrEdRndFact(c, &has), 2.5);
  EXPECT_EQ(ss->GetEdRndFact(c, &has), 1.0);
  brVector v(0.5, 0.25, 0);
  ss->SetHfRndFact(c, 2, &v);
  EXPECT_TRUE(ss->GetHfRndFact(c, 2, &has).IsSame(v, 0.0));
  EXPECT_TRUE(ss->GetHfRndFact(c, 1, &has).IsSame(brVector(0, 1, 0), 0.0));
}

TEST_F(RndTest, ChecksRefuseOtherSetsAndTemporaryElements) {
  brCurve temp;
  EXPECT_THROW(ss->GetEdRndFact(&temp, nullptr), brErrTempElem);
  std::vector<brVector> pts = {{0, 0, 0}, {1, 0, 0}};
  brArray<brCvSeq *> seq = cs->GenCvSeqIdx(Lines(pts, {0, 1, -1}), 0.0, 0, nullptr, nullptr);
  brCurve *wire = seq[0]->CsShl()->TopEd()->EdCv();
  // The wire's curve belongs to a curve set, so the surface-set operations refuse it.
  EXPECT_THROW(ss->SetEdRndFact(wire, 1.0), brErrInvCurve);
  brSfSet *greg = Quad(2);
  brSurface *sf = greg->SsShl()->TopFc()->FcSf() ? greg->SsShl()->TopFc()->FcSf()
                                                   : greg->SsShl()->TopFc()->NextFc()->FcSf();
  // The second argument is the set type asked for: a set of type 2 fails a demand for 1.
  EXPECT_THROW(brRndOp0::CheckSurfaceSet(sf, 1), brErrInvSurface);
  EXPECT_EQ(brRndOp0::CheckSurfaceSet(sf, 2), 2);
  EXPECT_THROW(ss->GetShlRndList(greg), brErrInvSfType);

  // An element with an id of its own that no vertex or edge holds is in no set.
  struct Stray : brPoint {
    Stray() : brPoint(new brPtData(brVector(0, 0, 0), 0), 0.0) { SetID(900001); }
  } strayPoint;
  struct StrayCurve : brCurve {
    StrayCurve() : brCurve(new brCvLine(brVector(0, 0, 0), brVector(1, 0, 0), 0), 0.0) { SetID(900002); }
  } strayCurve;
  EXPECT_THROW(brRndOp0::CheckPointSet(&strayPoint, 2, -1), brErrIndElem);
  EXPECT_THROW(brRndOp0::CheckCurveSet(&strayCurve, 2, -1), brErrIndElem);
  // A datum in a parameter plane is refused before anything else: even without an id.
  brCurve flat(new brCvLine(brVector(0, 0, 0), brVector(1, 0, 0), 1), 0.0);
  EXPECT_THROW(brRndOp0::CheckCurveSet(&flat, 2, -1), brErrInvSpType);
  brPoint flatPoint(new brPtData(brVector(0, 0, 0), 1), 0.0);
  EXPECT_THROW(brRndOp0::CheckPointSet(&flatPoint, 2, -1), brErrInvSpType);
  EXPECT_THROW(ss->GetVxRndFact(&flatPoint, nullptr), brErrInvSpType);
  EXPECT_EQ(brRndOp0::CheckPointSet(AnyPoint(greg), 2, -1), 2);
}

TEST_F(RndTest, PairedSetsListChangedVerticesByElementId) {
  brSfSet *poly = Quad(0), *ctrl = Quad(1);
  brShell *S = poly->SsShl(), *T = ctrl->SsShl();
  // The pairing as the control-mesh conversion writes it: partner ids, empty change lists.
  auto pair = [](brElem *e, int partner, int link) {
    brPtr<brAtData> a(new brAtInt(e->ElType() == EL_SHELL ? "S!RndLst" : "V!RndLst"));
    // First the partner's id, then the link: on a shell the id of the first listed vertex, on a
    // vertex 0 while unlisted and -1 at the end of the list.
    int v[2] = {partner, link};
    a->SetData(v, 2);
    e->SetAttr(a, 0);
  };
  pair(S, T->ElID(), -1);
  pair(T, S->ElID(), -1);
  // Both quads come from the same points, so walking the two chains in step pairs the vertices by
  // position.
  for (brVertex *v = S->TopVx(), *u = T->TopVx(); v && u; v = v->NextVx(), u = u->NextVx()) {
    pair(v, u->ElID(), 0);
    pair(u, v->ElID(), 0);
  }
  EXPECT_EQ(ss->GetShlRndList(ctrl), poly);
  EXPECT_EQ(ss->GetShlRndList(poly), ctrl);
  brPoint *p = S->TopVx()->VxPt();
  EXPECT_EQ(ss->GetVxRndList(p), T->TopVx()->VxPt());
  ss->SetVxRndFact(p, 0.5);
  // Changing the same vertex again must not list it twice; its link has to stay -1.
  ss->SetVxRndFact(p, 0.25);
  auto link = [](brElem *e, char const *key) {
    return static_cast<int const *>(e->FindAttr(key)->AtData())[1];
  };
  EXPECT_EQ(link(S, "S!RndLst"), S->TopVx()->ElID());
  EXPECT_EQ(link(T, "S!RndLst"), T->TopVx()->ElID());
  EXPECT_EQ(link(S->TopVx(), "V!RndLst"), -1) << "listed once, as the last entry";
  // A control-mesh vertex is never listed.
  ss->SetVxRndFact(T->TopVx()->NextVx()->VxPt(), 0.5);
  EXPECT_EQ(link(T->TopVx()->NextVx(), "V!RndLst"), 0);
}

}  // namespace
