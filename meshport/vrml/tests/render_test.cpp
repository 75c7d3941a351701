// The OpenGL renderer in an offscreen context: simple scenes against Coin3D rendering the same file,
// the pass's failure rules, picking and dragging, and the texture objects of several contexts.
#include <GL/gl.h>
#include <GL/glu.h>
#include <gtest/gtest.h>

#include <Inventor/SbViewportRegion.h>
#include <Inventor/SoDB.h>
#include <Inventor/SoInput.h>
#include <Inventor/SoOffscreenRenderer.h>
#include <Inventor/actions/SoGLRenderAction.h>
#include <Inventor/nodes/SoOrthographicCamera.h>
#include <Inventor/nodes/SoSeparator.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <vector>

#include "OffscreenGL.h"
#include "SgGroup.h"
#include "SgImageTexture.h"
#include "SgPixelTexture.h"
#include "SgOGLControl.h"
#include "SgTransform.h"
#include "SgTraverse.h"
#include "SgViewpoint.h"
#include "wingdi.h"
#include "coin_test_util.h"
#include "nodes_test_util.h"

using namespace nodes_test;

namespace {
// The camera shows 4 units across these 64 pixels, so one unit is 16 pixels.
constexpr int kSize = 64;
using Image = std::vector<unsigned char>;   // RGB rows, bottom row first

// The camera both renderers use: orthographic, 4 units high, looking down -z from z = 5.
void OurCamera()
{
    glViewport(0, 0, kSize, kSize);
    // The projection is set first and the modelview matrix last, which leaves modelview as the
    // current mode for the traversal that follows.
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-2, 2, -2, 2, 0.1, 100);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glTranslatef(0, 0, -5);
}

// Reads the context that is current at the moment, so the caller has to select the right one
// beforehand.
Image ReadBack()
{
    Image rgb(kSize * kSize * 3);
    // Rows are packed without padding, because Image has no gaps between its rows.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, kSize, kSize, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
    return rgb;
}

// Sets up what the pass expects from its host: cleared buffers, depth test, lighting and camera.
// It draws into the current context, and callers that switched contexts must switch back first.
Image RenderOurs(SgPartition& scene)
{
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_LIGHTING);
    OurCamera();
    EXPECT_EQ(scene.Traverse(), 0);
    // Drawing has to be complete before the pixels are read.
    glFinish();
    return ReadBack();
}

// Returns a root that already carries a reference, which the caller must give up with unref, or
// null when Coin cannot read the text.
SoSeparator* CoinScene(const std::string& text)
{
    SoInput in;
    in.setBuffer(text.data(), text.size());
    SoSeparator* file = SoDB::readAll(&in);
    if (!file)
        return nullptr;
    auto* root = new SoSeparator;
    // Coin nodes start with a count of 0, and an action that refs and unrefs such a root would
    // delete it.
    root->ref();
    auto* camera = new SoOrthographicCamera;
    // The same view as OurCamera: 5 units back, 4 units high, with equal near and far distances.
    // Any difference here would show up as a false mismatch of the outlines.
    camera->position.setValue(0, 0, 5);
    camera->height = 4;
    camera->nearDistance = 0.1f;
    camera->farDistance = 100;
    root->addChild(camera);
    root->addChild(file);
    return root;
}

// Coin renders offscreen by itself; where it cannot make a context of its own (it needs a display),
// it draws into the current offscreen context instead.
Image RenderCoin(SoSeparator* root)
{
    SbViewportRegion region(kSize, kSize);
    // An offscreen render that fails falls through to the second way of drawing.
    if (std::getenv("DISPLAY")) {
        SoOffscreenRenderer offscreen(region);
        offscreen.setComponents(SoOffscreenRenderer::RGB);
        offscreen.setBackgroundColor(SbColor(0, 0, 0));
        if (offscreen.render(root)) {
            // The buffer belongs to the offscreen renderer and goes away with it, so the pixels
            // are copied out before returning. Three bytes per pixel match the RGB components
            // chosen above.
            const unsigned char* b = offscreen.getBuffer();
            return Image(b, b + kSize * kSize * 3);
        }
    }
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    SoGLRenderAction action(region);
    // Coin keeps its cached OpenGL objects per context under this id.
    action.setCacheContext(4242);
    action.apply(root);
    glFinish();
    return ReadBack();
}

