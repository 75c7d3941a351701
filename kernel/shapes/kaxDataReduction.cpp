// Merging of exactly equal entries of a shape's tables. Each table is sorted through an index
// list so that equal entries stand together; an entry equal to the one kept last is merged into
// it and every index that referred to it is renumbered.
#include <algorithm>
#include <vector>

#include "kaxPolygon.h"
#include "kaxShape.h"
#include "kaxShapeUtil.h"

namespace {
constexpr unsigned kNone = static_cast<unsigned>(-1);

// Replaces the table by its distinct entries in sorted order and returns the new index of each old
// one. For B, A, B the order is 1, 0, 2, the new table A, B and the map 1, 0, 1. Entries move even
// when nothing merges, so the caller must renumber every index into the table. The table must not
// be empty, since order[0] is read unchecked.
template <typename T, typename Less, typename Equal>
std::vector<unsigned> reduce(katArray<T> &table, Less less, Equal equal)
{
    unsigned n = table.GetLength();
    std::vector<unsigned> order(n), map(n);
    for (unsigned i = 0; i < n; ++i)
        order[i] = i;
    T const *e = table;
    // Sorts indices, not entries, so the old positions stay known for the map. Being stable, it
    // keeps the entry that came first in the table among those that tie.
    std::stable_sort(order.begin(), order.end(), [&](unsigned a, unsigned b) { return less(e[a], e[b]); });
    katArray<T> fresh(n, 16);
    unsigned last = fresh.Append(e[order[0]]);
    map[order[0]] = last;
    for (unsigned k = 1; k < n; ++k) {
        T const &x = e[order[k]];
        // Compares with the last kept entry only, so less has to bring equal entries together. If
        // it ties entries that equal tells apart, a duplicate may remain, but different entries
        // are never merged.
        if (!equal(fresh[last], x))
            last = fresh.Append(x);
        map[order[k]] = last;
    }
    // Assigned only after the loop, because e points into the old table until then.
    table = fresh;
    return map;
}

// Renumbers an index through the map; -1 and indices the map does not cover stay.
void renumber(std::vector<unsigned> const &map, unsigned &id)
{
    if (id != kNone && id < map.size())
        id = map[id];
}

// The get and set pair selects which of a vertex's indices is renumbered, so one loop serves four
// tables.
template <typename Get, typename Set>
void renumber_vertices(kaxShape &shape, std::vector<unsigned> const &map, Get get, Set set)
{
    for (unsigned i = 0; i < shape.Vertices().GetLength(); ++i) {
        kaxVertex &v = shape.Vertices()[i];
        unsigned id = get(v);
        renumber(map, id);
        set(v, id);
    }
}

// Compares the first n floats in order; the first difference decides, and equal runs give false as
// the sort requires. Callers pass 2, 3 or 13.
bool less3(float const *a, float const *b, unsigned n)
{
    for (unsigned i = 0; i < n; ++i) {
        if (a[i] < b[i])
            return true;
        if (b[i] < a[i])
            return false;
    }
    return false;
}

} // namespace

void PositionReduction(kaxShape *shape)
{
    // With fewer than two entries nothing can merge, and reduce could not take an empty table.
    if (!shape || shape->Positions().GetLength() < 2)
        return;
    auto map = reduce(
        shape->Positions(), [](kadPosition const &a, kadPosition const &b) { return less3(a.data(), b.data(), 3); },
        [](kadPosition const &a, kadPosition const &b) { return a == b; });
    renumber_vertices(
        *shape, map, [](kaxVertex const &v) { return v.GetPositionID(); },
        [](kaxVertex &v, unsigned id) { v.SetPositionID(id); });
}

void NormalReduction(kaxShape *shape)
{
    if (!shape || shape->Normals().GetLength() < 2)
        return;
    auto map = reduce(
        shape->Normals(), [](kadVector3 const &a, kadVector3 const &b) { return less3(a.data(), b.data(), 3); },
        [](kadVector3 const &a, kadVector3 const &b) { return a == b; });
    renumber_vertices(
        *shape, map, [](kaxVertex const &v) { return v.GetNormalID(); },
        [](kaxVertex &v, unsigned id) { v.SetNormalID(id); });
    // Polygons carry a normal index of their own besides those of their vertices; other draw
    // objects are skipped by the cast.
    for (unsigned i = 0; i < shape->DrawObjects().GetLength(); ++i)
        if (auto *face = dynamic_cast<kaxPolygon *>(shape->DrawObjects().At(i))) {
            unsigned id = face->GetNormalID();
            renumber(map, id);
            face->SetNormalID(id);
        }
}

