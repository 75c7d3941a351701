// brPolygon: the geometric kernel's indexed polygon set.
#ifndef BR_POLYGON_H
#define BR_POLYGON_H

#include "brArray.h"
#include "brGeomBase.h"
#include "brVector.h"

class brMatrix;
class brPolyln;

// Points, a point index list (faces as runs of non-negative indices, each ended by a
// negative entry, -1 when written), optional normals, texture coordinates and colours,
// each either parallel to the points (its index list empty) or reached through its own
// index list that runs parallel to the point index list; then a flag word.
// Copies share all eight arrays (no copy-on-write); Copy makes new storage.
class brPolygon {
public:
  enum { Ccw = 1, Cvx = 2, Err = 4 };

  brPolygon();
  brPolygon(brPolygon const &) = default;
  brPolygon &operator=(brPolygon const &p);
  ~brPolygon() = default;

  // The arrays given are copied into new storage; the flag word becomes Ccw + 2 * Cvx.
  brPolygon(brArray<brVector> const &pnt, brArray<int> const &idx, brBool ccw, brBool cvx);
  brPolygon(brArray<brVector> const &pnt, brArray<int> const &idx, brArray<brVector> const &norm,
            brBool ccw, brBool cvx);
  brPolygon(brArray<brVector> const &pnt, brArray<int> const &idx, brArray<brVector> const &norm,
            brArray<brVector> const &crd, brBool ccw, brBool cvx);
  brPolygon(brArray<brVector> const &pnt, brArray<int> const &idx, brArray<brVector> const &norm,
            brArray<brVector> const &crd, brArray<brVector> const &col, brBool ccw, brBool cvx);
  brPolygon(brArray<brVector> const &pnt, brArray<int> const &idx, brArray<brVector> const &norm,
            brArray<brVector> const &crd, brArray<int> const &normIdx,
            brArray<int> const &crdIdx, brBool ccw, brBool cvx);
  brPolygon(brArray<brVector> const &pnt, brArray<int> const &idx, brArray<brVector> const &norm,
            brArray<brVector> const &crd, brArray<brVector> const &col,
            brArray<int> const &normIdx, brArray<int> const &crdIdx, brArray<int> const &colIdx,
            brBool ccw, brBool cvx);
  // Buffers with counts in member order; a count of 0 (or below) leaves that array empty.
  brPolygon(brVector const *pnt, int nPnt, int const *idx, int nIdx, brVector const *norm,
            int nNorm, brVector const *crd, int nCrd, brVector const *col, int nCol,
            int const *normIdx, int nNormIdx, int const *crdIdx, int nCrdIdx, int const *colIdx,
            int nColIdx, brBool ccw, brBool cvx);

  brPolygon Copy() const;
  // Empties all eight arrays; the flag word stays.
  brPolygon &Clear();

  brBool TstCcw() const { return (flag & Ccw) ? 1 : 0; }
  brBool TstCvx() const { return (flag & Cvx) ? 1 : 0; }
  brBool TstErr() const { return (flag & Err) ? 1 : 0; }
  brPolygon &SetCcw() { flag |= Ccw; return *this; }
  brPolygon &ClrCcw() { flag &= ~Ccw; return *this; }
  brPolygon &TglCcw() { flag ^= Ccw; return *this; }
  brPolygon &SetCvx() { flag |= Cvx; return *this; }
  brPolygon &ClrCvx() { flag &= ~Cvx; return *this; }
  brPolygon &TglCvx() { flag ^= Cvx; return *this; }
  brPolygon &SetErr() { flag |= Err; return *this; }
  brPolygon &ClrErr() { flag &= ~Err; return *this; }
  brPolygon &TglErr() { flag ^= Err; return *this; }
  int &GetFlag_() { return flag; }

