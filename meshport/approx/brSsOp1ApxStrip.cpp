// Strip surfaces divided anew: a face on a composite strip whose sides follow the strip's border
// from knot point to knot point gives way to faces on the strip's free patches and one face on
// the rest of the strip.
#include <algorithm>
#include <cmath>
#include <vector>

#include "brAdvOp0.h"
#include "brError.h"
#include "brGrpOp.h"
#include "brOpUtil.h"
#include "brSsOp0.h"

using namespace brOpUtil;

namespace {

bool Empty(brSurface const &s) { return s.TstAuto() || !s.SfData(); }

// The border of a strip walked once around the parameter square, in four runs: along the first
// direction at v = 0, along the second at u = 1, back along the first at v = 1, back along the
// second at u = 0. Each run holds its knot points but the last, with their parameters along
// the run's curve.
struct Border {
  brCurve run[4];
  std::vector<brVector> pts;
  std::vector<int> runOf, posOf;  // per list entry: its run and its place in the run
  std::vector<std::vector<double>> prms;
  int w = 0, v = 0;

  explicit Border(brSurface const &S, int w_, int v_) : w(w_), v(v_) {
    // Second run at u = 1, fourth at u = 0: each starts where the last ended, no corner listed twice.
    run[0] = S.IsoCurve(3, 0.0);
    run[1] = S.IsoCurve(1, 1.0);
    run[2] = S.IsoCurve(3, 1.0).Reversed();
    run[3] = S.IsoCurve(1, 0.0).Reversed();
    prms.resize(4);
    for (int r = 0; r < 4; r++) {
      brArray<double> k;
      brArray<brVector> p;
      run[r].KnotData(&k, &p, nullptr);
      int n = p.Size();
      bool back = r >= 2;
      for (int i = 0; i + 1 < n; i++) {
        int src = back ? n - 1 - i : i;
        pts.push_back(p[src]);
        runOf.push_back(r);
        posOf.push_back(i);
        prms[r].push_back(back ? 1.0 - k[src] : k[src]);
      }
      prms[r].push_back(back ? 1.0 - k[0] : k[n - 1]);
    }
  }
  int Find(brVector const &p, double tol) const {
    for (size_t i = 0; i < pts.size(); i++)
      if ((pts[i] - p).IsZero(tol)) return static_cast<int>(i);
    return -1;
  }
};

bool StripCounts(brSurface const &S, brArray<double> *U, brArray<double> *V) {
  if (Empty(S) || S.SfType() != 3) return false;
  S.KnotData(U, V, nullptr, nullptr, nullptr, nullptr);
  int nu = U->Size(), nv = V->Size();
  return (nu == 2 && nv >= 5) || (nu >= 5 && nv == 2);
}

brCurve Bez(brVector const *p) {
  brCurve c;
  c.SetBez3(p, 0.0);
  return c;
}

}  // namespace

