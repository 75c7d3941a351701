// Rounded vertex positions and edge tangents of polygon vertices. The result is linear in the
// polygon positions, which the inverse rounding uses.
#include "brSsOpRound.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "brSsOp0.h"

using namespace brOpUtil;

namespace brRound {

double const K = 1.0 / (1.0 + std::sqrt(0.5));
// About 1.2122. With default factors a smooth vertex of valence 3 gets the weight C3 * K, about
// 0.7101, which stays under the cap of 0.75 in VtxRndWeights.
double const C3 = (std::sqrt(3.0) - std::sqrt(2.0)) /
                  ((std::sqrt(0.5) / 3.0 + 2.0 / std::sqrt(3.0) - 2.0 * std::sqrt(2.0) / 3.0) *
                   (2.0 - std::sqrt(2.0)));

// Averages one vertex per half-edge, so a vertex the loop passes twice counts twice. The loop must
// have a half-edge; the count limit ends a ring that never returns to h0.
brVector LoopMean(brLoop *l) {
  brVector sum;
  int n = 0;
  brHalf *h0 = l->LpHf(), *h = h0;
  do {
    sum += Pos(h->HfVx());
    n++;
    h = h->NextHf();
  } while (h && h != h0 && n < 10000000);
  return n ? sum / n : sum;
}

namespace {

double ReadFactor(brElem *e, char const *key, double def) {
  brPtr<brAtData> a = e->FindAttr(key);
  if (!a || a->AtSize() < 1) return def;
  return *static_cast<double const *>(a->AtData());
}

double Clamp(double x, double lo, double hi) { return std::min(hi, std::max(lo, x)); }

}  // namespace

double ShellPull(brShell *s) { return Clamp(1.0 - (s ? ReadFactor(s, "S@RndFact", 0.0) : 0.0), 0.5, 1.5); }

// Maps the pull range 0.5 to 1.5 onto 2/3 to 4/3, so the division in VtxRndPoints never meets
// zero.
double EdgePointDivisor(brShell *s) { return (ShellPull(s) - 1.0) * 2.0 / 3.0 + 1.0; }

brVector Rounder::LoopCentre(brLoop *l) {
  auto it = m_cen.find(l);
  if (it != m_cen.end()) return it->second;
  brVector c = LoopMean(l);
  m_cen.emplace(l, c);
  return c;
}

// Keeps the previous rounder so that scopes can nest; the destructor puts it back even when an
// exception ends the run. op holds only a pointer, so r must outlive the scope.
RunScope::RunScope(brSsOp0 *op, Rounder &r) : m_op(op), m_was(op->m_round) { op->m_round = &r; }
RunScope::~RunScope() { m_op->m_round = m_was; }

}  // namespace brRound

namespace {

using brRound::C3;
using brRound::Clamp;
using brRound::K;
using brRound::ReadFactor;

constexpr char kSrc[] = "brRndOp0";
constexpr int kLineArgs = 180;

bool Bare(brHalf *h) { return !h->HfLp()->LpFc()->FcSf(); }

brVector UnitOf(brVector v, double tol) {
  double l = v.Length();
  if (!(l > tol)) return brVector();
  return v / l;
}

// The edge factor of each outgoing half-edge; 0 beside a face without surface.
std::vector<double> EdgeFactors(std::vector<brHalf *> const &hs) {
  std::vector<double> fe(hs.size());
  for (size_t i = 0; i < hs.size(); i++) {
    brHalf *h = hs[i];
    fe[i] = Bare(h) || Bare(h->MateHf()) ? 0.0 : ReadFactor(h->HfEd(), "E@RndFact", 1.0);
  }
  return fe;
}

}  // namespace

// ---- weights ----------------------------------------------------------------------------------

