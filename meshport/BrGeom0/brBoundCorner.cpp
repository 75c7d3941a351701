// Corner analysis of face boundaries before they are patched: real corners, segments of sides
// joined smoothly with their corner parameters, and the tests of a boundary's shape. The
// results stay on the side curves as temporary attributes.
#include <cmath>

#include "brAtValue.h"
#include "brError.h"
#include "brGeomElem.h"
#include "brGeomEps.h"
#include "brSfLib0.h"

namespace {

char const *const kNormal = "c%Normal";
char const *const kIntNrm = "c%IntNrm";
// Start number: the side before the segment's first side, so a reader adds 1 to get the segment's
// start. The end number is the side that begins the next segment.
char const *const kSgSNum = "c%SgSNum";
char const *const kSgENum = "c%SgENum";
// The share of the segment at which a side starts and ends. Both are stored only when they differ
// from the defaults 0 and 1.
char const *const kSgSPrm = "c%SgSPrm";
char const *const kSgEPrm = "c%SgEPrm";

constexpr unsigned kPlaced = 1u;
constexpr char kSrc[] = "brSfLib0";
constexpr int kLineNoSide = 1043;

brCurve &Side(brBound const &b, int i) {
  int n = b.Size(0);
  // Accepts negative indices too: with 4 sides, -1 gives side 3.
  return b.Curve(((i % n) + n) % n);
}

void PutVec(brCurve &c, char const *name, brVector const &v) {
  brAtVector *a = new brAtVector(name);
  brPtr<brAtData> hold(a);
  a->SetData(&v, 1);
  c.SetAttr(hold, 0);
}

void PutInt(brCurve &c, char const *name, int v) {
  brAtInt *a = new brAtInt(name);
  brPtr<brAtData> hold(a);
  a->SetData(&v, 1);
  c.SetAttr(hold, 0);
}

void PutDouble(brCurve &c, char const *name, double v) {
  brAtDouble *a = new brAtDouble(name);
  brPtr<brAtData> hold(a);
  a->SetData(&v, 1);
  c.SetAttr(hold, 0);
}

// The first vector of a vector attribute, or false when the curve has none.
bool GetVec(brCurve const &c, char const *name, brVector *v) {
  brPtr<brAtData> a = c.FindAttr(name);
  if (!a || a->AtClass() != 3 || a->AtSize() < 1) return false;
  // v may be null when only the presence of the attribute is asked for.
  if (v) *v = static_cast<brVector const *>(a->AtData())[0];
  return true;
}

// Here the length itself is held against Dist2, a finer cut-off than in UnitSq, since the argument
// is a cross product and may be small for short tangents.
brVector UnitSq2(brVector const &v) {
  double l2 = v.Length2(), t = brGeomEps::Dist2();
  if (l2 <= t * t) return brVector();
  return v / std::sqrt(l2);
}

brVector UnitSq(brVector const &v) {
  double l2 = v.Length2();
  if (l2 <= brGeomEps::Dist2()) return brVector();
  return v / std::sqrt(l2);
}

}  // namespace

// Shares out the range 0 to 1 over the sides from a up to, but not including, e, so that speed
// carries over each joint. If one side ends with tangent length 2 and the next starts with 4,
// their widths are 1 and 2 and the result is 1/3 and 1. Tangents that vanish or differ wildly fall
// back to plain values.
brArray<double> brSfLib0::SegmentPrm(brBound const &b, int a, int e) {
  int n = b.Size(0);
  int count = ((n + e - a) % n + n) % n;
  if (count < 2) count = 2;
  brArray<double> L(count);
  double dt = brGeomEps::Dist();
  L[0] = 1.0;
  for (int k = 1; k < count; k++) {
    double d = Side(b, a + k - 1).EndVec().Length();
    if (d <= dt) d = 1.0;
    double rho = Side(b, a + k).StrVec().Length() / d;
    if (rho > 10000.0) rho = 1.0;
    L[k] = L[k - 1] * rho;
  }
  double S = 0.0;
  for (int k = 0; k < count; k++) S += L[k];
  brArray<double> r(count);
  double run = 0.0;
  for (int k = 0; k < count; k++) {
    run += L[k];
    r[k] = run / S;
  }
  // Set exactly, because MarkCorners compares the end parameter with 1.0 and rounding would leave
  // a needless attribute.
  r[count - 1] = 1.0;
  return r;
}

