// The composite surface datum: the Hermite grid build against a known bicubic surface, the
// bilinear patch, merged parameters, the record (round trip and every damaged form), the
// consistency check, evaluation outside the square, area, knots and joint data, parameter
// turns, transforms and the library's slots.
#include <cmath>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "../../BrGeom0/tests/geomelem_expect.h"
#include "../../BrModel0/tests/model_test_env.h"
#include "brSfCompo.h"
#include "brSfLib0.h"

namespace {

// A surface of degree 3 in u and in v, with its exact derivatives: every bicubic Hermite patch
// over exact node data reproduces it.
struct Poly {
  static brVector P(double u, double v) {
    return brVector(u + 0.1 * v * v, v + 0.2 * u * u * u - 0.1 * u * v,
                    0.3 * u * u * v * v * v - 0.5 * u * v + 0.2 * u * u * u * v * v);
  }
  static brVector Pu(double u, double v) {
    return brVector(1.0, 0.6 * u * u - 0.1 * v, 0.6 * u * v * v * v - 0.5 * v + 0.6 * u * u * v * v);
  }
  static brVector Pv(double u, double v) {
    return brVector(0.2 * v, 1.0 - 0.1 * u, 0.9 * u * u * v * v - 0.5 * u + 0.4 * u * u * u * v);
  }
  static brVector Puv(double u, double v) {
    return brVector(0.0, -0.1, 1.8 * u * v * v - 0.5 + 1.2 * u * u * v);
  }
};

struct Nodes {
  brArray<double> U, V;
  brArray<brVector> P, Pu, Pv, Puv;
};

Nodes Sample(std::initializer_list<double> us, std::initializer_list<double> vs, bool twists = true) {
  Nodes n;
  for (double u : us) n.U.Insert(u, -1);
  for (double v : vs) n.V.Insert(v, -1);
  for (int b = 0; b < n.V.Size(); b++)
    for (int a = 0; a < n.U.Size(); a++) {
      double u = n.U[a], v = n.V[b];
      n.P.Insert(Poly::P(u, v), -1);
      n.Pu.Insert(Poly::Pu(u, v), -1);
      n.Pv.Insert(Poly::Pv(u, v), -1);
      if (twists) n.Puv.Insert(Poly::Puv(u, v), -1);
    }
  return n;
}

brSfCompo *Fit(Nodes const &n, double tol = 0.0) {
  brSfCompo *c = new brSfCompo;
  c->InitPrm(n.U, n.V, n.P, n.Pu, n.Pv, n.Puv, tol);
  return c;
}

double Dist(brVector const &a, brVector const &b) { return (a - b).Length(); }

std::string Print(brSfData const &d, int mode) {
  int n = 0;
  char *b = d.Print(mode, &n);
  std::string s(b, static_cast<std::size_t>(n));
  std::free(b);
  return s;
}

}  // namespace

class SfCompoTest : public ModelTest {};

TEST_F(SfCompoTest, HermiteGridReproducesBicubicSurface) {
  brPtr<brSfData> keep(Fit(Sample({0.0, 0.3, 0.45, 1.0}, {0.0, 0.6, 1.0})));
  brSfCompo &c = static_cast<brSfCompo &>(*keep);
  ASSERT_EQ(c.NumU(), 4);
  ASSERT_EQ(c.NumV(), 3);
  EXPECT_EQ(c.CtlGrid.Size(), 10 * 7);
  EXPECT_EQ(c.Patches.Size(), 6);
  EXPECT_EQ(c.Check(), 0);
  std::mt19937 rng(7);
  std::uniform_real_distribution<double> r(0.0, 1.0);
  for (int k = 0; k < 200; k++) {
    double u = r(rng), v = r(rng);
    brVector P, Pu, Pv, N, Puu, Puv, Pvu, Pvv;
    c.Eval(u, v, &P, &Pu, &Pv, &N, &Puu, &Puv, &Pvu, &Pvv);
    EXPECT_LT(Dist(P, Poly::P(u, v)), 1e-12);
    EXPECT_LT(Dist(Pu, Poly::Pu(u, v)), 1e-11);
    EXPECT_LT(Dist(Pv, Poly::Pv(u, v)), 1e-11);
    EXPECT_LT(Dist(Puv, Poly::Puv(u, v)), 1e-10);
    EXPECT_NEAR(N.Length(), 1.0, 1e-12);
  }
  // Outside the square the end patches extend the surface with the same scaling.
  for (double u : {-0.05, 1.04}) {
    brVector P, Pu;
    c.Eval(u, 0.5, &P, &Pu, nullptr, nullptr);
    EXPECT_LT(Dist(P, Poly::P(u, 0.5)), 1e-12);
    EXPECT_LT(Dist(Pu, Poly::Pu(u, 0.5)), 1e-11);
  }
}

