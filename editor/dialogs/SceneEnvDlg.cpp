/*
 * Edits the background colours and the two lights of a scene box. SetScene copies the box's values
 * into m_background1, m_background2 and m_lights; the control handlers change those copies, and
 * Apply writes them back and asks the owner to redraw. The editing handlers end in
 * ApplyIfImmediate, so with the check box set a change reaches the scene at once, otherwise on the
 * apply button or Enter. Each light colour is held both as RGB and as HSV, and code that changes
 * one must update the other. OnCtlColor paints the swatches from these members.
 */
#include "SceneEnvDlg.h"

#include <cstdio>
#include <cstdlib>

#include "ColorDialogsUtil.h"
#include "ColorPicker.h"
#include "ColorSpace.h"
#include "kaxColor.h"
#include "kaxLight.h"
#include "kaxSimpleBox.h"

namespace {

// 1 / 255, the step from a picker channel to 0..1: 128 becomes about 0.502.
constexpr float kByteToUnit = 0.003921569f;
constexpr float kPercent = 0.01f;

// The slot names of the scene boxes: one background colour, or two under either pair of names.
char const kBackground[] = "BackgroundColor";
char const kBGColor1[] = "BGColor1";
char const kBGColor2[] = "BGColor2";
char const kUpperBackground[] = "UpperBackgroundColor";
char const kLowerBackground[] = "LowerBackgroundColor";
// The index here is also the first index of m_lights and of the tables below, so head light before
// sun light must hold in all of them.
char const *const kLightSlots[2] = {"HeadLight", "SunLight"};

// Controls by light (head, sun) and colour (ambient, specular, diffuse).
int const kSwatches[2][3] = {{IDC_ENV_HEAD_AMBIENT, IDC_ENV_HEAD_SPECULAR, IDC_ENV_HEAD_DIFFUSE},
                             {IDC_ENV_SUN_AMBIENT, IDC_ENV_SUN_SPECULAR, IDC_ENV_SUN_DIFFUSE}};
// Columns follow the order of kSwatches, because RowOfControl turns a column into a Part with a
// cast.
int const kSliders[2][3] = {
    {IDC_ENV_HEAD_AMBIENT_SLIDER, IDC_ENV_HEAD_SPECULAR_SLIDER, IDC_ENV_HEAD_DIFFUSE_SLIDER},
    {IDC_ENV_SUN_AMBIENT_SLIDER, IDC_ENV_SUN_SPECULAR_SLIDER, IDC_ENV_SUN_DIFFUSE_SLIDER}};
int const kBrightnessEdits[2][3] = {
    {IDC_ENV_HEAD_AMBIENT_EDIT, IDC_ENV_HEAD_SPECULAR_EDIT, IDC_ENV_HEAD_DIFFUSE_EDIT},
    {IDC_ENV_SUN_AMBIENT_EDIT, IDC_ENV_SUN_SPECULAR_EDIT, IDC_ENV_SUN_DIFFUSE_EDIT}};
// Here a column is an axis, not a colour, so RowOfControl does not search this table.
int const kPositionEdits[2][3] = {{IDC_ENV_HEAD_X, IDC_ENV_HEAD_Y, IDC_ENV_HEAD_Z},
                                  {IDC_ENV_SUN_X, IDC_ENV_SUN_Y, IDC_ENV_SUN_Z}};
// Column 1 means positional; RefreshControls and OnModeChosen both rely on it.
int const kModeRadios[2][2] = {{IDC_ENV_HEAD_DIRECTION, IDC_ENV_HEAD_POSITION},
                               {IDC_ENV_SUN_DIRECTION, IDC_ENV_SUN_POSITION}};

kaxColor const *ColorSlot(kaxSimpleBox const *scene, char const *name)
{
    // The cast gives null when the slot's value is null or of another type, and SetScene then
    // keeps the colour it had.
    return dynamic_cast<kaxColor const *>(scene->Gimme(StrPtr(name)));
}

bool HasSlot(kaxSimpleBox const *scene, char const *name)
{
    return scene->RefSlot(StrPtr(name)) != nullptr;
}

// A colour channel 0..1 as a byte, truncated.
BYTE ChannelByte(float c)
{
    // Clamping follows the scaling: 0.5 gives 127, while 1.2 gives 306 and so 255.
    int const v = TruncatedInt(c * 255.0f);
    return BYTE(v < 0 ? 0 : v > 255 ? 255 : v);
}

COLORREF SwatchColor(float r, float g, float b)
{
    return RGB(ChannelByte(r), ChannelByte(g), ChannelByte(b));
}

float EditNumber(CWnd &dialog, int id)
{
    CString text;
    dialog.GetDlgItemText(id, text);
    return float(std::atof(text));
}

// Runs the colour picker on a colour; false when the user cancelled.
bool PickColor(float rgb[3])
{
    // The picker works in bytes, so an accepted colour comes back in steps of 1 / 255; on cancel
    // rgb keeps its exact values.
    CColorPickerDlg picker(ChannelByte(rgb[0]), ChannelByte(rgb[1]), ChannelByte(rgb[2]), nullptr);
    if (picker.DoModal() != IDOK)
        return false;
    int r = 0, g = 0, b = 0;
    picker.GetRGB(r, g, b);
    rgb[0] = float(r) * kByteToUnit;
    rgb[1] = float(g) * kByteToUnit;
    rgb[2] = float(b) * kByteToUnit;
    return true;
}

} // namespace

