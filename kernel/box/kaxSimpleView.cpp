/*
 * Holds how a box is placed and shown: a placement matrix, a separate scale, display flags and the
 * shape. Changes made through SetScale and SetMatrix are reported to the box's kernel, while
 * values read from a serializer are stored silently. The view owns its shape but reaches it only
 * through a table of functions, whose entries are tested before use. The scale is kept as three
 * factors and a rotation, from which a matrix is derived. All views share one tag list, which is
 * counted and lives as long as some view does.
 */
#include "kaxSimpleView.h"

#include <cstdlib>

#include "kaxCoreKernel.h"
#include "kaxKeywords.h"
#include "kaxMatrix44.h"
#include "kaxOPParam.h"
#include "kaxSerializer.h"
#include "kaxShapeLink.h"
#include "kaxSimpleBox.h"
#include "kaxString.h"
#include "kaxTagList.h"

unsigned kaxSimpleView::_count = 0;
kaxTagList *kaxSimpleView::_tag_list = nullptr;
// Builds the first view during static initialisation. That works because the count and the list
// pointer above have constant initial values, which are in place before any constructor runs.
kaxTypeObject kaxSimpleView::_type(new kaxSimpleView());

namespace {

kadPosition const &Origin()
{
    // A lasting object is needed because GetMaxPos and GetMinPos return references even when there
    // is no shape.
    static kadPosition const origin(0.0f, 0.0f, 0.0f);
    return origin;
}

// Reads `n` floats, then the element's own end tag; the tag after it becomes current.
bool ReadFloats(kaxSerializer &s, kaxObject const &view, int id, float *out, unsigned n)
{
    for (unsigned i = 0; i < n; ++i)
        if (!s.Read(out[i]))
            return false;
    // An end tag has the negated id of its start tag: 301 is closed by -301. More numbers than
    // expected therefore make the element fail.
    if (!s.ReadTag() || view.CvtTagToID(s.GetCurrentTag()) != -id)
        return false;
    s.ReadTag();
    return true;
}

} // namespace

kaxSimpleView::kaxSimpleView(kaxSimpleBox *box) : m_box(box)
{
    // The first view creates the tag list and the last one to go deletes it.
    if (_count++ == 0) {
        _tag_list = new kaxTagList();
        char const *names[] = {"ROTATION", "TRANSLATE", "SENSIBLE", "VISIBLE", "WIREFRAME",
                               "SCALE",    "MATRIX",    "SCALE_VAL", "SCALE_ROT"};
        // Ids follow the order of the names, from 301 for ROTATION to 309 for SCALE_ROT. The
        // constants used when reading and writing must keep the same numbers, so a new name
        // belongs at the end and the loop bound has to grow with it.
        for (int i = 0; i < 9; ++i)
            _tag_list->TagEntry(NCStrPtr(names[i]), 301 + i);
    }
}

kaxSimpleView::kaxSimpleView(kaxSimpleView const &o, kaxSimpleBox *box)
    : kaxSimpleView(box)
{
    // The delegated constructor has already counted this view, so the destructor's decrement is
    // matched. The box comes from the caller and not from the source view.
    m_matrix = o.m_matrix;
    m_wireFrame = o.m_wireFrame;
    m_sensible = o.m_sensible;
    m_visible = o.m_visible;
    m_scaleX = o.m_scaleX;
    m_scaleY = o.m_scaleY;
    m_scaleZ = o.m_scaleZ;
    m_scaleRotation = o.m_scaleRotation;
    m_scaleMatrix = o.m_scaleMatrix;
    // Each view deletes its shape, so the copy needs one of its own.
    m_shape = kaxCopyShape(o.m_shape);
}

kaxSimpleView::~kaxSimpleView()
{
    kaxDeleteShape(m_shape);
    if (--_count == 0) {
        delete _tag_list;
        _tag_list = nullptr;
    }
}

void kaxSimpleView::SetCullFace(bool on)
{
    if (m_shape && kaxRefShapeLink().set_cull_face)
        kaxRefShapeLink().set_cull_face(m_shape, on);
}

bool kaxSimpleView::GetCullFace() const
{
    return m_shape && kaxRefShapeLink().get_cull_face ? kaxRefShapeLink().get_cull_face(m_shape) : false;
}

