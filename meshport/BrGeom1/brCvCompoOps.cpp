// The composite curve's curve operations: evaluation, projection, division, measures, shape
// tests, crossings and the operations that derive new curves or change the curve in place.
#include <algorithm>
#include <climits>
#include <cmath>
#include <vector>

#include "brCvCompo.h"
#include "brError.h"
#include "brGeomEps.h"

namespace {

constexpr char kSrc[] = "brCvCompo";
constexpr int kLineSplit = 1712;
constexpr int kLinePart = 1804;
constexpr double kPi = 3.14159265358979323846;
// Sweep angle in radians above which IsArc stops using the end point as its third sample.
constexpr double kWide = 4.7223889803846895;
// Largest number of division points one call hands out.
constexpr long long kMaxDiv = 1 << 24;

// A zero result stands for a vector too short to have a direction, and Circle3 tests for it before
// using it.
brVector UnitOrZero(brVector const &v) {
  double l2 = v.Length2();
  return l2 <= brGeomEps::Dist2() ? brVector() : v / std::sqrt(l2);
}

}  // namespace

// A new composite of the space type over the pieces' parameters, mapped onto [0, 1].
brCvCompo *brCvCompo::NewPiece(brSpType sp, brArray<double> &K, brArray<brVector> const &P) {
  // K must start at 0 and end above 0, and it is changed in place: {0, 0.2, 0.5} becomes {0, 0.4,
  // 1}. The ends are then set exactly, as Check demands. The caller owns the returned curve.
  int m = K.Size() - 1;
  double last = K[m];
  for (int i = 0; i <= m; i++) K[i] /= last;
  K[0] = 0.0;
  K[m] = 1.0;
  brCvCompo *c = new brCvCompo;
  c->SetSpace(sp);
  try {
    c->Adopt(K, P);
  } catch (...) {
    delete c;
    throw;
  }
  return c;
}

// ---- check and single-point queries -------------------------------------------------------

int brCvCompo::Check() const {
  // A nonzero answer from the base class is passed on as it is. After that come the composite's
  // own rules: parameters rising from exactly 0 to exactly 1, 3n + 1 points for n segments, and
  // smooth joints.
  int b = brCvData::Check();
  if (b != 0) return b;
  int n = m_prms.Size() - 1;
  if (n < 1 || m_prms[0] != 0.0 || m_prms[n] != 1.0 || m_pnts.Size() != 3 * n + 1 || m_segs.Size() != n) return -1;
  for (int i = 0; i < n; i++)
    if (!(m_prms[i + 1] - m_prms[i] > 0.0)) return -1;
  for (int i = 0; i < n; i++) {
    brCvData *v = m_segs[i];
    // Each segment must read its four points straight from m_pnts, starting at 3i, so neighbours
    // share the joint point. This is why the in-place operations below need to change m_pnts
    // alone.
    if (!v || v->SpType() != SpType() || v->CvType() != 2 || Seg(i)->Pnts() != m_pnts.Data() + 3 * i) return -1;
  }
  double dt = brGeomEps::Dist();
  for (int j = 1; j < n; j++) {
    // For one derivative across a joint, the joint must divide its two neighbours in the ratio of
    // the intervals. Intervals of 0.2 and 0.6 give g = 0.25, a quarter of the way from the point
    // before to the point after.
    double g = (m_prms[j] - m_prms[j - 1]) / (m_prms[j + 1] - m_prms[j - 1]);
    if (!(m_pnts[3 * j] - ((1.0 - g) * m_pnts[3 * j - 1] + g * m_pnts[3 * j + 1])).IsZero(dt)) return -1;
  }
  return 0;
}

brVector brCvCompo::StrPnt() const { return m_pnts.Size() ? m_pnts[0] : brVector(); }
brVector brCvCompo::EndPnt() const { return m_pnts.Size() ? m_pnts[m_pnts.Size() - 1] : brVector(); }

// The derivative is taken in the whole curve's parameter, hence the division by the first
// interval. EndVec does the same with the last one.
brVector brCvCompo::StrVec() const {
  if (!Valid()) return brVector();
  return 3.0 * (m_pnts[1] - m_pnts[0]) / m_prms[1];
}

brVector brCvCompo::EndVec() const {
  if (!Valid()) return brVector();
  int n = SegNum();
  return 3.0 * (m_pnts[3 * n] - m_pnts[3 * n - 1]) / (1.0 - m_prms[n - 1]);
}

// An invalid curve sets the requested outputs to zero vectors. Outputs that are not wanted may be
// null.
void brCvCompo::Eval(double t, brVector *p, brVector *d1, brVector *d2) const {
  if (!Valid()) {
    if (p) *p = brVector();
    if (d1) *d1 = brVector();
    if (d2) *d2 = brVector();
    return;
  }
  int i = FindSeg(t, m_prms);
  double h = m_prms[i + 1] - m_prms[i];
  Seg(i)->Eval((t - m_prms[i]) / h, p, d1, d2);
  // The segment answers in its own [0, 1], so the chain rule divides by the interval once for the
  // first derivative and twice for the second. An interval of 0.25 multiplies them by 4 and 16.
  if (d1) *d1 /= h;
  if (d2) *d2 /= h * h;
}

void brCvCompo::Curvature(double t, brVector *out) const {
  if (!Valid()) {
    if (out) *out = brVector();
    return;
  }
  int i = FindSeg(t, m_prms);
  // Curvature does not depend on the parameter's speed, so no scaling by the interval is needed
  // here, unlike in Eval.
  Seg(i)->Curvature(Local(i, t), out);
}

brVector brCvCompo::CtlPnt(int i) const { return i >= 0 && i < m_pnts.Size() ? m_pnts[i] : brVector(); }

