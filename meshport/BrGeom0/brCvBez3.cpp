// The cubic Bezier curve datum: evaluation, record, projection, division, length, area,
// shape tests and the operations that derive new curves from it.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <utility>
#include <vector>

#include "../BrModel0/brCodecIO.h"
#include "brError.h"
#include "brGeomElem.h"
#include "brGeomEps.h"
#include "brWorld.h"

namespace {

constexpr char kSrc[] = "brCvBez3";
constexpr char kSrcBase[] = "brCvBez3Base";
constexpr int kLineMem = 112;
constexpr int kLineTag = 1010;
constexpr int kLineView = 140;
constexpr int kLinePart = 700;
// Factor in the handle length of a cubic that stands for a circular arc; IsArc uses it to predict
// where the inner control points must lie.
constexpr double kFourThirds = 4.0 / 3.0;


// Too short a vector gives the zero vector instead of a division by nearly nothing, so callers can
// use the result directly or test it for zero.
brVector UnitOrZero(brVector v) {
  double l2 = v.Length2();
  if (l2 <= brGeomEps::Dist2()) return brVector();
  return v / std::sqrt(l2);
}

// Pair product of the area integral: (a.y b.z, a.z b.x, a.x b.y).
brVector H(brVector const &a, brVector const &b) {
  // This is one half of a cross product: the subtracted terms are left out because AreaVec
  // integrates y dz, z dx and x dy.
  return brVector(a.Y() * b.Z(), a.Z() * b.X(), a.X() * b.Y());
}

}  // namespace

// ---- free routines ---------------------------------------------------------------------

void brBez3Eval(brVector const *P, double t, brVector *pnt, brVector *d1, brVector *d2) {
  // The ends are answered straight from the control points, so t of exactly 0 or 1 gives P[0] or
  // P[3] without rounding. Other values, including those outside 0 to 1, go through the polynomial
  // below, which extends the curve past its ends; the projection and crossing steps make use of
  // that. Null outputs are skipped.
  if (t == 0.0) {
    if (pnt) *pnt = P[0];
    if (d1) *d1 = 3.0 * (P[1] - P[0]);
    if (d2) *d2 = 6.0 * (P[0] - 2.0 * P[1] + P[2]);
    return;
  }
  if (t == 1.0) {
    if (pnt) *pnt = P[3];
    if (d1) *d1 = 3.0 * (P[3] - P[2]);
    if (d2) *d2 = 6.0 * (P[1] - 2.0 * P[2] + P[3]);
    return;
  }
  double s = 1.0 - t;
  if (pnt) {
    double b0 = s * s * s, b1 = 3.0 * t * s * s, b2 = 3.0 * t * t * s, b3 = t * t * t;
    *pnt = b3 * P[3] + b2 * P[2] + b1 * P[1] + b0 * P[0];
  }
  if (d1) *d1 = 3.0 * (s * s * (P[1] - P[0]) + 2.0 * t * s * (P[2] - P[1]) + t * t * (P[3] - P[2]));
  if (d2) *d2 = 6.0 * (s * (P[2] - 2.0 * P[1] + P[0]) + t * (P[3] - 2.0 * P[2] + P[1]));
}

// De Casteljau's scheme: repeated blends with weights s and t give both control polygons at once.
// For coordinates 0, 1, 2, 3 and t = 0.5, left becomes 0, 0.5, 1, 1.5 and right 1.5, 2, 2.5, 3.
// Everything is computed, and both end points are copied, before the first write, so left or right
// may be the same array as P.
void brBez3Split(brVector const *P, double t, brVector *left, brVector *right) {
  double s = 1.0 - t;
  brVector A = s * P[0] + t * P[1], B = s * P[1] + t * P[2], C = s * P[2] + t * P[3];
  brVector E = s * A + t * B, F = s * B + t * C, G = s * E + t * F;
  brVector p0 = P[0], p3 = P[3];
  if (left) {
    left[0] = p0;
    left[1] = A;
    left[2] = E;
    left[3] = G;
  }
  if (right) {
    right[0] = G;
    right[1] = F;
    right[2] = C;
    right[3] = p3;
  }
}

// Tries to undo a split: finds the single cubic whose two parts are A and B. On failure neither
// out nor u is touched, and out is written last, so it may be the same array as A or B, which
// JoinPnts relies on.
bool brBez3Join(double tol, brVector const *A, brVector const *B, brVector *out, double *u) {
  if (!A[3].IsSame(B[0], tol)) return false;
  brVector f = A[3] - A[2], e = B[1] - B[0];
  double t = tol < 0.0 ? brGeomEps::Dist() : tol;
  double lf = f.Length(), le = e.Length();
  // Both legs at the joint must have real length, since their directions are compared and w must
  // lie strictly between 0 and 1.
  if (!(lf > t && le > t)) return false;
  if (!(f / lf).IsSame(e / le, brGeomEps::Prm())) return false;
  // A split at w leaves legs at the joint in the ratio w to 1 - w, so their lengths give w back.
  // Legs of 1 and 3 give w = 0.25.
  double w = lf / (lf + le);
  // The split shortened the outer legs by w and 1 - w; dividing by these restores the inner
  // control points of the whole curve.
  brVector J[4] = {A[0], A[0] + (A[1] - A[0]) / w, B[3] - (B[3] - B[2]) / (1.0 - w), B[3]};
  brVector L[4], R[4];
  brBez3Split(J, w, L, R);
  // Matching tangents do not prove that both pieces come from one cubic, so the candidate is split
  // again at w and compared with the input point by point.
  for (int i = 0; i < 4; i++)
    if (!(L[i] - A[i]).IsZero(tol) || !(R[i] - B[i]).IsZero(tol)) return false;
  for (int i = 0; i < 4; i++) out[i] = J[i];
  if (u) *u = w;
  return true;
}

