// Curve-sequence operations: wire shells from indexed polylines and from face boundaries, the
// union of sequences by merging coincident vertices, the border rings of a surface set, and the
// shell transforms. Every point index is checked before the first edit.
#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <vector>

#include "brAdvOp.h"
#include "brAtValue.h"
#include "brCsOp0.h"
#include "brEdSeq.h"
#include "brFcSet.h"
#include "brOpUtil.h"
#include "brPolyln.h"
#include "brSsOp0.h"

using namespace brOpUtil;

namespace {

constexpr char kSrc[] = "brCsOp0";

brShell *Shl(brCvSeq *cs) { return cs ? cs->CsShl() : nullptr; }

void SetIntAttr(brElem *e, char const *name, int v) {
  brPtr<brAtData> a(new brAtInt(name));
  a->SetData(&v, 1);
  e->SetAttr(a, 0);
}

bool GetIntAttr(brElem const *e, char const *name, int *v) {
  brPtr<brAtData> a = e->FindAttr(name);
  if (!a || a->AtSize() < 1) return false;
  *v = *static_cast<int const *>(a->AtData());
  return true;
}

// Closes the chain from first to cur into a ring.
void CloseRing(brHalf *first, brHalf *cur) {
  brEuler *eu = Eu();
  brVertex *v0 = first->HfVx(), *vn = cur->HfVx();
  if (Pos(v0).Dist(Pos(vn)) > Eps()->DistTol()) {
    brPoint q = PtAt(Pos(v0));
    eu->ChgPtData(vn, &q);
  }
  eu->MEF(first, cur, nullptr);
  eu->JVKE(first->PrevHf(), cur->PrevHf());
}

std::vector<brCvSeq *> SeqsOf(brArray<brShell *> const &shells) {
  std::vector<brCvSeq *> out;
  for (int i = 0; i < shells.Size(); i++)
    if (shells[i] && shells[i]->ShlCs()) out.push_back(shells[i]->ShlCs());
  return out;
}

}  // namespace

int brCsOp0::ChkCsCurve(brCurve *c, int limit) {
  if (!c) throw brErrTempElem(kSrc, 10);
  if (!c->TstAuto() && c->CvData() && c->CvData()->SpType() != 0) throw brErrInvSpType(kSrc, 11);
  if (c->ElID() == 0) throw brErrTempElem(kSrc, 12);
  brEdge *e = c->ElID() > 0 && c->IsAttached() ? c->CvEd() : nullptr;
  if (!e) throw brErrIndElem(kSrc, 13);
  brCvSeq *cs = e->EdShl()->ShlCs();
  if (!cs) throw brErrInvCurve(kSrc, 14);
  int t = cs->CsType();
  if ((limit == 0 && t != 0) || (limit == 1 && t == 2)) throw brErrInvCurve(kSrc, 15);
  return t;
}

void brCsOp0::WriteCS(brArray<brCvSeq *> const &seqs, char const *path, int text, int format) {
  brArray<brShell *> shells(seqs.Size());
  for (int i = 0; i < seqs.Size(); i++) shells[i] = Shl(seqs[i]);
  Eu()->WriteMdlList(shells, path, text, format);
}

brArray<brCvSeq *> brCsOp0::ReadCS(char const *path, int *out1, int *out2) {
  brArray<brShell *> shells;
  Eu()->ReadMdlHst(&shells, Cur(), path, out1, out2);
  return ToArr(SeqsOf(shells));
}

int brCsOp0::KillCS(brCvSeq *cs) {
  Eu()->KillShl(Shl(cs));
  return 0;
}

brCvSeq *brCsOp0::CopyCS(brCvSeq *cs) {
  brShell *c = Eu()->CPYSHL(Shl(cs));
  return c ? c->ShlCs() : nullptr;
}

void brCsOp0::MoveCS(brCvSeq *cs, brVector const &d) { Eu()->MVSHL(Shl(cs), d); }
void brCsOp0::RotCS(brCvSeq *cs, brVector const &o, brVector const &axis, double angle) {
  Eu()->ROTSHL(Shl(cs), o, axis, angle);
}
void brCsOp0::ScaleCS(brCvSeq *cs, brVector const &c, double factor) {
  Eu()->SCLSHL(Shl(cs), c, factor);
}
void brCsOp0::MirrorCS(brCvSeq *cs, brVector const &p, brVector const &n) {
  Eu()->MIRSHL(Shl(cs), p, n);
}
void brCsOp0::TransCS(brCvSeq *cs, brMatrix const &m) { Eu()->TRSSHL(Shl(cs), m); }