brKnot brCvCompo::Knot(int i) const {
  int n = SegNum();
  if (i < 0 || i > n || m_prms.Size() <= i) return brKnot();
  // The counts 4 at the ends and 3 inside match a cubic with 3n + 1 control points. Two segments
  // give 4 + 3 + 4 = 11 knots for 7 points.
  return brKnot(m_prms[i], i == 0 || i == n ? 4 : 3);
}

brArray<brKnot> brCvCompo::Knots() const {
  brArray<brKnot> r;
  for (int i = 0; i < m_prms.Size(); i++) r.Insert(Knot(i), -1);
  return r;
}

// ---- projection --------------------------------------------------------------------------

int brCvCompo::Project(brVector const &X, brVector *foot, double *t, double *dist, int clamp, double maxDist,
                       int hint, double start) const {
  // Searches segments outward from a starting one, then refines the best foot with Newton steps.
  // Returns 1 with the foot, its parameter and its distance, or 0 when no segment gave an
  // acceptable foot, in which case the outputs are not written.
  if (!Valid()) return 0;
  int n = SegNum();
  double stop = 0.01 * brGeomEps::Dist(), L = maxDist;
  int e = 0;
  double s0 = 0.5;
  if (hint) {
    e = FindSeg(start, m_prms);
    s0 = Local(e, start);
  } else {
    // Without a hint the search begins at the segment whose middle is nearest to X. This decides
    // just the order, as the other segments are still tried.
    double best = 0.0;
    for (int i = 0; i < n; i++) {
      brVector m;
      Seg(i)->Eval(0.5, &m, nullptr, nullptr);
      double d2 = (m - X).Length2();
      if (i == 0 || d2 < best) {
        best = d2;
        e = i;
      }
    }
  }
  int bi = -1;
  brVector bf;
  double bs = 0.0, bd = 0.0;
  // One segment's answer; true when the search may end.
  auto tryOne = [&](int i, int h, double st) {
    // The caller's clamp applies to the first and last segments. Inner segments are clamped,
    // because beyond their ends the curve continues in a neighbour.
    int b = (i == 0 || i == n - 1) ? clamp : 1;
    brVector f;
    double s = 0.0, d = 0.0;
    if (!Seg(i)->Project(X, &f, &s, &d, b, L, h, st)) return false;
    // A foot outside the segment's range counts only past the free ends of the curve: before the
    // first segment or after the last.
    bool ok = (s >= 0.0 && s <= 1.0) || (s < 0.0 && i == 0) || (s > 1.0 && i == n - 1);
    if (!ok) return false;
    bi = i;
    bf = f;
    bs = s;
    bd = d;
    if (d <= stop) return true;
    // The best distance so far becomes the limit for the segments tried next. The new foot
    // replaces the old one without a comparison here, so this limit is what has to keep farther
    // ones out.
    L = d;
    return false;
  };
  bool done = tryOne(e, hint, s0);
  // With a hint, a foot within the hinted segment ends the search, even if another segment might
  // come closer.
  if (!done && bi == e && hint && bs >= 0.0 && bs <= 1.0) done = true;
  // The search alternates to both sides. With e = 3 of five segments the order after e is 2, 4, 1,
  // 0.
  for (int k = 1; !done && (e - k >= 0 || e + k < n); k++) {
    if (e - k >= 0 && tryOne(e - k, 0, 0.5)) break;
    if (e + k < n && tryOne(e + k, 0, 0.5)) break;
  }
  if (bi < 0) return 0;
  // A segment stops once its steps fall below a hundredth of the distance tolerance; two Newton
  // steps more on the distance's derivative bring the foot to rounding, across a joint where
  // the foot lies beyond it. A foot on the curve stays on it; a farther foot does not replace
  // the one found.
  bool inside = bs >= 0.0 && bs <= 1.0;
  for (int it = 0; it < 2; it++) {
    brVector c, d1, d2;
    Seg(bi)->Eval(bs, &c, &d1, &d2);
    brVector r = c - X;
    // fp is the derivative of r * d1, which vanishes at the foot. If it is not positive, the step
    // would not lead towards a minimum, so the refinement stops.
    double fp = d1 * d1 + r * d2;
    if (!(fp > 0.0)) break;
    double ns = bs - (r * d1) / fp;
    int ni = bi;
    // A step out of the segment is turned into a curve parameter, limited to [0, 1], and placed in
    // the segment that holds it. A foot on an extension is not moved between segments.
    if (inside && (ns < 0.0 || ns > 1.0)) {
      double t1 = std::clamp(m_prms[bi] + ns * (m_prms[bi + 1] - m_prms[bi]), 0.0, 1.0);
      ni = FindSeg(t1, m_prms);
      ns = std::clamp(Local(ni, t1), 0.0, 1.0);
    }
    brVector nf;
    Seg(ni)->Eval(ns, &nf, nullptr, nullptr);
    double nd = (nf - X).Length();
    // Near the foot the distance changes with the square of the step, below its rounding.
    if (!(nd <= bd * (1.0 + 1e-12) + 1e-15)) break;
    bi = ni;
    bs = ns;
    bf = nf;
    bd = nd;
  }
  if (foot) *foot = bf;
  // The same mapping extends past the ends. In a first segment covering [0, 0.25], bs = -0.4 gives
  // t = -0.1.
  if (t) *t = (1.0 - bs) * m_prms[bi] + bs * m_prms[bi + 1];
  if (dist) *dist = bd;
  return 1;
}

// ---- division ----------------------------------------------------------------------------

