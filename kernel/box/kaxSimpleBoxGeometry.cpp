// Placement of boxes: every box's matrix is absolute, so moving a subtree applies the same
// transform, about the same world centre, to the matrix of every box in it.
#include "kaxCoreKernel.h"
#include "kaxEachOnce.h"
#include "kaxOPParam.h"
#include "kaxSimpleBox.h"
#include "kaxSimpleView.h"

namespace {

// Moves, turns and orbits boxes, and converts vectors and positions between box and world axes.
// Relative operations build a matrix and hand it to _mul_matrix with a centre; the "To" variants
// edit a copy of the present matrix and go through _set_matrix, which works out the change for the
// children. Both store the box's own matrix first, then walk the children unless single is set,
// then notify the kernel. The matrix lives in the view, so a box without one refuses these
// changes.
kadMatrix44 Translation(kadVector3 const &t)
{
    return kadMatrix44(t);
}

// The translation is in the last column, indexed as (row, column).
kadVector3 TranslationOf(kadMatrix44 const &m)
{
    return kadVector3(m(0, 3), m(1, 3), m(2, 3));
}

kadMatrix44 RotationPart(kadMatrix44 const &m)
{
    kadMatrix44 r(m);
    r.SetTranslation(kadVector3(0.0f, 0.0f, 0.0f));
    return r;
}

kadMatrix44 RotationMatrix(kadVector3 const &axis, float angle)
{
    kadMatrix44 m(1.0f);
    m.SetRotation(axis, angle);
    return m;
}

kadVector3 Minus(kadVector3 const &v)
{
    return kadVector3(-v.X(), -v.Y(), -v.Z());
}

} // namespace

// For example, a quarter turn taking X to Y about centre (0,0,0), on a box at (2,0,0): toCenter is
// (-2,0,0), the box is placed at (2,0,0) and turned to (0,2,0), and adding (-2,0,0) and (2,0,0)
// leaves it at (0,2,0). If the view refuses the matrix, neither children nor kernel hear of it. A
// child's own refusal is ignored, and its subtree then stays where it is.
bool kaxSimpleBox::_mul_matrix(kadMatrix44 const &m, kadVector3 const &center, kaxSimpleBox *origin, bool single)
{
    if (!m_view)
        return false;
    kadMatrix44 const old = m_view->GetMatrix();
    // T[c]·m·T[-c]·old, taken step by step about the box's own place: m acts on the box placed at
    // its offset from the centre, then the way back to the centre and the box's translation are
    // added in turn (each sum rounded as stored).
    kadVector3 const t = TranslationOf(old);
    kadVector3 const toCenter(center.X() - t.X(), center.Y() - t.Y(), center.Z() - t.Z());
    kadMatrix44 next = RotationPart(old);
    next.SetTranslation(Minus(toCenter));
    next = m * next;
    next.GlobalTranslate(toCenter);
    next.GlobalTranslate(t);
    if (!m_view->SetMatrix(next))
        return false;
    // The children as they stand at each step: a receiver told of a child's move may destroy or
    // detach a sibling, which is then left alone.
    if (!single)
        kaxTellEachOnce(m_children, [&](kaxSimpleBox *child) {
            child->_mul_matrix(m, center, origin, false);
            return true;
        });
    // Sent after the recursion, so descendants are reported before their parent, all with the
    // origin the operation began on.
    _notify_matrix(m, old, center, origin, single);
    return true;
}

void kaxSimpleBox::_notify_matrix(kadMatrix44 const &m, kadMatrix44 const &old, kadVector3 const &center,
                                  kaxSimpleBox *origin, bool single)
{
    if (m_kernel) {
        // The view already holds the new matrix by now, so the previous one has to travel in the
        // record.
        kaxOPPMatrix record(m, old, center, single);
        m_kernel->OperationNotification(KAX_OP_MATRIX, this, origin, &record);
    }
}

