// The install folder as the kernel reads it: the editor's default scene is a cube box in a
// perspective scene box, and the box-name map names each scene-box class.
#include <gtest/gtest.h>

#include "kaxClassManager.h"
#include "kaxOffscreenKernel.h"
#include "kaxShape.h"
#include "kaxSimpleView.h"

namespace {

using namespace kaxtest;

class InstallFolder : public ::testing::Test {
protected:
    void SetUp() override
    {
        unsetenv("DISPLAY");
        UseInstallFolder(KAX_STAGE_DIR);
        ASSERT_TRUE(kernel.Initialize());
    }
    OffscreenKernel kernel;
};

TEST_F(InstallFolder, DefaultSceneIsACubeInAPerspectiveScene)
{
    kaxSimpleBox *root = kernel.Load(KAX_STAGE_DIR "/Lulospin", nullptr, nullptr);
    ASSERT_NE(root, nullptr);
    auto *scene = dynamic_cast<kaxSimpleSceneBox *>(root);
    ASSERT_NE(scene, nullptr) << "the editor takes only a scene box";
    EXPECT_EQ(scene->GetClassName(), StrPtr("StdPerspectiveSceneBox"));
    ASSERT_EQ(scene->RefChildren().GetLength(), 1u);
    kaxSimpleBox *cube = scene->RefChildren()[0];
    ASSERT_NE(cube->RefShape(), nullptr);
    EXPECT_EQ(cube->RefShape()->Positions().GetLength(), 8u);
    EXPECT_EQ(cube->RefShape()->DrawObjects().GetLength(), 6u);

    // Drawn as the editor shows it: the cube in the middle, the background around it.
    kernel.SetRoot(scene);
    OffscreenWindow *window = kernel.Show(scene, 64, 64);
    ASSERT_NE(window, nullptr);
    window->Draw(nullptr);
    EXPECT_TRUE(Near(window->Pixel(1, 1), 77, 77, 77));
    EXPECT_FALSE(Near(window->Pixel(32, 32), 77, 77, 77, 20));
    kernel.SetRoot(nullptr);
    root->Destroy();
}

TEST_F(InstallFolder, BoxNameMapNamesEachSceneBoxClass)
{
    kaxClassManager &classes = kaxCoreKernel::RefClassManager();
    struct {
        char const *key, *className;
    } const names[] = {{"Perspective", "StdPerspectiveSceneBox"},
                       {"Parallel", "ParallelStage"},
                       {"Plain", "PlainStage"},
                       {"Hosted", "HostedStage"}};
    for (auto const &n : names) {
        EXPECT_EQ(classes.val_to_key(StrPtr(n.className)), StrPtr(n.key)) << n.className;
        StrPtr text;
        EXPECT_TRUE(classes.GetSTRVersion(StrPtr(n.className), text, StrPtr("ClassName"))) << n.className;
    }
}

} // namespace
