// The crossing library: the interface's defaults, and the point tests of levels 0 and 1 (a
// point against a point, a curve, a surface and face boundaries), whose result points carry
// their parameter-space companions as dependent points.
#include <cmath>
#include <memory>
#include <vector>

#include "brCross0.h"
#include "brError.h"
#include "brGeomElem.h"
#include "brPtLib0.h"
#include "brTopo.h"
#include "brWorld.h"

namespace {

// The names carried by the errors thrown here: NoModule passes kIfc with the number of the default
// that was called, and the point tests pass kSrc with the number of the check that refused.
constexpr char kIfc[] = "brCross";
constexpr char kSrc[] = "brCross0";

// The interface's defaults.
constexpr int kLineCvCrossCv = 36;
constexpr int kLineSfCrossCv = 47;
constexpr int kLineSfCrossSfEx = 71;
constexpr int kLineSfCrossSf = 58;
constexpr int kLineDistPtPt = 82;
constexpr int kLineDistPtCv = 94;
constexpr int kLineDistPtSf = 106;
constexpr int kLineDistCvCv = 119;
constexpr int kLineDistCvSf = 132;
constexpr int kLineDistSfSf = 145;
constexpr int kLineIntfFcEd = 159;
constexpr int kLineIntfFcFc = 173;

// The point tests' refusals.
constexpr int kLineMapSp = 60;
constexpr int kLineMapSf = 62;
constexpr int kLineMapCv = 64;
constexpr int kLineCvType = 120;
constexpr int kLineCvSp = 124;
constexpr int kLineCvSf = 126;
constexpr int kLineSfSp = 220;
constexpr int kLineSfType = 228;
constexpr int kLineBoundSp = 420;

// The ray of the region test aims at this parameter of a side, away from its ends.
constexpr double kAimPrm = 8.0 / 13.0;

// The noreturn mark lets the defaults that promise an int or a double end in this call without a
// return statement.
[[noreturn]] void NoModule(int line) { throw brErrNoModule(kIfc, line); }

// The fixed value serves while no tolerance set is current, so the tests do not depend on brCurEps
// being set.
double DistTol() { return brCurEps ? brCurEps->DistTol() : 1e-6; }
double PrmTol() { return brCurEps ? brCurEps->PrmTol() : 1e-9; }

// Looks the library up afresh on each call, so a change of the world's cell takes effect at the
// next point made. The static one answers while the world has none in use.
brPtLib const &PtLib() {
  static brPtLib0 const own;
  if (brCurWorld && brCurWorld->PtLibCell.InUse) return *brCurWorld->PtLibCell.InUse;
  return own;
}

// Whether the world uses its level-0 crossing library (so also when it has none installed).
bool LevelZero() {
  // While this holds, CvCrossPnt and SfCrossPnt refuse curve and surface types of 3 and above;
  // with another library in the cell the same code goes on with them.
  return !brCurWorld || !brCurWorld->CrossCell.InUse || brCurWorld->CrossCell.InUse == brCurWorld->CrossCell.Level0;
}

void Reset(brPoint *out) {
  if (out) *out = brPoint();
}

// out with the companion point first in its chain.
void AddHead(brPoint *out, brPoint const &dep) {
  // InsDep hands back the extended point, so its result has to be assigned to out. A null out
  // makes the call do nothing, which spares the callers a check.
  if (out) *out = out->InsDep(dep, -1.0, 0);
}

bool InUnit(double t) { return t >= 0.0 && t <= 1.0; }  // false for NaN

// The first dependent of p whose base is the curve or surface datum (none for null).
brPoint const *DepOn(brPoint const &p, brCvData const *cv, brSfData const *sf) {
  if (!cv && !sf) return nullptr;
  // The walk starts below p, so p itself is not compared. The space type (2 for a curve parameter,
  // 1 for a surface parameter) is checked before the base is read.
  for (brPoint const *d = p.TopDep(); d; d = d->TopDep()) {
    if (cv && d->SpType() == 2 && d->BaseCv() == cv) return d;
    if (sf && d->SpType() == 1 && d->BaseSf() == sf) return d;
  }
  return nullptr;
}

// A datum for one side running the side's way: its own datum (reversed when the side runs
// backwards) or, for straight and automatic sides, the line between its ends.
struct SideData {
  struct Del {
    void operator()(brCvData *d) const {
      // A datum that is still referenced elsewhere is left alone when the side goes away.
      if (d && d->RefCnt() == 0) delete d;
    }
  };
  std::unique_ptr<brCvData, Del> d;
  // Also set when the curve has no datum, since MakeSide then builds a brCvLine; PntInBound relies
  // on it when it casts d to that type.
  bool straight;
};

SideData MakeSide(brCurve const &c, brSpType sp) {
  SideData s;
  s.straight = c.CvType() == 1;
  if (s.straight || !c.CvData()) {
    s.straight = true;
    s.d.reset(new brCvLine(c.StrPnt(), c.EndPnt(), sp));
  } else {
    // Reverse changes a datum in place, so it is applied to a copy and the curve's own datum keeps
    // its direction.
    s.d.reset(c.CvData()->Copy());
    if (c.TstDir()) s.d->Reverse();
  }
  return s;
}

}  // namespace

