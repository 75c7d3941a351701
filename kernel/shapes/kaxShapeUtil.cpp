/*
 * Edits a kaxShape through its index tables: draw objects name vertices, vertices name positions,
 * normals, materials and texture coordinates, and a polygon may name a normal of its own.
 * Functions that compute a normal append it and point its users at the new entry, so a replaced
 * entry stays in the table until DeleteDisusedNormal runs. Merging or removing faces likewise
 * leaves the vertex table as it is. The DeleteDisused functions shrink the tables through one
 * shared template that renumbers the indices, and DeleteDisusedData runs them in the order they
 * need.
 */
#include "kaxShapeUtil.h"

#include <cmath>
#include <cstdlib>
#include <vector>

#include "kaxDraw.h"
#include "kaxPolygon.h"
#include "kaxShape.h"
#include "kaxShapeInfo.h"

namespace {
// The index that means no entry. As an unsigned it is the largest value, so a range test such as
// id >= n rejects it as well.
constexpr unsigned kNone = static_cast<unsigned>(-1);

// Gives null for a draw object that is not a polygon, so callers skip such objects by testing the
// result.
kaxPolygon *polygon_at(kaxShape &shape, unsigned i)
{
    return dynamic_cast<kaxPolygon *>(shape.DrawObjects().At(i));
}

// True when a and b are neighbours in the ring of corners, in either direction, so two faces that
// run along the edge in opposite senses both match. Objects other than polygons do not match.
bool has_edge(kaxDrawObject const *face, unsigned a, unsigned b)
{
    if (!dynamic_cast<kaxPolygon const *>(face))
        return false;
    unsigned n = face->GetNumVertex();
    for (unsigned k = 0; k < n; ++k)
        if (face->GetVertexIDAt(k) == a) {
            // Adding n before subtracting 1 keeps the unsigned value from wrapping: for k = 0 and
            // n = 4 the previous corner is (0 + 4 - 1) % 4 = 3.
            if (face->GetVertexIDAt((k + 1) % n) == b || face->GetVertexIDAt((k + n - 1) % n) == b)
                return true;
        }
    return false;
}

bool has_corner(kaxDrawObject const *face, unsigned v)
{
    // The null test sits in the loop condition, so a null face simply has no corners.
    for (unsigned k = 0; face && k < face->GetNumVertex(); ++k)
        if (face->GetVertexIDAt(k) == v)
            return true;
    return false;
}

// Rounds to three decimals by the fourth decimal digit alone; later digits are cut off first.
// 2.71875 becomes 27187, its last digit 7 lifts it to 27190, and the result is 2.719. The sign is
// put back at the end, so negative values round as mirror images.
float round3(float value)
{
    long double product = static_cast<long double>(value) * 10000.0L;
    long long k = static_cast<long long>(product);
    long long magnitude = k < 0 ? -k : k;
    long long digit = magnitude % 10;
    magnitude -= digit;
    if (digit >= 5)
        magnitude += 10;
    return static_cast<float>((k < 0 ? -magnitude : magnitude) / 10000.0L);
}

// Compaction by first use: the referring indices, visited in order, copy the entries they name to a
// new table in that order; every index is rewritten. Indices outside the table are left alone.
template <typename T, typename Visit>
void compact(katArray<T> &table, Visit visit_all)
{
    unsigned n = table.GetLength();
    std::vector<unsigned> map(n, kNone);
    katArray<T> fresh(n ? n : 1, 16);
    // Each index must be passed exactly once, because after the rewrite it already counts in the
    // new table and would be mapped again as an old one. With entries A, B, C and indices 2, 0, 2
    // the new table is C, A, the indices become 0, 1, 0, and B is dropped.
    visit_all([&](unsigned &id) {
        if (id == kNone || id >= n)
            return;
        if (map[id] == kNone)
            map[id] = fresh.Append(table[id]);
        id = map[id];
    });
    table = fresh;
}

} // namespace

kaxShapeInfo::kaxShapeInfo(kaxShape const &shape)
    : m_positions(shape.Positions().GetLength()), m_normals(shape.Normals().GetLength()),
      m_vertices(shape.Vertices().GetLength()), m_texCoords(shape.TexCoords().GetLength()),
      m_materials(shape.Materials().GetLength()), m_objects(shape.DrawObjects().GetLength()),
      m_cullFace(shape.GetCullFace()), m_r2Orb(shape.GetRadiusSQR()), m_maxPos(shape.GetMaxPos()),
      m_minPos(shape.GetMinPos())
{
}

