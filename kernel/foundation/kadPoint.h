// Two floats, used for texture coordinates.
#pragma once

// Holds two floats in one array that can be reached by name, by index or as a raw pointer. Add,
// Sub, Mul and Div change the object and return it, so calls can be chained, and the compound
// operators forward to them. The binary operators run the same methods on a temporary kadPoint
// copy, so they use this class's versions even when called on a derived object.
class kadPoint {
public:
    kadPoint() : m_e{0.0f, 0.0f} {}
    kadPoint(float x, float y) : m_e{x, y} {}
    kadPoint(kadPoint const &p) : m_e{p.m_e[0], p.m_e[1]} {}
    kadPoint &operator=(kadPoint const &p)
    {
        // Assignment goes through the virtual Set, so an override in a derived class also takes
        // part in it.
        Set(p);
        return *this;
    }
    virtual ~kadPoint() {}

    virtual bool Set(kadPoint const &p) { return Set(p.m_e[0], p.m_e[1]); }
    virtual bool Set(float x, float y)
    {
        m_e[0] = x;
        m_e[1] = y;
        return true;
    }

    float &X() { return m_e[0]; }
    float &Y() { return m_e[1]; }
    float const &X() const { return m_e[0]; }
    float const &Y() const { return m_e[1]; }
    float *data() { return m_e; }
    float const *data() const { return m_e; }
    // The index is not checked: 0 and 1 are the valid values.
    float &operator[](unsigned i) { return m_e[i]; }
    float const &operator[](unsigned i) const { return m_e[i]; }

    virtual kadPoint &Add(kadPoint const &p)
    {
        // p may be this object, as each element reads just its own counterpart: (1, 2) added to
        // itself gives (2, 4).
        m_e[0] += p.m_e[0];
        m_e[1] += p.m_e[1];
        return *this;
    }
    virtual kadPoint &operator+=(kadPoint const &p) { return Add(p); }
    virtual kadPoint operator+(kadPoint const &p) const { return kadPoint(*this).Add(p); }
    virtual kadPoint &Sub(kadPoint const &p)
    {
        m_e[0] -= p.m_e[0];
        m_e[1] -= p.m_e[1];
        return *this;
    }
    virtual kadPoint &operator-=(kadPoint const &p) { return Sub(p); }
    virtual kadPoint operator-(kadPoint const &p) const { return kadPoint(*this).Sub(p); }
    virtual kadPoint &Mul(float f)
    {
        m_e[0] *= f;
        m_e[1] *= f;
        return *this;
    }
    virtual kadPoint &operator*=(float f) { return Mul(f); }
    virtual kadPoint operator*(float f) const { return kadPoint(*this).Mul(f); }
    virtual kadPoint &Div(float f) // no zero check: divides as floating point does
    {
        m_e[0] /= f;
        m_e[1] /= f;
        return *this;
    }
    virtual kadPoint &operator/=(float f) { return Div(f); }
    // Multiplies a copy by the reciprocal rounded to float.
    virtual kadPoint operator/(float f) const { return kadPoint(*this).Mul(static_cast<float>(1.0f / f)); }
    // Exact comparison: 0 equals -0, and a NaN element makes a point unequal even to itself.
    virtual bool operator==(kadPoint const &p) const { return m_e[0] == p.m_e[0] && m_e[1] == p.m_e[1]; }
    virtual bool operator!=(kadPoint const &p) const { return !(*this == p); }

    kadPoint operator-() const { return kadPoint(*this).Mul(-1.0f); }

private:
    float m_e[2];
};
