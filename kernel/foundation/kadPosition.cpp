/*
 * Does arithmetic on homogeneous points. Add, Sub and Mul call Optimize first, so they work on
 * real coordinates with W = 1. Div leaves W alone, because Optimize itself is built on it.
 */
#include "kadPosition.h"

kadPosition &kadPosition::Optimize()
{
    // W must still hold the old value here, so it is reset afterwards: (2, 4, 6, 2) becomes (1, 2,
    // 3, 1).
    Div(m_e[3]);
    m_e[3] = 1.0f;
    return *this;
}

kadPosition &kadPosition::Add(kadVector3 const &v)
{
    Optimize();
    m_e[0] += v.X();
    m_e[1] += v.Y();
    m_e[2] += v.Z();
    return *this;
}

kadPosition &kadPosition::Sub(kadVector3 const &v)
{
    Optimize();
    m_e[0] -= v.X();
    m_e[1] -= v.Y();
    m_e[2] -= v.Z();
    return *this;
}

kadPosition &kadPosition::Mul(float f)
{
    Optimize();
    m_e[0] *= f;
    m_e[1] *= f;
    m_e[2] *= f;
    return *this;
}

kadPosition &kadPosition::Div(float f)
{
    // Tested before the first write, so a throw leaves the point unchanged.
    if (f == 0.0f)
        throw 0;
    m_e[0] /= f;
    m_e[1] /= f;
    m_e[2] /= f;
    return *this;
}

kadPosition::operator kadVector3() const
{
    // The conversion is const, so a copy is normalised; a zero W throws from here too.
    kadPosition p(*this);
    p.Optimize();
    return kadVector3(p.m_e[0], p.m_e[1], p.m_e[2]);
}

kadVector3 kadPosition::Direction(kadPosition const &p) const
{
    return kadVector3(p.m_e[0] - m_e[0], p.m_e[1] - m_e[1], p.m_e[2] - m_e[2]);
}

float kadPosition::Distance(kadPosition const &p) const
{
    return Direction(p).Length();
}

bool kadPosition::Equal(kadTuple4 const &t, int digits) const
{
    if (digits < 0)
        return kadTuple4::operator==(t);
    for (int i = 0; i < 3; ++i)
        if (!RateEqual(m_e[i], t[i], digits))
            return false;
    return true;
}
