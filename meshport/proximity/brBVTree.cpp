// The bounding-volume tree: build, pair-search distance; the extent of a face list and the
// proximity debug log.
#include "brBVTree.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <new>
#include <utility>

#include "brCross1.h"
#include "brError.h"

#include "brBox.h"
#include "brGeomElem.h"
#include "brTopo.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

namespace {

FILE *g_log = nullptr;

}  // namespace

int brBVLog(char const *fmt, ...) {
  if (!g_log) {
    char const *path = std::getenv("_BR_DBG_BVTREE");
    if (!path) return 0;
    FILE *f = std::fopen(path, "w+");
    if (!f) return 0;
    std::setvbuf(f, nullptr, _IONBF, 0);
    g_log = f;
  }
  va_list ap;
  va_start(ap, fmt);
  int r = std::vfprintf(g_log, fmt, ap);
  va_end(ap);
  return r;
}

void brBVFaceExtent(brArray<brFace *> const &faces, brBVExtent &out) {
  out = brBVExtent();
  try {
    bool found = false;
    brBox box;
    for (int i = 0; i < faces.Size(); ++i) {
      brSurface *sf = faces[i] ? faces[i]->FcSf() : nullptr;
      if (!sf) continue;
      brBox const b = sf->BoxCache(0, 2);
      if (found) {
        box.AddBox(b);
      } else {
        box = b;
        found = true;
      }
    }
    if (!found) return;
    brVector const d = box.MaxPnt() - box.MinPnt();
    double v[3] = {std::fabs(d.X()), std::fabs(d.Y()), std::fabs(d.Z())};
    // Three compare-and-swaps, each only when the first is strictly smaller.
    if (v[0] < v[1]) std::swap(v[0], v[1]);
    if (v[0] < v[2]) std::swap(v[0], v[2]);
    if (v[1] < v[2]) std::swap(v[1], v[2]);
    out.size[0] = v[0];
    out.size[1] = v[1];
    out.size[2] = v[2];
    out.size[3] = v[0] * 0.2;
  } catch (...) {
    // A box that cannot be made leaves the list unmeasured.
    out = brBVExtent();
  }
}

// --- the tree ---

namespace {

constexpr char kSrcTree[] = "brBVTree";
constexpr int kLineNode = 923;
constexpr int kLineNoSet = 933;
constexpr double kInf = std::numeric_limits<double>::infinity();
// Beyond this depth a set stays whole: splits that peel off a few triangles at a time would
// otherwise nest the build (and the nodes' destruction) as deep as the set is long.
constexpr int kMaxDepth = 1000;

template <class T> T *Checked(T *p) {
  if (!p) throw brErrNoMemory(kSrcTree, kLineNode);
  return p;
}

}  // namespace

brBVBranch::~brBVBranch() {
  delete first;
  delete second;
}

brBVTree::brBVTree(brBVPrimSet *set, brMatrix const *m) : root(nullptr), data(nullptr) {
  if (!set) throw brErrNoMemory(kSrcTree, kLineNoSet);
  data = set->Data();
  try {
    root = Build(set, 0);
  } catch (...) {
    delete data;
    throw;
  }
  if (data) data->Compact();
  if (m) placement = *m;
}

brBVTree::~brBVTree() {
  delete root;
  delete data;
}

brBVNode *brBVTree::Build(brBVPrimSet *s, int depth) {
  std::unique_ptr<brBVPrimSet> set(s);
  brBVPrimSet *a = nullptr, *b = nullptr;
  bool split = !(depth >= 10 && set->MemSize() < 10) && depth < kMaxDepth && set->Split(depth, &a, &b);
  if (!split) {
    brBVPrimSet *leaf = set->AsLeaf();
    std::unique_ptr<brBVPrimSet> own(leaf);
    if (leaf == set.get())
      set.release();
    else
      set.reset();
    std::unique_ptr<brBndVol> v(leaf->MakeVolume());
    brBVNode *n = Checked(new (std::nothrow) brBVLeaf(v.get(), leaf));
    v.release();
    own.release();
    return n;
  }
  std::unique_ptr<brBVPrimSet> sb(b);
  std::unique_ptr<brBVNode> na(Build(a, depth + 1));
  std::unique_ptr<brBVNode> nb(Build(sb.release(), depth + 1));
  // The volume of the whole set, made after both subtrees; then the set is done with.
  std::unique_ptr<brBndVol> v(set->MakeVolume());
  brBVNode *n = Checked(new (std::nothrow) brBVBranch(v.get(), na.get(), nb.get()));
  v.release();
  na.release();
  nb.release();
  return n;
}

double brBVTree::Dist(brBVTree const *other, brVector *p, brVector *q) const {
  brBVPairSearch s;
  s.Start(*this, *other, kInf);
  return s.Run(p, q);
}

// --- the pair search ---

namespace {

// Heap order: the least lower bound on top, the newest among equal bounds. Taking the closest
// pair first finds a close leaf pair early, and then every pair at that distance or farther
// is dropped unopened.
struct Below {
  bool operator()(brBVPairSearch::Entry const &a, brBVPairSearch::Entry const &b) const {
    return a.lower > b.lower || (a.lower == b.lower && a.seq < b.seq);
  }
};

}  // namespace

