// Faces approximated: a four-cornered face gives up its composite surface for the one its
// boundary interpolates, or a face's composite surface is replaced by one of fewer patches.
#include <algorithm>
#include <cmath>
#include <vector>

#include "brAdvOp0.h"
#include "brError.h"
#include "brOpUtil.h"
#include "brSfLib.h"
#include "brSsOp0.h"
#include "brSsOp1ApxSup.h"

using namespace brOpUtil;

namespace {

constexpr double kCos45 = 0.7071067811865476;
constexpr double kRevolveTol = 0.01;

// The segments of an edge's curve: a composite counts its own, every other curve one.
int Segments(brEdge const *e) {
  brCurve const *c = e ? e->EdCv() : nullptr;
  if (!c || c->TstAuto() || !c->CvData() || c->CvType() != 3) return 1;
  return std::max(1, c->KnotData(nullptr, nullptr, nullptr));
}

brVector UnitOrZero(brVector v) {
  if (Eps()->IsZero2(v.Length2())) return brVector();
  return v / v.Length();
}

bool IsRevolve(brSurface const &s) {
  return s.IsRevolve(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, kRevolveTol) != 0;
}

}  // namespace

int brAdvOp1::WalkLoopCorners(brLoop *l, int composites, LoopCorners *out) {
  *out = LoopCorners();
  brHalf *h0 = l ? l->LpHf() : nullptr;
  if (!h0 || !h0->HfEd()) return 0;
  double sec = Eps()->SecTol();
  brHalf *h = h0;
  long guard = 0;
  do {
    if (!h->HfEd() || ++guard > 1000000) return 0;
    brHalf *p = h->PrevHf();
    int segs = Segments(h->HfEd());
    if (segs > 1 && !composites) return 0;
    brCurve cv = h->HfCv();
    if ((cv.EndPnt() - cv.StrPnt()).IsZero(2.0 * sec)) out->closed++;
    if (!p->HfEd()) return 0;
    brCurve pc = p->HfCv();
    int w = p->IsSameCv(h, 1);
    int W = pc.WithTol(sec).Continuity(cv.WithTol(sec), 1);
    if (w != W) return 0;
    if (w == 0) {
      if (out->count == 4) return 0;
      out->index[out->count] = out->segments;
      out->end[out->count] = UnitOrZero(pc.EndVec());
      out->start[out->count] = UnitOrZero(cv.StrVec());
      out->count++;
    }
    out->segments += segs;
    h = h->NextHf();
  } while (h && h != h0);
  return h ? 1 : 0;
}