// ---- interface defaults ---------------------------------------------------------------------

int brCross::CvCrossCv(brCurve const &, brCurve const &, brArray<brPoint> *) { NoModule(kLineCvCrossCv); }
int brCross::SfCrossCv(brSurface const &, brCurve const &, brArray<brPoint> *, int) { NoModule(kLineSfCrossCv); }
int brCross::SfCrossSfEx(brSurface const &, brSurface const &, brArray<brPoint> const &, brArray<brCurve> *,
                         brArray<int> *, brArray<int> *, int, int) {
  NoModule(kLineSfCrossSfEx);
}
int brCross::SfCrossSf(brSurface const &, brSurface const &, brArray<brCurve> *, int) { NoModule(kLineSfCrossSf); }
double brCross::DistPtPt(brPoint const &, brPoint const &, brMatrix const *, brMatrix const *) {
  NoModule(kLineDistPtPt);
}
double brCross::DistPtCv(brCurve const &, brPoint const &, brPoint *, brMatrix const *, brMatrix const *, int, int,
                         double) {
  NoModule(kLineDistPtCv);
}
double brCross::DistPtSf(brSurface const &, brPoint const &, brPoint *, brMatrix const *, brMatrix const *, int,
                         int, double) {
  NoModule(kLineDistPtSf);
}
double brCross::DistCvCv(brCurve const &, brCurve const &, brPoint *, brPoint *, brMatrix const *,
                         brMatrix const *, int, int, double) {
  NoModule(kLineDistCvCv);
}
double brCross::DistCvSf(brSurface const &, brCurve const &, brPoint *, brPoint *, brMatrix const *,
                         brMatrix const *, int, int, double) {
  NoModule(kLineDistCvSf);
}
double brCross::DistSfSf(brSurface const &, brSurface const &, brPoint *, brPoint *, brMatrix const *,
                         brMatrix const *, int, int, double) {
  NoModule(kLineDistSfSf);
}
int brCross::IntfFcEd(brSurface const &, brCurve const &, brMatrix const &, brMatrix const &, int, int, double,
                      brArray<brVector> *) {
  NoModule(kLineIntfFcEd);
}
int brCross::IntfFcFc(brSurface const &, brSurface const &, brMatrix const &, brMatrix const &, int, int, double,
                      brPolyln *) {
  NoModule(kLineIntfFcFc);
}

// ---- level 0 ----------------------------------------------------------------------------------

brCross &brCross0::InUse() {
  static brCross0 own;
  if (brCurWorld && brCurWorld->CrossCell.InUse) return *brCurWorld->CrossCell.InUse;
  return own;
}