// ---- merging coincident vertices ----------------------------------------------------------------

double brCsOp0::VxKey(brVector const &p) { return p.X() + p.Y() + p.Z(); }

// By key, then by id; the merge takes runs of keys within the distance tolerance by id on top of
// this order (keys within the tolerance counted as equal would not be transitive).
bool brCsOp0::CmpVxKey(double ka, int ida, double kb, int idb) { return ka != kb ? ka < kb : ida < idb; }

namespace {

// A copy of the vertex's point with its own tolerance raised to t when smaller.
brPoint RaisedPt(brVertex const *v, double t) {
  brPoint const *p = v->VxPt();
  if (!p) return PtAt(Pos(v)).WithTol(t);
  return p->WithTol(std::max(p->PtTol(), t));
}

}  // namespace

brArray<brShell *> brCsOp0::MergeVxs(brArray<brShell *> const &shells, double t,
                                     char const *attr) {
  brModel *m = Cur();
  struct Vx {
    int id;
    double key;
    brVector pos;
  };
  std::vector<int> ids;
  std::vector<Vx> vs;
  // Two points match within the larger of their tolerances, each at least t: the cells of the
  // candidate search are as large as the largest of them.
  double cell = t;
  for (int i = 0; i < shells.Size(); i++) {
    ids.push_back(shells[i]->ElID());
    if (!shells[i]->TopEd()) continue;
    for (brVertex *v = shells[i]->TopVx(); v; v = v->NextVx()) {
      brVector p = Pos(v);
      vs.push_back({v->ElID(), VxKey(p), p});
      if (v->VxPt()) cell = std::max(cell, v->VxPt()->PtTol());
    }
  }
  if (vs.empty()) return shells.Copy();
  // By key, and each run of keys within the distance tolerance of the one before by vertex id:
  // of coincident vertices the first made survives, wherever rounding put its key.
  SortKeyRuns(vs, Eps()->DistTol(), [](Vx const &a, Vx const &b) { return CmpVxKey(a.key, a.id, b.key, b.id); });
  // Candidates come from a grid over the positions and are taken in sorted order, so that
  // vertices on a plane of equal keys are not all compared with each other.
  CellGrid grid(cell * 1.0001);
  int n = static_cast<int>(vs.size());
  for (int i = 0; i < n; i++) grid.Add(vs[i].pos, i);
  std::vector<char> used(static_cast<size_t>(n), 0);
  std::vector<int> cand;
  for (int i = 0; i < n; i++) {
    if (used[i]) continue;
    brVertex *vi = m->FindVx(vs[i].id);
    if (!vi) continue;
    int ai = 0;
    bool hasAi = attr && GetIntAttr(vi, attr, &ai);
    brPoint pi = RaisedPt(vi, t);
    grid.Near(vs[i].pos, cand);
    used[i] = 1;
    for (int j : cand) {
      if (j <= i || used[j]) continue;
      if (vs[j].key - vs[i].key > 3 * t) break;
      brVertex *vj = m->FindVx(vs[j].id);
      if (!vj) continue;
      bool match;
      if (attr) {
        int aj = 0;
        match = hasAi && GetIntAttr(vj, attr, &aj) && aj == ai;
      } else {
        match = pi.IsSame(RaisedPt(vj, t)) != 0;
      }
      if (!match) continue;
      used[j] = 1;
      brHalf *hi = vi->VxHf(), *hj = vj->VxHf();
      brPoint q = PtAt(Pos(vi));
      Eu()->ChgPtData(vj, &q);
      JoinVxs(hi, hj);
    }
  }
  std::vector<brShell *> out;
  for (int id : ids)
    if (brShell *s = m->FindShl(id)) out.push_back(s);
  return ToArr(out);
}

// ---- indexed polylines --------------------------------------------------------------------------

