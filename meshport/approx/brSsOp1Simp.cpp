// Level-1 simplification of a surface set's shell: small islands inside holes, a shell within
// the tolerance, a shell that matches a box or a cylinder replaced by that primitive, and the
// approximation kinds. The clean-up kinds go to the level-0 simplification.
#include <cmath>

#include "brAdvOp0.h"
#include "brAtValue.h"
#include "brCsOp0.h"
#include "brError.h"
#include "brOpUtil.h"
#include "brSsOp0.h"

using namespace brOpUtil;

namespace {

// Simplify checks the set and sends each kind to a routine that takes a shell and returns the
// shells left of it, possibly none. The island routine cuts inner loops off into faces of their
// own, judges the shells this yields and joins the survivors back, tracking them by ID because
// elements vanish on the way. The primitive routine scores the shell against its bounding box and
// the cylinders inscribed in it through the shared Fit template, then builds the winner before
// killing the original. CylFrame serves both scoring and building, so the cylinder built is the
// one that was measured.
void SetIntAttr(brElem *e, char const *name, int v) {
  brPtr<brAtData> a(new brAtInt(name));
  a->SetData(&v, 1);
  e->SetAttr(a, 0);
}

// Fails without touching *v when the attribute is missing or holds no value.
bool GetIntAttr(brElem const *e, char const *name, int *v) {
  brPtr<brAtData> a = e->FindAttr(name);
  if (!a || a->AtSize() < 1) return false;
  *v = *static_cast<int const *>(a->AtData());
  return true;
}

brVector Extent(brBox const &b) { return b.MaxPnt() - b.MinPnt(); }

// A fit of the shell to a primitive: every vertex, then every edge curve's midpoint, must have a
// misfit (a negative one fails the fit); after the vertices each of the eight regions must hold
// one. The largest and the mean misfit.
template <class Misfit, class Region>
bool Fit(brShell *s, Misfit misfit, Region region, double *maxMis, double *meanMis) {
  bool seen[8] = {false};
  double worst = 0, sum = 0;
  int n = 0;
  auto take = [&](brVector const &p) {
    // One sample off the primitive ends the fit, and the outputs are then left unset.
    double d = misfit(p);
    if (d < 0) return false;
    worst = std::max(worst, d);
    sum += d;
    n++;
    return true;
  };
  for (brVertex *v = s->TopVx(); v; v = v->NextVx()) {
    brVector p = Pos(v);
    if (!take(p)) return false;
    for (int k = 0; k < 8; k++)
      if (region(p, k)) seen[k] = true;
  }
  // Vertices alone can fill the regions, so an edge passing through a corner does not stand in for
  // a vertex there.
  for (bool c : seen)
    if (!c) return false;
  for (brEdge *e = s->TopEd(); e; e = e->NextEd()) {
    brVector mid;
    brCurve *c = e->EdCv();
    // An edge without curve data of its own is taken as straight, and its sample is the middle of
    // the chord.
    if (c && c->CvData() && !c->TstAuto())
      c->Eval(0.5, &mid, nullptr, nullptr);
    else
      mid = (Pos(e->LfHf()->HfVx()) + Pos(e->RtHf()->HfVx())) / 2.0;
    if (!take(mid)) return false;
  }
  if (n == 0) return false;
  *maxMis = worst;
  *meanMis = sum / n;
  return true;
}

}  // namespace

