// Edge edits of polygon and control-mesh sets: an edge inserted across a face or an opening, an
// edge removed together with whatever dangles from it afterwards, an edge split at a point and
// the two edges at a vertex of valence two joined. On control-mesh sets the new curves can be
// shaped as tangent-continuous cubics. Every step is an Euler operator, so each is journalled.
#include <vector>

#include "brOpUtil.h"
#include "brPolygon.h"
#include "brSsOp0.h"

using namespace brOpUtil;

namespace {

constexpr char kSrc[] = "brSsOp0Base";

// 4 sqrt 2 - 5: how much a tangent grows as the two end normals turn apart.
constexpr double kBend = 0.6568542494923806;

// The half-edges leaving v; a vertex alone in its loop has its one half-edge without an edge.
std::vector<brHalf *> Around(brVertex *v) {
  brHalf *h = v->VxHf();
  if (h && !h->HfEd()) return {h};
  return Outgoing(v);
}

brCurve Bezier(brVector const &p0, brVector const &p1, brVector const &p2, brVector const &p3) {
  brVector pts[4] = {p0, p1, p2, p3};
  brCurve c;
  c.SetBez3(pts, Cur()->MdlTol());
  return c;
}

// The normal of the tessellation at its first point within tol of p; zero when there is none.
brVector PolyNormal(brPolygon const &P, brVector const &p, double tol) {
  for (int i = 0; i < P.PntSize() && i < P.NormSize(); i++)
    if ((P.GetPnt(i) - p).Length() <= tol) return P.GetNorm(i);
  return brVector();
}

// After the last edge at a vertex went, the vertex is alone in its loop: a ring becomes a face
// of its own, and a face of nothing but that vertex goes with its shell. True when it went.
bool DropLoneVertex(brVertex *v) {
  brEuler *eu = Eu();
  brLoop *l = v->VxHf()->HfLp();
  brFace *f = l->LpFc();
  if (l != f->OutLp()) {
    eu->MFKRH(l);
    f = l->LpFc();
  }
  if (f->TopLp() != l || l->NextLp()) return false;
  if (f->FcSf()) eu->SetFcSfData(f);
  eu->KVFSS(v->VxHf(), nullptr, nullptr, nullptr);
  return true;
}

}  // namespace

brCurve *brSsOp0::InsertEdgeSS(brSurface *s, brPoint *p1, brPoint *p2, int shape) {
  int t = brRndOp0::CheckPointSet(p1, 1, -1);
  brRndOp0::CheckPointSet(p2, 1, -1);
  brVertex *va = p1->PtVx(), *vb = p2->PtVx();
  if (p1 == p2 || va == vb) throw brErrInvPoint(kSrc, __LINE__);
  brFace *f = nullptr;
  if (s) {
    brRndOp0::CheckSurfaceSet(s, 1);
    f = s->SfFc();
  } else {
    // The opening that both vertices lie on.
    std::vector<brFace *> found;
    std::vector<brHalf *> atB = Around(vb);
    for (brHalf *x : Around(va)) {
      brFace *g = x->HfLp()->LpFc();
      if (g->FcSf()) continue;
      for (brHalf *y : atB)
        if (y->HfLp() == x->HfLp() && std::find(found.begin(), found.end(), g) == found.end())
          found.push_back(g);
    }
    if (found.size() != 1) throw brErrInvPoint(kSrc, __LINE__);
    f = found[0];
  }
  brCurve curve;
  bool shaped = false;
  if (t == 1 && shape && f->FcSf()) {
    brPolygon P = f->FcSf()->PlgnCache(1, 0, 1, 0, 0, 0.0);
    double tol = Eps()->DistTol();
    brVector a = p1->PosPrm(), b = p2->PosPrm();
    brVector na = PolyNormal(P, a, tol), nb = PolyNormal(P, b, tol);
    if (!na.IsZero(0.0) && !nb.IsZero(0.0)) {
      brVector d = (b - a) / 3.0;
      double k = 1.0 + (1.0 - na * nb) * kBend;
      brVector t1 = k * (d - (d * na) * na);
      brVector t2 = k * (-d - (-d * nb) * nb);
      curve = Bezier(a, a + t1, b + t2, b);
      shaped = true;
    }
  }
  auto onFace = [f](brVertex *v) {
    brHalf *found = nullptr;
    for (brHalf *h : Around(v)) {
      if (h->HfLp()->LpFc() != f) continue;
      if (found) throw brErrInvPoint(kSrc, __LINE__);
      found = h;
    }
    if (!found) throw brErrInvPoint(kSrc, __LINE__);
    return found;
  };
  brHalf *ha = onFace(va), *hb = onFace(vb);
  if (ha->HfLp() == hb->HfLp())
    Eu()->MEF(ha, hb, shaped ? &curve : nullptr);
  else
    Eu()->MEKR(ha, hb, shaped ? &curve : nullptr);
  return ha->PrevHf()->HfEd()->EdCv();
}

