// The composite curve from segment descriptions (with circular arcs recognised), from an arc
// swept about an axis, and from a cubic B-spline.
#include <cmath>
#include <vector>

#include "brCvCompo.h"
#include "brError.h"
#include "brGeomEps.h"

namespace {

constexpr char kSrc[] = "brCvCompo";
constexpr int kLineAxis = 3086;
constexpr int kLineCnt = 2410;
constexpr int kLineVec = 2988;
constexpr int kLineIdx = 2520;
constexpr int kLineKnot = 2536;
constexpr double kPi = 3.14159265358979323846;
// Beyond this many pieces an arc or a B-spline is not something a model holds.
constexpr int kMaxPieces = 1 << 20;

// Callers get a zero vector, not a division by almost nothing, when v is no longer than the
// distance tolerance, and they test for it with IsZero. The comparison uses squared lengths, so
// the root is taken just when it is needed.
brVector UnitOrZero(brVector const &v) {
  double l2 = v.Length2();
  return l2 <= brGeomEps::Dist2() ? brVector() : v / std::sqrt(l2);
}

// Largest piece angle for an arc of radius r, the thresholds scaled by f.
double PieceAngle(double r, double f) {
  // The limits grow with f, so a larger factor allows wider pieces for the same radius. With f =
  // 0.01 the limits are about 6.45, 36.6 and 418.4, so an arc of radius 10 gets pieces of up to a
  // quarter turn.
  if (r < f * 645.1612903225806) return 2.0 * kPi / 3.0;
  if (r < f * 3663.0036630036625) return kPi / 2.0;
  if (r < f * 41841.00418410041) return kPi / 3.0;
  return kPi / 4.0;
}

// Joints and joint derivatives of q weighted segment descriptions, then the Hermite build.
void CntGeneral(brCvCompo &c, int q, brArray<brVector> const &P, brArray<brVector> const &T,
                std::vector<double> const &f, double tol) {
  brArray<double> k;
  brArray<int> g;
  // A single segment spans the whole range, so no tangent lengths are needed to place joints.
  if (q < 2) {
    k = brArray<double>(2);
    k[0] = 0.0;
    k[1] = 1.0;
    g = brArray<int>(2);
    g[0] = 0;
    g[1] = 1;
  } else {
    brArray<double> mags(2 * q);
    for (int i = 0; i < q; i++) {
      mags[2 * i] = f[i] * T[2 * i].Length();
      mags[2 * i + 1] = f[i] * T[2 * i + 1].Length();
    }
    k = brCvCompo::JointParams(mags, tol, &g);
  }
  // K is the number of kept intervals, which can be smaller than q. For j > 0, g[j] is the index
  // in P of joint j, and segment g[j] - 1 is the kept segment that ends there. g[0] holds the
  // first kept segment instead.
  int K = k.Size() - 1;
  brArray<brVector> D(K + 1), J(K + 1);
  // A derivative over an interval of no length has no value: left zero.
  auto over = [](brVector const &v, double d) { return d > 0.0 ? v / d : brVector(); };
  // The start derivative comes from the first kept segment, not from segment 0, which may have
  // been dropped as too short.
  D[0] = over(f[g[0]] * T[2 * g[0]], k[1] - k[0]);
  for (int j = 1; j < K; j++) {
    // a is the kept segment after joint j and b the one before it. With three segments and the
    // middle one dropped, g is {0, 1, 3}, so joint 1 reads segments 2 and 0.
    int a = g[j + 1] - 1, b = g[j] - 1;
    // Adding both tangents and dividing by both intervals gives one derivative for the two sides.
    // Tangent lengths 3 and 1 over intervals 0.75 and 0.25 give 4, which is also what each side
    // gives alone.
    D[j] = over(f[a] * T[2 * a] + f[b] * T[2 * b + 1], k[j + 1] - k[j - 1]);
  }
  int e = g[K] - 1;
  D[K] = over(f[e] * T[2 * e + 1], k[K] - k[K - 1]);
  // The curve must still begin at P[0] and end at P[q] when the outer segments were dropped. These
  // two entries may change only now, because D[0] and D[K] needed the kept segment numbers.
  g[0] = 0;
  g[K] = q;
  for (int j = 0; j <= K; j++) J[j] = P[g[j]];
  c.InitHermite(k, J, D, tol);
}

}  // namespace

