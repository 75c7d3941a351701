// Curve elements: direction, automatic lines and their use bracket, caches, copies, joints.
#include "../../BrModel0/tests/model_fixture.h"
#include "../../BrModel0/tests/model_test_env.h"
#include <cmath>

#include "brAtValue.h"
#include "brGeomElem.h"
#include "kaxErrorSite.h"
#include "../../BrModel0/brElemPools.h"

class CurveTest : public ModelTest {};

TEST_F(CurveTest, DirectionFlagTurnsEveryQuery) {
  brCurve c;
  c.SetLine(brVector(0, 0, 0), brVector(2, 0, 0), 0.0);
  EXPECT_EQ(c.CvTol(), 1e-6);  // the model tolerance
  brCurve r = c.Reversed();
  EXPECT_EQ(r.CvData(), c.CvData());
  EXPECT_VEC_NEAR(r.StrPnt(), 2, 0, 0, 0);
  EXPECT_VEC_NEAR(r.StrVec(), -2, 0, 0, 0);
  EXPECT_NEAR(r.Length(0.0, 1.0), 2.0, 1e-15);
  brVector p, d;
  r.Eval(0.25, &p, &d, nullptr);
  EXPECT_VEC_NEAR(p, 1.5, 0, 0, 1e-15);
  EXPECT_VEC_NEAR(d, -2, 0, 0, 0);
  brArray<double> prm;
  brArray<brVector> pts;
  r.Divide(4, 0, &prm, &pts, 0.001);
  ASSERT_GT(prm.Size(), 2);
  EXPECT_EQ(prm[0], 0.0);
  EXPECT_EQ(prm[prm.Size() - 1], 1.0);
  EXPECT_VEC_NEAR(pts[0], 2, 0, 0, 0);
  double t;
  EXPECT_EQ(r.Project(brVector(0.5, 1, 0), nullptr, &t, nullptr, 0, 0, 0, 0.5), 1);
  EXPECT_NEAR(t, 0.75, 1e-15);
  EXPECT_TRUE(c.IsSame(r.Reversed()));
  EXPECT_TRUE(r.IsSame(c.Reversed()));
  EXPECT_FALSE(c.IsSame(r));
  brCurve empty;
  EXPECT_EQ(empty.CvTol(), 1e-6);
  EXPECT_EQ(empty.CvType(), 1);
  // Joints: collinear pieces are smooth, a curve and its reversal fold back.
  brCurve next;
  next.SetLine(brVector(2, 0, 0), brVector(3, 0, 0), 0.0);
  EXPECT_EQ(c.Continuity(next, 1), 1);
  EXPECT_EQ(c.Continuity(next, 2), 2);
  EXPECT_EQ(c.JointType(c.Reversed(), brVector(0, 0, 1)), 0);
  brCurve left, right;
  left.SetLine(brVector(2, 0, 0), brVector(2, 1, 0), 0.0);
  right.SetLine(brVector(2, 0, 0), brVector(2, -1, 0), 0.0);
  EXPECT_EQ(c.JointType(left, brVector(0, 0, 1)), 1);
  EXPECT_EQ(c.JointType(right, brVector(0, 0, 1)), 3);
  EXPECT_EQ(c.LenPrm(0.3), 0.3);
  EXPECT_EQ(c.PrmLen(0.3), 0.3);
  // Crossing with a line, in the curves' running directions.
  brArray<double> th;
  brCurve across;
  across.SetLine(brVector(0.5, -1, 0), brVector(0.5, 1, 0), 0.0);
  EXPECT_EQ(r.CrossLine(across, nullptr, nullptr, &th, nullptr), 3);
  EXPECT_NEAR(th[0], 0.75, 1e-15);
}