brArray<brCvSeq *> brCsOp0::GenCvSeqIdx(brPolyln const &lines, double tol, int type,
                                        brArray<brPoint *> *points, brArray<brCurve *> *curves) {
  if (points && points->Size() > 0) points->Clear();
  if (curves && curves->Size() > 0) curves->Clear();
  brArray<brCvSeq *> none;
  int np = lines.PntSize();
  if (np == 0) return none;
  // Every index must name a point: a bad index refuses the set before anything is made.
  for (int k = 0; k < lines.IdxSize(); k++)
    if (lines.GetIdx(k) >= np) throw brErrInvPolyln(kSrc, 20);
  if (!Cur()) throw brErrInvModel(kSrc, 21);
  {
    std::vector<brVector> pts;
    if (tol < 0)
      for (int i = 0; i < np; i++) pts.push_back(lines.GetPnt(i));
    tol = SettleTol(tol, pts);
  }
  char name[64] = {0};
  if (points) brCurWorld->MakeTmpName("V%", name);
  char const *attr = points ? name : nullptr;
  brEuler *eu = Eu();
  std::vector<brShell *> shells;
  std::vector<brCurve *> cvs;
  double dt = Eps()->DistTol();
  int pos = 0, s = 0, e = 0;
  while (lines.NextLine(pos, s, e) > 0) {
    pos = e + 1;
    brHalf *cur = nullptr, *first = nullptr;
    int edges = 0;
    for (int k = s; k + 1 < e; k++) {
      int ip = lines.GetIdx(k), iq = lines.GetIdx(k + 1);
      brVector P = lines.GetPnt(ip), Q = lines.GetPnt(iq);
      if (curves) cvs.push_back(nullptr);
      if (!points && (Q - P).IsZero(tol)) continue;
      if (!cur) {
        brPoint p = PtAt(P);
        cur = first = eu->MVFCS(type, &p);
        shells.push_back(cur->HfVx()->VxShl());
        if (attr) SetIntAttr(cur->HfVx(), attr, ip);
      }
      brPoint q = PtAt(Q);
      eu->MEV(cur, &q, nullptr);
      cur = cur->PrevHf();
      edges++;
      if (attr) SetIntAttr(cur->HfVx(), attr, iq);
      if (curves) cvs.back() = cur->HfEd()->EdCv();
    }
    if (edges == 0) continue;
    bool closed = points ? lines.GetIdx(e - 1) == lines.GetIdx(s)
                         : (Pos(cur->HfVx()) - Pos(first->HfVx())).IsZero(tol);
    if (closed && first->HfVx() != cur->HfVx()) {
      if (edges == 1) {
        // Two ends of a single segment over one index: a zero-length edge stays as it is.
        continue;
      }
      (void)dt;
      CloseRing(first, cur);
    }
  }
  brArray<brShell *> merged = MergeVxs(ToArr(shells), tol, attr);
  std::vector<brCvSeq *> out = SeqsOf(merged);
  if (points) {
    points->Resize(np);
    std::vector<char> ambiguous(static_cast<size_t>(np), 0);
    for (int i = 0; i < np; i++) (*points)[i] = nullptr;
    for (brCvSeq *cs : out)
      for (brVertex *v = cs->CsShl()->TopVx(); v; v = v->NextVx()) {
        int i = 0;
        if (!GetIntAttr(v, attr, &i) || i < 0 || i >= np) continue;
        if (!(*points)[i] && !ambiguous[i])
          (*points)[i] = v->VxPt();
        else
          ambiguous[i] = 1;
      }
    for (int i = 0; i < np; i++)
      if (ambiguous[i]) (*points)[i] = nullptr;
  }
  if (curves) {
    if (out.empty()) {
      curves->Clear();
    } else {
      // Curves of edges removed by the merging are gone from the model.
      brModel *m = Cur();
      for (brCurve *&c : cvs)
        if (c && m->FindElem(c->ElID(), EL_CURVE) != c) c = nullptr;
      *curves = ToArr(cvs);
    }
  }
  return ToArr(out);
}

// ---- face boundaries ----------------------------------------------------------------------------

