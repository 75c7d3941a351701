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
  b.key = b.bs.X() + b.bs.Y() + b.bs.Z() + b.be.X() + b.be.Y() + b.be.Z();
  brCurve const *c = e->EdCv();
  b.straight = Straight(c);
  double ct = c ? c->CvTol() : 0.0;
  b.tol = std::max(ct, sewTol);
  return b;
}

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

// Whether the boundary loops of h1 and h2 coincide vertex by vertex (same: the two run the same
// way).
bool LoopsCoincide(brHalf *h1, brHalf *h2, bool same) {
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

brShell *ShellOf(brHalf const *h) { return h->HfVx()->VxShl(); }

}  // namespace

// ---- finding the pairs --------------------------------------------------------------------------

namespace {

// The T-junction pass: boundary vertices lying on other boundary edges split those edges.
// Returns whether any edge was split; edges made are appended.
bool SplitAtJunctions(std::vector<BndEdge> &list, double tol) {
  brEuler *eu = Eu();
  double dt = Eps()->DistTol();
  double mtol = Cur()->MdlTol();
  // Grid over the edges' boxes; cells as large as the longest edge keep the entries few.
  double cell = tol * 4;
  for (BndEdge const &b : list) cell = std::max(cell, b.bs.Dist(b.be));
  CellGrid grid(cell);
  auto insert = [&](int i) { grid.AddBox(list[i].bs, list[i].be, tol, i); };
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
      if (Straight(G.e->EdCv())) {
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
          if (!c.Project(sp, &foot, &t, &dist, 1, -1.0, 0, 0.5)) continue;
        } catch (brError const &) {
          continue;
        }
      }
      if (foot.Dist(sp) > tol) continue;
      if (foot.Dist(a) <= dt || foot.Dist(b) <= dt) continue;
      brPoint p;
      p.SetPnt(foot, mtol);
      eu->MVE(gb, &p);
      // gb now starts at the new vertex; the half-edge before it is the new edge's.
      brHalf *nh = gb->PrevHf();
      brHalf *nb = nullptr, *nf = nullptr;
      if (IsBoundary(nh->HfEd(), &nb, &nf)) {
        list.push_back(MakeBnd(nh->HfEd(), nb, nf, G.tol));
        insert(static_cast<int>(list.size()) - 1);
      }
      list[gi] = MakeBnd(G.e, G.bnd, G.fac, G.tol);
      brVertex *nv = gb->HfVx();
      if (sp.Dist(foot) > dt * 0.25) {
        brPoint q;
        q.SetPnt(foot, mtol);
        eu->ChgPtData(S, &q);
      }
      (void)nv;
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
  double dt = Eps()->DistTol();
  std::vector<BndEdge> list;
  for (int i = 0; i < shells.Size(); i++)
    for (brEdge *e = shells[i]->TopEd(); e; e = e->NextEd()) {
      brHalf *b, *f;
      if (IsBoundary(e, &b, &f)) list.push_back(MakeBnd(e, b, f, tol));
    }
  if (list.empty()) return shells.Copy();
  if (pass == 1 && !SplitAtJunctions(list, tol)) return shells.Copy();

  std::sort(list.begin(), list.end(), [dt](BndEdge const &x, BndEdge const &y) {
    if (std::fabs(x.key - y.key) > dt) return x.key < y.key;
    return x.e->ElID() < y.e->ElID();
  });
  int n = static_cast<int>(list.size());
  double cell = tol;
  for (BndEdge const &b : list) cell = std::max(cell, b.tol);
  CellGrid grid(cell * 1.0001);
  // Each edge is found near either end, so both its boundary half-edge's ends go in.
  for (int i = 0; i < n; i++) {
    grid.Add(list[i].bs, i);
    if (list[i].be.Dist(list[i].bs) > cell) grid.Add(list[i].be, i);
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
    BndEdge const &E = list[i];
    grid.Near(E.bs, cand);
    std::vector<int> hits, words;
    for (int j : cand) {
      if (j <= i || used[j]) continue;
      BndEdge const &F = list[j];
      if (F.key - E.key > 6 * tol) break;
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

struct Merged {
  brVector pos;
  int kase;
};

// The common position of A's start vertex and the vertex where B ends.
Merged MergedVertexPos(brHalf *a, brHalf *b, char const *attr) {
  Merged m;
  brVertex *U = a->HfVx();
  brVertex *Z = b->NextHf()->HfVx();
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
    m.pos = (u + z) * 0.5;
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
void JoinVertex(brHalf *a, brHalf *b, int kase) {
  brEuler *eu = Eu();
  brHalf *t = b->NextHf();
  switch (kase) {
    case 1:
      if (a->HfLp() == b->HfLp()) {
        eu->MEF(a, t, nullptr);
      } else {
        brFace *fa = FaceOf(a), *fb = FaceOf(b);
        if (fa != fb) eu->KFMRH(fa, b->HfLp());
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

brArray<brShell *> brSsOp0::JoinPairs(brArray<brHalf *> const &a, brArray<brHalf *> const &b,
                                      brArray<int> const *words, double tol, char const *attr,
                                      int reversedJoined, brArray<int> const *shellIds) {
  (void)tol;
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
    Merged m1 = MergedVertexPos(A, Bh, attr);
    Merged m2 = MergedVertexPos(Bh, A, attr);
    brVertex *U = A->HfVx(), *A2 = A->NextHf()->HfVx();
    brVertex *Y = Bh->HfVx(), *Z = Bh->NextHf()->HfVx();
    if (U == A2 || Y == Z) m1.pos = m2.pos = (m1.pos + m2.pos) * 0.5;
    MovePt(U, m1.pos);
    MovePt(Z, m1.pos);
    MovePt(Y, m2.pos);
    MovePt(A2, m2.pos);
    JoinVertex(A, Bh, m1.kase);
    if (A->NextHf() != Bh) JoinVertex(Bh, A, m2.kase == 0 ? 1 : m2.kase);

    // The edge that stays carries the curve of both.
    brCurve const *ca = A->HfEd()->EdCv(), *cb = Bh->HfEd()->EdCv();
    if (!(Straight(ca) && Straight(cb))) {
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