int brCvCompo::SnapDiv(int m, brArray<double> const &k, brArray<double> *out) {
  // Divides [0, 1] into m parts and moves a division point to a joint when one is near enough.
  // Returns 0 and clears the output when there are not more segments than parts.
  int n = k.Size() - 1;
  if (out) out->Clear();
  if (m < 1 || m >= n) return 0;
  brArray<double> r(m + 1);
  // Near means within a third of a part. Neighbouring points are a whole part apart and each moves
  // by a third at most, so they stay in order and never coincide.
  double d = 1.0 / (3.0 * m), z = brGeomEps::Zero();
  r[0] = 0.0;
  for (int i = 1; i < m; i++) {
    double e = static_cast<double>(i) / m;
    int j = FindSeg(e, k);
    double a = e - k[j], b = k[j + 1] - e;
    // a and b are the distances to the joints below and above. The nearer joint within reach wins,
    // and on a tie the even point stays. For m = 2 with joints 0.4 and 0.9 around 0.5, a = 0.1 is
    // within 1/6 and b = 0.4 is not, so the point moves to 0.4.
    if (a > d)
      r[i] = b > d ? e : k[j + 1];
    else if (b > d || a < b - z)
      r[i] = k[j];
    else if (b >= a - z)
      r[i] = e;
    else
      r[i] = k[j + 1];
  }
  r[m] = 1.0;
  if (out) *out = r;
  return 1;
}

void brCvCompo::SegDivide(int, int p, brArray<double> const &base, brArray<double> *prms,
                          brArray<brVector> *pts) const {
  // p pieces in each of c base intervals give p * c + 1 points, since neighbouring intervals share
  // one.
  int c = base.Size() - 1;
  int total = p * c + 1;
  brArray<double> K(total);
  brArray<brVector> P(total);
  // The curve's own joints are recognised by the address of their storage, not by their values.
  // Each segment is then evaluated directly, without a search for the segment at each point.
  if (base.Data() == m_prms.Data() && base.Size() == m_prms.Size()) {
    for (int i = 0; i < c; i++)
      for (int j = 0; j < p; j++) {
        double s = static_cast<double>(j) / p;
        K[i * p + j] = m_prms[i] + (m_prms[i + 1] - m_prms[i]) * s;
        Seg(i)->Eval(s, &P[i * p + j], nullptr, nullptr);
      }
    K[total - 1] = 1.0;
    P[total - 1] = EndPnt();
  } else {
    for (int i = 0; i < total; i++) {
      double t;
      if (i == 0)
        t = 0.0;
      else if (i == total - 1)
        t = 1.0;
      else
        t = base[i / p] + (base[i / p + 1] - base[i / p]) * (static_cast<double>(i % p) / p);
      K[i] = t;
      Eval(t, &P[i], nullptr, nullptr);
    }
  }
  if (prms) *prms = K;
  if (pts) *pts = P;
}

// Divides the curve in stages. The mode picks the base intervals, then each interval is cut into
// the same number of pieces, which grows until the chords meet tol or the count is reached. Modes
// other than 0, 1 and 3 with a positive tol go to PllnDiv instead.
void brCvCompo::Divide(int mode, int count, brArray<double> *params, brArray<brVector> *points, double tol) const {
  if (!Valid()) {
    if (params) params->Clear();
    if (points) points->Clear();
    return;
  }
  int n = SegNum();
  if (n == 1) {
    Seg(0)->Divide(mode, count, params, points, tol);
    return;
  }
  // Mode 3 is mode 0 with a tolerance ten times as large.
  if (mode == 3) {
    mode = 0;
    if (tol > 0.0) tol *= 10.0;
  }
  // The sign of count is ignored. The wider type lets even the smallest int be negated.
  long long cnt = count < 0 ? -static_cast<long long>(count) : count;
  if (cnt < 1) cnt = 1;
  brArray<double> lp;
  brArray<brVector> lv;
  // The chord test needs both parameters and points, so local arrays take the place of an output
  // the caller left out.
  brArray<double> *K = params ? params : &lp;
  brArray<brVector> *P = points ? points : &lv;
  double sec = brGeomEps::Sec();
  brArray<double> base;
  if (mode == 0) {
    if (IsLine(nullptr, nullptr, sec)) {
      K->Resize(2);
      (*K)[0] = 0.0;
      (*K)[1] = 1.0;
      P->Resize(2);
      (*P)[0] = StrPnt();
      (*P)[1] = EndPnt();
      return;
    }
    // Mode 0 starts from two parts and mode 1 from four, moved to nearby joints. A curve without
    // more segments than that starts from its own joints.
    if (n <= 2 || !SnapDiv(2, m_prms, &base)) base = m_prms;
    mode = 1;
  } else if (mode == 1) {
    if (n <= 4 || !SnapDiv(4, m_prms, &base)) base = m_prms;
  } else if (tol > 0.0) {
    long long c = cnt;
    // A count above 1 is doubled on arcs, and the result is then limited to what an int can hold.
    if (c > 1 && IsArc(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0.0)) c *= 2;
    c = std::min(c, static_cast<long long>(INT_MAX));
    PllnDiv(K, P, mode, static_cast<int>(c), std::fmax(tol, sec));
    return;
  } else {
    base = m_prms;
  }
  // Pieces per base interval stay within what one division hands out.
  long long intervals = base.Size() - 1;
  // Keeps the total within kMaxDiv: with 4 base intervals there are at most 4194304 pieces in
  // each.
  cnt = std::min(cnt, std::max(1LL, kMaxDiv / intervals));
  int count1 = static_cast<int>(cnt);
  // Without a usable tolerance there is nothing to test, so the full count is used in the first
  // pass.
  int p = tol > sec ? 1 : count1;
  for (;;) {
    SegDivide(mode, p, base, K, P);
    // At the full count the division is accepted without a chord test.
    if (p >= count1) break;
    int fail = -1;
    for (int w = 0; w + 1 < K->Size(); w++) {
      brVector m;
      // One sample in the middle of each piece stands for the whole piece, and the first one that
      // leaves its chord is enough to ask for a finer division.
      Eval(((*K)[w] + (*K)[w + 1]) * 0.5, &m, nullptr, nullptr);
      if (!m.IsOnLine((*P)[w], (*P)[w + 1], tol)) {
        fail = w;
        break;
      }
    }
    if (fail < 0) break;
    // The pieces per interval go 1, 2, 4, 6 and so on up to the count. For a count of 5 they are
    // 1, 2, 4, 5.
    p = p <= 1 ? 2 : std::min(p + 2, count1);
  }
  int size = static_cast<int>(intervals * p + 1);
  K->Resize(size);
  P->Resize(size);
}