// The range entries match by number, so the ids between each pair of bounds must include every
// control meant; the handlers then look the id up in the tables.
BEGIN_MESSAGE_MAP(CSceneEnvDlg, CDialog)
    ON_WM_CTLCOLOR()
    ON_CONTROL_RANGE(STN_CLICKED, IDC_ENV_BACKGROUND1, IDC_ENV_BACKGROUND2, &CSceneEnvDlg::OnBackgroundClicked)
    ON_CONTROL_RANGE(STN_CLICKED, IDC_ENV_HEAD_AMBIENT, IDC_ENV_SUN_SPECULAR, &CSceneEnvDlg::OnLightSwatchClicked)
    ON_CONTROL_RANGE(EN_KILLFOCUS, IDC_ENV_HEAD_X, IDC_ENV_SUN_DIFFUSE_EDIT, &CSceneEnvDlg::OnEditCommitted)
    ON_CONTROL_RANGE(BN_CLICKED, IDC_ENV_HEAD_DIRECTION, IDC_ENV_SUN_POSITION, &CSceneEnvDlg::OnModeChosen)
    ON_BN_CLICKED(IDC_ENV_APPLY_AT_ONCE, &CSceneEnvDlg::OnApplyAtOnceClicked)
END_MESSAGE_MAP()

CSceneEnvDlg::CSceneEnvDlg(CWnd *parent) : CDialog(IDD, parent), m_pOwner(parent)
{
    RegisterColorDialogTemplates();
}

CSceneEnvDlg::~CSceneEnvDlg() = default;

BOOL CSceneEnvDlg::Create()
{
    return CDialog::Create(IDD, m_pOwner);
}

CWnd *CSceneEnvDlg::Owner() const
{
    // Made without a parent, the dialog belongs to the main window.
    return m_pOwner ? m_pOwner : AfxGetMainWnd();
}

void CSceneEnvDlg::GetLightRgb(Light light, Part part, float rgb[3]) const
{
    for (int i = 0; i < 3; ++i)
        rgb[i] = m_lights[light].parts[part].rgb[i];
}

void CSceneEnvDlg::GetLightHsv(Light light, Part part, float hsv[3]) const
{
    for (int i = 0; i < 3; ++i)
        hsv[i] = m_lights[light].parts[part].hsv[i];
}

