// Dialogs made from compiled-in layouts, modal and modeless, dialog data exchange and the
// framework's control classes.
#include "afxwin.h"
#include "kaxUiToolkit.h"

#include <wx/window.h>

#include <cerrno>
#include <cfloat>
#include <climits>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// DoModal calls this after showing the dialog and before its message loop starts. An empty hook is
// skipped.
AfxDialogHook dialogHook;

std::string controlText(HWND h)
{
    // The length is asked first and sizes the buffer, with one byte more for the terminator. The
    // string is then cut to the count really copied, and a negative answer counts as empty text.
    int n = ::GetWindowTextLengthA(h);
    std::string s(size_t(n < 0 ? 0 : n) + 1, '\0');
    int got = ::GetWindowTextA(h, s.data(), n + 1);
    s.resize(size_t(got < 0 ? 0 : got));
    return s;
}

bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

// Numbers are read and written in the C form whatever the process's locale.
bool parseLong(const std::string& text, long long& out)
{
    const char* p = text.c_str();
    while (isBlank(*p))
        ++p;
    if (!*p)
        return false;
    // strtoll reports overflow through errno and does not clear it on success, so an old error
    // would reject a good number.
    errno = 0;
    char* end = nullptr;
    out = std::strtoll(p, &end, 10);
    while (end && isBlank(*end))
        ++end;
    // "12 " passes because trailing blanks were skipped. "12a" stops at the letter and fails.
    // "abc" leaves end at p and fails, which works because the leading blanks were skipped before
    // p was handed over.
    return errno == 0 && end != p && end && !*end;
}

bool parseDouble(const std::string& text, double& out)
{
    const char* p = text.c_str();
    while (isBlank(*p))
        ++p;
    if (!*p)
        return false;
    char* end = nullptr;
    // uselocale switches the calling thread alone, so other threads keep their number format. The
    // old locale must be back in place before the new one is freed.
    locale_t c = newlocale(LC_NUMERIC_MASK, "C", locale_t(0));
    locale_t old = uselocale(c);
    out = std::strtod(p, &end);
    uselocale(old);
    freelocale(c);
    while (end && isBlank(*end))
        ++end;
    return end != p && end && !*end;
}

// The digits are significant digits, and %g drops trailing zeros: 0.5 at 15 digits gives "0.5",
// and 1e20 gives "1e+20".
std::string formatDouble(double v, int digits)
{
    char buffer[64];
    locale_t c = newlocale(LC_NUMERIC_MASK, "C", locale_t(0));
    locale_t old = uselocale(c);
    std::snprintf(buffer, sizeof(buffer), "%.*g", digits, v);
    uselocale(old);
    freelocale(c);
    return buffer;
}

// Does not return: Fail throws. Callers rely on this, as the assignment after a failed test must
// not run. The message box comes first so that the focus Fail sets is not lost to the box.
void failWith(CDataExchange* dx, const char* text)
{
    AfxMessageBox(text, MB_OK | MB_ICONEXCLAMATION);
    dx->Fail();
}

// The text is parsed in the wide type and tested against the target's limits before it is
// narrowed. For a UINT, "-1" is below 0 and is refused instead of wrapping to 4294967295. On
// failure the value keeps its old content.
template <class Int>
void exchangeInt(CDataExchange* dx, int id, Int& value, long long low, long long high)
{
    HWND h = dx->PrepareEditCtrl(id);
    if (dx->m_bSaveAndValidate) {
        long long v = 0;
        if (!parseLong(controlText(h), v) || v < low || v > high)
            failWith(dx, "Enter a whole number.");
        value = Int(v);
    } else {
        ::SetWindowTextA(h, std::to_string(value).c_str());
    }
}

// The dialog-unit scale of a layout's font size: the average character width and the height.
void baseUnits(int pointSize, int& x, int& y)
{
    int points = pointSize > 0 ? pointSize : 9;
    // 9 points give 9 * 96 / 72 = 12, and 3 more make a height of 15. The width is then (15 * 47 +
    // 50) / 100 = 7, where the 50 rounds to the nearest pixel.
    y = points * 96 / 72 + 3;
    x = (y * 47 + 50) / 100;
}

// Holds the scale of each dialog made by CreateFromLayout, which adds the entry. PostNcDestroy
// removes it.
std::map<HWND, std::pair<int, int>>& dialogUnits()
{
    static std::map<HWND, std::pair<int, int>> units;
    return units;
}

} // namespace