void kaxSimpleView::update_scale_matrix()
{
    kadMatrix44 r(m_scaleRotation);
    kadMatrix44 s(1.0f);
    s(0, 0) = m_scaleX;
    s(1, 1) = m_scaleY;
    s(2, 2) = m_scaleZ;
    // Stretches along axes turned by the scale rotation. With a quarter turn about z and a factor
    // of 2 for x, the result stretches along y. The product is symmetric, which the shape
    // rotations of the box rely on for normals.
    m_scaleMatrix = r * s * r.GetInvert();
}

void kaxSimpleView::SetScale(kadQuaternion const &q, float x, float y, float z)
{
    // The record takes the old values before they are overwritten, so receivers can tell what the
    // scale was.
    kaxOPPScale record(m_scaleX, m_scaleY, m_scaleZ, m_scaleRotation);
    m_scaleRotation = q;
    m_scaleX = x;
    m_scaleY = y;
    m_scaleZ = z;
    update_scale_matrix();
    if (m_box && m_box->RefKernel())
        m_box->RefKernel()->OperationNotification(KAX_OP_SCALE, m_box, m_box, &record);
}

void kaxSimpleView::SetScaleValues(float x, float y, float z)
{
    SetScale(m_scaleRotation, x, y, z);
}

void kaxSimpleView::SetScaleRotation(kadQuaternion const &q)
{
    SetScale(q, m_scaleX, m_scaleY, m_scaleZ);
}

bool kaxSimpleView::SetMatrix(kadMatrix44 const &m)
{
    kaxCoreKernel *kernel = m_box ? m_box->RefKernel() : nullptr;
    kadMatrix44 next(m);
    // The kernel may refuse the change here, before anything is stored. A view without a box or
    // kernel skips both notices.
    if (kernel && !kernel->PreOperation(KAX_OP_MATRIX, m_box, nullptr, &next))
        return false;
    kadMatrix44 old(m_matrix);
    m_matrix = m;
    if (kernel)
        kernel->PostOperation(KAX_OP_MATRIX, m_box, nullptr, &old);
    return true;
}

kadVector3 kaxSimpleView::GetPosition() const
{
    // The translation sits in the last column of the matrix.
    return kadVector3(m_matrix(0, 3), m_matrix(1, 3), m_matrix(2, 3));
}

void kaxSimpleView::SetShape(kaxShape *shape)
{
    // Setting the shape already held must do nothing, or the view would delete the shape it is
    // about to keep.
    if (shape == m_shape)
        return;
    kaxDeleteShape(m_shape);
    m_shape = shape;
}

kaxShape *kaxSimpleView::SwapShape(kaxShape *shape)
{
    // Nothing is deleted here: the old shape passes to the caller, who must now free it, and the
    // view owns the new one.
    kaxShape *old = m_shape;
    m_shape = shape;
    return old;
}

kaxShape *kaxSimpleView::SurrenderShape()
{
    return SwapShape(nullptr);
}

void kaxSimpleView::RemoveShape()
{
    // The member is cleared before the deletion starts, so the view never points to a
    // half-destroyed shape.
    kaxDeleteShape(SwapShape(nullptr));
}

kaxShape *kaxSimpleView::DefaultShape()
{
    return kaxRefShapeLink().create ? kaxRefShapeLink().create() : nullptr;
}

bool kaxSimpleView::CheckOrb(kadVector3 const &direction, kadVector3 const &point)
{
    // Tests whether a line through the point passes within the shape's radius of its origin. The
    // placement is subtracted by hand because Rotate is for directions and leaves the translation
    // out.
    kadVector3 p(point.X() - m_matrix(0, 3), point.Y() - m_matrix(1, 3), point.Z() - m_matrix(2, 3));
    kadVector3 d(direction.X() + p.X(), direction.Y() + p.Y(), direction.Z() + p.Z());
    kadMatrix44 inv = (m_matrix * m_scaleMatrix).GetInvert();
    inv.Rotate(d);
    inv.Rotate(p);
    // Both ends of the direction went through the inverse, so their difference is the direction in
    // the shape's own coordinates, with rotation and scale undone.
    d = kadVector3(d.X() - p.X(), d.Y() - p.Y(), d.Z() - p.Z());
    float dd = d.X() * d.X() + d.Y() * d.Y() + d.Z() * d.Z();
    // A direction of no length names no line: only the point itself is tested.
    float t = dd > 0.0f ? -(d.X() * p.X() + d.Y() * p.Y() + d.Z() * p.Z()) / dd : 0.0f;
    // The point of the line nearest to the origin. With p = (3, 1, 0) and d = (1, 0, 0), t is -3
    // and c is (0, 1, 0): a radius of 1 just counts as a hit. A negative t is allowed, so the line
    // runs both ways from the point.
    kadVector3 c(p.X() + t * d.X(), p.Y() + t * d.Y(), p.Z() + t * d.Z());
    float r = GetOrbRadius();
    return r * r >= c.X() * c.X() + c.Y() * c.Y() + c.Z() * c.Z();
}

