// The level-1 distances: closest points between points, curves, surfaces and faces, by exact
// projection, closed forms for spheres and cylinders, and the cached tessellations as the
// fallback; the public distance queries over them (-1 means that a method found nothing); and
// the interference of a face with an edge or another face.
#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "brBox.h"
#include "brCross1.h"
#include "brError.h"
#include "brGeomElem.h"
#include "brMatrix.h"
#include "brPolyDist.h"
#include "brModel.h"
#include "brPolygon.h"
#include "brPolyln.h"
#include "brPtLib0.h"
#include "brSfLib0.h"
#include "brTopo.h"
#include "brWorld.h"

// Null until it is set. DistSfSf calls it when a face has segment faces and takes the square root
// of the result, so the function has to return a squared distance; a result that is not finite
// means nothing was measured.
brCrossFaceDistFn brCrossFaceDist = nullptr;

namespace {

constexpr char kSrc[] = "brCross1Dist";
constexpr double kInf = std::numeric_limits<double>::infinity();

double DistTol() { return brCurEps ? brCurEps->DistTol() : 1e-6; }
double SecTol() { return brCurEps ? brCurEps->SecTol() : 1e-3; }

brPtLib const &PtLib() {
  static brPtLib0 const own;
  if (brCurWorld && brCurWorld->PtLibCell.InUse) return *brCurWorld->PtLibCell.InUse;
  return own;
}

// A distance that measured nothing (an empty tessellation) is no distance.
double Found(double d) { return std::isfinite(d) ? d : -1.0; }

// True for an attached element with a positive id and a face behind it. The queries use it to
// choose between topology and a free surface.
bool OnFace(brSurface const &s) { return s.ElID() > 0 && s.IsAttached() && s.SfFc(); }
bool OnEdge(brCurve const &c) { return c.ElID() > 0 && c.IsAttached() && c.CvEd(); }
// A surface or curve can be measured from its own datum or, lacking one, through the face or edge
// it belongs to; the public queries throw when it has neither.
bool Measurable(brSurface const &s) { return s.SfData() || OnFace(s); }
bool Measurable(brCurve const &c) { return c.CvData() || OnEdge(c); }

// The type of a shell's surface set (-1 without one), or of its curve sequence.
int SetType(brShell const *sh, brElType kind) {
  brGmElem *g = sh ? sh->ShlGm() : nullptr;
  // The element's kind is checked before the cast below, so asking for the wrong kind gives -1 and
  // not a misread object.
  if (!g || g->ElType() != kind) return -1;
  return kind == EL_SFSET ? static_cast<brSfSet *>(g)->SsType() : static_cast<brCvSeq *>(g)->CsType();
}

// Faces and edges whose shells carry only stored polygons and polylines.
bool PolygonFace(brSurface const &s) { return OnFace(s) && SetType(s.SfFc()->FcShl(), EL_SFSET) == 0; }
bool PolylineEdge(brCurve const &c) {
  if (!OnEdge(c)) return false;
  brShell const *sh = c.CvEd()->EdShl();
  return SetType(sh, EL_SFSET) == 0 || SetType(sh, EL_CVSEQ) == 0;
}

brPoint At(brVector const &v, double tol) { return PtLib().MakePnt(v.X(), v.Y(), v.Z(), tol); }

// The vector comes in by value, so the caller's stays as it was; a null matrix means no placement.
brVector Placed(brVector v, brMatrix const *m) {
  if (m) v.TransPnt(*m);
  return v;
}

// The cached tessellations, as placed copies (the caches' storage is shared).
brPolygon FacePolygon(brSurface const &s, brMatrix const *m, int mode, int count, double tol) {
  brPolygon p = const_cast<brSurface &>(s).PlgnCache(1, 1, 0, mode, count, tol).Copy();
  if (m) p.Trans(*m);
  return p;
}
brPolygon SegPolygon(brSurface const &s, brMatrix const *m, int mode, int count, double tol) {
  brPolygon p = const_cast<brSurface &>(s).MakePolygon(1, 1, 0, mode, count, tol, 1).Copy();
  if (m) p.Trans(*m);
  return p;
}
brPolyln CurvePolyln(brCurve const &c, brMatrix const *m, int mode, int count, double tol) {
  brPolyln p = const_cast<brCurve &>(c).PllnCache(mode, count, tol).Copy();
  if (m) p.Trans(*m);
  return p;
}

void Empty(brPoint *p) {
  if (p) *p = brPoint();
}

// The face first, then the segment faces that stand for it; state 0 (measured through its
// segment) answers false.
bool Candidates(brFace *f, brArray<brFace *> &list) {
  int alone = 0;
  if (f->SegState(&alone, &list) == 0) return false;
  // The list stays empty when there are no segment faces, which the callers read as measuring the
  // face itself. With segments, f goes to the front and so wins ties in NearestFace.
  if (list.Size() > 0) list.Insert(f, 0);
  return true;
}

brBox PlacedBox(brSurface const &s, brMatrix const *m) {
  brBox b = const_cast<brSurface &>(s).BoxCache(0, 2);
  if (m) b.Transform(*m);
  return b;
}

// Polygon to polyline: both points with the curve's tolerance.
double PlgnPlln(brPolygon const &pg, brPolyln const &pl, brPoint *outS, brPoint *outC, double tol) {
  brVector a, b;
  double d = pg.Dist(pl, &a, &b, nullptr, nullptr);
  // A distance that is not finite leaves both output points untouched and becomes -1.
  if (!std::isfinite(d)) return -1.0;
  if (outS) *outS = At(a, tol);
  if (outC) *outC = At(b, tol);
  return d;
}

// The nearest of the candidate faces: once one has measured, a face is measured only when its
// box widened by the best distance passes reach; ties keep the earlier face.
template <class Reach, class Measure>
double NearestFace(brArray<brFace *> const &list, brMatrix const *ms, Reach reach, Measure measure, brPoint *out1,
                   brPoint *out2) {
  // An infinite start means that the first face is measured without a box test.
  double best = kInf;
  brPoint keep1, keep2;
  for (int i = 0; i < list.Size(); i++) {
    brSurface *cs = list[i] ? list[i]->FcSf() : nullptr;
    if (!cs) continue;
    // Nothing in a face can be nearer than best if its box, widened by best, does not reach the
    // target. With best = 5, a face whose box is 7 away is passed over.
    if (std::isfinite(best) && !reach(PlacedBox(*cs, ms).Offset(best))) continue;
    // Local points keep a farther or failed measurement from overwriting the best pair so far.
    brPoint q1, q2;
    double d = measure(*cs, &q1, &q2);
    if (d >= 0.0 && d < best) {
      best = d;
      keep1 = q1;
      keep2 = q2;
    }
  }
  if (!std::isfinite(best)) return -1.0;
  if (out1) *out1 = keep1;
  if (out2) *out2 = keep2;
  return best;
}

}  // namespace

// ---- closest points ---------------------------------------------------------------------------

double brCross1::NearPtPt(brPoint const &a, brPoint const &b, brMatrix const *ma, brMatrix const *mb) {
  return (Placed(a.PosPrm(), ma) - Placed(b.PosPrm(), mb)).Length();
}

