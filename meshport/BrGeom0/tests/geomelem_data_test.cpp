// Point data, the straight line and the plane: values worked out by hand.
#include <cstdlib>
#include <functional>
#include <string>

#include "../../BrModel0/tests/model_fixture.h"
#include "../../BrModel0/tests/model_test_env.h"
#include "brGeomElem.h"
#include "geomelem_expect.h"

class GeomDataTest : public ModelTest {};

TEST_F(GeomDataTest, PointDataSpacesBoxesAndRecords) {
  brPtData uv(1.5, 2.5), t(0.25), p(1, 2, 3);
  EXPECT_EQ(uv.SpType(), 1);
  EXPECT_EQ(uv.U(), 1.5);
  EXPECT_EQ(uv.V(), 2.5);
  EXPECT_EQ(uv.Z(), 0.0);
  EXPECT_EQ(t.SpType(), 2);
  EXPECT_EQ(t.T(), 0.25);
  EXPECT_EQ(uv.BndBox(0).BoxTol(), 1e-9);
  EXPECT_EQ(p.BndBox(0).BoxTol(), 1e-6);
  EXPECT_EQ(uv.BndBox(0.5).BoxTol(), 0.5);
  EXPECT_FALSE(brPtData(1, 2, 0).IsSame(brPtData(1, 2), 0));
  brPtData q;
  q = uv;
  EXPECT_EQ(q.SpType(), 1);
  for (int mode : {0, 1}) {
    int n = 0;
    char *rec = p.Print(mode, &n);
    int used = 0;
    std::string buf(rec, static_cast<std::size_t>(n));
    buf += '\n';  // records are followed by more of the file
    brPtData r(mode, buf.data(), n + 1, &used);
    EXPECT_EQ(used, n);
    EXPECT_TRUE(r.IsSame(p, 0)) << mode;
    std::free(rec);
  }
  char const bad[] = "\tpoint  \t0\n\t1\t2\t3\n";
  int used = 0;
  EXPECT_THROW(brPtData(1, bad, sizeof bad, &used), brErrInvFormat);
  brPtData shortRec(1, "\tdata   \t0", 10, &used);
  EXPECT_EQ(used, 0);
  EXPECT_EQ(p.Check(), 0);
}

// A point datum lies on a plane when its distance along the normal is within the tolerance;
// a tolerance of 0 or less takes the default of the datum's space: the distance tolerance in
// space, the far tighter parameter tolerance in a parameter plane.
TEST_F(GeomDataTest, PointDataOnAPlaneByTheirSpacesTolerance) {
  struct Row {
    char const *what;
    brPtData d;
    brVector org, nrm;
    double tol;
    int on;
  } const rows[] = {
      {"in the plane", brPtData(1, 2, 3), brVector(0, 0, 3), brVector(0, 0, 1), 0.0, 1},
      {"within the distance tolerance", brPtData(1, 2, 3 + 5e-7), brVector(0, 0, 3), brVector(0, 0, 1), 0.0, 1},
      {"beyond it", brPtData(1, 2, 3 + 2e-6), brVector(0, 0, 3), brVector(0, 0, 1), 0.0, 0},
      {"beyond it, negative tolerance", brPtData(1, 2, 3 + 2e-6), brVector(0, 0, 3), brVector(0, 0, 1), -1.0, 0},
      {"within a given tolerance", brPtData(1, 2, 3 + 2e-6), brVector(0, 0, 3), brVector(0, 0, 1), 1e-5, 1},
      {"tilted plane", brPtData(2.8, -0.6, 5), brVector(2, 0, 0), brVector(0.6, 0.8, 0), 0.0, 1},
      {"parameter point on a line v = 0.25", brPtData(0.5, 0.25), brVector(0, 0.25, 0), brVector(0, 1, 0), 0.0, 1},
      {"parameter point off by 5e-7", brPtData(0.5, 0.25 + 5e-7), brVector(0, 0.25, 0), brVector(0, 1, 0), 0.0, 0},
      {"parameter point, given tolerance", brPtData(0.5, 0.25 + 5e-7), brVector(0, 0.25, 0), brVector(0, 1, 0), 1e-6, 1},
      {"curve parameter off by 5e-7", brPtData(0.5 + 5e-7), brVector(0.5, 0, 0), brVector(1, 0, 0), 0.0, 0},
  };
  for (Row const &r : rows) EXPECT_EQ(r.d.IsOnPlane(r.org, r.nrm, r.tol), r.on) << r.what;
}