brArray<brSfSet *> brAdvOp1::Simplify(brArray<brSfSet *> &result, brSfSet *ss, int kind, double tol) {
  if (kind < 2) return brAdvOp0::Simplify(result, ss, kind, tol);
  // Kinds above the last have no work: the set comes back as given, whatever it is.
  if (kind > 8) {
    result = brArray<brSfSet *>(&ss, 1);
    return result;
  }
  double dt = Eps()->DistTol();
  // NaN compares false with everything, so it needs its own test to be raised to the minimum as
  // well.
  if (std::isnan(tol) || tol < dt) tol = dt;
  brShell *s = ss && ss->ElID() > 0 ? ss->SsShl() : nullptr;
  // The set and its shell must point at each other and the shell must lie in the current model;
  // this is settled before any routine changes topology.
  if (!s || s->ShlSs() != ss || s->ShlMdl() != Cur()) throw brErrInvSfSet("brSsOp1Simp", 10);
  brArray<brShell *> shells;
  switch (kind) {
    case 2: shells = SimpHoleIslands(s, tol); break;
    case 3: shells = SimpSmallShell(s, tol); break;
    case 4: shells = SimpPrimitive(s, tol); break;
    case 5: shells = SimpNarrowFaces(s, tol); break;
    case 6: shells = ApxShellEach(s, tol); break;
    case 7: shells = ApxShellMerge(s, tol); break;
    case 8: shells = ApxShellSplit(s, tol); break;
    default: break;
  }
  std::vector<brSfSet *> out;
  // A null shell keeps its place as a null set, so result has the same length as shells.
  for (int i = 0; i < shells.Size(); i++) out.push_back(shells[i] ? shells[i]->ShlSs() : nullptr);
  result = ToArr(out);
  return result;
}

// ---- islands inside holes -----------------------------------------------------------------------

bool brAdvOp1::IsFlatSmall(brLoop *l, double tol) {
  double dt = Eps()->DistTol();
  brVector c, n;
  l->CenPnt(c);
  l->LpNrm(n, nullptr, nullptr);
  n = -1.0 * n;
  if (n.IsZero(dt)) return false;
  // Builds two directions across n. For n along Y the first product vanishes and n % Z is used
  // instead, which gives X for n = (0, 1, 0).
  brVector u = brVector(0, 1, 0) % n;
  if (u.IsZero(dt)) u = n % brVector(0, 0, 1);
  if (u.Length2() <= Eps()->DistTol2())
    u = brVector();
  else
    u = u / u.Length();
  brVector w = n % u;
  double lo[2] = {0, 0}, hi[2] = {0, 0};
  bool first = true;
  // Walks the vertices of the whole shell that holds the loop, not just those on the loop.
  for (brVertex *v = l->LpFc()->FcShl()->TopVx(); v; v = v->NextVx()) {
    brVector d = Pos(v) - c;
    // Limits the height on the reversed normal's side alone; depth the other way does not count.
    if (d * n > tol) return false;
    double a = d * u, b = d * w;
    if (first) {
      lo[0] = hi[0] = a;
      lo[1] = hi[1] = b;
      first = false;
    }
    lo[0] = std::min(lo[0], a), hi[0] = std::max(hi[0], a);
    lo[1] = std::min(lo[1], b), hi[1] = std::max(hi[1], b);
    // The spans can only grow, so the first excess decides: with tol 0.1, offsets 0, 0.04 and 0.12
    // fail at the third vertex.
    if (hi[0] - lo[0] > tol || hi[1] - lo[1] > tol) return false;
  }
  return true;
}