// Exact projection onto a placed copy of the curve, with the companion made on the original's
// datum at the same parameter. The answer -1 sends DistPtCv on to the tessellation.
double brCross1::NearPtCv(brCurve const &c, brPoint const &p, brPoint *out, double *t, brMatrix const *mc,
                          brMatrix const *mp) {
  Empty(out);
  if (t) *t = 0.0;
  // An edge of stored polylines is left to the polyline distance.
  if (PolylineEdge(c)) return -1.0;
  brCurve cc;
  cc = c;
  if (mc) cc.Trans(*mc);
  brVector pos = Placed(p.PosPrm(), mp), foot;
  double tt = 0.0, dist = 0.0;
  if (!cc.Project(pos, &foot, &tt, &dist, 1, 0.0, 0, 0.5)) return -1.0;
  if (out) *out = At(foot, p.PtTol()).InsDep(PtLib().MakePnt(c.PrmToData(tt), c.CvData()), -1.0, 0);
  if (t) *t = tt;
  return dist;
}

// With clamp 0 the caller has to check the foot against the face's bounds, as NearPtFc does;
// NearPtSfEx passes 1 where it makes no such check.
double brCross1::NearPtSf(brSurface const &s, brPoint const &p, brPoint *out, double *u, double *v, int clamp,
                          brMatrix const *ms, brMatrix const *mp) {
  Empty(out);
  if (u) *u = 0.0;
  if (v) *v = 0.0;
  if (PolygonFace(s)) return -1.0;
  brSurface sc;
  sc = s;
  if (ms) {
    // A plane does not keep its kind under a scaling or shearing matrix: a patch sampled from
    // it at thirds does.
    if (!ms->IsMvRot() && sc.SfType() == 1) {
      // Sixteen samples in rows of constant v: net[6], with i = 1 and j = 2, is the point at u =
      // 2/3 and v = 1/3.
      brVector net[16];
      for (int i = 0; i < 4; i++)
        for (int j = 0; j < 4; j++) sc.Eval(j / 3.0, i / 3.0, &net[4 * i + j], nullptr, nullptr, nullptr);
      sc.SetGreg3(net, 1);
    }
    sc.Trans(*ms);
  }
  brVector pos = Placed(p.PosPrm(), mp), foot;
  double uu = 0.0, vv = 0.0, dist = 0.0;
  if (!sc.Project(pos, &foot, &uu, &vv, &dist, clamp, 0.0, 0, 0.5, 0.5)) return -1.0;
  // The companion refers to the datum of s, not of the placed copy, so it stays meaningful to the
  // caller.
  if (out) *out = At(foot, p.PtTol()).InsDep(PtLib().MakePnt(uu, vv, s.SfData()), -1.0, 0);
  if (u) *u = uu;
  if (v) *v = vv;
  return dist;
}

// Projects the point onto the surface and accepts the foot only if its (u, v) lies within the
// bounds mapped to parameter space. The answer -1 can mean that the nearest point is elsewhere,
// such as on the boundary, so the callers have a fallback.
double brCross1::NearPtFc(brSurface const &s, brArray<brBound> const &bounds, brPoint const &p, brPoint *out,
                          brMatrix const *ms, brMatrix const *mp, int mode, int count, double tol) {
  Empty(out);
  brPoint foot;
  double u = 0.0, v = 0.0;
  double d = NearPtSf(s, p, &foot, &u, &v, 0, ms, mp);
  if (d < 0.0) return -1.0;
  brArray<brBound> mapped;
  if (bounds.Size() == 0) {
    // The unit square of the parameters is the face.
    brBound sq;
    sq.Resize(4, 0);
    brVector c[4] = {brVector(0, 0, 0), brVector(1, 0, 0), brVector(1, 1, 0), brVector(0, 1, 0)};
    // The corners are joined in turn, and the modulus closes the square from (0, 1) back to (0,
    // 0).
    for (int k = 0; k < 4; k++) sq.Curve(k).SetLine(c[k], c[(k + 1) % 4], s.SfData());
    // The square has to run the way of the normal used for the region test, which is (0, 0, -1)
    // when TstNorm holds.
    if (s.TstNorm()) sq.Reverse();
    mapped.Insert(sq, 0);
  } else {
    try {
      mapped = brSfLib0::InUse().TPolyBound(bounds, s, mode, count, tol);
    } catch (brError const &) {
      return -1.0;
    }
  }
  brPoint uv = PtLib().MakePnt(u, v, s.SfData());
  brVector n(0, 0, s.TstNorm() ? -1.0 : 1.0);
  // With onKnown 0 a foot on the boundary is recognised and accepted too; just the answer 0
  // rejects it. Until then out stays empty.
  if (PntInBounds(mapped, uv, nullptr, &n, 0, 1) == 0) return -1.0;
  if (out) *out = foot;
  return d;
}

// Tries the most exact way first: projection onto the surface datum, then onto patches
// interpolated from the bounds, and last the distance to the cached polygon. Each step is reached
// when the ones before it gave nothing.
double brCross1::NearPtSfEx(brSurface const &s, brPoint const &p, brPoint *out, brMatrix const *ms,
                            brMatrix const *mp, int mode, int count, double tol) {
  if (OnFace(s)) {
    brFace *f = s.SfFc();
    brArray<brBound> bounds = f->Bound(1, 0);
    if (const_cast<brSurface &>(s).HasData()) {
      // Surfaces of type 2 are projected with clamping and without a test against the bounds; the
      // others go through NearPtFc.
      double d = s.SfType() == 2 ? NearPtSf(s, p, out, nullptr, nullptr, 1, ms, mp)
                                 : NearPtFc(s, bounds, p, out, ms, mp, mode, count, tol);
      if (d >= 0.0) return d;
    } else if (SetType(f->FcShl(), EL_SFSET) != 0) {
      // The face has no surface datum and its shell holds more than stored polygons, so patches
      // made from its bounds stand in for it, and the nearest of them gives the answer.
      brArray<brSurface> sfs =
          brSfLib0::InUse().IntplBound(bounds, SetType(f->FcShl(), EL_SFSET) == 1 ? 5 : 9);
      double best = -1.0;
      brPoint keep;
      for (int i = 0; i < sfs.Size(); i++) {
        brPoint q;
        double d = NearPtSf(sfs[i], p, &q, nullptr, nullptr, 1, ms, mp);
        if (d >= 0.0 && (best < 0.0 || d < best)) {
          best = d;
          keep = q;
        }
      }
      if (best >= 0.0) {
        if (out) *out = keep;
        return best;
      }
    }
  } else {
    double d = NearPtSf(s, p, out, nullptr, nullptr, 1, ms, mp);
    if (d >= 0.0) return d;
  }
  brPolygon pg = FacePolygon(s, ms, mode, count, tol);
  brVector at;
  double d = pg.Dist(Placed(p.PosPrm(), mp), &at, nullptr);
  if (out) *out = std::isfinite(d) ? At(at, p.PtTol()) : brPoint();
  return Found(d);
}

