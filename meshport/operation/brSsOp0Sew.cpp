// Shell sewing: pairs of coincident boundary edges are found by a sorted sweep (a grid hands back
// the candidates of an edge in sweep order, so that edges on a plane of equal keys do not compare
// all pairs) and joined with Euler operators.
#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "brOpUtil.h"
#include "brSsOp0.h"

using namespace brOpUtil;

namespace {
brVector StartOf(brHalf const *h) { return Pos(h->HfVx()); }
brVector EndOf(brHalf const *h) { return Pos(h->NextHf()->HfVx()); }
brFace *FaceOf(brHalf const *h) { return h->HfLp()->LpFc(); }

bool Straight(brCurve const *c) {
  return !c || c->TstAuto() || !c->CvData() || c->CvType() == 1;
}

// The half-edge's curve along it, a straight line for an edge without a curve of its own.
brCurve DirectedCurve(brHalf const *h, double tol) {
  brCurve const *c = h->HfEd()->EdCv();
  if (Straight(c)) {
    brCurve l;
    l.SetLine(StartOf(h), EndOf(h), tol);
    return l;
  }
  brCurve d = h->HfCv();
  return d.CvTol() < tol ? d.WithTol(tol) : d;
}

// The half-edge's curve along it at its own tolerance (a line for a straight edge).
brCurve RawCurve(brHalf const *h) {
  brCurve const *c = h->HfEd()->EdCv();
  if (Straight(c)) {
    brCurve l;
    l.SetLine(StartOf(h), EndOf(h), c ? c->CvTol() : Cur()->MdlTol());
    return l;
  }
  return h->HfCv();
}

struct BndEdge {
  brEdge *e;
  brHalf *bnd;  // on the surfaceless side
  brHalf *fac;  // on the faced side
  double key;
  double tol;   // the curve's tolerance raised to the sewing tolerance
  brVector bs, be;  // start and end of the boundary half-edge
  bool straight;
};

bool IsBoundary(brEdge *e, brHalf **bnd, brHalf **fac) {
  brHalf *l = e->LfHf(), *r = e->RtHf();
  if (!l || !r) return false;
  bool sl = FaceOf(l)->FcSf() != nullptr, sr = FaceOf(r)->FcSf() != nullptr;
  if (sl == sr) return false;
  *bnd = sl ? r : l;
  *fac = sl ? l : r;
  return true;
}

BndEdge MakeBnd(brEdge *e, brHalf *bnd, brHalf *fac, double sewTol) {
  BndEdge b;
  b.e = e;
  b.bnd = bnd;
  b.fac = fac;
  b.bs = StartOf(bnd);
  b.be = EndOf(bnd);
  b.key = brSsOp0::EdgeSortKey(b.bs, b.be);
  brCurve const *c = e->EdCv();
  b.straight = Straight(c);
  double ct = c ? c->CvTol() : 0.0;
  b.tol = std::max(ct, sewTol);
  return b;
}

// What the sweep keeps per boundary edge; the rest is read again from the model when the edge
// is compared (BndEdge), which keeps the list small beside a model at its largest.
struct Slim {
  brHalf *bnd;
  double key;
  int id;
};

Slim ToSlim(BndEdge const &b) { return Slim{b.bnd, b.key, b.e->ElID()}; }
BndEdge View(Slim const &s, double sewTol) { return MakeBnd(s.bnd->HfEd(), s.bnd, s.bnd->MateHf(), sewTol); }

// Curve equality of E (along its boundary half-edge) and F (along its faced half-edge when
// !rev, along its boundary half-edge when rev).
bool SameCurve(BndEdge const &E, BndEdge const &F, bool rev) {
  double tol = std::max(E.tol, F.tol);
  brVector fs = rev ? F.bs : F.be, fe = rev ? F.be : F.bs;
  if (E.bs.Dist(fs) > tol || E.be.Dist(fe) > tol) return false;
  if (E.straight && F.straight) return true;
  brCurve ce = DirectedCurve(E.bnd, E.tol);
  brCurve cf = DirectedCurve(rev ? F.bnd : F.fac, F.tol);
  try {
    return ce.IsSame(cf, 0, tol) != 0;
  } catch (brError const &) {
    return false;
  }
}

brShell *ShellOf(brHalf const *h) { return h->HfVx()->VxShl(); }

}  // namespace

double brSsOp0::EdgeSortKey(brVector const &s, brVector const &e) {
  return s.X() + s.Y() + s.Z() + e.X() + e.Y() + e.Z();
}

// Keys within the tolerance taken as equal would not be transitive; the tolerance lives in
// the sweep's window instead.
bool brSsOp0::CompareEdges(double ka, int ida, double kb, int idb) { return ka != kb ? ka < kb : ida < idb; }

bool brSsOp0::LoopsCoincide(brHalf *h1, brHalf *h2, bool same) {
  if (h1->HfVx()->VxShl() == h2->HfVx()->VxShl()) return false;
  double dt = Eps()->DistTol();
  brHalf *a = h1, *b = same ? h2 : h2->NextHf();
  do {
    if (Pos(a->HfVx()).Dist(Pos(b->HfVx())) > dt) return false;
    a = a->NextHf();
    b = same ? b->NextHf() : b->PrevHf();
    if ((a == h1) != (b == (same ? h2 : h2->NextHf()))) return false;
  } while (a != h1);
  return true;
}

// ---- finding the pairs --------------------------------------------------------------------------