int brSsOp0::VtxRndWeights(brVertex *v, int *corner, brArray<int> *crease, brArray<double> *weight) {
  // Each weight comes from the two neighbouring edges, not from the edge itself. A vertex factor
  // at or below the tolerance makes a corner, where every edge counts as a crease and the returned
  // count k equals n.
  double ptol = Eps()->PrmTol();
  std::vector<brHalf *> hs = Outgoing(v);
  int n = static_cast<int>(hs.size());
  std::vector<double> fe = EdgeFactors(hs);
  double fv = ReadFactor(v, "V@RndFact", 1.0);
  int isCorner = fv <= ptol ? 1 : 0;
  std::vector<int> cr(n);
  int k = 0;
  for (int i = 0; i < n; i++) {
    cr[i] = isCorner || fe[i] <= ptol ? 1 : 0;
    k += cr[i];
  }
  // Left near 0, the factor would push a corner's weights down to the lower clamp. With 1, valence
  // 3 gives 0.5 * 1 * (0.5 + 0.5) = 0.5.
  if (isCorner) fv = 1.0;
  if (n == 3 && k == 0) fv *= C3;
  double g = brRound::ShellPull(v->VxShl());
  std::vector<double> w(n);
  for (int i = 0; i < n; i++) {
    int p = (i + n - 1) % n, q = (i + 1) % n;
    double a, b;
    // Two smooth neighbours contribute a factor each, a single smooth one counts twice, and
    // between two creases a fixed value is used.
    if (!cr[p] && !cr[q]) {
      a = K * fe[p];
      b = K * fe[q];
    } else if (cr[p] != cr[q]) {
      a = b = K * (cr[p] ? fe[q] : fe[p]);
    } else {
      a = b = n <= 2 ? K : 0.5;
    }
    // The clamp comes before the shell's pull, so a weight can still leave 0.25 to 0.75: with a
    // pull of 1.5 the largest is 1.125.
    w[i] = g * Clamp(0.5 * fv * (a + b), 0.25, 0.75);
  }
  if (corner) *corner = isCorner;
  if (crease) *crease = brArray<int>(cr.data(), n);
  if (weight) *weight = brArray<double>(w.data(), n);
  return k;
}

// ---- points, position and tangents ------------------------------------------------------------

