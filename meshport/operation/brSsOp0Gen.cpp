// Surface-set generation: shells made face by face from indexed meshes or from face boundaries
// and sewn together, and the union of existing surface sets. Every index and hole mark of the
// input is checked before the first edit, so a refused input leaves the model as it was.
#include <algorithm>
#include <cmath>
#include <vector>

#include "brAtValue.h"
#include "brEdSeq.h"
#include "brFcSet.h"
#include "brHistory.h"
#include "brOpUtil.h"
#include "brPolygon.h"
#include "brSsOp0.h"

using namespace brOpUtil;

namespace {

constexpr char kSrc[] = "brSsOp0Gen";


// The corner values of a face; a registered prototype makes each kind of data count.
struct CornerKeys {
  brPtr<brAtData> nrm, crd, col;
  CornerKeys(int type) {
    if (type == 0) nrm = brCurWorld->FindAttr("H@PntNrm");
    crd = brCurWorld->FindAttr("H@TxtCrd");
    col = brCurWorld->FindAttr("H@PntCol");
  }
};

void PutVec(brHalf *h, brPtr<brAtData> const &proto, brVector const &v) {
  brPtr<brAtData> a(proto->Instance());
  a->SetData(&v, 1);
  h->SetAttr(a, 0);
}

// Closes a wire loop into a face: the last vertex onto the first, a face between the first and
// the last half-edge, the zero-length edge removed, an automatic surface.
brFace *CloseFace(brHalf *first, brHalf *cur) {
  brEuler *eu = Eu();
  brVertex *v0 = first->HfVx(), *vn = cur->HfVx();
  if (Pos(v0).Dist(Pos(vn)) > Eps()->DistTol()) {
    brPoint p = *v0->VxPt();
    brPoint q = PtAt(p.PosPrm());
    eu->ChgPtData(vn, &q);
  }
  eu->MEF(first, cur, nullptr);
  brHalf *z = first->PrevHf();
  eu->JVKE(z, z->MateHf());
  brFace *f = first->HfLp()->LpFc();
  brSurface empty;
  eu->MkFcSf(f, &empty);
  return f;
}

// The point element that alone uses the datum of v, else null.
brPoint *SoleUser(brPoint const &v) {
  brPtData *d = v.PtData();
  if (!d) return nullptr;
  brPoint *des = static_cast<brPoint *>(d->GmElem());
  if (!des || des->ElID() <= 0) return nullptr;
  int users = 0;
  brPoint *x = des;
  do {
    if (x->ElID() > 0) users++;
    x = x->PdNext();
  } while (x && x != des && users < 2);
  return users == 1 ? des : nullptr;
}

}  // namespace

// ---- faces of an indexed mesh -----------------------------------------------------------------

