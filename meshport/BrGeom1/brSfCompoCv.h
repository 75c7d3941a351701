// What the composite surface asks of composite curves: a curve over its grid rows and
// columns, the joint test of such a row, and one-segment curves in place of a patch's cubics.
#ifndef BR_SF_COMPO_CV_H
#define BR_SF_COMPO_CV_H

#include "brGeomElem.h"

// A new composite curve over the joint parameters with 3 (k - 1) + 1 control points.
brCvData *brSfCompoCurve(brArray<double> const &knots, brArray<brVector> const &pts);
// A new composite curve element through points with derivatives at parameters (curve
// tolerance tol).
brCurve brSfCompoCurvePnt(brArray<double> const &prms, brArray<brVector> const &pts, brArray<brVector> const &ders,
                          double tol);
// The composite curve's consistency code for such a row (0 sound).
int brSfCompoCurveCheck(brArray<double> const &knots, brArray<brVector> const &pts);
// A composite curve of one segment with the ends and end derivatives of c; c is deleted.
// Null stays null.
brCvData *brSfCompoOneSeg(brCvData *c);

// Division parameters for m steps snapped onto nearby joints (1), or nothing when m is not
// below the joint count (0).
int brSfCompoSnapDiv(int m, brArray<double> const &knots, brArray<double> *out);

// The composite curve's numerical helpers: the tangent factor that brings a Hermite segment
// through a middle point; joint parameters from tangent magnitude pairs (kept joints out);
// B-spline knots mapped onto [0, 1] (n control points, n + 4 knots); the Bezier form of a
// cubic B-spline (joints and points out, the largest interior multiplicity back).
double brSfCompoMidFactor(brVector const &P0, brVector const &P1, brVector const &T0, brVector const &T1,
                          brVector const &Q);
brArray<double> brSfCompoJointParams(brArray<double> const &m, double tol, brArray<int> *kept);
void brSfCompoNormKnots(int n, brArray<double> &knots);
int brSfCompoBsplToBez(int n, brArray<double> const &knots, brArray<brVector> const &pts, double tol,
                       brArray<double> *joints, brArray<brVector> *bez);

// Shared helpers of the composite sources: 1 - t of every parameter in reversed order (the
// ends stay exactly 0 and 1); a vector made unit, or zero when its square is zero within the
// squared distance tolerance; the world's level-0 surface library (one of our own outside a
// world).
brArray<double> brSfFlipPrm(brArray<double> const &q);
brVector brSfUnitSq(brVector const &v);
class brSfLib0;
brSfLib0 &brSfLevel0();

#endif
