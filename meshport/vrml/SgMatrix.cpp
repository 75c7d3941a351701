/*
 * Composes 4x4 transforms while keeping a forward matrix and its inverse in step. The rotation,
 * translation and scale calls build a small matrix, as a rule with its inverse, and hand them to
 * Apply. Apply multiplies on the right of forward, so for column vectors the step added last acts
 * first. A scale factor near zero sets singular, after which Invert and GetInverse refuse until
 * Identity or a successful SetMatrix clears it.
 */
#include "SgMatrix.h"

#include <cmath>
#include <cstring>
#include <utility>

namespace {
void SetIdentity(float m[16])
{
    // The diagonal sits at 0, 5, 10 and 15, the multiples of 5 below 16.
    for (int i = 0; i < 16; ++i)
        m[i] = (i % 5 == 0) ? 1.0f : 0.0f;
}

// out = a x b (row-major 4x4); out may alias neither input.
void Mul(float out[16], const float a[16], const float b[16])
{
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) {
            float s = 0.0f;
            for (int k = 0; k < 4; ++k)
                s += a[4 * r + k] * b[4 * k + c];
            out[4 * r + c] = s;
        }
}

// With w 1 the translation column is added in full, with w 0 it drops out, as directions need. The
// fourth row is not computed, so there is no division by w.
void Transform(SgVec3f& out, const float m[16], const SgVec3f& in, float w)
{
    // The input is copied before out is written, so both may be the same vector.
    float v[4] = {in.x, in.y, in.z, w};
    float o[3];
    for (int r = 0; r < 3; ++r)
        o[r] = m[4 * r] * v[0] + m[4 * r + 1] * v[1] + m[4 * r + 2] * v[2] + m[4 * r + 3] * v[3];
    out = SgVec3f(o[0], o[1], o[2]);
}
}

SgMatrix::SgMatrix()
{
    Identity();
}

void SgMatrix::Identity()
{
    SetIdentity(forward);
    SetIdentity(inverse);
    singular = 0;
}

void SgMatrix::Apply(const float r[16], const float rInv[16])
{
    float t[16];
    Mul(t, forward, r);
    std::memcpy(forward, t, sizeof t);
    if (rInv) {
        // The inverse of a product is the product of the inverses in reverse order, hence rInv on
        // the left.
        Mul(t, rInv, inverse);
        std::memcpy(inverse, t, sizeof t);
    }
}

namespace {
// A turn in the plane of axes p and q: element (p, q) holds `s`, element (q, p) holds -s, and the
// inverse holds the opposite signs.
void PlaneRotation(float r[16], float ri[16], int p, int q, float c, float s)
{
    SetIdentity(r);
    SetIdentity(ri);
    r[p * 4 + p] = r[q * 4 + q] = ri[p * 4 + p] = ri[q * 4 + q] = c;
    r[p * 4 + q] = ri[q * 4 + p] = s;
    r[q * 4 + p] = ri[p * 4 + q] = -s;
}
} // namespace

void SgMatrix::RotateX(float a)
{
    float r[16], ri[16];
    // A positive angle turns +z towards +y here, and +z towards -x in RotateY, while RotateZ turns
    // +x towards +y. Rotate is built on exactly these directions.
    PlaneRotation(r, ri, 1, 2, std::cos(a), std::sin(a));
    Apply(r, ri);
}

void SgMatrix::RotateY(float a)
{
    float r[16], ri[16];
    PlaneRotation(r, ri, 0, 2, std::cos(a), -std::sin(a));
    Apply(r, ri);
}

void SgMatrix::RotateZ(float a)
{
    float r[16], ri[16];
    PlaneRotation(r, ri, 0, 1, std::cos(a), -std::sin(a));
    Apply(r, ri);
}

