// The scene-environment dialog on a scene box of each background kind: what binding shows, what
// editing changes in the dialog, and what applying writes into the slots (at once while the box
// is ticked). The colour picker is answered by the test.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "ColorPicker.h"
#include "SceneEnvDlg.h"
#include "colour_dialog_test_support.h"
#include "kaxColor.h"
#include "kaxLight.h"
#include "kaxSimpleBox.h"
#include "kaxWin32CoreKernel.h"

namespace {

// The owner of the dialog: counts the redraw requests.
class Owner : public CWnd {
public:
    int redraws = 0;
    bool Make()
    {
        return CreateEx(0, AfxRegisterWndClass(0), "owner", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr) != FALSE;
    }
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_ENV_REDRAW_SCENE)
            ++redraws;
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

kadColor ColorOf(kaxSimpleBox *box, char const *slot)
{
    auto const *c = dynamic_cast<kaxColor const *>(box->Gimme(StrPtr(slot)));
    return c ? static_cast<kadColor const &>(*c) : kadColor(-1, -1, -1, -1);
}

kaxLight LightOf(kaxSimpleBox *box, char const *slot)
{
    auto const *l = dynamic_cast<kaxLight const *>(box->Gimme(StrPtr(slot)));
    return l ? *l : kaxLight();
}

std::string Text(CWnd &dialog, int id)
{
    CString s;
    dialog.GetDlgItemText(id, s);
    return s.str();
}

void Commit(CWnd &dialog, int id, char const *text)
{
    dialog.SetDlgItemText(id, text);
    dialog.SendMessage(WM_COMMAND, MAKEWPARAM(id, EN_KILLFOCUS),
                       reinterpret_cast<LPARAM>(dialog.GetDlgItem(id)->m_hWnd));
}

void Click(CWnd &dialog, int id)
{
    dialog.SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(dialog.GetDlgItem(id)->m_hWnd));
}

class SceneEnv : public colourtest::DialogTest {
protected:
    void SetUp() override
    {
        colourtest::DialogTest::SetUp();
        ASSERT_TRUE(owner.Make());
        dialog = new CSceneEnvDlg(&owner);
        ASSERT_TRUE(dialog->Create());
        dialog->ShowWindow(SW_SHOW);
    }
    void TearDown() override
    {
        dialog->DestroyWindow();
        delete dialog;
        for (kaxSimpleBox *box : boxes)
            box->Destroy();
        owner.DestroyWindow();
        colourtest::DialogTest::TearDown();
    }

    // A scene box with the named colour slots and, unless left out, both lights.
    kaxSimpleBox *Scene(std::vector<std::pair<char const *, kadColor>> const &colours, bool lights = true)
    {
        kaxSimpleBox *box = kernel.CreateBoxInstance(StrPtr("kaxSimpleBox"));
        boxes.push_back(box);
        for (auto const &[name, colour] : colours) {
            kaxColor const c(colour);
            box->AddSlot(StrPtr(name), &c, StrPtr(name));
        }
        if (lights) {
            kaxLight head(kadColor(0.5f, 0.25f, 1.0f, 0.5f), kadColor(0.2f, 0.4f, 0.6f, 1), kadColor(0, 0, 0, 1),
                          kadTuple4(1.5f, -2, 0.25f, 0), KAX_LIGHT_POS_DIRECTIONAL, KAX_LIGHT_STYLE_HEAD);
            head.SetSpotCutoff(45);
            head.SetAttenuation1(0.125f);
            kaxLight sun(kadColor(0.1f, 0.1f, 0.1f, 1), kadColor(1, 1, 1, 1), kadColor(1, 0, 0, 1),
                         kadTuple4(0, 10, 0, 1), KAX_LIGHT_POS_POSITIONAL);
            box->AddSlot(StrPtr("HeadLight"), &head, StrPtr("HeadLight"));
            box->AddSlot(StrPtr("SunLight"), &sun, StrPtr("SunLight"));
        }
        return box;
    }

