// A homogeneous point (X, Y, Z, W). Operations that normalise divide by W and leave W = 1.
#pragma once

#include "kadVector3.h"

class kadPosition : public kadTuple4 {
public:
    kadPosition() : kadTuple4(0.0f, 0.0f, 0.0f, 1.0f) {}
    kadPosition(float x, float y, float z) : kadTuple4(x, y, z, 1.0f) {}
    kadPosition(kadPosition const &) = default;
    kadPosition(kadVector3 const &v) : kadTuple4(v.X(), v.Y(), v.Z(), 1.0f) {}
    kadPosition &operator=(kadPosition const &) = default;
    kadPosition &operator=(kadVector3 const &v)
    {
        Set(v);
        return *this;
    }

    using kadTuple4::Set;
    bool Set(float x, float y, float z) { return kadTuple4::Set(x, y, z, 1.0f); }
    bool Set(kadPosition const &p) { return kadTuple4::Set(p); }
    bool Set(kadVector3 const &v) { return Set(v.X(), v.Y(), v.Z()); }

    float &X() { return m_e[0]; }
    float &Y() { return m_e[1]; }
    float &Z() { return m_e[2]; }
    float &W() { return m_e[3]; }
    float const &X() const { return m_e[0]; }
    float const &Y() const { return m_e[1]; }
    float const &Z() const { return m_e[2]; }
    float const &W() const { return m_e[3]; }

    kadPosition &Optimize(); // divides by W (a zero W throws the integer 0), then W = 1
    kadPosition &Add(kadVector3 const &v);
    kadPosition &Sub(kadVector3 const &v);
    kadPosition &Mul(float f);
    kadPosition &Div(float f); // X, Y, Z only; a zero divisor throws the integer 0
    kadPosition &operator+=(kadVector3 const &v) { return Add(v); }
    kadPosition &operator-=(kadVector3 const &v) { return Sub(v); }
    kadPosition &operator*=(float f) { return Mul(f); }
    kadPosition &operator/=(float f) { return Div(f); }
    kadPosition operator+(kadVector3 const &v) const { return kadPosition(*this).Add(v); }
    kadPosition operator-(kadVector3 const &v) const { return kadPosition(*this).Sub(v); }
    kadPosition operator*(float f) const { return kadPosition(*this).Mul(f); }
    kadPosition operator/(float f) const { return kadPosition(*this).Div(f); }
    kadPosition operator-() const { return kadPosition(*this).Mul(-1.0f); }

    operator kadVector3() const; // X, Y, Z of an optimized copy

    kadVector3 Direction(kadPosition const &p) const; // stored elements, not divided by W
    float Distance(kadPosition const &p) const;

    // digits < 0: all four elements exactly; otherwise RateEqual on X, Y, Z (W not compared).
    bool Equal(kadTuple4 const &t, int digits) const override;
};