extern "C" {

BOOL MapDialogRect(HWND dialog, LPRECT rect)
{
    if (!rect || !::IsWindow(dialog))
        return FALSE;
    // A window without an entry gets the 9-point scale, the same 7 and 15 that baseUnits works
    // out.
    int bx = 7, by = 15;
    auto it = dialogUnits().find(dialog);
    if (it != dialogUnits().end()) {
        bx = it->second.first;
        by = it->second.second;
    }
    // Horizontal units are quarters of the character width and vertical ones eighths of the
    // height, cut to whole pixels. At 7 by 15, x = 50 becomes 87 and y = 14 becomes 26.
    rect->left = rect->left * bx / 4;
    rect->right = rect->right * bx / 4;
    rect->top = rect->top * by / 8;
    rect->bottom = rect->bottom * by / 8;
    return TRUE;
}

// Answers for the 9-point default and not for a particular dialog: 7 in the low word, 15 in the
// high word.
LONG GetDialogBaseUnits(void)
{
    int x, y;
    baseUnits(9, x, y);
    return MAKELONG(x, y);
}

} // extern "C"

// The earlier hook is handed back so that a caller can put it in place again when done.
AfxDialogHook AfxSetDialogHook(AfxDialogHook hook)
{
    AfxDialogHook before = std::move(dialogHook);
    dialogHook = std::move(hook);
    return before;
}

// ---------------------------------------------------------------------------------------------
// Data exchange

HWND CDataExchange::PrepareCtrl(int id)
{
    HWND h = ::GetDlgItem(m_pDlgWnd->m_hWnd, id);
    // A missing control stops the exchange in both directions. It throws directly, without a
    // message box or a change of focus.
    if (!h) {
        std::fprintf(stderr, "dialog data exchange: no control %d\n", id);
        throw new CUserException;
    }
    // Fail and DDV_MaxChars work on the control remembered here, so a DDV call must directly
    // follow the DDX call for its control.
    m_hWndLastControl = h;
    m_bEditLastControl = FALSE;
    return h;
}

HWND CDataExchange::PrepareEditCtrl(int id)
{
    HWND h = PrepareCtrl(id);
    // Must come after PrepareCtrl, which clears the flag.
    m_bEditLastControl = TRUE;
    return h;
}

// Ends the exchange by throwing to UpdateData, which turns the exception into FALSE. When saving,
// the offending control first gets the focus, and an edit field has its whole text selected so
// that typing replaces it.
void CDataExchange::Fail()
{
    if (m_bSaveAndValidate && m_hWndLastControl) {
        ::SetFocus(m_hWndLastControl);
        if (m_bEditLastControl)
            ::SendMessageA(m_hWndLastControl, EM_SETSEL, 0, LPARAM(-1));
    }
    throw new CUserException;
}

void DDX_Text(CDataExchange* dx, int id, int& value)
{
    exchangeInt(dx, id, value, INT_MIN, INT_MAX);
}

void DDX_Text(CDataExchange* dx, int id, UINT& value)
{
    exchangeInt(dx, id, value, 0, UINT_MAX);
}

void DDX_Text(CDataExchange* dx, int id, long& value)
{
    exchangeInt(dx, id, value, LONG_MIN, LONG_MAX);
}

void DDX_Text(CDataExchange* dx, int id, double& value)
{
    HWND h = dx->PrepareEditCtrl(id);
    if (dx->m_bSaveAndValidate) {
        double v = 0;
        if (!parseDouble(controlText(h), v))
            failWith(dx, "Enter a number.");
        value = v;
    } else {
        ::SetWindowTextA(h, formatDouble(value, DBL_DIG).c_str());
    }
}

// Parsed as a double so that a number too large for a float is refused before narrowing. Six
// significant digits (FLT_DIG) are shown, so 0.1f reads "0.1" and not the digits of its binary
// value.
void DDX_Text(CDataExchange* dx, int id, float& value)
{
    HWND h = dx->PrepareEditCtrl(id);
    if (dx->m_bSaveAndValidate) {
        double v = 0;
        if (!parseDouble(controlText(h), v) || v > FLT_MAX || v < -FLT_MAX)
            failWith(dx, "Enter a number.");
        value = float(v);
    } else {
        ::SetWindowTextA(h, formatDouble(value, FLT_DIG).c_str());
    }
}

void DDX_Text(CDataExchange* dx, int id, CString& value)
{
    HWND h = dx->PrepareEditCtrl(id);
    if (dx->m_bSaveAndValidate)
        value = CString(controlText(h));
    else
        ::SetWindowTextA(h, value);
}

// The check state passes through as a number, so a three-state button's third state (2) survives
// the round trip.
void DDX_Check(CDataExchange* dx, int id, int& value)
{
    HWND h = dx->PrepareCtrl(id);
    if (dx->m_bSaveAndValidate)
        value = int(::SendMessageA(h, BM_GETCHECK, 0, 0));
    else
        ::SendMessageA(h, BM_SETCHECK, WPARAM(value), 0);
}