// Positions that become equal here remain separate entries, and no index changes.
void RoundoffPosition(kaxShape *shape)
{
    if (!shape)
        return;
    for (unsigned i = 0; i < shape->Positions().GetLength(); ++i) {
        kadPosition &p = shape->Positions()[i];
        p.X() = round3(p.X());
        p.Y() = round3(p.Y());
        p.Z() = round3(p.Z());
    }
}

// Permutes the axes cyclically, so (1, 2, 3) becomes (2, 3, 1). This is a rotation, not a
// mirroring, so the winding of the faces still fits, and three calls restore the start. Normals
// must take the same permutation to stay in line with the positions.
void SideTurn(kaxShape *shape)
{
    if (!shape)
        return;
    for (unsigned i = 0; i < shape->Positions().GetLength(); ++i) {
        kadPosition &p = shape->Positions()[i];
        float x = p.X();
        p.X() = p.Y();
        p.Y() = p.Z();
        p.Z() = x;
    }
    for (unsigned i = 0; i < shape->Normals().GetLength(); ++i) {
        kadVector3 &n = shape->Normals()[i];
        n.Set(n.Y(), n.Z(), n.X());
    }
}

// References are cleared before the table is emptied, so no vertex or polygon is left naming a
// removed normal.
void RemoveAllNormal(kaxShape *shape)
{
    if (!shape)
        return;
    for (unsigned i = 0; i < shape->Vertices().GetLength(); ++i)
        shape->Vertices()[i].SetNormalID(kNone);
    for (unsigned i = 0; i < shape->DrawObjects().GetLength(); ++i)
        if (kaxPolygon *face = polygon_at(*shape, i))
            face->SetNormalID(kNone);
    shape->Normals().RemoveAll();
}

// Sums the normals of the polygons around each vertex and normalises the sum. The sums go by
// vertex, not by position, so two vertices at the same position keep separate normals and the edge
// between them stays sharp. Without draw objects the existing normals are kept.
void CulcVertexNormal(kaxShape *shape)
{
    if (!shape || shape->DrawObjects().GetLength() == 0)
        return;
    unsigned nv = shape->Vertices().GetLength();
    std::vector<kadVector3> sums(nv);
    for (unsigned i = 0; i < shape->DrawObjects().GetLength(); ++i) {
        kaxPolygon *face = polygon_at(*shape, i);
        if (!face)
            continue;
        kadVector3 normal = face->CulculateNormal(*shape);
        for (unsigned k = 0; k < face->GetNumVertex(); ++k) {
            unsigned v = face->GetVertexIDAt(k);
            if (v < nv)
                sums[v] += normal;
        }
    }
    for (unsigned v = 0; v < nv; ++v) {
        sums[v].Normal();
        // One entry is appended per vertex, in vertex order: with 4 normals already in the table,
        // vertices 0, 1 and 2 get the indices 4, 5 and 6.
        shape->Vertices()[v].SetNormalID(shape->Normals().Append(sums[v]));
    }
}

// A polygon that already has a normal still gets a newly appended one, so repeated calls make the
// table grow.
void ValidPolygonNormal(kaxShape *shape, unsigned index)
{
    if (!shape)
        return;
    unsigned n = shape->DrawObjects().GetLength();
    auto one = [shape](unsigned i) {
        if (kaxPolygon *face = polygon_at(*shape, i))
            face->SetNormalID(shape->Normals().Append(face->CulculateNormal(*shape)));
    };
    if (index == kNone) {
        for (unsigned i = 0; i < n; ++i)
            one(i);
    } else if (index < n) {
        one(index);
    }
}

void InvalidPolygonNormal(kaxShape *shape, unsigned index)
{
    if (!shape)
        return;
    unsigned n = shape->DrawObjects().GetLength();
    // For one index the second condition ends the loop after a single pass: with index 2 and n =
    // 5, i = 3 no longer matches. An index of n or more fails the first condition at once.
    for (unsigned i = index == kNone ? 0 : index; i < n && (index == kNone || i == index); ++i)
        if (kaxPolygon *face = polygon_at(*shape, i))
            face->SetNormalID(kNone);
}

// Gives both ends of the edge a-b one shared normal, averaged from the first two polygons that
// have this edge; further polygons on it are not looked at. The two polygons give up their own
// normals.
void SmoothLine(kaxShape *shape, unsigned a, unsigned b)
{
    if (!shape)
        return;
    kadVector3 sum;
    unsigned found = 0;
    for (unsigned i = 0; i < shape->DrawObjects().GetLength() && found < 2; ++i) {
        kaxDrawObject *face = shape->DrawObjects().At(i);
        if (!has_edge(face, a, b))
            continue;
        // has_edge accepts nothing but polygons, so the cast needs no check of its own.
        auto *polygon = static_cast<kaxPolygon *>(face);
        sum += polygon->CulculateNormal(*shape);
        polygon->SetNormalID(kNone);
        ++found;
    }
    if (found < 2)
        return;
    sum.Normal();
    unsigned id = shape->Normals().Append(sum);
    shape->Vertices()[a].SetNormalID(id);
    shape->Vertices()[b].SetNormalID(id);
}