// Chooses the joint parameters from tangent lengths, two per segment: start, then end. Segments
// whose share of the total is not above tol get no interval. The rest get lengths that make the
// speed agree across joints. When that gives no usable result, the joints are spaced evenly and
// all segments are kept. kept receives the joint indices, with the first kept segment in entry 0,
// as CntGeneral expects.
brArray<double> brCvCompo::JointParams(brArray<double> const &mags, double tol, brArray<int> *kept) {
  int q = mags.Size() / 2;
  brArray<double> out;
  brArray<int> idx;
  if (q <= 1) {
    out = brArray<double>(2);
    out[0] = 0.0;
    out[1] = 1.0;
    idx = brArray<int>(2);
    idx[0] = 0;
    idx[1] = 1;
    if (kept) *kept = idx;
    return out;
  }
  std::vector<double> s(q), u(q, 0.0);
  std::vector<char> stay(q, 0);
  double S = 0.0;
  int t = 0;
  for (int i = 0; i < q; i++) {
    s[i] = mags[2 * i] + mags[2 * i + 1];
    S += s[i];
    // t ends up as the segment with the largest tangent sum, the later one on ties. It is the
    // anchor from which the other lengths are worked out.
    if (s[i] >= s[t]) t = i;
  }
  int nStay = 0;
  // With a vanishing or non-finite total no segment is marked to stay, which leads to the even
  // spacing below.
  if (S > brGeomEps::Sec() && std::isfinite(S))
    for (int i = 0; i < q; i++) nStay += (stay[i] = s[i] / S > tol) ? 1 : 0;
  bool uniform = nStay == 0;
  if (!uniform) {
    // Lengths that make the tangent magnitudes agree across each kept joint; a kept segment
    // whose facing tangent vanishes takes its share in proportion to its tangent sums.
    auto ratio = [&](double num, double den, int v, int w) {
      // An interval ratio equal to the ratio of the facing tangents makes tangent over interval
      // the same on both sides. An end tangent of 2 facing a start tangent of 4 gives 0.5, and 2 /
      // 0.5 equals 4 / 1.
      double r = num / den;
      return (std::isfinite(r) && r > 0.0) ? r : s[v] / s[w];
    };
    // The anchor gets length 1. The walk to the left and the walk to the right each start from it,
    // and w remembers the last kept segment, so dropped ones are stepped over.
    u[t] = 1.0;
    int w = t;
    for (int v = t - 1; v >= 0; v--)
      if (stay[v]) {
        u[v] = ratio(mags[2 * v + 1], mags[2 * w], v, w) * u[w];
        w = v;
      }
    w = t;
    for (int a = t + 1; a < q; a++)
      if (stay[a]) {
        u[a] = ratio(mags[2 * a], mags[2 * w + 1], a, w) * u[w];
        w = a;
      }
    double U = 0.0;
    for (int i = 0; i < q; i++) U += u[i];
    if (!(U > 0.0) || !std::isfinite(U)) uniform = true;
    else {
      // Dropped segments have u = 0, so the running sum does not move across them and the joints
      // on either side of them share one parameter.
      std::vector<double> o(q + 1);
      o[0] = 0.0;
      for (int i = 1; i < q; i++) o[i] = o[i - 1] + u[i - 1] / U;
      o[q] = 1.0;
      out.Insert(0.0, -1);
      int first = -1;
      for (int i = 1; i <= q; i++)
        if (stay[i - 1]) {
          if (first < 0) first = i - 1;
          out.Insert(o[i], -1);
          idx.Insert(i, -1);
        }
      // The front entry is a segment number, while the entries after it are joint numbers.
      // CntGeneral takes the start tangent from it and then overwrites it.
      idx.Insert(first, 0);
      // The sum of the shares can miss 1 by rounding, so the last joint is set exactly.
      out[out.Size() - 1] = 1.0;
    }
  }
  if (uniform) {
    out = brArray<double>(q + 1);
    idx = brArray<int>(q + 1);
    for (int i = 0; i < q; i++) {
      out[i] = static_cast<double>(i) / q;
      idx[i] = i;
    }
    out[q] = 1.0;
    idx[q] = q;
  }
  if (kept) *kept = idx;
  return out;
}

