// Sewing by a half-edge attribute: where the paired vertices lie apart, they meet where the
// tangent planes of their faces cross.
#include <cmath>

#include "op_fixture.h"

namespace {

class SewTest : public OpTest {
protected:
  // The boundary half-edge (on the surfaceless side) of the shell's edge at y near the value
  // and z = 0.
  static brHalf *BoundaryAt(brShell *s, double y) {
    for (brEdge *e = s->TopEd(); e; e = e->NextEd())
      for (brHalf *h : {e->LfHf(), e->RtHf()}) {
        brVector a = h->HfVx()->VxPt()->PosPrm(), b = h->NextHf()->HfVx()->VxPt()->PosPrm();
        if (!h->HfLp()->LpFc()->FcSf() && std::fabs(a.Y() - y) < 1e-9 && std::fabs(b.Y() - y) < 1e-9 &&
            std::fabs(a.Z()) < 1e-9 && std::fabs(b.Z()) < 1e-9)
          return h;
      }
    return nullptr;
  }
  static void Pair(brHalf *h, int id) {
    brPtr<brAtData> a(new brAtInt("H!SewPr"));
    a->SetData(&id, 1);
    h->SetAttr(a, 0);
  }
};

TEST_F(SewTest, AttributePairsMeetWhereTheTangentPlanesCross) {
  struct Case {
    char const *name;
    std::vector<brVector> second;  // the face beyond the gap, its first side facing the first face
    double y;                      // where the joined side ends up
  };
  Case cases[] = {
      // Upright: the planes z = 0 and y = 1.01 cross in the line the upright face stands on.
      {"upright", {{0, 1.01, 0}, {1, 1.01, 0}, {1, 1.01, 1}, {0, 1.01, 1}}, 1.01},
      // Level: one plane; the vertices meet halfway.
      {"level", {{0, 1.01, 0}, {1, 1.01, 0}, {1, 2, 0}, {0, 2, 0}}, 1.005},
  };
  for (Case const &c : cases) {
    SCOPED_TRACE(c.name);
    m = bas->NewMdl(0);
    bas->SetCurMdl(m);
    std::vector<brVector> pts = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    pts.insert(pts.end(), c.second.begin(), c.second.end());
    brArray<brSfSet *> r = ss->GenSfSetIdx(Mesh(pts, {0, 1, 2, 3, -1, 4, 5, 6, 7, -1}), 1e-6, 0, brNoPoints, nullptr);
    ASSERT_EQ(r.Size(), 2);
    brHalf *h1 = BoundaryAt(r[0]->SsShl(), 1.0), *h2 = BoundaryAt(r[1]->SsShl(), 1.01);
    ASSERT_NE(h1, nullptr);
    ASSERT_NE(h2, nullptr);
    Pair(h1, h2->ElID());
    Pair(h2, h1->ElID());
    brShell *sh[2] = {r[0]->SsShl(), r[1]->SsShl()};
    brArray<brShell *> out = ss->SewShells(brArray<brShell *>(sh, 2), 0.05, 0, 0, 0, "H!SewPr", nullptr, nullptr);
    ASSERT_EQ(out.Size(), 1);
    Counts n = Count();
    EXPECT_EQ(n.verts, 6);
    EXPECT_EQ(n.edges, 7);
    int joined = 0;
    for (brVertex *v = m->TopShl()->TopVx(); v; v = v->NextVx()) {
      brVector p = v->VxPt()->PosPrm();
      if (std::fabs(p.Z()) < 1e-9 && p.Y() > 0.5 && p.Y() < 1.5) {
        EXPECT_NEAR(p.Y(), c.y, 1e-9);
        joined++;
      }
    }
    EXPECT_EQ(joined, 2);
    EXPECT_EQ(m->TopShl()->Check(), 0);
  }
}

}  // namespace

