// The primitive shape builders. Every shape lies in the box from -1 to 1, Y up; rim point k of a
// circle of n stands at the angle 2 pi k / n from +Z towards +X; faces run counter-clockwise seen
// from outside.
#include <cmath>
#include <cstdlib>
#include <ctime>

#include "kaxPolygon.h"
#include "kaxShape.h"
#include "kaxShapeUtil.h"

namespace {
constexpr double kTwoPi = 6.28318530717958;

kaxMaterial builder_material(kadColor const &color)
{
    kaxMaterial m;
    m.SetColor(color);
    m.SetShininess(10.0f);
    m.SetSpecular(kadColor(0.1f, 0.1f, 0.1f, 1.0f));
    return m;
}

// The material lands at index 0 and becomes the default, so those CreatePrism appends later get 1
// and 2.
kaxShape *new_shape(kadColor const &color)
{
    auto *shape = new kaxShape();
    shape->Materials().Append(builder_material(color));
    shape->SetDefaultMaterial(0);
    return shape;
}

// The bounds of a complete shape, and its tables without unused room.
kaxShape *finished(kaxShape *s)
{
    s->CulcBoundingShape();
    s->FitTables();
    return s;
}

// Append returns the new entry's index. While a builder adds positions only through here, vertex k
// refers to position k.
unsigned add_vertex(kaxShape &s, kadPosition const &p, unsigned normal = kaxVertex::kNone,
                    unsigned tex = kaxVertex::kNone)
{
    unsigned position = s.Positions().Append(p);
    return s.Vertices().Append(kaxVertex(position, normal, tex));
}

// A material of -2 stands for "not given" and leaves the face's own setting alone. The normal id
// is written on each call, so leaving it out sets kNone.
void add_face(kaxShape &s, kaxPolygon *face, unsigned normal = kaxVertex::kNone,
              unsigned material = static_cast<unsigned>(-2))
{
    face->SetNormalID(normal);
    if (material != static_cast<unsigned>(-2))
        face->SetMaterialID(material);
    s.DrawObjects().Append(face);
}

// Multiplying by the double first keeps k / n from dividing as integers. For n = 4, k = 1 the
// angle is pi / 2, so x is 1 and z is 0. n must not be 0.
float rim_sin(int k, int n)
{
    return static_cast<float>(std::sin(kTwoPi * k / n));
}
float rim_cos(int k, int n)
{
    return static_cast<float>(std::cos(kTwoPi * k / n));
}

// Centre and rim of the top (h = 1) and bottom (h = -1) caps; side normals during the top pass
// when asked for.
void caps(kaxShape &s, int n, bool sideNormals)
{
    // For n = 4 the vertices are 0 for the top centre, 1 to 4 for the top rim, 5 for the bottom
    // centre and 6 to 9 for the bottom rim. The face loops of CreateCylinder and CreatePrism
    // compute their indices from this order.
    for (int pass = 0; pass < 2; ++pass) {
        float h = pass == 0 ? 1.0f : -1.0f;
        s.Normals().Append(kadVector3(0.0f, h, 0.0f));
        add_vertex(s, kadPosition(0.0f, h, 0.0f));
        for (int k = 0; k < n; ++k) {
            add_vertex(s, kadPosition(rim_sin(k, n), h, rim_cos(k, n)));
            if (pass == 0 && sideNormals)
                s.Normals().Append(kadVector3(rim_sin(k, n), 0.0f, rim_cos(k, n)));
        }
    }
}

} // namespace

kaxShape *CreateCube()
{
    // Seeding once per process keeps cubes made within the same second from repeating one colour.
    static bool seeded = false;
    if (!seeded) {
        std::srand(static_cast<unsigned>(std::time(nullptr)));
        seeded = true;
    }
    float r = static_cast<float>(std::rand() % 256) / 255.0f;
    float g = static_cast<float>(std::rand() % 256) / 255.0f;
    float b = static_cast<float>(std::rand() % 256) / 255.0f;
    kaxShape *s = new_shape(kadColor(r, g, b, 1.0f));
    float const p[8][3] = {{1, 1, 1}, {1, 1, -1}, {-1, 1, -1}, {-1, 1, 1},
                           {1, -1, 1}, {1, -1, -1}, {-1, -1, -1}, {-1, -1, 1}};
    for (auto const &c : p)
        add_vertex(*s, kadPosition(c[0], c[1], c[2]));
    float const n[6][3] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    for (auto const &c : n)
        s->Normals().Append(kadVector3(c[0], c[1], c[2]));
    // Four corners, then the index of the face normal: {0, 4, 5, 1, 0} walks the x = 1 side and
    // takes normal 0, +X. Corner i + 4 lies straight below corner i.
    unsigned const q[6][5] = {{0, 1, 2, 3, 2}, {7, 6, 5, 4, 3}, {0, 4, 5, 1, 0},
                              {1, 5, 6, 2, 5}, {2, 6, 7, 3, 1}, {3, 7, 4, 0, 4}};
    for (auto const &f : q)
        add_face(*s, new kaxQuad(f[0], f[1], f[2], f[3]), f[4]);
    return finished(s);
}