brArray<brShell *> brAdvOp1::SimpHoleIslands(brShell *s, double tol) {
  brModel *m = Cur();
  brEuler *eu = Eu();
  char name[64] = {0};
  brCurWorld->MakeTmpName("L%", name);
  std::vector<int> loops;
  for (brFace *f = s->TopFc(); f; f = f->NextFc())
    for (brLoop *l = f->TopLp(); l; l = l->NextLp())
      if (l != f->OutLp()) {
        // The loop's ID is listed and its face's ID is stored on it, since both are needed after
        // the topology has changed.
        loops.push_back(l->ElID());
        SetIntAttr(l, name, f->ElID());
      }
  std::vector<int> list{s->ElID()};
  for (int id : loops) {
    brLoop *l = m->FindLp(id);
    if (!l) continue;
    // The loop becomes the boundary of a face of its own. If that parts the shell, the piece joins
    // the list; a loop still connected some other way, as at a through hole, stays in the old
    // shell.
    brFace *old = eu->MFKRH(l);
    brShell *mine = l->LpFc()->FcShl();
    if (old && mine != old->FcShl()) list.push_back(mine->ElID());
  }
  for (int &id : list) {
    brShell *x = m->FindShl(id);
    if (!x) continue;
    int marked = 0, pass = 0;
    for (brFace *f = x->TopFc(); f; f = f->NextFc())
      for (brLoop *l = f->TopLp(); l; l = l->NextLp()) {
        int v;
        if (!GetIntAttr(l, name, &v)) continue;
        marked++;
        if (IsFlatSmall(l, tol)) pass++;
      }
    // A negative ID marks a shell to kill, and each of its marked loops must pass. With the list
    // {7, 9}, where 9 holds one passing loop and 7 none, the result is {7, -9}. Deciding comes
    // before killing, so each test sees the parted shells intact.
    if (marked > 0 && pass == marked) id = -id;
  }
  for (int id : list)
    if (id < 0)
      if (brShell *x = m->FindShl(-id)) eu->KillShl(x);
  for (int id : loops) {
    brLoop *l = m->FindLp(id);
    int fid;
    if (!l || !GetIntAttr(l, name, &fid)) continue;
    brFace *f = m->FindFc(fid);
    // Puts each surviving loop back as a hole of its former face. Loops that went with a killed
    // shell are no longer found, which leaves the face closed there.
    if (f && f != l->LpFc()) eu->KFMRH(f, l);
  }
  std::vector<brShell *> out;
  for (int id : list)
    if (id > 0)
      if (brShell *x = m->FindShl(id)) out.push_back(x);
  return ToArr(out);
}

// ---- small shells -------------------------------------------------------------------------------

brArray<brShell *> brAdvOp1::SimpSmallShell(brShell *s, double tol) {
  brBox b;
  s->BndBox(b, 1);
  brVector e = Extent(b);
  // Each axis is compared by itself, so a cube of side tol is removed although its diagonal is
  // longer.
  if (e.X() > tol || e.Y() > tol || e.Z() > tol) {
    std::vector<brShell *> one{s};
    return ToArr(one);
  }
  Eu()->KillShl(s);
  return brArray<brShell *>();
}

// ---- box or cylinder ----------------------------------------------------------------------------

bool brAdvOp1::FitBox(brShell *s, brBox const &b, double tol, double *maxMis, double *meanMis) {
  brVector lo = b.MinPnt(), hi = b.MaxPnt(), ext = hi - lo;
  // A sixth of the extent caps the margin, so that opposite sides of a thin box keep apart: an
  // extent of 3 with tol 1 gives 0.5.
  double w[3] = {std::min(ext.X() / 6, tol), std::min(ext.Y() / 6, tol), std::min(ext.Z() / 6, tol)};
  auto misfit = [&](brVector const &p) {
    double best = -1;
    for (int a = 0; a < 3; a++) {
      double c = a == 0 ? p.X() : a == 1 ? p.Y() : p.Z();
      double l = a == 0 ? lo.X() : a == 1 ? lo.Y() : lo.Z();
      double h = a == 0 ? hi.X() : a == 1 ? hi.Y() : hi.Z();
      // The distance to the nearest face plane within that axis's margin; best stays -1, a failed
      // fit, when no plane is close enough.
      for (double d : {std::fabs(c - l), std::fabs(c - h)})
        if (d <= w[a] && (best < 0 || d < best)) best = d;
    }
    return best;
  };
  auto corner = [&](brVector const &p, int k) {
    // Bits 0, 1 and 2 of k choose the high end in X, Y and Z, so k = 5 is the corner at high X,
    // low Y and high Z.
    brVector cl((k & 1) ? hi.X() - w[0] : lo.X(), (k & 2) ? hi.Y() - w[1] : lo.Y(), (k & 4) ? hi.Z() - w[2] : lo.Z());
    return brBox(cl, cl + brVector(w[0], w[1], w[2])).IsInPnt(p) != 0;
  };
  return Fit(s, misfit, corner, maxMis, meanMis);
}

