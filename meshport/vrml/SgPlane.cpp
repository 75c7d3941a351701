/*
 * Solves for the point where a line crosses a plane, refusing lines nearly parallel to it.
 */
#include "SgPlane.h"

#include <cmath>

int SgPlane::Intersect(SgVec3f& out, const SgVec3f& linePoint, const SgVec3f& direction) const
{
    float g = SgVec3f::Dot(direction, normal);
    if (std::fabs(g) < 0.001f)
        return 1;
    // From (0, 0, 5) along (0, 0, -1) to a plane through the origin with the default normal, g is
    // 1, the dot product -5 and t 5. A negative t is accepted too.
    float t = -SgVec3f::Dot(normal, SgVec3f::Difference(linePoint, point)) / g;
    out = SgVec3f(linePoint.x + t * direction.x, linePoint.y + t * direction.y, linePoint.z + t * direction.z);
    return 0;
}
