// The material dialog's layout, its message texts and the check-box pictures of its list. The
// layout holds the whole dialog; without the texture section the dialog hides everything from the
// "Texture" group down and brings the check box and the buttons up under the colour section.
#include "MaterialDialogTemplates.h"

#include "MaterialDialogRes.h"
#include "afxcmn.h"
#include "kaxUiResources.h"

namespace {

// Owner-drawn: Windows paints neither face nor caption but sends WM_DRAWITEM to the dialog, which
// has to draw both. The preview buttons in the table use BS_OWNERDRAW without WS_TABSTOP, so the
// Tab key passes them by.
constexpr DWORD kButton = BS_OWNERDRAW | WS_TABSTOP;
// ES_AUTOHSCROLL lets the text scroll sideways; without it an edit box takes no more characters
// than fit its width, which is little in boxes 26 units wide.
constexpr DWORD kEdit = ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP;
constexpr DWORD kGroup = BS_GROUPBOX;

// The four numbers after the style are x, y, width and height. A slider and its edit box share one
// y, as 95 for red, with the label a unit lower, so a row has to be moved as a whole. Controls
// with the id 0xFFFF share it, so GetDlgItem cannot pick out a particular one; a control that code
// must address needs an id of its own. The height of 80 of the combo box includes its dropped
// list, which is why it reaches over the groups below.
KAX_DIALOG_CONTROL const kControls[] = {
    // Material list.
    {"SysListView32", "List1", IDC_MATERIAL_LIST,
     LVS_REPORT | LVS_NOCOLUMNHEADER | LVS_SHOWSELALWAYS | WS_BORDER | WS_TABSTOP, 7, 7, 137, 58, 0},
    {"BUTTON", "추가", IDC_MATERIAL_ADD, kButton, 7, 68, 40, 13, 0},
    {"BUTTON", "삭제", IDC_MATERIAL_DELETE, kButton, 50, 68, 40, 13, 0},
    // Colour section.
    {"BUTTON", "컬러", 0xFFFF, kGroup, 7, 84, 137, 98, 0},
    {"STATIC", "컬러", 0xFFFF, SS_LEFT, 12, 94, 24, 8, 0},
    {"STATIC", "", IDC_SWATCH_COLOR, SS_NOTIFY | WS_BORDER, 12, 103, 24, 28, 0},
    {"STATIC", "R", 0xFFFF, SS_LEFT, 42, 96, 8, 8, 0},
    {"STATIC", "G", 0xFFFF, SS_LEFT, 42, 107, 8, 8, 0},
    {"STATIC", "B", 0xFFFF, SS_LEFT, 42, 118, 8, 8, 0},
    {"msctls_trackbar32", "", IDC_SLIDER_RED, WS_TABSTOP, 50, 95, 60, 10, 0},
    {"msctls_trackbar32", "", IDC_SLIDER_GREEN, WS_TABSTOP, 50, 106, 60, 10, 0},
    {"msctls_trackbar32", "", IDC_SLIDER_BLUE, WS_TABSTOP, 50, 117, 60, 10, 0},
    {"EDIT", "0", IDC_EDIT_RED, kEdit, 113, 95, 26, 10, 0},
    {"EDIT", "0", IDC_EDIT_GREEN, kEdit, 113, 106, 26, 10, 0},
    {"EDIT", "0", IDC_EDIT_BLUE, kEdit, 113, 117, 26, 10, 0},
    {"STATIC", "", IDC_SWATCH_EMISSION, SS_NOTIFY, 12, 135, 24, 11, 0},
    {"STATIC", "", IDC_SWATCH_SPECULAR, SS_NOTIFY, 12, 147, 24, 11, 0},
    {"STATIC", "발광", 0xFFFF, SS_LEFT, 38, 136, 14, 8, 0},
    {"STATIC", "경면", 0xFFFF, SS_LEFT, 38, 148, 14, 8, 0},
    {"STATIC", "광택", 0xFFFF, SS_LEFT, 38, 160, 14, 8, 0},
    {"STATIC", "투명", 0xFFFF, SS_LEFT, 38, 171, 14, 8, 0},
    {"msctls_trackbar32", "", IDC_SLIDER_EMISSION, WS_TABSTOP, 52, 135, 58, 10, 0},
    {"msctls_trackbar32", "", IDC_SLIDER_SPECULAR, WS_TABSTOP, 52, 147, 58, 10, 0},
    {"msctls_trackbar32", "", IDC_SLIDER_SHININESS, WS_TABSTOP, 52, 159, 58, 10, 0},
    {"msctls_trackbar32", "", IDC_SLIDER_OPACITY, WS_TABSTOP, 52, 170, 58, 10, 0},
    {"EDIT", "0", IDC_EDIT_EMISSION, kEdit, 113, 135, 26, 10, 0},
    {"EDIT", "0", IDC_EDIT_SPECULAR, kEdit, 113, 147, 26, 10, 0},
    {"EDIT", "0", IDC_EDIT_SHININESS, kEdit, 113, 159, 26, 10, 0},
    {"EDIT", "100", IDC_EDIT_OPACITY, kEdit, 113, 170, 26, 10, 0},
    // Texture section.
    {"BUTTON", "Texture", IDC_TEXTURE_GROUP, kGroup, 7, 186, 137, 80, 0},
    {"STATIC", "Normal", IDC_LABEL_NORMAL, SS_LEFT, 14, 196, 50, 8, 0},
    {"STATIC", "투과", IDC_LABEL_ALPHA, SS_LEFT, 80, 196, 50, 8, 0},
    {"BUTTON", "", IDC_PREVIEW_NORMAL, BS_OWNERDRAW, 14, 206, 52, 40, 0},
    {"BUTTON", "", IDC_PREVIEW_ALPHA, BS_OWNERDRAW, 80, 206, 52, 40, 0},
    {"BUTTON", "읽어오기", IDC_TEXTURE_LOAD_NORMAL, kButton, 14, 249, 30, 12, 0},
    {"BUTTON", "삭제", IDC_TEXTURE_DELETE_NORMAL, kButton, 46, 249, 20, 12, 0},
    {"BUTTON", "읽어오기", IDC_TEXTURE_LOAD_ALPHA, kButton, 80, 249, 30, 12, 0},
    {"BUTTON", "삭제", IDC_TEXTURE_DELETE_ALPHA, kButton, 112, 249, 20, 12, 0},
    // Mapping.
    {"COMBOBOX", "", IDC_MAPPING_TYPE, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, 7, 271, 70, 80, 0},
    {"BUTTON", "", IDC_MAPPING_FLIP_LR, kButton, 82, 270, 13, 13, 0},
    {"BUTTON", "", IDC_MAPPING_FLIP_TB, kButton, 97, 270, 13, 13, 0},
    {"BUTTON", "", IDC_MAPPING_ROTATE_MINUS, kButton, 112, 270, 13, 13, 0},
    {"BUTTON", "", IDC_MAPPING_ROTATE_PLUS, kButton, 127, 270, 13, 13, 0},
    {"BUTTON", "Fit", IDC_MAPPING_FIT, kButton, 7, 287, 30, 12, 0},
    {"BUTTON", "Full", IDC_MAPPING_FULL, kButton, 40, 287, 30, 12, 0},
    {"BUTTON", "위치", 0xFFFF, kGroup, 7, 302, 66, 46, 0},
    {"STATIC", "X", 0xFFFF, SS_LEFT, 12, 313, 8, 8, 0},
    {"STATIC", "Y", 0xFFFF, SS_LEFT, 12, 324, 8, 8, 0},
    {"STATIC", "Z", 0xFFFF, SS_LEFT, 12, 335, 8, 8, 0},
    {"EDIT", "", IDC_MAPPING_POS_X, kEdit, 22, 312, 46, 10, 0},
    {"EDIT", "", IDC_MAPPING_POS_Y, kEdit, 22, 323, 46, 10, 0},
    {"EDIT", "", IDC_MAPPING_POS_Z, kEdit, 22, 334, 46, 10, 0},
    {"BUTTON", "사이즈", 0xFFFF, kGroup, 78, 302, 66, 46, 0},
    {"STATIC", "X", 0xFFFF, SS_LEFT, 83, 313, 8, 8, 0},
    {"STATIC", "Y", 0xFFFF, SS_LEFT, 83, 324, 8, 8, 0},
    {"STATIC", "Z", 0xFFFF, SS_LEFT, 83, 335, 8, 8, 0},
    {"EDIT", "", IDC_MAPPING_SIZE_X, kEdit, 93, 312, 46, 10, 0},
    {"EDIT", "", IDC_MAPPING_SIZE_Y, kEdit, 93, 323, 46, 10, 0},
    {"EDIT", "", IDC_MAPPING_SIZE_Z, kEdit, 93, 334, 46, 10, 0},
    {"BUTTON", "범위", 0xFFFF, kGroup, 7, 351, 137, 70, 0},
    {"BUTTON", "", IDC_MAPPING_PREVIEW, BS_OWNERDRAW, 12, 361, 62, 56, 0},
    {"STATIC", "U1", 0xFFFF, SS_LEFT, 80, 362, 20, 8, 0},
    {"STATIC", "V1", 0xFFFF, SS_LEFT, 80, 373, 20, 8, 0},
    {"STATIC", "U2", 0xFFFF, SS_LEFT, 80, 384, 20, 8, 0},
    {"STATIC", "V2", 0xFFFF, SS_LEFT, 80, 395, 20, 8, 0},
    {"STATIC", "시작U", 0xFFFF, SS_LEFT, 80, 406, 22, 8, 0},
    {"EDIT", "", IDC_MAPPING_U1, kEdit, 104, 361, 34, 10, 0},
    {"EDIT", "", IDC_MAPPING_V1, kEdit, 104, 372, 34, 10, 0},
    {"EDIT", "", IDC_MAPPING_U2, kEdit, 104, 383, 34, 10, 0},
    {"EDIT", "", IDC_MAPPING_V2, kEdit, 104, 394, 34, 10, 0},
    {"EDIT", "", IDC_MAPPING_START_U, kEdit, 104, 405, 34, 10, 0},
    // Bottom row.
    {"BUTTON", "변경 즉시 반영", IDC_APPLY_IMMEDIATELY, BS_AUTOCHECKBOX | WS_TABSTOP, 7, 425, 80, 10, 0},
    {"BUTTON", "적용", IDC_MATERIAL_APPLY, kButton, 40, 439, 50, 14, 0},
    {"BUTTON", "닫기", IDC_MATERIAL_CLOSE, kButton, 94, 439, 50, 14, 0},
};

// The size has to hold the whole table: the widest rows end at 7 + 137 = 144 of 151, and the
// bottom buttons at 439 + 14 = 453 of 459. A row added further down needs a larger height here.
// The number of controls is worked out from the array, so adding or removing a row needs no change
// to it.
KAX_DIALOG_TEMPLATE const kMaterialDialog = {WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT,
                                             0,
                                             0,
                                             0,
                                             151,
                                             459,
                                             "Material",
                                             9,
                                             kControls,
                                             int(sizeof kControls / sizeof kControls[0])};

// Each row ties an id to its text. The texts are narrow strings, so their bytes depend on the
// character set the source is saved and compiled in; saving the file in another one can garble the
// Korean messages.
KAX_STRING_RESOURCE const kStrings[] = {
    {IDS_CANNOT_DELETE_DEFAULT, "Default Material를 삭제할 수 없습니다."},
    {IDS_CANNOT_DELETE_IN_USE, "그림 그리기에 사중중인 Material은 삭제할 수 없습니다."},
    {IDS_UNEXPECTED_ERROR, "예상하지 못한 오류가 발생했습니다."},
    {IDS_TEXTURE_LOAD_CAPTION, "읽어오기"},
    {IDS_FILE_READ_ERROR, "파일 읽어오기 오류"},
    {IDS_TEXTURE_LOAD_TITLE, "Texture File 읽어오기"},
    {IDS_FILE_READ_FAILED, "파일 읽어오기를 실패했습니다.(Error Code : sxfile001)"},
};

// Two 16 x 16 check boxes side by side, unchecked then checked, on the mask colour red.
DWORD const *CheckBoxPixels()
{
    // Static, so the pointer handed out stays valid after the return. It holds 16 rows of 32
    // pixels; another call writes the same values again.
    static DWORD pixels[16 * 32];
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 32; ++x) {
            // Folds both cells onto columns 0 to 15, so one set of tests draws both boxes: x = 18
            // gives cx = 2, the left side of the checked box. Only the tick looks at x itself, to
            // stay out of the first cell.
            int const cx = x % 16;
            // The two sides, in columns 2 and 13; together with the top and bottom rows below they
            // outline a box of 12 x 12 with two pixels of mask colour around it.
            bool const frame = (cx == 2 || cx == 13) && y >= 2 && y <= 13;
            bool const edge = (y == 2 || y == 13) && cx >= 2 && cx <= 13;
            // The 10 x 10 pixels within the outline, columns and rows 3 to 12.
            bool const inside = cx > 2 && cx < 13 && y > 2 && y < 13;
            // The tick: two strokes inside the checked box.
            bool const tick = x >= 16 && ((cx >= 4 && cx <= 6 && y == cx + 4) || (cx >= 6 && cx <= 11 && y == 16 - cx));
            // Starts as the mask colour, which stays wherever no test below holds. The value has
            // red in the third byte, 0x00RRGGBB, unlike a COLORREF, where red is the lowest byte.
            // The tick must be tested before the inside, since its pixels lie there too: it goes
            // down from (4, 8) to (6, 10) and up again to (11, 5), and white would otherwise cover
            // it.
            DWORD p = 0x00FF0000u;
            if (frame || edge)
                p = 0x00404040u;
            else if (tick)
                p = 0x00000000u;
            else if (inside)
                p = 0x00FFFFFFu;
            // Rows follow each other from y = 0 without gaps. The lowest point of the tick, cx = 6
            // and y = 10 in the second cell, has x = 22 and lands at 10 * 32 + 22 = 342.
            pixels[y * 32 + x] = p;
        }
    return pixels;
}

} // namespace

// Makes the layout, the texts and the check-box picture known under their ids, so it has to run
// before anything looks them up. It may be called any number of times; calls after the first
// register nothing.
void RegisterMaterialDialogResources()
{
    // The initialiser of a static local runs once, on the first call, and the language makes other
    // threads wait until it is done.
    static bool const done = [] {
        kaxRegisterDialogResource(nullptr, IDD_MATERIAL, &kMaterialDialog);
        kaxRegisterStringResources(nullptr, kStrings, int(sizeof kStrings / sizeof kStrings[0]));
        // Width comes first, then height; both must match the array filled by CheckBoxPixels. The
        // description is static because its address is handed over and the lambda's own locals end
        // with it.
        static KAX_BITMAP_IMAGE const checks = {32, 16, CheckBoxPixels()};
        kaxRegisterBitmapResource(nullptr, IDB_MATERIAL_CHECKS, &checks);
        return true;
    }();
    (void)done;
}