namespace {

// On a composite curve a foot near a knot moves onto the knot: when the parameters differ by
// next to nothing, or when the curve's point at the knot lies within the tolerance of p.
void SnapToKnot(brCurve const &c, brVector const &p, double tol, double *t, brVector *foot) {
  brArray<double> knots;
  c.KnotData(&knots, nullptr, nullptr);
  double best = 0;
  bool found = false;
  for (int i = 0; i < knots.Size(); i++) {
    double k = c.PrmFromData(knots[i]);
    if (!found || std::fabs(k - *t) < std::fabs(best - *t)) best = k;
    found = true;
  }
  if (!found || best == *t) return;
  brVector at;
  c.Eval(best, &at, nullptr, nullptr);
  if (std::fabs(best - *t) <= 100 * Eps()->PrmTol() || at.Dist(p) <= tol) {
    *t = best;
    *foot = at;
  }
}

// Whether a face around v has a surface with a side that collapses to a point.
bool NextToCollapsedSide(brVertex *v) {
  for (brHalf *h : Outgoing(v)) {
    brFace *f = h->HfLp() ? h->HfLp()->LpFc() : nullptr;
    brSurface const *sf = f ? f->FcSf() : nullptr;
    if (!sf) continue;
    // A polygon set's faces stand on planes of their own.
    brSfSet const *set = f->FcShl() ? f->FcShl()->ShlSs() : nullptr;
    if (sf->TstAuto() && set && set->SsType() == 0) continue;
    try {
      for (int side = 1; side <= 4; side++)
        if (sf->IsDegen(side) == -1) return true;
    } catch (brError const &) {
    }
  }
  return false;
}

// The T-junction pass: boundary vertices lying on other boundary edges split those edges.
// Returns whether any edge was split; edges made are appended.
bool SplitAtJunctions(std::vector<BndEdge> &list, double tol) {
  brEuler *eu = Eu();
  double dt = Eps()->DistTol();
  double mtol = Cur()->MdlTol();
  // A grid over the edges, its cells as large as a typical edge (the median length), but not so
  // small that the edges together pass through more than five cells each on average. A long
  // edge goes into every cell along it: with cells as large as the longest edge, one long edge
  // put every edge into the same few cells and every vertex was tried against all of them.
  std::vector<double> lengths;
  lengths.reserve(list.size());
  double total = 0;
  for (BndEdge const &b : list) {
    double l = b.bs.Dist(b.be);
    if (!std::isfinite(l)) continue;
    lengths.push_back(l);
    total += l;
  }
  double cell = tol * 4;
  if (!lengths.empty()) {
    auto mid = lengths.begin() + static_cast<std::ptrdiff_t>(lengths.size() / 2);
    std::nth_element(lengths.begin(), mid, lengths.end());
    cell = std::max({cell, *mid, total / static_cast<double>(lengths.size()) / 4});
  }
  std::vector<double>().swap(lengths);
  CellGrid grid(cell);
  // A curved edge goes in with its curve's box, which holds the whole curve.
  auto insert = [&](int i) {
    BndEdge const &b = list[i];
    if (b.straight) {
      grid.AddSegment(b.bs, b.be, tol, i);
      return;
    }
    brVector lo = b.bs, hi = b.bs;
    try {
      brBox box = b.e->EdCv()->BndBox(1);
      lo = box.MinPnt();
      hi = box.MaxPnt();
    } catch (brError const &) {
      // Without a box the ends alone stand for the curve.
    }
    for (brVector const &p : {b.bs, b.be}) {
      lo = brVector(std::min(lo.X(), p.X()), std::min(lo.Y(), p.Y()), std::min(lo.Z(), p.Z()));
      hi = brVector(std::max(hi.X(), p.X()), std::max(hi.Y(), p.Y()), std::max(hi.Z(), p.Z()));
    }
    grid.AddBox(lo, hi, tol, i);
  };
  for (int i = 0; i < static_cast<int>(list.size()); i++) insert(i);
  bool split = false;
  for (size_t ei = 0; ei < list.size(); ei++) {
    brVertex *S = list[ei].fac->HfVx();
    brVector sp = Pos(S);
    std::vector<int> cand;
    grid.At(sp, cand);
    for (int gi : cand) {
      if (gi == static_cast<int>(ei)) continue;
      // A copy: the list grows below and moves its entries.
      BndEdge const G = list[gi];
      brHalf *gb = G.bnd;
      if (gb->HfVx() == S || gb->NextHf()->HfVx() == S) continue;
      brVector a = Pos(gb->HfVx()), b = Pos(gb->NextHf()->HfVx());
      sp = Pos(S);
      if (sp.Dist(a) <= tol || sp.Dist(b) <= tol) continue;
      brVector foot;
      double t = 0.5;
      brCurve first, second;  // a curved edge's parts before and after the foot
      bool curved = !Straight(G.e->EdCv());
      if (!curved) {
        brVector d = b - a;
        double l2 = d.Length2();
        if (l2 <= 0) continue;
        t = ((sp - a) * d) / l2;
        t = std::min(1.0, std::max(0.0, t));
        foot = a + d * t;
      } else {
        brCurve c = gb->HfCv();
        double dist = 0;
        try {
          if (!c.Project(sp, &foot, &t, &dist, 1, -1.0, 0, 0.5) || !(foot.Dist(sp) <= tol)) continue;
          if (c.CvType() != 1 && c.CvType() != 2) SnapToKnot(c, sp, tol, &t, &foot);
          second = c.Split(t, 1.0, nullptr, &first, nullptr);
        } catch (brError const &) {
          continue;
        }
      }
      // Written so that a foot that is not a number (an edge to a point at infinity) lies on
      // nothing: otherwise every vertex would split that edge, and each piece again.
      if (!curved && !(foot.Dist(sp) <= tol)) continue;
      if (!(foot.Dist(a) > dt && foot.Dist(b) > dt)) continue;
      brPoint p;
      p.SetPnt(foot, mtol);
      // The vertex operator splits bare edges only: a curved edge gives up its curve first, and
      // its two parts go onto the two edges afterwards.
      brCurve none;
      if (curved) eu->ChgCvData(G.e, &none);
      eu->MVE(gb, &p);
      // gb now starts at the new vertex; the half-edge before it is the new edge's.
      brHalf *nh = gb->PrevHf();
      if (curved) {
        brCurve f = nh->HfEd()->LfHf() == nh ? first : first.Reversed();
        brCurve g = G.e->LfHf() == gb ? second : second.Reversed();
        eu->ChgCvData(nh->HfEd(), &f);
        eu->ChgCvData(G.e, &g);
      }
      brHalf *nb = nullptr, *nf = nullptr;
      if (IsBoundary(nh->HfEd(), &nb, &nf)) {
        list.push_back(MakeBnd(nh->HfEd(), nb, nf, G.tol));
        insert(static_cast<int>(list.size()) - 1);
      }
      list[gi] = MakeBnd(G.e, G.bnd, G.fac, G.tol);
      if (sp.Dist(foot) > dt * 0.25) {
        // A surface with a side collapsed to a point keeps S where it is: the new vertex
        // comes to S instead.
        brPoint q;
        if (NextToCollapsedSide(S)) {
          q.SetPnt(sp, mtol);
          eu->ChgPtData(gb->HfVx(), &q);
        } else {
          q.SetPnt(foot, mtol);
          eu->ChgPtData(S, &q);
        }
      }
      split = true;
      break;
    }
  }
  if (split)
    for (BndEdge &b : list) b = MakeBnd(b.e, b.bnd, b.fac, b.tol);
  return split;
}

}  // namespace