void MaterialReduction(kaxShape *shape)
{
    if (!shape || shape->Materials().GetLength() < 2)
        return;
    // Lays a material out as 13 floats: colour in 0 to 3, specular in 4 to 7, shininess in 8 and
    // emission in 9 to 12. The arrays in the comparison must keep that size.
    auto key = [](kaxMaterial const &m, float *k) {
        for (unsigned i = 0; i < 4; ++i) {
            k[i] = m.GetColor()[i];
            k[4 + i] = m.GetSpecular()[i];
            k[9 + i] = m.GetEmission()[i];
        }
        k[8] = m.GetShininess();
    };
    auto map = reduce(
        shape->Materials(),
        [&key](kaxMaterial const &a, kaxMaterial const &b) {
            float ka[13], kb[13];
            key(a, ka);
            key(b, kb);
            return less3(ka, kb, 13);
        },
        [](kaxMaterial const &a, kaxMaterial const &b) { return a == b; });
    renumber_vertices(
        *shape, map, [](kaxVertex const &v) { return v.GetMaterialID(); },
        [](kaxVertex &v, unsigned id) { v.SetMaterialID(id); });
    // Draw objects of every kind have a material index, so no cast to polygon is needed here.
    for (unsigned i = 0; i < shape->DrawObjects().GetLength(); ++i)
        if (kaxDrawObject *face = shape->DrawObjects().At(i)) {
            unsigned id = face->GetMaterialID();
            renumber(map, id);
            face->SetMaterialID(id);
        }
    // The default is an index into the same table and would name another material after the sort
    // if it were left as it was.
    unsigned main = shape->GetDefaultMaterial();
    renumber(map, main);
    shape->SetDefaultMaterial(main);
}

void TexCoordReduction(kaxShape *shape)
{
    if (!shape || shape->TexCoords().GetLength() < 2)
        return;
    auto map = reduce(
        shape->TexCoords(), [](kadPoint const &a, kadPoint const &b) { return less3(a.data(), b.data(), 2); },
        [](kadPoint const &a, kadPoint const &b) { return a == b; });
    renumber_vertices(
        *shape, map, [](kaxVertex const &v) { return v.GetTexCoordID(); },
        [](kaxVertex &v, unsigned id) { v.SetTexCoordID(id); });
}

void VertexReduction(kaxShape *shape)
{
    if (!shape || shape->Vertices().GetLength() < 2)
        return;
    // Vertices count as equal when their four indices match; the values behind them are not looked
    // at. An index of -1 sorts last, as the largest unsigned.
    auto map = reduce(
        shape->Vertices(),
        [](kaxVertex const &a, kaxVertex const &b) {
            unsigned ka[4] = {a.GetPositionID(), a.GetNormalID(), a.GetMaterialID(), a.GetTexCoordID()};
            unsigned kb[4] = {b.GetPositionID(), b.GetNormalID(), b.GetMaterialID(), b.GetTexCoordID()};
            return std::lexicographical_compare(ka, ka + 4, kb, kb + 4);
        },
        [](kaxVertex const &a, kaxVertex const &b) { return a.SameIndices(b); });
    // Polygon corners are indices into the vertex table. The subscript yields a reference, so
    // renumber changes the polygon in place, and the number of corners stays the same.
    for (unsigned i = 0; i < shape->DrawObjects().GetLength(); ++i)
        if (auto *face = dynamic_cast<kaxPolygon *>(shape->DrawObjects().At(i)))
            for (unsigned k = 0; k < face->GetNumVertex(); ++k)
                renumber(map, (*face)[k]);
}

// Vertices must come last. If positions 0 and 3 are equal, two vertices that differ only in that
// index become identical once both are renumbered, and only then can they merge. A null shape is
// passed on, as each step returns on it.
void DataReduction(kaxShape *shape)
{
    PositionReduction(shape);
    MaterialReduction(shape);
    NormalReduction(shape);
    TexCoordReduction(shape);
    VertexReduction(shape);
}
