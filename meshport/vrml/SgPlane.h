// Plane through a point with a normal.
#pragma once

#include "SgVec3f.h"

class SgPlane {
public:
    SgVec3f point;
    SgVec3f normal = SgVec3f(0.0f, 0.0f, -1.0f);

    SgPlane() = default;
    SgPlane(const SgVec3f& p, const SgVec3f& n) : point(p), normal(n) {}
    const char* ClassName() const { return "SgPlane"; }
    // 0 with the intersection of the line point + t * direction, 1 when the line is parallel.
    int Intersect(SgVec3f& out, const SgVec3f& linePoint, const SgVec3f& direction) const;
};
