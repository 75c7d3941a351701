// The composite surface's bridge to composite curves.
#include "brSfCompoCv.h"

#include <cmath>

#include "brCvCompo.h"
#include "brError.h"
#include "brGeomEps.h"
#include "brSfCompo.h"
#include "brSfLib0.h"
#include "brWorld.h"

// These functions let the surface code use composite curves without handling the curve class
// itself. The first group creates curves, either from a ready control grid or through points with
// derivatives, and deletes the new object again if its setup throws. A second group passes
// straight through to the static numerical helpers of brCvCompo. The remaining ones are small
// helpers for parameters, vectors and the level-0 library.
brCvData *brSfCompoCurve(brArray<double> const &knots, brArray<brVector> const &pts) {
  brCvCompo *c = new brCvCompo;
  try {
    c->Adopt(knots.Copy(), pts.Copy());
  } catch (...) {
    delete c;
    throw;
  }
  return c;
}

brCurve brSfCompoCurvePnt(brArray<double> const &prms, brArray<brVector> const &pts, brArray<brVector> const &ders,
                          double tol) {
  brCvCompo *c = new brCvCompo;
  try {
    c->InitPnt(prms, pts, ders, 0.0, 0);
  } catch (...) {
    delete c;
    throw;
  }
  return brCurve(c, tol);
}

int brSfCompoCurveCheck(brArray<double> const &knots, brArray<brVector> const &pts) {
  brCvCompo c;
  // Works on copies in a local curve, so the row being tested is left alone.
  c.Adopt(knots.Copy(), pts.Copy());
  return c.Check();
}

brCvData *brSfCompoOneSeg(brCvData *c) {
  if (!c) return nullptr;
  brArray<double> k(2);
  brArray<brVector> P(2), D(2);
  k[0] = 0.0, k[1] = 1.0;
  P[0] = c->StrPnt(), P[1] = c->EndPnt(), D[0] = c->StrVec(), D[1] = c->EndVec();
  brCvCompo *r = new brCvCompo;
  try {
    r->InitPnt(k, P, D, 0.0, 0);
  } catch (...) {
    delete r;
    // The input curve is consumed even when the setup throws, so the caller must not delete it
    // again.
    delete c;
    throw;
  }
  delete c;
  return r;
}

int brSfCompoSnapDiv(int m, brArray<double> const &k, brArray<double> *out) { return brCvCompo::SnapDiv(m, k, out); }

double brSfCompoMidFactor(brVector const &P0, brVector const &P1, brVector const &T0, brVector const &T1,
                          brVector const &Q) {
  return brCvCompo::MidFactor(P0, P1, T0, T1, Q);
}

brArray<double> brSfCompoJointParams(brArray<double> const &m, double tol, brArray<int> *kept) {
  return brCvCompo::JointParams(m, tol, kept);
}

void brSfCompoNormKnots(int n, brArray<double> &knots) {
  // The knots are checked before they are rescaled in place; the array needs n + 4 entries.
  brCvCompo::CheckKnots(n, knots.Data(), 0.0);
  brCvCompo::NormKnots(n, knots.Data());
}

int brSfCompoBsplToBez(int n, brArray<double> const &knots, brArray<brVector> const &pts, double tol,
                       brArray<double> *joints, brArray<brVector> *bez) {
  return brCvCompo::BsplToBez(n, knots.Data(), pts.Data(), tol, joints, bez);
}
brArray<double> brSfFlipPrm(brArray<double> const &q) {
  int n = q.Size();
  brArray<double> out(n);
  // Parameters 0, 0.3, 1 become 0, 0.7, 1, matching a curve run backwards.
  for (int i = 0; i < n; i++) out[i] = 1.0 - q[n - 1 - i];
  return out;
}

brVector brSfUnitSq(brVector const &v) {
  double l2 = v.Length2();
  return brGeomEps::Cur().IsZero2(l2, -1.0) ? brVector() : v / std::sqrt(l2);
}

brSfLib0 &brSfLevel0() {
  // A single static library serves calls made without a world, and also those whose world has no
  // level-0 library of this type.
  static brSfLib0 own;
  brSfLib0 *l0 = brCurWorld ? dynamic_cast<brSfLib0 *>(brCurWorld->SfLibCell.Level0) : nullptr;
  return l0 ? *l0 : own;
}
