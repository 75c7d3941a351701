// The layouts of the colour picker and the scene-environment dialog, in dialog units.
#include "ColorDialogsRes.h"
#include "ColorDialogsUtil.h"
#include "kaxUiResources.h"

namespace {

// Given to labels and group boxes that no code looks up. Many controls share it, so a control that
// must be found by its ID needs one of its own.
constexpr UINT kNoId = 0xFFFF;
constexpr DWORD kDialogStyle = DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU;
constexpr DWORD kEdit = ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP;
// SS_NOTIFY makes a static control report clicks to its dialog; without it a click on a swatch
// would go unnoticed.
constexpr DWORD kSwatch = SS_NOTIFY | SS_SUNKEN;
// The system does not paint buttons of this style. The dialog or the button's class has to draw
// them, their captions included.
constexpr DWORD kOwnerDrawn = BS_OWNERDRAW | WS_TABSTOP;

// Order counts here. WS_GROUP on the hue radio opens a group and WS_GROUP on the hue edit closes
// it, so H, S and V switch one another off and nothing else. A control placed between them would
// join that group.
KAX_DIALOG_CONTROL const kPickerControls[] = {
    {"BUTTON", "", IDC_PICKER_FIELD, kOwnerDrawn, 7, 7, 87, 101, 0},
    {"BUTTON", "", IDC_PICKER_BAR, kOwnerDrawn, 102, 7, 73, 10, 0},
    {"STATIC", "", IDC_PICKER_SWATCH, WS_BORDER, 180, 7, 11, 10, 0},
    {"BUTTON", "H :", IDC_PICKER_HUE_RADIO, BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP, 102, 25, 26, 10, 0},
    {"BUTTON", "S :", IDC_PICKER_SAT_RADIO, BS_AUTORADIOBUTTON, 102, 40, 26, 10, 0},
    {"BUTTON", "V :", IDC_PICKER_VAL_RADIO, BS_AUTORADIOBUTTON, 102, 55, 26, 10, 0},
    {"EDIT", "", IDC_PICKER_HUE_EDIT, kEdit | WS_GROUP, 132, 24, 30, 12, 0},
    {"EDIT", "", IDC_PICKER_SAT_EDIT, kEdit, 132, 39, 30, 12, 0},
    {"EDIT", "", IDC_PICKER_VAL_EDIT, kEdit, 132, 54, 30, 12, 0},
    {"STATIC", "R :", kNoId, SS_LEFT, 112, 72, 16, 10, 0},
    {"STATIC", "G :", kNoId, SS_LEFT, 112, 86, 16, 10, 0},
    {"STATIC", "B :", kNoId, SS_LEFT, 112, 100, 16, 10, 0},
    {"EDIT", "", IDC_PICKER_RED_EDIT, kEdit, 132, 70, 30, 12, 0},
    {"EDIT", "", IDC_PICKER_GREEN_EDIT, kEdit, 132, 84, 30, 12, 0},
    {"EDIT", "", IDC_PICKER_BLUE_EDIT, kEdit, 132, 98, 30, 12, 0},
    {"BUTTON", "OK", IDOK, kOwnerDrawn, 92, 116, 48, 14, 0},
    {"BUTTON", "Cancel", IDCANCEL, kOwnerDrawn, 145, 116, 48, 14, 0},
};
// The size leaves an even margin: Cancel ends at 145 + 48 = 193 across and 116 + 14 = 130 down, 7
// units short of 200 and 137. The count is computed from the array, so a new control needs no
// change here.
KAX_DIALOG_TEMPLATE const kPicker = {kDialogStyle, 0, 0, 0, 200, 137, "Color Picker", 9, kPickerControls,
                                     int(sizeof(kPickerControls) / sizeof(kPickerControls[0]))};

// One light's group: swatches, sliders and edits for ambient, specular and diffuse, then its X,
// Y, Z and the direction / position radios; `x` is the group's left edge.
#define KAX_ENV_LIGHT(x, title, amb, spe, dif, ambSlider, speSlider, difSlider, ambEdit, speEdit, difEdit, ex, ey, \
                      ez, dir, pos, posStyle)                                                                     \
    {"BUTTON", title, kNoId, BS_GROUPBOX, x, 50, 150, 118, 0},                                               \
        {"STATIC", "환경빛", kNoId, SS_LEFT, x + 6, 63, 30, 10, 0},             \
        {"STATIC", "경면빛", kNoId, SS_LEFT, x + 6, 79, 30, 10, 0},             \
        {"STATIC", "확산빛", kNoId, SS_LEFT, x + 6, 95, 30, 10, 0},             \
        {"STATIC", "", amb, kSwatch, x + 38, 62, 14, 10, 0}, {"STATIC", "", spe, kSwatch, x + 38, 78, 14, 10, 0},  \
        {"STATIC", "", dif, kSwatch, x + 38, 94, 14, 10, 0},                                                      \
        {"msctls_trackbar32", "", ambSlider, WS_TABSTOP, x + 55, 61, 58, 13, 0},                                  \
        {"msctls_trackbar32", "", speSlider, WS_TABSTOP, x + 55, 77, 58, 13, 0},                                  \
        {"msctls_trackbar32", "", difSlider, WS_TABSTOP, x + 55, 93, 58, 13, 0},                                  \
        {"EDIT", "", ambEdit, kEdit, x + 116, 61, 28, 12, 0}, {"EDIT", "", speEdit, kEdit, x + 116, 77, 28, 12, 0}, \
        {"EDIT", "", difEdit, kEdit, x + 116, 93, 28, 12, 0},                                                     \
        {"STATIC", "X", kNoId, SS_LEFT, x + 20, 112, 10, 10, 0},                                             \
        {"STATIC", "Y", kNoId, SS_LEFT, x + 67, 112, 10, 10, 0},                                             \
        {"STATIC", "Z", kNoId, SS_LEFT, x + 114, 112, 10, 10, 0},                                            \
        {"EDIT", "", ex, kEdit, x + 6, 123, 44, 12, 0}, {"EDIT", "", ey, kEdit, x + 53, 123, 44, 12, 0},          \
        {"EDIT", "", ez, kEdit, x + 100, 123, 44, 12, 0},                                                         \
        {"BUTTON", "방향", dir, BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP, x + 10, 146, 50, 10, \
         0},                                                                                                      \
        {"BUTTON", "위치", pos, BS_AUTORADIOBUTTON | (posStyle), x + 70, 146, 50, 10, 0}

