// The candidate tree of the decimation, the edge-collapse decimation itself and the conversion
// of polygon sets around it: orders and tie-breaks, worked shapes (a flat grid, an icosphere),
// the merged-vertex lists, refusals before any change and undo to the input.
#include "op_fixture.h"

#include <algorithm>
#include <limits>

#include "brAdvOp0.h"
#include "brHstOp0.h"
#include "brOpUtil.h"
#include "brQEMDecim.h"
#include "brQEMTree.h"
#include "brQuadRemesh.h"

namespace {

class DecimTest : public OpTest {
protected:
  // An n x n grid of unit squares split into triangles, flat at z = 0.
  brSfSet *Grid(int n, double size = 1.0) {
    std::vector<brVector> pts;
    for (int y = 0; y <= n; y++)
      for (int x = 0; x <= n; x++) pts.push_back(brVector(x * size / n, y * size / n, 0));
    std::vector<int> idx;
    for (int y = 0; y < n; y++)
      for (int x = 0; x < n; x++) {
        int a = y * (n + 1) + x, b = a + 1, c = a + n + 2, d = a + n + 1;
        idx.insert(idx.end(), {a, b, c, -1, a, c, d, -1});
      }
    return ss->GenSfSetIdx(Mesh(pts, idx), 1e-9, 0, brNoPoints, nullptr)[0];
  }
  // The unit icosphere of 20 * 4^k triangles.
  static brPolygon Icosphere(int k, std::vector<brVector> *outPts = nullptr) {
    double t = (1 + std::sqrt(5.0)) / 2;
    std::vector<brVector> p = {{-1, t, 0}, {1, t, 0}, {-1, -t, 0}, {1, -t, 0}, {0, -1, t}, {0, 1, t},
                               {0, -1, -t}, {0, 1, -t}, {t, 0, -1}, {t, 0, 1}, {-t, 0, -1}, {-t, 0, 1}};
    for (auto &v : p) v = v / v.Length();
    std::vector<std::array<int, 3>> f = {{0, 11, 5}, {0, 5, 1},  {0, 1, 7},   {0, 7, 10}, {0, 10, 11},
                                         {1, 5, 9},  {5, 11, 4}, {11, 10, 2}, {10, 7, 6}, {7, 1, 8},
                                         {3, 9, 4},  {3, 4, 2},  {3, 2, 6},   {3, 6, 8},  {3, 8, 9},
                                         {4, 9, 5},  {2, 4, 11}, {6, 2, 10},  {8, 6, 7},  {9, 8, 1}};
    for (int s = 0; s < k; s++) {
      std::map<std::pair<int, int>, int> mid;
      auto at = [&](int a, int b) {
        auto key = std::make_pair(std::min(a, b), std::max(a, b));
        auto it = mid.find(key);
        if (it != mid.end()) return it->second;
        brVector m = (p[a] + p[b]) * 0.5;
        p.push_back(m / m.Length());
        return mid[key] = static_cast<int>(p.size()) - 1;
      };
      std::vector<std::array<int, 3>> g;
      for (auto const &q : f) {
        int a = at(q[0], q[1]), b = at(q[1], q[2]), c = at(q[2], q[0]);
        g.push_back({q[0], a, c});
        g.push_back({q[1], b, a});
        g.push_back({q[2], c, b});
        g.push_back({a, b, c});
      }
      f.swap(g);
    }
    std::vector<int> idx;
    for (auto const &q : f) idx.insert(idx.end(), {q[0], q[1], q[2], -1});
    if (outPts) *outPts = p;
    return Mesh(p, idx);
  }
  brAdvOp0 *Adv() { return static_cast<brAdvOp0 *>(w->AdvOpCell.InUse); }
  static double Area(brShell *s) {
    double sum = 0;
    for (brFace *f = s->TopFc(); f; f = f->NextFc())
      if (f->FcSf()) {
        brVector n;
        double a = 0;
        f->OutLp()->LpNrm(n, &a, nullptr);
        sum += a;
      }
    return sum;
  }
  static int Verts(brShell *s) {
    int n = 0;
    for (brVertex *v = s->TopVx(); v; v = v->NextVx()) n++;
    return n;
  }
};

// ---- the candidate tree ----------------------------------------------------------------------

TEST_F(DecimTest, TreeOrdersByErrorThenLengthValenceAndMiddleEdge) {
  brSfSet *g = Grid(3);
  // Two edges of different valence sums: one on the border, one inside.
  brEdge *inner = nullptr, *border = nullptr;
  for (brEdge *e = g->SsShl()->TopEd(); e; e = e->NextEd()) {
    bool open = !e->LfHf()->HfLp()->LpFc()->FcSf() || !e->RtHf()->HfLp()->LpFc()->FcSf();
    (open ? border : inner) = e;
  }
  ASSERT_TRUE(inner && border);
  ASSERT_LT(brQEMTree::EdValence(border), brQEMTree::EdValence(inner));
  auto ids = [](std::vector<int> v) { return brOpUtil::ToArr(v); };
  int big = std::max(inner->ElID(), border->ElID()) + 100;
  struct Case {
    char const *what;
    double k1;
    std::vector<int> l1;
    double k2;
    std::vector<int> l2;
    bool secondFirst;
  } cases[] = {
      {"smaller error first", 2.0, {big}, 1.0, {big}, true},
      {"errors within the tolerance: the longer list first", 1.0, {big}, 1.0 + 1e-13, {big, big + 1}, true},
      // Errors are squared distances: the band is the squared distance tolerance, so errors of
      // a fine mesh (1e-10 and below) still order by size.
      {"errors apart by more than the band: the smaller first", 2e-10, {big}, 1e-10, {big, big + 1}, true},
      {"... whatever the list lengths", 1e-10, {big}, 2e-10, {big, big + 1}, false},
      {"then the smaller end valence", 1.0, {inner->ElID()}, 1.0, {border->ElID()}, true},
      {"then the smaller middle id", 1.0, {big + 5}, 1.0, {big + 3}, true},
      {"all equal: the later one after", 1.0, {big}, 1.0, {big}, false},
      {"infinity after every finite key", std::numeric_limits<double>::infinity(), {big}, 1e300, {big}, true},
  };
  for (auto const &c : cases) {
    brQEMTree t(1);
    int a = t.Insert(c.k1, ids(c.l1));
    int b = t.Insert(c.k2, ids(c.l2));
    EXPECT_EQ(t.Min(nullptr), c.secondFirst ? b : a) << c.what;
  }
}

TEST_F(DecimTest, TreeRemovesAnyNodeReusesItAndGrowsPastItsPool) {
  brQEMTree t(2);
  double key = -1;
  EXPECT_EQ(t.Min(&key), brQEMTree::kHeader);
  EXPECT_EQ(key, 0.0);
  EXPECT_EQ(t.Ids(t.Min(nullptr)).Size(), 0);
  // Many more candidates than the pool was made for, in an order that would make a plain
  // search tree a list.
  std::vector<int> nodes;
  brArray<int> one(1);
  one[0] = 7;
  for (int i = 0; i < 5000; i++) nodes.push_back(t.Insert(i, one));
  EXPECT_EQ(t.Live(), 5000);
  for (int i = 0; i < 5000; i += 2) t.Remove(nodes[i]);
  t.Min(&key);
  EXPECT_EQ(key, 1.0);
  int reused = t.Insert(-1.0, one);
  EXPECT_EQ(reused, nodes[4998]);
  EXPECT_EQ(t.Min(nullptr), reused);
  t.Remove(reused);
  for (int i = 1; i < 5000; i += 2) {
    t.Min(&key);
    EXPECT_EQ(key, static_cast<double>(i));
    t.Remove(t.Min(nullptr));
  }
  EXPECT_EQ(t.Min(nullptr), brQEMTree::kHeader);
  EXPECT_EQ(t.Live(), 0);
}

// Random insertions and removals against a plain ordered list: the least entry, the live count
// and every handle's key, list and end valence stay right while entries move between blocks
// (blocks split as they fill and go when they empty, down to an empty tree and up again).
TEST_F(DecimTest, TreeKeepsOrderAndHandlesThroughRandomInsertsAndRemovals) {
  brQEMTree t(4);
  struct Live {
    double key;
    int node;
    std::vector<int> ids;
    int endVal;
  };
  std::vector<Live> live;
  unsigned seed = 12345;
  auto rnd = [&seed](unsigned n) {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 8) % n;
  };
  auto check = [&](char const *when) {
    ASSERT_EQ(t.Live(), static_cast<int>(live.size())) << when;
    double key = -1;
    int m = t.Min(&key);
    if (live.empty()) {
      EXPECT_EQ(m, brQEMTree::kHeader) << when;
      return;
    }
    auto best = std::min_element(live.begin(), live.end(), [](Live const &a, Live const &b) { return a.key < b.key; });
    EXPECT_EQ(m, best->node) << when;
    EXPECT_EQ(key, best->key) << when;
  };
  for (int round = 0; round < 3; round++) {
    // Grow to a few thousand entries, then shrink to nothing, taking mostly the least.
    for (int i = 0; i < 3000; i++) {
      if (live.empty() || rnd(3) != 0) {
        Live l;
        // Keys apart by more than the tie band, so that the order is by key alone.
        l.key = static_cast<double>(rnd(1u << 20));
        while (std::any_of(live.begin(), live.end(), [&](Live const &o) { return o.key == l.key; })) l.key += 0.5;
        int n = 1 + static_cast<int>(rnd(6));
        for (int k = 0; k < n; k++) l.ids.push_back(static_cast<int>(rnd(100000)) + 1);
        l.endVal = static_cast<int>(rnd(20));
        l.node = t.Insert(l.key, l.ids.data(), n, l.endVal);
        live.push_back(l);
      } else {
        size_t k = rnd(static_cast<unsigned>(live.size()));
        t.Remove(live[k].node);
        live.erase(live.begin() + static_cast<long>(k));
      }
      check("growing");
    }
    for (Live const &l : live) {
      ASSERT_EQ(t.Key(l.node), l.key);
      ASSERT_EQ(t.EndVal(l.node), l.endVal);
      ASSERT_EQ(t.Size(l.node), static_cast<int>(l.ids.size()));
      ASSERT_TRUE(std::equal(l.ids.begin(), l.ids.end(), t.IdData(l.node)));
    }
    while (!live.empty()) {
      size_t k = rnd(4) == 0 ? rnd(static_cast<unsigned>(live.size()))
                             : static_cast<size_t>(std::min_element(live.begin(), live.end(), [](Live const &a, Live const &b) {
                                                     return a.key < b.key;
                                                   }) - live.begin());
      t.Remove(live[k].node);
      t.Remove(live[k].node);  // a second removal of a freed handle changes nothing
      live.erase(live.begin() + static_cast<long>(k));
      check("shrinking");
    }
  }
  // Emptied in no particular order from a tree of several levels: the tree takes entries again.
  for (int size : {300, 1000, 5000}) {
    std::vector<int> all;
    for (int i = 0; i < size; i++) all.push_back(t.Insert(i, &i, 1, 0));
    for (size_t i = all.size(); i > 1; i--) std::swap(all[i - 1], all[rnd(static_cast<unsigned>(i))]);
    for (int x : all) t.Remove(x);
    int id = 5;
    int x = t.Insert(1.0, &id, 1, 0);
    double key = -1;
    ASSERT_EQ(t.Min(&key), x) << size;
    EXPECT_EQ(key, 1.0) << size;
    t.Remove(x);
  }
}