    CWnd &Item(int id) { return *dialog->GetDlgItem(id); }

    kaxWin32CoreKernel kernel;
    std::vector<kaxSimpleBox *> boxes;
    Owner owner;
    CSceneEnvDlg *dialog = nullptr;
};

TEST_F(SceneEnv, EachKindOfSceneBoxShowsAndTakesItsBackgrounds)
{
    // Orange and blue, with alphas that the dialog does not take over.
    kadColor const orange(1, 0.5f, 0, 0.25f), blue(0, 0, 1, 0.5f), grey(0.5f, 0.5f, 0.5f, 1);
    struct Kind {
        std::vector<std::pair<char const *, kadColor>> slots;
        bool second;            // the second swatch is enabled and shows blue
        char const *written[2]; // the slots that receive the two colours
    } const kinds[] = {
        {{{"BackgroundColor", orange}}, false, {"BackgroundColor", nullptr}},
        {{{"BGColor1", orange}, {"BGColor2", blue}}, true, {"BGColor1", "BGColor2"}},
        {{{"UpperBackgroundColor", orange}, {"LowerBackgroundColor", blue}}, true,
         {"UpperBackgroundColor", "LowerBackgroundColor"}},
        // One colour wins over a pair; half a pair is read under the other names but written under
        // the first name found.
        {{{"BackgroundColor", orange}, {"BGColor1", grey}, {"BGColor2", grey}}, false, {"BackgroundColor", nullptr}},
        {{{"BGColor1", grey}, {"UpperBackgroundColor", orange}, {"LowerBackgroundColor", blue}}, true,
         {"BGColor1", "LowerBackgroundColor"}},
    };
    for (Kind const &k : kinds) {
        SCOPED_TRACE(k.written[0]);
        kaxSimpleBox *scene = Scene(k.slots);
        dialog->SetScene(scene);
        EXPECT_EQ(Item(IDC_ENV_BACKGROUND2).IsWindowEnabled() != FALSE, k.second);
        EXPECT_FLOAT_EQ(dialog->GetBackground(0).GetA(), 1.0f);
        // The swatches show the colours, truncated to bytes; a disabled second swatch shows none.
        Item(IDC_ENV_BACKGROUND1).Invalidate();
        EXPECT_EQ(colourtest::WindowPixel(Item(IDC_ENV_BACKGROUND1), 8, 5), RGB(255, 127, 0));
        Item(IDC_ENV_BACKGROUND2).Invalidate();
        EXPECT_EQ(colourtest::WindowPixel(Item(IDC_ENV_BACKGROUND2), 8, 5) == RGB(0, 0, 255), k.second);
        dialog->Apply();
        kadColor const first = ColorOf(scene, k.written[0]);
        EXPECT_FLOAT_EQ(first.GetG(), 0.5f);
        EXPECT_FLOAT_EQ(first.GetA(), 1.0f);
        if (k.written[1]) {
            kadColor const second = ColorOf(scene, k.written[1]);
            EXPECT_FLOAT_EQ(second.GetB(), 1.0f);
            EXPECT_FLOAT_EQ(second.GetA(), 1.0f);
        }
    }
}