// When it returns false, light and part are left untouched, so callers must test the result before
// they use them.
bool CSceneEnvDlg::RowOfControl(int id, Light &light, Part &part)
{
    for (int l = 0; l < 2; ++l)
        for (int p = 0; p < 3; ++p)
            if (id == kSwatches[l][p] || id == kSliders[l][p] || id == kBrightnessEdits[l][p]) {
                light = Light(l);
                part = Part(p);
                return true;
            }
    return false;
}

void CSceneEnvDlg::DoDataExchange(CDataExchange *dx)
{
    CDialog::DoDataExchange(dx);
    for (int l = 0; l < 2; ++l)
        for (int p = 0; p < 3; ++p) {
            DDX_Control(dx, kSliders[l][p], m_sliders[l][p]);
            DDX_Control(dx, kBrightnessEdits[l][p], m_brightness[l][p]);
            DDX_Control(dx, kPositionEdits[l][p], m_position[l][p]);
        }
    DDX_Control(dx, IDOK, m_apply);
    DDX_Control(dx, IDCANCEL, m_close);
    DDX_Check(dx, IDC_ENV_APPLY_AT_ONCE, m_applyImmediately);
}

BOOL CSceneEnvDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    m_swatchBrush.DeleteObject();
    m_swatchColor = SwatchColor(m_background1.GetR(), m_background1.GetG(), m_background1.GetB());
    m_swatchBrush.CreateSolidBrush(m_swatchColor);
    for (int l = 0; l < 2; ++l)
        for (int p = 0; p < 3; ++p) {
            m_brightness[l][p].SetFont(GetFont());
            m_position[l][p].SetFont(GetFont());
            m_position[l][p].SetRealMode(true);
            m_brightness[l][p].SetIntRange(0, 100);
            // Sliders and brightness edits work in percent, while the HSV value is kept as 0..1.
            m_sliders[l][p].SetRange(0, 100);
        }
    UpdateData(FALSE);
    SetTabOrder(*this, {IDC_ENV_HEAD_AMBIENT_EDIT, IDC_ENV_HEAD_SPECULAR_EDIT, IDC_ENV_HEAD_DIFFUSE_EDIT,
                        IDC_ENV_HEAD_X, IDC_ENV_HEAD_Y, IDC_ENV_HEAD_Z, IDC_ENV_HEAD_DIRECTION, IDC_ENV_HEAD_POSITION,
                        IDC_ENV_SUN_AMBIENT_EDIT, IDC_ENV_SUN_SPECULAR_EDIT, IDC_ENV_SUN_DIFFUSE_EDIT, IDC_ENV_SUN_X,
                        IDC_ENV_SUN_Y, IDC_ENV_SUN_Z, IDC_ENV_SUN_DIRECTION, IDC_ENV_SUN_POSITION,
                        IDC_ENV_APPLY_AT_ONCE, IDOK, IDCANCEL});
    return TRUE;
}