brPolyln brCvCompo::Polyln(int mode, int count, double tol) const {
  brArray<brVector> pts;
  Divide(mode, count, nullptr, &pts, tol);
  return brPolyln::Chain(pts);
}

// ---- measures ------------------------------------------------------------------------------

double brCvCompo::Length(double t0, double t1) const {
  // Adds up the segments between the two parameters, with the first and last taken in part. A
  // range given backwards yields the negative length.
  if (t0 == t1 || !Valid()) return 0.0;
  if (t0 > t1) return -Length(t1, t0);
  int i0 = FindSeg(t0, m_prms), i1 = FindSeg(t1, m_prms);
  double sum = 0.0;
  for (int i = i0; i <= i1; i++)
    sum += Seg(i)->Length(i == i0 ? Local(i, t0) : 0.0, i == i1 ? Local(i, t1) : 1.0);
  return sum;
}

// Summed like Length, and a range given backwards changes the sign of the vector.
brVector brCvCompo::AreaVec(double t0, double t1) const {
  if (t0 == t1 || !Valid()) return brVector();
  if (t0 > t1) return -AreaVec(t1, t0);
  int i0 = FindSeg(t0, m_prms), i1 = FindSeg(t1, m_prms);
  brVector sum;
  for (int i = i0; i <= i1; i++)
    sum += Seg(i)->AreaVec(i == i0 ? Local(i, t0) : 0.0, i == i1 ? Local(i, t1) : 1.0);
  return sum;
}

brBox brCvCompo::BndBox(double tol) const {
  // A Bezier curve stays within the hull of its control points, so the box encloses the curve but
  // may be larger than it. With no points it is the box about the zero point that StrPnt returns.
  brBox b(StrPnt(), StrPnt(), SpType(), DefTol(tol));
  for (int i = 1; i < m_pnts.Size(); i++) b.AddPnt(m_pnts[i]);
  return b;
}

// ---- shape tests -------------------------------------------------------------------------

brBool brCvCompo::IsClosed() const { return (EndPnt() - StrPnt()).IsZero(brGeomEps::Dist()) ? 1 : 0; }

brBool brCvCompo::IsOnPlane(brVector const &p, brVector const &n, double tol) const {
  // Each segment is tested against the same plane, and the first failure decides.
  if (!Valid()) return 0;
  double t = tol > 0.0 ? tol : brGeomEps::Dist();
  for (int i = 0; i < SegNum(); i++)
    if (!Seg(i)->IsOnPlane(p, n, t)) return 0;
  return 1;
}

namespace {

// The segment with the longest parameter interval, the later one on ties.
int Longest(brArray<double> const &k) {
  int L = 0;
  for (int i = 1; i + 1 < k.Size(); i++)
    if (k[i + 1] - k[i] >= k[L + 1] - k[L]) L = i;
  return L;
}

}  // namespace

brBool brCvCompo::IsPlanar(brVector *p, brVector *n, double tol) const {
  if (!Valid()) return 0;
  brVector lp, ln;
  // The plane found for one segment is needed to test the others, so local vectors are used when
  // the caller does not want it.
  if (!p) p = &lp;
  if (!n) n = &ln;
  double t = tol > 0.0 ? tol : brGeomEps::Dist();
  // The segment with the longest interval sets the plane, and the others have to lie on it. When
  // one of those fails, the caller's p and n may already have been written.
  int L = Longest(m_prms);
  if (!Seg(L)->IsPlanar(p, n, t)) return 0;
  for (int i = 0; i < SegNum(); i++)
    if (i != L && !Seg(i)->IsOnPlane(*p, *n, t)) return 0;
  return 1;
}

brBool brCvCompo::IsPoint(brVector *p, double tol) const {
  if (!Valid()) return 0;
  double t = DefTol(tol);
  brVector c;
  // The curve's middle is the reference point. Control points within tolerance of it keep the
  // whole curve there too, by the hull property.
  Eval(0.5, &c, nullptr, nullptr);
  for (int i = 0; i < SegNum(); i++)
    for (int j = 0; j < Seg(i)->CtlNum(); j++)
      if (!(Seg(i)->CtlPnt(j) - c).IsZero(t)) return 0;
  if (p) *p = c;
  return 1;
}

brBool brCvCompo::IsLine(brVector *s, brVector *e, double tol) const {
  // More than one segment is answered with 0 without looking at their shape.
  if (!Valid() || SegNum() > 1) return 0;
  return Seg(0)->IsLine(s, e, tol);
}

namespace {

// Circle through three points: centre and radius, false when they give none.
bool Circle3(brVector const &w, brVector const &q, brVector const &v, brVector *J, double *R, brVector *N) {
  double dt = brGeomEps::Dist();
  brVector n = w.TriNorm(q, v, nullptr, dt);
  if (n.IsZero(dt)) return false;
  brVector a = UnitOrZero(q - w), b = UnitOrZero(v - q);
  if (a.IsZero(dt) || b.IsZero(dt)) return false;
  // The centre is where the perpendicular bisectors of the two chords meet, and anything but a
  // single crossing is refused. For (1, 0), (0, 1), (-1, 0) they meet at the origin, with radius
  // 1. The outputs are written only on success.
  brVector m1 = (w + q) / 2.0, m2 = (q + v) / 2.0;
  brCvLine l1(m1, m1 + n % a, 0), l2(m2, m2 + n % b, 0);
  brVector c;
  if (l1.Cross(&l2, &c, nullptr, nullptr, nullptr, 1) != 3) return false;
  double r = (w - c).Length();
  if (!(r > dt)) return false;
  *J = c;
  *R = r;
  *N = n;
  return true;
}

}  // namespace