bool kaxSimpleBox::MulMatrix(kadMatrix44 const &m)
{
    // The position is read once, before anything moves, so the whole subtree turns about the box's
    // old place.
    return _mul_matrix(m, GetPosition(), this, false);
}

bool kaxSimpleBox::SingleMulMatrix(kadMatrix44 const &m)
{
    return _mul_matrix(m, GetPosition(), this, true);
}

bool kaxSimpleBox::GlobalMove(kadVector3 const &v)
{
    return _mul_matrix(Translation(v), GetPosition(), this, false);
}

bool kaxSimpleBox::SingleGlobalMove(kadVector3 const &v)
{
    return _mul_matrix(Translation(v), GetPosition(), this, true);
}

bool kaxSimpleBox::LocalMove(kadVector3 const &v)
{
    // The box's present matrix turns v into world axes. For a box at the origin whose matrix takes
    // X to Y, a local move of (1,0,0) becomes a global move of (0,1,0).
    return GlobalMove(CvtLtoG(v));
}

bool kaxSimpleBox::SingleLocalMove(kadVector3 const &v)
{
    return SingleGlobalMove(CvtLtoG(v));
}

bool kaxSimpleBox::GlobalMoveTo(kadPosition const &p)
{
    kadMatrix44 m = GetMatrix();
    m.SetTranslation(kadVector3(p.X(), p.Y(), p.Z()));
    // Going through SetMatrix makes the children follow: from (1,0,0) to (4,0,0) they shift by
    // (3,0,0).
    return SetMatrix(m);
}

bool kaxSimpleBox::SingleGlobalMoveTo(kadPosition const &p)
{
    kadMatrix44 m = GetMatrix();
    m.SetTranslation(kadVector3(p.X(), p.Y(), p.Z()));
    return SingleSetMatrix(m);
}

bool kaxSimpleBox::GlobalRotate(kadVector3 const &axis, float angle)
{
    return _mul_matrix(RotationMatrix(axis, angle), GetPosition(), this, false);
}

bool kaxSimpleBox::SingleGlobalRotate(kadVector3 const &axis, float angle)
{
    return _mul_matrix(RotationMatrix(axis, angle), GetPosition(), this, true);
}

bool kaxSimpleBox::LocalRotate(kadVector3 const &axis, float angle)
{
    return GlobalRotate(CvtLtoG(axis), angle);
}

bool kaxSimpleBox::SingleLocalRotate(kadVector3 const &axis, float angle)
{
    return SingleGlobalRotate(CvtLtoG(axis), angle);
}

// Gives a target orientation, not a further turn; the children receive only the difference from
// the present one.
bool kaxSimpleBox::GlobalRotateTo(kadVector3 const &axis, float angle)
{
    kadMatrix44 m = GetMatrix();
    m.SetRotation(axis, angle);
    return SetMatrix(m);
}

bool kaxSimpleBox::SingleGlobalRotateTo(kadVector3 const &axis, float angle)
{
    kadMatrix44 m = GetMatrix();
    m.SetRotation(axis, angle);
    return SingleSetMatrix(m);
}

bool kaxSimpleBox::GlobalOrbit(kadVector3 const &center, kadVector3 const &axis, float angle)
{
    return _mul_matrix(RotationMatrix(axis, angle), center, this, false);
}

bool kaxSimpleBox::SingleGlobalOrbit(kadVector3 const &center, kadVector3 const &axis, float angle)
{
    return _mul_matrix(RotationMatrix(axis, angle), center, this, true);
}

bool kaxSimpleBox::LocalOrbit(kadVector3 const &offset, kadVector3 const &axis, float angle)
{
    kadPosition p = GetPosition();
    // The offset is added along the world axes; only the rotation axis is converted from the box's
    // own.
    return GlobalOrbit(kadVector3(p.X() + offset.X(), p.Y() + offset.Y(), p.Z() + offset.Z()), CvtLtoG(axis), angle);
}

