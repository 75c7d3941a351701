// The Gregory patch datum: evaluation against finite differences, the twin points' reach,
// normals and curvatures, records, transformations, queries, projection, division and the
// patches made from boundary curves.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "../../BrModel0/tests/model_fixture.h"
#include "../../BrModel0/tests/model_test_env.h"
#include "brSfGreg3.h"
#include "brSfLib0.h"

namespace {

// A wavy bicubic net: P(r, k) over the unit square with heights that bend both ways.
void Net(brVector *p) {
  static double const z[16] = {0.0, 0.2, -0.1, 0.1, 0.3, 0.5, 0.4, -0.2, -0.1, 0.6, 0.2, 0.3, 0.2, 0.0, 0.3, 0.1};
  for (int r = 0; r < 4; r++)
    for (int k = 0; k < 4; k++) p[4 * r + k] = brVector(k / 3.0 + 0.05 * r, r / 3.0, z[4 * r + k]);
}

// The net with twins apart from their partners.
void NetTwins(brVector *p) {
  Net(p);
  p[16] = p[5] + brVector(0.05, -0.02, 0.3);
  p[17] = p[6] + brVector(-0.03, 0.04, -0.2);
  p[18] = p[9] + brVector(0.02, 0.01, 0.25);
  p[19] = p[10] + brVector(0.0, -0.05, -0.15);
}

// The saddle z = u v over the unit square, exactly as a bicubic net.
void Saddle(brVector *p) {
  for (int r = 0; r < 4; r++)
    for (int k = 0; k < 4; k++) p[4 * r + k] = brVector(k / 3.0, r / 3.0, (k / 3.0) * (r / 3.0));
}

double Dist(brVector const &a, brVector const &b) { return (a - b).Length(); }

}  // namespace

class Greg3Test : public ModelTest {};

