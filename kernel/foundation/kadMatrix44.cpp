/*
 * Builds, combines and takes apart 4x4 transformations held as sixteen floats, column by column.
 * The Set overloads fill a matrix from a rotation, a translation or both, and the placement
 * methods reduce to a product on the right (local) or left (global), or to changes of the
 * translation in elements 12 to 14. Products, determinants and rotations are computed in double
 * and rounded to float when stored. The projection builders at the end write through Set only
 * after checking their planes.
 */
#include "kadMatrix44.h"

#include <cmath>
#include <cstring>
#include <numbers>

namespace {
// Column-major storage index of row i, column j.
constexpr int At(int i, int j) { return 4 * j + i; }
} // namespace

kadMatrix44::kadMatrix44(float m00, float m01, float m02, float m03, float m10, float m11, float m12, float m13,
                         float m20, float m21, float m22, float m23, float m30, float m31, float m32, float m33)
{
    Set(m00, m01, m02, m03, m10, m11, m12, m13, m20, m21, m22, m23, m30, m31, m32, m33);
}

kadMatrix44 &kadMatrix44::SetDiagonalMatrix(float d)
{
    for (int k = 0; k < 16; ++k)
        m_m[k] = 0.0f;
    m_m[0] = m_m[5] = m_m[10] = m_m[15] = d;
    return *this;
}

kadMatrix44 &kadMatrix44::Set(kadMatrix44 const &m)
{
    // memmove allows the source to be this matrix itself.
    std::memmove(m_m, m.m_m, sizeof m_m);
    return *this;
}

kadMatrix44 &kadMatrix44::Set(float const *m)
{
    std::memmove(m_m, m, sizeof m_m);
    return *this;
}

kadMatrix44 &kadMatrix44::Set(float m00, float m01, float m02, float m03, float m10, float m11, float m12, float m13,
                              float m20, float m21, float m22, float m23, float m30, float m31, float m32, float m33)
{
    // Turns row order into column order: m03 is rows[3] and lands in storage element 12.
    float const rows[16] = {m00, m01, m02, m03, m10, m11, m12, m13, m20, m21, m22, m23, m30, m31, m32, m33};
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            m_m[At(i, j)] = rows[4 * i + j];
    return *this;
}

kadMatrix44 &kadMatrix44::Set(kadVector3 const &t)
{
    SetIdentity();
    return SetTranslation(t);
}

kadMatrix44 &kadMatrix44::Set(kadQuaternion const &q)
{
    // SetRotation fills the upper 3x3 and the bottom row but leaves elements 12 to 14 alone, so
    // the translation has to be cleared separately or an old one would survive.
    SetRotation(q);
    return SetTranslation(kadVector3());
}

kadMatrix44 &kadMatrix44::Set(kadVector3 const &axis, float angle)
{
    SetRotation(axis, angle);
    return SetTranslation(kadVector3());
}

kadMatrix44 &kadMatrix44::Set(kadQuaternion const &q, kadVector3 const &t)
{
    SetRotation(q);
    return SetTranslation(t);
}

kadMatrix44 &kadMatrix44::Set(kadVector3 const &axis, float angle, kadVector3 const &t)
{
    SetRotation(axis, angle);
    return SetTranslation(t);
}

// ---------------------------------------------------------------------------------------------
// Arithmetic

kadMatrix44 &kadMatrix44::Add(kadMatrix44 const &m)
{
    for (int k = 0; k < 16; ++k)
        m_m[k] += m.m_m[k];
    return *this;
}

kadMatrix44 &kadMatrix44::Sub(kadMatrix44 const &m)
{
    for (int k = 0; k < 16; ++k)
        m_m[k] -= m.m_m[k];
    return *this;
}

namespace {
void Product(float const *a, float const *b, float *out)
{
    // Mul and MulLeft pass the same array as an operand and as out, so the result is gathered here
    // and copied at the end. Writing straight to out would destroy elements that later sums still
    // read.
    float r[16];
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            double s = 0.0;
            for (int k = 0; k < 4; ++k)
                s += static_cast<double>(a[At(i, k)]) * b[At(k, j)];
            r[At(i, j)] = static_cast<float>(s);
        }
    std::memcpy(out, r, sizeof r);
}
} // namespace