bool kaxSimpleBox::SingleLocalOrbit(kadVector3 const &offset, kadVector3 const &axis, float angle)
{
    kadPosition p = GetPosition();
    return SingleGlobalOrbit(kadVector3(p.X() + offset.X(), p.Y() + offset.Y(), p.Z() + offset.Z()), CvtLtoG(axis),
                             angle);
}

bool kaxSimpleBox::_set_matrix(kadMatrix44 const &n, bool single)
{
    if (!m_view)
        return false;
    kadMatrix44 const old = m_view->GetMatrix();
    kadVector3 const tOld = TranslationOf(old), tNew = TranslationOf(n);
    // The change that takes the old matrix to n when applied about the old place. Say the box goes
    // from (1,0,0) to (1,5,0) with a quarter turn taking X to Y: a child at (3,0,0) has offset
    // (2,0,0), which turns to (0,2,0); adding the shift (0,5,0) and the old place (1,0,0) puts it
    // at (1,7,0), still two units from the box.
    kadMatrix44 diff = RotationPart(n) * RotationPart(old).GetInvert();
    diff.SetTranslation(kadVector3(tNew.X() - tOld.X(), tNew.Y() - tOld.Y(), tNew.Z() - tOld.Z()));
    // The box takes n itself rather than a product with diff, so it picks up no rounding.
    if (!m_view->SetMatrix(n))
        return false;
    // The children move with the box by the same change, turning about its old place.
    if (!single)
        kaxTellEachOnce(m_children, [&](kaxSimpleBox *child) {
            child->_mul_matrix(diff, tOld, this, false);
            return true;
        });
    _notify_matrix(diff, old, tOld, this, single);
    return true;
}

bool kaxSimpleBox::SetMatrix(kadMatrix44 const &n)
{
    return _set_matrix(n, false);
}

bool kaxSimpleBox::SingleSetMatrix(kadMatrix44 const &n)
{
    return _set_matrix(n, true);
}

kadMatrix44 kaxSimpleBox::GetMatrix() const
{
    // A box without a view counts as unrotated at the origin, which makes the conversions below
    // work from the identity.
    return m_view ? m_view->GetMatrix() : kadMatrix44(1.0f);
}

// The scale is kept in the view apart from the matrix. Children are not touched, and no
// notification is sent from here.
bool kaxSimpleBox::SingleLocalScale(float x, float y, float z, kadQuaternion const &rotation)
{
    if (!m_view)
        return false;
    m_view->SetScale(rotation, x, y, z);
    return true;
}

// Without a view the arguments are left as they were, so callers should set them beforehand.
void kaxSimpleBox::GetScale(float &x, float &y, float &z, kadQuaternion &rotation) const
{
    if (!m_view)
        return;
    x = m_view->GetScaleX();
    y = m_view->GetScaleY();
    z = m_view->GetScaleZ();
    rotation = m_view->GetScaleRotation();
}

kadPosition kaxSimpleBox::GetPosition() const
{
    return m_view ? kadPosition(m_view->GetPosition()) : kadPosition(0.0f, 0.0f, 0.0f);
}

void kaxSimpleBox::SetShape(kaxShape *shape)
{
    if (m_view)
        m_view->SetShape(shape);
}

kadVector3 kaxSimpleBox::CvtLtoG(kadVector3 const &v) const
{
    kadVector3 r(v);
    GetMatrix().Rotate(r);
    return r;
}

kadVector3 kaxSimpleBox::CvtGtoL(kadVector3 const &v) const
{
    kadVector3 r(v);
    // The inverse matrix undoes what CvtLtoG applies.
    GetMatrix().GetInvert().Rotate(r);
    return r;
}

kadPosition kaxSimpleBox::CvtLtoG(kadPosition const &p) const
{
    kadPosition r(p);
    GetMatrix().Rotate(r);
    return r;
}

kadPosition kaxSimpleBox::CvtGtoL(kadPosition const &p) const
{
    kadPosition r(p);
    GetMatrix().GetInvert().Rotate(r);
    return r;
}
