// Filling a face boundary with one surface: a bicubic patch between two straight sides, a
// surface of revolution between coaxial arcs, a ruled composite, or the patch grid; and the
// split of composite boundary sides into one side per cubic segment.
#include <algorithm>
#include <cmath>
#include <vector>

#include "brError.h"
#include "brGeomEps.h"
#include "brSfCompo.h"
#include "brSfCompoCv.h"
#include "brSfLib0.h"
#include "brWorld.h"

namespace {

// Chooses the simplest surface that fills a closed boundary. Up to three sides go to the Gregory
// filler, and four sides are tried as a bicubic patch, then as a revolution, then as Gregory.
// Longer boundaries must show exactly four corners; they are split into four composite sides,
// opposite sides are cut at common parameters, and the result is tried as a ruled surface, a
// revolution and finally a patch grid. The sides run around the loop, so opposite ones run against
// each other, and much of the code is about reversing one of them. A separate pair of functions
// breaks composite sides into cubic ones.
brArray<brSurface> Gregory(brBound const &b) { return brSfLevel0().brSfLib0::PolyFaceArr(b, 4); }

bool Straight(brCurve const &c) { return c.IsLine(nullptr, nullptr, 0.0) != 0; }

// A curve that can be cut: a missing cross curve stays empty.
brCurve Cut(brCurve const &c, double t0, double t1) {
  if (!c.CvData()) return brCurve();
  int n = 0;
  return c.Split(t0, t1, &n, nullptr, nullptr);
}

bool Missing(brCurve const &c) { return !c.CvData(); }

}  // namespace

// ---- the main flow ------------------------------------------------------------------------

