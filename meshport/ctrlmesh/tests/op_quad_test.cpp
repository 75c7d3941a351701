// The restructuring of triangulated polygon shells into four-sided faces: worked cases of the
// pairing and removal, the merge passes, creases and corners after the decimation, the vertex
// classes, and that a run leaves none of its work marks behind.
#include "op_fixture.h"

#include <cmath>

#include "brQuadRemesh.h"

namespace {

class QuadTest : public OpTest {
protected:
  brSfSet *Make(std::vector<brVector> const &pts, std::vector<int> const &idx) {
    return ss->GenSfSetIdx(Mesh(pts, idx), 1e-9, 0, brNoPoints, nullptr)[0];
  }
  // An n x n grid of unit squares, each split by the diagonal from its lower left corner, or
  // with alternating diagonals (vertices of four and of eight triangles).
  brSfSet *Grid(int n, bool alternate = false) {
    std::vector<brVector> pts;
    for (int y = 0; y <= n; y++)
      for (int x = 0; x <= n; x++) pts.push_back(brVector(x, y, 0));
    std::vector<int> idx;
    for (int y = 0; y < n; y++)
      for (int x = 0; x < n; x++) {
        int a = y * (n + 1) + x, b = a + 1, c = a + n + 2, d = a + n + 1;
        if (alternate && (x + y) % 2 == 0)
          idx.insert(idx.end(), {a, b, d, -1, b, c, d, -1});
        else
          idx.insert(idx.end(), {a, b, c, -1, a, c, d, -1});
      }
    return Make(pts, idx);
  }
  // The faces with a surface, by their number of sides.
  static std::map<int, int> Sides(brShell *s) {
    std::map<int, int> out;
    for (brFace *f = s->TopFc(); f; f = f->NextFc())
      if (f->FcSf()) out[brQuadRemesh::LoopSize(f->OutLp())]++;
    return out;
  }
  // Temporary attributes ('%' second) on any element of the shell.
  static int WorkMarks(brShell *s) {
    int n = 0;
    auto count = [&](brElem const *e) {
      brArray<brPtr<brAtData>> a = e->AllAttr();
      for (int i = 0; i < a.Size(); i++)
        if (a[i]->AtName()[0] && a[i]->AtName()[1] == '%') n++;
    };
    count(s);
    for (brFace *f = s->TopFc(); f; f = f->NextFc()) {
      count(f);
      for (brLoop *l = f->TopLp(); l; l = l->NextLp()) {
        brHalf *h0 = l->LpHf(), *h = h0;
        do {
          count(h);
          h = h->NextHf();
        } while (h != h0);
      }
    }
    for (brEdge *e = s->TopEd(); e; e = e->NextEd()) count(e);
    for (brVertex *v = s->TopVx(); v; v = v->NextVx()) count(v);
    return n;
  }
  static brVertex *VertexAt(brShell *s, brVector const &p) {
    for (brVertex *v = s->TopVx(); v; v = v->NextVx())
      if ((v->VxPt()->PosPrm() - p).Length() < 1e-9) return v;
    return nullptr;
  }
  // Lines through every vertex, then the classes up to the step limit.
  static void Classify(brQuadRemesh &q, brShell *s, int limit) {
    for (brVertex *v = s->TopVx(); v; v = v->NextVx()) q.VertexLines(v);
    q.ClassifyShell(s, limit);
  }
};

// ---- worked cases of the whole run -------------------------------------------------------------

TEST_F(QuadTest, PairsOfTrianglesBecomeQuadsUnlessFoldedOrSeamed) {
  struct Case {
    char const *what;
    double foldZ;  // height of the far corner of the second triangle
    bool seam;
    int mode;
    int triangles, quads;
  };
  Case cases[] = {
      {"flat square, before decimation", 0.0, false, 0, 0, 1},
      {"flat square, after decimation", 0.0, false, -1, 0, 1},
      {"folded by 60 degrees, after decimation", 1.0, false, -1, 2, 0},
      {"folded by 60 degrees, merged by the wider limit of the merge passes", 1.0, false, 0, 0, 1},
      {"slightly folded", 0.05, false, 0, 0, 1},
      {"material seam", 0.0, true, 0, 2, 0},
      {"material seam, after decimation", 0.0, true, -1, 2, 0},
  };
  for (Case const &c : cases) {
    std::vector<brVector> pts = {{0, 0, 0}, {1, 0, 0}, {1, 1, c.foldZ}, {0, 1, 0}};
    brSfSet *set = Make(pts, {0, 1, 2, -1, 0, 2, 3, -1});
    brShell *s = set->SsShl();
    if (c.seam) {
      brPtr<brAtData> mtl(new brAtInt("_@MtlIdx"));
      int one = 1;
      mtl->SetData(&one, 1);
      for (brFace *f = s->TopFc(); f; f = f->NextFc())
        if (f->FcSf()) {
          f->SetAttr(mtl, 1);
          break;
        }
    }
    {
      brQuadRemesh q(s);
      q.Run(c.mode, M_PI / 3);
    }
    std::map<int, int> sides = Sides(s);
    EXPECT_EQ(sides[3], c.triangles) << c.what;
    EXPECT_EQ(sides[4], c.quads) << c.what;
    EXPECT_EQ(s->Check(), 0) << c.what;
    EXPECT_EQ(WorkMarks(s), 0) << c.what;
    ss->KillSS(set);
  }
}

// Three triangles in a row: the middle one is chosen by both neighbours but chooses the one
// with which it makes a square, and only that edge goes.
TEST_F(QuadTest, MiddleTriangleMergesOnlyWithTheNeighbourItChose) {
  std::vector<brVector> pts = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0.6, 1.8, 0}};
  for (int mode : {0, -1}) {
    brSfSet *set = Make(pts, {0, 1, 2, -1, 0, 2, 3, -1, 3, 2, 4, -1});
    brShell *s = set->SsShl();
    {
      brQuadRemesh q(s);
      q.Run(mode, M_PI / 3);
    }
    std::map<int, int> sides = Sides(s);
    EXPECT_EQ(sides[4], 1) << mode;
    EXPECT_EQ(sides[3], 1) << mode;
    // The triangle left is the one with the far corner.
    for (brFace *f = s->TopFc(); f; f = f->NextFc()) {
      if (!f->FcSf() || brQuadRemesh::LoopSize(f->OutLp()) != 3) continue;
      bool far = false;
      brHalf *h0 = f->OutLp()->LpHf(), *h = h0;
      do {
        far = far || (h->HfVx()->VxPt()->PosPrm() - brVector(0.6, 1.8, 0)).Length() < 1e-9;
        h = h->NextHf();
      } while (h != h0);
      EXPECT_TRUE(far) << mode;
    }
    ss->KillSS(set);
  }
}