brArray<brShell *> brSsOp0::SewShells(brArray<brShell *> const &shells, double tol, int pass,
                                      int topo, int reversed, char const *attr, int *reversedOut,
                                      int *ambiguousOut) {
  if (reversedOut) *reversedOut = 0;
  if (ambiguousOut) *ambiguousOut = 0;
  brArray<brShell *> none;
  if (shells.Size() == 0) return none;
  brArray<int> ids(shells.Size());
  for (int i = 0; i < shells.Size(); i++) ids[i] = shells[i]->ElID();
  std::vector<Slim> list;
  if (pass == 1) {
    std::vector<BndEdge> full;
    for (int i = 0; i < shells.Size(); i++)
      for (brEdge *e = shells[i]->TopEd(); e; e = e->NextEd()) {
        brHalf *b, *f;
        if (IsBoundary(e, &b, &f)) full.push_back(MakeBnd(e, b, f, tol));
      }
    if (full.empty() || !SplitAtJunctions(full, tol)) return shells.Copy();
    list.reserve(full.size());
    for (BndEdge const &b : full) list.push_back(ToSlim(b));
  } else {
    // Counted first: growing the list by doubling would add up to twice its size to the peak.
    size_t count = 0;
    for (int i = 0; i < shells.Size(); i++)
      for (brEdge *e = shells[i]->TopEd(); e; e = e->NextEd()) {
        brHalf *b, *f;
        if (IsBoundary(e, &b, &f)) count++;
      }
    if (count == 0) return shells.Copy();
    list.reserve(count);
    for (int i = 0; i < shells.Size(); i++)
      for (brEdge *e = shells[i]->TopEd(); e; e = e->NextEd()) {
        brHalf *b, *f;
        if (IsBoundary(e, &b, &f)) list.push_back(ToSlim(MakeBnd(e, b, f, tol)));
      }
  }

  // By key, then by id where the keys run on, each within the distance tolerance of the one
  // before: such a run is taken by id, its first key standing for it in the sweep's window.
  SortKeyRuns(list, Eps()->DistTol(),
              [](Slim const &x, Slim const &y) { return CompareEdges(x.key, x.id, y.key, y.id); });
  int n = static_cast<int>(list.size());
  double cell = tol;
  for (Slim const &b : list) cell = std::max(cell, View(b, tol).tol);
  CellGrid grid(cell * 1.0001);
  // Each edge is found near either end, so both its boundary half-edge's ends go in.
  for (int i = 0; i < n; i++) {
    BndEdge const b = View(list[i], tol);
    grid.Add(b.bs, i);
    if (b.be.Dist(b.bs) > cell) grid.Add(b.be, i);
  }
  auto attrVal = [attr](brHalf *h, int *v) {
    brPtr<brAtData> a = h->FindAttr(attr);
    if (!a || a->AtSize() < 1) return false;
    *v = *static_cast<int const *>(a->AtData());
    return true;
  };
  std::vector<char> used(static_cast<size_t>(n), 0);
  std::vector<brHalf *> A, B;
  std::vector<int> W;
  std::vector<int> cand;
  bool geometric = !topo && !attr;
  for (int i = 0; i < n; i++) {
    if (used[i]) continue;
    BndEdge const E = View(list[i], tol);
    grid.Near(E.bs, cand);
    std::vector<int> hits, words;
    for (int j : cand) {
      if (j <= i || used[j]) continue;
      if (list[j].key - E.key > 6 * tol) break;  // the first key of j's run
      BndEdge const F = View(list[j], tol);
      if (topo) {
        brPtData *es = E.bnd->HfVx()->VxPt() ? E.bnd->HfVx()->VxPt()->PtData() : nullptr;
        brPtData *ee = E.bnd->NextHf()->HfVx()->VxPt() ? E.bnd->NextHf()->HfVx()->VxPt()->PtData() : nullptr;
        brPtData *fs = F.bnd->HfVx()->VxPt() ? F.bnd->HfVx()->VxPt()->PtData() : nullptr;
        brPtData *fe = F.bnd->NextHf()->HfVx()->VxPt() ? F.bnd->NextHf()->HfVx()->VxPt()->PtData() : nullptr;
        if (es && es == fe && fs == ee) {
          hits.push_back(j);
          words.push_back(0);
        }
      } else if (attr) {
        int ve = 0, vf = 0;
        if (attrVal(E.bnd, &ve) && attrVal(F.bnd, &vf) && std::abs(ve) == F.bnd->ElID() &&
            std::abs(vf) == E.bnd->ElID()) {
          hits.push_back(j);
          words.push_back(0);
        }
      } else if (SameCurve(E, F, false)) {
        hits.push_back(j);
        words.push_back(0);
      } else if (pass == 0 && reversed && SameCurve(E, F, true)) {
        hits.push_back(j);
        words.push_back(1);
      }
    }
    if (hits.empty()) continue;
    if (geometric && hits.size() > 1) {
      std::vector<int> keep, keepW;
      for (size_t k = 0; k < hits.size(); k++) {
        brHalf *fb = list[hits[k]].bnd;
        bool drop = LoopsCoincide(fb, E.bnd, words[k] == 1);
        for (size_t q = 0; !drop && q < keep.size(); q++)
          drop = LoopsCoincide(fb, list[keep[q]].bnd, words[k] == keepW[q]);
        if (!drop) {
          keep.push_back(hits[k]);
          keepW.push_back(words[k]);
        }
      }
      hits.swap(keep);
      words.swap(keepW);
    }
    if (hits.empty()) continue;  // every candidate followed E's own loop: nothing to pair
    if (hits.size() == 1 || !geometric) {
      int j = hits[0];
      used[i] = used[j] = 1;
      brHalf *a = E.bnd, *b = list[j].bnd;
      if (attr) {
        int va = 0;
        if (attrVal(a, &va) && va < 0) std::swap(a, b);
      } else if (ShellOf(b)->ElID() == ids[0] && ShellOf(a)->ElID() != ids[0]) {
        std::swap(a, b);
      }
      A.push_back(a);
      B.push_back(b);
      W.push_back(words[0]);
      if (words[0] && reversedOut) *reversedOut = 1;
    } else {
      used[i] = 1;
      for (int j : hits) used[j] = 1;
      if (ambiguousOut) *ambiguousOut = 1;
    }
  }
  int rev = 0;
  for (int w : W) rev |= w;
  brArray<int> wa = ToArr(W);
  return JoinPairs(ToArr(A), ToArr(B), geometric ? &wa : nullptr, tol, attr, rev, &ids);
}

