/*
 * Draws the texture mapping of the edited material as a wire figure in the 3-D view.
 * DrawMappingGuide checks that there is something to show, prepares the focus box for drawing and
 * hands a canvas around kaxDraw to DrawGuide, which picks the routine for the mapping type. Each
 * routine computes points from the position, size and range parameters and draws the chosen range
 * in red and the outline of the whole figure around it. Colour and line width stay set on the
 * canvas, so they have to be chosen before the lines they apply to.
 */
#include "MappingGuide.h"

#include "MappingControls.h"
#include "kadPosition.h"
#include "kaxCoreKernel.h"
#include "kaxDraw.h"
#include "kaxSimpleBox.h"
#include "kaxSimpleSceneBox.h"
#include "kaxWindow.h"

#include <algorithm>
#include <cmath>

namespace {

// Whole degrees to radians the way the guide has always turned them.
double radians(int degrees)
{
    return degrees * 3.1415927 * 0.005555555555555556;
}

// A percent of a size.
float part(unsigned percent, float size)
{
    return float(percent) * size * 0.01f;
}

// The guide's view of the parameters: the ranges bounded to 0..100 so that no arc or meridian
// asks for more points than its array holds, whatever a record brought in.
struct Range {
    // All five are percents. Only the sphere and the cylinder use startU, through longitude(); the
    // planes and the cube ignore it.
    unsigned u1, u2, v1, v2, startU;
    explicit Range(MappingParameters const &m)
        : u1(std::min(m.U1, 100u)), u2(std::min(m.U2, 100u)), v1(std::min(m.V1, 100u)), v2(std::min(m.V2, 100u)),
          startU(std::min(m.startU, 100u))
    {
    }
    // startU is left out on purpose: turning the start of a whole circle still covers the whole
    // circle.
    bool full() const { return u1 == 0 && v1 == 0 && u2 == 100 && v2 == 100; }
};

void red(GuideCanvas &c)
{
    c.SetColor(1.0f, 0.0f, 0.0f, 1.0f);
    c.SetLineWidth(2.0f);
}

void yellow(GuideCanvas &c)
{
    c.SetColor(1.0f, 1.0f, 0.0f, 1.0f);
    c.SetLineWidth(1.0f);
}

// The outline of sphere and cylinder: yellow beside a partial range, red when the range is whole.
void outline(GuideCanvas &c, Range const &r)
{
    if (r.full())
        red(c);
    else
        yellow(c);
}

// Four corners (U1, V1), (U2, V1), (U2, V2), (U1, V2) of a range on a face, as a closed loop.
template <class At> void rangeLoop(GuideCanvas &c, Range const &r, At const &at)
{
    // The corners go round the edge, so a reversed pair such as U1 above U2 still gives a closed
    // frame, and equal values flatten it to a line.
    kadPosition const corners[4] = {at(r.u1, r.v1), at(r.u2, r.v1), at(r.u2, r.v2), at(r.u1, r.v2)};
    c.LineLoop(corners, 4);
}

// The longitude where a horizontal percent of the range begins, in whole degrees 0..359 or, with
// the turn of the start added, beyond; its cosine and sine are what matter.
int longitude(Range const &r, unsigned percent)
{
    // With a start of 0 degrees, percent 25 gives 0, while percent 0 gives -90 and is returned as
    // 270. A start of 360 with percent 100 gives 630, which is left as it is because cosine and
    // sine repeat.
    int l = int(double(HorizontalDegrees(r.startU)) + double(percent) * 3.6 - 90.0);
    return l < 0 ? l + 360 : l;
}

// The latitude of a vertical percent: 90 at the top, down through 0 to 270 at the bottom.
int latitude(unsigned percent)
{
    // The cast cuts toward zero: percent 33 gives 30.6 and so 30. Percent 75 gives -45, returned
    // as 315, so a walk upwards from there has to pass from 359 to 0 at the equator.
    int e = int(90.0 - double(percent) * 1.8);
    return e < 0 ? e + 360 : e;
}

int nextDegree(int d)
{
    // Only 359 wraps to 0. A longitude that starts at 360 or beyond just keeps counting, which
    // gives the same points.
    return d + 1 == 360 ? 0 : d + 1;
}

// Half sizes; the ring of a latitude is an ellipse of cos e times these, at height sin e times the
// half height. (Scaling the ring by Sz / Sx would divide by a zero Sx.)
struct Half {
    float x, y, z;
    explicit Half(MappingParameters const &m) : x(m.size[0] * 0.5f), y(m.size[1] * 0.5f), z(m.size[2] * 0.5f) {}
};

} // namespace

