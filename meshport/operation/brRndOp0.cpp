// Element checks, the rounding factors with the pairing of rounded sets, and the clean-up
// routines that repair a shell's topology before or after generation and conversion.
// The pairing attributes name partners by element id (never by address), so they survive
// saving and hold on any machine.
#include <algorithm>
#include <cmath>
#include <vector>

#include "brAtValue.h"
#include "brOpUtil.h"
#include "brSsOp0.h"

using namespace brOpUtil;

namespace {

// Stores and reads rounding factors as attributes on shells, edges, vertices and half-edges, and
// edits a shell's topology through Euler operators. The curve and point accessors first run a
// check that throws unless the element belongs to a suitable set. Changing an edge or vertex
// factor also puts the affected vertices on a change list, whose head sits in the shell's pairing
// attribute and whose links sit in the vertices'; the partner shell's list is kept in step. The
// topology routines work from element ids and look each one up again, because an operator may have
// deleted it meanwhile.
constexpr char kSrc[] = "brRndOp0";

bool Belongs(brGmElem const *g, brTpElem const *owner) { return g->ElID() > 0 && owner; }

// Gives -1 for a null shell or one without a surface set, so a comparison with a real type simply
// fails.
int SsTypeOf(brShell const *s) { return s && s->ShlSs() ? s->ShlSs()->SsType() : -1; }

template <class Err> int SetCheck(brShell *s, int ssMode, int csMode, int line) {
  if (s->ShlSs()) {
    int t = s->ShlSs()->SsType();
    if ((ssMode == 0 && t != 0) || (ssMode == 1 && t != 0 && t != 1)) throw Err(kSrc, line);
    return t;
  }
  int t = s->ShlCs() ? s->ShlCs()->CsType() : -1;
  if (csMode == -1 || t < 0) throw Err(kSrc, line + 1);
  if ((csMode == 0 && t != 0) || (csMode == 1 && t != 0 && t != 1)) throw Err(kSrc, line + 2);
  return -1;
}

}  // namespace

// Null or id 0 raises brErrTempElem, while a negative id or a surface without a face raises
// brErrIndElem. A face whose shell has no surface set is refused in every mode.
int brRndOp0::CheckSurfaceSet(brSurface *s, int mode) {
  if (!s || s->ElID() == 0) throw brErrTempElem(kSrc, 10);
  brFace *f = s->ElID() > 0 ? s->SfFc() : nullptr;
  if (!f || !Belongs(s, f)) throw brErrIndElem(kSrc, 11);
  brSfSet *ss = f->FcShl()->ShlSs();
  if (!ss) throw brErrInvSurface(kSrc, 12);
  int t = ss->SsType();
  if (mode == 0 && t != 0) throw brErrInvSurface(kSrc, 13);
  if (mode == 1 && t != 0 && t != 1) throw brErrInvSurface(kSrc, 14);
  return t;
}

int brRndOp0::CheckCurveSet(brCurve *c, int ssMode, int csMode) {
  if (!c) throw brErrTempElem(kSrc, 20);
  // The datum's type is tested before the id, so a curve with id 0 and a non-zero SpType reports
  // brErrInvSpType, not brErrTempElem. An automatic curve skips this test.
  if (!c->TstAuto() && c->CvData() && c->CvData()->SpType() != 0) throw brErrInvSpType(kSrc, 21);
  if (c->ElID() == 0) throw brErrTempElem(kSrc, 22);
  brEdge *e = c->ElID() > 0 ? c->CvEd() : nullptr;
  if (!e || !Belongs(c, e)) throw brErrIndElem(kSrc, 23);
  return SetCheck<brErrInvCurve>(e->EdShl(), ssMode, csMode, 24);
}

int brRndOp0::CheckPointSet(brPoint *p, int ssMode, int csMode) {
  if (!p) throw brErrTempElem(kSrc, 30);
  if (p->PtData() && p->PtData()->SpType() != 0) throw brErrInvSpType(kSrc, 31);
  if (p->ElID() == 0) throw brErrTempElem(kSrc, 32);
  brVertex *v = p->ElID() > 0 ? p->PtVx() : nullptr;
  if (!v || !Belongs(p, v)) throw brErrIndElem(kSrc, 33);
  return SetCheck<brErrInvPoint>(v->VxShl(), ssMode, csMode, 34);
}

// ---- rounding factors ---------------------------------------------------------------------------

