// Edge curves made lighter: the composite curve of one edge replaced by a fitted curve within a
// tolerance its faces limit, and a smooth open chain of edges through vertices of two edges
// merged into one edge whose curve approximates the whole chain.
#include <algorithm>
#include <cmath>
#include <vector>

#include "brAdvOp0.h"
#include "brEdSeq.h"
#include "brOpUtil.h"
#include "brSsOp0.h"
#include "brSsOp1ApxSup.h"

using namespace brOpUtil;
using namespace brApxSup;

namespace {

brFace *FaceOf(brHalf const *h) { return h && h->HfLp() ? h->HfLp()->LpFc() : nullptr; }

// The plane the kernel would give a face whose surface is automatic; an empty surface for any
// other face, and for an automatic face that is not planar.
brSurface AutoPlane(brFace const *f) {
  brSurface *s = f ? f->FcSf() : nullptr;
  if (!s || !s->TstAuto()) return brSurface();
  brSurface g = f->GenSurface(0, 0);
  if (!g.SfData() || g.TstAuto()) return brSurface();
  return g;
}

int Segments(brCurve const &c) {
  if (!HasData(&c)) return 0;
  return c.CvType() == 3 ? c.KnotData(nullptr, nullptr, nullptr) : 1;
}

// A plain cubic on the four control points of a one-segment curve.
brCurve Cubic(brCurve const &c) {
  brArray<brVector> p = c.CtlPnts();
  brCurve q;
  if (p.Size() < 4) return q;
  brVector cp[4] = {p[0], p[1], p[2], p[3]};
  q.SetBez3(cp, 0.0);
  return q;
}

}  // namespace

int brAdvOp1::ApxEdgeCurve(brCurve *curve, double tol, int arcLength) {
  brRndOp0::CheckCurveSet(curve, 2, 2);
  if (!HasData(curve) || curve->CvType() != 3) return 0;
  brEdge *E = curve->CvEd();
  brHalf *lf = E->LfHf(), *rt = E->RtHf();
  brSurface L = AutoPlane(FaceOf(lf)), R = AutoPlane(FaceOf(rt));
  brEuler *eu = Eu();
  brCurve none;
  if (L.SfData() && R.SfData()) {
    eu->ChgCvData(E, &none);
    return 1;
  }
  double t = std::min(tol, HalfEdgeTol(lf, tol));
  t = std::min(t, HalfEdgeTol(rt, t));
  t = std::max(t, Eps()->DistTol());

  brCurve q = ApxCurve(*curve, t, arcLength, nullptr, 1);
  if (!HasData(&q)) {
    if (Segments(*curve) > 1) return 0;
    q = Cubic(*curve);
    if (curve->TstDir()) q.Reverse();
  } else if (q.CvType() != 1 && Segments(q) == 1) {
    q = Cubic(q);
  }
  // A curve that borders a planar face stays in its plane.
  brSurface const &P = L.SfData() ? L : R;
  if (P.SfData() && HasData(&q)) {
    brVector n = P.PlnNrm();
    if (P.TstNorm()) n = -n;
    q = q.ProjPlane(P.PlnOrg(), n);
  }
  if (!HasData(&q) || q.CvType() == 1) {
    eu->ChgCvData(E, &none);
    return 1;
  }
  double dt = Eps()->DistTol();
  brVector a = Pos(lf->HfVx()), b = Pos(rt->HfVx());
  if (!(q.StrPnt() - a).IsZero(dt)) q = q.ChgPnt(1, a, 1);
  if (!(q.EndPnt() - b).IsZero(dt)) q = q.ChgPnt(2, b, 1);
  q = q.WithTol(Cur()->MdlTol());
  eu->ChgCvData(E, &q);
  return 1;
}