void DrawPolyline(GuideCanvas &canvas, kadPosition const *points, int count)
{
    // A count of 1, 0 or below draws nothing; the meridians of an empty or reversed vertical range
    // rely on this.
    for (int i = 0; i + 1 < count; ++i)
        canvas.Line(points[i], points[i + 1]);
}

void DrawGuidePlaneX(GuideCanvas &c, MappingParameters const &m)
{
    Range const r(m);
    float const px = m.position[0], sy = m.size[1], sz = m.size[2];
    float const yT = m.position[1] + sy * 0.5f, zF = m.position[2] + sz * 0.5f;
    red(c);
    // U runs from the front (+z) edge to the back and V from the top down. With a z size of 4
    // centred on 0, U 25 to 75 spans z 1 to -1.
    rangeLoop(c, r, [&](unsigned u, unsigned v) { return kadPosition(px, yT - part(v, sy), zF - part(u, sz)); });
    yellow(c);
    kadPosition const box[4] = {{px, yT, zF}, {px, yT, zF - sz}, {px, yT - sy, zF - sz}, {px, yT - sy, zF}};
    c.LineLoop(box, 4);
}

void DrawGuidePlaneY(GuideCanvas &c, MappingParameters const &m)
{
    Range const r(m);
    float const py = m.position[1], sx = m.size[0], sz = m.size[2];
    float const xL = m.position[0] - sx * 0.5f, zB = m.position[2] - sz * 0.5f;
    red(c);
    // U runs towards +x and V from the back edge towards +z.
    rangeLoop(c, r, [&](unsigned u, unsigned v) { return kadPosition(xL + part(u, sx), py, zB + part(v, sz)); });
    yellow(c);
    kadPosition const box[4] = {{xL, py, zB}, {xL + sx, py, zB}, {xL + sx, py, zB + sz}, {xL, py, zB + sz}};
    c.LineLoop(box, 4);
}

void DrawGuidePlaneZ(GuideCanvas &c, MappingParameters const &m)
{
    Range const r(m);
    float const pz = m.position[2], sx = m.size[0], sy = m.size[1];
    float const xL = m.position[0] - sx * 0.5f, yT = m.position[1] + sy * 0.5f;
    red(c);
    rangeLoop(c, r, [&](unsigned u, unsigned v) { return kadPosition(xL + part(u, sx), yT - part(v, sy), pz); });
    yellow(c);
    kadPosition const box[4] = {{xL, yT, pz}, {xL + sx, yT, pz}, {xL + sx, yT - sy, pz}, {xL, yT - sy, pz}};
    c.LineLoop(box, 4);
}

void DrawGuideCube(GuideCanvas &c, MappingParameters const &m)
{
    Range const r(m);
    float const sx = m.size[0], sy = m.size[1], sz = m.size[2];
    float const xL = m.position[0] - sx * 0.5f, xR = m.position[0] + sx * 0.5f;
    float const yT = m.position[1] + sy * 0.5f, yB = m.position[1] - sy * 0.5f;
    float const zB = m.position[2] - sz * 0.5f, zF = m.position[2] + sz * 0.5f;
    red(c);
    // The same range is framed on all six faces. Each lambda picks its starting edges so that,
    // seen from outside the cube, U runs left to right and V top to bottom; that is why opposite
    // faces count in opposite directions.
    rangeLoop(c, r, [&](unsigned u, unsigned v) { return kadPosition(xR, yT - part(v, sy), zF - part(u, sz)); });
    rangeLoop(c, r, [&](unsigned u, unsigned v) { return kadPosition(xL, yT - part(v, sy), zB + part(u, sz)); });
    rangeLoop(c, r, [&](unsigned u, unsigned v) { return kadPosition(xL + part(u, sx), yT, zB + part(v, sz)); });
    rangeLoop(c, r, [&](unsigned u, unsigned v) { return kadPosition(xL + part(u, sx), yB, zF - part(v, sz)); });
    rangeLoop(c, r, [&](unsigned u, unsigned v) { return kadPosition(xL + part(u, sx), yT - part(v, sy), zF); });
    rangeLoop(c, r, [&](unsigned u, unsigned v) { return kadPosition(xR - part(u, sx), yT - part(v, sy), zB); });
    yellow(c);
    // The two loops give eight edges of the cube and the four uprights below give the rest.
    for (float y : {yT, yT - sy}) {
        kadPosition const loop[4] = {{xL, y, zB}, {xL + sx, y, zB}, {xL + sx, y, zB + sz}, {xL, y, zB + sz}};
        c.LineLoop(loop, 4);
    }
    float const edges[4][2] = {{xL, zB}, {xL + sx, zB}, {xL + sx, zB + sz}, {xL, zB + sz}};
    for (auto const &e : edges)
        c.Line(kadPosition(e[0], yT, e[1]), kadPosition(e[0], yT - sy, e[1]));
}