// The id must be that of the first button in the group. The value is the zero-based place of the
// checked button, or -1 for none: with the second of three checked it is 1. Loading -1 clears them
// all.
void DDX_Radio(CDataExchange* dx, int id, int& value)
{
    HWND h = dx->PrepareCtrl(id);
    if (dx->m_bSaveAndValidate)
        value = -1;
    // The group: this button and the ones after it up to the next WS_GROUP.
    int index = 0;
    for (HWND b = h; b; b = ::GetWindow(b, GW_HWNDNEXT)) {
        // The first button is exempt because it normally carries WS_GROUP itself, which would end
        // the walk at once.
        if (b != h && (::GetWindowLongA(b, GWL_STYLE) & WS_GROUP))
            break;
        // Other controls lying between the buttons are passed over and do not use up an index.
        if (::SendMessageA(b, WM_GETDLGCODE, 0, 0) & DLGC_RADIOBUTTON) {
            if (dx->m_bSaveAndValidate) {
                if (::SendMessageA(b, BM_GETCHECK, 0, 0) == BST_CHECKED)
                    value = index;
            } else {
                ::SendMessageA(b, BM_SETCHECK, index == value ? BST_CHECKED : BST_UNCHECKED, 0);
            }
            ++index;
        }
    }
}

// With nothing selected the index is CB_ERR, which is -1. Loading -1 clears the selection.
void DDX_CBIndex(CDataExchange* dx, int id, int& index)
{
    HWND h = dx->PrepareCtrl(id);
    if (dx->m_bSaveAndValidate)
        index = int(::SendMessageA(h, CB_GETCURSEL, 0, 0));
    else
        ::SendMessageA(h, CB_SETCURSEL, WPARAM(index), 0);
}

// Loading first tries to select a matching entry, searching from the top of the list. If the combo
// box has none, the text is put into its field instead.
void DDX_CBString(CDataExchange* dx, int id, CString& value)
{
    HWND h = dx->PrepareCtrl(id);
    if (dx->m_bSaveAndValidate) {
        value = CString(controlText(h));
    } else if (::SendMessageA(h, CB_SELECTSTRING, WPARAM(-1), reinterpret_cast<LPARAM>(value.GetString())) ==
               CB_ERR) {
        ::SetWindowTextA(h, value);
    }
}

void DDX_LBIndex(CDataExchange* dx, int id, int& index)
{
    HWND h = dx->PrepareCtrl(id);
    if (dx->m_bSaveAndValidate)
        index = int(::SendMessageA(h, LB_GETCURSEL, 0, 0));
    else
        ::SendMessageA(h, LB_SETCURSEL, WPARAM(index), 0);
}

void DDX_Slider(CDataExchange* dx, int id, int& value)
{
    HWND h = dx->PrepareCtrl(id);
    if (dx->m_bSaveAndValidate)
        value = int(::SendMessageA(h, 0x0400 /* TBM_GETPOS */, 0, 0));
    else
        ::SendMessageA(h, 0x0405 /* TBM_SETPOS */, TRUE, LPARAM(value));
}

// The control is itself the scroll bar, hence SB_CTL and not one of a window's own bars.
void DDX_Scroll(CDataExchange* dx, int id, int& value)
{
    HWND h = dx->PrepareCtrl(id);
    if (dx->m_bSaveAndValidate)
        value = ::GetScrollPos(h, SB_CTL);
    else
        ::SetScrollPos(h, SB_CTL, value, TRUE);
}

// Binds the member on the first exchange. Every later UpdateData runs the same DoDataExchange
// again, so a member that already has a window is left alone.
void DDX_Control(CDataExchange* dx, int id, CWnd& control)
{
    if (control.m_hWnd)
        return;
    HWND h = dx->PrepareCtrl(id);
    if (!control.SubclassWindow(h)) {
        std::fprintf(stderr, "dialog data exchange: control %d is bound twice\n", id);
        throw new CUserException;
    }
}

// Runs after the DDX call has stored the number, so on failure the member already holds the value
// that was out of range. Nothing is tested while loading.
void DDV_MinMaxInt(CDataExchange* dx, int value, int minVal, int maxVal)
{
    if (dx->m_bSaveAndValidate && (value < minVal || value > maxVal)) {
        CString text;
        text.Format("Enter a whole number between %d and %d.", minVal, maxVal);
        failWith(dx, text);
    }
}

void DDV_MinMaxUInt(CDataExchange* dx, UINT value, UINT minVal, UINT maxVal)
{
    if (dx->m_bSaveAndValidate && (value < minVal || value > maxVal)) {
        CString text;
        text.Format("Enter a whole number between %u and %u.", minVal, maxVal);
        failWith(dx, text);
    }
}

void DDV_MinMaxDouble(CDataExchange* dx, const double& value, double minVal, double maxVal)
{
    if (dx->m_bSaveAndValidate && (value < minVal || value > maxVal)) {
        CString text;
        // The bounds go through formatDouble so that the message shows them in the form the field
        // accepts. The temporary strings live until Format returns.
        text.Format("Enter a number between %s and %s.", formatDouble(minVal, DBL_DIG).c_str(),
                    formatDouble(maxVal, DBL_DIG).c_str());
        failWith(dx, text);
    }
}

