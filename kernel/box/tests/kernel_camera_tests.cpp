// The scene boxes' camera and slots, the mouse modes that turn drags into camera and box motion,
// the selection, and the guards on box messages and timers.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "kaxBoolean.h"
#include "kaxColor.h"
#include "kaxCommonSceneBox.h"
#include "kaxLegacySimpleSceneBox.h"
#include "kaxLight.h"
#include "kaxMatrix44.h"
#include "kaxNumber.h"
#include "kaxSelectManager.h"
#include "kaxSimpleModel.h"
#include "kaxStringTable.h"
#include "kaxTestFolder.h"
#include "kaxVector3.h"
#include "kernel_test_support.h"
#include "windows.h"

using namespace kt;
using namespace kaxSceneSlot;

namespace {

// A kernel with one 200 x 200 window showing a standard scene box.
class Camera : public ::testing::Test {
protected:
    void SetUp() override
    {
        window = static_cast<CountedWindow *>(kernel.CreateIBWindow(hwnd));
        window->rect.Set(0, 0, 200, 200);
        scene = new kaxCommonSceneBox(&kernel);
        scene->Initialize();
        kernel.SetRoot(scene);
        window->SetScene(scene);
    }
    void Mouse(unsigned status, int x, int y)
    {
        kaxMouseEvent e(status, x, y, kadPosition(), kadVector3(), window, 0, nullptr, nullptr);
        kernel.MouseEventProc(e);
    }
    // A plain drag: press, moves through the points, release at the last one.
    void Drag(std::initializer_list<std::pair<int, int>> points)
    {
        auto it = points.begin();
        Mouse(0x82A, it->first, it->second);
        for (++it; it != points.end(); ++it)
            Mouse(0x84A, it->first, it->second);
        Mouse(0x8A, (points.end() - 1)->first, (points.end() - 1)->second);
    }
    kadMatrix44 LookAt() const { return scene->GetLookatMatrix(); }
    kaxSimpleBox *NewChild()
    {
        auto *box = new kaxSimpleBox(&kernel);
        box->Initialize();
        box->Compose(scene);
        return box;
    }