// Split one way the grid's triangles pair by themselves; with alternating diagonals its inner
// vertices are crossings of two lines (four triangles) and of four lines (eight triangles), and
// the queue spreads their decisions: every other spoke of an eight-fan goes.
TEST_F(QuadTest, DiagonallySplitGridsBecomeGridsOfQuads) {
  for (bool alternate : {false, true}) {
    brSfSet *g = Grid(6, alternate);
    brShell *s = g->SsShl();
    if (alternate) {
      brQuadRemesh q(s);
      for (brFace *f = s->TopFc(); f; f = f->NextFc()) q.PairFace(f, M_PI / 6);
      Classify(q, s, 0);
      std::map<int, int> classes;
      for (brVertex *v = s->TopVx(); v; v = v->NextVx()) classes[q.GetClass(v)]++;
      EXPECT_EQ(classes[16], 13);
      EXPECT_EQ(classes[19], 12);
      brVertex *eight = VertexAt(s, brVector(2, 1, 0));
      ASSERT_TRUE(eight);
      std::vector<brHalf *> list;
      EXPECT_EQ(q.QueueSpokes(eight, list), 19);
      EXPECT_EQ(list.size(), 4u);
      for (brHalf *h : list) {
        brVector d = h->MateHf()->HfVx()->VxPt()->PosPrm() - brVector(2, 1, 0);
        EXPECT_TRUE(std::fabs(d.X()) > 0.5 && std::fabs(d.Y()) > 0.5) << "a diagonal";
      }
    }
    {
      brQuadRemesh q(s);
      q.Run(0, M_PI / 3);
    }
    std::map<int, int> sides = Sides(s);
    EXPECT_EQ(sides[4], 36) << alternate;
    EXPECT_EQ(sides[3], 0) << alternate;
    EXPECT_EQ(s->Check(), 0);
    EXPECT_EQ(WorkMarks(s), 0);
    ss->KillSS(g);
  }
}