TEST_F(SceneEnv, BindingShowsTheLights)
{
    kaxSimpleBox *scene = Scene({{"BackgroundColor", kadColor(0, 0, 0, 1)}});
    dialog->SetScene(scene);
    struct Shown {
        int id;
        char const *text;
    } const shown[] = {
        {IDC_ENV_HEAD_AMBIENT_EDIT, "100"}, {IDC_ENV_HEAD_DIFFUSE_EDIT, "60"}, {IDC_ENV_HEAD_SPECULAR_EDIT, "0"},
        {IDC_ENV_SUN_AMBIENT_EDIT, "10"},   {IDC_ENV_SUN_DIFFUSE_EDIT, "100"}, {IDC_ENV_SUN_SPECULAR_EDIT, "100"},
        {IDC_ENV_HEAD_X, "1.5"},            {IDC_ENV_HEAD_Y, "-2"},            {IDC_ENV_HEAD_Z, "0.25"},
        {IDC_ENV_SUN_X, "0"},               {IDC_ENV_SUN_Y, "10"},             {IDC_ENV_SUN_Z, "0"},
    };
    for (Shown const &s : shown)
        EXPECT_EQ(Text(*dialog, s.id), s.text) << s.id;
    EXPECT_EQ(dialog->IsDlgButtonChecked(IDC_ENV_HEAD_DIRECTION), 1u);
    EXPECT_EQ(dialog->IsDlgButtonChecked(IDC_ENV_SUN_POSITION), 1u);
    // The head light's position radio is there but cannot be chosen.
    EXPECT_FALSE(Item(IDC_ENV_HEAD_POSITION).IsWindowEnabled());
    float hsv[3];
    dialog->GetLightHsv(CSceneEnvDlg::Head, CSceneEnvDlg::Ambient, hsv);
    EXPECT_NEAR(hsv[0], 260.0f, 1e-3); // (0.5, 0.25, 1): blue is largest, hue 240 + (0.5 - 0.25) / 0.75 * 60
    EXPECT_NEAR(hsv[1], 0.75f, 1e-6);
    EXPECT_FLOAT_EQ(hsv[2], 1.0f);
    // The light swatches show their colours.
    Item(IDC_ENV_HEAD_AMBIENT).Invalidate();
    EXPECT_EQ(colourtest::WindowPixel(Item(IDC_ENV_HEAD_AMBIENT), 5, 5), RGB(127, 63, 255));
}

// Tab goes through the controls in the order the dialog sets: each control it names was moved to
// the end in turn, so the sliders, which it does not name, come first in their template order.
// The head light's position radio is disabled and the sun's is not a tab stop.
TEST_F(SceneEnv, TabFollowsTheOrderTheDialogSets)
{
    Item(IDC_ENV_HEAD_AMBIENT_SLIDER).SetFocus();
    std::vector<int> walked;
    for (int i = 0; i < 24; ++i) {
        CWnd *focus = CWnd::GetFocus();
        walked.push_back(focus ? focus->GetDlgCtrlID() : -1);
        dialog->NextDlgCtrl();
    }
    std::vector<int> const expected = {
        IDC_ENV_HEAD_AMBIENT_SLIDER, IDC_ENV_HEAD_SPECULAR_SLIDER, IDC_ENV_HEAD_DIFFUSE_SLIDER,
        IDC_ENV_SUN_AMBIENT_SLIDER,  IDC_ENV_SUN_SPECULAR_SLIDER,  IDC_ENV_SUN_DIFFUSE_SLIDER,
        IDC_ENV_HEAD_AMBIENT_EDIT,   IDC_ENV_HEAD_SPECULAR_EDIT,   IDC_ENV_HEAD_DIFFUSE_EDIT,
        IDC_ENV_HEAD_X,              IDC_ENV_HEAD_Y,               IDC_ENV_HEAD_Z,
        IDC_ENV_HEAD_DIRECTION,      IDC_ENV_SUN_AMBIENT_EDIT,     IDC_ENV_SUN_SPECULAR_EDIT,
        IDC_ENV_SUN_DIFFUSE_EDIT,    IDC_ENV_SUN_X,                IDC_ENV_SUN_Y,
        IDC_ENV_SUN_Z,               IDC_ENV_SUN_DIRECTION,        IDC_ENV_APPLY_AT_ONCE,
        IDOK,                        IDCANCEL,                     IDC_ENV_HEAD_AMBIENT_SLIDER,
    };
    EXPECT_EQ(walked, expected);
}

