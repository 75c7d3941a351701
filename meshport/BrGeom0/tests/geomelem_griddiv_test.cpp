// Adaptive grid sampling of surface data and the sampling machinery under it (span queue,
// strip triangles, grid read-out). Grid sizes are worked out by hand in the comments.
#include <cmath>
#include <functional>

#include "../../BrModel0/tests/model_test_env.h"
#include "brAdptTess.h"
#include "brGeomElem.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

// A surface datum of its own shape over a plane datum: only Eval and Knots take part in the
// division. The normal is taken from the numeric partial derivatives' cross product.
class Patch : public brSfPlane {
public:
  explicit Patch(std::function<brVector(double, double)> f) : m_f(std::move(f)) {}
  int Eval(double u, double v, brVector *p, brVector *, brVector *, brVector *n, brVector * = nullptr,
           brVector * = nullptr, brVector * = nullptr, brVector * = nullptr, brVector * = nullptr,
           brVector * = nullptr) const override {
    ++evals;
    if (throwAfter >= 0 && evals > throwAfter) throw brErrInvSfData("test", 1);
    if (p) *p = m_f(u, v);
    if (n) {
      double e = 1e-6;
      brVector du = m_f(u + e, v) - m_f(u - e, v), dv = m_f(u, v + e) - m_f(u, v - e);
      *n = (du % dv).Unit();
    }
    return 1;
  }
  brArray<brKnot> Knots(int dir) const override { return dir == 1 ? ku : kv; }

  brArray<brKnot> ku, kv;
  mutable long evals = 0;
  long throwAfter = -1;

private:
  std::function<brVector(double, double)> m_f;
};

// A half circle over a line datum that can fail after a number of evaluations.
class Bend : public brCvLine {
public:
  void Eval(double t, brVector *p, brVector *, brVector *) const override {
    ++evals;
    if (throwAfter >= 0 && evals > throwAfter) throw brErrInvSfData("test", 2);
    if (p) *p = brVector(std::cos(kPi * t), std::sin(kPi * t), 0);
  }
  mutable long evals = 0;
  long throwAfter = -1;
};

brVector Flat(double u, double v) { return brVector(u, v, 0); }
brVector Saddle(double u, double v) { return brVector(u, v, u * v); }
// Quarter cylinders of radius 1, bent in u or in v.
brVector CylU(double u, double v) { return brVector(std::cos(kPi / 2 * u), std::sin(kPi / 2 * u), v); }
brVector CylV(double u, double v) { return brVector(u, std::cos(kPi / 2 * v), std::sin(kPi / 2 * v)); }
brVector BigFlat(double u, double v) { return brVector(10 * u, 10 * v, 0); }
// Small, with a bump that vanishes on every line of the initial grid.
brVector TinyBump(double u, double v) {
  return brVector(0.05 * u, 0.05 * v, 0.02 * std::sin(2 * kPi * u) * std::sin(2 * kPi * v));
}

brArray<brKnot> KnotList(std::initializer_list<double> vals) {
  brArray<brKnot> k(static_cast<int>(vals.size()));
  int i = 0, last = static_cast<int>(vals.size()) - 1;
  for (double v : vals) {
    k[i] = brKnot(v, i == 0 || i == last ? 4 : 1);
    ++i;
  }
  return k;
}

}  // namespace

class GridDivTest : public ModelTest {};

