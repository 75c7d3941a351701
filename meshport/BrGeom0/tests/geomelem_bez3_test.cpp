// The cubic Bezier curve datum: evaluation, record, derived pieces, shape tests, division, and
// the curve element's Bezier builders.
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "../../BrModel0/tests/model_test_env.h"
#include "brGeomElem.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

brVector const kWave[4] = {brVector(0, 0, 0), brVector(1, 2, 0), brVector(3, -1, 1), brVector(4, 0, 0)};

// The cubic's power form, as an outside check of the Bernstein evaluation.
brVector Power(brVector const *P, double t) {
  brVector a = P[3] - 3.0 * P[2] + 3.0 * P[1] - P[0], b = 3.0 * (P[2] - 2.0 * P[1] + P[0]),
           c = 3.0 * (P[1] - P[0]);
  return ((a * t + b) * t + c) * t + P[0];
}

// The standard quarter circle of radius 2 about the origin, in the xy plane.
void Quarter(brVector *q) {
  double k = 4.0 / 3.0 * std::tan(kPi / 8.0) * 2.0;
  q[0] = brVector(2, 0, 0);
  q[1] = brVector(2, k, 0);
  q[2] = brVector(k, 2, 0);
  q[3] = brVector(0, 2, 0);
}

}  // namespace

class Bez3Test : public ModelTest {};

TEST_F(Bez3Test, EvaluationAndCurvature) {
  brCvBez3 c(kWave, 0);
  EXPECT_EQ(c.CvType(), 2);
  EXPECT_EQ(c.ElType(), EL_CVDATA);
  brVector p, d1, d2;
  c.Eval(0.0, &p, &d1, &d2);
  EXPECT_EQ(std::memcmp(&p, &kWave[0], sizeof p), 0);
  EXPECT_VEC_NEAR(d1, 3, 6, 0, 0);
  c.Eval(1.0, &p, nullptr, nullptr);
  EXPECT_EQ(std::memcmp(&p, &kWave[3], sizeof p), 0);
  for (double t : {0.5, 0.3, 2.0, -1.0}) {
    c.Eval(t, &p, nullptr, nullptr);
    brVector e = Power(kWave, t);
    EXPECT_VEC_NEAR(p, e.X(), e.Y(), e.Z(), 1e-12);
  }
  EXPECT_VEC_NEAR(c.StrVec(), 3, 6, 0, 0);
  EXPECT_VEC_NEAR(c.EndVec(), 3, 3, -3, 0);
  // A straight curve at thirds bends nowhere; a curve whose first tangent vanishes has no
  // curvature at its start; a circle of radius 2 bends by 1/2.
  brVector line[4] = {brVector(0, 0, 0), brVector(1, 0, 0), brVector(2, 0, 0), brVector(3, 0, 0)};
  brVector k;
  brCvBez3(line, 0).Curvature(0.4, &k);
  EXPECT_VEC_NEAR(k, 0, 0, 0, 0);
  brVector cusp[4] = {brVector(0, 0, 0), brVector(0, 0, 0), brVector(1, 1, 0), brVector(2, 0, 0)};
  brCvBez3(cusp, 0).Curvature(0.0, &k);
  EXPECT_VEC_NEAR(k, 0, 0, 0, 0);
  brVector q[4];
  Quarter(q);
  brCvBez3(q, 0).Curvature(0.0, &k);
  brVector qd1 = 3.0 * (q[1] - q[0]), qd2 = 6.0 * (q[0] - 2.0 * q[1] + q[2]);
  EXPECT_NEAR(k.Length(), (qd1 % qd2).Length() / std::pow(qd1.Length(), 3), 1e-12);
  EXPECT_LT(k.X(), 0.0);  // towards the centre
  EXPECT_FALSE(brCvBez3(cusp, 0).IsClosed());
  brBox b = c.BndBox(0);
  EXPECT_VEC_NEAR(b.MinPnt(), 0, -1, 0, 0);
  EXPECT_VEC_NEAR(b.MaxPnt(), 4, 2, 1, 0);
}