// ---- construction and record -----------------------------------------------------------

brCvBez3::brCvBez3(brVector const *pts, brSpType t) : brCvBez3Base(m_own, t) {
  for (int i = 0; i < 4; i++) m_own[i] = pts[i];
}

// SetPnts must follow the base copy: it ties the base to this object's own storage, so that
// in-place edits here do not reach the points of b.
brCvBez3::brCvBez3(brCvBez3 const &b) : brCvBez3Base(b) {
  for (int i = 0; i < 4; i++) m_own[i] = b.m_own[i];
  SetPnts(m_own);
}

// A constructor has no return value, so a failed read shows in used staying 0. The points go
// through the local p and reach m_own after all four have been read, so a broken record leaves no
// half-filled set.
brCvBez3::brCvBez3(int mode, char const *buf, int len, int *used) : brCvBez3Base(m_own, 0) {
  if (used) *used = 0;
  brIO::Reader r{mode, buf, len};
  if (mode)
    while (r.Left() > 0 && (buf[r.pos] == '\t' || buf[r.pos] == ' ' || buf[r.pos] == '\n')) ++r.pos;
  if (!r.Tag("bez3   ", kSrc, kLineTag) || r.Left() < 1) return;
  int t = 0;
  if (!r.Int(t) || r.Left() < 1) return;
  brVector p[4];
  if (!r.Get(brStrVector, 4, p)) return;
  for (int i = 0; i < 4; i++) m_own[i] = p[i];
  // Only the low two bits of the stored number are kept, so a record holding 6 gives 2. The first
  // argument is the curve type that IsSame and Join check before casting.
  SetKind(2, t & 3);
  if (used) *used = r.pos;
}

// A class that does not override this cannot serve the operations that return a new curve, because
// they obtain their result through Made.
brCvBez3Base *brCvBez3Base::NewData(brVector const *, brSpType) const { throw brErrNoSupport(kSrcBase, kLineView); }

// Refused storage is turned into a null result here; Made turns that null back into an exception
// for the derived operations.
brCvBez3Base *brCvBez3::NewData(brVector const *pts, brSpType t) const {
  try {
    return new brCvBez3(pts, t);
  } catch (brErrNoMemory const &) {
    return nullptr;
  }
}

char *brCvBez3Base::Print(int, int *) const { throw brErrNoSupport(kSrcBase, kLineView); }

// The caller owns the returned buffer and releases it with std::free, as the failure path does.
// Any failed write, not just a refused allocation, is reported as brErrNoMemory.
char *brCvBez3::Print(int mode, int *length) const {
  char *buf = static_cast<char *>(brCalloc(424, 1));
  if (!buf) throw brErrNoMemory(kSrc, kLineMem);
  // The writer is told of 408 of the 424 bytes, so 16 bytes stay beyond its limit.
  brIO::Writer w{mode, buf, 408};
  int t = SpType();
  if (!(w.Tab() && w.Chars("bez3   ", 7) && w.Int(t) && w.LF() && w.Put(brStrVector, 4, m_own))) {
    std::free(buf);
    throw brErrNoMemory(kSrc, kLineMem);
  }
  if (length) *length = w.pos;
  return buf;
}

// A new datum of a derived operation; storage refused fails the operation.
static brCvData *Made(brCvBez3Base const &b, brVector const *pts) {
  // The new curve takes over the kind of its source, while its points come from the caller.
  brCvBez3Base *d = b.NewData(pts, b.SpType());
  if (!d) throw brErrNoMemory(kSrc, kLineMem);
  return d;
}

// ---- evaluation and simple queries -----------------------------------------------------

void brCvBez3Base::Eval(double t, brVector *p, brVector *d1, brVector *d2) const { brBez3Eval(m_p, t, p, d1, d2); }

// The result is a vector toward the centre of curvature with length 1 / radius: the part of d2
// across the tangent, divided by the squared speed. With d1 = (2,0,0) and d2 = (3,4,0) it is
// (0,4,0) / 4 = (0,1,0). Where the speed nearly vanishes the result is zero.
void brCvBez3Base::Curvature(double t, brVector *out) const {
  brVector d1, d2;
  Eval(t, nullptr, &d1, &d2);
  double c = d1.Length2();
  brVector r;
  if (c > brGeomEps::Dist2()) {
    brVector u = d1 / std::sqrt(c);
    r = (d2 - (d2 * u) * u) / c;
  }
  if (out) *out = r;
}

// A Bezier curve stays inside the hull of its control points for t from 0 to 1, so this box holds
// it but can be larger. Heights 0, 4, 4, 0 give a box up to 4, though the curve peaks at 3.
brBox brCvBez3Base::BndBox(double tol) const {
  brBox b(m_p[0], m_p[0], SpType(), DefTol(tol));
  for (int i = 1; i < 4; i++) b.AddPnt(m_p[i]);
  return b;
}

brArray<brVector> brCvBez3Base::CtlPnts() const {
  brArray<brVector> r(4);
  for (int i = 0; i < 4; i++) r[i] = m_p[i];
  return r;
}