// Widening a float to double is exact, so the comparison gives the same answer as it would in
// float.
void DDV_MinMaxFloat(CDataExchange* dx, const float& value, float minVal, float maxVal)
{
    DDV_MinMaxDouble(dx, double(value), double(minVal), double(maxVal));
}

// Works in both directions: loading limits how much can be typed, and saving checks the length,
// which also covers text that arrived another way. The limit is set just when the last prepared
// control is an edit field.
void DDV_MaxChars(CDataExchange* dx, const CString& value, int count)
{
    if (dx->m_bSaveAndValidate && value.GetLength() > count) {
        CString text;
        text.Format("Enter no more than %d characters.", count);
        failWith(dx, text);
    } else if (!dx->m_bSaveAndValidate && dx->m_hWndLastControl && dx->m_bEditLastControl) {
        ::SendMessageA(dx->m_hWndLastControl, EM_LIMITTEXT, WPARAM(count), 0);
    }
}

// FALSE fills the controls from the members, TRUE reads them back. A failure stops at the first
// bad field, so members exchanged before it keep their new values. Exceptions of other types pass
// through to the caller.
BOOL CWnd::UpdateData(BOOL saveAndValidate)
{
    CDataExchange dx(this, saveAndValidate);
    try {
        DoDataExchange(&dx);
    } catch (CUserException* e) {
        e->Delete();
        return FALSE;
    }
    return TRUE;
}

// ---------------------------------------------------------------------------------------------
// CDialog

IMPLEMENT_DYNAMIC(CDialog, CWnd)

BEGIN_MESSAGE_MAP(CDialog, CWnd)
    ON_COMMAND(IDOK, &CDialog::OnOK)
    ON_COMMAND(IDCANCEL, &CDialog::OnCancel)
    ON_MESSAGE(WM_INITDIALOG, &CDialog::HandleInitDialog)
    ON_MESSAGE(DM_GETDEFID, &CDialog::OnGetDefId)
    ON_MESSAGE(DM_SETDEFID, &CDialog::OnSetDefId)
    ON_MESSAGE(WM_GETFONT, &CDialog::OnGetFont)
    ON_MESSAGE(WM_SETFOCUS, &CDialog::OnDialogFocus)
    ON_WM_CLOSE()
    ON_WM_CTLCOLOR()
END_MESSAGE_MAP()

CDialog::CDialog() = default;

CDialog::CDialog(UINT templateId, CWnd* parent)
    : m_lpszTemplateName(MAKEINTRESOURCE(templateId)), m_pParentWnd(parent), m_nTemplateId(templateId)
{
    m_nIDHelp = templateId;
}

CDialog::CDialog(const char* templateName, CWnd* parent) : m_lpszTemplateName(templateName), m_pParentWnd(parent)
{
}

CDialog::~CDialog()
{
    // The controls were given this font by handle, so it has to outlast the window.
    if (m_hFont)
        ::DeleteObject(m_hFont);
}

