/*
 * Draws, picks, reverses and computes normals for faces with any number of corners, with shorter
 * versions for three and four. Drawing hands the whole face to the context, and edge picking walks
 * the closed corner loop. Normals are worked out from the shape's positions, with the corner order
 * deciding which way they point. Reversing that order therefore flips the computed normal.
 */
#include "kaxPolygon.h"

#include <cstdio>

#include "kaxDraw.h"
#include "kaxPickTarget.h"
#include "kaxShape.h"

KAX_DEFINE_TYPE(kaxPolygon, kaxDrawObject, "kaxPolygon")
KAX_DEFINE_TYPE(kaxTriangle, kaxPolygon, "kaxTriangle")
KAX_DEFINE_TYPE(kaxQuad, kaxPolygon, "kaxQuad")

namespace {

// Ids are printed as signed, so an unset corner shows as -1. The longest line is 31 characters,
// which fits the buffer.
StrPtr print_corners(kaxDrawObject const &face)
{
    StrPtr text;
    char line[48];
    for (unsigned i = 0; i < face.GetNumVertex(); ++i) {
        std::snprintf(line, sizeof line, "Vertex%u : %d\n", i, static_cast<int>(face.GetVertexIDAt(i)));
        text += line;
    }
    return text;
}

// The edges of a closed corner loop, each offered once.
void pick_loop(kaxDrawObject const &face, kaxPickTarget &manager)
{
    unsigned n = face.GetNumVertex();
    if (n == 0)
        return;
    // Three corners give the edges 0-1 and 1-2 here, and 2-0 closes the loop below.
    for (unsigned i = 0; i + 1 < n; ++i)
        manager.TryLine(face.GetVertexIDAt(i), face.GetVertexIDAt(i + 1));
    manager.TryLine(face.GetVertexIDAt(n - 1), face.GetVertexIDAt(0));
}

} // namespace

kaxPolygon &kaxPolygon::operator=(kaxPolygon const &o)
{
    kaxDrawObject::operator=(o);
    m_normalID = o.m_normalID;
    return *this;
}

void kaxPolygon::copy_face(kaxPolygon const &o)
{
    kaxPolygon::operator=(o);
    // The smaller count keeps both id arrays within bounds.
    unsigned n = GetNumVertex() < o.GetNumVertex() ? GetNumVertex() : o.GetNumVertex();
    for (unsigned i = 0; i < n; ++i)
        SetVertexIDAt(i, o.GetVertexIDAt(i));
}

StrPtr kaxPolygon::onPrint()
{
    return StrPtr("kaxPolygon");
}

void kaxPolygon::onDrawRender(kaxDraw &draw, bool)
{
    draw.DrawIndexedPolygon(*this);
}

void kaxPolygon::onDrawWireFrame(kaxDraw &draw)
{
    draw.DrawIndexedLineLoop(*this);
}

void kaxPolygon::onPickLine(kaxPickTarget &manager)
{
    pick_loop(*this, manager);
}

// Takes a vertex id, not a corner number, and goes from vertex to position id to position.
kadVector3 kaxPolygon::corner(kaxShape const &shape, unsigned vertex)
{
    kadPosition const &p = shape.Positions()[shape.Vertices()[vertex].GetPositionID()];
    return kadVector3(p.X(), p.Y(), p.Z());
}

// A general polygon: the sum of the turns at its corners (Newell's way), so that callers get a
// unit vector or zero as for triangles and quads.
kadVector3 kaxPolygon::onCulcNormal(kaxShape const &shape) const
{
    unsigned n = GetNumVertex();
    kadVector3 sum;
    if (n < 3)
        return sum;
    for (unsigned i = 0; i < n; ++i) {
        // Adding n first keeps the unsigned index from wrapping: for i = 0 and n = 5 it gives 4.
        kadVector3 a = corner(shape, GetVertexIDAt((i + n - 1) % n));
        kadVector3 b = corner(shape, GetVertexIDAt(i));
        kadVector3 c = corner(shape, GetVertexIDAt((i + 1) % n));
        sum += (b - a).Cross(c - b);
    }
    return sum.Normal();
}

void kaxPolygon::onReverseVertices()
{
    unsigned n = GetNumVertex();
    // Corner 0 stays first, so 0 1 2 3 4 becomes 0 4 3 2 1. The n > 2 test also stops the loop for
    // n = 0, where n - 1 wraps.
    for (unsigned i = 1, j = n - 1; n > 2 && i < j; ++i, --j) {
        unsigned t = GetVertexIDAt(i);
        SetVertexIDAt(i, GetVertexIDAt(j));
        SetVertexIDAt(j, t);
    }
}

StrPtr kaxTriangle::onPrint()
{
    return print_corners(*this);
}

void kaxTriangle::onDrawRender(kaxDraw &draw, bool)
{
    draw.DrawIndexedTriangle(*this);
}

void kaxTriangle::onPickLine(kaxPickTarget &manager)
{
    pick_loop(*this, manager);
}

kadVector3 kaxTriangle::onCulcNormal(kaxShape const &shape) const
{
    kadVector3 p0 = corner(shape, GetVertexIDAt(0));
    kadVector3 p1 = corner(shape, GetVertexIDAt(1));
    kadVector3 p2 = corner(shape, GetVertexIDAt(2));
    // Corners (0,0,0), (1,0,0), (0,1,0) give the edges (1,0,0) and (-1,1,0), and so the normal
    // (0,0,1).
    return (p1 - p0).Cross(p2 - p1).Normal();
}

void kaxTriangle::onReverseVertices()
{
    unsigned t = GetVertexIDAt(1);
    SetVertexIDAt(1, GetVertexIDAt(2));
    SetVertexIDAt(2, t);
}

StrPtr kaxQuad::onPrint()
{
    return print_corners(*this);
}

void kaxQuad::onDrawRender(kaxDraw &draw, bool)
{
    draw.DrawIndexedQuad(*this);
}

void kaxQuad::onPickLine(kaxPickTarget &manager)
{
    pick_loop(*this, manager);
}

kadVector3 kaxQuad::onCulcNormal(kaxShape const &shape) const
{
    kadVector3 p[4];
    for (unsigned i = 0; i < 4; ++i)
        p[i] = corner(shape, GetVertexIDAt(i));
    kadVector3 e[4] = {p[1] - p[0], p[2] - p[1], p[3] - p[2], p[0] - p[3]};
    // All four corners count, so a quad that is not flat gets an average direction. In a unit
    // square each turn adds (0,0,1), and the sum (0,0,4) becomes (0,0,1).
    kadVector3 sum = e[0].Cross(e[1]);
    sum += e[1].Cross(e[2]);
    sum += e[2].Cross(e[3]);
    sum += e[3].Cross(e[0]);
    return sum.Normal();
}

void kaxQuad::onReverseVertices()
{
    // Swapping 1 and 3 is enough: 0 1 2 3 becomes 0 3 2 1.
    unsigned t = GetVertexIDAt(1);
    SetVertexIDAt(1, GetVertexIDAt(3));
    SetVertexIDAt(3, t);
}