// A shift changes neither shape nor size, so the arc answer kept by IsArc stays valid and is not
// cleared. Like the other transforms, this edits the curve in place and returns it, not a new
// object.
brCvData *brCvBez3Base::Move(brVector const &v) {
  for (int i = 0; i < 4; i++) m_p[i] += v;
  return this;
}
brCvData *brCvBez3Base::Rotate(brVector const &p, brVector const &axis, double angle) {
  for (int i = 0; i < 4; i++) m_p[i].Rotate(p, axis, angle);
  return this;
}
brCvData *brCvBez3Base::Scale(brVector const &c, double s) {
  for (int i = 0; i < 4; i++) m_p[i].Scale(c, s);
  // IsArc also compares against fixed distances, so its kept answer may not hold at another size.
  ClrArcBits();
  return this;
}
brCvData *brCvBez3Base::Mirror(brVector const &p, brVector const &n) {
  for (int i = 0; i < 4; i++) m_p[i].Mirror(p, n);
  ClrArcBits();
  return this;
}
brCvData *brCvBez3Base::Trans(brMatrix const &m) {
  for (int i = 0; i < 4; i++) m_p[i].TransPnt(m);
  ClrArcBits();
  return this;
}
// The point formerly at t is now at 1 - t. An arc run backwards is still an arc, so the kept
// answer stays.
brCvData *brCvBez3Base::Reverse() {
  std::swap(m_p[0], m_p[3]);
  std::swap(m_p[1], m_p[2]);
  return this;
}

// ---- projection, division, length, area --------------------------------------------------

int brCvBez3Base::PrjInit(brVector const &p, double ft, double *t0) const {
  // A point on either end starts there. Otherwise the start is one step along the tangent at the
  // middle: for x coordinates 0, 1, 2, 3 and p at x = 2.4, M is 1.5 and D is 3, giving 0.5 + 0.9 *
  // 3 / 9 = 0.8. The start may fall outside 0 to 1.
  if (p.IsSame(m_p[0], ft)) {
    *t0 = 0.0;
  } else if (p.IsSame(m_p[3], ft)) {
    *t0 = 1.0;
  } else {
    brVector M, D;
    Eval(0.5, &M, &D, nullptr);
    double d2 = D.Length2();
    if (d2 == 0.0) return 0;
    *t0 = 0.5 + ((p - M) * D) / d2;
  }
  return 1;
}

// Each step drops p onto the tangent at the current point and moves t by that amount, until two
// successive points agree within ft. The outputs are written only on success; 0 means no foot was
// found or it was refused.
int brCvBez3Base::PrjNewton(brVector const &p, double t0, int clamp, double limit, double ft, brVector *foot,
                            double *t, double *dist) const {
  double tt = t0;
  // Starting with prev at p accepts the start at once when the curve already passes through p
  // there.
  brVector prev = p;
  for (int it = 0; it < 40; it++) {
    brVector c, d;
    Eval(tt, &c, &d, nullptr);
    if (c.IsSame(prev, ft)) {
      // With clamp set, a foot beyond an end is accepted only if it practically coincides with
      // that end, and is then moved onto it. The end is not offered as a nearest point otherwise.
      if (clamp && (tt < 0.0 || tt > 1.0)) {
        double te = tt < 0.0 ? 0.0 : 1.0;
        brVector e;
        Eval(te, &e, nullptr, nullptr);
        if (!e.IsSame(c, brGeomEps::Dist())) return 0;
        c = e;
        tt = te;
      }
      double d2 = (p - c).Length2();
      if (limit > 0.0 && d2 > limit * limit) return 0;
      if (foot) *foot = c;
      if (t) *t = tt;
      if (dist) *dist = std::sqrt(d2);
      return 1;
    }
    double s = d.Length2();
    // The step divides by the squared speed, so a nearly stationary point ends the search; the
    // negated test also catches NaN.
    if (!(s > 1e-16)) return 0;
    prev = c;
    tt += ((p - c) * d) / s;
    if (tt < -1000.0 || tt > 1000.0) return 0;
  }
  return 0;
}

int brCvBez3Base::Project(brVector const &p, brVector *foot, double *t, double *dist, int clamp, double maxDist,
                          int hint, double start) const {
  double ft = 0.01 * DefTol(0.0);
  // The box is a cheap early refusal. It needs clamp, because an unclamped foot may lie on the
  // extension of the curve, outside the box.
  if (clamp && maxDist > 0.0) {
    brBox b = BndBox(0.0);
    b.Offset(maxDist);
    if (!b.IsInPnt(p)) return 0;
  }
  double t0 = start;
  // With hint set, start is used as given, which lets a caller pick the foot it wants when several
  // exist.
  if (!hint && !PrjInit(p, ft, &t0)) return 0;
  return PrjNewton(p, t0, clamp, maxDist, ft, foot, t, dist);
}