// Keeps the pointer for Apply, so the box must live until another call replaces it. With null the
// old values stay. Called before the window exists, it fills the members only; the controls are
// filled by a call made afterwards.
void CSceneEnvDlg::SetScene(kaxSimpleBox *scene)
{
    m_scene = scene;
    if (scene) {
        kaxColor const *first = nullptr;
        kaxColor const *second = nullptr;
        // Three namings are tried in this order: one colour, the BGColor pair (only if both
        // exist), then the upper and lower pair. A slot that yields no colour leaves its member as
        // it was.
        bool const single = HasSlot(scene, kBackground);
        if (single) {
            first = ColorSlot(scene, kBackground);
        } else if (HasSlot(scene, kBGColor1) && HasSlot(scene, kBGColor2)) {
            first = ColorSlot(scene, kBGColor1);
            second = ColorSlot(scene, kBGColor2);
        } else {
            first = ColorSlot(scene, kUpperBackground);
            second = ColorSlot(scene, kLowerBackground);
        }
        // With one background colour the second swatch has nothing to edit; disabling it also
        // makes OnCtlColor fall back to the default look.
        if (m_hWnd)
            if (CWnd *swatch = GetDlgItem(IDC_ENV_BACKGROUND2))
                swatch->EnableWindow(!single);
        // A scene box without one of the lights leaves that light's values as they were.
        for (int l = 0; l < 2; ++l) {
            auto const *light = dynamic_cast<kaxLight const *>(scene->Gimme(StrPtr(kLightSlots[l])));
            if (!light)
                continue;
            LightValues &values = m_lights[l];
            // Any mode other than directional counts as positional, and Apply writes it back as
            // such.
            values.positional = light->GetPositionMode() != KAX_LIGHT_POS_DIRECTIONAL;
            kadTuple4 const position = light->GetPosition();
            values.position = kadVector3(position[0], position[1], position[2]);
            kadColor const *colours[3] = {&light->GetAmbient(), &light->GetSpecular(), &light->GetDiffuse()};
            for (int p = 0; p < 3; ++p) {
                Colour &c = values.parts[p];
                c.rgb[0] = colours[p]->GetR();
                c.rgb[1] = colours[p]->GetG();
                c.rgb[2] = colours[p]->GetB();
                // HSV is derived here, so the brightness controls can later change the value
                // alone.
                RGBtoHSV(c.rgb[0], c.rgb[1], c.rgb[2], &c.hsv[0], &c.hsv[1], &c.hsv[2]);
            }
        }
        // The alphas stay as they were.
        if (first) {
            kadColor const &c = *first;
            m_background1 = kadColor(c.GetR(), c.GetG(), c.GetB(), m_background1.GetA());
        }
        if (second) {
            kadColor const &c = *second;
            m_background2 = kadColor(c.GetR(), c.GetG(), c.GetB(), m_background2.GetA());
        }
    }
    if (!m_hWnd)
        return;
    InvalidateControl(IDC_ENV_BACKGROUND1);
    InvalidateControl(IDC_ENV_BACKGROUND2);
    RefreshControls();
    UpdateData(FALSE);
}

void CSceneEnvDlg::InvalidateControl(int id)
{
    if (CWnd *control = m_hWnd ? GetDlgItem(id) : nullptr)
        control->Invalidate();
}

void CSceneEnvDlg::ShowBrightness(Light light, Part part)
{
    float const value = m_lights[light].parts[part].hsv[2];
    char text[16];
    std::snprintf(text, sizeof text, "%d", TruncatedInt(value * 100.0f));
    SetDlgItemText(kBrightnessEdits[light][part], text);
    // The false keeps the slider from sending RICHSLIDER_MOVED, which would come back through
    // WindowProc with the fraction cut off and overwrite the value: 0.755 would turn into 0.75.
    m_sliders[light][part].SetPos(value * 100.0f, false);
}

void CSceneEnvDlg::RefreshControls()
{
    for (int l = 0; l < 2; ++l) {
        LightValues const &values = m_lights[l];
        CheckRadioButton(kModeRadios[l][0], kModeRadios[l][1], kModeRadios[l][values.positional ? 1 : 0]);
        for (int i = 0; i < 3; ++i) {
            char text[32];
            std::snprintf(text, sizeof text, "%g", double(values.position[unsigned(i)]));
            SetDlgItemText(kPositionEdits[l][i], text);
        }
        for (int p = 0; p < 3; ++p) {
            ShowBrightness(Light(l), Part(p));
            InvalidateControl(kSwatches[l][p]);
        }
    }
}