kaxShape *CreateTexturedCube()
{
    kaxShape *s = CreateCube();
    s->Materials()[0].SetColor(kadColor(1.0f, 1.0f, 1.0f, 1.0f));
    float const t[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (auto const &c : t)
        s->TexCoords().Append(kadPoint(c[0], c[1]));
    // The bottom corners take the texture points in reverse, so vertex 4, below vertex 0, gets id
    // 3, the point (0, 1).
    unsigned const ids[8] = {0, 1, 2, 3, 3, 2, 1, 0};
    for (unsigned v = 0; v < 8; ++v)
        s->Vertices()[v].SetTexCoordID(ids[v]);
    return s;
}

kaxShape *CreateSquare()
{
    kaxShape *s = new_shape(kadColor(0.0f, 0.0f, 1.0f, 1.0f));
    float const p[4][2] = {{1, 1}, {-1, 1}, {1, -1}, {-1, -1}};
    for (auto const &c : p)
        add_vertex(*s, kadPosition(c[0], c[1], 0.0f));
    s->Normals().Append(kadVector3(0.0f, 0.0f, 1.0f));
    // The positions are listed row by row, so the order 1, 3, 2, 0 is needed to go round the
    // outline counter-clockwise seen from +Z.
    add_face(*s, new kaxQuad(1, 3, 2, 0), 0);
    return finished(s);
}

kaxShape *CreateTriangle()
{
    kaxShape *s = new_shape(kadColor(1.0f, 1.0f, 0.0f, 1.0f));
    float const h = static_cast<float>(std::sqrt(3.0) / 2.0);
    add_vertex(*s, kadPosition(0.0f, h, 0.0f));
    add_vertex(*s, kadPosition(-1.0f, -h, 0.0f));
    add_vertex(*s, kadPosition(1.0f, -h, 0.0f));
    add_vertex(*s, kadPosition(0.0f, -h, 0.0f));
    s->Normals().Append(kadVector3(0.0f, 0.0f, 1.0f));
    add_face(*s, new kaxTriangle(0, 1, 2), 0);
    return finished(s);
}

kaxShape *CreateOrb(int n)
{
    kaxShape *s = new_shape(kadColor(1.0f, 1.0f, 1.0f, 1.0f));
    // Fewer than two divisions make no sphere (and would divide by zero): only the material.
    int m = 2 * (n / 2);
    if (m < 2) {
        return finished(s);
    }
    // There are m steps round and half as many from pole to pole: n = 5 gives m = 4 and half = 2,
    // hence 3 rings of 5 vertices.
    int half = m / 2;
    for (int i = 0; i <= half; ++i) {
        double t = i * kTwoPi / m;
        // j includes m, so the seam has two vertices in one place, with u = 0 and u = 1. Sharing
        // one would run the texture backwards across the last column.
        for (int j = 0; j <= m; ++j) {
            double b = j * kTwoPi / m;
            kadVector3 p(static_cast<float>(std::sin(b) * std::sin(t)), static_cast<float>(std::cos(t)),
                         static_cast<float>(std::cos(b) * std::sin(t)));
            unsigned normal = s->Normals().Append(p);
            unsigned tex = s->TexCoords().Append(
                kadPoint(static_cast<float>(j) / m, 1.0f - 2.0f * static_cast<float>(i) / m));
            add_vertex(*s, kadPosition(p), normal, tex);
        }
    }
    for (int i = 0; i < half; ++i)
        for (int j = 0; j < m; ++j) {
            // a lies on ring i and c just below it, m + 1 entries further on. With m = 4, i = 1, j
            // = 2 the quad is 7, 12, 13, 8.
            unsigned a = i * (m + 1) + j, c = (i + 1) * (m + 1) + j;
            add_face(*s, new kaxQuad(a, c, c + 1, a + 1));
        }
    return finished(s);
}

kaxShape *CreateCylinder(int n)
{
    kaxShape *s = new_shape(kadColor(1.0f, 0.0f, 0.0f, 1.0f));
    // Without a rim the two centres (positions, cap normals, vertices) are still made.
    caps(*s, n, true);
    if (n > 0) {
        unsigned un = static_cast<unsigned>(n);
        // Normals: 0 top, 1..n sides, n + 1 bottom (appended last by the bottom pass).
        for (unsigned k = 0; k < un; ++k) {
            // Rim vertices at the same angle share one side normal: for n = 4, k = 0 these are
            // vertices 1 and 6 with normal 1. The caps therefore carry their normals on the faces.
            s->Vertices()[1 + k].SetNormalID(1 + k);
            s->Vertices()[un + 2 + k].SetNormalID(1 + k);
        }
        for (unsigned i = 1; i <= un; ++i) {
            // The last segment closes on rim vertex 1: for n = 4 the quads run from 2, 1, 6, 7 to
            // 1, 4, 9, 6.
            unsigned next = i == un ? 1 : i + 1;
            add_face(*s, new kaxQuad(next, i, un + 1 + i, un + 1 + next));
        }
        for (unsigned i = 1; i <= un; ++i) {
            unsigned next = i == un ? 1 : i + 1;
            add_face(*s, new kaxTriangle(0, i, next), 0);
        }
        for (unsigned i = 1; i <= un; ++i) {
            unsigned next = i == un ? 1 : i + 1;
            // The rim points are swapped compared with the top cap, so that the triangle faces
            // down.
            add_face(*s, new kaxTriangle(un + 1, un + 1 + next, un + 1 + i), un + 1);
        }
    }
    return finished(s);
}

kaxShape *CreatePrism(int n)
{
    kaxShape *s = new_shape(kadColor(1.0f, 0.5f, 0.5f, 1.0f));
    s->Materials().Append(builder_material(kadColor(0.5f, 0.5f, 1.0f, 1.0f)));
    s->Materials().Append(builder_material(kadColor(0.0f, 1.0f, 0.5f, 1.0f)));
    caps(*s, n, false);
    if (n > 0) {
        unsigned un = static_cast<unsigned>(n);
        for (unsigned i = 1; i <= un; ++i) {
            unsigned next = i == un ? 1 : i + 1;
            auto *side = new kaxQuad(next, i, un + 1 + i, un + 1 + next);
            // The normal is worked out from the shape, so caps must have placed the corners first.
            // It left normals 0 (up) and 1 (down), so for n = 4 the sides get 2 to 5.
            side->SetNormalID(s->Normals().Append(side->CulculateNormal(*s)));
            s->DrawObjects().Append(side);
        }
        for (unsigned i = 1; i <= un; ++i) {
            unsigned next = i == un ? 1 : i + 1;
            add_face(*s, new kaxTriangle(0, i, next), 0, 1);
        }
        for (unsigned i = 1; i <= un; ++i) {
            unsigned next = i == un ? 1 : i + 1;
            add_face(*s, new kaxTriangle(un + 1, un + 1 + next, un + 1 + i), 1, 2);
        }
    }
    return finished(s);
}

kaxShape *CreateCorn(int n)
{
    kaxShape *s = new_shape(kadColor(0.0f, 1.0f, 0.0f, 1.0f));
    s->Positions().Append(kadPosition(0.0f, 1.0f, 0.0f));
    s->Positions().Append(kadPosition(0.0f, -1.0f, 0.0f));
    s->Normals().Append(kadVector3(0.0f, 1.0f, 0.0f));
    s->Normals().Append(kadVector3(0.0f, -1.0f, 0.0f));
    // For n = 0 both vertices take normal 1, for n = -1 normal 0, and for anything lower kNone.
    if (n <= 0) {
        // Apex and base centre take normal n + 1 as with a rim; an id naming no normal is none.
        unsigned const normal = n + 1 >= 0 && n + 1 < 2 ? static_cast<unsigned>(n + 1) : kaxVertex::kNone;
        s->Vertices().Append(kaxVertex(0, normal));
        s->Vertices().Append(kaxVertex(1, normal));
        return finished(s);
    }
    unsigned un = static_cast<unsigned>(n);
    auto cone_normal = [n](int k) {
        // The slope goes out 1 while it drops 2, and a normal of 1 outwards and 0.5 upwards is
        // perpendicular to it: 1 * 1 + 0.5 * -2 = 0.
        kadVector3 c(rim_sin(k, n), 0.5f, rim_cos(k, n));
        c.Normal();
        return c;
    };
    for (int k = 0; k < n; ++k)
        s->Normals().Append(cone_normal(k));
    // For n = 4 this is normal 5, the last one appended by the loop above, which therefore has to
    // run first.
    s->Vertices().Append(kaxVertex(0, un + 1));
    s->Vertices().Append(kaxVertex(1, un + 1));
    for (int k = 0; k < n; ++k) {
        // Apex and base centre hold 0 and 1, so rim point k is position and vertex k + 2. The face
        // loops count i from 1 and so add 1.
        unsigned position = s->Positions().Append(kadPosition(rim_sin(k, n), -1.0f, rim_cos(k, n)));
        unsigned normal = s->Normals().Append(cone_normal(k));
        s->Vertices().Append(kaxVertex(position, normal));
    }
    for (unsigned i = 1; i <= un; ++i) {
        unsigned next = i == un ? 1 : i + 1;
        add_face(*s, new kaxTriangle(0, i + 1, next + 1));
    }
    for (unsigned i = 1; i <= un; ++i) {
        unsigned next = i == un ? 1 : i + 1;
        add_face(*s, new kaxTriangle(1, next + 1, i + 1), 1);
    }
    return finished(s);
}