brArray<brSurface> &brSfLib1::FillBound(brArray<brSurface> &res, brBound const &b, int *corners, int *gridA,
                                        int *gridB) {
  // Cleared first, so that an early return or a caught brError leaves the empty array that stands
  // for failure.
  res = brArray<brSurface>();
  try {
    int n = b.Size(0);
    if (n <= 3) {
      res = Gregory(b);
      return res;
    }
    if (n == 4) {
      brCurve const &s0 = b.Curve(0), &s1 = b.Curve(1), &s2 = b.Curve(2), &s3 = b.Curve(3);
      brVector P[16];
      // The 16 points are stored in rows: s0 runs from P[0] to P[3], s1 from P[3] to P[15], s2
      // from P[15] back to P[12], and s3 from P[12] to P[0].
      if (Straight(s0) && Straight(s2)) {
        P[0] = s3.EndPnt(), P[3] = s1.StrPnt(), P[12] = s3.StrPnt(), P[15] = s1.EndPnt();
        // s3 arrives at P[0], so its end vector is subtracted there and its start vector added at
        // P[12].
        P[4] = P[0] - s3.EndVec() / 3.0, P[8] = P[12] + s3.StrVec() / 3.0;
        P[7] = P[3] + s1.StrVec() / 3.0, P[11] = P[15] - s1.EndVec() / 3.0;
        // The straight direction gets its inner points at one and two thirds, which makes each row
        // linear: ends 0 and 3 give 1 and 2.
        for (int r : {0, 4, 8, 12}) P[r + 1] = (2.0 * P[r] + P[r + 3]) / 3.0, P[r + 2] = (P[r] + 2.0 * P[r + 3]) / 3.0;
      } else if (Straight(s1) && Straight(s3)) {
        P[0] = s0.StrPnt(), P[3] = s0.EndPnt(), P[12] = s2.EndPnt(), P[15] = s2.StrPnt();
        P[1] = P[0] + s0.StrVec() / 3.0, P[2] = P[3] - s0.EndVec() / 3.0;
        P[13] = P[12] - s2.EndVec() / 3.0, P[14] = P[15] + s2.StrVec() / 3.0;
        for (int c : {0, 1, 2, 3}) P[c + 4] = (2.0 * P[c] + P[c + 12]) / 3.0, P[c + 8] = (P[c] + 2.0 * P[c + 12]) / 3.0;
      } else {
        brSurface s;
        // Tries s0 and s2 as the arcs first. The second attempt shifts the sides by one so that s1
        // and s3 take that part, and turns the parameters of the result to make up for it.
        if (FillRevolve(&s, s0, s1, s2, s3)) {
          res = brArray<brSurface>(1);
          res[0] = s;
          return res;
        }
        if (FillRevolve(&s, s1, s2, s3, s0)) {
          s.TurnPrm(-1);
          res = brArray<brSurface>(1);
          res[0] = s;
          return res;
        }
        res = Gregory(b);
        return res;
      }
      res = brArray<brSurface>(1);
      res[0].SetGreg3(P, 1);
      return res;
    }
    int count = 0;
    // From here corners is written to, so it must have room for four indices.
    FindCorners(b, corners, &count);
    if (count != 4) return res;
    brBound S[4];
    SplitCorners(b, corners, S);
    brBound A0, A2, A1, A3;
    brArray<double> pA, pB, U, U2, V, V2;
    // The merged parameters U, U2, V and V2 are what the builders need; the second call overwrites
    // pA and pB.
    if (!MatchSides(S[0], S[2], &A0, &A2, &pA, &pB, &U, &U2, 0.001) ||
        !MatchSides(S[1], S[3], &A1, &A3, &pA, &pB, &V, &V2, 0.001))
      return res;
    brSurface s;
    bool single02 = A0.Size(0) == 1 && A2.Size(0) == 1, single13 = A1.Size(0) == 1 && A3.Size(0) == 1;
    // Sides 0 and 2 are single lines, so the surface is ruled between sides 1 and 3. Side 3 is
    // reversed first to run the same way as side 1.
    if (single02 && Straight(A0.Curve(0)) && Straight(A2.Curve(0))) {
      A3.Reverse();
      FillRuled(&s, V, A1, A3);
      s.TurnPrm(-1);
      res = brArray<brSurface>(1);
      res[0] = s;
      return res;
    }
    if (!single02 && single13 && Straight(A1.Curve(0)) && Straight(A3.Curve(0))) {
      A2.Reverse();
      FillRuled(&s, U, A0, A2);
      res = brArray<brSurface>(1);
      res[0] = s;
      return res;
    }
    // True where matching cut no new joints into either side of the pair, that is, both already
    // had corresponding joints.
    bool kept02 = A0.Size(0) == S[0].Size(0) && A2.Size(0) == S[2].Size(0);
    bool kept13 = A1.Size(0) == S[1].Size(0) && A3.Size(0) == S[3].Size(0);
    if (kept02 || kept13) {
      // Each side becomes one composite curve on its own matched parameters, since FillRevolve
      // expects four single curves.
      brCurve C0 = BndToCompo(A0, U), C2 = BndToCompo(A2, U2), C1 = BndToCompo(A1, V), C3 = BndToCompo(A3, V2);
      if (kept02 && FillRevolve(&s, C0, C1, C2, C3)) {
        res = brArray<brSurface>(1);
        res[0] = s;
        return res;
      }
      if (kept13 && FillRevolve(&s, C1, C2, C3, C0)) {
        s.TurnPrm(-1);
        res = brArray<brSurface>(1);
        res[0] = s;
        return res;
      }
    }
    s = FillGrid(A0, A1, A2, A3, U, U2, V, V2, S[0], S[1], S[2], S[3]);
    res = brArray<brSurface>(1);
    res[0] = s;
    // Set only when the patch grid was built; other outcomes leave the caller's values as they
    // were.
    if (gridA) *gridA = 1;
    if (gridB) *gridB = 1;
  } catch (brError const &) {
    res = brArray<brSurface>();
  }
  return res;
}

// ---- corners and composite sides ----------------------------------------------------------

void brSfLib1::FindCorners(brBound const &b, int *corners, int *count) {
  // A corner is a side whose joint with the previous one fails the continuity test of order 1;
  // side 0 is compared with the last side.
  int n = b.Size(0);
  *count = 0;
  for (int i = 0; i < n; i++) {
    int p = i == 0 ? n - 1 : i - 1;
    if (b.Curve(p).Continuity(b.Curve(i), 1) != 0) continue;
    // A fifth corner is reported as a count of 5 without being stored, which protects the array of
    // four.
    if (*count == 4) {
      *count = 5;
      return;
    }
    corners[(*count)++] = i;
  }
}

