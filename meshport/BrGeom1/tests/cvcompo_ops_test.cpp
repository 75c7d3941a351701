// The composite curve's operations: parameter mapping, projection, division, measures, shape
// tests, crossings, and the operations that cut, trim, join and reverse it.
#include <cmath>
#include <vector>

#include "../../BrModel0/tests/model_test_env.h"
#include "brCvCompo.h"
#include "brError.h"

namespace {

template <class T> brArray<T> Arr(std::vector<T> const &v) { return brArray<T>(v.data(), static_cast<int>(v.size())); }

// Through the points at the parameters with the derivatives.
brCvCompo *Make(std::vector<double> const &t, std::vector<brVector> const &P, std::vector<brVector> const &D) {
  brCvCompo *c = new brCvCompo;
  c->InitPnt(Arr(t), Arr(P), Arr(D), 0.0, 0);
  return c;
}

// A wave of three segments with joints 0, 0.25, 0.6, 1.
brCvCompo *Wave() {
  return Make({0, 0.25, 0.6, 1}, {brVector(0, 0, 0), brVector(1, 1, 0), brVector(2, -1, 0), brVector(3, 0, 0)},
              {brVector(4, 8, 0), brVector(4, 0, 0), brVector(3, 0, 0), brVector(2, 5, 0)});
}

// Three collinear segments along x.
brCvCompo *Straight() {
  return Make({0, 0.3, 0.5, 1}, {brVector(0, 0, 0), brVector(0.9, 0, 0), brVector(1.5, 0, 0), brVector(3, 0, 0)},
              {brVector(3, 0, 0), brVector(3, 0, 0), brVector(3, 0, 0), brVector(3, 0, 0)});
}

}  // namespace

class CvCompoOpsTest : public ModelTest {};

TEST_F(CvCompoOpsTest, ParameterMappingAndProjection) {
  brCvCompo *c = Wave();
  ASSERT_EQ(c->Check(), 0);
  EXPECT_VEC_NEAR(c->StrVec(), 4, 8, 0, 1e-12);
  EXPECT_VEC_NEAR(c->EndVec(), 2, 5, 0, 1e-12);
  // At a joint the segment that starts there answers, with local parameter 0.
  brVector p, d;
  c->Eval(0.25, &p, &d, nullptr);
  EXPECT_VEC_NEAR(p, 1, 1, 0, 1e-15);
  EXPECT_VEC_NEAR(d, 4, 0, 0, 1e-12);
  // Projection: without a start the segment with the nearest middle first, then its neighbours;
  // with a start parameter; beyond the end on the extension when not bounded.
  for (double t : {0.1, 0.3, 0.45, 0.8}) {
    brVector x, n;
    c->Eval(t, &x, &n, nullptr);
    brVector off = x + 0.01 * brVector(-n.Y(), n.X(), 0) / n.Length();
    double s = -1, dist = -1;
    ASSERT_EQ(c->Project(off, nullptr, &s, &dist, 1, 0.0, 0, 0.0), 1) << t;
    EXPECT_NEAR(s, t, 1e-6) << t;
    EXPECT_NEAR(dist, 0.01, 1e-6) << t;
    ASSERT_EQ(c->Project(off, nullptr, &s, nullptr, 1, 0.0, 1, 0.6), 1) << t;
    EXPECT_NEAR(s, t, 1e-6) << t;
  }
  double s = 0;
  brVector beyond = c->EndPnt() + 0.1 * c->EndVec();
  ASSERT_EQ(c->Project(beyond, nullptr, &s, nullptr, 0, 0.0, 0, 0.0), 1);
  EXPECT_GT(s, 1.0);
  // A distance limit refuses far feet.
  EXPECT_EQ(c->Project(brVector(1.5, 10, 0), nullptr, nullptr, nullptr, 1, 0.5, 0, 0.0), 0);
  delete c;
}

