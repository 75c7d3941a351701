// The editor's compiled-in resources: its string table, menu and accelerators 100, icon 100, the
// splash bitmap 106 and the About box 130. Registered without a module before main runs.
#include <cmath>
#include <vector>

#include "EditorStrings.h"
#include "Resource.h"
#include "afxwin.h"
#include "kaxUiResources.h"

namespace {

// A flat list that describes a tree: MF_POPUP opens a submenu, and KAX_MENU_END closes the
// innermost open one, so the last END closes the menu bar itself. Text after a tab only displays
// the shortcut; the key works through kAccelerators, so both have to be changed together. The two
// MF_CHECKED items match the starting values of CMainFrame, which sets the marks anew when a popup
// opens.
KAX_MENU_ITEM const kMainMenu[] = {
    {MF_POPUP, 0, "File(&F)"},
    {MF_STRING, ID_FILE_NEW_SCENE, "새로 만들기(&N)...\tCtrl+N"},
    {MF_STRING, ID_FILE_OPEN_SCENE, "열기(&O)...\tCtrl+O"},
    {MF_SEPARATOR, 0, nullptr},
    {MF_STRING, ID_FILE_SAVE_SCENE, "저장(&S)\tCtrl+S"},
    {MF_STRING, ID_FILE_SAVE_SCENE_AS, "다른 이름으로 저장(&A)...\tCtrl+Shift+S"},
    {MF_SEPARATOR, 0, nullptr},
    {MF_STRING, ID_FILE_HTML, "HTML출력(&H)..."},
    {MF_SEPARATOR, 0, nullptr},
    {MF_STRING, ID_APP_EXIT, "종료(&X)\tCtrl+Q"},
    {KAX_MENU_END, 0, nullptr},
    {MF_POPUP, 0, "Scene(&C)"},
    {MF_STRING, ID_VIEW_RESET, "시야 초기화(&B)\tCtrl+Shift+I"},
    {MF_STRING, ID_SCENE_ENV, "Scene 환경 설정(&S)..."},
    {KAX_MENU_END, 0, nullptr},
    {MF_POPUP, 0, "Rotation(&R)"},
    {MF_STRING, ID_ROTATION_START, "시작(&S)"},
    {MF_STRING, ID_ROTATION_STOP, "종료(&E)"},
    {MF_SEPARATOR, 0, nullptr},
    {MF_POPUP, 0, "속도(&R)"},
    {MF_STRING, ID_SPEED_FAST, "고속(&H)"},
    {MF_STRING | MF_CHECKED, ID_SPEED_NORMAL, "보통(&N)"},
    {MF_STRING, ID_SPEED_SLOW, "저속(&L)"},
    {KAX_MENU_END, 0, nullptr},
    {KAX_MENU_END, 0, nullptr},
    {MF_POPUP, 0, "Mode(&M)"},
    {MF_STRING | MF_CHECKED, ID_MODE_EDIT, "편집 모드(&E)"},
    {MF_STRING, ID_MODE_MOVE, "이동 모드(&M)"},
    {MF_STRING, ID_MODE_ROTATE, "회전 모드(&T)"},
    {KAX_MENU_END, 0, nullptr},
    {MF_POPUP, 0, "Help(&H)"},
    {MF_STRING, ID_HELP_GUIDE, "길잡이(&R)"},
    {MF_SEPARATOR, 0, nullptr},
    {MF_STRING, ID_APP_ABOUT, "버전 정보(&A)..."},
    {KAX_MENU_END, 0, nullptr},
    {KAX_MENU_END, 0, nullptr},
};

// Each key sends the same command id as its menu item. Ctrl+S and Ctrl+Shift+S stay apart because
// the modifiers must match exactly.
ACCEL const kAccelerators[] = {
    {FVIRTKEY | FCONTROL, 'N', ID_FILE_NEW_SCENE},
    {FVIRTKEY | FCONTROL, 'O', ID_FILE_OPEN_SCENE},
    {FVIRTKEY | FCONTROL, 'S', ID_FILE_SAVE_SCENE},
    {FVIRTKEY | FCONTROL | FSHIFT, 'S', ID_FILE_SAVE_SCENE_AS},
    {FVIRTKEY | FCONTROL, 'Q', ID_APP_EXIT},
    {FVIRTKEY | FCONTROL | FSHIFT, 'I', ID_VIEW_RESET},
};

// "#100" names the icon by its resource number. The owner-drawn OK button is not painted by the
// system: its parent gets WM_DRAWITEM and has to draw it.
KAX_DIALOG_CONTROL const kAboutControls[] = {
    {"STATIC", "#100", 100, SS_ICON, 10, 10, 20, 20, 0},
    {"STATIC", "Lulospin 1.0", 101, SS_LEFT, 40, 10, 150, 8, 0},
    {"STATIC", "Stellarix 2.5 scene editor", 102, SS_LEFT, 40, 22, 150, 8, 0},
    {"STATIC", "Copyright (C) Orvel", 103, SS_LEFT, 40, 34, 150, 8, 0},
    {"BUTTON", "OK", IDOK, BS_OWNERDRAW | WS_TABSTOP, 175, 10, 50, 14, 0},
};

KAX_DIALOG_TEMPLATE const kAbout = {
    DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU, 0, 0, 0, 235, 55, "Lulospin 정보", 9,
    kAboutControls, static_cast<int>(sizeof kAboutControls / sizeof kAboutControls[0]),
};

// A picture drawn once: a blue gradient with a lighter disc, for the splash and the icon.
std::vector<DWORD> Picture(int width, int height)
{
    // Rows follow one another without padding, so pixel (x, y) sits at y * width + x.
    std::vector<DWORD> pixels(static_cast<size_t>(width) * static_cast<size_t>(height));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // Both axes are divided by the same radius, height / 2.5, which keeps the disc round
            // in a wide picture. At 360 by 200 the radius is 80 around (180, 100): x = 240 on the
            // middle row gives 0.75 and lies inside, x = 270 gives 1.125 and lies outside.
            double const dx = (x - width / 2.0) / (height / 2.5);
            double const dy = (y - height / 2.0) / (height / 2.5);
            bool const disc = dx * dx + dy * dy < 1.0;
            // Multiplied before dividing, since y / height in integers would be 0 on every row. As
            // y stays below height, the result stays below 240 and fits a byte.
            int const blue = 120 + 120 * y / height;
            // Packed as 0x00RRGGBB. Halfway down, green is 70 and blue 180, which gives
            // 0x001446B4.
            DWORD const rgb = disc ? 0x00E8F0FFu : (DWORD(20) << 16 | DWORD(40 + 60 * y / height) << 8 | DWORD(blue));
            pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)] = rgb;
        }
    return pixels;
}

