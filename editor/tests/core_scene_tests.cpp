// The editor's work on a scene held by the kernel: the turning boxes found by role and driven
// through their slots, the camera fit to the turning target, scenes saved and read back plainly
// and enciphered, and the popup menu's shape edits.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "DefaultScene.h"
#include "RollingControls.h"
#include "ShapeCommands.h"
#include "kaxBoolean.h"
#include "kaxCipher.h"
#include "kaxCipherFile.h"
#include "kaxCommonSceneBox.h"
#include "kaxMatrix44.h"
#include "kaxNumber.h"
#include "kaxShape.h"
#include "kaxShapeUtil.h"
#include "kaxSimpleView.h"
#include "kaxString.h"
#include "editor_test_support.h"
#include "kaxTestFolder.h"
#include "kaxTextureData.h"
#include "kaxWin32CoreKernel.h"

namespace {

std::string ReadFile(std::string const &path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A missing slot, or one that holds no number, reads as -1e9. That is far from every expected
// value, so the comparison fails instead of a null pointer being read.
double Number(kaxSimpleBox *box, char const *slot)
{
    auto const *n = dynamic_cast<kaxNumber const *>(box->Gimme(StrPtr(slot)));
    return n ? static_cast<double>(*n) : -1e9;
}

// A value that is missing or no boolean reads as false, the same as a toggle that is off.
bool Flag(kaxSimpleBox *box)
{
    auto const *b = dynamic_cast<kaxBoolean const *>(box->Gimme(StrPtr("Value")));
    return b && static_cast<bool>(*b);
}

class Scene : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The scene box is initialised before it becomes the kernel's root, so the root is a
        // finished box from the start.
        scene = new kaxCommonSceneBox(&kernel);
        scene->Initialize();
        kernel.SetRoot(scene);
    }
    void TearDown() override
    {
        // The root is cleared first, so the kernel is not left pointing at a destroyed scene.
        // Boxes are released with Destroy, and the tests release a tree through its top box alone.
        kernel.SetRoot(nullptr);
        scene->Destroy();
    }
    kaxSimpleBox *Box(kaxSimpleBox *parent, char const *name = "", char const *role = nullptr)
    {
        // Name and role are set separately because a role is recognised only when both agree. A
        // null role leaves the box info out, which gives the tests a box with the name alone.
        kaxSimpleBox *box = kernel.CreateBoxInstance(StrPtr("kaxSimpleBox"));
        box->Compose(parent);
        box->SetBoxName(StrPtr(name));
        if (role)
            box->SetBoxInfo(StrPtr("Lulospin\\Name"), kaxString(StrPtr(role)));
        return box;
    }
    kaxSimpleBox *Counter(kaxSimpleBox *parent, double interval)
    {
        // The box has the name and role of a counter plus the one slot the speed functions read
        // and write.
        kaxSimpleBox *box = Box(parent, "RollingCounter", "RollingCounter");
        kaxNumber const n(interval);
        box->AddSlot(StrPtr("Interval"), &n, StrPtr("Interval"));
        return box;
    }
    kaxSimpleBox *Toggle(kaxSimpleBox *parent, bool on)
    {
        // As with the counter, but the slot is a boolean "Value", which is what Flag reads back.
        kaxSimpleBox *box = Box(parent, "RollingToggle", "RollingToggle");
        kaxBoolean const b(on);
        box->AddSlot(StrPtr("Value"), &b, StrPtr("Value"));
        return box;
    }

    // Members are destroyed only after TearDown, so the kernel is still there when its root is
    // cleared and the scene is destroyed.
    kaxWin32CoreKernel kernel;
    kaxCommonSceneBox *scene = nullptr;
};

} // namespace

TEST_F(Scene, RolesNeedNameAndBoxInfoAndAreFoundLevelByLevel)
{
    kaxSimpleBox *a = Box(scene, "RollingTarget", "RollingTarget");
    kaxSimpleBox *a1 = Box(a, "RollingTarget", "RollingTarget");
    kaxSimpleBox *b = Box(scene, "RollingTarget", "RollingTarget");
    Box(scene, "RollingTarget");               // name only
    Box(scene, "Other", "RollingTarget");      // box info only
    katArray<kaxSimpleBox *> const found = rolling::FindNamedBoxes(scene, rolling::Target);
    // Only boxes with both name and role count. The order is a and b from the first level, then a1
    // from the second; a depth-first walk would give a, a1, b.
    ASSERT_EQ(found.GetLength(), 3u);
    EXPECT_EQ(found[0], a);
    EXPECT_EQ(found[1], b);
    EXPECT_EQ(found[2], a1);
    EXPECT_EQ(rolling::FindNamedBoxes(nullptr, rolling::Target).GetLength(), 0u);
}

