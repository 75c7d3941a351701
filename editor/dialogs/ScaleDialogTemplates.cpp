// The scale dialog's layout and its message text.
#include "ScaleDialogRes.h"

#include "afxwin.h"

namespace {

// Columns five to eight are x, y, width and height. WS_GROUP on the first radio button opens a
// group that the check box's WS_GROUP ends, so the arrow keys move between the two radio buttons
// only. The BS_OWNERDRAW rows are the ones CScaleDlg attaches to its CaptionButton members.
const KAX_DIALOG_CONTROL kScaleControls[] = {
    {"STATIC", "X", 0xFFFF, SS_LEFT, 8, 10, 10, 8, 0},
    {"EDIT", "", IDC_SCALE_X, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, 20, 8, 50, 12, 0},
    {"STATIC", "배", 0xFFFF, SS_LEFT, 74, 10, 12, 8, 0},
    {"STATIC", "Y", 0xFFFF, SS_LEFT, 8, 26, 10, 8, 0},
    {"EDIT", "", IDC_SCALE_Y, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, 20, 24, 50, 12, 0},
    {"STATIC", "배", 0xFFFF, SS_LEFT, 74, 26, 12, 8, 0},
    {"STATIC", "Z", 0xFFFF, SS_LEFT, 8, 42, 10, 8, 0},
    {"EDIT", "", IDC_SCALE_Z, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, 20, 40, 50, 12, 0},
    {"STATIC", "배", 0xFFFF, SS_LEFT, 74, 42, 12, 8, 0},
    {"BUTTON", "", IDC_SCALE_GROUP, BS_GROUPBOX, 92, 4, 60, 48, 0},
    {"BUTTON", "절대", IDC_SCALE_ABSOLUTE, BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP, 100, 14, 44, 10, 0},
    {"BUTTON", "상대", IDC_SCALE_RELATIVE, BS_AUTORADIOBUTTON, 100, 32, 44, 10, 0},
    {"BUTTON", "부모,자식관계를 무시", IDC_SCALE_IGNORE_CHILDREN, BS_AUTOCHECKBOX | WS_TABSTOP | WS_GROUP, 8, 58, 144, 10,
     0},
    {"BUTTON", "확대/축소", IDOK, BS_OWNERDRAW | WS_TABSTOP, 8, 74, 46, 16, 0},
    {"BUTTON", "형상에 반영", IDC_SCALE_TO_SHAPE, BS_OWNERDRAW | WS_TABSTOP, 58, 74, 46, 16, 0},
    {"BUTTON", "닫기", IDCANCEL, BS_OWNERDRAW | WS_TABSTOP, 108, 74, 44, 16, 0},
};

const KAX_DIALOG_TEMPLATE kScale = {WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME, 0, 0, 0, 160, 98, "스케일", 9,
                                    kScaleControls, int(sizeof(kScaleControls) / sizeof(kScaleControls[0]))};

// Registration passes the number of entries as a literal 1, so a further text needs that number
// raised too.
const KAX_STRING_RESOURCE kScaleStrings[] = {
    {IDS_SCALE_ZERO, "스케일 요소에 0을 설정할 수 없습니다."},
};

} // namespace

// Registers the layout and texts once; the dialog calls it before it is made.
void RegisterScaleDialogResources()
{
    // A local static is initialised on the first call only, so later dialogs skip the
    // registration; the tables are static and outlive it.
    static const bool registered = [] {
        kaxRegisterDialogResource(nullptr, IDD_SCALE, &kScale);
        kaxRegisterStringResources(nullptr, kScaleStrings, 1);
        return true;
    }();
    (void)registered;
}
