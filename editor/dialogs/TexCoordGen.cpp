/*
 * Projects a texture onto the polygons of one material by working out a coordinate for every
 * corner from its position. GenerateTexCoords collects the polygons and sends each corner through
 * the projection that mappingType selects, which gives raw values s and t; AdjustTexCoord then
 * turns and mirrors these into the stored u and v. The raw values start at the top left of the
 * picture, so v is 1 - t when there is no turn. Each corner ends up with a new vertex, and
 * whatever nothing uses any more is removed last.
 */
#include "TexCoordGen.h"

#include <cmath>
#include <vector>

#include "kadPoint.h"
#include "kadVector3.h"
#include "kaxPolygon.h"
#include "kaxShape.h"
#include "kaxShapeUtil.h"

namespace {

constexpr float kPercent = 0.01f;
constexpr float kDegree = 57.2957763671875f;
constexpr float kPullBack = 1e-6f;

float pct(unsigned p, float size)
{
    return static_cast<float>(p) * size * kPercent;
}

// Degrees of a percent: a full turn horizontally, a half turn vertically (truncated, bounded).
float hdeg(unsigned p)
{
    return static_cast<float>(HorizontalDegrees(p));
}

float vdeg(unsigned p)
{
    return static_cast<float>(VerticalDegrees(p));
}

// Edges measured down from the top (high end) or up from the low end of an axis of the box.
float from_high(MappingParameters const &m, int axis, unsigned p)
{
    return (m.size[axis] * 0.5f + m.position[axis]) - pct(p, m.size[axis]);
}

float from_low(MappingParameters const &m, int axis, unsigned p)
{
    return (m.position[axis] - m.size[axis] * 0.5f) + pct(p, m.size[axis]);
}

// Coordinate of value x between the edges a (0) and b (1) running either way.
float down(float a, float b, float x)
{
    // With a = 2 and b = 0, x = 1.5 gives 0.25. Nothing is clamped, so x = 3 gives -0.5, and a and
    // b must differ because their distance is the divisor.
    return (a - x) / (a - b);
}

float up(float a, float b, float x)
{
    return (x - a) / (b - a);
}

// Turn of (dx, dz) about the mapping's vertical axis, from +Z towards +X, less the start turn.
float turn(MappingParameters const &m, float dx, float dz)
{
    // With no start turn, +Z gives 0 and +X gives 90, while -X comes out as -90 and is lifted to
    // 270 below.
    float theta = static_cast<float>(std::atan2(static_cast<double>(dx), static_cast<double>(dz))) * kDegree;
    theta -= hdeg(m.startU);
    if (theta < 0.0f)
        theta += 360.0f;
    return theta;
}

// A corner exactly on the seam belongs to the side its polygon lies on.
float seam(MappingParameters const &m, float dx, float dz, kadVector3 const *corners, unsigned count, float a1,
           float a2)
{
    float cx = 0.0f, cz = 0.0f;
    for (unsigned i = 0; i < count; ++i) {
        cx += corners[i].X();
        cz += corners[i].Z();
    }
    if (count) {
        cx /= static_cast<float>(count);
        cz /= static_cast<float>(count);
    }
    float const thetaC = turn(m, cx - m.position[0], cz - m.position[2]);
    // k is the way left from the centre to a full turn: a centre at 350 leaves 10, which is
    // smaller, so the corner gets 1; a centre at 10 leaves 350 and gives 0. Otherwise a polygon
    // ending at the seam would stretch back across the whole picture.
    int const k = static_cast<int>(360.0f - thetaC);
    // A corner on the axis has no direction of its own, so it takes the coordinate of the
    // polygon's centre.
    if (dx == 0.0f && dz == 0.0f)
        return (thetaC - a1) / (a2 - a1);
    return static_cast<float>(k) < thetaC ? 1.0f : 0.0f;
}

} // namespace

void CollectMaterialPolygons(unsigned materialIndex, kaxShape const &shape, katArray<kaxPolygon *> &list)
{
    katPtrArray<kaxDrawObject> const &objects = shape.DrawObjects();
    for (unsigned i = 0; i < objects.GetLength(); ++i) {
        auto *poly = dynamic_cast<kaxPolygon *>(objects[i]);
        if (poly && poly->GetMaterialID() == materialIndex)
            list.Append(poly);
    }
}

bool MapPlaneX(MappingParameters const &m, kadVector3 const &p, float &s, float &t)
{
    s = down(from_high(m, 2, m.U1), from_high(m, 2, m.U2), p.Z());
    t = down(from_high(m, 1, m.V1), from_high(m, 1, m.V2), p.Y());
    return true;
}

bool MapPlaneY(MappingParameters const &m, kadVector3 const &p, float &s, float &t)
{
    s = up(from_low(m, 0, m.U1), from_low(m, 0, m.U2), p.X());
    t = up(from_low(m, 2, m.V1), from_low(m, 2, m.V2), p.Z());
    return true;
}