TEST_F(SfCompoTest, EstimatedTwistsOfBilinearDataGiveTheBilinearSurface) {
  // z = u v: the twist estimate from points and first derivatives alone is exact.
  Nodes n;
  for (double t : {0.0, 1.0}) n.U.Insert(t, -1), n.V.Insert(t, -1);
  for (int b = 0; b < 2; b++)
    for (int a = 0; a < 2; a++) {
      double u = a, v = b;
      n.P.Insert(brVector(u, v, u * v), -1);
      n.Pu.Insert(brVector(1, 0, v), -1);
      n.Pv.Insert(brVector(0, 1, u), -1);
    }
  brPtr<brSfData> keep(Fit(n));
  for (double u : {0.2, 0.7})
    for (double v : {0.1, 0.9}) {
      brVector P, Puv;
      keep->Eval(u, v, &P, nullptr, nullptr, nullptr, nullptr, &Puv);
      EXPECT_LT(Dist(P, brVector(u, v, u * v)), 1e-14);
      EXPECT_LT(Dist(Puv, brVector(0, 0, 1)), 1e-12);
    }
}

TEST_F(SfCompoTest, FourCornersWithoutDerivativesGiveTheBilinearPatch) {
  brArray<double> U, V;
  brArray<brVector> P, none;
  for (double t : {0.0, 1.0}) U.Insert(t, -1), V.Insert(t, -1);
  brVector c[4] = {brVector(0, 0, 0), brVector(3, 0, 1), brVector(0, 3, 2), brVector(3, 3, -1)};
  for (brVector const &x : c) P.Insert(x, -1);
  brSfCompo s;
  s.InitPrm(U, V, P, none, none, none, 0.0);
  ASSERT_EQ(s.CtlGrid.Size(), 16);
  for (int r = 0; r < 4; r++)
    for (int k = 0; k < 4; k++) {
      double a = k / 3.0, b = r / 3.0;
      brVector want = (1 - a) * (1 - b) * c[0] + a * (1 - b) * c[1] + (1 - a) * b * c[2] + a * b * c[3];
      EXPECT_LT(Dist(s.CtlGrid[4 * r + k], want), 1e-14) << r << " " << k;
    }
  // With derivatives the same four nodes make a Hermite patch instead.
  brArray<brVector> d(4);
  brSfCompo h;
  h.InitPrm(U, V, P, d, d, none, 0.0);
  EXPECT_LT(Dist(h.CtlGrid[1], c[0]), 1e-15);
}

TEST_F(SfCompoTest, CloseParametersMergeIntoOneJoint) {
  struct Case {
    std::initializer_list<double> us;
    int joints;
    double second;
  } const cases[] = {
      {{0.0, 0.5, 0.5 + 1e-12, 1.0}, 3, 0.5},   // the third node is dropped
      {{0.0, 1.0 - 1e-12, 1.0}, 2, 1.0},        // the middle node is replaced by the last
  };
  for (Case const &k : cases) {
    Nodes n = Sample(k.us, {0.0, 1.0});
    brSfCompo c;
    c.InitPrm(n.U, n.V, n.P, n.Pu, n.Pv, n.Puv, 1e-9);
    ASSERT_EQ(c.NumU(), k.joints);
    EXPECT_EQ(c.UKnots[1], k.second);
    EXPECT_EQ(c.UKnots[k.joints - 1], 1.0);
    EXPECT_EQ(c.Check(), 0);
    for (int j = 0; j < k.joints; j++) {
      brVector P;
      c.Eval(c.UKnots[j], 1.0, &P, nullptr, nullptr, nullptr);
      EXPECT_LT(Dist(P, Poly::P(c.UKnots[j], 1.0)), 1e-12);
    }
  }
}

TEST_F(SfCompoTest, RecordRoundTripsAndRefusesEveryTruncation) {
  brPtr<brSfData> keep(Fit(Sample({0.0, 0.25, 1.0}, {0.0, 0.5, 0.8, 1.0})));
  for (int mode : {1, 0}) {
    std::string rec = Print(*keep, mode);
    if (mode) {
      EXPECT_EQ(rec.substr(0, 9), "\tsfcompo\n");
    }
    // In text the last number ends where more of the file follows.
    std::string more = rec + "\t";
    int used = -1;
    brSfCompo back(mode, more.data(), static_cast<int>(more.size()), &used);
    ASSERT_EQ(used, static_cast<int>(rec.size())) << mode;
    EXPECT_EQ(back.Check(), 0);
    for (double u : {0.1, 0.6})
      for (double v : {0.3, 0.9}) {
        brVector a, b;
        keep->Eval(u, v, &a, nullptr, nullptr, nullptr);
        back.Eval(u, v, &b, nullptr, nullptr, nullptr);
        EXPECT_LT(Dist(a, b), 1e-12);
      }
    // Every shorter record reads nothing and leaves the datum empty.
    for (std::size_t n = 0; n + 1 < rec.size(); n++) {
      std::string cut(rec.data(), n);
      int u2 = -1;
      brSfCompo part(mode, cut.data(), static_cast<int>(n), &u2);
      EXPECT_EQ(u2, 0) << mode << " " << n;
      EXPECT_EQ(part.Patches.Size(), 0);
      EXPECT_EQ(part.SfType(), 3);
    }
  }
}

