#include "ColorSpace.h"

#include <cmath>
#include <cstdarg>

namespace {

// The first of the n numbers that no later one beats (larger, or smaller when !largest).
double pick(int n, va_list args, bool largest)
{
    double best = va_arg(args, double);
    for (int i = 1; i < n; ++i) {
        double x = va_arg(args, double);
        if (largest ? x > best : x < best)
            best = x;
    }
    return best;
}

} // namespace

double MaxOf(int n, ...)
{
    va_list args;
    va_start(args, n);
    double best = pick(n, args, true);
    va_end(args);
    return best;
}

double MinOf(int n, ...)
{
    va_list args;
    va_start(args, n);
    double best = pick(n, args, false);
    va_end(args);
    return best;
}

bool RGBtoHSV(float r, float g, float b, float *h, float *s, float *v)
{
    float const mx = static_cast<float>(MaxOf(3, static_cast<double>(r), static_cast<double>(g), static_cast<double>(b)));
    float const mn = static_cast<float>(MinOf(3, static_cast<double>(r), static_cast<double>(g), static_cast<double>(b)));
    *v = mx;
    *s = mx == 0.0f ? 0.0f : (mx - mn) / mx;
    if (*s == 0.0f || mn == mx) {
        *h = 0.0f;
        return true;
    }
    float const d = mx - mn;
    float hue;
    if (r == mx)
        hue = (g - b) / d * 60.0f;
    else if (g == mx)
        hue = (b - r) / d * 60.0f + 120.0f;
    else
        hue = (r - g) / d * 60.0f + 240.0f;
    if (hue < 0.0f)
        hue += 360.0f;
    *h = hue;
    return true;
}

bool HSVtoRGB(float h, float s, float v, float *r, float *g, float *b)
{
    if (s == 0.0f) {
        *r = *g = *b = v;
        return true;
    }
    // 1/360 and 1/60 are the 32-bit constants the dialogs always used, with the sums carried at
    // double width: sector boundaries other than 0 land a hair above the boundary (hue 60 gives a
    // red just under 255, shown truncated as 254).
    double const x = (static_cast<double>(h) - std::floor(static_cast<double>(h) * static_cast<double>(0.0027777778f)) * 360.0) *
                     static_cast<double>(0.016666668f);
    // A hue that is not a number (or infinite) has no sector; converting it to int is undefined.
    if (!(x > -1.0 && x < 7.0))
        return true;
    int const i = static_cast<int>(x);
    double const f = x - static_cast<double>(i);
    double const sd = s, vd = v;
    float const p = static_cast<float>((1.0 - sd) * vd);
    float const q = static_cast<float>((1.0 - f * sd) * vd);
    float const t = static_cast<float>((1.0 - (1.0 - f) * sd) * vd);
    switch (i) {
    case 0: *r = v; *g = t; *b = p; break;
    case 1: *r = q; *g = v; *b = p; break;
    case 2: *r = p; *g = v; *b = t; break;
    case 3: *r = p; *g = q; *b = v; break;
    case 4: *r = t; *g = p; *b = v; break;
    case 5: *r = v; *g = p; *b = q; break;
    default: break;
    }
    return true;
}