namespace {

// A point datum whose id, ring head and answered type a test sets at will.
class PtDataProbe : public brPtData {
public:
  using brGmData::SetGmElem;
  void Id(int id) { SetID(id); }
  brElType ElType() const override { return type; }
  brElType type = EL_PTDATA;
};

}  // namespace

// Each broken link of a point datum is reported with its own line; the registered datum of a
// model's point is sound until its id stops naming it.
TEST_F(GeomDataTest, PointDataCheckNamesWhatIsBroken) {
  brPoint loose;  // a temporary point: no model
  brCurve curve;
  struct Row {
    char const *what;
    brElType type;
    int id;
    brGmElem *head;
    int line;  // 0: sound
  } const rows[] = {
      {"temporary, empty ring", EL_PTDATA, 0, nullptr, 0},
      {"answers another type", EL_CVDATA, 0, nullptr, 79},
      {"temporary in a ring", EL_PTDATA, 0, &loose, 83},
      {"registered without a ring", EL_PTDATA, 5, nullptr, 87},
      {"ring head not a point", EL_PTDATA, 5, &curve, 91},
      {"ring head's point has no model", EL_PTDATA, 5, &loose, 98},
  };
  for (Row const &r : rows) {
    PtDataProbe d;
    d.type = r.type;
    d.Id(r.id);
    d.SetGmElem(r.head);
    if (r.line == 0)
      EXPECT_EQ(d.Check(), 0) << r.what;
    else
      ExpectThrowAt<brErrDestroyed>([&] { d.Check(); }, "brPtData", r.line, r.what);
    d.SetGmElem(nullptr);
    d.Id(0);
  }

  brShell *s = ModelFixture::Tetrahedron(model);
  brPtData *a = s->TopVx()->VxPt()->PtData();
  brPtData *b = s->TopVx()->NextVx()->VxPt()->PtData();
  ASSERT_GT(a->ElID(), 0);
  ASSERT_NE(a->ElID(), b->ElID());
  int id = a->ElID();
  EXPECT_EQ(a->Check(), 0);
  for (int other : {model->MaxPdID() + 1, b->ElID()}) {
    brTpBuild::SetID(a, other);  // above the model's maximum; another datum's id
    ExpectThrowAt<brErrDestroyed>([&] { a->Check(); }, "brPtData", 98, "id not naming it");
  }
  brTpBuild::SetID(a, 0);  // taken for temporary while its point still rings it
  ExpectThrowAt<brErrDestroyed>([&] { a->Check(); }, "brPtData", 83, "id cleared");
  brTpBuild::SetID(a, id);
  EXPECT_EQ(a->Check(), 0);
}