// ---- the decimation --------------------------------------------------------------------------

TEST_F(DecimTest, FlatGridKeepsItsCornersItsPlaneAndItsArea) {
  brSfSet *g = Grid(12, 2.0);
  int before = Verts(g->SsShl());
  brArray<brSfSet *> r = ss->PolyToCtrlMesh(brArray<brSfSet *>(&g, 1), 0x4, 0.1, M_PI / 3);
  ASSERT_EQ(r.Size(), 1);
  brShell *s = r[0]->SsShl();
  EXPECT_EQ(r[0], g);
  int after = Verts(s);
  EXPECT_LT(after, before / 3);
  int corners = 0;
  for (brVertex *v = s->TopVx(); v; v = v->NextVx()) {
    brVector p = v->VxPt()->PosPrm();
    EXPECT_NEAR(p.Z(), 0.0, 1e-9);
    EXPECT_GE(p.X(), -1e-9);
    EXPECT_LE(p.X(), 2 + 1e-9);
    for (brVector c : {brVector(0, 0, 0), brVector(2, 0, 0), brVector(2, 2, 0), brVector(0, 2, 0)})
      corners += p.Dist(c) < 1e-9;
  }
  EXPECT_EQ(corners, 4);
  EXPECT_NEAR(Area(s), 4.0, 1e-9);
  EXPECT_EQ(s->Check(), 0);
}

