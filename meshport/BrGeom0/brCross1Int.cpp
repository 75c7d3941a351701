// The level-1 crossings of straight geometry: line with line, line with plane, plane with
// plane. Result points carry their parameters as dependent points: (u, v) on the surface
// first, then the curve parameters in operand order. Outputs are built aside and handed over
// at the end, so a refusal leaves them empty.
#include <algorithm>
#include <cmath>
#include <vector>

#include "brCross1.h"
#include "brError.h"
#include "brGeomElem.h"
#include "brPtLib0.h"
#include "brTopo.h"
#include "brWorld.h"

namespace {

constexpr char kSrc[] = "brCross1Int";

// The fixed fallback of each of these three applies while no brCurEps is set, so a crossing can
// run without a tolerance object.
double DistTol() { return brCurEps ? brCurEps->DistTol() : 1e-6; }
double PrmTol() { return brCurEps ? brCurEps->PrmTol() : 1e-9; }
double MdlTol() { return brCurEps ? brCurEps->MdlTol() : 1e-6; }

// The library in the current world's cell goes before the local one, and the choice is made anew
// on each call, so a change of world takes effect at once.
brPtLib const &PtLib() {
  static brPtLib0 const own;
  if (brCurWorld && brCurWorld->PtLibCell.InUse) return *brCurWorld->PtLibCell.InUse;
  return own;
}

bool InUnit(double t) { return t >= 0.0 && t <= 1.0; }  // false for NaN

int Deps(brPoint const &p) {
  int n = 0;
  for (brPoint const *d = p.TopDep(); d; d = d->TopDep()) ++n;
  return n;
}

// Index 0 puts q ahead of the dependents p already has. Front and Behind exist to keep the
// parameter order when a helper was called with the operands swapped.
brPoint Front(brPoint const &p, brPoint const &q) { return p.InsDep(q, -1.0, 0); }
// Directly behind the first dependent.
brPoint Behind(brPoint const &p, brPoint const &q) { return p.InsDep(q, -1.0, Deps(p) > 0 ? 1 : 0); }
// Gives a copy of the deepest dependent, or a point without data when p has none, so callers test
// PtData() before reading a parameter.
brPoint Last(brPoint const &p) {
  brPoint const *d = p.TopDep();
  while (d && d->TopDep()) d = d->TopDep();
  return d ? *d : brPoint();
}

// A straight curve's datum may be absent (a curve without geometry) or made on demand (an
// automatic curve, taken as a temporary copy); anything but a line is refused.
void NeedLine(brCurve const &c, int line) {
  if (!c.TstAuto() && c.CvData() && c.CvType() != 1) throw brErrInvCvType(kSrc, line);
}

// The curve's geometry for the time of an operation: a copy holds an automatic curve's line.
struct Straight {
  brCurve copy;
  // Stays null when the curve has no datum or the datum is not a line. Callers treat that as no
  // crossing, not as an error.
  brCvLine const *line = nullptr;
  brCvData *data = nullptr;  // the base of the curve-parameter companions
  explicit Straight(brCurve const &c) {
    if (c.TstAuto()) {
      copy = c;
      // If the copy is still automatic after the assignment, no datum could be had, and both
      // pointers stay null.
      data = copy.TstAuto() ? nullptr : copy.CvData();
    } else {
      data = c.CvData();
    }
    if (data && data->CvType() == 1) line = static_cast<brCvLine const *>(data);
  }
};

// A point of the curve's space at v: 3-D with the tolerance, or (u, v) on the base surface.
brPoint At(brCurve const &c, brVector const &v, double tol) {
  return c.SpType() == 0 ? PtLib().MakePnt(v, tol) : PtLib().MakePnt(v, c.BaseSf());
}

// The curve's end points: those of its edge's vertices, else its own ends.
void Ends(brCurve const &c, brPoint &S, brPoint &E) {
  brEdge *ed = c.CvEd();
  brPoint const *a = nullptr, *b = nullptr;
  if (ed) {
    if (ed->LfHf() && ed->LfHf()->HfVx()) a = ed->LfHf()->HfVx()->VxPt();
    if (ed->RtHf() && ed->RtHf()->HfVx()) b = ed->RtHf()->HfVx()->VxPt();
  }
  if (a && b && a->PtData() && b->PtData()) {
    S = *a;
    E = *b;
    return;
  }
  S = At(c, c.StrPnt(), c.CvTol());
  E = At(c, c.EndPnt(), c.CvTol());
}

// The order of k is shared with the uv table in SfCrossCv; change one and the other must follow.
brCurve Side(brSurface const &q, int k) {
  static const struct {
    int dir;
    double val;
  } sides[4] = {{3, 0.0}, {1, 1.0}, {3, 1.0}, {1, 0.0}};  // v = 0, u = 1, v = 1, u = 0
  return q.IsoCurve(sides[k].dir, sides[k].val);
}

// The loops a walk visits: all of them, or the outer one alone.
template <class F>
void EachHalf(brFace *fc, int outer, F &&f) {
  for (brLoop *l = outer ? fc->OutLp() : fc->TopLp(); l; l = outer ? nullptr : l->NextLp()) {
    brHalf *h0 = l->LpHf();
    if (!h0) continue;
    brHalf *h = h0;
    do {
      if (!f(h)) break;
      h = h->NextHf();
    } while (h && h != h0);
  }
}

// A temporary copy holding the surface's datum (made when automatic); its face stays with the
// original.
brSurface Held(brSurface const &s) {
  // Callers take plane data from the copy but must ask the original for its face and its normal
  // flag.
  brSurface q;
  q = s;
  return q;
}

void NeedPlane(brSurface const &s, int line) {
  if (s.SfType() != 1) throw brErrInvSfType(kSrc, line);
}

}  // namespace