    RecordingHost host;
    TestKernel kernel;
    void *hwnd = Handle(0x100);
    CountedWindow *window = nullptr;
    kaxCommonSceneBox *scene = nullptr;
};

void ExpectVector(kadVector3 const &v, float x, float y, float z, float tolerance = 1e-4f)
{
    EXPECT_NEAR(v.X(), x, tolerance);
    EXPECT_NEAR(v.Y(), y, tolerance);
    EXPECT_NEAR(v.Z(), z, tolerance);
}

template <class T> T const *Slot(kaxSimpleBox const &box, StrPtr const &name)
{
    return dynamic_cast<T const *>(box.Gimme(name));
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Scene slots

TEST_F(Camera, StandardSceneModelHasTheTwentyTwoSlotsInOrder)
{
    char const *names[] = {"LookAt",     "Projection", "EyeCenter", "DisplayComposeLine", "DisplayConnectLine",
                           "DisplaySharedLine", "DisplayGrid", "DisplayGlobalAxis", "DisplayLocalAxis",
                           "DisplayEyeCenter", "FogMode", "FogStart", "FogEnd", "FogDensity", "FogColor",
                           "FogHint", "Near", "Far", "HeadLight", "SunLight", "UpperBackgroundColor",
                           "LowerBackgroundColor"};
    unsigned const captions[] = {22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32,
                                 33, 34, 35, 36, 37, 38, 39, 40, 41, 42, 43};
    kaxSimpleModel *model = scene->RefModel();
    ASSERT_EQ(model->GetSlotCount(), 22u);
    for (unsigned i = 0; i < 22; ++i) {
        SCOPED_TRACE(names[i]);
        EXPECT_STREQ(model->RefSlotAt(i)->RefSlotName().data(), names[i]);
        EXPECT_STREQ(model->RefSlotAt(i)->RefNickName().data(), LoadResString(captions[i]).data());
        EXPECT_TRUE(model->IsDefSlot(StrPtr(names[i])));
    }
    EXPECT_EQ(LookAt().GetVector(),
              kadVector3(0, 0, -40));
    EXPECT_TRUE(*Slot<kaxBoolean>(*scene, DisplayGrid));
    EXPECT_DOUBLE_EQ(static_cast<double>(*Slot<kaxNumber>(*scene, Near)), 0.1);
    EXPECT_DOUBLE_EQ(static_cast<double>(*Slot<kaxNumber>(*scene, Far)), 1000.0);
    kaxLight const *head = Slot<kaxLight>(*scene, HeadLight);
    ASSERT_NE(head, nullptr);
    EXPECT_EQ(head->GetStyle(), KAX_LIGHT_STYLE_HEAD);
    EXPECT_EQ(head->GetPositionMode(), KAX_LIGHT_POS_DIRECTIONAL);
    EXPECT_EQ(head->GetSpotCutoff(), 180.0f);
    EXPECT_EQ(Slot<kaxLight>(*scene, SunLight)->GetDiffuse(), kadColor(0.35f, 0.35f, 0.35f, 1.0f));
    for (StrPtr const *absent : {&DisplayRelation, &ValidVisible, &ValidSensible, &GridPitch, &GridReflect})
        EXPECT_EQ(scene->Gimme(*absent), nullptr);
    EXPECT_STREQ(scene->GetClassName().data(), "kaxCommonSceneBox");
}

TEST_F(Camera, LegacySceneKeepsItsModelClassThroughCopies)
{
    auto *legacy = new kaxLegacySimpleSceneBox(&kernel);
    legacy->Initialize();
    legacy->Compose(scene);
    kaxSimpleModel *model = legacy->RefModel();
    ASSERT_EQ(model->GetSlotCount(), 19u);
    EXPECT_STREQ(model->RefSlotAt(3)->RefSlotName().data(), "DisplayRelation");
    EXPECT_STREQ(model->RefSlotAt(3)->RefNickName().data(), LoadResString(45).data());
    EXPECT_EQ(legacy->Gimme(HeadLight), nullptr);
    EXPECT_STREQ(legacy->GetClassName().data(), "kaxLegacySimpleSceneBox");

    // The model a copy gets is the legacy model, so its camera actions still run.
    std::unique_ptr<kaxSimpleModel> fresh(model->DefaultModel());
    EXPECT_NE(dynamic_cast<kaxLegacySimpleSceneModel *>(fresh.get()), nullptr);
    auto *copy = dynamic_cast<kaxSimpleBox *>(legacy->Copy());
    ASSERT_NE(copy, nullptr);
    EXPECT_STREQ(copy->GetClassName().data(), "kaxSimpleSceneBox");
    EXPECT_NE(dynamic_cast<kaxLegacySimpleSceneModel *>(copy->RefModel()), nullptr);
    kadMatrix44 moved(1.0f);
    moved.LocalTranslate(kadVector3(10, 0, -40));
    kaxMatrix44 value(moved);
    copy->Set(kaxSceneSlot::LookAt, &value);
    // The eye centre keeps its distance (sqrt 1700) straight ahead of the moved camera.
    ExpectVector(*Slot<kaxVector3>(*copy, EyeCenter), -10, 0, 40 - std::sqrt(1700.0f));
    copy->Destroy();
}

TEST_F(Camera, SettingLookAtMovesTheEyeCenterStraightAhead)
{
    kaxVector3 eye(0, 0, -10);
    scene->Set(EyeCenter, &eye); // turns the camera to it: already straight ahead
    ExpectVector(LookAt().GetVector(), 0, 0, -40);
    kadMatrix44 m = LookAt();
    m.GlobalTranslate(kadVector3(5, 0, 0));
    scene->SetLookatMatrix(m);
    // Same distance (sqrt 2525) straight ahead of the moved camera, which is not turned back.
    ExpectVector(scene->GetEyeCenter(), -5, 0, 40 - std::sqrt(2525.0f));
    EXPECT_EQ(LookAt(), m);
}

TEST_F(Camera, SettingTheEyeCenterTurnsTheCameraInPlace)
{
    scene->SetEyeCenter(kadVector3(40, 0, 40)); // 45 degrees to the right of the camera at z = 40
    kadMatrix44 const m = LookAt();
    kadVector3 camera = m.GetInvert().GetVector();
    ExpectVector(camera, 0, 0, 40);
    kadVector3 ahead(0, 0, -1);
    m.GetInvert().Rotate(ahead);
    ExpectVector(ahead, 1, 0, 0);
    ExpectVector(scene->GetEyeCenter(), 40, 0, 40); // not moved again

    scene->InitializeLookat();
    ExpectVector(LookAt().GetVector(), 0, 0, -40);
    ExpectVector(scene->GetEyeCenter(), 0, 0, 0);
}

TEST_F(Camera, ALookAtThatThrowsTheEyeCenterBeyondFloatIsRefused)
{
    kadMatrix44 wild(1.0f);
    wild.SetTranslation(kadVector3(0, 0, -3.0e38f));
    scene->SetLookatMatrix(wild);
    ExpectVector(LookAt().GetVector(), 0, 0, -40);
}

TEST_F(Camera, NearAndFarAreRepairedAfterCopyOrRead)
{
    struct Case {
        double nearPlane, farPlane;
        bool repaired;
    } const cases[] = {{0.0, 100.0, true}, {5.0, 2.0, true}, {-1.0, 10.0, true}, {1.0, 0.0, true}, {2.0, 50.0, false}};
    for (Case const &c : cases) {
        kaxNumber n(c.nearPlane), f(c.farPlane);
        scene->Set(Near, &n);
        scene->Set(Far, &f);
        scene->SelfOperationNotify(KAX_OP_READ_END, scene, nullptr);
        EXPECT_DOUBLE_EQ(static_cast<double>(*Slot<kaxNumber>(*scene, Near)), c.repaired ? 0.1 : c.nearPlane);
        EXPECT_DOUBLE_EQ(static_cast<double>(*Slot<kaxNumber>(*scene, Far)), c.repaired ? 1000.0 : c.farPlane);
    }
    kaxNumber zero(0.0);
    scene->Set(Near, &zero);
    scene->SelfOperationNotify(KAX_OP_MATRIX, scene, nullptr); // not a copy or read: left
    EXPECT_DOUBLE_EQ(static_cast<double>(*Slot<kaxNumber>(*scene, Near)), 0.0);
}

// The machine's near and far planes are whatever bytes the value "Projection" holds, read as text:
// the value's type does not matter, only that the text gives two numbers with 0 < near < far.
TEST(SceneProjection, TheRegistryPairIsReadWhateverTheValueType)
{
    char const *before = std::getenv("KAX_REGISTRY");
    std::string const saved = before ? before : "";
    setenv("KAX_REGISTRY", (kaxtest::TestFolder() / "registry").c_str(), 1);
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Orvel\\Stellarix+2.5", 0, nullptr, 0, KEY_ALL_ACCESS,
                              nullptr, &key, nullptr),
              ERROR_SUCCESS);
    struct Case {
        DWORD type;
        char const *text;
        double nearPlane, farPlane;
    } const cases[] = {
        {REG_SZ, "2,500", 2.0, 500.0},
        {REG_EXPAND_SZ, "3,300", 3.0, 300.0},
        {REG_BINARY, "4,400", 4.0, 400.0},
        {REG_SZ, "5,2", 0.1, 1000.0},
    };
    for (Case const &c : cases) {
        // Binary bytes carry no terminator.
        DWORD const size = static_cast<DWORD>(std::strlen(c.text) + (c.type == REG_BINARY ? 0 : 1));
        ASSERT_EQ(RegSetValueExA(key, "Projection", 0, c.type, reinterpret_cast<BYTE const *>(c.text), size),
                  ERROR_SUCCESS);
        kaxLegacySimpleSceneModel model;
        model.Initialize();
        EXPECT_DOUBLE_EQ(static_cast<double>(*dynamic_cast<kaxNumber const *>(model.Gimme(Near))), c.nearPlane)
            << c.text;
        EXPECT_DOUBLE_EQ(static_cast<double>(*dynamic_cast<kaxNumber const *>(model.Gimme(Far))), c.farPlane)
            << c.text;
    }
    RegCloseKey(key);
    if (before)
        setenv("KAX_REGISTRY", saved.c_str(), 1);
    else
        unsetenv("KAX_REGISTRY");
}

