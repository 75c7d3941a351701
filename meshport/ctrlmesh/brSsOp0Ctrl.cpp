// Control-mesh sets made from polygon sets by rounding, kept in step with the polygon set they
// are paired with, and turned back into polygon sets whose rounding gives them again.
// The work data of the rounding (loop centres, rounded positions, tangents) live in maps of one
// run, so nothing of them is left on the elements. The conversion back keeps each half-edge's
// tangent in "H%RndVec" until the fitting of the half-edge factors takes it off.
#include <cmath>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "brSparMat.h"
#include "brSsOp0.h"
#include "brSsOpRound.h"

using namespace brOpUtil;
using brRound::Rounder;

namespace {

constexpr char kSrc[] = "brRndOp0";

int TypeOf(brSfSet *ss) { return ss ? ss->SsType() : -1; }

using brRound::Rounded;

// Positions and tangents of the given vertices, all read from the polygon as it is.
Rounded RoundVertices(brSsOp0 *op, std::vector<brVertex *> const &vs) {
  Rounded out;
  for (brVertex *v : vs) {
    int corner = 0;
    brArray<int> crease;
    brArray<double> weight;
    int k = op->VtxRndWeights(v, &corner, &crease, &weight);
    brVector pos;
    brArray<brVector> t = op->VtxRndPoints(v, k, corner, &crease, &weight, &pos, nullptr, nullptr);
    out.pos[v] = pos;
    // VtxRndPoints hands its tangents back in the order of Outgoing(v), so t[i] belongs to hs[i].
    // A half-edge beyond the shorter of the two lists gets no entry in tan, and callers test for
    // that instead of reading a zero tangent.
    std::vector<brHalf *> hs = Outgoing(v);
    for (int i = 0; i < t.Size() && i < static_cast<int>(hs.size()); i++) out.tan[hs[i]] = t[i];
  }
  return out;
}

// The vertices of a walk (brSsOp0::FirstRndVtx, brSsOp0::NextRndVtx) as a list; a change list
// that runs into itself ends there.
std::vector<brVertex *> RndVertices(brShell *s, int mode) {
  std::vector<brVertex *> out;
  std::unordered_set<brVertex *> seen;
  for (brVertex *v = brSsOp0::FirstRndVtx(s, mode); v; v = brSsOp0::NextRndVtx(v, mode)) {
    if (mode == 1 && !seen.insert(v).second) break;
    out.push_back(v);
  }
  return out;
}

std::vector<brVertex *> AllVertices(brShell *s) { return RndVertices(s, 0); }

// Both tangents point away from their own end, so t1 runs from p3 back towards p0. On one axis
// with p0 = 0 and p3 = 3, the straight line has t0 = 3 and t1 = -3.
bool IsStraight(brVector const &p0, brVector const &t0, brVector const &p3, brVector const &t1) {
  double dt = Eps()->DistTol();
  return (t0 - (p3 - p0)).IsZero(dt) && (t1 - (p0 - p3)).IsZero(dt);
}

brCurve Bezier(brVector const &p0, brVector const &t0, brVector const &p3, brVector const &t1) {
  // A cubic Bezier's end derivative is three times the step to the neighbouring control point,
  // hence the thirds. With p0 = 0, t0 = 3, p3 = 3 and t1 = -3 the points are 0, 1, 2, 3.
  brVector q[4] = {p0, p0 + t0 / 3.0, p3 + t1 / 3.0, p3};
  brCurve c;
  c.SetBez3(q, Cur()->MdlTol());
  return c;
}

// The start and end tangents of an edge's curve in the edge's direction, as cubic Bezier
// derivatives; an edge without curve data is the straight line.
void EdgeTangents(brEdge *e, brVector *t0, brVector *t1) {
  // Both results run in the edge's direction, so t1 does not point back into the edge as the t1 of
  // Bezier and IsStraight does; callers that need that form negate it. The straight case uses the
  // vertex positions as they are at the time of the call.
  brVector p0 = Pos(e->LfHf()->HfVx()), p3 = Pos(e->RtHf()->HfVx());
  brCurve *c = e->EdCv();
  if (!c || c->TstAuto() || !c->CvData()) {
    *t0 = p3 - p0;
    *t1 = p3 - p0;
    return;
  }
  *t0 = c->StrVec();
  *t1 = c->EndVec();
}

// The change list of a paired shell: the head in "S!RndLst", the links in "V!RndLst".
std::vector<brVertex *> ChangeList(brShell *s) { return RndVertices(s, 1); }

// Whether the two shells can be paired: as many vertices, at the same places, with outgoing
// half-edges that correspond one to one in rotation and edges oriented alike.
bool PairsUp(brShell *S, brShell *T) {
  std::vector<brVertex *> a = AllVertices(S), b = AllVertices(T);
  if (a.size() != b.size()) return false;
  std::unordered_map<brVertex *, size_t> ia, ib;
  for (size_t i = 0; i < a.size(); i++) {
    // The place in the vertex list serves as the identity shared by both shells. Two half-edges
    // correspond when their far ends have the same index, whatever the element ids are.
    ia[a[i]] = i;
    ib[b[i]] = i;
  }
  for (size_t i = 0; i < a.size(); i++) {
    std::vector<brHalf *> ha = Outgoing(a[i]), hb = Outgoing(b[i]);
    if (ha.size() != hb.size()) return false;
    for (size_t j = 0; j < ha.size(); j++) {
      brHalf *ma = ha[j]->MateHf(), *mb = hb[j]->MateHf();
      if (!ma || !mb || ia[ma->HfVx()] != ib[mb->HfVx()]) return false;
      // ApplyToPartner carries a left tangent to the left side of the partner edge without
      // checking its direction again, so edges of opposite orientation have to be refused here.
      if ((ha[j]->HfEd()->LfHf() == ha[j]) != (hb[j]->HfEd()->LfHf() == hb[j])) return false;
    }
  }
  return true;
}

}  // namespace