void DrawGuideSphere(GuideCanvas &c, MappingParameters const &m)
{
    Range const r(m);
    Half const half(m);
    float const px = m.position[0], py = m.position[1], pz = m.position[2];
    kadPosition points[361];

    red(c);
    int const lS = longitude(r, r.u1), lE = longitude(r, r.u2);
    // At most 360 with the range bounded, so the arc fits its 361 points.
    int const n = int(HorizontalDegrees(r.u2)) - int(HorizontalDegrees(r.u1));
    // A U range that ends before it begins makes n negative, and then neither parallel is drawn.
    if (n >= 0) {
        // One arc for the upper and one for the lower edge of the range. At V 0 or 100 the cosine
        // is practically zero, so the arc shrinks to the pole.
        for (unsigned v : {r.v1, r.v2}) {
            double const e = radians(latitude(v));
            float const ringX = float(std::cos(e)) * half.x, ringZ = float(std::cos(e)) * half.z;
            float const h = float(std::sin(e)) * half.y;
            int L = lS;
            for (int k = 0; k <= n; ++k, L = nextDegree(L))
                points[k] = kadPosition(px + ringX * float(std::cos(radians(L))), py + h,
                                        pz - ringZ * float(std::sin(radians(L))));
            DrawPolyline(c, points, n + 1);
        }
    }
    // At most 181 points: the range is bounded to 0..100.
    int const count = (int(r.v2) * 180 - int(r.v1) * 180) / 100 + 1;
    for (int meridian : {lS, lE}) {
        double const a = radians(meridian);
        // Starts at the lower edge and climbs one degree per point. V 25 to 75 gives a count of
        // 91: from 315 through 359 and 0 up to 45, the latitude of V 25.
        int E = latitude(r.v2);
        for (int k = 0; k < count; ++k, E = nextDegree(E)) {
            double const e = radians(E);
            points[k] = kadPosition(px + float(std::cos(a) * std::cos(e)) * half.x, py + float(std::sin(e)) * half.y,
                                    pz - float(std::cos(e) * std::sin(a)) * half.z);
        }
        DrawPolyline(c, points, count);
    }

    outline(c, r);
    // Steps of 10 degrees from 0 to 360, so the last point repeats the first.
    kadPosition rings[3][37];
    for (int i = 0; i < 37; ++i) {
        double const a = radians(i * 10);
        float const cs = float(std::cos(a)), sn = float(std::sin(a));
        rings[0][i] = kadPosition(px + cs * half.x, py + sn * half.y, pz);
        rings[1][i] = kadPosition(px, py + sn * half.y, pz + cs * half.z);
        rings[2][i] = kadPosition(px + cs * half.x, py, pz + sn * half.z);
    }
    for (auto const &ring : rings)
        c.LineLoop(ring, 37);
}

