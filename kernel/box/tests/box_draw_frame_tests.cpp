// A whole frame drawn by the drawing context over a window's scene box, in an offscreen context.
#include <GL/gl.h>

#include <cstdint>
#include <cstdlib>

#include "OffscreenGL.h"
#include "box_fixture.h"
#include "kaxDraw.h"
#include "kaxDrawFrame.h"
#include "kaxWindow.h"
#include "kernel_test_support.h"

using namespace boxtest;


namespace {

// Its rectangle matches the 16 by 16 offscreen surface the tests create.
struct SizedWindow : kt::CountedWindow {
    SizedWindow()
    {
        rect.width = 16;
        rect.height = 16;
    }
};

// The starting values differ from the expected ones: density -1 and pixel bytes 9 can't pass for
// the zeros the test looks for if the callback never fills them.
struct Seen {
    bool called = false;
    bool fog = false;
    GLint mode = 0;
    GLfloat density = -1;
    std::uint8_t pixel[4] = {9, 9, 9, 9};
};
// Global because the window takes the callback as a plain function pointer, which can't carry
// state.
Seen g_seen;

// Samples the OpenGL state in the middle of the frame, since the frame puts its attributes back
// before Draw returns and a later look would miss the fog.
void PreDraw(kaxDraw &)
{
    g_seen.called = true;
    g_seen.fog = glIsEnabled(GL_FOG);
    glGetIntegerv(GL_FOG_MODE, &g_seen.mode);
    glGetFloatv(GL_FOG_DENSITY, &g_seen.density);
    glReadPixels(8, 8, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, g_seen.pixel);
}

} // namespace

TEST_F(BoxTest, FrameOfAWindowWithoutSceneDrawsNothing)
{
    // With DISPLAY unset, no X display can be picked up from the environment.
    unsetenv("DISPLAY");
    OffscreenGL gl(16, 16);
    ASSERT_TRUE(gl.ok());
    glClearColor(0, 1, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    SizedWindow window;
    kaxDraw draw(&window);
    draw.SetKernel(kernel.get());
    draw.Draw();
    std::uint8_t p[4];
    glReadPixels(8, 8, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
    // The surface was cleared to green beforehand, so a green byte still at 255 shows that the
    // frame did not clear it to another colour.
    EXPECT_EQ(p[1], 255);
}

// Follows the fog settings from the scene's slots into OpenGL; the FogMode value 2, for example,
// has to arrive as GL_EXP.
TEST_F(BoxTest, FrameSetsUpFromTheWindowAndTheSceneSlots)
{
    unsetenv("DISPLAY");
    OffscreenGL gl(16, 16);
    ASSERT_TRUE(gl.ok());
    glClearColor(0, 1, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    auto *scene = new kaxSimpleSceneBox(kernel.get());
    scene->Initialize();
    free.push_back(scene);
    kaxNumber mode(2), start(1.0), end(5.0), density(0.5), hint(3);
    kaxColor color(1, 0, 0, 1);
    ASSERT_TRUE(scene->AddSlot(StrPtr("FogMode"), &mode, StrPtr("")));
    ASSERT_TRUE(scene->AddSlot(StrPtr("FogStart"), &start, StrPtr("")));
    ASSERT_TRUE(scene->AddSlot(StrPtr("FogEnd"), &end, StrPtr("")));
    ASSERT_TRUE(scene->AddSlot(StrPtr("FogDensity"), &density, StrPtr("")));
    ASSERT_TRUE(scene->AddSlot(StrPtr("FogColor"), &color, StrPtr("")));
    ASSERT_TRUE(scene->AddSlot(StrPtr("FogHint"), &hint, StrPtr("")));
    SizedWindow window;
    window.SetScene(scene);
    window.SetAppPreDrawFunc(PreDraw);
    kaxDraw draw(&window);
    draw.SetKernel(kernel.get());
    // Resets the global, so that nothing left from an earlier frame can satisfy the checks.
    g_seen = Seen();
    draw.Draw();
    EXPECT_TRUE(g_seen.called);
    EXPECT_TRUE(g_seen.fog);
    EXPECT_EQ(g_seen.mode, GL_EXP);
    EXPECT_EQ(g_seen.density, 0.0f); // the real number 0.5 is taken as its integer value
    EXPECT_EQ(g_seen.pixel[1], 0);   // the frame cleared the colour buffer
    EXPECT_FALSE(glIsEnabled(GL_FOG)); // and put every attribute back at its end
    window.SetScene(nullptr);
}

namespace {
// A scene that hands a nested scene out as the draw root of the boxes below it, and notes the box
// each camera is applied for.
struct NestingScene : kaxSimpleSceneBox {
    using kaxSimpleSceneBox::kaxSimpleSceneBox;
    kaxSimpleSceneBox *inner = nullptr;
    std::vector<kaxSimpleBox *> cameraFor;
    kaxSimpleSceneBox *GetDrawRoot(kaxSimpleBox *box) override
    {
        // Boxes below the nested scene get it as their draw root; null and the others get the base
        // class's answer.
        return box && box->IsAncestor(inner) ? inner : kaxSimpleSceneBox::GetDrawRoot(box);
    }
    // Records the call without setting up a camera, so the test can count how often one was
    // applied and for which box.
    void ApplyPerspective(kaxDraw &, kaxSimpleBox *box) override { cameraFor.push_back(box); }
};
} // namespace

// The stored box lies below the nested scene, whose draw root would be inner. The frame must still
// apply just one camera, for the outer scene.
TEST_F(BoxTest, FrameMarksTheStoredBoxUnderTheScenesOwnCamera)
{
    unsetenv("DISPLAY");
    OffscreenGL gl(16, 16);
    ASSERT_TRUE(gl.ok());
    auto *scene = new NestingScene(kernel.get());
    scene->Initialize();
    free.push_back(scene);
    scene->inner = new kaxSimpleSceneBox(kernel.get());
    scene->inner->Initialize();
    ASSERT_TRUE(scene->inner->Compose(scene));
    kaxSimpleBox *stored = Child(scene->inner);
    kernel->SetStoredBox(stored);
    SizedWindow window;
    window.SetScene(scene);
    kaxDraw draw(&window);
    draw.SetKernel(kernel.get());
    draw.Draw();
    ASSERT_EQ(scene->cameraFor.size(), 1u);
    EXPECT_EQ(scene->cameraFor[0], scene);
    // The fixture destroys the boxes before the kernel, so the kernel must not go on pointing at
    // the stored box.
    kernel->SetStoredBox(nullptr);
    window.SetScene(nullptr);
}
