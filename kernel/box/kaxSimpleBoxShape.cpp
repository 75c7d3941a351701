// Edits of a box's shape in its own coordinates: moves, turns, stretches and orbits of the
// positions (and normals), with the bounds recomputed; and the shape's summary.
#include "kaxShape.h"
#include "kaxSimpleBox.h"
#include "kaxSimpleView.h"

namespace {

// Takes the matrix by value, so the caller's copy keeps its translation. Only the translation is
// cleared: a stretch stays in the result, which is why ScaleNormal normalises afterwards.
kadMatrix44 rotation_of(kadMatrix44 m)
{
    m.SetTranslation(kadVector3(0.0f, 0.0f, 0.0f));
    return m;
}

// Every position of the shape through `m`.
void ScalePosition(kaxShape &shape, kadMatrix44 const &m)
{
    katArray<kadPosition> &positions = shape.Positions();
    for (unsigned i = 0; i < positions.GetLength(); ++i)
        m.Transform(positions[i]);
}

// Every normal of the shape through the rotation part of `m`, normalised.
void ScaleNormal(kaxShape &shape, kadMatrix44 const &m)
{
    katArray<kadVector3> &normals = shape.Normals();
    for (unsigned i = 0; i < normals.GetLength(); ++i) {
        m.Rotate(normals[i]);
        // A stretch in the matrix changes lengths: with factors 0.5, 1, 1 the normal (1, 1, 0)
        // becomes (0.5, 1, 0), so unit length has to be restored.
        normals[i].Normal();
    }
}

// Every position through `p`, every normal through `n`; bounds recomputed.
void transform_shape(kaxShape &shape, kadMatrix44 const &p, kadMatrix44 const *n)
{
    ScalePosition(shape, p);
    // A plain move passes null here, because shifting a surface does not change where its normals
    // point.
    if (n)
        ScaleNormal(shape, *n);
    shape.CulcBoundingShape();
}

} // namespace

bool kaxSimpleBox::position_move(kadVector3 const &v)
{
    kaxShape *shape = RefShape();
    if (!shape)
        return false;
    kadVector3 local(v);
    // The view's scale acts on the positions after this edit, so it is divided out of the move
    // first. With a factor of 2 along x, a v of (4, 0, 0) shifts the positions by 2 and the scaled
    // shape by 4.
    m_view->GetScaleMatrix().GetInvert().Rotate(local);
    transform_shape(*shape, kadMatrix44(local), nullptr);
    return true;
}

bool kaxSimpleBox::position_rotate(kadVector3 const &axis, float angle)
{
    kaxShape *shape = RefShape();
    if (!shape)
        return false;
    kadMatrix44 const r(kadQuaternion(axis, angle));
    kadMatrix44 const &s = m_view->GetScaleMatrix();
    kadMatrix44 const sInverse = s.GetInvert();
    // The scale matrix is symmetric, so this product is the inverse transpose of the one used for
    // the positions. That keeps normals perpendicular to the turned surface even under an uneven
    // scale.
    kadMatrix44 const normals = rotation_of(s * r * sInverse);
    // Read from right to left: scale, turn, undo the scale. When the view applies its scale again,
    // r * s is left, so the scaled shape turns rigidly instead of shearing.
    transform_shape(*shape, sInverse * r * s, &normals);
    return true;
}

bool kaxSimpleBox::SingleLocalMoveShape(kadVector3 const &v)
{
    return position_move(v);
}

bool kaxSimpleBox::SingleGlobalMoveShape(kadVector3 const &v)
{
    if (!RefShape())
        return false;
    kadVector3 local(v);
    GetMatrix().GetInvert().Rotate(local);
    return position_move(local);
}

bool kaxSimpleBox::SingleLocalRotateShape(kadVector3 const &axis, float angle)
{
    return position_rotate(axis, angle);
}

bool kaxSimpleBox::SingleGlobalRotateShape(kadVector3 const &axis, float angle)
{
    if (!RefShape())
        return false;
    kadVector3 a;
    float turn = 0.0f;
    kadQuaternion(axis, angle).GetAxisAngle(a, turn);
    // Only the axis changes coordinates; the angle is the same in both.
    GetMatrix().GetInvert().Rotate(a);
    return position_rotate(a, turn);
}

bool kaxSimpleBox::SingleLocalScaleShape(float x, float y, float z, kadQuaternion const &rotation)
{
    kaxShape *shape = RefShape();
    if (!shape)
        return false;
    kadMatrix44 const r(rotation);
    kadMatrix44 d(1.0f);
    d(0, 0) = x;
    d(1, 1) = y;
    d(2, 2) = z;
    // Turns into the axes given by the rotation, stretches along them and turns back.
    kadMatrix44 const m = r * d * r.GetInvert();
    // m is symmetric, so its plain inverse serves as the inverse transpose that normals need:
    // doubling x halves the x part of a normal.
    kadMatrix44 const normals = rotation_of(m.GetInvert());
    transform_shape(*shape, m, &normals);
    return true;
}

bool kaxSimpleBox::SingleLocalOrbitShape(kadVector3 const &center, kadVector3 const &axis, float angle)
{
    kaxShape *shape = RefShape();
    if (!shape)
        return false;
    kadMatrix44 orbit(1.0f);
    orbit.GlobalOrbit(center, axis, angle);
    // The normals turn with the positions, as in the other shape rotations.
    kadMatrix44 const normals = rotation_of(orbit);
    transform_shape(*shape, orbit, &normals);
    return true;
}

bool kaxSimpleBox::SingleGlobalOrbitShape(kadVector3 const &offset, kadVector3 const &axis, float angle)
{
    if (!RefShape())
        return false;
    kadPosition const p = GetPosition();
    return SingleLocalOrbitShape(kadVector3(p[0], p[1], p[2]) + offset, CvtGtoL(axis), angle);
}

kaxShapeInfo kaxSimpleBox::GetShapeInfo(KAX_DRAWMODE) const
{
    // The draw mode plays no part; a box without a shape gets a default-constructed summary.
    kaxShape const *shape = GetShape();
    return shape ? kaxShapeInfo(*shape) : kaxShapeInfo();
}