// ---- curve with curve ------------------------------------------------------------------------

int brCross1::CvCrossCv(brCurve const &a, brCurve const &b, brArray<brPoint> *out) {
  if (out) out->Clear();
  NeedLine(a, __LINE__);
  NeedLine(b, __LINE__);
  // Positions are compared directly below, so both curves must live in the same space and, for
  // curves on a surface, on the same surface.
  if (a.SpType() != b.SpType()) throw brErrInvSpType(kSrc, __LINE__);
  if (a.BaseSf() != b.BaseSf()) throw brErrInvSfData(kSrc, __LINE__);
  Straight la(a), lb(b);
  if (!la.line || !lb.line) return 0;  // a curve without geometry crosses nothing
  bool space = a.SpType() == 0;
  // Companion points sit on the datum, not on the curve, so a curve parameter is converted before
  // the point is made.
  auto prm = [](brCurve const &c, Straight const &l, double t) { return PtLib().MakePnt(c.PrmToData(t), l.data); };
  auto give = [&](brPoint const &p) {
    if (out && p.PtData()) out->Insert(p, -1);
  };

  // Curves that are points.
  brVector pa, pb;
  bool da = a.IsPoint(&pa, 0.0) != 0, db = b.IsPoint(&pb, 0.0) != 0;
  if (da || db) {
    brPoint A = da ? At(a, pa, a.CvTol()) : brPoint(), B = db ? At(b, pb, b.CvTol()) : brPoint(), r;
    int code;
    if (da && db) {
      code = MapPnt(A, B, &r);
      // A curve that is a point has no parameter of its own to report, so the middle, 0.5, stands
      // for it here and in the branches below.
      if (code && space && r.PtData()) r = r.InsDep(prm(a, la, 0.5), prm(b, lb, 0.5), -1.0, 0);
    } else if (db) {
      code = CvCrossPnt(a, B, &r);
      // The crossing was made on a, so its first dependent is a's parameter and b's goes behind
      // it. In the next branch it was made on b, so a's goes in front. Both end in operand order.
      if (code && space && r.PtData()) r = Behind(r, prm(b, lb, 0.5));
    } else {
      code = CvCrossPnt(b, A, &r);
      if (code && space && r.PtData()) r = Front(r, prm(a, la, 0.5));
    }
    if (code) give(r);
    return code == 2 ? 1 : code;
  }

  double ta = a.CvTol(), tb = b.CvTol(), U = ta > tb ? ta : tb;
  brPoint S1, E1, S2, E2;
  Ends(a, S1, E1);
  Ends(b, S2, E2);
  brVector s1 = S1.PosPrm(), e1 = E1.PosPrm(), s2 = S2.PosPrm(), e2 = E2.PosPrm();

  // Collinear: the ends of each that lie on the other.
  if (s1.IsOnLine(s2, e2, U) && e1.IsOnLine(s2, e2, U) && s2.IsOnLine(s1, e1, U) && e2.IsOnLine(s1, e1, U)) {
    brPoint r[4];
    int n = 0;
    if (CvCrossPnt(b, S1, &r[0])) {
      if (space) r[0] = Front(r[0], prm(a, la, 0.0));
      ++n;
    }
    if (CvCrossPnt(b, E1, &r[1])) {
      if (space) r[1] = Front(r[1], prm(a, la, 1.0));
      ++n;
    }
    // Ends of a count on any nonzero code, ends of b only on code 2. For any other code the slot
    // is reset, so that give() skips whatever the call left there.
    if (CvCrossPnt(a, S2, &r[2]) == 2) {
      if (space) r[2] = Behind(r[2], prm(b, lb, 0.0));
      ++n;
    } else {
      r[2] = brPoint();
    }
    if (CvCrossPnt(a, E2, &r[3]) == 2) {
      if (space) r[3] = Behind(r[3], prm(b, lb, 1.0));
      ++n;
    } else {
      r[3] = brPoint();
    }
    if (n == 0) return 0;
    for (brPoint const &p : r) give(p);
    // A single hit is reported as a point crossing, more as an overlap. With a from 1 to 2 inside
    // b from 0 to 3, both ends of a lie on b, n is 2 and the result is 1.
    return n == 1 ? 3 : 1;
  }

  // Shared ends.
  {
    struct Pair {
      brPoint const *p, *q;
      double t1, t2;
    } const pairs[4] = {{&S1, &S2, 0, 0}, {&S1, &E2, 0, 1}, {&E1, &S2, 1, 0}, {&E1, &E2, 1, 1}};
    // Ends that match within tolerance are settled before the lines are intersected, since the
    // computed crossing may fall just outside either range. The first matching pair ends the
    // search; collinear curves have already been dealt with.
    for (Pair const &k : pairs) {
      brPoint m;
      if (!MapPnt(*k.p, *k.q, &m)) continue;
      if (space && m.PtData()) m = m.InsDep(prm(a, la, k.t1), prm(b, lb, k.t2), -1.0, 0);
      give(m);
      return 3;
    }
  }

  // The general case: the nearest points of the two lines.
  brVector P1, P2;
  double t1 = 0.0, t2 = 0.0;
  int st = la.line->Cross(lb.line, &P1, &P2, &t1, &t2, 0);
  if (st == 0 || st == 1) return 0;
  // Pulls a crossing that lies just beyond an end back onto it. On a line of length 10 with U =
  // 0.01, t = -0.0005 is 0.005 away and becomes 0, while t = -0.002 is 0.02 away, stays, and is
  // refused by the range test below.
  auto snap = [U](brCvLine const *l, double &t, brVector &P) {
    for (double end : {0.0, 1.0}) {
      if ((end == 0.0 ? t < 0.0 : t > 1.0) && (l->Pnt(end) - P).IsZero(U)) {
        t = end;
        P = l->Pnt(end);
      }
    }
  };
  snap(la.line, t1, P1);
  snap(lb.line, t2, P2);
  double c1 = a.PrmFromData(t1), c2 = b.PrmFromData(t2);
  // The distance test is written as a negated <= so that NaN is refused as well, just as InUnit
  // refuses it.
  if (!InUnit(c1) || !InUnit(c2) || !((P1 - P2).Length2() <= U * U)) return 0;
  brPoint H = At(a, P1, ta), G = At(b, P2, tb);
  auto both = [&](brPoint &m, brPoint const &p1, brPoint const &p2) {
    if (space && m.PtData()) m = m.InsDep(p1, p2, -1.0, 0);
    give(m);
    return 3;
  };
  brPoint m;
  // These are already datum parameters, so they skip the conversion done by prm.
  brPoint d1 = PtLib().MakePnt(t1, la.data), d2 = PtLib().MakePnt(t2, lb.data);
  // An end that matches the other curve's nearest point is preferred to a computed position, and
  // its parameter is then exactly 0 or 1. The order of the four tests decides when several would
  // match.
  if (MapPnt(S1, G, &m)) return both(m, prm(a, la, 0.0), d2);
  if (MapPnt(E1, G, &m)) return both(m, prm(a, la, 1.0), d2);
  if (MapPnt(S2, H, &m)) return both(m, d1, prm(b, lb, 0.0));
  if (MapPnt(E2, H, &m)) return both(m, d1, prm(b, lb, 1.0));
  double w = tb / (ta + tb);
  m = At(a, (1.0 - w) * P1 + w * P2, U);
  return both(m, d1, d2);
}