TEST_F(Bez3Test, RecordsCopiesAndViews) {
  brCvBez3 c(kWave, 1);
  for (int mode : {1, 0}) {
    int len = 0;
    char *buf = c.Print(mode, &len);
    ASSERT_GT(len, 0);
    if (mode) {
      EXPECT_EQ(buf[0], '\t');
      EXPECT_EQ(std::strncmp(buf + 1, "bez3   ", 7), 0);
    }
    int used = 0;
    std::string rec(buf, static_cast<std::size_t>(len));
    rec += '\n';  // records are followed by more of the file
    brCvBez3 r(mode, rec.data(), len + 1, &used);
    EXPECT_EQ(used, len) << mode;
    EXPECT_EQ(r.SpType(), 1);
    EXPECT_TRUE(r.IsSame(&c, 0));
    // Cut after the tag: nothing read, no error.
    brCvBez3 cut(mode, buf, mode ? 8 : 7, &used);
    EXPECT_EQ(used, 0) << mode;
    EXPECT_EQ(cut.SpType(), 0);
    std::free(buf);
  }
  brCvLine line(brVector(), brVector(1, 0, 0), 0);
  int len = 0;
  char *lbuf = line.Print(1, &len);
  int used = 0;
  EXPECT_THROW(brCvBez3(1, lbuf, len, &used), brErrInvFormat);
  std::free(lbuf);
  // A copy is independent; a view over outside points makes no new data.
  brCvData *copy = c.Copy();
  copy->Move(brVector(1, 0, 0));
  EXPECT_EQ(c.CtlPnt(0).X(), 0.0);
  EXPECT_EQ(copy->CtlPnt(0).X(), 1.0);
  EXPECT_EQ(copy->SpType(), 1);
  delete copy;
  brVector own[4] = {kWave[0], kWave[1], kWave[2], kWave[3]};
  brCvBez3Base view(own);
  EXPECT_THROW(view.Copy(), brErrNoSupport);
  EXPECT_THROW(view.Split(0.2, 0.4, nullptr, nullptr, nullptr), brErrNoSupport);
  view.Move(brVector(0, 0, 5));  // transforms write through to the viewed points
  EXPECT_EQ(own[2].Z(), 6.0);
  // Reverse twice restores the curve; reversed, it runs backwards.
  brCvBez3 r(kWave, 0);
  r.Reverse();
  for (double t : {0.1, 0.6}) {
    brVector a, e;
    r.Eval(t, &a, nullptr, nullptr);
    c.Eval(1.0 - t, &e, nullptr, nullptr);
    EXPECT_VEC_NEAR(a, e.X(), e.Y(), e.Z(), 1e-12);
  }
  r.Reverse();
  EXPECT_TRUE(r.IsSame(&c, 0));
}

TEST_F(Bez3Test, SplitPartAndJoin) {
  brCvBez3 c(kWave, 0);
  brCvData *before = nullptr, *after = nullptr;
  int ok = 0;
  brCvData *mid = c.Split(0.3, 0.7, &ok, &before, &after);
  EXPECT_EQ(ok, 1);
  ASSERT_TRUE(before && after && mid);
  struct Piece {
    brCvData *d;
    double t0, t1;
  } const pieces[] = {{before, 0.0, 0.3}, {mid, 0.3, 0.7}, {after, 0.7, 1.0}};
  for (Piece const &pc : pieces)
    for (double s : {0.0, 0.25, 1.0}) {
      brVector a, e;
      pc.d->Eval(s, &a, nullptr, nullptr);
      c.Eval(pc.t0 + s * (pc.t1 - pc.t0), &e, nullptr, nullptr);
      EXPECT_VEC_NEAR(a, e.X(), e.Y(), e.Z(), 1e-12);
    }
  double s0 = 0, s1 = 0;
  brCvData *part = c.Part(0.3, 0.7, &ok, &s0, &s1);
  EXPECT_NEAR(s0, -0.75, 1e-15);
  EXPECT_NEAR(s1, 1.75, 1e-15);
  EXPECT_TRUE(part->IsSame(mid, 1e-12));
  delete part;
  delete before;
  delete after;
  delete mid;
  // No outer piece at the ends.
  mid = c.Split(0.0, 0.5, &ok, &before, &after);
  EXPECT_EQ(before, nullptr);
  ASSERT_TRUE(after);
  delete after;
  delete mid;
  // Two pieces of a split at 0.4 join back into the source.
  brCvData *left = nullptr;
  brCvData *right = c.Split(0.4, 1.0, &ok, &left, nullptr);
  double ts = -1, te = -1;
  brCvData *joined = right->Join(left, nullptr, &ok, &ts, &te);
  ASSERT_TRUE(joined);
  EXPECT_EQ(ok, 1);
  EXPECT_NEAR(ts, 0.4, 1e-12);
  EXPECT_EQ(te, 1.0);
  EXPECT_TRUE(joined->IsSame(&c, 1e-9));
  delete joined;
  brCvLine line(kWave[3], brVector(5, 0, 0), 0);
  EXPECT_EQ(right->Join(nullptr, &line, &ok, nullptr, nullptr), nullptr);
  EXPECT_EQ(ok, 0);
  delete left;
  delete right;
  // End points and vectors.
  brCvData *moved = c.ChgPnt(1, brVector(0, 0, 1), 1, 0);
  EXPECT_VEC_NEAR(moved->StrPnt(), 0, 0, 1, 0);
  EXPECT_VEC_NEAR(moved->StrVec(), 3, 6, 0, 1e-15);
  delete moved;
  EXPECT_EQ(c.ChgPnt(2, brVector(4, 0, 0), 0, 1), &c);
  brCvData *same = c.ChgVec(1, c.StrVec());
  EXPECT_TRUE(same->IsSame(&c, 1e-12));
  delete same;
  brCvData *flat = c.ProjPlane(brVector(), brVector(0, 0, 1));
  EXPECT_EQ(flat->CtlPnt(2).Z(), 0.0);
  delete flat;
}

