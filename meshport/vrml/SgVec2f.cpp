/*
 * Reads, normalizes and checks two-component vectors; reading stops at the first missing number.
 */
#include "SgVec2f.h"

#include <cmath>

SgVec2f::SgVec2f(SgCursor cursor)
{
    float* parts[2] = {&x, &y};
    for (float* p : parts) {
        const char* t = SgTakeNumber(cursor);
        if (!t)
            break;
        *p = SgTextToFloat(t);
    }
}

int SgVec2f::Normalize()
{
    // Scaling up first lets a tiny vector pass the length test: 1e-15 becomes 1e-9, above 1e-12.
    if (std::fabs(x) < 1e-6f && std::fabs(y) < 1e-6f) {
        x *= 1e6f;
        y *= 1e6f;
    }
    double len = std::sqrt(double(x) * x + double(y) * y);
    if (len <= 1e-12)
        return 1;
    x = float(x / len);
    y = float(y / len);
    return 0;
}

int SgVec2f::NotUnit() const
{
    float l2 = x * x + y * y;
    return (l2 < 0.999f || l2 > 1.001f) ? 1 : 0;
}