void brCvBez3Base::Divide(int mode, int count, brArray<double> *params, brArray<brVector> *points,
                          double tol) const {
  // Negating INT_MIN would overflow an int, so the size of count is taken in the wider type. A
  // count of 0 becomes one span.
  long long n = count < 0 ? -static_cast<long long>(count) : count;
  if (n < 1) n = 1;
  if (n > (1 << 24)) n = 1 << 24;  // a count beyond any polyline must not ask for unbounded storage
  // Mode 3 is mode 0 with a tolerance ten times as wide.
  if (mode == 3) {
    mode = 0;
    if (tol > 0.0) tol *= 10.0;
  }
  double sec = brGeomEps::Sec();
  if (mode == 0) {
    // IsLine also demands even spacing of the control points, so the two end points lose neither
    // the shape nor the way t runs along it.
    if (IsLine(nullptr, nullptr, sec)) {
      if (params) {
        params->Resize(2);
        (*params)[0] = 0.0;
        (*params)[1] = 1.0;
      }
      if (points) {
        points->Resize(2);
        (*points)[0] = m_p[0];
        (*points)[1] = m_p[3];
      }
      return;
    }
  } else if (mode != 1 && tol > 0.0) {
    long long c = count;
    // A circular arc is given twice the count. The product is formed in the wide type and clamped,
    // as doubling may leave the int range; c keeps the sign of count.
    if (n > 1 && IsArc(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0.0)) c *= 2;
    c = std::clamp(c, static_cast<long long>(INT_MIN), static_cast<long long>(INT_MAX));
    PllnDiv(params, points, mode, static_cast<int>(c), std::fmax(tol, sec));
    return;
  }
  // Uniform, or adaptive per half: S spans in [0, 0.5], U spans in [0.5, 1].
  int N = static_cast<int>(n);
  // A tolerance at or below sec switches the refinement off and takes all N spans at once.
  // Otherwise the search starts with a single chord.
  int R = tol > sec ? 1 : N, S = 1, U = 1;
  brArray<brVector> pts;
  auto at = [this](double t) {
    brVector q;
    Eval(t, &q, nullptr, nullptr);
    return q;
  };
  for (;;) {
    pts.Resize(R + 1);
    for (int k = 0; k <= R; k++) pts[k] = at(static_cast<double>(k) / R);
    if (R >= N) break;
    if (R == 1) {
      // Three samples are needed for the single chord, because an S-shaped curve can cross its
      // chord right at the middle.
      if (at(0.5).IsOnLine(pts[0], pts[1], tol) && at(0.25).IsOnLine(pts[0], pts[1], tol) &&
          at(0.75).IsOnLine(pts[0], pts[1], tol))
        break;
    } else {
      // A half is tested again only while its count keeps pace with V. Once all its chords pass,
      // its count stops growing while the other half is refined further, so the halves may end
      // with different counts.
      int V = R / 2;
      if (S >= V)
        for (int k = 0; k < V; k++)
          if (!at((k + 0.5) / R).IsOnLine(pts[k], pts[k + 1], tol)) {
            ++S;
            break;
          }
      if (U >= V)
        for (int k = V; k < R; k++)
          if (!at((k + 0.5) / R).IsOnLine(pts[k], pts[k + 1], tol)) {
            ++U;
            break;
          }
      if (S <= V && U <= V) break;
    }
    R = R == 1 ? 2 : R + 2;
    if (R > N) {
      // Refinement that would exceed N falls back to N uniform spans; making S and U equal selects
      // the uniform output below.
      S = U = R / 2;
      R = N;
    }
  }
  // Equal counts mean that the points of the last round are already the answer and need no new
  // evaluation.
  if (S == U || R == 1) {
    if (params) params->Resize(R + 1);
    if (points) points->Resize(R + 1);
    for (int k = 0; k <= R; k++) {
      if (params) (*params)[k] = static_cast<double>(k) / R;
      if (points) (*points)[k] = pts[k];
    }
    return;
  }
  int m = S + U + 1;
  if (params) params->Resize(m);
  if (points) points->Resize(m);
  for (int i = 0; i < m; i++) {
    // With S = 1 and U = 3 the parameters are 0, 0.5, 0.667, 0.833 and 1. The middle is produced
    // once, by the second formula with i = S.
    double t = i < S ? 0.5 * i / S : 0.5 * (1.0 + static_cast<double>(i - S) / U);
    if (params) (*params)[i] = t;
    if (points) (*points)[i] = at(t);
  }
}

brPolyln brCvBez3Base::Polyln(int mode, int count, double tol) const {
  brArray<brVector> pts;
  Divide(mode, count, nullptr, &pts, tol);
  return brPolyln::Chain(pts);
}

// Composite Boole rule on equal panels. tol only sets the panel width, tol to the power 1/7, and
// the error is not measured: 1e-8 over a range of 1 gives w of about 13.9, so m = 13 and 14
// panels. The cap limits m, so up to maxPanels + 1 panels can occur.
double brIntegrate(double tol, double a, double b, int maxPanels, double (*f)(double, void const *),
                   void const *ctx) {
  double h0 = std::pow(tol, 1.0 / 7.0);
  double w = (b - a) / h0;
  int m = w >= maxPanels ? maxPanels : (w > 0.0 ? static_cast<int>(w) : 0);
  double h = (b - a) / (m + 1);
  double ends = f(a, ctx) + f(b, ctx), inner = 0.0, quarters = 0.0, mids = 0.0;
  for (int k = 0; k <= m; k++) {
    double x = a + k * h;
    if (k > 0) inner += f(x, ctx);
    quarters += f(x + 0.25 * h, ctx) + f(x + 0.75 * h, ctx);
    mids += f(x + 0.5 * h, ctx);
  }
  // The panel weights are 7, 32, 12, 32, 7 over 90, doubled here. An inner boundary belongs to two
  // panels, hence 28 against 14 for the outer ends.
  return h / 180.0 * (14.0 * ends + 28.0 * inner + 64.0 * quarters + 24.0 * mids);
}

// Integrates the speed over t. The result is signed: exchanging t1 and t2 flips it, so lengths of
// consecutive ranges add up.
double brCvBez3Base::Length(double t1, double t2) const {
  if (t1 > t2) return -Length(t2, t1);
  if (t1 == t2) return 0.0;
  auto g = [](double t, void const *c) {
    brVector d;
    static_cast<brCvBez3Base const *>(c)->Eval(t, nullptr, &d, nullptr);
    return d.Length();
  };
  return brIntegrate(1e-8, t1, t2, 100, g, this);
}

