// brCvLib0: the curve library at levels 0 and 1. Level 0 makes lines and cubic Bezier curves;
// level 1 reads records of its own and takes the builders of level 0.
#ifndef BR_CVLIB0_H
#define BR_CVLIB0_H

#include "brCvLib.h"

// Turns arguments or stored records into curve elements returned by value, in two levels. brCvLib0
// overrides all the pure virtuals of brCvLib, so it can be used by itself, while its composite
// forms stay the inherited ones that refuse. brCvLib1 keeps the line, corner and cubic builders
// and overrides every composite form. Reading is split in the same way: ReadAt is the shared,
// non-virtual record reader, and the virtual ReadDatum is the point where a level adds datum kinds
// of its own.
class brCvLib0 : public brCvLib {
public:
  // Declared here without a body; under the Itanium C++ ABI this first non-inline virtual makes
  // the vtable come out in the source file that defines it.
  ~brCvLib0() override;
  brCurve Read(int mode, char const *buf, int len, int *used) const override;
  brCurve Line(brVector const &s, brVector const &e, brSfData *base) const override;
  // The last argument alone picks the overload: a double selects the 3-D form, a brSfData pointer
  // or nullptr the base form. A plain 0 converts equally well to both and is ambiguous.
  brCurve Line(brVector const &s, brVector const &e, double tol) const override;
  brCurve Corner(brVector const &p0, brVector const &p1, brVector const &p2, double factor,
                 brSfData *base) const override;
  brCurve Bez3Vec(brVector const &p0, brVector const &p1, brVector const &p2, brVector const &x,
                  brSfData *base) const override;
  brCurve Corner(brVector const &p0, brVector const &p1, brVector const &p2, double factor,
                 double tol) const override;
  brCurve Bez3Vec(brVector const &p0, brVector const &p1, brVector const &p2, brVector const &x,
                  double tol) const override;
  brCurve Bez3(brVector const *pts, brSfData *base) const override;
  // No count is passed, so pts must point at four readable points, pts[0] to pts[3].
  brCurve Bez3(brVector const *pts, double tol) const override;
  // The one body of the Bez3Vec forms: 3-D with the tolerance when base is null, else in the
  // base's parameter plane.
  virtual brCurve Bez3Vec(brVector const &p0, brVector const &p1, brVector const &p2, brVector const &x,
                          double tol, brSfData *base) const;

protected:
  // The record reader of a level: the datum kinds beyond line and cubic Bezier are the
  // level's to answer (ReadDatum).
  brCurve ReadAt(int level, int mode, char const *buf, int len, int *used) const;
  // A new datum of the kind from its record; used gets 0 when it could not be read.
  virtual brCvData *ReadDatum(int kind, int mode, char const *buf, int len, int *used) const;
};

// Level 1 (its own module): composite curves besides the level-0 curves.
class brCvLib1 : public brCvLib0 {
public:
  // Also defined out of line, so level 1's vtable stays with the module that holds its code.
  ~brCvLib1() override;
  brCurve Read(int mode, char const *buf, int len, int *used) const override;
  brCurve CompoIdx(int n, double const *knots, brVector const *pts, double fitTol, brSfData *base) const override;
  // Neither array carries its length: n = 5 needs 5 points in pts and 9 values in knots. fitTol
  // and tol are both doubles, so exchanging them still compiles.
  brCurve CompoIdx(int n, double const *knots, brVector const *pts, double fitTol, double tol) const override;
  // The array sizes follow from count: 2 segments take 3 points, 4 tangents in the order start,
  // end, start, end, and either 2 middle points or none.
  brCurve CompoCnt(int count, brArray<brVector> const &pts, brArray<brVector> const &tans,
                   brArray<brVector> const &mids, double fitTol, brSfData *base) const override;
  brCurve CompoCnt(int count, brArray<brVector> const &pts, brArray<brVector> const &tans,
                   brArray<brVector> const &mids, double fitTol, double tol) const override;
  // mids is counted per segment and not per point, so 4 points go with 3 middle points or an empty
  // array.
  brCurve CompoPntEx(brArray<double> const &prms, brArray<brVector> const &pts, brArray<brVector> const &ders,
                     brArray<brVector> const &mids, double fitTol, brSfData *base) const override;
  brCurve CompoPnt(brArray<double> const &prms, brArray<brVector> const &pts, brArray<brVector> const &tans,
                   double fitTol, brSfData *base) const override;
  brCurve CompoPntEx(brArray<double> const &prms, brArray<brVector> const &pts, brArray<brVector> const &ders,
                     brArray<brVector> const &mids, double fitTol, double tol) const override;
  brCurve CompoPnt(brArray<double> const &prms, brArray<brVector> const &pts, brArray<brVector> const &tans,
                   double fitTol, double tol) const override;
  // Despite its name, prms holds turning angles in radians and not curve parameters.
  brCurve CompoVec(brVector const &p, brVector const &axisPnt, brVector const &axisDir, brArray<double> const &prms,
                   double fitTol, brSfData *base) const override;
  brCurve CompoVec(brVector const &p, brVector const &axisPnt, brVector const &axisDir, brArray<double> const &prms,
                   double fitTol, double tol) const override;
  // Segments share their joints, so 3 curves go with 4 joint parameters and 4 joint points.
  brArray<brCurve> CompoPntExKnot(brArray<double> const &prms, brArray<brVector> const &pts,
                                  brArray<brVector> const &ders, brArray<brVector> const &mids, double fitTol,
                                  brSfData *base, brArray<double> *knots, brArray<brVector> *jointPts,
                                  brArray<brVector> *jointDers) const override;
  brArray<brCurve> CompoPntKnot(brArray<double> const &prms, brArray<brVector> const &pts,
                                brArray<brVector> const &tans, double fitTol, brSfData *base, brArray<double> *knots,
                                brArray<brVector> *jointPts, brArray<brVector> *jointDers) const override;
  brArray<brCurve> CompoPntExKnot(brArray<double> const &prms, brArray<brVector> const &pts,
                                  brArray<brVector> const &ders, brArray<brVector> const &mids, double fitTol,
                                  double tol, brArray<double> *knots, brArray<brVector> *jointPts,
                                  brArray<brVector> *jointDers) const override;
  brArray<brCurve> CompoPntKnot(brArray<double> const &prms, brArray<brVector> const &pts,
                                brArray<brVector> const &tans, double fitTol, double tol, brArray<double> *knots,
                                brArray<brVector> *jointPts, brArray<brVector> *jointDers) const override;

protected:
  // Because this is virtual, the reader inherited from level 0 reaches the level-1 kinds without a
  // copy of its own. The composite datum is kind 3, and its record constructor sets used to 0 for
  // a short or damaged record, after which the datum must be discarded.
  brCvData *ReadDatum(int kind, int mode, char const *buf, int len, int *used) const override;
};

#endif
