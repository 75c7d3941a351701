// The priority structure of the edge-collapse decimation: collapse candidates (a list of edge
// ids and an error) ordered by error, then by shape. Nodes come from a pool that grows when it
// runs out and are reused through a free list; the tree is kept balanced as a treap (fixed
// pseudo-random priorities), so its depth stays logarithmic whatever the insertion order. A node
// keeps what the order reads (list length, end valence, middle id), so that a descent touches
// nothing but the nodes on its path; lists of up to three ids are kept beside the node.
#ifndef BR_QEM_TREE_H
#define BR_QEM_TREE_H

#include <cstdint>
#include <vector>

#ifdef __linux__
#include <sys/mman.h>
#endif

#include "brArray.h"

class brEdge;

class brQEMTree {
public:
  // The header: what Min answers on an empty tree (key 0, empty list).
  static constexpr int kHeader = 1;

  explicit brQEMTree(int n);
  ~brQEMTree();
  brQEMTree(brQEMTree const &) = delete;
  brQEMTree &operator=(brQEMTree const &) = delete;

  int Insert(double key, brArray<int> const &ids);
  // The same with the list given as n ids and its end valence already known.
  int Insert(double key, int const *ids, int n, int endVal);
  int Min(double *key) const;
  void Remove(int node);
  // -1: the new entry belongs after the stored node; +1: before it. Never 0.
  int Compare(int node, double key, brArray<int> const &ids) const;
  static int EdValence(brEdge *e);
  // The end valence of a list: the valence sums of its first and last edge (twice the first's
  // when both ends are one edge).
  static int EndValence(brEdge *first, brEdge *last);

  double Key(int node) const { return m_pool[node].key; }
  int Size(int node) const { return m_pool[node].n; }
  int const *IdData(int node) const {
    brQEMNode const &p = m_pool[node];
    return p.n <= kInline ? m_far[node].in : m_long[m_far[node].in[0]].data();
  }
  brArray<int> Ids(int node) const { return brArray<int>(IdData(node), Size(node)); }
  int Live() const { return m_live; }
  int Capacity() const { return static_cast<int>(m_pool.size()); }

private:
  static constexpr int kInline = 3;
  // What a descent reads, 32 bytes to a node so that a node is one half of a cache line; the
  // parent link and the ids live apart (m_far) and are read only where the tree changes.
  struct alignas(32) brQEMNode {
    double key = 0.0;
    int smaller = 0, larger = 0;  // 0: the sentinel
    int n = 0;                    // list length
    int endVal = 0;               // the end-valence sum when inserted
    int mid = 0;                  // the middle id
    unsigned prio = 0;
  };
  struct brQEMFar {
    int parent = -1;
    int in[kInline] = {0, 0, 0};  // the ids, or (longer lists) the index of their storage
  };
  static int Order(brQEMNode const &p, double key, int n, int endVal, int mid, double tol);
  int Take();
  void RotateUp(int x);
  void Link(int parent, int oldChild, int newChild);

  std::vector<brQEMNode> m_pool;  // 0 sentinel, 1 header (root: the header's larger child)
  std::vector<brQEMFar> m_far;    // beside m_pool, node by node
  std::vector<std::vector<int>> m_long;  // storage of lists longer than kInline
  std::vector<int> m_longFree;
  int m_fresh = 2;
  int m_free = -1;
  int m_live = 0;
  unsigned m_seed = 0x9e3779b9u;
};

// The work tables of the decimation of a large shell are read all over at every collapse: on
// Linux they ask for huge pages (before they are first written), which spares most of the
// address translations.
template <class T> void brHugePages(std::vector<T> &v) {
#ifdef __linux__
  uintptr_t const page = uintptr_t(2) << 20;
  uintptr_t a = reinterpret_cast<uintptr_t>(v.data()), lo = (a + page - 1) & ~(page - 1),
            hi = (a + v.capacity() * sizeof(T)) & ~(page - 1);
  if (hi > lo) madvise(reinterpret_cast<void *>(lo), hi - lo, MADV_HUGEPAGE);
#else
  (void)v;
#endif
}

#endif