// Finds the real corners, then either groups the sides between them into segments or, with fewer
// than two corners, aims every side's start at the centre. Results of an earlier run are removed
// first, since a missing attribute has a meaning of its own.
void brSfLib0::MarkCorners(brBound const &b) {
  int n = b.Size(0);
  // Every corner test reads the side before it; a boundary without sides has no corners.
  if (n < 1) throw brErrInvSurface(kSrc, kLineNoSide);
  for (int i = 0; i < n; i++) {
    brCurve &c = b.Curve(i);
    c.ClrWork(kPlaced);
    for (char const *name : {kNormal, kIntNrm, kSgSNum, kSgENum, kSgSPrm, kSgEPrm}) c.DelAttr(name, 0);
  }
  double dt = brGeomEps::Dist();
  bool haveNormal = false;
  brVector bn;
  // The boundary normal is worked out on first need and then reused.
  auto boundNormal = [&]() {
    if (!haveNormal) {
      bn = b.Normal(nullptr);
      haveNormal = true;
    }
    return bn;
  };
  int r = 0;
  for (int i = 0; i < n; i++) {
    brCurve &cur = Side(b, i), &prev = Side(b, i - 1);
    brVector S = cur.StrVec(), E = prev.EndVec(), N;
    // Without a tangent on both sides no angle can be measured, so the joint counts as a corner
    // and takes the boundary's normal.
    if (S.IsZero(dt) || E.IsZero(dt)) {
      N = boundNormal();
    } else if (prev.Continuity(cur, 1) == 0) {
      N = UnitSq2(E % S);
      // Tangents that fold straight back have no cross product either.
      if (N.IsZero(dt)) N = boundNormal();
    } else {
      continue;
    }
    PutVec(cur, kNormal, N);
    ++r;
  }
  if (r >= 2) {
    for (int e = 0; e < n; e++) {
      // A segment is handled whole from whichever of its sides comes up first; the flag keeps its
      // other sides from repeating it.
      if (Side(b, e).TstWork(kPlaced)) continue;
      int i0 = e;
      while (!GetVec(Side(b, i0), kNormal, nullptr)) i0 = (i0 + n - 1) % n;
      brVector N0, N1;
      GetVec(Side(b, i0), kNormal, &N0);
      brVector T0 = -Side(b, i0 - 1).EndVec();
      // From a corner the search for the next one must start a side further on, or it would find
      // the same corner.
      int i1 = i0 == e ? (e + 1) % n : e;
      while (!GetVec(Side(b, i1), kNormal, nullptr)) i1 = (i1 + 1) % n;
      GetVec(Side(b, i1), kNormal, &N1);
      brVector T1 = Side(b, i1).StrVec();
      int m = ((i1 - i0) % n + n) % n;
      if (m == 0) m = n;
      brArray<double> c;
      if (m == 1) {
        c.Resize(1);
        c[0] = 1.0;
      } else {
        c = SegmentPrm(b, i0, i1);
      }
      for (int k = 0; k < m; k++) {
        brCurve &x = Side(b, i0 + k);
        if (k >= 1) {
          // At a smooth joint the corner normals and the neighbouring sides' tangents are blended
          // by the joint's share t, and the part along the normal is taken out.
          double t = c[k - 1];
          brVector N = UnitSq((1.0 - t) * N0 + t * N1);
          brVector T = (1.0 - t) * T0 + t * T1;
          T = T - (N * T) * N;
          PutVec(x, kIntNrm, T);
          if (t != 0.0) PutDouble(x, kSgSPrm, t);
        }
        if (c[k] != 1.0) PutDouble(x, kSgEPrm, c[k]);
        // With 5 sides and a segment from corner 1 to corner 4, sides 2 and 3 store start number
        // 0, and sides 1 and 2 store end number 4.
        if (k >= 1) PutInt(x, kSgSNum, (i0 - 1 + n) % n);
        if (k < m - 1) PutInt(x, kSgENum, i1);
        x.SetWork(kPlaced);
      }
    }
    for (int i = 0; i < n; i++) b.Curve(i).ClrWork(kPlaced);
  } else {
    brVector C = b.CenPnt();
    for (int e = 0; e < n; e++) {
      brCurve &x = b.Curve(e);
      brVector T = (C - x.StrPnt()) * (1.0 / 3.0);
      // A lone corner gives up its normal, which only flattens the inner vector here; DivideBound
      // takes its segment path when it finds a normal on any side.
      brPtr<brAtData> a = x.DelAttr(kNormal, 0);
      if (a && a->AtClass() == 3 && a->AtSize() >= 1) {
        brVector N = static_cast<brVector const *>(a->AtData())[0];
        T = T - (N * T) * N;
      }
      PutVec(x, kIntNrm, T);
    }
  }
}

// A boundary with no usable normal counts as planar; otherwise each side is checked against its
// own tolerance.
bool brSfLib0::IsPlanarBound(brBound const &b) {
  brVector N = b.Normal(nullptr), C = b.CenPnt();
  if (N.IsZero(brGeomEps::Dist())) return true;
  int n = b.Size(0);
  for (int i = 0; i < n; i++)
    if (!b.Curve(i).IsOnPlane(C, N, b.Curve(i).CvTol())) return false;
  return true;
}

// Meaningful after MarkCorners: false means that every joint is a real corner.
bool brSfLib0::HasInnerVector(brBound const &b) {
  int n = b.Size(0);
  for (int i = 0; i < n; i++)
    if (GetVec(b.Curve(i), kIntNrm, nullptr)) return true;
  return false;
}