TEST_F(Bez3Test, ShapeTests) {
  brVector line[4] = {brVector(0, 0, 0), brVector(1, 0, 0), brVector(2, 0, 0), brVector(3, 0, 0)};
  brVector uneven[4] = {brVector(0, 0, 0), brVector(0.5, 0, 0), brVector(2, 0, 0), brVector(3, 0, 0)};
  EXPECT_TRUE(brCvBez3(line, 0).IsLine(nullptr, nullptr, 0));
  EXPECT_FALSE(brCvBez3(uneven, 0).IsLine(nullptr, nullptr, 0));
  brVector n;
  EXPECT_TRUE(brCvBez3(line, 0).IsPlanar(nullptr, &n, 0));
  EXPECT_VEC_NEAR(n, 0, 0, 1, 0);
  brVector up[4] = {brVector(0, 0, 0), brVector(0, 1, 0), brVector(0, 2, 0), brVector(0, 3, 0)};
  EXPECT_TRUE(brCvBez3(up, 0).IsPlanar(nullptr, &n, 0));
  EXPECT_VEC_NEAR(n, 1, 0, 0, 0);
  brVector dot[4] = {brVector(1, 1, 1), brVector(1, 1, 1), brVector(1, 1, 1), brVector(1, 1, 1.0000001)};
  brVector p;
  EXPECT_TRUE(brCvBez3(dot, 0).IsPoint(&p, 1e-6));
  EXPECT_FALSE(brCvBez3(kWave, 0).IsPlanar(nullptr, nullptr, 0));
  // The standard quarter circle is an arc of a quarter turn; the answer is kept for the default
  // tolerance until a scale drops it.
  brVector q[4];
  Quarter(q);
  brCvBez3 arc(q, 0);
  brVector c;
  double r = 0, a = 0;
  EXPECT_TRUE(arc.IsArc(&c, nullptr, nullptr, nullptr, &r, &a, 0));
  EXPECT_VEC_NEAR(c, 0, 0, 0, 1e-9);
  EXPECT_NEAR(r, 2.0, 1e-9);
  EXPECT_NEAR(a, kPi / 2, 1e-9);
  EXPECT_TRUE(arc.IsArc(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0));
  EXPECT_EQ(arc.TstWork(0x30u), 0x30u);
  arc.Scale(brVector(), 2.0);
  EXPECT_EQ(arc.TstWork(0x30u), 0u);
  // Moving an end in place drops a kept answer too: the bent curve is asked afresh.
  EXPECT_TRUE(arc.IsArc(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0));
  arc.ChgPnt(2, brVector(0, 9, 3), 0, 1);
  EXPECT_EQ(arc.TstWork(0x30u), 0u);
  EXPECT_FALSE(arc.IsArc(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0));
  // A half circle is no arc for this test (c = 0).
  brVector half[4] = {brVector(1, 0, 0), brVector(1, 4.0 / 3, 0), brVector(-1, 4.0 / 3, 0), brVector(-1, 0, 0)};
  EXPECT_FALSE(brCvBez3(half, 0).IsArc(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0));
  brCvLine l(brVector(), brVector(3, 0, 0), 0);
  EXPECT_FALSE(brCvBez3(line, 0).IsSame(&l, 0));
  // A curve lying along the line overlaps it.
  EXPECT_EQ(brCvBez3(line, 0).CrossLine(&l, nullptr, nullptr, nullptr, nullptr, 0), 1);
}

