/*
 * Implements the absolute and relative tolerance tests once, in double; the float overloads widen
 * their arguments and share that code. The base class Equal applies the absolute test to its four
 * elements.
 */
#include "kadTuple4.h"

#include <cmath>

namespace {

double Tolerance(int digits)
{
    // 3 digits give 0.001; a negative count loosens the test, -1 giving 10.
    return std::pow(10.0, -static_cast<double>(digits));
}

bool DiffEqualD(double a, double b, int digits)
{
    return std::fabs(a - b) <= Tolerance(digits);
}

bool RateEqualD(double a, double b, int digits)
{
    double m = std::fmin(std::fabs(a), std::fabs(b));
    double d = std::fabs(a - b);
    // Avoids dividing by zero. Otherwise 100 against 101 gives 1 / 100 = 0.01, which passes at 1
    // digit and fails at 3.
    if (m == 0.0)
        return d == 0.0;
    return d / m <= Tolerance(digits);
}

} // namespace

bool DiffEqual(float a, float b, int digits) { return DiffEqualD(a, b, digits); }
bool DiffEqual(double a, double b, int digits) { return DiffEqualD(a, b, digits); }
bool RateEqual(float a, float b, int digits) { return RateEqualD(a, b, digits); }
bool RateEqual(double a, double b, int digits) { return RateEqualD(a, b, digits); }

bool kadTuple4::Equal(kadTuple4 const &t, int digits) const
{
    for (int i = 0; i < 4; ++i)
        if (!DiffEqual(m_e[i], t.m_e[i], digits))
            return false;
    return true;
}