HBRUSH CSceneEnvDlg::OnCtlColor(CDC *dc, CWnd *wnd, UINT kind)
{
    if (kind != CTLCOLOR_STATIC || !wnd)
        return CDialog::OnCtlColor(dc, wnd, kind);
    int const id = wnd->GetDlgCtrlID();
    COLORREF color = 0;
    Light light;
    Part part;
    if (id == IDC_ENV_BACKGROUND1) {
        color = SwatchColor(m_background1.GetR(), m_background1.GetG(), m_background1.GetB());
    } else if (id == IDC_ENV_BACKGROUND2 && wnd->IsWindowEnabled()) {
        color = SwatchColor(m_background2.GetR(), m_background2.GetG(), m_background2.GetB());
    } else if (id != IDC_ENV_BACKGROUND2 && RowOfControl(id, light, part)) {
        float const *rgb = m_lights[light].parts[part].rgb;
        color = SwatchColor(rgb[0], rgb[1], rgb[2]);
    } else {
        return CDialog::OnCtlColor(dc, wnd, kind);
    }
    // The brush is a member because Windows paints with it after this function has returned. One
    // brush serves the swatches in turn, so the old one is freed first.
    m_swatchBrush.DeleteObject();
    m_swatchBrush.CreateSolidBrush(color);
    m_swatchColor = color;
    dc->SetBkColor(color);
    return m_swatchBrush;
}

void CSceneEnvDlg::OnBackgroundClicked(UINT id)
{
    kadColor &background = id == IDC_ENV_BACKGROUND1 ? m_background1 : m_background2;
    float rgb[3] = {background.GetR(), background.GetG(), background.GetB()};
    if (!PickColor(rgb))
        return;
    background.SetRGB(rgb[0], rgb[1], rgb[2]);
    InvalidateControl(int(id));
    ApplyIfImmediate();
}

void CSceneEnvDlg::OnLightSwatchClicked(UINT id)
{
    Light light;
    Part part;
    if (!RowOfControl(int(id), light, part))
        return;
    // Taking the focus away commits an edit that has it before the picker opens.
    HWND const hadFocus = ::GetFocus();
    ::SetFocus(nullptr);
    Colour &c = m_lights[light].parts[part];
    // PickColor writes straight into the stored RGB, so HSV, the brightness controls and the
    // swatch have to follow; on cancel nothing changed and all of it is skipped.
    bool const picked = PickColor(c.rgb);
    if (picked) {
        RGBtoHSV(c.rgb[0], c.rgb[1], c.rgb[2], &c.hsv[0], &c.hsv[1], &c.hsv[2]);
        ShowBrightness(light, part);
        InvalidateControl(int(id));
    }
    // The picker ran its own message loop, in which the window that had the focus may have been
    // destroyed.
    if (hadFocus && ::IsWindow(hadFocus))
        ::SetFocus(hadFocus);
    if (picked)
        ApplyIfImmediate();
}

// Hue and saturation are kept and RGB is worked out from them, so a colour dimmed to 0 can be
// brought back: pure red at 0 is black in RGB, but its hue and saturation remain in hsv.
void CSceneEnvDlg::SetValue(Light light, Part part, float value)
{
    Colour &c = m_lights[light].parts[part];
    c.hsv[2] = value;
    HSVtoRGB(c.hsv[0], c.hsv[1], value, &c.rgb[0], &c.rgb[1], &c.rgb[2]);
    InvalidateControl(kSwatches[light][part]);
}

void CSceneEnvDlg::OnEditCommitted(UINT id)
{
    Light light;
    Part part;
    if (RowOfControl(int(id), light, part)) {
        CString text;
        GetDlgItemText(int(id), text);
        // 75 typed gives a value of 0.75 and slider position 75. The slider is set without notice,
        // since the value has already been stored.
        double const typed = std::atof(text);
        SetValue(light, part, float(typed * double(kPercent)));
        m_sliders[light][part].SetPos(float(typed), false);
    } else {
        for (int l = 0; l < 2; ++l)
            for (int i = 0; i < 3; ++i)
                if (int(id) == kPositionEdits[l][i])
                    m_lights[l].position[unsigned(i)] = EditNumber(*this, int(id));
    }
    ApplyIfImmediate();
}

void CSceneEnvDlg::OnModeChosen(UINT id)
{
    for (int l = 0; l < 2; ++l)
        for (int m = 0; m < 2; ++m)
            if (int(id) == kModeRadios[l][m])
                m_lights[l].positional = m == 1;
    ApplyIfImmediate();
}