brArray<brVector> brSsOp0::VtxRndPoints(brVertex *v, int k, int corner, brArray<int> const *crease,
                                        brArray<double> const *weight, brVector *position,
                                        brArray<brVector> *cornerPts, brArray<brVector> *edgePts) {
  double ptol = Eps()->PrmTol(), dtol = Eps()->DistTol();
  std::vector<brHalf *> hs = Outgoing(v);
  int n = static_cast<int>(hs.size());
  if (!crease || !weight || crease->Size() != n || weight->Size() != n) throw brErrInvParam(kSrc, kLineArgs);
  std::vector<int> cr(crease->Data(), crease->Data() + n);
  brArray<double> const &W = *weight;
  std::vector<double> fe = EdgeFactors(hs);
  brVector pv = Pos(v);
  std::vector<brVector> b(n), m(n);
  for (int i = 0; i < n; i++) {
    b[i] = Pos(hs[i]->MateHf()->HfVx());
    m[i] = (pv + b[i]) * 0.5;
  }
  // B1. Corner points, counting the edges with a bare side or a zero factor.
  brArray<brVector> P(n), E(n);
  // c can be less than k: at a corner each edge is a crease, while c counts only those that are
  // one by themselves.
  int c = 0;
  bool border = false;
  for (int i = 0; i < n; i++) {
    int p = (i + n - 1) % n;
    double L = W[i], M = W[p];
    brLoop *l = hs[i]->HfLp();
    brVector C = m_round ? m_round->LoopCentre(l) : brRound::LoopMean(l);
    // The four coefficients sum to 1. At the corner (0, 0, 0) of a unit cube with weight w, the
    // face z = 0 gives (w/2, w/2, 0), and the mean of the three corner points is w/3 on each axis.
    P[i] = (1 - M) * (1 - L) * pv + (1 - M) * L * m[i] + M * L * C + M * (1 - L) * m[p];
    bool bare = Bare(hs[i]) || Bare(hs[i]->MateHf());
    if (bare || fe[i] <= ptol) c++;
    if (bare) border = true;
  }
  // B2. Edge points.
  for (int i = 0; i < n; i++) {
    if (cr[i]) {
      // A crease point stays on its straight edge. Weight 0.5 puts it a quarter of the way along,
      // and at default factors the 4 in C6 makes a corner's tangent the whole edge vector.
      double t = W[i] / 2;
      E[i] = (1 - t) * pv + t * b[i];
    } else {
      E[i] = (P[i] + P[(i + 1) % n]) * 0.5;
      // With two edges both averages are the same point; this shift along the difference of the
      // midpoints parts them.
      if (n == 2) E[i] += (m[i] - m[(i + n - 1) % n]) / 6.0;
    }
  }
  // B3. Position.
  brVector D = pv;
  if (k <= 1) {
    brVector s;
    for (int i = 0; i < n; i++) s += P[i];
    D = n ? s / n : pv;
  } else if (k == 2 && !corner) {
    brVector s;
    for (int i = 0; i < n; i++)
      if (cr[i]) s += E[i];
    D = s * 0.5;
  }
  if (position) *position = D;
  // Asking for both lists ends here with an empty result; to get tangents, pass null for at least
  // one.
  if (cornerPts && edgePts) {
    *cornerPts = P;
    *edgePts = E;
    return brArray<brVector>();
  }
  // C1-C2. Normals.
  brVector N, Na, Nb;
  RndNormals(v, P, &N, &Na, &Nb);
  // C3-C4. Edge points moved by the half-edge factors.
  double G = brRound::EdgePointDivisor(v->VxShl());
  std::vector<brVector> Ep(n);
  for (int i = 0; i < n; i++) {
    brVector A, B, C;
    if (HfRndFrame(D, N, Na, Nb, P, E, i, &A, &B, &C)) {
      brPtr<brAtData> a = hs[i]->FindAttr("H@RndFact");
      // The default (0, 1, 0) picks B alone, which HfRndFrame brings to E[i] - D, so a divisor of
      // 1 leaves the edge point in place.
      brVector x = a && a->AtSize() >= 1 ? *static_cast<brVector const *>(a->AtData()) : brVector(0, 1, 0);
      Ep[i] = D + (x.X() * A + x.Y() * B + x.Z() * C) / G;
    } else {
      Ep[i] = E[i];
    }
  }
  // C5. Plane normals.
  std::vector<brVector> O;
  if (k <= 1) {
    brVector u;
    u.PlgnNorm(Ep.data(), n, nullptr, dtol);
    O = {u, u};
  } else {
    if (k == 2 && !corner) {
      int a = -1, bb = -1;
      for (int i = 0; i < n; i++)
        if (cr[i]) (a < 0 ? a : bb) = i;
      if (a >= 0 && bb >= 0) {
        // Both crease points are projected onto the line through D along their difference, so that
        // the two crease tangents are collinear.
        brVector d = Ep[bb] - Ep[a];
        d = d.Length2() <= dtol * dtol ? brVector() : d / d.Length();
        if (!d.IsZero(0.0)) {
          Ep[a] = D + ((Ep[a] - D) * d) * d;
          Ep[bb] = D + ((Ep[bb] - D) * d) * d;
        }
      }
    } else if (corner && border && c == 2) {
      // At a border corner with exactly two creases of their own, the edges that are creases only
      // through the corner become smooth again. D was fixed earlier and stays at the vertex.
      for (int i = 0; i < n; i++) {
        brHalf *h = hs[i];
        if (cr[i] && !Bare(h) && !Bare(h->MateHf()) && fe[i] > ptol) {
          cr[i] = 0;
          k--;
        }
      }
    }
    std::vector<int> at;
    for (int i = 0; i < n; i++)
      if (cr[i]) at.push_back(i);
    int kc = static_cast<int>(at.size());
    for (int s = 0; s < kc; s++) {
      // Sector s runs from the preceding crease round to crease at[s], so sector 0 wraps past
      // index 0.
      int a = at[(s + kc - 1) % kc], bb = at[s];
      std::vector<brVector> poly{D};
      for (int j = a;; j = (j + 1) % n) {
        poly.push_back(Ep[j]);
        if (j == bb && (poly.size() > 2 || a != bb)) break;
        if (poly.size() > static_cast<size_t>(n) + 2) break;
      }
      brVector u;
      u.PlgnNorm(poly.data(), static_cast<int>(poly.size()), nullptr, dtol);
      brVector nrm;
      // The plane has to hold both creases. If D and the two crease points span no triangle, u
      // loses its part along their line; otherwise the triangle's normal is used, turned to the
      // side of u.
      if (D.IsDegenerate(Ep[a], Ep[bb], dtol)) {
        brVector d = UnitOf(Ep[bb] - Ep[a], 0.0);
        nrm = u;
        if (!u.IsZero(0.0) && !d.IsZero(0.0) && !u.IsSame(d, ptol) && !u.IsSame(-1.0 * d, ptol))
          nrm = UnitOf(u - (u * d) * d, 0.0);
      } else {
        nrm = D.TriNorm(Ep[a], Ep[bb], nullptr, dtol);
        if (nrm * u < 0) nrm = -1.0 * nrm;
      }
      O.push_back(nrm);
    }
    if (O.empty()) {
      brVector u;
      u.PlgnNorm(Ep.data(), n, nullptr, dtol);
      O.push_back(u);
    }
    // Edges after the last crease belong to sector 0 again. With creases at 1 and 3 of five edges,
    // edge 0 uses O[0], edge 2 uses O[1] and edge 4 uses this copy.
    O.push_back(O.front());
  }
  // C6. Tangents.
  brArray<brVector> T(n);
  size_t j = 0;
  for (int i = 0; i < n; i++) {
    T[i] = 4.0 * TangentScale(hs[i], n) * (Ep[i] - D);
    brVector const &o = O[std::min(j, O.size() - 1)];
    if (!cr[i]) {
      T[i] = T[i] - (T[i] * o) * o;
    } else {
      if (k <= 1) T[i] = T[i] - (T[i] * o) * o;
      j++;
    }
  }
  return T;
}