bool MapPlaneZ(MappingParameters const &m, kadVector3 const &p, float &s, float &t)
{
    s = up(from_low(m, 0, m.U1), from_low(m, 0, m.U2), p.X());
    t = down(from_high(m, 1, m.V1), from_high(m, 1, m.V2), p.Y());
    return true;
}

unsigned IndexOfSmallest(float const *values, unsigned n)
{
    unsigned best = 0;
    // The negated comparison is what lets a later equal value win.
    for (unsigned i = 1; i < n; ++i)
        if (!(values[best] < values[i]))
            best = i;
    return best;
}

bool MapCube(MappingParameters const &m, kadVector3 const &p, kadVector3 const *corners, unsigned count, float &s,
             float &t)
{
    float sum[3] = {0.0f, 0.0f, 0.0f};
    for (unsigned i = 0; i < count; ++i) {
        sum[0] += corners[i].X();
        sum[1] += corners[i].Y();
        sum[2] += corners[i].Z();
    }
    float const n = static_cast<float>(count ? count : 1);
    // One average serves the whole polygon, so all its corners choose the same face. Its direction
    // is taken from the coordinate origin, whereas the edges below follow the mapping's position.
    kadVector3 const c(sum[0] / n, sum[1] / n, sum[2] / n);
    static kadVector3 const axes[6] = {kadVector3(1, 0, 0),  kadVector3(-1, 0, 0), kadVector3(0, 1, 0),
                                       kadVector3(0, -1, 0), kadVector3(0, 0, 1),  kadVector3(0, 0, -1)};
    float angles[6];
    for (int i = 0; i < 6; ++i)
        angles[i] = c.Angle(axes[i]);
    // An average of (1, 1, 0) lies 45 degrees from both +X and +Y; when the angles come out equal,
    // the later index 2 wins and the Y projection is used.
    switch (IndexOfSmallest(angles, 6)) {
    case 0:
        MapPlaneX(m, p, s, t);
        break;
    case 1:
        // s runs along Z the opposite way from case 0, so the picture is not mirrored when seen
        // from the other side. Cases 3 and 5 reverse one axis for the same reason.
        s = up(from_low(m, 2, m.U1), from_low(m, 2, m.U2), p.Z());
        t = down(from_high(m, 1, m.V1), from_high(m, 1, m.V2), p.Y());
        break;
    case 2:
        MapPlaneY(m, p, s, t);
        break;
    case 3:
        s = up(from_low(m, 0, m.U1), from_low(m, 0, m.U2), p.X());
        t = down(from_high(m, 2, m.V1), from_high(m, 2, m.V2), p.Z());
        break;
    case 4:
        MapPlaneZ(m, p, s, t);
        break;
    default:
        s = down(from_high(m, 0, m.U1), from_high(m, 0, m.U2), p.X());
        t = down(from_high(m, 1, m.V1), from_high(m, 1, m.V2), p.Y());
        break;
    }
    return true;
}

bool MapSphere(MappingParameters const &m, kadVector3 const &p, kadVector3 const *corners, unsigned count, float &s,
               float &t)
{
    float const dx = p.X() - m.position[0], dy = p.Y() - m.position[1], dz = p.Z() - m.position[2];
    float const theta = turn(m, dx, dz);
    float const r = std::sqrt(dx * dx + dz * dz);
    // phi is 0 straight below the centre and 180 straight above, so phi2 counts from the top: a
    // point level with the centre gets 90, or t = 0.5 over the full height.
    float const phi = static_cast<float>(std::atan2(static_cast<double>(r), static_cast<double>(-dy))) * kDegree;
    float const phi2 = 180.0f - std::fabs(phi);
    float const a1 = hdeg(m.U1), a2 = hdeg(m.U2), b1 = vdeg(m.V1), b2 = vdeg(m.V2);
    // Turns 0 and 360 are one direction, so when the range ends at 360 the corner could belong to
    // either edge and the polygon has to decide.
    if (a2 == 360.0f && theta == 0.0f)
        s = seam(m, dx, dz, corners, count, a1, a2);
    else
        s = (theta - a1) / (a2 - a1);
    t = (phi2 - b1) / (b2 - b1);
    return true;
}

bool MapCylinder(MappingParameters const &m, kadVector3 const &p, kadVector3 const *corners, unsigned count,
                 float &s, float &t)
{
    float const dx = p.X() - m.position[0], dz = p.Z() - m.position[2];
    float const theta = turn(m, dx, dz);
    float const a1 = hdeg(m.U1), a2 = hdeg(m.U2);
    t = down(from_high(m, 1, m.V1), from_high(m, 1, m.V2), p.Y());
    if (theta == 0.0f)
        s = seam(m, dx, dz, corners, count, a1, a2);
    else
        s = (theta - a1) / (a2 - a1);
    return true;
}

