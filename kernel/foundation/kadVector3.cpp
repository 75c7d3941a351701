/*
 * Implements the vector arithmetic on X, Y and Z, leaving the fourth element out. Products and
 * sums of squares are computed in double and rounded to float at the end. Normal builds on Length
 * and Div, and Angle on Cross and Dot.
 */
#include "kadVector3.h"

#include <cmath>

kadVector3 &kadVector3::Add(kadVector3 const &v)
{
    m_e[0] += v.m_e[0];
    m_e[1] += v.m_e[1];
    m_e[2] += v.m_e[2];
    return *this;
}

kadVector3 &kadVector3::Sub(kadVector3 const &v)
{
    m_e[0] -= v.m_e[0];
    m_e[1] -= v.m_e[1];
    m_e[2] -= v.m_e[2];
    return *this;
}

kadVector3 &kadVector3::Mul(float const &f)
{
    m_e[0] *= f;
    m_e[1] *= f;
    m_e[2] *= f;
    return *this;
}

kadVector3 &kadVector3::Div(float const &f)
{
    // Comes before the first write, so the vector is unchanged when this throws.
    if (f == 0.0f)
        throw 0;
    m_e[0] /= f;
    m_e[1] /= f;
    m_e[2] /= f;
    return *this;
}

float kadVector3::LengthSquare() const
{
    double x = m_e[0], y = m_e[1], z = m_e[2];
    return static_cast<float>(x * x + y * y + z * z);
}

float kadVector3::Length() const
{
    // Squares of large floats fit in double: an element of 1e30 squares to 1e60, beyond float.
    // Taking the root of LengthSquare would lose that range.
    double x = m_e[0], y = m_e[1], z = m_e[2];
    return static_cast<float>(std::sqrt(x * x + y * y + z * z));
}

kadVector3 &kadVector3::Normal()
{
    float len = Length();
    // Without this test a zero vector would make Div throw. (3, 0, 4) has length 5 and becomes
    // (0.6, 0, 0.8).
    if (len != 0.0f)
        Div(len);
    return *this;
}

float kadVector3::Dot(kadVector3 const &v) const
{
    return static_cast<float>(static_cast<double>(m_e[0]) * v.m_e[0] + static_cast<double>(m_e[1]) * v.m_e[1] +
                              static_cast<double>(m_e[2]) * v.m_e[2]);
}

kadVector3 kadVector3::Cross(kadVector3 const &v) const
{
    double x = m_e[0], y = m_e[1], z = m_e[2];
    return kadVector3(static_cast<float>(y * v.m_e[2] - z * v.m_e[1]), static_cast<float>(z * v.m_e[0] - x * v.m_e[2]),
                      static_cast<float>(x * v.m_e[1] - y * v.m_e[0]));
}

float kadVector3::Angle(kadVector3 const &v) const
{
    // Both arguments carry the product of the two lengths, so neither vector needs normalising:
    // (1, 0, 0) and (0, 2, 0) give atan2(2, 0), or pi / 2.
    return static_cast<float>(std::atan2(static_cast<double>(Cross(v).Length()), static_cast<double>(Dot(v))));
}

bool kadVector3::Equal(kadTuple4 const &t, int digits) const
{
    // The fourth element is not compared, so a tuple with another value there can still match.
    if (digits < 0)
        return m_e[0] == t[0] && m_e[1] == t[1] && m_e[2] == t[2];
    for (int i = 0; i < 3; ++i)
        if (!RateEqual(m_e[i], t[i], digits))
            return false;
    return true;
}