TEST(SceneProjection, FieldOfViewKeepsTheNarrowSideAtFortyFiveDegrees)
{
    EXPECT_DOUBLE_EQ(kaxSceneCamera::FieldOfView(800, 400), 45.0);
    EXPECT_DOUBLE_EQ(kaxSceneCamera::FieldOfView(400, 400), 45.0);
    EXPECT_NEAR(kaxSceneCamera::FieldOfView(400, 800), 2.0 * std::atan(2.0 * std::tan(M_PI / 8)) * 180.0 / M_PI,
                1e-9);
    EXPECT_DOUBLE_EQ(kaxSceneCamera::Aspect(400, 800), 0.5);
    // A window folded to no height gives a finite projection, not a division by zero.
    for (auto [w, h] : {std::pair{300, 0}, std::pair{0, 0}, std::pair{0, 300}}) {
        kadMatrix44 const p = kaxSceneCamera::Projection(w, h, 0.1, 1000.0);
        for (int i = 0; i < 16; ++i)
            EXPECT_TRUE(std::isfinite(p.data()[i])) << w << "x" << h;
    }
}

TEST_F(Camera, LightPlacesHoldEightLightsOnce)
{
    std::vector<kaxLight> lights(9);
    for (unsigned i = 0; i < 8; ++i)
        EXPECT_EQ(scene->AttachLight(&lights[i]), i);
    EXPECT_EQ(scene->AttachLight(&lights[3]), 3u);
    EXPECT_EQ(scene->AttachLight(&lights[8]), 4294967295u);
    EXPECT_EQ(scene->AttachLight(nullptr), 4294967295u);
    EXPECT_TRUE(scene->DetachLight(&lights[2]));
    EXPECT_FALSE(scene->DetachLight(&lights[2]));
    EXPECT_EQ(scene->AttachLight(&lights[8]), 2u);
}