namespace {

// On failure *v keeps its value, so a default preset by the caller survives. The count is still
// reported, as 0 when the attribute is missing.
bool ReadDouble(brElem *e, char const *key, double *v, int *count) {
  brPtr<brAtData> a = e->FindAttr(key);
  if (!a || a->AtSize() < 1) {
    if (count) *count = a ? a->AtSize() : 0;
    return false;
  }
  *v = *static_cast<double const *>(a->AtData());
  if (count) *count = a->AtSize();
  return true;
}

// The instance comes from the prototype registered in the world under this key; a plain brAtDouble
// is made only when there is none.
void WriteDoubles(brElem *e, char const *key, double const *v, int n) {
  brPtr<brAtData> proto = brCurWorld->FindAttr(key);
  brPtr<brAtData> a(proto ? proto->Instance() : new brAtDouble(key));
  a->SetData(v, n);
  e->SetAttr(a, 0);
}

void Remove(brElem *e, char const *key) {
  if (e->FindAttr(key)) e->DelAttr(key, 0);
}

// Side 1 is the left half-edge; every other value means the right one.
brHalf *SideOf(brCurve *c, int side) {
  brEdge *e = c->CvEd();
  return side == 1 ? e->LfHf() : e->RtHf();
}

}  // namespace

// The number of stored values is itself a flag: one value means single, two mean not single.
// Without a factor the result is 0.0, so a caller must look at has to tell that from a stored
// zero.
double brSsOp0::GetShlRndFact(brSfSet *ss, int *has, int *single) {
  double v = 0.0;
  int n = 0;
  bool ok = ss && ss->SsShl() && ReadDouble(ss->SsShl(), "S@RndFact", &v, &n);
  if (has) *has = ok ? 1 : 0;
  if (single) *single = ok && n == 1 ? 1 : 0;
  return ok ? v : 0.0;
}

// Modes 2 and -1 admit an edge of any surface set but none of a curve set. An unset factor reads
// as 1.0.
double brSsOp0::GetEdRndFact(brCurve *c, int *has) {
  brRndOp0::CheckCurveSet(c, 2, -1);
  double v = 1.0;
  bool ok = ReadDouble(c->CvEd(), "E@RndFact", &v, nullptr);
  if (has) *has = ok ? 1 : 0;
  return ok ? v : 1.0;
}

double brSsOp0::GetVxRndFact(brPoint *p, int *has) {
  brRndOp0::CheckPointSet(p, 2, -1);
  double v = 1.0;
  bool ok = ReadDouble(p->PtVx(), "V@RndFact", &v, nullptr);
  if (has) *has = ok ? 1 : 0;
  return ok ? v : 1.0;
}

// Without an attribute the result is (0, 1, 0), and found tells that default from a stored vector.
brVector brSsOp0::GetHfFact(brHalf *h, int *found) {
  brPtr<brAtData> a = h->FindAttr("H@RndFact");
  bool ok = a && a->AtSize() >= 1;
  if (found) *found = ok ? 1 : 0;
  return ok ? *static_cast<brVector const *>(a->AtData()) : brVector(0, 1, 0);
}

void brSsOp0::SetHfFact(brHalf *h, brVector const *v) {
  int found = 0;
  brVector old = GetHfFact(h, &found);
  // The comparison is exact, and an equal vector leaves the attribute untouched.
  if (found && old.X() == v->X() && old.Y() == v->Y() && old.Z() == v->Z()) return;
  brPtr<brAtData> proto = brCurWorld->FindAttr("H@RndFact");
  brPtr<brAtData> a(proto ? proto->Instance() : new brAtVector("H@RndFact"));
  a->SetData(v, 1);
  h->SetAttr(a, 0);
}

brVector brSsOp0::ClrHfFact(brHalf *h, int *found) {
  brVector old = GetHfFact(h, found);
  Remove(h, "H@RndFact");
  return old;
}

brVector brSsOp0::GetHfRndFact(brCurve *c, int side, int *has) {
  brRndOp0::CheckCurveSet(c, 2, -1);
  return GetHfFact(SideOf(c, side), has);
}

void brSsOp0::SetHfRndFact(brCurve *c, int side, brVector const *v) {
  brRndOp0::CheckCurveSet(c, 2, -1);
  SetHfFact(SideOf(c, side), v);
}

brVector brSsOp0::ClrHfRndFact(brCurve *c, int side, int *has) {
  brRndOp0::CheckCurveSet(c, 2, -1);
  return ClrHfFact(SideOf(c, side), has);
}