TEST_F(Bez3Test, ProjectionLengthAreaAndDivision) {
  brCvBez3 c(kWave, 0);
  double t = -1, d = -1;
  brVector foot;
  EXPECT_EQ(c.Project(kWave[0], &foot, &t, &d, 0, 0, 0, 0), 1);
  EXPECT_EQ(t, 0.0);
  EXPECT_EQ(d, 0.0);
  brVector m;
  c.Eval(0.35, &m, nullptr, nullptr);
  EXPECT_EQ(c.Project(m, nullptr, &t, nullptr, 0, 0, 1, 0.3), 1);
  EXPECT_NEAR(t, 0.35, 1e-6);
  // Far outside the control box with a limit: refused at once.
  EXPECT_EQ(c.Project(brVector(100, 0, 0), nullptr, nullptr, nullptr, 1, 1.0, 0, 0), 0);
  brVector line[4] = {brVector(0, 0, 0), brVector(1, 0, 0), brVector(2, 0, 0), brVector(3, 0, 0)};
  brCvBez3 s(line, 0);
  EXPECT_NEAR(s.Length(0, 1), 3.0, 1e-12);
  EXPECT_NEAR(s.Length(0.5, 0.2), -0.9, 1e-12);
  EXPECT_EQ(s.Length(0.3, 0.3), 0.0);
  EXPECT_NEAR(c.Length(0.25, 0.75), c.Length(0, 1) - c.Length(0, 0.25) - c.Length(0.75, 1), 1e-7);
  // Two arcs and a chord close a loop: the area vectors sum to the enclosed area.
  brVector q[4];
  Quarter(q);
  brCvBez3 arc(q, 0);
  brCvLine back(brVector(0, 2, 0), brVector(0, 0, 0), 0), out(brVector(0, 0, 0), brVector(2, 0, 0), 0);
  brVector area = arc.AreaVec(0, 1) + back.AreaVec(0, 1) + out.AreaVec(0, 1);
  EXPECT_NEAR(area.Z(), kPi, 2e-3);  // a quarter of the disc of radius 2
  brCvData *piece = c.Part(0.2, 0.6, nullptr, nullptr, nullptr);
  brVector a1 = c.AreaVec(0.2, 0.6), a2 = piece->AreaVec(0, 1), a3 = c.AreaVec(0.6, 0.2);
  EXPECT_VEC_NEAR(a1, a2.X(), a2.Y(), a2.Z(), 1e-12);
  EXPECT_VEC_NEAR(a3, -a2.X(), -a2.Y(), -a2.Z(), 1e-12);
  delete piece;
  brArray<double> prm;
  brArray<brVector> pts;
  s.Divide(0, 8, &prm, &pts, 0.01);
  EXPECT_EQ(prm.Size(), 2);
  c.Divide(1, 5, &prm, &pts, 0.0);  // at or below the second tolerance: uniform
  ASSERT_EQ(prm.Size(), 6);
  for (int k = 0; k <= 5; k++) EXPECT_NEAR(prm[k], k / 5.0, 1e-15);
  // Straight near its start, bent near its end: fewer spans in the first half.
  brVector hook[4] = {brVector(0, 0, 0), brVector(1, 0, 0), brVector(2, 0, 0), brVector(2, 3, 0)};
  brCvBez3(hook, 0).Divide(1, 16, &prm, &pts, 0.01);
  ASSERT_GT(prm.Size(), 3);
  EXPECT_EQ(prm[0], 0.0);
  EXPECT_EQ(prm[prm.Size() - 1], 1.0);
  int below = 0;
  for (int k = 0; k < prm.Size(); k++) below += prm[k] < 0.5;
  EXPECT_LT(below, prm.Size() - below);
  brPolyln pl = c.Polyln(1, 5, 0.0);
  EXPECT_EQ(pl.PntSize(), 6);
}

