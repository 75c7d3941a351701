/*
 * Implements a grouping node that places its children through a local matrix built from five
 * fields. The constructor registers those fields, BuildMatrix combines them afresh on each call,
 * and GetBoundingBox uses that matrix to carry the children's box into the parent's space.
 */
#include "SgTransform.h"
#include "SgObject.h"

#include <algorithm>
#include <new>

#include "SgClassInfo.h"

namespace {
SgClassInfo* g_info = nullptr;
}

SgClassInfo* SgTransform::ClassRecord()
{
    return SgClassInfo::Register(&g_info, "SgTransform", SgGroup::ClassRecord());
}

SgTransform::SgTransform()
{
    if (!g_info)
        ClassRecord();
    scale.Set(SgVec3f(1.0f, 1.0f, 1.0f));
    RegisterMember("center", &center, 0);
    RegisterMember("rotation", &rotation, 0);
    RegisterMember("scale", &scale, 0);
    RegisterMember("scaleOrientation", &scaleOrientation, 0);
    RegisterMember("translation", &translation, 0);
    RegisterDone();
}

SgTransform::~SgTransform()
{
    ReleaseMemberNodes();
}

SgClassInfo* SgTransform::ClassInfo() const
{
    return g_info;
}

SgNode* SgTransform::NewInstance()
{
    return new (SgNoThrow) SgTransform();
}

// The last call acts on a point first, so scaling and rotation happen around the center. With
// center (1,0,0), scale 2 and the rest neutral, the point (2,0,0) goes to (1,0,0), then (2,0,0),
// then (3,0,0).
void SgTransform::BuildMatrix(SgMatrix& m) const
{
    m.Identity();
    const SgVec3f& c = *center.Get();
    const SgRotation& so = *scaleOrientation.Get();
    m.Translate(*translation.Get());
    m.Translate(c);
    m.Rotate(*rotation.Get());
    m.Rotate(so);
    m.Scale(*scale.Get());
    m.Rotate(so.axis.x, so.axis.y, so.axis.z, -so.angle);
    m.Translate(-c.x, -c.y, -c.z);
}

int SgTransform::GetBoundingBox(SgVec3f* min, SgVec3f* max)
{
    SgVec3f lo, hi;
    // A nonzero result means no box, and min and max are left as they were.
    if (ChildrenBoundingBox(&lo, &hi) != 0)
        return 1;
    SgMatrix m;
    BuildMatrix(m);
    // A rotated box is no longer axis-aligned, so all eight corners are transformed and enclosed
    // again. The bits of k choose the corner: k = 5 takes hi.x, lo.y, hi.z.
    for (int k = 0; k < 8; ++k) {
        SgVec3f corner((k & 1) ? hi.x : lo.x, (k & 2) ? hi.y : lo.y, (k & 4) ? hi.z : lo.z);
        SgVec3f p;
        m.TransformPoint(p, corner, 1.0f);
        if (k == 0) {
            *min = p;
            *max = p;
            continue;
        }
        *min = SgVec3f(std::min(min->x, p.x), std::min(min->y, p.y), std::min(min->z, p.z));
        *max = SgVec3f(std::max(max->x, p.x), std::max(max->y, p.y), std::max(max->z, p.z));
    }
    return 0;
}

bool SgTransform::MemberAtDefault(const SgMemberTable& m) const
{
    if (m.field == &center)
        return IsVec3(*center.Get(), 0.0f, 0.0f, 0.0f);
    if (m.field == &rotation)
        return IsRot(*rotation.Get(), 0.0f, 0.0f, 1.0f, 0.0f);
    // This must agree with the scale set in the constructor.
    if (m.field == &scale)
        return IsVec3(*scale.Get(), 1.0f, 1.0f, 1.0f);
    if (m.field == &scaleOrientation)
        return IsRot(*scaleOrientation.Get(), 0.0f, 0.0f, 1.0f, 0.0f);
    if (m.field == &translation)
        return IsVec3(*translation.Get(), 0.0f, 0.0f, 0.0f);
    return SgGroup::MemberAtDefault(m);
}