// The border rows of a grid are rings of edges (their vertices have four triangles and an
// opening). A ring's candidate is re-made after every collapse near it; the edges at its ends
// have candidates of their own, which must go with it rather than pile up with the valences of
// their time (and win over the current candidates).
TEST_F(DecimTest, RingsRemadeNearCollapsesLeaveOneCandidatePerEdge) {
  for (double ratio : {0.7, 0.5}) {
    brSfSet *g = Grid(12);
    brQEMDecim d(g->SsShl(), nullptr, 0);
    d.Run(ratio, 0.5);
    EXPECT_EQ(d.MostCandidatesOfOneEdge(), 1) << ratio;
  }
}

TEST_F(DecimTest, ShellsOfSixteenVerticesOrFewerAreLeftAsTheyAre) {
  brSfSet *g = Grid(3);  // 16 vertices
  std::string state = State(m);
  brQEMDecim d(g->SsShl(), nullptr, 0);
  d.Run(0.0, M_PI / 3);
  EXPECT_EQ(Verts(g->SsShl()), 16);
}

TEST_F(DecimTest, CornersAreLockedAndFoldsCostInfinity) {
  brSfSet *g = Grid(4);
  brShell *s = g->SsShl();
  brQEMDecim d(s, nullptr, 0);
  int lockedCornerEdges = 0, classes = 0;
  for (brEdge *e = s->TopEd(); e; e = e->NextEd()) {
    brVertex *a = e->LfHf()->HfVx(), *b = e->RtHf()->HfVx();
    bool openA = d.VxClass(a) & 0x20, openB = d.VxClass(b) & 0x20;
    bool bothFaced = e->LfHf()->HfLp()->LpFc()->FcSf() && e->RtHf()->HfLp()->LpFc()->FcSf();
    classes++;
    // Two open vertices joined across the inside are never merged.
    if (openA && openB && bothFaced) {
      EXPECT_TRUE(d.IsLocked(e));
      EXPECT_EQ(d.EdError(e), std::numeric_limits<double>::infinity());
      lockedCornerEdges++;
    }
  }
  EXPECT_GT(lockedCornerEdges, 0);
  EXPECT_GT(classes, 0);
}

