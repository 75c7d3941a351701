// Strips of four-sided faces found from one face: a run of faces side by side whose long sides
// lie along a smooth line of edges bordering faces that are not four-sided. The merge of a
// shell's grids takes such a strip as a grid of one row.
#include <algorithm>
#include <vector>

#include "brAdvOp0.h"
#include "brOpUtil.h"
#include "brSsOp1ApxSup.h"

using namespace brOpUtil;
using namespace brApxSup;

namespace {

brFace *FaceOf(brHalf const *h) { return h && h->HfLp() ? h->HfLp()->LpFc() : nullptr; }

brHalf *Next(brHalf const *h) { return h ? h->NextHf() : nullptr; }
brHalf *Prev(brHalf const *h) { return h ? h->PrevHf() : nullptr; }
brHalf *Mate(brHalf const *h) { return h ? h->MateHf() : nullptr; }

// Two directed curves at t: -1 when exactly one of them is a line, else their tangent
// continuity at the joint of a into b (0 or 1).
int JoinAt(brHalf const *a, brHalf const *b, double t) {
  brCurve ca = DirCurve(a).WithTol(t), cb = DirCurve(b).WithTol(t);
  if ((ca.CvType() == 1) != (cb.CvType() == 1)) return -1;
  return ca.Continuity(cb, 1) ? 1 : 0;
}

brVector UnitOrZero(brVector v) {
  if (Eps()->IsZero2(v.Length2(), Eps()->DistTol())) return brVector();
  return v.Unit();
}

}  // namespace

int brAdvOp1::IsQuadFace(brFace *f) {
  if (!f || !f->FcSf()) return 0;
  brLoop *l = f->TopLp();
  if (!l || l->NextLp() || !l->LpHf()) return 0;
  brHalf *h0 = l->LpHf(), *h = h0;
  int n = 0;
  do {
    if (!h->HfEd() || ++n > 4) return 0;
    brCurve const *c = h->HfEd()->EdCv();
    if (HasData(c) && c->CvType() == 3 && c->KnotData(nullptr, nullptr, nullptr) > 1) return 0;
    h = h->NextHf();
  } while (h && h != h0);
  return n == 4 && h == h0;
}

int brAdvOp1::CanContinueRow(brHalf *s, int direction, brPtr<brAtData> const &mark) {
  if (!s || (direction != 1 && direction != 2)) return 0;
  bool fwd = direction == 1;
  brHalf *h = fwd ? Prev(s) : Next(s);
  double t = MarkTol(mark);
  if (!h || !Mate(h) || !Mate(s)) return 0;
  if (IsQuadFace(FaceOf(Mate(h)))) return 0;
  // The base line runs on through the vertex between h and s, which has three edges.
  brHalf *nb = fwd ? Next(Mate(s)) : Prev(Mate(s));
  brHalf *back = fwd ? Next(Mate(nb)) : Prev(Mate(nb));
  if (!nb || !nb->HfEd() || !back || back != Mate(h)) return 0;
  // Base curves in running order, then the top curves, which run the other way.
  brHalf *first = fwd ? h : nb, *second = fwd ? nb : h;
  if (JoinAt(first, second, t) != 1) return 0;
  brHalf *top1 = Next(Next(first)), *top2 = Next(Next(second));
  if (!top1 || !top2 || !top1->HfEd() || !top2->HfEd()) return 0;
  return JoinAt(top2, top1, t) == 1 ? 1 : 0;
}

int brAdvOp1::CollectRow(brArray<brHalf *> &row, brHalf *h, brPtr<brAtData> const &mark,
                         int position) {
  brFace *f = FaceOf(h);
  if (!f || HasMark(f, mark) || !IsQuadFace(f)) return 0;
  SetMark(f, mark);
  int at = position < 0 ? row.Size() : 0;
  row.Insert(h, at);
  if (!IsSmoothRow(row, 0)) {
    row.Remove(at);
    return 0;
  }
  if (row.Size() < 4) {
    if (CanContinueRow(Next(h), 1, mark)) CollectRow(row, Next(Mate(Next(h))), mark, -1);
    if (CanContinueRow(Prev(h), 2, mark)) CollectRow(row, Prev(Mate(Prev(h))), mark, 0);
  }
  return 1;
}