brArray<brShell *> brSsOp0::BuildFaceShells(brPolygon const &pg, double tol, int type,
                                            bool pointsGiven, std::vector<brPoint> &values,
                                            std::vector<brFace *> &faces) {
  brEuler *eu = Eu();
  int np = pg.PntSize();
  values.assign(static_cast<size_t>(np), brPoint());
  std::vector<char> made(static_cast<size_t>(np), 0);
  faces.clear();
  CornerKeys keys(type);
  double dt = Eps()->DistTol();
  std::vector<brShell *> shells;
  auto value = [&](int p) -> brPoint & {
    if (!made[p]) {
      values[p] = PtAt(pg.GetPnt(p));
      made[p] = 1;
    }
    return values[p];
  };
  int pos = 0, first = 0, end = 0;
  while (pg.NextFace(pos, first, end) > 0) {
    pos = end + 1;
    faces.push_back(nullptr);
    brHalf *cur = nullptr, *firstHf = nullptr;
    brShell *shell = nullptr;
    int edges = 0;
    for (int k = first; k < end; k++) {
      int P = pg.GetIdx(k), Q = pg.GetIdx(k + 1 < end ? k + 1 : first);
      brPoint &vp = value(P);
      brPoint &vq = value(Q);
      if (!pointsGiven && vp.PosPrm().Dist(vq.PosPrm()) <= tol) continue;
      brVector nrm, crd, col;
      bool hasN = false, hasT = false, hasC = false;
      if (keys.nrm && pg.NormSize() > 0) {
        int w = pg.NormIdxSize() > 0 ? (k < pg.NormIdxSize() ? pg.GetNormIdx(k) : -1) : P;
        if (w >= 0 && w < pg.NormSize()) {
          nrm = pg.GetNorm(w);
          if (!Eps()->IsZero2(nrm.Length2(), dt)) {
            nrm /= nrm.Length();
            hasN = true;
          }
        }
      }
      if (keys.crd && pg.CrdSize() > 0) {
        int w = pg.CrdIdxSize() > 0 ? (k < pg.CrdIdxSize() ? pg.GetCrdIdx(k) : -1) : P;
        if (w >= 0 && w < pg.CrdSize()) {
          crd = pg.GetCrd(w);
          hasT = true;
        }
      }
      if (keys.col && pg.ColSize() > 0) {
        int w = pg.ColIdxSize() > 0 ? (k < pg.ColIdxSize() ? pg.GetColIdx(k) : -1) : P;
        if (w >= 0 && w < pg.ColSize()) {
          col = pg.GetCol(w);
          hasC = !(col.X() == 0 && col.Y() == 0 && col.Z() == 0);
        }
      }
      if (!cur) {
        cur = eu->MVFSS(type, &vp, nullptr);
        shell = cur->HfVx()->VxShl();
        shells.push_back(shell);
      }
      eu->MEV(cur, &vq, nullptr);
      cur = cur->PrevHf();
      brHalf *corner = cur->PrevHf();
      if (!firstHf) firstHf = corner;
      edges++;
      if (hasN) PutVec(corner, keys.nrm, nrm);
      if (hasT) PutVec(corner, keys.crd, crd);
      if (hasC) PutVec(corner, keys.col, col);
    }
    if (!shell) continue;
    bool keep = edges >= 2;
    if (keep && pointsGiven) {
      brPoint *a = firstHf->HfVx()->VxPt(), *b = cur->HfVx()->VxPt();
      keep = a && b && a->PtData() == b->PtData();
    }
    if (!keep) {
      shells.pop_back();
      eu->KillShl(shell);
      continue;
    }
    faces.back() = CloseFace(firstHf, cur);
  }
  return ToArr(shells);
}