// A short edge between a vertex of six corners and one of four, in a gently curved patch (every
// other collapse costs more), each vertex's corners carrying one normal of its own. The merged
// vertex's corners take the normal interpolated, in each face beside the edge, between the two
// ends' averaged normals at the point where the two vertices met: how many corners stand at
// either end does not weigh.
TEST_F(DecimTest, CornerNormalsOfACollapseInterpolateTheEndsAveragedNormals) {
  if (!w->FindAttr("H@PntNrm")) w->RegAttr(brPtr<brAtData>(new brAtVector("H@PntNrm")));
  std::vector<brVector> pts;
  auto at = [&](double x, double y) {
    pts.push_back(brVector(x, y, 0.05 * (x * x + y * y)));
    return static_cast<int>(pts.size()) - 1;
  };
  int A = at(-1, 1), B = at(0, 1), C = at(1, 1), D = at(-1, 0), w1 = at(0, 0), w2 = at(0.02, 0), E = at(1, 0),
      F = at(-1, -1), G = at(0, -1), H = at(1, -1);
  // Quads on both sides of the edge w1-w2, a fan of four triangles left of w1, two right of w2,
  // and a strip of quads further right so that the shell has more than 16 vertices.
  std::vector<int> idx = {w1, w2, C, B, -1, w1, G, H, w2, -1, w2, H, E, -1, w2, E, C, -1,
                          w1, B, A, -1, w1, A, D, -1, w1, D, F, -1, w1, F, G, -1};
  int col[3] = {C, E, H};
  for (int i = 0; i < 3; i++) {
    int next[3] = {at(2 + i, 1), at(2 + i, 0), at(2 + i, -1)};
    idx.insert(idx.end(), {col[1], next[1], next[0], col[0], -1, col[2], next[2], next[1], col[1], -1});
    std::copy(next, next + 3, col);
  }
  brShell *s = ss->GenSfSetIdx(Mesh(pts, idx), 1e-9, 0, brNoPoints, nullptr)[0]->SsShl();
  auto normalOf = [](brVector const &p) {
    brVector n(0.3 * p.X() + (p.X() > 0.01 && p.X() < 0.03 ? 0.6 : 0.0), 0.2 * p.Y(), 1.0);
    return n / n.Length();
  };
  for (brFace *f = s->TopFc(); f; f = f->NextFc()) {
    if (!f->FcSf()) continue;
    brHalf *h0 = f->OutLp()->LpHf(), *h = h0;
    do {
      brPtr<brAtData> a(new brAtVector("H@PntNrm"));
      brVector n = normalOf(h->HfVx()->VxPt()->PosPrm());
      a->SetData(&n, 1);
      h->SetAttr(a, 0);
      h = h->NextHf();
    } while (h != h0);
  }
  brHalf *h1 = nullptr;
  for (brEdge *e = s->TopEd(); e; e = e->NextEd())
    for (brHalf *h : {e->LfHf(), e->RtHf()})
      if (h->HfVx()->VxPt()->PosPrm().IsSame(pts[w1], 1e-12) && h->NextHf()->HfVx()->VxPt()->PosPrm().IsSame(pts[w2], 1e-12))
        h1 = h;
  ASSERT_NE(h1, nullptr);
  ASSERT_EQ(brOpUtil::Outgoing(h1->HfVx()).size(), 6u);
  ASSERT_EQ(brOpUtil::Outgoing(h1->NextHf()->HfVx()).size(), 4u);
  // Each face beside the edge: its ends and the centre and mean normal of its four corners.
  struct Side {
    brVector pa, pb, p3, v3, na, nb;
  } side[2];
  for (int k = 0; k < 2; k++) {
    brHalf *h = k ? h1->MateHf() : h1, *g = h;
    side[k].pa = h->HfVx()->VxPt()->PosPrm();
    side[k].pb = h->NextHf()->HfVx()->VxPt()->PosPrm();
    side[k].na = normalOf(side[k].pa);
    side[k].nb = normalOf(side[k].pb);
    do {
      side[k].p3 += g->HfVx()->VxPt()->PosPrm() / 4.0;
      side[k].v3 += normalOf(g->HfVx()->VxPt()->PosPrm()) / 4.0;
      g = g->NextHf();
    } while (g != h);
  }
  {
    brQEMDecim d(s, nullptr, 0);
    d.Run(0.95, M_PI);  // one collapse, every joint smooth
  }
  ASSERT_EQ(Verts(s), 18);
  // The vertex where the two met: the one that stands at none of the given points.
  brVertex *met = nullptr;
  for (brVertex *v = s->TopVx(); v; v = v->NextVx())
    if (std::none_of(pts.begin(), pts.end(), [&](brVector const &p) { return p.IsSame(v->VxPt()->PosPrm(), 1e-12); }))
      met = v;
  ASSERT_NE(met, nullptr);
  brVector x = met->VxPt()->PosPrm();
  ASSERT_TRUE(x.X() > -1e-9 && x.X() < 0.02 + 1e-9 && std::fabs(x.Y()) < 1e-9) << x.X() << " " << x.Y();
  brVector sum;
  for (Side const &c : side) {
    double a = 0, b = 0;
    ASSERT_TRUE((x - c.p3).CrossLine(c.pa - c.p3, c.pb - c.p3, a, b, 1e-6, 1e-9));
    brVector n = c.v3 + a * (c.na - c.v3) + b * (c.nb - c.v3);
    sum += n / n.Length();
  }
  brVector want = sum / sum.Length();
  int corners = 0;
  for (brHalf *h : brOpUtil::Outgoing(met)) {
    brPtr<brAtData> a = h->FindAttr("H@PntNrm");
    ASSERT_TRUE(a);
    brVector got = *static_cast<brVector const *>(a->AtData());
    EXPECT_TRUE(got.IsSame(want, 1e-9)) << got.X() << " " << got.Y() << " " << got.Z() << " want " << want.X()
                                        << " " << want.Y() << " " << want.Z();
    corners++;
  }
  EXPECT_EQ(corners, 8);
}

