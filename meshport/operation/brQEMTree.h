// The priority structure of the edge-collapse decimation: collapse candidates (a list of edge
// ids and an error) ordered by error, then by shape. Nodes come from a pool that grows when it
// runs out and are reused through a free list; the tree is kept balanced as a treap (fixed
// pseudo-random priorities), so its depth stays logarithmic whatever the insertion order.
#ifndef BR_QEM_TREE_H
#define BR_QEM_TREE_H

#include <vector>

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
  int Min(double *key) const;
  void Remove(int node);
  // -1: the new entry belongs after the stored node; +1: before it. Never 0.
  int Compare(int node, double key, brArray<int> const &ids) const;
  static int EdValence(brEdge *e);

  double Key(int node) const { return m_pool[node].key; }
  brArray<int> const &Ids(int node) const { return m_pool[node].ids; }
  int Live() const { return m_live; }
  int Capacity() const { return static_cast<int>(m_pool.size()); }

private:
  struct Node {
    int parent = -1, smaller = 0, larger = 0;  // 0: the sentinel
    double key = 0.0;
    brArray<int> ids;
    unsigned prio = 0;
    int endVal = 0;  // the end-valence sum when inserted
  };
  int Order(int node, double key, int n, int endVal, int mid) const;
  int Take();
  void RotateUp(int x);
  void Link(int parent, int oldChild, int newChild);

  std::vector<Node> m_pool;  // 0 sentinel, 1 header (root: the header's larger child)
  int m_fresh = 2;
  int m_free = -1;
  int m_live = 0;
  unsigned m_seed = 0x9e3779b9u;
};

#endif
