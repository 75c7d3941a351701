// The walks behind the face-set operations (brFcSet::Split, EdSeqs, Classify), written
// once over the half-edge reads and the temporary marks they need. Topo supplies both:
//   types Face, Loop, Half, Edge, Vertex, Tag and Seq (a list of Half pointers);
//   TopLp, NextLp, LpHf, LpFc, NextHf, PrevHf, MateHf, HfLp, HfEd, HfVx, LfHf, RtHf, VxHf,
//   HasSurface (face), NewTag (two-character prefix);
//   Find (element, tag) -> -1 no mark, 0 the mark without an integer, 1 the mark with one;
//   Set (element, tag, kind); Del (element, tag) -> the kind removed, -1 when none.
// Every mark an operation sets is removed before it returns or throws.
#ifndef BR_FC_SET_WALK_H
#define BR_FC_SET_WALK_H

#include <initializer_list>

#include "brArray.h"
#include "brError.h"

namespace brFcSetErr {
const char *const kModule = "brFcSet.cpp";
const int kLineIndex = 331;    // brErrInvFcSet: no face at the index (an empty set included), once the faces pass
const int kLineFace = 338;     // brErrInvFcSet: a null face or a face without a surface
const int kLineTwice = 340;    // brErrInvFcSet: the same face twice in the set
const int kLineBorder = 512;   // brErrInvFcSet: a border walk that does not close
}  // namespace brFcSetErr