// Each run keeps the boundary's data flags; texture coordinates and colours go with their
// corners, point normals are left zero.
void brSfLib1::SplitCorners(brBound const &b, int const *c, brBound *S) {
  // The corner indices must ascend, as FindCorners delivers them. The last run wraps past the end:
  // with n = 6 and corners 0, 2, 3, 5 the runs have 2, 1, 2 and 1 sides.
  int n = b.Size(0), flags = b.DataFlag();
  int L[4] = {c[1] - c[0], c[2] - c[1], c[3] - c[2], n + c[0] - c[3]};
  int at = c[0];
  for (int k = 0; k < 4; k++) {
    S[k] = brBound();
    S[k].Resize(L[k], flags);
    for (int i = 0; i < L[k]; i++, at = (at + 1) % n) {
      S[k].Curve(i) = b.Curve(at);
      S[k].Cross(i) = b.Cross(at);
      if (flags & 2) S[k].Coord(i) = b.Coord(at);
      if (flags & 4) S[k].Color(i) = b.Color(at);
    }
  }
}

int brSfLib1::CmpPrm(double a, double b) { return a < b ? -1 : (a > b ? 1 : 0); }

namespace {

brArray<double> JointsOf(brBound const &s) {
  if (s.Size(0) > 1) return s.ChordPrm();
  brArray<double> q(2);
  q[0] = 0.0, q[1] = 1.0;
  return q;
}

// The sides of one boundary cut at the merged parameters (f its snapped joints).
void CutSides(brBound const &s, brArray<double> const &f, brArray<double> const &q, brBound *out) {
  // k moves through q once, across all sides. This relies on each joint in f being exactly equal
  // to a value in q, so that a piece ends where its side ends.
  int k = 0;
  for (int l = 0; l < s.Size(0); l++) {
    double a = f[l], b = f[l + 1];
    while (k < q.Size() - 1 && q[k] < b) {
      // Converts merged parameters to the side's own 0 to 1 range. With f = 0, 0.5, 1 and q = 0,
      // 0.25, 0.5, 1, the first side is cut at its middle and the second stays whole.
      double t0 = (q[k] - a) / (b - a), t1 = (q[k + 1] - a) / (b - a);
      out->Insert(Cut(s.Curve(l), t0, t1), Cut(s.Cross(l), t0, t1), -1);
      k++;
    }
  }
}

void Whole(brBound const &s, brBound *out) {
  for (int l = 0; l < s.Size(0); l++) out->Insert(s.Curve(l), Missing(s.Cross(l)) ? brCurve() : s.Cross(l), -1);
}

}  // namespace

// Cuts two opposite sides so that both have the same number of pieces at matching parameters. The
// second side is handled reversed, running along with the first, and is turned back at the end
// together with its parameters.
bool brSfLib1::MatchSides(brBound const &A, brBound const &Bin, brBound *pA, brBound *pB, brArray<double> *prmA,
                          brArray<double> *prmB, brArray<double> *merged, brArray<double> *mergedB, double tol) {
  if (tol < 0.0) tol = brGeomEps::Dist();
  *pA = brBound(), *pB = brBound();
  brArray<double> fA = JointsOf(A);
  // Two single curves already match on [0, 1], so nothing is cut.
  if (A.Size(0) == 1 && Bin.Size(0) == 1) {
    pA->Insert(A.Curve(0), A.Cross(0), -1);
    pB->Insert(Bin.Curve(0), Bin.Cross(0), -1);
    *prmA = fA, *prmB = fA.Copy(), *merged = fA.Copy(), *mergedB = fA.Copy();
    return true;
  }
  brBound B = Bin.Copy();
  B.Reverse();
  brArray<double> fB = JointsOf(B), q;
  // A single curve has no inner joints of its own; it takes over those of the other side, which
  // stays whole.
  if (A.Size(0) == 1) {
    q = fB.Copy();
    for (int j = 0; j + 1 < q.Size() && q[j] < 1.0; j++)
      pA->Insert(Cut(A.Curve(0), q[j], q[j + 1]), Cut(A.Cross(0), q[j], q[j + 1]), -1);
    Whole(B, pB);
  } else if (B.Size(0) == 1) {
    q = fA.Copy();
    for (int j = 0; j + 1 < q.Size() && q[j] < 1.0; j++)
      pB->Insert(Cut(B.Curve(0), q[j], q[j + 1]), Cut(B.Cross(0), q[j], q[j + 1]), -1);
    Whole(A, pA);
  } else {
    std::vector<double> all;
    for (int i = 0; i < fA.Size(); i++) all.push_back(fA[i]);
    for (int i = 0; i < fB.Size(); i++) all.push_back(fB[i]);
    std::sort(all.begin(), all.end(), [](double a, double b) { return CmpPrm(a, b) < 0; });
    for (std::size_t j = 0; j + 1 < all.size();) {
      // Of two joints closer than tol, the one farther from its nearer end of the range is
      // dropped, which keeps 0 and 1 exact. With tol 0.001, 0 and 0.0005 leave 0, while 0.9995 and
      // 1 leave 1. The index stays put after an erase to test the new neighbour.
      if (std::fabs(all[j] - all[j + 1]) <= tol)
        all.erase(all.begin() + static_cast<std::ptrdiff_t>(all[j] < 0.5 ? j + 1 : j));
      else
        j++;
    }
    if (all.size() < 2 || all.front() != 0.0 || all.back() != 1.0) return false;
    q = brArray<double>(all.data(), static_cast<int>(all.size()));
    // Moves the joints of both sides onto the merged values, as CutSides needs exact matches. A
    // joint with no merged value within tol makes the match fail.
    for (brArray<double> *f : {&fA, &fB}) {
      int k = 0;
      for (int i = 0; i < f->Size(); i++) {
        while (k < q.Size() && !(std::fabs((*f)[i] - q[k]) <= tol)) k++;
        if (k >= q.Size()) return false;
        // Two joints of one side falling on the same value would leave a piece of no length.
        if (i > 0 && (*f)[i - 1] == q[k]) return false;
        (*f)[i] = q[k];
      }
    }
    CutSides(A, fA, q, pA);
    CutSides(B, fB, q, pB);
  }
  *prmA = fA;
  *prmB = brSfFlipPrm(fB);
  *merged = q;
  *mergedB = brSfFlipPrm(q);
  // Brings the pieces back to the boundary's direction, in line with the flipped parameters above.
  pB->Reverse();
  return true;
}