namespace {

// Hundreds of small pieces whose sort keys lie half a distance tolerance apart, made in the
// reverse order of their keys (so edge and vertex ids fall as the keys rise): the order of the
// sweep must stay an order, and every piece must still meet its own partner and no other.
TEST_F(OpTest, SweepsOverKeysHalfAToleranceApartStillPairEveryPiece) {
  const int n = 300;
  double step = 0.25e-6;  // the keys sum both ends: half the distance tolerance apart
  struct Case {
    char const *name;
    bool surfaces;
  };
  for (Case const c : {Case{"surface sewing", true}, Case{"vertex merging", false}}) {
    SCOPED_TRACE(c.name);
    m = bas->NewMdl(0);
    bas->SetCurMdl(m);
    std::vector<brVector> pts;
    std::vector<int> idx;
    for (int i = n - 1; i >= 0; i--) {
      brVector b(5.0 * i + i * step, -5.0 * i, 0);
      int k = static_cast<int>(pts.size());
      if (c.surfaces) {
        // Two triangles of unshared corners that close into a quad along their diagonal.
        for (brVector d : {brVector(0, 0, 0), brVector(1, 0, 0), brVector(1, 1, 0), brVector(0, 0, 0),
                           brVector(1, 1, 0), brVector(0, 1, 0)})
          pts.push_back(b + d);
        idx.insert(idx.end(), {k, k + 1, k + 2, -1, k + 3, k + 4, k + 5, -1});
      } else {
        // Two segments that meet at b + (1, 1, 0).
        for (brVector d : {brVector(0, 0, 0), brVector(1, 1, 0), brVector(1, 1, 0), brVector(2, 1, 0)})
          pts.push_back(b + d);
        idx.insert(idx.end(), {k, k + 1, -1, k + 2, k + 3, -1});
      }
    }
    if (c.surfaces) {
      brArray<brSfSet *> r = ss->GenSfSetIdx(Mesh(pts, idx), 1e-6, 0, brNoPoints, nullptr);
      EXPECT_EQ(r.Size(), n);
    } else {
      brArray<brCvSeq *> r = cs->GenCvSeqIdx(Lines(pts, idx), 1e-6, 0, nullptr, nullptr);
      EXPECT_EQ(r.Size(), n);
    }
    Counts k = Count();
    EXPECT_EQ(k.shells, n);
    EXPECT_EQ(k.verts, n * (c.surfaces ? 4 : 3));
    EXPECT_EQ(k.edges, n * (c.surfaces ? 5 : 2));
    for (brShell *s = m->TopShl(); s; s = s->NextShl()) {
      int faces = 0, verts = 0;
      for (brFace *f = s->TopFc(); f; f = f->NextFc()) faces += f->FcSf() ? 1 : 0;
      for (brVertex *v = s->TopVx(); v; v = v->NextVx()) verts++;
      EXPECT_EQ(faces, c.surfaces ? 2 : 0);
      EXPECT_EQ(verts, c.surfaces ? 4 : 3);
      EXPECT_EQ(s->Check(), 0);
    }
  }
}

}  // namespace

namespace {

// Three copies of one triangle, each a shell of its own: every edge of the first meets the two
// others reversed, whose loops coincide with its own, so both are dropped. An edge left with no
// candidate is not ambiguous.
TEST_F(OpTest, EdgeWhoseCandidatesAllFollowItsOwnLoopIsNotAmbiguous) {
  std::vector<brVector> tri = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
  std::vector<brShell *> sh;
  for (int i = 0; i < 3; i++) {
    brArray<brSfSet *> r = ss->GenSfSetIdx(Mesh(tri, {0, 1, 2, -1}), 1e-6, 0, brNoPoints, nullptr);
    ASSERT_EQ(r.Size(), 1);
    sh.push_back(r[0]->SsShl());
  }
  int reversed = 0, ambiguous = 0;
  ss->SewShells(brArray<brShell *>(sh.data(), 3), 1e-6, 0, 0, 1, nullptr, &reversed, &ambiguous);
  EXPECT_EQ(ambiguous, 0);
  for (brShell *s = m->TopShl(); s; s = s->NextShl()) EXPECT_EQ(s->Check(), 0);
}

}  // namespace