int brAdvOp1::PlanStripSplit(brSurface *S, brBound *B, double tol, brArray<int> *sideFlags,
                             brArray<int> *cellFlags) {
  int n = B->Size(0);
  if (n < 1) return 0;
  for (int round = 0;; round++) {
    brArray<double> U, V;
    if (!StripCounts(*S, &U, &V)) return 0;
    int nu = U.Size(), nv = V.Size(), w = nu - 1, v = nv - 1;
    Border border(*S, w, v);
    if (static_cast<int>(border.pts.size()) != 2 * (w + v)) return 0;

    // Where the sides start on the border, and the knot lines those points keep.
    std::vector<int> at(static_cast<size_t>(n), -1);
    std::vector<int> keepU(static_cast<size_t>(nu), 0), keepV(static_cast<size_t>(nv), 0);
    bool onKnot = false;
    for (int k = 0; k < n; k++) {
      int i = border.Find(B->Curve(k).StrPnt(), tol);
      at[static_cast<size_t>(k)] = i;
      if (i < 0) continue;
      onKnot = true;
      int r = border.runOf[static_cast<size_t>(i)], p = border.posOf[static_cast<size_t>(i)];
      if (p == 0) continue;
      if (r == 0) keepU[static_cast<size_t>(p)] = 1;
      if (r == 2) keepU[static_cast<size_t>(w - p)] = 1;
      if (r == 1) keepV[static_cast<size_t>(p)] = 1;
      if (r == 3) keepV[static_cast<size_t>(v - p)] = 1;
    }
    if (onKnot && round == 0) {
      brArray<int> ku, kv;
      for (int i = 1; i < w; i++)
        if (keepU[static_cast<size_t>(i)]) ku.Insert(i, -1);
      for (int j = 1; j < v; j++)
        if (keepV[static_cast<size_t>(j)]) kv.Insert(j, -1);
      brSurface A = ApxSurface(*S, tol, 1, 1, 0, &ku, &kv, nullptr, 0);
      if (!Empty(A)) {
        *S = A;
        continue;
      }
    }

    // Sides that run along one border run from knot point to knot point take the border piece.
    std::vector<int> side(static_cast<size_t>(n), 0);
    bool any = false;
    for (int k = 0; k < n; k++) {
      int i0 = at[static_cast<size_t>(k)], i1 = at[static_cast<size_t>((k + 1) % n)];
      if (i0 < 0 || i1 < 0) continue;
      int r = border.runOf[static_cast<size_t>(i0)];
      int p0 = border.posOf[static_cast<size_t>(i0)], p1 = border.posOf[static_cast<size_t>(i1)];
      // The run's end point is the next run's first.
      if (border.runOf[static_cast<size_t>(i1)] != r) {
        if (p1 != 0 || border.runOf[static_cast<size_t>(i1)] != (r + 1) % 4) continue;
        p1 = static_cast<int>(border.prms[static_cast<size_t>(r)].size()) - 1;
      }
      if (p1 <= p0) continue;
      std::vector<double> const &pr = border.prms[static_cast<size_t>(r)];
      int count = 0;
      brCurve piece = border.run[r].Split(pr[static_cast<size_t>(p0)], pr[static_cast<size_t>(p1)], &count,
                                         nullptr, nullptr);
      if (!SameCurve(B->Curve(k), piece, tol, 1, nullptr, nullptr)) continue;
      int pk = (k + n - 1) % n, nk = (k + 1) % n;
      B->Curve(k) = piece;
      if (pk != k) B->Curve(pk) = B->Curve(pk).ChgPnt(2, piece.StrPnt(), 1);
      if (nk != k) B->Curve(nk) = B->Curve(nk).ChgPnt(1, piece.EndPnt(), 1);
      side[static_cast<size_t>(k)] = 1;
      any = true;
    }
    // Without a side on the border the face does not follow the strip: nothing to divide.
    if (!any) return 0;

    // Patches that a side off the border crosses stay with the rest of the face.
    std::vector<int> cell(static_cast<size_t>(w * v), 0);
    double pad = Eps()->PrmTol() > 0.0 ? Eps()->PrmTol() : Eps()->DistTol();
    for (int k = 0; k < n; k++) {
      if (side[static_cast<size_t>(k)]) continue;
      double lo[2] = {1e300, 1e300}, hi[2] = {-1e300, -1e300};
      for (double t : {0.0, 0.25, 0.5, 0.75, 1.0}) {
        brVector p, foot;
        B->Curve(k).Eval(t, &p, nullptr, nullptr);
        double pu = 0.5, pv = 0.5, d = 0.0;
        if (!S->Project(p, &foot, &pu, &pv, &d, 1, 0.0, 1, 0.5, 0.5)) return 0;
        lo[0] = std::min(lo[0], pu), hi[0] = std::max(hi[0], pu);
        lo[1] = std::min(lo[1], pv), hi[1] = std::max(hi[1], pv);
      }
      for (int i = 0; i < w; i++)
        for (int j = 0; j < v; j++)
          if (U[i] <= hi[0] + pad && U[i + 1] >= lo[0] - pad && V[j] <= hi[1] + pad && V[j + 1] >= lo[1] - pad)
            cell[static_cast<size_t>(i * v + j)] = 1;
    }
    // Blocks between consecutive kept knot lines go together.
    bool alongU = w > 1;
    int len = alongU ? w : v;
    std::vector<int> const &keep = alongU ? keepU : keepV;
    for (int s0 = 0; s0 < len;) {
      int s1 = s0 + 1;
      while (s1 < len && !keep[static_cast<size_t>(s1)]) s1++;
      bool flagged = false;
      for (int s = s0; s < s1; s++) flagged = flagged || cell[static_cast<size_t>(s)];
      if (flagged)
        for (int s = s0; s < s1; s++) cell[static_cast<size_t>(s)] = 1;
      s0 = s1;
    }
    if (std::find(cell.begin(), cell.end(), 0) == cell.end()) return 0;
    sideFlags->Resize(n);
    for (int k = 0; k < n; k++) (*sideFlags)[k] = side[static_cast<size_t>(k)];
    cellFlags->Resize(w * v);
    for (int c = 0; c < w * v; c++) (*cellFlags)[c] = cell[static_cast<size_t>(c)];
    return 1;
  }
}