TEST_F(GridDivTest, GridSizesFollowTheDeviationAndTheBudgets) {
  struct Row {
    char const *what;
    brVector (*f)(double, double);
    int mode, count;
    double tol;
    int flags, nu, nv;
  };
  Row const rows[] = {
      // Flat: the initial 3 x 3 grid passes.
      {"flat", Flat, 0, 4, 1e-3, 0, 3, 3},
      // Count 1: no insertions allowed, so one pass over u (both spans split) and the stop.
      {"saddle count 1", Saddle, 0, 1, 1e-3, 0, 5, 3},
      // Count 4: six insertions; u pass (nu 5), v pass (nv 5), then 6 < 4 + 3 + 3 stops.
      {"cylinder bent in u", CylU, 0, 4, 1e-3, 0, 5, 5},
      // Starts with v (Lv > Lu); the flat-in-u cells still fail at their centres, so u follows.
      {"cylinder bent in v", CylV, 0, 4, 1e-3, 0, 5, 5},
      // 0x40 with a straight, even boundary v = 0 adds 0x20: v only, budget 10; nv 5, then 9.
      {"cylinder bent in v, hint 0x40", CylV, 0, 4, 1e-3, 0x40, 3, 9},
      {"cylinder bent in u, hint 0x80", CylU, 0, 4, 1e-3, 0x80, 9, 3},
      {"saddle, hint 0x10", Saddle, 0, 4, 0.0, 0x10, 5, 3},
      {"saddle, hint 0x20", Saddle, 0, 4, 0.0, 0x20, 3, 5},
      // Count 8 counts points: 81 of them; passes u, v, u, v, then (8 + 9) x 9 > 81 stops.
      {"saddle count 8, tol 0", Saddle, 0, 8, 0.0, 0, 9, 9},
      // Sized division: flat triangles whose edge across the strip is longer than the step
      // (100 x tol = 1) fail by size, until the lines are 0.625 apart.
      {"10 x 10 plane, mode 4", BigFlat, 4, 16, 0.01, 0, 17, 17},
      // Sized division: every measured edge within the chord limit (0.1) passes unmeasured.
      {"tiny bump, mode 4", TinyBump, 4, 4, 0.01, 0, 3, 3},
  };
  for (Row const &r : rows) {
    Patch p(r.f);
    int nu = -1, nv = -1;
    brArray<brVector> prm, pts;
    p.GridDiv(&nu, &nv, &prm, &pts, nullptr, r.mode, r.count, r.tol, r.flags);
    EXPECT_EQ(nu, r.nu) << r.what;
    EXPECT_EQ(nv, r.nv) << r.what;
    ASSERT_EQ(prm.Size(), nu * nv) << r.what;
    ASSERT_EQ(pts.Size(), nu * nv) << r.what;
    // Row by row in v, u fastest; every point is the surface's at its parameters.
    for (int iv = 0; iv < nv; iv++)
      for (int iu = 0; iu < nu; iu++) {
        brVector const &q = prm[iv * nu + iu];
        EXPECT_EQ(q.Y(), prm[iv * nu].Y()) << r.what;
        EXPECT_EQ(q.X(), prm[iu].X()) << r.what;
        EXPECT_EQ(q.Z(), 0.0);
        if (iu > 0) {
          EXPECT_LT(prm[iv * nu + iu - 1].X(), q.X()) << r.what;
        }
        if (iv > 0) {
          EXPECT_LT(prm[(iv - 1) * nu].Y(), q.Y()) << r.what;
        }
        brVector e = r.f(q.X(), q.Y());
        EXPECT_VEC_NEAR(pts[iv * nu + iu], e.X(), e.Y(), e.Z(), 0.0);
      }
  }
  // The same bump outside mode 4 is measured and refined.
  Patch bump(TinyBump);
  int nu = 0, nv = 0;
  bump.GridDiv(&nu, &nv, nullptr, nullptr, nullptr, 0, 4, 0.01, 0);
  EXPECT_GT(nu * nv, 9);
}

TEST_F(GridDivTest, InitialLinesComeFromTheKnots) {
  Patch p(Flat);
  p.ku = KnotList({0.0, 0.3, 0.6, 1.0});
  p.kv = KnotList({0.0, 0.2, 1.0});
  int nu = 0, nv = 0;
  brArray<brVector> prm;
  p.GridDiv(&nu, &nv, &prm, nullptr, nullptr, 0, 4, 1e-3, 0);
  ASSERT_EQ(nu, 4);
  ASSERT_EQ(nv, 3);
  double const us[] = {0.0, 0.3, 0.6, 1.0}, vs[] = {0.0, 0.2, 1.0};
  for (int iv = 0; iv < nv; iv++)
    for (int iu = 0; iu < nu; iu++) EXPECT_VEC_NEAR(prm[iv * nu + iu], us[iu], vs[iv], 0, 0);
  // One list empty: both fall back to the end knots, with a line at 0.5 each way.
  p.kv = brArray<brKnot>();
  p.GridDiv(&nu, &nv, &prm, nullptr, nullptr, 0, 4, 1e-3, 0);
  EXPECT_EQ(nu, 3);
  EXPECT_EQ(nv, 3);
  EXPECT_EQ(prm[1].X(), 0.5);
  // Knots out of order or outside the square place no line.
  p.ku = KnotList({0.0, 0.6, 0.3, 1.5, 1.0});
  p.kv = KnotList({0.0, 1.0});
  p.GridDiv(&nu, &nv, &prm, nullptr, nullptr, 0, 4, 1e-3, 0);
  EXPECT_EQ(nu, 3);
  EXPECT_EQ(prm[1].X(), 0.6);
}

