// Polygon-mesh data: meshes and polylines kept in the compact form, a minimal topology through
// the journalled Euler operators and the mesh itself in attributes of the shell, its faces and
// its edges. Every range and index is checked against its count before anything changes.
#include "brAtValue.h"
#include "brBasic0.h"
#include "brEuler0.h"
#include "brPolygon.h"
#include "brPolyln.h"

using namespace brOps;

namespace {

constexpr char kSrc[] = "brEuler0Pmd";

void Need(bool ok, int line) {
  if (!ok) throw brErrInvEuler(kSrc, line);
}

// [first, end) within n entries; a negative end stands for n.
void Range(int n, int first, int &end, int line) {
  if (end < 0) end = n;
  Need(first >= 0 && first < end && end <= n, line);
}

// Every entry of [first, end) is a separator (negative) or below count.
void Indices(brArray<int> const &idx, int first, int end, int count, int line) {
  Need(idx.Size() >= end, line);
  for (int i = first; i < end; i++) Need(idx[i] < count, line + 1);
}

brFace *FirstBareFace(brShell *s) {
  for (brFace *f = s->TopFc(); f; f = f->NextFc())
    if (!f->FcSf()) return f;
  return nullptr;
}

// A shell of the current model that has a face without surface, checked before any change.
brFace *TargetFace(brBasic *b, brShell *s, int line) {
  Need(s && b->ChkElem(s) && s->ShlMdl() == brCurWorld->CurMdl(), line);
  brFace *f = FirstBareFace(s);
  Need(f != nullptr, line + 1);
  return f;
}

template <class V, class T> void Put(brElem *e, char const *name, T const *data, int n) {
  brPtr<brAtData> a(new V(name));
  a->SetData(data, n);
  e->SetAttr(a, 0);
}

void PutRange(brElem *e, char const *name, brArray<int> const &idx, int first, int end) {
  Put<brAtInt>(e, name, idx.Data() + first, end - first);
}

brPoint TmpPoint(brVector const &p) {
  brPoint t;
  t.SetPnt(p, 0.0);
  return t;
}

}  // namespace

brEdge *brEuler0::GenPmdCvSeqs(brShell *s, brPolyln const &lines, int start, int end) {
  brModel *m = Cur();
  Need(m != nullptr, 10);
  Range(lines.IdxSize(), start, end, 11);
  Indices(lines.Idx(), start, end, lines.PntSize(), 12);
  Need(lines.GetIdx(start) >= 0, 14);
  brFace *into = s ? TargetFace(Bas(), s, 15) : nullptr;
  // The loop can join only a polyline shell (the face move refuses any other kind): refused
  // here, before the new shell is made, so that a refusal leaves no stray shell behind.
  if (s) Need(s->ShlCs() && static_cast<int>(s->ShlCs()->CsType()) == 0, 17);
  Guard(m);
  // Both vertices stand at the run's first point: the second one is made from the same
  // temporary point, so it shares the first one's datum.
  brPoint p0 = TmpPoint(lines.GetPnt(lines.GetIdx(start)));
  brHalf *h = MVFCS(0, &p0);
  MEV(h, &p0, nullptr);
  brEdge *e = h->HfEd();
  if (into) {
    KFMRH(into, h->HfLp()->LpFc()->OutLp());
  } else {
    Put<brAtTrsPoint>(h->HfVx()->VxShl(), "S@PmdPnt", lines.Pnt().Data(), lines.PntSize());
  }
  PutRange(e, "E@PmdIdx", lines.Idx(), start, end);
  return e;
}

brFace *brEuler0::GenPmdSets(brShell *s, brPolygon const &pg, int first, int end, int mode) {
  brModel *m = Cur();
  Need(m != nullptr, 30);
  auto &poly = const_cast<brPolygon &>(pg);
  if (mode == 1 || mode == 2) {
    Need(s && Bas()->ChkElem(s) && s->ShlMdl() == m, 31);
    Guard(m);
    Put<brAtTrsVector>(s, "S@PmdNrm", poly.GetNorm_().Data(), pg.NormSize());
    if (mode == 2) Put<brAtInt>(s, "S@PmdNfg", static_cast<int const *>(nullptr), 0);
    return nullptr;
  }
  Range(pg.IdxSize(), first, end, 33);
  Indices(poly.GetIdx_(), first, end, pg.PntSize(), 34);
  if (mode == 3) {
    brFace *f = TargetFace(Bas(), s, 36);
    Guard(m);
    PutRange(f, "F@PmdIdx", poly.GetIdx_(), first, end);
    return nullptr;
  }
  // Mode 0 (and any other): one face with its ranges, in a new shell or joined to s.
  int k = pg.GetIdx(first);
  Need(k >= 0, 38);
  Indices(poly.GetNormIdx_(), first, end, pg.NormSize(), 40);
  bool crd = pg.CrdIdxSize() > 0, col = pg.ColIdxSize() > 0;
  if (crd) Indices(poly.GetCrdIdx_(), first, end, pg.CrdSize(), 42);
  if (col) Indices(poly.GetColIdx_(), first, end, pg.ColSize(), 44);
  brFace *into = s ? TargetFace(Bas(), s, 46) : nullptr;
  Guard(m);
  brPoint p = TmpPoint(pg.GetPnt(k));
  brHalf *h = MVFSS(0, &p, nullptr);
  brFace *bare = h->HfLp()->LpFc();
  MEF(h, h, nullptr);
  brHalf *other = h->MateHf();
  brFace *F = other->HfLp()->LpFc() != bare ? other->HfLp()->LpFc() : h->HfLp()->LpFc();
  brSurface empty;
  MkFcSf(F, &empty);
  if (into) {
    KFMRH(into, bare->OutLp());
  } else {
    brShell *sh = F->FcShl();
    Put<brAtTrsPoint>(sh, "S@PmdPnt", poly.GetPnt_().Data(), pg.PntSize());
    if (pg.CrdSize() > 0) Put<brAtVector>(sh, "S@PmdCrd", poly.GetCrd_().Data(), pg.CrdSize());
    if (pg.ColSize() > 0) Put<brAtVector>(sh, "S@PmdCol", poly.GetCol_().Data(), pg.ColSize());
  }
  PutRange(F, "F@PmdIdx", poly.GetIdx_(), first, end);
  PutRange(F, "F@PmdNix", poly.GetNormIdx_(), first, end);
  if (crd) PutRange(F, "F@PmdTix", poly.GetCrdIdx_(), first, end);
  if (col) PutRange(F, "F@PmdCix", poly.GetColIdx_(), first, end);
  return F;
}
