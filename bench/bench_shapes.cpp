// Shapes: a frame of about a million triangles drawn through the drawing context against a bare
// loop sending the same triangles with the same OpenGL calls in the same offscreen context; and
// shape text read and written on a ~10 MB shape against Coin3D reading the same triangles as an
// Inventor IndexedFaceSet text file.
#include <benchmark/benchmark.h>

#include <GL/gl.h>

#include <cstdio>
#include <memory>
#include <string>

#include "OffscreenGL.h"
#include "kaxDraw.h"
#include "kaxPolygon.h"
#include "kaxSerializer.h"
#include "kaxShape.h"
#include "kaxShapeFiler.h"
#include "kaxTextBufferIO.h"

#include <Inventor/SoDB.h>
#include <Inventor/SoInput.h>
#include <Inventor/nodes/SoSeparator.h>

namespace {

// An n x n grid of vertices with a smooth normal each, two triangles per cell, one material.
std::unique_ptr<kaxShape> Grid(int n)
{
    // Vertices are appended row by row to an empty shape, so grid point (x, y) gets index y * n +
    // x, and the triangles below rely on that order.
    auto s = std::make_unique<kaxShape>();
    s->Materials().Append(kaxMaterial(kadColor(0.8f, 0.3f, 0.2f, 1.0f)));
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            // Both fractions run from 0 to 1 inclusive. The division by n - 1 means n must be at
            // least 2.
            float fx = static_cast<float>(x) / (n - 1), fy = static_cast<float>(y) / (n - 1);
            // The remainder is multiplied by a float first, so the division by 11 is not an
            // integer one. At x = 1, y = 1 it is 10, giving a height of about 0.045, which is also
            // the greatest.
            unsigned p = s->Positions().Append(kadPosition(fx * 2 - 1, fy * 2 - 1, 0.05f * ((x * 7 + y * 3) % 11) / 11));
            // Normals lean by up to 0.04 in x and y and are not normalized; the longest is about
            // 1.002.
            unsigned q = s->Normals().Append(kadVector3(0.01f * (x % 5), 0.01f * (y % 5), 1.0f));
            // Each vertex pairs its own position ID with its own normal ID, so no table entry is
            // shared between grid points.
            s->Vertices().Append(kaxVertex(p, q));
        }
    for (int y = 0; y + 1 < n; ++y)
        for (int x = 0; x + 1 < n; ++x) {
            unsigned a = y * n + x;
            // Both triangles share the diagonal from a to a + n + 1 and turn counterclockwise seen
            // from +z. With n = 330 the first cell gives (0, 1, 331) and (0, 331, 330).
            s->DrawObjects().Append(new kaxTriangle(a, a + 1, a + n + 1));
            s->DrawObjects().Append(new kaxTriangle(a, a + n + 1, a + n));
        }
    // This comes after the positions and triangles are in, so that the bounds are taken from the
    // finished shape.
    s->CulcBoundingShape();
    return s;
}

// The context is declared before the shape, so it is made first and destroyed last.
struct Scene {
    OffscreenGL gl{256, 256};
    std::unique_ptr<kaxShape> shape = Grid(708); // 707 x 707 x 2 = 999698 triangles
};

Scene &TheScene()
{
    // Built on the first call and shared by both drawing benchmarks, which call this before their
    // timed loops. The context may have failed, so callers check gl.ok() before drawing.
    static Scene scene;
    return scene;
}

// Both drawing benchmarks start from this same state, so they differ only in how the triangles are
// sent. The grid spans -1 to 1 in x and y and so fills the viewport, and its heights lie within
// the depth range.
void Prepare(kaxDraw &d)
{
    d.InitDraw();
    glViewport(0, 0, 256, 256);
    d.SetOrthoMatrix(-1, 1, -1, 1, -1, 1);
    d.SetLookatIdentity();
    d.AttachLight(kaxLight());
    d.SetEnableLight(true);
}

} // namespace