TEST_F(Camera, UpdateViewCarriesSlotChangesToTheWorkingCopies)
{
    kaxColor top(1, 0, 0, 1);
    scene->Set(UpperBackgroundColor, &top);
    EXPECT_EQ(scene->GetUpperBackground(), kadColor(1, 0, 0, 1));
    EXPECT_EQ(scene->GetLowerBackground(), kadColor(0.3f, 0.3f, 0.3f, 1));
    bool a = false, b = false, c = false, d = false, e = false;
    EXPECT_TRUE(scene->GetDrawMenu(a, b, c, d, e));
    EXPECT_TRUE(a && b && c && d && e);
    scene->SetDrawMenu(false, false, false, false, false);
    EXPECT_FALSE(scene->GetDrawMenu(a, b, c, d, e));
    EXPECT_EQ(scene->RefWindow(), window);
}

// ---------------------------------------------------------------------------------------------
// Mouse modes

TEST_F(Camera, ZoomDragMovesTheCameraHalfAPercentPerPixel)
{
    kernel.SetMouseMode(KAX_MOUSE_SCENE_ZOOM);
    Drag({{100, 100}, {100, 110}});
    // Eye centre 40 ahead; 10 pixels down move the camera 10 x 0.005 x 40 = 2 further away.
    ExpectVector(LookAt().GetVector(), 0, 0, -42);
    ExpectVector(scene->GetEyeCenter(), 0, 0, 0);
    EXPECT_EQ(kernel.RefMouseCapture(), nullptr); // the release ended the drag
    EXPECT_FALSE(kaxCoreKernel::IsMouseCapturing());
    EXPECT_EQ(host.record.captures, 1);
    EXPECT_EQ(host.record.releases, 1);
}