TEST_F(GridDivTest, TheDiagonalIsChosenFromTheCorners) {
  // A sheared sheet (corner diagonal (1,0)-(0,1) the shorter, so diagonal 2) bent only across
  // that diagonal's direction: along u + v = const the height is constant, so triangles cut
  // along diagonal 2 deviate 2h^2/9 x 0.018 = 0.001 at the initial h = 0.5, within 0.002.
  // Bent across the other diagonal the same triangles deviate three times as much.
  auto along = [](double u, double v) { return brVector(u + 2 * v, v, 0.018 * (u + v - 1) * (u + v - 1)); };
  auto across = [](double u, double v) { return brVector(u + 2 * v, v, 0.018 * (u - v) * (u - v)); };
  Patch a(along), b(across);
  int nu = 0, nv = 0;
  a.GridDiv(&nu, &nv, nullptr, nullptr, nullptr, 0, 4, 0.002, 0);
  EXPECT_EQ(nu * nv, 9);
  b.GridDiv(&nu, &nv, nullptr, nullptr, nullptr, 0, 4, 0.002, 0);
  EXPECT_GT(nu * nv, 9);
}

TEST_F(GridDivTest, NormalsAndMissingOutputs) {
  Patch p(Saddle);
  int nu = 0, nv = 0;
  brArray<brVector> prm, pts, nrm;
  p.GridDiv(&nu, &nv, &prm, &pts, &nrm, 0, 4, 1e-3, 0);
  ASSERT_EQ(nrm.Size(), nu * nv);
  for (int k = 0; k < nrm.Size(); k++) {
    brVector n;
    p.Eval(prm[k].X(), prm[k].Y(), nullptr, nullptr, nullptr, &n);
    EXPECT_VEC_NEAR(nrm[k], n.X(), n.Y(), n.Z(), 0.0);
  }
  // Nothing asked for; a count of 0 or below ends after the first pass.
  p.GridDiv(nullptr, nullptr, nullptr, nullptr, nullptr, 0, 4, 1e-3, 0);
  for (int count : {0, -7}) {
    p.GridDiv(&nu, &nv, nullptr, nullptr, nullptr, 0, count, 1e-3, 0);
    EXPECT_EQ(nu, 5) << count;
    EXPECT_EQ(nv, 3) << count;
  }
}

TEST_F(GridDivTest, NodesGoBackToTheirPoolOnEveryPath) {
  int live = brAdptNode::MemPool.Live;
  Patch p(Saddle);
  p.GridDiv(nullptr, nullptr, nullptr, nullptr, nullptr, 0, 8, 0.0, 0);
  EXPECT_EQ(brAdptNode::MemPool.Live, live);
  // A datum that fails half-way: the error passes through and no node stays behind.
  for (long after : {0L, 3L, 12L, 40L, 200L}) {
    p.evals = 0;
    p.throwAfter = after;
    EXPECT_THROW(p.GridDiv(nullptr, nullptr, nullptr, nullptr, nullptr, 0, 8, 0.0, 0), brErrInvSfData);
    EXPECT_EQ(brAdptNode::MemPool.Live, live) << after;
  }
  // The same for the curve division, in halves and on one span.
  Bend c;
  for (int count : {100, -100}) {
    brArray<double> prm;
    c.evals = 0;
    c.throwAfter = -1;
    c.PllnDiv(&prm, nullptr, 0, count, 1e-4);
    EXPECT_GT(prm.Size(), 20);
    EXPECT_EQ(brAdptNode::MemPool.Live, live);
    for (long after : {0L, 1L, 2L, 3L, 30L}) {
      c.evals = 0;
      c.throwAfter = after;
      EXPECT_THROW(c.PllnDiv(&prm, nullptr, 0, count, 1e-4), brErrInvSfData);
      EXPECT_EQ(brAdptNode::MemPool.Live, live) << after;
    }
  }
}