TEST_F(SfCompoTest, DamagedCountsAreRefused) {
  std::string const v = "0 0 0\n";
  auto vecs = [&](int n) {
    std::string s;
    for (int i = 0; i < n; i++) s += v;
    return s;
  };
  struct Case {
    char const *what;
    std::string rec;
  } const cases[] = {
      {"negative interior count", "\tsfcompo\n-1\n0\n4\n" + vecs(4) + "4\n" + vecs(4) + "4\n" + vecs(4) + "4\n" + vecs(4)},
      {"huge interior count", "\tsfcompo\n2000000000\n0.5\n0\n4\n" + vecs(4)},
      {"points fewer than nodes", "\tsfcompo\n0\n0\n3\n" + vecs(3) + "4\n" + vecs(4) + "4\n" + vecs(4) + "4\n" + vecs(4)},
      {"points more than nodes", "\tsfcompo\n0\n0\n5\n" + vecs(5) + "4\n" + vecs(4) + "4\n" + vecs(4) + "4\n" + vecs(4)},
      {"no cross derivatives", "\tsfcompo\n0\n0\n4\n" + vecs(4) + "4\n" + vecs(4) + "4\n" + vecs(4) + "0\n"},
      {"huge vector count", "\tsfcompo\n0\n0\n4\n" + vecs(4) + "2147483647\n" + vecs(4)},
  };
  for (Case const &k : cases) {
    int used = -1;
    brSfCompo c(1, k.rec.data(), static_cast<int>(k.rec.size()), &used);
    EXPECT_EQ(used, 0) << k.what;
    EXPECT_EQ(c.Patches.Size(), 0) << k.what;
  }
  // The same record with sound counts reads one patch.
  std::string good = "\tsfcompo\n0\n0\n4\n" + vecs(4) + "4\n" + vecs(4) + "4\n" + vecs(4) + "4\n" + vecs(4);
  int used = -1;
  brSfCompo c(1, good.data(), static_cast<int>(good.size()), &used);
  EXPECT_EQ(used, static_cast<int>(good.size()) - 1);
  EXPECT_EQ(c.Patches.Size(), 1);
  std::string other = "\tgreg3  \n";
  EXPECT_THROW(brSfCompo(1, other.data(), static_cast<int>(other.size()), &used), brErrInvFormat);
}

TEST_F(SfCompoTest, LibraryReadsSurfaceRecordsOfTypeThree) {
  brPtr<brSfData> keep(Fit(Sample({0.0, 0.5, 1.0}, {0.0, 1.0})));
  brSurface s(keep->Copy());
  brSfLib1 l1;
  for (int mode : {1, 0}) {
    int n = 0;
    char *b = s.Print(mode, &n);
    std::string rec(b, static_cast<std::size_t>(n));
    std::free(b);
    rec += "\t";
    int used = -1;
    brSurface t = l1.Read(mode, rec.data(), n + 1, &used);
    EXPECT_EQ(used, n);
    ASSERT_TRUE(t.SfData());
    EXPECT_EQ(t.SfType(), 3);
    for (int cut = 0; cut < n; cut += 7) {
      int u2 = -1;
      EXPECT_FALSE(l1.Read(mode, rec.data(), cut, &u2).SfData());
      EXPECT_EQ(u2, 0);
    }
  }
}

TEST_F(SfCompoTest, CheckFindsBrokenInvariants) {
  brPtr<brSfData> keep(Fit(Sample({0.0, 0.5, 1.0}, {0.0, 1.0})));
  brSfCompo &c = static_cast<brSfCompo &>(*keep);
  EXPECT_EQ(c.Check(), 0);
  c.UKnots[2] = 0.9999999999;
  EXPECT_EQ(c.Check(), -1);
  c.UKnots[2] = 1.0;
  // A grid point off the joint condition of its row.
  c.CtlGrid[2] += brVector(0, 0, 0.1);
  EXPECT_EQ(c.Check(), -1);
  c.CtlGrid[2] -= brVector(0, 0, 0.1);
  EXPECT_EQ(c.Check(), 0);
  c.Patches[1] = c.Patches[0];
  EXPECT_EQ(c.Check(), -1);
}

TEST_F(SfCompoTest, AreaFollowsTheOrderOfItsCorners) {
  brPtr<brSfData> keep(Fit(Sample({0.0, 0.3, 0.6, 1.0}, {0.0, 1.0})));
  brSfCompo &c = static_cast<brSfCompo &>(*keep);
  double whole = c.Area(0, 0, 1, 1), sum = 0.0;
  for (int i = 0; i < 3; i++) sum += c.Patch(i, 0)->Area(0, 0, 1, 1);
  EXPECT_NEAR(whole, sum, 1e-12);
  EXPECT_GT(whole, 0.5);
  EXPECT_NEAR(c.Area(1, 0, 0, 1), -whole, 1e-12);
  EXPECT_NEAR(c.Area(1, 1, 0, 0), whole, 1e-12);
  EXPECT_NEAR(c.Area(0, 0, 0.5, 1) + c.Area(0.5, 0, 1, 1), whole, 1e-9);
}