// ---- ruled surfaces -----------------------------------------------------------------------

void brSfLib1::FillRuled(brSurface *out, brArray<double> const &prm, brBound const &A, brBound const &B) {
  // Both boundaries must run the same way and have one piece per interval of prm. They become the
  // outer rows of the control grid, and the two inner rows are interpolated between them.
  int m = A.Size(0);
  if (m < 1 || B.Size(0) != m || prm.Size() != m + 1) throw brErrNoIntpl("brSfLib1", 4210);
  brSfCompo *d = new brSfCompo;
  try {
    int C = 3 * m + 1;
    d->UKnots = prm.Copy();
    d->VKnots = brArray<double>(2);
    d->VKnots[0] = 0.0, d->VKnots[1] = 1.0;
    d->CtlGrid = brArray<brVector>(4 * C);
    brVector *g = d->CtlGrid.Data();
    for (int row : {0, 3}) {
      brBound const &S = row == 0 ? A : B;
      for (int w = 0; w < m; w++) {
        brCurve const &c = S.Curve(w);
        brVector p[4];
        // Curves of type 2 supply their four control points, read back to front when the curve
        // runs against its data. Other types are entered as the straight segment between their
        // ends.
        if (c.CvType() == 2) {
          brArray<brVector> q = c.CtlPnts();
          for (int k = 0; k < 4; k++) p[k] = q[c.TstDir() ? 3 - k : k];
        } else {
          p[0] = c.StrPnt(), p[3] = c.EndPnt();
          p[1] = (2.0 * p[0] + p[3]) / 3.0, p[2] = (p[0] + 2.0 * p[3]) / 3.0;
        }
        for (int k = 0; k < 4; k++) g[row * C + 3 * w + k] = p[k];
      }
      double pt = brGeomEps::Prm();
      for (int k = 1; k < m; k++) {
        double h0 = prm[k] - prm[k - 1], h1 = prm[k + 1] - prm[k];
        if (!(h0 > pt && h1 > pt)) continue;
        // Shifts both neighbours of a joint by the same amount so that the joint divides them in
        // the ratio of the intervals, giving equal derivatives on both sides. With intervals 0.25
        // and 0.75, L = 0, joint 2 and R = 4, the shift is 1; then (2 - 1) / 0.25 = (5 - 2) / 0.75
        // = 4.
        double r = h0 / (h0 + h1);
        brVector &L = g[row * C + 3 * k - 1], &R = g[row * C + 3 * k + 1];
        brVector dlt = g[row * C + 3 * k] - ((1.0 - r) * L + r * R);
        L += dlt, R += dlt;
      }
    }
    for (int c = 0; c < C; c++) {
      // Must follow the joint correction, since the inner rows are computed from the final outer
      // ones; thirds make the surface linear in v.
      g[C + c] = (2.0 * g[c] + g[3 * C + c]) / 3.0;
      g[2 * C + c] = (g[c] + 2.0 * g[3 * C + c]) / 3.0;
    }
    d->BindPatches(1);
  } catch (...) {
    // Until a brSurface takes the new object over, it has to be deleted here.
    delete d;
    throw;
  }
  *out = brSurface(d);
}