// Tests each segment as an arc of one common circle, then computes that circle anew from three
// points of the curve. With the default tolerance the answer is remembered in two work bits: 0x10
// says it was worked out, 0x20 that it was yes.
brBool brCvCompo::IsArc(brVector *centre, brVector *xAxis, brVector *yAxis, brVector *normal, double *radius,
                        double *angle, double tol) const {
  brCvCompo *self = const_cast<brCvCompo *>(this);
  bool outputs = centre || xAxis || yAxis || normal || radius || angle;
  bool cache = !(tol > 0.0);
  // The bits hold no geometry, so a call that wants the centre, radius or any other output has to
  // work it out again.
  if (cache && !outputs && TstWork(0x10u)) return TstWork(0x20u) ? 1 : 0;
  if (cache) {
    // Marked as answered with no before the tests start, so each early return below leaves a valid
    // remembered answer. Success sets the second bit.
    self->SetWork(0x10u);
    self->ClrWork(0x20u);
    brBox b = BndBox(0.0);
    // The default tolerance follows the size of the curve: a box diagonal of 200 gives 1.
    tol = 0.005 * (b.MaxPnt() - b.MinPnt()).Length();
  }
  if (!Valid()) return 0;
  int n = SegNum();
  if (n == 1) {
    brBool r = Seg(0)->IsArc(centre, xAxis, yAxis, normal, radius, angle, tol);
    if (r && cache) self->SetWork(0x20u);
    return r;
  }
  double dt = brGeomEps::Dist();
  // The longest segment gives the reference circle that the others are compared with.
  int L = Longest(m_prms);
  brVector C, A;
  double R = 0.0, W = 0.0;
  if (!Seg(L)->IsArc(&C, nullptr, nullptr, &A, &R, &W, tol) || !(R > dt)) return 0;
  // The allowed difference between unit normals is the tolerance as an angle at radius R, kept
  // between the parameter tolerance and 0.01.
  double u = std::clamp(tol / R, brGeomEps::Prm(), 0.01);
  for (int i = 0; i < n; i++) {
    if (i == L) continue;
    brVector c, a;
    double r = 0.0, an = 0.0;
    if (!Seg(i)->IsArc(&c, nullptr, nullptr, &a, &r, &an, tol)) return 0;
    if (!(c - C).IsZero(tol) || !(a - A).IsZero(u) || std::fabs(r - R) > tol) return 0;
    W += an;
  }
  if (!(R * W > dt)) return 0;
  // The samples for the circle are the start, the start of the middle segment and the end.
  brVector w = StrPnt(), q = Seg(n / 2)->StrPnt(), v = EndPnt(), e = EndPnt();
  int kind = 0;  // 0 plain, 1 closed, 2 wide
  // On a closed or nearly closed arc the end lies too near the start to define a circle, so the
  // start of the last segment takes its place. With two segments that point would be q again,
  // hence the need for three.
  if ((v - w).IsZero(dt) || W > kWide) {
    if (n < 3) return 0;
    v = Seg(n - 1)->StrPnt();
    kind = (e - w).IsZero(brGeomEps::Sec()) ? 1 : 2;
  }
  brVector J, N;
  double Rr = 0.0;
  if (!Circle3(w, q, v, &J, &Rr, &N)) return 0;
  if (kind != 0) {
    // Near the circle the squared distance differs by about 2 * Rr times the distance error, so
    // this bound allows an error of dt without taking a root.
    bool on = e.IsOnPlane(J, N, dt) && std::fabs((e - J).Length2() - Rr * Rr) <= 2.0 * dt * Rr;
    if (!on) {
      // A wide arc gets a second attempt through its real end point. A closed one cannot, because
      // that point coincides with the start.
      if (kind == 1 || !Circle3(w, q, e, &J, &Rr, &N)) return 0;
    }
  }
  brVector l = (w - J) / Rr, f = (e - J) / Rr;
  if (centre) *centre = J;
  if (xAxis) *xAxis = l;
  if (yAxis) *yAxis = N % l;
  if (normal) *normal = N;
  if (radius) *radius = Rr;
  // When the end direction equals the start direction the angle between them would read as none,
  // so it is set to a full turn. Otherwise it is measured about the normal from the x axis.
  if (angle) *angle = (W >= 2.0 * kPi || f.IsSame(l, brGeomEps::Prm())) ? 2.0 * kPi : l.Angle(f, N, dt);
  if (cache) self->SetWork(0x20u);
  return 1;
}

brBool brCvCompo::IsSame(brCvData const *o, double tol) const {
  // Only a composite can be read as one.
  if (!o || o->CvType() != 3 || !Valid()) return 0;
  brCvCompo const *c = static_cast<brCvCompo const *>(o);
  if (!c->Valid() || c->m_prms.Size() != m_prms.Size()) return 0;
  double t = DefTol(tol);
  // The distance tolerance is turned into one for interval lengths. At the standard distance
  // tolerance it is ten times the parameter tolerance, and it never goes above 0.01.
  double v = std::clamp(t / brGeomEps::Dist() * brGeomEps::Prm() * 10.0, brGeomEps::Prm(), 0.01);
  for (int i = 0; i < SegNum(); i++) {
    double a = m_prms[i + 1] - m_prms[i], b = c->m_prms[i + 1] - c->m_prms[i];
    // Interval lengths are compared, not joint positions, along with the segments' shapes in
    // order.
    if (std::fabs(a - b) > v || !Seg(i)->IsSame(c->Seg(i), t)) return 0;
  }
  return 1;
}