// Gives the integrals of y dz, z dx and x dy along the range. For one open curve this depends on
// the origin; summed over a closed loop it gives the loop's projected areas. Exchanged limits
// negate it.
brVector brCvBez3Base::AreaVec(double t1, double t2) const {
  double sign = 1.0;
  if (t1 > t2) {
    std::swap(t1, t2);
    sign = -1.0;
  }
  brVector Q[4];
  if (t1 <= 0.0 && t2 >= 1.0) {
    for (int i = 0; i < 4; i++) Q[i] = m_p[i];
  } else {
    brVector L[4];
    // The range is cut out in two splits, and the second parameter is relative to the left piece:
    // for 0.25 to 0.75 it is 0.25 / 0.75 = 1/3.
    brBez3Split(m_p, t2, L, nullptr);
    brBez3Split(L, t2 == 0.0 ? 0.0 : t1 / t2, nullptr, Q);
  }
  brVector D0 = Q[1] - Q[0], D1 = Q[2] - Q[1], D2 = Q[3] - Q[2];
  // This is exact, not numeric. Point i and leg j carry the weight 0.5 * C(3,i) * C(2,j) /
  // C(5,i+j); for Q[1] with D1 that is 0.5 * 3 * 2 / 10 = 0.3.
  brVector r = 0.5 * (H(Q[3], D2) + H(Q[0], D0)) + 0.3 * (H(Q[2], D2) + H(Q[2], D1) + H(Q[1], D1) + H(Q[1], D0)) +
               0.2 * (H(Q[3], D1) + H(Q[0], D1)) + 0.15 * (H(Q[1], D2) + H(Q[2], D0)) +
               0.05 * (H(Q[3], D0) + H(Q[0], D2));
  return sign * r;
}

// ---- shape tests -------------------------------------------------------------------------

brBool brCvBez3Base::IsOnPlane(brVector const &p, brVector const &n, double tol) const {
  // If all control points are within t of the plane, so is the curve. A curve that stays close
  // while a control point strays is refused.
  double t = tol > 0.0 ? tol : brGeomEps::Dist();
  for (int i = 0; i < 4; i++)
    if (!m_p[i].IsOnPlane(p, n, t)) return 0;
  return 1;
}

brBool brCvBez3Base::IsPlanar(brVector *p, brVector *n, double tol) const {
  double t = tol > 0.0 ? tol : brGeomEps::Dist();
  if (!m_p[0].IsPlanar(m_p[1], m_p[2], m_p[3], t)) return 0;
  if (n) {
    brVector q = m_p[0].QuadNorm(m_p[1], m_p[2], m_p[3], nullptr, brGeomEps::Dist());
    // Points on one line or in one spot fix no plane, so some normal that fits is chosen: +Z for a
    // point, else a direction across the line.
    if (q.IsZero(brGeomEps::Dist())) {
      if (IsPoint(nullptr, t)) {
        q = brVector(0, 0, 1);
      } else {
        brVector d = m_p[3] - m_p[0];
        // Coinciding ends give no chord, so the direction is taken from the start to the middle of
        // the curve.
        if (d.IsZero(brGeomEps::Dist())) {
          brVector mid;
          Eval(0.5, &mid, nullptr, nullptr);
          d = mid - m_p[0];
        }
        brVector c = d % brVector(0, 1, 0);
        // The cross product with Y vanishes for a line along Y, and Z steps in: d = (0,5,0) gives
        // the normal (1,0,0).
        q = c.Length2() <= brGeomEps::Dist2() ? UnitOrZero(d % brVector(0, 0, 1)) : UnitOrZero(c);
      }
    }
    *n = q;
  }
  if (p) *p = m_p[0];
  return 1;
}

brBool brCvBez3Base::IsPoint(brVector *p, double tol) const {
  double t = DefTol(tol);
  for (int i = 1; i < 4; i++)
    if (!(m_p[i] - m_p[0]).IsZero(t)) return 0;
  // This is the curve point at t = 0.5, which balances small differences among the control points.
  if (p) *p = (m_p[0] + 3.0 * (m_p[1] + m_p[2]) + m_p[3]) / 8.0;
  return 1;
}

brBool brCvBez3Base::IsLine(brVector *s, brVector *e, double tol) const {
  double t = DefTol(tol);
  // The inner points must sit at the thirds of the chord, so the test asks for steady speed as
  // well as straightness: 0, 1, 2, 3 passes, while 0, 0.5, 1, 3 does not.
  if (!(m_p[1] - (2.0 * m_p[0] + m_p[3]) / 3.0).IsZero(t) || !(m_p[2] - (m_p[0] + 2.0 * m_p[3]) / 3.0).IsZero(t))
    return 0;
  if (s) *s = m_p[0];
  if (e) *e = m_p[3];
  return 1;
}

// Compares control points in order, so the same shape run in reverse does not count as the same.
brBool brCvBez3Base::IsSame(brCvData const *o, double tol) const {
  if (!o || o->CvType() != 2) return 0;
  double t = DefTol(tol);
  if (t >= brGeomEps::Dist()) t += brGeomEps::Dist2();
  brVector const *q = static_cast<brCvBez3Base const *>(o)->m_p;
  for (int i = 0; i < 4; i++)
    if (!m_p[i].IsSame(q[i], t)) return 0;
  return 1;
}