// Converted on a copy, decimated or restructured into quads before and after: at most a tenth
// of the vertices when decimated, most of the surface in quads when restructured, no face
// turned inwards, within 0.01 of the input both ways, and every vertex listing input points.
TEST_F(DecimTest, IcosphereConvertsWithinTheSphereAndListsItsInputPoints) {
  std::vector<brVector> pts;
  brPolygon ico = Icosphere(5, &pts);
  // The corners of a face's outer loop, and the faces of a shell cut into triangles from their
  // first corners.
  auto corners = [](brFace *f) {
    std::vector<brVector> q;
    brHalf *h0 = f->OutLp()->LpHf(), *h = h0;
    do {
      q.push_back(h->HfVx()->VxPt()->PosPrm());
      h = h->NextHf();
    } while (h != h0);
    return q;
  };
  auto triangles = [&](brShell *s) {
    std::vector<std::array<brVector, 3>> tris;
    for (brFace *f = s->TopFc(); f; f = f->NextFc()) {
      if (!f->FcSf()) continue;
      std::vector<brVector> q = corners(f);
      for (size_t i = 1; i + 1 < q.size(); i++) tris.push_back({q[0], q[i], q[i + 1]});
    }
    return tris;
  };
  // Distance of p to the nearest of the triangles (a bounding-sphere test skips far ones).
  auto pointTri = [](brVector const &p, std::array<brVector, 3> const &t) {
    brVector ab = t[1] - t[0], ac = t[2] - t[0], n = ab % ac;
    double nn = n.Length2();
    if (nn <= 0) return 1e9;
    brVector q = p - ((p - t[0]) * n / nn) * n;
    double u = ((q - t[0]) % ac) * n / nn, v = (ab % (q - t[0])) * n / nn;
    if (u >= 0 && v >= 0 && u + v <= 1) return (p - q).Length();
    double best = 1e9;
    for (int i = 0; i < 3; i++) {
      brVector a = t[i], b = t[(i + 1) % 3], d = b - a;
      double s = std::max(0.0, std::min(1.0, (p - a) * d / d.Length2()));
      best = std::min(best, (p - (a + s * d)).Length());
    }
    return best;
  };
  // Distance to the nearest triangle within 0.1 (1e9 when none is that near): the triangles
  // are listed in cells of 0.1 by their boxes.
  struct Near {
    std::vector<std::array<brVector, 3>> tris;
    brOpUtil::CellGrid grid{0.1};
    explicit Near(std::vector<std::array<brVector, 3>> t) : tris(std::move(t)) {
      for (size_t i = 0; i < tris.size(); i++) {
        auto const &q = tris[i];
        brVector lo(std::min({q[0].X(), q[1].X(), q[2].X()}), std::min({q[0].Y(), q[1].Y(), q[2].Y()}),
                    std::min({q[0].Z(), q[1].Z(), q[2].Z()}));
        brVector hi(std::max({q[0].X(), q[1].X(), q[2].X()}), std::max({q[0].Y(), q[1].Y(), q[2].Y()}),
                    std::max({q[0].Z(), q[1].Z(), q[2].Z()}));
        grid.AddBox(lo, hi, 0.0, static_cast<int>(i));
      }
    }
  };
  auto nearest = [&](brVector const &p, Near const &n) {
    std::vector<int> cand;
    n.grid.Near(p, cand);
    double best = 1e9;
    for (int i : cand) best = std::min(best, pointTri(p, n.tris[static_cast<size_t>(i)]));
    return best;
  };
  for (unsigned flags : {0x1u | 0x4u, 0x1u | 0x2u | 0x8u, 0xfu}) {
    brSfSet *in = ss->GenSfSetIdx(ico, 1e-9, 0, brNoPoints, nullptr)[0];
    ASSERT_EQ(Verts(in->SsShl()), 10242);
    Near input(triangles(in->SsShl()));
    brArray<brSfSet *> r = ss->PolyToCtrlMesh(brArray<brSfSet *>(&in, 1), flags, 0.1, M_PI / 3);
    ASSERT_EQ(r.Size(), 1);
    ASSERT_NE(r[0], in);
    brShell *s = r[0]->SsShl();
    if (flags & 0x4) {
      EXPECT_LE(Verts(s), 1025) << flags;
      EXPECT_GT(Verts(s), 900) << flags;
    }
    EXPECT_EQ(s->Check(), 0) << flags;
    int faces = 0, quads = 0;
    Near tris(triangles(s));
    std::vector<brVector> samples;
    for (brFace *f = s->TopFc(); f; f = f->NextFc()) {
      brVector n, c;
      double a = 0;
      f->OutLp()->LpNrm(n, &a, nullptr);
      f->OutLp()->CenPnt(c);
      EXPECT_GT(n * c, 0.0) << flags;
      std::vector<brVector> q = corners(f);
      faces++;
      if (q.size() == 4) quads++;
      samples.push_back(c);
      for (size_t i = 0; i < q.size(); i++) samples.push_back((q[i] + q[(i + 1) % q.size()]) * 0.5);
    }
    // Most of the surface in quads: more triangles paired than left alone.
    if (flags & 0xa) {
      EXPECT_GT(2 * quads, faces - quads) << quads << " of " << faces;
    }
    // Both ways: input points to the result, and the result's vertices, edge midpoints and face
    // centres to the input.
    double worst = 0;
    for (size_t i = 0; i < pts.size(); i += 3) worst = std::max(worst, nearest(pts[i], tris));
    for (brVertex *v = s->TopVx(); v; v = v->NextVx()) samples.push_back(v->VxPt()->PosPrm());
    for (brVector const &p : samples) worst = std::max(worst, nearest(p, input));
    EXPECT_LT(worst, 0.01) << flags;
    // Every result vertex stands for input vertices.
    for (brVertex *v = s->TopVx(); v; v = v->NextVx()) {
      brArray<brPoint *> src = ss->CtrlMeshVtx(v->VxPt());
      ASSERT_GE(src.Size(), 1);
      for (int i = 0; i < src.Size(); i++) EXPECT_EQ(src[i]->PtVx()->VxShl(), in->SsShl());
    }
    ss->KillSS(r[0]);
    ss->KillSS(in);
  }
}