brArray<brSfSet *> brSsOp0::GenSfSetIdx(brPolygon const &pg, double tol, int type,
                                        brArray<brPoint *> *points,
                                        brArray<brSurface *> *surfaces) {
  bool final = points == nullptr;
  if (points == brNoPoints) points = nullptr;
  brArray<brSfSet *> none;
  int np = pg.PntSize();
  if (np == 0) {
    if (points && points->Size() > 0) points->Clear();
    if (surfaces && surfaces->Size() > 0) surfaces->Clear();
    return none;
  }
  int nidx = pg.IdxSize();
  brModel *m = Cur();
  if (!m) throw brErrInvModel(kSrc, 12);
  // Direct path: the indices already tell which corners are shared. A composite set is left to
  // the shell maker, which refuses it: built directly it would be a composite set without the
  // composite module.
  if (!m->LcHst() && points && type != 3) {
    brPolygon copy = pg.Copy();
    bool lists = pg.NormIdxSize() > 0 || pg.CrdIdxSize() > 0 || pg.ColIdxSize() > 0;
    bool direct = true;
    std::vector<int> dropped;
    int pos = 0, first = 0, end = 0, ordinal = 0;
    while (direct && copy.NextFace(pos, first, end) > 0) {
      pos = end + 1;
      int n = end - first;
      if (n < 3) {
        direct = false;
        break;
      }
      std::vector<int> c(copy.GetIdx_().Data() + first, copy.GetIdx_().Data() + end);
      bool repeat = false;
      for (int k = 0; k < n; k++) repeat |= c[k] == c[(k + 1) % n];
      if (repeat && lists) {
        direct = false;
        break;
      }
      std::vector<int> kept;
      for (int k = 0; k < n; k++)
        if (kept.empty() || kept.back() != c[k]) kept.push_back(c[k]);
      while (kept.size() > 1 && kept.back() == kept.front()) kept.pop_back();
      for (int k = 0; k < n; k++) copy.SetIdx(k < static_cast<int>(kept.size()) ? kept[k] : -1, first + k);
      if (kept.size() < 3) {
        for (int k = 0; k < n; k++) copy.SetIdx(-1, first + k);
        dropped.push_back(ordinal);
      }
      ordinal++;
    }
    if (direct) {
      brArray<brSfSet *> r = Eu()->GenSfSets(copy, type, points, surfaces, 1);
      if (surfaces)
        for (int d : dropped) surfaces->Insert(nullptr, d <= surfaces->Size() ? d : surfaces->Size());
      return r;
    }
  }

  // General path: one shell per face, then sewing. It reads the points by index, so every
  // index must name a point: nothing is built from a mesh that does not. (The direct builder
  // answers such a mesh itself, with no shells.)
  for (int k = 0; k < nidx; k++)
    if (pg.GetIdx(k) >= np) throw brErrInvPolygon(kSrc, 10);
  if (points) {
    tol = Eps()->DistTol();
  } else {
    std::vector<brVector> pts;
    if (tol < 0)
      for (int i = 0; i < np; i++) pts.push_back(pg.GetPnt(i));
    tol = SettleTol(tol, pts);
  }
  std::vector<brPoint> values;
  std::vector<brFace *> faces;
  brArray<brShell *> shells = BuildFaceShells(pg, tol, type, points != nullptr, values, faces);
  std::vector<int> faceIds(faces.size(), 0);
  for (size_t i = 0; i < faces.size(); i++) faceIds[i] = faces[i] ? faces[i]->ElID() : 0;
  // The work arrays go before the sewing, whose peak they would add to: the point values hold
  // a point datum each, which would outlive the vertices the sewing merges.
  std::vector<brFace *>().swap(faces);
  if (!points) std::vector<brPoint>().swap(values);
  int inUse = 0;
  {
    std::vector<char> used(static_cast<size_t>(np), 0);
    for (int k = 0; k < nidx; k++)
      if (pg.GetIdx(k) >= 0 && !used[pg.GetIdx(k)]) {
        used[pg.GetIdx(k)] = 1;
        inUse++;
      }
  }
  int vxCount = 0;
  if (shells.Size() == 1)
    for (brVertex *v = shells[0]->TopVx(); v; v = v->NextVx()) vxCount++;
  int reversed = 0;
  if (shells.Size() >= 2 || (shells.Size() == 1 && vxCount > inUse)) {
    int ambiguous = 0;
    shells = SewShells(shells, tol, 0, points != nullptr, 1, nullptr, &reversed, &ambiguous);
    if (ambiguous) {
      std::vector<brShell *> again;
      brArray<int> ids(shells.Size());
      for (int i = 0; i < shells.Size(); i++) ids[i] = shells[i]->ElID();
      for (int i = 0; i < ids.Size(); i++) {
        brShell *s = m->FindShl(ids[i]);
        if (!s) continue;
        brArray<brShell *> one(&s, 1);
        int rv = 0;
        brArray<brShell *> r = SewShells(one, tol, 0, 0, 1, nullptr, &rv, nullptr);
        reversed |= rv;
        for (int k = 0; k < r.Size(); k++) again.push_back(r[k]);
      }
      shells = ToArr(again);
    }
    if (final) shells = SewShells(shells, tol, 1, 0, 0, nullptr, nullptr, nullptr);
  }
  if (points) {
    points->Resize(np);
    for (int i = 0; i < np; i++) (*points)[i] = SoleUser(values[i]);
  }
  if (!reversed && !pg.TstCcw())
    for (int i = 0; i < shells.Size(); i++) Eu()->NEGSHL(shells[i]);
  std::vector<brSfSet *> out;
  for (int i = 0; i < shells.Size(); i++)
    if (brSfSet *ss = shells[i]->ShlSs()) out.push_back(ss);
  if (surfaces) {
    if (out.empty()) {
      surfaces->Clear();
    } else {
      surfaces->Resize(static_cast<int>(faceIds.size()));
      for (size_t i = 0; i < faceIds.size(); i++) {
        brFace *f = faceIds[i] ? m->FindFc(faceIds[i]) : nullptr;
        (*surfaces)[static_cast<int>(i)] = f ? f->FcSf() : nullptr;
      }
    }
  }
  return ToArr(out);
}

