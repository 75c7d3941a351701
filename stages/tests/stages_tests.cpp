// The three stage plug-ins as the kernel meets them: catalogued from the install folder's BoxLib by
// their version blocks, made by class name, their slots and lights, and the background each draws
// (plain colour, orthographic camera, gradient), read back from scene text.
#include <gtest/gtest.h>

#include <cmath>
#include <new>
#include <set>
#include <string>
#include <vector>

#include "kaxAllocFail.h"
#include "kaxBoolean.h"
#include "kaxClassManager.h"
#include "kaxColor.h"
#include "kaxDLL.h"
#include "kaxLegacySimpleSceneBox.h"
#include "kaxLight.h"
#include "kaxMatrix44.h"
#include "kaxNumber.h"
#include "kaxOffscreenKernel.h"
#include "kaxPickManager.h"
#include "kaxShapeUtil.h"
#include "kaxSimpleModel.h"
#include "kaxSimpleView.h"
#include "kaxSlot.h"
#include "kaxVector3.h"

namespace {

using namespace kaxtest;
namespace slot = kaxSceneSlot;

struct Stage {
    char const *name;
    std::vector<char const *> ownSlots; // after the older scene box's slots, in order
    std::vector<char const *> nickNames;
    kadColor sunAmbient;
    kadColor sunSpecular;
};

std::vector<Stage> const kStages = {
    {"PlainStage", {"HeadLight", "SunLight", "BackgroundColor"}, {"視点固定光", "環境固定光", "背景色"},
     kadColor(0, 0, 0, 1), kadColor(0.4f, 0.4f, 0.4f, 1)},
    {"ParallelStage", {"HeadLight", "SunLight", "BackgroundColor"}, {"視点固定光", "環境固定光", "背景色"},
     kadColor(0.4f, 0.4f, 0.4f, 1), kadColor(0, 0, 0, 1)},
    {"HostedStage", {"HeadLight", "SunLight", "BGColor1", "BGColor2"}, {"視点固定光", "環境固定光", "背景色１", "背景色２"},
     kadColor(0, 0, 0, 1), kadColor(0.4f, 0.4f, 0.4f, 1)},
};

class Stages : public ::testing::Test {
protected:
    void SetUp() override
    {
        unsetenv("DISPLAY");
        UseInstallFolder(KAX_STAGE_DIR);
        ASSERT_TRUE(kernel.Initialize());
    }
    void TearDown() override
    {
        for (kaxSimpleBox *box : made)
            box->Destroy();
    }
    kaxLegacySimpleSceneBox *Make(char const *name)
    {
        kaxSimpleBox *box = kernel.CreateBoxInstance(StrPtr(name));
        made.push_back(box);
        return dynamic_cast<kaxLegacySimpleSceneBox *>(box);
    }
    // The scene in a window of its own, drawn once; the guide drawings stay as the slots say.
    OffscreenWindow *Draw(kaxSimpleSceneBox *scene, int w = 64, int h = 64)
    {
        OffscreenWindow *window = kernel.Show(scene, w, h);
        if (window)
            window->Draw(nullptr);
        return window;
    }
    static kadMatrix44 ProjectionOf(kaxSimpleBox const &box)
    {
        auto const *m = dynamic_cast<kaxMatrix44 const *>(box.Gimme(slot::Projection));
        return m ? static_cast<kadMatrix44 const &>(*m) : kadMatrix44(0.0f);
    }

