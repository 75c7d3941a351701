// Three-component float vector and the polygon test.
#pragma once

#include "SgToken.h"

class SgVec3f {
public:
    float x = 0.0f, y = 0.0f, z = 0.0f;

    SgVec3f() = default;
    SgVec3f(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}
    // Reads up to three numbers from the cursor (commas between them are white space).
    explicit SgVec3f(SgCursor cursor);

    // Not virtual: vectors stay plain so that arrays of them are packed floats.
    const char* ClassName() const { return "SgVec3f"; }
    int Normalize();
    int NotUnit() const;

    static SgVec3f Cross(const SgVec3f& a, const SgVec3f& b);
    static SgVec3f Difference(const SgVec3f& a, const SgVec3f& b);
    static SgVec3f Sum(const SgVec3f& a, const SgVec3f& b);
    static float Dot(const SgVec3f& a, const SgVec3f& b);
    static SgVec3f Divide(const SgVec3f& v, float s);
    // 1 when any component differs by more than 0.001.
    static int Differs(const SgVec3f& a, const SgVec3f& b);
};

// 1 when the polygon of count points is concave (see the value-types notes), else 0.
int IsConcave(int count, const SgVec3f* points);