brArray<brSfSet *> brSsOp0::GenSfSetIdxAlt(brPolygon const &pg, double tol, int type, int flag,
                                           brArray<brSurface *> *surfaces) {
  return GenSfSetIdx(pg, tol, type, flag ? nullptr : brNoPoints, surfaces);
}

// ---- faces from boundaries ----------------------------------------------------------------------

brArray<brShell *> brSsOp0::BuildBoundShells(brArray<brBound> const &bounds,
                                             brArray<int> const &holes,
                                             brArray<brSurface> const &given, double tol, int type,
                                             std::vector<brFace *> &faces) {
  brEuler *eu = Eu();
  CornerKeys keys(type);
  double dt = Eps()->DistTol();
  bool level0 = brCurWorld->SsOpCell.InUse == brCurWorld->SsOpCell.Level0;
  int nb = bounds.Size();
  // Every side is checked before the first shell is made.
  for (int i = 0; i < nb; i++) {
    brBound const &bd = bounds[i];
    int ns = bd.Size(0);
    for (int k = 0; k < ns; k++) {
      brCurve const &c = bd.Curve(k);
      if (!c.TstAuto() && c.CvData()) {
        int ct = c.CvType();
        if (level0 && ct != 1 && ct != 2) throw brErrInvCvType(kSrc, 40);
        if (type == 1 && ct != 1 && ct != 2) throw brErrInvSsType(kSrc, 41);
        if (type == 0 && ct != 1) throw brErrInvSsType(kSrc, 42);
      }
      brCurve const &nx = bd.Curve(k + 1 < ns ? k + 1 : 0);
      if (c.EndPnt().Dist(nx.StrPnt()) > tol) throw brErrInvBound(kSrc, 43);
    }
  }
  // Given surfaces are checked before the first shell is made too; for a composite set the
  // shell maker refuses the first shell before any of them would be looked at.
  for (int i = 0; i < given.Size() && i < nb && type != 3; i++) {
    brSurface const &s = given[i];
    if (!s.TstAuto() && s.SfData() && !(type == 2 && s.SfType() != 1 && s.SfType() != 2))
      throw brErrInvSsType(kSrc, 44);
  }
  std::vector<brShell *> shells(static_cast<size_t>(nb), nullptr);
  // A hole's shell goes when its face joins the outer one: afterwards only its id may be asked.
  std::vector<int> shellIds(static_cast<size_t>(nb), 0);
  faces.assign(static_cast<size_t>(nb), nullptr);
  for (int i = 0; i < nb; i++) {
    brBound const &bd = bounds[i];
    int ns = bd.Size(0);
    brHalf *cur = nullptr, *firstHf = nullptr;
    for (int k = 0; k < ns; k++) {
      brCurve const &c = bd.Curve(k);
      if (!cur) {
        brPoint p = PtAt(c.StrPnt());
        cur = eu->MVFSS(type, &p, nullptr);
        shells[i] = cur->HfVx()->VxShl();
        shellIds[i] = shells[i]->ElID();
      }
      brCurve edge;
      bool line = c.TstAuto() || !c.CvData() || c.CvType() == 1;
      if (!line) {
        edge = c;
        brVector prev = Pos(cur->HfVx());
        if (prev.Dist(c.StrPnt()) > dt) edge = c.ChgPnt(1, prev, 0);
      }
      brPoint q = PtAt(c.EndPnt());
      eu->MEV(cur, &q, line ? nullptr : &edge);
      cur = cur->PrevHf();
      brHalf *corner = cur->PrevHf();
      if (!firstHf) firstHf = corner;
      if (keys.nrm && k < bd.Size(1)) {
        brVector v = bd.PntNorm(k);
        if (!v.IsZero(0.0)) PutVec(corner, keys.nrm, v);
      }
      if (keys.crd && k < bd.Size(2)) PutVec(corner, keys.crd, bd.Coord(k));
      if (keys.col && k < bd.Size(4)) {
        brVector v = bd.Color(k);
        if (!v.IsZero(0.0)) PutVec(corner, keys.col, v);
      }
    }
    if (!shells[i]) continue;
    brFace *f = nullptr;
    {
      brVertex *v0 = firstHf->HfVx(), *vn = cur->HfVx();
      if (Pos(v0).Dist(Pos(vn)) > dt) {
        brPoint q = PtAt(Pos(v0));
        eu->ChgPtData(vn, &q);
      }
      eu->MEF(firstHf, cur, nullptr);
      brHalf *z = firstHf->PrevHf();
      eu->JVKE(z, z->MateHf());
      f = firstHf->HfLp()->LpFc();
    }
    faces[i] = f;
  }
  brSurface empty;
  auto surfOf = [&](int i) -> brSurface const * { return i < given.Size() ? &given[i] : &empty; };
  for (int i = 0; i < nb; i++) {
    brFace *f = faces[i];
    if (!f) continue;
    int mark = holes[i];
    if (mark < 0) {
      if (!f->FcSf()) eu->MkFcSf(f, surfOf(i));
      continue;
    }
    brFace *outer = faces[mark];
    if (!outer) {
      eu->KillShl(shells[i]);
      shells[i] = nullptr;
      faces[i] = nullptr;
      continue;
    }
    if (!outer->FcSf()) eu->MkFcSf(outer, surfOf(mark));
    if (!f->FcSf()) {
      brSurface s = *surfOf(mark);
      if (!s.TstAuto() && s.SfData()) s = s.Reversed();
      eu->MkFcSf(f, &s);
    }
    eu->KFMRH(outer, f->OutLp());
    faces[i] = nullptr;
  }
  std::vector<brShell *> out;
  brModel *m = Cur();
  for (int i = 0; i < nb; i++)
    if (shells[i] && m->FindShl(shellIds[i]) == shells[i]) out.push_back(shells[i]);
  return ToArr(out);
}

