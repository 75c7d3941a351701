// RGBA colour; the setters clamp to [0, 1] and report a clamped value through their result.
#pragma once

#include "kadTuple4.h"

// Holds its four components in the base's m_e as red, green, blue and alpha. Each setter ends in
// Clamp, which writes one slot and answers false if it had to change the value; the
// multi-component setters combine those answers. Construction from floats or from another colour
// takes the same path.
class kadColor : public kadTuple4 {
public:
    kadColor(float r = 0.0f, float g = 0.0f, float b = 0.0f, float a = 1.0f) { SetRGBA(r, g, b, a); }
    kadColor(kadColor const &c) : kadTuple4() { Set(c); }
    kadColor &operator=(kadColor const &) = default; // copies as it is, no clamping

    bool SetR(float v) { return Clamp(m_e[0], v); }
    bool SetG(float v) { return Clamp(m_e[1], v); }
    bool SetB(float v) { return Clamp(m_e[2], v); }
    bool SetA(float v) { return Clamp(m_e[3], v); }
    bool SetRGB(float r, float g, float b)
    {
        bool ok = SetR(r);
        // The setter stands left of && so that it runs even after an earlier component was
        // clamped. SetRGB(1.5, 0.5, -1) stores 1, 0.5, 0 and answers false.
        ok = SetG(g) && ok;
        ok = SetB(b) && ok;
        return ok;
    }
    bool SetRGBA(float r, float g, float b, float a)
    {
        bool ok = SetRGB(r, g, b);
        ok = SetA(a) && ok;
        return ok;
    }
    bool SetBGR(float b, float g, float r) { return SetRGB(r, g, b); }
    bool SetABGR(float a, float b, float g, float r) { return SetRGBA(r, g, b, a); }
    void Set(kadColor const &c) { SetRGBA(c.m_e[0], c.m_e[1], c.m_e[2], c.m_e[3]); }

    float const &GetR() const { return m_e[0]; }
    float const &GetG() const { return m_e[1]; }
    float const &GetB() const { return m_e[2]; }
    float const &GetA() const { return m_e[3]; }

private:
    static bool Clamp(float &slot, float v)
    {
        if (v > 1.0f) {
            slot = 1.0f;
            return false;
        }
        if (v < 0.0f) {
            slot = 0.0f;
            return false;
        }
        slot = v;
        return true;
    }
};