TEST_F(Camera, ControlLeftDragZoomsAndControlShiftLeftDragPans)
{
    Mouse(0x92A, 100, 100); // Control + left press: the zoom handler, no mode chosen
    Mouse(0x94A, 100, 90);
    Mouse(0x18A, 100, 90);
    ExpectVector(LookAt().GetVector(), 0, 0, -38);
    scene->InitializeLookat();
    Mouse(0xB2A, 100, 100); // Control + Shift + left: pan by a thousandth of the distance a pixel
    Mouse(0xB4A, 110, 95);
    Mouse(0x38A, 110, 95);
    ExpectVector(LookAt().GetVector(), 0.4f, 0.2f, -40);
}

TEST_F(Camera, RotateWithoutRollTurnsAboutTheUpAxisAndNeverOverThePole)
{
    // Plain left drag: the default scene handler. 50 pixels of a 100-pixel half side are 90 degrees.
    Drag({{100, 100}, {150, 100}});
    kadVector3 ahead(0, 0, -1);
    LookAt().GetInvert().Rotate(ahead);
    ExpectVector(ahead, 1, 0, 0);
    ExpectVector(LookAt().GetInvert().GetVector(), -40, 0, 0); // orbit about the eye centre

    scene->InitializeLookat();
    Drag({{100, 100}, {100, 190}}); // 162 degrees up: refused
    ExpectVector(LookAt().GetVector(), 0, 0, -40);
    kadVector3 up(0, 1, 0);
    LookAt().Rotate(up);
    ExpectVector(up, 0, 1, 0);
    Drag({{100, 100}, {100, 130}}); // 54 degrees: allowed
    up = kadVector3(0, 1, 0);
    LookAt().Rotate(up);
    EXPECT_NEAR(up.Y(), std::cos(54.0 * M_PI / 180.0), 1e-4);
}

TEST_F(Camera, TrackballOrbitsTheEyeCenter)
{
    kernel.SetMouseMode(KAX_MOUSE_SCENE_ROTATE);
    Drag({{100, 100}, {120, 100}});
    kadMatrix44 const m = LookAt();
    // The eye centre stays where it was in view coordinates: straight ahead, 40 away.
    kadVector3 e(0, 0, 0);
    m.Transform(e);
    ExpectVector(e, 0, 0, -40);
    EXPECT_GT(std::fabs(m(0, 2)), 0.1f); // turned about the vertical
}

TEST_F(Camera, BoxTranslateFollowsTheMouseOnThePitchGrid)
{
    scene->SetProjectionMatrix(kaxSceneCamera::Projection(200, 200, 0.1, 1000.0));
    kaxSimpleBox *box = NewChild();
    kernel.SetFocus(box);
    kernel.SetMouseMode(KAX_MOUSE_BOX_TRANSLATE);
    // At 40 units a pixel is 40 tan(22.5 deg) / 100 = 0.166 units.
    Mouse(0x82A, 100, 100);
    EXPECT_EQ(box->GetPosition(), kadPosition(0, 0, 0)); // the first event only anchors
    Mouse(0x84A, 130, 100); // 4.97 units: 5 on the grid
    EXPECT_EQ(box->GetPosition(), kadPosition(5, 0, 0));
    Mouse(0x84A, 131, 100); // the anchor followed the grid: 0.17 more rounds to nothing
    EXPECT_EQ(box->GetPosition(), kadPosition(5, 0, 0));
    Mouse(0x8A, 131, 100);

    host.record.keysDown = {'X'};
    kaxCoreKernel::SetPitch(2.0f);
    kernel.SetMouseMode(KAX_MOUSE_BOX_TRANSLATE);
    Mouse(0x82A, 100, 100);
    Mouse(0x84A, 130, 70); // diagonal: only the world x axis moves, by whole pitches
    EXPECT_EQ(box->GetPosition(), kadPosition(9, 0, 0));
    Mouse(0x8A, 130, 70);
    kaxCoreKernel::SetPitch(0.0f);
}