brArray<brSfSet *> brSsOp0::GenSfSetBnd(brArray<brBound> const &bounds, brArray<int> const &holes,
                                        brArray<brSurface> const &given, double tol, int type,
                                        int second, brArray<brSurface *> *surfaces) {
  if (brCurWorld->SsOpCell.InUse == brCurWorld->SsOpCell.Level0 && given.Size() > 0)
    throw brErrNoModule(kSrc, 30);
  brArray<brSfSet *> none;
  int nb = bounds.Size();
  if (nb == 0 || bounds[0].Size(0) == 0) {
    if (surfaces) surfaces->Clear();
    return none;
  }
  // Hole marks name other boundaries, one per boundary; surfaces come one per boundary. Entries
  // past the last boundary are never read; too few would be read past their end.
  if (holes.Size() < nb) throw brErrInvBound(kSrc, 31);
  for (int i = 0; i < nb; i++) {
    int h = holes[i];
    if (h >= nb || h == i) throw brErrInvBound(kSrc, 32);
  }
  if (given.Size() != 0 && given.Size() < nb) throw brErrInvBound(kSrc, 33);
  tol = SettleTol(tol, tol < 0 ? BoundBoxPoints(bounds) : std::vector<brVector>());
  std::vector<brFace *> faces;
  brArray<brShell *> shells = BuildBoundShells(bounds, holes, given, tol, type, faces);
  std::vector<int> faceIds(faces.size(), 0);
  for (size_t i = 0; i < faces.size(); i++) faceIds[i] = faces[i] ? faces[i]->ElID() : 0;
  std::vector<brFace *>().swap(faces);
  if (shells.Size() >= 2) {
    shells = SewShells(shells, tol, 0, 0, 1, nullptr, nullptr, nullptr);
    if (second) shells = SewShells(shells, tol, 1, 0, 0, nullptr, nullptr, nullptr);
  }
  std::vector<brSfSet *> out;
  for (int i = 0; i < shells.Size(); i++)
    if (brSfSet *ss = shells[i]->ShlSs()) out.push_back(ss);
  if (surfaces) {
    brModel *m = Cur();
    if (out.empty()) {
      surfaces->Clear();
    } else {
      surfaces->Resize(nb);
      for (int i = 0; i < nb; i++) {
        brFace *f = faceIds[i] ? m->FindFc(faceIds[i]) : nullptr;
        (*surfaces)[i] = f ? f->FcSf() : nullptr;
      }
    }
  }
  return ToArr(out);
}