void brBVPairSearch::Start(brBVTree const &t, brBVTree const &u, double b) {
  pool.clear();
  seq = 0;
  bound = b * b;
  best = kInf;
  quickPairs = volumePairs = leafPairs = 0;
  if (!t.root || !u.root) return;
  volumePairs++;
  double d = t.root->volume->Dist2(*u.root->volume, 0);
  if (d <= bound) Insert(t.root, u.root, d, true);
}

bool brBVPairSearch::Keeps(double d) const {
  // Once a leaf pair has been measured, a pair at its distance cannot improve on it.
  return best < kInf ? d < bound : d <= bound;
}

// A pair enters with the quick bound of its volumes; their own bound is measured when it
// comes to the top, so the many pairs still pending when the search ends never need it.
void brBVPairSearch::Push(brBVNode *x, brBVNode *y) {
  quickPairs++;
  double d = x->volume->Dist2Quick(*y->volume);
  if (Keeps(d)) Insert(x, y, d, false);
}

void brBVPairSearch::Grow() {
  std::size_t n = pool.capacity() ? pool.capacity() : 128;
  pool.reserve(2 * n);
}

void brBVPairSearch::Insert(brBVNode *x, brBVNode *y, double d, bool exact) {
  if (pool.size() == pool.capacity()) Grow();
  pool.push_back(Entry{x, y, d, seq++, exact});
  std::push_heap(pool.begin(), pool.end(), Below());
}

double brBVPairSearch::LeafDist(brBVNode const *x, brBVNode const *y, brVector *p, brVector *q, double cut) {
  return static_cast<brBVLeaf const *>(x)->prims->DistBelow(*static_cast<brBVLeaf const *>(y)->prims, cut, p, q);
}

double brBVPairSearch::Run(brVector *P, brVector *Q) {
  Entry e{};
  // Whether e is a child pair taken straight on, without passing through the heap: the
  // nearer child of the pair just opened, when nothing pending lies nearer.
  bool next = false;
  for (;;) {
    if (!next) {
      if (pool.empty()) break;
      std::pop_heap(pool.begin(), pool.end(), Below());
      e = pool.back();
      pool.pop_back();
    }
    next = false;
    // The closest pending pair: when it is dropped, so is every pair still pending.
    if (!Keeps(e.lower)) break;
    brBVNode *x = e.nodeThis, *y = e.nodeOther;
    bool lx = x->IsLeaf(), ly = y->IsLeaf();
    // Until a first leaf pair has been measured nothing can be dropped, and most pairs met on
    // the way down are opened whatever their own bound: they go on by their quick bound, and
    // the search reaches a leaf pair, and a finite bound, sooner.
    if (!e.exact && ((lx && ly) || (e.lower > 0.0 && best < kInf))) {
      volumePairs++;
      double d = x->volume->Dist2MadeUpTo(*y->volume, bound);
      if (!Keeps(d)) continue;
      // Farther than it looked: back in line at its own bound.
      if (d > e.lower) {
        Insert(x, y, d, true);
        continue;
      }
    }
    if (lx && ly) {
      brVector p(0, 0, 0), q(0, 0, 0);
      leafPairs++;
      // Only a value below the best so far is taken, so the leaves need not measure past it.
      double d = LeafDist(x, y, &p, &q, best);
      if (d < best) {
        best = d;
        if (P) *P = p;
        if (Q) *Q = q;
      }
      if (d <= bound) bound = d;
      continue;
    }
    // The two child pairs: one side's children with the other side, the larger side opened.
    brBVNode *kids[2][2];
    if (lx || (!ly && x->volume->Size() <= y->volume->Size())) {
      brBVBranch *by = static_cast<brBVBranch *>(y);
      kids[0][0] = x, kids[0][1] = by->first;
      kids[1][0] = x, kids[1][1] = by->second;
    } else {
      brBVBranch *bx = static_cast<brBVBranch *>(x);
      kids[0][0] = bx->first, kids[0][1] = y;
      kids[1][0] = bx->second, kids[1][1] = y;
    }
    double d[2];
    for (int k = 0; k < 2; k++) {
      quickPairs++;
      d[k] = kids[k][0]->volume->Dist2Quick(*kids[k][1]->volume);
    }
    // The nearer child goes on at once when no pending pair lies nearer; the other waits.
    int n = d[1] <= d[0] ? 1 : 0;
    int f = 1 - n;
    if (Keeps(d[f])) Insert(kids[f][0], kids[f][1], d[f], false);
    if (!Keeps(d[n])) continue;
    if (pool.empty() || d[n] <= pool.front().lower) {
      e = Entry{kids[n][0], kids[n][1], d[n], seq++, false};
      next = true;
    } else {
      Insert(kids[n][0], kids[n][1], d[n], false);
    }
  }
  pool.clear();
  return best;
}

// --- the face-list distance of the crossing library ---

namespace {

double FaceTreeDist(brArray<brFace *> const &a, brMatrix const *ma, brArray<brFace *> const &b, brMatrix const *mb,
                    int mode, int count, double tol, brVector *pa, brVector *pb) {
  brMatrix const none;
  brBVTree ta(new brOBBFaceSet(a, ma ? *ma : none, mode, count, tol, 4), nullptr);
  brBVTree tb(new brOBBFaceSet(b, mb ? *mb : none, mode, count, tol, 4), nullptr);
  return ta.Dist(&tb, pa, pb);
}

// The crossing library measures face lists through these trees wherever this module is linked.
struct InstallFaceTreeDist {
  InstallFaceTreeDist() { brCrossFaceDist = FaceTreeDist; }
} g_installFaceTreeDist;

}  // namespace