// Axis 1 is X, 2 is Y and any other value Z. In each case c1 % c2 gives the axis, so c1, c2, -c1,
// -c2 run counter-clockwise about it, and base is the centre of the low end.
brAdvOp1::CylFrameData brAdvOp1::CylFrame(brBox const &b, int axis) {
  CylFrameData f;
  brVector e = Extent(b), c = b.CenPnt(), lo = b.MinPnt();
  double ea, e1, e2;
  if (axis == 1) {
    f.axis = brVector(1, 0, 0), f.c1 = brVector(0, 1, 0), f.c2 = brVector(0, 0, 1);
    ea = e.X(), e1 = e.Y(), e2 = e.Z();
    f.base = brVector(lo.X(), c.Y(), c.Z());
  } else if (axis == 2) {
    f.axis = brVector(0, 1, 0), f.c1 = brVector(0, 0, 1), f.c2 = brVector(1, 0, 0);
    ea = e.Y(), e1 = e.Z(), e2 = e.X();
    f.base = brVector(c.X(), lo.Y(), c.Z());
  } else {
    f.axis = brVector(0, 0, 1), f.c1 = brVector(1, 0, 0), f.c2 = brVector(0, 1, 0);
    ea = e.Z(), e1 = e.X(), e2 = e.Y();
    f.base = brVector(c.X(), c.Y(), lo.Z());
  }
  f.length = ea;
  // Half the mean of the two widths: 2 and 2.2 give a radius of 1.05 and a roundness of 0.2.
  f.radius = (e1 + e2) / 4;
  f.roundness = std::fabs(e1 - e2);
  return f;
}

bool brAdvOp1::FitCylinder(brShell *s, brBox const &b, double tol, int axis, double *maxMis,
                           double *meanMis) {
  CylFrameData f = CylFrame(b, axis);
  // Unequal widths across the axis cannot be a circle within tol, so no vertex needs sampling.
  if (f.roundness > tol) return false;
  double r = f.radius, L = f.length;
  double wr = std::min(r / 3, tol), wl = std::min(L / 6, tol);
  brVector dirs[4] = {f.c1, f.c2, -1.0 * f.c1, -1.0 * f.c2};
  auto rim = [&](brVector const &p, int k) {
    brVector d = p - f.base;
    double ax = d * f.axis;
    // Regions 0 to 3 lie on the low rim and 4 to 7 on the high one, at the four quarter
    // directions; a shell without a vertex near each of these eight spots is refused.
    double lo = k < 4 ? 0.0 : L - wl, hi = k < 4 ? wl : L;
    if (ax < lo || ax > hi) return false;
    brVector dir = dirs[k % 4], side = f.axis % dir;
    double rad = d * dir, lat = d * side;
    return rad >= r - wr && rad <= r && std::fabs(lat) <= wr / 2;
  };
  auto misfit = [&](brVector const &p) {
    brVector d = p - f.base;
    double ax = d * f.axis;
    // Distances to the two end planes and to the side surface; being within the margin of one of
    // them is enough.
    double db = std::fabs(ax), dtp = std::fabs(ax - L);
    double ds = std::fabs((d - ax * f.axis).Length() - r);
    if (db > wl && dtp > wl && ds > wr) return -1.0;
    return std::min({db, dtp, ds});
  };
  return Fit(s, misfit, rim, maxMis, meanMis);
}

namespace {

// The curve sequence's shell swept by v with caps; type 2 restored afterwards.
brShell *SweepUp(brCvSeq *cs, brVector const &v, int type) {
  brShell *s = cs->CsShl();
  brCurWorld->SsOpCell.InUse->SfSetByVec(cs, v, 1, nullptr, nullptr);
  // The sequence was generated with type 1 for any nonzero type, so type 2 has to be set after the
  // sweep.
  if (type == 2) Eu()->ChgSetType(s, -1, 2, 0, 0);
  return s;
}

}  // namespace