float kaxSimpleView::GetOrbRadius() const
{
    // Without a shape the radius is 0, so CheckOrb succeeds only for a line through the very
    // origin.
    return m_shape && kaxRefShapeLink().radius ? kaxRefShapeLink().radius(m_shape) : 0.0f;
}

kadPosition const &kaxSimpleView::GetMaxPos() const
{
    return m_shape && kaxRefShapeLink().max_pos ? kaxRefShapeLink().max_pos(m_shape) : Origin();
}

kadPosition const &kaxSimpleView::GetMinPos() const
{
    return m_shape && kaxRefShapeLink().min_pos ? kaxRefShapeLink().min_pos(m_shape) : Origin();
}

kaxObject *kaxSimpleView::onCopy() const
{
    return new kaxSimpleView(*this, nullptr);
}

KAX_DEFINE_TYPE_MEMBERS(kaxSimpleView, kaxObject, "kaxSimpleView")

int kaxSimpleView::onCvtTagToID(StrPtr const &tag) const
{
    int id = kaxObject::onCvtTagToID(tag);
    // The view's own tags are looked up only when the base class answers 1, so base tags take
    // precedence.
    if (id == 1 && _tag_list)
        id = _tag_list->CvtTagToID(NCStrPtr(tag));
    return id;
}

StrPtr const &kaxSimpleView::onCvtIDToTag(int id) const
{
    StrPtr const &name = kaxObject::onCvtIDToTag(id);
    if (name.StrLen() > 0 || !_tag_list)
        return name;
    return _tag_list->CvtIDToTag(id);
}

bool kaxSimpleView::WriteStart(kaxSerializer &s) const
{
    katRecord<int, kaxObject *> attrs(4, 8);
    // The attribute record holds pointers to these two strings, so they have to live until the
    // start tag is written.
    kaxString no(StrPtr("false")), yes(StrPtr("true"));
    // Only flags that differ from the default are written. ReadStart goes by the presence of the
    // attribute, not by its text.
    if (!m_sensible)
        attrs.Insert(SENSIBLE, &no);
    if (!m_visible)
        attrs.Insert(VISIBLE, &no);
    if (m_wireFrame)
        attrs.Insert(WIREFRAME, &yes);
    return s.WriteStartTag(KAX_ID_VIEW, attrs, *this);
}

bool kaxSimpleView::WriteInternal(kaxSerializer &s) const
{
    auto child = [&](int id, float const *v, unsigned n) {
        if (!s.WriteStartTag(id, *this))
            return false;
        for (unsigned i = 0; i < n; ++i)
            if (!s.Write(v[i]))
                return false;
        return s.WriteEndTag(id, *this);
    };
    kadVector3 axis;
    float angle = 0.0f;
    m_matrix.GetQuat().GetAxisAngle(axis, angle);
    // The angle is stored in degrees: a quarter turn of 1.5708 radians is written as 90, and
    // ReadInternal converts it back.
    float const rotation[4] = {axis.X(), axis.Y(), axis.Z(), static_cast<float>(angle * 57.29577951308239)};
    if (!child(ROTATION, rotation, 4))
        return false;
    float const translate[3] = {m_matrix(0, 3), m_matrix(1, 3), m_matrix(2, 3)};
    if (!child(TRANSLATE, translate, 3))
        return false;
    // Factors of 1 and the identity rotation (0, 0, 0, 1) are left out, since an element without
    // them means no scale.
    if (m_scaleX != 1.0f || m_scaleY != 1.0f || m_scaleZ != 1.0f) {
        float const scale[3] = {m_scaleX, m_scaleY, m_scaleZ};
        if (!child(SCALE_VAL, scale, 3))
            return false;
    }
    if (m_scaleRotation.Q0() != 0.0f || m_scaleRotation.Q1() != 0.0f || m_scaleRotation.Q2() != 0.0f ||
        m_scaleRotation.Q3() != 1.0f) {
        float const q[4] = {m_scaleRotation.Q0(), m_scaleRotation.Q1(), m_scaleRotation.Q2(), m_scaleRotation.Q3()};
        if (!child(SCALE_ROT, q, 4))
            return false;
    }
    // A view without a shape writes nothing here and still succeeds.
    if (kaxObject const *shape = kaxShapeObject(m_shape))
        return s.Write(shape);
    return true;
}

