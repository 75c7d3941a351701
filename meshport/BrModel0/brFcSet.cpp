// The face-set walks over the half-edge model, with transient marks as temporary attributes.
#include "brFcSet.h"

#include "brEdSeq.h"
#include "brFcSetWalk.h"
#include "brGeomElem.h"
#include "brTmpMark.h"
#include "brTopo.h"

namespace {

// Lets the face-set algorithms of the brFcSetWalk template run on the half-edge model, which they
// reach through the types and calls supplied here. EdSeqs, Split and Classify each create their
// own adapter and walker, run one walk and hand back its result, so neither object outlives the
// call. Marks are told apart by a tag from NewTag, which Find, Set and Del must then be given.
struct ModelTopo {
  typedef brFace Face;
  typedef brLoop Loop;
  typedef brHalf Half;
  typedef brEdge Edge;
  typedef brVertex Vertex;
  typedef brTmpTag Tag;
  typedef brEdSeq Seq;

  Loop *TopLp(Face *f) { return f->TopLp(); }
  Loop *NextLp(Loop *l) { return l->NextLp(); }
  Half *LpHf(Loop *l) { return l->LpHf(); }
  Face *LpFc(Loop *l) { return l->LpFc(); }
  Half *NextHf(Half *h) { return h->NextHf(); }
  Half *PrevHf(Half *h) { return h->PrevHf(); }
  Half *MateHf(Half *h) { return h->MateHf(); }
  Loop *HfLp(Half *h) { return h->HfLp(); }
  Edge *HfEd(Half *h) { return h->HfEd(); }
  Vertex *HfVx(Half *h) { return h->HfVx(); }
  Half *LfHf(Edge *e) { return e->LfHf(); }
  Half *RtHf(Edge *e) { return e->RtHf(); }
  Half *VxHf(Vertex *v) { return v->VxHf(); }
  bool HasSurface(Face *f) { return f->FcSf() != nullptr; }
  Tag NewTag(char const *prefix) { return brNewTmpTag(prefix); }
  int Find(brElem const *e, Tag const &t) { return brFindMark(e, t); }
  void Set(brElem *e, Tag const &t, int kind) { brSetMark(e, t, kind != 0, kind); }
  // Folds status and value into one number: a negative k gives -1, zero gives 0, and a positive k
  // gives the mark's value, so k = 1 with v = 3 returns 3.
  int Del(brElem *e, Tag const &t) {
    int v = 0;
    int k = brDelMark(e, t, &v);
    return k < 0 ? -1 : (k == 0 ? 0 : v);
  }
};

}  // namespace

brArray<brEdSeq> brFcSet::EdSeqs(int mode) const {
  ModelTopo t;
  brFcSetWalk<ModelTopo> w(t);
  brArray<brEdSeq> out;
  w.EdSeqs(*this, out, mode);
  return out;
}

brFcSet brFcSet::Split(int index, int mode) {
  ModelTopo t;
  brFcSetWalk<ModelTopo> w(t);
  brFcSet group;
  w.Split(*this, group, index, mode);
  return group;
}

int brFcSet::Classify(brArray<brVertex *> *V1, brArray<brVertex *> *V2, brArray<brVertex *> *V3,
                      brArray<brEdge *> *E1, brArray<brEdge *> *E2) const {
  ModelTopo t;
  brFcSetWalk<ModelTopo> w(t);
  return w.Classify(*this, V1, V2, V3, E1, E2);
}