// What the curve datum answers for a kind that does not provide it: a line has neither control
// points nor knots, a cubic Bezier curve has control points but no knots.
TEST_F(GeomDataTest, CurveDataDefaultsOfKindsWithoutControlPointsOrKnots) {
  brCvLine line(brVector(0, 0, 0), brVector(3, 0, 0), 0);
  brVector q[4] = {brVector(0, 0, 0), brVector(1, 1, 0), brVector(2, 1, 0), brVector(3, 0, 0)};
  brCvBez3 bez(q, 0);
  struct Case {
    char const *what;
    int line;
    std::function<void()> call;
  } const cases[] = {
      {"CtlNum", 260, [&] { line.CtlNum(); }},
      {"CtlPnt", 280, [&] { line.CtlPnt(0); }},
      {"CtlPnts", 270, [&] { line.CtlPnts(); }},
  };
  for (Case const &k : cases) ExpectThrowAt<brErrNoModule>(k.call, "brCvData", k.line, k.what);
  EXPECT_EQ(bez.CtlNum(), 4);
  for (brCvData const *d : {static_cast<brCvData const *>(&line), static_cast<brCvData const *>(&bez)}) {
    SCOPED_TRACE(d->CvType());
    brKnot k = d->Knot(1);
    EXPECT_EQ(k.Val(), 0.0);
    EXPECT_EQ(k.Mul(), 0);
    EXPECT_EQ(d->Knots().Size(), 0);
    brArray<double> prm;
    prm.Insert(7.0, -1);
    brArray<brVector> pts, vec;
    EXPECT_EQ(d->KnotData(&prm, &pts, &vec), 0);
    ASSERT_EQ(prm.Size(), 1);  // outputs untouched
    EXPECT_EQ(prm[0], 7.0);
    EXPECT_EQ(pts.Size(), 0);
    EXPECT_EQ(vec.Size(), 0);
    EXPECT_EQ(d->KnotData(nullptr, nullptr, nullptr), 0);
  }
}

// A record cut right after its tag is short, whatever the tag: nothing is thrown and nothing
// is used, so that a reader can come back with more of the file.
TEST_F(GeomDataTest, ATagWithNothingBehindItIsAShortRecord) {
  for (char const *tag : {"\tpoint  ", "\tdata   "}) {
    int used = -1;
    brPtData d(1, tag, 8, &used);
    EXPECT_EQ(used, 0) << tag;
  }
  for (char const *tag : {"\tpoint  ", "\tline   "}) {
    int used = -1;
    brCvLine l(1, tag, 8, &used);
    EXPECT_EQ(used, 0) << tag;
  }
  for (char const *tag : {"\tpoint  ", "\tplane  "}) {
    int used = -1;
    brSfPlane s(1, tag, 8, &used);
    EXPECT_EQ(used, 0) << tag;
  }
  // A plane record cut after its vectors keeps the vectors read, and the rest 0.
  char const vecs[] = "\tplane  \n\t1\t2\t3\t1\t0\t0\t0\t1\t0\t0\t0\t1\n";
  int cut = -1;
  brSfPlane part(1, vecs, sizeof vecs - 1, &cut);
  EXPECT_EQ(cut, 0);
  EXPECT_VEC_NEAR(part.PlnOrg(), 1, 2, 3, 0);
  EXPECT_VEC_NEAR(part.PlnNrm(), 0, 0, 1, 0);
  EXPECT_EQ(part.PlnLen(1), 0.0);
  int used = 0;
  EXPECT_THROW(brCvLine(1, "\tpoint  \t0", 11, &used), brErrInvFormat);
  EXPECT_THROW(brSfPlane(1, "\tpoint  \t0", 11, &used), brErrInvFormat);
}

// The point-on-segment test: without the ends flag any point near the line's carrier is on it
// (1); with it, 1 at an end (the parameter held to [0, 1]), 2 strictly inside, 0 beyond the
// ends. The foot is never clamped. A parameter-plane line takes the parameter tolerance.
TEST_F(GeomDataTest, PointsOnASegmentAndItsEnds) {
  brCvLine l(brVector(0, 0, 0), brVector(2, 0, 0), 0), uv(brVector(0, 0, 0), brVector(2, 0, 0), 1);
  struct Row {
    brCvLine const *line;
    brVector p;
    int ends, status;
    double t, footX;
  } const rows[] = {
      {&l, brVector(1, 1, 0), 0, 0, 0.5, 1},           {&l, brVector(1, 1, 0), 1, 0, 0.5, 1},
      {&l, brVector(1, 5e-7, 0), 0, 1, 0.5, 1},        {&l, brVector(1, 0, 0), 1, 2, 0.5, 1},
      {&l, brVector(3, 0, 0), 0, 1, 1.5, 3},           {&l, brVector(3, 0, 0), 1, 0, 1.5, 3},
      {&l, brVector(-1, 0, 0), 1, 0, -0.5, -1},        {&l, brVector(0, 0, 0), 1, 1, 0.0, 0},
      {&l, brVector(-5e-7, 0, 0), 1, 1, 0.0, -5e-7},   {&l, brVector(2 + 5e-7, 0, 0), 1, 1, 1.0, 2 + 5e-7},
      {&uv, brVector(1, 5e-7, 0), 0, 0, 0.5, 1},       {&uv, brVector(1, 5e-10, 0), 1, 2, 0.5, 1},
  };
  for (Row const &r : rows) {
    SCOPED_TRACE(testing::Message() << r.p.X() << "," << r.p.Y() << " ends " << r.ends << " space " << r.line->SpType());
    brVector foot(9, 9, 9);
    double t = 9;
    EXPECT_EQ(r.line->OnCurve(r.p, &foot, &t, r.ends), r.status);
    EXPECT_NEAR(t, r.t, 1e-12);
    EXPECT_VEC_NEAR(foot, r.footX, 0, 0, 1e-15);
    EXPECT_EQ(r.line->OnCurve(r.p, nullptr, nullptr, r.ends), r.status);
  }
}