// The common path of Create and DoModal. It makes the hidden frame, fits its size, adds the
// controls in layout order and then sends WM_INITDIALOG, so initialisation code finds every
// control that could be made. Showing the window is left to the callers.
BOOL CDialog::CreateFromLayout(const KAX_DIALOG_TEMPLATE* layout, CWnd* parent)
{
    if (!layout)
        return FALSE;
    int bx, by;
    baseUnits(layout->pointSize, bx, by);
    auto px = [&](int v, bool horizontal) { return horizontal ? v * bx / 4 : v * by / 8; };
    // Without WS_VISIBLE the dialog stays hidden while it is being filled. It is made a popup even
    // if the layout asks for a child window.
    DWORD style = layout->style & ~DWORD(WS_VISIBLE | WS_CHILD);
    if (!(style & WS_POPUP))
        style |= WS_POPUP;
    HWND owner = parent ? parent->GetParentOwner()->m_hWnd : nullptr;
    const char* cls = AfxRegisterWndClass(CS_DBLCLKS, ::LoadCursorA(nullptr, IDC_ARROW),
                                          ::GetSysColorBrush(COLOR_BTNFACE));
    int width = px(layout->cx, true), height = px(layout->cy, false);
    if (!CreateEx(layout->exStyle, cls, layout->caption ? layout->caption : "", style, px(layout->x, true),
                  px(layout->y, false), width, height, owner, nullptr, nullptr))
        return FALSE;
    // Recorded before any initialisation code runs, so that MapDialogRect already gives this
    // dialog's scale there.
    dialogUnits()[m_hWnd] = {bx, by};
    // The layout gives the client area; the frame around it is the toolkit's.
    CRect client;
    GetClientRect(&client);
    CRect outer;
    GetWindowRect(&outer);
    // The outer size grows by what the client area lacks. If 300 is wanted and the client is 280
    // in a 290 frame, the frame becomes 290 + 300 - 280 = 310.
    if (client.Width() != width || client.Height() != height)
        ::SetWindowPos(m_hWnd, nullptr, 0, 0, outer.Width() + width - client.Width(),
                       outer.Height() + height - client.Height(), SWP_NOMOVE | SWP_NOZORDER);
    LOGFONTA lf{};
    // A negative height asks for a character height and not a line height. 9 points give -12.
    lf.lfHeight = -(layout->pointSize > 0 ? layout->pointSize : 9) * 96 / 72;
    lf.lfWeight = FW_NORMAL;
    m_hFont = ::CreateFontIndirectA(&lf);
    for (int i = 0; i < layout->controlCount; ++i) {
        const KAX_DIALOG_CONTROL& c = layout->controls[i];
        const char* text = c.text ? c.text : "";
        // In a static control, text such as "#128" names picture resource 128 and is not shown as
        // text.
        bool image = text[0] == '#' && c.className && _stricmp(c.className, "STATIC") == 0;
        // Corners are mapped, as MapDialogRect maps them.
        int left = px(c.x, true), top = px(c.y, false);
        // The size is the distance between mapped edges, so neighbours meet without gaps from
        // rounding. With a width unit of 7, x = 1 and cx = 1 run from 1 to 3, which is 2 pixels,
        // where mapping cx alone would give 1.
        HWND h = ::CreateWindowExA(c.exStyle, c.className, image ? "" : text, c.style | WS_CHILD | WS_VISIBLE,
                                   left, top, px(c.x + c.cx, true) - left, px(c.y + c.cy, false) - top, m_hWnd,
                                   reinterpret_cast<HMENU>(UINT_PTR(c.id)), AfxGetInstanceHandle(), nullptr);
        if (!h) {
            std::fprintf(stderr, "dialog layout: control %u of class %s cannot be made\n", c.id,
                         c.className ? c.className : "");
            // The rest of the dialog is still built. A later data exchange that names this control
            // throws in PrepareCtrl.
            continue;
        }
        ::SendMessageA(h, WM_SETFONT, reinterpret_cast<WPARAM>(m_hFont), FALSE);
        if (image) {
            UINT id = UINT(std::atoi(text + 1));
            if ((c.style & SS_TYPEMASK) == SS_ICON)
                ::SendMessageA(h, STM_SETICON,
                               reinterpret_cast<WPARAM>(::LoadIconA(AfxGetResourceHandle(), MAKEINTRESOURCE(id))), 0);
            else
                ::SendMessageA(h, STM_SETIMAGE, IMAGE_BITMAP,
                               reinterpret_cast<LPARAM>(::LoadBitmapA(AfxGetResourceHandle(), MAKEINTRESOURCE(id))));
        }
        // The class is checked too, because the same low style bits mean other things in other
        // classes. If several buttons are marked as default, the last one counts.
        if ((c.style & BS_TYPEMASK) == BS_DEFPUSHBUTTON && c.className && _stricmp(c.className, "BUTTON") == 0)
            m_nDefId = c.id;
    }
    if (layout->style & DS_CENTER)
        CenterWindow(parent);
    // WM_INITDIALOG: a true answer puts the focus on the first control that takes it.
    HWND focus = ::GetWindow(m_hWnd, GW_CHILD);
    while (focus && !(::GetWindowLongA(focus, GWL_STYLE) & WS_TABSTOP))
        focus = ::GetWindow(focus, GW_HWNDNEXT);
    // An OnInitDialog that has set the focus itself returns FALSE to keep it. The handler may also
    // have destroyed the control, hence the window test.
    if (SendMessage(WM_INITDIALOG, reinterpret_cast<WPARAM>(focus), 0) && focus && ::IsWindow(focus))
        ::SetFocus(focus);
    // Initialisation may have destroyed the dialog, which then counts as a failed creation.
    return ::IsWindow(m_hWnd);
}

BOOL CDialog::Create(UINT templateId, CWnd* parent)
{
    m_nTemplateId = templateId;
    return Create(MAKEINTRESOURCE(templateId), parent);
}

BOOL CDialog::Create(const char* templateName, CWnd* parent)
{
    m_lpszTemplateName = templateName;
    m_pParentWnd = parent;
    // Makes EndDialog hide the window instead of ending a loop.
    m_bModal = FALSE;
    const KAX_DIALOG_TEMPLATE* layout = kaxFindDialogResource(AfxGetResourceHandle(), templateName);
    if (!layout || !CreateFromLayout(layout, parent))
        return FALSE;
    // The layout is asked, because CreateFromLayout took WS_VISIBLE off the window's own style.
    if (layout->style & WS_VISIBLE)
        ShowWindow(SW_SHOW);
    return TRUE;
}