template <class Topo> class brFcSetWalk {
public:
  typedef typename Topo::Face Face;
  typedef typename Topo::Loop Loop;
  typedef typename Topo::Half Half;
  typedef typename Topo::Edge Edge;
  typedef typename Topo::Vertex Vertex;
  typedef typename Topo::Tag Tag;
  typedef typename Topo::Seq Seq;

  explicit brFcSetWalk(Topo &topo) : t(topo) {}

  // Moves the connected group around set[index] into group (in set order); set keeps
  // the other faces in their order. mode != 0: through edges; 0: through vertices.
  void Split(brArray<Face *> &set, brArray<Face *> &group, int index, int mode) {
    int n = set.Size();
    Tag tag = t.NewTag("F%");
    const int member = 0, reached = 1;
    for (int i = 0; i < n; i++) {
      Face *f = set[i];
      int line = 0;
      if (!f || !t.HasSurface(f))
        line = brFcSetErr::kLineFace;
      else if (t.Find(f, tag) >= 0)
        line = brFcSetErr::kLineTwice;
      if (line) {
        for (int j = 0; j < i; j++) t.Del(set[j], tag);
        throw brErrInvFcSet(brFcSetErr::kModule, line);
      }
      t.Set(f, tag, member);
    }
    // The faces are checked first, so a bad face is reported as such whatever the index.
    if (index < 0 || index >= n) {
      for (int j = 0; j < n; j++) t.Del(set[j], tag);
      throw brErrInvFcSet(brFcSetErr::kModule, brFcSetErr::kLineIndex);
    }
    // Spread "reached" with an explicit stack: no recursion depth to run out of.
    brArray<Face *> stack;
    auto reach = [&](Face *f) {
      if (!f || t.Find(f, tag) != member) return;
      t.Set(f, tag, reached);
      stack.Insert(f, -1);
    };
    try {
      reach(set[index]);
      while (stack.Size() > 0) {
        Face *f = stack.Remove(-1);
        ForHalves(f, [&](Half *h) {
          if (mode) {
            if (Half *m = t.MateHf(h)) reach(FaceOf(m));
            return;
          }
          // Every face around h's start vertex.
          long guard = 0;
          Half *g = h;
          do {
            Half *m = t.MateHf(g);
            if (!m) break;
            g = t.NextHf(m);
            if (!g) break;
            reach(FaceOf(g));
          } while (g != h && ++guard < kTurnLimit);
        });
      }
    } catch (...) {
      for (int i = 0; i < n; i++) t.Del(set[i], tag);
      throw;
    }
    brArray<Face *> keep;
    group.Clear();
    for (int i = 0; i < n; i++) {
      Face *f = set[i];
      if (t.Del(f, tag) == reached)
        group.Insert(f, -1);
      else
        keep.Insert(f, -1);
    }
    // Written through a fresh array: a set that shares its storage keeps its faces.
    set = keep;
  }

  // One edge sequence per closed border of the set. mode != 0 turns inside the set
  // where the border touches itself, 0 outside it.
  void EdSeqs(brArray<Face *> const &set, brArray<Seq> &out, int mode) {
    out.Clear();
    Tag tag = t.NewTag("_%");
    brArray<Edge *> edges;
    int n = set.Size();
    for (int i = 0; i < n; i++)
      if (set[i]) t.Set(set[i], tag, 0);
    try {
      for (int i = 0; i < n; i++) {
        if (!set[i]) continue;
        ForLoops(set[i], [&](Loop *l) {
          Half *first = t.LpHf(l);
          Half *h = first;
          while (h) {
            Edge *e = t.HfEd(h);
            if (!e) break;
            if (t.Find(e, tag) < 0) {
              t.Set(e, tag, 0);
              edges.Insert(e, -1);
            }
            h = t.NextHf(h);
            if (h == first) break;
          }
        });
      }
      for (int i = 0; i < edges.Size(); i++) {
        Edge *e = edges[i];
        if (Marked(FaceOf(t.LfHf(e)), tag) && Marked(FaceOf(t.RtHf(e)), tag)) t.Del(e, tag);
      }
      for (int i = 0; i < edges.Size(); i++) {
        Edge *e = edges[i];
        if (t.Find(e, tag) < 0) continue;
        Half *c = Marked(FaceOf(t.LfHf(e)), tag) ? t.LfHf(e) : t.RtHf(e);
        Seq seq;
        Half *cur = c;
        int steps = 0;
        do {
          if (!cur || ++steps > 2 * edges.Size() + 1)
            throw brErrInvFcSet(brFcSetErr::kModule, brFcSetErr::kLineBorder);
          seq.Insert(cur, -1);
          cur = NextBorder(cur, tag, mode);
        } while (cur != c);
        for (int k = 0; k < seq.Size(); k++) t.Del(t.HfEd(seq[k]), tag);
        out.Insert(seq, -1);
      }
    } catch (...) {
      for (int i = 0; i < edges.Size(); i++) t.Del(edges[i], tag);
      for (int i = 0; i < n; i++)
        if (set[i]) t.Del(set[i], tag);
      throw;
    }
    for (int i = 0; i < n; i++)
      if (set[i]) t.Del(set[i], tag);
  }

  // -1 not connected through vertices, 0 closed (no border), 1 a simple border,
  // 2 a border that touches itself. Given lists are emptied first: V1 border vertices
  // met more than once, V2 the other border vertices in border order, V3 inner vertices,
  // E1 border edges in border order, E2 inner edges.
  int Classify(brArray<Face *> const &set, brArray<Vertex *> *V1, brArray<Vertex *> *V2,
               brArray<Vertex *> *V3, brArray<Edge *> *E1, brArray<Edge *> *E2) {
    for (auto *a : {V1, V2, V3})
      if (a) a->Clear();
    for (auto *a : {E1, E2})
      if (a) a->Clear();
    // An independent copy: the split rewrites its set, and shared storage would carry
    // that into the caller's set.
    brArray<Face *> rest = set.Copy(), group;
    Split(rest, group, 0, 0);
    if (rest.Size() > 0) return -1;

    brArray<Seq> seqs;
    EdSeqs(set, seqs, 0);
    if (seqs.Size() == 0) {
      if (V3 || E2)
        ForAllHalves(set, [&](Half *h) {
          Vertex *v = t.HfVx(h);
          Edge *e = t.HfEd(h);
          if (V3 && v && t.VxHf(v) == h) V3->Insert(v, -1);
          if (E2 && e && t.LfHf(e) == h) E2->Insert(e, -1);
        });
      return 0;
    }

    Tag tag = t.NewTag("_%");
    const int once = 0, again = 1;
    int counted = 0;
    try {
      for (int s = 0; s < seqs.Size(); s++) {
        Seq const &seq = seqs[s];
        for (int k = 0; k < seq.Size(); k++) {
          Half *h = seq[k];
          t.Set(h, tag, once);
          Vertex *v = t.HfVx(h);
          int m = t.Find(v, tag);
          if (m < 0) {
            t.Set(v, tag, once);
          } else if (m == once) {
            t.Set(v, tag, again);
            counted++;
            if (V1) V1->Insert(v, -1);
          }
        }
      }
      if (V3 || E2)
        ForAllHalves(set, [&](Half *h) {
          Vertex *v = t.HfVx(h);
          Edge *e = t.HfEd(h);
          if (V3 && v && t.VxHf(v) == h && t.Find(v, tag) < 0) V3->Insert(v, -1);
          if (E2 && e && t.LfHf(e) == h && t.Find(h, tag) < 0) E2->Insert(e, -1);
        });
    } catch (...) {
      for (int s = 0; s < seqs.Size(); s++)
        for (int k = 0; k < seqs[s].Size(); k++) {
          t.Del(seqs[s][k], tag);
          t.Del(t.HfVx(seqs[s][k]), tag);
        }
      throw;
    }
    for (int s = 0; s < seqs.Size(); s++) {
      Seq const &seq = seqs[s];
      for (int k = 0; k < seq.Size(); k++) {
        Half *h = seq[k];
        if (t.Del(h, tag) >= 0 && E1) E1->Insert(t.HfEd(h), -1);
        Vertex *v = t.HfVx(h);
        if (t.Del(v, tag) == once && V2) V2->Insert(v, -1);
      }
    }
    return counted > 0 ? 2 : 1;
  }

private:
  // Turning around one vertex stops here even on broken links.
  static const long kTurnLimit = 1L << 20;

  Face *FaceOf(Half *h) {
    if (!h) return nullptr;
    Loop *l = t.HfLp(h);
    return l ? t.LpFc(l) : nullptr;
  }

  template <class E> bool Marked(E *e, Tag const &tag) { return e && t.Find(e, tag) >= 0; }

  // Rings end at null or where they come back to their first element.
  template <class F> void ForLoops(Face *f, F fn) {
    Loop *first = t.TopLp(f);
    for (Loop *l = first; l;) {
      fn(l);
      l = t.NextLp(l);
      if (l == first) break;
    }
  }

  template <class F> void ForHalves(Face *f, F fn) {
    ForLoops(f, [&](Loop *l) {
      Half *first = t.LpHf(l);
      for (Half *h = first; h;) {
        fn(h);
        h = t.NextHf(h);
        if (h == first) break;
      }
    });
  }

  template <class F> void ForAllHalves(brArray<Face *> const &set, F fn) {
    for (int i = 0; i < set.Size(); i++)
      if (set[i]) ForHalves(set[i], fn);
  }

  bool EdgeMarked(Half *h, Tag const &tag) {
    Edge *e = h ? t.HfEd(h) : nullptr;
    return e && t.Find(e, tag) >= 0;
  }

  Half *MateNext(Half *h) {
    Half *n = h ? t.NextHf(h) : nullptr;
    return n ? t.MateHf(n) : nullptr;
  }

  Half *MatePrev(Half *h) {
    Half *p = h ? t.PrevHf(h) : nullptr;
    return p ? t.MateHf(p) : nullptr;
  }

  // The border half-edge that follows cur on the set's side.
  Half *NextBorder(Half *cur, Tag const &tag, int mode) {
    long guard = 0;
    if (mode) {
      Half *h = MateNext(cur);
      while (h && !EdgeMarked(h, tag) && h != cur && ++guard < kTurnLimit) h = MateNext(h);
      return h ? t.MateHf(h) : nullptr;
    }
    Half *mc = t.MateHf(cur);
    Half *e = MatePrev(mc);
    while (e && !EdgeMarked(e, tag) && e != mc && ++guard < kTurnLimit) e = MatePrev(e);
    return e;
  }

  Topo &t;
};

#endif