brShell *brAdvOp1::SplitStripFace(brSurface *surface, double tol) {
  brRndOp0::CheckSurfaceSet(surface, 2);
  if (surface->TstAuto() || !surface->SfData() || surface->SfType() != 3) return nullptr;
  brFace *F = surface->SfFc();
  brLoop *lp = F ? F->TopLp() : nullptr;
  if (!lp || lp->NextLp() || !lp->LpHf() || !lp->LpHf()->HfEd()) return nullptr;

  // The strip turned so that its datum runs like the face.
  brSurface S = surface->Copy();
  if (surface->TstNorm()) {
    S.Reverse();
    S = S.Reversed();
  }
  brBound B = lp->GetBound(0, 0);
  brArray<int> sides, cells;
  if (!PlanStripSplit(&S, &B, tol, &sides, &cells)) return nullptr;
  brArray<double> U, V;
  S.KnotData(&U, &V, nullptr, nullptr, nullptr, nullptr);
  int w = U.Size() - 1, v = V.Size() - 1;

  // One boundary per free patch along its control points, and the whole border once more, the
  // other way round, for the rest of the strip.
  brArray<brBound> bounds;
  brArray<int> holes;
  brArray<brSurface> given;
  bool rest = false;
  for (int i = 0; i < w; i++)
    for (int j = 0; j < v; j++) {
      if (cells[i * v + j]) {
        rest = true;
        continue;
      }
      brVector p[4][4];
      for (int k = 0; k < 4; k++) {
        p[0][k] = S.CtlPnt(3 * i + k, 3 * j);
        p[1][k] = S.CtlPnt(3 * i + 3, 3 * j + k);
        p[2][k] = S.CtlPnt(3 * i + 3 - k, 3 * j + 3);
        p[3][k] = S.CtlPnt(3 * i, 3 * j + 3 - k);
      }
      brBound b;
      for (int k = 0; k < 4; k++) b.Insert(Bez(p[k]), -1);
      bounds.Insert(b, -1);
      holes.Insert(-1, -1);
      given.Insert(brSurface(), -1);
    }
  if (rest) {
    // The border piece by piece between the knots, as the patches have it: the sewing then
    // pairs whole edges and never has to split a curved one.
    brBound b;
    auto piece = [&](int c0, int r0, int dc, int dr) {
      brVector p[4];
      for (int k = 0; k < 4; k++) p[k] = S.CtlPnt(c0 + k * dc, r0 + k * dr);
      b.Insert(Bez(p), -1);
    };
    for (int j = 0; j < v; j++) piece(0, 3 * j, 0, 1);
    for (int i = 0; i < w; i++) piece(3 * i, 3 * v, 1, 0);
    for (int j = v - 1; j >= 0; j--) piece(3 * w, 3 * j + 3, 0, -1);
    for (int i = w - 1; i >= 0; i--) piece(3 * i + 3, 0, -1, 0);
    bounds.Insert(b, -1);
    holes.Insert(-1, -1);
    given.Insert(S.Reversed(), -1);
  }

  brModel *m = Cur();
  brHstOp *hst = brCurWorld->HstOpCell.InUse;
  brSsOp *sop = brCurWorld->SsOpCell.InUse;
  int mark = hst->PutMark();
  brArray<brSfSet *> made;
  try {
    made = sop->GenSfSetBnd(bounds, holes, given, 0.0, 2, 1, nullptr);
  } catch (brError const &) {
    hst->UndoMark(mark);
    return nullptr;
  }
  if (made.Size() != 1) {
    hst->UndoMark(mark);
    return nullptr;
  }
  hst->ClrMark(mark);
  brSfSet *fresh = made[0];
  brShell *ns = fresh->SsShl();

  // The faces over the rest of the strip take the strip cut to their boundaries; the face that
  // carried the whole strip becomes the outer side.
  if (rest) {
    brSurface *Q = nullptr;
    for (brFace *f = ns->TopFc(); f && !Q; f = f->NextFc())
      if (f->FcSf() && !f->FcSf()->TstAuto() && f->FcSf()->SfData()) Q = f->FcSf();
    if (Q) {
      std::vector<int> bare;
      for (brFace *f = ns->TopFc(); f; f = f->NextFc())
        if (!f->FcSf()) bare.push_back(f->ElID());
      for (int id : bare) {
        brFace *f = m->FindFc(id);
        if (!f || !f->TopLp()) continue;
        brBound fb = f->TopLp()->GetBound(0, 0);
        brSurface fit = FitSurfaceToBound(Q, &fb, tol, 1, 0);
        if (!Empty(fit)) {
          brSurface onFace = fit.Reversed();
          Eu()->MkFcSf(f, &onFace);
        }
      }
      Eu()->SetFcSfData(Q->SfFc());
    }
  }

  // The face's vertices and edges move onto the border pieces; then the face gives way.
  int n = B.Size(0);
  std::vector<brHalf *> hs;
  for (brHalf *h = lp->LpHf(); h && static_cast<int>(hs.size()) < n;) {
    hs.push_back(h);
    h = h->NextHf();
    if (h == lp->LpHf()) break;
  }
  for (int k = 0; k < n && k < static_cast<int>(hs.size()); k++)
    if (sides[k] || sides[(k + n - 1) % n]) {
      brPoint p = PtAt(B.Curve(k).StrPnt());
      Eu()->ChgPtData(hs[static_cast<size_t>(k)]->HfVx(), &p);
    }
  for (int k = 0; k < n && k < static_cast<int>(hs.size()); k++)
    if (sides[k]) {
      brHalf *h = hs[static_cast<size_t>(k)];
      brCurve c = B.Curve(k);
      if (h->HfEd()->RtHf() == h) c = c.Reversed();
      c = c.WithTol(m->MdlTol());
      Eu()->ChgCvData(h->HfEd(), &c);
    }
  brShell *fs = F->FcShl();
  int fsId = fs->ElID();
  Eu()->SetFcSfData(F);
  brSsOp0 *sop0 = static_cast<brSsOp0 *>(brCurWorld->SsOpCell.Level0);
  sop0->KillBareEdges(fs);

  // The new shell joins what is left of the face's shell.
  std::vector<brSfSet *> list{fresh};
  brShell *left = m->FindShl(fsId);
  if (left && left->ShlSs()) {
    if (left->ShlGrp() && ns->ShlGrp() != left->ShlGrp())
      brCurWorld->GrpOpCell.InUse->AddShl(left->ShlGrp(), ns, nullptr);
    list.push_back(left->ShlSs());
  }
  brArray<brSfSet *> united = sop->UniteSS(ToArr(list), 0.0, 1, 1);
  if (united.Size() < 1 || !united[0]) return nullptr;
  return united[0]->SsShl();
}