brArray<brShell *> brSsOp0::SewHalfPairs(brArray<brHalf *> const &a, brArray<brHalf *> const &b) {
  // Everything is checked before the first join: a refusal leaves the model as it was.
  static constexpr char kSrc[] = "brSsOp0Base";
  if (a.Size() != b.Size()) throw brErrInvLength(kSrc, 10);
  brBasic *bas = brCurWorld->BasicCell.InUse;
  std::unordered_set<brHalf const *> seen;
  for (int i = 0; i < a.Size(); i++)
    for (brHalf *h : {a[i], b[i]}) {
      brHalf *bnd = nullptr, *fac = nullptr;
      if (!h || !bas->ChkElem(h)) throw brErrInvHalf(kSrc, 11);
      if (!IsBoundary(h->HfEd(), &bnd, &fac) || bnd != h) throw brErrInvHalf(kSrc, 12);
      if (!seen.insert(h).second) throw brErrInvHalf(kSrc, 13);
    }
  return JoinPairs(a, b, nullptr, Eps()->DistTol(), nullptr, 0, nullptr);
}

// ---- joining the pairs ------------------------------------------------------------------------

namespace {

// Whether the vertex sits where a side of the surface of the face collapses to a point.
bool AtDegenCorner(brVertex *v, brFace *f) {
  brSurface *s = f ? f->FcSf() : nullptr;
  if (!s || s->TstAuto() || !s->SfData()) return false;
  try {
    if (s->IsDegen(3) > 0 || s->IsDegen(2) > 0) return true;
    static const int order[4] = {3, 2, 4, 1};
    static const double uv[5][2] = {{0, 0}, {0, 0.5}, {1, 0.5}, {0.5, 0}, {0.5, 1}};
    for (int side : order) {
      brVector pt;
      if (s->IsDegenPnt(side, &pt, Eps()->DistTol())) {
        brVector p;
        s->Eval(uv[side][0], uv[side][1], &p, nullptr, nullptr, nullptr);
        return p.Dist(Pos(v)) <= Eps()->DistTol();
      }
    }
  } catch (brError const &) {
  }
  return false;
}

void MovePt(brVertex *v, brVector const &p) {
  if (Pos(v).Dist(p) <= Eps()->DistTol() * 0.25) return;
  brPoint q;
  q.SetPnt(p, Cur()->MdlTol());
  Eu()->ChgPtData(v, &q);
}

// Removes the zero-length edge that ends at h's start vertex (the half-edge before h).
void KillZeroEdgeBefore(brHalf *h) {
  brHalf *z = h->PrevHf();
  Eu()->JVKE(z, z->MateHf());
}

// Removes the edges of n half-edges from t on, after making their curves automatic.
void KillUnpaired(brHalf *t, int n) {
  for (int k = 0; k < n; k++) {
    brHalf *next = t->NextHf();
    brCurve none;
    if (t->HfEd()->EdCv() && !Straight(t->HfEd()->EdCv())) Eu()->ChgCvData(t->HfEd(), &none);
    Eu()->JVKE(t, t->MateHf());
    t = next;
  }
}

// Joins the start of a with the end of b (the vertex before a, t being b's next half-edge).
// The face counts of the shells a join merges, so that the smaller shell moves into the larger
// one (moving a shell touches every element of it) while the base shell is never moved.
class ShellSizes {
public:
  explicit ShellSizes(int baseId) : m_base(baseId) {}
  long Of(brShell *s) {
    auto it = m_n.find(s);
    if (it != m_n.end()) return it->second;
    long c = 0;
    for (brFace *f = s->TopFc(); f; f = f->NextFc()) c++;
    m_n[s] = c;
    return c;
  }
  // Whether b's shell should take in a's rather than the other way round.
  bool IntoB(brShell *sa, brShell *sb) {
    if (sa == sb || sa->ElID() == m_base) return false;
    return sb->ElID() == m_base || Of(sb) > Of(sa);
  }
  // Called before the merge: gone is destroyed by it.
  void Merge(brShell *into, brShell *gone) {
    long total = Of(into) + Of(gone);
    m_n.erase(gone);
    m_n[into] = total;
  }

private:
  int m_base;
  std::unordered_map<brShell *, long> m_n;
};

void JoinVertex(brHalf *a, brHalf *b, int kase, ShellSizes &sizes) {
  brEuler *eu = Eu();
  brHalf *t = b->NextHf();
  switch (kase) {
    case 1:
      if (a->HfLp() == b->HfLp()) {
        eu->MEF(a, t, nullptr);
      } else {
        brFace *fa = FaceOf(a), *fb = FaceOf(b);
        if (fa != fb) {
          brShell *sa = fa->FcShl(), *sb = fb->FcShl();
          bool aAlone = fa->TopLp() == a->HfLp() && !a->HfLp()->NextLp();
          if (aAlone && sizes.IntoB(sa, sb)) {
            if (sa != sb) sizes.Merge(sb, sa);
            eu->KFMRH(fb, a->HfLp());
          } else {
            if (sa != sb) sizes.Merge(sa, sb);
            eu->KFMRH(fa, b->HfLp());
          }
        }
        eu->MEKR(a, t, nullptr);
      }
      KillZeroEdgeBefore(a);
      break;
    case 2:
      KillUnpaired(t, 1);
      break;
    case 3:
      KillUnpaired(t, 2);
      break;
    default:
      break;
  }
}

// Gives h's edge the curve c, which runs along h; a straight curve goes on as automatic.
void SetEdgeCurve(brHalf *h, brCurve const &c) {
  brEdge *e = h->HfEd();
  if (Straight(&c)) {
    if (!Straight(e->EdCv())) {
      brCurve none;
      Eu()->ChgCvData(e, &none);
    }
    return;
  }
  brCurve const *old = e->EdCv();
  brCurve want = e->LfHf() == h ? c : c.Reversed();
  if (old && !Straight(old) && old->IsSame(want, 0, 0.0)) return;
  Eu()->ChgCvData(e, &want);
}

// Attribute mode: the joined edge leaves each merged vertex along the crease of the two faces
// meeting there.
void CreaseCurve(brHalf *A, brSsOp0::MergedPos const &m1, brSsOp0::MergedPos const &m2, double tol) {
  brCurve c = RawCurve(A);
  (void)tol;
  brVector p[4];
  p[0] = c.StrPnt();
  p[3] = c.EndPnt();
  p[1] = p[0] + c.StrVec() / 3.0;
  p[2] = p[3] - c.EndVec() / 3.0;
  double dt = Eps()->DistTol();
  bool changed = false;
  auto onto = [&](brVector &q, brSsOp0::MergedPos const &mv) {
    if (mv.crease.IsZero(dt) || q.IsOnLine(mv.pos, mv.pos + mv.crease, dt)) return;
    q = mv.pos + mv.crease * ((q - mv.pos) * mv.crease);
    changed = true;
  };
  onto(p[1], m1);
  onto(p[2], m2);
  if (!changed) return;
  brCurve b;
  b.SetBez3(p, c.CvTol());
  SetEdgeCurve(A, b);
}

int Segments(brCurve const *c) {
  if (Straight(c) || c->CvType() == 2) return 1;
  brArray<double> prm;
  c->KnotData(&prm, nullptr, nullptr);
  return std::max(1, prm.Size() - 1);
}

// Whether the joint from h's curve into the next half-edge's is tangent continuous.
bool Smooth(brHalf *h, brHalf *next, double tol) {
  if (!h || !next || !h->HfEd() || !next->HfEd() || h == next) return false;
  try {
    (void)tol;
    return RawCurve(h).Continuity(RawCurve(next), 1) != 0;
  } catch (brError const &) {
    return false;
  }
}

// Geometric mode: the joined edge takes the simpler of the two curves, its end tangents bent
// to those of the other shell's face where that face runs on smoothly across the joined vertex.
void SmoothCurve(brHalf *A, brHalf *B, double tol) {
  brCurve const *ca = A->HfEd()->EdCv(), *cb = B->HfEd()->EdCv();
  if (Straight(ca) && Straight(cb)) return;
  brHalf *X = Segments(cb) < Segments(ca) ? B : A;
  brHalf *Y = X == A ? B : A;
  brHalf *O = Y->MateHf();
  brCurve c = RawCurve(X);
  if (c.TstDir()) {
    c = c.Reversed();
    c.Reverse();
  }
  bool st = O && Smooth(O->PrevHf(), O, tol), en = O && Smooth(O, O->NextHf(), tol);
  if (st || en) {
    try {
      brCurve oc = RawCurve(O);
      if (Straight(&c)) {
        brVector p0 = c.StrPnt(), p3 = c.EndPnt();
        brVector p[4] = {p0, (p0 * 2.0 + p3) / 3.0, (p0 + p3 * 2.0) / 3.0, p3};
        c.SetBez3(p, c.CvTol());
      }
      if (st) c = c.ChgVec(1, oc.StrVec());
      if (en) c = c.ChgVec(2, oc.EndVec());
      if (c.IsLine(nullptr, nullptr, tol)) {
        brVector s0 = c.StrPnt(), s1 = c.EndPnt();
        c.SetLine(s0, s1, c.CvTol());
      }
      SetEdgeCurve(X, c);
    } catch (brError const &) {
      c = RawCurve(X);
    }
  }
  SetEdgeCurve(Y, c.Reversed());
}

void OrientShell(brShell *s) {
  int votes = 0;
  for (int axis = 0; axis < 3; axis++) {
    brVertex *best = nullptr;
    double bv = 0;
    for (brVertex *v = s->TopVx(); v; v = v->NextVx()) {
      brVector p = Pos(v);
      double c = axis == 0 ? p.X() : axis == 1 ? p.Y() : p.Z();
      if (!best || c > bv) {
        best = v;
        bv = c;
      }
    }
    if (!best || !best->VxHf() || !best->VxHf()->HfEd()) continue;
    std::vector<brVector> tans;
    brHalf *h0 = best->VxHf(), *h = h0;
    int guard = 0;
    do {
      brVector d = EndOf(h) - StartOf(h);
      if (!h->HfEd()->EdCv() || Straight(h->HfEd()->EdCv())) {
      } else {
        d = h->HfCv().StrVec();
      }
      double l = d.Length();
      if (l > 0) tans.push_back(d / l);
      brHalf *m = h->MateHf();
      if (!m) break;
      h = m->NextHf();
    } while (h != h0 && ++guard < 100000);
    if (tans.size() < 3) continue;
    brVector nrm;
    nrm.PlgnNorm(tans.data(), static_cast<int>(tans.size()), nullptr, Eps()->DistTol());
    double d = axis == 0 ? nrm.X() : axis == 1 ? nrm.Y() : nrm.Z();
    if (d > 0.01) votes++;
    else if (d < -0.01) votes--;
  }
  if (votes > 0) Eu()->NEGSHL(s);
}

}  // namespace

