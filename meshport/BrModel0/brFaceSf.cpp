// The surface over a face: a plane through its first corner, framed along its longest chord,
// sized to the box of its outer corners and curves' control points; a face that is not planar
// gets a surface interpolated over its single loop by the surface library.
#include <cmath>

#include "brError.h"
#include "brGeomElem.h"
#include "brSfLib0.h"
#include "brTopo.h"

namespace {

// Builds the surface in stages that feed each other: a normal from the outer loop or, if that is
// zero, from one of its curves; a frame u, v around the first corner; a walk over the loops that
// tests planarity and grows a box in that frame; and the plane's range from the box. A planarity
// test that fails hands over to the curved lambda, which may still answer with an empty surface.
// Tolerances are read from brCurEps on each call, with fixed defaults when it is null.
double DistTol() { return brCurEps ? brCurEps->DistTol() : 1e-6; }
double SecTol() { return brCurEps ? brCurEps->SecTol() : 1e-3; }

// A vector no longer than the tolerance gives the zero vector, which callers detect with IsZero,
// instead of a direction made of rounding noise.
brVector UnitOrZero(brVector v) {
  double l2 = v.Length2(), t = DistTol();
  if (l2 <= t * t) return brVector();
  return v / std::sqrt(l2);
}

brPoint const *CornerPt(brHalf const *h) {
  brVertex *v = h ? h->HfVx() : nullptr;
  return v && v->VxPt() && v->VxPt()->PtData() ? v->VxPt() : nullptr;
}

}  // namespace