double brCross1::NearCvSf(brSurface const &s, brCurve const &c, brPoint *outS, brPoint *outC, brMatrix const *ms,
                          brMatrix const *mc, int mode, int count, double tol) {
  return PlgnPlln(FacePolygon(s, ms, mode, count, tol), CurvePolyln(c, mc, mode, count, tol), outS, outC,
                  c.CvTol());
}

// Recognises a sphere as a surface of revolution whose profile is an arc centred on the axis. It
// says nothing about how much of the sphere is covered; NearRefs checks the contact points for
// that.
int brCross1::IsSphere(brSurface const &s, brVector *centre, double *radius) {
  brCurve prof;
  brVector o, d0, d1, ax;
  double ang = 0.0;
  int code = 0;
  if (!s.IsRevolve(&prof, &o, &d0, &d1, &ax, &ang, &code, 0.0)) return 0;
  brVector c;
  double r = 0.0;
  if (!prof.IsArc(&c, nullptr, nullptr, nullptr, &r, nullptr, 0.0)) return 0;
  double sec = SecTol();
  // An arc centred off the axis would sweep a torus, and a radius within the tolerance is no
  // usable sphere.
  if (!c.IsOnLine(o, o + ax, sec) || !(r > sec)) return 0;
  if (centre) *centre = c;
  if (radius) *radius = r;
  return 1;
}

// Recognises a cylinder as a straight profile turned about an axis parallel to it, and gives the
// stretch of the axis that the profile spans.
int brCross1::IsCylinder(brSurface const &s, brVector *start, brVector *end, double *radius) {
  brCurve prof;
  brVector o, d0, d1, ax;
  double ang = 0.0;
  int code = 0;
  if (!s.IsRevolve(&prof, &o, &d0, &d1, &ax, &ang, &code, 0.0)) return 0;
  double sec = SecTol();
  brVector S, E;
  if (!prof.IsLine(&S, &E, sec)) return 0;
  // Feet of the profile's ends on the axis. With the z-axis through the origin, S = (2, 0, 1) and
  // E = (2, 0, 5) give the feet (0, 0, 1) and (0, 0, 5) and the radius 2.
  brVector fs = o + ((S - o) * ax) * ax, fe = o + ((E - o) * ax) * ax;
  double rs = (S - fs).Length(), re = (E - fe).Length();
  double lim = sec < 0.0 ? DistTol() : sec;
  double r = (rs + re) * 0.5;
  // Unequal distances from the axis mean a cone, which is refused.
  if (std::fabs(rs - re) > lim || !(r > sec)) return 0;
  if (start) *start = fs;
  if (end) *end = fe;
  if (radius) *radius = r;
  return 1;
}

// Common last step of the closed forms: from a reference point of each shape (a centre, an axis
// point or a foot) it moves by the radius towards the other and measures what is left. Radii 1 and
// 2 with references 10 apart give points 1 and 8 along the line, so the distance is 7.
double brCross1::NearRefs(brSurface const &A, brArray<brBound> const &ba, double rA, brVector const &ra, bool testA,
                          brSurface const &B, brArray<brBound> const &bb, double rB, brVector const &rb, bool testB,
                          double threshold, brPoint *outA, brPoint *outB, brMatrix const *ma, brMatrix const *mb,
                          int mode, int count, double tol, brPoint const *footB) {
  brVector n = rb - ra;
  double len = n.Length();
  if (len < threshold) return -1.0;  // the shapes overlap
  // Coinciding references have no direction, and the zero vector avoids the division; testing the
  // square also catches a length too small to be squared.
  n = len * len > 0.0 ? n / len : brVector(0, 0, 0);
  brVector xa = ra + rA * n, xb = rb - rB * n;
  // The contact point is exact for the full sphere or cylinder, but the face may cover just a part
  // of it. If the point misses the face, -1 lets NearSfSf fall back to the polygons. The point is
  // placed already, so it gets no matrix.
  if (testA && NearPtFc(A, ba, At(xa, 0.0), nullptr, ma, nullptr, mode, count, tol) < 0.0) return -1.0;
  if (testB && NearPtFc(B, bb, At(xb, 0.0), nullptr, mb, nullptr, mode, count, tol) < 0.0) return -1.0;
  if (outA) *outA = At(xa, 0.0);
  // A foot supplied by the caller is handed out as it is, which keeps the dependents it may carry.
  if (outB) *outB = footB ? *footB : At(xb, 0.0);
  return (xb - xa).Length();
}

namespace {

// One hundredth of slack beyond the axis ends; whether the contact point is really on the face is
// decided afterwards in NearRefs.
bool InWindow(double t) { return t >= -0.01 && t <= 1.01; }

}  // namespace

double brCross1::NearSphSph(brSurface const &A, Shape const &sa, brArray<brBound> const &ba, brSurface const &B,
                            Shape const &sb, brArray<brBound> const &bb, brPoint *outA, brPoint *outB,
                            brMatrix const *ma, brMatrix const *mb, int mode, int count, double tol) {
  return NearRefs(A, ba, sa.r, sa.a, true, B, bb, sb.r, sb.a, true, sa.r + sb.r, outA, outB, ma, mb, mode, count,
                  tol, nullptr);
}

double brCross1::NearSphCyl(brSurface const &A, Shape const &sa, brArray<brBound> const &ba, brSurface const &B,
                            Shape const &sb, brArray<brBound> const &bb, brPoint *outA, brPoint *outB,
                            brMatrix const *ma, brMatrix const *mb, int mode, int count, double tol) {
  brCvLine axis(sb.a, sb.b, 0);
  brVector f;
  double t = 0.0;
  // The axis point found for the sphere's centre turns the case into two reference points with two
  // radii. Outside the cylinder's stretch of axis the closed form does not apply.
  axis.OnCurve(sa.a, &f, &t, 0);
  if (!InWindow(t)) return -1.0;
  return NearRefs(A, ba, sa.r, sa.a, true, B, bb, sb.r, f, true, sa.r + sb.r, outA, outB, ma, mb, mode, count, tol,
                  nullptr);
}

double brCross1::NearCylCyl(brSurface const &A, Shape const &sa, brArray<brBound> const &ba, brSurface const &B,
                            Shape const &sb, brArray<brBound> const &bb, brPoint *outA, brPoint *outB,
                            brMatrix const *ma, brMatrix const *mb, int mode, int count, double tol) {
  brCvLine la(sa.a, sa.b, 0), lb(sb.a, sb.b, 0);
  brVector ga, gb;
  double ta = 0.0, tb = 0.0;
  // The points ga and gb on the two axes become the reference points, as long as both parameters
  // are within the window.
  la.Cross(&lb, &ga, &gb, &ta, &tb, 1);
  if (!InWindow(ta) || !InWindow(tb)) return -1.0;
  return NearRefs(A, ba, sa.r, ga, true, B, bb, sb.r, gb, true, sa.r + sb.r, outA, outB, ma, mb, mode, count, tol,
                  nullptr);
}