brCurve *brAdvOp1::ApxEdgeChain(brArray<brCurve *> const &curves, double tol, unsigned arcLength) {
  brArray<brHalf *> chain = ChainHalfEdges(curves);
  int n = chain.Size();
  if (n < 1) return nullptr;
  brHalf *last = chain[n - 1];
  if (chain[0]->HfVx() == last->MateHf()->HfVx()) return nullptr;
  for (int k = 1; k < n; k++)
    if (!TwoEdged(chain[k])) return nullptr;
  if (!IsSeqWithinTol(chain, tol)) return nullptr;

  brEdSeq seq;
  for (int k = 0; k < n; k++) seq.Insert(chain[k], -1);
  brArray<double> q = seq.TanFactors();
  double g = 100.0 * Eps()->PrmTol();
  if (g < 0.0) g = Eps()->DistTol();
  if (q.Size() != n + 1) return nullptr;
  for (int j = 0; j < n; j++)
    if (std::fabs(q[j + 1] - q[j]) <= g) return nullptr;

  std::vector<brCurve> dc;
  for (int k = 0; k < n; k++) dc.push_back(DirCurve(chain[k]));
  brArray<brVector> P, T, M;
  for (int j = 0; j <= n; j++) {
    P.Insert(j < n ? Pos(chain[j]->HfVx()) : Pos(last->MateHf()->HfVx()), -1);
    if (j == 0)
      T.Insert(dc[0].StrVec() / (q[1] - q[0]), -1);
    else if (j == n)
      T.Insert(dc[n - 1].EndVec() / (q[n] - q[n - 1]), -1);
    else
      T.Insert((dc[j - 1].EndVec() + dc[j].StrVec()) / (q[j + 1] - q[j - 1]), -1);
    if (j < n) {
      brVector m;
      dc[j].Eval(0.5, &m, nullptr, nullptr);
      M.Insert(m, -1);
    }
  }
  brCurve C;
  C.SetCompoPntEx(q, P, T, M, 0.0, Cur()->MdlTol());
  // C only passes near the chain between its joints: the fit gets what is left of the
  // tolerance, so that the merged curve stays within tol of the chain itself.
  double off = 0.0;
  for (int k = 0; k < n; k++)
    for (int i = 1; i < 8; i++) {
      brVector p;
      dc[k].Eval(i / 8.0, &p, nullptr, nullptr);
      double d = 0.0;
      if (!C.Project(p, nullptr, nullptr, &d, 1, 0.0, 0, 0.5)) return nullptr;
      off = std::max(off, d);
    }
  if (off >= tol) return nullptr;
  brCurve A = ApxCurve(C, std::max(tol - off, Eps()->DistTol()), static_cast<int>(arcLength), nullptr, 0);
  if (!HasData(&A)) return nullptr;

  brEuler *eu = Eu();
  brCurve none;
  for (int k = 0; k < n; k++) eu->ChgCvData(chain[k]->HfEd(), &none);
  for (int k = 1; k < n; k++) eu->KVE(chain[k]->MateHf()->NextHf(), nullptr);
  brEdge *e = last->HfEd();
  if (A.CvType() == 3) {
    if (e->RtHf() == last) A = A.Reversed();
    A = A.WithTol(Cur()->MdlTol());
    eu->ChgCvData(e, &A);
  }
  return e->EdCv();
}

brArray<brCurve *> brAdvOp1::CollectEdgeChain(brEdge *edge, brPtr<brAtData> const &mark) {
  brArray<brCurve *> out;
  if (!edge) return out;
  SetMark(edge, mark);
  if (!edge->EdCv()) return out;
  out.Insert(edge->EdCv(), -1);
  double t = MarkTol(mark);
  for (brHalf *h : {edge->LfHf(), edge->RtHf()}) {
    if (!h) continue;
    for (brHalf *s = h->NextHf(); s && s != h; s = s->NextHf()) {
      brEdge *e = s->HfEd();
      if (!e || !e->EdCv() || !TwoEdged(s) || HasMark(e, mark)) break;
      brCurve a = DirCurve(s->PrevHf()).WithTol(t), b = DirCurve(s).WithTol(t);
      if (!a.Continuity(b, 1)) break;
      SetMark(e, mark);
      out.Insert(e->EdCv(), -1);
    }
  }
  if (out.Size() < 2) out.Clear();
  return out;
}
