/*
 * Sets up an extrusion node with a square section and a straight spine of two points, and computes
 * the ring of section points around a given spine point. GetSection picks a spine direction,
 * scales the section, turns it to face that direction and moves it to the spine point. The fields
 * are read afresh on each call, so a changed field shows in the next ring.
 */
#include "SgExtrusion.h"

#include <cmath>
#include <cstring>

#include "SgClassInfo.h"

namespace {
SgClassInfo* g_info = nullptr;
}

SgClassInfo* SgExtrusion::ClassRecord()
{
    return SgClassInfo::Register(&g_info, "SgExtrusion", SgNode::NodeClassInfo());
}

SgExtrusion::SgExtrusion()
{
    if (!g_info)
        ClassRecord();
    // The first corner is repeated at the end to close the outline, so the square takes five
    // points.
    static const SgVec2f kCrossSection[] = {SgVec2f(1.0f, 1.0f), SgVec2f(1.0f, -1.0f), SgVec2f(-1.0f, -1.0f), SgVec2f(-1.0f, 1.0f), SgVec2f(1.0f, 1.0f)};
    crossSection.Set(5, kCrossSection);
    static const SgRotation kOrientation[] = {SgRotation(0.0f, 1.0f, 0.0f, 0.0f)};
    orientation.Set(1, kOrientation);
    static const SgVec2f kScale[] = {SgVec2f(1.0f, 1.0f)};
    scale.Set(1, kScale);
    static const SgVec3f kSpine[] = {SgVec3f(0.0f, 0.0f, 0.0f), SgVec3f(0.0f, 1.0f, 0.0f)};
    spine.Set(2, kSpine);
    RegisterMember("beginCap", &beginCap, 1);
    RegisterMember("ccw", &ccw, 1);
    RegisterMember("convex", &convex, 1);
    RegisterMember("creaseAngle", &creaseAngle, 1);
    RegisterMember("crossSection", &crossSection, 1);
    RegisterMember("endCap", &endCap, 1);
    RegisterMember("orientation", &orientation, 1);
    RegisterMember("scale", &scale, 1);
    RegisterMember("solid", &solid, 1);
    RegisterMember("spine", &spine, 1);
    RegisterEventIn("crossSection");
    RegisterEventIn("orientation");
    RegisterEventIn("scale");
    RegisterEventIn("spine");
    RegisterDone();
}

SgExtrusion::~SgExtrusion()
{
    ReleaseMemberNodes();
}

SgClassInfo* SgExtrusion::ClassInfo() const
{
    return g_info;
}

int SgExtrusion::ExecSpecialEvent(const char* name, SgField* field, SgRouter* router)
{
    // The names are listed without their set_ prefix; a match returns 0 and does not go on to the
    // base.
    static const char* const kReplaced[] = {"crossSection", "orientation", "scale", "spine"};
    for (const char* n : kReplaced)
        if (name && std::strcmp(name, n) == 0)
            return 0;
    return SgNode::ExecSpecialEvent(name, field, router);
}

int SgExtrusion::GetSection(int* count, SgVec3f* points, int capacity, int i)
{
    *count = 0;
    const int n = spine.GetCount();
    const SgVec3f* sp = spine.GetArray();
    // A ring needs a spine segment; a spine of one point or an index outside it has none.
    if (n < 2 || i < 0 || i >= n)
        return SG_ERR;
    SgVec3f p0, p1, anchor;
    // A spine point uses the segment that starts at it, and the last point the one that ends
    // there. With three points, rings 1 and 2 both take the direction from point 1 to point 2.
    if (i < n - 1) {
        p0 = sp[i];
        p1 = sp[i + 1];
        anchor = sp[i];
    } else {
        p0 = sp[n - 2];
        p1 = sp[n - 1];
        anchor = sp[n - 1];
    }
    int ringCount = crossSection.GetCount() < capacity ? crossSection.GetCount() : capacity;
    if (ringCount < 0)
        ringCount = 0;
    // A single scale applies to the whole spine; otherwise the scale at index i is used, and a
    // point beyond the list keeps (1, 1).
    SgVec2f s(1.0f, 1.0f);
    if (scale.GetCount() == 1)
        s = scale.GetArray()[0];
    else if (i < scale.GetCount())
        s = scale.GetArray()[i];

    SgVec3f d = SgVec3f::Difference(p1, p0);
    // The test is on the squared length, so segments up to 0.001 long are too short to give a
    // direction; the negated form catches NaN too. The search then goes back to the nearest
    // earlier segment that is long enough, and fails if there is none.
    if (!(SgVec3f::Dot(d, d) > 1.0e-6f)) {
        bool found = false;
        for (int j = i - 1; j >= 0 && !found; --j) {
            d = SgVec3f::Difference(sp[(j + 1) % n], sp[j]);
            found = SgVec3f::Dot(d, d) > 1.0e-6f;
        }
        if (!found)
            return SG_ERR;
    }
    // d must have about unit length, because its z is used below as the cosine of the angle to the
    // z axis.
    if (std::fabs(SgVec3f::Dot(d, d) - 1.0f) >= 0.01f)
        d.Normalize();
    float cosine = d.z;
    // Rounding can leave z slightly outside -1 to 1, where acos would return NaN.
    cosine = cosine > 1.0f ? 1.0f : (cosine < -1.0f ? -1.0f : cosine);
    const float theta = std::acos(cosine);
    // The axis is the cross product of d and +z, so the turn carries d onto +z and its inverse
    // carries +z onto d. For d = (0, 1, 0) the axis is (1, 0, 0) and the angle 90 degrees.
    const SgRotation turn(d.y, -d.x, 0.0f, theta);
    // Below one degree the axis is close to zero length, and the ring stays in the xy plane.
    const bool rotate = theta > 3.1415927f / 180.0f;
    const SgVec2f* cs = crossSection.GetArray();
    for (int k = 0; k < ringCount; ++k) {
        // Scaling comes before the turn, so it acts along the section's own two axes and not along
        // those of the scene.
        SgVec3f p(s.x * cs[k].x, s.y * cs[k].y, 0.0f);
        if (rotate) {
            SgVec3f q;
            turn.InverseRotateVector(q, p);
            p = q;
        }
        points[k] = SgVec3f::Sum(p, anchor);
    }
    *count = ringCount;
    return 0;
}
