// Collapse candidates of the decimation in a pooled treap.
#include "brQEMTree.h"

#include <new>

#include "brElHash.h"
#include "brError.h"
#include "brOpUtil.h"

using namespace brOpUtil;

namespace {

constexpr char kSrc[] = "brQEMTree";

brHalf *Mate(brHalf *h) {
  brEdge *e = h->HfEd();
  if (!e) return nullptr;
  return e->LfHf() == h ? e->RtHf() : e->LfHf();
}

// Needs the edges of the ids to be live in the current model. A list whose first and last id
// agree, such as a single edge, passes null for the last, which makes EndValence double the first
// sum.
int EndValenceOf(int const *ids, int n) {
  if (n == 0) return 0;
  brModel *m = Cur();
  return brQEMTree::EndValence(m->FindEd(ids[0]), ids[0] == ids[n - 1] ? nullptr : m->FindEd(ids[n - 1]));
}

// Keys are quadric errors, sums of squared distances: two count as equal within the square of
// the distance tolerance. (Within the distance tolerance itself, every error of a fine mesh
// ties and the order would fall to the shape alone.)
double KeyTol() {
  double t = Eps()->DistTol();
  return t * t;
}

}  // namespace

brQEMTree::brQEMTree(int n) {
  try {
    // Two extra entries hold the sentinel and the header, so n = 1000 gives 1002 entries and room
    // for 1000 nodes before Take has to grow the pool.
    size_t size = static_cast<size_t>(n > 0 ? n : 0) + 2;
    // Reserving fixes the memory without touching it; the huge-page request has to come before
    // resize writes the entries.
    m_pool.reserve(size);
    m_far.reserve(size);
    brHugePages(m_pool);
    brHugePages(m_far);
    m_pool.resize(size);
    m_far.resize(size);
  } catch (std::bad_alloc const &) {
    throw brErrNoMemory(kSrc, 10);
  }
  for (int i : {0, kHeader}) {
    m_far[i].parent = 0;
    m_pool[i].smaller = m_pool[i].larger = 0;
  }
}

brQEMTree::~brQEMTree() = default;

// Walks from each half to its mate's next half, which circles one end vertex, and adds both
// counts. The edge itself counts at both ends: with six edges around each end the result is 12. A
// half without a mate ends its walk early, and the guard bounds a walk that never returns to its
// start.
int brQEMTree::EdValence(brEdge *e) {
  if (!e) return 0;
  int sum = 0;
  for (brHalf *h0 : {e->LfHf(), e->RtHf()}) {
    brHalf *h = h0;
    int guard = 0;
    do {
      sum++;
      brHalf *m = Mate(h);
      if (!m) break;
      h = m->NextHf();
    } while (h && h != h0 && ++guard < 1000000);
  }
  return sum;
}

int brQEMTree::EndValence(brEdge *first, brEdge *last) {
  if (!last) return 2 * EdValence(first);
  return EdValence(first) + EdValence(last);
}

int brQEMTree::Compare(int node, double key, brArray<int> const &ids) const {
  int n = ids.Size();
  return Order(m_pool[node], key, n, EndValenceOf(ids.Data(), n), n ? ids[n / 2] : 0, KeyTol());
}

// The stored node's end valence is the one from its insertion (the valences around a live
// candidate do not change: a collapse nearby takes it out of the tree first).
int brQEMTree::Order(brQEMNode const &p, double key, int n, int endVal, int mid, double tol) {
  // Among equal keys the longer list comes first, then the smaller end valence, then the smaller
  // middle id. For example, a new list of three ids against a stored one of one id gives 1 and
  // goes before it. A full tie goes after the stored node.
  if (key - tol > p.key) return -1;
  if (key + tol < p.key) return 1;
  if (p.n != n) return p.n > n ? -1 : 1;
  if (p.endVal != endVal) return p.endVal < endVal ? -1 : 1;
  if (n == 0) return -1;
  return p.mid > mid ? 1 : -1;
}

// Freed nodes are chained through their larger field, with -1 at the end. The caller must fill in
// every field, since a reused node keeps its old priority and middle id.
int brQEMTree::Take() {
  if (m_free >= 0) {
    int x = m_free;
    m_free = m_pool[x].larger;
    return x;
  }
  if (m_fresh >= static_cast<int>(m_pool.size())) {
    try {
      m_far.resize(m_pool.size() * 2);
      m_pool.resize(m_far.size());
    } catch (std::bad_alloc const &) {
      throw brErrNoMemory(kSrc, 20);
    }
  }
  return m_fresh++;
}

// The whole tree hangs on the header's larger side. A zero newChild only clears the slot; the
// sentinel's parent is left alone.
void brQEMTree::Link(int parent, int oldChild, int newChild) {
  brQEMNode &p = m_pool[parent];
  if (parent == kHeader || p.larger == oldChild)
    p.larger = newChild;
  else
    p.smaller = newChild;
  if (newChild) m_far[newChild].parent = parent;
}

