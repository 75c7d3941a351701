// Separating given curves of curve sequences from the other curves at the vertices they share.
#include <algorithm>
#include <unordered_set>
#include <vector>

#include "brCsOp0.h"
#include "brEdSeq.h"
#include "brOpUtil.h"

using namespace brOpUtil;

namespace {

// Crosses to the mate, which ends at this vertex, and takes its successor, so repeated calls visit
// the half-edges leaving one vertex.
brHalf *RotNext(brHalf *h) {
  brHalf *m = h->MateHf();
  return m ? m->NextHf() : nullptr;
}

// The half-edge whose rotation successor is h.
brHalf *RotPrev(brHalf *h) {
  brHalf *p = h->PrevHf();
  return p ? p->MateHf() : nullptr;
}

// A vertex without edges gives 0; one with a single edge gives 1, as its rotation returns to the
// start at once.
int Degree(brVertex *v) {
  int n = 0;
  brHalf *h0 = v->VxHf();
  for (brHalf *h = h0; h && h->HfEd(); n++) {
    h = RotNext(h);
    if (h == h0) return n + 1;
  }
  return n;
}

brCvSeq *SeqOf(brHalf *h) { return h->HfVx()->VxShl()->ShlCs(); }

void AddOnce(std::vector<brCvSeq *> &out, brCvSeq *cs) {
  if (cs && std::find(out.begin(), out.end(), cs) == out.end()) out.push_back(cs);
}

}  // namespace

// Bridges the two vertices with a temporary edge, then collapses it so that one vertex is left.
void brCsOp0::JoinVxs(brHalf *f, brHalf *w) {
  brEuler *eu = Eu();
  if (f->HfLp() == w->HfLp()) {
    eu->MEF(f, w, nullptr);
  } else {
    // MEKR links two loops of one face, so a loop of another face first becomes a ring of f's
    // face.
    brFace *ff = f->HfLp()->LpFc();
    if (ff != w->HfLp()->LpFc()) eu->KFMRH(ff, w->HfLp());
    eu->MEKR(f, w, nullptr);
  }
  eu->JVKE(f->PrevHf(), w->PrevHf());
}

brArray<brCvSeq *> brCsOp0::SepCS(brArray<brCurve *> const &curves) {
  // Limit 2 refuses no sequence type; going through the whole list here lets an unattached curve
  // throw before any edit.
  for (int i = 0; i < curves.Size(); i++) ChkCsCurve(curves[i], 2);
  brEuler *eu = Eu();
  brEdSeq pool;
  std::unordered_set<brHalf *> marked;
  std::vector<brCvSeq *> result;
  for (int i = 0; i < curves.Size(); i++) {
    brEdge *e = curves[i]->CvEd();
    if (!marked.insert(e->LfHf()).second) continue;
    marked.insert(e->RtHf());
    pool.Insert(e->LfHf(), -1);
    pool.Insert(e->RtHf(), -1);
    AddOnce(result, e->EdShl()->ShlCs());
  }

  while (pool.Size() > 0) {
    std::vector<brHalf *> group;
    std::unordered_set<brEdge *> edges;
    auto take = [&](int at) {
      brEdSeq c = pool.Chain(at);
      for (int k = 0; k < c.Size(); k++) {
        group.push_back(c[k]);
        edges.insert(c[k]->HfEd());
      }
    };
    take(0);
    // The two halves of an edge may lie in different chains, so chains are added until the pool
    // shares no edge with the group.
    for (bool more = true; more;) {
      more = false;
      for (int i = 0; i < pool.Size(); i++)
        if (edges.count(pool[i]->HfEd())) {
          take(i);
          more = true;
          break;
        }
    }
    std::vector<brVertex *> verts;
    for (brHalf *h : group)
      if (std::find(verts.begin(), verts.end(), h->HfVx()) == verts.end()) verts.push_back(h->HfVx());

    for (brVertex *v : verts) {
      int deg = Degree(v);
      brHalf *h = v->VxHf();
      int k = 0;
      while (k < deg && !marked.count(h)) h = RotNext(h), k++;
      if (k == deg) continue;
      // Leaving a given half-edge puts h at the start of a run of others, not inside it. With
      // rotation m1, a, b, m2, c and m1, m2 given, d is a and o is m1: the first cut takes a and
      // b, the second c, and the final join reunites a, b and c.
      int j = 0;
      while (j < deg && marked.count(h)) h = RotNext(h), j++;
      if (j == deg) continue;  // every curve here was given
      brHalf *d = h, *o = RotPrev(d);
      std::vector<brHalf *> fans;
      for (int guard = 0; d && guard < deg; guard++) {
        brHalf *u = RotNext(d);
        while (u != o && !marked.count(u)) u = RotNext(u);
        eu->SVME(d, u);
        fans.push_back(d);
        // These are the two halves of the edge SVME made. If they share a loop, removing it leaves
        // a ring that needs its own face; otherwise KEF merges the two loops.
        brHalf *pd = d->PrevHf(), *pu = u->PrevHf();
        if (pd->HfLp() == pu->HfLp()) {
          eu->KEMR(pd, pu, nullptr);
          brLoop *l = d->HfLp();
          // MFKRH needs the ring, so when d lies on the outer loop the one through u is taken.
          if (l->LpFc()->OutLp() == l) l = u->HfLp();
          eu->MFKRH(l);
        } else {
          eu->KEF(pd, pu, nullptr);
        }
        if (d->HfVx()->VxShl() != u->HfVx()->VxShl()) AddOnce(result, SeqOf(d));
        // The next unmarked half-edge from u on, up to o.
        brHalf *next = nullptr;
        for (brHalf *x = u; x != o;) {
          x = RotNext(x);
          if (!marked.count(x)) {
            next = x;
            break;
          }
        }
        d = next;
      }
      // The curves that were not given stay joined to each other at one vertex.
      for (size_t i = 1; i < fans.size(); i++) {
        brHalf *f = fans[0], *w = fans[i];
        brShell *sf = f->HfVx()->VxShl(), *sw = w->HfVx()->VxShl();
        if (sf != sw) {
          // The sequence on w's side leaves the list, and the swap keeps the first entry from
          // being that one.
          if (!result.empty() && sw == result[0]->CsShl()) std::swap(f, w), std::swap(sf, sw);
          brCvSeq *gone = sw->ShlCs();
          result.erase(std::remove(result.begin(), result.end(), gone), result.end());
        }
        JoinVxs(f, w);
      }
    }
  }
  return ToArr(result);
}