// The factor is clamped to -1..1 and single is stored as the value count. For example, 1.5 with
// single 0 stores {1.0, 0.0}, which GetShlRndFact reads back as 1.0 with single 0.
void brSsOp0::SetShlRndFact(brSfSet *ss, double f, int single) {
  f = std::min(1.0, std::max(-1.0, f));
  double v[2] = {f, 0.0};
  WriteDoubles(ss->SsShl(), "S@RndFact", v, single ? 1 : 2);
}

double brSsOp0::ClrShlRndFact(brSfSet *ss, int *has, int *single) {
  double old = GetShlRndFact(ss, has, single);
  Remove(ss->SsShl(), "S@RndFact");
  return old;
}

void brSsOp0::SetEdRndFact(brCurve *c, double f) {
  brRndOp0::CheckCurveSet(c, 2, -1);
  if (f < 0) f = 0;
  int has = 0;
  double old = GetEdRndFact(c, &has);
  // An unchanged factor returns before the marking, so its vertices do not enter the change list.
  // A stored 1.0 differs from an unset factor here: has is 0 for the latter, and the write takes
  // place.
  if (has && old == f) return;
  brEdge *e = c->CvEd();
  // An edge factor affects both ends, so both start vertices of the two half-edges are marked,
  // before the attribute is written.
  MarkRndVtx(e->LfHf()->HfVx());
  MarkRndVtx(e->RtHf()->HfVx());
  WriteDoubles(e, "E@RndFact", &f, 1);
}

void brSsOp0::SetVxRndFact(brPoint *p, double f) {
  brRndOp0::CheckPointSet(p, 2, -1);
  if (f < 0) f = 0;
  int has = 0;
  double old = GetVxRndFact(p, &has);
  if (has && old == f) return;
  MarkRndVtx(p->PtVx());
  WriteDoubles(p->PtVx(), "V@RndFact", &f, 1);
}

// Both ends are marked even when no factor was set; has tells the caller whether the returned
// value was stored or is the default 1.0.
double brSsOp0::ClrEdRndFact(brCurve *c, int *has) {
  double old = GetEdRndFact(c, has);
  brEdge *e = c->CvEd();
  MarkRndVtx(e->LfHf()->HfVx());
  MarkRndVtx(e->RtHf()->HfVx());
  Remove(e, "E@RndFact");
  return old;
}

double brSsOp0::ClrVxRndFact(brPoint *p, int *has) {
  double old = GetVxRndFact(p, has);
  MarkRndVtx(p->PtVx());
  Remove(p->PtVx(), "V@RndFact");
  return old;
}

// The partner id is resolved in the current model on each call, so no pointer is kept that a
// deletion could leave dangling.
brShell *brSsOp0::PairedShl(brShell *s) {
  int partner = 0, link = 0;
  if (!s || !ReadPair(s, "S!RndLst", &partner, &link)) return nullptr;
  return Cur()->FindShl(partner);
}

brVertex *brSsOp0::PairedVtx(brVertex *v) {
  int partner = 0, link = 0;
  if (!v || !ReadPair(v, "V!RndLst", &partner, &link)) return nullptr;
  return Cur()->FindVx(partner);
}

// Pushes v on the front of its shell's change list, and its partner on the partner shell's. A
// vertex link of 0 means not listed, and -1 ends the list. From a head of -1, marking vertex 7
// gives it link -1 and the head 7; marking 9 then gives it link 7 and the head 9, so a walk visits
// 9, then 7.
void brSsOp0::MarkRndVtx(brVertex *v) {
  if (!v || SsTypeOf(v->VxShl()) != 0) return;
  int wid = 0, link = 0;
  // A link other than 0 shows that the vertex is listed already; pushing it again would overwrite
  // its link and could make the list circular.
  if (!ReadPair(v, "V!RndLst", &wid, &link) || link != 0) return;
  brVertex *w = Cur()->FindVx(wid);
  brShell *S = v->VxShl();
  brShell *T = w ? w->VxShl() : nullptr;
  int sp = 0, sh = -1, tp = 0, th = -1;
  if (!ReadPair(S, "S!RndLst", &sp, &sh)) return;
  bool partner = w && T && ReadPair(T, "S!RndLst", &tp, &th);
  // The two vertices first, then the two list heads: the journal holds them in that order.
  WritePair(v, "V!RndLst", wid, sh);
  if (partner) {
    int w1 = 0, w2 = 0;
    ReadPair(w, "V!RndLst", &w1, &w2);
    // The partner keeps its own partner id w1 and takes only a new link, the old head of its
    // shell's list.
    WritePair(w, "V!RndLst", w1, th);
  }
  WritePair(S, "S!RndLst", sp, v->ElID());
  if (partner) WritePair(T, "S!RndLst", tp, w->ElID());
}

