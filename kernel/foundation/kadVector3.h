// A direction: X, Y, Z with the fourth element always 0.
#pragma once

#include "kadTuple4.h"

// A tuple used as a three-element vector. Construction, copying and Set write 0 into the fourth
// element, and the arithmetic touches just the first three. The operators forward to Add, Sub, Mul
// and Div: the compound ones on the object itself, the binary ones on a copy, so a zero divisor
// throws from both forms of division.
class kadVector3 : public kadTuple4 {
public:
    kadVector3() : kadTuple4(0.0f, 0.0f, 0.0f, 0.0f) {}
    kadVector3(float x, float y, float z) : kadTuple4(x, y, z, 0.0f) {}
    // Writes 0 instead of copying the fourth element, so a value stored there through the
    // inherited operator[] or data() does not spread to copies.
    kadVector3(kadVector3 const &v) : kadTuple4(v.m_e[0], v.m_e[1], v.m_e[2], 0.0f) {}
    kadVector3 &operator=(kadVector3 const &v)
    {
        // Uses Set for the same reason: the fourth element of v is not taken over.
        Set(v);
        return *this;
    }

    // Declaring Set here hides the base overloads, so a four-value Set cannot be called directly
    // on a kadVector3.
    bool Set(float x, float y, float z) { return kadTuple4::Set(x, y, z, 0.0f); }
    bool Set(kadVector3 const &v) { return Set(v.m_e[0], v.m_e[1], v.m_e[2]); }

    float &X() { return m_e[0]; }
    float &Y() { return m_e[1]; }
    float &Z() { return m_e[2]; }
    float const &X() const { return m_e[0]; }
    float const &Y() const { return m_e[1]; }
    float const &Z() const { return m_e[2]; }

    kadVector3 &Add(kadVector3 const &v);
    kadVector3 &Sub(kadVector3 const &v);
    kadVector3 &Mul(float const &f);
    kadVector3 &Div(float const &f); // throws the integer 0 on a zero divisor
    kadVector3 &operator+=(kadVector3 const &v) { return Add(v); }
    kadVector3 &operator-=(kadVector3 const &v) { return Sub(v); }
    kadVector3 &operator*=(float const &f) { return Mul(f); }
    kadVector3 &operator/=(float const &f) { return Div(f); }
    kadVector3 operator+(kadVector3 const &v) const { return kadVector3(*this).Add(v); }
    kadVector3 operator-(kadVector3 const &v) const { return kadVector3(*this).Sub(v); }
    kadVector3 operator*(float const &f) const { return kadVector3(*this).Mul(f); }
    kadVector3 operator/(float const &f) const { return kadVector3(*this).Div(f); }
    // Negating 0 gives -0, which still compares equal to 0.
    kadVector3 operator-() const { return kadVector3(*this).Mul(-1.0f); }

    float LengthSquare() const;
    float Length() const;
    kadVector3 &Normal(); // a zero vector stays zero
    float Dot(kadVector3 const &v) const;
    kadVector3 Cross(kadVector3 const &v) const;
    float Angle(kadVector3 const &v) const; // radians, 0 to pi

    // Hides the four-element comparison of the base; the three elements must match exactly, with
    // no tolerance.
    bool operator==(kadVector3 const &v) const
    {
        return m_e[0] == v.m_e[0] && m_e[1] == v.m_e[1] && m_e[2] == v.m_e[2];
    }
    bool operator!=(kadVector3 const &v) const { return !(*this == v); }
    // digits < 0: exact X, Y, Z; otherwise the relative test (RateEqual) on X, Y, Z.
    bool Equal(kadTuple4 const &t, int digits) const override;
};
