// A composite curve sequence retyped: each composite edge curve becomes a chain of cubic edges
// through its joints (straight edges for a polyline sequence), in the edge's direction.
#include <gtest/gtest.h>

#include "topo_fixture.h"

namespace {

class CvCompoSetTypeTest : public TopoTest {
protected:
  // A wire of one edge carrying a three-segment composite curve; rev builds the curve the
  // other way round and sets its direction flag.
  brShell *Wire(double x0, bool rev, brEdge **edge) {
    brPoint p0 = P(x0, 0, 0), p1 = P(x0 + 3, 0, 0);
    brHalf *h = eu->MVFCS(0, &p0);
    eu->MEV(h->HfLp()->LpHf(), &p1, nullptr);
    brShell *s = h->HfVx()->VxShl();
    eu->ChgSetType(s, 2, -1, 0, 0);
    brEdge *e = s->TopEd();
    brVector a = e->LfHf()->HfVx()->VxPt()->PosPrm(), b = e->RtHf()->HfVx()->VxPt()->PosPrm();
    brArray<double> t;
    brArray<brVector> q, d;
    double ts[4] = {0, 0.3, 0.7, 1};
    brVector in[2] = {brVector(x0 + 1, 1, 0), brVector(x0 + 2, -1, 0.5)};
    brVector pts[4] = {rev ? b : a, rev ? in[1] : in[0], rev ? in[0] : in[1], rev ? a : b};
    for (int i = 0; i < 4; i++) {
      t.Insert(ts[i], -1);
      q.Insert(pts[i], -1);
      d.Insert(brVector(3, i % 2 ? 1 : -1, 0.25 * i) * (rev ? -1.0 : 1.0), -1);
    }
    brCurve c;
    c.SetCompoPnt(t, q, d, 0.0, m->MdlTol());
    if (rev) c = c.Reversed();
    eu->ChgCvData(e, &c);
    *edge = e;
    return s;
  }
};

TEST_F(CvCompoSetTypeTest, CompositeEdgesBecomeChains) {
  double x0 = 0.0;
  for (int ct : {1, 0})
    for (bool rev : {false, true}) {
      SCOPED_TRACE(std::to_string(ct) + (rev ? " reversed" : ""));
      brEdge *e = nullptr;
      brShell *s = Wire(x0, rev, &e);
      x0 += 10.0;
      ASSERT_EQ(e->EdCv()->CvType(), 3);
      brCurve orig = *e->EdCv();
      eu->ChgSetType(s, ct, -1, 0, 0);
      EXPECT_EQ(s->ShlCs()->CsType(), ct);
      int edges = 0;
      for (brEdge *f = s->TopEd(); f; f = f->NextEd()) {
        edges++;
        brVector a = f->LfHf()->HfVx()->VxPt()->PosPrm(), b = f->RtHf()->HfVx()->VxPt()->PosPrm();
        brCurve *c = f->EdCv();
        bool curved = c && !c->TstAuto() && c->CvData();
        EXPECT_EQ(curved, ct == 1);
        // Every vertex lies on the old curve.
        double dist = 1.0;
        ASSERT_EQ(orig.Project(a, nullptr, nullptr, &dist, 1, 0.0, 0, 0.0), 1);
        EXPECT_LT(dist, 1e-9);
        if (!curved) continue;
        EXPECT_EQ(c->CvType(), 2);
        EXPECT_LT((c->StrPnt() - a).Length(), 1e-12);
        EXPECT_LT((c->EndPnt() - b).Length(), 1e-12);
        // The cubic is the old curve's own segment: its middle lies on it.
        brVector mid;
        c->Eval(0.5, &mid, nullptr, nullptr);
        ASSERT_EQ(orig.Project(mid, nullptr, nullptr, &dist, 1, 0.0, 0, 0.0), 1);
        EXPECT_LT(dist, 1e-9);
      }
      EXPECT_EQ(edges, 3);
    }
}

}  // namespace