TEST_F(CvCompoOpsTest, DivisionMeasuresAndShapeTests) {
  brCvCompo *line = Straight(), *w = Wave();
  brArray<double> t;
  brArray<brVector> p;
  // A chain of several segments is no line for the line test, even a straight one: mode 0
  // divides it on the snapped base 0, 0.5, 1.
  line->Divide(0, 1, &t, &p, 0.0);
  ASSERT_EQ(t.Size(), 3);
  EXPECT_DOUBLE_EQ(t[1], 0.5);
  w->Divide(1, 4, &t, &p, 0.0);
  ASSERT_EQ(t.Size(), 13);  // four pieces on each of the three segments
  for (int i = 0; i < t.Size(); i++) {
    brVector q;
    w->Eval(t[i], &q, nullptr, nullptr);
    EXPECT_LT((q - p[i]).Length(), 1e-12);
  }
  EXPECT_NEAR(line->Length(0.0, 1.0), 3.0, 1e-9);
  EXPECT_NEAR(w->Length(0.7, 0.2), -w->Length(0.2, 0.7), 1e-15);
  EXPECT_EQ(w->Length(0.4, 0.4), 0.0);
  EXPECT_EQ(line->IsLine(nullptr, nullptr, 0.0), 0);
  // Plane tests with and without outputs.
  EXPECT_EQ(w->IsPlanar(nullptr, nullptr, 0.0), 1);
  brVector o, n;
  EXPECT_EQ(w->IsPlanar(&o, &n, 0.0), 1);
  EXPECT_NEAR(std::fabs(n.Z()), 1.0, 1e-12);
  EXPECT_EQ(w->IsOnPlane(brVector(), brVector(0, 0, 1), 0.0), 1);
  EXPECT_EQ(w->IsClosed(), 0);
  EXPECT_EQ(w->IsPoint(nullptr, 0.0), 0);
  // Sameness: a copy is the same; another segment count or another kind of datum is not.
  brCvCompo *cp = static_cast<brCvCompo *>(w->Copy());
  EXPECT_EQ(w->IsSame(cp, 0.0), 1);
  EXPECT_EQ(w->IsSame(line, 0.0), 0);
  brVector q4[4] = {brVector(0, 0, 0), brVector(1, 0, 0), brVector(2, 0, 0), brVector(3, 0, 0)};
  brCvBez3 bez(q4, 0);
  EXPECT_EQ(line->IsSame(&bez, 0.0), 0);
  EXPECT_EQ(w->Knot(0).Mul(), 4);
  EXPECT_EQ(w->Knot(1).Mul(), 3);
  EXPECT_EQ(w->Knots().Size(), 4);
  delete cp;
  delete line;
  delete w;
}

TEST_F(CvCompoOpsTest, CrossingAtAJointCountsOnce) {
  brCvCompo *w = Wave();
  brCvLine l(brVector(1, -3, 0), brVector(1, 3, 0), 0);
  brArray<brVector> here, there;
  brArray<double> th, tl;
  EXPECT_EQ(w->CrossLine(&l, &here, &there, &th, &tl, 0.0), 3);
  ASSERT_EQ(here.Size(), 1);
  EXPECT_NEAR(th[0], 0.25, 1e-9);
  delete w;
}