// N is the corner polygon's normal scaled by its area. Na and Nb stay zero unless the vertex has
// two edges; even then a face without surface leaves its own at zero, which HfRndFrame tests.
void brSsOp0::RndNormals(brVertex *v, brArray<brVector> const &P, brVector *N, brVector *Na, brVector *Nb) {
  double dtol = Eps()->DistTol();
  int n = P.Size();
  double area = 0;
  brVector u;
  u.PlgnNorm(P.Data(), n, &area, dtol);
  *N = u * area;
  *Na = *Nb = brVector();
  if (n != 2) return;
  std::vector<brHalf *> hs = Outgoing(v);
  brVector *out[2] = {Na, Nb};
  for (int j = 0; j < 2 && j < static_cast<int>(hs.size()); j++) {
    brLoop *l = hs[j]->HfLp();
    if (!l->LpFc()->FcSf()) continue;
    brVector nl;
    double a = 0;
    l->LpNrm(nl, &a, nullptr);
    *out[j] = nl * (std::sqrt(std::max(a, 0.0)) / 2);
  }
}

// ---- frame of a half-edge factor --------------------------------------------------------------

bool brSsOp0::HfRndFrame(brVector const &D, brVector const &N, brVector const &Na, brVector const &Nb,
                         brArray<brVector> const &Pts, brArray<brVector> const &Es, int i, brVector *A,
                         brVector *B, brVector *C) {
  double ptol = Eps()->PrmTol(), dtol = Eps()->DistTol();
  int n = Pts.Size();
  if (n < 1 || Es.Size() != n || i < 0 || i >= n) return false;
  auto P = [&](int j) { return Pts[((j % n) + n) % n]; };
  double l;
  if (n >= 3) {
    *A = ((P(i + 1) + P(i + 2)) - (P(i - 1) + P(i))) / 4.0;
    *B = (P(i) + P(i + 1)) * 0.5 - D;
    *C = N;
    l = N.Length();
  } else {
    *A = (P(i + 1) - P(i)) * 0.5;
    *B = Es[i] - D;
    if (A->IsZero(dtol)) {
      bool za = Na.IsZero(dtol), zb = Nb.IsZero(dtol);
      if (za == zb) return false;
      *A = zb ? -1.0 * Na : -1.0 * Nb;
      *C = *A % *B;
      l = C->Length();
    } else {
      double area = 0;
      brVector q = Pts[0].QuadNorm(Es[0], Pts[n > 1 ? 1 : 0], Es[n > 1 ? 1 : 0], &area, dtol);
      *C = q * area;
      l = area;
    }
  }
  // On false, A, B and C may already be written and must not be used; VtxRndPoints then keeps
  // E[i]. Dividing C by sqrt(l) leaves it a length of sqrt(l), so it grows in step with A and B
  // when the mesh is scaled.
  if (A->IsZero(dtol) || B->IsZero(dtol) || std::fabs(l) <= dtol) return false;
  *C = *C / std::sqrt(l);
  brVector t = Es[i] - D;
  if ((t - *B).IsZero(dtol)) return true;
  double lb = B->Length(), lt = t.Length();
  if (lb <= dtol || lt <= dtol) return false;
  brVector axis = *B % t;
  // On a crease edge B need not point at E[i], so the frame is turned and then stretched to match.
  // Parallel vectors have no axis, and only the length changes.
  if (!axis.IsZero(ptol)) {
    axis = axis / axis.Length();
    double ang = (*B / lb).Angle(t / lt);
    A->Rotate(axis, ang);
    B->Rotate(axis, ang);
    C->Rotate(axis, ang);
  }
  double s = lt / lb;
  *A *= s;
  *B *= s;
  *C *= s;
  return true;
}

// ---- tangent scale ----------------------------------------------------------------------------

double brSsOp0::TangentScale(brHalf *h, int n) {
  // Counts the consecutive edges that the same two loops share, starting at h. A lone edge gives
  // 1, two give 4/6 and three 4/9, which shortens the tangent.
  if (n <= 2) return 1.0;
  int i = 1;
  brHalf *x = h;
  for (;;) {
    brHalf *nx = x->NextHf();
    if (!nx || nx == h || i > 10000000) break;
    brHalf *nm = nx->MateHf(), *xm = x->MateHf();
    if (!nm || !xm || nm != xm->PrevHf()) break;
    i++;
    x = nx;
  }
  return i > 1 ? 4.0 / (3.0 * i) : 1.0;
}