// Works as SmoothLine does for an edge, but takes in each polygon that has the corner v instead of
// stopping at two.
void SmoothPoint(kaxShape *shape, unsigned v)
{
    if (!shape)
        return;
    kadVector3 sum;
    bool any = false;
    for (unsigned i = 0; i < shape->DrawObjects().GetLength(); ++i) {
        kaxDrawObject *face = shape->DrawObjects().At(i);
        auto *polygon = dynamic_cast<kaxPolygon *>(face);
        if (!polygon || !has_corner(face, v))
            continue;
        sum += polygon->CulculateNormal(*shape);
        polygon->SetNormalID(kNone);
        any = true;
    }
    if (!any)
        return;
    sum.Normal();
    shape->Vertices()[v].SetNormalID(shape->Normals().Append(sum));
}

// Joins the first two polygons on the edge a-b into a quad in which that edge is the diagonal.
// Both must be triangles; if either is not, nothing changes, even if a third face on the edge is
// one. The quad takes its material and its normal from the second triangle.
void MergeTriangle(kaxShape *shape, unsigned a, unsigned b)
{
    if (!shape)
        return;
    katPtrArray<kaxDrawObject> &faces = shape->DrawObjects();
    unsigned at[2];
    unsigned found = 0;
    for (unsigned i = 0; i < faces.GetLength() && found < 2; ++i)
        if (has_edge(faces.At(i), a, b))
            at[found++] = i;
    if (found < 2)
        return;
    auto *first = dynamic_cast<kaxTriangle *>(faces.At(at[0]));
    auto *second = dynamic_cast<kaxTriangle *>(faces.At(at[1]));
    if (!first || !second)
        return;
    kadVector3 normal = second->CulculateNormal(*shape);
    unsigned material = second->GetMaterialID();
    auto other = [a, b](kaxTriangle const *t) {
        for (unsigned k = 0; k < 3; ++k)
            if (t->GetVertexIDAt(k) != a && t->GetVertexIDAt(k) != b)
                return t->GetVertexIDAt(k);
        return kNone;
    };
    unsigned c = other(first), d = other(second), f = kNone;
    // The corner that follows a in the first triangle tells its winding, which the quad has to
    // keep.
    for (unsigned k = 0; k < 3; ++k)
        if (first->GetVertexIDAt(k) == a)
            f = first->GetVertexIDAt((k + 1) % 3);
    // If the first triangle runs a, b, c, its neighbour runs b, a, d, and the outline is a, d, b,
    // c. With a = 0, b = 1 and triangles (0, 1, 2) and (1, 0, 3), the quad is (0, 3, 1, 2).
    auto *quad = f == b ? new kaxQuad(a, d, b, c) : new kaxQuad(a, c, b, d);
    quad->SetNormalID(shape->Normals().Append(normal));
    quad->SetMaterialID(material);
    // Appending at the end leaves both recorded indices valid. The higher one is then removed
    // first, so the lower one still names its triangle.
    faces.Append(quad);
    faces.RemoveAt(at[1]);
    faces.RemoveAt(at[0]);
}

// Drops indices beyond the face count before the removal: for 6 faces, the list 5, 1, 9 is cut to
// 5, 1. The rest go in one call, so the caller need not allow for indices shifting in between.
// Duplicates are not filtered out.
void RemoveShapeFaces(kaxShape *shape, unsigned const *list, unsigned count)
{
    if (!shape || !list || count == 0)
        return;
    std::vector<unsigned> valid;
    for (unsigned i = 0; i < count; ++i)
        if (list[i] < shape->DrawObjects().GetLength())
            valid.push_back(list[i]);
    if (!valid.empty())
        shape->DrawObjects().RemoveByList(valid.data(), static_cast<unsigned>(valid.size()));
}

void DisplayVertexNormal(kaxDraw &draw, kaxShape *shape)
{
    if (!shape)
        return;
    draw.SetColor(1.0f, 1.0f, 1.0f);
    draw.BeginLines();
    for (unsigned i = 0; i < shape->Vertices().GetLength(); ++i) {
        kaxVertex const &v = shape->Vertices()[i];
        if (v.GetNormalID() == kNone)
            continue;
        kadPosition const &p = shape->Positions()[v.GetPositionID()];
        draw.SetPosition(p);
        draw.SetPosition(p + shape->Normals()[v.GetNormalID()] / 10.0f);
    }
    draw.End();
}