TEST_F(SfCompoTest, KnotsAndJointData) {
  brPtr<brSfData> keep(Fit(Sample({0.0, 0.5, 1.0}, {0.0, 0.2, 1.0})));
  brSfCompo &c = static_cast<brSfCompo &>(*keep);
  EXPECT_EQ(c.Knot(1, 0).Mul(), 4);
  EXPECT_EQ(c.Knot(1, 1).Mul(), 3);
  EXPECT_EQ(c.Knot(3, 2).Mul(), 4);
  EXPECT_EQ(c.Knot(3, 1).Val(), 0.2);
  EXPECT_EQ(c.Knots(1).Size(), 3);
  // The surface element hands out the datum's knots as they are, also with its normal flag set.
  brSurface s = brSurface(keep->Copy()).Reversed();
  ASSERT_TRUE(s.TstNorm());
  EXPECT_EQ(s.Knots(1).Size(), 3);
  EXPECT_EQ(s.Knots(3).Size(), c.Knots(3).Size());
  EXPECT_EQ(s.Knot(1, 1).Mul(), 3);
  EXPECT_EQ(s.Knot(3, 1).Val(), 0.2);
  EXPECT_EQ(c.CtlNum(1), 7);
  EXPECT_EQ(c.CtlNum(3), 7);
  brArray<double> U, V;
  brArray<brVector> P, Pu, Pv, Puv;
  EXPECT_EQ(c.KnotData(&U, &V, &P, &Pu, &Pv, &Puv), 4);
  ASSERT_EQ(P.Size(), 9);
  for (int b = 0; b < 3; b++)
    for (int a = 0; a < 3; a++) {
      int k = b * 3 + a;
      EXPECT_LT(Dist(P[k], Poly::P(U[a], V[b])), 1e-12);
      EXPECT_LT(Dist(Pu[k], Poly::Pu(U[a], V[b])), 1e-11);
      EXPECT_LT(Dist(Pv[k], Poly::Pv(U[a], V[b])), 1e-11);
      EXPECT_LT(Dist(Puv[k], Poly::Puv(U[a], V[b])), 1e-10);
    }
  // The joint v = 0.2 takes its data from the longer patch row above it: move that row's twist
  // and only the row below the joint keeps the old value.
  c.CtlGrid[4 * 7 + 1] += brVector(0, 0, 0.01);
  brArray<brVector> Puv2;
  c.KnotData(nullptr, nullptr, nullptr, nullptr, nullptr, &Puv2);
  EXPECT_GT(Dist(Puv2[3], Puv[3]), 1e-6);
}

TEST_F(SfCompoTest, ParameterTurnsMapTheSurface) {
  brPtr<brSfData> keep(Fit(Sample({0.0, 0.3, 1.0}, {0.0, 0.7, 0.9, 1.0})));
  brSfCompo &c = static_cast<brSfCompo &>(*keep);
  brPtr<brSfData> ref(c.Copy());
  struct Case {
    int q;
    double (*u)(double, double);
    double (*v)(double, double);
  } const cases[] = {
      {1, [](double, double v) { return 1 - v; }, [](double u, double) { return u; }},
      {2, [](double u, double) { return 1 - u; }, [](double, double v) { return 1 - v; }},
      {3, [](double, double v) { return v; }, [](double u, double) { return 1 - u; }},
      {-1, [](double, double v) { return v; }, [](double u, double) { return 1 - u; }},
      {7, [](double, double v) { return v; }, [](double u, double) { return 1 - u; }},
  };
  for (Case const &k : cases) {
    brPtr<brSfData> t(ref->Copy());
    t->TurnPrm(k.q);
    EXPECT_EQ(static_cast<brSfCompo &>(*t).Check(), 0) << k.q;
    for (double u : {0.1, 0.55, 0.95})
      for (double v : {0.05, 0.8}) {
        brVector a, b;
        t->Eval(u, v, &a, nullptr, nullptr, nullptr);
        ref->Eval(k.u(u, v), k.v(u, v), &b, nullptr, nullptr, nullptr);
        EXPECT_LT(Dist(a, b), 1e-12) << k.q;
      }
  }
  brPtr<brSfData> r(ref->Copy());
  r->Reverse();
  brVector a, b;
  r->Eval(0.2, 0.85, &a, nullptr, nullptr, nullptr);
  ref->Eval(0.85, 0.2, &b, nullptr, nullptr, nullptr);
  EXPECT_LT(Dist(a, b), 1e-12);
  // A turn and its inverse give back the grid and knots bit for bit.
  c.TurnPrm(1);
  c.TurnPrm(3);
  brSfCompo const &o = static_cast<brSfCompo const &>(*ref);
  for (int k = 0; k < c.CtlGrid.Size(); k++) EXPECT_EQ(Dist(c.CtlGrid[k], o.CtlGrid[k]), 0.0);
  for (int k = 0; k < c.NumV(); k++) EXPECT_EQ(c.VKnots[k], o.VKnots[k]);
}