brArray<brCvSeq *> brCsOp0::GenCvSeqBnd(brArray<brBound> const &bounds, double tol, int type,
                                        brArray<brCurve *> *curves) {
  if (curves) curves->Clear();
  brArray<brCvSeq *> none;
  if (bounds.Size() == 0 || bounds[0].Size(0) == 0) return none;
  tol = SettleTol(tol, tol < 0 ? BoundBoxPoints(bounds) : std::vector<brVector>());
  bool level0 = brCurWorld->CsOpCell.InUse == brCurWorld->CsOpCell.Level0;
  brEuler *eu = Eu();
  double dt = Eps()->DistTol();
  std::vector<brShell *> shells;
  std::vector<brCurve *> cvs;
  for (int b = 0; b < bounds.Size(); b++) {
    brBound const &bd = bounds[b];
    int ns = bd.Size(0);
    brHalf *cur = nullptr, *first = nullptr;
    for (int i = 0; i < ns; i++) {
      brCurve const &C = bd.Curve(i);
      if (curves) cvs.push_back(nullptr);
      bool data = !C.TstAuto() && C.CvData();
      int ct = C.CvType();
      if (data && level0 && ct != 1 && ct != 2) throw brErrInvCvType(kSrc, 30);
      if (data && type == 1 && ct != 1 && ct != 2) throw brErrInvCsType(kSrc, 31);
      if (data && type == 0 && ct != 1) throw brErrInvCsType(kSrc, 32);
      brVector S = C.StrPnt(), E = C.EndPnt();
      brCurve edge;
      bool line = !data || ct == 1;
      if (!line) edge = C;
      if (i + 1 < ns && bd.Curve(i + 1).StrPnt().Dist(E) > tol) throw brErrInvBound(kSrc, 33);
      if (C.WithTol(tol).IsPoint(nullptr, tol)) continue;
      if (!cur) {
        brPoint p = PtAt(S);
        cur = first = eu->MVFCS(type, &p);
        shells.push_back(cur->HfVx()->VxShl());
      } else if (!line && Pos(cur->HfVx()).Dist(S) > dt) {
        edge = C.ChgPnt(1, Pos(cur->HfVx()), 0);
      }
      brPoint q = PtAt(E);
      eu->MEV(cur, &q, line ? nullptr : &edge);
      cur = cur->PrevHf();
      if (curves) cvs.back() = cur->HfEd()->EdCv();
    }
    if (cur && cur != first && first->HfVx() != cur->HfVx() &&
        Pos(cur->HfVx()).Dist(Pos(first->HfVx())) <= tol && first->NextHf()->NextHf() != first)
      CloseRing(first, cur);
  }
  brArray<brShell *> merged = MergeVxs(ToArr(shells), tol, nullptr);
  std::vector<brCvSeq *> out = SeqsOf(merged);
  if (curves) {
    if (out.empty()) {
      curves->Clear();
    } else {
      brModel *m = Cur();
      for (brCurve *&c : cvs)
        if (c && m->FindElem(c->ElID(), EL_CURVE) != c) c = nullptr;
      *curves = ToArr(cvs);
    }
  }
  return ToArr(out);
}

// ---- union --------------------------------------------------------------------------------------

// Repeated edges of a polyline sequence: one edge between two vertices stays.
void brCsOp0::KillDupEdges(brShell *s) {
  if (!s->ShlCs() || s->ShlCs()->CsType() != 0) return;
  brModel *m = Cur();
  brSsOp *ss = brCurWorld->SsOpCell.InUse;
  std::vector<int> eds;
  for (brEdge *e = s->TopEd(); e; e = e->NextEd()) eds.push_back(e->ElID());
  for (int eid : eds) {
    brEdge *e = m->FindEd(eid);
    if (!e) continue;
    brArray<brCurve *> cvs = ss->CvsOfVxPair(e->LfHf()->HfVx()->VxPt(), e->RtHf()->HfVx()->VxPt());
    if (cvs.Size() < 2) continue;
    std::vector<int> twins;
    for (int i = 0; i < cvs.Size(); i++)
      if (cvs[i] && cvs[i]->CvEd() && cvs[i]->CvEd() != e) twins.push_back(cvs[i]->CvEd()->ElID());
    // An edge met from both its ends, or gone with an earlier removal, is taken once.
    std::sort(twins.begin(), twins.end());
    twins.erase(std::unique(twins.begin(), twins.end()), twins.end());
    for (int did : twins) {
      brEdge *d = m->FindEd(did);
      if (!d || !m->FindEd(eid)) continue;
      brHalf *x = nullptr, *y = nullptr;
      if (Eu()->KillEdge(d->LfHf(), d->RtHf(), nullptr, &x, &y) && x && y) {
        for (brHalf *z : {x, y})
          if (z->HfLp() != z->HfLp()->LpFc()->OutLp()) Eu()->MFKRH(z->HfLp());
      }
    }
  }
}