// ---- helpers of the curved forms ----------------------------------------------------------

brCurve brSfLib1::CvToBez3(brCurve const &c) {
  // Rewrites a type 1 curve as a cubic with points at thirds, so that FillRevolve can compare it
  // with a grid border point by point. Other curves pass through unchanged.
  if (c.CvData() && c.CvType() != 1) return c;
  brVector p[4];
  p[0] = c.StrPnt(), p[3] = c.EndPnt();
  p[1] = (2.0 * p[0] + p[3]) / 3.0, p[2] = (p[0] + 2.0 * p[3]) / 3.0;
  brCurve out;
  out.SetBez3(p, c.CvTol());
  return out;
}

brCurve brSfLib1::BndToCompo(brBound const &pieces, brArray<double> const &prm) {
  int m = pieces.Size(0);
  if (m < 1 || prm.Size() != m + 1) throw brErrNoIntpl("brSfLib1", 4220);
  brArray<brVector> P(m + 1), D(m + 1);
  for (int k = 0; k < m; k++) P[k] = pieces.Curve(k).StrPnt();
  P[m] = pieces.Curve(m - 1).EndPnt();
  // Piece end vectors refer to a unit range, so they are divided by the interval length. At an
  // inner joint both vectors are summed over the two intervals, the length-weighted mean.
  D[0] = pieces.Curve(0).StrVec() / (prm[1] - prm[0]);
  for (int k = 1; k < m; k++)
    D[k] = (pieces.Curve(k - 1).EndVec() + pieces.Curve(k).StrVec()) / (prm[k + 1] - prm[k - 1]);
  D[m] = pieces.Curve(m - 1).EndVec() / (prm[m] - prm[m - 1]);
  return brSfCompoCurvePnt(prm, P, D, 0.0);
}