TEST_F(SfCompoTest, TransformsMoveTheNetAndKeepOrDropCachedAnswers) {
  // An extrusion along v: every column straight and evenly spaced, the same direction.
  Nodes n;
  for (double t : {0.0, 0.5, 1.0}) n.U.Insert(t, -1);
  for (double t : {0.0, 1.0}) n.V.Insert(t, -1);
  for (int b = 0; b < 2; b++)
    for (int a = 0; a < 3; a++) {
      double u = n.U[a];
      n.P.Insert(brVector(u, std::sin(u), b * 2.0), -1);
      n.Pu.Insert(brVector(1, std::cos(u), 0), -1);
      n.Pv.Insert(brVector(0, 0, 2), -1);
    }
  brPtr<brSfData> keep(Fit(n));
  int code = 0;
  ASSERT_TRUE(keep->IsExtrude(nullptr, nullptr, &code, 0.0));
  EXPECT_EQ(code, 1);
  EXPECT_EQ(keep->TstWork(0x30u), 0x10u);
  keep->Move(brVector(1, 2, 3));
  EXPECT_EQ(keep->TstWork(0x30u), 0x10u);
  brVector p;
  keep->Eval(0.0, 0.0, &p, nullptr, nullptr, nullptr);
  EXPECT_LT(Dist(p, brVector(1, 2, 3)), 1e-15);
  keep->Scale(brVector(), 2.0);
  EXPECT_EQ(keep->TstWork(0xF0u), 0u);
  keep->Eval(0.0, 0.0, &p, nullptr, nullptr, nullptr);
  EXPECT_LT(Dist(p, brVector(2, 4, 6)), 1e-15);
  brBox box = keep->BndBox(0.0);
  EXPECT_NEAR(box.MinPnt().Z(), 6.0, 1e-15);
  EXPECT_NEAR(box.MaxPnt().Z(), 10.0, 1e-15);
  EXPECT_TRUE(keep->IsExtrude(nullptr, nullptr, &code, 0.0));
  // Off a joint there is no iso-curve.
  ExpectThrowAt<brErrInvSfType>([&] { delete keep->IsoCurve(1, 0.4); }, "brSfCompo", 3532, "u");
  ExpectThrowAt<brErrInvSfType>([&] { delete keep->IsoCurve(3, 0.4); }, "brSfCompo", 3549, "v");
}

TEST_F(SfCompoTest, LibrarySlotsBuildCompositesAndRefuseShortData) {
  brSfLib1 l1;
  Nodes n = Sample({0.0, 0.5, 1.0}, {0.0, 1.0});
  brSurface s = l1.CompoPrm(n.U, n.V, n.P, n.Pu, n.Pv, n.Puv, 0.0);
  ASSERT_TRUE(s.SfData());
  EXPECT_EQ(s.SfType(), 3);
  brArray<double> U, V;
  brArray<brVector> P;
  brArray<brSurface> parts = l1.CompoPrmKnot(n.U, n.V, n.P, n.Pu, n.Pv, n.Puv, 0.0, &U, &V, &P, nullptr, nullptr,
                                             nullptr);
  EXPECT_EQ(parts.Size(), 2);
  EXPECT_EQ(U.Size(), 3);
  EXPECT_EQ(P.Size(), 6);
  brVector a, b;
  parts[1].Eval(0.5, 0.5, &a, nullptr, nullptr, nullptr);
  s.Eval(0.75, 0.5, &b, nullptr, nullptr, nullptr);
  EXPECT_LT(Dist(a, b), 1e-12);
  // Node arrays shorter than the grid are refused before anything is built.
  brArray<brVector> shortP = n.P.Copy();
  shortP.Resize(5);
  EXPECT_THROW(l1.CompoPrm(n.U, n.V, shortP, n.Pu, n.Pv, n.Puv, 0.0), brErrInvParam);
  EXPECT_THROW(l1.CompoIdx(3, 4, nullptr, nullptr, nullptr, 0.0), brErrInvParam);
}

// A surface of revolution divides its turn anew by the tolerance; without one it keeps the
// steps it is given, however many.
TEST_F(SfCompoTest, RevolutionStepsFollowTheToleranceOrTheCaller) {
  brVector line[4] = {brVector(1, 0, 0), brVector(1, 0, 1.0 / 3), brVector(1, 0, 2.0 / 3), brVector(1, 0, 1)};
  brCvBez3 *profile = new brCvBez3(line, 0);
  brPtr<brCvData> hold(profile);
  struct Case {
    double tol;
    int given, nu;
  } cases[] = {
      {0.001, 1, 5},  // radius 1: quarter turns
      {0.0, 5000, 5001},
      {0.001, 0, 2},  // no turn at all: one step of no angle
  };
  for (Case const &c : cases) {
    brArray<double> steps(c.given);
    for (int i = 0; i < c.given; i++) steps[i] = 2.0 * M_PI / c.given;
    brSfCompo s;
    s.InitVec(profile, brVector(), brVector(0, 0, 1), steps, c.tol);
    EXPECT_EQ(s.NumU(), c.nu) << c.given << " steps, tolerance " << c.tol;
    EXPECT_EQ(s.Check(), 0) << c.given << " steps, tolerance " << c.tol;
  }
  // Without a tolerance there is no step to turn by.
  brSfCompo none;
  EXPECT_THROW(none.InitVec(profile, brVector(), brVector(0, 0, 1), brArray<double>(), 0.0), brErrInvCurve);
}