// ---- surface with curve ----------------------------------------------------------------------

int brCross1::SfCrossCv(brSurface const &s, brCurve const &c, brArray<brPoint> *out, int outer) {
  if (out) out->Clear();
  NeedPlane(s, __LINE__);
  NeedLine(c, __LINE__);
  if (!c.TstAuto() && c.CvData() && c.SpType() != 0) throw brErrInvSpType(kSrc, __LINE__);
  brSurface q = Held(s);
  Straight lc(c);
  if (!q.SfData() || !lc.line) return 0;
  auto prm = [&](double t) { return PtLib().MakePnt(c.PrmToData(t), lc.data); };

  brVector at;
  if (c.IsPoint(&at, 0.0)) {
    brPoint r;
    int code = SfCrossPnt(s, PtLib().MakePnt(at, c.CvTol()), &r, outer);
    if (code && out && r.PtData()) out->Insert(Behind(r, prm(0.5)), -1);
    return code == 2 ? 1 : code;
  }

  double U = c.CvTol() > DistTol() ? c.CvTol() : DistTol();
  brPoint S, E;
  Ends(c, S, E);
  brVector O = q.PlnOrg(), N = q.PlnNrm();
  if (s.TstNorm()) N = -N;
  // BoxCache cannot be called on a const object, hence the casts. Both boxes serve as cheap
  // rejections ahead of the exact tests.
  brBox BS = const_cast<brSurface &>(s).BoxCache(1, 1);
  brBox BC = const_cast<brCurve &>(c).BoxCache(1);

  if (S.PosPrm().IsOnPlane(O, N, U) && E.PosPrm().IsOnPlane(O, N, U)) {
    // The line lies in the plane: its crossings with the region's boundary.
    brArray<brPoint> list;
    brArray<brPoint> hits;
    // Crossings with an edge carry curve parameters only, so (u, v) has to be found by projecting
    // the position onto the plane.
    auto uvOf = [&](brPoint const &p) {
      double u = 0.0, v = 0.0;
      q.Project(p.PosPrm(), nullptr, &u, &v, nullptr, 0, 0.0, 1, 0.5, 0.5);
      return PtLib().MakePnt(u, v, q.SfData());
    };
    brFace *fc = s.SfFc();
    if (fc) {
      EachHalf(fc, outer, [&](brHalf *h) {
        // A half without an edge stands for a bare vertex. Once it is hit there is nothing more to
        // find in this loop, so false ends it.
        if (!h->HfEd()) {
          brPoint hit;
          brPoint const *vp = h->HfVx() ? h->HfVx()->VxPt() : nullptr;
          if (vp && CvCrossPnt(c, *vp, &hit)) {
            AddPnt(list, Front(hit, uvOf(hit)), 0);
            return false;
          }
          return true;
        }
        brCurve *ec = h->HfEd()->EdCv();
        if (!ec || !ec->BoxCache(1).IsCrossBox(BC)) return true;
        CvCrossCv(c, *ec, &hits);
        for (int i = 0; i < hits.Size(); i++) {
          // The hit carries the parameter on c and then the one on the edge. Removing index 1
          // drops the edge's, and (u, v) goes in front of what remains.
          brPoint p = hits[i].DelDep(1, -1.0);
          // A line through a corner is reported by both edges that meet there; AddPnt keeps the
          // first of the two.
          AddPnt(list, Front(p, uvOf(p)), 0);
        }
        return true;
      });
    } else {
      for (int k = 0; k < 4; k++) {
        brCurve side = Side(q, k);
        if (!side.BoxCache(1).IsCrossBox(BC)) continue;
        CvCrossCv(c, side, &hits);
        for (int i = 0; i < hits.Size(); i++) {
          // The side's own parameter is the free surface coordinate, so no projection is needed: t
          // = 0.25 on side 1, where u = 1, gives (1, 0.25). It must be read before DelDep removes
          // it.
          double t = Last(hits[i]).PtData() ? Last(hits[i]).T() : 0.0;
          double uv[4][2] = {{t, 0.0}, {1.0, t}, {t, 1.0}, {0.0, t}};
          brPoint p = hits[i].DelDep(1, -1.0);
          AddPnt(list, Front(p, PtLib().MakePnt(uv[k][0], uv[k][1], q.SfData())), 0);
        }
      }
    }
    // The curve's ends are tried only once the boundary has been met, so a line that stays wholly
    // inside the region returns 0.
    if (list.Size() == 0) return 0;
    brPoint r;
    // Replacement is on, so a curve end takes the place of a boundary hit at the same spot and
    // brings its exact parameter 0 or 1.
    if (BS.IsInPnt(S.PosPrm()) && SfCrossPnt(s, S, &r, outer)) AddPnt(list, Behind(r, prm(0.0)), 1);
    if (BS.IsInPnt(E.PosPrm()) && SfCrossPnt(s, E, &r, outer)) AddPnt(list, Behind(r, prm(1.0)), 1);
    if (out) *out = list;
    return 1;
  }

  // The line pierces the plane.
  brVector X;
  double t = 0.0;
  int st = lc.line->CrossPlane(static_cast<brSfPlane const *>(q.SfData()), &X, &t, nullptr, nullptr);
  if (st == 0 || st == 1) return 0;
  brPoint Xp = PtLib().MakePnt(X, U), m;
  double ct;
  // The ends are matched before the range test, so a line that stops at the plane within tolerance
  // still counts, even if t falls slightly outside.
  if (MapPnt(Xp, S, &m)) {
    Xp = m;
    ct = 0.0;
  } else if (MapPnt(Xp, E, &m)) {
    Xp = m;
    ct = 1.0;
  } else {
    ct = c.PrmFromData(t);
    if (!InUnit(ct)) return 0;
  }
  brPoint r;
  // The plane is unbounded, so the piercing point must still lie in the region; the box test
  // spares the costlier call for distant points.
  if (!BS.IsInPnt(Xp.PosPrm()) || !SfCrossPnt(s, Xp, &r, outer)) return 0;
  if (out && r.PtData()) out->Insert(Behind(r, prm(ct)), -1);
  return 3;
}

