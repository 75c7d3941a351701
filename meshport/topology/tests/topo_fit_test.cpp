// Curves and points kept on their vertices by the operators: the ends of a given curve moved onto
// the vertex positions, a joined vertex taking its curves along, registered points at the model's
// tolerance; attribute changes through the geometry of a shell; the model operations that take
// the history down and up again around their change.
#include <cmath>

#include "brAdptTess.h"
#include "brAtValue.h"
#include "topo_fixture.h"

namespace {

brVector Off(brVector const &p, double d) { return p + brVector(d, 0, 0); }

// A cubic from a to b bulging sideways, with the given tolerance.
brCurve Cubic(brVector const &a, brVector const &b, double tol) {
  brVector side(0, 0, 0.3);
  brVector q[4] = {a, a + (b - a) * 0.3 + side, a + (b - a) * 0.7 + side, b};
  brCurve c;
  c.SetBez3(q, tol);
  return c;
}

double Gap(brVector const &a, brVector const &b) { return (a - b).Length(); }

using FitTest = TopoTest;

// A curve looser than the distance tolerance whose ends lie 5e-4 off its vertices is taken,
// and the edge gets a copy that starts and ends exactly at the vertices; one 2e-3 off is refused
// before anything changes. Each edge maker in turn, on a face with two holes.
TEST_F(FitTest, EdgeMakersMoveTheEndsOfALooseCurveOntoTheVertices) {
  std::vector<brVertex *> v;
  brFace *f = nullptr;
  brPoint tip = P(2, 0.25, 0);
  auto corner = [&](int i) { return HfFromTo(f->OutLp(), v[i], nullptr); };
  auto hole = [&] { return f->OutLp() == f->TopLp() ? f->TopLp()->NextLp() : f->TopLp(); };
  auto pos = [](brHalf *h) { return h->HfVx()->VxPt()->PosPrm(); };
  struct Case {
    char const *name;
    // The positions the new edge runs between, and the edge made with curve c.
    std::function<std::pair<brVector, brVector>()> ends;
    std::function<brEdge *(brCurve const *c)> make;
  };
  std::vector<Case> cases = {
      {"MEV", [&] { return std::make_pair(pos(corner(0)), tip.PosPrm()); },
       [&](brCurve const *c) {
         brHalf *h = corner(0);
         eu->MEV(h, &tip, c);
         return h->PrevHf()->HfEd();
       }},
      {"MEF", [&] { return std::make_pair(pos(corner(0)), pos(corner(2))); },
       [&](brCurve const *c) {
         brHalf *h2 = corner(2);
         eu->MEF(corner(0), h2, c);
         return h2->PrevHf()->HfEd();
       }},
      {"MEKR", [&] { return std::make_pair(pos(corner(0)), pos(hole()->LpHf())); },
       [&](brCurve const *c) {
         brHalf *h2 = hole()->LpHf();
         eu->MEKR(corner(0), h2, c);
         return h2->PrevHf()->HfEd();
       }},
  };
  for (Case &k : cases) {
    SCOPED_TRACE(k.name);
    TearDown();
    SetUp();
    f = HoledFace(v);
    auto [pa, pb] = k.ends();
    std::string before = State(m);
    brCurve far = Cubic(Off(pa, 2e-3), pb, 1e-3);
    EXPECT_THROW(k.make(&far), brErrInvEuler);
    EXPECT_EQ(State(m), before);
    brCurve loose = Cubic(Off(pa, 5e-4), Off(pb, -5e-4), 1e-3);
    brEdge *e = k.make(&loose);
    ASSERT_FALSE(e->EdCv()->TstAuto());
    EXPECT_EQ(Gap(e->EdCv()->StrPnt(), pa), 0.0);
    EXPECT_EQ(Gap(e->EdCv()->EndPnt(), pb), 0.0);
    EXPECT_EQ(Invariants(), "");
  }
}

// A vertex point looser than the curve: the ends are compared with the larger of the two
// tolerances, so a tight curve 5e-4 off a vertex of a model of tolerance 1e-3 is taken and fitted.
TEST_F(FitTest, EndsAreComparedWithTheLargerOfTheTwoTolerances) {
  brPoint p0 = P(0, 0, 0), p1 = P(1, 0, 0);
  brCurve tight = Cubic(Off(p0.PosPrm(), 5e-4), p1.PosPrm(), 1e-6);
  ASSERT_EQ(tight.CvTol(), 1e-6);
  eu->SetMdlTol(m, 1e-3);
  brHalf *h = eu->MVFSS(0, &p0, nullptr);
  ASSERT_EQ(h->HfVx()->VxPt()->PtTol(), 1e-3);
  eu->MEV(h, &p1, &tight);
  brEdge *e = h->PrevHf()->HfEd();
  EXPECT_EQ(Gap(e->EdCv()->StrPnt(), p0.PosPrm()), 0.0);
  EXPECT_EQ(Gap(e->EdCv()->EndPnt(), p1.PosPrm()), 0.0);
}

// Joining a vertex into one 5e-4 away (points of tolerance 1e-3): the curve at the going vertex
// ends at the kept vertex's position afterwards.
TEST_F(FitTest, JoinedVertexTakesItsCurvesAlong) {
  eu->SetMdlTol(m, 1e-3);
  std::vector<brVertex *> v;
  Cube(v);
  eu->ChgSetType(v[0]->VxShl(), -1, 1, 0, 0);
  brHalf *h1 = v[0]->VxHf();
  brHalf *h2 = h1->MateHf()->NextHf();
  eu->SVME(h1, h2);
  brHalf *a = h2->PrevHf();
  brVertex *nv = a->HfVx();
  brVector kept = v[0]->VxPt()->PosPrm();
  brPoint moved;
  moved.SetPnt(Off(kept, 5e-4), m->MdlTol());
  eu->ChgPtData(nv, &moved);
  // A curve on an edge that went over to the new vertex.
  brHalf *at = nv->VxHf();
  while (at->HfEd() == a->HfEd()) at = at->MateHf()->NextHf();
  brEdge *ce = at->HfEd();
  brVector far = at->NextHf()->HfVx()->VxPt()->PosPrm();
  bool fromNv = ce->LfHf() == at;
  brCurve c = fromNv ? Cubic(Off(kept, 5e-4), far, m->MdlTol()) : Cubic(far, Off(kept, 5e-4), m->MdlTol());
  eu->ChgCvData(ce, &c);
  eu->JVKE(a, a->MateHf());
  EXPECT_EQ(Invariants(), "");
  brCurve const *now = ce->EdCv();
  ASSERT_FALSE(now->TstAuto());
  EXPECT_EQ(Gap(fromNv ? now->StrPnt() : now->EndPnt(), kept), 0.0);
  EXPECT_EQ(Gap(fromNv ? now->EndPnt() : now->StrPnt(), far), 0.0);
  EXPECT_EQ(m->Check(), 0);
}

// A point looser than its model registered through the operators takes the model's tolerance, so
// that a model built through them passes its own check.
TEST_F(FitTest, RegisteredPointsTakeTheModelsTolerance) {
  brPoint loose;
  loose.SetPnt(brVector(1, 2, 3), 1e-3);
  ASSERT_EQ(loose.PtTol(), 1e-3);
  brHalf *h = eu->MVFCS(0, &loose);
  EXPECT_EQ(h->HfVx()->VxPt()->PtTol(), m->MdlTol());
  brPoint next;
  next.SetPnt(brVector(2, 2, 3), 1e-3);
  eu->MEV(h, &next, nullptr);
  EXPECT_EQ(m->Check(), 0);
}

// A name that is not journalled is refused while the model's history records nothing (mode 0)
// and taken while a step is open.
TEST_F(FitTest, UnjournalledNameNeedsARecordingHistory) {
  std::vector<brVertex *> v;
  Cube(v);
  brPtr<brAtData> a(new brAtInt("V!RndLst"));
  int one = 1;
  a->SetData(&one, 1);
  EXPECT_THROW(eu->SetAttr(v[0], a), brErrInvEuler);
  bas->NewLcHst(m);
  ASSERT_EQ(m->LcHst()->HstMode(), 0);
  EXPECT_THROW(eu->SetAttr(v[0], a), brErrInvEuler);
  EXPECT_THROW(eu->ChgAttr(v[0], a, 0, 0), brErrInvEuler);
  m->LcHst()->Open(0, 1);
  eu->SetAttr(v[0], a);
  EXPECT_EQ(v[0]->FindAttr("V!RndLst"), a);
}

// A change of part of an attribute through a shell's surface set or curve sequence reaches the
// shell, journalled or not.
TEST_F(FitTest, AttributeChangeThroughTheShellsGeometryReachesTheShell) {
  for (int seq = 0; seq < 2; seq++)
    for (char const *name : {"S@RndFact", "S!Vals"}) {
      SCOPED_TRACE(std::string(seq ? "curve sequence " : "surface set ") + name);
      brPoint p = P(0, 0, 0);
      brHalf *h = seq ? eu->MVFCS(0, &p) : eu->MVFSS(0, &p, nullptr);
      brShell *s = h->HfVx()->VxShl();
      brGmElem *g = s->ShlGm();
      ASSERT_NE(g, nullptr);
      brPtr<brAtData> a(new brAtDouble(name));
      double vals[3] = {1, 2, 3};
      a->SetData(vals, 3);
      s->SetAttr(a, 0);
      brAtDouble part(name);
      double nine = 9;
      part.SetData(&nine, 1);
      g->ChgAttr(brPtr<brAtData>(part.Copy()), 1, 0, 0);
      brPtr<brAtData> now = s->FindAttr(name);
      ASSERT_NE(now, nullptr);
      ASSERT_EQ(now->AtSize(), 3);
      double const *d = static_cast<double const *>(now->AtData());
      EXPECT_EQ(d[0], 1);
      EXPECT_EQ(d[1], 9);
      EXPECT_EQ(d[2], 3);
      eu->KillShl(s);
    }
}

// Packing a model with a history: numbers dense from 1, a fresh history whose root holds the new
// maximum ids, and the next step can be undone.
TEST_F(FitTest, PackingAModelWithHistoryKeepsAHistoryThatUndoes) {
  std::vector<brVertex *> v;
  Cube(v);
  // Gaps: an edge hung in and taken away again.
  brHalf *h = Hf(v[0], v[1]);
  brPoint p = P(0.5, 0.5, 0);
  eu->MEV(h, &p, nullptr);
  eu->KEV(h->PrevHf(), nullptr, nullptr);
  ASSERT_GT(m->MaxEdID(), 12);
  bas->NewLcHst(m);
  eu->PackMdl(m);
  EXPECT_EQ(m->MaxEdID(), 12);
  EXPECT_EQ(m->MaxVxID(), 8);
  ASSERT_NE(m->LcHst(), nullptr);
  EXPECT_EQ(m->LcHst()->RtNode()->NdMax()[EL_EDGE - 16], 12);
  brHstOp *hop = w->HstOpCell.InUse;
  std::string packed = Signature();
  hop->OpenHst(m, 0, 1);
  eu->MEV(Hf(v[0], v[1]), &p, nullptr);
  brArray<char> block;
  hop->CloseHst(m, &block);
  EXPECT_NE(Signature(), packed);
  hop->UndoHst(m);
  EXPECT_EQ(Signature(), packed);
  // Without a history the model is only packed.
  TearDown();
  SetUp();
  Cube(v);
  eu->PackMdl(m);
  EXPECT_EQ(m->LcHst(), nullptr);
  EXPECT_EQ(m->Check(), 0);
}

// Tightening the tolerance below the gap between a curve's end and its vertex is refused;
// down to the gap it is not.
TEST_F(FitTest, TighterToleranceMustHoldTheCurveEnds) {
  eu->SetMdlTol(m, 1e-3);
  std::vector<brVertex *> v;
  Cube(v);
  eu->ChgSetType(v[0]->VxShl(), -1, 1, 0, 0);
  brEdge *e = Hf(v[0], v[1])->HfEd();
  brVector a = e->LfHf()->HfVx()->VxPt()->PosPrm(), b = e->RtHf()->HfVx()->VxPt()->PosPrm();
  // A curve put on the edge as it stands, its start 5e-4 off its vertex (within 1e-3).
  brCurve c = Cubic(Off(a, 5e-4), b, m->MdlTol());
  eu->ReplaceEdCv(e, &c);
  ASSERT_NEAR(Gap(e->EdCv()->StrPnt(), a), 5e-4, 1e-12);
  EXPECT_THROW(eu->SetMdlTol(m, 1e-5), brErrInvEuler);
  EXPECT_EQ(m->MdlTol(), 1e-3);
  EXPECT_EQ(eu->SetMdlTol(m, 6e-4), 1e-3);
  EXPECT_EQ(m->MdlTol(), 6e-4);
}

// The kernel's geometry object gives the sample nodes kept for reuse back when it goes.
TEST(KernelObjects, GeometryObjectReleasesTheKeptSampleNodes) {
  delete new brAdptNode;
  ASSERT_GT(brAdptNode::MemPool.Cached, 0);
  delete new brGeom0;
  EXPECT_EQ(brAdptNode::MemPool.Cached, 0);
}

}  // namespace