// Draws the polygon's own normal in green at each of its corners, at a third of its length.
void DisplayFaceNormal(kaxDraw &draw, kaxShape *shape)
{
    if (!shape)
        return;
    draw.SetColor(0.0f, 1.0f, 0.0f);
    draw.BeginLines();
    for (unsigned i = 0; i < shape->DrawObjects().GetLength(); ++i) {
        kaxPolygon *face = polygon_at(*shape, i);
        if (!face || face->GetNormalID() == kNone)
            continue;
        kadVector3 n = shape->Normals()[face->GetNormalID()] / 3.0f;
        for (unsigned k = 0; k < face->GetNumVertex(); ++k) {
            kadPosition const &p = shape->Positions()[shape->Vertices()[face->GetVertexIDAt(k)].GetPositionID()];
            draw.SetPosition(p);
            draw.SetPosition(p + n);
        }
    }
    draw.End();
}

// Goes through the draw objects of any kind, not just polygons. The subscript yields the corner's
// index itself, so it is rewritten in place.
void DeleteDisusedVertex(kaxShape *shape)
{
    if (!shape)
        return;
    compact(shape->Vertices(), [shape](auto use) {
        for (unsigned i = 0; i < shape->DrawObjects().GetLength(); ++i)
            if (kaxDrawObject *face = shape->DrawObjects().At(i))
                for (unsigned k = 0; k < face->GetNumVertex(); ++k)
                    use((*face)[k]);
    });
}

void DeleteDisusedPosition(kaxShape *shape)
{
    if (!shape)
        return;
    compact(shape->Positions(), [shape](auto use) {
        for (unsigned i = 0; i < shape->Vertices().GetLength(); ++i) {
            kaxVertex &v = shape->Vertices()[i];
            unsigned id = v.GetPositionID();
            use(id);
            v.SetPositionID(id);
        }
    });
    // A dropped position may have been an outermost one, so the bounds are computed afresh.
    shape->CulcBoundingShape();
}

// Both vertices and polygons refer to this table; leaving either out would let its indices point
// at the wrong entries after the renumbering.
void DeleteDisusedNormal(kaxShape *shape)
{
    if (!shape)
        return;
    compact(shape->Normals(), [shape](auto use) {
        for (unsigned i = 0; i < shape->Vertices().GetLength(); ++i) {
            kaxVertex &v = shape->Vertices()[i];
            unsigned id = v.GetNormalID();
            use(id);
            v.SetNormalID(id);
        }
        for (unsigned i = 0; i < shape->DrawObjects().GetLength(); ++i)
            if (kaxPolygon *face = polygon_at(*shape, i)) {
                unsigned id = face->GetNormalID();
                use(id);
                face->SetNormalID(id);
            }
    });
}

void DeleteDisusedMaterial(kaxShape *shape)
{
    if (!shape)
        return;
    compact(shape->Materials(), [shape](auto use) {
        // The default material is visited first, so if its index is valid it counts as used and
        // moves to the front of the new table.
        unsigned main = shape->GetDefaultMaterial();
        use(main);
        shape->SetDefaultMaterial(main);
        for (unsigned i = 0; i < shape->Vertices().GetLength(); ++i) {
            kaxVertex &v = shape->Vertices()[i];
            unsigned id = v.GetMaterialID();
            use(id);
            v.SetMaterialID(id);
        }
        for (unsigned i = 0; i < shape->DrawObjects().GetLength(); ++i)
            if (kaxDrawObject *face = shape->DrawObjects().At(i)) {
                unsigned id = face->GetMaterialID();
                use(id);
                face->SetMaterialID(id);
            }
    });
}

void DeleteDisusedTexCoord(kaxShape *shape)
{
    if (!shape)
        return;
    compact(shape->TexCoords(), [shape](auto use) {
        for (unsigned i = 0; i < shape->Vertices().GetLength(); ++i) {
            kaxVertex &v = shape->Vertices()[i];
            unsigned id = v.GetTexCoordID();
            use(id);
            v.SetTexCoordID(id);
        }
    });
}

// Vertices must go first: an unused vertex still refers to its position, normal, material and
// texture coordinate, and would keep them alive in the later passes.
void DeleteDisusedData(kaxShape *shape)
{
    DeleteDisusedVertex(shape);
    DeleteDisusedPosition(shape);
    DeleteDisusedNormal(shape);
    DeleteDisusedMaterial(shape);
    DeleteDisusedTexCoord(shape);
}