// Answers 1 when the points are the same and 0 otherwise. Points of different spaces or different
// base data cannot be compared and are refused by an exception instead of a 0.
int brCross0::MapPnt(brPoint const &a, brPoint const &b, brPoint *out) {
  Reset(out);
  if (a.SpType() != b.SpType()) throw brErrInvSpType(kSrc, kLineMapSp);
  if (a.BaseSf() != b.BaseSf()) throw brErrInvSfData(kSrc, kLineMapSf);
  if (a.BaseCv() != b.BaseCv()) throw brErrInvCvData(kSrc, kLineMapCv);
  if (!a.IsSame(b)) return 0;
  // Two points without datum are the same point, but there is no position to give out.
  if (!out || !a.PtData() || !b.PtData()) return 1;
  double ta = a.PtTol(), tb = b.PtTol();
  // The weights follow the tolerances: ta = 1 and tb = 3 give w = 0.75, so the result is a quarter
  // of a and three quarters of b.
  double w = tb / (ta + tb);
  brVector pos = (1.0 - w) * a.PosPrm() + w * b.PosPrm();
  // A space point takes the larger of the two tolerances; a parameter point is made on the base
  // datum that both points were found to share.
  switch (a.SpType()) {
    case 0: *out = PtLib().MakePnt(pos, ta > tb ? ta : tb); break;
    case 1: *out = PtLib().MakePnt(pos, a.BaseSf()); break;
    default: *out = PtLib().MakePnt(pos, a.BaseCv()); break;
  }
  return 1;
}

// Answers 0 when the point is off the curve, 1 when it is at an end (or the curve is a single
// point) and 2 when it is between the ends. SfCrossPnt and PntInBound use this for their boundary
// tests.
int brCross0::CvCrossPnt(brCurve const &c, brPoint const &p, brPoint *out) {
  Reset(out);
  if (LevelZero() && c.CvType() >= 3) throw brErrInvCvType(kSrc, kLineCvType);
  if (c.SpType() != p.SpType()) throw brErrInvSpType(kSrc, kLineCvSp);
  if (c.BaseSf() != p.BaseSf()) throw brErrInvSfData(kSrc, kLineCvSf);
  // The base of the curve-parameter companion: the curve's datum, or for an automatic curve
  // the line made for a copy of it (kept alive by the companions that reference it).
  brCurve copy;
  brCvData *g = c.CvData();
  if (c.TstAuto()) {
    copy = c;
    g = copy.TstAuto() ? nullptr : copy.CvData();
  }
  brVector S = c.StrPnt(), E = c.EndPnt();
  double r = c.CvTol();
  bool space = c.SpType() == 0;
  brVector at;
  // Coinciding ends alone do not prove a collapsed curve, since a closed curve has them too;
  // IsPoint has to confirm it and gives the position.
  if ((E - S).IsZero(r) && c.IsPoint(&at, r)) {
    brPoint tmp = space ? PtLib().MakePnt(at, r) : PtLib().MakePnt(at, c.BaseSf());
    int res = MapPnt(tmp, p, out);
    // On a collapsed curve no parameter is better than another, so the middle one, 0.5, goes into
    // the companion.
    if (res == 1 && out && out->SpType() == 0) AddHead(out, PtLib().MakePnt(0.5, g));
    return res;
  }
  // From here on positions are compared, so a point without datum can only be off the curve. The
  // collapsed case above leaves such a point to MapPnt.
  if (!p.PtData()) return 0;
  brPoint const *D = space ? DepOn(p, c.CvData(), nullptr) : nullptr;
  // The looser of the curve's and the point's tolerance governs the comparisons below; the
  // collapsed case has used the curve's own.
  if (p.PtTol() > r) r = p.PtTol();
  brVector V = p.PosPrm();
  // Finds the curve parameter of the point. A companion already on this curve's datum gives it by
  // conversion, with no projection and no distance check; otherwise the point is projected within
  // r.
  auto along = [&](double &u) {
    if (D) {
      u = c.PrmFromData(D->T());
      return true;
    }
    return c.Project(V, nullptr, &u, nullptr, 0, r, 1, 0.5) != 0;
  };
  brEdge *ed = c.CvEd();
  if (!ed) {
    int code = 1;
    double u = 0.0;
    // The ends are tried before the projection so that a point just beyond an end still counts:
    // its projected parameter might be 1.0000001, which InUnit would reject, while here it becomes
    // exactly 1.
    if ((S - V).IsZero(r)) {
      u = 0.0;
    } else if ((E - V).IsZero(r)) {
      u = 1.0;
    } else {
      if (!along(u) || !InUnit(u)) return 0;
      code = 2;
    }
    if (out) {
      if (space) {
        *out = PtLib().MakePnt(V, r);
        // The companion lives on the datum, whose parameter can differ from the curve's 0 to 1,
        // hence PrmToData.
        if (c.CvData()) AddHead(out, PtLib().MakePnt(c.PrmToData(u), c.CvData()));
      } else {
        *out = PtLib().MakePnt(V, c.BaseSf());
      }
    }
    return code;
  }
  brPoint tmp;
  brPoint const *ends[2] = {nullptr, nullptr};
  // For an edge the ends are the points of its vertices, so MapPnt compares with the vertices' own
  // tolerances instead of the curve's end positions. Half-edges or vertices that are not there
  // leave the entry null and are skipped.
  if (ed->LfHf() && ed->LfHf()->HfVx()) ends[0] = ed->LfHf()->HfVx()->VxPt();
  if (ed->RtHf() && ed->RtHf()->HfVx()) ends[1] = ed->RtHf()->HfVx()->VxPt();
  for (int k = 0; k < 2; k++) {
    if (!ends[k] || !MapPnt(p, *ends[k], &tmp)) continue;
    if (out) {
      *out = tmp;
      // k is also the curve parameter of the matched end: 0 for the left half's vertex and 1 for
      // the right one's.
      AddHead(out, PtLib().MakePnt(c.PrmToData(k), g));
    }
    return 1;
  }
  double u = 0.0;
  if (!along(u) || !InUnit(u)) return 0;
  if (out) {
    *out = PtLib().MakePnt(V, r);
    AddHead(out, PtLib().MakePnt(c.PrmToData(u), g));
  }
  return 2;
}

