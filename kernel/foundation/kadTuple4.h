// Four floats with virtual equality; base of kadColor, kadPosition, kadVector3 and kadQuaternion.
// DiffEqual and RateEqual are the tolerance tests every Equal of the kernel uses, with the
// tolerance given as a number of decimal digits d, i.e. 10^-d.
#pragma once

// |a - b| <= 10^-digits
bool DiffEqual(float a, float b, int digits);
bool DiffEqual(double a, double b, int digits);
// |a - b| / min(|a|, |b|) <= 10^-digits; with a zero minimum only an exact match passes.
bool RateEqual(float a, float b, int digits);
bool RateEqual(double a, double b, int digits);

class kadTuple4 {
public:
    kadTuple4() : m_e{0.0f, 0.0f, 0.0f, 0.0f} {}
    kadTuple4(float e0, float e1, float e2, float e3) : m_e{e0, e1, e2, e3} {}
    kadTuple4(kadTuple4 const &) = default;
    kadTuple4 &operator=(kadTuple4 const &) = default;
    virtual ~kadTuple4() {}

    bool Set(float e0, float e1, float e2, float e3)
    {
        m_e[0] = e0;
        m_e[1] = e1;
        m_e[2] = e2;
        m_e[3] = e3;
        return true;
    }
    bool Set(kadTuple4 const &t) { return Set(t.m_e[0], t.m_e[1], t.m_e[2], t.m_e[3]); }

    float &operator[](unsigned i) { return m_e[i]; }
    float const &operator[](unsigned i) const { return m_e[i]; }
    float *data() { return m_e; }
    float const *data() const { return m_e; }

    bool operator==(kadTuple4 const &t) const
    {
        return m_e[0] == t.m_e[0] && m_e[1] == t.m_e[1] && m_e[2] == t.m_e[2] && m_e[3] == t.m_e[3];
    }
    bool operator!=(kadTuple4 const &t) const { return !(*this == t); }

    // Every element pair within 10^-digits (absolute).
    virtual bool Equal(kadTuple4 const &t, int digits) const;

protected:
    bool add(float e0, float e1, float e2, float e3)
    {
        m_e[0] += e0;
        m_e[1] += e1;
        m_e[2] += e2;
        m_e[3] += e3;
        return true;
    }
    bool add(kadTuple4 const &t) { return add(t.m_e[0], t.m_e[1], t.m_e[2], t.m_e[3]); }
    bool sub(float e0, float e1, float e2, float e3) { return add(-e0, -e1, -e2, -e3); }
    bool sub(kadTuple4 const &t) { return sub(t.m_e[0], t.m_e[1], t.m_e[2], t.m_e[3]); }
    bool mul(float f)
    {
        for (float &e : m_e)
            e *= f;
        return true;
    }
    bool div(float f)
    {
        for (float &e : m_e)
            e /= f;
        return true;
    }

    float m_e[4];
};