brSsOp0::MergedPos brSsOp0::MergedVertexPos(brHalf *a, brHalf *b, char const *attr, double tol) {
  MergedPos m;
  brVertex *U = a->HfVx();
  brVertex *Z = b->NextHf()->HfVx();
  if (attr && a->MateHf() && b->MateHf()) {
    brVector na = VertexNormal(a->MateHf()->NextHf(), nullptr);
    brVector nb = VertexNormal(b->MateHf(), nullptr);
    brVector c = na % nb;
    if (!Eps()->IsZero2(c.Length2(), Eps()->PrmTol())) m.crease = c / c.Length();
  }
  if (b->NextHf() == a) {
    m.kase = 0;
    m.pos = Pos(U);
    return m;
  }
  m.kase = 1;
  brHalf *t = b->NextHf();
  if (attr) {
    if (t->NextHf() == a && !t->FindAttr(attr)) m.kase = 2;
    else if (t->NextHf()->NextHf() == a && !t->FindAttr(attr) && !t->NextHf()->FindAttr(attr))
      m.kase = 3;
  }
  brVector u = Pos(U), z = Pos(Z);
  double dt = Eps()->DistTol();
  if (u.Dist(z) <= dt) {
    m.pos = (u + z) * 0.5;
  } else if (m.kase == 3) {
    m.pos = Pos(t->NextHf()->HfVx());
  } else if (attr) {
    if (!TangentPlanePos(U, Z, tol, nullptr, &m.pos)) m.pos = (u + z) * 0.5;
  } else {
    bool mu = AtDegenCorner(U, FaceOf(a->MateHf()));
    bool mz = AtDegenCorner(Z, FaceOf(b->MateHf()));
    if (mu != mz)
      m.pos = mu ? u : z;
    else
      m.pos = U->ElID() > Z->ElID() ? u : z;
  }
  return m;
}