// A quad between two lone triangles: the three faces are re-cut into two quads.
TEST_F(QuadTest, MergePassesRecutAStripBetweenTwoTriangles) {
  std::vector<brVector> pts = {{0, 0.5, 0}, {1, 0, 0}, {1, 1, 0}, {2, 0, 0}, {2, 1, 0}, {3, 0.5, 0}};
  brSfSet *set = Make(pts, {0, 1, 2, -1, 1, 3, 4, 2, -1, 3, 5, 4, -1});
  brShell *s = set->SsShl();
  brQuadRemesh q(s);
  q.MergePasses(M_PI / 3);
  std::map<int, int> sides = Sides(s);
  EXPECT_EQ(sides[3], 0);
  EXPECT_EQ(sides[4], 2);
  EXPECT_EQ(s->Check(), 0);
}

TEST_F(QuadTest, CreasesAndCornersAfterDecimation) {
  // Two unit squares, each split into triangles, folded by 90 degrees along x = 1.
  std::vector<brVector> pts = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {1, 0, 1}, {1, 1, 1}};
  std::vector<int> idx = {0, 1, 2, -1, 0, 2, 3, -1, 1, 4, 5, -1, 1, 5, 2, -1};
  struct Case {
    double angle;
    double foldEnd;  // factor of the fold's end vertices, -1 for none
  };
  for (Case c : {Case{M_PI / 6, 0.5}, Case{M_PI / 3, -1.0}}) {
    brSfSet *set = Make(pts, idx);
    brShell *s = set->SsShl();
    {
      brQuadRemesh q(s);
      q.Run(-1, c.angle);
    }
    EXPECT_EQ(Sides(s)[4], 2);
    int creases = 0;
    for (brEdge *e = s->TopEd(); e; e = e->NextEd()) {
      int has = 0;
      double f = ss->GetEdRndFact(e->EdCv(), &has);
      if (has) {
        creases++;
        EXPECT_EQ(f, 0.5);
      }
    }
    EXPECT_EQ(creases, 1) << c.angle;
    for (brVertex *v = s->TopVx(); v; v = v->NextVx()) {
      brVector p = v->VxPt()->PosPrm();
      bool onFold = std::fabs(p.X() - 1) < 1e-9 && std::fabs(p.Z()) < 1e-9;
      int has = 0;
      double f = ss->GetVxRndFact(v->VxPt(), &has);
      if (onFold) {
        EXPECT_EQ(has != 0, c.foldEnd >= 0) << c.angle;
        if (has) {
          EXPECT_EQ(f, c.foldEnd);
        }
      } else {
        EXPECT_TRUE(has);
        EXPECT_EQ(f, 0.0);
      }
    }
    int has = 0, single = 0;
    EXPECT_EQ(ss->GetShlRndFact(set, &has, &single), 0.5);
    EXPECT_TRUE(has && single);
    EXPECT_EQ(WorkMarks(s), 0);
    ss->KillSS(set);
  }
}

// ---- vertex classes ----------------------------------------------------------------------------