// ---- union --------------------------------------------------------------------------------------

brArray<brSfSet *> brSsOp0::UniteSS(brArray<brSfSet *> const &sets, double tol, int second,
                                    int reversed) {
  brArray<brSfSet *> none;
  int n = sets.Size();
  if (n == 0) return none;
  for (int i = 0; i < n; i++)
    if (!sets[i] || !sets[i]->SsShl()) throw brErrInvSfSet(kSrc, 50);
  // The types of the whole list are compared before the groups: a list failing both is refused
  // for its types.
  for (int i = 0; i < n; i++)
    if (sets[i]->SsType() != sets[0]->SsType()) throw brErrInvSsType(kSrc, 51);
  for (int i = 0; i < n; i++)
    if (sets[i]->SsShl()->ShlGrp() != sets[0]->SsShl()->ShlGrp()) throw brErrInvSfSet(kSrc, 52);
  std::vector<brShell *> in;
  for (int i = 0; i < n; i++) in.push_back(sets[i]->SsShl());
  tol = SettleTol(tol, VertexPositions(in));
  brModel *m = Cur();
  std::vector<int> ids = RepairEach(in, [&](brShell *s) { return KillShortEdges(s, tol, 1).Size() > 0; });
  double dt = Eps()->DistTol();
  std::vector<brShell *> kept;
  for (int id : ids) {
    brShell *s = m->FindShl(id);
    if (!s) continue;
    bool bare = false;
    for (brFace *f = s->TopFc(); f; f = f->NextFc()) {
      if (!f->FcSf() || f->TopLp() != f->OutLp() || f->OutLp()->NextLp()) continue;
      brHalf *h = f->OutLp()->LpHf();
      if (h->NextHf()->NextHf() != h || h->NextHf() == h) continue;
      brHalf *g = h->NextHf();
      brVector a0 = Pos(h->HfVx()), a1 = Pos(g->HfVx());
      bool straight = (!h->HfEd()->EdCv() || h->HfEd()->EdCv()->TstAuto() ||
                       !h->HfEd()->EdCv()->CvData() || h->HfEd()->EdCv()->CvType() == 1) &&
                      (!g->HfEd()->EdCv() || g->HfEd()->EdCv()->TstAuto() ||
                       !g->HfEd()->EdCv()->CvData() || g->HfEd()->EdCv()->CvType() == 1);
      bool same = straight;
      if (!straight) {
        try {
          same = h->HfCv().WithTol(tol).IsSame(g->HfCv().Reversed().WithTol(tol), 0, tol) != 0;
        } catch (brError const &) {
          same = false;
        }
      }
      if (!same) continue;
      brSurface *sf = f->FcSf();
      bool properDegen = false;
      if (!sf->TstAuto() && sf->SfData() && sf->SfType() != 1 && sf->SfType() != 2) {
        try {
          bool u = sf->IsDegen(1) < 0 || sf->IsDegenPnt(1, nullptr, dt);
          int s1 = u ? 1 : 3, s2 = u ? 2 : 4;
          brVector p1, p2;
          if (sf->IsDegenPnt(s1, &p1, dt) && sf->IsDegenPnt(s2, &p2, dt)) {
            brVector m1, m2;
            sf->Eval(u ? 0 : 0.5, u ? 0.5 : 0, &m1, nullptr, nullptr, nullptr);
            sf->Eval(u ? 1 : 0.5, u ? 0.5 : 1, &m2, nullptr, nullptr, nullptr);
            properDegen = (m1.Dist(a0) <= dt && m2.Dist(a1) <= dt) ||
                          (m1.Dist(a1) <= dt && m2.Dist(a0) <= dt);
          }
        } catch (brError const &) {
        }
      }
      if (properDegen) continue;
      Eu()->SetFcSfData(f);
      bare = true;
    }
    if (bare && KillBareEdges(s)) continue;
    kept.push_back(s);
  }
  brArray<brShell *> all = ToArr(kept);
  for (size_t i = 0; i < kept.size(); i++) {
    std::vector<int> vids;
    for (brVertex *v = kept[i]->TopVx(); v; v = v->NextVx()) vids.push_back(v->ElID());
    for (int vid : vids) {
      brVertex *v = m->FindVx(vid);
      if (!v || !v->VxHf() || !v->VxHf()->HfEd()) continue;
      SplitVertex(v, all);
    }
  }
  int rv = 0;
  brArray<brShell *> sewn = SewShells(all, tol, 0, 0, reversed, nullptr, &rv, nullptr);
  if (second) sewn = SewShells(sewn, tol, 1, 0, 0, nullptr, nullptr, nullptr);
  std::vector<brSfSet *> out;
  for (int i = 0; i < sewn.Size(); i++)
    if (brSfSet *ss = sewn[i]->ShlSs()) out.push_back(ss);
  return ToArr(out);
}