    OffscreenKernel kernel;
    std::vector<kaxSimpleBox *> made;
};

TEST_F(Stages, EachIsMadeByNameWithItsSlotsLightsAndTypes)
{
    kaxClassManager &classes = kaxCoreKernel::RefClassManager();
    kaxLegacySimpleSceneBox legacy(nullptr);
    kaxSimpleModel plainModel;
    for (Stage const &stage : kStages) {
        SCOPED_TRACE(stage.name);
        StrPtr text;
        ASSERT_TRUE(classes.GetSTRVersion(StrPtr(stage.name), text, StrPtr("ClassName")));
        EXPECT_EQ(text, StrPtr(stage.name));
        ASSERT_TRUE(classes.GetSTRVersion(StrPtr(stage.name), text, StrPtr("BoxCategory")));
        EXPECT_EQ(text, StrPtr("LegacyScene"));

        kaxLegacySimpleSceneBox *box = Make(stage.name);
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->GetClassName(), StrPtr(stage.name));
        EXPECT_EQ(box->RefModel()->GetClassName(), StrPtr((std::string(stage.name) + "Model").c_str()));
        EXPECT_TRUE(box->IsSub(legacy));
        EXPECT_FALSE(legacy.IsSub(*box));
        EXPECT_EQ(box->GetSuperType(), legacy.GetType());
        EXPECT_EQ(box->RefModel()->GetSuperType(), plainModel.GetType());
        EXPECT_EQ(box->RefPrimarySlotName(), slot::LookAt);

        // The stage's slots follow the older scene box's, in order, with their nick names.
        unsigned const count = box->GetSlotCount();
        ASSERT_GE(count, stage.ownSlots.size());
        unsigned const first = count - static_cast<unsigned>(stage.ownSlots.size());
        EXPECT_EQ(box->RefSlotAt(first - 1)->RefSlotName(), slot::Far);
        for (unsigned i = 0; i < stage.ownSlots.size(); ++i) {
            EXPECT_EQ(box->RefSlotAt(first + i)->RefSlotName(), StrPtr(stage.ownSlots[i]));
            EXPECT_EQ(box->RefSlotAt(first + i)->RefNickName(), StrPtr(stage.nickNames[i]));
        }

        auto const *head = dynamic_cast<kaxLight const *>(box->Gimme(slot::HeadLight));
        auto const *sun = dynamic_cast<kaxLight const *>(box->Gimme(slot::SunLight));
        ASSERT_TRUE(head && sun);
        EXPECT_EQ(head->GetStyle(), KAX_LIGHT_STYLE_HEAD);
        EXPECT_EQ(head->GetDiffuse(), kadColor(0.65f, 0.65f, 0.65f, 1));
        EXPECT_EQ(head->GetAmbient(), kadColor(0.3f, 0.3f, 0.3f, 1));
        EXPECT_EQ(sun->GetStyle(), KAX_LIGHT_STYLE_SCENE);
        EXPECT_EQ(sun->GetAmbient(), stage.sunAmbient);
        EXPECT_EQ(sun->GetSpecular(), stage.sunSpecular);
        EXPECT_EQ(sun->GetDiffuse(), kadColor(0.35f, 0.35f, 0.35f, 1));

        // Copies keep the class.
        auto *copy = dynamic_cast<kaxSimpleBox *>(box->Copy());
        ASSERT_NE(copy, nullptr);
        made.push_back(copy);
        EXPECT_EQ(copy->GetClassName(), StrPtr(stage.name));
    }
}

// The light copies are made at the first draw and follow the slots from then on.
TEST_F(Stages, LightCopiesFollowTheirSlotsFromTheFirstDraw)
{
    for (Stage const &stage : kStages) {
        SCOPED_TRACE(stage.name);
        kaxLegacySimpleSceneBox *box = Make(stage.name);
        ASSERT_NE(box, nullptr);
        kaxLight red;
        red.SetDiffuse(kadColor(1, 0, 0, 1));
        box->Set(slot::HeadLight, &red);
        EXPECT_EQ(box->RefLightAt(0), nullptr);

        ASSERT_NE(Draw(box), nullptr);
        ASSERT_NE(box->RefLightAt(0), nullptr);
        ASSERT_NE(box->RefLightAt(1), nullptr);
        EXPECT_EQ(box->RefLightAt(0)->GetDiffuse(), kadColor(1, 0, 0, 1));
        EXPECT_EQ(box->RefLightAt(1)->GetStyle(), KAX_LIGHT_STYLE_SCENE);

        // A second box on the same model follows the model's slots as well.
        auto *twin = dynamic_cast<kaxLegacySimpleSceneBox *>(box->SharedCopy(true));
        ASSERT_NE(twin, nullptr);
        made.push_back(twin);
        ASSERT_EQ(twin->RefModel(), box->RefModel());
        ASSERT_NE(Draw(twin), nullptr);
        ASSERT_NE(twin->RefLightAt(0), nullptr);
        EXPECT_NE(twin->RefLightAt(0), box->RefLightAt(0)) << "each box has copies of its own";

        kaxLight blue;
        blue.SetDiffuse(kadColor(0, 0, 1, 1));
        box->RefModel()->Set(slot::HeadLight, &blue);
        EXPECT_EQ(box->RefLightAt(0)->GetDiffuse(), kadColor(0, 0, 1, 1));
        EXPECT_EQ(twin->RefLightAt(0)->GetDiffuse(), kadColor(0, 0, 1, 1));
        // A value of another class leaves the copy as it was.
        kaxNumber number(1.0);
        box->Set(slot::HeadLight, &number);
        EXPECT_EQ(box->RefLightAt(0)->GetDiffuse(), kadColor(0, 0, 1, 1));
    }
}

