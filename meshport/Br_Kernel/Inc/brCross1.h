// brCross1: the level-1 crossing library: the point tests of level 0, the crossings of
// straight geometry (lines with lines, lines with planes, planes with planes), whose faces'
// straight loops bound the regions crossed, the distances between points, curves, surfaces and
// faces, and the interference of a face with an edge or another face.
#ifndef BR_CROSS1_H
#define BR_CROSS1_H

#include "brCross0.h"
#include "brVector.h"

class brCvLine;
class brFace;

// The squared least distance between the triangles of two face lists through volume trees,
// with the closest points; installed by the proximity module (null without it).
typedef double (*brCrossFaceDistFn)(brArray<brFace *> const &a, brMatrix const *ma, brArray<brFace *> const &b,
                                    brMatrix const *mb, int mode, int count, double tol, brVector *pa,
                                    brVector *pb);
extern brCrossFaceDistFn brCrossFaceDist;

class brCross1 : public brCross0 {
public:
  int CvCrossCv(brCurve const &a, brCurve const &b, brArray<brPoint> *out) override;
  int SfCrossCv(brSurface const &s, brCurve const &c, brArray<brPoint> *out, int outer) override;
  int SfCrossSfEx(brSurface const &a, brSurface const &b, brArray<brPoint> const &pts, brArray<brCurve> *curves,
                  brArray<int> *first, brArray<int> *second, int outer, int strict) override;
  int SfCrossSf(brSurface const &a, brSurface const &b, brArray<brCurve> *curves, int outer) override;

  double DistPtPt(brPoint const &a, brPoint const &b, brMatrix const *ma, brMatrix const *mb) override;
  double DistPtCv(brCurve const &c, brPoint const &p, brPoint *out, brMatrix const *mc, brMatrix const *mp,
                  int mode, int count, double tol) override;
  double DistPtSf(brSurface const &s, brPoint const &p, brPoint *out, brMatrix const *ms, brMatrix const *mp,
                  int mode, int count, double tol) override;
  double DistCvCv(brCurve const &a, brCurve const &b, brPoint *outA, brPoint *outB, brMatrix const *ma,
                  brMatrix const *mb, int mode, int count, double tol) override;
  double DistCvSf(brSurface const &s, brCurve const &c, brPoint *outS, brPoint *outC, brMatrix const *ms,
                  brMatrix const *mc, int mode, int count, double tol) override;
  double DistSfSf(brSurface const &a, brSurface const &b, brPoint *outA, brPoint *outB, brMatrix const *ma,
                  brMatrix const *mb, int mode, int count, double tol) override;
  int IntfFcEd(brSurface const &s, brCurve const &c, brMatrix const &ms, brMatrix const &mc, int mode, int count,
               double tol, brArray<brVector> *points) override;
  int IntfFcFc(brSurface const &a, brSurface const &b, brMatrix const &ma, brMatrix const &mb, int mode, int count,
               double tol, brPolyln *curves) override;

  // Closest points: each answers the distance, or -1 when its method finds none.
  static double NearPtPt(brPoint const &a, brPoint const &b, brMatrix const *ma, brMatrix const *mb);
  static double NearPtCv(brCurve const &c, brPoint const &p, brPoint *out, double *t, brMatrix const *mc,
                         brMatrix const *mp);
  static double NearPtSf(brSurface const &s, brPoint const &p, brPoint *out, double *u, double *v, int clamp,
                         brMatrix const *ms, brMatrix const *mp);
  double NearPtFc(brSurface const &s, brArray<brBound> const &bounds, brPoint const &p, brPoint *out,
                  brMatrix const *ms, brMatrix const *mp, int mode, int count, double tol);
  double NearPtSfEx(brSurface const &s, brPoint const &p, brPoint *out, brMatrix const *ms, brMatrix const *mp,
                    int mode, int count, double tol);
  static double NearCvSf(brSurface const &s, brCurve const &c, brPoint *outS, brPoint *outC, brMatrix const *ms,
                         brMatrix const *mc, int mode, int count, double tol);
  double NearSfSf(brSurface const &a, brSurface const &b, brPoint *outA, brPoint *outB, brMatrix const *ma,
                  brMatrix const *mb, int mode, int count, double tol);
  static int IsSphere(brSurface const &s, brVector *centre, double *radius);
  static int IsCylinder(brSurface const &s, brVector *start, brVector *end, double *radius);
  // 1 when a point or segment midpoint of the polyline projects into the face and none of
  // those that do lies farther than limit from it.
  int PtsOnFc(brSurface const &s, brArray<brBound> const &bounds, brArray<brVector> const &pts, int mode,
              int count, double limit);

  // A sphere (centre in a, radius) or a cylinder (axis from a to b, radius) placed in space.
  struct Shape {
    int kind = 0;  // 0 general, 1 sphere, 2 cylinder
    brVector a, b;
    double r = 0.0;
  };
  // The analytic family, the analytic face first (a general face's shape and bounds are not
  // read); -1 when the closed form does not apply.
#define BR_CROSS1_NEAR_ANALYTIC(Name)                                                                      \
  double Name(brSurface const &A, Shape const &sa, brArray<brBound> const &ba, brSurface const &B,          \
              Shape const &sb, brArray<brBound> const &bb, brPoint *outA, brPoint *outB, brMatrix const *ma, \
              brMatrix const *mb, int mode, int count, double tol);
  BR_CROSS1_NEAR_ANALYTIC(NearSphSph)
  BR_CROSS1_NEAR_ANALYTIC(NearSphCyl)
  BR_CROSS1_NEAR_ANALYTIC(NearCylCyl)
  BR_CROSS1_NEAR_ANALYTIC(NearSphSf)
  BR_CROSS1_NEAR_ANALYTIC(NearCylSf)
#undef BR_CROSS1_NEAR_ANALYTIC

private:
  // The index of p in the list: an equal point already there (overwritten by p when replace
  // is set), else p appended.
  int AddPnt(brArray<brPoint> &list, brPoint const &p, int replace);
  // Segments between neighbouring points of pts along the line; mode 0 the crossing line of
  // two planes, 1 a boundary line of one of them.
  void LineSegs(brSurface const &a, brSurface const &b, brArray<brPoint> const &pts, brCvLine const &line,
                double tolStart, double tolEnd, double tolLine, brArray<brCurve> &curves, brArray<int> &first,
                brArray<int> &second, int outer, int mode, int strict);
  // Whether the face of a plane needs every segment's midpoint tested (holes, or a turn
  // against the normal).
  int IsConcave(brSurface const &s);
  // Closed form from two reference points: candidates ra + rA n and rb - rB n on the faces
  // (a zero radius keeps the reference point, which lies on its face already).
  double NearRefs(brSurface const &A, brArray<brBound> const &ba, double rA, brVector const &ra, bool testA,
                  brSurface const &B, brArray<brBound> const &bb, double rB, brVector const &rb, bool testB,
                  double threshold, brPoint *outA, brPoint *outB, brMatrix const *ma, brMatrix const *mb,
                  int mode, int count, double tol, brPoint const *footB);
  // Walks of interference: every boundary edge of a's face against b.
  int EdgeClass(brSurface const &a, brSurface const &b, brMatrix const &ma, brMatrix const &mb, int mode,
                int count, double tol, bool anyContact);
};

#endif