TEST_F(GridDivTest, RefinementStepsCountAgainstTheBudget) {
  Bend c;
  brAdptTess t;
  brAdptNode *a = t.NewNode(0, brVector(1, 0, 0), nullptr), *b = t.NewNode(1, brVector(-1, 0, 0), a);
  brAdptQueue q;
  q.PushPair(a, b);
  // Bent everywhere: every step splits, breadth first, until the budget ends.
  EXPECT_EQ(c.RefineSpans(&q, 7, 1e-3, 0, 0), 7);
  int n = 0;
  for (brAdptNode *i = a; i; i = i->Next) ++n;
  EXPECT_EQ(n, 9);  // 2 ends and 7 middles: the first three generations in full
  EXPECT_EQ(q.Count(), 16);
  // Within a generous tolerance every span is accepted and the queue runs dry early.
  EXPECT_EQ(c.RefineSpans(&q, 100, 10.0, 0, 0), 8);
  EXPECT_EQ(q.Count(), 0);
  a->Join(nullptr);
  while (a) {
    brAdptNode *next = a->Next;
    delete a;
    a = next;
  }
}

TEST(AdaptiveQueueTest, PairsMarkersGrowthAndWrap) {
  brAdptTess t;
  brAdptNode *n[4];
  for (brAdptNode *&x : n) x = t.NewNode(0, brVector(), nullptr);
  brAdptQueue q;
  brAdptNode *a, *b;
  q.Front(&a, &b);
  EXPECT_EQ(a, nullptr);
  q.Back(&a, &b);
  EXPECT_EQ(b, nullptr);
  // A single entry (a curve list's start node before the rest is queued) is read as it
  // stands: the front pair is that node and the empty place after it, the back pair the empty
  // place before it and that node.
  q.Push(n[0]);
  q.Front(&a, &b);
  EXPECT_EQ(a, n[0]);
  EXPECT_EQ(b, nullptr);
  q.Back(&a, &b);
  EXPECT_EQ(a, nullptr);
  EXPECT_EQ(b, n[0]);
  q.Remove(n[0]);
  EXPECT_EQ(q.Count(), 0);
  // An empty queue takes a pair twice (the span and its marker); a queued pair is refused;
  // a new one replaces the marker and is copied as the next.
  EXPECT_EQ(q.AddPair(n[0], n[1]), 1);
  EXPECT_EQ(q.Count(), 4);
  EXPECT_EQ(q.AddPair(n[0], n[1]), 0);
  EXPECT_EQ(q.AddPair(n[2], n[3]), 1);
  EXPECT_EQ(q.Count(), 6);
  brAdptNode *seq[3][2] = {{n[0], n[1]}, {n[2], n[3]}, {n[2], n[3]}};
  for (auto &s : seq) {
    q.Front(&a, &b);
    EXPECT_EQ(a, s[0]);
    EXPECT_EQ(b, s[1]);
    q.PopPair();
  }
  EXPECT_EQ(q.Count(), 0);
  // Past 100 entries with the head moved on: the ring doubles and keeps its order, and pairs
  // read across the end of the storage come out whole.
  for (int i = 0; i < 30; i++) q.PushPair(n[0], n[1]);
  for (int i = 0; i < 20; i++) q.PopPair();
  for (int i = 0; i < 60; i++) q.PushPair(n[i % 2 * 2], n[i % 2 * 2 + 1]);
  EXPECT_EQ(q.Count(), 140);
  q.Back(&a, &b);
  EXPECT_EQ(a, n[2]);
  EXPECT_EQ(b, n[3]);
  for (int i = 0; i < 10; i++) q.PopPair();
  for (int i = 0; i < 60; i++) {
    q.Front(&a, &b);
    EXPECT_EQ(a, n[i % 2 * 2]) << i;
    EXPECT_EQ(b, n[i % 2 * 2 + 1]) << i;
    q.PopPair();
  }
  EXPECT_EQ(q.Count(), 0);
  for (brAdptNode *x : n) delete x;
}

