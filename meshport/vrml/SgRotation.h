// Axis-angle rotation.
#pragma once

#include "SgVec3f.h"

class SgRotation {
public:
    float angle = 0.0f;                      // radians
    SgVec3f axis = SgVec3f(0.0f, 0.0f, 1.0f);

    SgRotation() = default;
    SgRotation(float x, float y, float z, float a) : angle(a), axis(x, y, z) {}
    // Reads axis x, y, z then the angle (up to four numbers; missing ones are 0).
    explicit SgRotation(SgCursor cursor);

    const char* ClassName() const { return "SgRotation"; }
    void RotateVector(SgVec3f& out, const SgVec3f& in) const;
    void InverseRotateVector(SgVec3f& out, const SgVec3f& in) const;
};