TEST_F(CvCompoOpsTest, SplitPartJoinReverse) {
  brCvCompo *w = Wave();
  // Split at a parameter within the parameter tolerance of 0: no piece before.
  brCvData *before = reinterpret_cast<brCvData *>(1), *after = nullptr;
  int st = 0;
  brCvData *mid = w->Split(1e-12, 0.5, &st, &before, &after);
  EXPECT_EQ(st, 1);
  EXPECT_EQ(before, nullptr);
  ASSERT_NE(after, nullptr);
  EXPECT_EQ(static_cast<brCvCompo *>(mid)->Check(), 0);
  EXPECT_EQ(static_cast<brCvCompo *>(after)->Check(), 0);
  brVector a, b;
  w->Eval(0.5, &a, nullptr, nullptr);
  EXPECT_LT((mid->EndPnt() - a).Length(), 1e-12);
  EXPECT_LT((after->StrPnt() - a).Length(), 1e-12);
  // The pieces follow the curve: the middle piece's own middle lies on it.
  mid->Eval(0.5, &b, nullptr, nullptr);
  double dist = 1;
  EXPECT_EQ(w->Project(b, nullptr, nullptr, &dist, 1, 0.0, 0, 0.0), 1);
  EXPECT_LT(dist, 1e-9);
  delete mid;
  delete after;
  // Refused: a piece that ends before it starts, a part of no length.
  EXPECT_THROW(w->Split(0.7, 0.2, nullptr, nullptr, nullptr), brErrInvParam);
  EXPECT_THROW(w->Part(0.3, 0.3, nullptr, nullptr, nullptr), brErrInvParam);
  // Part: trimmed at the ends; the old ends' places in the new curve come out.
  double s0 = 0, s1 = 0;
  brCvData *part = w->Part(0.1, 0.8, &st, &s0, &s1);
  EXPECT_EQ(static_cast<brCvCompo *>(part)->Check(), 0);
  w->Eval(0.1, &a, nullptr, nullptr);
  EXPECT_LT((part->StrPnt() - a).Length(), 1e-12);
  EXPECT_NEAR(s0, -0.1 / 0.7, 1e-15);
  EXPECT_NEAR(s1, 0.9 / 0.7, 1e-15);
  delete part;
  // Join: tangents meeting at an angle give nothing; a straight continuation joins.
  brCvCompo *g = Make({0, 1}, {brVector(3, 0, 0), brVector(4, 3, 0)}, {brVector(0, 1, 0), brVector(1, 1, 0)});
  int ok = 5;
  double j0 = 5, j1 = 5;
  EXPECT_EQ(w->Join(nullptr, g, &ok, &j0, &j1), nullptr);
  EXPECT_EQ(ok, 0);
  EXPECT_EQ(j0, 0.0);
  EXPECT_EQ(j1, 1.0);
  brCvCompo *h = Make({0, 1}, {brVector(3, 0, 0), brVector(4, 3, 0)}, {brVector(2, 5, 0), brVector(1, 1, 0)});
  brCvData *joined = w->Join(nullptr, h, &ok, &j0, &j1);
  ASSERT_NE(joined, nullptr);
  EXPECT_EQ(ok, 1);
  EXPECT_EQ(static_cast<brCvCompo *>(joined)->Check(), 0);
  EXPECT_EQ(static_cast<brCvCompo *>(joined)->SegNum(), 4);
  EXPECT_GT(j1, 0.0);
  EXPECT_LT(j1, 1.0);
  joined->Eval(j1, &a, nullptr, nullptr);
  EXPECT_LT((a - brVector(3, 0, 0)).Length(), 1e-12);
  delete joined;
  delete g;
  delete h;
  // Reverse twice gives the curve back.
  brArray<double> k0 = w->Prms().Copy();
  brArray<brVector> p0 = w->Pnts().Copy();
  w->Reverse();
  EXPECT_EQ(w->Check(), 0);
  EXPECT_VEC_NEAR(w->StrPnt(), 3, 0, 0, 0);
  w->Reverse();
  for (int i = 0; i < k0.Size(); i++) EXPECT_NEAR(w->Prms()[i], k0[i], 1e-15);
  for (int i = 0; i < p0.Size(); i++) EXPECT_EQ((w->Pnts()[i] - p0[i]).Length(), 0.0);
  // End changes: the end point moves, with its neighbour when asked; a new start derivative.
  brCvData *moved = w->ChgPnt(2, brVector(3, 1, 0), 1, 0);
  EXPECT_VEC_NEAR(moved->EndPnt(), 3, 1, 0, 0);
  EXPECT_VEC_NEAR(moved->EndVec(), 2, 5, 0, 1e-12);
  delete moved;
  brCvData *turned = w->ChgVec(1, brVector(1, 0, 0));
  EXPECT_VEC_NEAR(turned->StrVec(), 1, 0, 0, 1e-12);
  delete turned;
  delete w;
}

// The curve element hands out its datum's knots as they are, also when it runs backwards.
TEST_F(CvCompoOpsTest, CurveElementKnotsAreTheDatums) {
  brCurve c(Wave(), 0.0);
  brArray<brKnot> k = c.Knots();
  ASSERT_EQ(k.Size(), 4);
  double joints[] = {0.0, 0.25, 0.6, 1.0};
  for (int i = 0; i < 4; i++) {
    EXPECT_EQ(k[i].Val(), joints[i]) << i;
    EXPECT_EQ(c.Knot(i).Val(), joints[i]) << i;
    EXPECT_EQ(c.Knot(i).Mul(), k[i].Mul()) << i;
  }
  EXPECT_EQ(c.Knot(1).Mul(), 3);
  brCurve back = c.Reversed();
  ASSERT_EQ(back.TstDir(), 1);
  EXPECT_EQ(back.Knots().Size(), 4);
  EXPECT_EQ(back.Knot(1).Val(), 0.25);
  EXPECT_THROW(brCurve().Knots(), brErrInvCurve);
  EXPECT_THROW(brCurve().Knot(0), brErrInvCurve);
}
