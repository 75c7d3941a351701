// Surface sets generated from indexed faces and sewn: closed and open results, the pairing
// modes, refused input, the output arrays, orientation, and undo and redo of a whole build.
#include "op_fixture.h"

namespace {

class GenTest : public OpTest {
protected:
  // A quad on the x axis from 0 to 4 and a triangle below it with its top corner at top, each
  // a set of its own (type 2, so that edges may take cubic and composite curves); the quad's
  // edge on the x axis gets the curve, taken from x = 0 to x = 4.
  std::vector<brShell *> QuadAndTriangle(brVector const &top, brCurve const &onAxis) {
    std::vector<brVector> pts = {{0, 0, 0}, {4, 0, 0}, {4, 1, 0}, {0, 1, 0},
                                 top,       top + brVector(-0.5, -0.5, 0), top + brVector(0.5, -0.5, 0)};
    brArray<brSfSet *> r = ss->GenSfSetIdxAlt(Mesh(pts, {0, 1, 2, 3, -1, 4, 5, 6, -1}), 1e-6, 2, 0, nullptr);
    if (r.Size() != 2) return {};
    for (brEdge *e = r[0]->SsShl()->TopEd(); e; e = e->NextEd()) {
      brVector a = e->LfHf()->HfVx()->VxPt()->PosPrm(), b = e->RtHf()->HfVx()->VxPt()->PosPrm();
      if (a.Y() == 0 && b.Y() == 0) {
        brCurve along = a.X() == 0 ? onAxis : onAxis.Reversed();
        eu->ChgCvData(e, &along);
      }
    }
    return {r[0]->SsShl(), r[1]->SsShl()};
  }
  // The edges of the model with a curve of their own.
  std::vector<brCurve *> OwnCurves() const {
    std::vector<brCurve *> out;
    for (brShell *s = m->TopShl(); s; s = s->NextShl())
      for (brEdge *e = s->TopEd(); e; e = e->NextEd())
        if (e->EdCv() && !e->EdCv()->TstAuto() && e->EdCv()->CvData()) out.push_back(e->EdCv());
    return out;
  }
};

TEST_F(GenTest, CubeOfUnsharedCornersSewsIntoOneClosedShell) {
  for (double jitter : {0.0, 1e-4}) {
    SCOPED_TRACE(jitter);
    brModel *mm = bas->NewMdl(0);
    bas->SetCurMdl(mm);
    m = mm;
    brArray<brSurface *> sfs;
    brArray<brSfSet *> r = ss->GenSfSetIdx(SoupCube(jitter), 1e-3, 0, nullptr, &sfs);
    ASSERT_EQ(r.Size(), 1);
    Counts c = Count();
    EXPECT_EQ(c.shells, 1);
    EXPECT_EQ(c.verts, 8);
    EXPECT_EQ(c.edges, 12);
    EXPECT_EQ(c.faces, 6);
    EXPECT_EQ(c.faced, 6);
    EXPECT_EQ(c.boundary, 0);
    ASSERT_EQ(sfs.Size(), 6);
    for (int i = 0; i < 6; i++) EXPECT_NE(sfs[i], nullptr) << i;
    EXPECT_EQ(m->TopShl()->Check(), 0);
  }
}

TEST_F(GenTest, SharedIndicesPairTopologicallyWhenAHistoryIsOpen) {
  Record();
  // A cube whose faces share the eight corner indices; the point list asks for the pairing by
  // shared point data (a history keeps the build off the direct path).
  std::vector<brVector> c = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0},
                             {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}};
  std::vector<int> idx = {0, 3, 2, 1, -1, 4, 5, 6, 7, -1, 0, 1, 5, 4, -1,
                          1, 2, 6, 5, -1, 2, 3, 7, 6, -1, 3, 0, 4, 7, -1};
  brArray<brPoint *> pts;
  brArray<brSfSet *> r = ss->GenSfSetIdx(Mesh(c, idx), 0.0, 0, &pts, nullptr);
  ASSERT_EQ(r.Size(), 1);
  Counts n = Count();
  EXPECT_EQ(n.verts, 8);
  EXPECT_EQ(n.edges, 12);
  EXPECT_EQ(n.boundary, 0);
  ASSERT_EQ(pts.Size(), 8);
  for (int i = 0; i < 8; i++) {
    ASSERT_NE(pts[i], nullptr) << i;
    EXPECT_TRUE(pts[i]->PosPrm().IsSame(c[i], 1e-9)) << i;
  }
}