kadMatrix44 &kadMatrix44::Mul(kadMatrix44 const &m)
{
    Product(m_m, m.m_m, m_m);
    return *this;
}

kadMatrix44 &kadMatrix44::MulLeft(kadMatrix44 const &m)
{
    Product(m.m_m, m_m, m_m);
    return *this;
}

kadMatrix44 &kadMatrix44::Mul(float f)
{
    for (float &e : m_m)
        e *= f;
    return *this;
}

kadMatrix44 &kadMatrix44::Div(float f)
{
    for (float &e : m_m)
        e /= f;
    return *this;
}

kadVector3 kadMatrix44::Mul(kadVector3 const &v) const
{
    // The translation column is weighted by v[3] here, whereas Transform adds it in full.
    double r[3];
    for (int i = 0; i < 3; ++i)
        r[i] = static_cast<double>(m_m[At(i, 0)]) * v[0] + static_cast<double>(m_m[At(i, 1)]) * v[1] +
               static_cast<double>(m_m[At(i, 2)]) * v[2] + static_cast<double>(m_m[At(i, 3)]) * v[3];
    return kadVector3(static_cast<float>(r[0]), static_cast<float>(r[1]), static_cast<float>(r[2]));
}

kadPosition kadMatrix44::Mul(kadPosition const &p) const
{
    kadPosition r(p);
    Transform(r);
    return r;
}

// Takes v as a point with W = 1. Row 3 is not read, so a projection matrix gets no perspective
// division here; the kadPosition overload uses all four rows.
void kadMatrix44::Transform(kadVector3 &v) const
{
    double r[3];
    for (int i = 0; i < 3; ++i)
        r[i] = static_cast<double>(m_m[At(i, 0)]) * v[0] + static_cast<double>(m_m[At(i, 1)]) * v[1] +
               static_cast<double>(m_m[At(i, 2)]) * v[2] + m_m[At(i, 3)];
    v.Set(static_cast<float>(r[0]), static_cast<float>(r[1]), static_cast<float>(r[2]));
}

void kadMatrix44::Rotate(kadVector3 &v) const
{
    double r[3];
    for (int i = 0; i < 3; ++i)
        r[i] = static_cast<double>(m_m[At(i, 0)]) * v[0] + static_cast<double>(m_m[At(i, 1)]) * v[1] +
               static_cast<double>(m_m[At(i, 2)]) * v[2];
    v.Set(static_cast<float>(r[0]), static_cast<float>(r[1]), static_cast<float>(r[2]));
}

void kadMatrix44::Transform(kadPosition &p) const
{
    // Each row needs all the old components of p, so p is written only after the four sums are
    // complete.
    double r[4];
    for (int i = 0; i < 4; ++i) {
        r[i] = 0.0;
        for (int k = 0; k < 4; ++k)
            r[i] += static_cast<double>(m_m[At(i, k)]) * p[k];
    }
    p.kadTuple4::Set(static_cast<float>(r[0]), static_cast<float>(r[1]), static_cast<float>(r[2]),
                     static_cast<float>(r[3]));
    p.Optimize();
}

void kadMatrix44::Rotate(kadPosition &p) const
{
    // Works on the three coordinates alone; neither the translation nor row 3 takes part.
    kadVector3 v(p.X(), p.Y(), p.Z());
    Rotate(v);
    p.Set(v.X(), v.Y(), v.Z());
}

// ---------------------------------------------------------------------------------------------
// Determinant and inverse

namespace {
// Cofactor C(i, j) = (-1)^(i+j) times the minor of row i, column j, in double precision.
double Cofactor(float const *m, int i, int j)
{
    // Lists the rows and columns that remain once i and j are struck out; i = 1 leaves rows 0, 2,
    // 3.
    int rows[3], cols[3];
    for (int k = 0, r = 0; k < 4; ++k)
        if (k != i)
            rows[r++] = k;
    for (int k = 0, c = 0; k < 4; ++k)
        if (k != j)
            cols[c++] = k;
    auto e = [&](int r, int c) { return static_cast<double>(m[At(rows[r], cols[c])]); };
    double minor = e(0, 0) * (e(1, 1) * e(2, 2) - e(1, 2) * e(2, 1)) -
                   e(0, 1) * (e(1, 0) * e(2, 2) - e(1, 2) * e(2, 0)) +
                   e(0, 2) * (e(1, 0) * e(2, 1) - e(1, 1) * e(2, 0));
    return ((i + j) % 2 ? -minor : minor);
}

double Determinant(float const *m)
{
    // Expands along row 0, the sum of each element times its cofactor.
    double d = 0.0;
    for (int j = 0; j < 4; ++j)
        d += static_cast<double>(m[At(0, j)]) * Cofactor(m, 0, j);
    return d;
}
} // namespace