double brCross1::NearSphSf(brSurface const &A, Shape const &sa, brArray<brBound> const &ba, brSurface const &B,
                           Shape const &, brArray<brBound> const &bb, brPoint *outA, brPoint *outB,
                           brMatrix const *ma, brMatrix const *mb, int mode, int count, double tol) {
  brPoint foot;
  if (NearPtSfEx(B, At(sa.a, 0.0), &foot, mb, nullptr, mode, count, tol) < 0.0) return -1.0;
  // The general surface enters with radius 0 and its foot as reference. The foot was found on B,
  // so B needs no further test, and the overlap threshold is the sphere's radius alone.
  return NearRefs(A, ba, sa.r, sa.a, true, B, bb, 0.0, foot.PosPrm(), false, sa.r, outA, outB, ma, mb, mode, count,
                  tol, &foot);
}

double brCross1::NearCylSf(brSurface const &A, Shape const &sa, brArray<brBound> const &ba, brSurface const &B,
                           Shape const &, brArray<brBound> const &bb, brPoint *outA, brPoint *outB,
                           brMatrix const *ma, brMatrix const *mb, int mode, int count, double tol) {
  brCurve axis;
  axis.SetLine(sa.a, sa.b, 0.0);
  brPoint foot, g;
  if (NearCvSf(B, axis, &foot, &g, mb, nullptr, mode, count, tol) < 0.0) return -1.0;
  double eps = DistTol();
  brVector gv = g.PosPrm();
  // When the nearest axis point is an end of the axis, the nearest point of the face may be on its
  // rim, where moving out by the radius does not hold; the polygons decide then.
  if ((gv - sa.a).IsZero(eps) || (gv - sa.b).IsZero(eps)) return -1.0;
  return NearRefs(A, ba, sa.r, gv, true, B, bb, 0.0, foot.PosPrm(), false, sa.r, outA, outB, ma, mb, mode, count,
                  tol, &foot);
}

// Classifies both surfaces as sphere (1), cylinder (2) or other (0), tries the closed form that
// fits the pair, and measures between the tessellations when there is none or it gives nothing.
double brCross1::NearSfSf(brSurface const &a, brSurface const &b, brPoint *outA, brPoint *outB, brMatrix const *ma,
                          brMatrix const *mb, int mode, int count, double tol) {
  Shape sh[2];
  brArray<brBound> bd[2];
  brSurface const *sf[2] = {&a, &b};
  brMatrix const *mx[2] = {ma, mb};
  for (int k = 0; k < 2; k++) {
    Shape &s = sh[k];
    // A scaling or shearing placement would not keep the shape or its radius, so such a surface
    // stays of kind 0 and is treated as a general one.
    if (!mx[k] || mx[k]->IsMvRot()) {
      if (IsSphere(*sf[k], &s.a, &s.r))
        s.kind = 1;
      else if (IsCylinder(*sf[k], &s.a, &s.b, &s.r))
        s.kind = 2;
    }
    if (s.kind == 0) continue;
    s.a = Placed(s.a, mx[k]);
    s.b = Placed(s.b, mx[k]);
    // For a free surface the bounds stay empty, which NearPtFc takes as the unit square of the
    // parameters.
    if (OnFace(*sf[k])) bd[k] = sf[k]->SfFc()->Bound(1, 0);
  }
  typedef double (brCross1::*Near)(brSurface const &, Shape const &, brArray<brBound> const &, brSurface const &,
                                   Shape const &, brArray<brBound> const &, brPoint *, brPoint *, brMatrix const *,
                                   brMatrix const *, int, int, double);
  // Rows A's kind, columns B's; swapped entries put the analytic (or the sphere) face first.
  static const struct {
    Near f;
    bool swap;
  } table[3][3] = {
      {{nullptr, false}, {&brCross1::NearSphSf, true}, {&brCross1::NearCylSf, true}},
      {{&brCross1::NearSphSf, false}, {&brCross1::NearSphSph, false}, {&brCross1::NearSphCyl, false}},
      {{&brCross1::NearCylSf, false}, {&brCross1::NearSphCyl, true}, {&brCross1::NearCylCyl, false}},
  };
  auto const &e = table[sh[0].kind][sh[1].kind];
  if (e.f) {
    // In a swapped call the surfaces, bounds, matrices and output points change places together,
    // so outA still receives the point on a. A cylinder against a sphere, for instance, runs
    // NearSphCyl with b first.
    double d = e.swap ? (this->*e.f)(b, sh[1], bd[1], a, sh[0], bd[0], outB, outA, mb, ma, mode, count, tol)
                      : (this->*e.f)(a, sh[0], bd[0], b, sh[1], bd[1], outA, outB, ma, mb, mode, count, tol);
    if (d >= 0.0) return d;
  }
  brPolygon pa = FacePolygon(a, ma, mode, count, tol), pb = FacePolygon(b, mb, mode, count, tol);
  brVector qa, qb;
  double d = pa.Dist(pb, &qa, &qb, nullptr, nullptr);
  if (!std::isfinite(d)) return -1.0;
  if (outA) *outA = At(qa, 0.0);
  if (outB) *outB = At(qb, 0.0);
  return d;
}

// Answers 1 when at least one sample has its foot on the face and no such foot is farther than
// limit, and 0 otherwise. Samples whose foot misses the face do not count against it.
int brCross1::PtsOnFc(brSurface const &s, brArray<brBound> const &bounds, brArray<brVector> const &pts, int mode,
                      int count, double limit) {
  int n = pts.Size();
  if (n == 0) return 0;
  int mark = 0;
  for (int i = 0; i < 2 * n - 1; i++) {
    // Even steps take the points themselves and odd ones the middles between neighbours, so three
    // points give five samples: the first, a middle, the second, a middle, the third.
    brVector q = (i % 2 == 0) ? pts[i / 2] : 0.5 * (pts[(i - 1) / 2] + pts[(i + 1) / 2]);
    double d = NearPtFc(s, bounds, At(q, 0.0), nullptr, nullptr, nullptr, mode, count, limit * 0.5);
    if (d < 0.0) continue;
    mark = 1;
    if (d > limit) return 0;
  }
  return mark;
}

// ---- distance queries -------------------------------------------------------------------------

double brCross1::DistPtPt(brPoint const &a, brPoint const &b, brMatrix const *ma, brMatrix const *mb) {
  if (!a.PtData()) throw brErrInvPoint(kSrc, 909);
  if (!b.PtData()) throw brErrInvPoint(kSrc, 911);
  return NearPtPt(a, b, ma, mb);
}

double brCross1::DistPtCv(brCurve const &c, brPoint const &p, brPoint *out, brMatrix const *mc, brMatrix const *mp,
                          int mode, int count, double tol) {
  if (!Measurable(c)) throw brErrInvCurve(kSrc, 925);
  if (!p.PtData()) throw brErrInvPoint(kSrc, 927);
  // The arguments are checked before the try block, so their errors reach the caller; a brError
  // raised during the measuring becomes -1 with an empty output point.
  try {
    double d = NearPtCv(c, p, out, nullptr, mc, mp);
    if (d >= 0.0) return d;
    brPolyln pl = CurvePolyln(c, mc, mode, count, tol);
    brVector foot;
    d = pl.Dist(Placed(p.PosPrm(), mp), &foot, nullptr);
    // A foot from the polyline has no curve parameter, so the point goes out without a companion.
    if (out && std::isfinite(d)) *out = At(foot, p.PtTol());
    return Found(d);
  } catch (brError const &) {
    Empty(out);
    return -1.0;
  }
}