// Returns the number given to EndDialog, or -1 if the dialog could not be made or its loop ended
// without EndDialog. The window is gone on return, so callers read results from the members that
// the data exchange filled.
INT_PTR CDialog::DoModal()
{
    const KAX_DIALOG_TEMPLATE* layout = kaxFindDialogResource(AfxGetResourceHandle(), m_lpszTemplateName);
    if (!layout) {
        std::fprintf(stderr, "no dialog layout %u\n", m_nTemplateId);
        return -1;
    }
    CWnd* parent = m_pParentWnd ? m_pParentWnd : AfxGetMainWnd();
    HWND owner = parent && ::IsWindow(parent->m_hWnd) ? parent->GetParentOwner()->m_hWnd : nullptr;
    // Remembers whether this call disabled the owner. A nested dialog whose owner is already
    // disabled must not enable it on its way out.
    bool disabledOwner = owner && ::IsWindowEnabled(owner);
    if (disabledOwner)
        ::EnableWindow(owner, FALSE);
    // Set before creation because OnInitDialog may already call EndDialog. The dialog is then
    // never shown by DoModal, and the loop below does not run.
    m_bModal = TRUE;
    m_bEndModal = FALSE;
    m_nModalResult = -1;
    if (!CreateFromLayout(layout, owner ? CWnd::FromHandle(owner) : nullptr)) {
        if (disabledOwner)
            ::EnableWindow(owner, TRUE);
        m_bModal = FALSE;
        return -1;
    }
    if (!m_bEndModal) {
        ShowWindow(SW_SHOW);
        // The dialog opens active, its title bar drawn so, with the keys where its initialisation
        // put them.
        HWND const keys = ::GetFocus();
        ::SetForegroundWindow(m_hWnd);
        // Applies when initialisation left the focus on a control inside the dialog. The toolkit's
        // focus is right if it is on that control's widget or on something within it.
        if (keys && ::IsChild(m_hWnd, keys)) {
            // Activation moved the toolkit's focus: the control is told it has the keys again, so
            // that it puts them where it takes them (a native field inside it).
            wxWindow* widget = kaxui::clientWidget(keys);
            wxWindow* inside = wxWindow::FindFocus();
            if (widget && !(inside && (inside == widget || widget->IsDescendant(inside))))
                ::SendMessageA(keys, WM_SETFOCUS, 0, 0);
            // Looked up again because the control's WM_SETFOCUS handling may have moved it. If
            // that did not help, the widget is focused directly.
            inside = wxWindow::FindFocus();
            if (widget && !(inside && (inside == widget || widget->IsDescendant(inside))))
                widget->SetFocus();
        }
        if (dialogHook)
            dialogHook(*this);
    }
    // The dialog's own message loop, inside the toolkit's: it ends with EndDialog.
    MSG msg;
    // The window test ends the loop if the dialog is destroyed without EndDialog.
    while (!m_bEndModal && ::IsWindow(m_hWnd)) {
        BOOL got = ::GetMessageA(&msg, nullptr, 0, 0);
        if (got <= 0) {
            // The program is ending: the loop above ours must see the quit too.
            if (got == 0)
                ::PostQuitMessage(int(msg.wParam));
            break;
        }
        // The application sees each message first, then the dialog's own keyboard handling. A
        // message that either one takes is not dispatched.
        CWinApp* app = AfxGetApp();
        if (!(app && app->PreTranslateMessage(&msg)) && !PreTranslateMessage(&msg)) {
            ::TranslateMessage(&msg);
            ::DispatchMessageA(&msg);
        }
    }
    // The owner is enabled before the dialog disappears. With the owner still disabled, the system
    // could activate some other window instead.
    if (disabledOwner)
        ::EnableWindow(owner, TRUE);
    // The window may already be gone if the loop ended because it was destroyed.
    if (::IsWindow(m_hWnd)) {
        ShowWindow(SW_HIDE);
        DestroyWindow();
    }
    if (owner && ::IsWindow(owner))
        ::SetForegroundWindow(owner);
    m_bModal = FALSE;
    return m_nModalResult;
}

// Fills the controls from the members. The TRUE lets CreateFromLayout set the focus.
BOOL CDialog::OnInitDialog()
{
    UpdateData(FALSE);
    return TRUE;
}

LRESULT CDialog::HandleInitDialog(WPARAM, LPARAM)
{
    return OnInitDialog();
}

void CDialog::OnOK()
{
    // A field that fails validation leaves the dialog open, with the focus already on that field.
    if (!UpdateData(TRUE))
        return;
    EndDialog(IDOK);
}

// Closes without a data exchange, so the members keep what they held.
void CDialog::OnCancel()
{
    EndDialog(IDCANCEL);
}

// Sent as a command so that the close box, Escape and a Cancel button all end in the same IDCANCEL
// handler.
void CDialog::OnClose()
{
    SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, 0));
}