// Turns about a free axis: the leading RotateY and RotateX carry z onto the axis, RotateZ makes
// the turn, and the last two calls undo the first two. For the axis (1, 0, 0), m is atan2(-1, 0),
// or -90 degrees, and e is 0, which puts z on x.
void SgMatrix::Rotate(float x, float y, float z, float angle)
{
    double l2 = double(x) * x + double(y) * y + double(z) * z;
    // An axis no longer than 1e-6 gives no usable direction, so the matrix stays unchanged.
    if (l2 <= 1e-12)
        return;
    double l = std::sqrt(l2);
    double ax = x / l, ay = y / l, az = z / l;
    double m = (std::fabs(ax) > 1e-12 || std::fabs(az) > 1e-12) ? std::atan2(-ax, az) : 0.0;
    // Rounding can push ay just past 1, where asin would give NaN.
    double e = std::asin(ay > 1.0 ? 1.0 : (ay < -1.0 ? -1.0 : ay));
    RotateY(float(m));
    RotateX(float(e));
    RotateZ(angle);
    RotateX(float(-e));
    RotateY(float(-m));
}

void SgMatrix::Rotate(const SgRotation& r)
{
    Rotate(r.axis.x, r.axis.y, r.axis.z, r.angle);
}

void SgMatrix::Translate(float x, float y, float z)
{
    float r[16], ri[16];
    SetIdentity(r);
    SetIdentity(ri);
    r[3] = x;
    r[7] = y;
    r[11] = z;
    ri[3] = -x;
    ri[7] = -y;
    ri[11] = -z;
    Apply(r, ri);
}

void SgMatrix::Translate(const SgVec3f& v)
{
    Translate(v.x, v.y, v.z);
}

void SgMatrix::Scale(float x, float y, float z)
{
    float r[16];
    SetIdentity(r);
    r[0] = x;
    r[5] = y;
    r[10] = z;
    // A reciprocal of a factor this small could overflow, so forward still takes the scale but the
    // inverse is left alone and flagged.
    if (std::fabs(x) >= 1e-20f && std::fabs(y) >= 1e-20f && std::fabs(z) >= 1e-20f) {
        float ri[16];
        SetIdentity(ri);
        ri[0] = 1.0f / x;
        ri[5] = 1.0f / y;
        ri[10] = 1.0f / z;
        Apply(r, ri);
    } else {
        singular = 1;
        Apply(r, nullptr);
    }
}

void SgMatrix::Scale(const SgVec3f& v)
{
    Scale(v.x, v.y, v.z);
}

int SgMatrix::Invert()
{
    if (singular)
        return 1;
    float t[16];
    std::memcpy(t, forward, sizeof t);
    std::memcpy(forward, inverse, sizeof t);
    std::memcpy(inverse, t, sizeof t);
    return 0;
}

SgMatrix SgMatrix::Multiply(const SgMatrix& a, const SgMatrix& b)
{
    SgMatrix m;
    Mul(m.forward, a.forward, b.forward);
    Mul(m.inverse, b.inverse, a.inverse);
    m.singular = (a.singular || b.singular) ? 1 : 0;
    return m;
}

void SgMatrix::TransformPoint(SgVec3f& out, const SgVec3f& in, float w) const
{
    Transform(out, forward, in, w);
}

void SgMatrix::InverseTransformPoint(SgVec3f& out, const SgVec3f& in, float w) const
{
    Transform(out, inverse, in, w);
}

SgVec3f SgMatrix::Translation() const
{
    return SgVec3f(forward[3], forward[7], forward[11]);
}

// For a pure rotation, the rows of forward minus identity are perpendicular to the axis. The
// longest one, v, is turned into w; their angle is the turn and v x w the axis. For 90 degrees
// about z, v is (1, -1, 0) and w is (1, 1, 0) before normalizing, which gives the axis (0, 0, 1).
// Since acos stays within 0 to 180 degrees, 270 about z comes back as 90 about -z.
int SgMatrix::GetRotation(SgVec3f& axis, float& angle) const
{
    SgVec3f rows[3];
    for (int r = 0; r < 3; ++r)
        rows[r] = SgVec3f(forward[4 * r] - (r == 0 ? 1.0f : 0.0f), forward[4 * r + 1] - (r == 1 ? 1.0f : 0.0f),
                          forward[4 * r + 2] - (r == 2 ? 1.0f : 0.0f));
    float l[3];
    for (int r = 0; r < 3; ++r)
        l[r] = SgVec3f::Dot(rows[r], rows[r]);
    int pick = (l[0] > l[1] && l[0] > l[2]) ? 0 : (l[1] > l[2] ? 1 : 2);
    // Close to the identity no row gives a direction, so the answer is a fixed unit axis with
    // angle 0.
    if (l[pick] <= 0.000001f) {
        axis = SgVec3f(0.0f, 1.0f, 0.0f);
        angle = 0.0f;
        return 0;
    }
    SgVec3f v = rows[pick];
    v.Normalize();
    SgVec3f w;
    TransformPoint(w, v, 0.0f);
    w.Normalize();
    float d = SgVec3f::Dot(v, w);
    d = d > 1.0f ? 1.0f : (d < -1.0f ? -1.0f : d);
    angle = std::acos(d);
    axis = SgVec3f::Cross(v, w);
    axis.Normalize();
    return 0;
}