TEST_F(Stages, PlainBackgroundsClearToTheirColour)
{
    for (char const *name : {"PlainStage", "ParallelStage"}) {
        SCOPED_TRACE(name);
        kaxLegacySimpleSceneBox *box = Make(name);
        ASSERT_NE(box, nullptr);
        OffscreenWindow *window = Draw(box);
        ASSERT_NE(window, nullptr);
        EXPECT_TRUE(Near(window->Pixel(1, 1), 77, 77, 77));
        kaxColor red(1, 0, 0, 1);
        box->Set(StrPtr("BackgroundColor"), &red);
        window->Draw(nullptr);
        EXPECT_TRUE(Near(window->Pixel(1, 1), 255, 0, 0));
    }
}

TEST_F(Stages, HostedStageDrawsAGradientWithoutGuides)
{
    kaxLegacySimpleSceneBox *box = Make("HostedStage");
    ASSERT_NE(box, nullptr);
    bool a, b, c, d, e;
    EXPECT_FALSE(box->GetDrawMenu(a, b, c, d, e));
    EXPECT_FALSE(a || b || c || d || e);
    // The grid and the axes stay off whatever the slots say.
    ASSERT_TRUE(box->Gimme(slot::DisplayGrid) && box->Gimme(slot::DisplayGlobalAxis));
    kaxBoolean on(true);
    box->Set(slot::DisplayGrid, &on);
    box->Set(slot::DisplayGlobalAxis, &on);

    OffscreenWindow *window = Draw(box);
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(Near(window->Pixel(32, 0), 153, 153, 153, 8)) << "top edge";
    EXPECT_TRUE(Near(window->Pixel(32, 63), 77, 77, 77, 8)) << "bottom edge";
    for (int y = 0; y < 64; ++y) // no axis line down the middle, no grid: one grey per row
        EXPECT_EQ(window->Pixel(32, y), window->Pixel(5, y)) << "row " << y;

    kaxColor red(1, 0, 0, 1), blue(0, 0, 1, 1);
    box->Set(StrPtr("BGColor1"), &red);
    box->Set(StrPtr("BGColor2"), &blue);
    kaxNumber other(3.0);
    box->Set(StrPtr("BGColor1"), &other); // another class changes nothing
    window->Draw(nullptr);
    EXPECT_TRUE(Near(window->Pixel(32, 0), 255, 0, 0, 8));
    EXPECT_TRUE(Near(window->Pixel(32, 63), 0, 0, 255, 8));
}

// The orthographic view spans, at the eye centre's depth, what the 45-degree perspective shows
// there: half = distance * tan(22.5 degrees) across the narrower side.
TEST_F(Stages, ParallelStageMatchesThePerspectiveAtTheEyeCentre)
{
    float const half = static_cast<float>(40.0 * std::tan(0.39269908169872375));
    struct Case {
        int w, h;
        float eyeZ;
        float x, y;
    } const cases[] = {
        {80, 40, 0, 2 * half, half},
        {40, 80, 0, half, 2 * half},
        {60, 60, 0, half, half},
        {60, 60, -40, 2 * half, 2 * half}, // twice as far: twice as wide
    };
    for (Case const &c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " eye z " << c.eyeZ);
        kaxLegacySimpleSceneBox *box = Make("ParallelStage");
        ASSERT_NE(box, nullptr);
        kaxVector3 eye(0, 0, c.eyeZ);
        box->Set(slot::EyeCenter, &eye);
        ASSERT_NE(Draw(box, c.w, c.h), nullptr);
        kadMatrix44 const p = ProjectionOf(*box);
        EXPECT_NEAR(p.data()[0], 1.0f / c.x, 1e-5f);
        EXPECT_NEAR(p.data()[5], 1.0f / c.y, 1e-5f);
        EXPECT_EQ(p.data()[11], 0.0f) << "no perspective division";
        EXPECT_EQ(p.data()[15], 1.0f);
    }
}

// Drawing and picking share the camera: a cube near the camera and off to the side shows, and is
// picked, where the parallel view puts it; the perspective view has it outside the window.
TEST_F(Stages, ParallelStagePicksWhereItDraws)
{
    struct Case {
        char const *name;
        bool seen;
    } const cases[] = {{"ParallelStage", true}, {"PlainStage", false}};
    for (Case const &c : cases) {
        SCOPED_TRACE(c.name);
        kaxLegacySimpleSceneBox *scene = Make(c.name);
        ASSERT_NE(scene, nullptr);
        kaxBoolean off(false);
        for (StrPtr const *name : {&slot::DisplayGrid, &slot::DisplayGlobalAxis, &slot::DisplayEyeCenter})
            scene->Set(*name, &off);
        kaxSimpleBox *cube = kernel.CreateBoxInstance(StrPtr("kaxSimpleBox"));
        cube->SetShape(CreateCube());
        cube->RefView()->SetColor(1, 1, 1, 1); // made in a random colour, which may be the background's
        cube->Compose(scene);
        cube->GlobalMove(kadVector3(12, 0, 20));
        kernel.SetRoot(scene);
        OffscreenWindow *window = Draw(scene);
        ASSERT_NE(window, nullptr);
        // 12 units right of the eye centre, with half the window spanning 40 * tan(22.5 degrees).
        int const x = 32 + static_cast<int>(12.0 / (40.0 * std::tan(0.39269908169872375)) * 32.0);
        EXPECT_EQ(!Near(window->Pixel(x, 32), 77, 77, 77, 10), c.seen);
        kaxPickElement const picked = kernel.RefPickManager().Pickup(x, 32, KAX_PICK_BOX);
        EXPECT_EQ(picked.RefBox(), c.seen ? cube : nullptr);
        kernel.SetRoot(nullptr);
    }
}

