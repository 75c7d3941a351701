// The curve library: curves from records, straight lines and cubic Bezier curves from control
// points, from end points with a corner and a through point, and rounded corners, in space or
// in a surface's parameter plane. The composite forms belong to the level-1 library.
#include "brCvLib0.h"

#include <cmath>

#include "brError.h"
#include "brGeomElem.h"
#include "brGmRecIO.h"
#include "brWorld.h"

namespace {

// These names go with a number into the exceptions below; kSrc and kSrc1 are also what ReadAt
// hands to its tag check.
constexpr char kSrc[] = "brCvLib0";
constexpr char kSrc1[] = "brCvLib1";
constexpr char kBase[] = "brCvLib";
constexpr int kNullPnts = 296;
constexpr int kEnds = 301;
constexpr int kThrough = 318;

// Without a current tolerance set the fallbacks still match each other: 1e-12 is the square of
// 1e-6.
double DistTol() { return brCurEps ? brCurEps->DistTol() : 1e-6; }
double DistTol2() { return brCurEps ? brCurEps->DistTol2() : 1e-12; }

// The curve on a new datum: 3-D with the tolerance, or on the base when one is asked for.
brCurve On(brCvData *d, bool prm, brSfData *base, double tol) {
  // A curve in the parameter plane drops tol and takes base, which may be null; a 3-D curve drops
  // base.
  return prm ? brCurve(d, base) : brCurve(d, tol);
}

// Compares squared lengths, so the root is taken only for a vector long enough to have a
// direction.
brVector UnitOrZero(brVector const &v) {
  double l2 = v.Length2();
  return l2 <= DistTol2() ? brVector() : v / std::sqrt(l2);
}

}  // namespace

// ---- the interface's composite forms: not in a library without composite curves ------------

brCvLib::~brCvLib() {}

// Each composite form throws with its own number, so the exception tells which overload was
// reached. No output argument is touched before the throw.
brCurve brCvLib::CompoIdx(int, double const *, brVector const *, double, brSfData *) const {
  throw brErrNoModule(kBase, 116);
}
brCurve brCvLib::CompoIdx(int, double const *, brVector const *, double, double) const {
  throw brErrNoModule(kBase, 107);
}
brCurve brCvLib::CompoCnt(int, brArray<brVector> const &, brArray<brVector> const &, brArray<brVector> const &,
                          double, brSfData *) const {
  throw brErrNoModule(kBase, 95);
}
brCurve brCvLib::CompoCnt(int, brArray<brVector> const &, brArray<brVector> const &, brArray<brVector> const &,
                          double, double) const {
  throw brErrNoModule(kBase, 84);
}
brCurve brCvLib::CompoPntEx(brArray<double> const &, brArray<brVector> const &, brArray<brVector> const &,
                            brArray<brVector> const &, double, brSfData *) const {
  throw brErrNoModule(kBase, 70);
}
brCurve brCvLib::CompoPnt(brArray<double> const &, brArray<brVector> const &, brArray<brVector> const &, double,
                          brSfData *) const {
  throw brErrNoModule(kBase, 59);
}
brCurve brCvLib::CompoPntEx(brArray<double> const &, brArray<brVector> const &, brArray<brVector> const &,
                            brArray<brVector> const &, double, double) const {
  throw brErrNoModule(kBase, 49);
}
brCurve brCvLib::CompoPnt(brArray<double> const &, brArray<brVector> const &, brArray<brVector> const &, double,
                          double) const {
  throw brErrNoModule(kBase, 38);
}
brCurve brCvLib::CompoVec(brVector const &, brVector const &, brVector const &, brArray<double> const &, double,
                          brSfData *) const {
  throw brErrNoModule(kBase, 137);
}
brCurve brCvLib::CompoVec(brVector const &, brVector const &, brVector const &, brArray<double> const &, double,
                          double) const {
  throw brErrNoModule(kBase, 128);
}
brArray<brCurve> brCvLib::CompoPntExKnot(brArray<double> const &, brArray<brVector> const &, brArray<brVector> const &,
                                         brArray<brVector> const &, double, brSfData *, brArray<double> *,
                                         brArray<brVector> *, brArray<brVector> *) const {
  throw brErrNoModule(kBase, 198);
}
brArray<brCurve> brCvLib::CompoPntKnot(brArray<double> const &, brArray<brVector> const &,
                                       brArray<brVector> const &, double, brSfData *, brArray<double> *,
                                       brArray<brVector> *, brArray<brVector> *) const {
  throw brErrNoModule(kBase, 183);
}
brArray<brCurve> brCvLib::CompoPntExKnot(brArray<double> const &, brArray<brVector> const &, brArray<brVector> const &,
                                         brArray<brVector> const &, double, double, brArray<double> *,
                                         brArray<brVector> *, brArray<brVector> *) const {
  throw brErrNoModule(kBase, 169);
}
brArray<brCurve> brCvLib::CompoPntKnot(brArray<double> const &, brArray<brVector> const &,
                                       brArray<brVector> const &, double, double, brArray<double> *,
                                       brArray<brVector> *, brArray<brVector> *) const {
  throw brErrNoModule(kBase, 154);
}