TEST_F(CurveTest, TransformsOfTemporaryCurvesOnly) {
  brCurve a;
  a.SetLine(brVector(0, 0, 0), brVector(1, 0, 0), 0.0);
  brCurve b(a);
  EXPECT_EQ(b.CvData(), a.CvData());
  EXPECT_EQ(a.CvData()->RefCnt(), 2u);
  b.Move(brVector(0, 5, 0));
  EXPECT_VEC_NEAR(a.StrPnt(), 0, 0, 0, 0);
  EXPECT_VEC_NEAR(b.StrPnt(), 0, 5, 0, 0);
  EXPECT_NE(b.CvData(), a.CvData());
  brCurve none;
  EXPECT_EQ(none.Move(brVector(1, 1, 1)), &none);
  brCurve rev(a);
  brCurve flipped = rev.Reversed();
  flipped.Reverse();
  EXPECT_TRUE(flipped.TstDir());
  EXPECT_VEC_NEAR(flipped.StrPnt(), 0, 0, 0, 0);
  brCurve before, after;
  brCurve mid = a.Reversed().Split(0.25, 0.5, nullptr, &before, &after);
  EXPECT_VEC_NEAR(mid.StrPnt(), 0.75, 0, 0, 1e-15);
  EXPECT_FALSE(mid.TstDir());
  EXPECT_VEC_NEAR(before.StrPnt(), 1, 0, 0, 1e-15);
  brShell *s = ModelFixture::Tetrahedron(model, ModelFixture::Options{true, false, false});
  brCurve *reg = s->TopEd()->EdCv();
  EXPECT_THROW(reg->Move(brVector(1, 0, 0)), brErrPermElem);
  EXPECT_THROW(reg->SetLine(brVector(), brVector(1, 0, 0), 0.0), brErrPermElem);
  EXPECT_THROW(*reg = a, brErrPermElem);
  // A registered piece refuses the split, and the pieces already cut are given back.
  brMemPool const *lines = brElemSizePool(sizeof(brCvLine));
  int live = lines->Live;
  EXPECT_EQ(ErrorSite<brErrPermElem>([&] { a.Split(0.25, 0.5, nullptr, reg, &after); }), "brCurve:686");
  EXPECT_EQ(ErrorSite<brErrPermElem>([&] { a.Split(0.25, 0.5, nullptr, &before, reg); }), "brCurve:686");
  EXPECT_EQ(lines->Live, live);
  EXPECT_EQ(reg->Check(), 0);
}

// A copy has a datum of its own and keeps all else: tolerance or base, direction, chain and the
// attributes of kind 0.
TEST_F(CurveTest, CopyTakesANewDatumAndKeepsTheRest) {
  brVector cp[4] = {brVector(0, 0, 0), brVector(1, 1, 0), brVector(2, 1, 0), brVector(3, 0, 0)};
  brSurface base;
  base.SetPlane(brVector(0, 0, 0), brVector(0, 0, 1));
  brCurve bez, prm;
  bez.SetBez3(cp, 1e-4);
  prm.SetLine(brVector(0, 0, 0), brVector(1, 1, 0), base.SfData());
  brCurve c = bez.Reversed().InsDep(prm, -1.0, 0);
  brPtr<brAtData> note(new brAtInt("C!Note"));
  c.SetAttr(note, 1);
  brCurve r = c.Copy();
  EXPECT_NE(r.CvData(), c.CvData());
  EXPECT_EQ(r.CvTol(), 1e-4);
  EXPECT_TRUE(r.TstDir());
  EXPECT_VEC_NEAR(r.StrPnt(), 3, 0, 0, 1e-15);
  ASSERT_NE(r.TopDep(), nullptr);
  EXPECT_NE(r.TopDep(), c.TopDep());
  EXPECT_TRUE(r.FindAttr("C!Note"));
  EXPECT_EQ(r.Check(), 0);
  brCurve q = prm.Copy();
  EXPECT_NE(q.CvData(), prm.CvData());
  EXPECT_EQ(q.BaseSf(), base.SfData());
}