namespace {

// Half-edge pairs given by the caller: a good list joins; a list with a fault anywhere is refused
// before the first join, so that the model is left as it was.
TEST_F(SewTest, HalfPairsJoinOrAreRefusedWithNothingChanged) {
  // Three unit squares along y, 0.01 apart, each a set of its own (too far apart to be sewn by
  // position).
  auto build = [&](brHalf *h[4], brHalf **inner) {
    std::vector<brVector> pts;
    std::vector<int> idx;
    for (int k = 0; k < 3; k++) {
      int b = static_cast<int>(pts.size());
      double y = 1.01 * k;
      for (brVector p : {brVector(0, y, 0), brVector(1, y, 0), brVector(1, y + 1, 0), brVector(0, y + 1, 0)})
        pts.push_back(p);
      idx.insert(idx.end(), {b, b + 1, b + 2, b + 3, -1});
    }
    brArray<brSfSet *> r = ss->GenSfSetIdx(Mesh(pts, idx), 1e-6, 0, brNoPoints, nullptr);
    if (r.Size() != 3) return false;
    h[0] = BoundaryAt(r[0]->SsShl(), 1.0);
    h[1] = BoundaryAt(r[1]->SsShl(), 1.01);
    h[2] = BoundaryAt(r[1]->SsShl(), 2.01);
    h[3] = BoundaryAt(r[2]->SsShl(), 2.02);
    *inner = h[3] ? h[3]->MateHf() : nullptr;
    return h[0] && h[1] && h[2] && h[3];
  };
  struct Case {
    char const *name;
    std::vector<int> a, b;  // indices into the four half-edges; -1 null, 4 a faced half-edge
    int shells;             // after the call; 0: refused
  };
  Case cases[] = {
      {"two pairs", {0, 2}, {1, 3}, 1},
      {"lengths differ", {0, 2}, {1}, 0},
      {"a null entry after a good pair", {0, -1}, {1, 3}, 0},
      {"a faced half-edge after a good pair", {0, 2}, {1, 4}, 0},
      {"a half-edge in two pairs", {0, 0}, {1, 3}, 0},
  };
  for (Case const &c : cases) {
    SCOPED_TRACE(c.name);
    m = bas->NewMdl(0);
    bas->SetCurMdl(m);
    brHalf *h[4] = {};
    brHalf *inner = nullptr;
    ASSERT_TRUE(build(h, &inner));
    auto pick = [&](std::vector<int> const &v) {
      brArray<brHalf *> out(static_cast<int>(v.size()));
      for (size_t i = 0; i < v.size(); i++) out[static_cast<int>(i)] = v[i] < 0 ? nullptr : v[i] == 4 ? inner : h[v[i]];
      return out;
    };
    Counts before = Count();
    if (c.shells) {
      brArray<brShell *> out = ss->SewHalfPairs(pick(c.a), pick(c.b));
      EXPECT_EQ(out.Size(), c.shells);
      Counts n = Count();
      EXPECT_EQ(n.shells, 1);
      EXPECT_EQ(n.verts, 8);
      EXPECT_EQ(n.edges, 10);
      EXPECT_EQ(m->TopShl()->Check(), 0);
    } else {
      EXPECT_THROW(ss->SewHalfPairs(pick(c.a), pick(c.b)), brError);
      Counts n = Count();
      EXPECT_EQ(n.shells, before.shells);
      EXPECT_EQ(n.verts, before.verts);
      EXPECT_EQ(n.edges, before.edges);
      for (brShell *s = m->TopShl(); s; s = s->NextShl()) EXPECT_EQ(s->Check(), 0);
    }
  }
}

}  // namespace