int brCvCompo::CrossLine(brCvData *line, brArray<brVector> *here, brArray<brVector> *there, brArray<double> *tHere,
                         brArray<double> *tThere, double tol) const {
  if (here) here->Clear();
  if (there) there->Clear();
  if (tHere) tHere->Clear();
  if (tThere) tThere->Clear();
  if (!Valid()) return 0;
  double t = DefTol(tol);
  brArray<brVector> cps, lps;
  brArray<double> cts, lts;
  for (int i = 0; i < SegNum(); i++) {
    brArray<brVector> a, b;
    brArray<double> s, u;
    int r = Seg(i)->CrossLine(line, &a, &b, &s, &u, t);
    // A result of 1 from one segment decides for the whole curve. The outputs stay empty, because
    // crossings already found are held in local arrays.
    if (r == 1) return 1;
    if (r == 0) continue;
    for (int j = 0; j < a.Size() && j < b.Size() && j < s.Size() && j < u.Size(); j++) {
      // A crossing at a joint is reported by both segments that meet there, so it is entered once.
      if (!brCrossIsNew(a[j], b[j], cps, lps, t)) continue;
      cps.Insert(a[j], -1);
      lps.Insert(b[j], -1);
      // Turns the segment's parameter into the curve's: 0.5 in a segment covering 0.2 to 0.6
      // becomes 0.4.
      cts.Insert((1.0 - s[j]) * m_prms[i] + s[j] * m_prms[i + 1], -1);
      lts.Insert(u[j], -1);
    }
  }
  if (cps.Size() == 0) return 0;
  if (here) *here = cps;
  if (there) *there = lps;
  if (tHere) *tHere = cts;
  if (tThere) *tThere = lts;
  return 3;
}

// ---- derived curves ------------------------------------------------------------------------

brCvData *brCvCompo::Copy() const { return new brCvCompo(*this); }

brCvData *brCvCompo::ProjPlane(brVector const &o, brVector const &n) const {
  brCvCompo *c = new brCvCompo(*this);
  for (int i = 0; i < c->m_pnts.Size(); i++) {
    brVector &p = c->m_pnts[i];
    // n must have unit length, since it enters twice. With length 2 the point would be moved by
    // four times its distance from the plane.
    p = p - ((p - o) * n) * n;
  }
  return c;
}

// end = 1 moves the start, and any other value the end. With moveNext the neighbouring control
// point moves along, which keeps the end tangent. The result is this curve when inPlace is set,
// otherwise a new one that the caller owns.
brCvData *brCvCompo::ChgPnt(int end, brVector const &V, int moveNext, int inPlace) {
  brCvCompo *c = inPlace ? this : new brCvCompo(*this);
  int last = c->m_pnts.Size() - 1;
  if (last < 1) return c;
  if (end == 1) {
    // The shift has to be taken before the end point is overwritten.
    brVector d = V - c->m_pnts[0];
    c->m_pnts[0] = V;
    if (moveNext) c->m_pnts[1] += d;
  } else {
    brVector d = V - c->m_pnts[last];
    if (moveNext) c->m_pnts[last - 1] += d;
    c->m_pnts[last] = V;
  }
  // A moved end changes the shape: a kept arc answer would outlive it (vertex moves edit edge
  // curves in place).
  if (inPlace) c->ClrArcBits();
  return c;
}

brCvData *brCvCompo::ChgVec(int end, brVector const &V) {
  brCvCompo *c = new brCvCompo(*this);
  if (!c->Valid()) return c;
  int n = c->SegNum();
  // The inverse of StrVec and EndVec: the inner point lies a third of the interval along V. With
  // an interval of 0.25, V of length 12 puts it at distance 1, and StrVec gives 3 * 1 / 0.25 = 12
  // back.
  if (end == 1)
    c->m_pnts[1] = c->m_pnts[0] + V * ((c->m_prms[1] - c->m_prms[0]) / 3.0);
  else
    c->m_pnts[3 * n - 1] = c->m_pnts[3 * n] - V * ((c->m_prms[n] - c->m_prms[n - 1]) / 3.0);
  return c;
}