TEST_F(SfCompoTest, EdgeParamsAverageSoundEdgesAndSurviveZeroShares) {
  // Three u intervals over two node rows; the first row collapses to a pole.
  brArray<brVector> P(8);
  for (int a = 0; a < 4; a++) P[a] = brVector(0, 0, 1), P[4 + a] = brVector(a, 1, 0);
  brArray<double> F(6), G(4), U, V;
  double row0[3] = {0.6, 0.2, 0.2}, row1[3] = {0.2, 0.3, 0.5};
  for (int a = 0; a < 3; a++) F[a] = row0[a], F[3 + a] = row1[a];
  for (int a = 0; a < 4; a++) G[a] = 1.0;
  brSfCompo::EdgeParams(3, 1, P, F, G, &U, &V);
  ASSERT_EQ(U.Size(), 4);
  // Only the second row counts: its shares give the parameters.
  EXPECT_NEAR(U[1], 0.2, 1e-15);
  EXPECT_NEAR(U[2], 0.5, 1e-15);
  EXPECT_EQ(U[3], 1.0);
  EXPECT_EQ(V.Size(), 2);
  EXPECT_EQ(V[1], 1.0);
  // Shares that sum to nothing leave equal intervals instead of dividing by zero.
  for (int k = 0; k < 6; k++) F[k] = 0.0;
  brSfCompo::EdgeParams(3, 1, P, F, G, &U, &V);
  EXPECT_NEAR(U[1], 1 / 3.0, 1e-15);
  EXPECT_NEAR(U[2], 2 / 3.0, 1e-15);
  EXPECT_EQ(U[3], 1.0);
}

TEST_F(SfCompoTest, DivisionGridsAndTriangles) {
  brPtr<brSfData> keep(Fit(Sample({0.0, 0.5, 1.0}, {0.0, 0.4, 1.0})));
  brSfCompo &c = static_cast<brSfCompo &>(*keep);
  // Without a tolerance every joint interval gets count sample intervals; own knots sample
  // patch by patch, a copy of them by evaluation, at the same places.
  int nu = 0, nv = 0;
  brArray<brVector> prm, pnt, nrm;
  c.Divide(1, 3, &nu, &nv, &prm, &pnt, &nrm, 0.0);
  ASSERT_EQ(nu, 7);
  ASSERT_EQ(nv, 7);
  ASSERT_EQ(pnt.Size(), 49);
  EXPECT_EQ(prm[6].X(), 1.0);
  EXPECT_EQ(prm[48].Y(), 1.0);
  EXPECT_NEAR(prm[7 * 2].Y(), 0.4 * 2 / 3.0, 1e-15);
  brArray<double> U = c.UKnots.Copy(), V = c.VKnots.Copy();
  brArray<brVector> prm2, pnt2;
  c.DivideGrid(1, 3, 3, U, V, &prm2, &pnt2, nullptr);
  ASSERT_EQ(pnt2.Size(), 49);
  for (int k = 0; k < 49; k++) {
    EXPECT_LT(Dist(pnt[k], pnt2[k]), 1e-12) << k;
    EXPECT_LT(Dist(pnt[k], Poly::P(prm[k].X(), prm[k].Y())), 1e-12) << k;
    EXPECT_NEAR(nrm[k].Length(), 1.0, 1e-12);
  }
  // A grid of 2 x 2 samples: two triangles along the shorter corner diagonal.
  brPolygon p = c.Polygon(2, 0, 1, 0.0);
  ASSERT_EQ(p.PntSize(), 9);
  EXPECT_EQ(p.IdxSize(), 8 * 4);
  EXPECT_TRUE(p.TstCcw());
  // Twenty by twenty patches without a tolerance: at most 36 blocks of joint intervals.
  Nodes n;
  for (int i = 0; i <= 20; i++) n.U.Insert(i / 20.0, -1), n.V.Insert(i / 20.0, -1);
  n.U[20] = n.V[20] = 1.0;
  for (int b = 0; b <= 20; b++)
    for (int a = 0; a <= 20; a++) {
      n.P.Insert(Poly::P(n.U[a], n.V[b]), -1);
      n.Pu.Insert(Poly::Pu(n.U[a], n.V[b]), -1);
      n.Pv.Insert(Poly::Pv(n.U[a], n.V[b]), -1);
    }
  brPtr<brSfData> big(Fit(n));
  big->Divide(2, 1, &nu, &nv, nullptr, nullptr, nullptr, 0.0);
  EXPECT_EQ(nu, 7);
  EXPECT_EQ(nv, 7);
}