TEST_F(GenTest, JitteredTriangleSoupSewsBackToItsGrid) {
  // A 4 x 4 grid of squares split into 32 triangles, every corner its own point, shaken by
  // less than the tolerance.
  std::vector<brVector> pts;
  std::vector<int> idx;
  int n = 0;
  auto corner = [](int i, int j, int k) {
    double s = 1e-5 * (((i * 31 + j * 17 + k * 7) % 9) - 4);
    return brVector(i + s, j - s, 0.5 * s);
  };
  for (int i = 0; i < 4; i++)
    for (int j = 0; j < 4; j++) {
      int tri[2][3][2] = {{{0, 0}, {1, 0}, {1, 1}}, {{0, 0}, {1, 1}, {0, 1}}};
      for (auto const &t : tri) {
        for (auto const &p : t) {
          pts.push_back(corner(i + p[0], j + p[1], n));
          idx.push_back(n++);
        }
        idx.push_back(-1);
      }
    }
  brArray<brSfSet *> r = ss->GenSfSetIdx(Mesh(pts, idx), 1e-3, 0, nullptr, nullptr);
  ASSERT_EQ(r.Size(), 1);
  Counts c = Count();
  EXPECT_EQ(c.verts, 25);
  EXPECT_EQ(c.edges, 56);
  EXPECT_EQ(c.faced, 32);
  EXPECT_EQ(c.boundary, 16);
  EXPECT_EQ(m->TopShl()->Check(), 0);
}

TEST_F(GenTest, GapBelowTheToleranceSharesOneEdge) {
  std::vector<brVector> pts = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0},
                               {1.0004, 0, 0}, {2, 0, 0}, {2, 1, 0}, {1.0004, 1, 0}};
  std::vector<int> idx = {0, 1, 2, 3, -1, 4, 5, 6, 7, -1};
  brArray<brSfSet *> r = ss->GenSfSetIdx(Mesh(pts, idx), 1e-3, 0, brNoPoints, nullptr);
  ASSERT_EQ(r.Size(), 1);
  Counts c = Count();
  EXPECT_EQ(c.verts, 6);
  EXPECT_EQ(c.edges, 7);
  EXPECT_EQ(c.faced, 2);
  EXPECT_EQ(c.boundary, 6);
  // Above the tolerance the two stay apart.
  brModel *other = bas->NewMdl(0);
  bas->SetCurMdl(other);
  m = other;
  r = ss->GenSfSetIdx(Mesh(pts, idx), 1e-4, 0, brNoPoints, nullptr);
  EXPECT_EQ(r.Size(), 2);
}

TEST_F(GenTest, BadIndexIsRefusedBeforeAnyEdit) {
  Record();
  std::vector<brVector> pts = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}};
  int before = m->MaxShlID();
  for (std::vector<int> idx : {std::vector<int>{0, 1, 2, -1, 0, 1, 3, -1},
                               std::vector<int>{0, 1, 2, -1, 7, 1, 2}}) {
    brArray<brPoint *> out;
    EXPECT_THROW(ss->GenSfSetIdx(Mesh(pts, idx), 0.0, 0, &out, nullptr), brErrInvPolygon);
    EXPECT_THROW(ss->GenSfSetIdx(Mesh(pts, idx), 0.0, 0, nullptr, nullptr), brErrInvPolygon);
  }
  EXPECT_EQ(m->TopShl(), nullptr);
  EXPECT_EQ(m->MaxShlID(), before);
  EXPECT_TRUE(Notes().empty()) << "nothing journalled";
}

// Without a history and with a point list the indices go to the direct builder, which
// answers a mesh naming a point it does not have with no shells, no points and no surfaces.
TEST_F(GenTest, DirectPathAnswersABadIndexWithNothingBuilt) {
  std::vector<brVector> pts = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}};
  brArray<brPoint *> out;
  brArray<brSurface *> sfs(2);
  brArray<brSfSet *> r;
  EXPECT_EQ(ErrorSite<brError>([&] { r = ss->GenSfSetIdx(Mesh(pts, {0, 1, 2, -1, 7, 1, 2, -1}), 0.0, 0, &out, &sfs); }),
            "no error");
  EXPECT_EQ(r.Size(), 0);
  ASSERT_EQ(out.Size(), 3);
  for (int i = 0; i < 3; i++) EXPECT_EQ(out[i], nullptr);
  EXPECT_EQ(sfs.Size(), 0);
  EXPECT_EQ(m->TopShl(), nullptr);
}

