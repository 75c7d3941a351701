// The composite curve datum: fields and views, the parameter mapping, the Hermite builds, the
// knot data and the record.
#include "brCvCompo.h"

#include <cmath>
#include <cstdlib>

#include "../BrGeom0/brGmRecIO.h"
#include "brError.h"
#include "brGeomEps.h"

namespace {

// These go into the thrown errors with the source name and tell the causes apart: kLineCount for
// too few array entries, kLinePrm for parameters out of order or not finite, kLineMid for a zero
// total share.
constexpr char kSrc[] = "brCvCompo";
constexpr int kLineMem = 1129;
constexpr int kLineTag = 3171;
constexpr int kLineCount = 210;
constexpr int kLinePrm = 226;
constexpr int kLineMid = 305;

}  // namespace

// ---- fields and views --------------------------------------------------------------------

brCvCompo::brCvCompo() { SetSpace(0); }

// The segment views are rebuilt over the copied points, since each is made on a pointer into the
// point array. A throw in here never reaches the destructor, so the catch releases what was
// already built.
brCvCompo::brCvCompo(brCvCompo const &src) : brCvData(src) {
  SetSpace(src.SpType());
  ClrArcBits();
  try {
    m_prms = src.m_prms.Copy();
    m_pnts = src.m_pnts.Copy();
    BindSegs(1);
  } catch (...) {
    Release();
    throw;
  }
}

brCvCompo::~brCvCompo() { Release(); }

// Views first: they read the point storage.
void brCvCompo::Release() {
  m_segs.Clear();
  m_pnts.Clear();
  m_prms.Clear();
}

// Neighbouring segments share an end point, so segment i reads points 3i to 3i+3 and n segments
// need 3n+1 points: two segments use seven, with views starting at 0 and 3. Must run again
// whenever the point storage or the space type changes.
void brCvCompo::BindSegs(int resize) {
  int n = m_prms.Size() - 1;
  if (n < 0) n = 0;
  if (resize) m_segs.Resize(n);
  // A view per segment only where its four points exist.
  if (m_pnts.Size() < 3 * n + 1) n = m_pnts.Size() >= 4 ? (m_pnts.Size() - 1) / 3 : 0;
  if (n > m_segs.Size()) n = m_segs.Size();
  brVector *p = m_pnts.Data();
  for (int i = 0; i < n; i++) m_segs[i] = brPtr<brCvData>(new brCvBez3Base(p + 3 * i, SpType()));
}

// Both arguments are copied to locals before a member changes, so they may be the members
// themselves. The old views go before the points they read are replaced. Two empty arrays give a
// curve without segments, for which Valid is false.
void brCvCompo::Adopt(brArray<double> const &prms, brArray<brVector> const &pts) {
  brArray<double> k(prms);
  brArray<brVector> p(pts);
  m_segs.Clear();
  m_prms = k;
  m_pnts = p;
  BindSegs(1);
}

bool brCvCompo::Valid() const {
  int n = m_prms.Size() - 1;
  return n >= 1 && m_segs.Size() == n && m_pnts.Size() == 3 * n + 1;
}

// Interpolation search for the segment holding t. With knots 0, 0.1, 0.2, 1 and t = 0.15 the first
// guess is knot 1, which becomes lo, the next is knot 2, which becomes hi, and the result is 1. A
// t on an interior knot gives the segment that starts there; a t that is not a number gives 0.
int brCvCompo::FindSeg(double t, brArray<double> const &k) {
  int n = k.Size() - 1;
  if (n < 1 || !(t > 0.0)) return 0;
  if (t >= 1.0) return n - 1;
  int lo = 0, hi = n;
  while (hi - lo > 1) {
    double b = (t - k[lo]) / (k[hi] - k[lo]);
    if (!(b > 0.0)) break;
    if (b >= 1.0) return hi - 1;
    int i = static_cast<int>(b * (hi - lo)) + lo + 1;
    // Keeps the guess strictly between lo and hi, so the bracket shrinks on every pass.
    if (i >= hi) i = hi - 1;
    if (t < k[i])
      hi = i;
    else
      lo = i;
  }
  return lo;
}

// ---- Hermite builds ----------------------------------------------------------------------

