// brRSSTree: a two-way hierarchy of rectangle-swept-sphere volumes over the triangles of one
// polygon set, built for one distance query between two sets and then thrown away.
#ifndef BR_RSS_TREE_H
#define BR_RSS_TREE_H

#include <vector>

#include "brArray.h"
#include "brPolygon.h"
#include "brVector.h"

// Part common to every node: the rectangle (corner c0 and its neighbours c1, c2; the fourth
// corner is c1 + c2 - c0), the sphere radius, six extreme vertices of the node's triangles
// (least and greatest along each fit axis) and a serial id.
class brRSSNode {
public:
  // Fits the volume to the triangles numbered in tris (each the group of four index entries
  // starting at 4 t of p). An empty list gives an empty volume at the origin.
  brRSSNode(int const *tris, int n, brPolygon const &p);
  brRSSNode(brRSSNode const &) = delete;
  brRSSNode &operator=(brRSSNode const &) = delete;
  virtual ~brRSSNode() = default;

  virtual brBool IsLeaf() const { return 0; }

  // |c1 - c0| * |c2 - c0| * 2 r.
  double Size() const;
  // Lower bound of the distance between the triangles below x and those below y.
  static double LowerDist(brRSSNode const &x, brRSSNode const &y);
  // The same bound from the rectangles' own frames (brRSSRectFrameDist2): equal up to rounding
  // and several times faster, for the walk without the log.
  static double FrameLowerDist(brRSSNode const &x, brRSSNode const &y);
  // Upper bound: the least distance between an extreme vertex of x and one of y.
  static double UpperDist(brRSSNode const &x, brRSSNode const &y);

  brVector c0, c1, c2;
  double r;
  brVector ext[6];
  int id;
  // For the distance query: a sphere holding the whole volume, and the rectangle's frame
  // (unit normal, unit sides c1 - c0 and c2 - c0 with their lengths).
  brVector sc;
  double sr;
  brVector nrm, ax1, ax2;
  double len1, len2;

  // A lower bound of the distance between the volumes, cheaper than LowerDist and not
  // always as close: the gap of their enclosing spheres and their largest gap along the two
  // normals and the line between the centres (0 when they overlap along each). It may stop
  // at the first value past stop.
  static double GapDist(brRSSNode const &x, brRSSNode const &y, double stop);

protected:
  // Shared leaf/tree construction from a fit already done into this node's fields.
  struct NoFit {};
  explicit brRSSNode(NoFit);
  void Fit(int const *tris, int n, brPolygon const &p);
};

// Leaf: the point-index list of its triangles (three indices and -1 each) over the root's
// copy of the polygon set, which it does not own.
class brRSSLeaf : public brRSSNode {
public:
  brRSSLeaf(int const *tris, int n, brPolygon const *p);
  brBool IsLeaf() const override { return 1; }

  brArray<int> idx;
  brPolygon const *poly;
};

// Root and inner nodes. The root owns a deep copy of the polygon set; inner nodes hold null.
class brRSSTree : public brRSSNode {
public:
  // Builds the whole tree over a copy of p, whose index list holds triangles only
  // (three point indices and a separator per group of four entries).
  explicit brRSSTree(brPolygon const &p);
  ~brRSSTree() override;

  // Smallest distance between a triangle of this tree and one of other; +infinity when
  // either holds no triangle. pa and pb (may be null) receive the closest points, on this
  // tree and on other, and stay untouched when no leaf pair was measured.
  double Dist(brRSSTree const &other, brVector *pa, brVector *pb) const;

  // Inner node over tris (fit only; the build attaches the children).
  brRSSTree(int const *tris, int n, brPolygon const &p);

  brRSSNode *child[2];
  brPolygon *poly;

  // Split rule: whether the list l of triangles of p is divided, steered by the rectangle and
  // size of node nd; the halves go to out0 and out1.
  static bool Split(std::vector<int> const &l, brRSSNode const &nd, brPolygon const &p,
                    std::vector<int> &out0, std::vector<int> &out1);
  // Makes this node's two children over the lists k0 and k1 of triangles of p (the root's
  // copy), and below them the whole subtree; depth is the children's for the log.
  void MakeChildren(brPolygon const &p, std::vector<int> k0, std::vector<int> k1, int depth);

  // The breadth-first walk of the query: pair lists hold pairs as consecutive entries, the
  // first tree's node first.
  using Pairs = std::vector<brRSSNode const *>;
  // The leaf pairs of trees a and b that survive the pruning, bound lowered on the way.
  static void LeafPairs(brRSSTree const &a, brRSSTree const &b, double &bound, Pairs &r);
  // The pairs of q whose lower bound does not pass the bound, which the upper bound of the
  // pair with the least lower bound lowers first.
  static void Prune(Pairs const &q, Pairs &p, double &bound);
  // Appends the pairs of the children of x and y.
  static void ExpandPair(Pairs &q, brRSSNode const *x, brRSSNode const *y);

private:
  void Build();
  void Destroy() noexcept;
};