// A modal dialog is just marked as finished: DoModal destroys the window after its loop, so the
// calling handler can still use it. A modeless one is hidden and not destroyed.
void CDialog::EndDialog(int result)
{
    m_nModalResult = result;
    if (m_bModal) {
        m_bEndModal = TRUE;
        // Wakes the dialog's loop if it waits for a message.
        ::PostMessageA(m_hWnd, WM_NULL, 0, 0);
    } else if (m_hWnd) {
        ShowWindow(SW_HIDE);
    }
}

// The id is in the low word and the high word marks the answer as valid, so readers take LOWORD,
// as PreTranslateMessage does.
LRESULT CDialog::OnGetDefId(WPARAM, LPARAM)
{
    return MAKELRESULT(m_nDefId, 0x534B /* DC_HASDEFID */);
}

LRESULT CDialog::OnGetFont(WPARAM, LPARAM)
{
    return reinterpret_cast<LRESULT>(m_hFont);
}

// Changes which button Enter presses. The buttons' own styles are not touched.
LRESULT CDialog::OnSetDefId(WPARAM wParam, LPARAM)
{
    m_nDefId = UINT(wParam);
    return TRUE;
}

void CDialog::SetDefID(UINT id)
{
    SendMessage(DM_SETDEFID, id);
}

DWORD CDialog::GetDefID() const
{
    return DWORD(SendMessage(DM_GETDEFID));
}

HBRUSH CDialog::OnCtlColor(CDC*, CWnd*, UINT)
{
    return nullptr;
}

void CDialog::PostNcDestroy()
{
    // Handle values can be reused, and a later window must not inherit this scale. An override
    // that does not call this leaves the entry behind.
    dialogUnits().erase(m_hWnd);
}

BOOL CDialog::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo)
{
    return CWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

namespace {

// Reads the control's own style bits, so it also works while the dialog itself is still hidden.
bool takesFocus(HWND h)
{
    LONG style = ::GetWindowLongA(h, GWL_STYLE);
    return (style & WS_TABSTOP) && (style & WS_VISIBLE) && !(style & WS_DISABLED);
}

// Walks the dialog's direct children in their sibling order, which is therefore the tab order. If
// the starting window is null or not a stop, the search begins at the first stop going forward and
// at the last going back.
HWND nextTabStop(HWND dialog, HWND from, bool forward)
{
    std::vector<HWND> stops;
    for (HWND h = ::GetWindow(dialog, GW_CHILD); h; h = ::GetWindow(h, GW_HWNDNEXT))
        if (takesFocus(h))
            stops.push_back(h);
    if (stops.empty())
        return nullptr;
    auto it = std::find(stops.begin(), stops.end(), from);
    if (it == stops.end())
        return forward ? stops.front() : stops.back();
    long at = long(it - stops.begin()) + (forward ? 1 : -1);
    // Wraps at both ends. With three stops, going back from 0 gives (-1 + 3) % 3 = 2, and going
    // forward from 2 gives (3 + 3) % 3 = 0. The count is added because % of a negative number
    // stays negative in C++.
    at = (at + long(stops.size())) % long(stops.size());
    return stops[size_t(at)];
}

} // namespace

LRESULT CDialog::OnDialogFocus(WPARAM, LPARAM)
{
    // A dialog activated before any of its controls had the keys (the window manager gives the
    // keys to the dialog's own window) passes them to its first control, as a dialog manager does.
    if (::GetFocus() == m_hWnd)
        if (HWND h = nextTabStop(m_hWnd, nullptr, true))
            ::SetFocus(h);
    return Default();
}

void CDialog::NextDlgCtrl() const
{
    if (HWND h = nextTabStop(m_hWnd, ::GetFocus(), true))
        ::SetFocus(h);
}

void CDialog::PrevDlgCtrl() const
{
    if (HWND h = nextTabStop(m_hWnd, ::GetFocus(), false))
        ::SetFocus(h);
}

void CDialog::GotoDlgCtrl(CWnd* control)
{
    if (control && ::IsWindow(control->m_hWnd)) {
        ::SetFocus(control->m_hWnd);
        // The text is selected just for controls that say they understand EM_SETSEL.
        if (::SendMessageA(control->m_hWnd, WM_GETDLGCODE, 0, 0) & DLGC_HASSETSEL)
            ::SendMessageA(control->m_hWnd, EM_SETSEL, 0, LPARAM(-1));
    }
}

// TRUE means the key was used and must not be dispatched. Keys for windows outside this dialog are
// left alone.
BOOL CDialog::PreTranslateMessage(MSG* msg)
{
    // The dialog's keyboard: Enter presses the default button, Escape cancels, Tab moves on.
    if (msg->message != WM_KEYDOWN || (msg->hwnd != m_hWnd && !::IsChild(m_hWnd, msg->hwnd)))
        return FALSE;
    // Asks the focused control which keys it wants for itself. The dialog's own window wants none.
    UINT code = msg->hwnd != m_hWnd ? UINT(::SendMessageA(msg->hwnd, WM_GETDLGCODE, msg->wParam, 0)) : 0;
    switch (msg->wParam) {
    case VK_RETURN: {
        if (code & (DLGC_WANTALLKEYS | DLGC_WANTMESSAGE))
            return FALSE;
        // A multi-line edit keeps Enter for line breaks. That style bit has other meanings in
        // other classes, so DLGC_HASSETSEL confirms that the control is an edit.
        if (msg->hwnd != m_hWnd && (::GetWindowLongA(msg->hwnd, GWL_STYLE) & ES_MULTILINE) && (code & DLGC_HASSETSEL))
            return FALSE;
        UINT id = LOWORD(GetDefID());
        HWND button = ::GetDlgItem(m_hWnd, int(id));
        // With the default button disabled, Enter does nothing but is still used up.
        if (button && !::IsWindowEnabled(button))
            return TRUE;
        // Sent even if no control has the default id, in which case the button handle is null.
        SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(button));
        return TRUE;
    }
    case VK_ESCAPE:
        // Escape does not consult the control's wishes, and it cancels even in a dialog without a
        // Cancel button.
        SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED),
                    reinterpret_cast<LPARAM>(::GetDlgItem(m_hWnd, IDCANCEL)));
        return TRUE;
    case VK_TAB:
        if (code & (DLGC_WANTTAB | DLGC_WANTALLKEYS))
            return FALSE;
        // A negative key state means the key is held down.
        if (::GetKeyState(VK_SHIFT) < 0)
            PrevDlgCtrl();
        else
            NextDlgCtrl();
        return TRUE;
    default:
        return FALSE;
    }
}