int brCvCompo::ArcCheck(int q, brArray<brVector> const &P, brArray<brVector> const &T, brArray<brVector> const &Q,
                        brVector *start, brVector *centre, brVector *axis, brArray<double> *angles,
                        brArray<brVector> *dirs) {
  // Returns 1 when all segments lie on one circle, and 0 otherwise. The outputs are written only
  // on success, and each may be null. Q must hold a point on the curve for each segment, P one
  // point more than there are segments, and T two tangents per segment.
  if (q < 1 || Q.Size() < q || P.Size() < q + 1 || T.Size() < 2 * q) return 0;
  double dt = brGeomEps::Dist(), pt = brGeomEps::Prm(), st = brGeomEps::Sec();
  brVector S = P[0], R0 = T[0];
  // The middle joint is compared with the start, since the end of a closed arc would coincide with
  // it. For q = 4 this is P[2] with the end tangent of segment 1; for q = 1 it is the end point.
  int X = q / 2;
  if (X < 1) X = 1;
  brVector M = P[X], E = T[2 * (X - 1) + 1];
  // A third of each tangent added to or taken from its end point gives the inner control points of
  // a cubic, so the normal comes from four points and not just from the chord.
  brVector N = S.QuadNorm(S + R0 / 3.0, M - E / 3.0, M, nullptr, dt);
  if (N.IsZero(dt)) return 0;
  brVector O = (S + M) / 2.0;
  for (int i = 0; i <= q; i++)
    if (!P[i].IsOnPlane(O, N, dt)) return 0;
  for (int i = 0; i < q; i++)
    if (!(P[i] + T[2 * i] / 3.0).IsOnPlane(O, N, dt) || !(P[i + 1] - T[2 * i + 1] / 3.0).IsOnPlane(O, N, dt) ||
        !Q[i].IsOnPlane(O, N, dt))
      return 0;
  // A radius stands at right angles to its tangent, so the centre is where the in-plane normals at
  // S and M meet.
  brCvLine l1(S, S + UnitOrZero(N % R0), 0), l2(M, M + UnitOrZero(N % E), 0);
  brVector C;
  int x = l1.Cross(&l2, &C, nullptr, nullptr, nullptr, 0);
  // When S and M are half a turn apart, both normals lie on one line and have no single crossing.
  // The centre is then halfway between the two points.
  if (x == 1)
    C = (S + M) / 2.0;
  else if (x != 3)
    return 0;
  double r = (S - C).Length();
  if (!(r > dt)) return 0;
  std::vector<double> a;
  std::vector<brVector> d;
  for (int i = 0; i < q; i++) {
    brVector A = P[i] - C, B = P[i + 1] - C;
    if (std::fabs(A.Length() - r) > dt || std::fabs(B.Length() - r) > dt) return 0;
    brVector o0 = UnitOrZero(A), o1 = UnitOrZero(B), u0 = UnitOrZero(T[2 * i]), u1 = UnitOrZero(T[2 * i + 1]);
    // A vanishing tangent gives no direction of travel.
    if (u0.IsZero(dt) || u1.IsZero(dt)) return 0;
    // Both factors are unit vectors, so the product is the cosine between radius and tangent, and
    // it must be zero within the tolerance.
    if (std::fabs(o0 * u0) > pt || std::fabs(o1 * u1) > pt) return 0;
    if (std::fabs((Q[i] - C).Length() - r) > st) return 0;
    a.push_back(o0.Angle(o1));
    d.push_back(u0);
    if (i == q - 1) d.push_back(u1);
  }
  double W = 0.0;
  for (double v : a) W += v;
  // A sum that reaches a full turn within the tolerance is brought to exactly one turn by
  // spreading the difference evenly. Four pieces that are 0.004 too long together lose 0.001 each.
  if (W - 2.0 * kPi >= -pt)
    for (double &v : a) v -= (W - 2.0 * kPi) / q;
  // An end piece of almost no angle is folded into its neighbour and its outer direction is
  // dropped. That keeps d one entry longer than a. If it was the sole piece, a becomes empty and
  // the arc is refused below.
  if (!a.empty() && std::fabs(a.front()) <= dt) {
    if (a.size() > 1) a[1] += a[0];
    a.erase(a.begin());
    d.erase(d.begin());
  }
  if (!a.empty() && std::fabs(a.back()) <= dt) {
    if (a.size() > 1) a[a.size() - 2] += a.back();
    a.pop_back();
    d.pop_back();
  }
  if (a.empty()) return 0;
  double h = PieceAngle(r, 0.01);
  std::vector<double> A2;
  std::vector<brVector> D2;
  for (std::size_t i = 0; i < a.size(); i++) {
    D2.push_back(d[i]);
    // Pieces wider than the limit by more than 0.01 are halved. At radius 10 the limit is about
    // 1.571, so a piece of 2.0 becomes two of 1.0, and the direction between them is the first one
    // turned by 1.0 about the normal.
    if (a[i] - h > 0.01) {
      A2.push_back(a[i] / 2.0);
      A2.push_back(a[i] / 2.0);
      brVector m = d[i];
      m.Rotate(N, a[i] / 2.0);
      D2.push_back(m);
    } else {
      A2.push_back(a[i]);
    }
  }
  // The closing direction makes D2 one entry longer than A2, which InitArc requires.
  D2.push_back(d.back());
  if (start) *start = S;
  if (centre) *centre = C;
  if (axis) *axis = N;
  if (angles) *angles = brArray<double>(A2.data(), static_cast<int>(A2.size()));
  if (dirs) *dirs = brArray<brVector>(D2.data(), static_cast<int>(D2.size()));
  return 1;
}