int SgMatrix::GetRotation(SgRotation& r) const
{
    return GetRotation(r.axis, r.angle);
}

void SgMatrix::GetMatrix(float out[16]) const
{
    // Rows and columns change places: the x translation at forward[3] goes to out[12].
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            out[4 * c + r] = forward[4 * r + c];
}

void SgMatrix::SetMatrix(const float in[16])
{
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            forward[4 * r + c] = in[4 * c + r];
    // The inverse follows the new matrix (Gauss-Jordan with partial pivoting); a singular matrix
    // sets the flag instead.
    double a[4][8];
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 8; ++c)
            a[r][c] = c < 4 ? forward[4 * r + c] : (c - 4 == r ? 1.0 : 0.0);
    for (int col = 0; col < 4; ++col) {
        int pivot = col;
        for (int r = col + 1; r < 4; ++r)
            if (std::fabs(a[r][col]) > std::fabs(a[pivot][col]))
                pivot = r;
        // At this point forward already holds the new values and inverse still the old ones, so
        // singular must be checked before inverse is used.
        if (std::fabs(a[pivot][col]) < 1e-20) {
            singular = 1;
            return;
        }
        if (pivot != col)
            for (int c = 0; c < 8; ++c)
                std::swap(a[pivot][c], a[col][c]);
        double d = a[col][col];
        for (int c = 0; c < 8; ++c)
            a[col][c] /= d;
        for (int r = 0; r < 4; ++r)
            if (r != col) {
                // The factor is saved first because the loop overwrites a[r][col] when it reaches
                // that column.
                double f = a[r][col];
                for (int c = 0; c < 8; ++c)
                    a[r][c] -= f * a[col][c];
            }
    }
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            inverse[4 * r + c] = static_cast<float>(a[r][c + 4]);
    singular = 0;
}

int SgMatrix::GetInverse(float out[16]) const
{
    if (singular)
        return 1;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            out[4 * c + r] = inverse[4 * r + c];
    return 0;
}

float SgMatrix::Determinant() const
{
    const float* m = forward;
    // Laplace expansion by 2x2 minors of the first two and last two rows.
    float s0 = m[0] * m[5] - m[4] * m[1];
    float s1 = m[0] * m[6] - m[4] * m[2];
    float s2 = m[0] * m[7] - m[4] * m[3];
    float s3 = m[1] * m[6] - m[5] * m[2];
    float s4 = m[1] * m[7] - m[5] * m[3];
    float s5 = m[2] * m[7] - m[6] * m[3];
    float c5 = m[10] * m[15] - m[14] * m[11];
    float c4 = m[9] * m[15] - m[13] * m[11];
    float c3 = m[9] * m[14] - m[13] * m[10];
    float c2 = m[8] * m[15] - m[12] * m[11];
    float c1 = m[8] * m[14] - m[12] * m[10];
    float c0 = m[8] * m[13] - m[12] * m[9];
    // Each product pairs complementary columns: s1 uses columns 0 and 2, c4 columns 1 and 3. A
    // scale by 2, 3 and 4 gives s0 = 6 and c5 = 4, hence 24.
    return s0 * c5 - s1 * c4 + s2 * c3 + s3 * c2 - s4 * c1 + s5 * c0;
}