TEST_F(CurveTest, AutomaticCurvesAndTheEdgeCaches) {
  brShell *s = ModelFixture::Cube(model, brVector(0, 0, 0), brVector(2, 2, 2), ModelFixture::Options{false, false, true});
  brEdge *e = s->TopEd();
  brCurve *c = e->EdCv();
  EXPECT_TRUE(c->TstAuto());
  EXPECT_EQ(c->CvData(), nullptr);
  EXPECT_NEAR(c->Length(0, 1), 2.0, 1e-15);
  EXPECT_EQ(c->NestCnt(), 0);
  for (int i = 0; i < 15; i++) c->BeginUse();
  EXPECT_THROW(c->BeginUse(), brErrOverflow);
  EXPECT_EQ(c->NestCnt(), 15);
  for (int i = 0; i < 15; i++) c->EndUse();
  EXPECT_EQ(c->NestCnt(), 0);
  EXPECT_EQ(c->CvData(), nullptr);
  brCurve copy(*c);  // an ordinary curve on the automatic line
  EXPECT_FALSE(copy.TstAuto());
  ASSERT_TRUE(copy.CvData());
  EXPECT_EQ(copy.CvData()->RefCnt(), 1u);
  // Attributes of an attached curve live on its edge.
  c->SetAttr(brPtr<brAtData>(new brAtInt("E!Mark")), 0);
  EXPECT_TRUE(e->FindAttr("E!Mark"));
  EXPECT_TRUE(c->FindAttr("E!Mark"));
  EXPECT_EQ(s->Check(), -2);
  brBox b = c->BndBox(1);
  EXPECT_NEAR(std::fmax(b.MaxPnt().X() - b.MinPnt().X(), std::fmax(b.MaxPnt().Y() - b.MinPnt().Y(), b.MaxPnt().Z() - b.MinPnt().Z())), 2.0, 1e-15);
  // Lines are never cached on their edges.
  model->SetMode(32, 1);
  brShell *t = ModelFixture::Tetrahedron(model, ModelFixture::Options{true, false, false});
  t->TopEd()->EdCv()->BoxCache(1);
  EXPECT_FALSE(t->TopEd()->FindAttr("E!BndBox"));
  // Keeping automatic data: the datum stays after the use ends until the bit is cleared.
  model->SetMode(2, 1);
  c->Length(0, 1);
  EXPECT_TRUE(c->NestCnt() == 0);
  model->SetMode(2, 0);
}

// The first step of a use: an automatic curve without a line makes one, a temporary line from
// the start vertex of its edge's left half-edge to that of its right half-edge, in no ring. The
// use that ends drops it again, unless the model keeps automatic data.
TEST_F(CurveTest, AnAutomaticCurveMakesItsLineFromItsEdgesVertices) {
  brShell *s = ModelFixture::Cube(model, brVector(0, 0, 0), brVector(2, 2, 2), ModelFixture::Options{false, false, true});
  brEdge *e = s->TopEd();
  brCurve *c = e->EdCv();
  ASSERT_TRUE(c->TstAuto());
  brVector a = e->LfHf()->HfVx()->VxPt()->PosPrm(), b = e->RtHf()->HfVx()->VxPt()->PosPrm();
  ASSERT_GT((a - b).Length(), 1.0);
  EXPECT_EQ(c->MakeAuto(), 1);
  EXPECT_EQ(c->MakeAuto(), 0);  // it has its line
  EXPECT_EQ(c->CvData(), nullptr);
  {
    brCurve copy(*c);  // an ordinary curve sharing the line made
    ASSERT_TRUE(copy.CvData());
    EXPECT_EQ(copy.CvData()->CvType(), 1);
    EXPECT_EQ(copy.CvData()->ElID(), 0);
    EXPECT_EQ(copy.CvData()->GmElem(), nullptr);
    EXPECT_EQ(copy.CvData()->RefCnt(), 1u);  // the copy's use has ended: the edge let its line go
    EXPECT_VEC_NEAR(copy.CvData()->StrPnt(), a.X(), a.Y(), a.Z(), 0);
    EXPECT_VEC_NEAR(copy.CvData()->EndPnt(), b.X(), b.Y(), b.Z(), 0);
    EXPECT_EQ(copy.MakeAuto(), 0);  // not automatic
  }
  EXPECT_EQ(c->DropAuto(), 0);
  EXPECT_EQ(c->MakeAuto(), 1);
  EXPECT_VEC_NEAR(c->StrPnt(), a.X(), a.Y(), a.Z(), 0);  // a whole use: the line goes at its end
  EXPECT_EQ(c->DropAuto(), 0);
  EXPECT_EQ(c->MakeAuto(), 1);
  EXPECT_EQ(c->DropAuto(), 1);
  EXPECT_EQ(c->DropAuto(), 0);
  // A model that keeps automatic data keeps the line of a finished use until the bit goes.
  model->SetMode(2, 1);
  EXPECT_VEC_NEAR(c->EndPnt(), b.X(), b.Y(), b.Z(), 0);
  EXPECT_EQ(c->MakeAuto(), 0);
  model->SetMode(2, 0);
  EXPECT_EQ(c->MakeAuto(), 1);
  EXPECT_EQ(c->DropAuto(), 1);
  // Ordinary curves, with a datum or without, have nothing to make.
  brCurve none, line(new brCvLine(a, b, 0), 0.0);
  EXPECT_EQ(none.MakeAuto(), 0);
  EXPECT_EQ(line.MakeAuto(), 0);
  EXPECT_EQ(line.DropAuto(), 0);
}

