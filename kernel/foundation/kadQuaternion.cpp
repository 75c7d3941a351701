/*
 * Converts between axis and angle and the four stored elements, and multiplies, normalises and
 * compares rotations. SetAxis and SetAngle decode the current rotation through GetAxisAngle,
 * replace one half of the pair and rebuild everything through SetAxisAngle.
 */
#include "kadQuaternion.h"

#include <cmath>

bool kadQuaternion::SetAxisAngle(kadVector3 const &axis, float angle)
{
    // The elements hold the sine and cosine of half the angle: a turn of pi about Z gives about
    // (0, 0, 1, 0).
    double h = angle / 2.0;
    kadVector3 n(axis);
    // A copy is normalised, so the length of the axis has no effect on the result.
    n.Normal();
    float s = static_cast<float>(std::sin(h));
    m_e[0] = s * n.X();
    m_e[1] = s * n.Y();
    m_e[2] = s * n.Z();
    m_e[3] = static_cast<float>(std::cos(h));
    return true;
}

bool kadQuaternion::SetAxis(kadVector3 const &axis)
{
    return SetAxisAngle(axis, GetAngle());
}

bool kadQuaternion::SetAngle(float angle)
{
    // On the identity rotation GetAxis yields the X axis, so the new angle then turns about X.
    return SetAxisAngle(GetAxis(), angle);
}

void kadQuaternion::GetAxisAngle(kadVector3 &axis, float &angle) const
{
    // Rounding can push a unit quaternion's scalar part just past 1; acos must not see that.
    double c = m_e[3];
    if (c > 1.0)
        c = 1.0;
    else if (c < -1.0)
        c = -1.0;
    // acos returns 0 to pi, so the decoded angle lies between 0 and 2 pi.
    double h = std::acos(c);
    angle = static_cast<float>(2.0 * h);
    float s = static_cast<float>(std::sin(h));
    // A scalar part of 1 gives s = 0: there is no rotation and nothing to divide by, so the X axis
    // is reported.
    if (s != 0.0f) {
        axis.Set(m_e[0] / s, m_e[1] / s, m_e[2] / s);
        axis.Normal();
    } else {
        axis.Set(1.0f, 0.0f, 0.0f);
    }
}

kadVector3 kadQuaternion::GetAxis() const
{
    kadVector3 axis;
    float angle;
    GetAxisAngle(axis, angle);
    return axis;
}

float kadQuaternion::GetAngle() const
{
    kadVector3 axis;
    float angle;
    GetAxisAngle(axis, angle);
    return angle;
}

kadQuaternion &kadQuaternion::Normal()
{
    double sum = 0.0;
    for (float e : m_e)
        sum += static_cast<double>(e) * e;
    float len = static_cast<float>(std::sqrt(sum));
    for (float &e : m_e)
        e /= len;
    return *this;
}

kadQuaternion &kadQuaternion::Product(kadQuaternion const &q)
{
    // Both operands are copied before the first write, since each row needs the old elements; q
    // may therefore be this object.
    double p0 = m_e[0], p1 = m_e[1], p2 = m_e[2], p3 = m_e[3];
    double q0 = q.m_e[0], q1 = q.m_e[1], q2 = q.m_e[2], q3 = q.m_e[3];
    m_e[0] = static_cast<float>(q3 * p0 + p3 * q0 + q1 * p2 - q2 * p1);
    m_e[1] = static_cast<float>(q3 * p1 + p3 * q1 + q2 * p0 - q0 * p2);
    m_e[2] = static_cast<float>(q3 * p2 + p3 * q2 + q0 * p1 - q1 * p0);
    m_e[3] = static_cast<float>(q3 * p3 - (q0 * p0 + q1 * p1 + q2 * p2));
    return *this;
}

bool kadQuaternion::operator==(kadQuaternion const &q) const
{
    // One sign must fit all four elements, hence two flags carried through the loop: (0, 0, 0, 1)
    // equals (0, 0, 0, -1).
    bool same = true, negated = true;
    for (int i = 0; i < 4; ++i) {
        same = same && m_e[i] == q.m_e[i];
        negated = negated && m_e[i] == -q.m_e[i];
    }
    return same || negated;
}

bool kadQuaternion::Equal(kadQuaternion const &q, int digits) const
{
    for (int i = 0; i < 4; ++i)
        if (!DiffEqual(m_e[i], q.m_e[i], digits) && !DiffEqual(m_e[i], -q.m_e[i], digits))
            return false;
    return true;
}