// Builds the arc from piece angles and the travel direction at each joint, one direction more than
// there are angles. The arguments are checked before Release, so a refused call leaves the curve
// as it was, while a failure during the build leaves it empty.
void brCvCompo::InitArc(brVector const &S, brVector const &E, brVector const &C, brVector const &N0,
                        brArray<double> const &angles, brArray<brVector> const &dirs, brSpType sp) {
  int k = angles.Size();
  if (k < 1 || dirs.Size() < k + 1) throw brErrInvParam(kSrc, kLineCnt);
  brVector N = UnitOrZero(N0);
  if (N.IsZero(brGeomEps::Dist())) throw brErrInvVector(kSrc, kLineAxis);
  Release();
  SetSpace(sp);
  ClrArcBits();
  try {
    double R = (S - C).Length();
    brArray<brVector> J(k + 1), T(2 * k);
    J[0] = S;
    double sum = 0.0;
    for (int i = 1; i < k; i++) {
      sum += angles[i - 1];
      // Each joint is turned from S by the running sum, not from the joint before it, so rounding
      // does not build up. The last joint is E itself, exactly as passed in.
      brVector p = S;
      p.Rotate(C, N, sum);
      J[i] = p;
    }
    J[k] = E;
    for (int i = 0; i < k; i++) {
      // A third of this length is the usual cubic handle for a circular arc, 4/3 R tan(angle / 4).
      // For R = 1 and a quarter turn L is about 1.657 and the handle about 0.552.
      double L = 4.0 * R * std::tan(angles[i] / 4.0);
      T[2 * i] = L * dirs[i];
      T[2 * i + 1] = L * dirs[i + 1];
    }
    CntGeneral(*this, k, J, T, std::vector<double>(k, 1.0), brGeomEps::Prm());
  } catch (...) {
    Release();
    throw;
  }
}