namespace {

// de Boor's algorithm for a cubic B-spline of n control points on knots t0 .. tn+3 at t in
// [t3, tn].
brVector DeBoor(int n, double const *t, brVector const *d, double x) {
  int k = 3;
  while (k < n - 1 && x >= t[k + 1]) k++;
  brVector a[4];
  for (int j = 0; j < 4; j++) a[j] = d[k - 3 + j];
  for (int r = 1; r <= 3; r++)
    for (int j = 3; j >= r; j--) {
      int i = k - 3 + j;
      double w = (x - t[i]) / (t[i + 4 - r] - t[i]);
      a[j] = (1 - w) * a[j - 1] + w * a[j];
    }
  return a[3];
}

}  // namespace

TEST_F(SfCompoTest, BSplineNetMatchesTensorDeBoor) {
  struct Case {
    std::vector<double> u, v;
    char const *what;
  } const cases[] = {
      {{0, 0, 0, 0, 0.3, 0.45, 1.2, 2, 2, 2, 2}, {1, 1, 1, 1, 1.5, 3, 3, 3, 3}, "simple interior knots"},
      {{-1, -0.5, 0, 0.2, 0.7, 0.7, 1.5, 2, 2.4, 3.1}, {0, 0, 0, 0, 1, 1, 1, 1}, "open start, double knot"},
  };
  for (Case const &k : cases) {
    int p = static_cast<int>(k.u.size()) - 4, q = static_cast<int>(k.v.size()) - 4;
    std::vector<brVector> d(static_cast<std::size_t>(p * q));
    for (int j = 0; j < q; j++)
      for (int i = 0; i < p; i++)
        d[static_cast<std::size_t>(j * p + i)] = brVector(i + 0.1 * j * j, j - 0.2 * i, std::sin(1.3 * i) * std::cos(0.7 * j));
    brSfLib1 l1;
    brSurface s = l1.CompoIdx(p, q, k.u.data(), k.v.data(), d.data(), 0.0);
    ASSERT_EQ(s.SfType(), 3) << k.what;
    EXPECT_EQ(static_cast<brSfCompo const *>(s.SfData())->Check(), 0) << k.what;
    double u0 = k.u[3], u1 = k.u[static_cast<std::size_t>(p)], v0 = k.v[3], v1 = k.v[static_cast<std::size_t>(q)];
    std::mt19937 rng(3);
    std::uniform_real_distribution<double> r(0.0, 1.0);
    for (int n = 0; n < 300; n++) {
      double a = r(rng), b = r(rng);
      std::vector<brVector> col(static_cast<std::size_t>(q));
      for (int j = 0; j < q; j++) col[static_cast<std::size_t>(j)] = DeBoor(p, k.u.data(), d.data() + j * p, u0 + a * (u1 - u0));
      brVector want = DeBoor(q, k.v.data(), col.data(), v0 + b * (v1 - v0)), got;
      s.Eval(a, b, &got, nullptr, nullptr, nullptr);
      EXPECT_LT(Dist(got, want), 1e-12) << k.what << " " << a << " " << b;
    }
  }
}

TEST_F(SfCompoTest, TripleKnotRebuildsAFirstDerivativeContinuousSurface) {
  std::vector<double> u = {0, 0, 0, 0, 0.5, 0.5, 0.5, 1, 1, 1, 1}, v = {0, 0, 0, 0, 1, 1, 1, 1};
  int p = 7, q = 4;
  std::vector<brVector> d(static_cast<std::size_t>(p * q));
  for (int j = 0; j < q; j++)
    for (int i = 0; i < p; i++) d[static_cast<std::size_t>(j * p + i)] = brVector(i, j, i == 3 ? 1.0 : 0.1 * i * j);
  brSfLib1 l1;
  brSurface s = l1.CompoIdx(p, q, u.data(), v.data(), d.data(), 0.0);
  brSfCompo const *c = static_cast<brSfCompo const *>(s.SfData());
  ASSERT_EQ(c->NumU(), 3);
  EXPECT_EQ(c->Check(), 0);
  // The corners of the patches stay where the B-spline's Bezier net has them.
  brVector at;
  s.Eval(c->UKnots[1], 0.0, &at, nullptr, nullptr, nullptr);
  EXPECT_LT(Dist(at, d[3]), 1e-12);
}