TEST_F(Scene, SpeedAndTurningFollowTheSlots)
{
    // Each case puts an interval in the slot, reads it as a speed and writes that speed back. The
    // interval snaps to the speed's own value: 0.03 reads as normal and returns as 0.01, and 0.2
    // reads as fast and returns as 0.05.
    struct Case {
        double interval;
        unsigned speed;
        double written;
    } const cases[] = {
        {0.03, rolling::SpeedNormal, 0.01}, {0.05, rolling::SpeedFast, 0.05},
        {0.005, rolling::SpeedSlow, 0.005}, {0.2, rolling::SpeedFast, 0.05},
    };
    kaxSimpleBox *counter = Counter(scene, 0);
    // The toggle sits one level down in an unnamed box, so it is found only if the search goes
    // below the scene's direct children.
    kaxSimpleBox *toggle = Toggle(Box(scene), true);
    for (Case const &c : cases) {
        kaxNumber const n(c.interval);
        counter->Set(StrPtr("Interval"), &n);
        rolling::State const state = rolling::ReadState(scene);
        // One counter and one toggle are present and readable, which is what makes the state
        // enabled.
        EXPECT_TRUE(state.Enabled());
        EXPECT_EQ(state.speed, c.speed) << c.interval;
        EXPECT_TRUE(state.on);
        rolling::SetInterval(scene, state.speed);
        EXPECT_DOUBLE_EQ(Number(counter, "Interval"), c.written);
    }
    rolling::SetToggle(scene, false);
    EXPECT_FALSE(Flag(toggle));
    EXPECT_FALSE(rolling::ReadState(scene).on);
}

TEST_F(Scene, TwoCountersDisableTheMenuButAllTakeTheSpeed)
{
    kaxSimpleBox *c1 = Counter(scene, 0.01);
    // The second counter is a level deeper, so the write below has to reach both levels.
    kaxSimpleBox *c2 = Counter(Box(scene), 0.01);
    Toggle(scene, true);
    rolling::State const state = rolling::ReadState(scene);
    // With two counters no single speed can be shown, so it counts as unknown. One missing half is
    // enough to disable the state, even though the toggle is known.
    EXPECT_FALSE(state.speedKnown);
    EXPECT_TRUE(state.toggleKnown);
    EXPECT_FALSE(state.Enabled());
    // Writing does not depend on the state being enabled: every counter found receives the new
    // interval.
    rolling::SetInterval(scene, rolling::SpeedFast);
    EXPECT_DOUBLE_EQ(Number(c1, "Interval"), 0.05);
    EXPECT_DOUBLE_EQ(Number(c2, "Interval"), 0.05);

    // A toggle whose value is no boolean is not readable; two toggles are not switched.
    kaxSimpleBox *t2 = Toggle(scene, false);
    rolling::SetToggle(scene, true);
    EXPECT_FALSE(Flag(t2));
    EXPECT_FALSE(rolling::ReadState(scene).toggleKnown);
}

TEST_F(Scene, FitPutsTheTargetBetweenTheCameraPlanes)
{
    kaxSimpleBox *target = Box(scene, "RollingTarget", "RollingTarget");
    target->SetShape(CreateCube());
    rolling::FitTarget(scene, target, true);
    auto const *lookat = dynamic_cast<kaxMatrix44 const *>(scene->Gimme(StrPtr("LookAt")));
    ASSERT_NE(lookat, nullptr);
    // The fit works in halves of the orb radius. The camera matrix is expected at -10 * h along Z,
    // so the target lies 10 * h in front of the eye; a radius of 2 would give h = 1 and a distance
    // of 10.
    float const h = target->RefView()->GetOrbRadius() * 0.5f;
    EXPECT_NEAR(static_cast<kadMatrix44 const &>(*lookat).GetVector().Z(), -10 * h, 1e-4);
    double const nearPlane = Number(scene, "Near");
    double const farPlane = Number(scene, "Far");
    EXPECT_GT(nearPlane, 0);
    // The target's distance has to fall strictly between the two planes, or the cube would be
    // clipped.
    EXPECT_LT(nearPlane, 10 * h);
    EXPECT_GT(farPlane, 10 * h);

    // Not the target: nothing changes.
    kaxSimpleBox *plain = Box(scene, "RollingTarget");
    // A value chosen by the test replaces the fitted one, so any further write to the slot by the
    // call below would be noticed. The box has the name but not the role.
    kaxNumber const marker(123.0);
    scene->Set(StrPtr("Near"), &marker);
    rolling::FitTarget(scene, plain, true);
    EXPECT_DOUBLE_EQ(Number(scene, "Near"), 123.0);
}