// Two consecutive segments merge into one when the first ends where the second starts (by the
// tolerance of the space) and that joint lies within the merged segment; the joint's parameter
// on it comes out. A refusal leaves the outputs alone.
TEST_F(GeomDataTest, ConsecutiveSegmentsMergeThroughTheirJoint) {
  brVector o(0, 0, 0), x1(1, 0, 0), x2(2, 0, 0), x3(3, 0, 0);
  struct Row {
    char const *what;
    brVector a0, a1, b0, b1;
    brSpType sp;
    bool ok;
    double t;
  } const rows[] = {
      {"straight on", o, x1, x1, x3, 0, true, 1.0 / 3},
      {"gap within the distance tolerance", o, x1, brVector(1 + 5e-7, 0, 0), x3, 0, true, 1.0 / 3},
      {"gap beyond it", o, x1, brVector(1 + 2e-6, 0, 0), x3, 0, false, 0},
      {"same gap in a parameter plane", o, x1, brVector(1 + 5e-7, 0, 0), x3, 1, false, 0},
      {"a bend", o, x1, x1, brVector(2, 1, 0), 0, false, 0},
      {"doubling back", o, x2, x2, x1, 0, false, 0},
      {"first segment a point", o, o, o, x1, 0, true, 0.0},
      {"second segment a point", o, x2, x2, x2, 0, true, 1.0},
  };
  for (Row const &r : rows) {
    SCOPED_TRACE(r.what);
    brVector j0(9, 9, 9), j1(9, 9, 9);
    double t = 9;
    EXPECT_EQ(brCvLine::JoinSeg(r.a0, r.a1, r.b0, r.b1, &j0, &j1, &t, r.sp), r.ok);
    if (r.ok) {
      EXPECT_VEC_NEAR(j0, r.a0.X(), r.a0.Y(), r.a0.Z(), 0);
      EXPECT_VEC_NEAR(j1, r.b1.X(), r.b1.Y(), r.b1.Z(), 0);
      EXPECT_NEAR(t, r.t, 1e-6);
    } else {
      EXPECT_VEC_NEAR(j0, 9, 9, 9, 0);
      EXPECT_EQ(t, 9.0);
    }
  }
}