namespace {

// A quarter circle of radius 1 over a line datum: only Eval and Knots take part in the division.
class Arc : public brCvLine {
public:
  void Eval(double t, brVector *p, brVector *d1, brVector *d2) const override {
    double a = 1.5707963267948966 * t;
    if (p) *p = brVector(std::cos(a), std::sin(a), 0);
    if (d1) *d1 = brVector(-std::sin(a), std::cos(a), 0) * 1.5707963267948966;
    if (d2) *d2 = brVector();
  }
};

}  // namespace

TEST_F(CurveTest, AdaptiveDivisionOfCurveData) {
  brArray<double> prm;
  brArray<brVector> pts;
  brCvLine straight(brVector(0, 0, 0), brVector(10, 0, 0), 0);
  struct Row {
    int mode, count;
    double tol;
    int points;
  };
  // Without knots: counts 0 and 1 give the ends, 2 the middle as well; a straight span is
  // accepted after one evaluation whatever the budget.
  Row const lineRows[] = {{0, 0, 0.01, 2}, {0, 1, 0.01, 2}, {0, 2, 0.01, 3}, {0, 64, 0.01, 3}, {0, -5, 0.01, 2}};
  for (Row const &r : lineRows) {
    straight.PllnDiv(&prm, &pts, r.mode, r.count, r.tol);
    EXPECT_EQ(prm.Size(), r.points) << r.count;
  }
  // In mode 4 a straight span longer than the step (100 x tol = 1) is split.
  straight.PllnDiv(&prm, &pts, 4, 64, 0.01);
  EXPECT_GT(prm.Size(), 9);
  for (int i = 1; i < prm.Size(); i++) EXPECT_LT(prm[i - 1], prm[i]);
  EXPECT_EQ(prm[0], 0.0);
  EXPECT_EQ(prm[prm.Size() - 1], 1.0);
  // A bent curve is refined until its chords lie within the tolerance, or the budget ends.
  Arc arc;
  arc.PllnDiv(&prm, &pts, 0, 1000, 1e-3);
  for (int i = 1; i < pts.Size(); i++) {
    brVector mid = (pts[i - 1] + pts[i]) / 2.0;
    EXPECT_LT(1.0 - mid.Length(), 1.1e-3) << i;
  }
  int fine = prm.Size();
  arc.PllnDiv(&prm, &pts, 0, 4, 1e-3);
  EXPECT_LT(prm.Size(), fine);
  EXPECT_LE(prm.Size(), 5);  // three evaluations beyond the middle at most
}