// Answers 0 off the surface, 1 on its boundary and 2 inside. A nonzero outer limits the test to
// the outer loop, so that a point in a hole counts as inside.
int brCross0::SfCrossPnt(brSurface const &f, brPoint const &p, brPoint *out, int outer) {
  Reset(out);
  if (p.SpType() != 0) throw brErrInvSpType(kSrc, kLineSfSp);
  if (!p.PtData()) return 0;
  double tf = p.PtTol() > DistTol() ? p.PtTol() : DistTol();
  brVector V = p.PosPrm();
  brSurface q;
  // Copying the surface can fail with brErrNoIntpl; the test then goes on with an empty surface in
  // place of the copy.
  try {
    q = f;
  } catch (brErrNoIntpl const &) {
    q = brSurface();
  }
  bool data = !q.TstAuto() && q.SfData();
  if (LevelZero() && data && q.SfData()->SfType() >= 3) throw brErrInvSfType(kSrc, kLineSfType);
  brPoint const *W = data ? DepOn(p, nullptr, f.SfData()) : nullptr;
  // (u, v) on the surface: the known companion, else the foot of the projection.
  auto onSurface = [&](double limit, double &u, double &v) {
    if (W) {
      u = W->U();
      v = W->V();
      return true;
    }
    return q.Project(V, nullptr, &u, &v, nullptr, 0, limit) != 0;
  };
  brPoint tmp;
  brFace *fc = f.SfFc();
  if (data && !fc) {
    // A free patch: its four sides first, then its inside.
    static const struct {
      // Direction 3 holds v fixed and direction 1 holds u fixed, so the rows are v = 0, u = 1, v =
      // 1 and u = 0. The uv table below has to keep the same order.
      int dir;
      double val;
    } sides[4] = {{3, 0.0}, {1, 1.0}, {3, 1.0}, {1, 0.0}};
    for (int k = 0; k < 4; k++) {
      brCurve side = q.IsoCurve(sides[k].dir, sides[k].val);
      if (!CvCrossPnt(side, p, &tmp)) continue;
      if (out) {
        // The companion left by CvCrossPnt gives the place along the side. On side k = 1 with t =
        // 0.25 the surface companion becomes (1, 0.25).
        double t = tmp.TopDep() ? tmp.TopDep()->T() : 0.0;
        double uv[4][2] = {{t, 0.0}, {1.0, t}, {t, 1.0}, {0.0, t}};
        *out = tmp.WithTol(-1.0);
        AddHead(out, PtLib().MakePnt(uv[k][0], uv[k][1], q.SfData()));
      }
      return 1;
    }
    double u = 0.0, v = 0.0;
    // The sides have been ruled out, so a parameter within the unit square means the inside; a
    // foot outside it belongs to the surface beyond the patch.
    if (!onSurface(tf, u, v) || !InUnit(u) || !InUnit(v)) return 0;
    if (out) {
      *out = PtLib().MakePnt(V, tf);
      AddHead(out, PtLib().MakePnt(u, v, q.SfData()));
    }
    return 2;
  }
  // A face (or a surface without datum of its own): its boundary first, then its region.
  if (!fc) return 0;
  for (brLoop *l = outer ? fc->OutLp() : fc->TopLp(); l; l = outer ? nullptr : l->NextLp()) {
    brHalf *h0 = l->LpHf();
    if (!h0) continue;
    brHalf *h = h0;
    do {
      int res = 0;
      // A half without an edge stands for a loop that is just a vertex, so point is compared with
      // point.
      if (h->HfEd()) {
        if (h->HfEd()->EdCv()) res = CvCrossPnt(*h->HfEd()->EdCv(), p, &tmp);
      } else if (h->HfVx() && h->HfVx()->VxPt()) {
        res = MapPnt(*h->HfVx()->VxPt(), p, &tmp);
      }
      if (res) {
        if (out) {
          *out = tmp;
          if (data) {
            double u = 0.0, v = 0.0;
            if (!q.Project(V, nullptr, &u, &v, nullptr, 0, 0.0)) {
              Reset(out);
              return 0;
            }
            AddHead(out, PtLib().MakePnt(u, v, q.SfData()));
          }
        }
        return 1;
      }
      h = h->NextHf();
    } while (h && h != h0);
  }
  brVector n;
  brVector *np = nullptr;
  int planar = 0;
  // On a plane the normal is known and the sides already lie flat, so PntInBound can skip its
  // flattening. For other surfaces np stays null and the normal comes from the bounds.
  if (data && q.SfData()->SfType() == 1) {
    n = q.PlnNrm();
    if (f.TstNorm()) n = -n;
    np = &n;
    planar = 1;
  }
  int res;
  if (outer) {
    if (!fc->OutLp()) return 0;
    // The boundary was walked above, so onKnown is 1 and the region test can only answer 0 or 2.
    res = PntInBound(fc->OutLp()->GetBound(0, 0), p, &tmp, np, 1, planar);
  } else {
    res = PntInBounds(fc->GetBound(0, 0), p, &tmp, np, 1, planar);
  }
  if (res != 2) return 0;
  double u = 0.0, v = 0.0;
  // For a surface that is not a plane the region test flattens the point along the normal, so a
  // point far above the face can pass it. The projection within tf, or a known companion, settles
  // that the point is on the surface.
  if (data && (!onSurface(tf, u, v) || !InUnit(u) || !InUnit(v))) return 0;
  if (out) {
    *out = PtLib().MakePnt(V, tf);
    if (data) AddHead(out, PtLib().MakePnt(u, v, q.SfData()));
  }
  return 2;
}

