/*
 * Turns coordIndex and the optional normal, colour and texture coordinate lists into face corners
 * for drawing. TakeLists caches pointers to the lists of the referenced nodes; GetFace reads one
 * face through them, while GetArraySizes takes them afresh and counts what a drawing needs.
 * ClearCache drops those pointers along with the renderer's batches, and the next GetFace call
 * looks the lists up again. The pointers are borrowed, so they must not be used after the nodes
 * they come from are gone.
 */
#include "SgIndexedFaceSet.h"
#include "SgObject.h"

#include <new>

#include "SgClassInfo.h"

namespace {
SgClassInfo* g_info = nullptr;
}

SgClassInfo* SgIndexedFaceSet::ClassRecord()
{
    return SgClassInfo::Register(&g_info, "SgIndexedFaceSet", SgNode::NodeClassInfo());
}

SgIndexedFaceSet::SgIndexedFaceSet()
{
    if (!g_info)
        ClassRecord();
    RegisterMember("color", &color, 0);
    RegisterMember("coord", &coord, 0);
    RegisterMember("normal", &normal, 0);
    RegisterMember("texCoord", &texCoord, 0);
    RegisterMember("ccw", &ccw, 1);
    RegisterMember("colorIndex", &colorIndex, 1);
    RegisterMember("colorPerVertex", &colorPerVertex, 1);
    RegisterMember("convex", &convex, 1);
    RegisterMember("coordIndex", &coordIndex, 1);
    RegisterMember("creaseAngle", &creaseAngle, 1);
    RegisterMember("normalIndex", &normalIndex, 1);
    RegisterMember("normalPerVertex", &normalPerVertex, 1);
    RegisterMember("solid", &solid, 1);
    RegisterMember("texCoordIndex", &texCoordIndex, 1);
    RegisterDone();
}

SgIndexedFaceSet::~SgIndexedFaceSet()
{
    ReleaseMemberNodes();
    SgFreeFaceSetDrawCache(drawCache);
}

SgClassInfo* SgIndexedFaceSet::ClassInfo() const
{
    return g_info;
}

SgNode* SgIndexedFaceSet::NewInstance()
{
    return new (SgNoThrow) SgIndexedFaceSet();
}

int SgIndexedFaceSet::ClearCache()
{
    points_ = normals_ = nullptr;
    colors_ = nullptr;
    texCoords_ = nullptr;
    listsTaken_ = false;
    SgFreeFaceSetDrawCache(drawCache);
    // Nulling the pointer keeps the destructor from freeing the same batches twice.
    drawCache = nullptr;
    return 0;
}

void SgIndexedFaceSet::TakeLists()
{
    points_ = SgNode::GetMFVec3f(*coord.Get());
    normals_ = SgNode::GetMFVec3f(*normal.Get());
    colors_ = SgNode::GetMFColor(*color.Get());
    texCoords_ = SgNode::GetMFVec2f(*texCoord.Get());
    listsTaken_ = true;
}

bool SgIndexedFaceSet::CanDrawIndexed()
{
    // Computed normals belong to a face's corners, not to points, so a coordIndex entry cannot
    // select them; a normal list is required.
    if (!*normal.Get() || !SgNode::GetMFVec3f(*normal.Get()))
        return false;
    if (*normalPerVertex.Get() != SG_TRUE || normalIndex.GetCount() != 0)
        return false;
    // A separate index list could give two corners the same point but different colours, which one
    // shared index cannot express.
    if (*color.Get() && (*colorPerVertex.Get() != SG_TRUE || colorIndex.GetCount() != 0))
        return false;
    if (*texCoord.Get() && texCoordIndex.GetCount() != 0)
        return false;
    return true;
}

void SgIndexedFaceSet::GetArraySizes(int* points, int* normals, int* colours, int* texCoords)
{
    TakeLists();
    const int pointCount = points_ ? points_->GetCount() : 0;
    unsigned runs = 0;
    std::vector<int> starts;
    GetNumSegment(&runs, &starts);
    const int* ci = coordIndex.GetArray();
    const int n = coordIndex.GetCount();
    // A leading run of separators counts as one empty face.
    const int faces = static_cast<int>(runs) + (n > 0 && ci[0] == -1 ? 1 : 0);
    int corners = 0;
    // Each run is counted up to its separator, capped at kMaxCorners as in GetFace: 0 1 2 -1 3 4 5
    // 6 with starts 0 and 4 gives 3 + 4 = 7 corners.
    for (int s : starts) {
        int len = 0;
        for (int a = s; a < n && ci[a] != -1 && len < kMaxCorners; ++a)
            ++len;
        corners += len;
    }
    *points = pointCount;
    if (!*color.Get())
        *colours = 0;
    else if (*colorPerVertex.Get() != SG_TRUE)
        *colours = faces;
    else
        *colours = colors_ && colors_->GetCount() > 0 ? colors_->GetCount() : pointCount;
    // Without a normal node each corner gets its own computed normal, hence the corner count.
    if (!*normal.Get())
        *normals = corners;
    else if (*normalPerVertex.Get() != SG_TRUE)
        *normals = faces;
    else
        *normals = normals_ && normals_->GetCount() > 0 ? normals_->GetCount() : pointCount;
    if (!*texCoord.Get())
        *texCoords = 0;
    else
        *texCoords = texCoords_ && texCoords_->GetCount() > 0 ? texCoords_->GetCount() : pointCount;
}