namespace {

// The vertex a change-list link names, when it is one of the shell's (0 and -1 end the list).
brVertex *Linked(brShell *s, int link) {
  if (link == 0 || link == -1) return nullptr;
  brVertex *v = Cur()->FindVx(link);
  return v && v->VxShl() == s ? v : nullptr;
}

}  // namespace

// Mode 1 starts at the head of the change list, the vertex marked last; other modes start at the
// shell's full vertex list.
brVertex *brSsOp0::FirstRndVtx(brShell *s, int mode) {
  if (!s) return nullptr;
  if (mode != 1) return s->TopVx();
  int partner = 0, link = 0;
  return ReadPair(s, "S!RndLst", &partner, &link) ? Linked(s, link) : nullptr;
}

brVertex *brSsOp0::NextRndVtx(brVertex *v, int mode) {
  if (!v) return nullptr;
  brShell *s = v->VxShl();
  if (mode != 1) {
    brVertex *n = v->NextVx();
    // Coming back to the top vertex ends the walk, so a circular vertex list does not loop
    // forever.
    return n == s->TopVx() ? nullptr : n;
  }
  int partner = 0, link = 0;
  return ReadPair(v, "V!RndLst", &partner, &link) ? Linked(s, link) : nullptr;
}

brPoint *brSsOp0::GetVxRndList(brPoint *p) {
  brRndOp0::CheckPointSet(p, 1, -1);
  brVertex *w = PairedVtx(p->PtVx());
  return w ? w->VxPt() : nullptr;
}

brSfSet *brSsOp0::GetShlRndList(brSfSet *ss) {
  if (!ss || (ss->SsType() != 0 && ss->SsType() != 1)) throw brErrInvSfType(kSrc, 40);
  brShell *t = PairedShl(ss->SsShl());
  return t ? t->ShlSs() : nullptr;
}

// ---- clean-up -----------------------------------------------------------------------------------

int brSsOp0::KillEdgeChecked(brHalf *a, brHalf *b, brHalf **out1, brHalf **out2) {
  // The operator's result 0 becomes an exception, so callers need not test for failure.
  int r = Eu()->KillEdge(a, b, nullptr, out1, out2);
  if (r == 0) throw brErrInvEdge(kSrc, 50);
  return r;
}

// Removes the edges with no surface on either side. The ids are gathered first because killing an
// edge would disturb the walk along NextEd. The result is 1 when the shell vanished with its last
// edges, and s must not be used after that.
int brSsOp0::KillBareEdges(brShell *s) {
  int id = s->ElID();
  brModel *m = Cur();
  std::vector<int> eds;
  for (brEdge *e = s->TopEd(); e; e = e->NextEd())
    if (!e->LfHf()->HfLp()->LpFc()->FcSf() && !e->RtHf()->HfLp()->LpFc()->FcSf())
      eds.push_back(e->ElID());
  for (int eid : eds) {
    brEdge *e = m->FindEd(eid);
    if (!e) continue;
    KillEdgeChecked(e->LfHf(), e->RtHf(), nullptr, nullptr);
  }
  return m->FindShl(id) ? 0 : 1;
}