TEST_F(GenTest, EmptyMeshEmptiesTheOutputs) {
  brArray<brPoint *> pts(3);
  brArray<brSurface *> sfs(2);
  brArray<brSfSet *> r = ss->GenSfSetIdx(Mesh({}, {}), 0.0, 0, &pts, &sfs);
  EXPECT_EQ(r.Size(), 0);
  EXPECT_EQ(pts.Size(), 0);
  EXPECT_EQ(sfs.Size(), 0);
}

TEST_F(GenTest, DirectPathDropsDegenerateFacesAndKeepsTheSurfaceArrayAligned) {
  std::vector<brVector> pts = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
  // The middle face collapses to two corners; the first has a repeated corner.
  std::vector<int> idx = {0, 1, 1, 2, -1, 0, 0, 1, -1, 0, 2, 3, -1};
  brArray<brPoint *> out;
  brArray<brSurface *> sfs;
  brArray<brSfSet *> r = ss->GenSfSetIdx(Mesh(pts, idx), 0.0, 0, &out, &sfs);
  ASSERT_EQ(r.Size(), 1);
  ASSERT_EQ(sfs.Size(), 3);
  EXPECT_NE(sfs[0], nullptr);
  EXPECT_EQ(sfs[1], nullptr);
  EXPECT_NE(sfs[2], nullptr);
  EXPECT_EQ(Count().faced, 2);
}

TEST_F(GenTest, ClockwiseMeshGivesReversedShells) {
  std::vector<brVector> pts = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}};
  std::vector<int> idx = {0, 1, 2, -1};
  for (bool ccw : {true, false}) {
    brModel *mm = bas->NewMdl(0);
    bas->SetCurMdl(mm);
    m = mm;
    brArray<brSurface *> sfs;
    ss->GenSfSetIdx(Mesh(pts, idx, ccw), 0.0, 0, brNoPoints, &sfs);
    ASSERT_EQ(sfs.Size(), 1);
    brFace *f = sfs[0]->SfFc();
    brHalf *h = f->OutLp()->LpHf();
    brVector a = h->HfVx()->VxPt()->PosPrm(), b = h->NextHf()->HfVx()->VxPt()->PosPrm(),
             c = h->NextHf()->NextHf()->HfVx()->VxPt()->PosPrm();
    double z = ((b - a) % (c - b)).Z();
    EXPECT_EQ(z > 0, ccw);
  }
}

TEST_F(GenTest, OppositelyWoundFacesSewAsReversedPairs) {
  // The second quad runs clockwise: its shell is turned round to join the first.
  std::vector<brVector> pts = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0},
                               {1, 0, 0}, {1, 1, 0}, {2, 1, 0}, {2, 0, 0}};
  std::vector<int> idx = {0, 1, 2, 3, -1, 4, 5, 6, 7, -1};
  brArray<brSfSet *> r = ss->GenSfSetIdx(Mesh(pts, idx), 1e-6, 0, brNoPoints, nullptr);
  ASSERT_EQ(r.Size(), 1);
  Counts c = Count();
  EXPECT_EQ(c.verts, 6);
  EXPECT_EQ(c.edges, 7);
  EXPECT_EQ(m->TopShl()->Check(), 0);
}

TEST_F(GenTest, EdgeWithTwoEqualPartnersStaysOpen) {
  // Three triangles on one edge: the middle pair is ambiguous and no pair is made there.
  std::vector<brVector> pts = {{0, 0, 0}, {1, 0, 0}, {0.5, 1, 0}, {1, 0, 0}, {0, 0, 0},
                               {0.5, -1, 0}, {1, 0, 0}, {0, 0, 0}, {0.5, 0, 1}};
  std::vector<int> idx = {0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1};
  ss->GenSfSetIdx(Mesh(pts, idx), 1e-6, 0, brNoPoints, nullptr);
  Counts c = Count();
  EXPECT_EQ(c.faced, 3);
  EXPECT_EQ(c.boundary, 9);
}