double brCross1::DistPtSf(brSurface const &s, brPoint const &p, brPoint *out, brMatrix const *ms,
                          brMatrix const *mp, int mode, int count, double tol) {
  if (!Measurable(s)) throw brErrInvSurface(kSrc, 975);
  if (!p.PtData()) throw brErrInvPoint(kSrc, 977);
  try {
    if (!OnFace(s)) return NearPtSfEx(s, p, out, ms, mp, mode, count, tol);
    brFace *f = s.SfFc();
    brVector pos = Placed(p.PosPrm(), mp);
    // Stored polygons leave nothing to project on: the distance is taken from the segment polygon,
    // and a face in segment state 0 is not measured here.
    if (PolygonFace(s)) {
      int alone = 0;
      if (f->SegState(&alone, nullptr) == 0) return -1.0;
      brPolygon pg = SegPolygon(s, ms, mode, count, tol);
      brVector at;
      double d = pg.Dist(pos, &at, nullptr);
      if (out) *out = std::isfinite(d) ? At(at, p.PtTol()) : brPoint();
      return Found(d);
    }
    brArray<brFace *> list;
    if (!Candidates(f, list)) return -1.0;
    // Without segment faces the face is measured directly; otherwise the nearest of the face and
    // its segments counts.
    if (list.Size() == 0) return NearPtSfEx(s, p, out, ms, mp, mode, count, tol);
    return NearestFace(
        list, ms, [&](brBox const &box) { return box.IsInPnt(pos) != 0; },
        [&](brSurface const &cs, brPoint *q, brPoint *) { return NearPtSfEx(cs, p, q, ms, mp, mode, count, tol); },
        out, nullptr);
  } catch (brError const &) {
    Empty(out);
    return -1.0;
  }
}

double brCross1::DistCvCv(brCurve const &a, brCurve const &b, brPoint *outA, brPoint *outB, brMatrix const *ma,
                          brMatrix const *mb, int mode, int count, double tol) {
  if (!Measurable(a)) throw brErrInvCurve(kSrc, 1095);
  if (!Measurable(b)) throw brErrInvCurve(kSrc, 1097);
  try {
    // Curve to curve works on the tessellations alone, so its accuracy is that of the polylines
    // asked for by mode, count and tol.
    brPolyln la = CurvePolyln(a, ma, mode, count, tol), lb = CurvePolyln(b, mb, mode, count, tol);
    brVector pa, pb;
    double d = la.Dist(lb, &pa, &pb, nullptr, nullptr);
    if (!std::isfinite(d)) return -1.0;
    if (outA) *outA = At(pa, a.CvTol());
    if (outB) *outB = At(pb, b.CvTol());
    return d;
  } catch (brError const &) {
    Empty(outA);
    Empty(outB);
    return -1.0;
  }
}

double brCross1::DistCvSf(brSurface const &s, brCurve const &c, brPoint *outS, brPoint *outC, brMatrix const *ms,
                          brMatrix const *mc, int mode, int count, double tol) {
  if (!Measurable(s)) throw brErrInvSurface(kSrc, 1147);
  if (!Measurable(c)) throw brErrInvCurve(kSrc, 1149);
  try {
    if (!OnFace(s)) return NearCvSf(s, c, outS, outC, ms, mc, mode, count, tol);
    brFace *f = s.SfFc();
    if (PolygonFace(s)) {
      int alone = 0;
      if (f->SegState(&alone, nullptr) == 0) return -1.0;
      return PlgnPlln(SegPolygon(s, ms, mode, count, tol), CurvePolyln(c, mc, mode, count, tol), outS, outC,
                      c.CvTol());
    }
    brArray<brFace *> list;
    if (!Candidates(f, list)) return -1.0;
    if (list.Size() == 0) return NearCvSf(s, c, outS, outC, ms, mc, mode, count, tol);
    // The curve's box is placed once, ahead of the search, because the face boxes it is compared
    // with are placed as well.
    brBox cbox = const_cast<brCurve &>(c).BoxCache(1);
    if (mc) cbox.Transform(*mc);
    return NearestFace(
        list, ms, [&](brBox const &box) { return box.IsCrossBox(cbox) != 0; },
        [&](brSurface const &cs, brPoint *qs, brPoint *qc) {
          return NearCvSf(cs, c, qs, qc, ms, mc, mode, count, tol);
        },
        outS, outC);
  } catch (brError const &) {
    Empty(outS);
    Empty(outC);
    return -1.0;
  }
}

double brCross1::DistSfSf(brSurface const &a, brSurface const &b, brPoint *outA, brPoint *outB, brMatrix const *ma,
                          brMatrix const *mb, int mode, int count, double tol) {
  if (!Measurable(a)) throw brErrInvSurface(kSrc, 1280);
  if (!Measurable(b)) throw brErrInvSurface(kSrc, 1282);
  try {
    brFace *fa = OnFace(a) ? a.SfFc() : nullptr, *fb = OnFace(b) ? b.SfFc() : nullptr;
    if (!fa && !fb) return NearSfSf(a, b, outA, outB, ma, mb, mode, count, tol);
    brArray<brFace *> la, lb;
    brFace *fs[2] = {fa, fb};
    brArray<brFace *> *ls[2] = {&la, &lb};
    for (int k = 0; k < 2; k++) {
      if (!fs[k]) continue;
      int alone = 0;
      if (fs[k]->SegState(&alone, ls[k]) == 0) return -1.0;
      // The face is put into its own list, so a face without segments has a list of one, and a
      // size above 1 means that there are segments.
      ls[k]->Insert(fs[k], 0);
    }
    if (la.Size() > 1 || lb.Size() > 1) {
      if (!brCrossFaceDist) throw brErrNoModule(kSrc, 1301);
      brVector pa, pb;
      double d2 = brCrossFaceDist(la, ma, lb, mb, mode, count, tol, &pa, &pb);
      if (!std::isfinite(d2)) return -1.0;
      if (outA) *outA = At(pa, 0.0);
      if (outB) *outB = At(pb, 0.0);
      return std::sqrt(d2);
    }
    return NearSfSf(a, b, outA, outB, ma, mb, mode, count, tol);
  } catch (brError const &) {
    Empty(outA);
    Empty(outB);
    return -1.0;
  }
}

// ---- interference of faces and edges ------------------------------------------------------------

