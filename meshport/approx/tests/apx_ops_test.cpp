// The approximation operations on shells of composite faces over a smooth height field: faces
// made lighter or given up for their interpolated surface, grids of faces merged, strips divided
// anew, the shell kinds, the lists of sets and sequences, and the simplification kinds that run
// them. Every result is measured against the height field the input was made from.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "apx_grid_shell.h"
#include "brAdvOp0.h"
#include "brHistory.h"
#include "op_fixture.h"

namespace {

using apxgrid::Height;

class ApxOpsTest : public OpTest {
protected:
  void SetUp() override {
    OpTest::SetUp();
    adv = static_cast<brAdvOp1 *>(w->AdvOpCell.InUse);
  }

  brSfSet *Grid(Height const &h, int nx, int ny, double size, int k, int segs, double ox = 0, double oy = 0) {
    brSfSet *s = apxgrid::Grid(ss, h, nx, ny, size, k, segs, ox, oy);
    EXPECT_NE(s, nullptr);
    return s;
  }
  // The faces with a surface, in face-list order.
  static std::vector<brFace *> Faces(brShell *s) {
    std::vector<brFace *> out;
    for (brFace *f = s->TopFc(); f; f = f->NextFc())
      if (f->FcSf()) out.push_back(f);
    return out;
  }
  static int Segments(brCurve const *c) {
    if (!c || c->TstAuto() || !c->CvData()) return 1;
    return c->CvType() == 3 ? c->KnotData(nullptr, nullptr, nullptr) : 1;
  }
  static int EdgeSegments(brShell *s) {
    int n = 0;
    for (brEdge *e = s->TopEd(); e; e = e->NextEd()) n += Segments(e->EdCv());
    return n;
  }
  void ExpectSound() {
    EXPECT_EQ(Invariants(), "");
    for (brShell *s = m->TopShl(); s; s = s->NextShl()) EXPECT_EQ(s->Check(), 0);
  }
  // Runs op in a closed history step: undone, the model is as before; redone, as after.
  template <class F> void UndoRedo(F op) {
    brHstOp *hop = w->HstOpCell.InUse;
    if (!m->LcHst()) bas->NewLcHst(m);
    std::string before = State(m);
    hop->OpenHst(m, 0, 1);
    try {
      op();
    } catch (brError const &e) {
      ADD_FAILURE() << (e.ErrName() ? e.ErrName() : "error") << " from " << e.File() << ":" << e.Line();
      hop->CancelHst(m);
      return;
    }
    brArray<char> block;
    hop->CloseHst(m, &block);
    std::string after = State(m);
    EXPECT_NE(after, before);
    try {
      hop->UndoHst(m);
      EXPECT_EQ(State(m), before);
      hop->RedoHst(m);
      EXPECT_EQ(State(m), after);
    } catch (brError const &e) {
      ADD_FAILURE() << "replay: " << (e.ErrName() ? e.ErrName() : "error") << " from " << e.File() << ":" << e.Line();
    }
  }