TEST_F(GenTest, TJunctionIsSewnInTheFinalPass) {
  // A long edge below two short ones: the middle corner lies on the long edge.
  std::vector<brVector> pts = {{0, 0, 0}, {2, 0, 0}, {2, -1, 0}, {0, -1, 0},
                               {0, 0, 0}, {1, 1, 0}, {1, 0, 0}, {1, 0, 0},
                               {2, 1, 0}, {2, 0, 0}};
  std::vector<int> idx = {0, 3, 2, 1, -1, 4, 6, 5, -1, 7, 9, 8, -1};
  brArray<brSfSet *> once = ss->GenSfSetIdxAlt(Mesh(pts, idx), 1e-6, 0, 0, nullptr);
  EXPECT_EQ(Count().boundary, 10) << "without the final pass the long edge stays apart";
  brModel *mm = bas->NewMdl(0);
  bas->SetCurMdl(mm);
  m = mm;
  brArray<brSfSet *> twice = ss->GenSfSetIdxAlt(Mesh(pts, idx), 1e-6, 0, 1, nullptr);
  ASSERT_EQ(twice.Size(), 1);
  Counts c = Count();
  EXPECT_EQ(c.verts, 7);
  EXPECT_EQ(c.edges, 9);
  EXPECT_EQ(c.boundary, 7);
  EXPECT_EQ(m->TopShl()->Check(), 0);
  (void)once;
}

