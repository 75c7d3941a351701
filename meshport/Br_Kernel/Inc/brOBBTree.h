// brOBBTree: the bounding volumes and primitive sets of the bounding-volume tree. Every
// distance here is squared; +infinity means no result.
#ifndef BR_OBB_TREE_H
#define BR_OBB_TREE_H

#include "brArray.h"
#include "brMeasure.h"
#include "brMemory.h"
#include "brRSSTree.h"
#include "brVector.h"

class brFace;
class brMatrix;
class brPolygon;

// Abstract volume of a tree node.
class brBndVol : public brMemory {
public:
  brBndVol() {}
  ~brBndVol() override {}
  // Mode 0: a lower bound of the squared distance between the two volumes.
  virtual double Dist2(brBndVol const &other, int mode) const;
  // A lower bound of the mode 0 value that costs less to find (by default that value itself).
  virtual double Dist2Quick(brBndVol const &other) const { return Dist2(other, 0); }
  // The mode 0 value for volumes left as they were made (by default Dist2 itself).
  virtual double Dist2Made(brBndVol const &other) const { return Dist2(other, 0); }
  // Dist2Made where it is at most lim; anything above lim where the value is (only a caller
  // that drops values above lim may ask).
  virtual double Dist2MadeUpTo(brBndVol const &other, double lim) const { (void)lim; return Dist2Made(other); }
  // 1 for the swept-sphere rectangle.
  virtual int Kind() const = 0;
  virtual float Size() const = 0;
};

// The points within radius of the rectangle corner + s edge[0] + t edge[1], s, t in [0, 1].
class brRSSVol : public brBndVol {
public:
  // Fits the volume to at least one point, starting from box (fitted to the same points)
  // when given.
  brRSSVol(brArray<brVector> const &pts, brBoxFit const *box);

  double Dist2(brBndVol const &other, int mode) const override;
  int Kind() const override { return 1; }
  float Size() const override { return size; }
  // corner, corner + edge0, corner + edge0 + edge1, corner + edge1.
  void Corners(brVector out[4]) const;

  // The gaps between the volumes' spans along the line of their centres and along the
  // rectangles' axes.
  double Dist2Quick(brBndVol const &other) const override;
  // From the frames made with the volumes.
  double Dist2Made(brBndVol const &other) const override;
  double Dist2MadeUpTo(brBndVol const &other, double lim) const override;

  brVector corner;
  brVector edge[2];
  double radius;
  float size;
  // For the distance search, made with the volume: the rectangle's frame and a sphere around
  // the whole volume (Dist2Quick and Dist2Made read these; Dist2 the fields above as they
  // stand).
  brRSSRect frame;
  brVector centre;
  double reach;
};

// The data that the sets of one tree share.
class brBVData : public brMemory {
public:
  brBVData() {}
  ~brBVData() override {}
  // Drops what only the build needs.
  virtual void Compact() {}
};

// Abstract set of primitives that a tree splits until the pieces are small.
class brBVPrimSet : public brMemory {
public:
  brBVPrimSet() {}
  brBVPrimSet(brBVPrimSet const &) = delete;
  brBVPrimSet &operator=(brBVPrimSet const &) = delete;
  ~brBVPrimSet() override {}
  // Least squared distance between the primitives of the two sets, closest points out.
  virtual double Dist(brBVPrimSet const &other, brVector *p, brVector *q) const;
  // The same for a search that only takes answers below cut: exact (with its points) when
  // below cut, otherwise any value of at least cut, the points then left as they are or
  // set to a pair farther than cut.
  virtual double DistBelow(brBVPrimSet const &other, double /*cut*/, brVector *p, brVector *q) const {
    return Dist(other, p, q);
  }
  // 1 for a triangle list; a face set answers its volume type.
  virtual int Kind() const = 0;
  // 1 with two new sets, 0 when the set cannot be split (nothing made then).
  virtual int Split(int depth, brBVPrimSet **first, brBVPrimSet **second) = 0;
  virtual brBndVol *MakeVolume() = 0;
  // The set in leaf form: itself or a new set.
  virtual brBVPrimSet *AsLeaf() { return this; }
  virtual int MemSize() const = 0;
  virtual brBVData *Data() const { return nullptr; }
};

