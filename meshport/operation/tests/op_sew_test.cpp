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