// Returns the index of the entry that stands for p, whether found or added. The first entry that
// maps onto p decides; replace only chooses which of the two points is kept.
int brCross1::AddPnt(brArray<brPoint> &list, brPoint const &p, int replace) {
  for (int i = 0; i < list.Size(); i++) {
    if (!MapPnt(list[i], p, nullptr)) continue;
    if (replace) list[i] = p;
    return i;
  }
  list.Insert(p, -1);
  return list.Size() - 1;
}

// ---- surface with surface --------------------------------------------------------------------

int brCross1::SfCrossSf(brSurface const &a, brSurface const &b, brArray<brCurve> *curves, int outer) {
  if (curves) curves->Clear();
  NeedPlane(a, __LINE__);
  NeedPlane(b, __LINE__);
  brArray<brPoint> list, hits;
  // The boundary of x crossed with y.
  auto gather = [&](brSurface const &x, brSurface const &y) {
    auto cross = [&](brCurve const &c) {
      // outer limits the loops of x that are walked, while y is tested with all its loops.
      SfCrossCv(y, c, &hits, 0);
      for (int i = 0; i < hits.Size(); i++) AddPnt(list, hits[i], 1);
    };
    if (brFace *fc = x.SfFc()) {
      EachHalf(fc, outer, [&](brHalf *h) {
        if (h->HfEd() && h->HfEd()->EdCv()) cross(*h->HfEd()->EdCv());
        return true;
      });
      return;
    }
    brSurface q = Held(x);
    if (!q.SfData()) return;
    for (int k = 0; k < 4; k++) cross(Side(q, k));
  };
  gather(a, b);
  gather(b, a);
  return SfCrossSfEx(a, b, list, curves, nullptr, nullptr, 0, 0);
}