namespace {

// Turns around v by mate and next until a face without a surface turns up. The turn ends at the
// start, at a half-edge without a mate, or at the guard count, which bounds it on broken links.
bool OpenInUmbrella(brVertex *v) {
  brHalf *h0 = v->VxHf(), *h = h0;
  if (!h) return false;
  int guard = 0;
  do {
    if (!h->HfLp()->LpFc()->FcSf()) return true;
    brHalf *m = h->MateHf();
    if (!m) break;
    h = m->NextHf();
  } while (h != h0 && ++guard < 1000000);
  return false;
}

bool AtSurfaceCorner(brVertex *v) {
  brHalf *h0 = v->VxHf(), *h = h0;
  if (!h) return false;
  double dt = Eps()->DistTol();
  brVector p = Pos(v);
  static const double uv[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  int guard = 0;
  do {
    brSurface *s = h->HfLp()->LpFc()->FcSf();
    // Only surfaces with a datum of their own count; an automatic one is derived from its boundary
    // and so has no corner to hold the vertex.
    if (s && !s->TstAuto() && s->SfData()) {
      for (auto const &c : uv) {
        brVector q;
        try {
          s->Eval(c[0], c[1], &q, nullptr, nullptr, nullptr);
        } catch (brError const &) {
          // A corner that cannot be evaluated is passed over, and the other corners are still
          // tried.
          continue;
        }
        if (q.Dist(p) <= dt) return true;
      }
    }
    brHalf *m = h->MateHf();
    if (!m) break;
    h = m->NextHf();
  } while (h != h0 && ++guard < 1000000);
  return false;
}

// A straight or automatic edge is short when its ends lie within tol. A curved one must shrink to
// a point as a whole, so a closed curve with coinciding ends does not count merely for that.
bool IsPointEdge(brEdge *e, double tol) {
  brCurve const *c = e->EdCv();
  if (!c || c->TstAuto() || !c->CvData() || c->CvType() == 1)
    return Pos(e->LfHf()->HfVx()).Dist(Pos(e->RtHf()->HfVx())) <= tol;
  try {
    brCurve d = c->DelDep(0, tol);
    return d.IsPoint(nullptr, d.CvTol()) != 0;
  } catch (brError const &) {
    return false;
  }
}

double LoopArea(brLoop *l) {
  brVector n;
  double area = 0;
  l->LpNrm(n, &area, nullptr);
  return area;
}

// An automatic curved surface of a Gregory set gets its datum as its own before the boundary
// it is derived from changes. A face cannot own a Gregory patch, so the patch becomes the
// bicubic composite over 0..1 both ways whose inner points are the means of the twin pairs.
void FreezeSurface(brFace *f) {
  brSurface *sf = f->FcSf();
  if (!sf || !sf->TstAuto() || !sf->HasData() || sf->SfType() == 1) return;
  int flip = 0;
  brSurface copy = sf->Prepared(&flip);
  if (copy.SfType() == 1) return;
  if (flip) copy.Reverse();
  if (copy.SfType() == 2) {
    brArray<brVector> p = copy.CtlPnts();
    if (p.Size() >= 20) {
      // Points 16 to 19 are the second twins of the inner points 5, 6, 9 and 10. If point 5 has z
      // 1 and point 16 has z 3, the net gets z 2 at index 5.
      static const int pairs[4][2] = {{5, 16}, {6, 17}, {9, 18}, {10, 19}};
      brVector net[16];
      for (int i = 0; i < 16; i++) net[i] = p[i];
      for (auto const &q : pairs) net[q[0]] = (p[q[0]] + p[q[1]]) * 0.5;
      static const double knots[8] = {0, 0, 0, 0, 1, 1, 1, 1};
      brSurface bicubic;
      bicubic.SetCompoIdx(4, 4, knots, knots, net, Cur()->MdlTol());
      copy = bicubic;
    }
  }
  Eu()->ChgSfData(f, &copy);
}

}  // namespace

brArray<brShell *> brSsOp0::KillShortEdges(brShell *s, double tol, int openingsOnly) {
  brModel *m = Cur();
  brEuler *eu = Eu();
  int sid = s->ElID();
  int T = SsTypeOf(s);
  std::vector<int> eds;
  for (brEdge *e = s->TopEd(); e; e = e->NextEd())
    if (IsPointEdge(e, tol)) eds.push_back(e->ElID());
  // Every edge collected goes, also one that the collapses before it have stretched beyond
  // tol (a chain of short edges whose ends move to midpoints one after another).
  for (int eid : eds) {
    brEdge *e = m->FindEd(eid);
    if (!e) continue;
    brHalf *G = e->LfHf(), *H = e->RtHf();
    brVertex *A = G->HfVx(), *B = H->HfVx();
    if (openingsOnly && !OpenInUmbrella(A) && !OpenInUmbrella(B)) continue;
    // Must come before the curve and point changes below, since those alter the boundary from
    // which an automatic surface is derived.
    if (T == 2)
      for (brHalf *side : {G, H}) FreezeSurface(side->HfLp()->LpFc());
    // Also an edge whose curve is already empty or automatic: the exchange is journalled and
    // its hooks are called.
    brCurve empty;
    eu->ChgCvData(e, &empty);
    // One end hangs free, so the edge is killed without moving a vertex.
    if (G->NextHf() == H || H->NextHf() == G) {
      KillEdgeChecked(G, H, nullptr, nullptr);
      continue;
    }
    if (A == B) {
      if (G->NextHf() != G) {
        // G ends up on the loop that is to vanish: one made of this edge alone if there is one,
        // else the loop of smaller area. With areas 4 and 1 the two swap, and G takes the loop of
        // area 1.
        if (H->NextHf() == H || LoopArea(G->HfLp()) > LoopArea(H->HfLp())) std::swap(G, H);
      }
      brFace *fg = G->HfLp()->LpFc(), *fh = H->HfLp()->LpFc();
      if (fg->FcSf()) eu->SetFcSfData(fg);
      if (fh->FcSf() && !fg->IsDegen()) {
        // An automatic surface is not copied; the face gets an empty one instead.
        brSurface copy = fh->FcSf()->TstAuto() ? brSurface() : fh->FcSf()->Copy();
        eu->MkFcSf(fg, &copy);
      }
      eu->KillEdge(H, G, nullptr, nullptr, nullptr);
      continue;
    }
    bool fa = AtSurfaceCorner(A), fb = AtSurfaceCorner(B);
    brVector pa = Pos(A), pb = Pos(B);
    // A vertex at a surface corner holds its place and the other moves to it. When both or neither
    // are at corners they meet halfway: ends at x 0 and 0.002 both go to 0.001.
    brVector np = fa == fb ? (pa + pb) * 0.5 : (fa ? pa : pb);
    brPoint q1 = PtAt(np), q2 = PtAt(np);
    // Both vertices are moved to the same position before the operator joins them.
    eu->ChgPtData(A, &q1);
    eu->ChgPtData(B, &q2);
    eu->JVKE(H, G);
  }
  // Looked up by id because the collapses may have removed the shell; the result is then empty.
  brShell *r = m->FindShl(sid);
  return r ? brArray<brShell *>(&r, 1) : brArray<brShell *>();
}

// Separates surfaced parts that meet only at this vertex and returns the number of splits. A
// vertex where three such parts meet is split once, and the piece still holding two is split again
// from the stack, giving 2.
int brSsOp0::SplitVertex(brVertex *v0, brArray<brShell *> &shells) {
  brModel *m = Cur();
  // An explicit stack: the chain of vertices to split is as long as the data make it.
  std::vector<int> todo{v0->ElID()};
  int splits = 0;
  while (!todo.empty()) {
    brVertex *v = m->FindVx(todo.back());
    todo.pop_back();
    if (!v || !v->VxHf() || !v->VxHf()->HfEd()) continue;
    brHalf *q = nullptr, *r = nullptr;
    brHalf *h0 = v->VxHf(), *h = h0;
    int guard = 0;
    do {
      brHalf *mt = h->MateHf();
      if (!mt) break;
      // A bare face on this side and a surfaced one across the edge mark a border between opening
      // and surface. Each opening around the vertex gives one such half-edge, and the second ends
      // the search.
      if (!h->HfLp()->LpFc()->FcSf() && mt->HfLp()->LpFc()->FcSf()) {
        if (!q)
          q = h;
        else if (!r)
          r = h;
      }
      h = mt->NextHf();
    } while (h != h0 && !r && ++guard < 1000000);
    if (!q || !r) continue;
    // The split puts a new edge between the two vertices, and killing that edge at once leaves
    // them unconnected.
    Eu()->SVME(q, r);
    brHalf *x = nullptr, *y = nullptr;
    KillEdgeChecked(q->PrevHf(), r->PrevHf(), &x, &y);
    splits++;
    // If the kill left y's loop as a ring inside a face, the ring becomes a face of its own. That
    // can detach a shell, which is then handed to the caller through shells.
    if (x && y && x->HfLp() != y->HfLp() && y->HfLp() != y->HfLp()->LpFc()->OutLp()) {
      Eu()->MFKRH(y->HfLp());
      if (x->HfVx()->VxShl() != y->HfVx()->VxShl()) {
        brShell *ys = y->HfVx()->VxShl();
        shells.Insert(ys, -1);
      }
    }
    // Both resulting vertices go back on the stack, since either may still touch several openings;
    // a shared vertex is pushed once.
    if (y) todo.push_back(y->HfVx()->ElID());
    if (x && (!y || x->HfVx() != y->HfVx())) todo.push_back(x->HfVx()->ElID());
  }
  return splits;
}
