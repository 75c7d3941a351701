#include "NumericEdit.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

BEGIN_MESSAGE_MAP(CEditVal, CEdit)
    ON_WM_CHAR()
    ON_WM_KILLFOCUS()
    ON_CONTROL_REFLECT_EX(EN_KILLFOCUS, &CEditVal::OnKillFocusReflect)
END_MESSAGE_MAP()

CEditVal::~CEditVal() = default;

bool CEditVal::Acceptable(const char* text)
{
    if (!*text || std::strcmp(text, "-") == 0 || std::strcmp(text, ".") == 0)
        return true;
    char* end = nullptr;
    std::strtod(text, &end);
    return end != text && *end == '\0';
}

void CEditVal::OnChar(UINT ch, UINT, UINT)
{
    // The character goes in where the selection is, as the edit itself would put it; a text
    // that is no number keeps the old text and selection.
    CString before;
    GetWindowText(before);
    int start = 0, end = 0;
    GetSel(start, end);
    std::string text = before.str();
    size_t from = std::min(size_t(std::max(0, std::min(start, end))), text.size());
    size_t to = std::min(size_t(std::max(0, std::max(start, end))), text.size());
    if (ch < 0x20 || ch >= 0x80) {
        // The edit acts on the key itself (Backspace takes out the selection or the character
        // before the caret); a text that is then no number comes back with its selection.
        Default();
        CString now;
        GetWindowText(now);
        if (!Acceptable(now) && now.str() != text) {
            SetWindowText(before);
            SetSel(start, end);
        }
        return;
    }
    std::string after = text.substr(0, from) + char(ch) + text.substr(to);
    if (!Acceptable(after.c_str())) {
        SetSel(start, end);
        return;
    }
    SetWindowText(after.c_str());
    SetSel(int(from) + 1, int(from) + 1);
}

void CEditVal::Normalize()
{
    CString s;
    GetWindowText(s);
    if (s.IsEmpty()) {
        SetWindowText("0");
        return;
    }
    char buffer[64];
    if (m_realMode) {
        double v = std::strtod(s, nullptr);
        if (v > m_realMax)
            v = m_realMax;
        if (!(v >= m_realMin))
            v = m_realMin;
        std::snprintf(buffer, sizeof(buffer), "%.16g", v);
    } else {
        long v = std::strtol(s, nullptr, 10);
        if (v > m_intMax)
            v = m_intMax;
        if (v < m_intMin)
            v = m_intMin;
        std::snprintf(buffer, sizeof(buffer), "%d", int(v));
    }
    SetWindowText(buffer);
}

void CEditVal::OnKillFocus(CWnd*)
{
    Normalize();
    Default();
}

BOOL CEditVal::OnKillFocusReflect()
{
    // The parent sees the notification after the text is in its range, whichever of the focus
    // message and the notification comes first.
    Normalize();
    return FALSE;
}

BOOL CEditVal::PreTranslateMessage(MSG* msg)
{
    if (msg->message == WM_KEYDOWN && msg->wParam == VK_RETURN) {
        Normalize();
        if (CWnd* parent = GetParent())
            parent->SendMessage(WM_COMMAND, MAKEWPARAM(WORD(GetDlgCtrlID()), EN_KILLFOCUS),
                                reinterpret_cast<LPARAM>(m_hWnd));
    }
    return CEdit::PreTranslateMessage(msg);
}

// ---------------------------------------------------------------------------------------------

namespace {
constexpr const char* kSection = "Dialogs";
constexpr const char* kFormat = "%i:%i:%i:%i:%i:%i:%i:%i:%i:%i";
} // namespace

void CDialogPlaceManager::SavePlacement(CWnd* wnd)
{
    WINDOWPLACEMENT wp{};
    wp.length = sizeof(wp);
    CWinApp* app = AfxGetApp();
    if (!wnd || !::IsWindow(wnd->m_hWnd) || !wnd->GetWindowPlacement(&wp) || !app)
        return;
    char text[160];
    std::snprintf(text, sizeof(text), kFormat, int(wp.flags), int(wp.showCmd), int(wp.ptMinPosition.x),
                  int(wp.ptMinPosition.y), int(wp.ptMaxPosition.x), int(wp.ptMaxPosition.y),
                  int(wp.rcNormalPosition.left), int(wp.rcNormalPosition.top), int(wp.rcNormalPosition.right),
                  int(wp.rcNormalPosition.bottom));
    app->WriteProfileString(kSection, GetPlaceKey(), text);
}

bool CDialogPlaceManager::RestorePlacement(CWnd* wnd)
{
    WINDOWPLACEMENT wp{};
    wp.length = sizeof(wp);
    if (!wnd || !::IsWindow(wnd->m_hWnd) || !wnd->GetWindowPlacement(&wp))
        return true;
    CWinApp* app = AfxGetApp();
    if (!app)
        return false;
    CString stored = app->GetProfileString(kSection, GetPlaceKey());
    if (stored.IsEmpty())
        return false;
    int f[10];
    if (std::sscanf(stored, kFormat, &f[0], &f[1], &f[2], &f[3], &f[4], &f[5], &f[6], &f[7], &f[8], &f[9]) < 10)
        return false;
    // Only the place comes back: the size stays the one the dialog has now (its whole layout with
    // the frame around it), whatever frame the stored rectangle was measured with.
    wnd->SetWindowPos(nullptr, f[6], f[7], 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    return true;
}