void brCvCompo::InitHermite(brArray<double> const &t, brArray<brVector> const &P, brArray<brVector> const &D,
                            double tol) {
  int m = P.Size();
  // Every point needs its parameter and derivative, and the parameters must run forward:
  // the segment search divides by the intervals.
  if (m < 2 || t.Size() < m || D.Size() < m) throw brErrInvParam(kSrc, kLineCount);
  for (int j = 0; j < m; j++)
    if (!std::isfinite(t[j]) || (j > 0 && !(t[j] >= t[j - 1]))) throw brErrInvParam(kSrc, kLinePrm);
  if (!(t[m - 1] > t[0])) throw brErrInvParam(kSrc, kLinePrm);
  // Sized for the case where every point is kept; both arrays are cut to the filled counts B and C
  // at the end.
  brArray<double> K(m);
  brArray<brVector> Q(3 * (m - 1) + 1);
  K[0] = t[0];
  Q[0] = P[0];
  // s is the last point kept, r the one kept before it, B the knots written and C the control
  // points written.
  int s = 0, r = 0, B = 1, C = 1;
  for (int j = 1; j < m; j++) {
    // Measured from the last kept point, not from the previous one, so a run of small steps adds
    // up until it exceeds tol. The points skipped on the way are dropped.
    double d = t[j] - t[s];
    if (!(d > tol)) continue;
    K[B] = t[j];
    // Hermite to Bezier: each inner point lies a third of the interval along the end derivative.
    // With d = 0.5 and a derivative of length 6 it sits 1 away from its end point.
    Q[C] = P[s] + D[s] * (d / 3.0);
    Q[C + 1] = P[j] - D[j] * (d / 3.0);
    Q[C + 2] = P[j];
    r = s;
    s = j;
    B++;
    C += 3;
  }
  // The last point was too close to be kept, yet the curve must end on it. The last segment is
  // taken back and rebuilt from its start r: with parameters 0, 0.5, 0.995, 1 and tol 0.01 the
  // segments are 0 to 0.5 and 0.5 to 1. If no segment was kept, a single one spans the whole
  // range.
  if (s < m - 1) {
    int a = 0;
    if (s > 0) {
      B--;
      C -= 3;
      a = r;
    }
    double d = t[m - 1] - t[a];
    K[B] = t[m - 1];
    Q[C] = P[a] + D[a] * (d / 3.0);
    Q[C + 1] = P[m - 1] - D[m - 1] * (d / 3.0);
    Q[C + 2] = P[m - 1];
    B++;
    C += 3;
  }
  K.Resize(B);
  Q.Resize(C);
  Adopt(K, Q);
}

namespace {

// Runs a build on an emptied curve of the space type; a throw leaves it empty.
template <class F> void Build(brCvCompo &c, F f) {
  try {
    f();
  } catch (...) {
    c.Adopt(brArray<double>(), brArray<brVector>());
    throw;
  }
}

}  // namespace

void brCvCompo::InitPnt(brArray<double> const &t, brArray<brVector> const &P, brArray<brVector> const &D, double tol,
                        brSpType sp) {
  Release();
  SetSpace(sp);
  ClrArcBits();
  tol = std::fmax(tol, brGeomEps::Prm());
  Build(*this, [&] {
    // Two parameters without derivatives mean a straight segment. Its inner points at one and two
    // thirds give it constant speed.
    if (t.Size() == 2 && D.Size() == 0) {
      if (P.Size() < 2) throw brErrInvParam(kSrc, kLineCount);
      if (!std::isfinite(t[0]) || !std::isfinite(t[1]) || !(t[1] > t[0])) throw brErrInvParam(kSrc, kLinePrm);
      brArray<double> K = t.Copy();
      brArray<brVector> Q(4);
      Q[0] = P[0];
      Q[1] = (2.0 * P[0] + P[1]) / 3.0;
      Q[2] = (P[0] + 2.0 * P[1]) / 3.0;
      Q[3] = P[1];
      Adopt(K, Q);
      return;
    }
    InitHermite(t, P, D, tol);
  });
}