// A wall of bricks, every row half a brick off the one below, on one long slab: every brick
// corner inside a row lies on a brick edge of the next row, and the slab's top edge takes the
// corners of the bottom row along its whole length, also when the whole lies obliquely in space.
TEST_F(GenTest, JunctionsAlongALongEdgeAreFoundOverItsWholeLength) {
  struct Case {
    char const *name;
    brVector ex, ey;  // where the wall's x and y axes go
  };
  double const r2 = std::sqrt(0.5), r6 = std::sqrt(1.0 / 6.0);
  std::vector<Case> cases = {{"flat", brVector(1, 0, 0), brVector(0, 1, 0)},
                             {"oblique", brVector(r2, -r2, 0), brVector(r6, r6, -2 * r6)}};
  for (Case const &k : cases) {
    SCOPED_TRACE(k.name);
    m = bas->NewMdl(0);
    bas->SetCurMdl(m);
    std::vector<brVector> pts;
    std::vector<int> idx;
    auto quad = [&](double x0, double y0, double x1, double y1) {
      for (auto [x, y] : {std::pair{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}) {
        idx.push_back(static_cast<int>(pts.size()));
        pts.push_back(k.ex * (x * 10.0) + k.ey * (y * 10.0) + brVector(5, -3, 2));
      }
      idx.push_back(-1);
    };
    int const rows = 6, cols = 6;
    for (int r = 0; r < rows; r++)
      for (int c = 0; c < cols; c++) quad(c + 0.5 * (r % 2), r, c + 1 + 0.5 * (r % 2), r + 1);
    quad(0, -1, cols, 0);
    brArray<brSfSet *> r = ss->GenSfSetIdxAlt(Mesh(pts, idx), 1e-6, 0, 1, nullptr);
    ASSERT_EQ(r.Size(), 1);
    Counts c = Count();
    EXPECT_EQ(c.faced, 37);
    // Corners: 7 on the slab's top edge, 14 on each of the five inner rows' lines, 7 on top,
    // 2 below; a disc: vertices - edges + faces (with the open side's) = 2.
    EXPECT_EQ(c.verts, 86);
    EXPECT_EQ(c.edges, 86 + 38 - 2);
    EXPECT_EQ(m->TopShl()->Check(), 0);
  }
}

// A curved edge takes a junction at a corner on its bulge, far outside the box of its ends, and
// is split into the two parts of its curve.
TEST_F(GenTest, ACurvedEdgeTakesAJunctionOnItsBulge) {
  // The cubic from (0,0,0) to (4,0,0) bends out to (2,-3,0) at its middle.
  brVector q[4] = {{0, 0, 0}, {4.0 / 3, -4, 0}, {8.0 / 3, -4, 0}, {4, 0, 0}};
  brCurve bent;
  bent.SetBez3(q, m->MdlTol());
  std::vector<brShell *> two = QuadAndTriangle(brVector(2, -3, 0), bent);
  ASSERT_EQ(two.size(), 2u);
  ASSERT_EQ(Count().verts, 7);
  ss->SewShells(brArray<brShell *>(two.data(), 2), 1e-6, 1, 0, 0, nullptr, nullptr, nullptr);
  Counts c = Count();
  EXPECT_EQ(c.verts, 8);
  EXPECT_EQ(c.edges, 8);
  for (brShell *s = m->TopShl(); s; s = s->NextShl()) EXPECT_EQ(s->Check(), 0);
  // The two halves of the curve: their middles are the curve's points at 1/4 and 3/4.
  std::vector<brVector> mids;
  for (brCurve *cv : OwnCurves()) {
    brVector mid;
    cv->Eval(0.5, &mid, nullptr, nullptr);
    mids.push_back(mid);
  }
  ASSERT_EQ(mids.size(), 2u);
  if (mids[0].X() > mids[1].X()) std::swap(mids[0], mids[1]);
  EXPECT_LT(mids[0].Dist(brVector(1, -2.25, 0)), 1e-9);
  EXPECT_LT(mids[1].Dist(brVector(3, -2.25, 0)), 1e-9);
}

// On a composite curve a junction near a knot moves onto the knot: the edge splits into whole
// segments, and the corner moves onto the knot's point.
TEST_F(GenTest, AJunctionNearAKnotOfACompositeCurveMovesOntoTheKnot) {
  brCurve compo;
  brArray<double> prm(3);
  brArray<brVector> at(3), der(3);
  prm[0] = 0, prm[1] = 0.5, prm[2] = 1;
  at[0] = brVector(0, 0, 0), at[1] = brVector(2, -3, 0), at[2] = brVector(4, 0, 0);
  der[0] = brVector(4, -8, 0), der[1] = brVector(8, 0, 0), der[2] = brVector(4, 8, 0);
  compo.SetCompoPnt(prm, at, der, 0.0, m->MdlTol());
  ASSERT_EQ(compo.KnotData(nullptr, nullptr, nullptr), 2);
  brVector s;
  compo.Eval(0.51, &s, nullptr, nullptr);
  ASSERT_GT(s.Dist(at[1]), 0.01);
  ASSERT_LT(s.Dist(at[1]), 0.1);
  std::vector<brShell *> two = QuadAndTriangle(s, compo);
  ASSERT_EQ(two.size(), 2u);
  ss->SewShells(brArray<brShell *>(two.data(), 2), 0.1, 1, 0, 0, nullptr, nullptr, nullptr);
  Counts c = Count();
  EXPECT_EQ(c.verts, 8);
  EXPECT_EQ(c.edges, 8);
  int onKnot = 0, whole = 0;
  for (brShell *sh = m->TopShl(); sh; sh = sh->NextShl()) {
    EXPECT_EQ(sh->Check(), 0);
    for (brVertex *v = sh->TopVx(); v; v = v->NextVx())
      if (v->VxPt()->PosPrm().Dist(at[1]) < 1e-9) onKnot++;
  }
  for (brCurve *cv : OwnCurves())
    if (cv->KnotData(nullptr, nullptr, nullptr) == 1) whole++;
  EXPECT_EQ(onKnot, 2) << "the corner and the new vertex both at the knot";
  EXPECT_EQ(whole, 2);
}

// An edge to a point at infinity has no foot for any vertex: the final pass splits nothing (it
// used to take every vertex for a junction on that edge and on each piece made, without end).
TEST_F(GenTest, AnEdgeToAPointAtInfinityTakesNoJunction) {
  std::vector<brVector> pts;
  std::vector<int> idx;
  for (int i = 0; i < 8; i++) {
    double x = 3.0 * i;
    for (brVector p : {brVector(x, 0, 0), brVector(x + 1, 0, 0), brVector(x, 1, 0)}) {
      idx.push_back(static_cast<int>(pts.size()));
      pts.push_back(p);
    }
    idx.push_back(-1);
  }
  for (brVector p : {brVector(0, -1, 0), brVector(1, -1, 0), brVector(0.5, -1, -HUGE_VAL)}) {
    idx.push_back(static_cast<int>(pts.size()));
    pts.push_back(p);
  }
  idx.push_back(-1);
  brArray<brSfSet *> r = ss->GenSfSetIdxAlt(Mesh(pts, idx), 1e-6, 0, 1, nullptr);
  EXPECT_EQ(r.Size(), 9);
  Counts c = Count();
  EXPECT_EQ(c.faced, 9);
  EXPECT_EQ(c.verts, 27);
  EXPECT_EQ(c.edges, 27);
}

// The fan: sewing shares the centre's point among the faces' vertices and ends the shares again
// as the vertices join; undone, every share comes back whichever point the ring designates.
TEST_F(GenTest, WholeBuildUndoesToTheEmptyModelAndRedoesTheSame) {
  brHstOp *hop = w->HstOpCell.InUse;
  struct Case {
    char const *name;
    brPolygon pg;
    double tol;
    int verts;
  };
  std::vector<brVector> fan = {{0, 0, 0}, {2, 0, 0}, {3, 1, 0}, {2, 2, 0}, {1, 1, 0}};
  std::vector<Case> cases = {{"cube", SoupCube(1e-4), 1e-3, 8},
                             {"fan", Mesh(fan, {4, 0, 1, -1, 4, 1, 2, -1, 4, 2, 3, -1}), 0.0, 5}};
  for (Case const &c : cases) {
    SCOPED_TRACE(c.name);
    m = bas->NewMdl(0);
    bas->SetCurMdl(m);
    bas->NewLcHst(m);
    std::string empty = Signature();
    hop->OpenHst(m, 0, 1);
    ss->GenSfSetIdx(c.pg, c.tol, 0, nullptr, nullptr);
    brArray<char> block;
    hop->CloseHst(m, &block);
    std::string built = Signature();
    ASSERT_EQ(Count().verts, c.verts);
    hop->UndoHst(m);
    EXPECT_EQ(Signature(), empty);
    EXPECT_EQ(m->TopShl(), nullptr);
    hop->RedoHst(m);
    EXPECT_EQ(Signature(), built);
  }
}

TEST_F(GenTest, UniteJoinsSetsOfOneGroup) {
  std::vector<brVector> a = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
  std::vector<brVector> b = {{1, 0, 0}, {2, 0, 0}, {2, 1, 0}, {1, 1, 0}};
  brArray<brSfSet *> ra = ss->GenSfSetIdx(Mesh(a, {0, 1, 2, 3, -1}), 0.0, 0, brNoPoints, nullptr);
  brArray<brSfSet *> rb = ss->GenSfSetIdx(Mesh(b, {0, 1, 2, 3, -1}), 0.0, 0, brNoPoints, nullptr);
  brSfSet *both[2] = {ra[0], rb[0]};
  brArray<brSfSet *> u = ss->UniteSS(brArray<brSfSet *>(both, 2), -1e-3, 0, 1);
  ASSERT_EQ(u.Size(), 1);
  EXPECT_EQ(Count().verts, 6);
  EXPECT_EQ(ss->UniteSS(brArray<brSfSet *>(), 0, 0, 0).Size(), 0);
  // Sets of different types are refused.
  brArray<brSfSet *> rc = ss->GenSfSetIdx(Mesh(a, {0, 1, 2, 3, -1}), 0.0, 1, brNoPoints, nullptr);
  brSfSet *mixed[2] = {u[0], rc[0]};
  EXPECT_THROW(ss->UniteSS(brArray<brSfSet *>(mixed, 2), 0, 0, 0), brErrInvSsType);
  // A set in another group refuses the list; with a mixed type further on, the type wins.
  brArray<brSfSet *> rd = ss->GenSfSetIdx(Mesh(b, {0, 1, 2, 3, -1}), 0.0, 0, brNoPoints, nullptr);
  gp->AddShl(gp->GenGrp(), rd[0]->SsShl(), nullptr);
  brSfSet *grouped[2] = {u[0], rd[0]}, *both2[3] = {u[0], rd[0], rc[0]};
  EXPECT_THROW(ss->UniteSS(brArray<brSfSet *>(grouped, 2), 0, 0, 0), brErrInvSfSet);
  EXPECT_THROW(ss->UniteSS(brArray<brSfSet *>(both2, 3), 0, 0, 0), brErrInvSsType);
}

}  // namespace