namespace {

double PrmTol() { return brCurEps ? brCurEps->PrmTol() : 1e-9; }

// Every half-edge of every loop of the face, until f answers false.
template <class F>
void EachHalf(brFace *fc, F &&f) {
  brLoop *top = fc->TopLp();
  for (brLoop *l = top; l; l = l->NextLp()) {
    brHalf *h0 = l->LpHf();
    if (!h0) continue;
    brHalf *h = h0;
    do {
      // A false answer ends the walk over the whole face, not just over the current loop.
      if (!f(h)) return;
      h = h->NextHf();
    } while (h && h != h0);
    // Ends the walk if the loop list is a ring, where NextLp comes back to the first loop instead
    // of giving null.
    if (l->NextLp() == top) break;
  }
}

// A shell that holds only stored polygons (and, for an edge's shell, polylines) in a model that
// keeps them so.
bool MeshOnly(brShell const *sh, bool edge) {
  brModel *m = sh ? sh->ShlMdl() : nullptr;
  if (!m || !m->TstMode(0x8000)) return false;
  return SetType(sh, EL_SFSET) == 0 || (edge && SetType(sh, EL_CVSEQ) == 0);
}

brModel *ShellModel(brShell const *sh) { return sh ? sh->ShlMdl() : nullptr; }

struct Revolve {
  // The profile curve. Below, o is a point of the axis and ax its direction; d is the direction
  // from which angles about the axis are counted, and d, e and ax form the frame that IntfFcFc
  // builds.
  brCurve g;
  brVector o, d, e, ax;
};

bool IsRevolve(brSurface const &s, double c, Revolve &r) {
  double ang = 0.0;
  int code = 0;
  return s.IsRevolve(&r.g, &r.o, &r.d, &r.e, &r.ax, &ang, &code, c) != 0;
}

// The placed copy of an element, or the element itself under the identity.
struct PlacedSf {
  brSurface copy;
  // Points to the caller's element or to the copy in this same object, so a PlacedSf must not be
  // copied or outlive that element.
  brSurface const *s;
  bool moved;
  PlacedSf(brSurface const &e, brMatrix const &m) : s(&e), moved(!m.IsUnit(PrmTol())) {
    if (!moved) return;
    copy = e;
    copy.Trans(m);
    s = &copy;
  }
};

}  // namespace

// Answers 0 for no contact, 1 when the edge lies on the face or meets it just at its own ends, -1
// when the remaining contacts are on the face's boundary, and 3 when the edge meets the inside of
// the face. Points receives the crossings and is emptied when the edge is found to lie on the
// face.
int brCross1::IntfFcEd(brSurface const &s, brCurve const &c, brMatrix const &ms, brMatrix const &mc, int mode,
                       int count, double tol, brArray<brVector> *points) {
  if (points) points->Clear();
  if (!OnFace(s)) throw brErrTempElem(kSrc, 1513);
  if (!OnEdge(c)) throw brErrTempElem(kSrc, 1518);
  brFace *fc = s.SfFc();
  brEdge *ed = c.CvEd();
  if (ShellModel(fc->FcShl()) != ShellModel(ed->EdShl())) throw brErrInvModel(kSrc, 1524);
  double h = tol * 0.5;
  brPolygon T = const_cast<brSurface &>(s).PlgnCache(1, 1, 0, mode, count, h);
  brArray<brBound> bd = fc->GetBound(0, 0);
  PlacedSf S(s, ms);
  if (S.moved) {
    // The tessellation comes from a cache with shared storage; moving it without the copy would
    // move it for its other users.
    T = T.Copy();
    T.Trans(ms);
    for (int i = 0; i < bd.Size(); i++)
      for (int k = 0; k < bd[i].Size(0); k++) {
        brCurve side;
        side = bd[i].Curve(k);
        side.Trans(ms);
        bd[i].Curve(k) = side;
      }
  }
  brPolyln L = const_cast<brCurve &>(c).PllnCache(mode, count, h);
  brCurve cc;
  brCurve const *C = &c;
  if (!mc.IsUnit(PrmTol())) {
    cc = c;
    cc.Trans(mc);
    C = &cc;
    L = L.Copy();
    L.Trans(mc);
  }
  brArray<brVector> P = T.Cross(L);
  if (points) *points = P;
  brSurface &sw = const_cast<brSurface &>(s);
  // Without exact geometry there is nothing to classify with, so the crossing points of the
  // tessellations decide between 3 and 0.
  if (MeshOnly(fc->FcShl(), false) || MeshOnly(ed->EdShl(), true) || !sw.HasData()) return P.Size() ? 3 : 0;

  int n = L.PntSize();
  brArray<brVector> const &lp = L.Pnt();
  brVector o, au, av, nrm;
  if (S.s->IsPlane(&o, &au, &av, &nrm, nullptr, nullptr, tol)) {
    if (C->IsOnPlane(o, nrm, tol)) {
      // A ribbon across the plane along the curve meets the face where the curve lies on it.
      brPolygon R;
      for (int i = 0; i < n; i++) {
        // Point i of the curve becomes the ribbon points 2i and 2i + 1, one on each side of the
        // plane.
        R.AddPnt(lp[i] - nrm);
        R.AddPnt(lp[i] + nrm);
      }
      for (int k = 0; k + 1 < n; k++) {
        // Two triangles for each piece of the curve, closed by -1. For k = 0 they are 0, 2, 1 and
        // 2, 3, 1.
        int q[8] = {2 * k, 2 * k + 2, 2 * k + 1, -1, 2 * k + 2, 2 * k + 3, 2 * k + 1, -1};
        for (int v : q) R.AddIdx(v);
      }
      R.SetCcw().SetCvx();
      if (points) points->Clear();
      return T.Cross(R).PntSize() >= 1 ? 1 : 0;
    }
    // A curve can stay within tol of the plane's face without crossing the polygon, so this is
    // asked before an empty P is taken as no contact.
    if (PtsOnFc(*S.s, bd, lp, mode, count, tol) == 1) {
      if (points) points->Clear();
      return 1;
    }
    if (P.Size() == 0) return 0;
  } else {
    if (P.Size() == 0) return 0;
    Revolve rv;
    bool onFace = false;
    if (IsRevolve(*S.s, tol, rv)) {
      bool all = true;
      double eps = DistTol();
      for (int i = 0; i < 2 * n - 1 && all; i++) {
        brVector q = (i % 2 == 0) ? lp[i / 2] : 0.5 * (lp[(i - 1) / 2] + lp[(i + 1) / 2]);
        // Turns the sample back about the axis by its angle from d, which brings it to the
        // half-plane of the profile. A sample 90 degrees round is turned back by 90, and then its
        // distance to the profile is its distance to the surface.
        double phi = rv.d.Angle(q - rv.o, rv.ax, eps);
        q.Rotate(rv.o, rv.ax, -phi);
        double dist = 0.0;
        if (!rv.g.Project(q, nullptr, nullptr, &dist, 0, tol, 0, 0.5) || dist > tol) all = false;
      }
      // Either proof is enough: the samples fit the surface of revolution, or they fit the face
      // itself.
      onFace = all || PtsOnFc(*S.s, bd, lp, mode, count, tol) == 1;
    } else {
      onFace = PtsOnFc(*S.s, bd, lp, mode, count, tol) == 1;
    }
    if (onFace) {
      if (points) points->Clear();
      return 1;
    }
  }
  // Crossing points at the curve's ends (1), at the face's boundary (2), or inside (0).
  brVector cs = C->StrPnt(), ce = C->EndPnt();
  // State of each crossing point, starting at 0; a point marked as an end is not tested against
  // the boundary afterwards.
  std::vector<int> st(static_cast<std::size_t>(P.Size()), 0);
  bool allEnds = true;
  for (int k = 0; k < P.Size(); k++) {
    if ((P[k] - cs).IsZero(tol) || (P[k] - ce).IsZero(tol))
      st[static_cast<std::size_t>(k)] = 1;
    else
      allEnds = false;
  }
  if (allEnds) return 1;
  bool anyInside = false;
  for (int k = 0; k < P.Size(); k++) {
    if (st[static_cast<std::size_t>(k)] != 0) continue;
    // Compares the point with the placed polyline of the face's edges and stops at the first one
    // within tol. Halves without an edge curve are passed over.
    EachHalf(fc, [&](brHalf *hf) {
      brCurve *ec = hf->HfEd() ? hf->HfEd()->EdCv() : nullptr;
      if (!ec) return true;
      brPolyln bl = ec->PllnCache(mode, count, h).Copy();
      bl.Trans(ms);
      if (bl.Dist(P[k], nullptr, nullptr) <= tol) {
        st[static_cast<std::size_t>(k)] = 2;
        return false;
      }
      return true;
    });
    if (st[static_cast<std::size_t>(k)] == 0) anyInside = true;
  }
  return anyInside ? 3 : -1;
}

