// The composite surface's bridge to composite curves.
#include "brSfCompoCv.h"

#include <cmath>

#include "brError.h"
#include "brGeomEps.h"
#include "brSfCompo.h"
#include "brSfLib0.h"
#include "brWorld.h"

namespace {
constexpr char kSrc[] = "brSfCompo";
}

brCvData *brSfCompoCurve(brArray<double> const &, brArray<brVector> const &) { throw brErrNoModule(kSrc, 3500); }

int brSfCompoCurveCheck(brArray<double> const &k, brArray<brVector> const &p) {
  int n = k.Size() - 1;
  if (n < 1 || p.Size() != 3 * n + 1) return -1;
  for (int i = 1; i < n; i++) {
    brVector l = 3.0 * (p[3 * i] - p[3 * i - 1]) / (k[i] - k[i - 1]);
    brVector r = 3.0 * (p[3 * i + 1] - p[3 * i]) / (k[i + 1] - k[i]);
    if (!(l - r).IsZero(brGeomEps::Dist() * (1.0 + l.Length()))) return -1;
  }
  return 0;
}

brCvData *brSfCompoOneSeg(brCvData *c) { return c; }

int brSfCompoSnapDiv(int m, brArray<double> const &k, brArray<double> *out) {
  int n = k.Size() - 1;
  *out = brArray<double>();
  if (m >= n || m < 1) return 0;
  *out = brArray<double>(m + 1);
  double d = 1.0 / (3.0 * m), z = brGeomEps::Zero();
  (*out)[0] = 0.0;
  for (int i = 1; i < m; i++) {
    double x = static_cast<double>(i) / m;
    int j = brSfCompo::FindSpan(x, k);
    double a = x - k[j], b = k[j + 1] - x;
    if (a > d)
      x = b > d ? x : k[j + 1];
    else if (b > d || a < b - z)
      x = k[j];
    else if (!(b >= a - z))
      x = k[j + 1];
    (*out)[i] = x;
  }
  (*out)[m] = 1.0;
  return 1;
}

double brSfCompoMidFactor(brVector const &, brVector const &, brVector const &, brVector const &, brVector const &) {
  throw brErrNoModule(kSrc, 3501);
}
brArray<double> brSfCompoJointParams(brArray<double> const &, double, brArray<int> *) { throw brErrNoModule(kSrc, 3502); }
void brSfCompoNormKnots(int, brArray<double> &) { throw brErrNoModule(kSrc, 3503); }
int brSfCompoBsplToBez(int, brArray<double> const &, brArray<brVector> const &, double, brArray<double> *,
                       brArray<brVector> *) {
  throw brErrNoModule(kSrc, 3504);
}

brArray<double> brSfFlipPrm(brArray<double> const &q) {
  int n = q.Size();
  brArray<double> out(n);
  for (int i = 0; i < n; i++) out[i] = 1.0 - q[n - 1 - i];
  return out;
}

brVector brSfUnitSq(brVector const &v) {
  double l2 = v.Length2();
  return brGeomEps::Cur().IsZero2(l2, -1.0) ? brVector() : v / std::sqrt(l2);
}

brSfLib0 &brSfLevel0() {
  static brSfLib0 own;
  brSfLib0 *l0 = brCurWorld ? dynamic_cast<brSfLib0 *>(brCurWorld->SfLibCell.Level0) : nullptr;
  return l0 ? *l0 : own;
}