// Finds the factor f for both end tangents that brings the middle of the cubic, (P0 + P1) / 2 + f
// (T0 - T1) / 8, nearest to Q. For P0 = (0,0,0), P1 = (4,0,0), T0 = (4,4,0), T1 = (4,-4,0) and Q =
// (2,1.2,0), e is (0,1,0), b is (0,-1.2,0) and f is 1.2.
double brCvCompo::MidFactor(brVector const &P0, brVector const &P1, brVector const &T0, brVector const &T1,
                            brVector const &Q) {
  double h = brGeomEps::Dist2();
  brVector e = (T0 - T1) / 8.0, b = (P0 + P1) / 2.0 - Q;
  double v = e * e;
  // With nearly equal tangents the middle does not depend on f, and the division below would blow
  // up.
  if (v >= -h && v <= h) return 1.0;
  double f = -(e * b) / v;
  if (f < 0.5) f = 0.5;
  // The scaled handle, f times a third of the tangent, may not be longer than the distance from
  // its end to Q. This comes after the lower bound, so f can end below 0.5, and at 0 when Q lies
  // on an end point.
  double a = T0.Length2() / 9.0, q0 = (Q - P0).Length2();
  if ((a < -h || a > h) && f * f * a > q0) f = std::sqrt(q0 / a);
  double c = T1.Length2() / 9.0, q1 = (P1 - Q).Length2();
  if ((c < -h || c > h) && f * f * c > q1) f = std::sqrt(q1 / c);
  if (f > 2.0) f = 2.0;
  return f;
}

void brCvCompo::InitPntEx(brArray<double> const &t, brArray<brVector> const &P, brArray<brVector> const &D,
                          brArray<brVector> const &Q, double tol, brSpType sp) {
  Release();
  SetSpace(sp);
  ClrArcBits();
  tol = std::fmax(tol, brGeomEps::Prm());
  Build(*this, [&] {
    if (Q.Size() == 0) {
      InitHermite(t, P, D, tol);
      return;
    }
    int m = P.Size();
    if (m < 2 || t.Size() < m || D.Size() < m || Q.Size() < m - 1) throw brErrInvParam(kSrc, kLineCount);
    brArray<double> L(m - 1);
    double S = 0.0;
    for (int i = 0; i + 1 < m; i++) {
      double d = t[i + 1] - t[i];
      if (!(d >= 0.0)) throw brErrInvParam(kSrc, kLinePrm);
      // D times d is the tangent over the whole interval, as MidFactor expects. The factor then
      // stretches the interval instead of the derivative: lengths 0.5 and 0.5 with factors 1 and 2
      // give shares 0.5 and 1, hence new parameters 0, 1/3, 1.
      L[i] = MidFactor(P[i], P[i + 1], D[i] * d, D[i + 1] * d, Q[i]) * d;
      S += L[i];
    }
    // No share at all leaves nothing to spread the parameter over.
    if (!(S > 0.0) || !std::isfinite(S)) throw brErrInvVector(kSrc, kLineMid);
    brArray<double> u(m);
    brArray<brVector> Dn(m);
    u[0] = 0.0;
    for (int i = 0; i + 2 < m; i++) u[i + 1] = std::fmin(u[i] + L[i] / S, 1.0);
    u[m - 1] = 1.0;
    // A new interval is L / S long, so a derivative scaled by S yields the original tangent times
    // its factor.
    for (int j = 0; j < m; j++) Dn[j] = D[j] * S;
    InitHermite(u, P, Dn, tol);
  });
}

// ---- knot data and record ------------------------------------------------------------------

int brCvCompo::KnotData(brArray<double> *params, brArray<brVector> *points, brArray<brVector> *vectors) const {
  int n = SegNum();
  if (params) *params = m_prms.Copy();
  if (points) points->Clear();
  if (vectors) vectors->Clear();
  if ((!points && !vectors) || !Valid()) return n;
  for (int i = 0; i <= n; i++) {
    int seg;
    double s;
    if (i == 0) {
      seg = 0;
      s = 0.0;
    } else if (i == n) {
      seg = n - 1;
      // An interior knot can be evaluated from either side; the longer neighbouring interval is
      // used, and the earlier one on a tie.
      s = 1.0;
    } else if (m_prms[i + 1] - m_prms[i] > m_prms[i] - m_prms[i - 1]) {
      seg = i;
      s = 0.0;
    } else {
      seg = i - 1;
      s = 1.0;
    }
    brVector p, d;
    Seg(seg)->Eval(s, &p, &d, nullptr);
    if (points) points->Insert(p, -1);
    // The view's derivative is per unit of its own 0 to 1 range; dividing by the interval makes it
    // per unit of curve parameter, the form InitHermite takes.
    if (vectors) vectors->Insert(d / (m_prms[seg + 1] - m_prms[seg]), -1);
  }
  return n;
}

