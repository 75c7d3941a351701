// A rotation: (Q0, Q1, Q2) the vector part, Q3 the scalar part; angles in radians.
#pragma once

#include "kadVector3.h"

class kadQuaternion : public kadTuple4 {
public:
    kadQuaternion() : kadTuple4(0.0f, 0.0f, 0.0f, 1.0f) {}
    kadQuaternion(float q0, float q1, float q2, float q3) : kadTuple4(q0, q1, q2, q3) {}
    kadQuaternion(kadQuaternion const &) = default;
    kadQuaternion(kadVector3 const &axis, float angle) : kadTuple4() { SetAxisAngle(axis, angle); }
    kadQuaternion &operator=(kadQuaternion const &) = default;

    float &Q0() { return m_e[0]; }
    float &Q1() { return m_e[1]; }
    float &Q2() { return m_e[2]; }
    float &Q3() { return m_e[3]; }
    float const &Q0() const { return m_e[0]; }
    float const &Q1() const { return m_e[1]; }
    float const &Q2() const { return m_e[2]; }
    float const &Q3() const { return m_e[3]; }

    virtual bool Set(kadQuaternion const &q) { return kadTuple4::Set(q); }
    virtual bool Set(float q0, float q1, float q2, float q3) { return kadTuple4::Set(q0, q1, q2, q3); }
    virtual bool SetAxisAngle(kadVector3 const &axis, float angle);
    virtual bool SetAxis(kadVector3 const &axis);
    virtual bool SetAngle(float angle);

    void GetAxisAngle(kadVector3 &axis, float &angle) const;
    kadVector3 GetAxis() const;
    float GetAngle() const;

    kadQuaternion &Normal();
    // this = q (x) this (Hamilton product).
    kadQuaternion &Product(kadQuaternion const &q);

    // q and -q are the same rotation.
    bool operator==(kadQuaternion const &q) const;
    bool operator!=(kadQuaternion const &q) const { return !(*this == q); }

    using kadTuple4::Equal;
    // Per element, DiffEqual against q's element or against its negation.
    virtual bool Equal(kadQuaternion const &q, int digits) const;
};