// A shell restructured into quads first leaves thin triangles beside its quads. A collapse may
// turn one of them by up to 150 degrees, and the turns of collapses one after another add up:
// every face must end up facing the side it faced at the start, at any ratio.
TEST_F(DecimTest, QuadDominantSphereKeepsEveryFaceFacingItsSide) {
  for (int k : {3, 4})
    for (double ratio : {0.5, 0.3, 0.2, 0.1, 0.05, 0.0}) {
      brSfSet *in = ss->GenSfSetIdx(Icosphere(k), 1e-9, 0, brNoPoints, nullptr)[0];
      brShell *s = in->SsShl();
      brQuadRemesh(s).Run(0, M_PI / 6);
      std::map<int, brVector> start;
      for (brFace *f = s->TopFc(); f; f = f->NextFc()) f->OutLp()->LpNrm(start[f->ElID()], nullptr, nullptr);
      brQEMDecim(s, nullptr, 0).Run(ratio, M_PI / 3);
      EXPECT_EQ(s->Check(), 0) << ratio;
      for (brFace *f = s->TopFc(); f; f = f->NextFc()) {
        brVector n;
        f->OutLp()->LpNrm(n, nullptr, nullptr);
        EXPECT_GT(n * start[f->ElID()], 0.0) << "k " << k << " ratio " << ratio << " face " << f->ElID();
      }
      ss->KillSS(in);
    }
}