brArray<brShell *> brSsOp0::JoinPairs(brArray<brHalf *> const &a, brArray<brHalf *> const &b,
                                      brArray<int> const *words, double tol, char const *attr,
                                      int reversedJoined, brArray<int> const *shellIds) {
  brEuler *eu = Eu();
  brModel *m = Cur();
  int n = std::min(a.Size(), b.Size());
  std::vector<int> ids;
  if (shellIds) {
    ids.assign(shellIds->Data(), shellIds->Data() + shellIds->Size());
  } else {
    std::unordered_set<brShell *> seen;
    for (int i = 0; i < n; i++)
      for (brHalf *h : {a[i], b[i]}) {
        brShell *s = ShellOf(h);
        if (seen.insert(s).second) ids.push_back(s->ElID());
      }
  }
  std::vector<int> w(static_cast<size_t>(n), 0);
  if (words)
    for (int i = 0; i < n && i < words->Size(); i++) w[i] = (*words)[i];
  std::vector<char> dropped(static_cast<size_t>(n), 0);
  double dt = Eps()->DistTol();
  ShellSizes sizes(ids.empty() ? 0 : ids[0]);
  for (int i = 0; i < n; i++) {
    if (dropped[i]) continue;
    brHalf *A = a[i], *Bh = b[i];
    if (w[i]) {
      brShell *sb = ShellOf(Bh);
      if (ShellOf(A) == sb) {
        dropped[i] = 1;
        continue;
      }
      eu->NEGSHL(sb);
      for (int k = i + 1; k < n; k++)
        if ((ShellOf(a[k]) == sb) != (ShellOf(b[k]) == sb)) w[k] ^= 1;
    }
    MergedPos m1 = MergedVertexPos(A, Bh, attr, tol);
    MergedPos m2 = MergedVertexPos(Bh, A, attr, tol);
    brVertex *U = A->HfVx(), *A2 = A->NextHf()->HfVx();
    brVertex *Y = Bh->HfVx(), *Z = Bh->NextHf()->HfVx();
    if (U == A2 || Y == Z) m1.pos = m2.pos = (m1.pos + m2.pos) * 0.5;
    MovePt(U, m1.pos);
    MovePt(Z, m1.pos);
    MovePt(Y, m2.pos);
    MovePt(A2, m2.pos);
    JoinVertex(A, Bh, m1.kase, sizes);
    if (A->NextHf() != Bh) JoinVertex(Bh, A, m2.kase == 0 ? 1 : m2.kase, sizes);

    // The edge that stays carries the curve of both.
    if (attr)
      CreaseCurve(A, m1, m2, tol);
    else
      SmoothCurve(A, Bh, tol);
    brCurve const *ca = A->HfEd()->EdCv(), *cb = Bh->HfEd()->EdCv();
    if (attr && !(Straight(ca) && Straight(cb))) {
      brCurve along = A->HfCv();
      brEdge *eb = Bh->HfEd();
      brCurve want = eb->LfHf() == Bh ? along.Reversed() : along;
      if (Straight(ca)) {
        brCurve empty;
        eu->ChgCvData(eb, &empty);
      } else if (!cb || !cb->IsSame(want, 0, 0.0)) {
        eu->ChgCvData(eb, &want);
      }
    }
    // Rings of B's face become faces of their own.
    brFace *fb = FaceOf(Bh);
    brShell *sb = fb->FcShl();
    for (brLoop *l = fb->TopLp(); l;) {
      brLoop *next = l->NextLp();
      if (l != fb->OutLp()) {
        brFace *nf = eu->MFKRH(l) ? l->LpFc() : nullptr;
        if (nf && nf->FcShl() != sb) {
          brFace *bare = nullptr;
          if (!nf->FcSf())
            for (brFace *f = sb->TopFc(); f && !bare; f = f->NextFc())
              if (f != fb && !f->FcSf()) bare = f;
          if (bare && nf->TopLp() == nf->OutLp() && !nf->OutLp()->NextLp() && nf->TopLp())
            eu->KFMRH(bare, nf->OutLp());
          else
            ids.push_back(nf->FcShl()->ElID());
        }
      }
      l = next;
    }
    eu->KEF(Bh->MateHf(), Bh, nullptr);
  }
  (void)dt;
  std::vector<brShell *> out;
  std::unordered_set<brShell *> seen;
  for (int id : ids) {
    brShell *s = m->FindShl(id);
    if (s && seen.insert(s).second) out.push_back(s);
  }
  if (reversedJoined)
    for (brShell *s : out) OrientShell(s);
  return ToArr(out);
}