TEST_F(SceneEnv, SlidersAndEditsChangeTheValueAndKeepHueAndSaturation)
{
    kaxSimpleBox *scene = Scene({{"BackgroundColor", kadColor(0, 0, 0, 1)}});
    dialog->SetScene(scene);
    float rgb[3];
    // The slider down to 0 and back to 60: the diffuse colour comes back.
    dialog->SendMessage(RICHSLIDER_MOVED, IDC_ENV_HEAD_DIFFUSE_SLIDER, 0);
    EXPECT_EQ(Text(*dialog, IDC_ENV_HEAD_DIFFUSE_EDIT), "0");
    dialog->GetLightRgb(CSceneEnvDlg::Head, CSceneEnvDlg::Diffuse, rgb);
    EXPECT_EQ(rgb[0] + rgb[1] + rgb[2], 0.0f);
    dialog->SendMessage(RICHSLIDER_MOVED, IDC_ENV_HEAD_DIFFUSE_SLIDER, 60);
    EXPECT_EQ(Text(*dialog, IDC_ENV_HEAD_DIFFUSE_EDIT), "60");
    dialog->GetLightRgb(CSceneEnvDlg::Head, CSceneEnvDlg::Diffuse, rgb);
    EXPECT_NEAR(rgb[0], 0.2f, 1e-6);
    EXPECT_NEAR(rgb[1], 0.4f, 1e-6);
    EXPECT_NEAR(rgb[2], 0.6f, 1e-6);
    // A colour that was black has no hue or saturation: it comes back grey.
    Commit(*dialog, IDC_ENV_HEAD_SPECULAR_EDIT, "50");
    dialog->GetLightRgb(CSceneEnvDlg::Head, CSceneEnvDlg::Specular, rgb);
    EXPECT_FLOAT_EQ(rgb[0], 0.5f);
    EXPECT_FLOAT_EQ(rgb[1], 0.5f);
    EXPECT_FLOAT_EQ(rgb[2], 0.5f);
    // Position, direction and mode.
    Commit(*dialog, IDC_ENV_SUN_Y, "-3.5");
    EXPECT_FLOAT_EQ(dialog->GetLightPosition(CSceneEnvDlg::Sun)[1], -3.5f);
    Click(*dialog, IDC_ENV_SUN_DIRECTION);
    EXPECT_FALSE(dialog->IsLightPositional(CSceneEnvDlg::Sun));
    // Nothing reached the scene yet.
    EXPECT_EQ(owner.redraws, 0);
    EXPECT_FLOAT_EQ(LightOf(scene, "HeadLight").GetSpecular().GetR(), 0.0f);
    EXPECT_EQ(LightOf(scene, "SunLight").GetPositionMode(), KAX_LIGHT_POS_POSITIONAL);
}

TEST_F(SceneEnv, ApplyWritesTheLightsAndKeepsTheirOtherParameters)
{
    kaxSimpleBox *scene = Scene({{"UpperBackgroundColor", kadColor(0, 0, 0, 1)},
                                 {"LowerBackgroundColor", kadColor(0, 0, 0, 1)}});
    dialog->SetScene(scene);
    Commit(*dialog, IDC_ENV_HEAD_SPECULAR_EDIT, "50");
    Commit(*dialog, IDC_ENV_HEAD_X, "7");
    Click(*dialog, IDC_ENV_SUN_DIRECTION);
    Click(*dialog, IDOK); // applies; the dialog stays
    EXPECT_TRUE(dialog->IsWindowVisible());
    EXPECT_EQ(owner.redraws, 1);
    kaxLight const head = LightOf(scene, "HeadLight");
    EXPECT_FLOAT_EQ(head.GetSpecular().GetG(), 0.5f);
    EXPECT_FLOAT_EQ(head.GetAmbient().GetR(), 0.5f);
    EXPECT_FLOAT_EQ(head.GetAmbient().GetA(), 1.0f); // colours are written with alpha 1
    EXPECT_FLOAT_EQ(head.GetPosition()[0], 7.0f);
    EXPECT_FLOAT_EQ(head.GetSpotCutoff(), 45.0f);
    EXPECT_FLOAT_EQ(head.GetAttenuation1(), 0.125f);
    EXPECT_EQ(head.GetStyle(), KAX_LIGHT_STYLE_HEAD);
    EXPECT_EQ(LightOf(scene, "SunLight").GetPositionMode(), KAX_LIGHT_POS_DIRECTIONAL);
    // Enter in a brightness edit commits the number and applies.
    Item(IDC_ENV_SUN_AMBIENT_EDIT).SetWindowText("25");
    MSG enter{Item(IDC_ENV_SUN_AMBIENT_EDIT).m_hWnd, WM_KEYDOWN, VK_RETURN, 1, 0, {0, 0}};
    EXPECT_TRUE(AfxGetApp()->PreTranslateMessage(&enter));
    EXPECT_EQ(owner.redraws, 2);
    EXPECT_NEAR(LightOf(scene, "SunLight").GetAmbient().GetR(), 0.25f, 1e-6);
    // Close hides the dialog and keeps it.
    Click(*dialog, IDCANCEL);
    EXPECT_TRUE(::IsWindow(dialog->m_hWnd));
    EXPECT_FALSE(dialog->IsWindowVisible());
}

