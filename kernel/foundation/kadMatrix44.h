// The kernel's 4x4 transformation matrix, in OpenGL's convention: column vectors, translation in
// the last column, sixteen floats stored column by column (storage index 4 * column + row), so
// data() can be handed to OpenGL as it is.
#pragma once

#include "kadPosition.h"
#include "kadQuaternion.h"
#include "kadVector3.h"

class kadMatrix44 {
public:
    explicit kadMatrix44(float d = 1.0f) { SetDiagonalMatrix(d); }
    kadMatrix44(kadMatrix44 const &) = default;
    kadMatrix44 &operator=(kadMatrix44 const &) = default;
    explicit kadMatrix44(float const *m) { Set(m); }
    // Arguments in row order: the first four are row 0.
    kadMatrix44(float m00, float m01, float m02, float m03, float m10, float m11, float m12, float m13,
                float m20, float m21, float m22, float m23, float m30, float m31, float m32, float m33);
    explicit kadMatrix44(kadVector3 const &t) { Set(t); }
    explicit kadMatrix44(kadQuaternion const &q) { Set(q); }
    kadMatrix44(kadVector3 const &axis, float angle) { Set(axis, angle); }
    kadMatrix44(kadQuaternion const &q, kadVector3 const &t) { Set(q, t); }
    kadMatrix44(kadVector3 const &axis, float angle, kadVector3 const &t) { Set(axis, angle, t); }

    kadMatrix44 &SetDiagonalMatrix(float d);
    kadMatrix44 &SetZero() { return SetDiagonalMatrix(0.0f); }
    kadMatrix44 &SetIdentity() { return SetDiagonalMatrix(1.0f); }
    kadMatrix44 &Set(kadMatrix44 const &m);
    kadMatrix44 &Set(float const *m);
    kadMatrix44 &Set(float m00, float m01, float m02, float m03, float m10, float m11, float m12, float m13,
                     float m20, float m21, float m22, float m23, float m30, float m31, float m32, float m33);
    kadMatrix44 &Set(kadVector3 const &t);
    kadMatrix44 &Set(kadQuaternion const &q);
    kadMatrix44 &Set(kadVector3 const &axis, float angle);
    kadMatrix44 &Set(kadQuaternion const &q, kadVector3 const &t);
    kadMatrix44 &Set(kadVector3 const &axis, float angle, kadVector3 const &t);

    float &Element(unsigned i, unsigned j) { return m_m[4 * j + i]; }
    float const &Element(unsigned i, unsigned j) const { return m_m[4 * j + i]; }
    float &operator()(unsigned i, unsigned j) { return m_m[4 * j + i]; }
    float const &operator()(unsigned i, unsigned j) const { return m_m[4 * j + i]; }
    float *data() { return m_m; }
    float const *data() const { return m_m; }

    kadMatrix44 &Add(kadMatrix44 const &m);
    kadMatrix44 &Sub(kadMatrix44 const &m);
    kadMatrix44 &operator+=(kadMatrix44 const &m) { return Add(m); }
    kadMatrix44 &operator-=(kadMatrix44 const &m) { return Sub(m); }
    kadMatrix44 operator+(kadMatrix44 const &m) const { return kadMatrix44(*this).Add(m); }
    kadMatrix44 operator-(kadMatrix44 const &m) const { return kadMatrix44(*this).Sub(m); }

    kadMatrix44 &Mul(kadMatrix44 const &m);     // this = this x m
    kadMatrix44 &MulLeft(kadMatrix44 const &m); // this = m x this
    kadMatrix44 operator*(kadMatrix44 const &m) const { return kadMatrix44(*this).Mul(m); }
    kadMatrix44 &Mul(float f);
    kadMatrix44 &Div(float f); // no zero check
    kadMatrix44 &operator*=(float f) { return Mul(f); }
    kadMatrix44 &operator/=(float f) { return Div(f); }
    kadMatrix44 operator*(float f) const { return kadMatrix44(*this).Mul(f); }
    kadMatrix44 operator/(float f) const { return kadMatrix44(*this).Div(f); }

    // Rows 0..2 times (X, Y, Z, 0): the translation does not apply.
    kadVector3 operator*(kadVector3 const &v) const { return Mul(v); }
    kadVector3 Mul(kadVector3 const &v) const;
    // The full product, then divided by the new W (a zero W throws the integer 0).
    kadPosition operator*(kadPosition const &p) const { return Mul(p); }
    kadPosition Mul(kadPosition const &p) const;

    void Transform(kadVector3 &v) const; // moved like a point
    void Rotate(kadVector3 &v) const;    // upper 3x3 only
    void Transform(kadPosition &p) const;
    void Rotate(kadPosition &p) const;

    float Det() const;
    kadMatrix44 &Invert(); // a singular matrix is left as it is
    kadMatrix44 GetInvert() const { return kadMatrix44(*this).Invert(); }
    kadMatrix44 &Transpose();
    kadMatrix44 GetTranspose() const { return kadMatrix44(*this).Transpose(); }

    kadMatrix44 &LocalRotate(kadVector3 const &axis, float angle);
    kadMatrix44 &LocalRotate(kadQuaternion const &q);
    kadMatrix44 &GlobalRotate(kadVector3 const &axis, float angle);
    kadMatrix44 &GlobalRotate(kadQuaternion const &q);
    kadMatrix44 &GlobalOrbit(kadVector3 const &center, kadVector3 const &axis, float const &angle);
    kadMatrix44 &LocalTranslate(kadVector3 const &t);
    kadMatrix44 &GlobalTranslate(kadVector3 const &t);
    kadMatrix44 &SetTranslation(kadVector3 const &t);
    kadMatrix44 &SetRotation(kadQuaternion const &q);
    kadMatrix44 &SetRotation(kadVector3 const &axis, float angle);

    kadMatrix44 GetTranslation() const;
    kadMatrix44 GetRotation() const;
    kadVector3 GetVector() const;
    kadQuaternion GetQuat() const;

    bool operator==(kadMatrix44 const &m) const;
    bool operator!=(kadMatrix44 const &m) const { return !(*this == m); }
    bool Equal(kadMatrix44 const &m, int digits) const;

private:
    float m_m[16];
};

// Projection builders as OpenGL's glOrtho, glFrustum and gluPerspective define them. Each
// answers false, leaving m as it was, when a pair of planes coincides.
bool CreateOrthoMatrix(kadMatrix44 &m, double left, double right, double bottom, double top, double nearVal,
                       double farVal);
bool CreateFrustumMatrix(kadMatrix44 &m, double left, double right, double bottom, double top, double nearVal,
                         double farVal);
// fovy in degrees.
bool CreatePerspectiveMatrix(kadMatrix44 &m, double fovy, double aspect, double nearVal, double farVal);