// Takes bounds[0] as the outer boundary and the rest as holes: 2 inside the first and outside the
// others, 1 on one of them, 0 elsewhere.
int brCross0::PntInBounds(brArray<brBound> const &bounds, brPoint const &p, brPoint *out, brVector *normal,
                          int onKnown, int planar) {
  Reset(out);
  if (bounds.Size() < 1) return 0;
  // One normal serves for the outer boundary and the holes alike. It is written back to the caller
  // with the answers 1 and 2, not with 0.
  brVector n = normal && !normal->IsZero(PrmTol()) ? *normal : bounds[0].Normal(nullptr);
  auto give = [&](int r) {
    if (normal) *normal = n;
    return r;
  };
  int k = PntInBound(bounds[0], p, out, &n, onKnown, planar);
  if (k == 0) return 0;
  if (k == 1) return give(1);
  for (int i = 1; i < bounds.Size(); i++) {
    if (bounds[i].Size(0) < 1) continue;
    k = PntInBound(bounds[i], p, out, &n, onKnown, planar);
    // Inside a hole means outside the region.
    if (k == 2) return 0;
    if (k == 1) return give(1);
  }
  return give(2);
}

// Casts a ray from the point through a point of one side and counts the crossings with the sides:
// an odd count is inside (2), an even one outside (0). When a crossing is ambiguous the ray is
// aimed at the next side. With onKnown set, the answer 1 is not given.
int brCross0::PntInBound(brBound const &b, brPoint const &p, brPoint *out, brVector *normal, int onKnown,
                         int planar) {
  Reset(out);
  int ns = b.Size(0);
  if (ns < 1 || !p.PtData()) return 0;
  if (b[0].SpType() != p.SpType()) throw brErrInvSpType(kSrc, kLineBoundSp);
  brSpType sp = p.SpType();
  brVector V = p.PosPrm();
  bool inPlane = sp != 0;
  if (inPlane) {
    planar = 1;
  } else if (planar && V.Z() == 0.0 && normal && normal->X() == 0.0 && normal->Y() == 0.0 &&
             (normal->Z() == 1.0 || normal->Z() == -1.0)) {
    inPlane = true;
  }
  brVector n;
  if (normal && !normal->IsZero(PrmTol())) {
    n = *normal;
  } else {
    n = b.Normal(nullptr);
    if (normal) *normal = n;
  }
  // On the boundary: a side whose box holds the point is asked directly.
  if (!onKnown && !inPlane) {
    for (int i = 0; i < ns; i++) {
      double t = b[i].CvTol() > p.PtTol() ? b[i].CvTol() : p.PtTol();
      brBox bx = b[i].BndBox(1);
      if (brBox(bx.MinPnt(), bx.MaxPnt(), bx.SpType(), t).IsInPnt(V) && CvCrossPnt(b[i], p, out)) return 1;
    }
  }
  if (n.IsZero(DistTol())) return 0;
  // The sides as data running the sides' way, flattened onto the plane through the origin
  // normal to n unless the caller says they lie in a plane already.
  std::vector<SideData> sides;
  sides.reserve(static_cast<std::size_t>(ns));
  brVector Q = V;
  brVector un = n;
  // The projection of the point below subtracts (un * V) * un, which is right only for a unit
  // vector.
  if (!planar) un.Unit();
  for (int i = 0; i < ns; i++) {
    SideData s = MakeSide(b[i], sp);
    if (!planar) s.d.reset(s.d->ProjPlane(brVector(), un));
    sides.push_back(std::move(s));
  }
  // With un = (0, 0, 1) the point (2, 3, 5) becomes (2, 3, 0), in the same plane as the flattened
  // sides.
  if (!planar) Q = V - (un * V) * un;
  double tol = sp == 0 ? DistTol() : PrmTol();
  // The first aim prefers a side whose ends are more than 100 tolerances apart, 1e-4 for a
  // tolerance of 1e-6, as a tiny side gives a poor direction. Without one, side 0 is used.
  int start = 0;
  for (int i = 0; i < ns; i++)
    if ((sides[i].d->EndPnt() - sides[i].d->StrPnt()).Length2() > (100.0 * tol) * (100.0 * tol)) {
      start = i;
      break;
    }
  double boxTol = tol > 0.0 ? tol : (inPlane || sp != 0 ? PrmTol() : DistTol());
  int aim = start;
  do {
    brVector M;
    sides[aim].d->Eval(kAimPrm, &M, nullptr, nullptr);
    brVector d = M - Q;
    if (d.Length2() <= tol * tol)
      d = brVector();
    else
      d = d / std::sqrt(d.Length2());
    // A point lying on the aim point gives the ray no direction, so the counting is skipped and
    // the next side is tried.
    bool aimNext = d.IsZero(DistTol());
    brCvLine ray(Q, M, sp);
    double sx = M.X() < Q.X() ? -1.0 : 1.0, sy = M.Y() < Q.Y() ? -1.0 : 1.0;
    // Line through Q along d, so that la * x + lb * y + le is a signed distance. For Q = (1, 2)
    // and d = (1, 0), le is -2 and the point (5, 4) measures 2.
    double la = -d.Y(), lb = d.X(), le = -(la * Q.X() + lb * Q.Y());
    int count = 0;
    for (int j = 0; j < ns && !aimNext; j++) {
      SideData const &s = sides[j];
      brVector S = s.d->StrPnt(), E = s.d->EndPnt();
      brBox bx;
      if (s.straight) {
        brSpType bt = inPlane ? 1 : s.d->SpType();
        brVector a = S, c = E;
        if (bt == 1) {
          a = brVector(S.X(), S.Y(), 0.0);
          c = brVector(E.X(), E.Y(), 0.0);
        }
        bx = brBox(a, a, bt, boxTol);
        bx.AddPnt(c);
      } else {
        bx = s.d->BndBox(tol);
      }
      brVector lo = bx.MinPnt(), hi = bx.MaxPnt();
      // A box wholly behind Q, seen along the ray in x or y, cannot be crossed.
      if ((sx > 0 && Q.X() - tol > hi.X()) || (sx <= 0 && Q.X() + tol < lo.X())) continue;
      if ((sy > 0 && Q.Y() - tol > hi.Y()) || (sy <= 0 && Q.Y() + tol < lo.Y())) continue;
      if (inPlane && !onKnown && bx.IsInPnt(Q) && CvCrossPnt(b[j], p, out)) return 1;
      if (inPlane && s.straight) {
        double ds = la * S.X() + lb * S.Y() + le, de = la * E.X() + lb * E.Y() + le;
        // Both ends on the same side of the ray's line, farther than tol, rule out a crossing of a
        // straight side.
        if ((ds > tol && de > tol) || (ds < -tol && de < -tol)) continue;
      } else if (!bx.IsCrossSeg(Q, M, 0)) {
        // The ray runs on past M: the box is tested against the whole line.
        continue;
      }
      // A side starting on the ray leaves the count undecided: aim elsewhere.
      brVector foot;
      double rt = 0.0;
      ray.Project(S, &foot, &rt, nullptr, 0, 0.0, 0, 0.5);
      if ((foot - S).IsZero(tol) && rt >= 0.0) {
        aimNext = true;
        break;
      }
      int kept = 0;
      bool degenerate = false;
      if (s.straight) {
        double ts = 0.0, tr = 0.0;
        int st = static_cast<brCvLine const *>(s.d.get())->Cross(&ray, nullptr, nullptr, &ts, &tr, 0);
        if (st == 1) {
          aimNext = true;
          break;
        }
        if (st == 3) {
          // The crossing must lie on the side, but tr has no upper limit because the ray runs on
          // past M.
          if (InUnit(ts) && tr >= 0.0) kept = 1;
        } else if (st != 0) {
          brVector u = E - S;
          u = u.Length2() > 0.0 ? u / std::sqrt(u.Length2()) : brVector();
          degenerate = u.IsZero(DistTol()) || u.IsSame(d, 0.01 * 0.0001) || u.IsSame(-d, 0.01 * 0.0001);
        }
      } else {
        brArray<double> ts, tr;
        int st = s.d->CrossLine(&ray, nullptr, nullptr, &ts, &tr, tol);
        if (st == 1) {
          aimNext = true;
          break;
        }
        if (st == 3 || st == -1) {
          for (int k = 0; k < ts.Size(); k++) {
            if (!InUnit(ts[k]) || !(tr[k] >= 0.0)) continue;
            brVector tg;
            s.d->Eval(ts[k], nullptr, &tg, nullptr);
            tg = tg.Length2() > 0.0 ? tg / std::sqrt(tg.Length2()) : brVector();
            // A tangent along the ray means the curve may touch without passing through, which
            // would spoil the odd and even count.
            if (tg.IsZero(DistTol()) || tg.IsSame(d, 0.01 * 0.01) || tg.IsSame(-d, 0.01 * 0.01)) degenerate = true;
            ++kept;
          }
        }
      }
      if (degenerate) {
        aimNext = true;
        break;
      }
      count += kept;
    }
    if (!aimNext) return count % 2 ? 2 : 0;
    aim = (aim + 1) % ns;
  } while (aim != start);
  // No side gave a clear count, and the point is taken as outside.
  return 0;
}
