// brBVTree: the bounding-volume tree over a primitive set, its pair-search distance, the
// extent of a face list and the proximity debug log. Distances are squared.
#ifndef BR_BV_TREE_H
#define BR_BV_TREE_H

#include <vector>

#include "brArray.h"
#include "brMatrix.h"
#include "brOBBTree.h"

class brFace;

// A node of the tree: the volume around every primitive below it (owned).
class brBVNode : public brMemory {
public:
  explicit brBVNode(brBndVol *v) : volume(v) {}
  brBVNode(brBVNode const &) = delete;
  brBVNode &operator=(brBVNode const &) = delete;
  ~brBVNode() override { delete volume; }
  virtual int IsLeaf() const = 0;

  brBndVol *volume;
};

// A leaf keeps the set in its leaf form (owned).
class brBVLeaf : public brBVNode {
public:
  brBVLeaf(brBndVol *v, brBVPrimSet *p) : brBVNode(v), prims(p) {}
  ~brBVLeaf() override { delete prims; }
  int IsLeaf() const override { return 1; }

  brBVPrimSet *prims;
};

// A branch owns the subtrees of the two halves of a split.
class brBVBranch : public brBVNode {
public:
  brBVBranch(brBndVol *v, brBVNode *a, brBVNode *b) : brBVNode(v), first(a), second(b) {}
  ~brBVBranch() override;
  int IsLeaf() const override { return 0; }

  brBVNode *first;
  brBVNode *second;
};

// A hierarchy of volumes over one primitive set, built once in the constructor.
class brBVTree {
public:
  // The set (made with new) belongs to the tree from the call on, also when the build throws;
  // so does the set's shared data, which the tree deletes after its nodes.
  brBVTree(brBVPrimSet *set, brMatrix const *m);
  brBVTree(brBVTree const &) = delete;
  brBVTree &operator=(brBVTree const &) = delete;
  virtual ~brBVTree();

  // Least squared distance between the primitives of the two trees; the closest points (either
  // may be null) are those of the first leaf pair that reached the minimum.
  double Dist(brBVTree const *other, brVector *p, brVector *q) const;

  brBVNode *root;
  brBVData *data;
  brMatrix placement;

private:
  // The node over set s, which it consumes: the set ends in the leaf or is deleted.
  static brBVNode *Build(brBVPrimSet *s, int depth);
};

// The state of one tree distance: pending node pairs taken by the least lower bound first,
// the newest first among equal bounds.
class brBVPairSearch {
public:
  struct Entry {
    brBVNode *nodeThis;
    brBVNode *nodeOther;
    double lower;
    long long seq;
    // Whether lower is the volumes' own bound (Dist2Made) or only the quick one (Dist2Quick).
    bool exact;
  };

  void Start(brBVTree const &t, brBVTree const &u, double b);
  void Push(brBVNode *x, brBVNode *y);
  double Run(brVector *p, brVector *q);
  // The leaves' distance, exact when below cut (Dist of the leaf sets, DistBelow).
  static double LeafDist(brBVNode const *x, brBVNode const *y, brVector *p, brVector *q, double cut);

  double bound = 0.0;
  double best = 0.0;
  // What one search measured: pairs of volumes by the quick bound, pairs of volumes by their
  // own bound, pairs of leaf sets.
  long quickPairs = 0;
  long volumePairs = 0;
  long leafPairs = 0;
  // Pending pairs as a heap.
  std::vector<Entry> pool;

private:
  void Insert(brBVNode *x, brBVNode *y, double d, bool exact);
  // Whether a pair with lower bound d can still improve the result.
  bool Keeps(double d) const;
  void Grow();
  long long seq = 0;
};

// The sizes of a face list's bounding box, largest first, and a fifth of the largest.
struct brBVExtent {
  double size[4] = {0.0, 0.0, 0.0, 0.0};
};

// Measures the boxes of the faces' surfaces (faces without a surface count for nothing). When no
// face has a surface, or a box cannot be made, every entry of `out` is 0.
void brBVFaceExtent(brArray<brFace *> const &faces, brBVExtent &out);

// Writes to the file named by _BR_DBG_BVTREE (opened "w+", unbuffered, at the first write
// that finds it set); returns what vfprintf returns, or 0 when there is no log.
int brBVLog(char const *fmt, ...) __attribute__((format(printf, 1, 2)));

#endif
