// The level-1 surface library's composite slots and its reading of composite surface records.
#include "brError.h"
#include "brGeomElem.h"
#include "brSfCompo.h"
#include "brSfGreg3.h"
#include "brSfLib0.h"

namespace {

// A pooled composite built by init; the storage goes back when it throws.
template <class Init> brSurface Make(Init init) {
  brSfCompo *d = new brSfCompo;
  try {
    // The try block covers init alone, so a half-built composite is deleted and the caller still
    // sees the original exception. On success the returned brSurface receives the pointer.
    init(*d);
  } catch (...) {
    delete d;
    throw;
  }
  return brSurface(d);
}

// The knot data of a composite built on the stack, its surface in the result.
template <class Init>
brArray<brSurface> MakeKnot(Init init, brArray<double> *U, brArray<double> *V, brArray<brVector> *P,
                            brArray<brVector> *Pu, brArray<brVector> *Pv, brArray<brVector> *Puv) {
  // The composite lives just for this call. Its knot data and control points must be read out
  // before the return destroys it.
  brSfCompo c;
  init(c);
  c.KnotData(U, V, P, Pu, Pv, Puv);
  // The patches, each as a plain bicubic patch of its own.
  int m = c.NumU() - 1, n = c.NumV() - 1, C = 3 * m + 1;
  // There is one patch per knot interval, stored row by row, so patch (i, j) is at j * m + i.
  brArray<brSurface> out(m * n);
  for (int j = 0; j < n; j++)
    for (int i = 0; i < m; i++) {
      brVector p[16];
      // Neighbouring patches share their edge points, so each starts three columns or rows after
      // the last. With m = 2 a row has C = 7 points: patch 0 takes columns 0 to 3, patch 1 columns
      // 3 to 6.
      for (int r = 0; r < 4; r++)
        for (int k = 0; k < 4; k++) p[4 * r + k] = c.CtlGrid[(3 * j + r) * C + 3 * i + k];
      out[j * m + i] = brSurface(new brSfGreg3(p, 1));
    }
  return out;
}

}  // namespace

// Type 3 records become a new brSfCompo, returned as a raw pointer. Other types go to brSfLib0's
// reader with the same arguments, named explicitly so that the call doesn't come back here.
brSfData *brSfLib1::ReadDatum(int type, int mode, char const *buf, int len, int *used) {
  if (type == 3) return new brSfCompo(mode, buf, len, used);
  return brSfLib0::ReadDatum(type, mode, buf, len, used);
}

brSurface brSfLib1::CompoPrm(brArray<double> const &u, brArray<double> const &v, brArray<brVector> const &pts,
                             brArray<brVector> const &du, brArray<brVector> const &dv, brArray<brVector> const &duv,
                             double tol) {
  // Capturing by reference is sound because Make runs the lambda before it returns, while the
  // arguments still exist.
  return Make([&](brSfCompo &c) { c.InitPrm(u, v, pts, du, dv, duv, tol); });
}

brSurface brSfLib1::CompoPrmEx(brArray<double> const &u, brArray<double> const &v, brArray<brVector> const &pts,
                               brArray<brVector> const &du, brArray<brVector> const &dv,
                               brArray<brVector> const &duv, brArray<brVector> const &uMid,
                               brArray<brVector> const &vMid, double tol) {
  // Differs from CompoPrm in passing uMid and vMid on, placed between the twists and the
  // tolerance.
  return Make([&](brSfCompo &c) { c.InitPrmEx(u, v, pts, du, dv, duv, uMid, vMid, tol); });
}

// Takes two counts in place of parameter lists. The argument order is the one GridCompo uses for
// SetCompoCnt, where uMid and vMid are empty arrays.
brSurface brSfLib1::CompoCnt(int a, int b, brArray<brVector> const &pts, brArray<brVector> const &du,
                             brArray<brVector> const &dv, brArray<brVector> const &twists,
                             brArray<brVector> const &uMid, brArray<brVector> const &vMid, double tol) {
  return Make([&](brSfCompo &c) { c.InitCnt(a, b, pts, du, dv, twists, uMid, vMid, tol); });
}

brSurface brSfLib1::CompoIdx(int nu, int nv, double const *uKnots, double const *vKnots, brVector const *pts,
                             double tol) {
  // The raw arrays come without lengths; nu and nv are the sizes handed on with them, so they must
  // agree with what the pointers hold.
  return Make([&](brSfCompo &c) { c.InitIdx(nu, nv, uKnots, vKnots, pts, tol); });
}

brSurface brSfLib1::CompoVec(brCurve const &profile, brVector const &a, brVector const &b,
                             brArray<double> const &steps, double tol) {
  // InitVec is given the profile's data pointer, not the brCurve that holds it.
  return Make([&](brSfCompo &c) { c.InitVec(profile.CvData(), a, b, steps, tol); });
}

brArray<brSurface> brSfLib1::CompoPrmExKnot(brArray<double> const &u, brArray<double> const &v,
                                            brArray<brVector> const &pts, brArray<brVector> const &du,
                                            brArray<brVector> const &dv, brArray<brVector> const &duv,
                                            brArray<brVector> const &uMid, brArray<brVector> const &vMid, double tol,
                                            brArray<double> *U, brArray<double> *V, brArray<brVector> *P,
                                            brArray<brVector> *Pu, brArray<brVector> *Pv, brArray<brVector> *Puv) {
  // Same initialisation as CompoPrmEx, but the result is separate bicubic patches, with the knot
  // data going to the six output pointers. Their order must match KnotData's: U, V, P, Pu, Pv,
  // Puv.
  return MakeKnot([&](brSfCompo &c) { c.InitPrmEx(u, v, pts, du, dv, duv, uMid, vMid, tol); }, U, V, P, Pu, Pv,
                  Puv);
}

brArray<brSurface> brSfLib1::CompoPrmKnot(brArray<double> const &u, brArray<double> const &v,
                                          brArray<brVector> const &pts, brArray<brVector> const &du,
                                          brArray<brVector> const &dv, brArray<brVector> const &duv, double tol,
                                          brArray<double> *U, brArray<double> *V, brArray<brVector> *P,
                                          brArray<brVector> *Pu, brArray<brVector> *Pv, brArray<brVector> *Puv) {
  // InitPrm and KnotData share the names u/U and v/V here: lower case is input, upper case is
  // output.
  return MakeKnot([&](brSfCompo &c) { c.InitPrm(u, v, pts, du, dv, duv, tol); }, U, V, P, Pu, Pv, Puv);
}