brArray<brCvSeq *> brCsOp0::UniteCS(brArray<brCvSeq *> const &seqs, double tol) {
  brArray<brCvSeq *> none;
  int n = seqs.Size();
  if (n == 0) return none;
  for (int i = 0; i < n; i++)
    if (!seqs[i] || !seqs[i]->CsShl()) throw brErrInvCvSeq(kSrc, 40);
  // The types of the whole list are compared before the groups: a list failing both is refused
  // for its types.
  for (int i = 0; i < n; i++)
    if (seqs[i]->CsType() != seqs[0]->CsType()) throw brErrInvCsType(kSrc, 41);
  for (int i = 0; i < n; i++)
    if (seqs[i]->CsShl()->ShlGrp() != seqs[0]->CsShl()->ShlGrp()) throw brErrInvCvSeq(kSrc, 42);
  std::vector<brShell *> in;
  for (int i = 0; i < n; i++) in.push_back(seqs[i]->CsShl());
  // A relative tolerance measures the union of the sequences' boxes, curves and all.
  std::vector<brVector> corners;
  for (int i = 0; tol < 0 && i < n; i++) {
    brBox b = seqs[i]->BndBox(1);
    corners.push_back(b.MinPnt());
    corners.push_back(b.MaxPnt());
  }
  tol = SettleTol(tol, corners);
  brModel *m = Cur();
  brSsOp0 *ss0 = static_cast<brSsOp0 *>(brCurWorld->SsOpCell.Level0);
  std::vector<int> ids =
      RepairEach(in, [&](brShell *s) { return ss0->KillShortEdges(s, tol, 0).Size() > 0; });
  int maxShl = m->MaxShlID();
  for (int id : ids) {
    brShell *s = m->FindShl(id);
    if (!s) continue;
    std::vector<brLoop *> rings;
    for (brFace *f = s->TopFc(); f; f = f->NextFc())
      for (brLoop *l = f->TopLp(); l; l = l->NextLp())
        if (l != f->OutLp()) rings.push_back(l);
    for (brLoop *l : rings) Eu()->MFKRH(l);
  }
  std::vector<brShell *> all;
  for (int id : ids)
    if (brShell *s = m->FindShl(id)) all.push_back(s);
  for (brShell *s = m->TopShl(); s; s = s->NextShl())
    if (s->ElID() > maxShl) all.push_back(s);
  brArray<brShell *> merged = MergeVxs(ToArr(all), tol, nullptr);
  for (int i = 0; i < merged.Size(); i++) KillDupEdges(merged[i]);
  std::vector<brShell *> alive;
  for (int i = 0; i < merged.Size(); i++)
    if (m->FindShl(merged[i]->ElID()) == merged[i]) alive.push_back(merged[i]);
  return ToArr(SeqsOf(ToArr(alive)));
}

// ---- border rings of a surface set ---------------------------------------------------------------

brArray<brCvSeq *> brCsOp0::GenCvSeqSfSet(brSfSet *ss) {
  brShell *s = ss ? ss->SsShl() : nullptr;
  if (!s) throw brErrInvSfSet(kSrc, 50);
  int type = ss->SsType() == 0 ? 0 : ss->SsType() == 1 ? 1 : 2;
  // The border of the faces that carry a surface, one ring per border loop as the face set walks
  // it: each ring starts where its walk starts.
  brFcSet faced;
  for (brFace *f = s->TopFc(); f; f = f->NextFc())
    if (f->FcSf()) faced.Insert(f, -1);
  brArray<brEdSeq> border = faced.EdSeqs(0);
  std::vector<std::vector<brHalf *>> rings;
  for (int i = 0; i < border.Size(); i++) {
    std::vector<brHalf *> ring;
    for (int k = 0; k < border[i].Size(); k++) ring.push_back(border[i][k]);
    if (!ring.empty()) rings.push_back(ring);
  }
  brEuler *eu = Eu();
  std::vector<brCvSeq *> out;
  for (auto const &ring : rings) {
    brPoint p = PtAt(Pos(ring[0]->HfVx()));
    brHalf *cur = eu->MVFCS(type, &p), *first = cur;
    out.push_back(cur->HfVx()->VxShl()->ShlCs());
    for (size_t k = 0; k < ring.size(); k++) {
      brHalf *H = ring[k];
      brPoint q = PtAt(Pos(H->MateHf()->HfVx()));
      brCurve const *ec = H->HfEd()->EdCv();
      bool line = !ec || ec->TstAuto() || !ec->CvData() || ec->CvType() == 1;
      brCurve c;
      if (!line) c = H->HfCv();
      eu->MEV(cur, &q, line ? nullptr : &c);
      cur = cur->PrevHf();
    }
    CloseRing(first, cur);
  }
  return ToArr(out);
}

// Handed to the current world's advanced set, as the other forwarding operations are.
brArray<brCvSeq *> brCsOp0::CvSeqAdvOp(brArray<brCvSeq *> &result, brCvSeq *cs, int mode,
                                       double tol) {
  return brCurWorld->AdvOpCell.InUse->CvSeqAdvOp(result, cs, mode, tol);
}