TEST_F(SceneEnv, TickedChangesReachTheSceneAtOnce)
{
    kaxSimpleBox *scene = Scene({{"BGColor1", kadColor(0, 0, 0, 1)}, {"BGColor2", kadColor(0, 0, 0, 1)}});
    dialog->SetScene(scene);
    dialog->CheckDlgButton(IDC_ENV_APPLY_AT_ONCE, 1);
    Click(*dialog, IDC_ENV_APPLY_AT_ONCE);
    EXPECT_TRUE(dialog->IsApplyingAtOnce());
    EXPECT_EQ(owner.redraws, 1);
    EXPECT_FALSE(Item(IDOK).IsWindowEnabled());
    struct Change {
        char const *what;
        void (*make)(CSceneEnvDlg &);
        bool (*seen)(kaxSimpleBox *);
    } const changes[] = {
        {"slider", [](CSceneEnvDlg &d) { d.SendMessage(RICHSLIDER_MOVED, IDC_ENV_SUN_DIFFUSE_SLIDER, 20); },
         [](kaxSimpleBox *s) { return std::fabs(LightOf(s, "SunLight").GetDiffuse().GetG() - 0.2f) < 1e-6f; }},
        {"brightness", [](CSceneEnvDlg &d) { Commit(d, IDC_ENV_SUN_AMBIENT_EDIT, "0"); },
         [](kaxSimpleBox *s) { return LightOf(s, "SunLight").GetAmbient().GetR() == 0.0f; }},
        {"position", [](CSceneEnvDlg &d) { Commit(d, IDC_ENV_HEAD_Z, "-1"); },
         [](kaxSimpleBox *s) { return LightOf(s, "HeadLight").GetPosition()[2] == -1.0f; }},
        {"mode", [](CSceneEnvDlg &d) { Click(d, IDC_ENV_SUN_DIRECTION); },
         [](kaxSimpleBox *s) { return LightOf(s, "SunLight").GetPositionMode() == KAX_LIGHT_POS_DIRECTIONAL; }},
    };
    for (Change const &c : changes) {
        int const before = owner.redraws;
        c.make(*dialog);
        EXPECT_TRUE(c.seen(scene)) << c.what;
        EXPECT_EQ(owner.redraws, before + 1) << c.what;
    }
    // Unticked: the apply button comes back and changes wait for it.
    dialog->CheckDlgButton(IDC_ENV_APPLY_AT_ONCE, 0);
    Click(*dialog, IDC_ENV_APPLY_AT_ONCE);
    EXPECT_TRUE(Item(IDOK).IsWindowEnabled());
    int const before = owner.redraws;
    dialog->SendMessage(RICHSLIDER_MOVED, IDC_ENV_SUN_DIFFUSE_SLIDER, 90);
    EXPECT_EQ(owner.redraws, before);
    EXPECT_NEAR(LightOf(scene, "SunLight").GetDiffuse().GetG(), 0.2f, 1e-6);
}

