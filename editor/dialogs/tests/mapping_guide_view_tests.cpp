// The mapping guide drawn by a kernel window after its scene, in an offscreen OpenGL context: the
// range in red and the outline in yellow around the focus box, and nothing without a texture.
#include "MappingControls.h"
#include "MappingGuide.h"
#include "kaxBoolean.h"
#include "kaxColor.h"
#include "kaxCommonSceneBox.h"
#include "kaxCoreKernel.h"
#include "kaxOffscreenKernel.h"
#include "kaxPrivateBitmap.h"
#include "kaxShape.h"
#include "kaxSimpleBox.h"
#include "kaxWindow.h"

#include <gtest/gtest.h>

#include <GL/gl.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

constexpr int kSize = 128;

class OffscreenKernel : public kaxCoreKernel {
protected:
    kaxWindow *createWindow() override { return new kaxtest::OffscreenWindow(kSize, kSize); }
    kaxEventGenerator *createEventGenerator() override { return nullptr; }
    void shareDrawResource(kaxWindow *) override {}
};

struct GuideHost : MappingHost {
    kaxCoreKernel *kernel = nullptr;
    int textureId = 1;
    bool focusBox = true;
    kaxCoreKernel *MappingKernel() const override { return kernel; }
    kaxSimpleBox *MappingEditedBox() const override { return kernel ? kernel->RefFocus() : nullptr; }
    kaxShape *MappingEditedShape() const override { return nullptr; }
    unsigned MappingMaterialIndex() const override { return 0; }
    bool MappingSeveralTargets() const override { return false; }
    bool MappingOnFocusBox() const override { return focusBox; }
    int MappingTextureId() const override { return textureId; }
    std::unique_ptr<kaxPrivateBitmap> MappingTextureImage() const override { return nullptr; }
    void ApplyIfImmediate() override {}
};

// A black scene 8 units in front of the camera with an empty focus box at (1, 0, 0).
class GuideInView : public testing::Test {
protected:
    void SetUp() override
    {
        unsetenv("DISPLAY");
        window = static_cast<kaxtest::OffscreenWindow *>(kernel.CreateIBWindow(reinterpret_cast<void *>(0x100)));
        ASSERT_NE(window, nullptr);
        scene = new kaxCommonSceneBox(&kernel);
        scene->Initialize();
        kernel.SetRoot(scene);
        window->SetScene(scene);
        kaxBoolean off(false);
        for (StrPtr const *name : {&kaxSceneSlot::DisplayGrid, &kaxSceneSlot::DisplayGlobalAxis,
                                   &kaxSceneSlot::DisplayLocalAxis, &kaxSceneSlot::DisplayEyeCenter,
                                   &kaxSceneSlot::DisplayComposeLine, &kaxSceneSlot::DisplaySharedLine,
                                   &kaxSceneSlot::DisplayConnectLine})
            scene->Set(*name, &off);
        kaxColor black(0, 0, 0, 1);
        scene->Set(kaxSceneSlot::UpperBackgroundColor, &black);
        scene->Set(kaxSceneSlot::LowerBackgroundColor, &black);
        kadMatrix44 camera(1.0f);
        camera.LocalTranslate(kadVector3(0, 0, -8));
        scene->SetLookatMatrix(camera);
        window->Draw(nullptr);
        box = kernel.CreateBoxInstance(StrPtr("SimpleBox"));
        box->SetShape(new kaxShape);
        box->Compose(scene);
        box->GlobalMove(kadVector3(1, 0, 0));
        kernel.SetFocus(box);
        host.kernel = &kernel;
    }
    // The colours of the 3 x 3 pixels around where a point of the box's coordinates shows (a
    // line one pixel wide may fall beside the rounded pixel).
    std::vector<std::array<int, 3>> At(float x, float y, float z)
    {
        kadMatrix44 const m = scene->GetProjectionMatrix() * scene->GetLookatMatrix();
        float const *e = m.data();
        x += 1.0f; // the box stands at (1, 0, 0)
        float const cx = e[0] * x + e[4] * y + e[8] * z + e[12];
        float const cy = e[1] * x + e[5] * y + e[9] * z + e[13];
        float const w = e[3] * x + e[7] * y + e[11] * z + e[15];
        int const px = int(std::lround((cx / w + 1) / 2 * kSize)), py = int(std::lround((1 - cy / w) / 2 * kSize));
        window->Draw(nullptr);
        window->gl.makeCurrent();
        std::uint8_t p[9][4] = {};
        glReadPixels(px - 1, kSize - 2 - py, 3, 3, GL_RGBA, GL_UNSIGNED_BYTE, p);
        std::vector<std::array<int, 3>> patch;
        for (auto const &q : p)
            patch.push_back({q[0], q[1], q[2]});
        return patch;
    }

    OffscreenKernel kernel;
    kaxtest::OffscreenWindow *window = nullptr;
    kaxCommonSceneBox *scene = nullptr;
    kaxSimpleBox *box = nullptr;
    GuideHost host;
};

std::array<int, 3> const kRed = {255, 0, 0}, kYellow = {255, 255, 0}, kBlack = {0, 0, 0};

bool Shows(std::vector<std::array<int, 3>> const &patch, std::array<int, 3> const &colour)
{
    return std::find(patch.begin(), patch.end(), colour) != patch.end();
}

bool Dark(std::vector<std::array<int, 3>> const &patch)
{
    return std::all_of(patch.begin(), patch.end(), [](auto const &p) { return p == kBlack; });
}

} // namespace

TEST_F(GuideInView, RangeAndOutlineAroundTheFocusBox)
{
    MappingControls controls(host);
    MappingParameters &m = MappingControls::Params();
    m.mappingType = 3; // a plane along Z through the box's origin, 4 x 4, texture on its left half
    m.size[0] = m.size[1] = 4.0f;
    m.U2 = 50;
    controls.ShowTextureState();
    ASSERT_EQ(window->GetAppPostDrawFunc(), &DrawMappingGuide);

    EXPECT_TRUE(Shows(At(0, 1, 0), kRed));     // the range's right edge, inside the outline
    EXPECT_TRUE(Shows(At(2, 1, 0), kYellow));  // the outline's right edge
    EXPECT_TRUE(Shows(At(1, 2, 0), kYellow));  // the outline over the range's top edge, drawn last
    EXPECT_FALSE(Shows(At(1, 2, 0), kRed));
    EXPECT_TRUE(Dark(At(1, 1, 0)));            // inside: nothing

    // Without a texture, or working on the selection, the view shows no guide.
    host.textureId = -1;
    EXPECT_TRUE(Dark(At(0, 1, 0)));
    host.textureId = 1;
    host.focusBox = false;
    EXPECT_TRUE(Dark(At(2, 1, 0)));
    host.focusBox = true;
    m.mappingType = 0;
    EXPECT_TRUE(Dark(At(2, 1, 0)));
    kernel.SetFocus(nullptr);
    m.mappingType = 3;
    EXPECT_TRUE(Dark(At(2, 1, 0)));

    controls.OnDestroy();
    EXPECT_EQ(window->GetAppPostDrawFunc(), nullptr);
}