// Tries the descriptions as an arc first and falls back to the general build. An empty Q skips the
// arc test and leaves the tangents unscaled. The old curve is released before the arguments are
// checked, so a throw leaves the object empty.
void brCvCompo::InitCnt(int q, brArray<brVector> const &P, brArray<brVector> const &T, brArray<brVector> const &Q,
                        double tol, brSpType sp) {
  Release();
  SetSpace(sp);
  ClrArcBits();
  if (q < 1 || q > kMaxPieces || P.Size() < q + 1 || T.Size() < 2 * q || (Q.Size() != 0 && Q.Size() < q))
    throw brErrInvParam(kSrc, kLineCnt);
  // The tolerance has a floor, and fmax also replaces a NaN by that floor.
  tol = std::fmax(tol, brGeomEps::Prm());
  brVector S, C, N;
  brArray<double> A;
  brArray<brVector> D;
  if (Q.Size() != 0 && ArcCheck(q, P, T, Q, &S, &C, &N, &A, &D)) {
    InitArc(S, P[q], C, N, A, D, sp);
    return;
  }
  try {
    std::vector<double> f(q, 1.0);
    // One factor per segment scales both of its tangents in CntGeneral.
    if (Q.Size() != 0)
      for (int i = 0; i < q; i++) f[i] = MidFactor(P[i], P[i + 1], T[2 * i], T[2 * i + 1], Q[i]);
    CntGeneral(*this, q, P, T, f, tol);
  } catch (...) {
    Release();
    throw;
  }
}

void brCvCompo::InitVec(brVector const &P, brVector const &Ap, brVector const &V0, brArray<double> const &angles,
                        double tol, brSpType sp) {
  Release();
  SetSpace(sp);
  ClrArcBits();
  double dt = brGeomEps::Dist();
  brVector V = UnitOrZero(V0);
  if (V.IsZero(dt)) throw brErrInvVector(kSrc, kLineAxis);
  // With a tolerance the sweep is divided anew, an empty one into a single piece of no angle;
  // without one the pieces are the caller's, and no piece leaves nothing to build.
  if ((angles.Size() < 1 && !(tol > 0.0)) || angles.Size() > kMaxPieces) throw brErrInvParam(kSrc, kLineVec);
  double W = 0.0;
  for (int i = 0; i < angles.Size(); i++) {
    if (!std::isfinite(angles[i])) throw brErrInvParam(kSrc, kLineVec);
    W += angles[i];
  }
  // C is the foot of P on the axis line, so it is the centre of the swept circle. A start point on
  // the axis has no radius and is refused.
  brVector C = Ap + V * ((P - Ap) * V);
  double R = (P - C).Length();
  if (!(R > dt)) throw brErrInvVector(kSrc, kLineAxis);
  // e points from the centre to P and d along the travel at P. At angle W the point is C + R(e cos
  // W + d sin W), and its direction is d cos W - e sin W, as used below.
  brVector e = (P - C) / R, d = V % e;
  brArray<double> a = angles.Copy();
  if (tol > 0.0) {
    double h = PieceAngle(R, tol);
    // The 0.01 keeps a sweep that just fills its pieces from getting one more. A full turn with
    // quarter-turn pieces gives x of about 3.99 and so 4 pieces, where an x of exactly 4 would
    // give 5.
    double x = (W - 0.01) / h;
    long long n = x >= 1.0 ? static_cast<long long>(x) + 1 : 1;
    if (!std::isfinite(x) || n > kMaxPieces) throw brErrInvParam(kSrc, kLineVec);
    a = brArray<double>(static_cast<int>(n));
    for (int i = 0; i < n; i++) a[i] = W / n;
  }
  W = 0.0;
  brArray<brVector> D(a.Size() + 1);
  D[0] = d;
  for (int i = 0; i < a.Size(); i++) {
    W += a[i];
    D[i + 1] = d * std::cos(W) - e * std::sin(W);
  }
  brVector E = C + R * (e * std::cos(W) + d * std::sin(W));
  InitArc(P, E, C, V, a, D, sp);
}

// ---- B-splines ---------------------------------------------------------------------------------