// ---- level 0 ----------------------------------------------------------------------------------

brCvLib0::~brCvLib0() {}

brCurve brCvLib0::Read(int mode, char const *buf, int len, int *used) const { return ReadAt(0, mode, buf, len, used); }

// The new datum belongs to the caller. An unknown kind throws instead of giving an empty curve,
// while a record that cannot be read shows only in *used.
brCvData *brCvLib0::ReadDatum(int kind, int mode, char const *buf, int len, int *used) const {
  if (kind == 1) return new brCvLine(mode, buf, len, used);
  if (kind == 2) return new brCvBez3(mode, buf, len, used);
  throw brErrNoModule(kSrc, 60);
}

// Reads tag, two flags, tolerance and kind in that order, then leaves the rest to ReadDatum. A
// failed read returns the empty curve with *used at 0, so callers can tell it from a stored curve
// without datum, for which *used is positive.
brCurve brCvLib0::ReadAt(int level, int mode, char const *buf, int len, int *used) const {
  char const *src = level ? kSrc1 : kSrc;
  // One result object throughout, so that the flags of a curve without datum (which a copy
  // would not keep) reach the caller.
  brCurve c;
  if (used) *used = 0;
  if (!buf || len < 1) return c;
  brIO::Reader r{mode, buf, len};
  brSkipFrame(r);
  int flags[2] = {0, 0}, kind = 0;
  double tol = 0.0;
  // The short-circuit order is the field order of the record; the Left() tests between the fields
  // stop at a truncated buffer before the next field is read.
  if (!r.Tag("curve  ", src, 50) || r.Left() < 1 || !r.Get(brStrInt, 2, flags) || r.Left() < 1 ||
      !r.Get(brStrDouble, 1, &tol) || r.Left() < 1 || !r.Int(kind))
    return c;
  // Kind 0 means that no datum follows: only the flags are kept and the tolerance is dropped.
  if (kind == 0) {
    if (flags[0]) c.SetAuto();
    if (flags[1]) c.SetDir();
    if (used) *used = r.pos;
    return c;
  }
  if (r.Left() < 1) return c;
  brSkipFrame(r);
  int n = 0;
  // The datum reader counts from its own start, so n is added to r.pos: a header ending at 40 and
  // a datum of 60 characters give *used = 100.
  brCvData *d = ReadDatum(kind, mode, buf + r.pos, r.Left(), &n);
  // No curve owns d yet, so it has to be deleted here.
  if (n <= 0) {
    delete d;
    return c;
  }
  r.pos += n;
  // The space type stored in the datum picks the kind of curve; no surface is known while reading,
  // so the base stays null. The direction flag follows, since this assignment replaces c.
  c = On(d, d->SpType() != 0, nullptr, tol);
  if (flags[1]) c.SetDir();
  if (used) *used = r.pos;
  return c;
}

brCurve brCvLib0::Line(brVector const &s, brVector const &e, brSfData *base) const {
  return brCurve(new brCvLine(s, e, 1), base);
}

brCurve brCvLib0::Line(brVector const &s, brVector const &e, double tol) const {
  return brCurve(new brCvLine(s, e, 0), tol);
}

brCurve brCvLib0::Bez3(brVector const *pts, brSfData *base) const {
  // Refused before the datum is built from the control points.
  if (!pts) throw brErrInvVector(kSrc, kNullPnts);
  return brCurve(new brCvBez3(pts, 1), base);
}

brCurve brCvLib0::Bez3(brVector const *pts, double tol) const {
  if (!pts) throw brErrInvVector(kSrc, kNullPnts);
  return brCurve(new brCvBez3(pts, 0), tol);
}

