// brMeasure: exact tests and closest points between small convex polygons (triangles and
// rectangles), the convex hull of a point set and the box and swept-rectangle fits over it.
// Distances are squared; +infinity means no result.
#ifndef BR_MEASURE_H
#define BR_MEASURE_H

#include <vector>

#include "brArray.h"
#include "brVector.h"

// View of a planar convex polygon of 3 or 4 corners owned by the caller. Both polygons of a
// pair operation have the same corner count.
class brCvxPlgn {
public:
  enum { RawPlane = 1, UnitPlaneSet = 2 };

  brCvxPlgn() : n(0), c(nullptr), off(0.0), flags(0) {}
  void Init(brVector *const *corners, int count);
  // Raw plane (c1 - c0) x (c2 - c0) and its offset, once.
  void Plane();
  // Foot of p on the plane; the unit plane is made on first need.
  brVector UnitPlane(brVector const &p);
  brBool Contains(brVector const &p);
  brBool EdgeCross(int k, brVector const &a, brVector const &b, brVector *out);
  static brBool SegCross(brVector const &a, brVector const &b, brVector const &c, brVector const &d);
  brBool Coplanar(brCvxPlgn &o, brVector *out);
  int SideCode(brCvxPlgn &o, double *dist);
  void Interval(int axis, double const *dist, double &lo, double &hi) const;
  brBool CrossPnt(brCvxPlgn &o, double const *dist, brVector *out);
  // coplanar 0: two polygons in one plane do not count as intersecting; 1: they are tested.
  brBool Intersect(brCvxPlgn &o, int coplanar, brVector *out);

  brVector const &C(int k) const { return *c[k]; }

  int n;
  brVector *const *c;
  brVector nrm;
  double off;
  int flags;
};

class brPlgnDist;

// A triangle or rectangle with its edge slabs and outer edge planes, for the feature search.
class brVorPlgn : public brCvxPlgn {
public:
  brVorPlgn() : mv(nullptr) {}
  brVorPlgn(brVorPlgn const &) = delete;
  brVorPlgn &operator=(brVorPlgn const &) = delete;

  void Set(brVector *const *corners, int count);
  void SetRect(brVector *const *corners);
  // Prepares the rectangle on four corner vectors that MoveCorner and MoveEdge then change.
  void SetMovable(brVector *corners);
  void MoveCorner(int k, brVector const &g);
  void MoveEdge(int k, brVector const &g);
  // 2k+1 corner k, 2k+2 edge k, 0 above or below the face, -1 outside an edge plane with no
  // region claiming the point.
  int Feature(brVector const &p) const;
  // Squared distance from p to the feature (found when code is null or -1 and written back);
  // a point no region claims gets the least distance over every feature.
  double PntDist2(brVector const &p, int *code, brVector *closest);

  brBool CornerCorner(brVorPlgn &b, int i, int j, brPlgnDist &q);
  brBool EdgeCorner(brVorPlgn &b, int i, int j, brPlgnDist &q);
  brBool EdgeEdge(brVorPlgn &b, int i, int j, brPlgnDist &q);
  brBool FaceCorner(brVorPlgn &b, int j, brPlgnDist &q);
  brBool FaceFace(brVorPlgn &b, brPlgnDist &q);

  brVector e[4];
  double s[4], t[4];
  brVector m[4];
  double o[4];
  brVector *mv;

private:
  int Prev(int k) const { return k == 0 ? n - 1 : k - 1; }
  int Next(int k) const { return k + 1 == n ? 0 : k + 1; }
  bool InCornerRegion(int k, brVector const &p) const;
  bool InEdgeRegion(int k, brVector const &p) const;
  brVector *mvp[4];
};

// One polygon-pair query: side caches, tried corner pairs, the result and its points.
class brPlgnDist {
public:
  brPlgnDist(brVector *p1, brVector *p2) : d2(0.0), out1(p1), out2(p2), a(nullptr), b(nullptr) {}
  void Record(brVorPlgn const &x, brVector const &px, brVorPlgn const &y, brVector const &py);
  double Dist(brVorPlgn &pa, brVorPlgn &pb);

  signed char S1[4][4], S2[4][4];
  unsigned char D[4][4];
  double d2;
  brVector *out1, *out2;
  brVorPlgn *a, *b;
};

// Leaf triangle list: null-terminated; each entry points at a triangle's three corner pointers.
typedef brVector *const *brTriCorners;