// Turns the polygon set into its control mesh in place. Loop centres and all rounded positions and
// tangents are computed first, while the vertices still hold the polygon; only then do the set
// type, the points and the curves change.
void brSsOp0::PolyToCtrlSet(brSfSet *ss) {
  if (TypeOf(ss) != 0) throw brErrInvSsType(kSrc, 100);
  brShell *s = ss->SsShl();
  // The run's data belong to this Rounder, and the scope ties them to this operator for as long as
  // both live. The centres must be in place before RoundVertices asks for weights and points.
  Rounder r;
  brRound::RunScope run(this, r);
  SetLoopCenters(s, 0, r);
  Rounded rd = RoundVertices(this, AllVertices(s));
  brEuler *eu = Eu();
  eu->ChgSetType(s, -1, 1, 0, 0);
  for (brVertex *v : AllVertices(s)) {
    // All points move before the first curve is built, because the curves below take their end
    // points from the vertices.
    brPoint q = PtAt(rd.pos[v]);
    eu->ChgPtData(v, &q);
  }
  std::vector<brEdge *> eds;
  for (brEdge *e = s->TopEd(); e; e = e->NextEd()) eds.push_back(e);
  for (brEdge *e : eds) {
    brHalf *L = e->LfHf(), *R = e->RtHf();
    auto tl = rd.tan.find(L), tr = rd.tan.find(R);
    if (tl == rd.tan.end()) continue;
    // Without a tangent at the right end the chord back from R to L stands in, measured between
    // the moved points. Edges that come out straight are skipped and get no curve data.
    brVector t1 = tr != rd.tan.end() ? tr->second : Pos(L->HfVx()) - Pos(R->HfVx());
    brVector p0 = Pos(L->HfVx()), p3 = Pos(R->HfVx());
    if (IsStraight(p0, tl->second, p3, t1)) continue;
    brCurve c = Bezier(p0, tl->second, p3, t1);
    eu->ChgCvData(e, &c);
  }
}

// Pairs a type 0 set with a type 1 set. Nothing is written until PairsUp has accepted the two
// shells, so a refusal leaves both without new links.
void brSsOp0::LinkPolySet(brSfSet *poly, brSfSet *ctrl) {
  if (TypeOf(poly) != 0 || TypeOf(ctrl) != 1) throw brErrInvSsType(kSrc, 110);
  brShell *S = poly->SsShl(), *T = ctrl->SsShl();
  if (S == T || !PairsUp(S, T)) throw brErrInvSfSet(kSrc, 111);
  LinkShls(S, T);
}