brSurface brFace::GenSurface(brBool interpolate, brBool noTest) const {
  // Interpolation is reached only through a failed planarity test, so asking for it switches the
  // tests back on.
  if (interpolate) noTest = 0;
  brLoop *out = OutLp();
  brHalf *h0 = out ? out->LpHf() : nullptr;
  if (!h0 || !h0->HfEd()) return brSurface();
  brSfSet *ss = m_shl ? m_shl->ShlSs() : nullptr;
  int t = ss ? ss->SsType() : 0;
  // Not planar: a control mesh's four-sided face gets one patch, the other curved sets' faces
  // of four or more sides their filling; everything else the empty surface.
  auto curved = [&]() -> brSurface {
    if (!interpolate || t == 0 || !m_lp || m_lp->NextLp()) return brSurface();
    // Counting stops at 5, which is enough to tell four sides from more. Type 1 needs exactly 4;
    // the other types take 4 or 5, the latter meaning five or more.
    int sides = 0;
    brHalf *h = h0;
    do {
      ++sides;
      h = h->NextHf();
    } while (h && h != h0 && sides <= 4);
    if (t == 1 ? sides != 4 : sides < 4) return brSurface();
    try {
      brArray<brSurface> r = brSfLib0::InUse().PolyFaceArr(out->GetBound(1, 0), t == 1 ? 4 : 8);
      if (r.Size() < 1) return brSurface();
      return r[0];
    } catch (brErrNoIntpl const &) {
      return brSurface();
    } catch (brErrNoModule const &) {
      // A library level without the filling of the other sets' faces: nothing to interpolate.
      return brSurface();
    }
  };
  double T = 0.0;
  // Outside type 0 the points and curves are tested with a wider tolerance: a model tolerance of
  // 1e-4 against the default 1e-3 gives T = 1e-3.
  if (t != 0) {
    brModel *m = ss->SsMdl();
    T = std::fmax(m ? m->MdlTol() : 0.0, SecTol());
  }
  brPoint const *p0 = CornerPt(h0);
  if (!p0) return brSurface();
  brVector o = p0->PosPrm(), n, c;
  double area;
  out->LpNrm(n, &area, &c);
  double dt = DistTol();
  if (n.IsZero(dt)) {
    brHalf *h = h0;
    bool found = false;
    do {
      brCurve *cv = h->HfEd() ? h->HfEd()->EdCv() : nullptr;
      if (cv && !cv->IsPoint()) {
        found = true;
        // Without tests any normal perpendicular to the curve's chord will do. A closed curve has
        // no chord, so points inside it are tried. A chord along x gives n along z; one along y
        // makes the first product zero, and the second gives x.
        if (noTest) {
          brVector s = cv->StrPnt(), d = cv->EndPnt() - s;
          for (double at : {0.5, 1.0 / 3.0, 2.0 / 3.0}) {
            if (!d.IsZero(dt)) break;
            brVector q;
            cv->Eval(at, &q, nullptr, nullptr);
            d = q - s;
          }
          n = UnitOrZero(d % brVector(0, 1, 0));
          if (n.IsZero(dt)) n = UnitOrZero(d % brVector(0, 0, 1));
        } else {
          brVector pp;
          if (!cv->IsPlanar(&pp, &n, 0.0)) return curved();
        }
        break;
      }
      h = h->NextHf();
    } while (h && h != h0 && h->HfEd());
    if (!found) {
      brSurface s;
      s.SetPlane(1.0, 1.0, o, brVector(1, 0, 0), brVector(0, 1, 0), brVector(0, 0, 1), -0.5, -0.5, 0.5, 0.5);
      return s;
    }
  }
  // The frame: v across the longest chord, u along it.
  brVector u, v;
  // With n along z and c along x, v becomes y and u becomes x, so u, v and n are right-handed.
  if (!c.IsZero(dt)) {
    v = UnitOrZero(n % c);
    if (!v.IsZero(dt)) u = v % n;
  }
  // Without a usable chord, the first corner that lies away from o and not straight along n sets
  // the direction.
  if (v.IsZero(dt)) {
    for (brHalf *h = h0->NextHf(); h && h != h0; h = h->NextHf()) {
      brPoint const *p = CornerPt(h);
      if (!p) continue;
      brVector d = p->PosPrm() - o;
      if (d.IsZero(dt)) continue;
      v = UnitOrZero(n % d);
      if (!v.IsZero(dt)) {
        u = v % n;
        break;
      }
    }
  }
  // As a last resort the x axis is used, then y, since n cannot be parallel to both.
  if (v.IsZero(dt)) {
    v = UnitOrZero(n % brVector(1, 0, 0));
    if (v.IsZero(dt)) v = UnitOrZero(n % brVector(0, 1, 0));
    u = v % n;
  }
  brBox box;
  bool first = true;
  for (brLoop *l = m_lp; l; l = l->NextLp()) {
    brHalf *h = l->LpHf();
    if (!h) continue;
    do {
      brPoint const *p = CornerPt(h);
      if (p) {
        brPoint q = t != 0 ? p->WithTol(T) : *p;
        if (!noTest && !q.IsOnPlane(o, n)) return curved();
        if (l == out) {
          // The box uses the corner's exact position; the widened copy serves only the plane test.
          brVector d = p->PosPrm() - o;
          brVector pc(d * u, d * v, 0.0);
          if (first) {
            box = brBox(pc, pc, 0, dt);
            first = false;
          } else {
            box.AddPnt(pc);
          }
        }
      }
      if (!h->HfEd()) break;
      brCurve *cv = h->HfEd()->EdCv();
      if (cv && !cv->TstAuto() && cv->CvType() != 1) {
        brCurve q = t != 0 ? cv->WithTol(T) : *cv;
        if (!noTest && !q.IsOnPlane(o, n, 0.0)) return curved();
        if (l == out && !first) {
          for (int k = 0, m = cv->CtlNum(); k < m; k++) {
            brVector d = cv->CtlPnt(k) - o;
            box.AddPnt(brVector(d * u, d * v, 0.0));
          }
        }
      }
      h = h->NextHf();
    } while (h && h != l->LpHf());
  }
  double du = box.MaxPnt().X() - box.MinPnt().X(), dv = box.MaxPnt().Y() - box.MinPnt().Y();
  double cu = 0.5 * (box.MaxPnt().X() + box.MinPnt().X()), cvv = 0.5 * (box.MaxPnt().Y() + box.MinPnt().Y());
  double e = SecTol(), hu, hv;
  // The shorter side is raised to a quarter of the longer: du = 10 and dv = 1 give hu = 5 and hv =
  // 1.25. The floor e keeps the range from collapsing when the box has no extent.
  if (dv * 4.0 < du) {
    hu = std::fmax(du, e) / 2.0;
    hv = std::fmax(du / 4.0, e) / 2.0;
  } else if (dv > du * 4.0) {
    hu = std::fmax(dv / 4.0, e) / 2.0;
    hv = std::fmax(dv, e) / 2.0;
  } else {
    hu = std::fmax(du, e) / 2.0;
    hv = std::fmax(dv, e) / 2.0;
  }
  brSurface s;
  // The origin stays at the first corner while the range is centred on the box: a box from 0 to 1
  // in v with hv = 1.25 gives -0.75 to 1.75.
  s.SetPlane(1.0, 1.0, o, u, v, n, cu - hu, cvv - hv, cu + hu, cvv + hv);
  return s;
}