// ---- the conversion's checks and history -----------------------------------------------------

TEST_F(DecimTest, ConversionRefusesBeforeAnyChange) {
  EXPECT_EQ(ss->PolyToCtrlMesh(brArray<brSfSet *>(), 0x4, 0.1, 1.0).Size(), 0);
  brSfSet *g = Grid(2);
  std::vector<brVector> quad = {{5, 0, 0}, {6, 0, 0}, {6, 1, 0}, {5, 1, 0}};
  brSfSet *ctrl = ss->GenSfSetIdx(Mesh(quad, {0, 1, 2, 3, -1}), 0.0, 1, brNoPoints, nullptr)[0];
  brSfSet *other = Grid(2);
  brGroup *grp = gp->GenGrp();
  gp->AddShl(grp, other->SsShl(), nullptr);
  // A face with a hole: a square with a square ring inside it.
  std::vector<brVector> hp = {{10, 0, 0}, {13, 0, 0}, {13, 3, 0}, {10, 3, 0},
                              {11, 1, 0}, {12, 1, 0}, {12, 2, 0}, {11, 2, 0}};
  brSfSet *holed = ss->GenSfSetIdx(Mesh(hp, {0, 1, 2, 3, -1}), 0.0, 0, brNoPoints, nullptr)[0];
  brSfSet *inner = ss->GenSfSetIdx(Mesh(hp, {7, 6, 5, 4, -1}), 0.0, 0, brNoPoints, nullptr)[0];
  brSurface *outerSf = holed->SsShl()->TopFc()->FcSf() ? holed->SsShl()->TopFc()->FcSf()
                                                         : holed->SsShl()->TopFc()->NextFc()->FcSf();
  brSurface *innerOpen = nullptr;
  for (brFace *f = inner->SsShl()->TopFc(); f; f = f->NextFc())
    if (f->FcSf()) innerOpen = f->FcSf();
  ASSERT_TRUE(outerSf && innerOpen);
  eu->KFMRH(outerSf->SfFc(), innerOpen->SfFc()->TopLp());
  std::string state = State(m);
  struct Case {
    std::vector<brSfSet *> sets;
    char const *what;
  };
  brSfSet *pairG[2] = {g, ctrl}, *pairGrp[2] = {g, other};
  EXPECT_THROW(ss->PolyToCtrlMesh(brArray<brSfSet *>(pairG, 2), 0x4, 0.1, 1.0), brErrInvSsType);
  EXPECT_THROW(ss->PolyToCtrlMesh(brArray<brSfSet *>(pairGrp, 2), 0x4, 0.1, 1.0), brErrInvSfSet);
  EXPECT_THROW(ss->PolyToCtrlMesh(brArray<brSfSet *>(&holed, 1), 0x5, 0.1, 1.0), brErrInvFace);
  EXPECT_EQ(State(m), state);
  // Out-of-range parameters are clamped: a ratio of -1 as 0, an angle of 4 as pi.
  brArray<brSfSet *> r = ss->PolyToCtrlMesh(brArray<brSfSet *>(&g, 1), 0x4, -1, 4);
  EXPECT_EQ(r.Size(), 1);
}