// Each element stores its partner's id and a list field. On a shell -1 stands for an empty change
// list, on a vertex 0 for not being listed; ClrRndLists restores the same two values. Vertices
// pair by their place in the two lists, which is sound only after a check such as PairsUp, since b
// is indexed up to the size of a.
void brSsOp0::LinkShls(brShell *S, brShell *T) {
  WritePair(S, "S!RndLst", T->ElID(), -1);
  WritePair(T, "S!RndLst", S->ElID(), -1);
  std::vector<brVertex *> a = AllVertices(S), b = AllVertices(T);
  for (size_t i = 0; i < a.size(); i++) {
    WritePair(a[i], "V!RndLst", b[i]->ElID(), 0);
    WritePair(b[i], "V!RndLst", a[i]->ElID(), 0);
  }
}

namespace {

// The partner of a polygon set's shell, with the checks of the operations on paired sets.
brShell *CheckedPartner(brSsOp0 *op, brSfSet *poly, int line) {
  // The partner is looked up before the type check, but a null set gives no partner and type -1,
  // so it ends in the type error. The error codes count up from line: with 120 a wrong set type
  // gives 120, a missing partner 121 and a partner of the wrong type 122.
  brShell *T = poly ? op->PairedShl(poly->SsShl()) : nullptr;
  if (TypeOf(poly) != 0) throw brErrInvSsType(kSrc, line);
  if (!T || !T->ShlSs()) throw brErrInvSfSet(kSrc, line + 1);
  if (T->ShlSs()->SsType() != 1) throw brErrInvSsType(kSrc, line + 2);
  return T;
}

void DelAttrIf(brElem *e, char const *key) {
  if (e->FindAttr(key)) e->DelAttr(key, 0);
}

}  // namespace

void brSsOp0::UnlinkPolySet(brSfSet *poly) {
  brShell *T = CheckedPartner(this, poly, 120);
  UnlinkShls(poly->SsShl(), T);
}

// The loop runs to the longer of the two lists, so links come off completely even when the shells
// no longer have equally many vertices.
void brSsOp0::UnlinkShls(brShell *S, brShell *T) {
  DelAttrIf(S, "S!RndLst");
  DelAttrIf(T, "S!RndLst");
  std::vector<brVertex *> a = AllVertices(S), b = AllVertices(T);
  for (size_t i = 0; i < a.size() || i < b.size(); i++) {
    if (i < a.size()) DelAttrIf(a[i], "V!RndLst");
    if (i < b.size()) DelAttrIf(b[i], "V!RndLst");
  }
}

// Rounds again only what the change list names and carries it to the partner. SetLoopCenters comes
// first because it also lengthens the change list; a list read before it would miss the added
// ring. The result holds surfaces of the partner's faces touched by the update.
brArray<brSurface *> brSsOp0::UpdateCtrlSet(brSfSet *poly) {
  brShell *T = CheckedPartner(this, poly, 130);
  brShell *S = poly->SsShl();
  Rounder r;
  brRound::RunScope run(this, r);
  brArray<brSurface *> result = SetLoopCenters(S, 1, r);
  std::vector<brVertex *> listed = ChangeList(S);
  std::vector<brVertex *> partners = ChangeList(T);
  // Everything is rounded from the unchanged polygon before ApplyToPartner writes to the partner
  // and empties both lists.
  Rounded rd = RoundVertices(this, listed);
  ApplyToPartner(S, T, listed, partners, rd);
  return result;
}