int brAdvOp1::ApxQuadFace(brSurface *s, double tol, int lenient) {
  brRndOp0::CheckSurfaceSet(s, 2);
  if (s->TstAuto() || !s->SfData() || s->SfType() != 3) return 0;
  brFace *F = s->SfFc();
  brLoop *lp = F ? F->TopLp() : nullptr;
  if (!lp || lp->NextLp() || !lp->LpHf() || !lp->LpHf()->HfEd()) return 0;
  if (s->IsPlane(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0.0)) return 0;
  bool rev = IsRevolve(*s);

  // Four corners, with opposite sides of one segment each and the others of at most three.
  LoopCorners lc;
  if (!WalkLoopCorners(lp, lenient, &lc) || lc.count != 4) return 0;
  int G = lc.segments;
  if (lenient ? (G < 4 || (G != 4 && lc.closed != 0)) : G != 4) return 0;
  int const *c = lc.index;
  int s0 = c[1] - c[0], s1 = c[2] - c[1], s2 = c[3] - c[2], s3 = G + c[0] - c[3];
  if (!((s0 == 1 && s2 == 1 && s1 <= 3 && s3 <= 3) || (s1 == 1 && s3 == 1 && s0 <= 3 && s2 <= 3))) return 0;
  if (!rev)
    for (int k = 0; k < 4; k++)
      if ((-1.0 * lc.end[k]) * lc.start[(k + 1) % 4] < -kCos45) return 0;

  // The surfaces the boundary interpolates.
  brSfLib *lib = brCurWorld->SfLibCell.InUse;
  brArray<brBound> B = F->GetBound(1, 0);
  if (B.Size() < 1) return 0;
  std::vector<brSurface> N;
  brArray<brSurface> got;
  try {
    got = lib->IntplBound(B, 8);
    if (got.Size() < 1) return 0;
    if (rev && !IsRevolve(got[0])) return 0;
    if (got[0].SfData() && got[0].SfType() == 3) {
      brArray<double> U, V;
      brArray<brVector> P, Du, Dv, Duv;
      got[0].KnotData(&U, &V, &P, &Du, &Dv, &Duv);
      brArray<brSurface> patches = lib->CompoPrmKnot(U, V, P, Du, Dv, Duv, 0.0, nullptr, nullptr, nullptr,
                                                     nullptr, nullptr, nullptr);
      for (int i = 0; i < patches.Size(); i++) N.push_back(patches[i]);
    } else {
      N.push_back(got[0]);
    }
    for (int i = 1; i < got.Size(); i++) N.push_back(got[i]);
  } catch (brError const &) {
    return 0;
  }

  // The boundary's sides rounded, joined end to start, with exactly four corners.
  brBound const &b0 = B[0];
  int n = b0.Size(0);
  if (n < 1) return 0;
  brBound R(n, 0);
  for (int j = 0; j < n; j++) R.Curve(j) = SideCurve(b0.Curve(j));
  double dt = Eps()->DistTol();
  int corners = 0;
  for (int j = 0; j < n; j++) {
    int pj = (j + n - 1) % n;
    brVector st = R.Curve(j).StrPnt();
    if (R.Curve(pj).EndPnt().Dist(st) > dt) R.Curve(pj) = R.Curve(pj).ChgPnt(2, st, 1);
    if (R.Curve(pj).Continuity(R.Curve(j), 1) == 0) corners++;
  }
  if (corners != 4) return 0;
  if (rev) {
    brArray<brSurface> one;
    try {
      one = lib->PolyFaceArr(R, 8);
    } catch (brError const &) {
      return 0;
    }
    if (one.Size() != 1 || !IsRevolve(one[0])) return 0;
  }

  // The interpolated surfaces must lie on the given one within tol, with normals that agree
  // at their corners (unless a side's tangent vanishes).
  bool T = true;
  for (int j = 0; j < n && T; j++)
    if (b0.Curve(j).StrVec().IsZero(tol) || b0.Curve(j).EndVec().IsZero(tol)) T = false;
  // The surfaces the face would show (the kernel's own one for the face among them: a nearly
  // planar boundary of straight sides gives a plane), at the quarter points of each of their
  // patches: the middle and corner tests below see only part of them.
  got.Insert(F->GenSurface(1, 0), -1);
  for (int k = 0; k < got.Size(); k++) {
    if (!got[k].SfData()) return 0;
    for (brVector const &p : brApxSup::PatchQuarterPoints(got[k])) {
      brVector foot;
      double u = 0.5, v = 0.5, d = 0.0;
      if (!s->Project(p, &foot, &u, &v, &d, 1, tol, 1, 0.5, 0.5) || d > tol) return 0;
    }
  }
  for (brSurface const &Ni : N) {
    brVector p, foot;
    double u = 0.5, v = 0.5, d = 0.0;
    Ni.Eval(0.5, 0.5, &p, nullptr, nullptr, nullptr);
    if (!s->Project(p, &foot, &u, &v, &d, 1, tol, 1, 0.5, 0.5) || d > tol) return 0;
    if (!T) continue;
    static const double kCorner[4][2] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
    for (auto const &cu : kCorner) {
      brVector q, du, dv, nn, m;
      Ni.Eval(cu[0], cu[1], &q, &du, &dv, &nn);
      if (du.IsZero(tol) || dv.IsZero(tol)) return 0;
      if (!s->Project(q, &foot, &u, &v, &d, 1, tol, 1, 0.5, 0.5) || d > tol) return 0;
      s->Eval(u, v, nullptr, nullptr, nullptr, &m);
      if (m * nn < kCos45) return 0;
    }
  }
  brSurface empty;
  Eu()->ChgSfData(F, &empty);
  return 1;
}

int brAdvOp1::ApxFaceSurface(brSurface *s, double tol, int arcLength, int fit) {
  brRndOp0::CheckSurfaceSet(s, 2);
  if (s->TstAuto() || !s->SfData() || s->SfType() != 3) return 0;
  brFace *F = s->SfFc();
  brLoop *out = F ? F->OutLp() : nullptr;
  if (!out || !out->LpHf()) return 0;
  double dt = Eps()->DistTol();
  double t = std::max(std::min(tol, FaceTol(F, tol)), dt);
  brArray<brVector> K;
  brHalf *h0 = out->LpHf(), *h = h0;
  do {
    K.Insert(Pos(h->HfVx()), -1);
    h = h->NextHf();
  } while (h && h != h0);

  for (int attempt = 0;; attempt++) {
    brSurface A = ApxSurface(*s, t, arcLength, 0, 1, nullptr, nullptr, &K, 1);
    if (A.TstAuto() || !A.SfData())
      A = brSurface(*s);
    else if (s->TstNorm())
      A = A.Reversed();
    if (!A.SfData() || A.SfType() != 3) return 0;
    brBound B = out->GetBound(0, 0);
    brSurface Q = FitSurfaceToBound(&A, &B, t, fit, 1);
    if (!Q.TstAuto() && Q.SfData()) {
      if (Q.SfData() == s->SfData()) return 0;
      Eu()->ChgSfData(F, &Q);
      return 1;
    }
    if (attempt > 0 || !(t < tol)) return 0;
    bool pole = false;
    for (int side : {3, 2, 4, 1})
      if (s->IsDegenPnt(side, nullptr, 0.0)) pole = true;
    if (!pole) return 0;
    t = tol;
  }
}