// All three channels must be dark. The scenes use channels that are either 0 or full, so a lit
// pixel has at least one value far above 16.
bool Background(const unsigned char* p)
{
    return p[0] < 16 && p[1] < 16 && p[2] < 16;
}

class RenderTest : public testing::Test {
protected:
    // Coin is initialized once for the whole suite, while each test gets a new OpenGL context of
    // its own.
    static void SetUpTestSuite() { coin_test::InitQuietly(); }
    // A failed assertion here keeps the test body from running without a context.
    void SetUp() override { ASSERT_TRUE(gl.ok()); }
    OffscreenGL gl{kSize, kSize};
};
}

// Silhouettes and flat colours of simple scenes agree with Coin3D's drawing of the same file.
TEST_F(RenderTest, SimpleScenesMatchCoin)
{
    // The materials have a black diffuse colour and glow in one flat colour, so lights and normals
    // do not affect the result and the two lighting models need not agree.
    struct Case {
        const char* name;
        const char* body;
    } cases[] = {
        {"box", "Shape { appearance Appearance { material Material { diffuseColor 0 0 0 emissiveColor 1 0 0 } } "
                "geometry Box { size 2 1 1 } }"},
        {"transformed sphere and cone",
         "Transform { translation -1 0 0 children Shape { appearance Appearance { material Material { "
         "diffuseColor 0 0 0 emissiveColor 0 1 0 } } geometry Sphere { radius 0.6 } } }\n"
         "Transform { translation 1 0 0 rotation 0 0 1 0.5 children Shape { appearance Appearance { material "
         "Material { diffuseColor 0 0 0 emissiveColor 0 0 1 } } geometry Cone { bottomRadius 0.5 height 1.5 } } }"},
        {"cylinder", "Transform { rotation 1 0 0 0.4 children Shape { appearance Appearance { material Material { "
                     "diffuseColor 0 0 0 emissiveColor 1 1 0 } } geometry Cylinder { radius 0.8 height 2 } } }"},
        // A single face of three corners without a final separator is drawn.
        {"triangle", "Shape { appearance Appearance { material Material { diffuseColor 0 0 0 emissiveColor 0 1 1 } } "
                     "geometry IndexedFaceSet { solid FALSE coord Coordinate { point [ -1.5 -1.5 0, 1.5 -1.5 0, "
                     "0 1.5 0 ] } coordIndex [ 0 1 2 ] } }"},
        {"faces", "Shape { appearance Appearance { material Material { diffuseColor 0 0 0 emissiveColor 1 0 1 } } "
                  "geometry IndexedFaceSet { coord Coordinate { point [ -1.8 -1.8 0, -0.2 -1.8 0, -0.2 -0.2 0, "
                  "-1.8 -0.2 0, 0.5 0.5 0, 1.8 0.5 0, 1.8 1.8 0, 1.1 1.9 0, 0.5 1.8 0 ] } "
                  "coordIndex [ 0 1 2 3 -1 4 5 6 7 8 -1 ] } }"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string text = std::string("#VRML V2.0 utf8\n") + c.body + "\n";
        Scene ours(text);
        // A scene our parser complained about would be compared in a damaged state, so the case
        // stops before drawing.
        ASSERT_EQ(ours.err, "");
        SoSeparator* coinRoot = CoinScene(text);
        ASSERT_NE(coinRoot, nullptr);
        Image coin = RenderCoin(coinRoot);
        coinRoot->unref();
        // Coin may have made a context of its own current, so ours is selected again before
        // drawing and reading.
        ASSERT_TRUE(gl.makeCurrent());
        Image mine = RenderOurs(ours.partition);

        // Three counts: pixels Coin draws, pixels only one of the two draws, and pixels both draw
        // in different colours.
        int silhouette = 0, covered = 0, colour = 0;
        for (int i = 0; i < kSize * kSize; ++i) {
            const unsigned char* a = &mine[3 * i];
            const unsigned char* b = &coin[3 * i];
            if (!Background(b))
                ++covered;
            if (Background(a) != Background(b)) {
                ++silhouette;
                // A pixel only one renderer covers counts as an outline difference and must not
                // count as a colour difference too.
                continue;
            }
            if (!Background(a))
                for (int k = 0; k < 3; ++k)
                    if (std::abs(int(a[k]) - int(b[k])) > 8) {
                        // One channel off by more than 8 is enough, and the break counts the pixel
                        // once however many channels differ.
                        ++colour;
                        break;
                    }
        }
        // Two blank images would agree perfectly, so Coin must have drawn something. The outline
        // allowance grows with the shape: the 2 by 1 box covers about 32 x 16 = 512 pixels, which
        // permits 512 / 15 + 8 = 42 differing ones.
        EXPECT_GT(covered, 50);
        // Tessellations differ at the edges only.
        EXPECT_LE(silhouette, covered / 15 + 8) << "covered " << covered;
        EXPECT_LE(colour, 2);
    }
}

TEST_F(RenderTest, UnreadableTextureLeavesTheShapeUntexturedAndThePassGoesOn)
{
    // The second shape comes after the failing one in the same group, so its green box proves that
    // the pass went on.
    Scene s("Group { children [\n"
            "Shape { appearance Appearance { texture ImageTexture { url \"missing.bmp\" } material Material { "
            "diffuseColor 0 0 0 emissiveColor 1 0 0 } } geometry Box { size 1 4 1 } }\n"
            "Transform { translation 1.5 0 0 children Shape { appearance Appearance { material Material { "
            "diffuseColor 0 0 0 emissiveColor 0 1 0 } } geometry Box { size 0.5 0.5 0.5 } } } ] }\n");
    Image img;
    std::string err = Stderr([&] { img = RenderOurs(s.partition); });
    EXPECT_EQ(err, "Texture Read Error.\n");
    // Turns scene coordinates into a pixel: x = 1.5 becomes (1.5 + 2) / 4 * 64 = 56. Coordinates
    // must stay from -2 up to but not including 2, since 2 itself would give column 64, outside
    // the image.
    auto at = [&](float x, float y) {
        int px = static_cast<int>((x + 2) / 4 * kSize), py = static_cast<int>((y + 2) / 4 * kSize);
        const unsigned char* p = &img[3 * (py * kSize + px)];
        return std::array<int, 3>{p[0], p[1], p[2]};
    };
    // Pure red means the shape was drawn in its material colour with no texture mixed in.
    EXPECT_EQ(at(0, 0), (std::array<int, 3>{255, 0, 0}));
    EXPECT_EQ(at(1.5f, 0), (std::array<int, 3>{0, 255, 0}));
    // Not tried again at the next pass.
    err = Stderr([&] { RenderOurs(s.partition); });
    // Silence at the second pass shows that the failure is remembered; a file that appears later
    // would not be picked up by this node.
    EXPECT_EQ(err, "");
}

namespace {
// Records the child index being drawn.
class IndexProbe : public SgNode {
public:
    IndexProbe() { RegisterDone(); }
    const char* ClassName() const override { return "IndexProbe"; }
    int ExecTraverse(SgMatrix*) override
    {
        // The index is valid only during the pass, so it is stored at the moment the node is
        // drawn.
        seen.push_back(SgCurrentRootIndex());
        return 0;
    }
    std::vector<int> seen;
};
}

TEST_F(RenderTest, RootIndexFollowsTheChildBeingDrawn)
{
    SgPartition p;
    auto* probe = new IndexProbe();
    // Two roots go in front of the probe, so a counter that never moved from 0 would be caught.
    p.AppendNode(p.CreateNode("Group"));
    p.AppendNode(p.CreateNode("WorldInfo"));
    p.AppendNode(probe);
    // Outside a pass the index is -1, and it has to return to that afterwards.
    EXPECT_EQ(SgCurrentRootIndex(), -1);
    EXPECT_EQ(p.Traverse(), 0);
    EXPECT_EQ(probe->seen, std::vector<int>({2}));
    EXPECT_EQ(SgCurrentRootIndex(), -1);
    EXPECT_EQ(SgSensorDescriptorCount(), 0);
}

// Three boxes stand side by side at distance 5: the left one belongs to no sensor, the middle one
// to a drag sensor and the right one to a touch sensor. A sensor covers the shapes that share its
// parent group.
TEST_F(RenderTest, PickTouchAndDrag)
{
    Scene s("Viewpoint { }\n"
            "DEF Place Transform { translation 0 0 -5 children [\n"
            "  DEF Drag PlaneSensor { }\n"
            "  DEF Mover Transform { children Shape { geometry Box { size 1 1 1 } } } ] }\n"
            "Transform { translation 0 0 -5 children Group { children [\n"
            "  DEF Touch TouchSensor { }\n"
            "  Transform { translation 2 0 0 children Shape { geometry Box { size 1 1 1 } } } ] } }\n"
            "Transform { translation -2 0 -5 children Shape { geometry Box { size 1 1 1 } } }\n"
            "DEF Clock TimeSensor { }\n"
            "ROUTE Drag.translation_changed TO Mover.set_translation\n"
            "ROUTE Touch.touchTime TO Clock.set_startTime\n");
    ASSERT_EQ(s.err, "");
    // The host's look-at: the camera at the origin, looking down -z.
    ASSERT_NE(SgViewpoint::Bound(), nullptr);
    // The viewpoint's own matrix and the OpenGL modelview matrix are both set to the identity, so
    // drawing, picking and dragging all assume the same camera.
    SgViewpoint::Bound()->viewMatrix.Identity();
    glViewport(0, 0, kSize, kSize);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    // The pass registers a descriptor for each of the two sensors, and the picks below are
    // answered with them.
    s.partition.Traverse();
    ASSERT_EQ(SgSensorDescriptorCount(), 2);
    // Empty sky, then the plane sensor's box in the middle.
    EXPECT_EQ(s.partition.PickAt(2, 2), nullptr);
    SgSensorDescriptor* d = s.partition.PickAt(kSize / 2, kSize / 2);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->Sensor(), s.partition.FindLabel("Drag"));
    // The scope is the grouping node around the sensor, not the shape that was hit.
    EXPECT_EQ(d->Scope(), s.partition.FindLabel("Place"));

    // Touching the box on the right sends the touch time along the route.
    int rightX = static_cast<int>(kSize / 2 + (2.0 / 5.0) / std::tan(0.785398 / 2) * kSize / 2);
    // The box centre lies at 2 / 5 = 0.4 against an edge slope of tan(22.5 degrees) = 0.414, so
    // the column is 32 + 0.966 * 32, cut to 62. That is still just inside the picture.
    SgSensorDescriptor* t = s.partition.PickAt(rightX, kSize / 2);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->Sensor(), s.partition.FindLabel("Touch"));
    s.partition.OnTouch(rightX, kSize / 2, 0, 12.5);

    // The box on the left lies outside every sensor's group: the pick answers the root name, for
    // which there is no descriptor.
    int leftX = kSize - rightX;
    // The left column is 64 - 62 = 2. Pick tells a shape without a sensor apart from empty space,
    // which gives -1, while PickAt returns null for both.
    EXPECT_EQ(s.partition.Pick(leftX, kSize / 2), 89766231);
    EXPECT_EQ(s.partition.Pick(2, 2), -1);
    EXPECT_EQ(s.partition.PickAt(leftX, kSize / 2), nullptr);
    // The route names the event set_startTime, but the value is found in the member startTime.
    EXPECT_EQ(*static_cast<SgSFTime*>(s.partition.FindLabel("Clock")->LookUpMember("startTime"))->Get(), 12.5f);

    // Dragging to the right moves the plane sensor's Transform to the right.
    s.partition.Traverse();
    // One function takes the whole drag: a start in the middle, a move of ten pixels, then a last
    // argument of 1 at the same place to end it.
    s.partition.OnPointer(kSize / 2, kSize / 2, 0);
    s.partition.OnPointer(kSize / 2 + 10, kSize / 2, 0);
    s.partition.OnPointer(kSize / 2 + 10, kSize / 2, 1);
    auto* mover = static_cast<SgTransform*>(s.partition.FindLabel("Mover"));
    // Ten pixels of 64 across a 45 degree view at distance 5.
    EXPECT_NEAR(mover->translation.Get()->x, 10.0 / kSize * 2 * 5 * std::tan(0.785398 / 2), 0.01);
    EXPECT_NEAR(mover->translation.Get()->y, 0.0f, 1e-4f);
    EXPECT_NEAR(mover->translation.Get()->z, 0.0f, 1e-4f);
}

