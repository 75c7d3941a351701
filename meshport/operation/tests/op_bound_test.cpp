// Surface sets and curve sequences from n-sided face boundaries: faces, holes that become rings,
// neighbours sewn, and the refusals of boundaries that do not close, hole marks that name no
// other boundary, surfaces at level 0 and side curves that the set type does not admit.
#include "op_fixture.h"

namespace {

class BoundTest : public OpTest {
protected:
  static brCurve Line(brVector a, brVector b) {
    brCurve c;
    c.SetLine(a, b, 1e-6);
    return c;
  }
  // A cubic Bezier from a to b bulging in z.
  static brCurve Bulge(brVector a, brVector b) {
    brVector p[4] = {a, a + (b - a) / 3.0 + brVector(0, 0, 0.2), a + (b - a) * (2.0 / 3.0) + brVector(0, 0, 0.2), b};
    brCurve c;
    c.SetBez3(p, 1e-6);
    return c;
  }
  // A composite curve from a to b (neither a line nor a Bezier curve).
  static brCurve Compo(brVector a, brVector b) {
    brArray<double> t(2);
    t[0] = 0, t[1] = 1;
    brArray<brVector> p(2), d(2);
    p[0] = a, p[1] = b, d[0] = d[1] = b - a;
    brCurve c;
    c.SetCompoPnt(t, p, d, 0.0, 1e-6);
    return c;
  }
  // The boundary through the corners, side i from corner i to corner i + 1 (the last back to the
  // first when closed); side `bent` (when in range) is made by `make` instead of a line.
  static brBound Poly(std::vector<brVector> const &c, bool closed = true, int bent = -1,
                      brCurve (*make)(brVector, brVector) = nullptr) {
    brBound b;
    size_t n = closed ? c.size() : c.size() - 1;
    for (size_t i = 0; i < n; i++) {
      brVector p = c[i], q = c[(i + 1) % c.size()];
      b.Insert(static_cast<int>(i) == bent ? make(p, q) : Line(p, q), -1);
    }
    return b;
  }
  // The plane z = 0, facing up: the surface given with a boundary in these cases.
  static brSurface GroundPlane() {
    brSurface p;
    p.SetPlane(brVector(0, 0, 0), brVector(0, 0, 1));
    return p;
  }
  static std::vector<brVector> Square(double x0, double y0, double s) {
    return {{x0, y0, 0}, {x0 + s, y0, 0}, {x0 + s, y0 + s, 0}, {x0, y0 + s, 0}};
  }
  // The same square turned the other way round (a hole runs against its face).
  static std::vector<brVector> HoleSquare(double x0, double y0, double s) {
    return {{x0, y0, 0}, {x0, y0 + s, 0}, {x0 + s, y0 + s, 0}, {x0 + s, y0, 0}};
  }
  static int Loops() {
    int n = 0;
    for (brShell *s = Cur()->TopShl(); s; s = s->NextShl())
      for (brFace *f = s->TopFc(); f; f = f->NextFc())
        if (f->FcSf())
          for (brLoop *l = f->TopLp(); l; l = l->NextLp()) n++;
    return n;
  }
  static brModel *Cur() { return brCurWorld->CurMdl(); }
  template <class T>
  static brArray<T> Arr(std::vector<T> const &v) {
    return brArray<T>(v.data(), static_cast<int>(v.size()));
  }
  void FreshModel() {
    m = bas->NewMdl(0);
    bas->SetCurMdl(m);
  }
};

TEST_F(BoundTest, BoundariesBecomeFacesWithHolesAndSewnNeighbours) {
  struct Case {
    char const *name;
    std::vector<brBound> bounds;
    std::vector<int> holes;
    int type;
    int sets, faced, loops, edges, verts;
  };
  std::vector<Case> cases = {
      {"square", {Poly(Square(0, 0, 1))}, {-1}, 0, 1, 1, 1, 4, 4},
      {"square with a hole", {Poly(Square(0, 0, 4)), Poly(HoleSquare(1, 1, 1))}, {-1, 0}, 0, 1, 1, 2, 8, 8},
      {"hole listed before its face", {Poly(HoleSquare(1, 1, 1)), Poly(Square(0, 0, 4))}, {1, -1}, 0, 1, 1, 2, 8, 8},
      {"neighbours sewn along their common side", {Poly(Square(0, 0, 1)), Poly(Square(1, 0, 1))}, {-1, -1}, 0, 1, 2, 2, 7, 6},
      {"a hole of a boundary without sides is dropped", {Poly(Square(0, 0, 4)), brBound(), Poly(HoleSquare(1, 1, 1))},
       {-1, -1, 1}, 0, 1, 1, 1, 4, 4},
      {"a Bezier side in a control mesh", {Poly(Square(0, 0, 1), true, 0, Bulge)}, {-1}, 1, 1, 1, 1, 4, 4},
  };
  for (Case const &c : cases) {
    SCOPED_TRACE(c.name);
    FreshModel();
    brArray<brBound> b = Arr(c.bounds);
    brArray<int> h = Arr(c.holes);
    brArray<brSurface *> sfs;
    brArray<brSfSet *> r = ss->GenSfSetBnd(b, h, brArray<brSurface>(), 0.0, c.type, 1, &sfs);
    EXPECT_EQ(r.Size(), c.sets);
    Counts n = Count();
    EXPECT_EQ(n.faced, c.faced);
    EXPECT_EQ(Loops(), c.loops);
    EXPECT_EQ(n.edges, c.edges);
    EXPECT_EQ(n.verts, c.verts);
    EXPECT_EQ(sfs.Size(), static_cast<int>(c.bounds.size()));
    for (int i = 0; i < r.Size(); i++) {
      EXPECT_EQ(r[i]->SsType(), c.type);
      EXPECT_EQ(r[i]->SsShl()->Check(), 0);
    }
  }
}

// Hole marks and given surfaces are read one per boundary: entries past the last boundary are
// never read, whatever they hold.
TEST_F(BoundTest, ListsLongerThanTheBoundariesAreReadUpToTheirCount) {
  brSurface const plane = GroundPlane();
  struct Case {
    char const *name;
    std::vector<int> holes;
    std::vector<brSurface> given;
  } const cases[] = {
      {"a mark past the last boundary", {-1, 7}, {}},
      {"a surface past the last boundary", {-1}, {brSurface(), plane}},
  };
  for (Case const &c : cases) {
    SCOPED_TRACE(c.name);
    FreshModel();
    brArray<brBound> b = Arr(std::vector<brBound>{Poly(Square(0, 0, 1))});
    brArray<brSurface *> sfs;
    brArray<brSfSet *> r = ss->GenSfSetBnd(b, Arr(c.holes), Arr(c.given), 0.0, 0, 1, &sfs);
    EXPECT_EQ(r.Size(), 1);
    ASSERT_EQ(sfs.Size(), 1);
    EXPECT_NE(sfs[0], nullptr);
  }
}

TEST_F(BoundTest, BoundaryRefusalsLeaveTheModelEmpty) {
  brSurface const plane = GroundPlane();
  struct Case {
    char const *name;
    std::vector<brBound> bounds;
    std::vector<int> holes;
    int type;
    bool surfaces;  // one given surface per boundary, with the level-0 set in use
    int error;      // 0 brErrInvBound, 1 brErrInvSsType, 2 brErrInvCvType, 3 brErrNoModule
  };
  // The second side starts half a unit from where the first ends.
  brBound open;
  open.Insert(Line(brVector(0, 0, 0), brVector(1, 0, 0)), -1);
  open.Insert(Line(brVector(1, 0.5, 0), brVector(1, 1, 0)), -1);
  open.Insert(Line(brVector(1, 1, 0), brVector(0, 0, 0)), -1);
  std::vector<Case> cases = {
      {"a side that does not reach the next", {open}, {-1}, 0, false, 0},
      {"the last side short of the first", {Poly({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0.5, 0}}, false)}, {-1}, 0, false, 0},
      {"a hole mark past the end", {Poly(Square(0, 0, 4)), Poly(HoleSquare(1, 1, 1))}, {-1, 2}, 0, false, 0},
      {"a hole mark naming its own boundary", {Poly(Square(0, 0, 4)), Poly(HoleSquare(1, 1, 1))}, {-1, 1}, 0, false, 0},
      {"fewer hole marks than boundaries", {Poly(Square(0, 0, 4)), Poly(HoleSquare(1, 1, 1))}, {-1}, 0, false, 0},
      {"a Bezier side in a polygon set", {Poly(Square(0, 0, 1), true, 2, Bulge)}, {-1}, 0, false, 1},
      {"a composite side", {Poly(Square(0, 0, 1), true, 1, Compo)}, {-1}, 2, false, 2},
      {"given surfaces at level 0", {Poly(Square(0, 0, 1))}, {-1}, 0, true, 3},
  };
  brSsOp *inUse = w->SsOpCell.InUse;
  for (Case const &c : cases) {
    SCOPED_TRACE(c.name);
    FreshModel();
    brArray<brBound> b = Arr(c.bounds);
    brArray<int> h = Arr(c.holes);
    brArray<brSurface> given;
    for (size_t i = 0; c.surfaces && i < c.bounds.size(); i++) given.Insert(plane, -1);
    brSsOp *op = c.surfaces || c.error == 2 ? w->SsOpCell.Level0 : inUse;
    w->SsOpCell.InUse = op;
    auto call = [&] { op->GenSfSetBnd(b, h, given, 0.0, c.type, 1, nullptr); };
    switch (c.error) {
      case 0: EXPECT_THROW(call(), brErrInvBound); break;
      case 1: EXPECT_THROW(call(), brErrInvSsType); break;
      case 2: EXPECT_THROW(call(), brErrInvCvType); break;
      default: EXPECT_THROW(call(), brErrNoModule); break;
    }
    w->SsOpCell.InUse = inUse;
    EXPECT_EQ(Count().shells, 0);
  }
}