// Rotates x above its parent, keeping the in-order sequence.
void brQEMTree::RotateUp(int x) {
  // x must not be the root, or the header itself would be rotated. The subtree b lies between x
  // and p in order, so it changes sides from x to p.
  int p = m_far[x].parent, g = m_far[p].parent;
  if (m_pool[p].smaller == x) {
    int b = m_pool[x].larger;
    m_pool[p].smaller = b;
    if (b) m_far[b].parent = p;
    m_pool[x].larger = p;
  } else {
    int b = m_pool[x].smaller;
    m_pool[p].larger = b;
    if (b) m_far[b].parent = p;
    m_pool[x].smaller = p;
  }
  m_far[p].parent = x;
  Link(g, p, x);
}

int brQEMTree::Insert(double key, brArray<int> const &ids) {
  int n = ids.Size();
  return Insert(key, ids.Data(), n, EndValenceOf(ids.Data(), n));
}

int brQEMTree::Insert(double key, int const *ids, int n, int endVal) {
  int mid = n ? ids[n / 2] : 0;
  double tol = KeyTol();
  int p = kHeader;
  bool larger = true;
  for (int c = m_pool[kHeader].larger; c;) {
    p = c;
    larger = Order(m_pool[c], key, n, endVal, mid, tol) <= 0;
    c = larger ? m_pool[c].larger : m_pool[c].smaller;
  }
  // The list storage is obtained before the node, so running out of memory here leaves the tree
  // and the pool as they were.
  int slot = -1;
  if (n > kInline) {
    try {
      if (!m_longFree.empty()) {
        slot = m_longFree.back();
        m_long[slot].assign(ids, ids + n);
        m_longFree.pop_back();
      } else {
        m_long.emplace_back(ids, ids + n);
        slot = static_cast<int>(m_long.size()) - 1;
      }
    } catch (std::bad_alloc const &) {
      throw brErrNoMemory(kSrc, 30);
    }
  }
  int x = Take();
  // These references are valid only because they are taken after Take, which may move both tables.
  brQEMNode &nd = m_pool[x];
  brQEMFar &fd = m_far[x];
  fd.parent = p;
  nd.smaller = nd.larger = 0;
  nd.key = key;
  nd.n = n;
  nd.endVal = endVal;
  nd.mid = mid;
  if (slot >= 0)
    fd.in[0] = slot;
  else
    for (int i = 0; i < n; i++) fd.in[i] = ids[i];
  if (larger)
    m_pool[p].larger = x;
  else
    m_pool[p].smaller = x;
  // The unsigned arithmetic wraps, and the fixed seed repeats the same priorities in every run.
  // The new leaf then rises until its parent's priority is at least its own.
  m_seed = m_seed * 1664525u + 1013904223u;
  nd.prio = m_seed ^ (m_seed >> 16);
  while (m_far[x].parent != kHeader && m_pool[m_far[x].parent].prio < m_pool[x].prio) RotateUp(x);
  m_live++;
  return x;
}

// The leftmost node is the cheapest candidate. On an empty tree the loop does not run and the
// header is returned, which Remove ignores.
int brQEMTree::Min(double *key) const {
  int best = kHeader;
  for (int c = m_pool[kHeader].larger; c; c = m_pool[c].smaller) best = c;
  if (key) *key = m_pool[best].key;
  return best;
}

void brQEMTree::Remove(int x) {
  // A negative parent marks a node that is free or was never used, so removing a node twice has no
  // effect.
  if (x <= kHeader || x >= static_cast<int>(m_pool.size()) || m_far[x].parent < 0) return;
  // Rotate the node down below its children by priority until it is a leaf-side node.
  while (m_pool[x].smaller && m_pool[x].larger) {
    int s = m_pool[x].smaller, l = m_pool[x].larger;
    // Raising the child of higher priority keeps the heap order between the two subtrees.
    RotateUp(m_pool[s].prio > m_pool[l].prio ? s : l);
  }
  int child = m_pool[x].smaller ? m_pool[x].smaller : m_pool[x].larger;
  Link(m_far[x].parent, x, child);
  brQEMNode &n = m_pool[x];
  if (n.n > kInline) {
    // The swap releases the list's memory, while the emptied slot stays in place so that the
    // indices held by other nodes remain valid.
    std::vector<int>().swap(m_long[m_far[x].in[0]]);
    m_longFree.push_back(m_far[x].in[0]);
  }
  m_far[x].parent = -1;
  n.smaller = 0;
  n.key = 0.0;
  n.n = 0;
  // The larger link can be reused for the free chain only now that the child has been handed to
  // the parent.
  n.larger = m_free;
  m_free = x;
  m_live--;
}