// A keyhole face (its outer and inner ring joined by one edge with both sides in its loop) has
// one loop as given; the preparation takes that edge out and leaves a face with a hole, which is
// refused. The refusal leaves the model as it was, with and without an open step, on the sets
// themselves and on copies.
TEST_F(DecimTest, ConversionRefusesAFaceThatGetsAHoleInThePreparation) {
  std::vector<brVector> hp = {{0, 0, 0}, {3, 0, 0}, {3, 3, 0}, {0, 3, 0},
                              {1, 1, 0}, {2, 1, 0}, {2, 2, 0}, {1, 2, 0}};
  brHstOp *hop = w->HstOpCell.InUse;
  struct Case {
    char const *what;
    unsigned flags;
    bool step;
  };
  for (Case const &c : std::vector<Case>{{"flags 0", 0x0, false},
                                         {"copies", 0x1, false},
                                         {"flags 0 in a step", 0x0, true},
                                         {"copies and decimation in a step", 0x5, true}}) {
    SCOPED_TRACE(c.what);
    m = bas->NewMdl(0);
    bas->SetCurMdl(m);
    brArray<brSfSet *> in = ss->GenSfSetIdx(Mesh(hp, {0, 1, 2, 3, 0, 4, 7, 6, 5, 4, -1}), 0.0, 0,
                                            brNoPoints, nullptr);
    ASSERT_EQ(in.Size(), 1);
    int bridges = 0, loops = 0;
    for (brFace *f = in[0]->SsShl()->TopFc(); f; f = f->NextFc())
      for (brLoop *l = f->TopLp(); l; l = l->NextLp()) loops++;
    for (brEdge *e = in[0]->SsShl()->TopEd(); e; e = e->NextEd())
      if (e->LfHf()->HfLp() == e->RtHf()->HfLp()) bridges++;
    ASSERT_EQ(bridges, 1);
    int faces = 0;
    for (brFace *f = in[0]->SsShl()->TopFc(); f; f = f->NextFc()) faces++;
    ASSERT_EQ(loops, faces);
    if (c.step) {
      bas->NewLcHst(m);
      hop->OpenHst(m, 0, 1);
    }
    std::string state = State(m);
    EXPECT_EQ(ErrorSite<brErrInvFace>([&] { ss->PolyToCtrlMesh(in, c.flags, 0.5, 1.0); }),
              "brSsOp0Brv:12");
    EXPECT_EQ(State(m), state);
    EXPECT_EQ(m->LcHst() != nullptr, c.step);
    if (c.step) {
      // The step goes on, and nothing of the refused conversion is left in it to undo.
      EXPECT_EQ(m->LcHst()->HstStat(), brHstOpened);
      brPoint p = P(9, 9, 9);
      eu->MVFSS(0, &p, nullptr);
      hop->CloseHst(m, nullptr);
      hop->UndoHst(m);
      EXPECT_EQ(State(m), state);
    }
  }
}

TEST_F(DecimTest, ConversionUndoesToItsInputAndRedoesTheSame) {
  brHstOp *hop = w->HstOpCell.InUse;
  brSfSet *g = Grid(8);
  brSfSet *sp = ss->GenSfSetIdx(Icosphere(2), 1e-9, 0, brNoPoints, nullptr)[0];
  bas->NewLcHst(m);
  for (unsigned flags : {0x0u, 0x4u, 0x104u, 0x2u, 0x8u, 0xeu, 0x10eu}) {
    std::string before = State(m);
    hop->OpenHst(m, 0, 1);
    brSfSet *both[2] = {g, sp};
    ss->PolyToCtrlMesh(brArray<brSfSet *>(both, 2), flags, 0.2, M_PI / 4);
    brArray<char> block;
    hop->CloseHst(m, &block);
    std::string after = State(m);
    hop->UndoHst(m);
    EXPECT_EQ(State(m), before) << flags;
    hop->RedoHst(m);
    EXPECT_EQ(State(m), after) << flags;
    hop->UndoHst(m);
  }
}

// On copies the input stays; undone, the copies go again; redone, they come back with the
// merged-vertex lists of their vertices.
TEST_F(DecimTest, ConversionOnCopiesUndoesToItsInputAndRedoesTheSame) {
  brHstOp *hop = w->HstOpCell.InUse;
  brSfSet *sp = ss->GenSfSetIdx(Icosphere(2), 1e-9, 0, brNoPoints, nullptr)[0];
  bas->NewLcHst(m);
  auto lists = [&] {
    std::string o = State(m);
    for (brShell *s = m->TopShl(); s; s = s->NextShl())
      for (brVertex *v = s->TopVx(); v; v = v->NextVx())
        if (brPtr<brAtData> a = v->FindAttr("V!BrvVtx")) {
          o += "\nV" + std::to_string(v->ElID()) + ":";
          for (int i = 0; i < a->AtSize(); i++) o += " " + std::to_string(static_cast<int const *>(a->AtData())[i]);
        }
    return o;
  };
  // Decimated alone, and restructured into quads before and after as well.
  for (unsigned flags : {0x5u, 0xfu}) {
    std::string before = lists();
    hop->OpenHst(m, 0, 1);
    brArray<brSfSet *> r = ss->PolyToCtrlMesh(brArray<brSfSet *>(&sp, 1), flags, 0.2, M_PI / 4);
    // Closed without a journal block: a block takes the records of system-named attributes out
    // of the step it writes.
    hop->CloseHst(m, nullptr);
    ASSERT_EQ(r.Size(), 1) << flags;
    EXPECT_NE(r[0], sp);
    std::string after = lists();
    EXPECT_NE(after.find("V!BrvVtx"), std::string::npos);
    for (int round = 0; round < 2; round++) {
      hop->UndoHst(m);
      EXPECT_EQ(lists(), before) << flags << " " << round;
      hop->RedoHst(m);
      EXPECT_EQ(lists(), after) << flags << " " << round;
    }
    hop->UndoHst(m);
    EXPECT_EQ(lists(), before) << flags;
  }
}

}  // namespace
