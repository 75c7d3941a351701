// An ordered pair with virtual comparisons: members compare first, then second, each as an
// unsigned pointer-sized value for pointers (katCompare.h), so the order is total.
#pragma once

#include "katCompare.h"

template <class A, class B>
class katPair {
public:
    katPair() : m_first(), m_second() {}
    katPair(A first, B second) : m_first(first), m_second(second) {}
    katPair(katPair const &) = default;
    katPair &operator=(katPair const &) = default;
    virtual ~katPair() {}

    virtual void SetFirst(A const &a) { m_first = a; }
    virtual void SetSecond(B const &b) { m_second = b; }
    virtual A &First() { return m_first; }
    virtual A const &First() const { return m_first; }
    virtual B &Second() { return m_second; }
    virtual B const &Second() const { return m_second; }
    // The partner of a given member, or the zero value when it is not this pair's member.
    virtual A GetFirst(B const &b) const { return katEqual(m_second, b) ? m_first : A(); }
    virtual B GetSecond(A const &a) const { return katEqual(m_first, a) ? m_second : B(); }

    virtual bool operator==(katPair const &o) const
    {
        return katEqual(m_first, o.m_first) && katEqual(m_second, o.m_second);
    }
    virtual bool operator!=(katPair const &o) const { return !operator==(o); }
    virtual bool operator>(katPair const &o) const
    {
        return katGreater(m_first, o.m_first) ||
               (katEqual(m_first, o.m_first) && katGreater(m_second, o.m_second));
    }
    virtual bool operator<(katPair const &o) const
    {
        return katLess(m_first, o.m_first) || (katEqual(m_first, o.m_first) && katLess(m_second, o.m_second));
    }
    virtual bool operator>=(katPair const &o) const { return operator==(o) || operator>(o); }
    virtual bool operator<=(katPair const &o) const { return operator==(o) || operator<(o); }

private:
    A m_first;
    B m_second;
};