// Rebuilds the circle from the ends and the middle of the curve, then checks that the inner
// control points are where the cubic for that arc would have them. A tol of 0 or less picks a
// tolerance from the curve's size, and only that answer is kept in the work bits: 0x10 means
// known, 0x20 means it is an arc. Asking for an output forces a new computation.
brBool brCvBez3Base::IsArc(brVector *centre, brVector *xAxis, brVector *yAxis, brVector *normal, double *radius,
                           double *angle, double tol) const {
  brCvBez3Base *self = const_cast<brCvBez3Base *>(this);
  bool outputs = centre || xAxis || yAxis || normal || radius || angle;
  bool cache = tol <= 0.0;
  if (cache && !outputs && TstWork(0x10u)) return TstWork(0x20u) ? 1 : 0;
  if (cache) {
    // Marking the answer as known and negative first lets every early return below leave a correct
    // kept answer; only the last step sets the positive bit.
    self->SetWork(0x10u);
    self->ClrWork(0x20u);
    brBox b = BndBox(0.0);
    tol = 0.005 * (b.MaxPnt() - b.MinPnt()).Length();
  }
  double dt = brGeomEps::Dist();
  brVector const &P0 = m_p[0], &P1 = m_p[1], &P2 = m_p[2], &P3 = m_p[3];
  if ((P3 - P0).IsZero(dt)) return 0;
  if (P1.IsOnLine(P0, P3, dt) || P2.IsOnLine(P0, P3, dt)) return 0;
  brVector M = (P0 + 3.0 * P1 + 3.0 * P2 + P3) / 8.0;
  if (M.IsOnLine(P0, P3, dt)) return 0;
  brVector N = P0.TriNorm(M, P3, nullptr, dt);
  if (N.IsZero(dt)) return 0;
  if (!P1.IsOnPlane(M, N, tol) || !P2.IsOnPlane(M, N, tol)) return 0;
  brVector Hm = (P0 + P3) / 2.0, g = UnitOrZero(P3 - P0);
  if (!M.IsOnPlane(Hm, g, tol)) return 0;
  // Removes the small allowed offset along the chord, so that the centre lies exactly on the
  // chord's perpendicular bisector.
  M = M - ((M - Hm) * g) * g;
  // c is the cosine of half the opening angle: the height over the chord is R(1 - c) and the
  // squared distance from M to P0 is 2R²(1 - c). Arcs of half a turn or more give c <= 0 and are
  // refused.
  double a = (M - P0).Length2(), s2 = (M - Hm).Length2(), c = 1.0 - 2.0 * s2 / a;
  if (c <= 0.0) return 0;
  double R = std::sqrt(s2) / (1.0 - c);
  // Z is the centre and E the point where the end tangents meet, at distance R / c from Z.
  brVector Z = M + (Hm - M) / (1.0 - c), E = Z + (M - Z) / c;
  // k is the share of the way from an end to E at which its handle lies. For a quarter circle c =
  // 0.7071 and k = 0.5523.
  double k = kFourThirds * c / (c + 1.0);
  if (!(P0 + k * (E - P0)).IsSame(P1, tol) || !(P3 + k * (E - P3)).IsSame(P2, tol)) return 0;
  double ang = 2.0 * std::acos(c);
  if (!(ang * R > dt)) return 0;
  // Turning the start by the angle about N must land on the end, which confirms that centre,
  // normal and angle belong together.
  brVector r = P0;
  r.Rotate(Z, N, ang);
  if (!r.IsSame(P3, dt)) return 0;
  brVector x = UnitOrZero(P0 - Z);
  if (centre) *centre = Z;
  if (xAxis) *xAxis = x;
  if (yAxis) *yAxis = N % x;
  if (normal) *normal = N;
  if (radius) *radius = R;
  if (angle) *angle = ang;
  if (cache) self->SetWork(0x20u);
  return 1;
}

// The crossing with a straight line is not provided by this datum yet.
int brCrossIsNew(brVector const &cp, brVector const &lp, brArray<brVector> const &cps,
                 brArray<brVector> const &lps, double tol) {
  // A hit is a repeat only if both its points match the same earlier pair, within a hundredth of
  // tol.
  double t = 0.01 * tol;
  int n = std::min(cps.Size(), lps.Size());
  for (int i = 0; i < n; i++)
    if (cp.IsSame(cps[i], t) && lp.IsSame(lps[i], t)) return 0;
  return 1;
}