// Accepts four sides as a surface of revolution when c0 and c2 are arcs about one axis with equal
// sweep, and c1 is c3 turned by that sweep. It then builds the surface, pulls its border onto the
// given curves and writes out only on success.
bool brSfLib1::FillRevolve(brSurface *out, brCurve const &c0, brCurve const &c1, brCurve const &c2, brCurve const &c3) {
  double sec = brGeomEps::Sec(), dt = brGeomEps::Dist(), pt = brGeomEps::Prm();
  brCurve r2 = c2.Reversed();
  brVector O0, X0, Y0, N0, O2, X2, Y2, N2;
  double R0 = 0, a0 = 0, R2 = 0, a2 = 0;
  if (!c0.IsArc(&O0, &X0, &Y0, &N0, &R0, &a0, sec) || !r2.IsArc(&O2, &X2, &Y2, &N2, &R2, &a2, sec)) return false;
  double Rmax = std::max(R0, R2);
  if (!(Rmax > dt)) return false;
  // Turns the distance tolerance into one for angles and unit vectors by dividing by the larger
  // radius, kept between the parameter resolution and 0.01.
  double Q = std::clamp(sec / Rmax, pt, 0.01);
  if (std::fabs(a0 - a2) > Q || !(X2 - X0).IsZero(Q) || !(Y2 - Y0).IsZero(Q) || !(N2 - N0).IsZero(Q)) return false;
  // Both the second centre and a point one normal further must lie near the first axis; the second
  // point also catches a tilted axis.
  brVector f = O2 - O0, e = O2 + N2 - O0;
  if ((f - N0 * (f * N0)).Length() > sec || (e - N0 * (e * N0)).Length() > sec) return false;
  // Axis, start direction and sweep are averaged over the two arcs, so neither one is favoured; M
  // is made perpendicular to N again afterwards.
  brVector L = (O0 + O2) / 2.0, N = brSfUnitSq((N0 + N2) / 2.0), M = (X0 + X2) / 2.0;
  M = brSfUnitSq(M - N * (M * N));
  double A = (a0 + a2) / 2.0;
  // c3 runs from the second arc to the first, so it is reversed before being turned onto c1.
  brCurve t3 = c3.Reversed().Copy();
  t3.Rotate(L, N, A);
  if (!t3.IsSame(c1, 0, sec)) return false;
  // Angle steps between the joints of the larger arc.
  // The joints are read off the datum in its own order; a guide that runs against its datum
  // takes them back to front, so that the steps still turn from the arc's start to its end.
  brCurve guide = (R0 >= R2 ? c0 : r2).Copy();
  bool against = guide.TstDir();
  if (against) guide = guide.Reversed().Copy();
  brArray<brVector> J;
  if (guide.KnotData(nullptr, &J, nullptr) == 0 || J.Size() < 2) {
    J = brArray<brVector>(2);
    J[0] = guide.StrPnt(), J[1] = guide.EndPnt();
  }
  if (against)
    for (int i = 0, j = J.Size() - 1; i < j; i++, j--) std::swap(J[i], J[j]);
  brArray<double> steps(J.Size() - 1);
  for (int i = 0; i + 1 < J.Size(); i++) {
    brVector a = J[i] - L, b = J[i + 1] - L;
    a = a - N * (a * N), b = b - N * (b * N);
    // A joint on the axis has no direction from which an angle could be measured.
    if (a.Length2() <= brGeomEps::Dist2() || b.Length2() <= brGeomEps::Dist2()) return false;
    steps[i] = brSfUnitSq(a).Angle(brSfUnitSq(b), N);
  }
  // The library reads the profile's datum as stored, so the datum itself must run from the start
  // of c0 to the start of reversed c2: a projection that runs against its datum already holds
  // that order and only drops its direction flag.
  brCurve profile = c3.ProjPlane(L, N % M);
  if (profile.TstDir())
    profile = profile.Reversed();
  else
    profile.Reverse();
  brSurface s;
  try {
    s.SetCompoVec(profile, L, N, steps, 0.0);
  } catch (brError const &) {
    return false;
  }
  brSfCompo *d = dynamic_cast<brSfCompo *>(s.SfData());
  if (!d) return false;
  int nu = d->NumU(), nv = d->NumV(), C = 3 * nu - 2, R = 3 * nv - 2;
  brCurve b0 = CvToBez3(c0), b2 = CvToBez3(c2), b1 = CvToBez3(c1), b3 = CvToBez3(c3);
  // The border is compared point by point below, which needs equal control point counts on the
  // grid and the curves.
  if (b0.CtlNum() != C || b2.CtlNum() != C || b1.CtlNum() != R || b3.CtlNum() != R) return false;
  bool moved = false;
  auto snap = [&](brVector &g, brVector const &x) {
    // Border points within the distance tolerance are left alone; others take the boundary's point
    // and mark the surface for rebuilding.
    if (!(g - x).IsZero(dt)) g = x, moved = true;
  };
  brVector *g = d->CtlGrid.Data();
  for (int j = 0; j < C; j++) {
    snap(g[j], b0.CtlPnt(b0.TstDir() ? C - 1 - j : j));
    // c2 runs against u, so its points are taken from the far end, or from the near one if the
    // curve also runs against its data. The same applies to c3 along v.
    snap(g[(R - 1) * C + j], b2.CtlPnt(b2.TstDir() ? j : C - 1 - j));
  }
  for (int k = 0; k < R; k++) {
    snap(g[k * C], b3.CtlPnt(b3.TstDir() ? k : R - 1 - k));
    snap(g[k * C + C - 1], b1.CtlPnt(b1.TstDir() ? R - 1 - k : k));
  }
  if (moved) {
    auto joints = [](brCurve const &c) {
      brArray<double> k;
      c.KnotData(&k, nullptr, nullptr);
      return c.TstDir() ? brSfFlipPrm(k) : k;
    };
    // With inner joints present, the surface takes the spacing of the boundary curves as long as
    // the counts agree.
    if (nu > 2) {
      brArray<double> k = joints(c0);
      if (k.Size() == nu) d->UKnots = k;
    }
    if (nv > 2) {
      brArray<double> k = joints(c1);
      if (k.Size() == nv) d->VKnots = k;
    }
    // The control points have changed underneath the patches, so their work data is cleared before
    // the nodes are read for the rebuild.
    for (int p = 0; p < d->Patches.Size(); p++) d->Patches[p]->ClrWork(0xCu);
    brArray<double> U, V;
    brArray<brVector> P, Pu, Pv, Puv;
    s.KnotData(&U, &V, &P, &Pu, &Pv, &Puv);
    brSurface t;
    t.SetCompoPrm(U, V, P, Pu, Pv, Puv, 0.0);
    s = t;
  }
  auto simple = [](brCurve const &c) { return !c.CvData() || c.CvType() == 1 || c.CvType() == 2; };
  // With no composite side involved, the result is reduced to a plain bicubic patch of 16 points.
  if (simple(c0) && simple(c1) && simple(c2) && simple(c3)) {
    if (s.KnotData(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr) != 1) return false;
    brArray<brVector> pts = s.CtlPnts();
    if (pts.Size() < 16) return false;
    brSurface p;
    p.SetGreg3(pts.Data(), 1);
    s = p;
  }
  *out = s;
  return true;
}