brArray<brSurface *> brSsOp0::SetLoopCenters(brShell *s, int mode, Rounder &r) {
  std::vector<brSurface *> result;
  if (mode != 1) {
    for (brFace *f = s->TopFc(); f; f = f->NextFc())
      for (brLoop *l = f->TopLp(); l; l = l->NextLp()) r.LoopCentre(l);
    // A full run computes the centre of every loop and reports no surfaces; the change list plays
    // no part in it.
    return ToArr(result);
  }
  // One ring wider: the vertices of every face around a listed vertex.
  for (brVertex *v : ChangeList(s))
    for (brHalf *h : Outgoing(v)) {
      // ChangeList returned a copy, so vertices marked here do not take part in this walk and the
      // list grows by exactly one ring of faces. The counter ends a loop that never comes back to
      // its first half-edge.
      brHalf *x = h;
      int guard = 0;
      do {
        MarkRndVtx(x->HfVx());
        x = x->NextHf();
      } while (x && x != h && ++guard < 10000000);
    }
  std::unordered_set<brFace *> tagged;
  for (brVertex *v : ChangeList(s)) {
    // The list is read again and now includes the added ring. A vertex without a partner is passed
    // over, so its loops get no centre from this visit.
    brVertex *w = PairedVtx(v);
    if (!w) continue;
    std::vector<brHalf *> hv = Outgoing(v), hw = Outgoing(w);
    for (size_t j = 0; j < hv.size() && j < hw.size(); j++) {
      r.LoopCentre(hv[j]->HfLp());
      brFace *f = hv[j]->HfLp()->LpFc();
      // Several listed vertices can share a face, and tagged lets it report its partner's surface
      // once. The centre above is requested before this test, so faces without a surface get
      // theirs too.
      if (!f->FcSf() || !tagged.insert(f).second) continue;
      brSurface *g = hw[j]->HfLp()->LpFc()->FcSf();
      if (g) result.push_back(g);
    }
  }
  return ToArr(result);
}

void brSsOp0::ApplyToPartner(brShell *S, brShell *T, std::vector<brVertex *> const &listed,
                             std::vector<brVertex *> const &partners, Rounded &rd) {
  brEuler *eu = Eu();
  // Partner points move in a pass of their own: the curves of the second pass are built between
  // partner vertices, and an end that had not moved yet would give a wrong curve.
  for (brVertex *v : listed) {
    brVertex *w = PairedVtx(v);
    if (!w) continue;
    brPoint q = PtAt(rd.pos[v]);
    eu->ChgPtData(w, &q);
  }
  for (brVertex *v : listed) {
    brVertex *w = PairedVtx(v);
    if (!w) continue;
    std::vector<brHalf *> hv = Outgoing(v), hw = Outgoing(w);
    for (size_t j = 0; j < hv.size() && j < hw.size(); j++) {
      brEdge *pe = hv[j]->HfEd();
      auto tl = rd.tan.find(pe->LfHf()), tr = rd.tan.find(pe->RtHf());
      // This has to be read before the entries are erased below. An edge between two listed
      // vertices is met from both ends; the first visit uses and erases both tangents, and the
      // second finds none and leaves the curve alone.
      bool had = rd.tan.count(hv[j]) != 0;
      bool hasL = tl != rd.tan.end(), hasR = tr != rd.tan.end();
      brVector TL = hasL ? tl->second : brVector(), TR = hasR ? tr->second : brVector();
      if (hasL) rd.tan.erase(tl);
      if (hasR) rd.tan.erase(pe->RtHf());
      if (!had) continue;
      brEdge *E = hw[j]->HfEd();
      brVector p0 = Pos(E->LfHf()->HfVx()), p3 = Pos(E->RtHf()->HfVx());
      brVector s0, s1;
      EdgeTangents(E, &s0, &s1);
      // An end whose vertex was not rounded keeps the tangent the partner edge already has.
      // EdgeTangents gives the end tangent along the edge, so it is negated to point back from p3.
      brVector t0 = hasL ? TL : s0, t1 = hasR ? TR : -1.0 * s1;
      // When the result is straight the curve stays empty and still goes into ChgCvData, so
      // earlier curve data do not survive an edge becoming straight.
      brCurve c;
      if (!IsStraight(p0, t0, p3, t1)) c = Bezier(p0, t0, p3, t1);
      eu->ChgCvData(E, &c);
    }
  }
  ClrRndLists(S, T, listed, partners);
}

void brSsOp0::ClrRndLists(brShell *S, brShell *T, std::vector<brVertex *> const &listed,
                          std::vector<brVertex *> const &partners) {
  // The partner ids are read first and written back unchanged; only the list fields are reset. The
  // lists arrive as arguments because they can no longer be walked once the heads are gone.
  int sp = 0, sl = 0, tp = 0, tl = 0;
  ReadPair(S, "S!RndLst", &sp, &sl);
  ReadPair(T, "S!RndLst", &tp, &tl);
  WritePair(S, "S!RndLst", sp, -1);
  WritePair(T, "S!RndLst", tp, -1);
  for (brVertex *v : listed) {
    int p = 0, l = 0;
    if (ReadPair(v, "V!RndLst", &p, &l)) WritePair(v, "V!RndLst", p, 0);
  }
  for (brVertex *w : partners) {
    int p = 0, l = 0;
    if (ReadPair(w, "V!RndLst", &p, &l)) WritePair(w, "V!RndLst", p, 0);
  }
}