// The triangle mesh shared by the sets and lists of one tree.
class brOBBMesh : public brBVData {
public:
  // From a polygon set of triangles, each three point indices and a separator;
  // brErrInvPolygon for an index outside the points or a group cut short.
  explicit brOBBMesh(brPolygon const &p);
  void Compact() override;

  int TriCount() const { return corners.Size() / 3; }
  brVector Centroid(int tri) const { return centroids[tri]; }
  // The distinct corner points of the triangles in the order of their first use.
  brArray<brVector> UniquePoints(brArray<int> const &tris) const;
  // A box along the principal axes of the triangles' area moments, around their corners, or
  // around every mesh point when `everyPoint` is set.
  void FitBox(brArray<int> const &tris, bool everyPoint, brBoxFit &out) const;

  brArray<brVector> vertices;
  // Three per triangle, each the address of a point of vertices.
  brArray<brVector *> corners;
  brArray<brVector> centroids;
  brArray<double> areas;

private:
  // One bit per vertex for UniquePoints, all clear between calls.
  mutable brBitSet seen;
};

// A leaf's triangles: a null-terminated block of pointers, each at a triangle's three corner
// entries inside a mesh's corners.
class brOBBTriList : public brBVPrimSet {
public:
  ~brOBBTriList() override;
  double Dist(brBVPrimSet const &other, brVector *p, brVector *q) const override;
  double DistBelow(brBVPrimSet const &other, double cut, brVector *p, brVector *q) const override;
  int Kind() const override { return 1; }
  int Split(int, brBVPrimSet **, brBVPrimSet **) override { return 0; }
  int MemSize() const override { return 4 * (count + 1); }
  brArray<brVector> UniquePoints() const;
  int Count() const { return count; }

  brTriCorners *entries;

protected:
  brOBBTriList(brOBBMesh const &mesh, brArray<int> const &tris);
  int count;
};

// Triangle list whose volume is a swept-sphere rectangle.
class brOBBRSSTriList : public brOBBTriList {
public:
  brOBBRSSTriList(brOBBMesh const &mesh, brArray<int> const &tris) : brOBBTriList(mesh, tris) {}
  brBndVol *MakeVolume() override;
};

// The triangles of a face list (or a part of them) over one shared mesh.
class brOBBFaceSet : public brBVPrimSet {
public:
  // Tessellates the faces that carry a surface, placed by m, with the tessellation mode,
  // count and tolerance given; type 4 (swept-sphere rectangles). The mesh made here passes to
  // the tree built over the set (Data), which deletes it.
  brOBBFaceSet(brArray<brFace *> const &faces, brMatrix const &m, int mode, int count, double tol,
               int type);
  // A part of the parent's triangles (which passed the area test).
  brOBBFaceSet(brArray<int> const &tris, brOBBFaceSet const &parent);
  ~brOBBFaceSet() override {}

  int Kind() const override { return type; }
  int Split(int depth, brBVPrimSet **first, brBVPrimSet **second) override;
  brBndVol *MakeVolume() override;
  brBVPrimSet *AsLeaf() override { return MakeChild(tris, 1); }
  int MemSize() const override { return 184; }
  brBVData *Data() const override { return mesh; }

  brArray<int> tris;
  brVector mean;
  int type;
  brBoxFit fit;
  brOBBMesh *mesh;

private:
  int SplitAlong(brVector const &axis, brBVPrimSet **first, brBVPrimSet **second);
  brBVPrimSet *MakeChild(brArray<int> const &list, int force);
  // Area-weighted mean of the triangles' centroids.
  void SetMean();
};

#endif