// ---- composite sides split into cubic sides -----------------------------------------------

int brSfLib1::SplitBound(brBound const &b, brBound *out) {
  // Replaces each composite side (type 3) by one side per cubic segment. With out null it just
  // reports whether there is anything to split, and when there isn't, out is left unwritten.
  int n = b.Size(0);
  if (n < 1) return 0;
  int total = 0;
  bool any = false;
  for (int i = 0; i < n; i++) {
    brCurve const &c = b.Curve(i);
    if (c.CvType() == 3) {
      if (!out) return 1;
      any = true;
      // A composite of s segments has 3s + 1 control points, so 10 points give 3 sides.
      total += (c.CtlNum() - 1) / 3;
    } else {
      total++;
    }
  }
  if (!any) return 0;
  int flags = b.DataFlag();
  brBound nb(total, flags);
  int k = 0;
  double dt = brGeomEps::Dist();
  for (int i = 0; i < n; i++) {
    brCurve const &c = b.Curve(i), &x = b.Cross(i);
    bool cross = x.CvData() && !x.TstAuto();
    brVector crd0, crd1, col0, col1;
    // Values belong to the corner at a side's start; the next corner, wrapping after the last
    // side, supplies those at its end.
    if (flags & 2) crd0 = b.Coord(i), crd1 = b.Coord((i + 1) % n);
    if (flags & 4) col0 = b.Color(i), col1 = b.Color((i + 1) % n);
    if (c.CvType() != 3) {
      nb.Curve(k) = c;
      if (cross) nb.Cross(k) = x;
      if (flags & 2) nb.Coord(k) = crd0;
      if (flags & 4) nb.Color(k) = col0;
      k++;
      continue;
    }
    brArray<brVector> P = c.CtlPnts();
    // Puts the control points in the direction of the boundary; the knots are flipped below for
    // the same reason.
    if (c.TstDir()) P.Reverse();
    int segs = (P.Size() - 1) / 3;
    brArray<double> K;
    if (cross || (flags & 6)) {
      c.KnotData(&K, nullptr, nullptr);
      if (c.TstDir()) K = brSfFlipPrm(K);
    }
    for (int j = 0; j < segs; j++, k++) {
      nb.Curve(k) = brCurve();
      nb.Curve(k).SetBez3(P.Data() + 3 * j, c.CvTol());
      // Parameter at which this piece starts, or an even fraction when there are too few knots.
      // With knots 0, 0.3, 1, the second piece starts with 0.7 of the first corner's value and 0.3
      // of the next one's.
      double r = K.Size() > j + 1 ? K[j] : static_cast<double>(j) / segs;
      if (cross && K.Size() > j + 1) nb.Cross(k) = Cut(x, K[j], K[j + 1]);
      if (flags & 2) nb.Coord(k) = (1.0 - r) * crd0 + r * crd1;
      if (flags & 4) nb.Color(k) = (1.0 - r) * col0 + r * col1;
    }
  }
  (void)dt;
  if (flags & 1)
    for (int j = 0; j < total; j++) nb.PntNorm(j) = brVector();
  *out = nb;
  return 1;
}

// Probes the boundaries first, so that an array with nothing to split is left as it is and 0 comes
// back. Otherwise the array is replaced, with copies standing in for boundaries that needed no
// split.
int brSfLib1::SplitBounds(brArray<brBound> &bs) {
  int first = -1;
  for (int i = 0; i < bs.Size() && first < 0; i++)
    if (SplitBound(bs[i], nullptr)) first = i;
  if (first < 0) return 0;
  brArray<brBound> out(bs.Size());
  for (int i = 0; i < bs.Size(); i++)
    if (!SplitBound(bs[i], &out[i])) out[i] = bs[i].Copy();
  bs = out;
  return 1;
}