namespace {

// Start values of the crossing with the line L0-L1: where the legs of the control polygon
// cross it. 1 when the whole curve lies along the line (no candidates then).
int CrossLineInit(brVector const *P, brSpType sp, brVector const &L0, brVector const &L1, double td,
                  std::vector<std::pair<double, double>> &cands) {
  if (P[0].IsOnLine(L0, L1, td) && P[1].IsOnLine(L0, L1, td) && P[2].IsOnLine(L0, L1, td) &&
      P[3].IsOnLine(L0, L1, td))
    return 1;
  brCvLine line(L0, L1, sp);
  for (int i = 0; i < 3; i++) {
    brCvLine leg(P[i], P[i + 1], sp);
    brVector A;
    double a = 0.0, b = 0.0;
    int st = leg.Cross(&line, &A, nullptr, &a, &b, 0);
    if (st == 0 || st == 1) continue;
    // A crossing just past the end of a leg is kept if it is within td of that end, so rounding
    // does not lose a crossing at a corner of the polygon.
    if (a < 0.0) {
      if (!(A - P[i]).IsZero(td)) continue;
      a = 0.0;
    } else if (a > 1.0) {
      if (!(A - P[i + 1]).IsZero(td)) continue;
      a = 1.0;
    }
    // Leg i covers the third of the curve from i/3 on, so halfway along the middle leg gives t =
    // (1 + 0.5) / 3 = 0.5.
    cands.emplace_back((i + a) * (1.0 / 3.0), b);
  }
  return 0;
}

// Newton steps from a candidate (t on the curve, u on the line): the curve's tangent line is
// crossed with the line at each step. False when the candidate does not settle.
bool CrossLineNewton(brCvBez3Base const &c, brVector const &L0, brVector const &L1, double td, double &t,
                     double &u, brVector &E, brVector &F) {
  brVector const *P = c.Pnts();
  double ft = 0.01 * td;
  brVector W = L1 - L0;
  int trouble = 0;
  for (int it = 0; it < 16; it++) {
    brVector T;
    brBez3Eval(P, t, &E, &T, nullptr);
    F = L0 + u * W;
    // The tangent line runs from E to E + T and the other from F to F + W, so the crossing
    // parameters da and db are directly the steps for t and u.
    brCvLine tan(E, E + T, c.SpType()), piece(F, F + W, c.SpType());
    brVector A, B;
    double da = 0.0, db = 0.0;
    int st = tan.Cross(&piece, &A, &B, &da, &db, 0);
    if (st == 0 || st == 1) {
      if (++trouble >= 9) return false;
      // Without a usable crossing both values are nudged toward the middle and tried again.
      // Trouble is counted together with the range resets below, and the ninth case gives up.
      t += t > 0.5 ? -0.05 : 0.05;
      u += u > 0.5 ? -0.05 : 0.05;
      continue;
    }
    if ((A - E).IsZero(ft) && (B - F).IsZero(ft)) {
      // A settled t slightly outside the curve is moved onto the end if that end is within td;
      // otherwise the crossing lies on the extension and is dropped.
      if (t < 0.0 || t > 1.0) {
        double end = t < 0.0 ? 0.0 : 1.0;
        brVector Q = P[t < 0.0 ? 0 : 3];
        if (!(Q - E).IsZero(td)) return false;
        E = Q;
        t = end;
      }
      return true;
    }
    t += da;
    u += db;
    if (t < -0.01 || t > 1.01) {
      if (++trouble >= 9) return false;
      // Small overshoots may stand so that a crossing at an end can settle; a larger one, such as
      // 1.3, is pulled back to 1.01.
      t = t < -0.01 ? -0.01 : 1.01;
    }
  }
  return false;
}

}  // namespace

int brCvBez3Base::CrossLine(brCvData *line, brArray<brVector> *here, brArray<brVector> *there,
                            brArray<double> *tHere, brArray<double> *tThere, double tol) const {
  // The lists are emptied before any test, so results other than 3 leave them empty. The return is
  // 0 for no crossing, 1 when the curve lies along the line and 3 when crossings are listed. The
  // four lists run in parallel, in the order of the polygon legs.
  if (here) here->Clear();
  if (there) there->Clear();
  if (tHere) tHere->Clear();
  if (tThere) tThere->Clear();
  double td = DefTol(0.0);
  if (tol <= 0.0) tol = td;
  if (!line || line->CvType() != 1) return 0;
  brVector L0 = line->StrPnt(), L1 = line->EndPnt();
  if (!BndBox(tol).IsCrossSeg(L0, L1, 0)) return 0;
  std::vector<std::pair<double, double>> cands;
  if (CrossLineInit(m_p, SpType(), L0, L1, td, cands)) return 1;
  brArray<brVector> cps, lps;
  brArray<double> cts, lts;
  for (auto [t, u] : cands) {
    brVector E, F;
    if (!CrossLineNewton(*this, L0, L1, td, t, u, E, F)) continue;
    // E and F are separate points, one on each curve, and may settle with a gap between them; the
    // pair counts only if that gap is within tol.
    if (!brCrossIsNew(E, F, cps, lps, td) || !E.IsSame(F, tol)) continue;
    cps.Insert(E, -1);
    lps.Insert(F, -1);
    cts.Insert(t, -1);
    lts.Insert(u, -1);
  }
  if (cps.Size() == 0) return 0;
  if (here) *here = cps;
  if (there) *there = lps;
  if (tHere) *tHere = cts;
  if (tThere) *tThere = lts;
  return 3;
}

// ---- derived curves ----------------------------------------------------------------------

void brCvBez3Base::ProjPlanePnts(brVector *q, brVector const &o, brVector const &n) const {
  // n must have unit length, since it enters the product twice. Projecting the control points
  // projects the whole curve exactly.
  for (int i = 0; i < 4; i++) q[i] = m_p[i] - ((m_p[i] - o) * n) * n;
}

brCvData *brCvBez3Base::ProjPlane(brVector const &o, brVector const &n) const {
  brVector q[4];
  ProjPlanePnts(q, o, n);
  return Made(*this, q);
}

// An end of 1 means the start; any other value means the far end. With keepVec the neighbouring
// point shifts along, which keeps the derivative at that end.
void brCvBez3Base::ChgPntPnts(brVector *q, int end, brVector const &p, int keepVec) const {
  for (int i = 0; i < 4; i++) q[i] = m_p[i];
  if (end == 1) {
    if (keepVec) q[1] = m_p[1] + (p - m_p[0]);
    q[0] = p;
  } else {
    if (keepVec) q[2] = m_p[2] + (p - m_p[3]);
    q[3] = p;
  }
}

// With inPlace the returned pointer is this object; otherwise it is a new curve and this one stays
// unchanged.
brCvData *brCvBez3Base::ChgPnt(int end, brVector const &p, int keepVec, int inPlace) {
  brVector q[4];
  ChgPntPnts(q, end, p, keepVec);
  if (inPlace) {
    for (int i = 0; i < 4; i++) m_p[i] = q[i];
    // A moved end changes the shape, so a kept arc answer no longer holds (a vertex move on an
    // edge edits its curve this way between two tessellations).
    ClrArcBits();
    return this;
  }
  return Made(*this, q);
}