TEST_F(SceneEnv, SwatchesRunThePickerAndCancelChangesNothing)
{
    kaxSimpleBox *scene = Scene({{"BGColor1", kadColor(1, 0, 0, 1)}, {"BGColor2", kadColor(0, 0, 0, 1)}});
    dialog->SetScene(scene);
    dialog->CheckDlgButton(IDC_ENV_APPLY_AT_ONCE, 1);
    Click(*dialog, IDC_ENV_APPLY_AT_ONCE);
    int const redraws = owner.redraws;
    // Cancelled: the picker opened with the colour, nothing changes and nothing is applied.
    std::string opened;
    AfxSetDialogHook([&](CDialog &d) {
        opened = Text(d, IDC_PICKER_RED_EDIT) + "," + Text(d, IDC_PICKER_GREEN_EDIT) + "," +
                 Text(d, IDC_PICKER_BLUE_EDIT);
        d.SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED));
    });
    dialog->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_ENV_BACKGROUND1, STN_CLICKED),
                        reinterpret_cast<LPARAM>(Item(IDC_ENV_BACKGROUND1).m_hWnd));
    EXPECT_EQ(opened, "255,0,0");
    EXPECT_EQ(owner.redraws, redraws);
    EXPECT_FLOAT_EQ(dialog->GetBackground(0).GetR(), 1.0f);
    // Picked: the bytes times 1/255 reach the scene at once.
    AfxSetDialogHook([&](CDialog &d) {
        d.SetDlgItemText(IDC_PICKER_GREEN_EDIT, "51");
        d.SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED));
    });
    dialog->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_ENV_BACKGROUND2, STN_CLICKED),
                        reinterpret_cast<LPARAM>(Item(IDC_ENV_BACKGROUND2).m_hWnd));
    EXPECT_FLOAT_EQ(ColorOf(scene, "BGColor2").GetG(), 51 * 0.003921569f);
    EXPECT_EQ(owner.redraws, redraws + 1);
    // A light swatch: the value shown follows the picked colour.
    AfxSetDialogHook([&](CDialog &d) {
        d.SetDlgItemText(IDC_PICKER_RED_EDIT, "0");
        d.SetDlgItemText(IDC_PICKER_GREEN_EDIT, "0");
        d.SetDlgItemText(IDC_PICKER_BLUE_EDIT, "102");
        d.SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED));
    });
    dialog->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_ENV_SUN_SPECULAR, STN_CLICKED),
                        reinterpret_cast<LPARAM>(Item(IDC_ENV_SUN_SPECULAR).m_hWnd));
    EXPECT_EQ(Text(*dialog, IDC_ENV_SUN_SPECULAR_EDIT), "40");
    EXPECT_FLOAT_EQ(LightOf(scene, "SunLight").GetSpecular().GetB(), 102 * 0.003921569f);
}

TEST_F(SceneEnv, WithoutASceneOrItsLightsNothingIsWritten)
{
    // No scene: apply only asks for a redraw.
    dialog->SetScene(nullptr);
    dialog->Apply();
    EXPECT_EQ(owner.redraws, 1);
    // A scene box without lights keeps the dialog's light values and gets no light slots.
    kaxSimpleBox *bare = Scene({{"BackgroundColor", kadColor(0, 1, 0, 1)}}, false);
    dialog->SetScene(bare);
    Commit(*dialog, IDC_ENV_HEAD_AMBIENT_EDIT, "30");
    dialog->Apply();
    EXPECT_EQ(bare->RefSlot(StrPtr("HeadLight")), nullptr);
    EXPECT_EQ(bare->RefSlot(StrPtr("SunLight")), nullptr);
    EXPECT_FLOAT_EQ(ColorOf(bare, "BackgroundColor").GetG(), 1.0f);
    EXPECT_EQ(owner.redraws, 2);
}

} // namespace