TEST_F(GeomDataTest, LineQueries) {
  brCvLine l(brVector(0, 0, 0), brVector(2, 0, 0), 0);
  EXPECT_VEC_NEAR(l.StrVec(), 2, 0, 0, 0);
  EXPECT_VEC_NEAR(l.EndVec(), 2, 0, 0, 0);
  brVector p;
  l.Eval(0.5, &p, nullptr, nullptr);
  EXPECT_VEC_NEAR(p, 1, 0, 0, 0);
  double t, d;
  brVector f;
  EXPECT_EQ(l.Project(brVector(1, 3, 0), &f, &t, &d, 0, 0, 0, 0.5), 1);
  EXPECT_NEAR(t, 0.5, 1e-15);
  EXPECT_NEAR(d, 3.0, 1e-15);
  EXPECT_EQ(l.Project(brVector(2 + 1e-7, 0, 0), &f, &t, nullptr, 1, 0, 0, 0.5), 1);
  EXPECT_EQ(t, 1.0);
  EXPECT_EQ(l.Project(brVector(3, 0, 0), &f, &t, nullptr, 1, 0, 0, 0.5), 0);
  EXPECT_NEAR(t, 1.5, 1e-15);
  EXPECT_EQ(l.Project(brVector(1, 3, 0), nullptr, nullptr, nullptr, 0, 1.0, 0, 0.5), 0);
  // Crossings: skew, crossing, overlapping and parallel segments.
  brCvLine cross(brVector(1, -1, 0), brVector(1, 1, 0), 0), skew(brVector(1, -1, 1), brVector(1, 1, 1), 0);
  brCvLine over(brVector(1, 0, 0), brVector(3, 0, 0), 0), apart(brVector(0, 1, 0), brVector(2, 1, 0), 0);
  double th, tt;
  EXPECT_EQ(l.Cross(&cross, &p, nullptr, &th, &tt, 0), 3);
  EXPECT_VEC_NEAR(p, 1, 0, 0, 1e-15);
  EXPECT_NEAR(th, 0.5, 1e-15);
  EXPECT_EQ(l.Cross(&skew, nullptr, nullptr, nullptr, nullptr, 0), -1);
  EXPECT_EQ(l.Cross(&skew, nullptr, nullptr, nullptr, nullptr, 1), 3);
  EXPECT_EQ(l.Cross(&over, nullptr, nullptr, nullptr, nullptr, 0), 1);
  EXPECT_EQ(l.Cross(&apart, nullptr, nullptr, nullptr, nullptr, 0), 0);
  brArray<brVector> here;
  EXPECT_EQ(l.CrossLine(&over, &here, nullptr, nullptr, nullptr, 0), 1);
  EXPECT_EQ(here.Size(), 0);
  brCvLine far(brVector(5, -1, 0), brVector(5, 1, 0), 0);
  brArray<double> tHere;
  EXPECT_EQ(l.CrossLine(&far, nullptr, nullptr, &tHere, nullptr, 0), 3);
  EXPECT_NEAR(tHere[0], 2.5, 1e-15);
  // Division in mode 4: short, within one step, and ceil(L / step) = 3 rounded up to 4.
  brArray<double> prm;
  brCvLine(brVector(), brVector(0.005, 0, 0), 0).Divide(4, 0, &prm, nullptr, 0.001);
  EXPECT_EQ(prm.Size(), 2);
  brCvLine(brVector(), brVector(0.05, 0, 0), 0).Divide(4, 0, &prm, nullptr, 0.001);
  EXPECT_EQ(prm.Size(), 3);
  brCvLine(brVector(), brVector(0.25, 0, 0), 0).Divide(4, 0, &prm, nullptr, 0.001);
  EXPECT_EQ(prm.Size(), 5);
  // Joining, splitting, area vectors and boxes.
  brCvLine next(brVector(2, 0, 0), brVector(6, 0, 0), 0);
  int ok = 0;
  double s0, s1;
  brCvData *j = l.Join(nullptr, &next, &ok, &s0, &s1);
  ASSERT_TRUE(j);
  EXPECT_EQ(ok, 1);
  EXPECT_NEAR(s1, 1.0 / 3.0, 1e-15);
  EXPECT_VEC_NEAR(j->EndPnt(), 6, 0, 0, 0);
  delete j;
  brCvLine bend(brVector(2, 0, 0), brVector(2, 1, 0), 0);
  EXPECT_EQ(l.Join(nullptr, &bend, &ok, nullptr, nullptr), nullptr);
  EXPECT_EQ(ok, 0);
  brCvData *b = nullptr, *a = nullptr;
  brCvData *mid = l.Split(0.0, 0.5, nullptr, &b, &a);
  EXPECT_EQ(b, nullptr);
  ASSERT_TRUE(a);
  EXPECT_VEC_NEAR(a->StrPnt(), 1, 0, 0, 0);
  delete a;
  delete mid;
  brCvLine rev(brVector(2, 0, 0), brVector(0, 0, 0), 0);
  EXPECT_FALSE(l.IsSame(&rev, 0));
  EXPECT_THROW(l.ChgVec(1, brVector(1, 0, 0)), brErrInvCvType);
  EXPECT_THROW(l.CtlNum(), brErrNoModule);
  EXPECT_TRUE(brCvLine(brVector(1, 1, 1), brVector(1, 1, 1), 0).IsPoint(&p, 0));
  for (int mode : {0, 1}) {
    int n = 0;
    char *rec = l.Print(mode, &n);
    int used = 0;
    std::string buf(rec, static_cast<std::size_t>(n));
    buf += '\n';  // records are followed by more of the file
    brCvLine r(mode, buf.data(), n + 1, &used);
    EXPECT_EQ(used, n);
    EXPECT_TRUE(r.IsSame(&l, 0));
    std::free(rec);
  }
}