void brCvCompo::NormKnots(int n, double *t) {
  // Maps the curve's range t[3] to t[n] onto [0, 1]. The outer knots may land outside it. Both
  // values are read first because the loop overwrites them, and the range must have length, which
  // CheckKnots ensures.
  double a = t[3], w = t[n] - t[3];
  for (int i = 0; i < n + 4; i++) t[i] = (t[i] - a) / w;
  t[3] = 0.0;
  t[n] = 1.0;
}

void brCvCompo::CheckKnots(int n, double const *t, double tol) {
  if (n < 4 || n > kMaxPieces || !t) throw brErrInvParam(kSrc, kLineKnot);
  for (int i = 0; i < n + 4; i++)
    if (!std::isfinite(t[i]) || (i > 0 && !(t[i] >= t[i - 1]))) throw brErrInvParam(kSrc, kLineKnot);
  double w = t[n] - t[3];
  if (!(w > 0.0) || !std::isfinite(w)) throw brErrInvParam(kSrc, kLineKnot);
  // Spacing is judged on knots mapped to [0, 1], so the result does not depend on the scale of the
  // caller's knots.
  double e = tol > 0.0 ? tol : brGeomEps::Prm();
  auto at = [&](int i) { return (t[i] - t[3]) / w; };
  // The first and last spans must have length; inner knots repeat at most three times.
  if (!(at(4) - at(3) > e) || !(at(n) - at(n - 1) > e)) throw brErrInvParam(kSrc, kLineKnot);
  for (int i = 4; i < n;) {
    int m = 1;
    while (i + m < n && at(i + m) - at(i) <= e) m++;
    if (m > 3) throw brErrInvParam(kSrc, kLineKnot);
    i += m;
  }
}

// Takes knots already mapped by NormKnots, since it compares the outer ones with 0 and 1. J gets
// the distinct joints, and B three points per span plus one. The result is the highest inner
// multiplicity found, which is at least 1.
int brCvCompo::BsplToBez(int n, double const *t, brVector const *d, double tol, brArray<double> *J,
                         brArray<brVector> *B) {
  double e = tol > 0.0 ? tol : brGeomEps::Prm();
  auto eq = [e](double a, double b) { return std::fabs(a - b) <= e; };
  brArray<double> jp;
  brArray<brVector> bp;
  jp.Insert(t[3], -1);
  // The start has three cases. If the first knots coincide down to t[1], the first two control
  // points can be used as they are. If they coincide down to t[2], just the first one is
  // interpolated. Otherwise both come from knot insertion.
  if (eq(t[1], 0.0)) {
    bp.Insert(d[0], -1);
    bp.Insert(d[1], -1);
  } else if (eq(t[2], 0.0)) {
    double a = (t[2] - t[1]) / ((t[2] - t[1]) + (t[4] - t[3]));
    bp.Insert((1.0 - a) * d[0] + a * d[1], -1);
    bp.Insert(d[1], -1);
  } else {
    double X = (t[3] - t[1]) / (t[4] - t[1]), Y = (t[3] - t[2]) / (t[5] - t[2]), Z = (t[3] - t[2]) / (t[4] - t[2]);
    brVector g = (1.0 - X) * d[0] + X * d[1], b = (1.0 - Y) * d[1] + Y * d[2];
    bp.Insert((1.0 - Z) * g + Z * b, -1);
    bp.Insert(b, -1);
  }
  int big = 1;
  for (int i = 4; i < n;) {
    int m = 1;
    while (m < 3 && i + m < n + 4 && eq(t[i + m], t[i])) m++;
    if (m > big) big = m;
    brVector g, j, f;
    // At a triple knot the curve passes through d[i - 1], so the joint and both neighbours are
    // control points already.
    if (m == 3) {
      g = d[i - 2];
      j = d[i - 1];
      f = d[i];
    } else if (m == 2) {
      g = d[i - 2];
      f = d[i - 1];
      // The joint divides its neighbours in the ratio of the spans on either side. Spans of 1 and
      // 3 give a = 0.25, nearer to g.
      double a = (t[i] - t[i - 1]) / ((t[i] - t[i - 1]) + (t[i + 2] - t[i + 1]));
      j = (1.0 - a) * g + a * f;
    } else {
      // At a simple knot all three points are interpolated. With evenly spaced knots A is 2/3, Bb
      // 1/3 and G 1/2, so the joint is the familiar (1, 4, 1) / 6 mix of three control points.
      double A = (t[i] - t[i - 2]) / (t[i + 1] - t[i - 2]), Bb = (t[i] - t[i - 1]) / (t[i + 2] - t[i - 1]),
             G = (t[i] - t[i - 1]) / (t[i + 1] - t[i - 1]);
      g = (1.0 - A) * d[i - 3] + A * d[i - 2];
      f = (1.0 - Bb) * d[i - 2] + Bb * d[i - 1];
      j = (1.0 - G) * g + G * f;
    }
    jp.Insert(t[i], -1);
    bp.Insert(g, -1);
    bp.Insert(j, -1);
    bp.Insert(f, -1);
    i += m;
  }
  jp.Insert(t[n], -1);
  // The end mirrors the start, with the knots after t[n] deciding how many points are taken
  // unchanged.
  if (eq(t[n + 2], 1.0)) {
    bp.Insert(d[n - 2], -1);
    bp.Insert(d[n - 1], -1);
  } else if (eq(t[n + 1], 1.0)) {
    double a = (t[n] - t[n - 1]) / ((t[n] - t[n - 1]) + (t[n + 2] - t[n + 1]));
    bp.Insert(d[n - 2], -1);
    bp.Insert((1.0 - a) * d[n - 2] + a * d[n - 1], -1);
  } else {
    double A = (t[n] - t[n - 2]) / (t[n + 1] - t[n - 2]), Bb = (t[n] - t[n - 1]) / (t[n + 2] - t[n - 1]),
           G = (t[n] - t[n - 1]) / (t[n + 1] - t[n - 1]);
    brVector g = (1.0 - A) * d[n - 3] + A * d[n - 2], f = (1.0 - Bb) * d[n - 2] + Bb * d[n - 1];
    bp.Insert(g, -1);
    bp.Insert((1.0 - G) * g + G * f, -1);
  }
  if (J) *J = jp;
  if (B) *B = bp;
  return big;
}

