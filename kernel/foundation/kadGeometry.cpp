/*
 * Works in double over the float vectors and matrices and rounds to float on output. The functions
 * keep no state. The trackball lifts both window points to 3D, normalizes them and turns one into
 * the other.
 */
#include "kadGeometry.h"

#include <cmath>

kadVector3 WindowToWorld(kadMatrix44 const &m, int x, int y, int width, int height, float z)
{
    // The pixel becomes u, v in -1..1, with y = 0 giving v = 1. Requiring row 0 = u * row 3 and
    // row 1 = v * row 3 leaves two linear equations in X and Y, solved by Cramer's rule.
    double u = 2.0 * x / width - 1.0;
    double v = 1.0 - 2.0 * y / height;
    auto e = [&m](unsigned i, unsigned j) { return static_cast<double>(m(i, j)); };
    double a11 = e(0, 0) - u * e(3, 0), a12 = e(0, 1) - u * e(3, 1);
    double a21 = e(1, 0) - v * e(3, 0), a22 = e(1, 1) - v * e(3, 1);
    double b1 = (u * e(3, 2) - e(0, 2)) * z + u * e(3, 3) - e(0, 3);
    double b2 = (v * e(3, 2) - e(1, 2)) * z + v * e(3, 3) - e(1, 3);
    double det = a11 * a22 - a12 * a21;
    return kadVector3(static_cast<float>((b1 * a22 - a12 * b2) / det), static_cast<float>((a11 * b2 - b1 * a21) / det),
                      z);
}

namespace {
// Lifts a window point onto the ball, or onto the hyperbolic sheet outside radius r / sqrt 2.
double BallZ(double x, double y, double r)
{
    double d = std::sqrt(x * x + y * y);
    double t = r * 0.70710677;
    if (d < t)
        return std::sqrt(r * r - d * d);
    // Both surfaces meet at d = t, where each gives height t. For r = 1 and d = 1 the sheet gives
    // 0.5.
    return d == 0.0 ? 0.0 : t * t / d;
}
} // namespace

kadQuaternion trackball(float x1, float y1, float x2, float y2, float r)
{
    kadVector3 a(x1, y1, static_cast<float>(BallZ(x1, y1, r)));
    kadVector3 b(x2, y2, static_cast<float>(BallZ(x2, y2, r)));
    a.Normal();
    b.Normal();
    kadVector3 axis = a.Cross(b);
    double c = a.Dot(b);
    if (c > 1.0)
        c = 1.0;
    // Negated so that a NaN also ends up as -1.
    if (!(c >= -1.0))
        c = -1.0;
    kadQuaternion q;
    q.SetAxisAngle(axis, static_cast<float>(std::acos(c)));
    return q;
}

kadVector3 CulcCoefficients(kadVector3 const &a, kadVector3 const &b)
{
    return a.Cross(b);
}

kadVector3 CulcCrossPoint(kadVector3 const &a, kadVector3 const &b)
{
    double ab = a.Dot(b);
    double bb = b.LengthSquare();
    kadVector3 r;
    for (unsigned i = 0; i < 3; ++i)
        r[i] = static_cast<float>(a[i] - b[i] * ab / bb / bb);
    return r;
}
