#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "../../BrBase1/tests/geom_fixture.h"
#include "brRSSTree.h"
#include "kaxTestFolder.h"
#include "prox_reference.h"

namespace {

class RSSTreeTest : public GeomTest {};

brPolygon Make(std::vector<brVector> const &pts, std::vector<int> const &idx) {
  return brPolygon(pts.data(), static_cast<int>(pts.size()), idx.data(), static_cast<int>(idx.size()),
                   nullptr, 0, nullptr, 0, nullptr, 0, nullptr, 0, nullptr, 0, nullptr, 0, 1, 1);
}

// The two triangles of every quad of an (n + 1) x (n + 1) grid of points, row by row.
std::vector<int> GridTriangles(int n) {
  std::vector<int> idx;
  for (int i = 0; i < n; i++)
    for (int j = 0; j < n; j++) {
      int v = i * (n + 1) + j;
      idx.insert(idx.end(), {v, v + 1, v + n + 2, -1, v, v + n + 2, v + n + 1, -1});
    }
  return idx;
}

// A random-ish surface patch: a grid of n x n quads (two triangles each) lifted by a bump,
// turned and moved.
brPolygon Patch(int n, std::mt19937 &rng, brVector const &shift, double scale = 1.0) {
  std::uniform_real_distribution<double> u(-0.05, 0.05), ang(0, 6.28);
  double a = ang(rng), b = ang(rng);
  std::vector<brVector> pts;
  for (int i = 0; i <= n; i++)
    for (int j = 0; j <= n; j++) {
      double x = double(i) / n, y = double(j) / n, z = 0.2 * std::sin(3 * x + 2 * y) + u(rng);
      brVector p(x + u(rng), y + u(rng), z);
      p.Rotate(brVector(0, 0, 1), a);
      p.Rotate(brVector(1, 0, 0), b);
      pts.push_back(scale * (p + shift));
    }
  return Make(pts, GridTriangles(n));
}

double OnSet(brPolygon const &p, brVector const &q) {
  double best = HUGE_VAL;
  for (int i = 0; i + 3 < p.IdxSize(); i += 4) {
    brVector T[3] = {p.GetPnt(p.GetIdx(i)), p.GetPnt(p.GetIdx(i + 1)), p.GetPnt(p.GetIdx(i + 2))};
    best = std::min(best, ref::PointToTri2(T, q));
  }
  return std::sqrt(best);
}

// The tree's distance between two meshes equals the minimum over all triangle pairs, and
// the points lie on their own meshes at that distance.
TEST_F(RSSTreeTest, DistanceEqualsBruteForce) {
  struct Case {
    unsigned seed;
    int n;
    double gap;
    double scale;
  };
  for (Case c : {Case{1, 3, 0.3, 1}, Case{2, 6, 0.05, 1}, Case{3, 8, 1.5, 1}, Case{4, 10, 0.0, 1},
                 Case{5, 5, 0.6, 1}, Case{6, 12, 0.2, 1}, Case{7, 1, 0.4, 1}, Case{8, 9, 3.0, 1},
                 Case{9, 12, 0.1, 0.05}, Case{10, 10, 0.3, 0.02}}) {
    std::mt19937 rng(c.seed);
    brPolygon a = Patch(c.n, rng, brVector(), c.scale),
              b = Patch(c.n + 1, rng, brVector(c.gap, 0.3, c.gap), c.scale);
    double want = ref::SetSet(a, b);
    brRSSTree ta(a), tb(b);
    brVector pa, pb;
    double d = ta.Dist(tb, &pa, &pb);
    SCOPED_TRACE(testing::Message() << "seed " << c.seed);
    EXPECT_NEAR(d, want, 1e-6);
    EXPECT_NEAR(pa.Dist(pb), d, 1e-6);
    EXPECT_LT(OnSet(a, pa), 1e-6);
    EXPECT_LT(OnSet(b, pb), 1e-6);
    // Swapped roles give the same distance.
    EXPECT_NEAR(tb.Dist(ta, nullptr, nullptr), want, 1e-6);
  }
}

// The polygon sets' distance without face positions goes through the trees and agrees with
// the pairwise form; a group naming a missing point is left out of the tree, not read.
TEST_F(RSSTreeTest, PolygonDistanceThroughTrees) {
  for (unsigned seed : {21u, 22u, 23u}) {
    std::mt19937 rng(seed);
    brPolygon a = Patch(5, rng, brVector()), b = Patch(4, rng, brVector(0.4, 0.2, 0.7));
    brVector pa, pb, qa, qb;
    int fa, fb;
    double pairs = a.Dist(b, &pa, &pb, &fa, &fb);
    double trees = a.Dist(b, &qa, &qb, nullptr, nullptr);
    EXPECT_NEAR(trees, pairs, 1e-9);
    EXPECT_NEAR(qa.Dist(qb), trees, 1e-9);
  }
  brPolygon bad = Make({brVector(0, 0, 0), brVector(1, 0, 0), brVector(0, 1, 0)},
                       {0, 1, 2, -1, 0, 7, -1, -1});
  brPolygon one = Make({brVector(0, 0, 3), brVector(1, 0, 3), brVector(0, 1, 3)}, {0, 1, 2, -1});
  EXPECT_DOUBLE_EQ(bad.Dist(one, nullptr, nullptr, nullptr, nullptr), 3.0);
}

TEST_F(RSSTreeTest, SmallSetsGiveOneLeaf) {
  std::mt19937 rng(9);
  for (int tris = 1; tris <= 3; tris++) {
    std::vector<brVector> pts;
    std::vector<int> idx;
    for (int t = 0; t < tris; t++) {
      for (int k = 0; k < 3; k++) pts.push_back(ref::RandVec(rng, -1, 1));
      idx.insert(idx.end(), {3 * t, 3 * t + 1, 3 * t + 2, -1});
    }
    brRSSTree tree(Make(pts, idx));
    ASSERT_NE(tree.child[0], nullptr);
    EXPECT_TRUE(tree.child[0]->IsLeaf());
    EXPECT_EQ(tree.child[1], nullptr);
    EXPECT_EQ(static_cast<brRSSLeaf *>(tree.child[0])->idx.Size(), 4 * tris);
  }
}

// A set without triangles: +infinity, and the points keep what they held.
TEST_F(RSSTreeTest, EmptySetAnswersInfinity) {
  std::mt19937 rng(3);
  brPolygon empty = Make({brVector(1, 2, 3)}, {0, -1});
  brRSSTree te(empty), tp(Patch(4, rng, brVector()));
  brVector pa(7, 7, 7), pb(8, 8, 8);
  EXPECT_EQ(te.Dist(tp, &pa, &pb), HUGE_VAL);
  EXPECT_EQ(tp.Dist(te, &pa, &pb), HUGE_VAL);
  EXPECT_EQ(te.Dist(te, &pa, &pb), HUGE_VAL);
  EXPECT_VEC_NEAR(pa, 7, 7, 7, 0);
  EXPECT_VEC_NEAR(pb, 8, 8, 8, 0);
}

TEST_F(RSSTreeTest, IdenticalSetsTouch) {
  std::mt19937 rng(12);
  brPolygon a = Patch(7, rng, brVector());
  brRSSTree t1(a), t2(a);
  brVector pa, pb;
  EXPECT_EQ(t1.Dist(t2, &pa, &pb), 0.0);
  EXPECT_LT(pa.Dist(pb), 1e-9);
}

// Sets that only share a vertex touch: rounding in the fitted volumes must not prune the
// pair whose upper bound is that vertex (a fuzz find).
TEST_F(RSSTreeTest, SharedVertexTouches) {
  brPolygon p = Make({brVector(0.25, 0.25, 0.75), brVector(1.25, 2, 0.5), brVector(1.5, 1.25, 1.25),
                      brVector(0, 0.25, 0.25)},
                     {0, 1, 3, -1, 3, 3, 3, -1, 3, 0, 3, -1});
  brPolygon q = Make({brVector(0.25, 0.25, 0.75)}, {0, 0, 0, -1, 0, 0, 0, -1, 0, 0, 0, -1, 0, 0, 0, -1});
  brRSSTree tp(p), tq(q);
  brVector a, b;
  EXPECT_EQ(tp.Dist(tq, &a, &b), 0.0);
  EXPECT_VEC_NEAR(a, 0.25, 0.25, 0.75, 1e-12);
}

// The tree keeps its own copy: the caller's set may change after the build.
TEST_F(RSSTreeTest, TreeOwnsItsCopy) {
  brPolygon a = Make({brVector(0, 0, 0), brVector(1, 0, 0), brVector(0, 1, 0)}, {0, 1, 2, -1});
  brPolygon b = Make({brVector(0, 0, 2), brVector(1, 0, 2), brVector(0, 1, 2)}, {0, 1, 2, -1});
  brRSSTree ta(a), tb(b);
  a.GetPnt(0) = brVector(0, 0, 100);
  EXPECT_DOUBLE_EQ(ta.Dist(tb, nullptr, nullptr), 2.0);
}

// Fitting a known rectangle of points: the rectangle spans it, radius 0 (planar set).
TEST_F(RSSTreeTest, FitOfAFlatRectangle) {
  std::vector<brVector> pts;
  for (int i = 0; i <= 4; i++)
    for (int j = 0; j <= 2; j++) pts.push_back(brVector(i, j, 1.0));
  std::vector<int> idx;
  for (int i = 0; i < 4; i++)
    for (int j = 0; j < 2; j++) {
      int v = i * 3 + j;
      idx.insert(idx.end(), {v, v + 3, v + 4, -1, v, v + 4, v + 1, -1});
    }
  brPolygon p = Make(pts, idx);
  std::vector<int> all(idx.size() / 4);
  for (size_t i = 0; i < all.size(); i++) all[i] = static_cast<int>(i);
  brRSSNode nd(all.data(), static_cast<int>(all.size()), p);
  EXPECT_NEAR(nd.r, 0.0, 1e-12);
  double s1 = (nd.c1 - nd.c0).Length(), s2 = (nd.c2 - nd.c0).Length();
  EXPECT_NEAR(std::max(s1, s2), 4.0, 1e-9);
  EXPECT_NEAR(std::min(s1, s2), 2.0, 1e-9);
  EXPECT_NEAR((nd.c1 - nd.c0) * (nd.c2 - nd.c0), 0.0, 1e-9);
  for (brVector const &c : {nd.c0, nd.c1, nd.c2, nd.c1 + nd.c2 - nd.c0}) {
    EXPECT_NEAR(c.Z(), 1.0, 1e-9);
    EXPECT_TRUE(std::fabs(c.X()) < 1e-9 || std::fabs(c.X() - 4) < 1e-9);
  }
  // Extreme vertices are vertices of the set.
  for (auto const &e : nd.ext) {
    bool found = false;
    for (auto const &q : pts) found = found || (q - e).Length2() == 0.0;
    EXPECT_TRUE(found);
  }

  // Triangles all on one line: the sides across are widened to 10 tol, never zero.
  brPolygon line = Make({brVector(0, 0, 0), brVector(1, 0, 0), brVector(2, 0, 0)}, {0, 1, 2, -1});
  int one = 0;
  brRSSNode thin(&one, 1, line);
  double a = (thin.c1 - thin.c0).Length(), b = (thin.c2 - thin.c0).Length();
  EXPECT_NEAR(std::min(a, b), 10 * eps.DistTol(), 1e-15);
  EXPECT_NEAR(std::max(a, b), 2.0, 1e-12);
}

// A mesh whose triangles all lie on one line (zero areas) and a lopsided fan still build,
// and the distance from them is right.
TEST_F(RSSTreeTest, DegenerateMeshesBuild) {
  std::vector<brVector> pts;
  std::vector<int> idx;
  for (int i = 0; i < 40; i++) {
    pts.push_back(brVector(i, 0, 0));
    if (i >= 2) idx.insert(idx.end(), {i - 2, i - 1, i, -1});
  }
  brPolygon line = Make(pts, idx);
  // A fan with areas growing geometrically: the big-triangle rule peels one at a time.
  std::vector<brVector> fp = {brVector(0, 0, 5)};
  std::vector<int> fi;
  for (int i = 0; i < 200; i++) {
    double s = std::pow(1.1, i);
    fp.push_back(brVector(s, 0, 5));
    fp.push_back(brVector(0, s, 5));
    fi.insert(fi.end(), {0, 2 * i + 1, 2 * i + 2, -1});
  }
  brPolygon fan = Make(fp, fi);
  brRSSTree tl(line), tf(fan);
  EXPECT_NEAR(tl.Dist(tf, nullptr, nullptr), ref::SetSet(line, fan), 1e-9);
}

// The debug log stays open until the process ends, so a test that opens it runs its checks in a
// fresh copy of this program (another test, or a repeat, may have opened it here already); the
// copy's failures show in its output and fail the test through its exit code.
template <class Body>
void InOwnProcess(Body body) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        body();
        std::exit(testing::Test::HasFailure() ? 1 : 0);
      },
      testing::ExitedWithCode(0), "");
}