bool kaxSimpleView::WriteEnd(kaxSerializer &s) const
{
    return s.WriteEndTag(KAX_ID_VIEW, *this);
}

bool kaxSimpleView::ReadStart(kaxSerializer &s)
{
    m_matrix.SetIdentity();
    if (s.GetCurrentID() != KAX_ID_VIEW)
        return false;
    if (s.GetCurrentAttr(SENSIBLE).StrLen() > 0)
        m_sensible = false;
    if (s.GetCurrentAttr(VISIBLE).StrLen() > 0)
        m_visible = false;
    if (s.GetCurrentAttr(WIREFRAME).StrLen() > 0)
        m_wireFrame = true;
    StrPtr const &scale = s.GetCurrentAttr(SCALE);
    if (scale.StrLen() > 0) {
        char *end = nullptr;
        float f = std::strtof(scale.data(), &end);
        // The whole text must be a number: "2.5" gives 2.5, but "2x" falls back to 1.
        if (end == scale.data() || *end != '\0')
            f = 1.0f;
        // Read values take effect silently, like the rest of the element.
        m_scaleX = m_scaleY = m_scaleZ = f;
        m_scaleRotation = kadQuaternion();
    }
    return true;
}

bool kaxSimpleView::ReadInternal(kaxSerializer &s)
{
    int const id = s.GetCurrentID();
    switch (id) {
    case KAX_ID_SHAPE: {
        kaxObject *made = s.CreateObject();
        if (!made)
            return false;
        // Once the object is recognised as a shape, SetShape takes it over and deletes the one
        // held before. Otherwise nobody owns it, so it is deleted here.
        kaxShape *shape = kaxRefShapeLink().from_object ? kaxRefShapeLink().from_object(made) : nullptr;
        if (!shape) {
            delete made;
            return false;
        }
        SetShape(shape);
        return true;
    }
    case ROTATION: {
        float v[4];
        if (!ReadFloats(s, *this, id, v, 4))
            return false;
        m_matrix.SetRotation(kadVector3(v[0], v[1], v[2]), v[3] * 3.1415927f * (1.0f / 180.0f));
        return true;
    }
    case TRANSLATE: {
        float v[3];
        if (!ReadFloats(s, *this, id, v, 3))
            return false;
        m_matrix.SetTranslation(kadVector3(v[0], v[1], v[2]));
        return true;
    }
    case MATRIX: {
        // The matrix is a nested object, so the reader first steps on to that object's own tag.
        if (!s.ReadTag())
            return false;
        kaxObject *made = s.CreateObject();
        if (!made)
            return false;
        bool ok = false;
        if (auto *m = dynamic_cast<kaxMatrix44 *>(made)) {
            // Only the values are copied, so the temporary object can be deleted whatever its type
            // turned out to be.
            m_matrix = static_cast<kadMatrix44 const &>(*m);
            ok = true;
        }
        delete made;
        if (ok)
            s.ReadTag();
        return ok;
    }
    case SCALE_VAL: {
        float v[3];
        if (!ReadFloats(s, *this, id, v, 3))
            return false;
        // Factors and rotation arrive as separate elements, so only the numbers are stored here;
        // the scale matrix is not yet up to date.
        m_scaleX = v[0];
        m_scaleY = v[1];
        m_scaleZ = v[2];
        return true;
    }
    case SCALE_ROT: {
        float v[4];
        if (!ReadFloats(s, *this, id, v, 4))
            return false;
        m_scaleRotation = kadQuaternion(v[0], v[1], v[2], v[3]);
        return true;
    }
    default:
        return kaxObject::ReadInternal(s);
    }
}

bool kaxSimpleView::ReadEnd(kaxSerializer &s)
{
    if (s.GetCurrentID() != -KAX_ID_VIEW)
        return false;
    // All parts of the scale are known by now, so the matrix is derived once, whichever of them
    // were present and in whatever order.
    update_scale_matrix();
    return true;
}