  brAdvOp1 *adv = nullptr;
};

// ---- faces --------------------------------------------------------------------------------------

TEST_F(ApxOpsTest, FaceSurfaceLosesPatchesWithinTheTolerance) {
  Height h;
  struct Case {
    char const *name;
    int k;
    double tol;
  };
  for (Case c : {Case{"8 x 8 patches at 1e-3", 8, 1e-3}, Case{"6 x 6 patches at 1e-4", 6, 1e-4}}) {
    SCOPED_TRACE(c.name);
    brSfSet *set = Grid(h, 1, 1, 2.0, c.k, c.k, 10.0 * c.k);
    ASSERT_NE(set, nullptr);
    brSurface *sf = Faces(set->SsShl())[0]->FcSf();
    int before = sf->KnotData(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    ASSERT_EQ(before, c.k * c.k);
    ASSERT_EQ(ss->ApxSSC(sf, c.tol, 0, 0, 1), 1);
    apxgrid::Patches after = apxgrid::CountPatches(set->SsShl());
    EXPECT_LT(after.explicitPatches, before);
    EXPECT_EQ(after.interpolated, 0);
    EXPECT_LE(apxgrid::Deviation(h, set->SsShl()), c.tol + 1e-6);
    ExpectSound();
    // Once no lighter surface is found, the face keeps the one it has: nothing is reported or
    // recorded as changed.
    if (after.explicitPatches == 1) {
      std::string state = State(m);
      EXPECT_EQ(brAdvOp1::ApxFaceSurface(Faces(set->SsShl())[0]->FcSf(), c.tol, 0, 1), 0);
      EXPECT_EQ(State(m), state);
    }
  }
}

TEST_F(ApxOpsTest, QuadFaceTakesTheInterpolatedSurfaceWhenItFits) {
  // A parabolic trough is ruled: the surface over its four sides is the trough itself.
  Height trough;
  trough.a = 0.0;
  trough.c = 0.2;
  brSfSet *set = Grid(trough, 1, 1, 2.0, 4, 1);
  ASSERT_NE(set, nullptr);
  brFace *f = Faces(set->SsShl())[0];
  UndoRedo([&] { EXPECT_EQ(ss->ApxSSC(f->FcSf(), 1e-4, 0, 1, 1), 1); });
  EXPECT_TRUE(f->FcSf()->TstAuto() || !f->FcSf()->SfData());
  EXPECT_LE(apxgrid::Deviation(trough, set->SsShl()), 1e-4);
  ExpectSound();
}

TEST_F(ApxOpsTest, QuadFaceRefusesFacesItCannotStandFor) {
  Height flat;
  flat.a = 0.0;
  Height bump;
  bump.a = 0.4, bump.p = 2.5, bump.q = 2.5;
  struct Case {
    char const *name;
    Height h;
    int k, segs;
    int lenient;
  };
  // A plane; a bump its boundary does not describe; composite sides while they are not admitted.
  for (Case c : {Case{"plane", flat, 1, 1, 1}, Case{"bump", bump, 4, 1, 1}, Case{"composite sides", bump, 4, 3, 0}}) {
    SCOPED_TRACE(c.name);
    brSfSet *set = Grid(c.h, 1, 1, 2.0, c.k, c.segs);
    ASSERT_NE(set, nullptr);
    brFace *f = Faces(set->SsShl())[0];
    std::string before = State(m);
    EXPECT_EQ(brAdvOp1::ApxQuadFace(f->FcSf(), 1e-4, c.lenient), 0);
    EXPECT_EQ(State(m), before);
    ss->KillSS(set);
  }
}

TEST_F(ApxOpsTest, FaceApproximationUndoesAndRedoes) {
  Height h;
  brSfSet *set = Grid(h, 1, 1, 2.0, 6, 6);
  ASSERT_NE(set, nullptr);
  brSurface *sf = Faces(set->SsShl())[0]->FcSf();
  UndoRedo([&] { EXPECT_EQ(adv->ApxC(sf, 1e-3, 0, 0, 1), 1); });
}

// ---- edges --------------------------------------------------------------------------------------

TEST_F(ApxOpsTest, EdgeOperationsReachTheAdvancedSetFromBothSets) {
  Height h;
  brSfSet *set = Grid(h, 2, 1, 1.5, 1, 8);
  ASSERT_NE(set, nullptr);
  brShell *s = set->SsShl();
  int before = EdgeSegments(s);
  // Every composite edge through the surface-set forwarder, one through the sequence forwarder.
  std::vector<brCurve *> curves;
  for (brEdge *e = s->TopEd(); e; e = e->NextEd())
    if (Segments(e->EdCv()) > 1) curves.push_back(e->EdCv());
  ASSERT_FALSE(curves.empty());
  EXPECT_EQ(cs->ApxCSB(curves[0], 1e-3, 0), 1);
  for (size_t i = 1; i < curves.size(); i++) EXPECT_EQ(ss->ApxSSD(curves[i], 1e-3, 0), 1);
  EXPECT_LT(EdgeSegments(s), before);
  EXPECT_LE(apxgrid::Deviation(h, s), 1e-3 + 1e-6);
  ExpectSound();
}

// ---- face grids ---------------------------------------------------------------------------------

// A field gentle enough for one patch over a few cells.
Height Gentle() {
  Height h;
  h.a = 0.05, h.p = 0.4, h.q = 0.4;
  return h;
}

TEST_F(ApxOpsTest, GridsOfFacesMergeIntoOneFace) {
  Height h = Gentle();
  struct Case {
    char const *name;
    int nx, ny;
  };
  double ox = 0;
  for (Case c : {Case{"row of three", 3, 1}, Case{"two by two", 2, 2}}) {
    SCOPED_TRACE(c.name);
    brSfSet *set = Grid(h, c.nx, c.ny, 1.0, 2, 1, ox);
    ox += 10;
    ASSERT_NE(set, nullptr);
    std::vector<brFace *> faces = Faces(set->SsShl());
    std::vector<brSurface *> sfs;
    for (brFace *f : faces) sfs.push_back(f->FcSf());
    brSurface *r = ss->ApxSSA(brArray<brSurface *>(sfs.data(), static_cast<int>(sfs.size())), 1e-3, 1);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(Faces(set->SsShl()).size(), 1u);
    EXPECT_EQ(r->SfFc()->FcShl(), set->SsShl());
    EXPECT_LE(apxgrid::Deviation(h, set->SsShl()), 1e-3 + 1e-6);
    ExpectSound();
  }
}

TEST_F(ApxOpsTest, GridMergeKeepsTheVertexWhereAnOutsideEdgeEnds) {
  Height h = Gentle();
  brSfSet *set = Grid(h, 2, 2, 1.0, 2, 1);
  ASSERT_NE(set, nullptr);
  // The bottom row: its top side meets the inner edge of the top row at its middle.
  std::vector<brSurface *> row;
  for (brFace *f : Faces(set->SsShl())) {
    brVector c;
    f->OutLp()->CenPnt(c);
    if (c.Y() < 1.0) row.push_back(f->FcSf());
  }
  ASSERT_EQ(row.size(), 2u);
  brSurface *r = adv->ApxA(brArray<brSurface *>(row.data(), 2), 1e-3, 1);
  ASSERT_NE(r, nullptr);
  int sides = 0;
  bool middle = false;
  brHalf *h0 = r->SfFc()->OutLp()->LpHf(), *x = h0;
  do {
    sides++;
    brVector p = x->HfVx()->VxPt()->PosPrm();
    if (std::fabs(p.X() - 1.0) < 1e-9 && std::fabs(p.Y() - 1.0) < 1e-9) middle = true;
    x = x->NextHf();
  } while (x != h0);
  EXPECT_EQ(sides, 5);
  EXPECT_TRUE(middle);
  EXPECT_EQ(Faces(set->SsShl()).size(), 3u);
  EXPECT_LE(apxgrid::Deviation(h, set->SsShl()), 1e-3 + 1e-6);
  ExpectSound();
}

TEST_F(ApxOpsTest, SideBreaksMustLieOnKnotsOfTheSideCurve) {
  Height h;
  brCurve side = apxgrid::Side(h, 0, 0, 3, 0, 3);
  brArray<double> prms;
  brVector knots[2] = {h.At(1, 0), h.At(2, 0)};
  ASSERT_EQ(brAdvOp1::SideBreakParams(side, brArray<brVector>(knots, 2), &prms), 1);
  ASSERT_EQ(prms.Size(), 2);
  EXPECT_NEAR(prms[0], 1.0 / 3.0, 1e-12);
  EXPECT_NEAR(prms[1], 2.0 / 3.0, 1e-12);
  // A break between two knots has no parameter of its own: the merge is refused.
  brVector off[2] = {h.At(1, 0), h.At(1.5, 0)};
  EXPECT_EQ(brAdvOp1::SideBreakParams(side, brArray<brVector>(off, 2), &prms), 0);
}

TEST_F(ApxOpsTest, GridMergeRefusalsChangeNothing) {
  Height h;
  brSfSet *a = Grid(h, 1, 1, 1.0, 2, 1);
  brSfSet *b = Grid(h, 1, 1, 1.0, 2, 1, 5.0);
  // A wavy row that no fit of fewer than half its knots follows.
  Height wavy;
  wavy.a = 0.3, wavy.p = 6.0, wavy.q = 0.2;
  brSfSet *c = Grid(wavy, 2, 1, 1.0, 1, 1, 10.0);
  ASSERT_TRUE(a && b && c);
  std::string before = State(m);
  brSurface *apart[2] = {Faces(a->SsShl())[0]->FcSf(), Faces(b->SsShl())[0]->FcSf()};
  EXPECT_EQ(adv->ApxA(brArray<brSurface *>(apart, 2), 1e-3, 1), nullptr);
  std::vector<brSurface *> row;
  for (brFace *f : Faces(c->SsShl())) row.push_back(f->FcSf());
  EXPECT_EQ(adv->ApxA(brArray<brSurface *>(row.data(), 2), 1e-6, 1), nullptr);
  EXPECT_EQ(State(m), before);
}

TEST_F(ApxOpsTest, GridMergeUndoesAndRedoes) {
  Height h = Gentle();
  brSfSet *set = Grid(h, 3, 1, 1.0, 2, 1);
  ASSERT_NE(set, nullptr);
  std::vector<brSurface *> sfs;
  for (brFace *f : Faces(set->SsShl())) sfs.push_back(f->FcSf());
  UndoRedo([&] { EXPECT_NE(adv->ApxA(brArray<brSurface *>(sfs.data(), 3), 1e-3, 1), nullptr); });
}

// ---- shells -------------------------------------------------------------------------------------

TEST_F(ApxOpsTest, ShellKindsStayWithinTheTolerance) {
  Height h = Gentle();
  struct Case {
    char const *name;
    int kind, nx, ny, k, segs;
    bool fewerFaces;
  };
  std::vector<Case> cases = {
      {"chains and grids merged", 1, 4, 1, 2, 1, true},
      {"each element", 0, 2, 2, 4, 4, false},
  };
  double ox = 0;
  for (Case const &c : cases) {
    SCOPED_TRACE(c.name);
    brSfSet *set = Grid(h, c.nx, c.ny, 1.0, c.k, c.segs, ox);
    ox += 10;
    ASSERT_NE(set, nullptr);
    brShell *s = set->SsShl();
    apxgrid::Patches before = apxgrid::CountPatches(s);
    int edges = EdgeSegments(s);
    ss->ApxSSF(set, c.kind, 1e-3);
    apxgrid::Patches after = apxgrid::CountPatches(s);
    EXPECT_LT(after.explicitPatches, before.explicitPatches);
    EXPECT_LE(EdgeSegments(s), edges);
    if (c.fewerFaces) {
      EXPECT_LT(after.faces, before.faces);
    }
    EXPECT_LE(apxgrid::Deviation(h, s), 1e-3 + 1e-6);
    // No work mark stays behind.
    for (brFace *f = s->TopFc(); f; f = f->NextFc()) {
      brArray<brPtr<brAtData>> at = f->AllAttr();
      for (int i = 0; i < at.Size(); i++) EXPECT_NE(at[i]->AtName()[1], '%');
    }
    ExpectSound();
  }
}

TEST_F(ApxOpsTest, StripsBorderedOnOneSideMergeInALaterPass) {
  // Two rows of four: each row has the border along one long side and the other row along the
  // other, so no strip is found in the first pass; a later pass takes them.
  Height h = Gentle();
  brSfSet *set = Grid(h, 4, 2, 1.0, 2, 1);
  ASSERT_NE(set, nullptr);
  adv->ApxF(set, 1, 1e-3);
  EXPECT_LT(apxgrid::CountPatches(set->SsShl()).faces, 8);
  EXPECT_LE(apxgrid::Deviation(h, set->SsShl()), 1e-3 + 1e-6);
  ExpectSound();
}

TEST_F(ApxOpsTest, ShellKindsWithoutWorkChangeNothing) {
  Height h;
  brSfSet *set = Grid(h, 2, 2, 1.0, 1, 1);
  ASSERT_NE(set, nullptr);
  brSfSet *poly = ss->GenSfSetIdx(SoupCube(), 0.0, 0, nullptr, nullptr)[0];
  std::string before = State(m);
  adv->ApxF(set, 3, 1e-3);
  adv->ApxE(set, 2, 1e-3);
  adv->ApxF(poly, 0, 1e-3);
  EXPECT_EQ(State(m), before);
  EXPECT_THROW(adv->ApxF(nullptr, 0, 1e-3), brErrInvSfSet);
}

TEST_F(ApxOpsTest, ElementsThatBelongToNoShellAreRefused) {
  Height h;
  brSurface loose = apxgrid::Cell(h, 0, 0, 1, 1, 2);
  brCurve line;
  line.SetLine(brVector(0, 0, 0), brVector(1, 0, 0), 1e-6);
  brSurface *one[1] = {&loose};
  brSfSet *none[1] = {nullptr};
  std::string before = State(m);
  EXPECT_THROW(adv->ApxC(nullptr, 1e-3, 0, 1, 1), brErrTempElem);
  EXPECT_THROW(adv->ApxC(&loose, 1e-3, 0, 1, 1), brErrTempElem);
  EXPECT_THROW(adv->ApxD(&line, 1e-3, 0), brErrTempElem);
  EXPECT_THROW(adv->ApxA(brArray<brSurface *>(one, 1), 1e-3, 0), brErrTempElem);
  EXPECT_THROW(adv->ApxSfSet(brArray<brSfSet *>(none, 1), 2, 1e-3, 1e-3), brErrInvSfSet);
  EXPECT_THROW(adv->ApxE(nullptr, 0, 1e-3), brErrInvCvSeq);
  EXPECT_THROW(adv->SplitStripFace(&loose, 1e-3), brErrTempElem);
  EXPECT_EQ(State(m), before);
}

TEST_F(ApxOpsTest, ToleranceBelowTheDistanceToleranceTakesIt) {
  Height h;
  brSfSet *set = Grid(h, 1, 1, 1.0, 4, 4);
  ASSERT_NE(set, nullptr);
  adv->ApxF(set, 0, -5.0);
  EXPECT_LE(apxgrid::Deviation(h, set->SsShl()), w->Eps()->DistTol() + 1e-6);
  ExpectSound();
}

TEST_F(ApxOpsTest, ShellKindsUndoAndRedo) {
  Height h = Gentle();
  brSfSet *sets[2] = {Grid(h, 3, 1, 1.0, 2, 2), Grid(h, 4, 1, 1.0, 2, 1, 10.0)};
  for (int kind : {0, 1}) {
    SCOPED_TRACE(kind);
    ASSERT_NE(sets[kind], nullptr);
    UndoRedo([&] { adv->ApxF(sets[kind], kind, 1e-3); });
  }
  ExpectSound();
}

TEST_F(ApxOpsTest, SimplifyRunsTheShellKinds) {
  Height h;
  for (int kind : {6, 7, 8}) {
    SCOPED_TRACE(kind);
    brSfSet *set = Grid(h, 2, 1, 1.0, 3, 3, 10.0 * kind);
    ASSERT_NE(set, nullptr);
    brArray<brSfSet *> r;
    r = ss->Simplify(r, set, kind, 1e-3);
    ASSERT_EQ(r.Size(), 1);
    ASSERT_NE(r[0], nullptr);
    EXPECT_LE(apxgrid::Deviation(h, r[0]->SsShl()), 1e-3 + 1e-6);
  }
  ExpectSound();
}

// ---- lists --------------------------------------------------------------------------------------

TEST_F(ApxOpsTest, SetListsAreCheckedUnitedAndApproximated) {
  Height h;
  EXPECT_EQ(adv->ApxSfSet(brArray<brSfSet *>(), 7, 1e-3, 1e-3).Size(), 0);
  EXPECT_EQ(adv->ApxCS(brArray<brCvSeq *>(), 7, 1e-3, 1e-3).Size(), 0);
  brSfSet *left = Grid(h, 1, 1, 1.0, 3, 3);
  brSfSet *right = Grid(h, 1, 1, 1.0, 3, 3, 1.0);
  ASSERT_TRUE(left && right);
  brSfSet *poly = ss->GenSfSetIdx(SoupCube(), 0.0, 0, nullptr, nullptr)[0];
  brSfSet *grouped = Grid(h, 1, 1, 1.0, 3, 3, 20.0);
  gp->AddShl(gp->GenGrp(), grouped->SsShl(), nullptr);
  brSfSet *mixed[2] = {left, poly}, *split[2] = {left, grouped}, *both[3] = {left, grouped, poly};
  std::string before = State(m);
  EXPECT_THROW(adv->ApxSfSet(brArray<brSfSet *>(mixed, 2), 7, 1e-3, 1e-3), brErrInvSsType);
  EXPECT_THROW(adv->ApxSfSet(brArray<brSfSet *>(split, 2), 7, 1e-3, 1e-3), brErrInvSfSet);
  // Another group and, further on, another type: the type wins.
  EXPECT_THROW(adv->ApxSfSet(brArray<brSfSet *>(both, 3), 7, 1e-3, 1e-3), brErrInvSsType);
  EXPECT_EQ(State(m), before);
  // The two neighbours become one set, approximated each element on its own.
  brSfSet *pair[2] = {left, right};
  brArray<brSfSet *> r = ss->ApxSSE(brArray<brSfSet *>(pair, 2), 3, 1e-4, 1e-3);
  ASSERT_EQ(r.Size(), 1);
  apxgrid::Patches after = apxgrid::CountPatches(r[0]->SsShl());
  EXPECT_EQ(after.faces, 2);
  EXPECT_LT(after.explicitPatches, 18);
  EXPECT_LE(apxgrid::Deviation(h, r[0]->SsShl()), 1e-3 + 1e-6);
  ExpectSound();
}

TEST_F(ApxOpsTest, SequenceListsAreUnitedAndApproximated) {
  // Two composite polyline sequences that meet end to start become one.
  std::vector<brVector> pts = {{0, 0, 0}, {1, 0, 0}, {2, 0.1, 0}, {3, 0, 0}, {4, 0.2, 0}};
  brCvSeq *a = cs->GenCvSeqIdx(Lines(pts, {0, 1, 2, -1}), 0.0, 2, nullptr, nullptr)[0];
  brCvSeq *b = cs->GenCvSeqIdx(Lines(pts, {2, 3, 4, -1}), 0.0, 2, nullptr, nullptr)[0];
  ASSERT_TRUE(a && b);
  brCvSeq *pair[2] = {a, b};
  brArray<brCvSeq *> r = cs->ApxCSC(brArray<brCvSeq *>(pair, 2), 1, 1e-4, 1e-3);
  EXPECT_EQ(r.Size(), 1);
}

// ---- strips -------------------------------------------------------------------------------------

class ApxStripSplitTest : public ApxOpsTest {
protected:
  // One face over [0, n] x [0, 1] carrying a strip of n patches along x; its bottom and top run
  // from corner to corner through the vertices at the given x (knot points of the strip).
  // The top runs through the vertices at topCuts when they are given.
  brSfSet *Strip(Height const &h, int n, int wide, std::vector<double> const &cuts,
                 std::vector<double> const *topCuts = nullptr) {
    brBound b;
    auto runs = [&](std::vector<double> const &c) {
      std::vector<double> xs = {0};
      xs.insert(xs.end(), c.begin(), c.end());
      xs.push_back(n);
      return xs;
    };
    auto segs = [](double a, double b) { return std::max(1, static_cast<int>(std::ceil(b - a - 1e-9))); };
    std::vector<double> xs = runs(cuts), ts = runs(topCuts ? *topCuts : cuts);
    for (size_t i = 0; i + 1 < xs.size(); i++) b.Insert(apxgrid::Side(h, xs[i], 0, xs[i + 1], 0, segs(xs[i], xs[i + 1])), -1);
    b.Insert(apxgrid::Side(h, n, 0, n, 1, wide), -1);
    for (size_t i = ts.size() - 1; i > 0; i--)
      b.Insert(apxgrid::Side(h, ts[i - 1], 1, ts[i], 1, segs(ts[i - 1], ts[i])).Reversed(), -1);
    b.Insert(apxgrid::Side(h, 0, 0, 0, 1, wide).Reversed(), -1);
    // The strip's surface: n patches along x, wide across.
    brArray<double> U(n + 1), V(wide + 1);
    for (int i = 0; i <= n; i++) U[i] = static_cast<double>(i) / n;
    for (int j = 0; j <= wide; j++) V[j] = static_cast<double>(j) / wide;
    int nu = n + 1, nv = wide + 1;
    brArray<brVector> P(nu * nv), Pu(nu * nv), Pv(nu * nv), Puv(nu * nv);
    for (int j = 0; j < nv; j++)
      for (int i = 0; i < nu; i++) {
        double x = U[i] * n, y = V[j];
        P[j * nu + i] = h.At(x, y);
        Pu[j * nu + i] = brVector(n, 0, h.Fx(x, y) * n);
        Pv[j * nu + i] = brVector(0, 1, h.Fy(x, y));
        Puv[j * nu + i] = brVector(0, 0, h.Fxy(x, y) * n);
      }
    brSurface s;
    s.SetCompoPrm(U, V, P, Pu, Pv, Puv, 0.0);
    brArray<brBound> bounds;
    bounds.Insert(b, -1);
    int hole = -1;
    brArray<brSfSet *> r = ss->GenSfSetBnd(bounds, brArray<int>(&hole, 1), brArray<brSurface>(&s, 1), 1e-6, 2, 1, nullptr);
    return r.Size() == 1 ? r[0] : nullptr;
  }
};

TEST_F(ApxStripSplitTest, StripWhoseFaceFollowsItsKnotsBecomesOneFacePerPatch) {
  Height h;
  brSfSet *set = Strip(h, 6, 1, {2, 4});
  ASSERT_NE(set, nullptr);
  brSurface *sf = Faces(set->SsShl())[0]->FcSf();
  brShell *r = adv->SplitStripFace(sf, 1e-3);
  ASSERT_NE(r, nullptr);
  apxgrid::Patches p = apxgrid::CountPatches(r);
  // The strip is lightened first, keeping the knots the face's vertices lie on; then every
  // patch is free, and no face carries the rest of the strip.
  EXPECT_GE(p.faces, 4);
  EXPECT_LE(p.faces, 6);
  EXPECT_EQ(p.interpolated, p.faces);
  // The sides follow the lightened strip within the tolerance; the free patches show the
  // surfaces their borders interpolate.
  EXPECT_LE(apxgrid::Deviation(h, r), 2e-3);
  ExpectSound();
}

TEST_F(ApxStripSplitTest, PatchesUnderASideOffTheBorderStayWithTheRest) {
  // A wavy strip that no lighter strip follows; the top leaves the knot points left of x = 2.
  // A patch touched by a side off the border stays, and so does the block between kept knot
  // lines that holds it.
  Height h;
  h.a = 0.2, h.p = 3.0;
  std::vector<double> top = {1.5, 2, 4};
  brSfSet *set = Strip(h, 6, 1, {2, 4}, &top);
  ASSERT_NE(set, nullptr);
  brSurface input = Faces(set->SsShl())[0]->FcSf()->Copy();
  brShell *r = adv->SplitStripFace(Faces(set->SsShl())[0]->FcSf(), 1e-5);
  ASSERT_NE(r, nullptr);
  apxgrid::Patches p = apxgrid::CountPatches(r);
  // The two patches right of x = 4 are free; the rest of the strip keeps its surface, cut down.
  EXPECT_EQ(p.interpolated, 2);
  EXPECT_GE(p.faces, 3);
  EXPECT_GE(p.explicitPatches, 1);
  EXPECT_LE(p.explicitPatches, 4);
  // The faces that keep the strip carry it cut down: every point of theirs lies on the input.
  for (brFace *f : Faces(r)) {
    brSurface *g = f->FcSf();
    if (g->TstAuto() || !g->SfData()) continue;
    for (int j = 0; j <= 8; j++)
      for (int i = 0; i <= 8; i++) {
        brVector q, foot;
        double u, v, d = 1e9;
        g->Eval(i / 8.0, j / 8.0, &q, nullptr, nullptr, nullptr);
        ASSERT_TRUE(input.Project(q, &foot, &u, &v, &d, 1, 0.0, 0));
        EXPECT_LE(d, 1e-5);
      }
  }
  ExpectSound();
}

TEST_F(ApxStripSplitTest, NarrowOrShortStripsAndStrangersAreLeftAlone) {
  Height h;
  struct Case {
    char const *name;
    int n, wide;
  };
  double oy = 0;
  for (Case c : {Case{"three patches", 3, 1}, Case{"two patches wide", 6, 2}}) {
    SCOPED_TRACE(c.name);
    brSfSet *set = Strip(h, c.n, c.wide, {1});
    ASSERT_NE(set, nullptr);
    std::string before = State(m);
    EXPECT_EQ(adv->SplitStripFace(Faces(set->SsShl())[0]->FcSf(), 1e-3), nullptr);
    EXPECT_EQ(State(m), before);
    ss->KillSS(set);
    oy += 5;
  }
}

TEST_F(ApxStripSplitTest, StripDivisionUndoesAndRedoes) {
  Height h;
  brSfSet *set = Strip(h, 5, 1, {1, 3});
  ASSERT_NE(set, nullptr);
  brSurface *sf = Faces(set->SsShl())[0]->FcSf();
  UndoRedo([&] { adv->ApxF(sf->SfFc()->FcShl()->ShlSs(), 2, 1e-3); });
  ExpectSound();
}

}  // namespace