TEST_F(Scene, ATargetReachingPastTheEyeGetsASmallPositiveNearPlane)
{
    kaxSimpleBox *target = Box(scene, "RollingTarget", "RollingTarget");
    target->SetShape(CreateCube());
    ScaleShape(target->RefShape(), 100.0f);
    // The argument is evaluated first, so the copy is made from the enlarged shape while the box
    // still holds it. The box then receives a shape that has its new size from the start.
    target->SetShape(new kaxShape(*target->RefShape()));
    scene->SetLookatMatrix(kadMatrix44(kadVector3(0, 0, -1)));
    rolling::FitTarget(scene, target, false);
    // The eye is only one unit from the origin and the enlarged cube reaches beyond it, so the
    // nearest point gives no usable distance. The near plane is held at the minimum instead, and
    // the far plane must still lie behind it.
    EXPECT_DOUBLE_EQ(Number(scene, "Near"), rolling::kMinNear);
    EXPECT_GT(Number(scene, "Far"), rolling::kMinNear);
}

TEST_F(Scene, SavedScenesTurnAndReadBackTheSamePlainOrEnciphered)
{
    // Boxes of the kernel's own classes only, so that the tree reads back without plug-ins.
    kaxSimpleBox *top = kernel.CreateBoxInstance(StrPtr("kaxSimpleBox"));
    top->SetBoxName(StrPtr("top"));
    kaxSimpleBox *cube = Box(top, "cube");
    cube->SetShape(CreateCube());
    cube->GlobalMove(kadVector3(1, 2, 3));
    Counter(top, 0.01);
    kaxSimpleBox *toggle = Toggle(top, false);
    // Boxes go through Destroy instead of delete, so each owner needs this deleter. A unique_ptr
    // skips its deleter when it holds null, so a failed load needs no extra check.
    auto destroy = [](kaxSimpleBox *b) { b->Destroy(); };
    std::unique_ptr<kaxSimpleBox, decltype(destroy)> own(top, destroy);

    std::string const plain = kaxtest::TestPath("scene.kac");
    // The toggle is off in memory but must be on in the file. The check after the call shows that
    // the switch was undone, and the one after loading shows that it was written.
    ASSERT_TRUE(rolling::SaveWithRolling(&kernel, top, top, plain.c_str(), nullptr));
    EXPECT_FALSE(Flag(toggle)); // the scene in memory keeps the user's choice

    StrPtr message("");
    std::unique_ptr<kaxSimpleBox, decltype(destroy)> first(kernel.Load(plain.c_str(), gCreateChipherObj(), &message),
                                                           destroy);
    ASSERT_NE(first, nullptr);
    EXPECT_STREQ(message.data(), "");
    EXPECT_TRUE(Flag(rolling::FindNamedBoxes(first.get(), rolling::Toggle)[0]));

    std::string const ciphered = kaxtest::TestPath("scene.KAX");
    void *cipher = gCreateChipherObj();
    gSetIsNew(cipher, false);
    ASSERT_TRUE(rolling::SaveWithRolling(&kernel, first.get(), first.get(), ciphered.c_str(), cipher));
    // The call takes no object, so it has to wait until the save, which still uses the cipher, is
    // over. The next load then creates a new one.
    gDeleteChipherObj();
    // The text must not be readable in the enciphered file.
    EXPECT_EQ(ReadFile(ciphered).find("BOX"), std::string::npos);

    std::unique_ptr<kaxSimpleBox, decltype(destroy)> second(kernel.Load(ciphered.c_str(), gCreateChipherObj(), &message),
                                                            destroy);
    gDeleteChipherObj();
    ASSERT_NE(second, nullptr);
    std::string const again = kaxtest::TestPath("again.kac");
    // A plain kernel save is enough here: the toggle was read back as on, which is also how the
    // first file was written, so the two texts can match.
    ASSERT_TRUE(kernel.Save(second.get(), again.c_str(), true, nullptr));
    // Ids aside (they name objects in memory), the text is the same.
    auto without_ids = [](std::string text) {
        // The five characters of ' ID="' are skipped to find the closing quote, and everything
        // from the blank to that quote goes: ' ID="12"' loses all 8 characters. The next search
        // starts at the same place because the rest of the text has moved up.
        for (size_t at = text.find(" ID=\""); at != std::string::npos; at = text.find(" ID=\"", at)) {
            size_t const end = text.find('"', at + 5);
            text.erase(at, end + 1 - at);
        }
        return text;
    };
    EXPECT_EQ(without_ids(ReadFile(again)), without_ids(ReadFile(plain)));
}