brShell *brAdvOp1::MakeBoxShell(brBox const &b, int type) {
  brVector lo = b.MinPnt(), hi = b.MaxPnt();
  std::vector<brVector> pts = {{lo.X(), lo.Y(), lo.Z()}, {hi.X(), lo.Y(), lo.Z()},
                               {hi.X(), hi.Y(), lo.Z()}, {lo.X(), hi.Y(), lo.Z()}};
  // Repeating index 0 closes the rectangle and -1 ends the polyline.
  std::vector<int> idx = {0, 1, 2, 3, 0, -1};
  brPolyln pl(ToArr(pts), ToArr(idx));
  brArray<brCvSeq *> r = brCurWorld->CsOpCell.InUse->GenCvSeqIdx(pl, 0.0, type != 0 ? 1 : 0, nullptr, nullptr);
  if (r.Size() != 1 || !r[0]) throw brErrInvResult("brSsOp1Simp", 100);
  return SweepUp(r[0], brVector(0, 0, hi.Z() - lo.Z()), type);
}

brShell *brAdvOp1::MakeCylShell(brBox const &b, int axis, int type) {
  CylFrameData f = CylFrame(b, axis);
  double r = f.radius;
  brVector d[4] = {f.c1, f.c2, -1.0 * f.c1, -1.0 * f.c2};
  brBound bd(4, 0);
  for (int i = 0; i < 4; i++) {
    // Each quarter goes from one direction to the next, with the control corner where the end
    // tangents meet. For radius 2 about Z at the origin, the first runs from (2, 0, 0) to (0, 2,
    // 0) with corner (2, 2, 0), and % 4 closes the ring.
    brVector a = f.base + r * d[i], c = f.base + r * d[(i + 1) % 4];
    brVector corner = f.base + r * d[i] + r * d[(i + 1) % 4];
    bd[i].SetCorner(a, corner, c, 1.0, 0.0);
  }
  brArray<brBound> bounds(&bd, 1);
  brArray<brCvSeq *> res = brCurWorld->CsOpCell.InUse->GenCvSeqBnd(bounds, 0.0, type != 0 ? 1 : 0, nullptr);
  if (res.Size() != 1 || !res[0]) throw brErrInvResult("brSsOp1Simp", 110);
  return SweepUp(res[0], f.length * f.axis, type);
}

brArray<brShell *> brAdvOp1::SimpPrimitive(brShell *s, double tol) {
  brBox b;
  s->BndBox(b, 1);
  int t = s->ShlSs()->SsType();
  int best = -1;
  double bestMean = 0;
  for (int k = 0; k < 4; k++) {
    // A set of type 0 is compared with the box alone.
    if (k > 0 && t == 0) break;
    // Indexed by k: entry 0 belongs to the box and is not read, and 4 reaches CylFrame's last
    // branch, the Z axis.
    static const int axes[4] = {0, 4, 1, 2};
    double mx, mean;
    bool ok = k == 0 ? FitBox(s, b, tol, &mx, &mean) : FitCylinder(s, b, tol, axes[k], &mx, &mean);
    // The smallest mean misfit wins and a tie goes to the later candidate, so a cylinder equal to
    // the box replaces it.
    if (ok && (best < 0 || mean <= bestMean)) best = k, bestMean = mean;
  }
  brVector e = Extent(b);
  double dt = Eps()->DistTol();
  // A flat or empty box makes no primitive: the shell stays as it is.
  if (best < 0 || e.X() <= dt || e.Y() <= dt || e.Z() <= dt) {
    std::vector<brShell *> one{s};
    return ToArr(one);
  }
  // Built before the shell goes: a build that fails leaves the shell as it was.
  static const int axes[4] = {0, 4, 1, 2};
  brShell *made = best == 0 ? MakeBoxShell(b, t) : MakeCylShell(b, axes[best], t);
  Eu()->KillShl(s);
  std::vector<brShell *> one{made};
  return ToArr(one);
}