// ---- faces cut out of their shells ------------------------------------------------------------

brArray<brHalf *> brSsOp0::CutAlongChain(brArray<brHalf *> const &chain, char const *attr) {
  brEuler *eu = Eu();
  int n = chain.Size();
  std::vector<brHalf *> rec(static_cast<size_t>(n), nullptr);
  for (int i = 0; i < n; i++) {
    brHalf *c = chain[i];
    brHalf *mt = c ? c->MateHf() : nullptr;
    if (!mt) continue;
    brFace *outer = mt->HfLp()->LpFc();
    if (!outer->FcSf() || (attr && outer->FindAttr(attr))) continue;
    brCurve const *cv = mt->HfEd()->EdCv();
    brCurve along;
    bool curved = cv && !cv->TstAuto() && cv->CvData() && cv->CvType() != 1;
    if (curved) along = mt->HfCv();
    if (mt->NextHf() == mt) {
      // A loop of one edge has no second vertex to draw the new edge to: a spur lends one,
      // the new edge runs to its tip, and the spur goes again, folding its tip back onto the
      // vertex, so that the new edge closes on itself beside the old one.
      eu->MEV(mt, nullptr, nullptr);
      brHalf *out = mt->PrevHf()->PrevHf(), *back = mt->PrevHf();
      eu->MEF(mt, back, curved ? &along : nullptr);
      eu->JVKE(back, out);
    } else {
      eu->MEF(mt, mt->NextHf(), curved ? &along : nullptr);
    }
    brHalf *r = mt->NextHf();
    if (r->NextHf() != mt) r = mt->PrevHf();
    if (r->NextHf() != mt || !r->MateHf()) continue;
    // The thin face between the two edges is the opening; the surface stays with the face
    // beyond the new edge.
    brFace *thin = mt->HfLp()->LpFc(), *big = r->MateHf()->HfLp()->LpFc();
    if (thin->FcSf() && !big->FcSf()) {
      brSurface val = eu->SetFcSfData(thin);
      eu->MkFcSf(big, &val);
    } else if (thin->FcSf()) {
      eu->SetFcSfData(thin);
    }
    rec[i] = r;
  }
  // Where two cuts meet, the vertex is split and the edge that still links the two sides goes,
  // so that the openings run into one.
  for (int i = 0; i < n; i++) {
    int p = i == 0 ? n - 1 : i - 1;
    if (p == i || !rec[i] || !rec[p]) continue;
    brHalf *ri = rec[i], *rp = rec[p];
    brHalf *mp = rp->NextHf();
    brVertex *v = ri->HfVx();
    if (mp->HfVx() != v || mp == ri) continue;
    eu->SVME(ri, mp);
    brHalf *x = ri->PrevHf(), *y = mp->PrevHf();
    if (!x->HfEd() || x->MateHf() != y) continue;
    brHalf *o1 = nullptr, *o2 = nullptr;
    KillEdgeChecked(x, y, &o1, &o2);
    if (o1 && o2 && o1->HfLp() != o2->HfLp() && o2->HfLp() != o2->HfLp()->LpFc()->OutLp())
      eu->MFKRH(o2->HfLp());
  }
  return ToArr(rec);
}