// ---- back to polygon sets ------------------------------------------------------------------

// The start tangent of a directed curve; a zero one is read from the third control point.
brVector brSsOp0::EdStartTangent(brCurve const &c) {
  // For control points 0, 0, 2, 3 on one axis the start derivative is zero and the end derivative
  // is 3. The third point is then 3 - 3/3 = 2 and the result 1.5 * 2 = 3, the length of the chord.
  brVector t = c.StrVec();
  if (!t.IsZero(Eps()->DistTol())) return t;
  return 1.5 * (c.EndPnt() - c.EndVec() / 3.0 - c.StrPnt());
}

namespace {

bool HasSurface(brHalf *h) { return h && h->HfLp()->LpFc()->FcSf(); }

}  // namespace

void brSsOp0::ClrCtrlFacts(brSfSet *ss) {
  if (TypeOf(ss) != 1) throw brErrInvSsType(kSrc, 140);
  brShell *s = ss->SsShl();
  for (brEdge *e = s->TopEd(); e; e = e->NextEd())
    if (e->EdCv()) ClrEdRndFact(e->EdCv(), nullptr);
  for (brVertex *v = s->TopVx(); v; v = v->NextVx())
    if (v->VxPt()) ClrVxRndFact(v->VxPt(), nullptr);
}

// Marks creases on edges first and corners on vertices second. The order matters, because the
// vertex pass reads the edge factors to find the creases that meet at a vertex.
void brSsOp0::FindCtrlCreases(brSfSet *ss, double tol) {
  if (TypeOf(ss) != 1) throw brErrInvSsType(kSrc, 150);
  brShell *s = ss->SsShl();
  double dt = Eps()->DistTol();
  auto tangent = [](brHalf *h) { return EdStartTangent(h->HfCv()); };
  std::vector<brEdge *> eds;
  for (brEdge *e = s->TopEd(); e; e = e->NextEd()) eds.push_back(e);
  for (brEdge *e : eds) {
    if (!HasSurface(e->LfHf()) || !HasSurface(e->RtHf()) || !e->EdCv()) continue;
    bool smooth = true;
    for (brHalf *L : {e->LfHf(), e->RtHf()}) {
      // t and u are the outgoing half-edges on either side of L around its start vertex. If either
      // is L itself, the edge ends freely there and that end decides nothing.
      brHalf *t = L->PrevHf()->MateHf(), *u = L->MateHf()->NextHf();
      if (L == t || L == u) continue;
      brVector A = Pos(L->HfVx());
      brVector TL = tangent(L), Tt = tangent(t), Tu = tangent(u);
      bool ok = !TL.IsZero(dt) && !Tt.IsZero(dt) && !Tu.IsZero(dt) &&
                !L->PrevHf()->IsSameCv(L, 1) && !L->MateHf()->IsSameCv(u, 1);
      // An end is smooth when the three tangents lie in one plane through the vertex. With only
      // two edges at the vertex t and u coincide, and the two tangents have to be collinear
      // instead. A zero tangent or two neighbours on the same curve count as not smooth.
      if (ok) {
        if (t == u)
          ok = A.IsDegenerate(A + TL, A + Tt, tol) != 0;
        else
          ok = A.IsPlanar(A + TL, A + Tt, A + Tu, tol) != 0;
      }
      if (!ok) smooth = false;
    }
    if (!smooth) SetEdRndFact(e->EdCv(), 0.0);
  }
  for (brVertex *V = s->TopVx(); V; V = V->NextVx()) {
    brHalf *L = V->VxHf();
    if (!L || !L->HfEd() || !V->VxPt()) continue;
    brHalf *O = L->MateHf()->NextHf();
    if (O == L) continue;
    // With exactly two edges the pair L and O is tested directly. With more, only creased edges
    // and edges with a surface on just one side count, and the vertex is left alone unless there
    // are exactly two.
    if (O->MateHf()->NextHf() != L) {
      std::vector<brHalf *> cr;
      for (brHalf *h : Outgoing(V)) {
        bool fl = HasSurface(h), fr = HasSurface(h->MateHf());
        int has = 0;
        double f = h->HfEd()->EdCv() ? GetEdRndFact(h->HfEd()->EdCv(), &has) : 1.0;
        if (f == 0.0 || fl != fr) cr.push_back(h);
      }
      if (cr.size() != 2) continue;
      L = cr[0];
      O = cr[1];
    }
    brVector P = Pos(V), TL = tangent(L), TO = tangent(O);
    // The two edges run straight through the vertex, so it needs no corner factor.
    if (!TL.IsZero(dt) && !TO.IsZero(dt) && P.IsDegenerate(P + TL, P + TO, tol)) continue;
    SetVxRndFact(V->VxPt(), 0.0);
  }
}