static void BM_DrawShapeThroughContext(benchmark::State &state)
{
    Scene &scene = TheScene();
    if (!scene.gl.ok()) {
        state.SkipWithError("no OpenGL context");
        return;
    }
    // Made only after the context check, because Prepare issues OpenGL calls.
    kaxDraw d;
    Prepare(d);
    for (auto _ : state) {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        d.DrawShape(*scene.shape, KAX_DRAW_OPAQUE, false);
        // Waits until the frame is really drawn; otherwise an iteration could end with commands
        // still queued.
        glFinish();
    }
    state.counters["triangles"] = static_cast<double>(scene.shape->DrawObjects().GetLength());
}
BENCHMARK(BM_DrawShapeThroughContext)->Unit(benchmark::kMillisecond)->MinTime(3.0);

// The calls the context makes for this shape, made by hand: the material once, then one batch
// of triangles with a normal and a vertex for every corner.
static void BM_DrawShapeBareLoop(benchmark::State &state)
{
    Scene &scene = TheScene();
    if (!scene.gl.ok()) {
        state.SkipWithError("no OpenGL context");
        return;
    }
    // This object only sets up the view and the light here; the triangles below bypass it.
    kaxDraw d;
    Prepare(d);
    kaxShape const &s = *scene.shape;
    // The table pointers are taken once, outside the timed loop. They hold because nothing is
    // appended to the shape while it is drawn.
    kadPosition const *positions = s.Positions();
    kadVector3 const *normals = s.Normals();
    kaxVertex const *vertices = s.Vertices();
    // Grid adds a single material, so one set of material calls serves the whole batch.
    kaxMaterial const &m = s.Materials()[0];
    unsigned const faces = s.DrawObjects().GetLength();
    for (auto _ : state) {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glColor4fv(m.GetColor().data());
        glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, m.GetSpecular().data());
        glMaterialfv(GL_FRONT_AND_BACK, GL_EMISSION, m.GetEmission().data());
        glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, m.GetShininess());
        glNormal3f(0, 0, 0);
        glBegin(GL_TRIANGLES);
        for (unsigned i = 0; i < faces; ++i) {
            unsigned const *ids = s.DrawObjects().At(i)->VertexIDs();
            // Three corners are assumed for each draw object, which holds because Grid makes
            // nothing but triangles.
            for (unsigned k = 0; k < 3; ++k) {
                // A corner is looked up in two steps: the triangle gives a vertex ID, and that
                // vertex gives separate position and normal IDs.
                kaxVertex const &v = vertices[ids[k]];
                glNormal3fv(normals[v.GetNormalID()].data());
                glVertex4fv(positions[v.GetPositionID()].data());
            }
        }
        glEnd();
        glFinish();
    }
    state.counters["triangles"] = static_cast<double>(faces);
}
BENCHMARK(BM_DrawShapeBareLoop)->Unit(benchmark::kMillisecond)->MinTime(3.0);

namespace {

// The text benchmark shape: about 10 MB of shape text.
kaxShape &TextShape()
{
    // A 330 x 330 grid has 108900 vertices and 329 x 329 x 2 = 216482 triangles.
    static std::unique_ptr<kaxShape> shape = Grid(330);
    return *shape;
}

std::string const &ShapeText()
{
    // Written once through the same filer that the read benchmark uses, then kept, so producing
    // the text is not part of the timed reading.
    static std::string const text = [] {
        auto *io = new kaxTextBufferIO();
        io->Open();
        kaxSerializer s;
        s.SetIO(io);
        kaxShapeFiler(&TextShape()).Write(s);
        std::string t(static_cast<char const *>(*io), io->StrLen());
        s.SetIO(nullptr);
        return t;
    }();
    return text;
}

// The same triangles as an Inventor IndexedFaceSet with per-vertex normals.
std::string const &InventorText()
{
    // Points and normals are written in table order, so the shape's position and normal IDs can
    // serve unchanged as Inventor indices.
    static std::string const text = [] {
        kaxShape const &s = TextShape();
        std::string t = "#Inventor V2.1 ascii\n\nSeparator {\n Material { diffuseColor 0.8 0.3 0.2 }\n"
                        " NormalBinding { value PER_VERTEX_INDEXED }\n Coordinate3 { point [\n";
        char line[96];
        for (unsigned i = 0; i < s.Positions().GetLength(); ++i) {
            kadPosition const &p = s.Positions()[i];
            // %g keeps six significant digits: the second x, -1 + 2/329, is written as -0.993921.
            std::snprintf(line, sizeof line, "  %g %g %g,\n", p.X(), p.Y(), p.Z());
            t += line;
        }
        t += " ] }\n Normal { vector [\n";
        for (unsigned i = 0; i < s.Normals().GetLength(); ++i) {
            kadVector3 const &n = s.Normals()[i];
            std::snprintf(line, sizeof line, "  %g %g %g,\n", n.X(), n.Y(), n.Z());
            t += line;
        }
        t += " ] }\n IndexedFaceSet {\n  coordIndex [\n";
        // Normal indices are gathered in a string of their own: one loop over the triangles fills
        // both lists, but the whole coordIndex list must be closed before normalIndex starts.
        std::string normals = "  normalIndex [\n";
        for (unsigned i = 0; i < s.DrawObjects().GetLength(); ++i) {
            kaxDrawObject const &f = *s.DrawObjects().At(i);
            unsigned v[3];
            for (unsigned k = 0; k < 3; ++k)
                v[k] = f.GetVertexIDAt(k);
            // The -1 ends a face, so the first triangle becomes "0, 1, 331, -1".
            std::snprintf(line, sizeof line, "   %u, %u, %u, -1,\n", s.Vertices()[v[0]].GetPositionID(),
                          s.Vertices()[v[1]].GetPositionID(), s.Vertices()[v[2]].GetPositionID());
            t += line;
            std::snprintf(line, sizeof line, "   %u, %u, %u, -1,\n", s.Vertices()[v[0]].GetNormalID(),
                          s.Vertices()[v[1]].GetNormalID(), s.Vertices()[v[2]].GetNormalID());
            normals += line;
        }
        t += "  ]\n" + normals + "  ]\n }\n}\n";
        return t;
    }();
    return text;
}

} // namespace

