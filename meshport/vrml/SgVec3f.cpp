/*
 * Provides three-component vector arithmetic, reading from tokens, and a concavity test for
 * polygons. The static helpers return new values and leave their arguments alone; IsConcave builds
 * on Difference, Cross, Dot and Differs.
 */
#include "SgVec3f.h"

#include <cmath>

SgVec3f::SgVec3f(SgCursor cursor)
{
    float* parts[3] = {&x, &y, &z};
    for (float* p : parts) {
        const char* t = SgTakeNumber(cursor);
        if (!t)
            break;
        *p = SgTextToFloat(t);
    }
}

int SgVec3f::Normalize()
{
    // Tiny vectors are enlarged so that their direction survives the 1e-12 length limit below.
    if (std::fabs(x) < 1e-6f && std::fabs(y) < 1e-6f && std::fabs(z) < 1e-6f) {
        x *= 1e6f;
        y *= 1e6f;
        z *= 1e6f;
    }
    double len = std::sqrt(double(x) * x + double(y) * y + double(z) * z);
    if (len <= 1e-12)
        return 1;
    x = float(x / len);
    y = float(y / len);
    z = float(z / len);
    return 0;
}

int SgVec3f::NotUnit() const
{
    float l2 = x * x + y * y + z * z;
    return (l2 < 0.999f || l2 > 1.001f) ? 1 : 0;
}

SgVec3f SgVec3f::Cross(const SgVec3f& a, const SgVec3f& b)
{
    return SgVec3f(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
}

SgVec3f SgVec3f::Difference(const SgVec3f& a, const SgVec3f& b)
{
    return SgVec3f(a.x - b.x, a.y - b.y, a.z - b.z);
}

SgVec3f SgVec3f::Sum(const SgVec3f& a, const SgVec3f& b)
{
    return SgVec3f(a.x + b.x, a.y + b.y, a.z + b.z);
}

float SgVec3f::Dot(const SgVec3f& a, const SgVec3f& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

SgVec3f SgVec3f::Divide(const SgVec3f& v, float s)
{
    return SgVec3f(v.x / s, v.y / s, v.z / s);
}

int SgVec3f::Differs(const SgVec3f& a, const SgVec3f& b)
{
    return (std::fabs(a.x - b.x) > 0.001f || std::fabs(a.y - b.y) > 0.001f || std::fabs(a.z - b.z) > 0.001f)
               ? 1
               : 0;
}

// Compares the turn at successive corners with the first clear one; an opposite turn means
// concave. For (0,0,0), (4,0,0), (1,1,0), (0,4,0) the cross products have z = 4 and z = -8, their
// dot product is -32, and the result is 1.
int IsConcave(int count, const SgVec3f* points)
{
    if (!points || count <= 3)
        return 0;
    int first = 0, last = count - 1;
    // Drop repeated points at both ends and a closing point equal to the first.
    while (last - first + 1 > 3 && !SgVec3f::Differs(points[first], points[first + 1]))
        ++first;
    while (last - first + 1 > 3 && !SgVec3f::Differs(points[last], points[last - 1]))
        --last;
    if (last - first + 1 > 3 && !SgVec3f::Differs(points[last], points[first]))
        --last;
    // Three points or fewer cannot form a concave outline.
    if (last - first + 1 <= 3)
        return 0;
    bool haveRef = false;
    SgVec3f ref;
    SgVec3f prevEdge = SgVec3f::Difference(points[first + 1], points[first]);
    for (int i = first + 2; i <= last; ++i) {
        const SgVec3f& cur = points[i];
        const SgVec3f& prev = points[i - 1];
        // A repeated point has no usable edge; prevEdge stays, so the next real edge is compared
        // with the last real one.
        if (!SgVec3f::Differs(cur, prev))
            continue;
        SgVec3f edge = SgVec3f::Difference(cur, prev);
        SgVec3f c = SgVec3f::Cross(prevEdge, edge);
        prevEdge = edge;
        // Nearly straight corners give no reliable turn direction. The test uses the squared
        // length, and prevEdge has already moved on.
        if (SgVec3f::Dot(c, c) <= 0.001f)
            continue;
        if (!haveRef) {
            ref = c;
            haveRef = true;
        } else if (SgVec3f::Dot(c, ref) < 0.0f) {
            return 1;
        }
    }
    return 0;
}