brSurface *brSsOp0::RemoveEdgeSS(brCurve *c, brPoint **end1, brPoint **end2) {
  if (end1) *end1 = nullptr;
  if (end2) *end2 = nullptr;
  brRndOp0::CheckCurveSet(c, 1, -1);
  brEdge *e = c->CvEd();
  brHalf *a = e->LfHf(), *b = e->RtHf();
  for (brHalf *h : {a, b})
    if (brSurface *sf = h->HfLp()->LpFc()->FcSf()) brRndOp0::CheckSurfaceSet(sf, 1);
  brModel *m = Cur();
  brEuler *eu = Eu();
  int xid = a->HfVx()->ElID(), yid = b->HfVx()->ElID();
  bool same = xid == yid;
  bool keepX = true, keepY = true;
  int faceId = a->HfLp()->LpFc()->ElID();
  // After an edge that was a loop of its own went, its vertex is alone.
  auto lone = [&](int vid) {
    brVertex *v = m->FindVx(vid);
    if (v && DropLoneVertex(v)) keepX = keepY = false;
    else keepY = false;
  };
  if (a->HfLp() == b->HfLp()) {
    bool bNext = b == a->NextHf(), aNext = a == b->NextHf();
    if (bNext && !aNext) {
      eu->KEV(b, nullptr, nullptr);
      keepY = false;
    } else if (aNext && !bNext) {
      eu->KEV(a, nullptr, nullptr);
      keepX = false;
    } else if (!aNext && !bNext) {
      eu->KEMR(a, b, nullptr);
    } else {
      eu->KEV(b, nullptr, nullptr);
      lone(xid);
    }
  } else if (a != a->NextHf()) {
    eu->KEF(a, b, nullptr);
    if (same) keepY = false;
  } else if (b == b->NextHf()) {
    eu->KEF(a, b, nullptr);
    lone(xid);
  } else {
    faceId = b->HfLp()->LpFc()->ElID();
    eu->KEF(b, a, nullptr);
    if (same) keepY = false;
  }
  // Wires left hanging at the ends go, edge by edge, up to the first vertex that holds on.
  auto clean = [&](int vid) {
    while (brVertex *v = m->FindVx(vid)) {
      brHalf *h = v->VxHf();
      if (!h || !h->HfEd() || h->MateHf()->NextHf() != h) return vid;
      brHalf *mt = h->MateHf();
      if (h->NextHf() == mt) {
        // Free at both ends: the far end goes, then the vertex with its loop.
        eu->KEV(mt, nullptr, nullptr);
        if (DropLoneVertex(v)) return 0;
        return vid;
      }
      vid = mt->HfVx()->ElID();
      eu->KEV(h, nullptr, nullptr);
    }
    return 0;
  };
  int ex = keepX ? clean(xid) : 0;
  int ey = keepY ? clean(yid) : 0;
  if (brVertex *v = ex ? m->FindVx(ex) : nullptr) {
    if (end1) *end1 = v->VxPt();
  }
  if (brVertex *v = ey ? m->FindVx(ey) : nullptr) {
    if (end2) *end2 = v->VxPt();
  }
  brFace *f = m->FindFc(faceId);
  return f ? f->FcSf() : nullptr;
}