float kadMatrix44::Det() const
{
    return static_cast<float>(Determinant(m_m));
}

kadMatrix44 &kadMatrix44::Invert()
{
    double det = Determinant(m_m);
    // The determinant can be non-zero in double and still vanish as a float: a uniform scale of
    // 1e-12 has about 1e-48. Such a matrix also counts as singular. The return value doesn't tell
    // this case apart, but Det() gives 0 for it.
    if (det == 0.0 || static_cast<float>(det) == 0.0f)
        return *this;
    double inv = static_cast<float>(1.0 / det);
    // The cofactors read m_m until the last element is done, so the inverse can't be built in
    // place.
    float r[16];
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            r[At(j, i)] = static_cast<float>(Cofactor(m_m, i, j) * inv); // transposed cofactors
    std::memcpy(m_m, r, sizeof r);
    return *this;
}

kadMatrix44 &kadMatrix44::Transpose()
{
    // Starting j above the diagonal swaps each pair once; a full loop would swap it back.
    for (int i = 0; i < 4; ++i)
        for (int j = i + 1; j < 4; ++j) {
            float t = m_m[At(i, j)];
            m_m[At(i, j)] = m_m[At(j, i)];
            m_m[At(j, i)] = t;
        }
    return *this;
}

// ---------------------------------------------------------------------------------------------
// Placement

kadMatrix44 &kadMatrix44::LocalRotate(kadVector3 const &axis, float angle)
{
    // On the right, the new rotation acts before the existing transformation, so it turns about
    // the matrix's own origin and leaves the translation as it is. The angle is in radians.
    return Mul(kadMatrix44(axis, angle));
}

kadMatrix44 &kadMatrix44::LocalRotate(kadQuaternion const &q)
{
    return Mul(kadMatrix44(q));
}

kadMatrix44 &kadMatrix44::GlobalRotate(kadVector3 const &axis, float angle)
{
    // On the left, the rotation acts last and carries the translation along: 90 degrees about Z
    // moves a translation of (1, 0, 0) to (0, 1, 0).
    return MulLeft(kadMatrix44(axis, angle));
}

kadMatrix44 &kadMatrix44::GlobalRotate(kadQuaternion const &q)
{
    return MulLeft(kadMatrix44(q));
}

kadMatrix44 &kadMatrix44::GlobalOrbit(kadVector3 const &center, kadVector3 const &axis, float const &angle)
{
    // The centre is moved to the origin, the rotation applied there, and the centre moved back, so
    // the order matters. With centre (1, 0, 0) and 90 degrees about Z, a translation of (2, 0, 0)
    // goes through (1, 0, 0) and (0, 1, 0) to (1, 1, 0).
    GlobalTranslate(-center);
    GlobalRotate(axis, angle);
    return GlobalTranslate(center);
}

kadMatrix44 &kadMatrix44::LocalTranslate(kadVector3 const &t)
{
    // The step is given in the matrix's own axes, so the upper 3x3 first converts it to the outer
    // ones. Any scale in the matrix scales the step too.
    kadVector3 d(t);
    Rotate(d);
    return GlobalTranslate(d);
}

kadMatrix44 &kadMatrix44::GlobalTranslate(kadVector3 const &t)
{
    // Adding to the last column equals a translation multiplied from the left as long as row 3 is
    // (0, 0, 0, 1).
    m_m[12] += t.X();
    m_m[13] += t.Y();
    m_m[14] += t.Z();
    return *this;
}

kadMatrix44 &kadMatrix44::SetTranslation(kadVector3 const &t)
{
    m_m[12] = t.X();
    m_m[13] = t.Y();
    m_m[14] = t.Z();
    return *this;
}

