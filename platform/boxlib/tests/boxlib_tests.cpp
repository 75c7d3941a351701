// The standard perspective scene box as the hosts meet it: found in the install folder's BoxLib by
// its version block, made by class name, drawn, and read back from scene text as its own class.
#include <gtest/gtest.h>

#include "kaxBoolean.h"
#include "kaxClassManager.h"
#include "kaxColor.h"
#include "kaxLight.h"
#include "kaxOffscreenKernel.h"
#include "kaxShapeUtil.h"
#include "kaxSimpleView.h"

namespace {

using namespace kaxtest;
namespace slot = kaxSceneSlot;

StrPtr const kName("StdPerspectiveSceneBox");

// Each test has its own kernel. The scene from MakeScene becomes its root and goes in TearDown; a
// box obtained any other way, such as a copy or a loaded scene, is destroyed by the test itself.
class StdScene : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Without DISPLAY no default X server is found, so a desktop session cannot influence the
        // drawing.
        unsetenv("DISPLAY");
        UseInstallFolder(KAX_STAGE_DIR);
        ASSERT_TRUE(kernel.Initialize());
    }
    void TearDown() override
    {
        // TearDown also runs after a failed SetUp or a test that made no scene, so the root may be
        // null.
        if (kernel.RefRoot())
            kernel.RefRoot()->Destroy();
        kernel.SetRoot(nullptr);
    }
    // Makes the box by class name and sets it as the kernel's root. A box that is not a scene box
    // is destroyed here and gives null, so callers assert on the result first.
    kaxSimpleSceneBox *MakeScene()
    {
        kaxSimpleBox *box = kernel.CreateBoxInstance(kName);
        auto *scene = dynamic_cast<kaxSimpleSceneBox *>(box);
        if (!scene)
            box->Destroy();
        else
            kernel.SetRoot(scene);
        return scene;
    }
    OffscreenKernel kernel;
};

TEST_F(StdScene, IsCataloguedAndMadeByNameAsASceneBox)
{
    kaxClassManager &classes = kaxCoreKernel::RefClassManager();
    StrPtr category;
    EXPECT_TRUE(classes.GetSTRVersion(kName, category, StrPtr("BoxCategory")));
    EXPECT_EQ(category, StrPtr("Scene"));

    kaxSimpleSceneBox *scene = MakeScene();
    ASSERT_NE(scene, nullptr);
    EXPECT_EQ(scene->GetClassName(), kName);
    EXPECT_EQ(scene->RefKernel(), &kernel);
    // LookAt is set in onInitialize, so this also shows that creation by name ran it.
    EXPECT_EQ(scene->RefPrimarySlotName(), slot::LookAt);
    EXPECT_NE(dynamic_cast<kaxLight const *>(scene->Gimme(slot::HeadLight)), nullptr);
    EXPECT_NE(dynamic_cast<kaxLight const *>(scene->Gimme(slot::SunLight)), nullptr);

    // Copies keep the class: the kernel copies through the box's own default box.
    auto *copy = dynamic_cast<kaxSimpleBox *>(scene->Copy());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetClassName(), kName);
    copy->Destroy();
}

// The editor's default scene: a cube in the scene box, drawn in front of the background.
TEST_F(StdScene, DrawsACubeOverItsBackground)
{
    kaxSimpleSceneBox *scene = MakeScene();
    ASSERT_NE(scene, nullptr);
    kaxBoolean off(false);
    // Guide drawings could colour the pixels compared below, so they are switched off.
    for (StrPtr const *name : {&slot::DisplayGrid, &slot::DisplayGlobalAxis, &slot::DisplayEyeCenter})
        scene->Set(*name, &off);
    kaxColor blue(0, 0, 1, 1);
    // Equal colours at both ends leave no gradient, so both corners can be checked against the
    // same blue.
    scene->Set(slot::UpperBackgroundColor, &blue);
    scene->Set(slot::LowerBackgroundColor, &blue);
    kaxSimpleBox *cube = kernel.CreateBoxInstance(StrPtr("kaxSimpleBox"));
    cube->SetShape(CreateCube());
    cube->RefView()->SetColor(1, 1, 1, 1);
    cube->Compose(scene);

    OffscreenWindow *window = kernel.Show(scene, 64, 64);
    ASSERT_NE(window, nullptr);
    window->Draw(nullptr);
    // In a 64 by 64 window the pixels run from 0 to 63, so (1, 1) and (62, 62) lie one pixel
    // inside opposite corners.
    EXPECT_TRUE(Near(window->Pixel(1, 1), 0, 0, 255)) << "background";
    EXPECT_TRUE(Near(window->Pixel(62, 62), 0, 0, 255)) << "background";
    auto const centre = window->Pixel(32, 32);
    EXPECT_FALSE(Near(centre, 0, 0, 255, 40)) << "the cube covers the middle";
    // The blue background has 0 in this channel, so a value above 40 has to come from the white
    // cube.
    EXPECT_GT(centre[0], 40) << "the cube is lit";
}

TEST_F(StdScene, IsReadBackFromSceneTextAsItsOwnClass)
{
    kaxSimpleSceneBox *scene = MakeScene();
    ASSERT_NE(scene, nullptr);
    kaxColor red(1, 0, 0, 1);
    scene->Set(slot::UpperBackgroundColor, &red);
    std::string const path = TestPath("scene.kac");
    ASSERT_TRUE(kernel.Save(scene, path.c_str(), false, nullptr));

    kaxSimpleBox *read = kernel.Load(path.c_str(), nullptr, nullptr);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->GetClassName(), kName);
    auto const *upper = dynamic_cast<kaxColor const *>(read->Gimme(slot::UpperBackgroundColor));
    ASSERT_NE(upper, nullptr);
    // The components are only 0 and 1, which text carries without rounding, so an exact comparison
    // holds.
    EXPECT_EQ(static_cast<kadColor const &>(*upper), kadColor(1, 0, 0, 1));
    read->Destroy();
}

} // namespace
