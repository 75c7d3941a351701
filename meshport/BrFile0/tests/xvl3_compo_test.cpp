// Composite curves and surfaces of hand-written documents: each edge or face gets the datum
// that the composite builders make of the same data, placed and oriented as the document says.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "brGeomElem.h"
#include "brTopo.h"

#include "xvl3TestSupport.h"

namespace {

constexpr double kTwoPi = 6.28318530717958647692;

brArray<double> Reals(std::initializer_list<double> v) {
  brArray<double> a;
  for (double x : v) a.Insert(x, -1);
  return a;
}

brArray<brVector> Vecs(std::initializer_list<brVector> v) {
  brArray<brVector> a;
  for (brVector const &x : v) a.Insert(x, -1);
  return a;
}

double Dist(brVector const &a, brVector const &b) { return (a - b).Length(); }

// The largest distance between two curves sampled at the same parameters, the second one taken
// backwards when the two start at different ends.
double CurveGap(brCurve const &got, brCurve const &want) {
  bool back = Dist(got.StrPnt(), want.StrPnt()) > Dist(got.StrPnt(), want.EndPnt());
  double gap = 0;
  for (int i = 0; i <= 20; i++) {
    double t = i / 20.0;
    brVector p, q;
    got.Eval(t, &p, nullptr, nullptr);
    want.Eval(back ? 1 - t : t, &q, nullptr, nullptr);
    gap = std::fmax(gap, Dist(p, q));
  }
  return gap;
}

double SurfaceGap(brSurface const &got, brSurface const &want) {
  double gap = 0;
  for (int i = 0; i <= 8; i++)
    for (int j = 0; j <= 8; j++) {
      brVector p, q;
      got.Eval(i / 8.0, j / 8.0, &p, nullptr, nullptr, nullptr);
      want.Eval(i / 8.0, j / 8.0, &q, nullptr, nullptr, nullptr);
      gap = std::fmax(gap, Dist(p, q));
    }
  return gap;
}

// The curve of the edge between two points of the model, or null.
brCurve *EdgeCurve(brModel *m, brVector const &a, brVector const &b) {
  for (brShell *s = m->TopShl(); s; s = s->NextShl())
    for (brEdge *e = s->TopEd(); e; e = e->NextEd()) {
      brVector p = e->LfHf()->HfVx()->VxPt()->PosPrm(), q = e->RtHf()->HfVx()->VxPt()->PosPrm();
      if ((Dist(p, a) < 1e-12 && Dist(q, b) < 1e-12) || (Dist(p, b) < 1e-12 && Dist(q, a) < 1e-12))
        return e->EdCv();
    }
  return nullptr;
}

bool HasData(brCurve const *c) { return c && !c->TstAuto() && c->CvData(); }

// Faces in model order.
std::vector<brFace *> Faces(brModel *m) {
  std::vector<brFace *> out;
  for (brShell *s = m->TopShl(); s; s = s->NextShl())
    for (brFace *f = s->TopFc(); f; f = f->NextFc()) out.push_back(f);
  return out;
}

// A unit square face (points 0 to 3) with the derivative vectors 4 to 7 in a composite shell;
// the face element holds the given markup.
std::string Square(std::string const &inFace, std::string const &more = "") {
  return "<Shell Type=\"SS_COMPO\"><XYZ>0 0 0, 1 0 0, 1 1 0, 0 1 0, "
         "1 0 0.5, 0 1 -0.5, 0 0 1, 1 0 0</XYZ><Faces><Face ix=\"0 1 2 3\">" + inFace +
         "</Face>" + more + "</Faces></Shell>";
}

class SaxCompo : public SaxRead {
protected:
  brModel *Doc(std::string const &body) { return Read("<XVL3 version=\"3\">" + body + "</XVL3>"); }
  // The surface of a face with the given corner, one with a datum first (a lone square also
  // has the face that closes its boundary), or null.
  brSurface *FaceSurfaceAt(brModel *m, brVector const &corner) {
    brSurface *any = nullptr;
    for (brFace *f : Faces(m)) {
      brHalf *h0 = f->OutLp()->LpHf(), *h = h0;
      do {
        if (Dist(h->HfVx()->VxPt()->PosPrm(), corner) < 1e-12) {
          brSurface *sf = f->FcSf();
          if (sf && !sf->TstAuto() && sf->SfData()) return sf;
          any = sf;
        }
        h = h->NextHf();
      } while (h != h0);
    }
    return any;
  }
};

TEST_F(SaxCompo, CurvesThroughPointsArcsAndReferences) {
  // Points: ends 0 and 1, inner points 2 and 3, tangents 4 to 6, arc centre 7 and axis 8.
  std::string xyz = "<XYZ>0 0 0, 3 0 0, 1 1 0, 2 -1 0.5, 3 1 0, 2 -1 0, 1 0 2, 0 0 0, 0 0 1</XYZ>";
  brModel *m = Doc("<Shell Type=\"CS_COMPO\">" + xyz +
                   "<Edges><Edge ix=\"0 1\"><CvCmp t=\"0.3 0.6\" P=\"2 3\" dPdt=\"4 5 6 4\" Id=\"cv_1\"/></Edge>"
                   "</Edges></Shell>");
  ASSERT_TRUE(m) << lastError << " " << lastSite;
  brCurve want;
  brArray<brVector> P = Vecs({{0, 0, 0}, {3, 0, 0}, {1, 1, 0}, {2, -1, 0.5}, {3, 1, 0}, {2, -1, 0}, {1, 0, 2}});
  want.SetCompoPnt(Reals({0, 0.3, 0.6, 1}), Vecs({P[0], P[2], P[3], P[1]}), Vecs({P[4], P[5], P[6], P[4]}), 0, 0);
  brCurve *got = EdgeCurve(m, P[0], P[1]);
  ASSERT_TRUE(HasData(got));
  EXPECT_EQ(got->CvType(), 3);
  EXPECT_LT(CurveGap(*got, want), 1e-12);

  // No inner parameters: one segment between the ends with the two tangents.
  m = Doc("<Shell Type=\"CS_COMPO\">" + xyz +
          "<Edges><Edge ix=\"0 1\"><CvCmp dPdt=\"4 5\"/></Edge></Edges></Shell>");
  ASSERT_TRUE(m) << lastError << " " << lastSite;
  want.SetCompoPnt(Reals({0, 1}), Vecs({P[0], P[1]}), Vecs({P[4], P[5]}), 0, 0);
  got = EdgeCurve(m, P[0], P[1]);
  ASSERT_TRUE(HasData(got));
  EXPECT_LT(CurveGap(*got, want), 1e-12);

  // A quarter arc about the z axis from (1, 0, 0) to (0, 1, 0): the measured quarter turn
  // replaces the written next-to-last parameter 0.2, so the arc ends at the edge's end.
  m = Doc("<Shell Type=\"CS_COMPO\"><XYZ>1 0 0, 0 1 0, 0 0 0, 0 0 1</XYZ><Edges>"
          "<Edge ix=\"0 1\"><CvCmp t=\"0.1 0.2\" P=\"2\" dPdt=\"3\"/></Edge></Edges></Shell>");
  ASSERT_TRUE(m) << lastError << " " << lastSite;
  want = brCurve();
  want.SetCompoVec(brVector(1, 0, 0), brVector(0, 0, 0), brVector(0, 0, 1),
                   Reals({0.1 * kTwoPi, 0.15 * kTwoPi}), 0, 0);
  got = EdgeCurve(m, brVector(1, 0, 0), brVector(0, 1, 0));
  ASSERT_TRUE(HasData(got));
  EXPECT_LT(CurveGap(*got, want), 1e-9);
  EXPECT_LT(Dist(want.EndPnt(), brVector(0, 1, 0)), 1e-9);

  // References: reversed and placed on an edge whose ends it meets; referred to before its
  // definition in the same shell; never defined (the edge stays straight).
  m = Doc("<Shell Type=\"CS_COMPO\">" + xyz +
          "<Edges><Edge ix=\"0 1\"><CvCmp t=\"0.3 0.6\" P=\"2 3\" dPdt=\"4 5 6 4\" Id=\"cv_1\"/></Edge>"
          "</Edges></Shell>"
          "<Shell Type=\"CS_COMPO\"><XYZ>10 0 0, 7 0 0, 20 0 0, 23 0 0, 30 0 0, 33 0 0, 40 0 0, 43 0 0,"
          " 1 1 1, 1 -1 -1</XYZ><Edges>"
          "<Edge ix=\"0 1\"><CvCmp Ref=\"cv_1\" xpType=\"1\" translation=\"7 0 0\"/></Edge>"
          "<Edge ix=\"2 3\"><CvCmp Ref=\"cv_2\" translation=\"-20 0 0\"/></Edge>"
          "<Edge ix=\"4 5\"><CvCmp Ref=\"cv_3\"/></Edge>"
          "<Edge ix=\"6 7\"><CvCmp dPdt=\"8 9\" Id=\"cv_2\"/></Edge>"
          "</Edges></Shell>");
  ASSERT_TRUE(m) << lastError << " " << lastSite;
  want.SetCompoPnt(Reals({0, 0.3, 0.6, 1}), Vecs({P[0], P[2], P[3], P[1]}), Vecs({P[4], P[5], P[6], P[4]}), 0, 0);
  brCurve placed = want.Reversed();
  brMatrix mv;
  mv.Move(brVector(7, 0, 0));
  placed.Trans(mv);
  got = EdgeCurve(m, brVector(10, 0, 0), brVector(7, 0, 0));
  ASSERT_TRUE(HasData(got));
  EXPECT_LT(CurveGap(*got, placed), 1e-12);
  // The definition stays as it was (the copy placed shares nothing that moved).
  brCurve *first = EdgeCurve(m, P[0], P[1]);
  ASSERT_TRUE(HasData(first));
  EXPECT_LT(CurveGap(*first, want), 1e-12);
  got = EdgeCurve(m, brVector(20, 0, 0), brVector(23, 0, 0));
  ASSERT_TRUE(HasData(got));
  EXPECT_LT(Dist(got->StrPnt(), brVector(20, 0, 0)), 1e-12);
  EXPECT_LT(Dist(got->EndPnt(), brVector(23, 0, 0)), 1e-12);
  EXPECT_FALSE(got->IsLine(nullptr, nullptr, 1e-6));
  got = EdgeCurve(m, brVector(30, 0, 0), brVector(33, 0, 0));
  EXPECT_FALSE(HasData(got));
  for (brShell *s = m->TopShl(); s; s = s->NextShl())
    for (brEdge *e = s->TopEd(); e; e = e->NextEd()) EXPECT_FALSE(e->FindAttr("E%XpType"));
  EXPECT_EQ(m->Check(), 0);
}

TEST_F(SaxCompo, CurveEndsSnapToTheEdge) {
  // The placed curve misses the edge's ends by 0.01: its ends are moved onto them.
  brModel *m = Doc("<Shell Type=\"CS_COMPO\"><XYZ>0 0 0, 3 0 0, 1 1 0, 5 0 0, 8 0 0</XYZ><Edges>"
                   "<Edge ix=\"0 1\"><CvCmp dPdt=\"2 2\" Id=\"cv_7\"/></Edge>"
                   "<Edge ix=\"3 4\"><CvCmp Ref=\"cv_7\" translation=\"5 0.01 0\"/></Edge>"
                   "</Edges></Shell>");
  ASSERT_TRUE(m) << lastError << " " << lastSite;
  brCurve *got = EdgeCurve(m, brVector(5, 0, 0), brVector(8, 0, 0));
  ASSERT_TRUE(HasData(got));
  EXPECT_LT(Dist(got->StrPnt(), brVector(5, 0, 0)), 1e-12);
  EXPECT_LT(Dist(got->EndPnt(), brVector(8, 0, 0)), 1e-12);
  EXPECT_EQ(m->Check(), 0);
}

TEST_F(SaxCompo, SurfacesOfGridsPatchesAndReferences) {
  brArray<brVector> P = Vecs({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {1, 0, 0.5}, {0, 1, -0.5}, {0, 0, 1}, {1, 0, 0}});
  brArray<brVector> none;
  struct Case {
    char const *what, *markup;
    brArray<brVector> pts, du, dv, duv;
  } cases[] = {
      {"grid with twists", "<SfCmp P=\"0 1 3 2\" dPdu=\"4 4 4 4\" dPdv=\"5 5 5 5\" dPduv=\"6 6 6 6\"/>",
       Vecs({P[0], P[1], P[3], P[2]}), Vecs({P[4], P[4], P[4], P[4]}), Vecs({P[5], P[5], P[5], P[5]}),
       Vecs({P[6], P[6], P[6], P[6]})},
      {"grid without twists", "<SfCmp P=\"0 1 3 2\" dPdu=\"4 4 4 4\" dPdv=\"5 5 5 5\"/>",
       Vecs({P[0], P[1], P[3], P[2]}), Vecs({P[4], P[4], P[4], P[4]}), Vecs({P[5], P[5], P[5], P[5]}), none},
      {"four corners", "<SfCmp P=\"0 1 3 2\"/>", Vecs({P[0], P[1], P[3], P[2]}), none, none, none},
      // One corner and two derivatives: the parallelogram through p0 + du0 and p0 + dv0.
      {"parallelogram", "<SfCmp P=\"0\" dPdu=\"7\" dPdv=\"5\"/>",
       Vecs({P[0], P[0] + P[7], P[0] + P[5], P[0] + P[7] + P[5]}), Vecs({P[7], P[7], P[7], P[7]}),
       Vecs({P[5], P[5], P[5], P[5]}), none},
  };
  for (Case const &c : cases) {
    SCOPED_TRACE(c.what);
    brModel *m = Doc(Square(c.markup));
    ASSERT_TRUE(m) << lastError << " " << lastSite;
    brSurface want;
    want.SetCompoPrm(Reals({0, 1}), Reals({0, 1}), c.pts, c.du, c.dv, c.duv, 0);
    brSurface *got = FaceSurfaceAt(m, P[2]);
    ASSERT_TRUE(got && got->SfData());
    EXPECT_EQ(got->SfType(), 3);
    EXPECT_LT(SurfaceGap(*got, want), 1e-12);
    EXPECT_EQ(m->Check(), 0);
  }

  // A 3 x 2 grid with its inner u parameter.
  brModel *m = Doc("<Shell Type=\"SS_COMPO\"><XYZ>0 0 0, 2 0 0, 2 1 0, 0 1 0, 1 0 0.2, 1 1 0.2, 1 0 0, 0 1 0</XYZ>"
                   "<Faces><Face ix=\"0 1 2 3\"><SfCmp u=\"0.4\" P=\"0 4 1 3 5 2\" dPdu=\"6 6 6 6 6 6\" "
                   "dPdv=\"7 7 7 7 7 7\"/></Face></Faces></Shell>");
  ASSERT_TRUE(m) << lastError << " " << lastSite;
  brArray<brVector> Q = Vecs({{0, 0, 0}, {1, 0, 0.2}, {2, 0, 0}, {0, 1, 0}, {1, 1, 0.2}, {2, 1, 0}});
  brArray<brVector> U6 = Vecs({{1, 0, 0}, {1, 0, 0}, {1, 0, 0}, {1, 0, 0}, {1, 0, 0}, {1, 0, 0}});
  brArray<brVector> V6 = Vecs({{0, 1, 0}, {0, 1, 0}, {0, 1, 0}, {0, 1, 0}, {0, 1, 0}, {0, 1, 0}});
  brSurface want;
  want.SetCompoPrm(Reals({0, 0.4, 1}), Reals({0, 1}), Q, U6, V6, none, 0);
  brSurface *got = FaceSurfaceAt(m, brVector(2, 1, 0));
  ASSERT_TRUE(got && got->SfData());
  EXPECT_LT(SurfaceGap(*got, want), 1e-12);

  // References: turned by one quarter step and reversed ("xpType" 5) and moved; referred to
  // before its definition; never defined (the face keeps its own surface, no reference left).
  std::string def = "<SfCmp P=\"0 1 3 2\" dPdu=\"4 4 4 4\" dPdv=\"5 5 5 5\" Id=\"sf_3\"/>";
  m = Doc(Square(def) +
          "<Shell Type=\"SS_COMPO\"><XYZ>5 0 0, 6 0 0, 6 1 0, 5 1 0, 0 0 9, 1 0 9, 1 1 9, 0 1 9,"
          " 0 0 20, 1 0 20, 1 1 20, 0 1 20, 1 0 0, 0 1 0, 0 0 30, 1 0 30, 1 1 30, 0 1 30</XYZ><Faces>"
          "<Face ix=\"0 1 2 3\"><SfCmp Ref=\"sf_3\" xpType=\"5\" translation=\"5 0 0\"/></Face>"
          "<Face ix=\"4 5 6 7\"><SfCmp Ref=\"sf_4\" translation=\"0 0 -21\"/></Face>"
          "<Face ix=\"8 9 10 11\"><SfCmp Ref=\"sf_5\"/></Face>"
          "<Face ix=\"14 15 16 17\"><SfCmp P=\"14 15 17 16\" dPdu=\"12 12 12 12\" dPdv=\"13 13 13 13\" Id=\"sf_4\"/></Face>"
          "</Faces></Shell>");
  ASSERT_TRUE(m) << lastError << " " << lastSite;
  brSurface base;
  base.SetCompoPrm(Reals({0, 1}), Reals({0, 1}), Vecs({P[0], P[1], P[3], P[2]}), Vecs({P[4], P[4], P[4], P[4]}),
                   Vecs({P[5], P[5], P[5], P[5]}), none, 0);
  brSurface turned = base.Copy();
  turned.TurnPrm(1);
  turned.Reverse();
  brMatrix mv;
  mv.Move(brVector(5, 0, 0));
  turned.Trans(mv);
  got = FaceSurfaceAt(m, brVector(6, 1, 0));
  ASSERT_TRUE(got && got->SfData());
  EXPECT_LT(SurfaceGap(*got, turned), 1e-12);
  brSurface moved = base.Copy();
  moved.Trans(mv);
  EXPECT_GT(SurfaceGap(*got, moved), 0.1);  // not merely moved
  EXPECT_LT(SurfaceGap(*FaceSurfaceAt(m, P[2]), base), 1e-12);  // the definition is unchanged
  got = FaceSurfaceAt(m, brVector(1, 1, 9));
  ASSERT_TRUE(got && got->SfData());
  EXPECT_EQ(got->SfType(), 3);
  brVector p;
  got->Eval(0, 0, &p, nullptr, nullptr, nullptr);
  EXPECT_LT(Dist(p, brVector(0, 0, 9)), 1e-12);
  got = FaceSurfaceAt(m, brVector(1, 1, 20));
  ASSERT_TRUE(got);
  EXPECT_FALSE(!got->TstAuto() && got->SfData() && got->SfType() == 3);
  for (brFace *f : Faces(m)) EXPECT_FALSE(f->FindAttr("F%XpType"));
}

// One v derivative extrudes the row of points; two u derivatives give the axis about which the
// profile through the points turns by the angle steps of "u".
TEST_F(SaxCompo, ExtrusionsAndRevolutions) {
  brModel *m = Doc(Square("<SfCmp P=\"0 1\" dPdu=\"4 4\" dPdv=\"5\"/>"));
  ASSERT_TRUE(m) << lastError << " " << lastSite;
  brVector p0(0, 0, 0), p1(1, 0, 0), du(1, 0, 0.5), dv(0, 1, -0.5);
  brSurface want;
  want.SetCompoPrm(Reals({0, 1}), Reals({0, 1}), Vecs({p0, p1, p0 + dv, p1 + dv}), Vecs({du, du, du, du}),
                   Vecs({dv, dv, dv, dv}), brArray<brVector>(), 0);
  brSurface *got = FaceSurfaceAt(m, brVector(1, 1, 0));
  ASSERT_TRUE(got && got->SfData());
  EXPECT_LT(SurfaceGap(*got, want), 1e-12);
  // u derivatives given for both rows: the extruded row takes the first row's; twists given for
  // every node of both rows are taken as they stand.
  brVector t0(0, 0, 1), t1(1, 0, 0);
  struct Row {
    char const *markup;
    brArray<brVector> twists;
  } rows[] = {{"<SfCmp P=\"0 1\" dPdu=\"4 4 7 7\" dPdv=\"5\"/>", brArray<brVector>()},
              {"<SfCmp P=\"0 1\" dPdu=\"4 4\" dPdv=\"5\" dPduv=\"6 6 7 7\"/>", Vecs({t0, t0, t1, t1})}};
  for (Row const &r : rows) {
    m = Doc(Square(r.markup));
    ASSERT_TRUE(m) << r.markup << ": " << lastError << " " << lastSite;
    brSurface rowWant;
    rowWant.SetCompoPrm(Reals({0, 1}), Reals({0, 1}), Vecs({p0, p1, p0 + dv, p1 + dv}), Vecs({du, du, du, du}),
                        Vecs({dv, dv, dv, dv}), r.twists, 0);
    got = FaceSurfaceAt(m, brVector(1, 1, 0));
    ASSERT_TRUE(got && got->SfData()) << r.markup;
    EXPECT_LT(SurfaceGap(*got, rowWant), 1e-12) << r.markup;
  }

  // A quarter turn of the segment (1, 0, 0) - (1, 0, 1) about the z axis.
  m = Doc("<Shell Type=\"SS_COMPO\"><XYZ>1 0 0, 1 0 1, 0 1 1, 0 1 0, 0 0 0, 0 0 1</XYZ><Faces>"
          "<Face ix=\"0 3 2 1\"><SfCmp u=\"0.25\" P=\"0 1\" dPdu=\"4 5\" dPdv=\"5 5\"/></Face></Faces></Shell>");
  ASSERT_TRUE(m) << lastError << " " << lastSite;
  brCurve profile;
  profile.SetCompoPnt(Reals({0, 1}), Vecs({{1, 0, 0}, {1, 0, 1}}), Vecs({{0, 0, 1}, {0, 0, 1}}), 0, 0);
  want = brSurface();
  want.SetCompoVec(profile, brVector(0, 0, 0), brVector(0, 0, 1), Reals({kTwoPi / 4}), 0);
  got = FaceSurfaceAt(m, brVector(0, 1, 1));
  ASSERT_TRUE(got && got->SfData());
  EXPECT_LT(SurfaceGap(*got, want), 1e-12);
  // The corners are the profile's ends turned by nothing and by a quarter towards +y; the middle
  // lies on the cylinder of radius 1.
  bool turned = false, start = false;
  for (int c = 0; c < 4; c++) {
    brVector p;
    got->Eval(c & 1, c >> 1, &p, nullptr, nullptr, nullptr);
    turned = turned || Dist(p, brVector(0, 1, 1)) < 1e-9;
    start = start || Dist(p, brVector(1, 0, 0)) < 1e-9;
  }
  EXPECT_TRUE(turned && start);
  brVector mid;
  got->Eval(0.5, 0.5, &mid, nullptr, nullptr, nullptr);
  EXPECT_NEAR(std::hypot(mid.X(), mid.Y()), 1.0, 1e-3);
  EXPECT_EQ(m->Check(), 0);
}

// A face whose "SfCmp" gives no points stands for the surface of its own boundary: it gets the
// composite patch through that surface's corners.
TEST_F(SaxCompo, BoundarySurfaceBecomesACornerPatch) {
  brModel *m = Doc(Square("<SfCmp/>"));
  ASSERT_TRUE(m) << lastError << " " << lastSite;
  brSurface *got = FaceSurfaceAt(m, brVector(1, 1, 0));
  ASSERT_TRUE(got && got->SfData());
  EXPECT_EQ(got->SfType(), 3);
  for (int i = 0; i <= 4; i++) {
    brVector p;
    got->Eval(i / 4.0, 1 - i / 4.0, &p, nullptr, nullptr, nullptr);
    EXPECT_NEAR(p.Z(), 0.0, 1e-12);
  }
  EXPECT_EQ(m->Check(), 0);
}

// Index lists that do not fit the shell's points or each other, and numbers that cannot address
// a table entry, fail the read; nothing is left behind.
TEST_F(SaxCompo, BadIndicesCountsAndNumbersAreRefused) {
  std::string curve = "<Shell Type=\"CS_COMPO\"><XYZ>0 0 0, 3 0 0, 1 1 0, 1 0 0</XYZ><Edges><Edge ix=\"";
  struct Case {
    char const *what;
    std::string doc, site;
  } cases[] = {
      {"inner point outside", curve + "0 1\"><CvCmp t=\"0.5\" P=\"99\" dPdt=\"3 3 3\"/></Edge></Edges></Shell>",
       "brSaxElemCvCmp:122"},
      {"tangent below zero", curve + "0 1\"><CvCmp t=\"0.5\" P=\"2\" dPdt=\"3 -1 3\"/></Edge></Edges></Shell>",
       "brSaxElemCvCmp:121"},
      {"too few tangents", curve + "0 1\"><CvCmp t=\"0.5\" P=\"2\" dPdt=\"3 3\"/></Edge></Edges></Shell>",
       "brSaxElemCvCmp:120"},
      {"too many inner points", curve + "0 1\"><CvCmp P=\"2 2\" dPdt=\"3 3\"/></Edge></Edges></Shell>",
       "brSaxElemCvCmp:120"},
      {"arc centre outside", curve + "0 1\"><CvCmp t=\"0.1 0.2\" P=\"7\" dPdt=\"3\"/></Edge></Edges></Shell>",
       "brSaxElemCvCmp:110"},
      {"edge of one point", curve + "0\"><CvCmp dPdt=\"3 3\"/></Edge></Edges></Shell>", "brSaxElemCvCmp:100"},
      {"edge end outside", curve + "0 9\"><CvCmp dPdt=\"3 3\"/></Edge></Edges></Shell>", "brSaxElemCvCmp:102"},
      {"grid point outside", Square("<SfCmp P=\"0 1 3 99\"/>"), "brSaxElemSfCmp:100"},
      {"twist outside", Square("<SfCmp P=\"0 1 3 2\" dPdu=\"4 4 4 4\" dPdv=\"5 5 5 5\" dPduv=\"-2\"/>"),
       "brSaxElemSfCmp:103"},
      {"grid of the wrong size", Square("<SfCmp u=\"0.5\" P=\"0 1 3 2\"/>"), "brSaxElemSfCmp:140"},
      {"u derivatives without v", Square("<SfCmp P=\"0 1 3 2\" dPdu=\"4 4 4 4\"/>"), "brSaxElemSfCmp:141"},
      {"too few twists", Square("<SfCmp P=\"0 1 3 2\" dPdu=\"4 4 4 4\" dPdv=\"5 5 5 5\" dPduv=\"6\"/>"),
       "brSaxElemSfCmp:141"},
      {"parallelogram over a grid", Square("<SfCmp u=\"0.5\" P=\"0\" dPdu=\"4\" dPdv=\"5\"/>"),
       "brSaxElemSfCmp:110"},
      {"extrusion of the wrong length", Square("<SfCmp P=\"0 1\" dPdu=\"4\" dPdv=\"5\"/>"), "brSaxElemSfCmp:120"},
      {"revolution of the wrong length", Square("<SfCmp v=\"0.5\" P=\"0 1\" dPdu=\"0 6\" dPdv=\"5 5 5\"/>"),
       "brSaxElemSfCmp:130"},
      {"curve number 2^24", curve + "0 1\"><CvCmp dPdt=\"3 3\" Id=\"cv_16777216\"/></Edge></Edges></Shell>",
       "brSaxElemCvCmp:11"},
      {"curve number far too large", curve + "0 1\"><CvCmp Ref=\"cv_99999999999999999999\"/></Edge></Edges></Shell>",
       "brSaxElemCvCmp:11"},
      {"negative curve number", curve + "0 1\"><CvCmp Ref=\"cv_-1\"/></Edge></Edges></Shell>", "brSaxElemCvCmp:11"},
      {"short curve text", curve + "0 1\"><CvCmp dPdt=\"3 3\" Id=\"cv\"/></Edge></Edges></Shell>",
       "brSaxElemCvCmp:10"},
      {"surface number 2^24", Square("<SfCmp P=\"0 1 3 2\" Id=\"sf_16777216\"/>"), "brSaxElemSfCmp:11"},
      {"surface reference 2^25", Square("<SfCmp Ref=\"sf_33554432\"/>"), "brSaxElemSfCmp:11"},
  };
  for (Case const &c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_FALSE(Doc(c.doc));
    EXPECT_EQ(lastError, "brErrInvFormat");
    EXPECT_EQ(lastSite, c.site);
    EXPECT_EQ(Models(), 0);
  }
  // The largest number is still a table entry.
  brModel *m = Doc(curve + "0 1\"><CvCmp dPdt=\"3 3\" Id=\"cv_16777215\"/></Edge></Edges></Shell>"
                   "<Shell Type=\"CS_COMPO\"><XYZ>0 0 1, 3 0 1</XYZ><Edges><Edge ix=\"0 1\">"
                   "<CvCmp Ref=\"cv_16777215\" translation=\"0 0 1\"/></Edge></Edges></Shell>");
  ASSERT_TRUE(m) << lastError << " " << lastSite;
  EXPECT_TRUE(HasData(EdgeCurve(m, brVector(0, 0, 1), brVector(3, 0, 1))));
}

// Whole shells: a composite cube whose faces are all composite patches with composite edges,
// and a Gregory cube with cubic edges; the kernel's model check passes on both.
TEST_F(SaxCompo, CompositeAndGregoryCubesReadWhole) {
  std::string xyz = "<XYZ>0 0 0 1 0 0 1 1 0 0 1 0 0 0 1 1 0 1 1 1 1 0 1 1</XYZ>";
  int const faces[6][4] = {{0, 3, 2, 1}, {4, 5, 6, 7}, {0, 1, 5, 4}, {1, 2, 6, 5}, {2, 3, 7, 6}, {3, 0, 4, 7}};
  std::string compo = "<Shell Type=\"SS_COMPO\">" + xyz + "<Faces>";
  for (auto const &f : faces) {
    std::string ix = std::to_string(f[0]) + " " + std::to_string(f[1]) + " " + std::to_string(f[2]) + " " +
                     std::to_string(f[3]);
    // Grid order: (0, 0), (1, 0), (0, 1), (1, 1) of the loop's corners f0, f1, f3, f2.
    compo += "<Face ix=\"" + ix + "\"><SfCmp P=\"" + std::to_string(f[0]) + " " + std::to_string(f[1]) + " " +
             std::to_string(f[3]) + " " + std::to_string(f[2]) + "\"/></Face>";
  }
  compo += "</Faces><Edges><Edge ix=\"0 1\"><CvCmp dPdt=\"1 1\"/></Edge></Edges></Shell>";
  brModel *m = Doc(compo);
  ASSERT_TRUE(m) << lastError << " " << lastSite;
  brShell *s = m->TopShl();
  ASSERT_TRUE(s && s->ShlSs());
  EXPECT_EQ(s->ShlSs()->SsType(), 2);
  EXPECT_EQ(Count(s, 0), 6);
  int patches = 0;
  for (brFace *f : Faces(m)) patches += f->FcSf() && f->FcSf()->SfData() && f->FcSf()->SfType() == 3;
  EXPECT_EQ(patches, 6);
  EXPECT_TRUE(HasData(EdgeCurve(m, brVector(0, 0, 0), brVector(1, 0, 0))));
  EXPECT_EQ(m->Check(), 0);

  std::string greg = "<Shell Type=\"SS_GREGORY\">" + xyz + "<Faces>";
  for (auto const &f : faces)
    greg += "<Face ix=\"" + std::to_string(f[0]) + " " + std::to_string(f[1]) + " " + std::to_string(f[2]) + " " +
            std::to_string(f[3]) + "\"/>";
  greg += "</Faces><Edges><Edge ix=\"0 1\" vec=\"1 1\"/><Edge ix=\"4 5\" vec=\"3 3\"/></Edges></Shell>";
  m = Doc(greg);
  ASSERT_TRUE(m) << lastError << " " << lastSite;
  s = m->TopShl();
  EXPECT_EQ(Count(s, 0), 6);
  brCurve *c = EdgeCurve(m, brVector(0, 0, 1), brVector(1, 0, 1));
  ASSERT_TRUE(HasData(c));
  EXPECT_EQ(c->CvType(), 2);
  EXPECT_EQ(m->Check(), 0);
}

// End to end: a composite cube and a control-mesh torus read from documents, each face
// tessellated through its surface's face cache; every point of every polygon lies on the face's
// surface within 1e-9 and inside the face (each face is its surface's whole parameter square).
TEST_F(SaxCompo, FacePolygonsLieOnTheirSurfaces) {
  std::string xyz = "<XYZ>0 0 0 1 0 0 1 1 0 0 1 0 0 0 1 1 0 1 1 1 1 0 1 1</XYZ>";
  int const cube[6][4] = {{0, 3, 2, 1}, {4, 5, 6, 7}, {0, 1, 5, 4}, {1, 2, 6, 5}, {2, 3, 7, 6}, {3, 0, 4, 7}};
  std::string compo = "<Shell Type=\"SS_COMPO\">" + xyz + "<Faces>";
  for (auto const &f : cube) {
    auto ix = [&](int a, int b, int c, int d) {
      return std::to_string(f[a]) + " " + std::to_string(f[b]) + " " + std::to_string(f[c]) + " " +
             std::to_string(f[d]);
    };
    compo += "<Face ix=\"" + ix(0, 1, 2, 3) + "\"><SfCmp P=\"" + ix(0, 1, 3, 2) + "\"/></Face>";
  }
  compo += "</Faces></Shell>";
  // A torus of 8 x 6 quads, radii 3 and 1.
  int const nu = 8, nv = 6;
  std::string pts, quads;
  for (int i = 0; i < nu; i++)
    for (int j = 0; j < nv; j++) {
      double a = kTwoPi * i / nu, b = kTwoPi * j / nv, rr = 3 + std::cos(b);
      pts += std::to_string(rr * std::cos(a)) + " " + std::to_string(rr * std::sin(a)) + " " +
             std::to_string(std::sin(b)) + " ";
      auto at = [&](int di, int dj) { return std::to_string(((i + di) % nu) * nv + (j + dj) % nv); };
      quads += "<Face ix=\"" + at(0, 0) + " " + at(1, 0) + " " + at(1, 1) + " " + at(0, 1) + "\"/>";
    }
  std::string torus = "<Shell Type=\"SS_BREVANE\"><XYZ>" + pts + "</XYZ><Faces>" + quads + "</Faces></Shell>";
  struct Case {
    char const *name;
    std::string doc;
    int faces;
  };
  std::vector<Case> cases = {{"composite cube", compo, 6}, {"control-mesh torus", torus, nu * nv}};
  for (Case const &c : cases) {
    SCOPED_TRACE(c.name);
    brModel *m = Doc(c.doc);
    ASSERT_TRUE(m) << lastError << " " << lastSite;
    int faces = 0;
    for (brFace *f : Faces(m)) {
      faces++;
      brSurface *sf = f->FcSf();
      ASSERT_TRUE(sf);
      brPolygon P = sf->PlgnCache(1, 1, 1, 1, 4, 0.0);
      ASSERT_GT(P.PntSize(), 2) << "face " << faces;
      double worst = 0.0, outside = 0.0;
      for (int i = 0; i < P.PntSize(); i++) {
        brVector foot;
        double u = -1, v = -1, dist = 1;
        ASSERT_TRUE(sf->Project(P.GetPnt(i), &foot, &u, &v, &dist, 0, -1.0)) << "face " << faces << " point " << i;
        worst = std::fmax(worst, dist);
        outside = std::fmax(outside, std::fmax(std::fmax(-u, u - 1), std::fmax(-v, v - 1)));
      }
      EXPECT_LT(worst, 1e-9) << "face " << faces;
      EXPECT_LT(outside, 1e-9) << "face " << faces;
    }
    EXPECT_EQ(faces, c.faces);
    brCurWorld->EulerCell.InUse->DelMdl(m, nullptr);
  }
}

}  // namespace
