// brVector: the geometric kernel's three-dimensional point and direction.
#ifndef BR_VECTOR_H
#define BR_VECTOR_H

#include <cstddef>

#include "brGeomBase.h"

class brMatrix;

// Plain value of three doubles. Copies are bitwise; nothing is owned.
// Arrays made with new[] come from the vector pools (brVecAlloc/brVecFree); a refused
// block throws std::bad_alloc, which the arrays report as brErrNoMemory.
class brVector {
public:
  brVector() : x(0.0), y(0.0), z(0.0) {}
  brVector(double vx, double vy, double vz) : x(vx), y(vy), z(vz) {}
  brVector(brVector const &) = default;
  brVector &operator=(brVector const &) = default;
  ~brVector() = default;

  static void *operator new[](std::size_t size);
  static void operator delete[](void *block) noexcept;

  double X() const { return x; }
  double Y() const { return y; }
  double Z() const { return z; }
  double &X_() { return x; }
  double &Y_() { return y; }
  double &Z_() { return z; }

  // Compound arithmetic: changes this vector and returns it.
  brVector &operator+=(brVector const &v) { x += v.x; y += v.y; z += v.z; return *this; }
  brVector &operator-=(brVector const &v) { x -= v.x; y -= v.y; z -= v.z; return *this; }
  brVector &operator*=(double s) { x *= s; y *= s; z *= s; return *this; }
  brVector &operator/=(double s) { x /= s; y /= s; z /= s; return *this; }
  brVector &operator%=(brVector const &v) { return *this = *this % v; }

  brVector operator-() const { return brVector(-x, -y, -z); }
  brVector operator+(brVector const &v) const { return brVector(x + v.x, y + v.y, z + v.z); }
  brVector operator-(brVector const &v) const { return brVector(x - v.x, y - v.y, z - v.z); }
  // Dot product.
  double operator*(brVector const &v) const { return x * v.x + y * v.y + z * v.z; }
  // Cross product this x v.
  brVector operator%(brVector const &v) const {
    return brVector(y * v.z - z * v.y, z * v.x - x * v.z, x * v.y - y * v.x);
  }

  double Length() const;
  double Length2() const { return x * x + y * y + z * z; }
  double Dist(brVector const &v) const;
  double Dist2(brVector const &v) const { return (v - *this).Length2(); }

  // Normalises in place; a vector within tol of zero becomes exactly zero.
  brVector &Unit(double tol = -1.0);
  brVector &Move(brVector const &v) { return *this += v; }
  brVector &Scale(double s) { return *this *= s; }
  brVector &Scale(brVector const &c, double s);

  brBool IsSame(brVector const &v, double tol = -1.0) const;
  brBool IsPerp(brVector const &v, double tol = -1.0) const;
  brBool IsPara(brVector const &v, double tol = -1.0) const;
  brBool IsZero(double tol = -1.0) const;
  brBool IsOnLine(brVector const &p1, brVector const &p2, double tol = -1.0) const;
  brBool IsOnSegment(brVector const &p1, brVector const &p2, double tol = -1.0) const;
  brBool IsOnPlane(brVector const &org, brVector const &nrm, double tol) const;
  brBool IsDegenerate(brVector const &p1, brVector const &p2, double tol = -1.0) const;
  brBool IsPlanar(brVector const &p1, brVector const &p2, brVector const &p3,
                  double tol = -1.0) const;

  // Angle between two unit vectors, in [0, pi].
  double Angle(brVector const &v) const;
  // Counter-clockwise turn from this direction to v about axis, in [0, 2 pi).
  double Angle(brVector const &v, brVector const &axis, double tol = -1.0) const;

  brBool CrossLine(brVector const &d1, brVector const &d2, double &t1, double &t2,
                   double tol, double angTol) const;
  brBool Decomp(brVector const &a1, brVector const &a2, brVector const &a3, double &t1,
                double &t2, double &t3, double tol = -1.0, double tol2 = -1.0) const;

  // Newell normals; area may be null.
  brVector TriNorm(brVector const &p1, brVector const &p2, double *area = nullptr,
                   double tol = -1.0) const;
  brVector QuadNorm(brVector const &p1, brVector const &p2, brVector const &p3,
                    double *area = nullptr, double tol = -1.0) const;
  brVector &PlgnNorm(brVector const *pts, int n, double *area = nullptr, double tol = -1.0);

  brVector &Rotate(brVector const &axis, double angle);
  brVector &Rotate(brVector const &pnt, brVector const &axis, double angle);
  brVector &Mirror(brVector const &n);
  brVector &Mirror(brVector const &pnt, brVector const &n);
  brVector &TransVec(brMatrix const &m);
  brVector &TransPnt(brMatrix const &m);
  brVector &Trans(brMatrix const &m, int asPoint);

private:
  double x, y, z;
};

inline brVector operator*(double s, brVector const &v) { return brVector(s * v.X(), s * v.Y(), s * v.Z()); }
inline brVector operator*(brVector const &v, double s) { return brVector(v.X() * s, v.Y() * s, v.Z() * s); }
inline brVector operator/(brVector const &v, double s) { return brVector(v.X() / s, v.Y() / s, v.Z() / s); }

brVector brTransVec(brVector const &v, brMatrix const &m);
brVector brTransPnt(brVector const &v, brMatrix const &m);

#endif