TEST_F(QuadTest, ValenceFourCrossingIsClassSixteenAndAloneIsDemoted) {
  // A diamond around the origin with a triangle beyond each of its sides.
  std::vector<brVector> pts = {{0, 0, 0},  {1, 0, 0},   {0, 1, 0},  {-1, 0, 0}, {0, -1, 0},
                               {1, 1, 0}, {-1, 1, 0}, {-1, -1, 0}, {1, -1, 0}};
  std::vector<int> idx = {0, 1, 2, -1, 0, 2, 3, -1, 0, 3, 4, -1, 0, 4, 1, -1,
                          1, 5, 2, -1, 2, 6, 3, -1, 3, 7, 4, -1, 4, 8, 1, -1};
  brSfSet *set = Make(pts, idx);
  brShell *s = set->SsShl();
  brVertex *c = VertexAt(s, brVector(0, 0, 0));
  ASSERT_TRUE(c);
  {
    brQuadRemesh q(s);
    Classify(q, s, 2);
    EXPECT_EQ(q.GetClass(c), 16);
    for (brHalf *h : brOpUtil::Outgoing(c)) EXPECT_EQ(q.GetSpoke(h), -1);
  }
  {
    brQuadRemesh q(s);
    Classify(q, s, 4);
    EXPECT_EQ(q.GetClass(c), 0);
  }
}

TEST_F(QuadTest, FansWithAQuadOrMoreThanEightTrianglesHaveNoClass) {
  auto ring = [](int n) {
    std::vector<brVector> pts = {{0, 0, 0}};
    for (int i = 0; i < n; i++) pts.push_back(brVector(std::cos(2 * M_PI * i / n), std::sin(2 * M_PI * i / n), 0));
    return pts;
  };
  struct Case {
    char const *what;
    int n;
    bool quad;
  };
  for (Case c : {Case{"nine triangles", 9, false}, Case{"three triangles and a quad", 5, true}}) {
    std::vector<int> idx;
    int tris = c.quad ? c.n - 2 : c.n;
    for (int i = 0; i < tris; i++) idx.insert(idx.end(), {0, 1 + i, 1 + (i + 1) % c.n, -1});
    if (c.quad) idx.insert(idx.end(), {0, c.n - 1, c.n, 1, -1});
    brSfSet *set = Make(ring(c.n), idx);
    brShell *s = set->SsShl();
    brQuadRemesh q(s);
    brQuadRemesh::Fan fan;
    EXPECT_EQ(q.ClassifyVertex(VertexAt(s, brVector(0, 0, 0)), &fan), 0) << c.what;
  }
}

TEST_F(QuadTest, QuadTestRefusesBadShapes) {
  struct Case {
    char const *what;
    brVector p[4];
    bool ok;
  };
  Case cases[] = {
      {"unit square", {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, true},
      {"clockwise is still a quad", {{0, 0, 0}, {0, 1, 0}, {1, 1, 0}, {1, 0, 0}}, true},
      {"repeated corner", {{0, 0, 0}, {1, 0, 0}, {1, 0, 0}, {0, 1, 0}}, false},
      {"not convex", {{0, 0, 0}, {2, 0, 0}, {0.5, 0.5, 0}, {0, 2, 0}}, false},
      {"folded by 70 degrees", {{0, 0, 0}, {1, 0, 0}, {1, 1, 2}, {0, 1, 0}}, false},
      {"thin rhombus", {{0, 0, 0}, {1, 0, 0}, {1.95, 0.3, 0}, {0.95, 0.3, 0}}, false},
  };
  for (Case const &c : cases) {
    double score = -1;
    EXPECT_EQ(brQuadRemesh::QuadTest(c.p[0], c.p[1], c.p[2], c.p[3], M_PI / 3, M_PI / 6, &score), c.ok) << c.what;
    if (c.ok) {
      EXPECT_NEAR(score, 0.0, 1e-12) << c.what;
    }
  }
}

}  // namespace