brArray<brShell *> brSsOp0::SeparateFaces(brArray<brFace *> const &faces, int mode, int turn,
                                          char const *attr) {
  // Shells by id: a cut can merge a shell away.
  std::vector<int> out;
  auto add = [&out](brShell *s) {
    if (s && std::find(out.begin(), out.end(), s->ElID()) == out.end()) out.push_back(s->ElID());
  };
  for (int i = 0; i < faces.Size(); i++)
    if (faces[i]) add(faces[i]->FcShl());
  brFcSet set(faces.Size());
  for (int i = 0; i < faces.Size(); i++) set[i] = faces[i];
  if (attr)
    for (int i = 0; i < faces.Size(); i++)
      if (faces[i] && !faces[i]->FindAttr(attr)) {
        brPtr<brAtData> a(new brAtInt(attr));
        int one = 1;
        a->SetData(&one, 1);
        faces[i]->SetAttr(a, 0);
      }
  while (set.Size() > 0) {
    brFcSet group = set.Split(0, mode);
    brArray<brEdSeq> seqs = group.EdSeqs(mode);
    for (int k = 0; k < seqs.Size(); k++) {
      brEdSeq seq = seqs[k];
      if (turn) seq.Mate();
      brArray<brHalf *> chain(seq.Size());
      for (int j = 0; j < seq.Size(); j++) chain[j] = seq[j];
      brArray<brHalf *> cut = CutAlongChain(chain, attr);
      // A cut that ends where the border leaves the outer faces leaves the two sides sharing
      // its end vertices: those are split, so that the faces come away whole.
      std::vector<int> ends;
      for (int j = 0; j < cut.Size(); j++)
        if (cut[j]) {
          add(cut[j]->HfVx()->VxShl());
          ends.push_back(cut[j]->HfVx()->ElID());
          ends.push_back(cut[j]->NextHf()->HfVx()->ElID());
        }
      brArray<brShell *> split;
      for (int id : ends)
        if (brVertex *v = Cur()->FindVx(id)) SplitVertex(v, split);
      for (int j = 0; j < split.Size(); j++) add(split[j]);
      for (int j = 0; j < chain.Size(); j++)
        if (chain[j]) add(chain[j]->HfVx()->VxShl());
    }
  }
  if (attr)
    for (int i = 0; i < faces.Size(); i++)
      if (faces[i] && faces[i]->FindAttr(attr)) faces[i]->DelAttr(attr, 0);
  std::vector<brShell *> live;
  for (int id : out)
    if (brShell *t = Cur()->FindShl(id)) live.push_back(t);
  return ToArr(live);
}

brArray<brSfSet *> brSsOp0::GenSfSetFaces(brArray<brSurface *> const &surfaces, int mode) {
  std::vector<brFace *> faces;
  for (int i = 0; i < surfaces.Size(); i++) {
    brRndOp0::CheckSurfaceSet(surfaces[i], 2);
    faces.push_back(surfaces[i]->SfFc());
  }
  brArray<brShell *> shells = SeparateFaces(ToArr(faces), mode, 0, nullptr);
  std::vector<brSfSet *> out;
  for (int i = 0; i < shells.Size(); i++)
    if (shells[i]->ShlSs()) out.push_back(shells[i]->ShlSs());
  return ToArr(out);
}