namespace {
// Has the signature of fwrite and reports that no item was written, as a full disk would.
size_t FailingWrite(void const *, size_t, size_t, std::FILE *)
{
    return 0;
}
} // namespace

TEST_F(Scene, AFailedSaveLeavesTheEarlierFileWhole)
{
    Toggle(scene, false);
    std::string const path = kaxtest::TestPath("kept.kac");
    std::ofstream(path) << "earlier scene";
    // The function is set on the class and not on one file, so it would also affect later saves.
    // It is taken off again before the first check.
    kaxCipherFile::SetWriteFunction(&FailingWrite);
    bool const saved = rolling::SaveWithRolling(&kernel, scene, scene, path.c_str(), nullptr);
    kaxCipherFile::SetWriteFunction(nullptr);
    EXPECT_FALSE(saved);
    EXPECT_EQ(ReadFile(path), "earlier scene");
    // The toggle is switched on for the save, so it must be put back on the failing path as well.
    EXPECT_FALSE(Flag(rolling::FindNamedBoxes(scene, rolling::Toggle)[0]));
}

TEST(ShapeEdits, ScaleAndCentreKeepWhatTheyShould)
{
    std::unique_ptr<kaxShape> cube(CreateCube());
    float const size = cube->GetMaxPos().X() - cube->GetMinPos().X();
    // The factors multiply, because each call scales the shape as it then is: 0.5 * 0.5 leaves a
    // quarter of the first width.
    ScaleShape(cube.get(), 0.5f);
    ScaleShape(cube.get(), 0.5f);
    EXPECT_FLOAT_EQ(cube->GetMaxPos().X() - cube->GetMinPos().X(), size / 4);
    ScaleShape(nullptr, 2.0f);

    kaxWin32CoreKernel kernel;
    kaxSimpleBox *box = kernel.CreateBoxInstance(StrPtr("kaxSimpleBox"));
    kaxShape *shape = CreateCube();
    for (unsigned i = 0; i < shape->Positions().GetLength(); ++i)
        shape->Positions()[i] = shape->Positions()[i] + kadVector3(4, 0, 0);
    // The positions were moved directly, which leaves the bounds as they were. They are computed
    // again before the box receives the shape, so that the centre lies at 4 on the X axis.
    shape->CulcBoundingShape();
    box->SetShape(shape);
    // The box is not turned: a shape position's world place is the box position plus it.
    auto world = [box] {
        kadPosition const p = box->RefShape()->Positions()[0];
        return box->GetPosition() + kadVector3(p.X(), p.Y(), p.Z());
    };
    kadPosition const before = world();
    CenterShapeOrigin(box);
    // The box moves by 4 and the positions move back by 4, so x + 4 seen from a box at 0 becomes x
    // seen from a box at 4: the shape stays where it was.
    EXPECT_NEAR(box->GetPosition().X(), 4, 1e-5);
    kadPosition const after = world();
    EXPECT_NEAR(after.X(), before.X(), 1e-5);
    EXPECT_NEAR(after.Y(), before.Y(), 1e-5);
    CenterShapeOrigin(nullptr);
    box->Destroy();
}