// Does all its work in the constructor, so that creating the one object below registers the
// resources.
struct Registration {
    Registration()
    {
        unsigned count = 0;
        EditorStringEntry const *table = EditorStringTable(count);
        // Static, like the pixel vectors and images below, because the registration calls receive
        // pointers, and locals would be gone when the constructor returns.
        static std::vector<KAX_STRING_RESOURCE> strings;
        for (unsigned i = 0; i < count; ++i)
            strings.push_back({table[i].id, table[i].text});
        // The pointer is taken only after the last push_back, as a growing vector moves its
        // elements.
        kaxRegisterStringResources(nullptr, strings.data(), static_cast<int>(strings.size()));
        kaxRegisterMenuResource(nullptr, IDR_MAINFRAME, kMainMenu);
        kaxRegisterAcceleratorResource(nullptr, IDR_MAINFRAME, kAccelerators,
                                       static_cast<int>(sizeof kAccelerators / sizeof kAccelerators[0]));
        static std::vector<DWORD> const icon = Picture(32, 32);
        static KAX_BITMAP_IMAGE const iconImage = {32, 32, icon.data()};
        kaxRegisterIconResource(nullptr, IDR_MAINFRAME, &iconImage);
        static std::vector<DWORD> const splash = Picture(360, 200);
        static KAX_BITMAP_IMAGE const splashImage = {360, 200, splash.data()};
        kaxRegisterBitmapResource(nullptr, IDB_SPLASH, &splashImage);
        kaxRegisterDialogResource(nullptr, IDD_ABOUTBOX, &kAbout);
    }
};

// Constructed during static initialisation. The string table it reads from the other source file
// is constexpr, so it is ready regardless of the order in which the files are initialised.
Registration const g_registration;

} // namespace