// A window shrunk to no height (or width) gives every stage a finite projection.
TEST_F(Stages, AWindowWithoutHeightOrWidthGivesAFiniteProjection)
{
    for (Stage const &stage : kStages)
        for (auto [w, h] : {std::pair{80, 0}, std::pair{0, 80}, std::pair{0, 0}}) {
            SCOPED_TRACE(testing::Message() << stage.name << " " << w << "x" << h);
            kaxLegacySimpleSceneBox *box = Make(stage.name);
            ASSERT_NE(box, nullptr);
            ASSERT_NE(Draw(box, w, h), nullptr);
            kadMatrix44 const p = ProjectionOf(*box);
            for (int i = 0; i < 16; ++i)
                EXPECT_TRUE(std::isfinite(p.data()[i])) << "element " << i;
            EXPECT_NE(p.data()[0], 0.0f);
        }
}

// Colours stored in a scene file show at the first draw after loading; the gradient stage comes
// back with its draw menu off.
TEST_F(Stages, ScenesReadBackShowTheirStoredBackground)
{
    struct Case {
        char const *name;
        char const *slotName;
        int x, y;
    } const cases[] = {{"PlainStage", "BackgroundColor", 1, 1},
                       {"ParallelStage", "BackgroundColor", 1, 1},
                       {"HostedStage", "BGColor1", 32, 0}};
    for (Case const &c : cases) {
        SCOPED_TRACE(c.name);
        kaxLegacySimpleSceneBox *box = Make(c.name);
        ASSERT_NE(box, nullptr);
        kaxColor blue(0, 0, 1, 1);
        box->Set(StrPtr(c.slotName), &blue);
        std::string const path = TestPath(std::string(c.name) + ".kac");
        ASSERT_TRUE(kernel.Save(box, path.c_str(), false, nullptr));

        auto *read = dynamic_cast<kaxLegacySimpleSceneBox *>(kernel.Load(path.c_str(), nullptr, nullptr));
        ASSERT_NE(read, nullptr);
        made.push_back(read);
        EXPECT_EQ(read->GetClassName(), StrPtr(c.name));
        OffscreenWindow *window = Draw(read);
        ASSERT_NE(window, nullptr);
        EXPECT_TRUE(Near(window->Pixel(c.x, c.y), 0, 0, 255, 8));
        bool a, b, cc, d, e;
        EXPECT_EQ(read->GetDrawMenu(a, b, cc, d, e), std::string(c.name) != "HostedStage");
    }
}

} // namespace

// Each stage's factory, as the class manager finds it in the library, with the first, second, ...
// heap allocation refused: null, never an exception out of the plug-in.
TEST_F(Stages, FactoriesAnswerNullWhenMemoryRunsOut)
{
    using Factory = kaxSimpleBox *(*)(kaxCoreKernel *);
    for (Stage const &stage : kStages) {
        Make(stage.name); // the library is loaded
        kaxDLL *const *dll = kaxCoreKernel::RefClassManager().RefClassCatalogue().Find(NCRegularStrPtr(StrPtr(stage.name)));
        ASSERT_TRUE(dll && *dll) << stage.name;
        auto factory = reinterpret_cast<Factory>(
            GetProcAddress((*dll)->RefHInstance(), ("CreateInstanceOf" + std::string(stage.name)).c_str()));
        ASSERT_NE(factory, nullptr) << stage.name;
        std::set<std::string> seen;
        std::string last;
        kaxSimpleBox *box = nullptr;
        KaxSweep(
            KaxAlloc::Heap, [&] { box = nullptr; },
            [&] {
                try {
                    box = factory(&kernel);
                    last = box ? "made" : "null";
                } catch (std::bad_alloc const &) {
                    last = "std::bad_alloc";
                } catch (...) {
                    last = "another error";
                }
            },
            [&](long n) {
                if (box)
                    made.push_back(box);
                if (n)
                    seen.insert(last);
            });
        std::string r;
        for (auto const &x : seen)
            r += (r.empty() ? "" : "; ") + x;
        EXPECT_EQ(r, "null") << stage.name;
    }
}
