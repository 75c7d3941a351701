// A kernel window drawing and picking a scene in an offscreen OpenGL context: the picture the
// camera and lights give, and the box, face, edge and vertex under a pixel.
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <functional>

#include "OffscreenGL.h"
#include "kaxBoolean.h"
#include "kaxColor.h"
#include "kaxCommonSceneBox.h"
#include "kaxCoreKernel.h"
#include "kaxDraw.h"
#include "kaxDrawObject.h"
#include "kaxPickManager.h"
#include "kaxPolygon.h"
#include "kaxSelectManager.h"
#include "kaxShape.h"
#include "kaxShapeUtil.h"
#include "kaxNumber.h"
#include "kaxSimpleView.h"
#include "kernel_test_support.h"

using namespace kt;
namespace slot = kaxSceneSlot;

namespace {

constexpr int kSize = 128;

// A kernel window over an offscreen context: attaching makes the context current.
struct OffscreenWindow : kaxWindow {
    OffscreenGL gl{kSize, kSize};
    bool attached = false;

protected:
    bool onSetWindowHandle(void *hwnd) override { return hwnd && gl.ok(); }
    void onGetWindowRect(kaxRect &r) const override { r.Set(0, 0, kSize, kSize); }
    bool onAttach(void *, bool) override
    {
        if (attached || !gl.makeCurrent())
            return false;
        attached = true;
        return true;
    }
    bool onDetach() override
    {
        bool const was = attached;
        attached = false;
        return was;
    }
    bool onSwap() override { return attached; }
    void *onRefWindowHandle() const override { return reinterpret_cast<void *>(0x100); }
};

class OffscreenKernel : public kaxCoreKernel {
public:
    OffscreenKernel() { SetEventGenerator(new TestGenerator()); }
    using kaxCoreKernel::MouseEventProc;

protected:
    kaxWindow *createWindow() override { return new OffscreenWindow(); }
    kaxEventGenerator *createEventGenerator() override { return new TestGenerator(); }
    void shareDrawResource(kaxWindow *) override {}
};

// A scene 8 units in front of the camera, without the guide drawings, a red-over-blue background.
class Drawn : public ::testing::Test {
protected:
    void SetUp() override
    {
        unsetenv("DISPLAY");
        window = static_cast<OffscreenWindow *>(kernel.CreateIBWindow(reinterpret_cast<void *>(0x100)));
        ASSERT_NE(window, nullptr);
        scene = new kaxCommonSceneBox(&kernel);
        scene->Initialize();
        kernel.SetRoot(scene);
        window->SetScene(scene);
        kaxBoolean off(false);
        for (StrPtr const *name : {&slot::DisplayGrid, &slot::DisplayGlobalAxis, &slot::DisplayLocalAxis, &slot::DisplayEyeCenter,
                                   &slot::DisplayComposeLine, &slot::DisplaySharedLine, &slot::DisplayConnectLine})
            scene->Set(*name, &off);
        kaxColor red(1, 0, 0, 1), blue(0, 0, 1, 1);
        scene->Set(slot::UpperBackgroundColor, &red);
        scene->Set(slot::LowerBackgroundColor, &blue);
        kadMatrix44 camera(1.0f);
        camera.LocalTranslate(kadVector3(0, 0, -8));
        scene->SetLookatMatrix(camera);
        window->Draw(nullptr); // the projection slot follows the window
    }
    kaxSimpleBox *Add(kaxShape *shape, kadVector3 const &at)
    {
        kaxSimpleBox *box = kernel.CreateBoxInstance(StrPtr("SimpleBox"));
        box->SetShape(shape);
        box->RefView()->SetColor(1, 1, 1, 1);
        box->Compose(scene);
        box->GlobalMove(at);
        return box;
    }
    // The pixel (y downwards) a world point shows at.
    std::pair<int, int> PixelOf(kadVector3 const &p) const
    {
        kadMatrix44 const m = scene->GetProjectionMatrix() * scene->GetLookatMatrix();
        float const *e = m.data();
        float const x = e[0] * p.X() + e[4] * p.Y() + e[8] * p.Z() + e[12];
        float const y = e[1] * p.X() + e[5] * p.Y() + e[9] * p.Z() + e[13];
        float const w = e[3] * p.X() + e[7] * p.Y() + e[11] * p.Z() + e[15];
        return {static_cast<int>(std::lround((x / w + 1) / 2 * kSize)),
                static_cast<int>(std::lround((1 - y / w) / 2 * kSize))};
    }
    kaxPickElement Pick(kadVector3 const &p, KAX_DRAWMODE type)
    {
        auto [x, y] = PixelOf(p);
        return kernel.RefPickManager().Pickup(x, y, type);
    }
    std::array<int, 3> Pixel(int x, int y)
    {
        window->gl.makeCurrent();
        std::uint8_t p[4] = {};
        glReadPixels(x, kSize - 1 - y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
        return {p[0], p[1], p[2]};
    }
    // The position of a vertex of a box's shape.
    static kadPosition Corner(kaxSimpleBox *box, unsigned vertex)
    {
        kaxShape *s = box->RefShape();
        return s->Positions()[s->Vertices()[vertex].GetPositionID()];
    }

    RecordingHost host;
    OffscreenKernel kernel;
    OffscreenWindow *window = nullptr;
    kaxCommonSceneBox *scene = nullptr;
};

bool Close(std::array<int, 3> const &p, int r, int g, int b)
{
    return std::abs(p[0] - r) < 24 && std::abs(p[1] - g) < 24 && std::abs(p[2] - b) < 24;
}

} // namespace

TEST_F(Drawn, ACubeAndASphereShowLitOverTheGradient)
{
    Add(CreateCube(), kadVector3(0, 0, 0));
    Add(CreateOrb(16), kadVector3(2.5f, 0, 0));
    window->Draw(nullptr);
    EXPECT_TRUE(Close(Pixel(1, 1), 250, 2, 2));          // top: the upper colour
    EXPECT_TRUE(Close(Pixel(1, kSize - 2), 2, 2, 250));  // bottom: the lower colour
    auto const middle = Pixel(1, kSize / 2);            // half way: both
    EXPECT_TRUE(Close(middle, 128, 0, 127)) << middle[0] << "," << middle[1] << "," << middle[2];
    // The cube's front face, lit by head and sun light: grey, brighter than the ambient alone.
    auto const cube = Pixel(kSize / 2, kSize / 2);
    EXPECT_EQ(cube[0], cube[1]);
    EXPECT_EQ(cube[1], cube[2]);
    EXPECT_GT(cube[0], 120);
    auto [sx, sy] = PixelOf(kadVector3(2.5f, 0, 0));
    auto const sphere = Pixel(sx, sy);
    EXPECT_EQ(sphere[0], sphere[2]);
    EXPECT_GT(sphere[0], 120);
    EXPECT_FALSE(window->attached); // detached after the frame
}

TEST_F(Drawn, PickingAnswersTheBoxFaceEdgeAndVertexUnderThePixel)
{
    kaxSimpleBox *cube = Add(CreateCube(), kadVector3(0, 0, 0));
    Add(CreateOrb(16), kadVector3(2.5f, 0, 0));

    kaxPickElement const box = Pick(kadVector3(0.2f, 0.3f, 1), KAX_PICK_BOX);
    EXPECT_EQ(box.RefBox(), cube);
    EXPECT_EQ(box.GetPickMode(), KAX_PICK_BOX);
    EXPECT_EQ(Pick(kadVector3(0, 2.5f, 0), KAX_PICK_BOX).GetPickMode(), KAX_PICK_NONE); // empty sky

    // The face facing the camera: all its corners at z = 1.
    kaxPickElement const face = Pick(kadVector3(0.2f, 0.3f, 1), KAX_PICK_FACE);
    ASSERT_EQ(face.GetPickMode(), KAX_PICK_FACE);
    kaxDrawObject const *object = cube->RefShape()->DrawObjects()[face.GetDrawObjectID()];
    for (unsigned i = 0; i < object->GetNumVertex(); ++i)
        EXPECT_EQ(Corner(cube, object->GetVertexIDAt(i))[2], 1.0f);

    // The right edge of that face, from (1, -1, 1) to (1, 1, 1).
    kaxPickElement const edge = Pick(kadVector3(1, 0, 1), KAX_PICK_LINE);
    ASSERT_EQ(edge.GetPickMode(), KAX_PICK_LINE);
    for (unsigned v : {edge.GetVertexID(), edge.GetVertexID2()}) {
        EXPECT_EQ(Corner(cube, v)[0], 1.0f);
        EXPECT_EQ(Corner(cube, v)[2], 1.0f);
    }
    EXPECT_NE(Corner(cube, edge.GetVertexID())[1], Corner(cube, edge.GetVertexID2())[1]);

    kaxPickElement const vertex = Pick(kadVector3(1, 1, 1), KAX_PICK_POINT);
    ASSERT_EQ(vertex.GetPickMode(), KAX_PICK_POINT);
    EXPECT_EQ(Corner(cube, vertex.GetVertexID()), kadPosition(1, 1, 1));
    // In the middle of a face no edge lies within reach: nothing, not the face.
    EXPECT_EQ(Pick(kadVector3(0, 0, 1), KAX_PICK_LINE).GetPickMode(), KAX_PICK_NONE);
}

TEST_F(Drawn, EveryCornerAndEdgeOfTheFrontFacePicksFilledAndInWireFrame)
{
    // In wire frame every face of the hit box is tried, not only the nearest face: each must be
    // seen through the same camera, the front face (the cube's last) as well as the first.
    kaxSimpleBox *cube = Add(CreateCube(), kadVector3(0, 0, 0));
    struct Target {
        kadVector3 at;
        KAX_DRAWMODE type;
    } const targets[] = {
        {{1, 1, 1}, KAX_PICK_POINT},  {{-1, 1, 1}, KAX_PICK_POINT}, {{-1, -1, 1}, KAX_PICK_POINT},
        {{1, -1, 1}, KAX_PICK_POINT}, {{1, 0, 1}, KAX_PICK_LINE},   {{-1, 0, 1}, KAX_PICK_LINE},
        {{0, 1, 1}, KAX_PICK_LINE},   {{0, -1, 1}, KAX_PICK_LINE},
    };
    for (bool const wire : {false, true}) {
        window->SetWireFrame(wire);
        for (Target const &t : targets) {
            SCOPED_TRACE(testing::Message() << (wire ? "wire frame " : "filled ") << t.at.X() << "," << t.at.Y());
            kaxPickElement const picked = Pick(t.at, t.type);
            EXPECT_EQ(picked.GetPickMode(), t.type);
            if (picked.GetPickMode() != t.type)
                continue;
            EXPECT_EQ(picked.RefBox(), cube);
            kadPosition const a = Corner(cube, picked.GetVertexID());
            if (t.type == KAX_PICK_POINT) {
                EXPECT_EQ(a, kadPosition(t.at.X(), t.at.Y(), t.at.Z()));
                continue;
            }
            kadPosition const b = Corner(cube, picked.GetVertexID2());
            EXPECT_EQ((a[0] + b[0]) / 2, t.at.X());
            EXPECT_EQ((a[1] + b[1]) / 2, t.at.Y());
            EXPECT_EQ(a[2], 1.0f);
            EXPECT_EQ(b[2], 1.0f);
        }
    }
}

TEST_F(Drawn, PickingManyBoxesAnswersTheNearest)
{
    // A row of cubes along the line of sight, added far to near and near to far.
    std::vector<kaxSimpleBox *> boxes;
    for (float z : {-6.0f, -3.0f, 0.0f, 3.0f, -9.0f})
        boxes.push_back(Add(CreateCube(), kadVector3(0, 0, z)));
    EXPECT_EQ(Pick(kadVector3(0, 0, 4), KAX_PICK_BOX).RefBox(), boxes[3]);
    boxes[3]->Hide();
    EXPECT_EQ(Pick(kadVector3(0, 0, 1), KAX_PICK_BOX).RefBox(), boxes[2]);
    boxes[2]->SetSensible(false);
    EXPECT_EQ(Pick(kadVector3(0, 0, 1), KAX_PICK_BOX).RefBox(), boxes[1]);
    kernel.RefPickManager().SetSensible(false); // unless the manager takes every box
    EXPECT_EQ(Pick(kadVector3(0, 0, 1), KAX_PICK_BOX).RefBox(), boxes[2]);
}

TEST_F(Drawn, FocusAndSelectionFollowPicks)
{
    kaxSimpleBox *cube = Add(CreateCube(), kadVector3(0, 0, 0));
    auto [x, y] = PixelOf(kadVector3(0, 0, 1));
    EXPECT_EQ(kernel.ChangeFocus(x, y).RefBox(), cube);
    EXPECT_TRUE(kernel.IsRedrawPending());
    kernel.RefSelectManager().Select(kernel.RefFocusElement());
    EXPECT_TRUE(kernel.RefSelectManager().IsSelectedBox(cube));
    EXPECT_EQ(kernel.ChangeFocus(2, 2).RefBox(), nullptr);
    // Drawing the frame with the selection marked takes the selection as it is.
    window->Draw(nullptr);
    cube->Destroy();
    EXPECT_EQ(kernel.RefSelectManager().RefSelectElement().GetLength(), 0u);
    window->Draw(nullptr);
}

namespace {
// A box that counts its outline drawings (the selection's highlight) and, at its first one, runs
// what it is given.
struct CountsHighlights : kaxSimpleBox {
    using kaxSimpleBox::kaxSimpleBox;
    std::function<void()> once;
    int outlines = 0;
    void onDrawContents(kaxDraw &draw, KAX_DRAWMODE mode) override
    {
        kaxSimpleBox::onDrawContents(draw, mode);
        if (mode != KAX_DRAW_WIREFRAME)
            return;
        ++outlines;
        if (auto run = std::move(once)) {
            once = nullptr;
            run();
        }
    }
};
} // namespace

TEST_F(Drawn, ABoxThatLeavesTheSelectionWhileHighlightedLetsTheOthersBeHighlighted)
{
    kaxSelectManager &sel = kernel.RefSelectManager();
    CountsHighlights *boxes[3];
    for (auto *&box : boxes) {
        box = new CountsHighlights(&kernel);
        box->Initialize();
        box->SetShape(CreateCube());
        ASSERT_TRUE(box->Compose(scene));
        sel.Select(kaxPickElement(box));
    }
    boxes[0]->once = [&] { sel.Deselect(kaxPickElement(boxes[0])); };
    window->Draw(nullptr);
    for (auto *box : boxes)
        EXPECT_EQ(box->outlines, 1);
    EXPECT_EQ(sel.RefSelectElement().GetLength(), 2u);
    sel.DeselectAll();
    for (auto *box : boxes)
        box->Destroy();
}

TEST_F(Drawn, AFailedPickPutsTheOpenGLStateBack)
{
    // A box that names a candidate nobody announced: the pick raises, the state comes back.
    struct Rogue : kaxSimpleBox {
        using kaxSimpleBox::kaxSimpleBox;
        void onSinglePick(kaxPickManager &manager, KAX_DRAWMODE) override
        {
            manager.RefDraw()->End();
            glLoadName(4000);
            glBegin(GL_QUADS);
            glVertex3f(-1, -1, 0);
            glVertex3f(1, -1, 0);
            glVertex3f(1, 1, 0);
            glVertex3f(-1, 1, 0);
            glEnd();
        }
    };
    auto *rogue = new Rogue(&kernel);
    rogue->Initialize();
    rogue->Compose(scene);
    EXPECT_THROW(kernel.RefPickManager().Pickup(kSize / 2, kSize / 2, KAX_PICK_BOX), int);
    window->gl.makeCurrent();
    GLint mode = 0, depth = -1;
    glGetIntegerv(GL_RENDER_MODE, &mode);
    glGetIntegerv(GL_ATTRIB_STACK_DEPTH, &depth);
    EXPECT_EQ(mode, GL_RENDER);
    EXPECT_EQ(depth, 0);
    EXPECT_FALSE(window->attached);
    EXPECT_EQ(kernel.RefPickManager().RefDraw(), nullptr);
    // The kernel's focus search takes it as nothing under the mouse.
    EXPECT_EQ(kernel.ChangeFocus(kSize / 2, kSize / 2).RefBox(), nullptr);
}

TEST_F(Drawn, RelationLinesFollowTheSceneSwitches)
{
    kaxSimpleBox *parent = Add(CreateCube(), kadVector3(-3, 2, 0));
    kaxSimpleBox *child = kernel.CreateBoxInstance(StrPtr("SimpleBox"));
    child->SetShape(CreateCube());
    ASSERT_TRUE(child->Compose(parent));
    child->GlobalMove(kadVector3(3, 2, 0));
    kaxNumber n(1);
    parent->AddSlot("N", &n, "N");
    child->AddSlot("M", &n, "M");
    child->SetPrimarySlot("M");
    kaxSimpleBox *shared = static_cast<kaxSimpleBox *>(parent->SharedCopy(true));
    ASSERT_TRUE(shared->Compose(scene));
    shared->GlobalMove(kadVector3(0, -4, 0)); // from the parent's place to (-3, -2, 0)
    auto const [bx, by] = PixelOf(kadVector3(0, 2, 0));     // between parent and child
    auto const [sx, sy] = PixelOf(kadVector3(-3, 0, 0));    // between parent and its shared copy
    window->Draw(nullptr);
    std::array<int, 3> const between = Pixel(bx, by), beside = Pixel(sx, sy);

    struct Case {
        bool compose, connect, shared, linked;
        std::array<int, 3> line, sharedLine; // half way along: white and the far end's colour mixed
    } const cases[] = {
        {false, false, false, false, between, beside},
        {true, false, false, false, {255, 204, 128}, beside},
        {true, true, false, false, {255, 204, 128}, beside},    // nothing to connect
        {true, true, false, true, {153, 255, 153}, beside},     // the link, not the parent line
        {true, false, false, true, {255, 204, 128}, beside},
        {false, true, true, true, {153, 255, 153}, {128, 204, 255}},
    };
    for (auto const &c : cases) {
        for (auto [name, on] : {std::pair{&slot::DisplayComposeLine, c.compose},
                                std::pair{&slot::DisplayConnectLine, c.connect},
                                std::pair{&slot::DisplaySharedLine, c.shared}}) {
            kaxBoolean value(on);
            scene->Set(*name, &value);
        }
        if (c.linked) {
            ASSERT_TRUE(child->Connect(parent, "N"));
        } else if (child->RefDatalinkParent()) {
            ASSERT_TRUE(child->Disconnect());
        }
        window->Draw(nullptr);
        auto const line = Pixel(bx, by), side = Pixel(sx, sy);
        SCOPED_TRACE(testing::Message() << c.compose << c.connect << c.shared << c.linked);
        EXPECT_TRUE(Close(line, c.line[0], c.line[1], c.line[2])) << line[0] << "," << line[1] << "," << line[2];
        EXPECT_TRUE(Close(side, c.sharedLine[0], c.sharedLine[1], c.sharedLine[2]))
            << side[0] << "," << side[1] << "," << side[2];
    }
}

namespace {
// Each turns OpenGL's colour red behind the drawing context's back while it draws.
void Redden()
{
    glColor4f(1, 0, 0, 1);
}
class RedBox : public kaxSimpleBox {
public:
    using kaxSimpleBox::kaxSimpleBox;
    void onDrawContents(kaxDraw &draw, KAX_DRAWMODE mode) override
    {
        kaxSimpleBox::onDrawContents(draw, mode);
        Redden();
    }
};
class RedView : public kaxSimpleView {
public:
    void Draw(kaxDraw &draw, KAX_DRAWMODE mode) override
    {
        kaxSimpleView::Draw(draw, mode);
        Redden();
    }
};
class RedQuad : public kaxQuad {
public:
    using kaxQuad::kaxQuad;

protected:
    void onDrawRender(kaxDraw &draw, bool opaque) override
    {
        kaxQuad::onDrawRender(draw, opaque);
        Redden();
    }
};
// Gives a box another view, as a box class of the application would.
struct ViewChanger : kaxSimpleBox {
    static kaxSimpleView *Change(kaxSimpleBox *box, kaxSimpleView *view)
    {
        return (box->*&ViewChanger::SetView)(view);
    }
};
class RedShape : public kaxShape {
protected:
    void onDrawRender(kaxDraw &draw, bool opaque, bool plain) override
    {
        kaxShape::onDrawRender(draw, opaque, plain);
        Redden();
    }
};
} // namespace

TEST_F(Drawn, ABoxAfterOneThatDrawsBehindTheContextsBackKeepsItsColour)
{
    // Grey cubes left and right; between them, in the same material, a box of another box,
    // view, shape or face class.
    enum Kind { kBox, kView, kShape, kFace };
    for (Kind const kind : {kBox, kView, kShape, kFace}) {
        SCOPED_TRACE(kind);
        kaxSimpleBox *left = Add(CreateCube(), kadVector3(-2.5f, 0, 0));
        kaxSimpleBox *middle = nullptr;
        if (kind == kBox) {
            middle = new RedBox(&kernel);
            middle->Initialize();
            middle->SetShape(CreateSquare());
            middle->RefView()->SetColor(1, 1, 1, 1); // the cubes' material
            ASSERT_TRUE(middle->Compose(scene));
        } else {
            middle = Add(CreateSquare(), kadVector3(0, 3, 0));
            if (kind == kView) {
                kaxShape *shape = middle->RefView()->SurrenderShape();
                delete ViewChanger::Change(middle, new RedView());
                middle->SetShape(shape);
            } else if (kind == kShape) {
                middle->SetShape(new RedShape());
            } else {
                katPtrArray<kaxDrawObject> &faces = middle->RefShape()->DrawObjects();
                auto const *square = static_cast<kaxQuad const *>(faces[0u]);
                auto *red = new RedQuad(square->GetVertexIDAt(0), square->GetVertexIDAt(1),
                                        square->GetVertexIDAt(2), square->GetVertexIDAt(3));
                red->SetNormalID(square->GetNormalID());
                faces.Set(0, red);
            }
        }
        kaxSimpleBox *right = Add(CreateCube(), kadVector3(2.5f, 0, 0));
        window->Draw(nullptr);
        window->Draw(nullptr); // from the kept drawings
        for (kaxSimpleBox *box : {left, right}) {
            auto const [x, y] = PixelOf(box->GetPosition());
            auto const p = Pixel(x, y);
            EXPECT_EQ(p[0], p[1]) << p[0] << "," << p[1] << "," << p[2];
            EXPECT_EQ(p[1], p[2]);
            EXPECT_GT(p[0], 120);
        }
        for (kaxSimpleBox *box : {left, middle, right})
            box->Destroy();
    }
}

TEST_F(Drawn, AHalfTransparentBoxShowsItsColourOverTheBackground)
{
    // Drawn in the second pass, after the state of the first is put back.
    kaxSimpleBox *glass = Add(CreateCube(), kadVector3(0, 0, 0));
    glass->RefView()->SetColor(0, 1, 0, 0.5f);
    for (int frame = 0; frame < 2; ++frame) {
        window->Draw(nullptr);
        auto const p = Pixel(kSize / 2, kSize / 2);
        // Green over the purple half way down the background: green shows, and so does the rest.
        EXPECT_GT(p[1], p[0] + 20) << p[0] << "," << p[1] << "," << p[2];
        EXPECT_GT(p[1], p[2] + 20);
        EXPECT_GT(p[0], 20);
        EXPECT_GT(p[2], 20);
    }
}

namespace {
// The kept walks called in the last frame, as its post-draw step sees them.
unsigned g_keptCalls = 0;
void CountKept(kaxDraw &draw)
{
    g_keptCalls = draw.KeptWalksCalled();
}

// A steady scene is drawn from the kept drawing of its boxes from the third frame on (the first
// walks, the second keeps while it draws).
class Kept : public Drawn {
protected:
    void SetUp() override
    {
        Drawn::SetUp();
        window->SetAppPostDrawFunc(&CountKept);
    }
    std::vector<std::uint8_t> Frame()
    {
        window->Draw(nullptr);
        window->gl.makeCurrent();
        std::vector<std::uint8_t> p(kSize * kSize * 4);
        glReadPixels(0, 0, kSize, kSize, GL_RGBA, GL_UNSIGNED_BYTE, p.data());
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
        return p;
    }
    // Draws the frames until the kept drawing is called; each is the picture of the first.
    std::vector<std::uint8_t> Steady(char const *what)
    {
        auto const first = Frame();
        EXPECT_TRUE(Frame() == first) << what << ": the frame that keeps";
        EXPECT_TRUE(Frame() == first) << what << ": the kept frame";
        EXPECT_EQ(g_keptCalls, 2u) << what; // both passes
        EXPECT_TRUE(Frame() == first) << what;
        return first;
    }
};
} // namespace

TEST_F(Kept, KeptFramesShowWhatTheWalkShowsUnderEveryDrawOption)
{
    // Something of each way a box draws: solids, a half-transparent box, outlines, a scaled box,
    // a child under a box, a hidden box and a box whose view is hidden.
    Add(CreateCube(), kadVector3(-2.2f, 1.2f, 0));
    Add(CreateOrb(16), kadVector3(0, 1.2f, -1));
    Add(CreateCube(), kadVector3(2.2f, 1.2f, 0))->RefView()->SetColor(0, 1, 0, 0.5f);
    Add(CreateCube(), kadVector3(-2.2f, -1.2f, 0))->RefView()->SetWireFrame(true);
    Add(CreateCube(), kadVector3(0, -1.2f, 0))->RefView()->SetScaleValues(0.5f, 1.0f, 0.25f);
    kaxSimpleBox *parent = Add(CreateSquare(), kadVector3(2.2f, -1.2f, 0));
    parent->RefView()->SetColor(1, 1, 0, 1);
    kaxSimpleBox *child = Add(CreateCube(), kadVector3(2.2f, -2.2f, -2));
    ASSERT_TRUE(child->Compose(parent));
    child->RefView()->SetColor(0, 0, 1, 0.7f);
    Add(CreateCube(), kadVector3(0, 0, 1))->Hide();
    Add(CreateCube(), kadVector3(0, 0, 2))->RefView()->SetVisible(false);

    struct Option {
        char const *what;
        std::function<void(bool)> set;
    } const options[] = {
        {"as made", [](bool) {}},
        {"wire frame", [this](bool on) { window->SetWireFrame(on); }},
        {"hidden views shown", [this](bool on) { window->SetVisible(!on); }},
        {"no face culled", [this](bool on) { window->SetDrawFaceMode(on ? 0 : 1); }},
        {"front faces culled", [this](bool on) { window->SetDrawFaceMode(on ? -1 : 1); }},
        {"without textures", [this](bool on) { window->SetTextureMode(!on); }},
    };
    std::vector<std::vector<std::uint8_t>> seen;
    for (Option const &o : options) {
        o.set(true);
        seen.push_back(Steady(o.what));
        o.set(false);
    }
    for (std::size_t i = 1; i < 5; ++i)
        EXPECT_FALSE(seen[i] == seen[0]) << options[i].what << " changes the picture";
}

TEST_F(Kept, EachChangeShowsInTheNextFrame)
{
    kaxSimpleBox *cube = Add(CreateCube(), kadVector3(0, 0, 0));
    kaxSimpleBox *other = Add(CreateOrb(12), kadVector3(2.5f, 0, 0));
    kaxSimpleBox *child = nullptr;
    auto const centre = [this] { return Pixel(kSize / 2, kSize / 2); };
    auto const grey = [centre] {
        auto const p = centre();
        return p[0] == p[1] && p[1] == p[2] && p[0] > 120;
    };
    // The red-over-blue background has no green.
    auto const background = [centre] { return centre()[1] < 10; };
    auto const at = [this](kadVector3 const &p) {
        auto const [x, y] = PixelOf(p);
        return Pixel(x, y);
    };
    auto const backgroundAt = [at](kadVector3 const &p) { return at(p)[1] < 10; };
    struct Step {
        char const *what;
        std::function<void()> change;
        std::function<bool()> shows; // what the picture shows, or null where it stays as it was
        bool same = false;           // the picture stays, though the boxes changed
    } const steps[] = {
        {"moved away", [&] { cube->GlobalMove(kadVector3(0, 10, 0)); }, background},
        {"moved back", [&] { cube->GlobalMove(kadVector3(0, -10, 0)); }, grey},
        {"coloured", [&] { cube->RefView()->SetColor(0, 1, 0, 1); },
         [&] { return centre()[1] > 120 && centre()[0] < 30; }},
        {"a red material added, the faces in the main material",
         [&] {
             kaxShape *shape = cube->RefShape();
             shape->Materials().Append(kaxMaterial(kadColor(1, 0, 0, 1)));
             for (unsigned i = 0; i < shape->DrawObjects().GetLength(); ++i)
                 shape->DrawObjects()[i]->SetMaterialID(kaxShape::kNone);
         },
         nullptr},
        {"the red one made the main material", [&] { cube->RefShape()->SetDefaultMaterial(1); },
         [&] { return centre()[0] > 120 && centre()[1] < 30; }},
        {"half transparent", [&] { cube->RefView()->SetColor(1, 0, 0, 0.5f); },
         [&] { return centre()[2] > 60 && centre()[0] > 120; }},
        {"opaque white again",
         [&] {
             cube->RefShape()->SetDefaultMaterial(0);
             cube->RefView()->SetColor(1, 1, 1, 1);
         },
         grey},
        {"hidden", [&] { cube->Hide(); }, background},
        {"shown", [&] { cube->Show(); }, grey},
        {"its view hidden while only visible views show",
         [&] {
             window->SetVisible(true);
             cube->RefView()->SetVisible(false);
         },
         background},
        {"every view shown again", [&] { window->SetVisible(false); }, grey},
        {"outlines only", [&] { cube->RefView()->SetWireFrame(true); }, background},
        {"faces again", [&] { cube->RefView()->SetWireFrame(false); }, grey},
        {"the window in wire frame", [&] { window->SetWireFrame(true); }, background},
        {"the window back to faces", [&] { window->SetWireFrame(false); }, grey},
        {"shrunk", [&] { cube->RefView()->SetScaleValues(0.2f, 0.2f, 0.2f); },
         [&] { return backgroundAt(kadVector3(0.7f, 0.7f, 1)) && grey(); }},
        {"grown back", [&] { cube->RefView()->SetScaleValues(1, 1, 1); },
         [&] { return !backgroundAt(kadVector3(0.7f, 0.7f, 1)); }},
        {"its shape edited",
         [&] {
             katArray<kadPosition> &positions = cube->RefShape()->Positions();
             for (unsigned i = 0; i < positions.GetLength(); ++i)
                 positions[i].Y() += 10;
         },
         background},
        {"its shape given back",
         [&] {
             katArray<kadPosition> &positions = cube->RefShape()->Positions();
             for (unsigned i = 0; i < positions.GetLength(); ++i)
                 positions[i].Y() -= 10;
         },
         grey},
        {"a child added",
         [&] {
             child = Add(CreateCube(), kadVector3(0, 2.5f, 0));
             child->RefView()->SetColor(0, 0, 1, 1);
             child->Compose(cube);
         },
         [&] { return at(kadVector3(0, 2.5f, 1))[2] > 120 && at(kadVector3(0, 2.5f, 1))[0] < 30; }},
        {"the child moved with its parent", [&] { cube->GlobalMove(kadVector3(-2.5f, 0, 0)); },
         [&] { return background(); }},
        {"the parent back", [&] { cube->GlobalMove(kadVector3(2.5f, 0, 0)); }, grey},
        {"the child removed", [&] { child->Destroy(); }, [&] { return backgroundAt(kadVector3(0, 2.5f, 1)); }},
        {"another shape", [&] { cube->SetShape(new kaxShape()); }, background},
        {"a cube again",
         [&] {
             cube->SetShape(CreateCube());
             cube->RefView()->SetColor(1, 1, 1, 1);
         },
         grey},
        {"the other box removed", [&] { other->Destroy(); }, [&] { return backgroundAt(kadVector3(2.5f, 0, 1)); }},
        // Put together as the one before: the same places in memory may be used again.
        {"the box replaced by one like it",
         [&] {
             cube->Destroy();
             cube = Add(CreateCube(), kadVector3(0, 0, 0));
         },
         grey, true},
        {"and again",
         [&] {
             cube->Destroy();
             cube = Add(CreateCube(), kadVector3(0, 0, 0));
         },
         grey, true},
    };
    auto before = Steady("as made");
    for (Step const &step : steps) {
        SCOPED_TRACE(step.what);
        step.change();
        auto const after = Steady(step.what);
        EXPECT_EQ(after == before, !step.shows || step.same);
        if (step.shows)
            EXPECT_TRUE(step.shows());
        before = after;
    }
}

TEST_F(Kept, BoxesOfOtherClassesAreWalkedEveryFrame)
{
    // A box that draws its own colour, changing from frame to frame, among the kernel's boxes.
    struct Blinking : kaxSimpleBox {
        using kaxSimpleBox::kaxSimpleBox;
        int frames = 0;
        void onDrawContents(kaxDraw &draw, KAX_DRAWMODE mode) override
        {
            if (mode == KAX_DRAW_OPAQUE)
                ++frames;
            draw.SetColor(frames % 2 ? 1.0f : 0.0f, 1, 0, 1);
            kaxSimpleBox::onDrawContents(draw, mode);
        }
    };
    Add(CreateCube(), kadVector3(-2.5f, 0, 0));
    auto *blinking = new Blinking(&kernel);
    blinking->Initialize();
    blinking->SetShape(CreateCube());
    ASSERT_TRUE(blinking->Compose(scene));
    for (int frame = 1; frame <= 4; ++frame) {
        window->Draw(nullptr);
        EXPECT_EQ(blinking->frames, frame);
        EXPECT_EQ(g_keptCalls, 0u);
    }
    // Once it goes, the rest is kept.
    blinking->Destroy();
    Steady("without it");
}

TEST_F(Kept, ShapesDrawnWithATextureAreWalkedEveryFrame)
{
    // Textures live in the kernel's texture manager, outside what the kept drawing compares.
    kaxSimpleBox *orb = Add(CreateOrb(12), kadVector3(0, 0, 0));
    orb->RefShape()->Materials()[0].SetTextureID(7);
    window->SetTextureMode(true);
    for (int frame = 0; frame < 4; ++frame) {
        window->Draw(nullptr);
        EXPECT_EQ(g_keptCalls, 0u);
    }
    // Without textures drawn, or without a texture named, it is kept.
    window->SetTextureMode(false);
    Steady("textures off");
    window->SetTextureMode(true);
    orb->RefShape()->Materials()[0].SetTextureID(kaxShape::kNone);
    Steady("no texture named");
}

TEST_F(Kept, ViewsShapesAndFacesOfOtherClassesAreWalkedEveryFrame)
{
    enum Kind { kView, kShape, kFace };
    for (Kind const kind : {kView, kShape, kFace}) {
        SCOPED_TRACE(kind);
        kaxSimpleBox *cube = Add(CreateCube(), kadVector3(-2.5f, 0, 0));
        kaxSimpleBox *other = Add(CreateSquare(), kadVector3(0, 3, 0));
        if (kind == kView) {
            kaxShape *shape = other->RefView()->SurrenderShape();
            delete ViewChanger::Change(other, new RedView());
            other->SetShape(shape);
        } else if (kind == kShape) {
            other->SetShape(new RedShape());
        } else {
            katPtrArray<kaxDrawObject> &faces = other->RefShape()->DrawObjects();
            auto const *square = static_cast<kaxQuad const *>(faces[0u]);
            faces.Set(0, new RedQuad(square->GetVertexIDAt(0), square->GetVertexIDAt(1), square->GetVertexIDAt(2),
                                     square->GetVertexIDAt(3)));
        }
        for (int frame = 0; frame < 4; ++frame) {
            window->Draw(nullptr);
            EXPECT_EQ(g_keptCalls, 0u);
        }
        other->Destroy();
        Steady("without it");
        cube->Destroy();
    }
}

TEST_F(Kept, WindowsThatShareNoListsKeepTheirOwn)
{
    // A second window on the same scene, with an OpenGL context of its own.
    auto *second = static_cast<OffscreenWindow *>(kernel.CreateIBWindow(reinterpret_cast<void *>(0x100)));
    ASSERT_NE(second, nullptr);
    second->SetScene(scene);
    kaxSimpleBox *cube = Add(CreateCube(), kadVector3(0, 0, 0));
    Add(CreateCube(), kadVector3(2.5f, 0, 0));
    auto const picture = [](OffscreenWindow *w) {
        w->Draw(nullptr);
        w->gl.makeCurrent();
        std::vector<std::uint8_t> p(kSize * kSize * 4);
        glReadPixels(0, 0, kSize, kSize, GL_RGBA, GL_UNSIGNED_BYTE, p.data());
        return std::pair{p, g_keptCalls};
    };
    second->SetAppPostDrawFunc(&CountKept);
    for (int round = 0; round < 2; ++round) {
        std::vector<std::uint8_t> first;
        for (int frame = 0; frame < 4; ++frame) {
            for (OffscreenWindow *w : {window, second}) {
                auto const [p, kept] = picture(w);
                if (first.empty())
                    first = p;
                EXPECT_TRUE(p == first) << round << " " << frame;
                if (frame == 3)
                    EXPECT_EQ(kept, 2u) << round;
            }
        }
        // A change shows in both; the second round keeps the changed scene.
        cube->RefView()->SetColor(round == 0 ? 0.0f : 1.0f, 1, round == 0 ? 0.0f : 1.0f, 1);
        for (OffscreenWindow *w : {second, window}) {
            auto const [p, kept] = picture(w);
            EXPECT_FALSE(p == first);
            std::size_t const centre = (static_cast<std::size_t>(kSize - 1 - kSize / 2) * kSize + kSize / 2) * 4;
            EXPECT_GT(p[centre + 1], 120);
            EXPECT_EQ(p[centre] < 30, round == 0);
        }
    }
    window->SetScene(scene);
}

namespace {
// A box that, when drawn or picked, destroys a sibling the walk has not reached yet.
struct Destroyer : kaxSimpleBox {
    using kaxSimpleBox::kaxSimpleBox;
    kaxSimpleBox *victim = nullptr;
    bool whenPicked = false;
    void destroyVictim()
    {
        if (kaxSimpleBox *v = victim) {
            victim = nullptr;
            v->Destroy();
        }
    }
    void onDraw(kaxDraw &draw, KAX_DRAWMODE mode) override
    {
        if (!whenPicked)
            destroyVictim();
        kaxSimpleBox::onDraw(draw, mode);
    }
    void onPick(kaxPickManager &manager, KAX_DRAWMODE mode) override
    {
        if (whenPicked)
            destroyVictim();
        kaxSimpleBox::onPick(manager, mode);
    }
};
} // namespace

// The walks over a box's children pass over a child destroyed by a sibling's drawing or picking,
// and still reach the children behind it.
TEST_F(Drawn, ABoxThatDestroysASiblingWhileDrawnOrPickedLeavesTheRestShown)
{
    for (bool picked : {false, true}) {
        SCOPED_TRACE(picked ? "picked" : "drawn");
        // Under a plain box, so that the box's own walk is the one that meets the destroyer.
        kaxSimpleBox *group = kernel.CreateBoxInstance(StrPtr("SimpleBox"));
        ASSERT_TRUE(group->Compose(scene));
        auto *destroyer = new Destroyer(&kernel);
        destroyer->Initialize();
        ASSERT_TRUE(destroyer->Compose(group));
        kaxSimpleBox *victim = Add(CreateCube(), kadVector3(-2, 0, 0));
        kaxSimpleBox *last = Add(CreateCube(), kadVector3(2, 0, 0));
        ASSERT_TRUE(victim->Compose(group));
        ASSERT_TRUE(last->Compose(group));
        destroyer->victim = victim;
        destroyer->whenPicked = picked;
        auto [x, y] = PixelOf(kadVector3(2, 0, 0));
        if (picked) {
            EXPECT_EQ(Pick(kadVector3(2, 0, 1), KAX_PICK_BOX).RefBox(), last);
        } else {
            window->Draw(nullptr);
            auto const cube = Pixel(x, y);
            EXPECT_EQ(cube[0], cube[2]); // the lit grey cube, not the gradient
            EXPECT_GT(cube[0], 120);
        }
        EXPECT_EQ(destroyer->victim, nullptr);
        EXPECT_EQ(group->RefChildren().GetLength(), 2u);
        group->Destroy();
    }
}