void AdjustTexCoord(MappingParameters const &m, float s, float t, float &u, float &v)
{
    // A turn read from a scene file is bounded to a quarter turn before it gets here; anything else
    // is taken as no turn.
    switch (m.rotation) {
    // Unmirrored, s = 0.25 and t = 0.1 give (0.1, 0.25) here, (0.75, 0.1) at 180, (0.9, 0.75) at
    // 270 and (0.25, 0.9) by default. Each mirrored branch is 1 minus the plain one, so mirroring
    // acts after the turn.
    case 90:
        u = m.flipLR ? 1.0f - t : t;
        v = m.flipTB ? 1.0f - s : s;
        break;
    case 180:
        u = m.flipLR ? s : 1.0f - s;
        v = m.flipTB ? 1.0f - t : t;
        break;
    case 270:
        u = m.flipLR ? t : 1.0f - t;
        v = m.flipTB ? s : 1.0f - s;
        break;
    default:
        u = m.flipLR ? 1.0f - s : s;
        v = m.flipTB ? t : 1.0f - t;
        break;
    }
    // This is a shift, not a clamp: 1 becomes about 0.999999, while 2.5 only moves to about
    // 2.499999, so coordinates that repeat the texture survive.
    if (u >= 1.0f)
        u -= kPullBack;
    if (v >= 1.0f)
        v -= kPullBack;
}

bool MaterialPolygonsHaveTexCoords(unsigned materialIndex, kaxShape const &shape)
{
    katArray<kaxPolygon *> polygons;
    CollectMaterialPolygons(materialIndex, shape, polygons);
    katArray<kaxVertex> const &vertices = shape.Vertices();
    unsigned const coordinates = shape.TexCoords().GetLength();
    for (unsigned k = 0; k < polygons.GetLength(); ++k) {
        kaxPolygon const &poly = *polygons[k];
        for (unsigned i = 0; i < poly.GetNumVertex(); ++i) {
            unsigned const id = poly.GetVertexIDAt(i);
            if (id < vertices.GetLength() && vertices[id].GetTexCoordID() < coordinates)
                return true;
        }
    }
    return false;
}

void GenerateTexCoords(MappingParameters const &m, unsigned materialIndex, kaxShape *shape)
{
    if (m.mappingType <= 0 || m.mappingType > 6 || !shape)
        return;
    katArray<kaxPolygon *> polygons;
    CollectMaterialPolygons(materialIndex, *shape, polygons);
    if (polygons.GetLength() == 0)
        return;
    katArray<kaxVertex> &vertices = shape->Vertices();
    katArray<kadPosition> const &positions = shape->Positions();
    std::vector<kadVector3> corners;
    for (unsigned k = 0; k < polygons.GetLength(); ++k) {
        kaxPolygon &poly = *polygons[k];
        unsigned const n = poly.GetNumVertex();
        // The corners are all read before any is mapped, since the cube and the wraps look at the
        // whole polygon. One without a position stays at the origin and still counts in the
        // averages.
        corners.assign(n, kadVector3(0, 0, 0));
        for (unsigned i = 0; i < n; ++i) {
            unsigned const pid = vertices[poly.GetVertexIDAt(i)].GetPositionID();
            if (pid != kaxVertex::kNone) {
                kadPosition const &q = positions[pid];
                corners[i] = kadVector3(q.X(), q.Y(), q.Z());
            }
        }
        for (unsigned i = 0; i < n; ++i) {
            // This has to be a copy, because the Append below may move the array's storage.
            kaxVertex const old = vertices[poly.GetVertexIDAt(i)];
            unsigned tex = kaxVertex::kNone;
            if (old.GetPositionID() != kaxVertex::kNone) {
                float s = 0.0f, t = 0.0f, u, v;
                switch (m.mappingType) {
                case 1: MapPlaneX(m, corners[i], s, t); break;
                case 2: MapPlaneY(m, corners[i], s, t); break;
                case 3: MapPlaneZ(m, corners[i], s, t); break;
                case 4: MapCube(m, corners[i], corners.data(), n, s, t); break;
                case 5: MapSphere(m, corners[i], corners.data(), n, s, t); break;
                default: MapCylinder(m, corners[i], corners.data(), n, s, t); break;
                }
                AdjustTexCoord(m, s, t, u, v);
                tex = shape->TexCoords().Append(kadPoint(u, v));
            }
            // Changing the old vertex in place would also alter other polygons that share it. Two
            // triangles with a common edge therefore go from 4 vertices to 6, each keeping its
            // position and normal.
            kaxVertex fresh;
            fresh.SetPositionID(old.GetPositionID());
            fresh.SetNormalID(old.GetNormalID());
            fresh.SetTexCoordID(tex);
            poly.SetVertexIDAt(i, vertices.Append(fresh));
        }
    }
    // Vertices go first: the replaced ones still name their old coordinates, which would otherwise
    // seem to be in use.
    DeleteDisusedVertex(shape);
    DeleteDisusedTexCoord(shape);
}