brPoint *brSsOp0::SplitEdgeSS(brCurve *c, brPoint const &at, int shape) {
  int t = brRndOp0::CheckCurveSet(c, 1, -1);
  brEdge *e = c->CvEd();
  brHalf *a = e->LfHf(), *b = e->RtHf();
  brPoint q = at.Copy();
  brEuler *eu = Eu();
  brCurve none;
  if (!(t == 1 && shape)) {
    eu->ChgCvData(e, &none);
    eu->MVE(a, &q);
    return a->HfVx()->VxPt();
  }
  // The curve from a's start to b's start: a straight edge becomes a straight cubic.
  brCurve along;
  if (CvAuto(e)) {
    brVector x = Pos(a->HfVx()), y = Pos(b->HfVx());
    along = Bezier(x, (2.0 * x + y) / 3.0, (x + 2.0 * y) / 3.0, y);
  } else {
    along = a->HfCv();
  }
  brVector foot;
  double prm = 0.0, dist = 0.0;
  if (!along.Project(at.PosPrm(), &foot, &prm, &dist, 1, -1.0, 0, 0.5)) throw brErrInvPoint(kSrc, __LINE__);
  brPoint hit;
  if (!c->CrossPnt(at, &hit)) q = PtAt(foot);
  // The vertex operator splits bare edges only: the two parts of the curve go onto the two
  // edges afterwards, and the ends at the new vertex follow it to the given point.
  brCurve first = along.Part(0.0, prm, nullptr, nullptr, nullptr);
  brCurve second = along.Part(prm, 1.0, nullptr, nullptr, nullptr);
  eu->ChgCvData(e, &none);
  eu->MVE(a, &q);
  brHalf *front = a->PrevHf();
  brCurve f = front->HfEd()->LfHf() == front ? first : first.Reversed();
  brCurve g = e->LfHf() == a ? second : second.Reversed();
  eu->ChgCvData(front->HfEd(), &f);
  eu->ChgCvData(e, &g);
  brVertex *nv = a->HfVx();
  eu->ChgPtData(nv, &at);
  return nv->VxPt();
}

brCurve *brSsOp0::JoinEdgeSS(brPoint *p, brPoint *removed, int shape) {
  int t = brRndOp0::CheckPointSet(p, 1, -1);
  brVertex *v = p->PtVx();
  brHalf *a = v->VxHf();
  if (!a || !a->HfEd()) throw brErrInvPoint(kSrc, __LINE__);
  brHalf *m = a->MateHf(), *n = m->NextHf();
  // Exactly two edges: the walk around the vertex comes back after the second.
  if (n == a || n->MateHf()->NextHf() != a) throw brErrInvPoint(kSrc, __LINE__);
  brCurve curve;
  bool shaped = false;
  if (t == 1 && shape) {
    brCurve A = m->HfCv(), B = n->HfCv();
    brVector P = Pos(m->HfVx()), Q = Pos(a->PrevHf()->HfVx());
    brVector ta = A.StrVec(), tb = B.EndVec();
    double la = A.EndVec().Length(), lb = B.StrVec().Length(), dt = Eps()->DistTol();
    if (la > dt && lb > dt) {
      ta = (1.0 + lb / la) * ta;
      tb = (1.0 + la / lb) * tb;
    }
    curve = Bezier(P, P + ta / 3.0, Q - tb / 3.0, Q);
    shaped = true;
  }
  brEuler *eu = Eu();
  brCurve none;
  eu->ChgCvData(a->HfEd(), &none);
  eu->ChgCvData(n->HfEd(), &none);
  brEdge *keep = n->HfEd();
  eu->KVE(a, removed);
  if (shaped) eu->ChgCvData(keep, &curve);
  return keep->EdCv();
}
