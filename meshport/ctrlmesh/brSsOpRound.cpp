// Rounded vertex positions and edge tangents of polygon vertices.
#include "brSsOpRound.h"

#include <algorithm>
#include <cmath>

#include "brSsOp0.h"

using namespace brOpUtil;

namespace brRound {

double const K = 1.0 / (1.0 + std::sqrt(0.5));
double const C3 = (std::sqrt(3.0) - std::sqrt(2.0)) /
                  ((std::sqrt(0.5) / 3.0 + 2.0 / std::sqrt(3.0) - 2.0 * std::sqrt(2.0) / 3.0) *
                   (2.0 - std::sqrt(2.0)));

namespace {

double ReadFactor(brElem *e, char const *key, double def) {
  brPtr<brAtData> a = e->FindAttr(key);
  if (!a || a->AtSize() < 1) return def;
  return *static_cast<double const *>(a->AtData());
}

bool Bare(brHalf *h) { return !h->HfLp()->LpFc()->FcSf(); }

brVector UnitOf(brVector v, double tol) {
  double l = v.Length();
  if (!(l > tol)) return brVector();
  return v / l;
}

double Clamp(double x, double lo, double hi) { return std::min(hi, std::max(lo, x)); }

}  // namespace

Rounder::Rounder(brShell *shell) {
  ptol = Eps()->PrmTol();
  dtol = Eps()->DistTol();
  m_s = shell ? ReadFactor(shell, "S@RndFact", 0.0) : 0.0;
}

double Rounder::G() const {
  double f = Clamp(1.0 - m_s, 0.5, 1.5);
  return (f - 1.0) * 2.0 / 3.0 + 1.0;
}

brVector Rounder::LoopCentre(brLoop *l) {
  auto it = m_cen.find(l);
  if (it != m_cen.end()) return it->second;
  brVector sum;
  int n = 0;
  brHalf *h0 = l->LpHf(), *h = h0;
  do {
    sum += Pos(h->HfVx());
    n++;
    h = h->NextHf();
  } while (h && h != h0 && n < 10000000);
  brVector c = n ? sum / n : sum;
  m_cen.emplace(l, c);
  return c;
}

Weights Rounder::VtxRndWeights(brVertex *v) {
  Weights W;
  W.hs = Outgoing(v);
  int n = static_cast<int>(W.hs.size());
  double fv = ReadFactor(v, "V@RndFact", 1.0);
  W.fe.resize(n);
  W.crease.resize(n);
  W.w.resize(n);
  for (int i = 0; i < n; i++) {
    brHalf *h = W.hs[i];
    W.fe[i] = Bare(h) || Bare(h->MateHf()) ? 0.0 : ReadFactor(h->HfEd(), "E@RndFact", 1.0);
  }
  W.corner = fv <= ptol ? 1 : 0;
  for (int i = 0; i < n; i++) {
    W.crease[i] = W.corner || W.fe[i] <= ptol ? 1 : 0;
    W.k += W.crease[i];
  }
  if (W.corner) fv = 1.0;
  if (n == 3 && W.k == 0) fv *= C3;
  double g = Clamp(1.0 - m_s, 0.5, 1.5);
  for (int i = 0; i < n; i++) {
    int p = (i + n - 1) % n, q = (i + 1) % n;
    double a, b;
    if (!W.crease[p] && !W.crease[q]) {
      a = K * W.fe[p];
      b = K * W.fe[q];
    } else if (W.crease[p] != W.crease[q]) {
      a = b = K * (W.crease[p] ? W.fe[q] : W.fe[p]);
    } else {
      a = b = n <= 2 ? K : 0.5;
    }
    W.w[i] = g * Clamp(0.5 * fv * (a + b), 0.25, 0.75);
  }
  return W;
}

Points Rounder::VtxRndPoints(brVertex *v, Weights const &W) {
  Points R;
  int n = static_cast<int>(W.hs.size());
  brVector pv = Pos(v);
  std::vector<brVector> b(n), m(n);
  for (int i = 0; i < n; i++) {
    b[i] = Pos(W.hs[i]->MateHf()->HfVx());
    m[i] = (pv + b[i]) * 0.5;
  }
  R.P.resize(n);
  R.E.resize(n);
  for (int i = 0; i < n; i++) {
    int p = (i + n - 1) % n;
    double L = W.w[i], M = W.w[p];
    brVector C = LoopCentre(W.hs[i]->HfLp());
    R.P[i] = (1 - M) * (1 - L) * pv + (1 - M) * L * m[i] + M * L * C + M * (1 - L) * m[p];
    brHalf *h = W.hs[i];
    bool bare = Bare(h) || Bare(h->MateHf());
    if (bare || W.fe[i] <= ptol) R.c++;
    if (bare) R.border = true;
  }
  for (int i = 0; i < n; i++) {
    if (W.crease[i]) {
      double t = W.w[i] / 2;
      R.E[i] = (1 - t) * pv + t * b[i];
    } else {
      R.E[i] = (R.P[i] + R.P[(i + 1) % n]) * 0.5;
      if (n == 2) R.E[i] += (m[i] - m[(i + n - 1) % n]) / 6.0;
    }
  }
  if (W.k <= 1) {
    brVector s;
    for (brVector const &q : R.P) s += q;
    R.D = n ? s / n : pv;
  } else if (W.k == 2 && !W.corner) {
    brVector s;
    for (int i = 0; i < n; i++)
      if (W.crease[i]) s += R.E[i];
    R.D = s * 0.5;
  } else {
    R.D = pv;
  }
  return R;
}

void Rounder::Normals(Weights const &W, Points const &R, brVector *N, brVector *Na, brVector *Nb) {
  int n = static_cast<int>(W.hs.size());
  double area = 0;
  brVector u;
  u.PlgnNorm(R.P.data(), n, &area, dtol);
  *N = u * area;
  *Na = *Nb = brVector();
  if (n == 2) {
    brVector *out[2] = {Na, Nb};
    for (int j = 0; j < 2; j++) {
      brLoop *l = W.hs[j]->HfLp();
      if (!l->LpFc()->FcSf()) continue;
      brVector nl;
      double a = 0;
      l->LpNrm(nl, &a, nullptr);
      *out[j] = nl * (std::sqrt(std::max(a, 0.0)) / 2);
    }
  }
}

bool Rounder::HfRndFrame(brVector const &D, brVector const &N, brVector const &Na, brVector const &Nb,
                      Points const &R, int i, brVector *A, brVector *B, brVector *C) const {
  int n = static_cast<int>(R.P.size());
  auto P = [&](int j) { return R.P[((j % n) + n) % n]; };
  double l;
  if (n >= 3) {
    *A = ((P(i + 1) + P(i + 2)) - (P(i - 1) + P(i))) / 4.0;
    *B = (P(i) + P(i + 1)) * 0.5 - D;
    *C = N;
    l = N.Length();
  } else {
    *A = (P(i + 1) - P(i)) * 0.5;
    *B = R.E[i] - D;
    if (A->IsZero(dtol)) {
      bool za = Na.IsZero(dtol), zb = Nb.IsZero(dtol);
      if (za == zb) return false;
      *A = zb ? -1.0 * Na : -1.0 * Nb;
      *C = *A % *B;
      l = C->Length();
    } else {
      double area = 0;
      brVector q = R.P[0].QuadNorm(R.E[0], R.P[n > 1 ? 1 : 0], R.E[n > 1 ? 1 : 0], &area, dtol);
      *C = q * area;
      l = area;
    }
  }
  if (A->IsZero(dtol) || B->IsZero(dtol) || std::fabs(l) <= dtol) return false;
  *C = *C / std::sqrt(l);
  brVector t = R.E[i] - D;
  if ((t - *B).IsZero(dtol)) return true;
  double lb = B->Length(), lt = t.Length();
  if (lb <= dtol || lt <= dtol) return false;
  brVector axis = *B % t;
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

double Rounder::TangentScale(brHalf *h, int n) {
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

std::vector<brVector> Rounder::VtxTangents(brVertex *, Weights const &W0, Points const &R) {
  Weights W = W0;
  int n = static_cast<int>(W.hs.size());
  brVector N, Na, Nb;
  Normals(W, R, &N, &Na, &Nb);
  double G = this->G();
  std::vector<brVector> Ep(n);
  brVector const &D = R.D;
  for (int i = 0; i < n; i++) {
    brVector A, B, C;
    if (HfRndFrame(D, N, Na, Nb, R, i, &A, &B, &C)) {
      brPtr<brAtData> a = W.hs[i]->FindAttr("H@RndFact");
      brVector f = a && a->AtSize() >= 1 ? *static_cast<brVector const *>(a->AtData())
                                         : brVector(0, 1, 0);
      Ep[i] = D + (f.X() * A + f.Y() * B + f.Z() * C) / G;
    } else {
      Ep[i] = R.E[i];
    }
  }
  std::vector<brVector> O;
  if (W.k <= 1) {
    brVector u;
    u.PlgnNorm(Ep.data(), n, nullptr, dtol);
    O = {u, u};
  } else {
    if (W.k == 2 && !W.corner) {
      int a = -1, b = -1;
      for (int i = 0; i < n; i++)
        if (W.crease[i]) (a < 0 ? a : b) = i;
      brVector d = Ep[b] - Ep[a];
      d = d.Length2() <= dtol * dtol ? brVector() : d / d.Length();
      if (!d.IsZero(0.0)) {
        Ep[a] = D + ((Ep[a] - D) * d) * d;
        Ep[b] = D + ((Ep[b] - D) * d) * d;
      }
    } else if (W.corner && R.border && R.c == 2) {
      for (int i = 0; i < n; i++) {
        brHalf *h = W.hs[i];
        if (W.crease[i] && !Bare(h) && !Bare(h->MateHf()) && W.fe[i] > ptol) {
          W.crease[i] = 0;
          W.k--;
        }
      }
    }
    std::vector<int> cr;
    for (int i = 0; i < n; i++)
      if (W.crease[i]) cr.push_back(i);
    int kc = static_cast<int>(cr.size());
    for (int s = 0; s < kc; s++) {
      int a = cr[(s + kc - 1) % kc], b = cr[s];
      std::vector<brVector> poly{D};
      for (int j = a;; j = (j + 1) % n) {
        poly.push_back(Ep[j]);
        if (j == b && (poly.size() > 2 || a != b)) break;
        if (poly.size() > static_cast<size_t>(n) + 2) break;
      }
      brVector u;
      u.PlgnNorm(poly.data(), static_cast<int>(poly.size()), nullptr, dtol);
      brVector nrm;
      if (D.IsDegenerate(Ep[a], Ep[b], dtol)) {
        brVector d = UnitOf(Ep[b] - Ep[a], 0.0);
        nrm = u;
        if (!u.IsZero(0.0) && !d.IsZero(0.0) && !u.IsSame(d, ptol) && !u.IsSame(-1.0 * d, ptol))
          nrm = UnitOf(u - (u * d) * d, 0.0);
      } else {
        nrm = D.TriNorm(Ep[a], Ep[b], nullptr, dtol);
        if (nrm * u < 0) nrm = -1.0 * nrm;
      }
      O.push_back(nrm);
    }
    if (O.empty()) {
      brVector u;
      u.PlgnNorm(Ep.data(), n, nullptr, dtol);
      O.push_back(u);
    }
    O.push_back(O.front());
  }
  std::vector<brVector> T(n);
  size_t j = 0;
  for (int i = 0; i < n; i++) {
    T[i] = 4.0 * TangentScale(W.hs[i], n) * (Ep[i] - D);
    brVector const &o = O[std::min(j, O.size() - 1)];
    if (!W.crease[i]) {
      T[i] = T[i] - (T[i] * o) * o;
    } else {
      if (W.k <= 1) T[i] = T[i] - (T[i] * o) * o;
      j++;
    }
  }
  return T;
}

}  // namespace brRound