void DrawGuideCylinder(GuideCanvas &c, MappingParameters const &m)
{
    Range const r(m);
    Half const half(m);
    float const px = m.position[0], pz = m.position[2], sy = m.size[1];
    float const yT = m.position[1] + half.y, yB = m.position[1] - half.y;

    red(c);
    int const n = int(HorizontalDegrees(r.u2)) - int(HorizontalDegrees(r.u1));
    if (n >= 0) {
        kadPosition upper[361], lower[361];
        int L = longitude(r, r.u1);
        for (int k = 0; k <= n; ++k, L = nextDegree(L)) {
            float const x = px + half.x * float(std::cos(radians(L)));
            float const z = pz - half.z * float(std::sin(radians(L)));
            // The same longitude at the heights of V1 and V2, so the two arcs have matching points
            // and the sides drawn between them are vertical.
            upper[k] = kadPosition(x, yT - part(r.v1, sy), z);
            lower[k] = kadPosition(x, yT - part(r.v2, sy), z);
            // Only the first and last longitudes get a side line; when n is 0 they are the same
            // one and it is drawn once.
            if (k == 0 || k == n)
                c.Line(upper[k], lower[k]);
        }
        DrawPolyline(c, upper, n + 1);
        DrawPolyline(c, lower, n + 1);
    }

    outline(c, r);
    kadPosition top[37], bottom[37];
    for (int i = 0; i < 37; ++i) {
        double const a = radians(i * 10);
        float const x = px + float(std::cos(a)) * half.x, z = pz + float(std::sin(a)) * half.z;
        top[i] = kadPosition(x, yT, z);
        bottom[i] = kadPosition(x, yB, z);
        // Uprights at every 90 degrees; the one at 360 falls on the one at 0.
        if (i % 9 == 0)
            c.Line(top[i], bottom[i]);
    }
    c.LineLoop(top, 37);
    c.LineLoop(bottom, 37);
}

void DrawGuide(GuideCanvas &canvas, MappingParameters const &m)
{
    // Any other type, including 0, draws nothing and leaves the canvas untouched.
    switch (m.mappingType) {
    case 1: DrawGuidePlaneX(canvas, m); break;
    case 2: DrawGuidePlaneY(canvas, m); break;
    case 3: DrawGuidePlaneZ(canvas, m); break;
    case 4: DrawGuideCube(canvas, m); break;
    case 5: DrawGuideSphere(canvas, m); break;
    case 6: DrawGuideCylinder(canvas, m); break;
    default: return;
    }
    // Leaves white and width 1 behind, whatever was set before the guide was drawn.
    canvas.SetColor(1.0f, 1.0f, 1.0f, 1.0f);
    canvas.SetLineWidth(1.0f);
}

namespace {

// Passes the canvas calls on to kaxDraw, so the shape routines need not know about it.
class DrawCanvas : public GuideCanvas {
public:
    explicit DrawCanvas(kaxDraw &draw) : m_draw(draw) {}
    void SetColor(float r, float g, float b, float a) override { m_draw.SetColor(r, g, b, a); }
    void SetLineWidth(float width) override { m_draw.SetLineWidth(width); }
    void Line(kadPosition const &a, kadPosition const &b) override
    {
        kadPosition const ends[2] = {a, b};
        m_draw.DrawLine(ends);
    }
    void LineLoop(kadPosition const *points, unsigned count) override { m_draw.DrawLineLoop(points, count); }

private:
    // Held by reference, so the kaxDraw must outlive the canvas.
    kaxDraw &m_draw;
};

} // namespace

void DrawMappingGuide(kaxDraw &draw)
{
    MappingControls const *controls = MappingControls::Active();
    if (!controls)
        return;
    MappingHost const &host = controls->Host();
    // The figure is drawn in the frame of the kernel's focus box, so a dialog working on the
    // selection gets no guide.
    if (host.MappingTextureId() == -1 || !host.MappingOnFocusBox())
        return;
    // The host's kernel comes first; the one of the drawing is used only when the host has none.
    kaxCoreKernel *kernel = host.MappingKernel() ? host.MappingKernel() : draw.RefKernel();
    kaxSimpleBox *box = kernel ? kernel->RefFocus() : nullptr;
    kaxWindow *window = draw.RefWindow();
    kaxSimpleSceneBox *scene = window ? window->RefScene() : nullptr;
    // The last early return: past this point StartDraw is always matched by EndDraw.
    if (!box || !scene)
        return;
    draw.SetProjectionMatrix(scene->GetProjectionMatrix());
    draw.SetLookatMatrix(scene->GetLookatMatrix());
    box->StartDraw(draw);
    // The guide is drawn unlit so that its colours don't depend on the scene's lights. The
    // returned value is kept and handed back before EndDraw.
    bool const lit = draw.SetEnableLight(false);
    DrawCanvas canvas(draw);
    DrawGuide(canvas, MappingControls::Params());
    draw.SetEnableLight(lit);
    box->EndDraw(draw);
}