int SgIndexedFaceSet::GetFace(int face, int start, int reset, SgFaceCorner* corners)
{
    if (reset || !listsTaken_)
        TakeLists();
    if (!points_)
        return 0;
    const int n = coordIndex.GetCount();
    const int* ci = coordIndex.GetArray();
    const bool hasColour = *color.Get() && colors_;
    const bool hasNormal = *normal.Get() && normals_;
    const bool hasTexCoord = *texCoord.Get() && texCoords_;
    const bool colourPerVertex = *colorPerVertex.Get() == SG_TRUE;
    const bool normalPerVertexOn = *normalPerVertex.Get() == SG_TRUE;

    // An index list entry, or the fallback when the list is empty; false when the entry is missing.
    auto pick = [](SgMFInt& list, int position, int fallback, int* out) {
        // An empty list makes the fallback the index; a non-empty list must hold an entry at this
        // position.
        if (list.GetCount() == 0) {
            *out = fallback;
            return true;
        }
        const int* p = list.Get(position);
        if (!p)
            return false;
        *out = *p;
        return true;
    };

    int count = 0;
    // A start outside coordIndex gives 0 corners. Longer runs are cut at kMaxCorners, so the
    // caller's array needs that many places.
    for (int p = start; p >= 0 && p < n && ci[p] != -1 && count < kMaxCorners; ++p) {
        SgFaceCorner& c = corners[count];
        c = SgFaceCorner();
        c.point = points_->Get(ci[p]);
        // One bad index rejects the whole face; corners already written are then to be ignored.
        if (!c.point)
            return 0;
        int i = 0;
        if (hasColour) {
            // Per-vertex entries run parallel to coordIndex, separators included, so p itself is
            // the position. With ci[4] = 7 and colorIndex empty, the colour at p = 4 is number 7;
            // otherwise it is the number colorIndex holds at 4. Per-face colours go by the face
            // number instead.
            if (!pick(colorIndex, colourPerVertex ? p : face, colourPerVertex ? ci[p] : face, &i))
                return 0;
            c.color = colors_->Get(i);
            if (!c.color)
                return 0;
        }
        if (hasNormal) {
            if (!pick(normalIndex, normalPerVertexOn ? p : face, normalPerVertexOn ? ci[p] : face, &i))
                return 0;
            c.normal = normals_->Get(i);
            if (!c.normal)
                return 0;
        }
        if (hasTexCoord) {
            if (!pick(texCoordIndex, p, ci[p], &i))
                return 0;
            c.texCoord = texCoords_->Get(i);
            if (!c.texCoord)
                return 0;
        }
        ++count;
    }
    if (!hasNormal) {
        // The normal is the cross product of the edges into and out of the corner. Indices wrap,
        // so in a 4-corner face corner 0 takes corner 3 as its previous one.
        for (int k = 0; k < count; ++k) {
            const SgVec3f& prev = *corners[(k + count - 1) % count].point;
            const SgVec3f& cur = *corners[k].point;
            const SgVec3f& next = *corners[(k + 1) % count].point;
            SgVec3f nrm = SgVec3f::Cross(SgVec3f::Difference(cur, prev), SgVec3f::Difference(next, cur));
            nrm.Normalize();
            corners[k].computedNormal = nrm;
        }
    }
    return count;
}

bool SgIndexedFaceSet::MemberAtDefault(const SgMemberTable& m) const
{
    // False from the base may mean a changed value or a member it does not know, so the tests
    // below still run.
    if (SgIndexedSet::MemberAtDefault(m))
        return true;
    if (m.field == &normal)
        return *normal.Get() == nullptr;
    if (m.field == &texCoord)
        return *texCoord.Get() == nullptr;
    if (m.field == &ccw)
        return *ccw.Get() == SG_TRUE;
    if (m.field == &convex)
        return *convex.Get() == SG_TRUE;
    if (m.field == &normalPerVertex)
        return *normalPerVertex.Get() == SG_TRUE;
    if (m.field == &solid)
        return *solid.Get() == SG_TRUE;
    if (m.field == &normalIndex)
        return normalIndex.GetCount() == 0;
    if (m.field == &texCoordIndex)
        return texCoordIndex.GetCount() == 0;
    if (m.field == &creaseAngle)
        return *creaseAngle.Get() == 0.0f;
    return false;
}