void brCvCompo::InitIdx(int n, double const *knots, brVector const *pts, double tol, brSpType sp) {
  Release();
  SetSpace(sp);
  ClrArcBits();
  if (!knots || !pts) throw brErrInvParam(kSrc, kLineIdx);
  CheckKnots(n, knots, 0.0);
  std::vector<double> t(knots, knots + n + 4);
  NormKnots(n, t.data());
  brArray<double> J;
  brArray<brVector> B;
  int big = BsplToBez(n, t.data(), pts, 0.0, &J, &B);
  // A joint spacing not above tol sends the curve through InitCnt, and so does a triple knot.
  bool shortSpan = false;
  for (int i = 0; i + 1 < J.Size(); i++)
    if (!(J[i + 1] - J[i] > tol)) shortSpan = true;
  if (big > 2 || shortSpan) {
    // Corners and short spans: through the segment descriptions, which drop short segments
    // and choose the parameters from the tangents.
    int s = J.Size() - 1;
    brArray<brVector> P(s + 1), T(2 * s);
    for (int i = 0; i <= s; i++) P[i] = B[3 * i];
    for (int i = 0; i < s; i++) {
      // Three times the first and last control differences are the derivatives over the segment's
      // own [0, 1], the form in which InitCnt takes tangents.
      T[2 * i] = 3.0 * (B[3 * i + 1] - B[3 * i]);
      T[2 * i + 1] = 3.0 * (B[3 * i + 3] - B[3 * i + 2]);
    }
    brCvCompo tmp;
    // With no mid points given, the arc test is skipped and the tangents keep their lengths.
    tmp.InitCnt(s, P, T, brArray<brVector>(), tol, sp);
    Adopt(tmp.m_prms, tmp.m_pnts);
    return;
  }
  try {
    Adopt(J, B);
  } catch (...) {
    Release();
    throw;
  }
}
