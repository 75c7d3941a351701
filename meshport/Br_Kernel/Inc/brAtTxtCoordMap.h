// brAtTxtCoordMap: computes the texture coordinates of the corners a file or the user left
// open, one texture region at a time. The region is flattened onto the unit square by a spring
// embedding (its outer border on a circle), then bent through the given coordinates by an
// affine fit and an exponential radial-basis correction. Given coordinates (w = 0) are never
// recomputed; computed ones are written with w = -1.
#ifndef BR_AT_TXT_COORD_MAP_H
#define BR_AT_TXT_COORD_MAP_H

#include <unordered_set>
#include <vector>

#include "brArray.h"
#include "brEdSeq.h"
#include "brGeomElem.h"

class brShell;
class brFace;
class brEdge;
class brVertex;

class brAtTxtCoordMap {
public:
  // s' = m[0][0] x + m[0][1] y + m[0][2], t' = m[1][0] x + m[1][1] y + m[1][2].
  struct Affine {
    double m[2][3] = {{1.0, 0.0, 0.0}, {0.0, 1.0, 0.0}};
    double S(double x, double y) const { return m[0][0] * x + m[0][1] * y + m[0][2]; }
    double T(double x, double y) const { return m[1][0] * x + m[1][1] * y + m[1][2]; }
  };
  // An affine part and radial weights at the sample positions.
  struct Warp {
    Affine A;
    double a = 1.0;
    brArray<double> x, y, ws, wt;
  };

  // Recomputes the texture data of a shell's faces, region by region. Errors of a region
  // clear its texture data and do not pass on.
  static void UpdateShell(brShell *shell);
  // Removes the corner coordinates of the face; with all, also its texture index,
  // projection and transform.
  static void ClearFace(brFace *face, int all);
  static void ClearFaces(brArray<brFace *> const &faces);
  // The coordinates of one region; chains are its border chains, the outer one first, and
  // bound that chain's boundary (both may be replaced).
  static void MapRegion(brArray<brFace *> const &faces, brArray<brEdSeq> &chains, brBound &bound, int txtIdx);

  // The numerical steps.
  static void PlaceBoundary(brArray<brVertex *> const &outer, brArray<double> const &angles);
  static Affine FitAffine(int n, double const *x, double const *y, double const *s, double const *t);
  static double ExpWeight(double d, double a);
  static Warp FitWarp(int n, double a, double const *x, double const *y, double const *s, double const *t);
  static void EvalWarp(Warp const &w, double x, double y, double *s, double *t);

  // Springs across the holes of a face: every hole vertex is linked to a vertex it sees. The
  // face's vertices are added to regionVertices when not yet there.
  static void BridgeHoles(brFace *face, brArray<brVertex *> &regionVertices);
  // One loop of a face as straight sides between its vertices.
  struct Outline;
  // The outlines of the face's loops (the outer loop's and the holes'); the face's vertices
  // are added to region when not yet in inRegion.
  static void FaceOutline(brFace *face, brArray<brVertex *> &region,
                          std::unordered_set<brVertex *> &inRegion, Outline &outer,
                          std::vector<Outline> &holes);
  // Links every hole vertex to the nearest outer vertex it sees, else to the farthest vertex
  // it sees of another hole.
  static void LinkHoles(Outline const &outer, std::vector<Outline> const &holes);
  // 1 when the segment crosses a side of the outline (SegCross).
  static int CrossesOutline(brVector const &a, brVector const &b, Outline const &o, brVector const &n);
  // A link candidate and its order: the larger squared distance first.
  struct Far;
  static bool CmpFar(Far const &x, Far const &y);
  static void AddLink(brVertex *v, int id);
  // 1 when the segment's inner part crosses the supporting line of the side, within the
  // plane of normal n.
  static int SegCross(brVector const &a, brVector const &b, brVector const &s0, brVector const &s1,
                      brVector const &n);

  // Removes the work attributes from the edges and the vertices of both lists (each may be
  // null).
  static void ClearWork(brArray<brEdge *> const *edges, brArray<brVertex *> const *a,
                        brArray<brVertex *> const *b);
};

#endif