// ---- tangent planes ---------------------------------------------------------------------------

brVector brSsOp0::VertexNormal(brHalf *h, int *plane) {
  if (plane) *plane = 0;
  brFace *f = FaceOf(h);
  brLoop *lp = h->HfLp();
  brVector p = StartOf(h);
  if (brSurface *sf = f->FcSf()) {
    try {
      if (plane) *plane = sf->SfType() == 1 ? 1 : 0;
      brVector foot, n;
      double u = 0.5, v = 0.5, dist = 0;
      if (sf->Project(p, &foot, &u, &v, &dist, 0, -1.0, 1, 0.5, 0.5)) {
        sf->Eval(u, v, nullptr, nullptr, nullptr, &n);
        if (n.Length() > 0) return n / n.Length();
      }
    } catch (brError const &) {
    }
  }
  brVector ln;
  lp->LpNrm(ln, nullptr, nullptr);
  double ll = ln.Length();
  if (ll > 0) ln = ln / ll;
  brVector n;
  try {
    if (h->HfEd() && h->PrevHf()->HfEd()) n = RawCurve(h->PrevHf()).EndVec() % RawCurve(h).StrVec();
  } catch (brError const &) {
    n = brVector();
  }
  double l = n.Length();
  if (l <= Eps()->DistTol()) return ln;
  n = n / l;
  return n * ln < 0 ? -n : n;
}