// Least squared distance between a triangle of l1 and one of l2 (+infinity when either is
// empty, outputs untouched then).
double brDistTriSets(brTriCorners const *l1, brTriCorners const *l2, brVector *p1, brVector *p2);
// Squared distance between two rectangles given as four corner pointers each.
double brDistRectRect(brVector *const *r1, brVector *const *r2);

// --- convex hull ---

class brCHullFace {
public:
  brCHullFace(int a, int b, int c, brArray<brVector> const &pts);
  brCHullFace(int a, int b, brArray<brVector> const &pts, brVector const &plane);

  int c[3];
  brCHullFace *nbr[3];
  int mark;
  int slot;
  brVector nrm;
  double off;
  double area;
};

// Axis extents of a point set with the index of the point at each (min x, max x, min y,
// max y, min z, max z).
struct brExtent {
  double lo[3], hi[3];
  int at[6];
  void Clear();
  void Add(brVector const &p, int i);
  double Volume() const;
  void Sizes(double s[3]) const;
};

struct brBoxFit {
  brVector centre;
  brVector axis[3];
  double half[3];
};

struct brRSSFit {
  brVector centre;
  brVector axis[2];
  double half[2];
  double radius;
};

class brCHull {
public:
  // At least one point.
  explicit brCHull(brArray<brVector> const &pts);
  ~brCHull();
  brCHull(brCHull const &) = delete;
  brCHull &operator=(brCHull const &) = delete;

  // Adds the farthest outside point; 0 when none is left, for kind 1, or when a step fails.
  int Step();
  void ExtremePair(brVector &a, brVector &b) const;
  void Triangulate();
  void FitBox(brBoxFit &out);

  int Kind() const { return kind; }
  brArray<brCHullFace *> const &Facets() const { return facets; }
  brArray<brVector> const &Points() const { return points; }
  int FarPoint() const { return farPnt; }

private:
  bool InitFlat(bool force);
  bool InitTetra();
  bool WideQuad(double thr, int q[4]) const;
  void MakeTriangle(int a, int b, int c);
  void MakeTetra(int a, int b, int c, int d);
  void Assign();
  int Step2D();
  int Step3D();
  void SpreadMark(brCHullFace *t, std::vector<brCHullFace *> *next);
  // Kind 1 (all points on a line): the normal is zero; the farthest point becomes -1.
  bool IsDegenerate();
  bool LinkCone(std::vector<brCHullFace *> const &fresh);
  void Reassign(brCHullFace **fresh, int count);
  void Place(brCHullFace *f, int slot);

  brArray<brVector> points;
  brArray<brVector> input;
  brArray<double> best;
  brArray<int> owner;
  brArray<brCHullFace *> facets;
  brVector plane;
  brExtent ext;
  double farHeight;
  int farPnt;
  int kind;
  double hullTol;
  double tol;
  bool failed;
};

// Bit set over a char array: bit i is bit i mod 8 of byte i / 8.
class brBitSet {
public:
  void Resize(int n) { bytes.Resize(n / 8 + 1); }
  void ClearAll();
  bool Test(int i) const { return (bytes[i >> 3] >> (i & 7)) & 1; }
  void Set(int i) { bytes[i >> 3] = static_cast<char>(bytes[i >> 3] | (1 << (i & 7))); }
  void Clear(int i) { bytes[i >> 3] = static_cast<char>(bytes[i >> 3] & ~(1 << (i & 7))); }
  int Bits() const { return 8 * bytes.Size(); }

private:
  brArray<char> bytes;
};

// The area-weighted second moments of a set of triangles, added one at a time, and the
// principal axes they give.
struct brBoxMoments {
  double C[3][3] = {};
  brVector sum;
  double T = 0.0;
  void Add(brVector const &a, brVector const &b, brVector const &c, double area);
  // Unit principal axes, largest spread first; false when no triangle had an area.
  bool Axes(brVector e[3]) const;
};

// The box of the extents lo..hi along the axes e: centre, axes ordered by size (largest
// first) and half sizes.
void brBoxFromExtents(brVector const e[3], double const lo[3], double const hi[3], brBoxFit &out);

void brFitBox(brArray<brVector> const &pts, brBoxFit &out);
void brFitRSS(brArray<brVector> const &pts, brRSSFit &out, brBoxFit const *box);
void brGrowRSS(brArray<brVector> const &pts, brRSSFit &fit);

#endif