// No composite set is built here: the shell maker refuses the first shell, after the checks that
// come before it, on every road of both builders (with a point list and no history too, where the
// indices would otherwise go straight to the direct builder); a face that makes no shell asks
// for none.
TEST_F(BoundTest, CompositeSetsAreRefusedByTheShellMaker) {
  brPoint at = P(0, 0, 0);
  std::string maker = ErrorSite<brErrNoModule>([&] { eu->MVFSS(3, &at, nullptr); });
  ASSERT_NE(maker, "no error");
  std::vector<brVector> sq = Square(0, 0, 1), speck = {{0, 0, 0}, {1e-9, 0, 0}, {0, 1e-9, 0}};
  brBound open;
  open.Insert(Line(brVector(0, 0, 0), brVector(1, 0, 0)), -1);
  open.Insert(Line(brVector(1, 0.5, 0), brVector(1, 1, 0)), -1);
  open.Insert(Line(brVector(1, 1, 0), brVector(0, 0, 0)), -1);
  brSurface const plane = GroundPlane();
  brArray<brPoint *> pts;
  struct Case {
    char const *name;
    std::function<void()> call;
    std::string site;  // of a brErrNoModule; "another error" for a boundary refused before
  };
  std::vector<Case> cases = {
      {"indexed faces without points", [&] { ss->GenSfSetIdx(Mesh(sq, {0, 1, 2, 3, -1}), 0.0, 3, brNoPoints, nullptr); }, maker},
      {"indexed faces with the final pass", [&] { ss->GenSfSetIdx(Mesh(sq, {0, 1, 2, 3, -1}), 0.0, 3, nullptr, nullptr); }, maker},
      {"indexed faces with a point list", [&] { ss->GenSfSetIdx(Mesh(sq, {0, 1, 2, 3, -1}), 0.0, 3, &pts, nullptr); }, maker},
      {"a face that collapses", [&] { ss->GenSfSetIdx(Mesh(speck, {0, 1, 2, -1}), 1e-6, 3, brNoPoints, nullptr); }, "no error"},
      {"a boundary", [&] { ss->GenSfSetBnd(Arr(std::vector<brBound>{Poly(sq)}), Arr(std::vector<int>{-1}), brArray<brSurface>(), 0.0, 3, 0, nullptr); }, maker},
      {"a boundary with a plane given", [&] { ss->GenSfSetBnd(Arr(std::vector<brBound>{Poly(sq)}), Arr(std::vector<int>{-1}), Arr(std::vector<brSurface>{plane}), 0.0, 3, 0, nullptr); }, maker},
      {"a boundary that does not close", [&] { ss->GenSfSetBnd(Arr(std::vector<brBound>{open}), Arr(std::vector<int>{-1}), brArray<brSurface>(), 0.0, 3, 0, nullptr); }, "another error"},
  };
  for (Case const &c : cases) {
    SCOPED_TRACE(c.name);
    FreshModel();
    EXPECT_EQ(ErrorSite<brErrNoModule>(c.call), c.site);
    EXPECT_EQ(Count().shells, 0);
  }
  FreshModel();
  EXPECT_THROW(ss->GenSfSetBnd(Arr(std::vector<brBound>{open}), Arr(std::vector<int>{-1}), brArray<brSurface>(), 0.0, 3, 0, nullptr),
               brErrInvBound);
}

