// Division of an n-sided face boundary into three- and four-sided regions that meet at one
// centre point, each optionally covered by a cubic Gregory patch. The corner analysis left on
// the side curves (real corners, segments of smoothly joined sides) steers where the centre,
// the side midpoints and the cross directions go.
#include <cmath>
#include <vector>

#include "brAtValue.h"
#include "brError.h"
#include "brGeomElem.h"
#include "brGeomEps.h"
#include "brSfGreg3.h"
#include "brSfLib0.h"

namespace {

constexpr char kSrc[] = "brSfLib0Poly";
constexpr int kLineNoSide = 724;
constexpr int kLineSegments = 2601;

constexpr double kTwoThirds = 0.6666666666666666;
constexpr double kPi = 3.141592653589793;

brVector Unit(brVector const &v) {
  double l2 = v.Length2();
  if (l2 <= brGeomEps::Dist2()) return brVector();
  return v / std::sqrt(l2);
}

bool Absent(brCurve const &c) { return c.CvData() == nullptr; }

bool FindVec(brCurve const &c, char const *name, brVector *v) {
  brPtr<brAtData> a = c.FindAttr(name);
  if (!a || a->AtClass() != 3 || a->AtSize() < 1) return false;
  if (v) *v = static_cast<brVector const *>(a->AtData())[0];
  return true;
}

int IntAttr(brCurve const &c, char const *name, int def) {
  brPtr<brAtData> a = c.FindAttr(name);
  if (!a || a->AtClass() != 1 || a->AtSize() < 1) return def;
  return static_cast<int const *>(a->AtData())[0];
}

double DblAttr(brCurve const &c, char const *name, double def) {
  brPtr<brAtData> a = c.FindAttr(name);
  if (!a || a->AtClass() != 2 || a->AtSize() < 1) return def;
  double v = static_cast<double const *>(a->AtData())[0];
  return std::isfinite(v) ? v : def;
}

int Wrap(int i, int n) { return ((i % n) + n) % n; }

// A divisor within the parameter tolerance of zero counts as 1.
double Div(double d) { return std::fabs(d) <= brGeomEps::Prm() ? 1.0 : d; }

brVector At(brCurve const &c, double t) {
  brVector p;
  c.Eval(t, &p, nullptr, nullptr);
  return p;
}

brVector DerivAt(brCurve const &c, double t) {
  brVector p, d;
  c.Eval(t, &p, &d, nullptr);
  return d;
}

// A side that has a datum; a side without one stands as the straight line of its ends.
brCurve Solid(brCurve const &c) {
  if (c.CvData()) return c;
  brCurve l;
  l.SetLine(c.StrPnt(), c.EndPnt(), c.CvTol());
  return l;
}

brCurve Bezier(brVector const *p, double tol) {
  brCurve c;
  c.SetBez3(p, tol);
  return c;
}

// Gives c the direction flag dir without changing its shape: the datum turns round with the
// flag.
void RunAs(brCurve &c, bool dir) {
  if (!c.CvData() || (c.TstDir() != 0) == dir) return;
  c.Reverse();
  c = c.Reversed();
}

// One piece of the face boundary between two boundary points.
struct Piece {
  brCurve cv;
  brCurve cross;   // runs from the piece's end to its start; empty when none
  int flag = 0;    // 2: its end is a straight side's midpoint; 1: its start is
  int segStart = 0;
  int endPnt = -1;  // boundary point at its end, -1 none
  brVector crd, col;
};

}  // namespace

brVector brSfLib0::CornerNormal(brBound const &b, int i) {
  brVector v;
  FindVec(b.Curve(Wrap(i, b.Size(0))), "c%Normal", &v);
  return v;
}

brVector brSfLib0::InnerVector(brBound const &b, int i) {
  brVector v;
  FindVec(b.Curve(Wrap(i, b.Size(0))), "c%IntNrm", &v);
  return v;
}