namespace {

constexpr char kTanKey[] = "H%RndVec";

void WriteTangent(brHalf *h, brVector const &t) {
  brPtr<brAtData> a(new brAtVector(kTanKey));
  a->SetData(&t, 1);
  h->SetAttr(a, 0);
}

// The tangent h holds, taken off it; false when it holds none.
bool TakeTangent(brHalf *h, brVector *t) {
  brPtr<brAtData> a = h->FindAttr(kTanKey);
  if (!a) return false;
  // Class and size are checked before the cast. The attribute comes off even when they do not fit,
  // and the caller then gets false.
  bool ok = a->AtClass() == 3 && a->AtSize() >= 1;
  if (ok) *t = *static_cast<brVector const *>(a->AtData());
  h->DelAttr(kTanKey, 0);
  return ok;
}

}  // namespace

void brSsOp0::StoreEdTangents(brShell *s) {
  for (brEdge *e = s->TopEd(); e; e = e->NextEd()) {
    brVector t0, t1;
    EdgeTangents(e, &t0, &t1);
    WriteTangent(e->LfHf(), t0);
    // The right half-edge starts at the edge's end, so the end tangent is negated to point away
    // from that vertex.
    WriteTangent(e->RtHf(), -1.0 * t1);
  }
}

// The coefficients with which the rounding makes V's position from the polygon positions, added
// into row i.
void brSsOp0::RndRow(brVertex *V, int k, int corner, brArray<int> const &crease,
                     brArray<double> const &weight, brSparMat &M, int i,
                     std::unordered_map<brVertex *, int> const &idx) {
  // One vertex can be reached several times, as a loop corner and as a neighbour, so coefficients
  // add up instead of overwriting. Vertices outside idx have no column and are skipped.
  auto add = [&](int i, brVertex *v, double x) {
    auto it = idx.find(v);
    if (it != idx.end()) M.Set(i, it->second, M.Get(i, it->second) + x);
  };
  std::vector<brHalf *> hs = Outgoing(V);
  int m = static_cast<int>(hs.size());
  if (crease.Size() != m || weight.Size() != m) return;
  if (k <= 1) {
    for (int j = 0; j < m; j++) {
      // L is the weight of this spoke and Mw that of the spoke before it, wrapping round. The
      // shares add up to 1: with four spokes, four-sided loops and all weights 0.5, V gets 9/16,
      // each edge neighbour 3/32 and each diagonal corner 1/64.
      double L = weight[j], Mw = weight[(j + m - 1) % m];
      brHalf *h = hs[j];
      int cnt = 0;
      brHalf *x = h;
      do {
        cnt++;
        x = x->NextHf();
      } while (x && x != h && cnt < 10000000);
      x = h;
      for (int c = 0; c < cnt; c++, x = x->NextHf()) add(i, x->HfVx(), Mw * L / cnt / m);
      add(i, V, ((1 - L / 2) * (1 - Mw) + (1 - L) * Mw / 2) / m);
      add(i, h->MateHf()->HfVx(), L * (1 - Mw) / 2 / m);
      add(i, h->PrevHf()->HfVx(), (1 - L) * Mw / 2 / m);
    }
  } else if (k == 2 && !corner) {
    for (int j = 0; j < m; j++) {
      if (!crease[j]) continue;
      // For a weight of 0.5, d is 0.25: V gets 0.375 from each of two creases, 0.75 together, and
      // each far end gets 0.125.
      double d = weight[j] / 2;
      add(i, V, (1 - d) / 2);
      add(i, hs[j]->MateHf()->HfVx(), d / 2);
    }
  } else {
    add(i, V, 1.0);
  }
}