TEST_F(BoundTest, SideCurvesBecomeCurveSequences) {
  struct Case {
    char const *name;
    std::vector<brBound> bounds;
    int type;
    int seqs, edges, verts;
    int error;  // -1 none, 0 brErrInvBound, 1 brErrInvCsType
  };
  std::vector<Case> cases = {
      {"a closed boundary is a ring", {Poly(Square(0, 0, 1))}, 0, 1, 4, 4, -1},
      {"an open one a chain", {Poly(Square(0, 0, 1), false)}, 0, 1, 3, 4, -1},
      {"two boundaries sharing a corner are joined there", {Poly(Square(0, 0, 1)), Poly(Square(1, 1, 1))}, 0, 1, 8, 7, -1},
      {"a Bezier side in a Bezier sequence", {Poly(Square(0, 0, 1), true, 1, Bulge)}, 1, 1, 4, 4, -1},
      {"a Bezier side in a polyline", {Poly(Square(0, 0, 1), true, 1, Bulge)}, 0, 0, 0, 0, 1},
      {"a gap between sides", {Poly({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}})}, 0, 0, 0, 0, -1},
  };
  // The gap case: two sides of which the second does not start where the first ends.
  brBound gap;
  gap.Insert(Line(brVector(0, 0, 0), brVector(1, 0, 0)), -1);
  gap.Insert(Line(brVector(1, 0.5, 0), brVector(1, 1, 0)), -1);
  cases.back().bounds = {gap};
  cases.back().error = 0;
  for (Case const &c : cases) {
    SCOPED_TRACE(c.name);
    FreshModel();
    brArray<brBound> b = Arr(c.bounds);
    if (c.error == 0) {
      EXPECT_THROW(cs->GenCvSeqBnd(b, 0.0, c.type, nullptr), brErrInvBound);
      continue;
    }
    if (c.error == 1) {
      EXPECT_THROW(cs->GenCvSeqBnd(b, 0.0, c.type, nullptr), brErrInvCsType);
      continue;
    }
    brArray<brCurve *> cvs;
    brArray<brCvSeq *> r = cs->GenCvSeqBnd(b, 0.0, c.type, &cvs);
    EXPECT_EQ(r.Size(), c.seqs);
    Counts n = Count();
    EXPECT_EQ(n.edges, c.edges);
    EXPECT_EQ(n.verts, c.verts);
    int sides = 0;
    for (brBound const &bd : c.bounds) sides += bd.Size(0);
    EXPECT_EQ(cvs.Size(), sides);
    for (int i = 0; i < r.Size(); i++) {
      EXPECT_EQ(r[i]->CsType(), c.type);
      EXPECT_EQ(r[i]->CsShl()->Check(), 0);
    }
  }
}

}  // namespace