TEST_F(Greg3Test, DerivativesAgreeWithFiniteDifferences) {
  brVector p[20];
  NetTwins(p);
  brSfGreg3 g(p, 0);
  ASSERT_TRUE(g.HasTwins());
  EXPECT_EQ(g.Kind(), 0);
  double const h = 1e-5;
  for (double u : {0.2, 0.5, 0.7}) {
    for (double v : {0.3, 0.6, 0.85}) {
      brVector P, Pu, Pv, N, Puu, Puv, Pvu, Pvv, Nu, Nv;
      g.Eval(u, v, &P, &Pu, &Pv, &N, &Puu, &Puv, &Pvu, &Pvv, &Nu, &Nv);
      auto at = [&](double a, double b) {
        brVector q;
        g.Eval(a, b, &q, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
        return q;
      };
      auto du = [&](double a, double b) {
        brVector r;
        g.Eval(a, b, nullptr, &r, nullptr, nullptr);
        return r;
      };
      auto nrm = [&](double a, double b) {
        brVector q;
        g.Eval(a, b, nullptr, nullptr, nullptr, &q, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
        return q;
      };
      EXPECT_LT(Dist(Pu, (at(u + h, v) - at(u - h, v)) / (2 * h)), 1e-6);
      EXPECT_LT(Dist(Pv, (at(u, v + h) - at(u, v - h)) / (2 * h)), 1e-6);
      EXPECT_LT(Dist(Puu, (du(u + h, v) - du(u - h, v)) / (2 * h)), 1e-5);
      EXPECT_LT(Dist(Puv, (du(u, v + h) - du(u, v - h)) / (2 * h)), 1e-5);
      EXPECT_TRUE(Puv.IsSame(Pvu, 0));
      brVector pvp, pvm;
      g.Eval(u, v + h, nullptr, nullptr, &pvp, nullptr);
      g.Eval(u, v - h, nullptr, nullptr, &pvm, nullptr);
      EXPECT_LT(Dist(Pvv, (pvp - pvm) / (2 * h)), 1e-5);
      EXPECT_LT(Dist(Nu, (nrm(u + h, v) - nrm(u - h, v)) / (2 * h)), 1e-5);
      EXPECT_LT(Dist(Nv, (nrm(u, v + h) - nrm(u, v - h)) / (2 * h)), 1e-5);
      EXPECT_NEAR(N.Length(), 1.0, 1e-12);
      EXPECT_NEAR(N * Pu, 0.0, 1e-12);
      // The shortcuts (points and first derivatives alone) give the same values.
      brVector P2, Pu2, Pv2;
      g.Eval(u, v, &P2, &Pu2, &Pv2, nullptr);
      EXPECT_LT(Dist(P, P2) + Dist(Pu, Pu2) + Dist(Pv, Pv2), 1e-13);
    }
  }
}

TEST_F(Greg3Test, TwinsShapeTheCrossDerivativeAlongVSidesOnly) {
  brVector a[20], b[20];
  Net(a);
  for (int i = 0; i < 16; i++) b[i] = a[i];
  for (int i = 0; i < 4; i++) a[16 + i] = a[(i < 2 ? 5 : 9) + (i & 1)];
  NetTwins(b);
  brSfGreg3 plain(a, 0), twin(b, 0);
  EXPECT_FALSE(plain.HasTwins());  // twins equal to their partners are dropped
  EXPECT_TRUE(twin.HasTwins());
  // The whole border is the same; on u = 0 and u = 1 so is the cross derivative Pu; on v = 0
  // and v = 1 the cross derivative Pv follows the twins.
  for (double t : {0.0, 0.25, 0.5, 0.9, 1.0}) {
    for (int side = 0; side < 4; side++) {
      double u = side < 2 ? (side == 0 ? 0.0 : 1.0) : t, v = side < 2 ? t : (side == 2 ? 0.0 : 1.0);
      brVector p1, u1, v1, p2, u2, v2;
      plain.Eval(u, v, &p1, &u1, &v1, nullptr);
      twin.Eval(u, v, &p2, &u2, &v2, nullptr);
      EXPECT_LT(Dist(p1, p2), 1e-14);
      if (side < 2) {
        EXPECT_LT(Dist(u1, u2), 1e-13);
        EXPECT_LT(Dist(v1, v2), 1e-13);
      } else {
        EXPECT_LT(Dist(u1, u2), 1e-13);
        if (t > 0.0 && t < 1.0) EXPECT_GT(Dist(v1, v2), 1e-3);
      }
    }
  }
  // On v = 0: Pv = 3 Bezier(P10 - P00, T0 - P01, T1 - P02, P13 - P03).
  brVector q[4] = {b[4] - b[0], b[16] - b[1], b[17] - b[2], b[7] - b[3]}, e, pv;
  brBez3Eval(q, 0.4, &e, nullptr, nullptr);
  twin.Eval(0.4, 0.0, nullptr, nullptr, &pv, nullptr);
  EXPECT_LT(Dist(pv, 3.0 * e), 1e-13);
  // The corner derivatives ignore the twins; second derivatives at a corner carry no blend.
  brVector pu0, pv0;
  twin.Eval(0, 0, nullptr, &pu0, &pv0, nullptr);
  EXPECT_LT(Dist(pu0, 3.0 * (b[1] - b[0])) + Dist(pv0, 3.0 * (b[4] - b[0])), 1e-14);
  brVector s1, s2;
  plain.Eval(0, 0, nullptr, nullptr, nullptr, nullptr, nullptr, &s1, nullptr, nullptr, nullptr, nullptr);
  twin.Eval(0, 0, nullptr, nullptr, nullptr, nullptr, nullptr, &s2, nullptr, nullptr, nullptr, nullptr);
  EXPECT_LT(Dist(s1, s2), 1e-13);
  // A last-bit difference keeps the twins.
  a[19] = brVector(a[10].X(), a[10].Y(), std::nextafter(a[10].Z(), 1.0));
  EXPECT_TRUE(brSfGreg3(a, 0).HasTwins());
  EXPECT_FALSE(brSfGreg3(a, 1).HasTwins());
}

TEST_F(Greg3Test, KindsNormalsAndCurvatures) {
  brVector p[20];
  Saddle(p);
  brSfGreg3 s(p, 1);
  EXPECT_EQ(s.Kind(), 2);  // every row and column is an even straight line
  EXPECT_EQ(s.TstWork(0xCu), 4u);
  // z = u v: at the centre of the saddle the curvatures are -1 and 1 (K = -1, H = 0).
  double k1 = 0, k2 = 0;
  brVector n, d1, d2;
  EXPECT_EQ(s.Normal(0, 0, &n, &d1, &d2, &k1, &k2), 0);
  EXPECT_NEAR(k1, -1.0, 1e-12);
  EXPECT_NEAR(k2, 1.0, 1e-12);
  EXPECT_VEC_NEAR(n, 0, 0, 1, 1e-12);
  EXPECT_NEAR(std::fabs(d1 * d2), 0.0, 1e-12);
  // Elsewhere K = -1 / (1 + u^2 + v^2)^2.
  s.Normal(0.5, 0.25, &n, nullptr, nullptr, &k1, &k2);
  double w = 1.0 + 0.25 + 0.0625;
  EXPECT_NEAR(k1 * k2, -1.0 / (w * w), 1e-12);
  // Area of z = u v over the unit square, the integral of sqrt(1 + u^2 + v^2).
  EXPECT_NEAR(s.Area(0, 0, 1, 1), 1.2807892752733, 1e-9);
  // A flat square is umbilical with no curvature and dir1 along Pu.
  brVector f[20];
  for (int r = 0; r < 4; r++)
    for (int k = 0; k < 4; k++) f[4 * r + k] = brVector(k / 3.0, r / 3.0, 0);
  brSfGreg3 flat(f, 1);
  EXPECT_EQ(flat.Normal(0.3, 0.6, &n, &d1, &d2, &k1, &k2), 1);
  EXPECT_NEAR(k1, 0, 1e-14);
  EXPECT_NEAR(k2, 0, 1e-14);
  EXPECT_VEC_NEAR(d1, 1, 0, 0, 1e-14);
  EXPECT_NEAR(flat.Area(0.25, 0, 0.75, 1), 0.5, 1e-12);
  brVector o, au, av, nn;
  double lu = 0, lv = 0;
  EXPECT_TRUE(flat.IsPlane(&o, &au, &av, &nn, &lu, &lv, 0));
  EXPECT_NEAR(lu, 1.0, 1e-14);
  // A triangle whose row 0 is one point: normals stay finite and unit next to the apex.
  brVector t[20];
  for (int r = 0; r < 4; r++)
    for (int k = 0; k < 4; k++) t[4 * r + k] = r == 0 ? brVector(0.5, 0, 0) : brVector(k / 3.0, r / 3.0, 0.1 * r * k);
  brSfGreg3 tri(t, 1);
  EXPECT_EQ(tri.IsDegen(3, 0), -1);
  EXPECT_EQ(tri.IsDegen(1, 0), 0);
  brVector apexN, nu, nv;
  tri.Eval(0.5, 0.0, nullptr, nullptr, nullptr, &apexN);
  EXPECT_NEAR(apexN.Length(), 1.0, 1e-12);
  tri.Eval(0.5, 0.0, nullptr, nullptr, nullptr, &apexN, nullptr, nullptr, nullptr, nullptr, &nu, &nv);
  for (brVector const *x : {&apexN, &nu, &nv}) EXPECT_TRUE(std::isfinite(x->X() + x->Y() + x->Z()));
  EXPECT_EQ(tri.Normal(0.3, 0.0, &n, &d1, &d2, &k1, &k2), 1);
  EXPECT_TRUE(std::isfinite(k1) && std::isfinite(k2));
}

TEST_F(Greg3Test, RecordsRoundTripAndRefuseEveryTruncation) {
  brVector p[20];
  NetTwins(p);
  brSfGreg3 twin(p, 0);
  brSfGreg3 plain(p, 1);
  for (brSfGreg3 const *g : {&twin, &plain}) {
    for (int mode : {1, 0}) {
      int len = 0;
      char *buf = g->Print(mode, &len);
      ASSERT_GT(len, 0);
      if (mode) EXPECT_EQ(std::string(buf, 8), "\tgreg3  ");
      std::string more = std::string(buf, static_cast<std::size_t>(len)) + "\t";  // the file goes on
      int used = 0;
      brSfGreg3 back(mode, more.data(), len + 1, &used);
      EXPECT_EQ(used, len);
      EXPECT_EQ(back.HasTwins(), g->HasTwins());
      int len2 = 0;
      char *again = back.Print(mode, &len2);
      ASSERT_EQ(len2, len);
      EXPECT_EQ(std::memcmp(buf, again, static_cast<std::size_t>(len)), 0);
      std::free(again);
      // Every shorter buffer is refused.
      for (int cut = 0; cut < len - (mode ? 0 : 1); cut++) {
        int u = -1;
        brSfGreg3 part(mode, buf, cut, &u);
        EXPECT_EQ(u, 0) << "cut at " << cut << " of " << len;
      }
      // Through the surface element and the library.
      brSurface s(new brSfGreg3(*g));
      int slen = 0;
      char *rec = s.Print(mode, &slen);
      std::string smore = std::string(rec, static_cast<std::size_t>(slen)) + "\t";
      int sused = 0;
      brSurface r;
      r.Read(mode, smore.data(), slen + 1, &sused);
      EXPECT_EQ(sused, slen);
      ASSERT_TRUE(r.SfData());
      EXPECT_EQ(r.SfType(), 2);
      EXPECT_TRUE(r.SfData()->IsSame(g, 1e-12));  // the text form keeps 16 digits
      for (int cut = 0; cut < slen - (mode ? 0 : 1); cut++) {
        int u = -1;
        brSurface q;
        q.Read(mode, rec, cut, &u);
        EXPECT_EQ(u, 0);
      }
      std::free(rec);
      std::free(buf);
    }
  }
  char bad[] = "\tgreg4  \n";
  int used = 0;
  EXPECT_THROW(brSfGreg3(1, bad, static_cast<int>(std::strlen(bad)), &used), brErrInvFormat);
}

// Points that are no numbers or beyond the range of numbers mark a damaged record: refused
// like every other.
TEST_F(Greg3Test, DamagedRecordsAreRefused) {
  double const bad[] = {std::nan(""), HUGE_VAL, -HUGE_VAL};
  for (int mode : {1, 0}) {
    for (double x : bad) {
      for (int at : {0, 9, 19}) {
        brVector p[20];
        NetTwins(p);
        p[at] = brVector(0.5, x, 0.0);
        brSfGreg3 g(p, 0);
        int len = 0;
        char *buf = g.Print(mode, &len);
        int used = -1;
        brSfGreg3 back(mode, buf, len, &used);
        EXPECT_EQ(used, 0) << "mode " << mode << " point " << at << " value " << x;
        std::free(buf);
      }
    }
  }
}

// The text record: the tag on a line of its own, the four rows one value each, the twins (or
// their partners) ending the line, then the twins flag. Records written with the sixteen net
// points as one value read the same; any flag but 0 means no twins.
TEST_F(Greg3Test, RecordLayoutAndTheLayoutsItReads) {
  auto vec = [](brVector const &v) {
    char b[96];
    std::snprintf(b, sizeof b, "\t%.15e\t%.15e\t%.15e", v.X(), v.Y(), v.Z());
    return std::string(b);
  };
  // Values of count vectors from p: the vectors of one value apart by line feeds.
  auto value = [&](brVector const *p, int count) {
    std::string r;
    for (int i = 0; i < count; i++) r += (i ? "\n" : "") + vec(p[i]);
    return r;
  };
  brVector p[20];
  NetTwins(p);
  brSfGreg3 twin(p, 0);
  std::string rows = value(p, 4) + value(p + 4, 4) + value(p + 8, 4) + value(p + 12, 4);
  std::string tail = value(p + 16, 4) + "\n\t0";
  std::string expect = "\tgreg3  \n" + rows + tail;
  int len = 0;
  char *buf = twin.Print(1, &len);
  EXPECT_EQ(std::string(buf, static_cast<std::size_t>(len)), expect);
  std::free(buf);
  struct Case {
    char const *what;
    std::string rec;
    bool twins;
  } cases[] = {
      {"four rows", expect, true},
      {"sixteen points as one value", "\tgreg3  \n" + value(p, 16) + tail, true},
      {"flag 1", "\tgreg3  \n" + rows + value(p + 16, 4) + "\n\t1", false},
      {"flag 2", "\tgreg3  \n" + rows + value(p + 16, 4) + "\n\t2", false},
      {"flag -1", "\tgreg3  \n" + rows + value(p + 16, 4) + "\n\t-1", false},
  };
  for (Case const &c : cases) {
    SCOPED_TRACE(c.what);
    std::string more = c.rec + "\t";  // the file goes on
    int used = -1;
    brSfGreg3 back(1, more.data(), static_cast<int>(more.size()), &used);
    EXPECT_EQ(used, static_cast<int>(c.rec.size()));
    EXPECT_EQ(back.HasTwins(), c.twins);
    brArray<brVector> got = back.CtlPnts();
    ASSERT_EQ(got.Size(), 20);
    for (int i = 0; i < 16; i++) EXPECT_LT(Dist(got[i], p[i]), 1e-14) << i;  // 16 digits
    for (int i = 16; i < 20 && c.twins; i++) EXPECT_LT(Dist(got[i], p[i]), 1e-14) << i;
  }
  // The binary form: the same numbers, the flag last.
  int blen = 0;
  char *bin = twin.Print(0, &blen);
  std::string rec(bin, static_cast<std::size_t>(blen));
  std::free(bin);
  ASSERT_GE(rec.size(), sizeof(int));
  for (int flag : {0, 1, 2, -1, 0x10000}) {
    std::string r = rec;
    std::memcpy(&r[r.size() - sizeof(int)], &flag, sizeof(int));
    int used = -1;
    brSfGreg3 back(0, r.data(), static_cast<int>(r.size()), &used);
    EXPECT_EQ(used, static_cast<int>(r.size())) << flag;
    EXPECT_EQ(back.HasTwins(), flag == 0) << flag;
  }
}

TEST_F(Greg3Test, LibraryBuildsPatchesAndViewsCannotCopy) {
  brVector p[20];
  NetTwins(p);
  brSurface s;
  s.SetGreg3(p, 0);
  ASSERT_EQ(s.SfType(), 2);
  EXPECT_EQ(s.CtlPnts().Size(), 20);
  EXPECT_TRUE(s.CtlPnt(1, 2, 3).IsSame(p[18], 0));
  EXPECT_TRUE(s.CtlPnt(1, 2, 0).IsSame(p[9], 0));
  EXPECT_THROW(s.CtlPnt(4, 0, 0), brErrInvParam);
  EXPECT_THROW(s.CtlPnt(0, -1, 0), brErrInvParam);
  EXPECT_THROW(s.IsDegen(5), brErrInvParam);
  EXPECT_THROW(s.IsoCurve(1, 0.5), brErrInvSfType);
  EXPECT_THROW(s.IsoCurve(2, 0.0), brErrInvSfType);
  brSurface b;
  b.SetGreg3(p, 1);
  EXPECT_EQ(b.CtlPnts().Size(), 20);
  EXPECT_TRUE(b.CtlPnt(1, 2, 3).IsSame(p[9], 0));
  brSfGreg3Base view(p, p + 4, p + 8, p + 12, p + 16);
  EXPECT_THROW(view.Copy(), brErrNoSupport);
  EXPECT_THROW(view.Print(1, nullptr), brErrNoSupport);
  brSfData *c = s.SfData()->Copy();
  EXPECT_TRUE(c->IsSame(s.SfData(), 0));
  delete c;
  EXPECT_THROW(s.SfData()->PlnOrg(), brErrNoModule);
}

TEST_F(Greg3Test, TransformationsReverseAndTurns) {
  brVector p[20];
  NetTwins(p);
  brSfGreg3 g(p, 0), ref(p, 0);
  auto same = [&](double tol) { return g.IsSame(&ref, tol) != 0; };
  g.Reverse();
  EXPECT_FALSE(same(1e-12));
  // Reversal exchanges u and v: S'(u, v) = S(v, u).
  for (double u : {0.2, 0.7})
    for (double v : {0.1, 0.55}) {
      brVector a, b;
      g.Eval(u, v, &a, nullptr, nullptr, nullptr);
      ref.Eval(v, u, &b, nullptr, nullptr, nullptr);
      EXPECT_LT(Dist(a, b), 1e-13);
    }
  g.Reverse();
  EXPECT_TRUE(same(0));
  // A quarter turn is S'(u, v) = S(1 - v, u); any count goes modulo 4.
  g.TurnPrm(1);
  for (double u : {0.2, 0.7})
    for (double v : {0.1, 0.55}) {
      brVector a, b;
      g.Eval(u, v, &a, nullptr, nullptr, nullptr);
      ref.Eval(1 - v, u, &b, nullptr, nullptr, nullptr);
      EXPECT_LT(Dist(a, b), 1e-13);
    }
  g.TurnPrm(-1);
  EXPECT_TRUE(same(0));
  for (int n : {4, -4, -8, 12}) {
    g.TurnPrm(n);
    EXPECT_TRUE(same(0)) << n;
  }
  g.TurnPrm(-5);  // as -1
  g.TurnPrm(1);
  EXPECT_TRUE(same(0));
  // Moves keep the kind cache and drop the box; scales drop both.
  brVector f[20];
  Saddle(f);
  brSfGreg3 s(f, 1);
  s.Kind();
  world->SetMode(64, 1);
  brBox b1 = s.BndBox(0);
  EXPECT_TRUE(s.FindAttr("_%Gr3Box"));
  brBox b2 = s.BndBox(0);
  EXPECT_TRUE(b1.MaxPnt().IsSame(b2.MaxPnt(), 0));
  s.Move(brVector(1, 0, 0));
  EXPECT_FALSE(s.FindAttr("_%Gr3Box"));
  EXPECT_EQ(s.TstWork(0xCu), 4u);
  EXPECT_NEAR(s.BndBox(0).MaxPnt().X(), 2.0, 1e-14);
  s.Scale(brVector(), 2.0);
  EXPECT_EQ(s.TstWork(0xCu), 0u);
  world->SetMode(64, 0);
  s.BndBox(0);
  EXPECT_FALSE(s.FindAttr("_%Gr3Box"));
}

TEST_F(Greg3Test, SweepTests) {
  // An extrusion along v: every column a straight even line, row 3 = row 0 moved.
  brVector e[20];
  brVector prof[4] = {brVector(0, 0, 0), brVector(1, 0, 1), brVector(2, 0, -1), brVector(3, 0, 0)};
  for (int r = 0; r < 4; r++)
    for (int k = 0; k < 4; k++) e[4 * r + k] = prof[k] + brVector(0, 2.0 * r / 3.0, 0);
  brSfGreg3 ex(e, 1);
  int code = 0;
  brCvData *pr = nullptr;
  brVector dir;
  EXPECT_TRUE(ex.IsExtrude(&pr, &dir, &code, 0));
  EXPECT_EQ(code, 1);
  EXPECT_VEC_NEAR(dir, 0, 2, 0, 1e-14);
  delete pr;
  EXPECT_TRUE(ex.IsExtrude(nullptr, nullptr, &code, 0));  // from the cache
  EXPECT_EQ(ex.TstWork(0x30u), 0x10u);
  brCvData *r1 = nullptr, *r2 = nullptr;
  EXPECT_TRUE(ex.IsRuled(&r1, &r2, &code, 0));
  EXPECT_EQ(code, 1);
  delete r1;
  delete r2;
  // Mode 0 divides the straight direction once.
  int nu = 0, nv = 0;
  ex.Divide(0, 8, &nu, &nv, nullptr, nullptr, nullptr, 0);
  EXPECT_EQ(nv, 2);
  EXPECT_EQ(nu, 9);
  // A quarter cylinder: rows are quarter circles about the z axis, columns straight up.
  double k = 4.0 / 3.0 * std::tan(3.14159265358979323846 / 8.0);
  brVector arc[4] = {brVector(1, 0, 0), brVector(1, k, 0), brVector(k, 1, 0), brVector(0, 1, 0)};
  brVector c[20];
  for (int r = 0; r < 4; r++)
    for (int q = 0; q < 4; q++) c[4 * r + q] = arc[q] + brVector(0, 0, r / 3.0);
  brSfGreg3 cyl(c, 1);
  brVector ap, sd, td, ad;
  double ang = 0;
  EXPECT_TRUE(cyl.IsRevolve(nullptr, &ap, &sd, &td, &ad, &ang, &code, 0));
  EXPECT_EQ(code, 3);
  EXPECT_NEAR(ang, 3.14159265358979323846 / 2, 1e-6);
  EXPECT_NEAR(std::fabs(ad.Z()), 1.0, 1e-9);
  brVector wp[20];
  NetTwins(wp);
  brSfGreg3 wavy(wp, 0);
  EXPECT_FALSE(wavy.IsExtrude(nullptr, nullptr, &code, 0));
  EXPECT_FALSE(wavy.IsRuled(nullptr, nullptr, &code, 0));
  EXPECT_FALSE(wavy.IsRevolve(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &code, 0));
}

TEST_F(Greg3Test, OwnPointsProjectBackToTheirParameters) {
  brVector p[20];
  NetTwins(p);
  brSfGreg3 g(p, 0);
  for (double u : {0.0, 0.13, 0.5, 0.77, 1.0})
    for (double v : {0.0, 0.31, 0.6, 0.92, 1.0}) {
      brVector x, n, foot;
      g.Eval(u, v, &x, nullptr, nullptr, &n);
      double pu = -1, pv = -1, d = -1;
      ASSERT_EQ(g.Project(x, &foot, &pu, &pv, &d, 1, 0), 1) << u << " " << v;
      EXPECT_NEAR(pu, u, 1e-7);
      EXPECT_NEAR(pv, v, 1e-7);
      EXPECT_LT(d, 1e-8);
      // A point off the surface along the normal projects onto the same foot.
      if (u > 0 && u < 1 && v > 0 && v < 1) {
        ASSERT_EQ(g.Project(x + 0.01 * n, &foot, &pu, &pv, &d, 1, 0), 1);
        EXPECT_NEAR(d, 0.01, 1e-7);
        EXPECT_NEAR(pu, u, 1e-5);
      }
    }
  // Far outside the widened box: refused at once, outputs untouched.
  double pu = 7;
  EXPECT_EQ(g.Project(brVector(50, 50, 50), nullptr, &pu, nullptr, nullptr, 1, 5), 0);
  EXPECT_EQ(pu, 7);
  // Without clamping a point beyond side u = 0 answers u < 0.
  brVector f[20];
  for (int r = 0; r < 4; r++)
    for (int k = 0; k < 4; k++) f[4 * r + k] = brVector(k / 3.0, r / 3.0, 0);
  brSfGreg3 flat(f, 1);
  double pv = 0;
  ASSERT_EQ(flat.Project(brVector(-0.3, 0.5, 1), nullptr, &pu, &pv, nullptr, 0, 0), 1);
  EXPECT_NEAR(pu, -0.3, 1e-9);
  EXPECT_EQ(flat.Project(brVector(-0.3, 0.5, 1), nullptr, &pu, &pv, nullptr, 1, 0), 0);
  // Through the element with start values.
  brSurface s(new brSfGreg3(g));
  brVector x;
  g.Eval(0.4, 0.6, &x, nullptr, nullptr, nullptr);
  EXPECT_EQ(s.Project(x, nullptr, &pu, &pv, nullptr, 1, 0, 1, 0.35, 0.65), 1);
  EXPECT_NEAR(pu, 0.4, 1e-7);
}

TEST_F(Greg3Test, PointsAlongTheNormalFindTheirFootToRounding) {
  // A wavy net over [0, 3]^2; points up to 0.2 off the patch along the normal at (u, v) are
  // nearer to that foot than to any other, so each must come back to it.
  static double const z[16] = {0.0, 0.6, -0.3, 0.3, 0.9, 1.5, 1.2, -0.6, -0.3, 1.8, 0.6, 0.9, 0.6, 0.0, 0.9, 0.3};
  brVector p[20];
  for (int r = 0; r < 4; r++)
    for (int k = 0; k < 4; k++) p[4 * r + k] = brVector(k, r, z[4 * r + k]);
  brSfGreg3 g(p, 1);
  std::srand(7);
  auto uni = [](double a, double b) { return a + (b - a) * (std::rand() / (RAND_MAX + 1.0)); };
  int misses = 0;
  double worst = 0.0;
  for (int i = 0; i < 3000; i++) {
    double u = uni(0.05, 0.95), v = uni(0.05, 0.95), off = uni(-0.2, 0.2);
    brVector x, n, foot;
    g.Eval(u, v, &x, nullptr, nullptr, &n);
    double pu = -1, pv = -1, d = -1;
    if (!g.Project(x + off * n, &foot, &pu, &pv, &d, 1, 0.0)) {
      ++misses;
      continue;
    }
    worst = std::fmax(worst, (foot - x).Length());
    EXPECT_NEAR(d, std::fabs(off), 1e-12);
  }
  EXPECT_EQ(misses, 0);
  EXPECT_LT(worst, 1e-11);
}

TEST_F(Greg3Test, DivisionKernelsAgreeWithEvaluation) {
  brVector p[20];
  NetTwins(p);
  brSfGreg3 g(p, 0);
  brVector q[20];
  Net(q);
  brSfGreg3 plain(q, 1);
  struct Grid {
    int nU, nV;
  };
  for (brSfGreg3 const *s : {&g, &plain}) {
    for (Grid gr : {Grid{4, 4}, Grid{4, 1}, Grid{1, 4}, Grid{1, 1}, Grid{3, 3}, Grid{7, 7}, Grid{5, 2}}) {
      std::vector<brVector> pts(static_cast<std::size_t>((gr.nU + 1) * (gr.nV + 1)));
      std::vector<brVector> nrm(pts.size());
      if (gr.nU == 4 && gr.nV == 4) {
        s->DivPnt44(pts.data());
        s->DivNrm44(nrm.data());
      } else if (gr.nU == 4 && gr.nV == 1) {
        s->DivPnt41(pts.data());
        s->DivNrm41(nrm.data());
      } else if (gr.nU == 1 && gr.nV == 4) {
        s->DivPnt14(pts.data());
        s->DivNrm14(nrm.data());
      } else if (gr.nU == gr.nV) {
        s->DivPnt(gr.nU, pts.data());
        s->DivNrm(gr.nU, nrm.data());
      } else {
        continue;
      }
      for (int j = 0; j <= gr.nV; j++)
        for (int i = 0; i <= gr.nU; i++) {
          brVector x, n;
          s->Eval(static_cast<double>(i) / gr.nU, static_cast<double>(j) / gr.nV, &x, nullptr, nullptr, &n);
          std::size_t at = static_cast<std::size_t>(j * (gr.nU + 1) + i);
          EXPECT_LT(Dist(pts[at], x), 1e-12) << gr.nU << "x" << gr.nV << " node " << i << "," << j;
          EXPECT_LT(Dist(nrm[at], n), 1e-11) << gr.nU << "x" << gr.nV << " node " << i << "," << j;
        }
    }
  }
  // Divide: a uniform grid in u-fastest order, every node the patch point.
  int nu = 0, nv = 0;
  brArray<brVector> prm, pts, nrm;
  g.Divide(1, 6, &nu, &nv, &prm, &pts, &nrm, 0.0);
  ASSERT_EQ(nu, 7);
  ASSERT_EQ(nv, 7);
  for (int k = 0; k < nu * nv; k++) {
    brVector x, n;
    g.Eval(prm[k].X(), prm[k].Y(), &x, nullptr, nullptr, &n);
    EXPECT_LT(Dist(pts[k], x), 1e-12);
    EXPECT_LT(Dist(nrm[k], n), 1e-11);
  }
  EXPECT_NEAR(prm[8].X(), 1.0 / 6, 1e-15);
  EXPECT_NEAR(prm[8].Y(), 1.0 / 6, 1e-15);
  // n = 0 and negative counts give a grid of at least one division; huge counts are refused.
  g.Divide(1, 0, &nu, &nv, nullptr, &pts, nullptr, 0.0);
  EXPECT_EQ(nu, 2);
  EXPECT_EQ(pts.Size(), 4);
  g.Divide(1, -3, &nu, &nv, nullptr, nullptr, nullptr, 0.0);
  EXPECT_EQ(nu, 4);
  EXPECT_THROW(g.Divide(1, 1 << 20, &nu, &nv, nullptr, nullptr, nullptr, 0.0), brErrNoMemory);
  EXPECT_THROW(g.Polygon(1, 0, 1 << 30, 0.0), brErrNoMemory);
  // The adaptive rule refines a curved patch and keeps a flat one coarse.
  brVector f[20];
  for (int r = 0; r < 4; r++)
    for (int k = 0; k < 4; k++) f[4 * r + k] = brVector(k / 3.0, r / 3.0, 0);
  brSfGreg3 flat(f, 1);
  flat.Divide(0, 16, &nu, &nv, nullptr, nullptr, nullptr, 0.01);
  EXPECT_EQ(nu * nv, 4);
  g.Divide(0, 16, &nu, &nv, nullptr, &pts, nullptr, 0.01);
  EXPECT_GT(nu * nv, 4);
  EXPECT_EQ(pts.Size(), nu * nv);
}

TEST_F(Greg3Test, PolygonCoversTheGridCounterClockwise) {
  brVector p[20];
  NetTwins(p);
  brSfGreg3 g(p, 0);
  brPolygon poly = g.Polygon(1, 1, 5, 0.0);
  int n = poly.PntSize();
  ASSERT_EQ(n, 36);
  ASSERT_EQ(poly.IdxSize(), 8 * 25);
  EXPECT_EQ(poly.NormSize(), 36);
  EXPECT_EQ(poly.GetFlag_(), 3);
  std::vector<int> used(static_cast<std::size_t>(n), 0);
  double area = 0;
  for (int t = 0; t < poly.IdxSize(); t += 4) {
    ASSERT_EQ(poly.GetIdx(t + 3), -1);
    int a = poly.GetIdx(t), b = poly.GetIdx(t + 1), c = poly.GetIdx(t + 2);
    for (int x : {a, b, c}) used[static_cast<std::size_t>(x)]++;
    // Counter-clockwise in the parameter plane: the triangle's normal follows the surface's.
    brVector tn = (poly.GetPnt(b) - poly.GetPnt(a)) % (poly.GetPnt(c) - poly.GetPnt(a));
    EXPECT_GT(tn * (poly.GetNorm(a) + poly.GetNorm(b) + poly.GetNorm(c)), 0.0);
    // Parameter-plane area of the triangle from the grid position.
    auto uv = [](int k) { return brVector((k % 6) / 5.0, (k / 6) / 5.0, 0); };
    area += ((uv(b) - uv(a)) % (uv(c) - uv(a))).Z() / 2;
  }
  EXPECT_NEAR(area, 1.0, 1e-12);
  for (int u : used) EXPECT_GT(u, 0);
  brPolygon two = g.Polygon(1, 0, 1, 0.0);
  EXPECT_EQ(two.IdxSize(), 8);
  EXPECT_EQ(two.NormSize(), 0);
  // The element hands the datum's polygon out unchanged; without a datum it refuses.
  brSurface el(new brSfGreg3(g));
  brPolygon ep = el.Polygon(1, 1, 5, 0.0);
  ASSERT_EQ(ep.PntSize(), n);
  ASSERT_EQ(ep.IdxSize(), poly.IdxSize());
  for (int i = 0; i < n; i++) {
    EXPECT_TRUE(ep.GetPnt(i).IsSame(poly.GetPnt(i), 0));
    EXPECT_TRUE(ep.GetNorm(i).IsSame(poly.GetNorm(i), 0));
  }
  for (int i = 0; i < ep.IdxSize(); i++) EXPECT_EQ(ep.GetIdx(i), poly.GetIdx(i));
  EXPECT_THROW(brSurface().Polygon(1, 1, 5, 0.0), brErrInvSurface);
  // A side v = 0 collapsed to a point gets one normal along the whole row.
  brVector t[20];
  for (int r = 0; r < 4; r++)
    for (int k = 0; k < 4; k++) t[4 * r + k] = r == 0 ? brVector(0.5, 0, 0) : brVector(k / 3.0, r / 3.0, 0.1 * r * k);
  brSfGreg3 tri(t, 1);
  brPolygon tp = tri.Polygon(1, 1, 4, 0.0);
  for (int i = 1; i < 5; i++) EXPECT_TRUE(tp.GetNorm(i).IsSame(tp.GetNorm(0), 1e-14));
  EXPECT_NEAR(tp.GetNorm(0).Length(), 1.0, 1e-12);
  brVector inside;
  tri.Eval(0.5, 0.05, nullptr, nullptr, nullptr, &inside);
  EXPECT_GT(tp.GetNorm(0) * inside, 0.9);
}

namespace {

// The sides and cross curves of a net in the order the construction takes them: c1 the row
// v = 0, c2 the column u = 1, c3 the row v = 1 backwards, c0 the column u = 0 backwards; each
// cross curve holds the net's second row or column minus the side, from the side's end to its
// start, times 3.
struct Sides {
  brCurve c[4], x[4];
  explicit Sides(brVector const *p) {
    auto P = [p](int r, int k) { return p[4 * r + k]; };
    brVector s1[4] = {P(0, 0), P(0, 1), P(0, 2), P(0, 3)};
    brVector s2[4] = {P(0, 3), P(1, 3), P(2, 3), P(3, 3)};
    brVector s3[4] = {P(3, 3), P(3, 2), P(3, 1), P(3, 0)};
    brVector s0[4] = {P(3, 0), P(2, 0), P(1, 0), P(0, 0)};
    c[1].SetBez3(s1, 0.0);
    c[2].SetBez3(s2, 0.0);
    c[3].SetBez3(s3, 0.0);
    c[0].SetBez3(s0, 0.0);
    brVector x1[4], x2[4], x3[4], x0[4];
    for (int i = 0; i < 4; i++) {
      x1[i] = 3.0 * (P(1, 3 - i) - P(0, 3 - i));
      x2[i] = 3.0 * (P(3 - i, 2) - P(3 - i, 3));
      x3[i] = 3.0 * (P(2, i) - P(3, i));
      x0[i] = 3.0 * (P(i, 1) - P(i, 0));
    }
    x[1].SetBez3(x1, 0.0);
    x[2].SetBez3(x2, 0.0);
    x[3].SetBez3(x3, 0.0);
    x[0].SetBez3(x0, 0.0);
  }
};

}  // namespace

TEST_F(Greg3Test, BicubicNetRebuiltFromItsSidesAndCrossCurves) {
  brVector p[20];
  Net(p);
  Sides s(p);
  brSurface r;
  brGreg3FromSides(&r, s.c[0], s.c[1], s.c[2], s.c[3], s.x[0], s.x[1], s.x[2], s.x[3]);
  ASSERT_EQ(r.SfType(), 2);
  brSfGreg3Base const *g = static_cast<brSfGreg3Base const *>(r.SfData());
  EXPECT_FALSE(g->HasTwins());
  for (int i = 0; i < 16; i++) EXPECT_LT(Dist(g->Row(i / 4)[i % 4], p[i]), 1e-12) << i;
  // The same through a bound: its side 0 is v = 0, its cross curves run along their sides.
  brBound b(4, 0);
  int order[4] = {1, 2, 3, 0};
  for (int i = 0; i < 4; i++) {
    b.Curve(i) = s.c[order[i]];
    b.Cross(i) = s.x[order[i]].Reversed();
  }
  brSurface rb;
  brGreg3FromBound(&rb, b);
  EXPECT_TRUE(rb.SfData()->IsSame(r.SfData(), 1e-12));
  // Without cross curves a planar square gives a planar patch of 16 points.
  brVector f[20];
  for (int i = 0; i < 16; i++) f[i] = brVector((i % 4) / 3.0, (i / 4) / 3.0, 0);
  Sides sq(f);
  brCurve none;
  brSurface pl;
  brGreg3FromSides(&pl, sq.c[0], sq.c[1], sq.c[2], sq.c[3], none, none, none, none);
  brSfGreg3Base const *pg = static_cast<brSfGreg3Base const *>(pl.SfData());
  EXPECT_FALSE(pg->HasTwins());
  for (int i = 0; i < 16; i++) EXPECT_NEAR(pg->Row(i / 4)[i % 4].Z(), 0.0, 1e-14);
  // A triangle (c1 from A to B, c2 from B to C, c0 from C back to A): the side v = 1
  // collapses to the apex C.
  brCurve t0, t1, t2;
  brVector A(0, 0, 0), B(1, 0, 0), C(0.5, 1, 0.2);
  t1.SetLine(A, B, 0.0);
  t2.SetLine(B, C, 0.0);
  t0.SetLine(C, A, 0.0);
  brSurface tr;
  brGreg3FromTriangle(&tr, t0, t1, t2, nullptr, nullptr, nullptr);
  brSfGreg3Base const *tg = static_cast<brSfGreg3Base const *>(tr.SfData());
  for (int k = 1; k < 4; k++) EXPECT_LT(Dist(tg->Row(3)[k], tg->Row(3)[0]), 1e-14);
  EXPECT_EQ(tr.IsDegen(4), -1);
  // An automatic cross curve (an edge's) counts as missing here as in the four-sided patch;
  // the edges lie off the triangle's plane, so a copy of one taken as given would bend it.
  ModelFixture::Options opt;
  opt.autoCurves = true;
  std::vector<brVector> across = {brVector(0, 0, 5), brVector(0, 1, 5), brVector(0, 0, 6)};
  brShell *sh = ModelFixture::Build(model, across, {{{0, 1, 2}}, {{0, 2, 1}}}, opt);
  brCurve const *ac = sh->TopEd()->EdCv();
  ASSERT_TRUE(ac->TstAuto());
  brSurface ta;
  brGreg3FromTriangle(&ta, t0, t1, t2, nullptr, ac, nullptr);
  EXPECT_TRUE(ta.SfData()->IsSame(tr.SfData(), 1e-12));
}

// The cross derivative of a side fits k and h at the corners the neighbours fix; at a corner
// where the side meets a collapsed side there is nothing to fit and k = h = 0 there. The side
// runs along x from (0,0,0) to (3,0,0), its cross curve is the constant y direction; the next
// side leaves its end with (0,3,0) (k = 1 at s = 0), the previous arrives at its start with
// (0,-6,0) (k = 2 at s = 1).
TEST_F(Greg3Test, CrossDerivativeSkipsTheFitAtTheCollapsedCorner) {
  brCurve prev, cur, next;
  prev.SetLine(brVector(0, 6, 0), brVector(0, 0, 0), 0.0);
  cur.SetLine(brVector(0, 0, 0), brVector(3, 0, 0), 0.0);
  next.SetLine(brVector(3, 0, 0), brVector(3, 3, 0), 0.0);
  brVector cross[4] = {brVector(0, 1, 0), brVector(0, 1, 0), brVector(0, 1, 0), brVector(0, 1, 0)};
  struct Case {
    int mode;
    double y1, y2;  // the y of out[1] and out[2]
  } cases[] = {
      {0, 4.0 / 3.0, 5.0 / 3.0},   // k1 = 1, k0 = 2
      {1, 2.0 / 3.0, 1.0 / 3.0},   // the side starts at the collapsed corner: k0 = 0
      {-1, 2.0 / 3.0, 4.0 / 3.0},  // the side ends there: k1 = 0
  };
  for (Case const &c : cases) {
    SCOPED_TRACE(c.mode);
    brVector out[4];
    brGreg3CrossDeriv(prev, cur, next, cross, out, c.mode);
    EXPECT_VEC_NEAR(out[0], 0, 1, 0, 1e-15);
    EXPECT_VEC_NEAR(out[3], 0, 2, 0, 1e-15);
    EXPECT_VEC_NEAR(out[1], 0, c.y1, 0, 1e-15);
    EXPECT_VEC_NEAR(out[2], 0, c.y2, 0, 1e-15);
  }
}

TEST_F(Greg3Test, NonPlanarControlMeshFaceGetsAPatch) {
  // A saddle-like quadrilateral over the unit square, closed by a second face below.
  std::vector<brVector> pts = {brVector(0, 0, 0), brVector(1, 0, 0.2), brVector(1, 1, 0), brVector(0, 1, 0.3)};
  ModelFixture::Options opt;
  opt.curves = true;
  brShell *s = ModelFixture::Build(model, pts, {{{0, 1, 2, 3}}, {{0, 3, 2, 1}}}, opt);
  brGmBuild::NewSfSet(s, 1);
  brFace *f = s->TopFc();
  brSurface g = f->GenSurface(1, 0);
  ASSERT_TRUE(g.SfData());
  EXPECT_EQ(g.SfType(), 2);
  for (int i = 0; i < 4; i++) {
    bool hit = false;
    for (double u : {0.0, 1.0})
      for (double v : {0.0, 1.0}) {
        brVector x;
        g.Eval(u, v, &x, nullptr, nullptr, nullptr);
        hit = hit || x.IsSame(pts[static_cast<std::size_t>(i)], 1e-12);
      }
    EXPECT_TRUE(hit) << i;
  }
  // Without interpolation, or in a polygon set, no surface.
  EXPECT_FALSE(f->GenSurface(0, 0).SfData());
  // A non-planar five-sided face of a control mesh gets none.
  std::vector<brVector> five = {brVector(0, 0, 0), brVector(1, 0, 0.2), brVector(1.5, 0.5, 0), brVector(1, 1, 0.3),
                                brVector(0, 1, 0)};
  brShell *s5 = ModelFixture::Build(model, five, {{{0, 1, 2, 3, 4}}, {{0, 4, 3, 2, 1}}}, opt);
  brGmBuild::NewSfSet(s5, 1);
  EXPECT_FALSE(s5->TopFc()->GenSurface(1, 0).SfData());
  // A Gregory set's face asks for kind 8: the level-0 library cuts and divides the boundary and
  // the face takes the first patch of the division.
  brShell *g2 = ModelFixture::Build(model, pts, {{{0, 1, 2, 3}}, {{0, 3, 2, 1}}}, opt);
  brGmBuild::NewSfSet(g2, 2);
  brSurface first = g2->TopFc()->GenSurface(1, 0);
  ASSERT_TRUE(first.SfData());
  brVector corner;
  first.Eval(0, 0, &corner, nullptr, nullptr, nullptr);
  EXPECT_TRUE(corner.IsSame(pts[0], 1e-12) || corner.IsSame(pts[1], 1e-12) || corner.IsSame(pts[2], 1e-12) ||
              corner.IsSame(pts[3], 1e-12));
}

TEST_F(Greg3Test, CornerAnalysisOfBoundaries) {
  // A square of four straight lines: a normal at every corner and nothing else.
  brBound sq(4, 0);
  brVector c[4] = {brVector(0, 0, 0), brVector(1, 0, 0), brVector(1, 1, 0), brVector(0, 1, 0)};
  for (int i = 0; i < 4; i++) sq.Curve(i).SetLine(c[i], c[(i + 1) % 4], 0.0);
  brSfLib0::MarkCorners(sq);
  for (int i = 0; i < 4; i++) {
    EXPECT_TRUE(sq.Curve(i).FindAttr("c%Normal"));
    EXPECT_FALSE(sq.Curve(i).FindAttr("c%IntNrm"));
    EXPECT_FALSE(sq.Curve(i).FindAttr("c%SgSPrm"));
  }
  EXPECT_FALSE(brSfLib0::HasInnerVector(sq));
  EXPECT_TRUE(brSfLib0::IsPlanarBound(sq));
  // Two sides of equal speed joined smoothly form one segment with the joint at 0.5.
  brBound sm(3, 0);
  brVector a[4] = {brVector(0, 0, 0), brVector(1, 0, 0), brVector(2, 0, 0), brVector(3, 0, 0)};
  brVector b[4] = {brVector(3, 0, 0), brVector(4, 0, 0), brVector(5, 1, 0), brVector(5, 2, 0)};
  sm.Curve(0).SetBez3(a, 0.0);
  sm.Curve(1).SetBez3(b, 0.0);
  sm.Curve(2).SetLine(brVector(5, 2, 0), brVector(0, 0, 0), 0.0);
  brSfLib0::MarkCorners(sm);
  EXPECT_TRUE(sm.Curve(0).FindAttr("c%Normal"));
  EXPECT_FALSE(sm.Curve(1).FindAttr("c%Normal"));
  EXPECT_TRUE(sm.Curve(1).FindAttr("c%IntNrm"));
  brPtr<brAtData> e = sm.Curve(0).FindAttr("c%SgEPrm");
  ASSERT_TRUE(e);
  EXPECT_NEAR(static_cast<double const *>(e->AtData())[0], 0.5, 1e-14);
  EXPECT_TRUE(brSfLib0::HasInnerVector(sm));
  brArray<double> prm = brSfLib0::SegmentPrm(sm, 0, 2);
  ASSERT_EQ(prm.Size(), 2);
  EXPECT_EQ(prm[1], 1.0);
  // A lifted corner makes the boundary non-planar.
  brBound w(4, 0);
  brVector d[4] = {brVector(0, 0, 0), brVector(1, 0, 0), brVector(1, 1, 0.5), brVector(0, 1, 0)};
  for (int i = 0; i < 4; i++) w.Curve(i).SetLine(d[i], d[(i + 1) % 4], 0.0);
  EXPECT_FALSE(brSfLib0::IsPlanarBound(w));
  // Type 4 through the library: four sides without inner vectors give one patch; three are
  // refused, as is a boundary without sides.
  brArray<brSurface> one = brSfLib0::InUse().PolyFaceArr(w, 4);
  ASSERT_EQ(one.Size(), 1);
  EXPECT_EQ(one[0].SfType(), 2);
  brArray<brBound> same = brSfLib0::InUse().PolyBoundArr(w, 4);
  EXPECT_EQ(same.Size(), 1);
  brBound tri(3, 0);
  for (int i = 0; i < 3; i++) tri.Curve(i).SetLine(c[i], c[(i + 1) % 3], 0.0);
  EXPECT_THROW(brSfLib0::InUse().PolyFaceArr(tri, 4), brErrNoIntpl);
  EXPECT_THROW(brSfLib0::InUse().PolyBoundArr(tri, 4), brErrNoIntpl);
  EXPECT_THROW(brSfLib0::InUse().PolyFaceArr(brBound(), 4), brErrInvSurface);
  EXPECT_EQ(brSfLib0::InUse().PolyBoundArr(w, 3).Size(), 0);
}