kadMatrix44 &kadMatrix44::SetRotation(kadQuaternion const &q)
{
    // Q3 is the scalar part. The quaternion must have unit length, as it isn't normalized here.
    // For (0, 0, 0.7071, 0.7071), r[0][0] is 0 and r[1][0] is 1, which turns X into Y.
    double x = q.Q0(), y = q.Q1(), z = q.Q2(), w = q.Q3();
    double r[3][3] = {{1 - 2 * (y * y + z * z), 2 * (x * y - z * w), 2 * (x * z + y * w)},
                      {2 * (x * y + z * w), 1 - 2 * (x * x + z * z), 2 * (y * z - x * w)},
                      {2 * (x * z - y * w), 2 * (y * z + x * w), 1 - 2 * (x * x + y * y)}};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            m_m[At(i, j)] = static_cast<float>(r[i][j]);
    m_m[At(3, 0)] = m_m[At(3, 1)] = m_m[At(3, 2)] = 0.0f;
    m_m[At(3, 3)] = 1.0f;
    return *this;
}

kadMatrix44 &kadMatrix44::SetRotation(kadVector3 const &axis, float angle)
{
    // The formula below holds only for a unit axis, so a copy is normalized and the caller's axis
    // stays as it was.
    kadVector3 n(axis);
    n.Normal();
    double x = n.X(), y = n.Y(), z = n.Z();
    double c = std::cos(static_cast<double>(angle)), s = std::sin(static_cast<double>(angle));
    double r[3][3] = {{x * x + c * (1 - x * x), x * y * (1 - c) - z * s, x * z * (1 - c) + y * s},
                      {x * y * (1 - c) + z * s, y * y + c * (1 - y * y), y * z * (1 - c) - x * s},
                      {x * z * (1 - c) - y * s, y * z * (1 - c) + x * s, z * z + c * (1 - z * z)}};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            m_m[At(i, j)] = static_cast<float>(r[i][j]);
    m_m[At(3, 0)] = m_m[At(3, 1)] = m_m[At(3, 2)] = 0.0f;
    m_m[At(3, 3)] = 1.0f;
    return *this;
}

kadMatrix44 kadMatrix44::GetTranslation() const
{
    kadMatrix44 r;
    r.m_m[12] = m_m[12];
    r.m_m[13] = m_m[13];
    r.m_m[14] = m_m[14];
    return r;
}

kadMatrix44 kadMatrix44::GetRotation() const
{
    // Only the translation is cleared; scale, shear and row 3 stay in the result.
    kadMatrix44 r(*this);
    r.m_m[12] = r.m_m[13] = r.m_m[14] = 0.0f;
    return r;
}

kadVector3 kadMatrix44::GetVector() const
{
    return kadVector3(m_m[12], m_m[13], m_m[14]);
}

// Expects a pure rotation in the upper 3x3. Each branch takes a component of at least 1/2 from a
// square root and derives the others by dividing by it, which avoids dividing by something close
// to zero. A half turn about X has the diagonal (1, -1, -1) and trace -1, so the scalar part is 0;
// the second branch gets s = 2 and the quaternion (1, 0, 0, 0).
kadQuaternion kadMatrix44::GetQuat() const
{
    auto m = [this](int i, int j) { return static_cast<double>(m_m[At(i, j)]); };
    double q[4];
    double trace = m(0, 0) + m(1, 1) + m(2, 2);
    if (trace >= 0.0) {
        double s = std::sqrt(trace + 1.0);
        q[3] = s / 2;
        q[0] = (m(2, 1) - m(1, 2)) / (2 * s);
        q[1] = (m(0, 2) - m(2, 0)) / (2 * s);
        q[2] = (m(1, 0) - m(0, 1)) / (2 * s);
    } else if (m(0, 0) >= m(1, 1) && m(0, 0) >= m(2, 2)) {
        double s = std::sqrt(m(0, 0) - (m(1, 1) + m(2, 2)) + 1.0);
        q[0] = s / 2;
        q[1] = (m(0, 1) + m(1, 0)) / (2 * s);
        q[2] = (m(0, 2) + m(2, 0)) / (2 * s);
        q[3] = (m(2, 1) - m(1, 2)) / (2 * s);
    } else if (m(1, 1) >= m(2, 2)) {
        double s = std::sqrt(m(1, 1) - (m(2, 2) + m(0, 0)) + 1.0);
        q[1] = s / 2;
        q[0] = (m(0, 1) + m(1, 0)) / (2 * s);
        q[2] = (m(1, 2) + m(2, 1)) / (2 * s);
        q[3] = (m(0, 2) - m(2, 0)) / (2 * s);
    } else {
        double s = std::sqrt(m(2, 2) - (m(0, 0) + m(1, 1)) + 1.0);
        q[2] = s / 2;
        q[0] = (m(0, 2) + m(2, 0)) / (2 * s);
        q[1] = (m(1, 2) + m(2, 1)) / (2 * s);
        q[3] = (m(1, 0) - m(0, 1)) / (2 * s);
    }
    kadQuaternion r(static_cast<float>(q[0]), static_cast<float>(q[1]), static_cast<float>(q[2]),
                    static_cast<float>(q[3]));
    // Removes the length error that rounding in the matrix elements brings in.
    r.Normal();
    return r;
}

