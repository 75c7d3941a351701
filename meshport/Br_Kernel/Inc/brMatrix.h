// brMatrix: the geometric kernel's 4x4 transformation.
#ifndef BR_MATRIX_H
#define BR_MATRIX_H

#include "brGeomBase.h"
#include "brVector.h"

// Sixteen doubles row-major; points are row vectors on the left (p' = p * m), so rows
// 0..2 are the images of the unit axes and row 3 the translation. a * b applies a first.
// F is 1 when the 3x3 part is known to be a rotation (rigid motion).
class brMatrix {
public:
  brMatrix();
  brMatrix(brMatrix const &) = default;
  brMatrix &operator=(brMatrix const &) = default;
  ~brMatrix() = default;
  // Frame from an origin and three axes (the rows); tol < 0 takes the axes as rigid.
  // Throws brErrInvVector when the axes are neither a rigid frame nor invertible.
  brMatrix(brVector const &org, brVector const &ax, brVector const &ay, brVector const &az,
           double tol, double tol2, brPrjType prj = 0);

  double M(int i, int j) const { return m[i * 4 + j]; }
  double &M_(int i, int j) { return m[i * 4 + j]; }
  brBool F() const { return f; }
  brBool &F_() { return f; }
  brBool IsMvRot() const { return f; }
  brPrjType Prj() const { return prj; }
  brPrjType &Prj_() { return prj; }
  brPrjType PrjType() const { return prj; }

  // Identity and F = 1; the projection type stays.
  brMatrix &Clear();
  // Copies rows 0..2 into the axes and returns row 3.
  brVector GetAxes(brVector &ax, brVector &ay, brVector &az) const;

  brMatrix &operator*=(brMatrix const &b);
  brMatrix operator*(brMatrix const &b) const;
  brBool IsUnit(double tol = -1.0) const;
  brBool IsSame(brMatrix const &b, double tol = -1.0) const;

  // Each post-multiplies (the new factor acts after the present transform).
  brMatrix &Move(brVector const &v);
  brMatrix &Rotate(brVector const &axis, double angle);
  brMatrix &Scale(double s);
  brMatrix &Scale(double sx, double sy, double sz);
  // In place; throws brErrInvMatrix on a pivot within tol (partly reduced then).
  brMatrix &Inverse(double tol = -1.0);

  // m = S * Rz * Ry * Rx * T; returns 0 when the matrix does not decompose.
  brBool Decompose(brVector &s, brVector &a, brVector &t, brVector const *pc, double tol,
                   double tol2) const;
  // m = S * R(axis, angle) * T.
  brBool DecompAxis(brVector &s, brVector &axis, double &angle, brVector &t, brVector const *pc,
                    double tol, double tol2) const;
  brMatrix Interpolate(brMatrix const &b, double t) const;
  // Texture coordinate (u, v, 0) of p; given non-zero means the matrix is already inverted.
  brVector PrjCoord(brVector const &p, int given = 0) const;
  // Eigenvectors and eigenvalues of the symmetric 3x3 part, largest value first.
  void Eigen(brVector *v1, brVector *v2, brVector *v3, double *e1, double *e2,
             double *e3) const;

private:
  double m[16];
  brBool f;
  brPrjType prj;
};

#endif