// Joins given points into segments. first and second run parallel to curves and hold the indexes
// in pts of each segment's start and end. Fewer than two points cannot make a segment and give 0.
int brCross1::SfCrossSfEx(brSurface const &a, brSurface const &b, brArray<brPoint> const &pts,
                          brArray<brCurve> *curves, brArray<int> *first, brArray<int> *second, int outer,
                          int strict) {
  if (curves) curves->Clear();
  if (first) first->Clear();
  if (second) second->Clear();
  NeedPlane(a, __LINE__);
  NeedPlane(b, __LINE__);
  if (pts.Size() < 2) return 0;
  brSurface qa = Held(a), qb = Held(b);
  if (!qa.SfData() || !qb.SfData()) return 0;
  brCvLine line;
  int rel = static_cast<brSfPlane const *>(qa.SfData())->CrossPlane(*static_cast<brSfPlane const *>(qb.SfData()),
                                                                     &line);
  if (rel == 0) return 0;
  double T = strict ? DistTol() : MdlTol();
  brArray<brCurve> cs;
  brArray<int> fs, ss;
  // 3 means the planes meet in a line, which LineSegs treats as unbounded (mode 0). In the other
  // branch each boundary line is used as a bounded segment (mode 1).
  if (rel == 3) {
    LineSegs(a, b, pts, line, T, T, T, cs, fs, ss, outer, 0, strict);
  } else {
    // The same plane: the parts of each boundary that lie in the other region.
    for (brSurface const *x : {&a, &b}) {
      if (brFace *fc = x->SfFc()) {
        // Every boundary line is checked before any segment is made: a curved edge cannot be
        // read as a line.
        std::vector<brEdge *> edges;
        EachHalf(fc, outer, [&](brHalf *h) {
          if (h->HfEd() && h->HfEd()->EdCv()) {
            NeedLine(*h->HfEd()->EdCv(), __LINE__);
            edges.push_back(h->HfEd());
          }
          return true;
        });
        for (brEdge *ed : edges) {
          brCurve const &ec = *ed->EdCv();
          Straight le(ec);
          if (!le.line) continue;
          // Each edge end is matched with its own vertex's tolerance, which may differ from that
          // of the curve.
          auto tolAt = [](brHalf *h) {
            brPoint const *p = h && h->HfVx() ? h->HfVx()->VxPt() : nullptr;
            return p && p->PtData() ? p->PtTol() : DistTol();
          };
          LineSegs(a, b, pts, *le.line, tolAt(ed->LfHf()), tolAt(ed->RtHf()), ec.CvTol(), cs, fs, ss, outer, 1,
                   strict);
        }
      } else {
        brSurface q = Held(*x);
        for (int k = 0; k < 4; k++) {
          brCurve side = Side(q, k);
          Straight ls(side);
          if (ls.line) LineSegs(a, b, pts, *ls.line, T, T, T, cs, fs, ss, outer, 1, strict);
        }
      }
    }
  }
  if (cs.Size() == 0) return 0;
  if (curves) *curves = cs;
  if (first) *first = fs;
  if (second) *second = ss;
  return rel == 3 ? 3 : 1;
}