// ---------------------------------------------------------------------------------------------
// Comparison

bool kadMatrix44::operator==(kadMatrix44 const &m) const
{
    // Exact comparison: 0 and -0 count as equal, and a matrix holding a NaN differs even from
    // itself.
    for (int k = 0; k < 16; ++k)
        if (m_m[k] != m.m_m[k])
            return false;
    return true;
}

bool kadMatrix44::Equal(kadMatrix44 const &m, int digits) const
{
    for (int k = 0; k < 16; ++k)
        if (!DiffEqual(m_m[k], m.m_m[k], digits))
            return false;
    return true;
}

// ---------------------------------------------------------------------------------------------
// Projection builders

namespace {
// A pair of planes that coincide, or an unordered (NaN) pair, gives no projection.
bool Distinct(double a, double b)
{
    // Plain a != b would be true for a NaN and let it through.
    return a < b || a > b;
}
} // namespace

bool CreateOrthoMatrix(kadMatrix44 &m, double l, double r, double b, double t, double n, double f)
{
    if (!Distinct(l, r) || !Distinct(b, t) || !Distinct(n, f))
        return false;
    // Maps each pair of planes to -1 and 1. With l = 0 and r = 640, x is scaled by 2/640 and
    // shifted by -1. Swapped planes are accepted and mirror that axis.
    m.Set(static_cast<float>(2 / (r - l)), 0.0f, 0.0f, static_cast<float>(-(r + l) / (r - l)), //
          0.0f, static_cast<float>(2 / (t - b)), 0.0f, static_cast<float>(-(t + b) / (t - b)), //
          0.0f, 0.0f, static_cast<float>(-2 / (f - n)), static_cast<float>(-(f + n) / (f - n)), //
          0.0f, 0.0f, 0.0f, 1.0f);
    return true;
}

bool CreateFrustumMatrix(kadMatrix44 &m, double l, double r, double b, double t, double n, double f)
{
    if (!Distinct(l, r) || !Distinct(b, t) || !Distinct(n, f))
        return false;
    // Row 3 puts -z into W, so the later division by W shrinks distant points. With n = 1 and f =
    // 3, z = -1 gives -1/1 = -1 and z = -3 gives 3/3 = 1.
    m.Set(static_cast<float>(2 * n / (r - l)), 0.0f, static_cast<float>((r + l) / (r - l)), 0.0f, //
          0.0f, static_cast<float>(2 * n / (t - b)), static_cast<float>((t + b) / (t - b)), 0.0f, //
          0.0f, 0.0f, static_cast<float>(-(f + n) / (f - n)), static_cast<float>(-2 * f * n / (f - n)), //
          0.0f, 0.0f, -1.0f, 0.0f);
    return true;
}

bool CreatePerspectiveMatrix(kadMatrix44 &m, double fovy, double aspect, double n, double f)
{
    // Half the opening angle, in radians, gives the top edge on the near plane: fovy 90 and n = 1
    // give top = 1, and aspect 2 gives right = 2. A zero n, aspect or fovy makes opposite planes
    // coincide, which CreateFrustumMatrix turns down.
    double top = std::tan(fovy / 2 * std::numbers::pi / 180) * n;
    double right = top * aspect;
    return CreateFrustumMatrix(m, -right, right, -top, top, n, f);
}