// Returns the piece from t0 to t1 and, where asked for and not empty, the pieces before and after
// it. Each is a new curve with its own [0, 1], owned by the caller.
brCvData *brCvCompo::Split(double t0, double t1, int *count, brCvData **before, brCvData **after) const {
  if (before) *before = nullptr;
  if (after) *after = nullptr;
  // A piece that ends before it starts has no meaning.
  if (!Valid() || !(t0 <= t1)) throw brErrInvParam(kSrc, kLineSplit);
  int n = SegNum();
  double pt = brGeomEps::Prm();
  // Moves a cut that is within the parameter tolerance of a joint onto it, so no sliver is left. A
  // cut on an inner joint belongs to the start of the later segment, with s = 0. Just the curve's
  // end is expressed as s = 1.
  auto place = [&](double &t, int &i, double &s) {
    i = FindSeg(t, m_prms);
    s = Local(i, t);
    if (t - m_prms[i] < pt) {
      t = m_prms[i];
      s = 0.0;
    } else if (m_prms[i + 1] - t < pt) {
      t = m_prms[i + 1];
      if (i + 1 < n) {
        i++;
        s = 0.0;
      } else {
        s = 1.0;
      }
    }
  };
  int i0, i1;
  double s0, s1;
  place(t0, i0, s0);
  place(t1, i1, s1);
  // The two cuts are moved independently. If the end falls before the start it is set equal to it,
  // which gives a piece of no length.
  if (i1 < i0 || (i1 == i0 && s1 < s0)) {
    t1 = t0;
    i1 = i0;
    s1 = s0;
  }
  brVector const *P = m_pnts.Data();
  brCvCompo *pre = nullptr, *mid = nullptr, *post = nullptr;
  try {
    if (before && t0 > 0.0) {
      brArray<double> K;
      brArray<brVector> Q;
      // Joints are collected in the old parameter, and NewPiece stretches them. For joints {0,
      // 0.5, 1} and t0 = 0.75, K is {0, 0.5, 0.75} and becomes {0, 0.667, 1}.
      for (int j = 0; j <= i0; j++) K.Insert(m_prms[j], -1);
      for (int j = 0; j < i0; j++) Q.Insert(P + 3 * j, 3, -1);
      Q.Insert(P[3 * i0], -1);
      if (s0 > 0.0) {
        brVector b[4];
        Seg(i0)->SplitPnts(b, 0.0, s0, nullptr, nullptr, nullptr);
        K.Insert(t0, -1);
        // b[0] is the joint point that was just added, so the last three points are enough.
        Q.Insert(b + 1, 3, -1);
      }
      pre = NewPiece(SpType(), K, Q);
    }
    {
      brArray<double> K;
      brArray<brVector> Q;
      // Both cuts in one segment give a single cubic, which covers the whole new range.
      if (i0 == i1) {
        brVector b[4];
        Seg(i0)->SplitPnts(b, s0, s1, nullptr, nullptr, nullptr);
        K.Insert(0.0, -1);
        K.Insert(1.0, -1);
        Q.Insert(b, 4, -1);
      } else {
        brVector b[4];
        Seg(i0)->SplitPnts(b, s0, 1.0, nullptr, nullptr, nullptr);
        K.Insert(0.0, -1);
        Q.Insert(b, 3, -1);
        for (int j = i0 + 1; j < i1; j++) {
          // Later joints are shifted so that the piece starts at 0, as NewPiece needs.
          K.Insert(m_prms[j] - t0, -1);
          Q.Insert(P + 3 * j, 3, -1);
        }
        K.Insert(m_prms[i1] - t0, -1);
        Q.Insert(P[3 * i1], -1);
        // With s1 = 0 the piece ends on the joint that was just added, and a further segment would
        // have no length.
        if (s1 > 0.0) {
          Seg(i1)->SplitPnts(b, 0.0, s1, nullptr, nullptr, nullptr);
          K.Insert(t1 - t0, -1);
          Q.Insert(b + 1, 3, -1);
        }
      }
      mid = NewPiece(SpType(), K, Q);
    }
    if (after && t1 < 1.0) {
      brArray<double> K;
      brArray<brVector> Q;
      brVector b[4];
      Seg(i1)->SplitPnts(b, s1, 1.0, nullptr, nullptr, nullptr);
      K.Insert(0.0, -1);
      // The fourth point is left out because it is the next joint, which the loop or the closing
      // point adds.
      Q.Insert(b, 3, -1);
      for (int j = i1 + 1; j < n; j++) {
        K.Insert(m_prms[j] - t1, -1);
        Q.Insert(P + 3 * j, 3, -1);
      }
      K.Insert(1.0 - t1, -1);
      Q.Insert(P[3 * n], -1);
      post = NewPiece(SpType(), K, Q);
    }
  } catch (...) {
    delete pre;
    delete mid;
    delete post;
    throw;
  }
  if (count) *count = 1;
  // The outputs are set after all pieces exist, so a failure leaves them null.
  if (before) *before = pre;
  if (after) *after = post;
  return mid;
}

// Moves the two ends of the curve to t0 and t1, which may lie outside [0, 1] to lengthen it. The
// number of segments does not change. s0 and s1 receive where the old ends fall in the new
// parameter.
brCvData *brCvCompo::Part(double t0, double t1, int *count, double *s0, double *s1) const {
  if (!Valid() || !std::isfinite(t0) || !std::isfinite(t1) || t0 == t1) throw brErrInvParam(kSrc, kLinePart);
  int n = SegNum();
  // Only the end segments are re-cut: the new ends must stay within them (or beyond them).
  if (n > 1 && (!(t0 < t1) || !(t0 < m_prms[1]) || !(t1 > m_prms[n - 1]))) throw brErrInvParam(kSrc, kLinePart);
  brCvCompo *c = new brCvCompo(*this);
  try {
    brVector q[4];
    if (n == 1) {
      Seg(0)->PartPnts(q, t0, t1, count, s0, s1);
      for (int i = 0; i < 4; i++) c->m_pnts[i] = q[i];
      return c;
    }
    // The cuts read this curve's segments and write to the copy, so the second one is not affected
    // by the first.
    Seg(0)->PartPnts(q, Local(0, t0), 1.0, nullptr, nullptr, nullptr);
    for (int i = 0; i < 4; i++) c->m_pnts[i] = q[i];
    Seg(n - 1)->PartPnts(q, 0.0, Local(n - 1, t1), nullptr, nullptr, nullptr);
    for (int i = 0; i < 4; i++) c->m_pnts[3 * n - 3 + i] = q[i];
    // The inner joints are mapped to the new range while the ends stay 0 and 1. With t0 = -1 and
    // t1 = 1 a joint at 0.5 moves to 0.75, and the old start is reported as s0 = 0.5.
    for (int i = 1; i < n; i++) c->m_prms[i] = (m_prms[i] - t0) / (t1 - t0);
  } catch (...) {
    delete c;
    throw;
  }
  if (count) *count = 1;
  if (s0) *s0 = -t0 / (t1 - t0);
  if (s1) *s1 = (1.0 - t0) / (t1 - t0);
  return c;
}