int brAdvOp1::IsSmoothRow(brArray<brHalf *> const &row, int tangents) {
  int n = row.Size();
  if (n < 1) return tangents ? 0 : 1;
  std::vector<brCurve> cv;
  for (int i = 0; i < n; i++) cv.push_back(DirCurve(row[i]));
  double rt = Eps()->RatioTol(), dt = Eps()->DistTol();
  std::vector<brVector> k(n);
  for (int i = 0; i < n; i++) k[i] = cv[i].Curvature(0.5);
  brVector c0, cN;
  for (int i = 0; i < n; i++)
    if (!k[i].IsZero(rt)) {
      c0 = k[i];
      break;
    }
  for (int i = n - 1; i >= 0; i--)
    if (!k[i].IsZero(rt)) {
      cN = k[i];
      break;
    }
  if (!c0.IsZero(dt) && !cN.IsZero(dt))
    for (int i = 0; i < n; i++)
      if (k[i] * c0 < -0.01 || k[i] * cN < -0.01) return 0;
  if (!tangents) return 1;
  brVector t0 = UnitOrZero(cv[0].StrVec()), t1 = UnitOrZero(cv[n - 1].EndVec());
  if (t0.IsZero(dt) || t1.IsZero(dt)) return 0;
  double const bound = 0.6971067811865476;
  for (int i = 0; i < n; i++) {
    brVector d;
    cv[i].Eval(0.5, nullptr, &d, nullptr);
    for (brVector v : {cv[i].StrVec(), cv[i].EndVec(), d}) {
      v = UnitOrZero(v);
      if (v * t0 < bound || v * t1 < bound) return 0;
    }
  }
  return 1;
}

namespace {

// The index of the entry of the row whose face is f; -1 when none.
int IndexOf(brArray<brHalf *> const &row, brFace const *f) {
  for (int i = 0; i < row.Size(); i++)
    if (FaceOf(row[i]) == f) return i;
  return -1;
}

// Cuts two rows through f that run in opposite directions to the faces they share: on each
// side of f, each keeps as many faces as the other has there.
void CutPair(brArray<brHalf *> &r0, brArray<brHalf *> &r2, brFace const *f) {
  int i0 = IndexOf(r0, f), i2 = IndexOf(r2, f);
  if (i0 < 0 || i2 < 0) return;
  // Row 0's start side is row 2's end side and the other way round.
  int sideA = std::min(i0, r2.Size() - 1 - i2), sideB = std::min(r0.Size() - 1 - i0, i2);
  while (i0 > sideA) {
    r0.Remove(0);
    i0--;
  }
  while (r0.Size() - 1 - i0 > sideB) r0.Remove(-1);
  while (i2 > sideB) {
    r2.Remove(0);
    i2--;
  }
  while (r2.Size() - 1 - i2 > sideA) r2.Remove(-1);
  if (r0.Size() == 1) {
    r0.Clear();
    r2.Clear();
  }
}

}  // namespace

brArray<brSurface *> brAdvOp1::CollectFaceGrid(brFace *F, brPtr<brAtData> const &mark, int pass) {
  brArray<brSurface *> out;
  if (!F) return out;
  if (!IsQuadFace(F)) {
    SetMark(F, mark);
    return out;
  }
  brHalf *h[4];
  h[0] = F->TopLp()->LpHf();
  for (int k = 1; k < 4; k++) h[k] = h[k - 1]->NextHf();
  brArray<brHalf *> rows[4];
  for (int k = 0; k < 4; k++) {
    CollectRow(rows[k], h[k], mark, -1);
    for (int i = 0; i < rows[k].Size(); i++) DelMark(FaceOf(rows[k][i]), mark);
    if (rows[k].Size() < 2) rows[k].Clear();
  }
  for (int k = 0; k < 2; k++)
    if (rows[k].Size() > 1 && rows[k + 2].Size() > 1) CutPair(rows[k], rows[k + 2], F);

  int pick = -1;
  if (rows[0].Size() >= 2 && rows[2].Size() >= 2) {
    pick = 0;
  } else if (rows[1].Size() >= 2 && rows[3].Size() >= 2) {
    pick = 1;
  } else if (pass != 0) {
    for (int k = 0; k < 4; k++)
      if (!IsSmoothRow(rows[k], 1)) rows[k].Clear();
    for (int k = 0; k < 4 && pick < 0; k++) {
      int n = rows[k].Size();
      if (n > 1 && n >= rows[(k + 1) % 4].Size() && n >= rows[(k + 3) % 4].Size()) pick = k;
    }
  }
  std::vector<brFace *> faces{F};
  if (pick >= 0)
    for (int i = 0; i < rows[pick].Size(); i++) {
      brFace *f = FaceOf(rows[pick][i]);
      if (f != F) faces.push_back(f);
    }
  if (faces.size() < 2) {
    SetMark(F, mark);
    return out;
  }
  for (brFace *f : faces) {
    SetMark(f, mark);
    out.Insert(f->FcSf(), -1);
  }
  return out;
}