// The two lights use one macro at left edges 12 and 170. Each group is 150 wide, so they span 12
// to 162 and 170 to 320, inside the surrounding box that runs from 7 to 325. In each light the
// direction radio carries WS_GROUP, which keeps one light's pair apart from the other's. The
// macro's last argument is the extra style of the position radio: WS_DISABLED greys it out for the
// first light, 0 leaves it usable for the second.
KAX_DIALOG_CONTROL const kEnvControls[] = {
    {"BUTTON", "배경색", kNoId, BS_GROUPBOX, 7, 5, 150, 32, 0},
    {"STATIC", "", IDC_ENV_BACKGROUND1, kSwatch, 15, 17, 40, 12, 0},
    {"STATIC", "", IDC_ENV_BACKGROUND2, kSwatch, 62, 17, 40, 12, 0},
    {"BUTTON", "라이트", kNoId, BS_GROUPBOX, 7, 40, 318, 134, 0},
    KAX_ENV_LIGHT(12, "시점 고정빛", IDC_ENV_HEAD_AMBIENT,
                  IDC_ENV_HEAD_SPECULAR, IDC_ENV_HEAD_DIFFUSE, IDC_ENV_HEAD_AMBIENT_SLIDER,
                  IDC_ENV_HEAD_SPECULAR_SLIDER, IDC_ENV_HEAD_DIFFUSE_SLIDER, IDC_ENV_HEAD_AMBIENT_EDIT,
                  IDC_ENV_HEAD_SPECULAR_EDIT, IDC_ENV_HEAD_DIFFUSE_EDIT, IDC_ENV_HEAD_X, IDC_ENV_HEAD_Y,
                  IDC_ENV_HEAD_Z, IDC_ENV_HEAD_DIRECTION, IDC_ENV_HEAD_POSITION, WS_DISABLED),
    KAX_ENV_LIGHT(170, "환경 고정빛", IDC_ENV_SUN_AMBIENT,
                  IDC_ENV_SUN_SPECULAR, IDC_ENV_SUN_DIFFUSE, IDC_ENV_SUN_AMBIENT_SLIDER, IDC_ENV_SUN_SPECULAR_SLIDER,
                  IDC_ENV_SUN_DIFFUSE_SLIDER, IDC_ENV_SUN_AMBIENT_EDIT, IDC_ENV_SUN_SPECULAR_EDIT,
                  IDC_ENV_SUN_DIFFUSE_EDIT, IDC_ENV_SUN_X, IDC_ENV_SUN_Y, IDC_ENV_SUN_Z, IDC_ENV_SUN_DIRECTION,
                  IDC_ENV_SUN_POSITION, 0),
    {"BUTTON", "변경 즉시 반영", IDC_ENV_APPLY_AT_ONCE,
     BS_AUTOCHECKBOX | WS_GROUP | WS_TABSTOP, 12, 182, 100, 10, 0},
    {"BUTTON", "적용", IDOK, kOwnerDrawn, 220, 180, 50, 14, 0},
    {"BUTTON", "닫기", IDCANCEL, kOwnerDrawn, 275, 180, 50, 14, 0},
};
#undef KAX_ENV_LIGHT
// The Close button ends at 275 + 50 = 325, in line with the right edge of the light box, which
// leaves 7 units to the dialog's width of 332. The font value and the computed count follow the
// same pattern as in the picker's template.
KAX_DIALOG_TEMPLATE const kEnv = {kDialogStyle, 0, 0, 0, 332, 200, "환경 설정",
                                  9, kEnvControls, int(sizeof(kEnvControls) / sizeof(kEnvControls[0]))};

} // namespace

// Can be called before each use of either dialog: the work is done on the first call and skipped
// afterwards.
void RegisterColorDialogTemplates()
{
    // A static local is initialised once, and that is what limits the registration to the first
    // call. The && means that the environment dialog is registered only after the picker was. The
    // templates are passed by address, which works because they have static storage and last as
    // long as the program.
    static bool const registered = kaxRegisterDialogResource(nullptr, IDD_COLOR_PICKER, &kPicker) &&
                                   kaxRegisterDialogResource(nullptr, IDD_SCENE_ENV, &kEnv);
    (void)registered;
}