// Keeps the points that lie on the line, sorts them by parameter and joins each to the next.
// Points at 0.2, 0.5 and 0.9 give the segments 0.2 to 0.5 and 0.5 to 0.9. Results are appended, so
// SfCrossSfEx can call this once per boundary line.
void brCross1::LineSegs(brSurface const &a, brSurface const &b, brArray<brPoint> const &pts, brCvLine const &line,
                        double tolStart, double tolEnd, double tolLine, brArray<brCurve> &curves,
                        brArray<int> &first, brArray<int> &second, int outer, int mode, int strict) {
  int c1 = IsConcave(a), c2 = IsConcave(b);
  brVector A = line.Pnt(0.0), B = line.Pnt(1.0);
  struct Kept {
    double t;
    int i;
  };
  std::vector<Kept> kept;
  for (int i = 0; i < pts.Size(); i++) {
    if (!pts[i].PtData()) continue;
    brVector P = pts[i].PosPrm();
    double t = 0.0;
    // Points at the ends are tested first, with the end tolerances, and get exactly 0 or 1, so
    // they sort to the ends of the segment.
    if (mode == 1 && (P - A).IsZero(tolStart)) {
      t = 0.0;
    } else if (mode == 1 && (P - B).IsZero(tolEnd)) {
      t = 1.0;
    } else if (mode == 1 ? P.IsOnSegment(A, B, tolLine) : P.IsOnLine(A, B, tolLine)) {
      line.OnCurve(P, nullptr, &t, 0);
    } else {
      continue;
    }
    kept.push_back({t, i});
  }
  // The stable sort keeps points of equal parameter in the order of pts, so the indexes handed
  // back are repeatable.
  std::stable_sort(kept.begin(), kept.end(), [](Kept const &x, Kept const &y) { return x.t < y.t; });
  for (std::size_t k = 0; k + 1 < kept.size(); k++) {
    brPoint const &v = pts[kept[k].i], &u = pts[kept[k + 1].i];
    // Neighbours that coincide would give a segment without length: an error when strict,
    // otherwise the pair is passed over.
    if (strict) {
      if ((v.PosPrm() - u.PosPrm()).IsZero(DistTol())) throw brErrInvPoint(kSrc, __LINE__);
    } else if (v.IsSame(u)) {
      continue;
    }
    // In a convex region the stretch between two of its points is inside, so no test is made. A
    // concave one may have a gap there, so the midpoint must lie in it: for 0.2 and 0.5 that is
    // 0.35.
    if (c1 || c2) {
      brPoint M = PtLib().MakePnt(line.Pnt((kept[k].t + kept[k + 1].t) / 2.0), tolLine);
      if (c1 && !SfCrossPnt(a, M, nullptr, outer)) continue;
      if (c2 && !SfCrossPnt(b, M, nullptr, outer)) continue;
    }
    brCurve seg;
    seg.SetLine(v.PosPrm(), u.PosPrm(), MdlTol());
    curves.Insert(seg, -1);
    first.Insert(kept[k].i, -1);
    second.Insert(kept[k + 1].i, -1);
  }
}