// Whether the debug log named by _BR_DBG_RSSTREE is open (opened on first need).
brBool brRSSLogOpen();
int brRSSLog(char const *fmt, ...) __attribute__((format(printf, 1, 2)));

// Exact distance routines of the tree. Squared distances; +infinity means no candidate.
// Outputs are optional and filled in argument order (first on the first primitive).
double brRSSRectDist2(brVector const R[4], brVector const S[4]);
// The rectangle R (corners in cyclic order) against a point: the squared distance to the foot
// on R's plane when the point lies above R, +infinity otherwise.
double brRSSPntRectDist2(brVector const R[4], brVector const &q);
// Whether the segment S crosses the rectangle R.
brBool brRSSSegRectCross(brVector const R[4], brVector const S[2]);
// A segment parallel to R's plane and lying over R: its squared height above R where that is
// not above x; x otherwise.
double brRSSParSegRectDist2(double x, brVector const R[4], brVector const S[2]);
// The same for two rectangles given by a corner, two orthogonal unit sides a and b with their
// lengths la and lb, and the unit normal n (the rectangle c, c + la a, c + la a + lb b,
// c + lb b).
struct brRSSRect {
  brVector c, a, b, n;
  double la, lb;
};
double brRSSRectFrameDist2(brRSSRect const &r, brRSSRect const &s);
// The same where it is below lim; lim itself (the distance being at least lim) otherwise.
double brRSSRectFrameDist2Below(brRSSRect const &r, brRSSRect const &s, double lim);
// The frame of the rectangle R[0], R[1], R[2], R[3]; a side without length (a rectangle
// shrunk to a segment or a point) gets any direction square to the other.
brRSSRect brRSSRectFrame(brVector const R[4]);
// Cheap bounds of a triangle for ruling pairs out: its bounding sphere (centroid and the
// farthest corner) and its plane with the triangle's extent across it. Keeps the address of
// the three corners it was set from.
struct brRSSTriBound {
  brVector c, n;
  double r = 0.0, h = 0.0;  // h: the plane's offset along n
  brVector const *p = nullptr;
  void Set(brVector const T[3]);
  // Least distance of the other triangle's corners from this plane when they all lie on
  // one side of it (0 when they do not, or without a plane).
  double Across(brRSSTriBound const &o) const;
  // Whether the two triangles certainly lie farther apart than lim: by the spheres, the
  // planes, or the corners' spans along the line of the two centroids.
  bool Apart(brRSSTriBound const &o, double lim) const;
};
double brRSSTriDist2(brVector const A[3], brVector const B[3], brVector *pa, brVector *pb);
double brRSSTriTriDist2(brVector const A[3], brVector const B[3], brVector *pa, brVector *pb);
double brRSSSegTriDist2(brVector const T[3], brVector const S[2], brVector *pt, brVector *ps);
double brRSSSegSegDist2(brVector const P[2], brVector const Q[2], brVector *pp, brVector *pq);
double brRSSPntSegDist2(brVector const P[2], brVector const &q, brVector *foot, brVector *pq);
double brRSSPntTriDist2(brVector const T[3], brVector const &q, brVector *foot);
double brRSSParSegTriDist2(double x, brVector const T[3], brVector const S[2], brVector *pt,
                           brVector *ps);
brBool brRSSSegTriCross(brVector const T[3], brVector const S[2], brVector *x);
brBool brRSSSegSegCross(brVector const P[2], brVector const Q[2], brVector *x);
brBool brRSSInAngle(brVector const &a, brVector const &b, brVector const &c, brVector const &q);
int brRSSSegPlane(brVector const &p0, brVector const &p1, brVector const &p2,
                  brVector const S[2], brVector *x);
brVector brRSSPlaneProj(brVector const &a, brVector const &b, brVector const &c,
                        brVector const &q);
// Smallest distance (not squared) between a triangle of la over pa and one of lb over pb
// (leaf index lists); with x > 0 it answers at the first pair closer than x.
double brRSSTriSetDist(brPolygon const &pa, brArray<int> const &la, brPolygon const &pb,
                       brArray<int> const &lb, brVector *qa, brVector *qb, double x);
// The same for a caller that only takes answers up to cut (not squared): pairs that
// certainly lie farther apart are not measured, so a larger answer may be any value above cut.
double brRSSTriSetDistBelow(brPolygon const &pa, brArray<int> const &la, brPolygon const &pb,
                            brArray<int> const &lb, brVector *qa, brVector *qb, double x,
                            double cut);

#endif