// Joins the end of F to the start of G, or returns null when the points differ, a tangent vanishes
// or the directions do not agree. The joint's parameter goes to r. Neither input is changed, and
// the caller owns the result.
brCvCompo *brCvCompo::JoinTwo(brCvCompo const *F, brCvCompo const *G, double *r) {
  if (!F || !G || !F->Valid() || !G->Valid()) return nullptr;
  double dt = brGeomEps::Dist();
  brVector Pf, Df, Pg, Dg;
  F->Eval(1.0, &Pf, &Df, nullptr);
  G->Eval(0.0, &Pg, &Dg, nullptr);
  if (!(Pg - Pf).IsZero(dt) || Df.IsZero(dt) || Dg.IsZero(dt)) return nullptr;
  // U lies one tangent back from the joint and W one tangent ahead. The joint lies on the line
  // between them just when both tangents point the same way.
  brVector M = (Pf + Pg) / 2.0, U = Pf - Df, W = Pg + Dg;
  double w2 = (W - U).Length2();
  // Coinciding ends of the tangent segment leave the joint parameter undefined.
  if (!(w2 > 0.0) || !M.IsOnSegment(U, W, dt)) return nullptr;
  // The joint's share along that line makes the speeds agree. Tangent lengths 1 and 3 give 0.25,
  // and 1 / 0.25 equals 3 / 0.75.
  double rr = ((M - U) * (W - U)) / w2;
  if (!(rr > 0.0 && rr < 1.0)) return nullptr;
  int nF = F->SegNum(), nG = G->SegNum();
  brVector merged[4];
  bool merge = brBez3Join(F->DefTol(0.0), F->m_pnts.Data() + 3 * (nF - 1), G->m_pnts.Data(), merged, nullptr);
  brArray<double> K;
  brArray<brVector> Q;
  for (int i = 0; i < nF; i++) K.Insert(rr * F->m_prms[i], -1);
  // When the two segments at the joint merge into one cubic, the joint is no longer a break, so
  // its parameter is left out and the four merged points replace both segments. r still reports
  // where it was.
  if (!merge) K.Insert(rr, -1);
  for (int j = 1; j < nG; j++) K.Insert(rr + (1.0 - rr) * G->m_prms[j], -1);
  K.Insert(1.0, -1);
  for (int i = 0; i < nF - (merge ? 1 : 0); i++) Q.Insert(F->m_pnts.Data() + 3 * i, 3, -1);
  if (merge) Q.Insert(merged, 3, -1);
  // Three points are added per segment, as the fourth is the first point of the next. The very
  // last point is added on its own below.
  for (int j = merge ? 1 : 0; j < nG; j++) Q.Insert(G->m_pnts.Data() + 3 * j, 3, -1);
  Q.Insert(G->m_pnts[3 * nG], -1);
  brCvCompo *c = NewPiece(F->SpType(), K, Q);
  if (r) *r = rr;
  return c;
}

brCvData *brCvCompo::Join(brCvData *prev, brCvData *next, int *ok, double *s0, double *s1) const {
  auto fail = [&]() -> brCvData * {
    if (ok) *ok = 0;
    if (s0) *s0 = 0.0;
    if (s1) *s1 = 1.0;
    return nullptr;
  };
  if ((prev && prev->CvType() != 3) || (next && next->CvType() != 3)) return fail();
  double r1 = 0.0, r2 = 1.0;
  // J1 is owned here. It is either the result or an intermediate that is deleted once the second
  // join has been tried, whether that succeeds, fails or throws.
  brCvCompo *J1 = prev ? JoinTwo(static_cast<brCvCompo *>(prev), this, &r1) : new brCvCompo(*this);
  if (!J1) return fail();
  brCvCompo *J = J1;
  if (next) {
    try {
      J = JoinTwo(J1, static_cast<brCvCompo *>(next), &r2);
    } catch (...) {
      delete J1;
      throw;
    }
    delete J1;
    if (!J) return fail();
  }
  if (ok) *ok = 1;
  // After the first join this curve covers r1 to 1, and the second join scales that by r2. Shares
  // of 0.25 and 0.8 put it from 0.2 to 0.8. A missing neighbour leaves its end at 0 or 1.
  if (s0) *s0 = r1 * r2;
  if (s1) *s1 = r2;
  return J;
}

// ---- in-place changes ------------------------------------------------------------------------

brCvData *brCvCompo::Move(brVector const &v) {
  // A shift keeps the shape, so the remembered arc answer stays valid, and the same goes for
  // Rotate. Scale, Mirror and Trans clear it.
  for (int i = 0; i < m_pnts.Size(); i++) m_pnts[i] += v;
  return this;
}

brCvData *brCvCompo::Rotate(brVector const &p, brVector const &axis, double angle) {
  for (int i = 0; i < m_pnts.Size(); i++) m_pnts[i].Rotate(p, axis, angle);
  return this;
}

brCvData *brCvCompo::Scale(brVector const &c, double s) {
  for (int i = 0; i < m_pnts.Size(); i++) m_pnts[i].Scale(c, s);
  // The remembered answer is dropped because the points have been changed by more than a shift or
  // turn.
  ClrArcBits();
  return this;
}

brCvData *brCvCompo::Mirror(brVector const &p, brVector const &n) {
  for (int i = 0; i < m_pnts.Size(); i++) m_pnts[i].Mirror(p, n);
  ClrArcBits();
  return this;
}

brCvData *brCvCompo::Trans(brMatrix const &m) {
  for (int i = 0; i < m_pnts.Size(); i++) m_pnts[i].TransPnt(m);
  ClrArcBits();
  return this;
}

brCvData *brCvCompo::Reverse() {
  // Mirroring the values puts them in falling order, and reversing the array restores the rise:
  // {0, 0.3, 1} becomes {1, 0.7, 0} and then {0, 0.7, 1}. The points are reversed with them, so
  // each interval keeps its own control points.
  for (int i = 0; i < m_prms.Size(); i++) m_prms[i] = 1.0 - m_prms[i];
  m_prms.Reverse();
  m_pnts.Reverse();
  return this;
}