brCurve brSfLib0::ShiftEnd(brCurve const &c, int end, brVector const &off) {
  brVector P0 = c.StrPnt(), P3 = c.EndPnt();
  brVector N0 = P0 + (end == 1 ? off : brVector()), N3 = P3 + (end == 2 ? off : brVector());
  brCurve r;
  if (!c.CvData() || c.CvType() == 1) {
    r.SetLine(N0, N3, c.CvTol());
  } else {
    brVector T0 = c.StrVec(), T1 = c.EndVec();
    double old2 = (P3 - P0).Length2();
    if (old2 > brGeomEps::Dist2()) {
      double s = std::sqrt((N3 - N0).Length2() / old2);
      T0 *= s;
      T1 *= s;
    }
    brVector cp[4] = {N0, N0 + T0 / 3.0, N3 - T1 / 3.0, N3};
    r.SetBez3(cp, c.CvTol());
  }
  // The new curve runs the source's way and keeps its direction flag.
  RunAs(r, c.TstDir() != 0);
  return r;
}

brArray<brBound> &brSfLib0::DivideBound(brArray<brBound> &out, brBound const &B, brArray<brSurface> *sfs,
                                        brArray<int> *kinds, brArray<brVector> *mids, int mode, int count,
                                        double tol) {
  int n = B.Size(0);
  if (n < 1) throw brErrInvSurface(kSrc, kLineNoSide);
  int flags = B.DataFlag();
  bool tex = flags & 2, colr = flags & 4;
  double dt = brGeomEps::Dist(), tp = brGeomEps::Prm();
  double ctol = B.Curve(0).CvTol();
  brArray<brBound> res;

  // A triangle with one distinguished corner is one patch with its collapsed side there.
  if (n == 3) {
    brVector N = B.Normal(nullptr);
    int real = 0, smooth = 0, ri = -1, si = -1;
    for (int i = 0; i < 3; i++) {
      int j = B[i].JointType(B[(i + 1) % 3], N);
      if (j == 1 || j == 3) {
        real++;
        ri = i;
      } else {
        smooth++;
        si = i;
      }
    }
    int a = real == 1 ? ri : (smooth == 1 ? si : -1);
    if (a >= 0) {
      int a1 = (a + 1) % 3, a2 = (a + 2) % 3;
      brBound T(3, flags);
      T.Curve(0) = B[a2];
      T.Curve(1) = B[a];
      T.Curve(2) = B[a1];
      int src[3] = {a2, a, a1};
      // Point normals are not carried into the regions (their slots keep the default).
      for (int k = 0; k < 3; k++) {
        if (tex) T.Coord(k) = B.Coord(src[k]);
        if (colr) T.Color(k) = B.Color(src[k]);
      }
      brCurve K;
      if (Absent(B.Cross(a2))) {
        brVector d[4];
        brGreg3CrossCurve(B[a1], B[a2], B[a], d);
        K = Bezier(d, 0.0);
      } else {
        K = B.Cross(a2).Reversed();
      }
      T.Cross(0) = K;
      res.Insert(T, -1);
      if (sfs) {
        brSurface s;
        brGreg3FromTriangle(&s, B[a1], B[a2], B[a], nullptr, &K, nullptr);
        sfs->Insert(s, -1);
      }
      if (kinds) kinds->Insert(0, -1);
      out = res;
      return out;
    }
  }

  // Straightness of the sides.
  std::vector<int> straight(static_cast<size_t>(n), 0);
  if (tol > 0.0) {
    for (int i = 0; i < n; i++) {
      brArray<brVector> pts;
      B[i].Divide(mode, count, nullptr, &pts, tol);
      straight[static_cast<size_t>(i)] = pts.Size() <= 2 ? 1 : 0;
    }
  }
  brVector cCrd, cCol;
  for (int i = 0; i < n; i++) {
    if (tex) cCrd += B.Coord(i);
    if (colr) cCol += B.Color(i);
  }
  cCrd /= n;
  cCol /= n;
  auto crdOf = [&](int i) { return tex ? B.Coord(Wrap(i, n)) : brVector(); };
  auto colOf = [&](int i) { return colr ? B.Color(Wrap(i, n)) : brVector(); };

  bool segRoad = false;
  for (int i = 0; i < n && !segRoad; i++) segRoad = FindVec(B[i], "c%Normal", nullptr);

  std::vector<Piece> pieces;
  std::vector<brVector> bpts, inner;
  brVector csum;
  int m = 0;
  if (segRoad) {
    // Segment starts, following the segment ends round the boundary once.
    int s0 = Wrap(IntAttr(B[0], "c%SgSNum", n - 1) + 1, n);
    std::vector<int> starts{s0};
    for (int x = Wrap(IntAttr(B[s0], "c%SgENum", s0 + 1), n); x != s0; x = Wrap(IntAttr(B[x], "c%SgENum", x + 1), n)) {
      if (static_cast<int>(starts.size()) >= n) throw brErrInvSurface(kSrc, kLineSegments);
      starts.push_back(x);
    }
    m = static_cast<int>(starts.size());
    double rw = 0.25;
    if (m % 2 != 0) {
      double c = std::cos(kPi / m);
      rw = 0.5 * c / (1.0 + c);
    }
    for (int g = 0; g < m; g++) {
      int i0 = starts[static_cast<size_t>(g)], i1 = starts[static_cast<size_t>((g + 1) % m)];
      int il = Wrap(i1 - 1, n), ip = Wrap(i0 - 1, n);
      int cnt = Wrap(i1 - i0, n);
      if (cnt == 0) cnt = n;
      brVector Ns = CornerNormal(B, i0), Ne = CornerNormal(B, i1);
      brVector Ts = -B[i0].StrVec() / Div(DblAttr(B[i0], "c%SgEPrm", 1.0));
      brVector Te = -B[il].EndVec() / Div(1.0 - DblAttr(B[il], "c%SgSPrm", 0.0));
      brVector Un = B[i1].StrVec() / Div(DblAttr(B[i1], "c%SgEPrm", 1.0));
      brVector Up = -B[ip].EndVec() / Div(1.0 - DblAttr(B[ip], "c%SgSPrm", 0.0));
      brVector Ce = Absent(B.Cross(il)) ? -Unit((Un % Te) % Te) : At(B.Cross(il), 1.0);
      brVector Cs = Absent(B.Cross(i0)) ? -Unit((Up % Ts) % Ts) : At(B.Cross(i0), 0.0);
      double xe = 0.0, ye = 0.0, xs = 0.0, ys = 0.0;
      Un.CrossLine(Ce, Te, xe, ye, dt, dt);
      Up.CrossLine(Cs, Ts, xs, ys, dt, dt);
      bool centred = false;
      for (int k = 0; k < cnt; k++) {
        int y = Wrap(i0 + k, n);
        brCurve side = Solid(B[y]);
        double s = DblAttr(B[y], "c%SgSPrm", 0.0), t = DblAttr(B[y], "c%SgEPrm", 1.0), span = t - s;
        double sc = 1.0;
        if (n == 3) {
          double l1 = (B[i1].EndPnt() - B[i1].StrPnt()).Length();
          int o = Wrap(i0 + 2, 3);
          double l2 = (B[o].EndPnt() - B[o].StrPnt()).Length();
          double l3 = (At(side, 0.5) - B[i1].EndPnt()).Length();
          double lo = std::fmin(l1, std::fmin(l2, l3)), hi = std::fmax(l1, std::fmax(l2, l3));
          sc = hi <= dt ? 1.0 : std::sqrt(lo / hi);
        }
        // The two halves of the side with their cross pieces.
        brCurve second;
        brCurve first = side.Split(0.0, 0.5, nullptr, nullptr, &second);
        RunAs(first, side.TstDir() != 0);
        RunAs(second, side.TstDir() != 0);
        brCurve XR;  // cross curve from the side's end to its start
        brCurve xFirst, xSecond;
        if (Absent(B.Cross(y))) {
          brVector nS = s * Ne + (1.0 - s) * Ns, nE = t * Ne + (1.0 - t) * Ns;
          brVector F[4];
          F[0] = -Unit(side.EndVec() % nE);
          F[3] = -Unit(side.StrVec() % nS);
          F[1] = (2.0 * F[0] + F[3]) / 3.0;
          F[2] = (F[0] + 2.0 * F[3]) / 3.0;
          XR = Bezier(F, 0.0);
          brCurve nearEnd = XR.Split(0.0, 0.5, nullptr, nullptr, &xFirst);
          xSecond = nearEnd;
        } else {
          brCurve const &X = B.Cross(y);
          XR = X.Reversed();
          brCurve b2;
          brCurve a2 = X.Split(0.0, 0.5, nullptr, nullptr, &b2);
          xFirst = a2.Reversed();
          xSecond = b2.Reversed();
        }
        brCurve R = side.Reversed();
        Piece p1, p2;
        p1.cv = first;
        p2.cv = second;
        p1.cross = xFirst;
        p2.cross = xSecond;
        if (tol > 0.0) {
          if (straight[static_cast<size_t>(y)]) {
            p1.flag = 2;
            p2.flag = 1;
          }
          if (mids) mids->Insert((side.StrPnt() + side.EndPnt()) * 0.5, -1);
        }
        p1.crd = crdOf(y);
        p1.col = colOf(y);
        p2.crd = (crdOf(y) + crdOf(y + 1)) * 0.5;
        p2.col = (colOf(y) + colOf(y + 1)) * 0.5;
        p1.segStart = k == 0 ? 1 : 0;
        auto offsetAt = [&](double r, double u, bool withTan) {
          brVector gv = DerivAt(R, r);
          if (span > tp) gv = gv / span;
          brVector q = At(XR, r);
          brVector b = ((1.0 - u) * xs + u * xe) * q + ((1.0 - u) * ys + u * ye) * gv;
          brVector o = rw * sc * b;
          if (withTan) o += 0.5 * kTwoThirds * (u - 0.5) * gv;
          return o;
        };
        // Inner point at the side's midpoint.
        brVector bp = At(side, 0.5);
        bpts.push_back(bp);
        inner.push_back(bp + offsetAt(0.5, 0.5 * (s + t), true));
        p1.endPnt = static_cast<int>(bpts.size()) - 1;
        // And at the smooth corner at its end.
        if (k < cnt - 1) {
          brVector ep = side.EndPnt();
          bpts.push_back(ep);
          inner.push_back(ep + offsetAt(0.0, t, true));
          p2.endPnt = static_cast<int>(bpts.size()) - 1;
        }
        if (!centred && t - 0.5 >= -tp) {
          centred = true;
          double r = span > tp ? (t - 0.5) / span : 0.0;
          brVector gv = DerivAt(R, r);
          if (span > tp) gv = gv / span;
          brVector q = At(XR, r);
          brVector b = 0.5 * (xs + xe) * q + 0.5 * (ys + ye) * gv;
          csum += At(R, r) + rw * sc * b;
        }
        pieces.push_back(p1);
        pieces.push_back(p2);
      }
    }
  } else {
    m = n;
    for (int i = 0; i < n; i++) {
      Piece p;
      p.cv = Solid(B[i]);
      p.crd = crdOf(i);
      p.col = colOf(i);
      p.endPnt = Wrap(i + 1, n);
      brVector P = B[i].StrPnt();
      bpts.push_back(P);
      inner.push_back(P + kTwoThirds * InnerVector(B, i));
      csum += inner.back();
      pieces.push_back(p);
    }
  }
  brVector C0 = csum / (m > 0 ? m : 1);
  brVector pn;
  pn.PlgnNorm(inner.data(), static_cast<int>(inner.size()), nullptr, dt);
  brVector Nc = Unit(Unit(B.Normal(nullptr)) + pn);

  // Radial curves from the boundary points to the centre, ending in the centre plane.
  std::vector<brCurve> radial(bpts.size());
  for (size_t i = 0; i < bpts.size(); i++) {
    brVector P = bpts[i], Q = inner[i];
    brVector c2 = C0 + kTwoThirds * (Q - C0);
    c2 -= Nc * ((c2 - C0) * Nc);
    brVector cp[4] = {P, P + kTwoThirds * (Q - P), c2, C0};
    radial[i] = Bezier(cp, ctol);
  }
  auto radialAt = [&](Piece const &p) -> brCurve {
    if (p.endPnt < 0 || p.endPnt >= static_cast<int>(radial.size())) throw brErrInvSurface(kSrc, kLineSegments);
    return radial[static_cast<size_t>(p.endPnt)];
  };

  int np = static_cast<int>(pieces.size());
  auto P = [&](int j) -> Piece const & { return pieces[static_cast<size_t>(Wrap(j, np))]; };
  // A straight side's midpoint moves onto its chord: the end of one curve and the start of the
  // next move together.
  auto moveJoint = [](brCurve &endOf, brCurve &startOf, brVector const &off) {
    endOf = ShiftEnd(endOf, 2, off);
    startOf = ShiftEnd(startOf, 1, off);
  };
  for (int j = 0; j < np; j++) {
    Piece const &pj = P(j), &pn1 = P(j + 1), &pp = P(j - 1);
    bool quad = pj.segStart != 0;
    if (!quad && pn1.segStart) continue;  // it belongs to the next corner's region
    Piece const &pBefore = quad ? P(j - 2) : pp;
    // Sides in region order: the piece, the radial at its end, the radial before it reversed,
    // and for a corner region the piece before.
    brCurve c[4] = {pj.cv, radialAt(pj), radialAt(pBefore).Reversed(), pp.cv};
    if (pj.flag == 2) moveJoint(c[0], c[1], (pj.cv.StrPnt() + pn1.cv.EndPnt()) * 0.5 - pj.cv.EndPnt());
    if (quad && pp.flag == 1)
      moveJoint(c[2], c[3], (pBefore.cv.StrPnt() + pp.cv.EndPnt()) * 0.5 - pp.cv.StrPnt());
    if (!quad && pj.flag == 1) moveJoint(c[2], c[0], (pp.cv.StrPnt() + pj.cv.EndPnt()) * 0.5 - pj.cv.StrPnt());
    int ns = quad ? 4 : 3;
    brBound R(ns, flags);
    for (int k = 0; k < ns; k++) R.Curve(k) = c[k];
    if (segRoad) R.Cross(0) = pj.cross;
    if (quad) R.Cross(3) = pp.cross;
    brVector const *cc[4] = {&pj.crd, &pn1.crd, &cCrd, &pp.crd};
    brVector const *cl[4] = {&pj.col, &pn1.col, &cCol, &pp.col};
    for (int k = 0; k < ns; k++) {
      if (tex) R.Coord(k) = *cc[k];
      if (colr) R.Color(k) = *cl[k];
    }
    res.Insert(R, -1);
    if (sfs) {
      brSurface sf;
      if (quad) {
        brCurve none;
        brGreg3FromSides(&sf, c[3], c[0], c[1], c[2], pp.cross, pj.cross, none, none);
      } else {
        brCurve const *x = segRoad && !Absent(pj.cross) ? &pj.cross : nullptr;
        brGreg3FromTriangle(&sf, c[2], c[0], c[1], nullptr, x, nullptr);
      }
      sfs->Insert(sf, -1);
    }
    if (kinds) kinds->Insert(quad || segRoad ? 1 : 0, -1);
  }
  out = res;
  return out;
}