TEST_F(SfCompoTest, ProjectionFindsFeetOnAndNearTheSurface) {
  brPtr<brSfData> keep(Fit(Sample({0.0, 0.3, 0.6, 1.0}, {0.0, 0.5, 1.0})));
  std::mt19937 rng(5);
  std::uniform_real_distribution<double> r(0.05, 0.95), off(-0.05, 0.05);
  for (int k = 0; k < 50; k++) {
    double u = r(rng), v = r(rng), h = off(rng);
    brVector P, N;
    keep->Eval(u, v, &P, nullptr, nullptr, &N);
    brVector foot;
    double fu = -1, fv = -1, d = -1;
    ASSERT_EQ(keep->Project(P + h * N, &foot, &fu, &fv, &d, 0, 0.0), 1) << u << " " << v;
    EXPECT_NEAR(d, std::fabs(h), 1e-9);
    EXPECT_NEAR(fu, u, 1e-7);
    EXPECT_NEAR(fv, v, 1e-7);
    // With a start near the answer, and with a limit the foot lies beyond.
    ASSERT_EQ(keep->Project(P + h * N, nullptr, &fu, &fv, nullptr, 0, 0.0, 1, u + 0.01, v - 0.01), 1);
    EXPECT_NEAR(fu, u, 1e-7);
    if (std::fabs(h) > 0.01) {
      EXPECT_EQ(keep->Project(P + h * N, nullptr, nullptr, nullptr, nullptr, 0, std::fabs(h) / 2), 0);
    }
  }
}

// A point whose walk from the given start finds no foot: the ring search starts each inner
// patch from its side facing the patch the walk reached, and finds the nearer foot just past
// the lower edge.
TEST_F(SfCompoTest, RingSearchStartsInnerPatchesTowardsTheWalksLastPatch) {
  auto P = [](double u, double v) { return brVector(3 * u, 3 * v, 0.6 * std::sin(9 * u) * std::cos(7 * v)); };
  Nodes n;
  for (int i = 0; i <= 7; i++) n.U.Insert(i / 7.0, -1), n.V.Insert(i / 7.0, -1);
  n.U[7] = n.V[7] = 1.0;
  for (int b = 0; b <= 7; b++)
    for (int a = 0; a <= 7; a++) {
      double u = n.U[a], v = n.V[b];
      n.P.Insert(P(u, v), -1);
      n.Pu.Insert(brVector(3, 0, 5.4 * std::cos(9 * u) * std::cos(7 * v)), -1);
      n.Pv.Insert(brVector(0, 3, -4.2 * std::sin(9 * u) * std::sin(7 * v)), -1);
    }
  n.Puv = brArray<brVector>();
  brPtr<brSfData> keep(Fit(n));
  double u = -1, v = -1, d = -1;
  ASSERT_EQ(keep->Project(brVector(2.55, 0, -0.46), nullptr, &u, &v, &d, 0, 0.0, 1, 0.95, 0.5), 1);
  EXPECT_NEAR(u, 0.670269526, 1e-6);
  EXPECT_NEAR(v, -0.0043143943, 1e-6);
  EXPECT_NEAR(d, 0.623006325, 1e-6);
}

TEST_F(SfCompoTest, RecordsBeyondTheRangeOfNumbersAreRefused) {
  for (char const *bad : {"nan 0 0\n", "inf 0 0\n", "0 -inf 0\n"}) {
    std::string rec = "\tsfcompo\n0\n0\n4\n" + std::string(bad) + "1 0 0\n0 1 0\n1 1 0\n4\n";
    for (int k = 0; k < 3; k++) rec += "1 0 0\n1 0 0\n1 0 0\n1 0 0\n" + std::string(k < 2 ? "4\n" : "");
    int used = -1;
    brSfCompo c(1, rec.data(), static_cast<int>(rec.size()), &used);
    EXPECT_EQ(used, 0) << bad;
    EXPECT_EQ(c.Patches.Size(), 0) << bad;
  }
}

TEST_F(SfCompoTest, RecordsWhoseJointParametersDoNotRunForwardAreRefused) {
  // Two interior u parameters, none in v: four by two joint nodes.
  struct Case {
    char const *knots;
    bool read;
  } const cases[] = {
      {"0.25 0.75", true},        {"0.5 0.5", true},  // equal parameters merge into one joint
      {"2.5 2.5000000001", false}, {"0.75 0.25", false}, {"-0.5 0.5", false},
      {"0.5 1.5", false},          {"nan 0.5", false},
  };
  for (Case const &c : cases) {
    std::string rec = "\tsfcompo\n2\n" + std::string(c.knots) + "\n0\n\n8\n";
    for (int j = 0; j < 2; j++)
      for (int i = 0; i < 4; i++) rec += std::to_string(i) + " " + std::to_string(j) + " 0\n";
    for (char const *d : {"1 0 0\n", "0 1 0\n", "0 0 0\n"}) {
      rec += "8\n";
      for (int k = 0; k < 8; k++) rec += d;
    }
    rec += "\t";
    int used = -1;
    brSfCompo s(1, rec.data(), static_cast<int>(rec.size()), &used);
    EXPECT_EQ(used > 0, c.read) << c.knots;
    if (c.read) {
      EXPECT_EQ(s.Check(), 0) << c.knots;
    } else {
      EXPECT_EQ(s.Patches.Size(), 0) << c.knots;
    }
  }
}