namespace {

struct PlaneEntry {
  brVector n, pos;
  brFace *face;
  bool plane;
  int at;  // 0 the first vertex, 1 the second
};

// The line where two planes (through p with normal n) cross: a point and the direction.
bool PlaneLine(PlaneEntry const &a, PlaneEntry const &b, brVector *pt, brVector *dir) {
  brVector u = a.n % b.n;
  double u2 = u.Length2();
  if (u2 <= 0) return false;
  double d1 = a.n * a.pos, d2 = b.n * b.pos;
  double n11 = a.n * a.n, n22 = b.n * b.n, n12 = a.n * b.n;
  *pt = (a.n * (d1 * n22 - d2 * n12) + b.n * (d2 * n11 - d1 * n12)) / u2;
  *dir = u / std::sqrt(u2);
  return true;
}

}  // namespace

int brSsOp0::TangentPlanePos(brVertex *a, brVertex *b, double tol, char const *attr, brVector *out) {
  double dt = Eps()->DistTol(), pt = Eps()->PrmTol();
  std::vector<PlaneEntry> list;
  brVertex *vs[2] = {a, b};
  for (int at = 0; at < 2; at++) {
    brVertex *v = vs[at];
    size_t first = list.size();
    brHalf *h0 = v->VxHf(), *h = h0;
    if (!h || !h->HfEd()) continue;
    int guard = 0;
    do {
      brFace *f = FaceOf(h);
      if (f->FcSf() && (!attr || !f->FindAttr(attr))) {
        int pl = 0;
        brVector n = VertexNormal(h, &pl);
        if (!n.IsZero(dt)) {
          bool merged = false;
          for (size_t k = first; k < list.size() && !merged; k++) {
            double t = pl && list[k].plane ? pt : 0.01;
            if (n.IsSame(list[k].n, t) || n.IsSame(-list[k].n, t)) {
              merged = true;
              if (pl && !list[k].plane) {
                list[k].n = n;
                list[k].face = f;
                list[k].plane = true;
              }
            }
          }
          if (!merged) list.push_back(PlaneEntry{n, Pos(v), f, pl != 0, at});
        }
      }
      brHalf *m = h->MateHf();
      if (!m) break;
      h = m->NextHf();
    } while (h && h != h0 && ++guard < 1000000);
  }
  brVector pa = Pos(a), pb = Pos(b);
  for (size_t i = 0; i < list.size(); i++) {
    PlaneEntry const base = list[i];  // entry i's plane, formed once
    for (size_t j = i + 1; j < list.size();) {
      PlaneEntry &e = list[i];
      PlaneEntry const &f = list[j];
      if (e.face == f.face && e.at == 0 && f.at == 1) {
        brVector s = (e.n + f.n) * 0.5, d = (e.n - f.n) * 0.5;
        brVector n = d.Length2() > s.Length2() ? d : s;
        double l2 = n.Length2();
        n = Eps()->IsZero2(l2, pt) ? brVector() : n / std::sqrt(l2);
        if (n.IsZero(dt)) return 0;
        e.n = n;
        list.erase(list.begin() + static_cast<long>(j));
        continue;
      }
      brVector c = base.n % f.n;
      if (c.Length() <= pt) {
        if (std::fabs((f.pos - base.pos) * base.n) > dt) return 0;
        e.pos = (pa + pb) * 0.5;
        list.erase(list.begin() + static_cast<long>(j));
        continue;
      }
      j++;
    }
  }
  brVector res;
  size_t n = list.size();
  if (n <= 1) {
    res = (pa + pb) * 0.5;
    if (out) *out = res;
    return 1;
  }
  if (n == 2) {
    brVector lp, ld;
    if (!PlaneLine(list[0], list[1], &lp, &ld)) return 0;
    brVector fa = lp + ld * ((pa - lp) * ld), fb = lp + ld * ((pb - lp) * ld);
    res = (fa + fb) * 0.5;
  } else {
    int planes = 0;
    for (PlaneEntry const &e : list) planes += e.plane ? 1 : 0;
    if (planes > 3) return 0;
    brVector sum;
    int count = 0;
    for (size_t i = 0; i < n; i++)
      for (size_t j = i + 1; j < n; j++)
        for (size_t k = j + 1; k < n; k++) {
          int inside = (list[i].plane ? 1 : 0) + (list[j].plane ? 1 : 0) + (list[k].plane ? 1 : 0);
          if (inside != planes) continue;
          brVector lp, ld;
          if (!PlaneLine(list[i], list[j], &lp, &ld)) return 0;
          double den = ld * list[k].n;
          if (std::fabs(den) <= pt) return 0;
          double t = ((list[k].pos - lp) * list[k].n) / den;
          sum = sum + lp + ld * t;
          count++;
        }
    if (count == 0) return 0;
    res = sum / count;
  }
  if (res.Dist2(pa) > tol * tol || res.Dist2(pb) > tol * tol) return 0;
  if (out) *out = res;
  return 1;
}