void CSceneEnvDlg::OnApplyAtOnceClicked()
{
    UpdateData(TRUE);
    // Switching it on applies what was changed while it was off; from then on the apply button has
    // nothing left to do.
    if (m_applyImmediately) {
        m_apply.EnableButton(false);
        Apply();
    } else {
        m_apply.EnableButton(true);
    }
}

LRESULT CSceneEnvDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    Light light;
    Part part;
    // RowOfControl also accepts swatch and edit ids, so the id is compared with the slider table
    // as well; the order of the tests guarantees that light and part are set by then. Position 75
    // becomes the value 0.75, and only the edit is updated because the slider already stands
    // there.
    if (message == RICHSLIDER_MOVED && RowOfControl(int(wParam), light, part) &&
        int(wParam) == kSliders[light][part]) {
        int const position = int(lParam);
        SetValue(light, part, float(position) * kPercent);
        char text[16];
        std::snprintf(text, sizeof text, "%d", position);
        SetDlgItemText(kBrightnessEdits[light][part], text);
        ApplyIfImmediate();
    }
    return CDialog::WindowProc(message, wParam, lParam);
}

BOOL CSceneEnvDlg::PreTranslateMessage(MSG *msg)
{
    // Enter pressed in the dialog or one of its children applies and is not dispatched further;
    // the window test leaves keys meant for other windows alone.
    if (msg->message == WM_KEYDOWN && msg->wParam == VK_RETURN &&
        (msg->hwnd == m_hWnd || ::IsChild(m_hWnd, msg->hwnd))) {
        Apply();
        return TRUE;
    }
    return CDialog::PreTranslateMessage(msg);
}

void CSceneEnvDlg::OnOK()
{
    // The dialog stays open.
    Apply();
}

void CSceneEnvDlg::ApplyIfImmediate()
{
    if (m_applyImmediately)
        Apply();
}

void CSceneEnvDlg::Apply()
{
    if (m_scene) {
        kaxColor const first(m_background1.GetR(), m_background1.GetG(), m_background1.GetB(), 1.0f);
        // The loop stops at the first slot found, so the colour is written under one name only.
        for (char const *name : {kBackground, kBGColor1, kUpperBackground})
            if (HasSlot(m_scene, name)) {
                m_scene->Set(StrPtr(name), &first);
                break;
            }
        kaxColor const second(m_background2.GetR(), m_background2.GetG(), m_background2.GetB(), 1.0f);
        for (char const *name : {kBGColor2, kLowerBackground})
            if (HasSlot(m_scene, name)) {
                m_scene->Set(StrPtr(name), &second);
                break;
            }
        // A copy of the scene's light keeps its other parameters.
        for (int l = 0; l < 2; ++l) {
            // A scene box without this light is skipped; no light is added to it.
            auto const *current = dynamic_cast<kaxLight const *>(m_scene->Gimme(StrPtr(kLightSlots[l])));
            if (!current)
                continue;
            kaxLight light(*current);
            LightValues const &values = m_lights[l];
            auto colour = [&values](Part p) {
                float const *rgb = values.parts[p].rgb;
                return kadColor(rgb[0], rgb[1], rgb[2], 1.0f);
            };
            light.SetAmbient(colour(Ambient));
            light.SetDiffuse(colour(Diffuse));
            light.SetSpecular(colour(Specular));
            light.SetPosition(kadTuple4(values.position[0], values.position[1], values.position[2], 0.0f));
            light.SetPositionMode(values.positional ? KAX_LIGHT_POS_POSITIONAL : KAX_LIGHT_POS_DIRECTIONAL);
            m_scene->Set(StrPtr(kLightSlots[l]), &light);
        }
    }
    // The redraw request goes out even without a scene. The owner's window may be gone by now,
    // hence the handle test.
    if (CWnd *owner = Owner(); owner && ::IsWindow(owner->m_hWnd))
        owner->SendMessage(WM_ENV_REDRAW_SCENE, 0, 0);
}