TEST_F(Camera, BoxRotateTurnsTheFocusBoxADegreeAPixel)
{
    kaxSimpleBox *box = NewChild();
    kernel.SetFocus(box);
    kernel.SetMouseMode(KAX_MOUSE_BOX_ROTATE);
    Drag({{100, 100}, {190, 100}});
    kadVector3 x(1, 0, 0);
    box->GetMatrix().Rotate(x);
    ExpectVector(x, 0, 0, -1);
}

TEST_F(Camera, DragsWithoutSceneOrFocusAreRefused)
{
    // Box modes need a focus box; every mode needs a scene in the current window.
    kernel.SetMouseMode(KAX_MOUSE_BOX_ROTATE);
    Mouse(0x40, 100, 100);
    EXPECT_FALSE(kaxCoreKernel::IsMouseCapturing());
    window->SetScene(nullptr);
    for (KAX_MOUSEMODE mode : {KAX_MOUSE_SCENE_ZOOM, KAX_MOUSE_SCENE_TRANSLATE, KAX_MOUSE_SCENE_ROTATE,
                               KAX_MOUSE_SCENE_ROTATE_NOROLL}) {
        kernel.SetMouseMode(mode);
        Mouse(0x40, 100, 100);
        EXPECT_FALSE(kaxCoreKernel::IsMouseCapturing()) << mode;
    }
    window->SetScene(scene);
}

TEST_F(Camera, ModeTwoAndSevenChooseNothing)
{
    for (KAX_MOUSEMODE mode : {static_cast<KAX_MOUSEMODE>(2), KAX_MOUSE_NONE}) {
        kernel.SetMouseMode(KAX_MOUSE_SCENE_ZOOM);
        int const releases = host.record.releases;
        kernel.SetMouseMode(mode);
        EXPECT_EQ(kernel.RefMouseCapture(), nullptr);
        EXPECT_EQ(host.record.releases, releases + 1);
    }
    kernel.SetEventHandler(KAX_MOUSE_BOX_TRANSLATE);
    EXPECT_EQ(kernel.RefSceneHandler(), nullptr);
    Drag({{100, 100}, {150, 100}});
    ExpectVector(LookAt().GetVector(), 0, 0, -40); // plain left drags have no handler now
}

// ---------------------------------------------------------------------------------------------
// Selection and pick elements

TEST(PickElement, KindsAndEquality)
{
    auto *b = reinterpret_cast<kaxSimpleBox *>(0x10), *c = reinterpret_cast<kaxSimpleBox *>(0x20);
    EXPECT_EQ(kaxPickElement().GetPickMode(), KAX_PICK_NONE);
    EXPECT_EQ(kaxPickElement(b).GetPickMode(), KAX_PICK_BOX);
    EXPECT_EQ(kaxPickElement(b, 1).GetPickMode(), KAX_PICK_FACE);
    EXPECT_EQ(kaxPickElement(b, 1, 2).GetPickMode(), KAX_PICK_POINT);
    EXPECT_EQ(kaxPickElement(b, 1, 2, 3).GetPickMode(), KAX_PICK_LINE);
    struct Case {
        kaxPickElement a, b;
        bool equal;
    } const cases[] = {
        {kaxPickElement(b, 2, 3, 7), kaxPickElement(b, 5, 7, 3), true}, // an edge is its vertex pair
        {kaxPickElement(b, 2, 3, 7), kaxPickElement(b, 2, 3, 8), false},
        {kaxPickElement(b, 2, 3), kaxPickElement(b, 9, 3), true}, // a vertex whatever its face
        {kaxPickElement(b, 2), kaxPickElement(b, 3), false},
        {kaxPickElement(b), kaxPickElement(c), false},
        {kaxPickElement(b), kaxPickElement(b, 0), false},
        {kaxPickElement(), kaxPickElement(nullptr, 4), true},
    };
    for (Case const &k : cases)
        EXPECT_EQ(k.a == k.b, k.equal);
}