TEST(AdaptiveGridTest, StripTrianglesContainmentAndReadOut) {
  brAdptTess t;
  // The 2 x 2 grid of the unit square, z = u * v at (1, 1).
  brAdptNode *r0 = t.NewNode(0, brVector(0, 0, 0), nullptr), *r01 = t.NewNode(1, brVector(1, 0, 0), r0);
  brAdptNode *r1 = t.NewNode(0, brVector(0, 1, 0), nullptr), *r11 = t.NewNode(1, brVector(1, 1, 1), r1);
  brAdptNode *c0 = t.NewNode(0, brVector(0, 0, 0), nullptr), *c01 = t.NewNode(1, brVector(0, 1, 0), c0);
  brAdptNode *c1 = t.NewNode(0, brVector(1, 0, 0), nullptr), *c11 = t.NewNode(1, brVector(1, 1, 1), c1);
  t.LinkPair(r0, c0);
  t.LinkPair(r01, c1);
  t.LinkPair(r1, c01);
  t.LinkPair(r11, c11);
  brArray<brVector> prm, pts;
  int nu = 0, nv = 0;
  t.OutGrid(r0, c0, &nu, &nv, &prm, &pts, nullptr);
  ASSERT_EQ(prm.Size(), 4);
  double const order[4][2] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
  for (int k = 0; k < 4; k++) EXPECT_VEC_NEAR(prm[k], order[k][0], order[k][1], 0, 0);
  // The one cell of the u strip: diagonal 1 gives (A0, B1, A1) then (A0, B0, B1), diagonal 2
  // (A0, B0, A1) then (B0, B1, A1); centres are the corners' mean parameters.
  brArray<brVector> nrm, crn;
  brArray<double> cu, cv, lu, lv;
  double bu, bv;
  t.MeshStrip(r0, r01, 1, 1, &nrm, &crn, &cu, &cv, &lu, &lv, &bu, &bv);
  ASSERT_EQ(nrm.Size(), 2);
  EXPECT_VEC_NEAR(crn[1], 1, 1, 1, 0);
  EXPECT_VEC_NEAR(crn[2], 0, 1, 0, 0);
  EXPECT_VEC_NEAR(crn[4], 1, 0, 0, 0);
  EXPECT_NEAR(cu[0], 1.0 / 3, 1e-15);
  EXPECT_NEAR(cv[0], 2.0 / 3, 1e-15);
  EXPECT_EQ(lv[1], 1.0);
  EXPECT_EQ(bu, 1.0);
  brVector n0 = (brVector(1, 1, 1) % brVector(0, 1, 0)).Unit();
  EXPECT_VEC_NEAR(nrm[0], n0.X(), n0.Y(), n0.Z(), 1e-15);
  t.MeshStrip(r0, r01, 1, 2, &nrm, &crn, &cu, &cv, &lu, &lv, &bu, &bv);
  EXPECT_VEC_NEAR(crn[1], 1, 0, 0, 0);
  EXPECT_VEC_NEAR(crn[3], 1, 0, 0, 0);
  EXPECT_VEC_NEAR(crn[4], 1, 1, 1, 0);
  EXPECT_VEC_NEAR(nrm[0], 0, 0, 1, 0);
  // Inserting the line u = 0.5 gives every row a node and the u spine a new node.
  brArray<brVector> line(2);
  line[0] = brVector(0.5, 0, 0);
  line[1] = brVector(0.5, 1, 0.5);
  brAdptQueue q;
  q.PushPair(r0, r01);
  t.InsertLine(line, 0.5, &q, r0, r01);
  EXPECT_EQ(r0->Next->Prm, 0.5);
  EXPECT_EQ(r1->Next->Prm, 0.5);
  EXPECT_EQ(r0->Next->Pair->Next->Pnt.Z(), 0.5);
  brAdptNode *a, *b;
  q.Front(&a, &b);
  EXPECT_EQ(a, r0);
  EXPECT_EQ(b, r0->Next);
  t.OutGrid(r0, c0, &nu, &nv, &prm, nullptr, nullptr);
  EXPECT_EQ(nu, 3);
  EXPECT_VEC_NEAR(prm[4], 0.5, 1, 0, 0);
  int live = brAdptNode::MemPool.Live;
  t.FreeGrid(r0, c0);
  EXPECT_EQ(brAdptNode::MemPool.Live, live - 12);
  // Containment is strict: edges, corners and degenerate triangles hold nothing.
  brVector A(0, 0, 0), B(1, 0, 0), C(0, 1, 0), N(0, 0, 1);
  struct Case {
    brVector q;
    int in;
  } const cases[] = {{brVector(0.2, 0.2, 0), 1}, {brVector(0.5, 0, 0), 0}, {brVector(0, 0, 0), 0},
                     {brVector(0.6, 0.6, 0), 0}, {brVector(0.2, 0.2, 5), 1}};
  for (Case const &c : cases) EXPECT_EQ(t.IsInTri(c.q, A, B, C, N), c.in) << c.q.X();
  EXPECT_EQ(t.IsInTri(brVector(0.5, 0, 0), A, B, brVector(2, 0, 0), N), 0);
}
