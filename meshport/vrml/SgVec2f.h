// Two-component float vector.
#pragma once

#include "SgToken.h"

class SgVec2f {
public:
    float x = 0.0f, y = 0.0f;

    SgVec2f() = default;
    SgVec2f(float x_, float y_) : x(x_), y(y_) {}
    // Reads up to two numbers from the cursor (commas between them are white space); numbers not
    // present are 0.
    explicit SgVec2f(SgCursor cursor);

    // Not virtual: vectors stay plain so that arrays of them are packed floats.
    const char* ClassName() const { return "SgVec2f"; }
    // 0, or 1 when the length is 1e-12 or less.
    int Normalize();
    // 1 when the squared length is below 0.999 or above 1.001.
    int NotUnit() const;
};