TEST(ShapeEdits, TextureNamesTakenByOtherDataGrowAndGiveUpInTime)
{
    kaxTextureManager manager;
    auto *first = new kaxTextureData();
    auto *second = new kaxTextureData();
    unsigned const a = AddTextureRetrying(manager, StrPtr("wood.bmp"), first);
    // The name already belongs to other data, so one '$' is appended and the second try succeeds.
    // Both calls must return an index other than the failure value, unsigned -1.
    unsigned const b = AddTextureRetrying(manager, StrPtr("wood.bmp"), second);
    EXPECT_NE(a, static_cast<unsigned>(-1));
    EXPECT_NE(b, static_cast<unsigned>(-1));
    // Longer names cannot help here, since it is the data that is refused and not the name. The
    // tries must therefore be limited and end with the failure value.
    EXPECT_STREQ(manager.GetTextureName(b).data(), "wood.bmp$");
    // Data registered already under a name is refused under every other: the tries end.
    EXPECT_EQ(AddTextureRetrying(manager, StrPtr("other.bmp"), first), static_cast<unsigned>(-1));
}


TEST(DefaultScene, TheFileWhenItHoldsASceneBoxElseAStandardSceneWithACube)
{
    // Set before the install folders are entered and before the kernel exists; the final 1
    // replaces a value already in the environment, so the test's own path is the one in force.
    setenv("KAX_REGISTRY", kaxtest::TestPath("registry").c_str(), 1);
    editortest::SetInstallDir("SOFTWARE\\Orvel\\Stellarix+2.5", KAX_STAGE_DIR);
    std::string const folder = kaxtest::TestFolder().string();
    editortest::SetInstallDir("Software\\Velmora\\Lulospin1.0", folder);
    // The path is joined with a backslash, yet the file saved further down under a TestPath name
    // must be found through it.
    EXPECT_EQ(DefaultScenePath(), folder + "\\Lulospin");

    kaxWin32CoreKernel kernel;
    ASSERT_TRUE(kernel.Initialize());
    auto destroy = [](kaxSimpleBox *b) {
        if (b)
            b->Destroy();
    };

    // No file: the standard scene box by its class name, holding one cube.
    std::unique_ptr<kaxSimpleSceneBox, decltype(destroy)> made(MakeDefaultScene(&kernel, DefaultScenePath()), destroy);
    ASSERT_NE(made, nullptr);
    EXPECT_STREQ(made->GetClassName().data(), "StdPerspectiveSceneBox");
    ASSERT_EQ(made->RefChildren().GetLength(), 1u);
    EXPECT_NE(made->RefChildren()[0]->RefShape(), nullptr);

    // A file whose root is a scene box: that scene, as it is.
    std::string const file = kaxtest::TestPath("Lulospin");
    // The new name marks the saved scene. Without it a loaded scene could not be told from a
    // freshly made one, which also has one child.
    made->RefChildren()[0]->SetBoxName(StrPtr("from the file"));
    ASSERT_TRUE(kernel.Save(made.get(), file.c_str(), true, nullptr));
    std::unique_ptr<kaxSimpleSceneBox, decltype(destroy)> loaded(MakeDefaultScene(&kernel, DefaultScenePath()), destroy);
    ASSERT_NE(loaded, nullptr);
    ASSERT_EQ(loaded->RefChildren().GetLength(), 1u);
    EXPECT_STREQ(loaded->RefChildren()[0]->GetBoxName().data(), "from the file");

    // A file whose root is no scene box is not taken.
    std::unique_ptr<kaxSimpleBox, decltype(destroy)> plain(kernel.CreateBoxInstance(StrPtr("kaxSimpleBox")), destroy);
    // This overwrites the same file, so the load itself succeeds and the refusal depends on the
    // type of the root box alone.
    ASSERT_TRUE(kernel.Save(plain.get(), file.c_str(), true, nullptr));
    std::unique_ptr<kaxSimpleSceneBox, decltype(destroy)> instead(MakeDefaultScene(&kernel, DefaultScenePath()), destroy);
    ASSERT_NE(instead, nullptr);
    EXPECT_STREQ(instead->GetClassName().data(), "StdPerspectiveSceneBox");
    // An empty name shows that the cube is newly made and not left over from the scene saved
    // before.
    EXPECT_STREQ(instead->RefChildren()[0]->GetBoxName().data(), "");
}