char *brCvCompo::Print(int mode, int *length) const {
  brArray<double> K;
  brArray<brVector> P, D;
  KnotData(&K, &P, &D);
  // Allows 32 bytes per number, counted in 64 bits so that the limit test below sees the true
  // size.
  long long size = (static_cast<long long>(K.Size()) + 3LL * (P.Size() + D.Size())) * 32 + 24;
  char *buf = size < (1LL << 31) ? static_cast<char *>(brCalloc(static_cast<std::size_t>(size), 1)) : nullptr;
  if (!buf) throw brErrNoMemory(kSrc, kLineMem);
  brIO::Writer w{mode, buf, static_cast<int>(size)};
  // The first and last parameters are not written, because the reader sets them to 0 and 1. Three
  // segments give m = 2 with four points and four derivatives.
  int sp = SpType(), m = K.Size() >= 2 ? K.Size() - 2 : 0, np = P.Size(), nd = D.Size();
  bool ok = w.Tab() && w.Chars("cvcompo", 7) && w.Int(sp) && w.LF() && w.Int(m) && (m <= 0 || w.LF()) &&
            w.Put(brStrDouble, m, K.Data() ? K.Data() + 1 : nullptr) && w.LF() && w.Int(np) && w.LF() &&
            w.Put(brStrVector, np, P.Data()) && w.LF() && w.Int(nd) && w.LF() && w.Put(brStrVector, nd, D.Data());
  if (!ok) {
    std::free(buf);
    throw brErrNoMemory(kSrc, kLineMem);
  }
  if (length) *length = w.pos;
  return buf;
}

// Rebuilds the curve from joint points and derivatives. used is set only after every check has
// passed, so a rejected record reports 0 bytes.
brCvCompo::brCvCompo(int mode, char const *buf, int len, int *used) {
  SetSpace(0);
  if (used) *used = 0;
  if (!buf || len < 1) return;
  brIO::Reader r{mode, buf, len};
  brSkipFrame(r);
  if (!r.Tag("cvcompo", kSrc, kLineTag) || r.Left() < 1) return;
  int sp = 0, m = 0, np = 0, nd = 0;
  if (!r.Int(sp) || r.Left() < 1) return;
  // Only the two space types exist.
  if (sp != 0 && sp != 1) return;
  SetSpace(sp);
  if (!r.Int(m) || r.Left() < 1) return;
  // Each interior parameter takes at least one byte of what is left; a count beyond that
  // cannot be present.
  if (m < 0 || m > r.Left()) return;
  brArray<double> K(m + 2);
  K[0] = 0.0;
  K[m + 1] = 1.0;
  if (m > 0 && (!r.Get(brStrDouble, m, K.Data() + 1) || r.Left() < 1)) return;
  if (!r.Int(np) || r.Left() < 1) return;
  // One joint point per joint parameter.
  if (np != m + 2 || np > r.Left()) return;
  brArray<brVector> P(np);
  if (!r.Get(brStrVector, np, P.Data()) || r.Left() < 1) return;
  if (!r.Int(nd) || r.Left() < 1) return;
  if (nd != np || nd > r.Left()) return;
  brArray<brVector> D(nd);
  if (!r.Get(brStrVector, nd, D.Data())) return;
  try {
    InitHermite(K, P, D, brGeomEps::Zero());
  } catch (brErrInvParam const &) {
    // Parameters that do not run forward: a damaged record.
    Adopt(brArray<double>(), brArray<brVector>());
    return;
  }
  // Values that are no numbers, or control points (or the derivatives a record of them would
  // hold) beyond the range of numbers: damaged too.
  auto finite = [](brArray<brVector> const &a) {
    for (int i = 0; i < a.Size(); i++)
      if (!std::isfinite(a[i].X()) || !std::isfinite(a[i].Y()) || !std::isfinite(a[i].Z())) return false;
    return true;
  };
  brArray<brVector> back;
  // Dividing by a very short interval can overflow even when the control points are finite, so the
  // derivatives are computed back and tested too.
  KnotData(nullptr, nullptr, &back);
  if (!finite(m_pnts) || !finite(back)) {
    Adopt(brArray<double>(), brArray<brVector>());
    return;
  }
  if (used) *used = r.pos;
}