TEST_F(Bez3Test, CurveBuilders) {
  brCurve c;
  c.SetBez3(kWave, 0.001);
  ASSERT_TRUE(c.CvData());
  EXPECT_EQ(c.CvType(), 2);
  EXPECT_EQ(c.CvTol(), 0.001);
  EXPECT_VEC_NEAR(c.EndPnt(), 4, 0, 0, 0);
  // A right-angled corner with equal legs and the conic's midway point: inner control points
  // at 4/3 w / (1 + w) of the way to the corner, w = sqrt(2)/2.
  double w = std::sqrt(0.5), k = 4.0 / 3.0 * w / (1.0 + w);
  brVector P0(1, 0, 0), P1(1, 1, 0), P2(0, 1, 0);
  brVector X = ((P0 + P2) / 2.0 + w * P1) / (w + 1.0);
  c.SetBez3Vec(P0, P1, P2, X, 0.0);
  ASSERT_EQ(c.CvType(), 2);
  EXPECT_VEC_NEAR(c.CvData()->CtlPnt(1), 1, k, 0, 1e-12);
  EXPECT_VEC_NEAR(c.CvData()->CtlPnt(2), k, 1, 0, 1e-12);
  // A corner on the chord gives the raised quadratic; a through point outside the triangle or
  // coinciding ends are refused.
  c.SetBez3Vec(P0, (P0 + P2) / 2.0, P2, (P0 + P2) / 2.0, 0.0);
  EXPECT_TRUE(c.CvData()->IsLine(nullptr, nullptr, 1e-12));
  EXPECT_THROW(c.SetBez3Vec(P0, P1, P2, brVector(2, 2, 0), 0.0), brErrInvVector);
  EXPECT_THROW(c.SetBez3Vec(P0, P1, P0, X, 0.0), brErrInvVector);
  EXPECT_THROW(c.SetBez3Vec(P0, (P0 + P2) / 2.0, P2, P1, 0.0), brErrInvVector);
  EXPECT_EQ(c.CvType(), 2);  // a refused build leaves the curve as it was
}

TEST_F(Bez3Test, CurveElementForwardsControlPointsAndArcs) {
  brVector q[4];
  Quarter(q);
  brCurve c;
  c.SetBez3(q, 0.0);
  EXPECT_EQ(c.CtlNum(), 4);
  EXPECT_VEC_NEAR(c.CtlPnt(2), q[2].X(), q[2].Y(), 0, 0);
  EXPECT_EQ(c.CtlPnts().Size(), 4);
  EXPECT_EQ(c.KnotData(nullptr, nullptr, nullptr), 0);
  // Forwards: the arc starts along +x and turns about +z.
  brVector ctr, d0, d1, ax;
  double r = 0, a = 0;
  ASSERT_TRUE(c.IsArc(&ctr, &d0, &d1, &ax, &r, &a, 0));
  EXPECT_VEC_NEAR(d0, 1, 0, 0, 1e-9);
  EXPECT_VEC_NEAR(ax, 0, 0, 1, 1e-9);
  EXPECT_VEC_NEAR(d1, 0, 1, 0, 1e-9);
  // Backwards: it starts along +y and turns about -z; d1 = axis x d0.
  brCurve b = c.Reversed();
  ASSERT_TRUE(b.IsArc(&ctr, &d0, &d1, &ax, &r, &a, 0));
  EXPECT_VEC_NEAR(d0, 0, 1, 0, 1e-9);
  EXPECT_VEC_NEAR(ax, 0, 0, -1, 1e-9);
  EXPECT_VEC_NEAR(d1, 1, 0, 0, 1e-9);
  EXPECT_NEAR(a, kPi / 2, 1e-9);
  EXPECT_NEAR(r, 2.0, 1e-9);
  brCurve line;
  line.SetLine(brVector(), brVector(1, 0, 0), 0.0);
  EXPECT_FALSE(line.IsArc(&ctr, &d0, &d1, &ax, &r, &a, 0));
  EXPECT_THROW(line.CtlNum(), brErrNoModule);
  EXPECT_THROW(brCurve().CtlPnts(), brErrInvCurve);
}

TEST_F(Bez3Test, APieceOfNoLengthIsRefused) {
  brCvBez3 c(kWave, 0);
  brVector q[4];
  EXPECT_THROW(c.PartPnts(q, 0.3, 0.3, nullptr, nullptr, nullptr), brErrInvParam);
  EXPECT_THROW(c.Part(0.5, 0.5, nullptr, nullptr, nullptr), brErrInvParam);
}
