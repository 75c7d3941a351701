// The priority structure of the edge-collapse decimation: collapse candidates (a list of edge
// ids and an error) ordered by error, then by shape. It is a B+ tree: leaves hold up to kFan
// candidates in order, inner nodes the least entry of each child, so that a descent of a
// tree of millions of candidates reads a handful of nodes, each a few cache lines, instead of
// one scattered node per level of a binary tree. What the order reads (error, list length,
// end valence, middle id) is kept in the entries themselves.
//
// A candidate is known by its handle, which stays the same while it lives however entries
// move between nodes; handles are reused last freed first. Each handle keeps its leaf and its
// ids (lists of up to three ids beside the handle, longer ones apart).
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
  // The same with the list given as n ids and its end valence already known, and a tag the
  // caller keeps with the candidate (Tag; -1 by default).
  int Insert(double key, int const *ids, int n, int endVal, int tag = -1);
  int Min(double *key) const;
  void Remove(int node);
  // -1: the new entry belongs after the stored node; +1: before it. Never 0.
  int Compare(int node, double key, brArray<int> const &ids) const;
  static int EdValence(brEdge *e);
  // The end valence of a list: the valence sums of its first and last edge (twice the first's
  // when both ends are one edge).
  static int EndValence(brEdge *first, brEdge *last);

  double Key(int node) const;
  int EndVal(int node) const;
  int Size(int node) const { return m_rec[node].n; }
  int Tag(int node) const { return m_rec[node].tag; }
  int const *IdData(int node) const {
    brQEMRec const &r = m_rec[node];
    return r.n <= kInline ? r.in : m_long[r.in[0]].data();
  }
  brArray<int> Ids(int node) const { return brArray<int>(IdData(node), Size(node)); }
  int Live() const { return m_live; }
  // Whether the handle holds a candidate now.
  bool InTree(int node) const {
    return node > kHeader && node < static_cast<int>(m_rec.size()) && m_rec[node].leaf >= 0;
  }
  // Cache hints, no change: a handle's record; the leaf of a live handle (its record read).
  void Fetch(int node) const {
    if (node > kHeader && node < static_cast<int>(m_rec.size())) __builtin_prefetch(&m_rec[node]);
  }
  void FetchLeaf(int node) const {
    if (node > kHeader && node < static_cast<int>(m_rec.size()) && m_rec[node].leaf >= 0)
      FetchBlock(m_rec[node].leaf);
  }
  int Capacity() const { return static_cast<int>(m_rec.size()); }

private:
  static constexpr int kInline = 3;
  static constexpr int kFan = 16;
  // A handle: its leaf (-1 while free), its list length, the caller's tag and its ids, or
  // (longer lists) the index of their storage; a free handle keeps the next free one in in[0].
  struct brQEMRec {
    int leaf = -1;
    int n = 0;
    int tag = -1;
    int in[kInline] = {0, 0, 0};
  };
  // A node of the tree. Entry i of a leaf is a candidate (h: its handle); entry i > 0 of an
  // inner node is the least entry its child i had when it was made (h: the child), entry 0
  // only holds child 0. The keys come first: most comparisons read nothing else.
  struct brQEMBlock {
    double key[kFan];
    int n[kFan], ev[kFan], mid[kFan];
    int h[kFan];
    int cnt = 0;
    int parent = -1;
    bool leaf = true;
  };
  struct Entry {
    double key;
    int n, ev, mid, h;
  };
  static int Order(double pk, int pn, int pev, int pmid, double key, int n, int endVal, int mid,
                   double tol);
  int Slot(int node) const;
  // All cache lines of a block at once: a search reads most of them.
  void FetchBlock(int b) const {
    char const *p = reinterpret_cast<char const *>(&m_blocks[static_cast<size_t>(b)]);
    for (size_t o = 0; o < sizeof(brQEMBlock); o += 64) __builtin_prefetch(p + o);
  }
  int NewBlock(bool leaf);
  void FreeBlock(int b);
  static Entry Get(brQEMBlock const &b, int i) { return {b.key[i], b.n[i], b.ev[i], b.mid[i], b.h[i]}; }
  static void Put(brQEMBlock &b, int i, Entry const &e);
  // Entry e goes in at place i of block b, which splits when full.
  void Place(int b, int i, Entry const &e);
  // Child c (with its least entry sep) goes in after child `after` of inner block p.
  void AddChild(int p, int after, Entry sep);
  void DropChild(int p, int child);
  void SetOwner(int b, int i);

  std::vector<brQEMRec> m_rec;       // 0 unused, 1 header
  std::vector<brQEMBlock> m_blocks;
  std::vector<int> m_blockFree;
  std::vector<std::vector<int>> m_long;  // storage of lists longer than kInline
  std::vector<int> m_longFree;
  int m_root = 0;
  int m_fresh = 2;
  int m_free = -1;
  int m_live = 0;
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