// The derivative at an end is three times its leg, so v = (3,0,0) at the start puts the inner
// point one unit from it. At the far end v still points along growing t, hence the minus.
void brCvBez3Base::ChgVecPnts(brVector *q, int end, brVector const &v) const {
  for (int i = 0; i < 4; i++) q[i] = m_p[i];
  if (end == 1)
    q[1] = m_p[0] + v / 3.0;
  else
    q[2] = m_p[3] - v / 3.0;
}

brCvData *brCvBez3Base::ChgVec(int end, brVector const &v) {
  brVector q[4];
  ChgVecPnts(q, end, v);
  return Made(*this, q);
}

// Splits at t1 first and then splits the left piece at t0 / t1, so t0 should not exceed t1. When
// t1 is 0 the ratio is set to 0 to avoid the division.
void brCvBez3Base::SplitPnts(brVector *mid, double t0, double t1, int *ok, brVector *before, brVector *after) const {
  brVector L[4], A[4], B[4], Mid[4];
  brBez3Split(m_p, t1, L, A);
  brBez3Split(L, t1 == 0.0 ? 0.0 : t0 / t1, B, Mid);
  for (int i = 0; i < 4; i++) {
    if (mid) mid[i] = Mid[i];
    if (before) before[i] = B[i];
    if (after) after[i] = A[i];
  }
  if (ok) *ok = 1;
}

// Returns the middle piece as a new curve. An outer piece is made only where the range leaves
// something over: with t0 = 0 there is none before, and with t1 = 1 none after.
brCvData *brCvBez3Base::Split(double t0, double t1, int *count, brCvData **before, brCvData **after) const {
  brVector mid[4], b[4], a[4];
  SplitPnts(mid, t0, t1, count, b, a);
  brCvData *main = Made(*this, mid);
  try {
    if (before) *before = t0 > 0.0 ? Made(*this, b) : nullptr;
    if (after) *after = t1 < 1.0 ? Made(*this, a) : nullptr;
  } catch (...) {
    if (before && *before) delete *before;
    if (before) *before = nullptr;
    delete main;
    throw;
  }
  return main;
}

void brCvBez3Base::PartPnts(brVector *out, double t0, double t1, int *ok, double *s0, double *s1) const {
  // A piece of no length has no parametrisation to map back.
  if (t0 == t1) throw brErrInvParam(kSrcBase, kLinePart);
  brVector c0, d0, c1, d1;
  Eval(t0, &c0, &d0, nullptr);
  Eval(t1, &c1, &d1, nullptr);
  // Running a part over 0 to 1 scales its derivatives by d, and a third of that places each inner
  // point. A t1 below t0 gives the part in reverse, and limits outside 0 to 1 extend the curve.
  double d = t1 - t0;
  out[0] = c0;
  out[1] = c0 + d * d0 / 3.0;
  out[2] = c1 - d * d1 / 3.0;
  out[3] = c1;
  if (ok) *ok = 1;
  // s0 and s1 tell where the old ends 0 and 1 fall in the new parameter: for the part 0.25 to 0.75
  // they are -0.5 and 1.5.
  if (s0) *s0 = -t0 / d;
  if (s1) *s1 = (1.0 - t0) / d;
}

brCvData *brCvBez3Base::Part(double t0, double t1, int *count, double *s0, double *s1) const {
  brVector q[4];
  PartPnts(q, t0, t1, count, s0, s1);
  return Made(*this, q);
}

// Merges prev in front and then next behind; either may be null. If one of them does not fit,
// nothing is joined and out is not written.
int brCvBez3Base::JoinPnts(brVector *out, brVector const *prev, brVector const *next, int *ok, double *tStart,
                           double *tEnd) const {
  brVector J[4] = {m_p[0], m_p[1], m_p[2], m_p[3]};
  double tPrev = 0.0, tNext = 1.0, tol = DefTol(0.0);
  if (ok) *ok = 0;
  if (prev && !brBez3Join(tol, prev, J, J, &tPrev)) return 0;
  if (next && !brBez3Join(tol, J, next, J, &tNext)) return 0;
  for (int i = 0; i < 4; i++) out[i] = J[i];
  if (ok) *ok = 1;
  // Adding next squeezes the earlier parameters by tNext. With tPrev = 0.5 and tNext = 0.8 this
  // curve covers 0.4 to 0.8 of the result.
  if (tStart) *tStart = tPrev * tNext;
  if (tEnd) *tEnd = tNext;
  return 1;
}

// Null means a neighbour is of another type or does not merge, while refused storage throws. With
// both neighbours null the result is a plain copy.
brCvData *brCvBez3Base::Join(brCvData *prev, brCvData *next, int *ok, double *s0, double *s1) const {
  if (ok) *ok = 0;
  if ((prev && prev->CvType() != 2) || (next && next->CvType() != 2)) return nullptr;
  brVector q[4];
  // The success flag goes to a local first, so ok becomes 1 only once the new curve exists.
  int k = 0;
  if (!JoinPnts(q, prev ? static_cast<brCvBez3Base *>(prev)->m_p : nullptr,
                next ? static_cast<brCvBez3Base *>(next)->m_p : nullptr, &k, s0, s1))
    return nullptr;
  brCvData *r = Made(*this, q);
  if (ok) *ok = 1;
  return r;
}