TEST_F(RenderTest, TexturesAreDeletedOnlyInTheirOwnContext)
{
    Scene s("Shape { appearance Appearance { texture PixelTexture { image 2 1 3 0xFF0000 0x00FF00 } } "
            "geometry Box { } }\n");
    SgOGLControl* control = SgOGLControl::Current();
    // The control outlives a single scene, so the test compares with the count it found and not
    // with 0.
    const int before = control->TextureCount();
    RenderOurs(s.partition);
    ASSERT_EQ(control->TextureCount(), before + 1);
    GLuint name = 0;
    // OpenGL chose the name, so it is searched for. The context is new for this test, which makes
    // the first texture found the one just drawn.
    for (GLuint n = 1; n < 64 && !name; ++n)
        if (glIsTexture(n))
            name = n;
    ASSERT_NE(name, 0u);
    // Released while another context is current: kept until its own context is current again.
    {
        // Creating this context makes it the current one. Deleting by name now would act on this
        // context's textures, where the same number can mean something else.
        OffscreenGL other(8, 8);
        ASSERT_TRUE(other.ok());
        control->ReleaseTexture(name);
        EXPECT_EQ(control->TextureCount(), before + 1);
    }
    ASSERT_TRUE(gl.makeCurrent());
    EXPECT_TRUE(glIsTexture(name));
    // Neither call names the waiting texture. With its own context current again, it is deleted
    // all the same, and the count returns to where it began.
    control->ReleaseContextTextures(nullptr);
    control->ReleaseTexture(0);
    EXPECT_EQ(control->TextureCount(), before);
    EXPECT_FALSE(glIsTexture(name));
}