TEST_F(CurveTest, WalksOverTheModelAndTheInitialPolyline) {
  brShell *a = ModelFixture::Tetrahedron(model, ModelFixture::Options{true, true, false});
  brShell *b = ModelFixture::Cube(model, brVector(0, 0, 0), brVector(1, 1, 1), ModelFixture::Options{true, true, false});
  // The model's shells run b, a; their edges from the top edge on.
  int n = 0;
  for (brCurve *c = b->TopEd()->EdCv(); c; c = c->NextCv()) ++n;
  EXPECT_EQ(n, 12 + 6);
  n = 0;
  for (brCurve *c = b->TopEd()->EdCv(); c; c = c->NextShlCv()) ++n;
  EXPECT_EQ(n, 12);
  EXPECT_EQ(a->EndEd()->EdCv()->NextCv(), nullptr);
  EXPECT_EQ(a->TopEd()->EdCv()->PrevCv(), b->EndEd()->EdCv());
  n = 0;
  for (brSurface *s = b->TopFc()->FcSf(); s; s = s->NextSf()) ++n;
  EXPECT_EQ(n, 6 + 4);
  brCurve temp;
  EXPECT_EQ(temp.NextCv(), nullptr);
  // A reader's initial polyline is handed out once, then the curve's own is computed.
  brEdge *e = a->TopEd();
  brArray<brVector> pts(3);
  brArray<int> idx(4);
  for (int i = 0; i < 3; i++) {
    pts[i] = brVector(i, 0, 0);
    idx[i] = i;
  }
  idx[3] = -1;
  brPolyln ini(pts, idx);
  brAtPolyln *at = new brAtPolyln("E!PlnIni");
  brPtr<brAtData> keep(at);
  at->SetData(&ini, 1);
  e->SetAttr(keep, 1);
  EXPECT_EQ(e->EdCv()->PllnCache(0, 0, 0.0).Pnt().Size(), 3);
  EXPECT_FALSE(e->FindAttr("E!PlnIni"));
  model->SetMode(8, 1);
  EXPECT_EQ(e->EdCv()->PllnCache(0, 0, 0.0).Pnt().Size(), 2);
  EXPECT_FALSE(e->FindAttr("E!PlnDat"));  // straight lines are never kept
}

// An edge's kept polyline answers only the mode, count and tolerance it was made with: a
// polyline made without a tolerance does not answer a later request with the tolerance an
// earlier one was kept under.
TEST_F(CurveTest, KeptPolylineAnswersOnlyItsOwnTolerance) {
  brShell *s = ModelFixture::Tetrahedron(model);
  brEdge *e = s->TopEd();
  brVector a = e->LfHf()->HfVx()->VxPt()->PosPrm(), b = e->RtHf()->HfVx()->VxPt()->PosPrm();
  brVector cp[4] = {a, a + (b - a) / 3.0 + brVector(0, 0, 2), a + (b - a) * (2.0 / 3.0) + brVector(0, 0, 2), b};
  brCurve *c = new brCurve;
  c->SetBez3(cp, 0.0);
  brGmBuild::AttachCurve(e, c);
  model->SetMode(8, 1);
  int coarse = c->Polyln(0, 8, 0.5).Pnt().Size(), fine = c->Polyln(0, 8, 0.0).Pnt().Size();
  ASSERT_LT(coarse, fine);
  auto kept = [&] {
    brPtr<brAtData> t = e->FindAttr("E!PlnTol");
    return t ? *static_cast<double const *>(t->AtData()) : 0.0;
  };
  struct Step {
    double tol;
    int points;
    double keptTol;
  } steps[] = {{0.5, coarse, 0.5}, {0.5, coarse, 0.5}, {0.0, fine, 0.0}, {0.5, coarse, 0.5}, {0.0, fine, 0.0}};
  for (Step const &st : steps) {
    EXPECT_EQ(c->PllnCache(0, 8, st.tol).Pnt().Size(), st.points) << st.tol;
    EXPECT_EQ(kept(), st.keptTol) << st.tol;
  }
  EXPECT_TRUE(e->FindAttr("E!PlnDat"));
}