// The answers of every boundary edge of a's face against b: 3 at once, else the edges' class
// (-1 wins over 1); with anyContact, 1 as soon as an edge answers anything but 0.
int brCross1::EdgeClass(brSurface const &a, brSurface const &b, brMatrix const &ma, brMatrix const &mb, int mode,
                        int count, double tol, bool anyContact) {
  int cls = 0;
  EachHalf(a.SfFc(), [&](brHalf *hf) {
    brCurve *ec = hf->HfEd() ? hf->HfEd()->EdCv() : nullptr;
    if (!ec) return true;
    // The face is b and the edge comes from a, so the matrices go in the order mb, ma.
    int r = IntfFcEd(b, *ec, mb, ma, mode, count, tol, nullptr);
    if (anyContact) {
      if (r != 0) cls = 1;
      return r == 0;
    }
    if (r == 3) {
      cls = 3;
      return false;
    }
    if (r == -1)
      cls = -1;
    else if (r == 1 && cls != -1)
      cls = 1;
    return true;
  });
  return cls;
}

// Answers 0 for no contact, 1 for faces that touch or overlap without crossing, and 3 for a
// crossing. It crosses the tessellations first and then uses the exact surfaces, and where needed
// the edges, to tell a touch from a crossing.
int brCross1::IntfFcFc(brSurface const &a, brSurface const &b, brMatrix const &ma, brMatrix const &mb, int mode,
                       int count, double tol, brPolyln *curves) {
  if (curves) curves->Clear();
  if (!OnFace(a)) throw brErrTempElem(kSrc, 1861);
  if (!OnFace(b)) throw brErrTempElem(kSrc, 1866);
  brFace *fa = a.SfFc(), *fb = b.SfFc();
  if (ShellModel(fa->FcShl()) != ShellModel(fb->FcShl())) throw brErrInvModel(kSrc, 1872);
  double h = tol * 0.5, eps = DistTol();
  PlacedSf A(a, ma), B(b, mb);
  brPolygon TA = const_cast<brSurface &>(a).PlgnCache(1, 1, 0, mode, count, h);
  brPolygon TB = const_cast<brSurface &>(b).PlgnCache(1, 1, 0, mode, count, h);
  if (A.moved) {
    TA = TA.Copy();
    TA.Trans(ma);
  }
  if (B.moved) {
    TB = TB.Copy();
    TB.Trans(mb);
  }
  brPolyln X = TA.Cross(TB);
  X.Unify(eps);
  if (curves) *curves = X;
  auto clear = [&]() {
    if (curves) curves->Clear();
  };
  // Faces without exact geometry are judged by the crossing of their polygons alone.
  if (!const_cast<brSurface &>(a).HasData() || !const_cast<brSurface &>(b).HasData() ||
      MeshOnly(fa->FcShl(), false) || MeshOnly(fb->FcShl(), false))
    return X.PntSize() ? 3 : 0;

  // Kinds used below: 1 for a plane, 2 for a surface of revolution, 0 for the rest. The test runs
  // on the placed surfaces.
  int kA = A.s->IsPlane(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, tol) ? 1 : 0;
  int kB = B.s->IsPlane(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, tol) ? 1 : 0;
  Revolve ra, rb;
  // Two planes go on even without a crossing line, because overlapping faces in one plane need not
  // give any. For other pairs an empty crossing settles the answer.
  if (!(kA == 1 && kB == 1)) {
    if (X.PntSize() == 0) return 0;
    if (kA == 0 && IsRevolve(*A.s, tol, ra)) kA = 2;
    if (kB == 0 && IsRevolve(*B.s, tol, rb)) kB = 2;
  }
  bool classify = true;  // go on with the edge classification
  bool shape = false;    // go straight to the shape of the crossing
  if (kA == 1 && kB == 1) {
    if (A.s->IsSame(*B.s, 1, tol)) {
      clear();
      // Both directions are needed: when b lies wholly inside a, no edge of a meets b, and the
      // overlap shows just in the edges of b.
      if (EdgeClass(a, b, ma, mb, mode, count, tol, true) || EdgeClass(b, a, mb, ma, mode, count, tol, true))
        return 1;
      return 0;
    }
  } else if (kA == 2 && kB == 2) {
    // Coaxial surfaces of revolution: the same axis line, meridians that match, profiles that
    // overlap or meet only at their ends.
    int r = -1;
    // The loop runs once and serves for its breaks: leaving early keeps r at -1, and the pair goes
    // on to the edge classification.
    do {
      // The axes may run the same way or opposite ways.
      if (!((rb.ax - ra.ax).IsZero(0.01) || (-rb.ax - ra.ax).IsZero(0.01))) break;
      auto foot = [](Revolve const &v, brVector const &p) { return v.o + ((p - v.o) * v.ax) * v.ax; };
      brVector qa[3] = {foot(ra, ra.g.StrPnt()), ra.o, foot(ra, ra.g.EndPnt())};
      brVector qb[3] = {foot(rb, rb.g.StrPnt()), rb.o, foot(rb, rb.g.EndPnt())};
      bool line = true;
      for (int k = 0; k < 3; k++)
        line = line && qa[k].IsOnLine(rb.o, rb.o + rb.ax, tol) && qb[k].IsOnLine(ra.o, ra.o + ra.ax, tol);
      if (!line) break;
      // Turns b's profile about its axis until its reference direction meets a's, so that the two
      // profiles can be compared in one meridian plane.
      double phi = rb.d.Angle(ra.d, rb.ax, eps);
      rb.g.Rotate(rb.o, rb.ax, phi);
      brMatrix frame(ra.o, ra.d, ra.e, ra.ax, eps, PrmTol(), 0);
      frame.Inverse(PrmTol());
      brCurve K;
      K = rb.g;
      bool meridian = true;
      // Checks in a's frame that the turned profile lies in a plane through the axis. At steps 0
      // and 2 its local y has to stay within tol of 0, and after a quarter turn, at steps 1 and 3,
      // its local x.
      for (int k = 0; k < 4 && meridian; k++) {
        brCurve t;
        t = K;
        t.Trans(frame);
        brBox bx = t.BoxCache(1);
        double lo = (k % 2 == 0) ? bx.MinPnt().Y() : bx.MinPnt().X();
        double hi = (k % 2 == 0) ? bx.MaxPnt().Y() : bx.MaxPnt().X();
        if (lo < -tol || lo > tol || hi < -tol || hi > tol) meridian = false;
        K.Rotate(rb.o, rb.ax, (ra.ax * rb.ax >= 0.0 ? 1.0 : -1.0) * 1.5707963267948966);
      }
      if (!meridian) break;
      auto proj = [&](brCurve const &onto, brVector const &p) {
        double t = 0.0, d = 0.0;
        // A point farther than tol from the profile gives -1. Otherwise the parameter is pulled
        // into 0 to 1, so that a result of -1 keeps its one meaning.
        if (!onto.Project(p, nullptr, &t, &d, 1, 0.0, 0, 0.5) || d > tol) return -1.0;
        return t < 0.0 ? 0.0 : (t > 1.0 ? 1.0 : t);
      };
      double tSA = proj(rb.g, ra.g.StrPnt()), tEA = proj(rb.g, ra.g.EndPnt());
      double tSB = proj(ra.g, rb.g.StrPnt()), tEB = proj(ra.g, rb.g.EndPnt());
      // Counts the profile ends that lie on the other profile. Fewer than two cannot bound a
      // common stretch, so the comparison of pieces is skipped.
      int m = (tSA >= 0) + (tEA >= 0) + (tSB >= 0) + (tEB >= 0);
      if (m >= 2) {
        double a0 = 0, a1 = 1, b0 = 0, b1 = 1;
        if (m == 4) {
        } else if (tSB >= 0 && tEB >= 0) {
          // Both ends of b are on a, so b stays whole and a is cut to the stretch between them:
          // tSB = 0.7 and tEB = 0.2 give 0.2 to 0.7.
          a0 = std::min(tSB, tEB), a1 = std::max(tSB, tEB);
        } else if (tSA >= 0 && tEA >= 0) {
          b0 = std::min(tSA, tEA), b1 = std::max(tSA, tEA);
        } else if (tSB >= 0 && tEA >= 0) {
          // The end of a runs into the start of b. With tSB = 0.6 and tEA = 0.4, a keeps 0.6 to 1
          // and b keeps 0 to 0.4.
          a0 = tSB, b1 = tEA;
        } else if (tEB >= 0 && tEA >= 0) {
          // The profiles run against each other and overlap at their ends, so both keep the last
          // part.
          a0 = tEB, b0 = tEA;
        } else if (tSA >= 0 && tEB >= 0) {
          a1 = tEB, b0 = tSA;
        } else {
          a1 = tSB, b1 = tSA;
        }
        int na = 0, nb = 0;
        brCurve pa = ra.g.Split(a0, a1, &na, nullptr, nullptr);
        brCurve pb = rb.g.Split(b0, b1, &nb, nullptr, nullptr);
        // The pieces may run opposite ways, so the reversed one is compared as well. Equal pieces
        // mean that the surfaces share a strip, and that is a touch, not a crossing line.
        if (pa.IsSame(pb, 1, tol) || pa.IsSame(pb.Reversed(), 1, tol)) {
          clear();
          return 1;
        }
      }
      brPolyln PA = ra.g.Polyln(mode, count, h), PB = rb.g.Polyln(mode, count, h);
      for (int i = 0; i < PB.PntSize(); i++) {
        brVector p = PB.GetPnt(i);
        // Removes the part of the point along a's e direction, which puts b's polyline into a's
        // meridian plane, where the two polylines can be crossed.
        PB.SetPnt(p - ((p - ra.o) * ra.e) * ra.e, i);
      }
      brArray<brVector> cb;
      brArray<brVector> ca = PA.Cross(PB, &cb, eps);
      if (ca.Size() == 0) return 1;
      // One or two crossings count as a touch if each is at an end of one of the profiles; a
      // crossing within both profiles, or a third one, makes it a true crossing.
      if (ca.Size() <= 2) {
        bool ends = true;
        for (int j = 0; j < ca.Size(); j++) {
          bool e = PA.PntSize() > 0 && ((ca[j] - PA.GetPnt(0)).IsZero(tol) ||
                                        (ca[j] - PA.GetPnt(PA.PntSize() - 1)).IsZero(tol));
          e = e || (PB.PntSize() > 0 && ((cb[j] - PB.GetPnt(0)).IsZero(tol) ||
                                         (cb[j] - PB.GetPnt(PB.PntSize() - 1)).IsZero(tol)));
          ends = ends && e;
        }
        if (ends) return 1;
      }
      r = 12;
    } while (false);
    if (r == 12) {
      // The profiles have shown a crossing, so the edges are not asked, and just the shape of the
      // crossing line remains to be checked.
      classify = false;
      shape = true;
    }
  } else if (A.s->IsSame(*B.s, 1, tol)) {
    clear();
    return 1;
  }
  if (classify) {
    int sA = EdgeClass(a, b, ma, mb, mode, count, tol, false);
    if (sA != 3) {
      int sB = EdgeClass(b, a, mb, ma, mode, count, tol, false);
      // A 3 from either side leads on to the shape check. So do two answers of 0, where the line
      // does not meet the edges, and two of -1, where it meets just boundaries; the remaining
      // pairs mean a touch.
      if (sB != 3 && !(sA == 0 && sB == 0) && !(sA == -1 && sB == -1)) return 1;
    }
  }
  // Planes came this far without a crossing line, and the edges showed no touch either.
  if (!shape && kA == 1 && kB == 1 && X.PntSize() == 0) return 0;
  // Pieces of two coinciding points are no crossing. The walk stops at the list's end.
  int ni = X.IdxSize(), np = X.PntSize(), pos = 0;
  if (ni >= 3) {
    while (pos + 2 < ni) {
      int i = X.GetIdx(pos), j = X.GetIdx(pos + 1);
      // A piece handled here has three entries: two valid point indices and the closing -1. A
      // longer piece or a bad index stops the walk and counts as a crossing.
      if (i < 0 || j < 0 || i >= np || j >= np || X.GetIdx(pos + 2) != -1) break;
      if (!(X.GetPnt(j) - X.GetPnt(i)).IsZero(tol)) break;
      pos += 3;
    }
  }
  // Reaching the end means that the line shrank to points. The list 0, 1, -1 with coinciding
  // points gives pos = 3 against ni - 1 = 2, so the answer is 1; with points apart pos stays 0 and
  // the answer is 3.
  return pos >= ni - 1 ? 1 : 3;
}