// One sparse system per coordinate, solved before anything changes; nothing for one vertex or
// none.
void brSsOp0::InverseRound(brShell *, std::vector<brVertex *> const &vs, std::vector<double> sol[3]) {
  int n = static_cast<int>(vs.size());
  if (n <= 1) return;
  std::unordered_map<brVertex *, int> idx;
  for (int i = 0; i < n; i++) idx[vs[i]] = i;
  brSparMat M(n);
  for (int i = 0; i < n; i++) {
    brVertex *V = vs[i];
    int corner = 0;
    brArray<int> crease;
    brArray<double> weight;
    int k = VtxRndWeights(V, &corner, &crease, &weight);
    RndRow(V, k, corner, crease, weight, M, i, idx);
  }
  for (int c = 0; c < 3; c++) {
    std::vector<double> b(n);
    for (int i = 0; i < n; i++) {
      // The right-hand side is the present position, which the rounding of the unknown polygon has
      // to hit. The copy into sol also gives it its size.
      brVector p = Pos(vs[i]);
      b[i] = c == 0 ? p.X() : c == 1 ? p.Y() : p.Z();
    }
    sol[c] = b;
    M.Solve(b.data(), sol[c].data(), nullptr);
  }
}

// Half-edge factors that reproduce the stored tangents before their projection.
void brSsOp0::FitHfFacts(brShell *s, std::vector<brVertex *> const &vs) {
  Rounder r;
  brRound::RunScope run(this, r);
  double G = brRound::EdgePointDivisor(s);
  double ptol = Eps()->PrmTol(), dtol = Eps()->DistTol();
  for (brVertex *V : vs) {
    int corner = 0;
    brArray<int> crease;
    brArray<double> weight;
    int k = VtxRndWeights(V, &corner, &crease, &weight);
    brVector D;
    brArray<brVector> P, E;
    VtxRndPoints(V, k, corner, &crease, &weight, &D, &P, &E);
    brVector N, Na, Nb;
    RndNormals(V, P, &N, &Na, &Nb);
    std::vector<brHalf *> hs = Outgoing(V);
    int m = static_cast<int>(hs.size());
    for (int i = 0; i < m; i++) {
      brVector A, B, C;
      if (!HfRndFrame(D, N, Na, Nb, P, E, i, &A, &B, &C)) continue;
      brVector T;
      if (!TakeTangent(hs[i], &T)) continue;
      // The factors work on tangents without their scale, so the stored one is divided by it
      // before being split along the frame A, B, C; G then scales the three parts.
      brVector w = T / (4.0 * TangentScale(hs[i], m));
      double x = 0, y = 0, z = 0;
      if (!w.Decomp(A, B, C, x, y, z, 1e-8, ptol)) continue;
      ClrHfFact(hs[i], nullptr);
      brVector f(x * G, y * G, z * G);
      // The factor (0, 1, 0) is not stored. The old factor was cleared just before, so such a
      // half-edge ends up with none.
      if (!f.IsSame(brVector(0, 1, 0), dtol)) SetHfFact(hs[i], &f);
    }
  }
}

void brSsOp0::CtrlToPolySet(brSfSet *ss) {
  if (TypeOf(ss) != 1) throw brErrInvSsType(kSrc, 160);
  brShell *s = ss->SsShl();
  // Tangents and the solution are taken while the set still holds its control-mesh shape; after
  // the points move, neither could be read from it.
  StoreEdTangents(s);
  std::vector<brVertex *> vs = AllVertices(s);
  int n = static_cast<int>(vs.size());
  std::vector<double> sol[3];
  InverseRound(s, vs, sol);
  brEuler *eu = Eu();
  eu->ChgSetType(s, -1, 0, 0, 0);
  // InverseRound leaves sol empty for fewer than two vertices, so this return has to precede the
  // indexing below.
  if (n <= 1) return;
  for (int i = 0; i < n; i++) {
    brPoint q = PtAt(brVector(sol[0][i], sol[1][i], sol[2][i]));
    eu->ChgPtData(vs[i], &q);
  }
  int has = 0, single = 0;
  GetShlRndFact(ss, &has, &single);
  if (single) return;
  // The fitting rounds the polygon to get its frames, so the solved points must already be in
  // place.
  FitHfFacts(s, vs);
}