TEST_F(Camera, SelectionKeepsOneOfEachAndFollowsRemovals)
{
    kaxSelectManager &sel = kernel.RefSelectManager();
    kaxSimpleBox *a = NewChild(), *b = NewChild(), *c = NewChild();
    sel.Select(kaxPickElement(a, 1));
    sel.Select(kaxPickElement(a, 1));
    sel.Select(kaxPickElement(b, 0, 4, 5));
    sel.Select(kaxPickElement(c));
    sel.Select(kaxPickElement(a, 2));
    EXPECT_EQ(sel.RefSelectElement().GetLength(), 4u);
    EXPECT_EQ(sel.Search(kaxPickElement(c)), 2);
    EXPECT_TRUE(sel.Deselect(kaxPickElement(b, 3, 5, 4))); // swapped vertices, other face
    EXPECT_FALSE(sel.IsSelectedBox(b));
    // A box deleted while selected leaves the selection; the others keep their order.
    a->Destroy();
    ASSERT_EQ(sel.RefSelectElement().GetLength(), 1u);
    EXPECT_TRUE(sel.RefSelectElement().At(0) == kaxPickElement(c));
    EXPECT_FALSE(sel.IsSelectedBox(a));

    sel.DeselectAll();
    EXPECT_EQ(sel.RefSelectElement().GetLength(), 0u);
    kaxSelectManager alone;
    alone.SelectAll();
    EXPECT_EQ(alone.RefSelectElement().GetLength(), 0u);
}

// ---------------------------------------------------------------------------------------------
// Guards on what comes in messages

TEST_F(Camera, BoxMessagesNameOnlyLiveBoxesOfThisKernel)
{
    std::vector<std::string> log;
    auto *mine = new LogBox(&kernel, &log, "mine");
    mine->Initialize();
    mine->Compose(scene);
    TestKernel other;
    auto *foreign = new LogBox(&other, &log, "foreign");
    kaxBoxMessageInfo info(3, nullptr);
    auto send = [&](void const *box) {
        MSG m = Message(hwnd, 0x8000, reinterpret_cast<WPARAM>(box), reinterpret_cast<LPARAM>(&info));
        return kernel.SendSystemEvent(&m);
    };
    EXPECT_TRUE(send(mine));
    EXPECT_EQ(mine->messages.size(), 1u);
    EXPECT_FALSE(send(foreign));
    EXPECT_TRUE(foreign->messages.empty());
    EXPECT_FALSE(send(reinterpret_cast<void *>(0x1234)));
    EXPECT_FALSE(send(nullptr));
    auto *gone = new LogBox(&kernel, &log, "gone");
    gone->Destroy();
    EXPECT_FALSE(send(gone));
    foreign->Destroy();
    mine->Destroy(); // before the log it writes to goes
}

TEST_F(Camera, ATimerStopsOnTheWindowItStartedOn)
{
    struct Quiet : kaxHandler {
    } handler;
    kaxTimer timer(&kernel, &handler, 20);
    ASSERT_TRUE(timer.Start(1));
    kernel.CreateIBWindow(Handle(0x300)); // the current window changes meanwhile
    EXPECT_TRUE(timer.Stop());
    ASSERT_EQ(host.record.timerWindowsKilled.size(), 1u);
    EXPECT_EQ(host.record.timerWindowsKilled[0], hwnd);
}