// ---------------------------------------------------------------------------------------------
// Controls

IMPLEMENT_DYNAMIC(CStatic, CWnd)
IMPLEMENT_DYNAMIC(CButton, CWnd)
IMPLEMENT_DYNAMIC(CEdit, CWnd)
IMPLEMENT_DYNAMIC(CComboBox, CWnd)
IMPLEMENT_DYNAMIC(CListBox, CWnd)
IMPLEMENT_DYNAMIC(CScrollBar, CWnd)

BOOL CStatic::Create(const char* text, DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    return CWnd::Create("STATIC", text, style, rect, parent, id);
}

BOOL CButton::Create(const char* caption, DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    return CWnd::Create("BUTTON", caption, style, rect, parent, id);
}

// Draws nothing. Owner-drawn buttons override it and are reached through OnChildNotify.
void CButton::DrawItem(LPDRAWITEMSTRUCT) {}

// Passes a WM_DRAWITEM handed on to the button to DrawItem and reports it as handled. Other
// messages go to the base class.
BOOL CButton::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    if (message == WM_DRAWITEM) {
        DrawItem(reinterpret_cast<LPDRAWITEMSTRUCT>(lParam));
        if (result)
            *result = TRUE;
        return TRUE;
    }
    return CWnd::OnChildNotify(message, wParam, lParam, result);
}

BOOL CEdit::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    return CWnd::Create("EDIT", nullptr, style, rect, parent, id);
}

void CEdit::GetSel(int& start, int& end) const
{
    DWORD s = 0, e = 0;
    // The positions come back through pointers because the message's return value packs them into
    // 16 bits each. Equal values mean a caret with nothing selected.
    SendMessage(EM_GETSEL, reinterpret_cast<WPARAM>(&s), reinterpret_cast<LPARAM>(&e));
    start = int(s);
    end = int(e);
}

BOOL CComboBox::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    return CWnd::Create("COMBOBOX", nullptr, style, rect, parent, id);
}

void CComboBox::GetLBText(int index, CString& text) const
{
    int n = GetLBTextLen(index);
    // A negative length means there is no such entry, and the caller gets empty text.
    if (n < 0) {
        text.Empty();
        return;
    }
    // The extra byte takes the terminator that the message writes, and is cut off again
    // afterwards.
    std::string s(size_t(n) + 1, '\0');
    SendMessage(CB_GETLBTEXT, WPARAM(index), reinterpret_cast<LPARAM>(s.data()));
    s.resize(size_t(n));
    text = CString(s);
}

BOOL CListBox::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    return CWnd::Create("LISTBOX", nullptr, style, rect, parent, id);
}

// Works as CComboBox::GetLBText does: the length comes first, and an index without an entry gives
// empty text.
void CListBox::GetText(int index, CString& text) const
{
    int n = GetTextLen(index);
    if (n < 0) {
        text.Empty();
        return;
    }
    std::string s(size_t(n) + 1, '\0');
    SendMessage(LB_GETTEXT, WPARAM(index), reinterpret_cast<LPARAM>(s.data()));
    s.resize(size_t(n));
    text = CString(s);
}

BOOL CScrollBar::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    return CWnd::Create("SCROLLBAR", nullptr, style, rect, parent, id);
}