// The debug log: nothing without the variable; with it, the build writes a line per child.
// A flat n x n grid of the unit square, lifted to height z.
brPolygon Grid(int n, double z, double shift = 0.0) {
  std::vector<brVector> pts;
  for (int i = 0; i <= n; i++)
    for (int j = 0; j <= n; j++) pts.emplace_back(double(i) / n + shift, double(j) / n + shift, z);
  return Make(pts, GridTriangles(n));
}

// The query takes its pairs nearest first, out of the level-by-level order the debug log
// shows; it must still answer the same distance with the same points, also where many
// triangle pairs lie at the one least distance (parallel grids, identical sets) and the last
// of them in that order gives the points.
TEST_F(RSSTreeTest, AnswersAsTheLoggedWalk) {
  InOwnProcess([] {
    std::mt19937 rng(5);
    struct Case {
      char const *what;
      brPolygon a, b;
    } cases[] = {
        {"parallel grids", Grid(6, 0.0), Grid(6, 1.0)},
        {"parallel grids, offset", Grid(7, 0.0), Grid(5, 0.5, 0.3)},
        {"identical sets", Grid(5, 0.0), Grid(5, 0.0)},
        {"patches", Patch(9, rng, brVector()), Patch(8, rng, brVector(0.4, 0.2, 0.3))},
        {"patches far apart", Patch(6, rng, brVector()), Patch(7, rng, brVector(3, 1, 0))},
    };
    struct Answer {
      double d;
      brVector pa, pb;
    };
    std::vector<Answer> quiet;
    unsetenv("_BR_DBG_RSSTREE");
    ASSERT_EQ(brRSSLogOpen(), 0);
    for (auto const &c : cases) {
      brRSSTree ta(c.a), tb(c.b);
      Answer w;
      w.d = ta.Dist(tb, &w.pa, &w.pb);
      quiet.push_back(w);
    }
    std::string path = (kaxtest::TestFolder() / "walk.log").string();
    setenv("_BR_DBG_RSSTREE", path.c_str(), 1);
    ASSERT_EQ(brRSSLogOpen(), 1);
    for (size_t k = 0; k < quiet.size(); k++) {
      SCOPED_TRACE(cases[k].what);
      brRSSTree ta(cases[k].a), tb(cases[k].b);
      brVector pa, pb;
      EXPECT_EQ(ta.Dist(tb, &pa, &pb), quiet[k].d);
      EXPECT_EQ(pa.X(), quiet[k].pa.X());
      EXPECT_EQ(pa.Y(), quiet[k].pa.Y());
      EXPECT_EQ(pa.Z(), quiet[k].pa.Z());
      EXPECT_EQ(pb.X(), quiet[k].pb.X());
      EXPECT_EQ(pb.Y(), quiet[k].pb.Y());
      EXPECT_EQ(pb.Z(), quiet[k].pb.Z());
    }
  });
}

TEST_F(RSSTreeTest, DebugLog) {
  InOwnProcess([] {
    std::mt19937 rng(2);
    unsetenv("_BR_DBG_RSSTREE");
    EXPECT_EQ(brRSSLogOpen(), 0);
    std::string path = (kaxtest::TestFolder() / "rsstree.log").string();
    {
      std::ofstream old(path);
      old << "old contents\n";
    }
    setenv("_BR_DBG_RSSTREE", path.c_str(), 1);
    brPolygon a = Patch(3, rng, brVector()), b = Patch(3, rng, brVector(2, 0, 0));
    brRSSTree ta(a), tb(b);
    ta.Dist(tb, nullptr, nullptr);
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    std::string s = text.str();
    EXPECT_EQ(s.find("old contents"), std::string::npos);
    EXPECT_NE(s.find("tree"), std::string::npos);
    EXPECT_NE(s.find(" leaf "), std::string::npos);
    EXPECT_NE(s.find("prune:\tpair="), std::string::npos);
    EXPECT_NE(s.find("upper: min_i="), std::string::npos);
    EXPECT_NE(s.find("Dist[0]:\tpair=("), std::string::npos);
  });
}

}  // namespace