namespace {

// The weight of the conic arc from P0 to P2 with tangent point P1 that passes through X sets
// how far the inner control points reach towards P1. In the parameter plane when prm is set.
brCurve Bez3Through(brVector const &P0, brVector const &P1, brVector const &P2, brVector const &X, double tol,
                    brSfData *base, bool prm) {
  double dt = DistTol(), h = DistTol2();
  // With coinciding ends there is no chord to measure X against.
  if ((P2 - P0).IsZero(dt)) throw brErrInvVector(kSrc, kEnds);
  // A cross product has the size of a length squared, so its own square is compared with h * h:
  // two perpendicular sides of 1e-6 give 1e-12, and squared 1e-24.
  brVector n = (P0 - P1) % (P2 - P1);
  n = n.Length2() <= h * h ? brVector() : n / n.Length();
  brVector q[4];
  // All on one line: X must lie there too but does not shape the curve. The inner points use k =
  // 2/3, which is what the formula below gives for weight 1.
  if (P1.IsOnLine(P0, P2, dt) || n.IsZero(dt)) {
    if (!X.IsOnLine(P0, P2, dt)) throw brErrInvVector(kSrc, kThrough);
    q[0] = P0;
    q[1] = (P0 + 2.0 * P1) / 3.0;
    q[2] = (2.0 * P1 + P2) / 3.0;
    q[3] = P2;
  } else {
    // Twice the signed areas of the triangles that X forms with P1P2, P0P2 and P0P1. For P1 =
    // (0,0), P0 = (1,0), P2 = (0,1) and X = (0.25,0.25) they are G = 0.25, S = 0.5, I = 0.25.
    double G = n * ((P2 - X) % (P1 - X)), S = n * ((P0 - X) % (P2 - X)), I = n * ((P1 - X) % (P0 - X));
    if (G > h) {
      if (!(S > h && I >= -h)) throw brErrInvVector(kSrc, kThrough);
    } else if (G < -h) {
      if (!(S < -h && I <= h)) throw brErrInvVector(kSrc, kThrough);
      G = -G;
      S = -S;
      I = -I;
    }
    // X on the line through P1 and P2 (or P0 and P1) leaves no finite weight.
    if (!(I * G > 0.0)) throw brErrInvVector(kSrc, kThrough);
    // Those areas give w = 0.25 / 0.25 = 1 and k = 2/3. The factor 4/3 makes the cubic's middle
    // point equal the conic's, here (0.25,0.25). At w = 3, k is 1 and both inner points fall on
    // P1; a larger weight carries them beyond it.
    double w = S * 0.5 / std::sqrt(I * G), k = w / (w + 1.0) * (4.0 / 3.0);
    q[0] = P0;
    q[1] = (1.0 - k) * P0 + k * P1;
    q[2] = k * P1 + (1.0 - k) * P2;
    q[3] = P2;
  }
  return On(new brCvBez3(q, prm ? 1 : 0), prm, base, tol);
}

// The point that a conic arc of weight factor * sin(angle / 2) passes through midway.
brVector CornerThrough(brVector const &P0, brVector const &P1, brVector const &P2, double factor) {
  double dt = DistTol();
  // Returning P1 leaves the decision to Bez3Through, which throws for equal ends and takes its
  // straight branch for points on one line.
  if ((P2 - P0).IsZero(dt) || P1.IsOnLine(P0, P2, dt)) return P1;
  brVector e = UnitOrZero(P0 - P1), f = UnitOrZero(P2 - P1);
  // The root is the sine of half the angle at P1, and (1 - t) / t below gives it back. A right
  // angle with factor 1 yields t = 0.586 and w = 0.707; with legs of length 1 the point lies 0.293
  // along each leg.
  double t = 1.0 / (std::sqrt((1.0 - e * f) * 0.5) + 1.0);
  double w = (1.0 - t) / t * factor;
  return ((P0 + P2) / 2.0 + w * P1) / (w + 1.0);
}

}  // namespace

brCurve brCvLib0::Bez3Vec(brVector const &P0, brVector const &P1, brVector const &P2, brVector const &X,
                          brSfData *base) const {
  // The curve stays in the parameter plane even when base is null, unlike the form below that
  // takes both tol and base.
  return Bez3Through(P0, P1, P2, X, 0.0, base, true);
}

brCurve brCvLib0::Bez3Vec(brVector const &P0, brVector const &P1, brVector const &P2, brVector const &X,
                          double tol) const {
  return Bez3Through(P0, P1, P2, X, tol, nullptr, false);
}

brCurve brCvLib0::Bez3Vec(brVector const &P0, brVector const &P1, brVector const &P2, brVector const &X, double tol,
                          brSfData *base) const {
  // Here base decides: a null one gives a 3-D curve with tol, any other a parameter curve for
  // which tol is not used.
  return Bez3Through(P0, P1, P2, X, tol, base, base != nullptr);
}

brCurve brCvLib0::Corner(brVector const &P0, brVector const &P1, brVector const &P2, double factor,
                         brSfData *base) const {
  return Bez3Through(P0, P1, P2, CornerThrough(P0, P1, P2, factor), 0.0, base, true);
}

brCurve brCvLib0::Corner(brVector const &P0, brVector const &P1, brVector const &P2, double factor,
                         double tol) const {
  return Bez3Through(P0, P1, P2, CornerThrough(P0, P1, P2, factor), tol, nullptr, false);
}
