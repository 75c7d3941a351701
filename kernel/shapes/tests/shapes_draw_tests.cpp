// The drawing context drawing into an offscreen OpenGL context, read back pixel by pixel.
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <vector>

#include "OffscreenGL.h"
#include "kaxDraw.h"
#include "kaxPolygon.h"
#include "kaxPrivateBitmap.h"
#include "kaxShape.h"
#include "kaxTextureData.h"
#include "shapes_test_support.h"

namespace {

constexpr int kSize = 32;

// A window of the test's own: the link answers its size and options.
kaxDrawWindowInfo g_info;
kaxDrawFog g_fog;
bool g_hasFog = false;
kaxWindow *const kWindow = reinterpret_cast<kaxWindow *>(0x1000);

struct Frame {
    OffscreenGL gl{kSize, kSize};
    Frame()
    {
        unsetenv("DISPLAY");
        g_info = kaxDrawWindowInfo();
        g_info.width = g_info.height = kSize;
        g_hasFog = false;
        kaxDrawLink link;
        link.window_info = [](kaxWindow const *, kaxDrawWindowInfo &info) { info = g_info; };
        link.scene_fog = [](kaxWindow const *, kaxDrawFog &fog) {
            fog = g_fog;
            return g_hasFog;
        };
        kaxSetDrawLink(link);
    }
    ~Frame() { kaxSetDrawLink(kaxDrawLink()); }
};

std::array<int, 4> Pixel(int x, int y)
{
    std::uint8_t p[4] = {};
    glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
    return {p[0], p[1], p[2], p[3]};
}

bool Black(std::array<int, 4> const &p)
{
    return p[0] < 8 && p[1] < 8 && p[2] < 8;
}

// A line along a pixel border lights the pixels on one side of it or the other.
bool LitAround(int x, int y)
{
    for (int dy = -1; dy <= 0; ++dy)
        for (int dx = -1; dx <= 0; ++dx)
            if (!Black(Pixel(x + dx, y + dy)))
                return true;
    return false;
}

// A square from (0.25, 0.25) to (0.75, 0.75) in the unit square, facing +Z, one material.
kaxShape Square(kadColor const &color, bool texCoords = false)
{
    kaxShape s;
    float const c[4][2] = {{0.25f, 0.25f}, {0.75f, 0.25f}, {0.75f, 0.75f}, {0.25f, 0.75f}};
    for (unsigned i = 0; i < 4; ++i) {
        s.Positions().Append(kadPosition(c[i][0], c[i][1], 0));
        if (texCoords)
            s.TexCoords().Append(kadPoint(i == 1 || i == 2 ? 1.0f : 0.0f, i >= 2 ? 1.0f : 0.0f));
        s.Vertices().Append(kaxVertex(i, 0, texCoords ? i : kaxVertex::kNone));
    }
    s.Normals().Append(kadVector3(0, 0, 1));
    s.Materials().Append(kaxMaterial(color));
    s.DrawObjects().Append(new kaxQuad(0, 1, 2, 3));
    return s;
}

void UnitView(kaxDraw &d)
{
    d.SetOrthoMatrix(0, 1, 0, 1, -1, 1);
    d.SetLookatIdentity();
}

TEST(DrawContext, LitRedTriangleCoversItsPixels)
{
    Frame f;
    ASSERT_TRUE(f.gl.ok());
    kaxDraw d(kWindow);
    d.InitDraw();
    UnitView(d);
    EXPECT_EQ(d.AttachLight(kaxLight()), 0u);
    d.SetEnableLight(true);
    kaxShape s;
    s.Positions().Append(kadPosition(0, 0, 0));
    s.Positions().Append(kadPosition(1, 0, 0));
    s.Positions().Append(kadPosition(0, 1, 0));
    s.Normals().Append(kadVector3(0, 0, 1));
    for (unsigned i = 0; i < 3; ++i)
        s.Vertices().Append(kaxVertex(i));
    auto *t = new kaxTriangle(0, 1, 2);
    t->SetNormalID(0);
    s.DrawObjects().Append(t);
    s.Materials().Append(kaxMaterial(kadColor(1, 0, 0, 1)));
    d.DrawShape(s, KAX_DRAW_OPAQUE, false);
    auto inside = Pixel(4, 4);
    EXPECT_GT(inside[0], 200);
    EXPECT_LT(inside[1], 20);
    EXPECT_LT(inside[2], 20);
    EXPECT_TRUE(Black(Pixel(28, 28)));
    // Without the light the lit face goes dark: the colour came through the lighting.
    d.SetLightSwitch(0, false);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    d.DrawShape(s, KAX_DRAW_OPAQUE, false);
    EXPECT_LT(Pixel(4, 4)[0], 60);
}

TEST(DrawContext, FacesWireAndPointsDifferWhereTheyShould)
{
    Frame f;
    ASSERT_TRUE(f.gl.ok());
    kaxShape s = Square(kadColor(1, 1, 1, 1));
    kaxDraw d(kWindow);
    int const cx = 16, cy = 16, edgeX = 16, edgeY = 8, cornerX = 8, cornerY = 8;

    d.InitDraw();
    UnitView(d);
    d.DrawShape(s, KAX_DRAW_OPAQUE, false);
    EXPECT_FALSE(Black(Pixel(cx, cy)));
    EXPECT_TRUE(Black(Pixel(2, 2)));

    d.InitDraw();
    UnitView(d);
    d.DrawShape(s, KAX_DRAW_OPAQUE, true); // wire flag: outlines only
    EXPECT_TRUE(Black(Pixel(cx, cy)));
    EXPECT_TRUE(LitAround(edgeX, edgeY));

    d.InitDraw();
    UnitView(d);
    d.DrawShape(s, KAX_DRAW_WIREFRAME, false);
    EXPECT_TRUE(Black(Pixel(cx, cy)));
    EXPECT_TRUE(LitAround(edgeX, edgeY));

    d.InitDraw();
    UnitView(d);
    d.DrawPoint(s, 0, false); // point size 5 around the corner
    EXPECT_TRUE(LitAround(cornerX, cornerY));
    EXPECT_TRUE(Black(Pixel(edgeX, edgeY)));
    EXPECT_TRUE(Black(Pixel(cx, cy)));

    // Hidden lines: the face in front hides the outline of a face behind it.
    kaxShape back = Square(kadColor(1, 1, 1, 1));
    for (unsigned i = 0; i < 4; ++i)
        back.Positions()[i].Z() = -0.5f; // farther (the view looks down -Z)
    back.Positions()[0].Y() = 0.5f;      // its bottom edge runs across the middle of the front face
    back.Positions()[1].Y() = 0.5f;
    back.Positions()[2].Y() = 0.9f;      // its top edge stands above the front face
    back.Positions()[3].Y() = 0.9f;
    d.InitDraw();
    UnitView(d);
    d.SetColor(0, 0, 0, 1);
    d.SetEnableMaterial(false);
    d.DrawShape(s, KAX_DRAW_OPAQUE, false); // drawn black: only its depth counts
    d.SetEnableMaterial(true);
    d.SetColor(1, 1, 1, 1); // the outline pass draws in the colour set before it
    d.DrawShape(back, KAX_DRAW_WIREFRAME, false);
    EXPECT_TRUE(Black(Pixel(cx, cy)));      // hidden behind the front face
    EXPECT_TRUE(LitAround(cx, 29));         // its top edge, above the front face, shows
}

TEST(DrawContext, TexturedQuadShowsTheTextureColours)
{
    Frame f;
    ASSERT_TRUE(f.gl.ok());
    shapetest::FakeKernel kernel;
    // 2 x 2, rows bottom first: red, green / blue, white.
    unsigned char const pixels[12] = {255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255};
    auto *texture = new kaxTextureData();
    ASSERT_TRUE(texture->SetBitmap(2, 2, 24, pixels));
    unsigned id = kernel.manager.AddTexture(StrPtr("checker"), texture);
    ASSERT_EQ(id, 0u);
    kaxShape s = Square(kadColor(1, 1, 1, 1), true);
    s.Materials()[0].SetTextureID(id);
    g_info.textureMode = true;
    kaxDraw d(kWindow);
    d.SetKernel(kernel.kernel());
    d.InitDraw();
    EXPECT_FALSE(texture->IsUntreated());
    UnitView(d);
    d.DrawShape(s, KAX_DRAW_OPAQUE, false);
    auto red = Pixel(11, 11), green = Pixel(20, 11), blue = Pixel(11, 20), white = Pixel(20, 20);
    EXPECT_GT(red[0], 200);
    EXPECT_LT(red[1], 30);
    EXPECT_GT(green[1], 200);
    EXPECT_LT(green[0], 30);
    EXPECT_GT(blue[2], 200);
    EXPECT_LT(blue[0], 30);
    EXPECT_GT(white[0], 200);
    EXPECT_GT(white[2], 200);
    // The shape is done: texturing is off again.
    EXPECT_EQ(d.RefCurrentTexture(), nullptr);
}

TEST(DrawContext, MissingTextureLeavesTheShapeDrawn)
{
    Frame f;
    ASSERT_TRUE(f.gl.ok());
    shapetest::FakeKernel kernel;
    kaxShape s = Square(kadColor(0, 1, 0, 1), true);
    s.Materials()[0].SetTextureID(5); // never registered
    g_info.textureMode = true;
    kaxDraw d(kWindow);
    d.SetKernel(kernel.kernel());
    d.InitDraw();
    UnitView(d);
    d.DrawShape(s, KAX_DRAW_OPAQUE, false);
    EXPECT_GT(Pixel(16, 16)[1], 200);
}

TEST(DrawContext, BuiltInFontDrawsItsGlyphs)
{
    Frame f;
    ASSERT_TRUE(f.gl.ok());
    kaxDraw d(kWindow);
    d.InitDraw();
    d.SetOrthoMatrix(0, kSize, 0, kSize, -1, 1);
    d.SetColor(1, 1, 1, 1);
    // Vertical offset 2: no shift; the glyph's bottom row lies 2 rows under the raster position.
    d.DrawText(kadPosition(4, 10, 0), "A\x01\xff", 0, 2);
    unsigned char const *a = kaxDraw::FontGlyph('A');
    ASSERT_NE(a, nullptr);
    for (int row = 0; row < 13; ++row)
        for (int col = 0; col < 8; ++col) {
            bool set = (a[row] >> (7 - col)) & 1;
            EXPECT_EQ(!Black(Pixel(4 + col, 8 + row)), set) << row << "," << col;
        }
    // The characters without glyphs draw nothing and do not advance.
    for (int x = 13; x < 30; ++x)
        EXPECT_TRUE(Black(Pixel(x, 14))) << x;
    EXPECT_EQ(kaxDraw::FontGlyph(31), nullptr);
    EXPECT_EQ(kaxDraw::FontGlyph(127), nullptr);
    unsigned char const zero[13] = {0x00, 0x00, 0x3C, 0x66, 0xC3, 0xE3, 0xF3, 0xDB, 0xCF, 0xC7, 0xC3, 0x66, 0x3C};
    EXPECT_EQ(std::memcmp(kaxDraw::FontGlyph('0'), zero, 13), 0);
}

TEST(DrawContext, BitmapsAreDrawnFromTheirBottomRowAtTheAnchor)
{
    Frame f;
    ASSERT_TRUE(f.gl.ok());
    kaxDraw d(kWindow);
    d.InitDraw();
    d.SetOrthoMatrix(0, kSize, 0, kSize, -1, 1);
    d.SetColor(1, 1, 1, 1);
    kaxPrivateBitmap b; // rows padded to 2 bytes
    b.Allocate(16, 2, 1);
    unsigned char const rows[4] = {0x80, 0x01, 0x00, 0x01}; // bottom row: x 0 and 15; top row: x 15
    std::memcpy(b.Data(), rows, 4);
    d.DrawBitmap(kadPosition(16, 16, 0), b, 1, 2); // centred horizontally, full height down
    EXPECT_FALSE(Black(Pixel(8, 14)));
    EXPECT_FALSE(Black(Pixel(23, 14)));
    EXPECT_TRUE(Black(Pixel(8, 15)));
    EXPECT_FALSE(Black(Pixel(23, 15)));
    EXPECT_TRUE(Black(Pixel(9, 14)));
}

TEST(DrawContext, LightTable)
{
    Frame f;
    ASSERT_TRUE(f.gl.ok());
    kaxDraw d;
    kaxLight off;
    off.SetValid(false);
    for (unsigned i = 0; i < 8; ++i)
        EXPECT_EQ(d.AttachLight(i == 0 ? off : kaxLight()), i);
    EXPECT_EQ(d.AttachLight(kaxLight()), kaxDraw::kNone);
    EXPECT_TRUE(d.DetachLight(3));
    EXPECT_EQ(d.AttachLight(kaxLight()), 3u);
    bool on = true;
    EXPECT_TRUE(d.GetLightSwitch(0, on));
    EXPECT_FALSE(on);
    d.SetLightSwitch(0, true);
    EXPECT_TRUE(d.GetLightSwitch(0, on));
    EXPECT_TRUE(on);
    float cutoff = 0;
    EXPECT_FALSE(d.SetSpotCutoff(1, 120));
    EXPECT_TRUE(d.GetSpotCutoff(1, cutoff));
    EXPECT_EQ(cutoff, 180.0f);
    EXPECT_TRUE(d.SetSpotCutoff(1, 45));
    EXPECT_FALSE(d.SetAmbient(8, kadColor()));
    EXPECT_FALSE(d.GetSpotCutoff(9, cutoff));
    // A head light is placed in eye coordinates whatever model-view matrix is loaded.
    kaxLight head;
    head.SetStyle(KAX_LIGHT_STYLE_HEAD);
    head.SetPosition(kadTuple4(0, 0, 1, 0));
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glRotatef(90, 0, 1, 0);
    d.SetLight(2, head);
    GLfloat pos[4];
    glGetLightfv(GL_LIGHT2, GL_POSITION, pos);
    EXPECT_NEAR(pos[0], 0, 1e-6);
    EXPECT_NEAR(pos[2], 1, 1e-6);
    // A scene light's position and its direction each stay where they were placed when the other
    // one is set under another matrix.
    kaxLight scene;
    scene.SetPosition(kadTuple4(0, 0, 1, 1)); // direction (0, 0, -1)
    GLfloat dir[3];
    auto setUnderTurn = [&](auto set) {
        glLoadIdentity();
        d.SetLight(4, scene); // both placed in eye coordinates
        glRotatef(90, 0, 1, 0);
        set();
        glLoadIdentity();
        glGetLightfv(GL_LIGHT4, GL_POSITION, pos);
        glGetLightfv(GL_LIGHT4, GL_SPOT_DIRECTION, dir);
    };
    setUnderTurn([&] { d.SetPosition(4, kadTuple4(0, 0, 1, 1)); });
    EXPECT_NEAR(dir[0], 0, 1e-6);
    EXPECT_NEAR(dir[2], -1, 1e-6);
    EXPECT_NEAR(pos[0], 1, 1e-6); // the position itself is placed under the turn
    for (int mode : {0, 1}) {
        setUnderTurn([&] { d.SetPositionMode(4, static_cast<KAX_LIGHT_POS>(mode)); });
        EXPECT_NEAR(dir[0], 0, 1e-6) << mode;
        EXPECT_NEAR(dir[2], -1, 1e-6) << mode;
    }
    setUnderTurn([&] { d.SetSpotDirection(4, kadVector3(0, 0, -1)); });
    EXPECT_NEAR(pos[0], 0, 1e-6);
    EXPECT_NEAR(pos[2], 1, 1e-6);
    EXPECT_NEAR(dir[0], -1, 1e-6);
}

// A face's own normal is applied only where normals are drawn: without them (as when picking) a
// face is drawn whatever its normal id says.
TEST(DrawContext, FaceNormalsOnlyWhereNormalsAreDrawn)
{
    Frame f;
    ASSERT_TRUE(f.gl.ok());
    kaxShape s = Square(kadColor(1, 1, 1, 1));
    kaxDraw d(kWindow);
    struct Case {
        unsigned mode, normalID;
        bool drawn;
    } const cases[] = {
        {0, 7, true},  {1, 7, true}, {4, 7, true}, {5, 7, true}, // the shape has no normal 7: not looked at
        {0, 0, true},  {3, 0, true},                             // normal 0 exists
        {3, 7, false}, {2, 7, false},                            // looked up: the face is skipped
    };
    for (auto const &c : cases) {
        static_cast<kaxPolygon *>(s.DrawObjects()[0])->SetNormalID(c.normalID); // a change the shape sees
        d.InitDraw();
        UnitView(d);
        d.SetDrawMode(c.mode);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        d.DrawShape(s, KAX_DRAW_OPAQUE, false);
        EXPECT_EQ(!Black(Pixel(16, 16)), c.drawn) << "mode " << c.mode << " normal " << c.normalID;
    }
}

TEST(DrawContext, MaterialSwitchesAndModes)
{
    Frame f;
    ASSERT_TRUE(f.gl.ok());
    kaxDraw d;
    d.SetShininess(200);
    EXPECT_EQ(d.GetShininess(), 0.0f);
    d.SetShininess(64);
    EXPECT_EQ(d.GetShininess(), 64.0f);
    d.SetDrawMode(0);
    d.SetColor(0.5f, 0.5f, 0.5f);
    d.SetShininess(32);
    EXPECT_EQ(d.GetColor(), kadColor(0, 0, 0, 1));
    EXPECT_EQ(d.GetShininess(), 64.0f);
    EXPECT_TRUE(d.SetEnableTexCoord(true) == false);
    EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
    // Face mode 1 does not switch culling on.
    d.SetEnableCullFace(false);
    d.SetFaceMode(1);
    EXPECT_EQ(d.GetFaceMode(), KAX_FACE_NONE);
    d.SetEnableCullFace(true);
    d.SetFaceMode(-1);
    EXPECT_EQ(d.GetFaceMode(), KAX_FACE_FRONT_CULLED);
}

TEST(DrawContext, OpacityOfDrawObjects)
{
    kaxDraw d;
    kaxShape s = Square(kadColor(1, 0, 0, 0.5f));
    s.Materials().Append(kaxMaterial(kadColor(0, 1, 0, 1)));
    d.SetVertexArray(&s.Vertices());
    d.SetMaterialArray(&s.Materials());
    kaxDrawObject &face = *s.DrawObjects()[0];
    EXPECT_FALSE(d.IsOpaque(face)); // every vertex takes the object's half-transparent material
    face.SetMaterialID(1);
    EXPECT_TRUE(d.IsOpaque(face));
    s.Vertices()[2].SetMaterialID(0);
    EXPECT_FALSE(d.IsOpaque(face));
    s.Vertices()[2].SetMaterialID(9); // out of range counts as opaque
    EXPECT_TRUE(d.IsOpaque(face));
}

TEST(DrawContext, FogFromTheScene)
{
    Frame f;
    ASSERT_TRUE(f.gl.ok());
    kaxDraw d(kWindow);
    g_hasFog = true;
    g_fog.mode = 4;
    d.InitDraw();
    EXPECT_FALSE(glIsEnabled(GL_FOG));
    g_fog.mode = 2;
    g_fog.density = 3;
    g_fog.hint = 3;
    d.InitDraw();
    EXPECT_TRUE(glIsEnabled(GL_FOG));
    GLint mode = 0, hint = 0;
    GLfloat density = 0;
    glGetIntegerv(GL_FOG_MODE, &mode);
    glGetFloatv(GL_FOG_DENSITY, &density);
    glGetIntegerv(GL_FOG_HINT, &hint);
    EXPECT_EQ(mode, GL_EXP);
    EXPECT_EQ(density, 3.0f);
    EXPECT_EQ(hint, GL_DONT_CARE);
}

void LendTables(kaxDraw &d, kaxShape &s)
{
    d.SetPositionArray(&s.Positions());
    d.SetNormalArray(&s.Normals());
    d.SetTexCoordArray(&s.TexCoords());
    d.SetVertexArray(&s.Vertices());
    d.SetMaterialArray(&s.Materials());
    d.SetDObjArray(&s.DrawObjects());
}

TEST(DrawContext, BatchingOfConsecutiveFaces)
{
    Frame f;
    ASSERT_TRUE(f.gl.ok());
    kaxShape s = Square(kadColor(1, 1, 1, 1));
    kaxTriangle a(0, 1, 2), b(0, 2, 3), bad(0, 1, 99);
    {
        kaxDraw d(kWindow);
        LendTables(d, s);
        d.DrawIndexedTriangle(a);
        EXPECT_EQ(d.GetOpenPrimitive(), 3); // left open for the next face of its material
        d.DrawIndexedTriangle(bad);
        EXPECT_EQ(d.GetOpenPrimitive(), -1); // skipped, the primitive closed
        d.DrawIndexedTriangle(b);
        EXPECT_EQ(d.GetOpenPrimitive(), 3);
        d.DrawIndexedLine(0, 1, 0);
        EXPECT_EQ(d.GetOpenPrimitive(), 2); // never added to the triangles
        d.End();
        EXPECT_EQ(d.GetOpenPrimitive(), -1);
        EXPECT_EQ(d.GetCurrentMaterialID(), kaxDraw::kNone);
    }
    kaxDraw::_low_spec_mode = true;
    {
        kaxDraw d(kWindow);
        LendTables(d, s);
        d.DrawIndexedTriangle(a);
        EXPECT_EQ(d.GetOpenPrimitive(), -1);
        EXPECT_EQ(d.GetCurrentMaterialID(), 0u);
        // Only the post-draw step differs: a primitive still starts without applying a material.
        d.BeginTriangles();
        EXPECT_EQ(d.GetCurrentMaterialID(), 0u);
        d.End();
    }
    kaxDraw::_low_spec_mode = false;
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// The whole picture, to compare frames.
std::vector<std::uint8_t> Picture()
{
    std::vector<std::uint8_t> p(kSize * kSize * 4);
    glReadPixels(0, 0, kSize, kSize, GL_RGBA, GL_UNSIGNED_BYTE, p.data());
    return p;
}

// A shape drawn again after a change through any of its non-const tables shows the change.
TEST(DrawCache, AChangedShapeDrawsChanged)
{
    Frame f;
    ASSERT_TRUE(f.gl.ok());
    kaxShape s = Square(kadColor(1, 0, 0, 1));
    kaxDraw d(kWindow);
    bool lit = false;
    auto frame = [&] {
        d.InitDraw();
        UnitView(d);
        if (lit) {
            d.SetLightSwitch(0, true);
            d.SetEnableLight(true);
        }
        d.DrawShape(s, KAX_DRAW_OPAQUE, false);
    };
    frame();
    auto const first = Picture();
    unsigned long long const revision = s.GetRevision();
    frame();
    EXPECT_EQ(s.GetRevision(), revision); // drawing changes nothing
    EXPECT_EQ(Picture(), first);
    EXPECT_GT(Pixel(16, 16)[0], 200);

    auto red = [](std::array<int, 4> const &p) { return p[0] > 200 && p[1] < 30; };
    struct Step {
        char const *what;
        std::function<void(kaxShape &)> edit;
        int x, y;
        std::function<bool(std::array<int, 4> const &)> shows;
    } const steps[] = {
        {"a position added, not yet used", [](kaxShape &t) { t.Positions().Append(kadPosition(1, 1, 0)); }, 26, 26,
         Black},
        {"a vertex pointed at it", [](kaxShape &t) { t.Vertices()[2].SetPositionID(4); }, 26, 26, red},
        {"the material's colour", [](kaxShape &t) { t.Materials()[0].SetColor(kadColor(0, 1, 0, 1)); }, 16, 16,
         [](std::array<int, 4> const &p) { return p[1] > 200 && p[0] < 30; }},
        {"a normal turned away from the light", [](kaxShape &t) { t.Normals()[0] = kadVector3(0, 0, -1); }, 16, 16,
         [](std::array<int, 4> const &p) { return p[1] < 100; }},
        {"turned inside out, so culled", [](kaxShape &t) { t.ReverseVertices(); }, 16, 16, Black},
        {"turned back", [](kaxShape &t) { t.ReverseVertices(); }, 16, 16, [](auto const &p) { return !Black(p); }},
        {"the face's corners", [](kaxShape &t) { (*t.DrawObjects()[0])[1] = 3; }, 16, 16, Black},
        {"emptied", [](kaxShape &t) { t.Clear(); }, 16, 16, Black},
    };
    ASSERT_EQ(d.AttachLight(kaxLight()), 0u);
    lit = true;
    for (Step const &step : steps) {
        step.edit(s);
        EXPECT_GT(s.GetRevision(), revision) << step.what;
        frame();
        EXPECT_TRUE(step.shows(Pixel(step.x, step.y))) << step.what;
        // And again from what was kept of the changed shape.
        auto const kept = Picture();
        frame();
        EXPECT_EQ(Picture(), kept) << step.what;
    }
}

// The frame drawn from kept drawings is the frame drawn directly, and the context records the
// same material afterwards.
TEST(DrawCache, KeptDrawingsMatchTheDrawingTheyKeep)
{
    Frame f;
    ASSERT_TRUE(f.gl.ok());
    // Two faces, the second with a material of its own on every corner; one half-transparent.
    kaxShape two = Square(kadColor(1, 0, 0, 1));
    two.Materials().Append(kaxMaterial(kadColor(0, 0, 1, 1), kadColor(1, 1, 1, 1), kadColor(0, 0, 0, 1), 20));
    two.Materials().Append(kaxMaterial(kadColor(0, 1, 0, 0.5f)));
    two.DrawObjects().RemoveAll();
    two.DrawObjects().Append(new kaxTriangle(0, 1, 2));
    for (unsigned i = 0; i < 3; ++i) {
        two.Positions().Append(kadPosition(i == 1 ? 0.9f : 0.1f, i == 2 ? 0.9f : 0.1f, 0.2f));
        two.Vertices().Append(kaxVertex(4 + i, 0, kaxVertex::kNone, 1));
    }
    two.DrawObjects().Append(new kaxTriangle(4, 5, 6));
    auto *see = new kaxTriangle(0, 2, 3);
    see->SetMaterialID(2);
    two.DrawObjects().Append(see);

    struct Case {
        char const *what;
        std::function<void(kaxDraw &)> draw;
    } const cases[] = {
        {"opaque pass", [&](kaxDraw &d) { d.DrawShape(two, KAX_DRAW_OPAQUE, false); }},
        {"both passes",
         [&](kaxDraw &d) {
             d.DrawShape(two, KAX_DRAW_OPAQUE, false);
             d.DrawShape(two, KAX_DRAW_TRANSPARENT, false);
         }},
        {"outlines",
         [&](kaxDraw &d) {
             d.DrawShape(two, KAX_DRAW_OPAQUE, true);
             EXPECT_TRUE(LitAround(3, 16)); // the edge that closes the loop of the second face
         }},
        {"outline pass", [&](kaxDraw &d) { d.DrawShape(two, KAX_DRAW_WIREFRAME, false); }},
        {"materials off",
         [&](kaxDraw &d) {
             d.SetColor(1, 1, 0, 1);
             d.SetEnableMaterial(false);
             d.DrawShape(two, KAX_DRAW_OPAQUE, false);
             d.SetEnableMaterial(true);
         }},
    };
    for (Case const &c : cases) {
        std::vector<std::uint8_t> pictures[2];
        kaxMaterial records[2];
        for (int round = 0; round < 2; ++round) {
            kaxDraw d(kWindow);
            d.InitDraw();
            UnitView(d);
            d.AttachLight(kaxLight());
            d.SetEnableLight(true);
            c.draw(d);
            pictures[round] = Picture();
            records[round] = d.GetMaterial();
            EXPECT_EQ(d.GetCurrentMaterialID(), kaxDraw::kNone) << c.what;
            EXPECT_EQ(d.GetOpenPrimitive(), -1) << c.what;
        }
        EXPECT_EQ(pictures[0], pictures[1]) << c.what;
        EXPECT_TRUE(records[0] == records[1]) << c.what;
    }
    // The faces of their own material did set it: the record is the last one applied.
    kaxDraw d(kWindow);
    d.InitDraw();
    UnitView(d);
    d.DrawShape(two, KAX_DRAW_OPAQUE, false);
    EXPECT_EQ(d.GetColor(), kadColor(0, 0, 1, 1));
    EXPECT_EQ(d.GetShininess(), 20.0f);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// Contexts that share display lists draw a shape from one kept drawing; a context that shares
// nothing keeps its own; a change shows in all of them.
TEST(DrawCache, ContextsSharingListsDrawTheSame)
{
    Frame f;
    ASSERT_TRUE(f.gl.ok());
    OffscreenGL shared(kSize, kSize, f.gl);
    OffscreenGL alone(kSize, kSize);
    ASSERT_TRUE(shared.ok());
    ASSERT_TRUE(alone.ok());
    kaxShape s = Square(kadColor(1, 0, 0, 1));
    auto draw = [&](OffscreenGL &gl) {
        EXPECT_TRUE(gl.makeCurrent());
        kaxDraw d(kWindow);
        d.InitDraw();
        UnitView(d);
        d.DrawShape(s, KAX_DRAW_OPAQUE, false);
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
        return Picture();
    };
    auto const first = draw(f.gl);
    EXPECT_GT(Pixel(16, 16)[0], 200);
    EXPECT_EQ(draw(shared), first);
    EXPECT_EQ(draw(alone), first);
    EXPECT_EQ(draw(f.gl), first);

    s.Materials()[0].SetColor(kadColor(0, 1, 0, 1));
    auto const changed = draw(shared);
    EXPECT_GT(Pixel(16, 16)[1], 200);
    EXPECT_EQ(draw(f.gl), changed);
    EXPECT_EQ(draw(alone), changed);

    // A shape that goes while another space is current gives its lists back there later.
    {
        kaxShape gone = Square(kadColor(0, 0, 1, 1));
        draw(f.gl);
        kaxDraw d(kWindow);
        d.InitDraw();
        UnitView(d);
        d.DrawShape(gone, KAX_DRAW_OPAQUE, false);
        ASSERT_TRUE(alone.makeCurrent());
    }
    EXPECT_EQ(draw(shared), changed);
}

// A shape drawn while the caller compiles a list of its own goes into that list, whether or not
// the frame's list space is known by then.
TEST(DrawCache, DrawingIntoTheCallersList)
{
    Frame f;
    ASSERT_TRUE(f.gl.ok());
    kaxShape known = Square(kadColor(1, 0, 0, 1)), fresh = Square(kadColor(0, 1, 0, 1));
    for (unsigned i = 0; i < 4; ++i)
        fresh.Positions()[i].X() -= 0.2f; // to the left, over (8, 16) and not (24, 16)
    for (bool spaceKnown : {false, true}) {
        kaxDraw d(kWindow);
        d.InitDraw();
        UnitView(d);
        if (spaceKnown)
            d.DrawShape(known, KAX_DRAW_OPAQUE, false);
        GLuint const outer = glGenLists(1);
        glNewList(outer, GL_COMPILE);
        d.DrawShape(fresh, KAX_DRAW_OPAQUE, false);
        glEndList();
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        EXPECT_TRUE(Black(Pixel(8, 16))) << spaceKnown; // compiled, not drawn
        glCallList(outer);
        EXPECT_GT(Pixel(8, 16)[1], 200) << spaceKnown;
        EXPECT_TRUE(Black(Pixel(24, 16))) << spaceKnown;
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR)) << spaceKnown;
        glDeleteLists(outer, 1);
    }
}

} // namespace