TEST_F(RenderTest, DirectionalLightIsNormalizedOnce)
{
    // The direction has length 2, so the first pass has to shorten it.
    Scene s("DirectionalLight { direction 0 0 -2 }\n");
    std::string err = Stderr([&] { s.partition.Traverse(); });
    EXPECT_EQ(err, "SgDirectionalLight::Traverse()\n  Unnormalized Direction Detected.\n  Automatically Normalizing.\n");
    // A silent second pass shows that the shortened direction was stored in the node and not just
    // used for one frame.
    err = Stderr([&] { s.partition.Traverse(); });
    EXPECT_EQ(err, "");
}

TEST_F(RenderTest, DeletedTextureNodesSwitchTexturingOff)
{
    for (int kind = 0; kind < 2; ++kind) {
        // Texturing is switched on again for each kind; otherwise the second node would pass on
        // the strength of the first one's deletion.
        glEnable(GL_TEXTURE_2D);
        if (kind == 0)
            delete new SgImageTexture();
        else
            delete new SgPixelTexture();
        EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D)) << (kind == 0 ? "ImageTexture" : "PixelTexture");
    }
}

// Text is drawn from display lists of the system font (the stock SYSTEM_FONT): every character
// moves the raster position on by its width in that font, as the GDI measures it.
TEST_F(RenderTest, TextIsDrawnInTheSystemFont)
{
    Scene s("Text { string [\"iW\" \".\"] }\n");
    // The camera puts the origin at the middle of the picture, pixel 32, and that is where the
    // text starts.
    OurCamera();
    glDisable(GL_DEPTH_TEST);
    ASSERT_EQ(s.partition.Traverse(), 0);
    GLfloat pos[4];
    // The raster position is read in window coordinates, so it can be compared with widths in
    // pixels.
    glGetFloatv(GL_CURRENT_RASTER_POSITION, pos);
    // A memory device context is enough for measuring, as nothing is drawn through it.
    HDC dc = CreateCompatibleDC(nullptr);
    ASSERT_NE(dc, nullptr);
    SelectObject(dc, GetStockObject(SYSTEM_FONT));
    SIZE text{};
    // The two strings are measured as one, because the second continues where the first ended and
    // does not begin a new row.
    GetTextExtentPoint32A(dc, "iW.", 3, &text);
    TEXTMETRICA metrics{};
    GetTextMetricsA(dc, &metrics);
    EXPECT_EQ(pos[0], kSize / 2 + text.cx) << "the strings joined, from the origin in the middle";

    // Each list by itself: the advance of its character, and ink no taller than the font's cell.
    glMatrixMode(GL_PROJECTION);
    // One unit becomes one pixel with the origin at the lower left, so the raster positions below
    // are pixel positions.
    glLoadIdentity();
    glOrtho(0, kSize, 0, kSize, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glDisable(GL_LIGHTING);
    constexpr int kBaseline = 20;
    // The picture is cleared for each character, since the search for the highest and lowest row
    // would otherwise see the one before.
    for (char c : {'i', 'W', 'A', '.', 'M'}) {
        glClear(GL_COLOR_BUFFER_BIT);
        // The colour must be set before the raster position, because OpenGL takes over the current
        // colour when the position is set.
        glColor3f(1, 1, 1);
        glRasterPos2i(4, kBaseline);
        // Each character has its own list, at the base plus its code. The cast keeps codes above
        // 127 from becoming negative where char is signed.
        glCallList(SgOGLControl::Current()->FontListBase() + static_cast<unsigned char>(c));
        glGetFloatv(GL_CURRENT_RASTER_POSITION, pos);
        SIZE one{};
        GetTextExtentPoint32A(dc, &c, 1, &one);
        EXPECT_EQ(pos[0] - 4, one.cx) << c;
        glFinish();
        Image image = ReadBack();
        // Both start outside the values a drawn pixel can give, so a blank picture leaves the
        // highest row at -1 and fails the assertion after the loop.
        int highest = -1, lowest = kSize;
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x)
                if (image[(y * kSize + x) * 3] > 128) {
                    highest = std::max(highest, y);
                    lowest = std::min(lowest, y);
                }
        ASSERT_GE(highest, 0) << c << " draws something";
        // Rows count upwards from the bottom, so the ascent reaches from row 20 up to 20 + ascent
        // - 1, and the descent goes down as far as 20 - descent.
        EXPECT_LT(highest, kBaseline + metrics.tmAscent) << c;
        EXPECT_GE(lowest, kBaseline - metrics.tmDescent) << c;
    }
    // Only the device context is given back; a stock font is not deleted.
    DeleteDC(dc);
}