namespace {

// A cubic Bezier from a to b bulging 30 in y.
brCurve Arch(brVector a, brVector b) {
  brVector p[4] = {a, a + (b - a) / 3.0 + brVector(0, 40, 0), a + (b - a) * (2.0 / 3.0) + brVector(0, 40, 0), b};
  brCurve c;
  c.SetBez3(p, 1e-6);
  return c;
}

}  // namespace

TEST_F(BoundTest, UniteMeasuresARelativeToleranceOnTheSequencesBoxes) {
  // An arch from (0, 0) to (10, 0) rising to y = 30 and a chain starting 1.5 further on. The
  // vertices alone span a diagonal of about 22 (5% of it: 1.1, the gap stays open); with the
  // arch the boxes span about 41 (5%: 2.05, the gap closes).
  brArray<brBound> arch, chain;
  arch.Insert(Poly({{0, 0, 0}, {10, 0, 0}}, false, 0, Arch), -1);
  chain.Insert(Poly({{11.5, 0, 0}, {21.5, 0, 0}, {21.5, -5, 0}}, false), -1);
  brArray<brCvSeq *> a = cs->GenCvSeqBnd(arch, 0.0, 1, nullptr);
  brArray<brCvSeq *> b = cs->GenCvSeqBnd(chain, 0.0, 1, nullptr);
  ASSERT_EQ(a.Size(), 1);
  ASSERT_EQ(b.Size(), 1);
  EXPECT_EQ(Count().verts, 5);
  brCvSeq *both[2] = {a[0], b[0]};
  brArray<brCvSeq *> u = cs->UniteCS(brArray<brCvSeq *>(both, 2), -0.05);
  EXPECT_EQ(u.Size(), 1);
  EXPECT_EQ(Count().verts, 4);
}