static void BM_ShapeTextRead(benchmark::State &state)
{
    std::string const &text = ShapeText();
    kaxTextBufferIO io(StrPtr(text.c_str()));
    io.Open();
    for (auto _ : state) {
        // One stream serves all iterations, so it is rewound here; otherwise the second pass would
        // start where the first stopped reading.
        io.SetCurrentPos(0);
        kaxSerializer s;
        s.SetIO(&io);
        kaxShape shape;
        // Comparing the triangle count also catches a read that reports success but stops early.
        // The shape is local to the iteration, so its destruction is timed too.
        if (!kaxShapeFiler(&shape).Read(s) || shape.DrawObjects().GetLength() != TextShape().DrawObjects().GetLength())
            state.SkipWithError("shape text did not read back");
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
    state.counters["text_MB"] = text.size() / 1e6;
    state.counters["triangles"] = TextShape().DrawObjects().GetLength();
}
BENCHMARK(BM_ShapeTextRead)->Unit(benchmark::kMillisecond)->MinTime(3.0);

static void BM_ShapeTextWrite(benchmark::State &state)
{
    kaxShape &shape = TextShape();
    std::size_t bytes = 0;
    for (auto _ : state) {
        // A new buffer for each iteration keeps the cost of growing it in the measured time.
        kaxTextBufferIO io;
        io.Open();
        kaxSerializer s;
        s.SetIO(&io);
        kaxShapeFiler(&shape).Write(s);
        bytes = io.StrLen();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes));
    state.counters["text_MB"] = bytes / 1e6;
}
BENCHMARK(BM_ShapeTextWrite)->Unit(benchmark::kMillisecond)->MinTime(3.0);

static void BM_CoinReadIndexedFaceSet(benchmark::State &state)
{
    // Coin requires its database to be initialized before anything is read; done here, it stays
    // out of the timing.
    SoDB::init();
    std::string const &text = InventorText();
    for (auto _ : state) {
        SoInput in;
        in.setBuffer(text.data(), text.size());
        SoSeparator *root = SoDB::readAll(&in);
        if (!root) {
            state.SkipWithError("Coin did not read the file");
            break;
        }
        // readAll returns a root with no references. Taking one and dropping it destroys the tree,
        // so freeing it is timed here as it is for our shape.
        root->ref();
        root->unref();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
    state.counters["text_MB"] = text.size() / 1e6;
    state.counters["triangles"] = TextShape().DrawObjects().GetLength();
}
BENCHMARK(BM_CoinReadIndexedFaceSet)->Unit(benchmark::kMillisecond)->MinTime(3.0);

BENCHMARK_MAIN();