  // One family of accessors per member; positions are not tested.
#define BR_POLYGON_MEMBER(Name, T, field)                                                   \
  int Name##Size() const { return field.Size(); }                                           \
  T &Get##Name(int i) const { return field[i]; }                                            \
  brArray<T> &Get##Name##_() { return field; }                                              \
  brPolygon &Name##Resize(int n) { field.Resize(n); return *this; }                         \
  brPolygon &Add##Name(T const &v) {                                                        \
    T c = v; /* v may live in the storage that the growth replaces */                       \
    field.Resize(field.Size() + 1);                                                         \
    field[field.Size() - 1] = c;                                                            \
    return *this;                                                                           \
  }                                                                                         \
  brPolygon &Add##Name(brArray<T> const &a) {                                               \
    if (a.Size() > 0) field.Insert(a.Data(), a.Size(), -1);                                 \
    return *this;                                                                           \
  }                                                                                         \
  brPolygon &Clr##Name() { field.Clear(); return *this; }                                   \
  brArray<T> Copy##Name() const { return field.Copy(); }                                    \
  brPolygon &Set##Name(brArray<T> const &a, int pos) {                                      \
    for (int j = 0; j < a.Size(); j++) field[pos + j] = a[j];                               \
    return *this;                                                                           \
  }                                                                                         \
  brPolygon &Set##Name(T const &v, int pos) { field[pos] = v; return *this; }

  BR_POLYGON_MEMBER(Pnt, brVector, pnt)
  BR_POLYGON_MEMBER(Idx, int, idx)
  BR_POLYGON_MEMBER(Norm, brVector, norm)
  BR_POLYGON_MEMBER(Crd, brVector, crd)
  BR_POLYGON_MEMBER(Col, brVector, col)
  BR_POLYGON_MEMBER(NormIdx, int, normIdx)
  BR_POLYGON_MEMBER(CrdIdx, int, crdIdx)
  BR_POLYGON_MEMBER(ColIdx, int, colIdx)
#undef BR_POLYGON_MEMBER

  // Vertex count of the next face at or after pos, with its extent [start, end);
  // 0 (start = end = size) at the end of the list.
  int NextFace(int pos, int &start, int &end) const;

  // Appends other with index offsets. Throws brErrInvPolygon when the optional arrays or
  // the Ccw bits disagree; the set is unchanged then.
  brPolygon &Merge(brPolygon const &other);
  // keep set (or no attribute index list): only the used values, in order of first use;
  // otherwise one point per corner and no attribute index lists.
  brPolygon Reindex(brBool keep) const;
  // Every face as triangles, in corner form; throws brErrInvPolygon without Ccw.
  brPolygon Triangulate() const;
  // Points as points, normals as directions.
  brPolygon &Trans(brMatrix const &m);

  // Merges coincident points (and attributes) within tol and renumbers the index lists.
  brPolygon &Unify(double tol);
  // Rebuilds the normals from the corners meeting at each point, keeping creases
  // sharper than angle (radians).
  brPolygon &SmoothNorm(double angle);

  // Shortest distances from the triangles (groups of four index entries); +infinity and
  // position -1 when there is none. Outputs may be null.
  double Dist(brVector const &q, brVector *pnt, int *face) const;
  double Dist(brPolyln const &pl, brVector *pnt, brVector *plPnt, int *face, int *seg) const;
  double Dist(brPolygon const &other, brVector *pnt, brVector *otherPnt, int *face,
              int *otherFace) const;

  // Points where the polyline's segments meet the triangles (needs Cvx).
  brArray<brVector> Cross(brPolyln const &pl) const;
  // The curves where the triangles of the two sets cross (both need Cvx).
  brPolyln Cross(brPolygon const &other) const;
  // The section of the triangles by the plane through org with normal nrm.
  brPolyln CrossPlane(brVector const &org, brVector const &nrm) const;
  // Points where the line through a (parameter 0) and b (parameter 1) crosses the faces, of
  // any number of corners, each point once (also beyond a and b); a face is only tried when
  // its box meets the line. The line's parameters in step when params is given.
  brArray<brVector> CrossSeg(brVector const &a, brVector const &b, brArray<double> *params) const;

private:
  friend double brPlgnArea(brPolygon const &p);
  // Triangles of the face of n corners at position s, through the surface library.
  brPolygon CutFace(int s, int n, bool const *carry) const;

  brArray<brVector> pnt;
  brArray<int> idx;
  brArray<brVector> norm;
  brArray<brVector> crd;
  brArray<brVector> col;
  brArray<int> normIdx;
  brArray<int> crdIdx;
  brArray<int> colIdx;
  int flag;
};

// Half the length of (p1 - p0) x (p2 - p0).
double brTriArea(brVector const &p0, brVector const &p1, brVector const &p2);
// The sum of brTriArea over the set's index list read in groups of four (three point indices
// and the separator); a group naming a missing point adds nothing.
double brPlgnArea(brPolygon const &p);

// Covers one face of n corners (five or more, or a warped quadrilateral) with triangles through
// the current world's surface library: the corners, and for normals, texture coordinates and
// colours the corner values or null when they are not carried. Answers false when there is no
// library to ask; set by the world when it installs its geometry.
typedef bool (*brPolygonCutFn)(int n, brVector const *corners, brVector const *const *attrs,
                               brPolygon &out);
extern brPolygonCutFn brPolygonCut;

#endif