// Returns 1 when the region has a second loop or a corner that turns inwards, and 0 when LineSegs
// can skip its midpoint test. A surface without a face counts as convex.
int brCross1::IsConcave(brSurface const &s) {
  brFace *fc = s.SfFc();
  if (!fc || !fc->TopLp()) return 0;
  if (fc->TopLp()->NextLp()) return 1;
  std::vector<brVector> dirs;
  EachHalf(fc, 0, [&](brHalf *h) {
    brCurve const *c = h->HfEd() ? h->HfEd()->EdCv() : nullptr;
    if (!c || c->IsPoint()) return true;
    // The mate's vertex is the far end of this half, so the direction follows the loop and not the
    // curve's own sense.
    brHalf *m = h->MateHf();
    brPoint const *p = h->HfVx() ? h->HfVx()->VxPt() : nullptr;
    brPoint const *q = m && m->HfVx() ? m->HfVx()->VxPt() : nullptr;
    brVector d;
    if (p && q && p->PtData() && q->PtData()) d = q->PosPrm() - p->PosPrm();
    double l2 = d.Length2();
    dirs.push_back(l2 <= DistTol() * DistTol() ? brVector() : d / std::sqrt(l2));
    return true;
  });
  // Three sides form a triangle, which cannot have an inward corner.
  if (dirs.size() == 3) return 0;
  brSurface q = Held(s);
  if (!q.SfData()) return 0;
  brVector N = q.PlnNrm();
  if (s.TstNorm()) N = -N;
  double pt = PrmTol();
  for (std::size_t i = 0; i < dirs.size(); i++) {
    brVector const &d = dirs[i], &e = dirs[(i + 1) % dirs.size()];
    // c is 1 when the next side runs straight back, which counts as concave, and -1 when it goes
    // straight on, which is no corner. Otherwise the turn about N decides: with N = (0,0,1) and d
    // = (1,0,0), e = (0,1,0) gives +1 and passes, while e = (0,-1,0) gives -1 and is concave.
    double c = -(d * e);
    if (std::fabs(c - 1.0) <= pt) return 1;
    if (std::fabs(c + 1.0) <= pt) continue;
    if (((d % e) * N) < -pt) return 1;
  }
  return 0;
}