TEST_F(GeomDataTest, PlaneOrientationAndCrossings) {
  brVector three[3] = {brVector(0, 1, 0), brVector(0, 0, 0), brVector(3, 0, 0)};
  brSfPlane *pl = brSfPlane::FromPoints(three);
  EXPECT_VEC_NEAR(pl->PlnNrm(), 0, 0, 1, 0);
  EXPECT_EQ(pl->PlnLen(1), 3.0);
  EXPECT_EQ(pl->PlnLen(3), 1.0);
  // For every code: the parameter origin agrees with the point of (0, 0), and du x dv points
  // along the front normal (codes 4 to 7 are 0 to 3 turned over).
  for (int code = 0; code < 8; code++) {
    brSfPlane c(*pl);
    c.TurnPrm(code & 3);
    if (code & 4) c.Reverse();
    ASSERT_EQ(c.PlnXp(), code);
    brVector p, du, dv, n;
    c.Eval(0, 0, &p, &du, &dv, &n);
    brVector o = c.GetPt();
    EXPECT_VEC_NEAR(p, o.X(), o.Y(), o.Z(), 1e-12);
    EXPECT_NEAR(((du % dv) * n), du.Length() * dv.Length(), 1e-9) << code;
    EXPECT_EQ(n.Z(), code < 4 ? 1.0 : -1.0) << code;
    // The side directions come from the stored normal for every code: N x X, then that x N.
    brVector d1, d2;
    double k1 = 1, k2 = 1;
    EXPECT_EQ(c.Normal(0.5, 0.5, &n, &d1, &d2, &k1, &k2), 1);
    EXPECT_VEC_NEAR(d1, 0, 1, 0, 0);
    EXPECT_VEC_NEAR(d2, 1, 0, 0, 0);
    EXPECT_EQ(n.Z(), code < 4 ? 1.0 : -1.0) << code;
    EXPECT_EQ(k1 + k2, 0.0);
  }
  brSfPlane five(*pl);
  five.TurnPrm(1);
  five.Reverse();
  EXPECT_VEC_NEAR(five.GetPt(), 0, 1, 0, 1e-15);
  brSfPlane x(*pl);
  EXPECT_VEC_NEAR(x.GetPt(), 0, 0, 0, 0);
  x.TurnPrm(2);
  EXPECT_VEC_NEAR(x.GetPt(), 3, 1, 0, 0);
  x.TurnPrm(4);
  EXPECT_EQ(x.PlnXp(), 2);
  x.Reverse();
  x.Reverse();
  EXPECT_EQ(x.PlnXp(), 2);
  brSfPlane six(*pl);
  six.TurnPrm(2);
  six.Reverse();
  six.TurnPrm(1);
  EXPECT_EQ(six.PlnXp(), 7);
  brSfPlane full(2, 1, brVector(), brVector(1, 0, 0), brVector(0, 1, 0), brVector(0, 0, 1), 1, 0, 0, 1);
  EXPECT_EQ(full.PlnXp(), 7);
  EXPECT_EQ(full.PlnMin(1), 0.0);
  EXPECT_EQ(full.PlnMin(2), 0.0);
  EXPECT_EQ(full.PlnMax(2), 0.0);
  double u, v;
  brVector foot;
  EXPECT_EQ(pl->ProjPnt(brVector(1, 0.5, -1), &foot, &u, &v), 2);
  EXPECT_VEC_NEAR(foot, 1, 0.5, 0, 0);
  EXPECT_NEAR(u, 1.0 / 3.0, 1e-15);
  EXPECT_NEAR(v, 0.5, 1e-15);
  // Line crossings: through, lying in, parallel apart, and a zero-length line on the plane.
  brVector pt;
  double t;
  EXPECT_EQ(pl->CrossCurve(brCvLine(brVector(1, 0.5, -2), brVector(1, 0.5, 2), 0), &pt, &u, &v, &t), 3);
  EXPECT_NEAR(t, 0.5, 1e-15);
  EXPECT_VEC_NEAR(pt, 1, 0.5, 0, 1e-15);
  EXPECT_EQ(pl->CrossCurve(brCvLine(brVector(0, 0, 0), brVector(1, 1, 0), 0), nullptr, nullptr, nullptr, nullptr), 1);
  EXPECT_EQ(pl->CrossCurve(brCvLine(brVector(0, 0, 1), brVector(1, 1, 1), 0), nullptr, nullptr, nullptr, nullptr), 0);
  EXPECT_EQ(pl->CrossCurve(brCvLine(brVector(2, 0, 0), brVector(2, 0, 0), 0), nullptr, nullptr, nullptr, nullptr), 1);
  brSfPlane up(brVector(0, 0, 1), brVector(0, 0, 1)), side(brVector(), brVector(1, 0, 0));
  EXPECT_EQ(pl->CrossPlane(up, nullptr), 0);
  EXPECT_EQ(pl->CrossPlane(*pl, nullptr), 1);
  brCvLine meet;
  EXPECT_EQ(pl->CrossPlane(side, &meet), 3);
  EXPECT_NEAR(meet.StrPnt().X(), 0.0, 1e-12);
  EXPECT_NEAR(meet.StrPnt().Z(), 0.0, 1e-12);
  EXPECT_THROW(brSfPlane(brVector(), brVector()), brErrInvSurface);
  EXPECT_EQ(pl->Area(0, 0, 1, 1), 3.0);
  // A default datum has every field 0, so it is no plane until it is filled in.
  brSfPlane def;
  EXPECT_VEC_NEAR(def.PlnOrg(), 0, 0, 0, 0);
  EXPECT_VEC_NEAR(def.PlnAxU(), 0, 0, 0, 0);
  EXPECT_VEC_NEAR(def.PlnAxV(), 0, 0, 0, 0);
  EXPECT_VEC_NEAR(def.PlnNrm(), 0, 0, 0, 0);
  EXPECT_EQ(def.PlnLen(1) + def.PlnLen(3), 0.0);
  EXPECT_EQ(def.PlnXp(), 0);
  EXPECT_EQ(def.Check(), -1);
  brSfData *cp = pl->Copy();
  EXPECT_TRUE(pl->IsSame(cp, 0));
  delete cp;
  for (int mode : {0, 1}) {
    int n = 0;
    char *rec = pl->Print(mode, &n);
    int used = 0;
    std::string buf(rec, static_cast<std::size_t>(n));
    buf += '\n';  // records are followed by more of the file
    brSfPlane r(mode, buf.data(), n + 1, &used);
    EXPECT_EQ(used, n);
    EXPECT_TRUE(r.IsSame(pl, 0)) << mode;
    std::free(rec);
  }
  brPolygon poly = pl->Polygon(0, 1, 0, 0);
  EXPECT_EQ(poly.PntSize(), 4);
  EXPECT_EQ(poly.IdxSize(), 8);
  delete pl;
}
