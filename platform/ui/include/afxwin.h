// The application framework's window classes over the windowing layer: command targets with
// message maps, windows, frames, documents and views, the single-document template, the
// application object, menus, device contexts and GDI objects, dialogs and their controls.
//
// A CWnd wraps one HWND of the layer. Windows made through the framework (and windows of other
// classes made while a CWnd is being created) get the framework's window procedure, which hands
// every message to the object's WindowProc: message-map entries first, then the window's default
// procedure. Command messages (WM_COMMAND from menus, accelerators and controls) are routed
// through OnCmdMsg: a frame asks its active view (and the view its document) first, then itself,
// then the application.
#ifndef KAX_PLATFORM_AFXWIN_H
#define KAX_PLATFORM_AFXWIN_H

#include "afx.h"
#include "kaxUiResources.h"
#include "windows.h"

#include <functional>
#include <map>
#include <memory>
#include <vector>

// These classes refer to one another in both directions: CWnd hands out CMenu and CDC pointers
// while CMenu and CDC take CWnd pointers. Until a class body has been seen only pointers to it can
// be used, so an inline body that reaches into an object has to come after that object's class.
class CCmdTarget;
class CCmdUI;
class CWnd;
class CFrameWnd;
class CView;
class CDocument;
class CDocTemplate;
class CWinApp;
class CMenu;
class CDC;
class CDialog;
class CScrollBar;
class CFont;

// Framework ids used by the program.
#define AFX_IDS_APP_TITLE 57344
#define AFX_IDS_UNTITLED 61443
#define ID_APP_ABOUT 57664
#define ID_APP_EXIT 57665
#define AFX_IDW_PANE_FIRST 0xE900
#define AFX_IDW_STATUS_BAR 0xE801
#define AFX_WS_DEFAULT_VIEW (WS_CHILD | WS_VISIBLE | WS_BORDER)
#define FWS_ADDTOTITLE 0x00008000L
#define FWS_PREFIXTITLE 0x00004000L
#define FWS_SNAPTOBARS 0x00002000L

// The kinds OnCtlColor is asked for.
#define CTLCOLOR_MSGBOX 0
#define CTLCOLOR_EDIT 1
#define CTLCOLOR_LISTBOX 2
#define CTLCOLOR_BTN 3
#define CTLCOLOR_DLG 4
#define CTLCOLOR_SCROLLBAR 5
#define CTLCOLOR_STATIC 6

// Command notification codes of OnCmdMsg.
#define CN_COMMAND 0
// The cast turns -1 into 0xFFFFFFFF, the same value as AFX_KAX_UPDATE in the map entries. A real
// notification code comes from a 16-bit high word, at most 0xFFFF, so it cannot be mistaken for an
// update request.
#define CN_UPDATE_COMMAND_UI ((UINT)(-1))

// Control notifications (high word of WM_COMMAND's wParam).
#define BN_CLICKED 0
#define BN_DOUBLECLICKED 5
#define BN_SETFOCUS 6
#define BN_KILLFOCUS 7
#define EN_SETFOCUS 0x0100
#define EN_KILLFOCUS 0x0200
#define EN_CHANGE 0x0300
#define EN_UPDATE 0x0400
// Codes are unique only within one kind of control: 1 means a changed selection for a combo box
// and a list box but a double click for a static. An entry therefore has to match on the control
// id as well as the code.
#define CBN_SELCHANGE 1
#define CBN_DBLCLK 2
#define CBN_SETFOCUS 3
#define CBN_KILLFOCUS 4
#define CBN_EDITCHANGE 5
#define CBN_DROPDOWN 7
#define CBN_CLOSEUP 8
#define CBN_SELENDOK 9
#define LBN_SELCHANGE 1
#define LBN_DBLCLK 2
#define STN_CLICKED 0
#define STN_DBLCLK 1

// Names the toolkit's headers also use, given to framework code as functions rather than macros.
inline int DrawText(HDC hdc, LPCSTR text, int count, LPRECT rect, UINT format)
{
    return ::DrawTextA(hdc, text, count, rect, format);
}
// A macro of this name would also rewrite the member CWnd::FindWindow further down. As a function
// it is merely hidden inside that class, and code there can still reach it with a leading ::.
inline HWND FindWindow(LPCSTR className, LPCSTR windowName)
{
    return ::FindWindowA(className, windowName);
}
inline int GetClassName(HWND hwnd, LPSTR buffer, int size)
{
    return ::GetClassNameA(hwnd, buffer, size);
}
inline BOOL GetClassInfo(HINSTANCE instance, LPCSTR name, LPWNDCLASSA wc)
{
    return ::GetClassInfoA(instance, name, wc);
}

// ---------------------------------------------------------------------------------------------
// Geometry helpers
class CPoint : public POINT {
public:
    CPoint() : POINT{0, 0} {}
    CPoint(int x_, int y_) : POINT{x_, y_} {}
    CPoint(POINT p) : POINT(p) {}
    // Unpacks a mouse or position message. Both halves are read as signed 16-bit numbers, because
    // a point left of or above the origin is negative: 0xFFFE0003 gives x = 3, y = -2. It is
    // explicit so that a plain integer does not turn into a point unasked.
    explicit CPoint(LPARAM lp) : POINT{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)} {}
    void Offset(int dx, int dy)
    {
        x += dx;
        y += dy;
    }
    bool operator==(POINT p) const { return x == p.x && y == p.y; }
    bool operator!=(POINT p) const { return !(*this == p); }
    CPoint operator+(POINT p) const { return CPoint(x + p.x, y + p.y); }
    CPoint operator-(POINT p) const { return CPoint(x - p.x, y - p.y); }
    CPoint operator-() const { return CPoint(-x, -y); }
    CPoint& operator+=(POINT p)
    {
        Offset(p.x, p.y);
        return *this;
    }
    CPoint& operator-=(POINT p)
    {
        Offset(-p.x, -p.y);
        return *this;
    }
};

class CSize : public SIZE {
public:
    CSize() : SIZE{0, 0} {}
    CSize(int cx_, int cy_) : SIZE{cx_, cy_} {}
    CSize(SIZE s) : SIZE(s) {}
    bool operator==(SIZE s) const { return cx == s.cx && cy == s.cy; }
    bool operator!=(SIZE s) const { return !(*this == s); }
};

class CRect : public RECT {
public:
    CRect() : RECT{0, 0, 0, 0} {}
    CRect(int l, int t, int r, int b) : RECT{l, t, r, b} {}
    CRect(const RECT& r) : RECT(r) {}
    // A null pointer gives the rectangle 0,0,0,0 instead of being read, so optional rectangle
    // arguments can be passed straight in.
    CRect(const RECT* r) : RECT(r ? *r : RECT{0, 0, 0, 0}) {}
    // Corner plus size: point 10,20 with size 100,50 becomes left 10, top 20, right 110, bottom
    // 70. The overload below takes two corners and stores them as they are, without sorting them.
    CRect(POINT p, SIZE s) : RECT{p.x, p.y, p.x + s.cx, p.y + s.cy} {}
    CRect(POINT a, POINT b) : RECT{a.x, a.y, b.x, b.y} {}
    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    CSize Size() const { return CSize(Width(), Height()); }
    CPoint TopLeft() const { return CPoint(left, top); }
    CPoint BottomRight() const { return CPoint(right, bottom); }
    // Integer division drops the half and rounds toward zero, so the centre of 0..5 is 2 and the
    // centre of -5..0 is -2.
    CPoint CenterPoint() const { return CPoint((left + right) / 2, (top + bottom) / 2); }
    // Empty means no area, which includes a rectangle whose edges are the wrong way round.
    // IsRectNull is narrower: 5,5,5,9 is empty, yet it is not null because its coordinates are not
    // zero.
    BOOL IsRectEmpty() const { return left >= right || top >= bottom; }
    BOOL IsRectNull() const { return left == 0 && right == 0 && top == 0 && bottom == 0; }
    // Left and top belong to the rectangle, right and bottom do not. In 0,0,10,10 the point 9,9 is
    // inside and 10,10 is outside, so two rectangles sharing an edge do not both claim a point on
    // it. Reversed edges contain no point; call NormalizeRect first.
    BOOL PtInRect(POINT p) const { return p.x >= left && p.x < right && p.y >= top && p.y < bottom; }
    void SetRect(int l, int t, int r, int b)
    {
        left = l;
        top = t;
        right = r;
        bottom = b;
    }
    void SetRectEmpty() { SetRect(0, 0, 0, 0); }
    void OffsetRect(int dx, int dy)
    {
        left += dx;
        right += dx;
        top += dy;
        bottom += dy;
    }
    void OffsetRect(POINT p) { OffsetRect(p.x, p.y); }
    // Moves the four edges outward, so the width grows by twice dx and the height by twice dy:
    // 10,10,20,20 inflated by 2,3 becomes 8,7,22,23, which is 14 wide and 16 high.
    void InflateRect(int dx, int dy)
    {
        left -= dx;
        right += dx;
        top -= dy;
        bottom += dy;
    }
    // Taking off more than half the size crosses the edges over: 0,0,4,4 deflated by 3,3 becomes
    // 3,3,1,1. Nothing clamps it, so test IsRectEmpty before using the result.
    void DeflateRect(int dx, int dy) { InflateRect(-dx, -dy); }
    // Needed after a drag that may run up or to the left. From 50,40 to 20,60 gives a width of
    // -30; swapping left and right makes it 20,40,50,60, while the vertical edges are in order
    // already and stay.
    void NormalizeRect()
    {
        if (left > right)
            std::swap(left, right);
        if (top > bottom)
            std::swap(top, bottom);
    }
    BOOL IntersectRect(const RECT* a, const RECT* b);
    BOOL UnionRect(const RECT* a, const RECT* b);
    // The pointer is to this very object, so a GDI or window call that fills in a rectangle writes
    // directly into the CRect. A const CRect offers only the read-only pointer below.
    operator LPRECT() { return this; }
    operator LPCRECT() const { return this; }
    bool operator==(const RECT& r) const
    {
        return left == r.left && top == r.top && right == r.right && bottom == r.bottom;
    }
    bool operator!=(const RECT& r) const { return !(*this == r); }
};

// ---------------------------------------------------------------------------------------------
// Message maps
struct AFX_CALL_KAX {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    UINT id;        // command id (command entries)
    void* extra;    // CCmdUI* for update entries
};
// A plain function pointer, so that handlers with quite different signatures fit into one static
// table. The templates in afxkax supply such a function for a given class and member, and that
// function does the cast and the unpacking.
typedef LRESULT (*AFX_PMSG_KAX)(CCmdTarget* target, const AFX_CALL_KAX& call);

// Command-entry kinds (nCode of a WM_COMMAND entry is the notification; these mark the others).
#define AFX_KAX_UPDATE 0xFFFFFFFFu

// One row of a message map. The id range includes both ends, and an entry for a single id repeats
// it in nID and nLastID. Plain window messages leave code and ids at 0, since the message number
// alone identifies them. A row with a null pfn ends the table.
struct AFX_MSGMAP_ENTRY {
    UINT nMessage;  // window message; WM_COMMAND for command and notification entries; WM_NOTIFY
    UINT nCode;     // notification code, or AFX_KAX_UPDATE for update entries
    UINT nID;       // first control or command id
    UINT nLastID;   // last id of a range
    AFX_PMSG_KAX pfn;
};

// One link in the chain from a class to its bases. The base is held as a function, not as a
// pointer to its map, because that map is a static local of the base's GetThisMessageMap and comes
// into being when that function is called.
struct AFX_MSGMAP {
    const AFX_MSGMAP* (*pfnGetBaseMap)();
    const AFX_MSGMAP_ENTRY* lpEntries;
};

// Goes inside the class body. The friend line lets afxkax::Msg call handlers that are protected.
// The macro ends in private:, so whatever follows it is private until another access label, even
// where the class had opened a protected section: CFrameWnd::m_pViewActive and CDialog::m_bModal
// are examples, and derived classes cannot reach them directly.
#define DECLARE_MESSAGE_MAP()                          \
protected:                                             \
    static const AFX_MSGMAP* GetThisMessageMap();      \
    const AFX_MSGMAP* GetMessageMap() const override;  \
    template <class KaxT>                              \
    friend struct afxkax::Msg;                         \
                                                       \
private:

// Opens the function that holds the table, so only ON_ macros may stand between this and
// END_MESSAGE_MAP. The two typedefs let those macros name the class without being told it. Give
// the direct base: naming a more distant one drops the entries of the classes in between from the
// chain. Handler names are looked up inside the class's own member function, which is why
// protected members can be named here.
#define BEGIN_MESSAGE_MAP(theClass, baseClass)                                      \
    const AFX_MSGMAP* theClass::GetMessageMap() const { return GetThisMessageMap(); } \
    const AFX_MSGMAP* theClass::GetThisMessageMap()                                 \
    {                                                                               \
        typedef theClass ThisClass;                                                 \
        typedef baseClass TheBaseClass;                                             \
        static const AFX_MSGMAP_ENTRY _messageEntries[] = {
// Adds the terminating row, needed because AFX_MSGMAP carries no entry count, and links the table
// to the base class. Table and map are static locals, built once and then shared by the objects of
// the class.
#define END_MESSAGE_MAP()                                                            \
    {0, 0, 0, 0, nullptr}                                                            \
    }                                                                                \
    ;                                                                                \
    static const AFX_MSGMAP messageMap = {&TheBaseClass::GetThisMessageMap, &_messageEntries[0]}; \
    return &messageMap;                                                              \
    }

namespace afxkax {
// Handler calls: each entry kind unpacks the message for its member's signature.
template <class T, auto F>
LRESULT cmd(CCmdTarget* t, const AFX_CALL_KAX&)
{
    (static_cast<T*>(t)->*F)();
    return 1;
}
// Passes the id along, so one member can serve a whole range: for entries 100 to 103, a command
// 102 calls the member with 102 and it can work out that it is the third.
template <class T, auto F>
LRESULT cmdRange(CCmdTarget* t, const AFX_CALL_KAX& c)
{
    (static_cast<T*>(t)->*F)(c.id);
    return 1;
}
// Here the handler's own result decides between 1 and 0, whereas cmd reports 1 whatever happened.
// Use it for a member that may turn a command down.
template <class T, auto F>
LRESULT cmdEx(CCmdTarget* t, const AFX_CALL_KAX& c)
{
    return (static_cast<T*>(t)->*F)(c.id) ? 1 : 0;
}
template <class T, auto F>
LRESULT cmdEx0(CCmdTarget* t, const AFX_CALL_KAX&)
{
    return (static_cast<T*>(t)->*F)() ? 1 : 0;
}
// The cast from the untyped pointer is unchecked. It holds because AFX_KAX_UPDATE entries are the
// ones that use this function, and the extra argument of an update request is the CCmdUI.
template <class T, auto F>
LRESULT update(CCmdTarget* t, const AFX_CALL_KAX& c)
{
    (static_cast<T*>(t)->*F)(static_cast<CCmdUI*>(c.extra));
    return 1;
}
// The member gets both parameters raw and its return value becomes the answer to the message, so
// it must take a WPARAM and an LPARAM and return something that converts to LRESULT.
template <class T, auto F>
LRESULT message(CCmdTarget* t, const AFX_CALL_KAX& c)
{
    return (static_cast<T*>(t)->*F)(c.wParam, c.lParam);
}
// The answer travels through the second argument of the member, not its return value. It starts at
// 0, so a handler that leaves it alone answers 0.
template <class T, auto F>
LRESULT notify(CCmdTarget* t, const AFX_CALL_KAX& c)
{
    LRESULT result = 0;
    (static_cast<T*>(t)->*F)(reinterpret_cast<struct tagNMHDR*>(c.lParam), &result);
    return result;
}
// The window messages with their own unpacking live in afxwin's source (one function per
// message); the entry only names the member through this call.
template <class T>
struct Msg;
} // namespace afxkax

// Code 0 is shared with BN_CLICKED and STN_CLICKED, so the same entry serves a menu item, an
// accelerator and a clicked button with this id. The trailing comma belongs to the table: write
// these macros one after another without separators.
#define ON_COMMAND(id, memberFxn) {WM_COMMAND, CN_COMMAND, (UINT)(id), (UINT)(id), &afxkax::cmd<ThisClass, memberFxn>},
#define ON_COMMAND_EX(id, memberFxn) \
    {WM_COMMAND, CN_COMMAND, (UINT)(id), (UINT)(id), &afxkax::cmdEx<ThisClass, memberFxn>},
#define ON_COMMAND_RANGE(id, idLast, memberFxn) \
    {WM_COMMAND, CN_COMMAND, (UINT)(id), (UINT)(idLast), &afxkax::cmdRange<ThisClass, memberFxn>},
#define ON_UPDATE_COMMAND_UI(id, memberFxn) \
    {WM_COMMAND, AFX_KAX_UPDATE, (UINT)(id), (UINT)(id), &afxkax::update<ThisClass, memberFxn>},
#define ON_UPDATE_COMMAND_UI_RANGE(id, idLast, memberFxn) \
    {WM_COMMAND, AFX_KAX_UPDATE, (UINT)(id), (UINT)(idLast), &afxkax::update<ThisClass, memberFxn>},
// The member is called without arguments and does not learn which control spoke. Use
// ON_CONTROL_RANGE when one member serves several controls.
#define ON_CONTROL(code, id, memberFxn) {WM_COMMAND, (UINT)(code), (UINT)(id), (UINT)(id), &afxkax::cmd<ThisClass, memberFxn>},
#define ON_CONTROL_RANGE(code, id, idLast, memberFxn) \
    {WM_COMMAND, (UINT)(code), (UINT)(id), (UINT)(idLast), &afxkax::cmdRange<ThisClass, memberFxn>},
// Expands to the same kind of row as ON_COMMAND, because both codes are 0. Two entries of either
// sort for one id in a class compete, and FindEntry answers with the first.
#define ON_BN_CLICKED(id, memberFxn) ON_CONTROL(BN_CLICKED, id, memberFxn)
#define ON_BN_DOUBLECLICKED(id, memberFxn) ON_CONTROL(BN_DOUBLECLICKED, id, memberFxn)
#define ON_EN_CHANGE(id, memberFxn) ON_CONTROL(EN_CHANGE, id, memberFxn)
#define ON_EN_UPDATE(id, memberFxn) ON_CONTROL(EN_UPDATE, id, memberFxn)
#define ON_EN_KILLFOCUS(id, memberFxn) ON_CONTROL(EN_KILLFOCUS, id, memberFxn)
#define ON_EN_SETFOCUS(id, memberFxn) ON_CONTROL(EN_SETFOCUS, id, memberFxn)
#define ON_CBN_SELCHANGE(id, memberFxn) ON_CONTROL(CBN_SELCHANGE, id, memberFxn)
#define ON_CBN_EDITCHANGE(id, memberFxn) ON_CONTROL(CBN_EDITCHANGE, id, memberFxn)
#define ON_CBN_KILLFOCUS(id, memberFxn) ON_CONTROL(CBN_KILLFOCUS, id, memberFxn)
#define ON_CBN_SELENDOK(id, memberFxn) ON_CONTROL(CBN_SELENDOK, id, memberFxn)
#define ON_CBN_DROPDOWN(id, memberFxn) ON_CONTROL(CBN_DROPDOWN, id, memberFxn)
#define ON_CBN_CLOSEUP(id, memberFxn) ON_CONTROL(CBN_CLOSEUP, id, memberFxn)
#define ON_LBN_SELCHANGE(id, memberFxn) ON_CONTROL(LBN_SELCHANGE, id, memberFxn)
#define ON_LBN_DBLCLK(id, memberFxn) ON_CONTROL(LBN_DBLCLK, id, memberFxn)
#define ON_STN_CLICKED(id, memberFxn) ON_CONTROL(STN_CLICKED, id, memberFxn)
// Notification codes of the common controls are usually negative numbers; the cast wraps them to
// the unsigned form kept in nCode, so a comparison must use the unsigned form too.
#define ON_NOTIFY(code, id, memberFxn) \
    {WM_NOTIFY, (UINT)(code), (UINT)(id), (UINT)(id), &afxkax::notify<ThisClass, memberFxn>},
// Code and ids stay 0 because the message number is enough. The member receives the raw wParam and
// lParam, which suits private messages that have no ON_WM_ macro.
#define ON_MESSAGE(msgId, memberFxn) {(UINT)(msgId), 0, 0, 0, &afxkax::message<ThisClass, memberFxn>},
// The id is a run-time value, and the table is a static local that takes its values when
// GetThisMessageMap first runs. The variable must therefore hold its registered number before the
// first message reaches the class; a later change is not picked up.
#define ON_REGISTERED_MESSAGE(msgId, memberFxn) ON_MESSAGE(msgId, memberFxn)
// Notifications a control handles itself (the parent passes them back to it first).
#define AFX_KAX_REFLECT 0xBC00u
// The offset keeps a control's own notifications apart from those of its children: WM_COMMAND is
// 0x0111, so the reflected entry is filed under 0xBD11. The range 0 to 0xFFFF covers any 16-bit
// id, because a control class does not know which id its dialog gave it.
#define ON_CONTROL_REFLECT(code, memberFxn) \
    {WM_COMMAND + AFX_KAX_REFLECT, (UINT)(code), 0, 0xFFFF, &afxkax::cmd<ThisClass, memberFxn>},
// Uses cmdEx0, so the member's BOOL becomes the result. That lets a control say it did not finish
// with the notification, which the plain form above cannot do.
#define ON_CONTROL_REFLECT_EX(code, memberFxn) \
    {WM_COMMAND + AFX_KAX_REFLECT, (UINT)(code), 0, 0xFFFF, &afxkax::cmdEx0<ThisClass, memberFxn>},
#define ON_NOTIFY_REFLECT(code, memberFxn) \
    {WM_NOTIFY + AFX_KAX_REFLECT, (UINT)(code), 0, 0xFFFF, &afxkax::notify<ThisClass, memberFxn>},
#define ON_BN_CLICKED_REFLECT(memberFxn) ON_CONTROL_REFLECT(BN_CLICKED, memberFxn)
#define ON_EN_KILLFOCUS_REFLECT(memberFxn) ON_CONTROL_REFLECT(EN_KILLFOCUS, memberFxn)

// Supporting a further window message takes three pieces: a handler in CWnd, an unpacking function
// in afxkax::Msg and an ON_WM_ macro naming that function. Members of the Msg template are
// compiled only where an entry uses them, and a class with no handler of its own name gets the
// inherited one.
#define AFX_KAX_WM(msg, name) {msg, 0, 0, 0, &afxkax::Msg<ThisClass>::name},
#define ON_WM_CREATE() AFX_KAX_WM(WM_CREATE, onCreate)
#define ON_WM_DESTROY() AFX_KAX_WM(WM_DESTROY, onDestroy)
#define ON_WM_NCDESTROY() AFX_KAX_WM(WM_NCDESTROY, onNcDestroy)
#define ON_WM_CLOSE() AFX_KAX_WM(WM_CLOSE, onClose)
#define ON_WM_PAINT() AFX_KAX_WM(WM_PAINT, onPaint)
#define ON_WM_ERASEBKGND() AFX_KAX_WM(WM_ERASEBKGND, onEraseBkgnd)
#define ON_WM_SIZE() AFX_KAX_WM(WM_SIZE, onSize)
#define ON_WM_MOVE() AFX_KAX_WM(WM_MOVE, onMove)
#define ON_WM_TIMER() AFX_KAX_WM(WM_TIMER, onTimer)
#define ON_WM_KEYDOWN() AFX_KAX_WM(WM_KEYDOWN, onKeyDown)
#define ON_WM_KEYUP() AFX_KAX_WM(WM_KEYUP, onKeyUp)
#define ON_WM_SYSKEYDOWN() AFX_KAX_WM(WM_SYSKEYDOWN, onSysKeyDown)
#define ON_WM_CHAR() AFX_KAX_WM(WM_CHAR, onChar)
#define ON_WM_LBUTTONDOWN() AFX_KAX_WM(WM_LBUTTONDOWN, onLButtonDown)
#define ON_WM_LBUTTONUP() AFX_KAX_WM(WM_LBUTTONUP, onLButtonUp)
#define ON_WM_LBUTTONDBLCLK() AFX_KAX_WM(WM_LBUTTONDBLCLK, onLButtonDblClk)
#define ON_WM_RBUTTONDOWN() AFX_KAX_WM(WM_RBUTTONDOWN, onRButtonDown)
#define ON_WM_RBUTTONUP() AFX_KAX_WM(WM_RBUTTONUP, onRButtonUp)
#define ON_WM_MBUTTONDOWN() AFX_KAX_WM(WM_MBUTTONDOWN, onMButtonDown)
#define ON_WM_MBUTTONUP() AFX_KAX_WM(WM_MBUTTONUP, onMButtonUp)
#define ON_WM_MOUSEMOVE() AFX_KAX_WM(WM_MOUSEMOVE, onMouseMove)
#define ON_WM_MOUSEWHEEL() AFX_KAX_WM(WM_MOUSEWHEEL, onMouseWheel)
#define ON_WM_SETCURSOR() AFX_KAX_WM(WM_SETCURSOR, onSetCursor)
#define ON_WM_SETFOCUS() AFX_KAX_WM(WM_SETFOCUS, onSetFocus)
#define ON_WM_KILLFOCUS() AFX_KAX_WM(WM_KILLFOCUS, onKillFocus)
#define ON_WM_DROPFILES() AFX_KAX_WM(WM_DROPFILES, onDropFiles)
#define ON_WM_INITMENUPOPUP() AFX_KAX_WM(WM_INITMENUPOPUP, onInitMenuPopup)
#define ON_WM_COPYDATA() AFX_KAX_WM(WM_COPYDATA, onCopyData)
#define ON_WM_DRAWITEM() AFX_KAX_WM(WM_DRAWITEM, onDrawItem)
#define ON_WM_HSCROLL() AFX_KAX_WM(WM_HSCROLL, onHScroll)
#define ON_WM_VSCROLL() AFX_KAX_WM(WM_VSCROLL, onVScroll)
#define ON_WM_SHOWWINDOW() AFX_KAX_WM(WM_SHOWWINDOW, onShowWindow)
#define ON_WM_GETDLGCODE() AFX_KAX_WM(WM_GETDLGCODE, onGetDlgCode)
#define ON_WM_CAPTURECHANGED() AFX_KAX_WM(WM_CAPTURECHANGED, onCaptureChanged)
#define ON_WM_CONTEXTMENU() AFX_KAX_WM(WM_CONTEXTMENU, onContextMenu)
// Six messages lead to one handler. The handler is told which kind it was by a number worked out
// from the message, so no separate functions are needed. The message-box kind has no row here.
#define ON_WM_CTLCOLOR() \
    AFX_KAX_WM(WM_CTLCOLORBTN, onCtlColor) AFX_KAX_WM(WM_CTLCOLORDLG, onCtlColor) \
    AFX_KAX_WM(WM_CTLCOLOREDIT, onCtlColor) AFX_KAX_WM(WM_CTLCOLORLISTBOX, onCtlColor) \
    AFX_KAX_WM(WM_CTLCOLORSTATIC, onCtlColor) AFX_KAX_WM(WM_CTLCOLORSCROLLBAR, onCtlColor)

// ---------------------------------------------------------------------------------------------
// Command targets
struct AFX_CMDHANDLERINFO {
    CCmdTarget* pTarget;
};

class AFX_API CCmdTarget : public CObject {
    DECLARE_DYNAMIC(CCmdTarget)
public:
    // Runs the handler of a command (nCode CN_COMMAND or a control notification; pExtra unused),
    // or of its update (CN_UPDATE_COMMAND_UI, pExtra the CCmdUI). With pHandlerInfo only asks
    // whether there is one. True when handled.
    virtual BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo);
    void BeginWaitCursor();
    void EndWaitCursor();
    void RestoreWaitCursor();

protected:
    // Written out instead of using DECLARE_MESSAGE_MAP, since that macro marks GetMessageMap as
    // override and this class is where the function is first declared.
    static const AFX_MSGMAP* GetThisMessageMap();
    virtual const AFX_MSGMAP* GetMessageMap() const;
    // The first entry of the map chain for a message (and code and id, for commands).
    const AFX_MSGMAP_ENTRY* FindEntry(UINT message, UINT code, UINT id) const;
    template <class T>
    friend struct afxkax::Msg;
    // FindEntry is protected, and a derived class may use a protected member only on objects of
    // its own type. The friendship lets CWnd code call it on a target that is not a window.
    friend class CWnd;
};

// Stands for one menu item or control while its state is being brought up to date. The update
// handler found through OnCmdMsg gets a pointer to it and calls Enable, SetCheck or SetText. Those
// are virtual, so a subclass can apply the same calls to something other than a menu.
class AFX_API CCmdUI {
public:
    UINT m_nID = 0;
    UINT m_nIndex = 0;
    CMenu* m_pMenu = nullptr;
    CMenu* m_pSubMenu = nullptr;
    CWnd* m_pOther = nullptr;
    BOOL m_bEnableChanged = FALSE;
    // Raised by ContinueRouting and not lowered by it, so once set it stays set on this object
    // until someone clears the member.
    BOOL m_bContinueRouting = FALSE;
    UINT m_nIndexMax = 0;

    // The class has virtual functions and does not derive from CObject, so it needs a virtual
    // destructor of its own for a subclass to be deleted through a CCmdUI pointer.
    virtual ~CCmdUI() = default;
    virtual void Enable(BOOL on = TRUE);
    virtual void SetCheck(int check = 1);
    virtual void SetRadio(BOOL on = TRUE);
    virtual void SetText(const char* text);
    void ContinueRouting() { m_bContinueRouting = TRUE; }
    // Asks the target (and its routing) for the update; without one and with disableIfNoHandler,
    // the item is enabled exactly when some command handler exists.
    BOOL DoUpdate(CCmdTarget* target, BOOL disableIfNoHandler);
};

// ---------------------------------------------------------------------------------------------
// GDI objects and device contexts (thin wrappers over the GDI calls)
class AFX_API CGdiObject : public CObject {
public:
    // The wrapper owns this handle: the destructor deletes it. Null means there is nothing to
    // delete, and it is also the sign that a constructor such as CPen's, which cannot return a
    // result, failed to make the object.
    HGDIOBJ m_hObject = nullptr;
    // By the GDI rules an object must not be deleted while it is selected into a device context.
    // Select the previous object back before a local pen, brush or font goes out of scope, or
    // Detach the handle if it has to live on.
    ~CGdiObject() override { DeleteObject(); }
    operator HGDIOBJ() const { return m_hObject; }
    HGDIOBJ GetSafeHandle() const { return this ? m_hObject : nullptr; }
    // A null handle is refused and the present one stays, so a failed create call returns FALSE
    // here. A handle that is accepted simply replaces the old one without deleting it; a wrapper
    // that is being reused needs DeleteObject or Detach first.
    BOOL Attach(HGDIOBJ h)
    {
        if (!h)
            return FALSE;
        m_hObject = h;
        return TRUE;
    }
    // Gives up ownership: the wrapper is empty afterwards and the caller has to delete the handle.
    HGDIOBJ Detach()
    {
        HGDIOBJ h = m_hObject;
        m_hObject = nullptr;
        return h;
    }
    BOOL DeleteObject();
    // An empty wrapper answers 0 and leaves the buffer unwritten, so check the result before
    // reading the structure.
    int GetObject(int size, void* out) const { return m_hObject ? ::GetObjectA(m_hObject, size, out) : 0; }
};

class AFX_API CPen : public CGdiObject {
public:
    CPen() = default;
    CPen(int style, int width, COLORREF color) { CreatePen(style, width, color); }
    BOOL CreatePen(int style, int width, COLORREF color) { return Attach(::CreatePen(style, width, color)); }
    operator HPEN() const { return static_cast<HPEN>(m_hObject); }
    static CPen* FromHandle(HPEN h);
};

class AFX_API CBrush : public CGdiObject {
public:
    CBrush() = default;
    explicit CBrush(COLORREF color) { CreateSolidBrush(color); }
    BOOL CreateSolidBrush(COLORREF color) { return Attach(::CreateSolidBrush(color)); }
    // Makes a new solid brush from the colour as it is now. The wrapper may therefore delete it,
    // unlike a shared system brush, but the brush does not follow a later change of the system
    // colour.
    BOOL CreateSysColorBrush(int index) { return Attach(::CreateSolidBrush(::GetSysColor(index))); }
    operator HBRUSH() const { return static_cast<HBRUSH>(m_hObject); }
    static CBrush* FromHandle(HBRUSH h);
};

class AFX_API CFont : public CGdiObject {
public:
    BOOL CreateFontIndirect(const LOGFONTA* lf) { return Attach(::CreateFontIndirectA(lf)); }
    // The size is in tenths of a point, as in MFC: 90 asks for a 9-point font. The device context
    // matters because the same point size is a different number of pixels on devices of different
    // resolution.
    BOOL CreatePointFont(int pointSize10, const char* face, CDC* dc = nullptr);
    BOOL CreateFont(int height, int width, int escapement, int orientation, int weight, BYTE italic, BYTE underline,
                    BYTE strikeOut, BYTE charSet, BYTE outPrecision, BYTE clipPrecision, BYTE quality,
                    BYTE pitchAndFamily, const char* face)
    {
        return Attach(::CreateFontA(height, width, escapement, orientation, weight, italic, underline, strikeOut,
                                    charSet, outPrecision, clipPrecision, quality, pitchAndFamily, face));
    }
    int GetLogFont(LOGFONTA* lf) const { return GetObject(sizeof(LOGFONTA), lf); }
    operator HFONT() const { return static_cast<HFONT>(m_hObject); }
    static CFont* FromHandle(HFONT h);
};

class AFX_API CBitmap : public CGdiObject {
public:
    BOOL LoadBitmap(UINT id);
    BOOL LoadBitmap(const char* name);
    BOOL CreateCompatibleBitmap(CDC* dc, int width, int height);
    BOOL CreateBitmap(int width, int height, UINT planes, UINT bitCount, const void* bits)
    {
        return Attach(::CreateBitmap(width, height, planes, bitCount, bits));
    }
    // Ask for this before GetBitmapBits: bmWidthBytes times bmHeight is the number of bytes the
    // buffer needs, and bmWidthBytes already includes the padding at the end of a row.
    int GetBitmap(BITMAP* bm) const { return GetObject(sizeof(BITMAP), bm); }
    // The count is in bytes, not pixels, and limits how much is copied; the buffer must be at
    // least that large.
    DWORD GetBitmapBits(DWORD count, void* bits) const
    {
        return DWORD(::GetBitmapBits(static_cast<HBITMAP>(m_hObject), LONG(count), bits));
    }
    DWORD SetBitmapBits(DWORD count, const void* bits)
    {
        return DWORD(::SetBitmapBits(static_cast<HBITMAP>(m_hObject), count, bits));
    }
    operator HBITMAP() const { return static_cast<HBITMAP>(m_hObject); }
    static CBitmap* FromHandle(HBITMAP h);
};

class AFX_API CDC : public CObject {
public:
    HDC m_hDC = nullptr;
    CDC() = default;
    ~CDC() override;
    // Two CDC objects holding one handle would both believe they have to give it up, so copying is
    // ruled out. Pass device contexts by pointer.
    CDC(const CDC&) = delete;
    CDC& operator=(const CDC&) = delete;
    operator HDC() const { return m_hDC; }
    HDC GetSafeHdc() const { return this ? m_hDC : nullptr; }
    static CDC* FromHandle(HDC h);
    // Unlike CGdiObject::Attach, this stores a null handle as well. After a failed
    // CreateCompatibleDC the object is empty and does not go on pointing at its former context. A
    // handle held before is overwritten without being released.
    BOOL Attach(HDC h)
    {
        m_hDC = h;
        return h != nullptr;
    }
    HDC Detach()
    {
        HDC h = m_hDC;
        m_hDC = nullptr;
        return h;
    }
    // A null source asks for a context compatible with the screen. A new memory context starts
    // with a 1 by 1 monochrome bitmap, so select a real bitmap into it before drawing.
    BOOL CreateCompatibleDC(CDC* dc) { return Attach(::CreateCompatibleDC(dc ? dc->m_hDC : nullptr)); }
    BOOL DeleteDC();

    // The typed overloads return the object that was selected before. Keep that pointer and select
    // it back when done, so that the new object is free to be deleted and the context is left as
    // it was found.
    CGdiObject* SelectObject(CGdiObject* object);
    CPen* SelectObject(CPen* pen);
    CBrush* SelectObject(CBrush* brush);
    CFont* SelectObject(CFont* font);
    CBitmap* SelectObject(CBitmap* bitmap);
    // For code that holds raw handles. The former object comes back as a raw handle too, with no
    // wrapper around it.
    HGDIOBJ SelectObject(HGDIOBJ h) { return ::SelectObject(m_hDC, h); }
    CGdiObject* SelectStockObject(int index);

    // Like the setters below, it returns the former value. Save it and set it again if the context
    // is shared with other drawing code.
    COLORREF SetTextColor(COLORREF c) { return ::SetTextColor(m_hDC, c); }
    COLORREF GetTextColor() const { return ::GetTextColor(m_hDC); }
    COLORREF SetBkColor(COLORREF c) { return ::SetBkColor(m_hDC, c); }
    COLORREF GetBkColor() const { return ::GetBkColor(m_hDC); }
    int SetBkMode(int mode) { return ::SetBkMode(m_hDC, mode); }
    int SetStretchBltMode(int mode) { return ::SetStretchBltMode(m_hDC, mode); }
    int SetMapMode(int mode) { return ::SetMapMode(m_hDC, mode); }
    int GetDeviceCaps(int index) const { return ::GetDeviceCaps(m_hDC, index); }

    CPoint MoveTo(int x, int y);
    CPoint MoveTo(POINT p) { return MoveTo(p.x, p.y); }
    // GDI leaves out the end point: a line from 0,0 to 5,0 paints x from 0 to 4. It also moves the
    // current position to the end, so calls can be chained to draw a path.
    BOOL LineTo(int x, int y) { return ::LineTo(m_hDC, x, y); }
    BOOL LineTo(POINT p) { return LineTo(p.x, p.y); }
    BOOL Polyline(const POINT* pts, int count) { return ::Polyline(m_hDC, pts, count); }
    // Closes the figure from the last point back to the first and fills it with the selected
    // brush, which Polyline does not do.
    BOOL Polygon(const POINT* pts, int count) { return ::Polygon(m_hDC, pts, count); }
    // By the GDI convention the right and bottom edges are outside the figure: 0,0,10,10 covers
    // pixels 0 to 9. The outline uses the selected pen and the inside the selected brush.
    BOOL Rectangle(int l, int t, int r, int b) { return ::Rectangle(m_hDC, l, t, r, b); }
    BOOL Rectangle(const RECT* r) { return ::Rectangle(m_hDC, r->left, r->top, r->right, r->bottom); }
    // A null brush is handed on as a null handle. The cast is needed because the two arms of the
    // conditional must agree on a type, and a CBrush next to nullptr would not.
    void FillRect(const RECT* r, CBrush* brush) { ::FillRect(m_hDC, r, brush ? static_cast<HBRUSH>(*brush) : nullptr); }
    void FrameRect(const RECT* r, CBrush* brush) { ::FrameRect(m_hDC, r, brush ? static_cast<HBRUSH>(*brush) : nullptr); }
    void FillSolidRect(const RECT* r, COLORREF color);
    void FillSolidRect(int x, int y, int cx, int cy, COLORREF color);
    void Draw3dRect(const RECT* r, COLORREF topLeft, COLORREF bottomRight);
    void Draw3dRect(int x, int y, int cx, int cy, COLORREF topLeft, COLORREF bottomRight);
    COLORREF SetPixel(int x, int y, COLORREF c) { return ::SetPixel(m_hDC, x, y, c); }
    COLORREF SetPixel(POINT p, COLORREF c) { return ::SetPixel(m_hDC, p.x, p.y, c); }
    COLORREF GetPixel(int x, int y) const { return ::GetPixel(m_hDC, x, y); }
    BOOL PatBlt(int x, int y, int w, int h, DWORD rop) { return ::PatBlt(m_hDC, x, y, w, h, rop); }
    // A null source is passed through for raster operations that use no source. The size is that
    // of the destination, and the copy is one to one; StretchBlt takes a second size and scales,
    // in the way chosen by SetStretchBltMode.
    BOOL BitBlt(int x, int y, int w, int h, CDC* src, int xs, int ys, DWORD rop)
    {
        return ::BitBlt(m_hDC, x, y, w, h, src ? src->m_hDC : nullptr, xs, ys, rop);
    }
    BOOL StretchBlt(int x, int y, int w, int h, CDC* src, int xs, int ys, int ws, int hs, DWORD rop)
    {
        return ::StretchBlt(m_hDC, x, y, w, h, src ? src->m_hDC : nullptr, xs, ys, ws, hs, rop);
    }
    BOOL TextOut(int x, int y, const char* text, int count) { return ::TextOutA(m_hDC, x, y, text, count); }
    // Passes the stored length, so the text is not measured again and is not cut short at a zero
    // byte inside the string.
    BOOL TextOut(int x, int y, const CString& text) { return TextOut(x, y, text, text.GetLength()); }
    int DrawText(const char* text, int count, LPRECT rect, UINT format);
    int DrawText(const CString& text, LPRECT rect, UINT format) { return DrawText(text, text.GetLength(), rect, format); }
    CSize GetTextExtent(const char* text, int count) const;
    CSize GetTextExtent(const CString& text) const { return GetTextExtent(text, text.GetLength()); }
    BOOL GetTextMetrics(LPTEXTMETRICA tm) const { return ::GetTextMetricsA(m_hDC, tm); }
    int SetDIBitsToDevice(int x, int y, DWORD w, DWORD h, int xs, int ys, UINT start, UINT lines, const void* bits,
                          const BITMAPINFO* bmi, UINT usage)
    {
        return ::SetDIBitsToDevice(m_hDC, x, y, w, h, xs, ys, start, lines, bits, bmi, usage);
    }
    void DrawFocusRect(const RECT* r);
};

// For use while handling WM_PAINT, with the object living as long as the drawing. The window
// handle and m_ps are kept because the call that ends painting needs the same window and the same
// structure as the one that began it. m_ps.rcPaint tells which part needs drawing.
class AFX_API CPaintDC : public CDC {
public:
    explicit CPaintDC(CWnd* wnd);
    ~CPaintDC() override;
    PAINTSTRUCT m_ps{};

protected:
    HWND m_hWnd;
};

// Keeps the window handle beside the context because releasing a window's context needs both. Make
// it as a local object so that the context goes back on every way out of the function.
class AFX_API CClientDC : public CDC {
public:
    explicit CClientDC(CWnd* wnd);
    ~CClientDC() override;

protected:
    HWND m_hWnd;
};
// The same type under a second name, so both give the same context, and two overloads that differ
// only in these names would clash.
typedef CClientDC CWindowDC;

// ---------------------------------------------------------------------------------------------
// Menus
class AFX_API CMenu : public CObject {
public:
    HMENU m_hMenu = nullptr;
    CMenu() = default;
    ~CMenu() override;
    CMenu(const CMenu&) = delete;
    CMenu& operator=(const CMenu&) = delete;
    operator HMENU() const { return m_hMenu; }
    HMENU GetSafeHmenu() const { return this ? m_hMenu : nullptr; }
    // A wrapper kept by the framework (not to be deleted) for a menu handle.
    static CMenu* FromHandle(HMENU h);
    BOOL Attach(HMENU h)
    {
        m_hMenu = h;
        return h != nullptr;
    }
    // Use this when the menu gets another owner, for example after it has been set on a window or
    // appended to another menu as a submenu; otherwise a local wrapper would still lay claim to a
    // menu that is in use.
    HMENU Detach()
    {
        HMENU h = m_hMenu;
        m_hMenu = nullptr;
        return h;
    }
    BOOL CreateMenu() { return Attach(::CreateMenu()); }
    BOOL CreatePopupMenu() { return Attach(::CreatePopupMenu()); }
    BOOL LoadMenu(UINT id);
    BOOL DestroyMenu();
    // The id is pointer-sized because with MF_POPUP it carries the handle of the submenu. The
    // defaults let a separator be added with the flags alone.
    BOOL AppendMenu(UINT flags, UINT_PTR id = 0, const char* text = nullptr)
    {
        return ::AppendMenuA(m_hMenu, flags, id, text);
    }
    // The position is a command id under MF_BYCOMMAND, which is 0 and so the default, and a
    // zero-based index under MF_BYPOSITION. Leaving out the flag makes an intended index be taken
    // for an id.
    BOOL InsertMenu(UINT position, UINT flags, UINT_PTR id = 0, const char* text = nullptr)
    {
        return ::InsertMenuA(m_hMenu, position, flags, id, text);
    }
    BOOL ModifyMenu(UINT position, UINT flags, UINT_PTR id = 0, const char* text = nullptr)
    {
        return ::ModifyMenuA(m_hMenu, position, flags, id, text);
    }
    // Destroys a submenu attached to the item. RemoveMenu only takes the item out and leaves the
    // submenu alive, so its handle must still be held by someone who will destroy it.
    BOOL DeleteMenu(UINT position, UINT flags) { return ::DeleteMenu(m_hMenu, position, flags); }
    BOOL RemoveMenu(UINT position, UINT flags) { return ::RemoveMenu(m_hMenu, position, flags); }
    CMenu* GetSubMenu(int position) const;
    int GetMenuItemCount() const { return ::GetMenuItemCount(m_hMenu); }
    // An item that opens a submenu has no command id and answers 0xFFFFFFFF; a separator answers
    // 0. Check for both before routing the result as a command.
    UINT GetMenuItemID(int position) const { return ::GetMenuItemID(m_hMenu, position); }
    UINT GetMenuState(UINT id, UINT flags) const { return ::GetMenuState(m_hMenu, id, flags); }
    int GetMenuString(UINT id, CString& text, UINT flags) const;
    UINT CheckMenuItem(UINT id, UINT check) { return ::CheckMenuItem(m_hMenu, id, check); }
    UINT EnableMenuItem(UINT id, UINT enable) { return UINT(::EnableMenuItem(m_hMenu, id, enable)); }
    // The position is in screen coordinates, so a client point from a mouse message has to go
    // through ClientToScreen first. The owner is the window that gets the resulting command.
    BOOL TrackPopupMenu(UINT flags, int x, int y, CWnd* owner, LPCRECT rect = nullptr);
};

// ---------------------------------------------------------------------------------------------
// Windows
struct AFX_API CCreateContext {
    // The creation context travels from CFrameWnd::LoadFrame to OnCreateClient and CreateView. It
    // tells them which view class to make and which document, template and frame the view belongs
    // with. The members start null, so a caller fills in just what it knows.
    const CRuntimeClass* m_pNewViewClass = nullptr;
    CDocument* m_pCurrentDoc = nullptr;
    CDocTemplate* m_pNewDocTemplate = nullptr;
    CView* m_pLastView = nullptr;
    CFrameWnd* m_pCurrentFrame = nullptr;
};

class AFX_API CWnd : public CCmdTarget {
    DECLARE_DYNCREATE(CWnd)
public:
    // Null until a window has been created or attached. Constructing the object makes no window,
    // so most of the inline calls below have nothing to act on until Create, CreateEx, Attach or
    // SubclassWindow has succeeded.
    HWND m_hWnd = nullptr;

    CWnd() = default;
    ~CWnd() override;
    // Messages are delivered to the one object bound to a handle; a copy would claim the same
    // window without being the one that receives them.
    CWnd(const CWnd&) = delete;
    CWnd& operator=(const CWnd&) = delete;

    operator HWND() const { return this ? m_hWnd : nullptr; }
    HWND GetSafeHwnd() const { return this ? m_hWnd : nullptr; }
    // Compares handles, not objects, so two wrappers of one window are equal. Two objects that
    // have no window yet are equal too, as both handles are null.
    bool operator==(const CWnd& w) const { return m_hWnd == w.m_hWnd; }
    bool operator!=(const CWnd& w) const { return m_hWnd != w.m_hWnd; }
    // The object behind a handle: the framework's own, else a wrapper kept until the window goes.
    static CWnd* FromHandle(HWND h);
    static CWnd* FromHandlePermanent(HWND h);
    static CWnd* GetFocus();
    static CWnd* GetActiveWindow();
    static CWnd* GetForegroundWindow();
    static CWnd* GetDesktopWindow();
    static CWnd* FindWindow(const char* className, const char* windowName);
    // SetWindowPos recognises the other three by their address, so pass a pointer to these very
    // objects. This one has no test of its own there: it goes through its m_hWnd, null by default,
    // and HWND_TOP is the null handle as well.
    static const CWnd wndTop;
    static const CWnd wndBottom;
    static const CWnd wndTopMost;
    static const CWnd wndNoTopMost;

    // Binds this object to an existing window without replacing the window's procedure;
    // SubclassWindow is the one that puts the message map in front of it.
    BOOL Attach(HWND h);
    HWND Detach();
    // Puts the framework's procedure in front of the window's own (which becomes the default).
    BOOL SubclassWindow(HWND h);
    BOOL SubclassDlgItem(UINT id, CWnd* parent);
    HWND UnsubclassWindow();

    virtual BOOL Create(const char* className, const char* windowName, DWORD style, const RECT& rect, CWnd* parent,
                        UINT id, CCreateContext* context = nullptr);
    virtual BOOL CreateEx(DWORD exStyle, const char* className, const char* windowName, DWORD style, int x, int y,
                          int width, int height, HWND parent, HMENU idOrMenu, LPVOID param = nullptr);
    // Takes the corners of a rectangle and a parent object where the virtual form above wants
    // position, size and raw handles. Override the virtual one, as this overload cannot be
    // overridden.
    BOOL CreateEx(DWORD exStyle, const char* className, const char* windowName, DWORD style, const RECT& rect,
                  CWnd* parent, UINT id, LPVOID param = nullptr);
    virtual BOOL DestroyWindow();
    // The last chance to change class, style or size before the window exists. Returning FALSE
    // gives up the creation. An override should pass the structure on to its base class, which may
    // fill in a class name.
    virtual BOOL PreCreateWindow(CREATESTRUCT& cs);
    // Sees queued messages before they are dispatched, which is where accelerators and dialog keys
    // are picked out. TRUE means the message is used up and must not be dispatched as well.
    virtual BOOL PreTranslateMessage(MSG* msg);
    // Runs after the window has gone, which makes it the place where an object that owns itself
    // can delete itself. Nothing may use the object after such a call. CView, CFrameWnd and
    // CDialog have their own versions.
    virtual void PostNcDestroy();
    virtual BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;
    virtual void CalcWindowRect(LPRECT rect, UINT adjustType = 0);

    // The message path: WindowProc -> OnWndMsg (map) -> DefWindowProc.
    virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    // Returns TRUE when the message was handled, with the answer in result. On FALSE, WindowProc
    // goes on to DefWindowProc and the contents of result do not count.
    virtual BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);
    virtual LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    // The low word of wParam is the id and the high word the notification code; lParam is the
    // control's handle, or null for a menu or accelerator. An override that returns TRUE keeps the
    // command from going further.
    virtual BOOL OnCommand(WPARAM wParam, LPARAM lParam);
    virtual BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result);
    // A notification its parent passes back to a control of the framework (owner drawing,
    // commands, scrolling); true when the control handled it.
    virtual BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);
    // The default handling of the message being handled.
    LRESULT Default();

    // Valid only while a message is being handled, as the record belongs to the call in progress.
    // Copy it if it is needed later.
    const MSG* GetCurrentMessage() const;
    // Gives the address, not the value, so a caller can install another default procedure as well
    // as read the present one.
    WNDPROC* GetSuperWndProcAddr() { return &m_pfnSuper; }

    // Waits for the answer, so a pointer to a local variable may be passed.
    LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const
    {
        return ::SendMessageA(m_hWnd, message, wParam, lParam);
    }
    // Returns before the message is handled. Whatever lParam points at must still exist then, so a
    // local variable will not do; the result says only whether the message was queued.
    BOOL PostMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const
    {
        return ::PostMessageA(m_hWnd, message, wParam, lParam);
    }
    void SendMessageToDescendants(UINT message, WPARAM wParam = 0, LPARAM lParam = 0, BOOL deep = TRUE);

    BOOL ShowWindow(int cmd) { return ::ShowWindow(m_hWnd, cmd); }
    // Paints a pending invalid area at once. Invalidate merely marks the area, and the WM_PAINT
    // for it comes when the queue has nothing more urgent, so repeated calls are merged into one
    // painting.
    void UpdateWindow() { ::UpdateWindow(m_hWnd); }
    BOOL IsWindowVisible() const { return ::IsWindowVisible(m_hWnd); }
    BOOL IsIconic() const { return ::IsIconic(m_hWnd); }
    BOOL IsZoomed() const { return ::IsZoomed(m_hWnd); }
    // By the Win32 convention the result is the earlier state, not success: nonzero when the
    // window was disabled before. That is handy for restoring the state after a modal step.
    BOOL EnableWindow(BOOL enable = TRUE) { return ::EnableWindow(m_hWnd, enable); }
    BOOL IsWindowEnabled() const { return ::IsWindowEnabled(m_hWnd); }
    void Invalidate(BOOL erase = TRUE) { ::InvalidateRect(m_hWnd, nullptr, erase); }
    void InvalidateRect(LPCRECT rect, BOOL erase = TRUE) { ::InvalidateRect(m_hWnd, rect, erase); }
    void ValidateRect(LPCRECT rect) { ::ValidateRect(m_hWnd, rect); }
    void GetClientRect(LPRECT rect) const { ::GetClientRect(m_hWnd, rect); }
    void GetWindowRect(LPRECT rect) const { ::GetWindowRect(m_hWnd, rect); }
    void ClientToScreen(LPPOINT p) const { ::ClientToScreen(m_hWnd, p); }
    void ClientToScreen(LPRECT r) const;
    void ScreenToClient(LPPOINT p) const { ::ScreenToClient(m_hWnd, p); }
    void ScreenToClient(LPRECT r) const;
    void MoveWindow(int x, int y, int width, int height, BOOL repaint = TRUE)
    {
        ::MoveWindow(m_hWnd, x, y, width, height, repaint);
    }
    // A rectangle holds edges and the window call wants a size, hence the subtractions:
    // 10,20,110,70 becomes position 10,20 with size 100 by 50. For a child window the coordinates
    // are relative to the parent's client area.
    void MoveWindow(LPCRECT r, BOOL repaint = TRUE)
    {
        MoveWindow(r->left, r->top, r->right - r->left, r->bottom - r->top, repaint);
    }
    // A null window to place after means the top, so a call meant only to move or resize must
    // include SWP_NOZORDER, or the window is also raised.
    BOOL SetWindowPos(const CWnd* after, int x, int y, int cx, int cy, UINT flags)
    {
        // The four placement objects stand for the system's own places in the window order.
        HWND const place = after == &wndTopMost     ? HWND_TOPMOST
                           : after == &wndNoTopMost ? HWND_NOTOPMOST
                           : after == &wndBottom    ? HWND_BOTTOM
                           : after                  ? after->m_hWnd
                                                    : HWND_TOP;
        return ::SetWindowPos(m_hWnd, place, x, y, cx, cy, flags);
    }
    // The caller sets the structure's length member before the call, as Win32 requires. The normal
    // rectangle in it survives minimising and maximising, which makes it better for saving a
    // position than GetWindowRect.
    BOOL GetWindowPlacement(WINDOWPLACEMENT* wp) const { return ::GetWindowPlacement(m_hWnd, wp); }
    BOOL SetWindowPlacement(const WINDOWPLACEMENT* wp) { return ::SetWindowPlacement(m_hWnd, wp); }
    void CenterWindow(CWnd* alternateOwner = nullptr);
    void BringWindowToTop() { ::BringWindowToTop(m_hWnd); }
    BOOL SetForegroundWindow() { return ::SetForegroundWindow(m_hWnd); }
    CWnd* GetLastActivePopup() const { return FromHandle(::GetLastActivePopup(m_hWnd)); }
    // Returns the window that had the focus before, which can be used to put the focus back.
    CWnd* SetFocus() { return FromHandle(::SetFocus(m_hWnd)); }
    void SetWindowText(const char* text) { ::SetWindowTextA(m_hWnd, text); }
    int GetWindowText(LPSTR buffer, int size) const { return ::GetWindowTextA(m_hWnd, buffer, size); }
    void GetWindowText(CString& text) const;
    // Does not count the terminating zero, so a buffer for GetWindowText needs one byte more.
    int GetWindowTextLength() const { return ::GetWindowTextLengthA(m_hWnd); }
    DWORD GetStyle() const { return DWORD(::GetWindowLongA(m_hWnd, GWL_STYLE)); }
    DWORD GetExStyle() const { return DWORD(::GetWindowLongA(m_hWnd, GWL_EXSTYLE)); }
    BOOL ModifyStyle(DWORD remove, DWORD add, UINT flags = 0);
    BOOL ModifyStyleEx(DWORD remove, DWORD add, UINT flags = 0);
    int GetDlgCtrlID() const { return int(::GetWindowLongPtrA(m_hWnd, GWLP_ID)); }
    int SetDlgCtrlID(int id) { return int(::SetWindowLongPtrA(m_hWnd, GWLP_ID, id)); }
    CWnd* GetDlgItem(int id) const;
    void GetDlgItem(int id, HWND* out) const;
    void SetDlgItemText(int id, const char* text);
    int GetDlgItemText(int id, CString& text) const;
    int GetDlgItemText(int id, LPSTR buffer, int size) const;
    void SetDlgItemInt(int id, UINT value, BOOL isSigned = TRUE);
    // Zero is both a valid value and the answer on failure; pass translated to tell them apart. A
    // signed value comes back in an unsigned type: -5 arrives as 4294967291 and must be cast to
    // int.
    UINT GetDlgItemInt(int id, BOOL* translated = nullptr, BOOL isSigned = TRUE) const;
    void CheckDlgButton(int id, UINT check);
    UINT IsDlgButtonChecked(int id) const;
    // Works on a run of ids from first to last: the one in check is set and the others are
    // cleared. The ids of one group must therefore be consecutive and contain no other control.
    void CheckRadioButton(int first, int last, int check);
    int GetCheckedRadioButton(int first, int last);
    LRESULT SendDlgItemMessage(int id, UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const;
    CWnd* GetParent() const { return FromHandle(::GetParent(m_hWnd)); }
    CWnd* SetParent(CWnd* parent);
    CWnd* GetOwner() const;
    // Stores the owner's handle as it is now, not the object. Call it once the owner has its
    // window; before that the stored handle is null, the same as having no owner.
    void SetOwner(CWnd* owner) { m_hWndOwner = owner ? owner->m_hWnd : nullptr; }
    // The nearest top-level window above (the window itself when it is one).
    CWnd* GetParentOwner() const;
    CWnd* GetTopLevelParent() const { return GetParentOwner(); }
    // The frame window around a child window; null when none.
    CFrameWnd* GetParentFrame() const;
    CFrameWnd* GetTopLevelFrame() const;
    CWnd* GetWindow(UINT cmd) const { return FromHandle(::GetWindow(m_hWnd, cmd)); }
    CWnd* GetTopWindow() const { return FromHandle(::GetTopWindow(m_hWnd)); }
    CWnd* GetNextWindow(UINT cmd = GW_HWNDNEXT) const { return FromHandle(::GetWindow(m_hWnd, cmd)); }
    // True for a descendant at any depth, not just a direct child, and false for the window itself
    // and for a null pointer.
    BOOL IsChild(const CWnd* wnd) const { return wnd && ::IsChild(m_hWnd, wnd->m_hWnd); }
    CMenu* GetMenu() const { return CMenu::FromHandle(::GetMenu(m_hWnd)); }
    // Null takes the menu away. The former menu is not destroyed by the call, so whoever replaces
    // it has to keep its handle and destroy it.
    BOOL SetMenu(CMenu* menu) { return ::SetMenu(m_hWnd, menu ? menu->m_hMenu : nullptr); }
    void DrawMenuBar() { ::DrawMenuBar(m_hWnd); }
    // Without a callback the timer arrives as WM_TIMER and reaches OnTimer, where the id tells
    // several timers apart. Setting an id that is already running on this window restarts it with
    // the new interval.
    UINT_PTR SetTimer(UINT_PTR id, UINT elapse, TIMERPROC proc = nullptr) { return ::SetTimer(m_hWnd, id, elapse, proc); }
    BOOL KillTimer(UINT_PTR id) { return ::KillTimer(m_hWnd, id); }
    // Returns the window that had the capture before. Pair it with the release call, and expect
    // WM_CAPTURECHANGED when another window takes the mouse in the middle of a drag.
    CWnd* SetCapture() { return FromHandle(::SetCapture(m_hWnd)); }
    static CWnd* GetCapture() { return FromHandle(::GetCapture()); }
    void DragAcceptFiles(BOOL accept = TRUE) { ::DragAcceptFiles(m_hWnd, accept); }
    // Pair with ReleaseDC on the same window. CClientDC does the pairing by scope and is simpler
    // wherever the context is needed in one function only.
    CDC* GetDC();
    int ReleaseDC(CDC* dc);
    void SetFont(CFont* font, BOOL redraw = TRUE);
    CFont* GetFont() const;
    HICON SetIcon(HICON icon, BOOL big);
    HICON GetIcon(BOOL big) const;
    int MessageBox(const char* text, const char* caption = nullptr, UINT type = MB_OK);
    // TRUE moves the controls' contents into the variables and checks them; FALSE fills the
    // controls from the variables. It works by running DoDataExchange with a CDataExchange for
    // this window. The result is FALSE when the exchange was broken off, and then variables listed
    // before the failing control may already have changed.
    BOOL UpdateData(BOOL saveAndValidate = TRUE);
    // One list of DDX_ and DDV_ calls serves both directions, so it must not assume that data is
    // being read. Anything meant for one direction has to test m_bSaveAndValidate.
    virtual void DoDataExchange(class CDataExchange* dx);
    BOOL SetProp(const char* name, HANDLE data) { return ::SetPropA(m_hWnd, name, data); }
    HANDLE GetProp(const char* name) const { return ::GetPropA(m_hWnd, name); }
    HANDLE RemoveProp(const char* name) { return ::RemovePropA(m_hWnd, name); }
    int GetScrollPos(int bar) const;
    // The window's default procedure: the window class's when the framework subclassed it.
    WNDPROC m_pfnSuper = nullptr;

protected:
    // Handlers of window messages (called through the message map; each default does the
    // window's default handling of the message).
    afx_msg int OnCreate(LPCREATESTRUCT cs);
    // The child windows still exist here, so this is the place to read them for the last time.
    // OnNcDestroy comes after they are gone and is the last message the window gets.
    afx_msg void OnDestroy();
    afx_msg void OnNcDestroy();
    afx_msg void OnClose();
    afx_msg void OnPaint();
    // Nonzero says the background is done. A window that paints its whole area itself can return
    // TRUE without drawing, which avoids a flash of background before OnPaint.
    afx_msg BOOL OnEraseBkgnd(CDC* dc);
    afx_msg void OnSize(UINT type, int cx, int cy);
    afx_msg void OnMove(int x, int y);
    afx_msg void OnTimer(UINT_PTR id);
    afx_msg void OnKeyDown(UINT ch, UINT repeat, UINT flags);
    afx_msg void OnKeyUp(UINT ch, UINT repeat, UINT flags);
    afx_msg void OnSysKeyDown(UINT ch, UINT repeat, UINT flags);
    afx_msg void OnChar(UINT ch, UINT repeat, UINT flags);
    afx_msg void OnLButtonDown(UINT flags, CPoint point);
    afx_msg void OnLButtonUp(UINT flags, CPoint point);
    afx_msg void OnLButtonDblClk(UINT flags, CPoint point);
    afx_msg void OnRButtonDown(UINT flags, CPoint point);
    afx_msg void OnRButtonUp(UINT flags, CPoint point);
    afx_msg void OnMButtonDown(UINT flags, CPoint point);
    afx_msg void OnMButtonUp(UINT flags, CPoint point);
    afx_msg void OnMouseMove(UINT flags, CPoint point);
    // The point is in screen coordinates, unlike that of the button and move handlers; use
    // ScreenToClient before comparing it with something in the window.
    afx_msg BOOL OnMouseWheel(UINT flags, short delta, CPoint point);
    afx_msg BOOL OnSetCursor(CWnd* wnd, UINT hitTest, UINT message);
    afx_msg void OnSetFocus(CWnd* oldWnd);
    afx_msg void OnKillFocus(CWnd* newWnd);
    afx_msg void OnDropFiles(HDROP drop);
    afx_msg void OnInitMenuPopup(CMenu* popup, UINT index, BOOL sysMenu);
    afx_msg BOOL OnCopyData(CWnd* wnd, COPYDATASTRUCT* data);
    afx_msg void OnDrawItem(int id, LPDRAWITEMSTRUCT dis);
    afx_msg void OnHScroll(UINT code, UINT pos, CScrollBar* bar);
    afx_msg void OnVScroll(UINT code, UINT pos, CScrollBar* bar);
    afx_msg void OnShowWindow(BOOL show, UINT status);
    afx_msg UINT OnGetDlgCode();
    afx_msg void OnCaptureChanged(CWnd* wnd);
    // The point is in screen coordinates. When the menu was asked for by keyboard it is -1,-1, and
    // the handler has to choose a place itself.
    afx_msg void OnContextMenu(CWnd* wnd, CPoint point);
    // The brush returned is used after the handler has ended, so it must not belong to a local
    // CBrush. Keep it in a member that lives as long as the window.
    afx_msg HBRUSH OnCtlColor(CDC* dc, CWnd* wnd, UINT ctlColor);

    // Spelled out here without DECLARE_MESSAGE_MAP. The macro would leave the section private, and
    // m_hWndOwner below would then be out of reach of derived classes.
    static const AFX_MSGMAP* GetThisMessageMap();
    const AFX_MSGMAP* GetMessageMap() const override;
    template <class KaxT>
    friend struct afxkax::Msg;

    HWND m_hWndOwner = nullptr;

private:
    // These two functions are outside the class but deliver its messages, and the friendship gives
    // them access to m_pCurrentMsg.
    friend LRESULT AfxWndProc(HWND, UINT, WPARAM, LPARAM);
    friend LRESULT afxCallWndProcKax(CWnd*, HWND, UINT, WPARAM, LPARAM);
    // The message being handled, which GetCurrentMessage returns and Default needs in order to
    // pass on the original parameters. Sending a message from a handler nests a second one inside
    // the first, so it must be put back to the outer message when the inner one is done.
    const MSG* m_pCurrentMsg = nullptr;
};


// ---------------------------------------------------------------------------------------------
// Unpacking of the window messages that have ON_WM_ entries.
namespace afxkax {
// Turns the raw parameters of a window message into the typed arguments of the matching handler. T
// is the class that owns the message map, so a handler declared there is found before the one in
// CWnd, although these handlers are not virtual.
template <class T>
struct Msg {
    // An unchecked cast. It is right because a row in T's map is looked up through the map chain
    // of the object itself, which makes that object a T or something derived from it.
    static T* w(CCmdTarget* t) { return static_cast<T*>(t); }
    static CPoint pt(LPARAM lp) { return CPoint(GET_X_LPARAM(lp), GET_Y_LPARAM(lp)); }
    // The handler's result is passed on, because -1 from OnCreate makes the window creation fail.
    static LRESULT onCreate(CCmdTarget* t, const AFX_CALL_KAX& c)
    {
        return w(t)->OnCreate(reinterpret_cast<LPCREATESTRUCT>(c.lParam));
    }
    // The comma calls the void handler and then yields 0, the usual answer for a message that has
    // been processed. The functions below with a void handler use the same form.
    static LRESULT onDestroy(CCmdTarget* t, const AFX_CALL_KAX&) { return w(t)->OnDestroy(), 0; }
    static LRESULT onNcDestroy(CCmdTarget* t, const AFX_CALL_KAX&) { return w(t)->OnNcDestroy(), 0; }
    static LRESULT onClose(CCmdTarget* t, const AFX_CALL_KAX&) { return w(t)->OnClose(), 0; }
    static LRESULT onPaint(CCmdTarget* t, const AFX_CALL_KAX&) { return w(t)->OnPaint(), 0; }
    static LRESULT onEraseBkgnd(CCmdTarget* t, const AFX_CALL_KAX& c)
    {
        return w(t)->OnEraseBkgnd(CDC::FromHandle(reinterpret_cast<HDC>(c.wParam)));
    }
    // Width and height are read as unsigned words because a size cannot be negative. onMove reads
    // the same two halves as signed, since a window may lie left of or above the origin.
    static LRESULT onSize(CCmdTarget* t, const AFX_CALL_KAX& c)
    {
        return w(t)->OnSize(UINT(c.wParam), LOWORD(c.lParam), HIWORD(c.lParam)), 0;
    }
    static LRESULT onMove(CCmdTarget* t, const AFX_CALL_KAX& c)
    {
        return w(t)->OnMove(GET_X_LPARAM(c.lParam), GET_Y_LPARAM(c.lParam)), 0;
    }
    static LRESULT onTimer(CCmdTarget* t, const AFX_CALL_KAX& c) { return w(t)->OnTimer(UINT_PTR(c.wParam)), 0; }
    // The low word of lParam is the repeat count and the high word the key flags. For 0x40200003
    // the handler gets repeat 3 and flags 0x4020: scan code 0x20, with bit 14 showing that the key
    // was already down.
    static LRESULT onKeyDown(CCmdTarget* t, const AFX_CALL_KAX& c)
    {
        return w(t)->OnKeyDown(UINT(c.wParam), LOWORD(c.lParam), HIWORD(c.lParam)), 0;
    }
    static LRESULT onKeyUp(CCmdTarget* t, const AFX_CALL_KAX& c)
    {
        return w(t)->OnKeyUp(UINT(c.wParam), LOWORD(c.lParam), HIWORD(c.lParam)), 0;
    }
    static LRESULT onSysKeyDown(CCmdTarget* t, const AFX_CALL_KAX& c)
    {
        return w(t)->OnSysKeyDown(UINT(c.wParam), LOWORD(c.lParam), HIWORD(c.lParam)), 0;
    }
    static LRESULT onChar(CCmdTarget* t, const AFX_CALL_KAX& c)
    {
        return w(t)->OnChar(UINT(c.wParam), LOWORD(c.lParam), HIWORD(c.lParam)), 0;
    }
    static LRESULT onLButtonDown(CCmdTarget* t, const AFX_CALL_KAX& c)
    {
        return w(t)->OnLButtonDown(UINT(c.wParam), pt(c.lParam)), 0;
    }
    static LRESULT onLButtonUp(CCmdTarget* t, const AFX_CALL_KAX& c)
    {
        return w(t)->OnLButtonUp(UINT(c.wParam), pt(c.lParam)), 0;
    }
    static LRESULT onLButtonDblClk(CCmdTarget* t, const AFX_CALL_KAX& c)
    {
        return w(t)->OnLButtonDblClk(UINT(c.wParam), pt(c.lParam)), 0;
    }
    static LRESULT onRButtonDown(CCmdTarget* t, const AFX_CALL_KAX& c)
    {
        return w(t)->OnRButtonDown(UINT(c.wParam), pt(c.lParam)), 0;
    }
    static LRESULT onRButtonUp(CCmdTarget* t, const AFX_CALL_KAX& c)
    {
        return w(t)->OnRButtonUp(UINT(c.wParam), pt(c.lParam)), 0;
    }
    static LRESULT onMButtonDown(CCmdTarget* t, const AFX_CALL_KAX& c)
    {
        return w(t)->OnMButtonDown(UINT(c.wParam), pt(c.lParam)), 0;
    }
    static LRESULT onMButtonUp(CCmdTarget* t, const AFX_CALL_KAX& c)
    {
        return w(t)->OnMButtonUp(UINT(c.wParam), pt(c.lParam)), 0;
    }
    static LRESULT onMouseMove(CCmdTarget* t, const AFX_CALL_KAX& c)
    {
        return w(t)->OnMouseMove(UINT(c.wParam), pt(c.lParam)), 0;
    }
    // The high word must be made signed, because turning the wheel toward the user is negative:
    // for a wParam of 0xFF880008 the delta is -120, where the unsigned reading would be 65416. The
    // low word, 8, holds the key flags.
    static LRESULT onMouseWheel(CCmdTarget* t, const AFX_CALL_KAX& c)
    {
        return w(t)->OnMouseWheel(LOWORD(c.wParam), short(HIWORD(c.wParam)), pt(c.lParam));
    }
    // The result matters: nonzero means the cursor has been set and stops further handling, which
    // would otherwise put the class cursor back.
    static LRESULT onSetCursor(CCmdTarget* t, const AFX_CALL_KAX& c)
    {
        return w(t)->OnSetCursor(CWnd::FromHandle(reinterpret_cast<HWND>(c.wParam)), LOWORD(c.lParam),
                                 HIWORD(c.lParam));
    }
    // wParam is the window that is losing the focus. In onKillFocus the same parameter is the
    // window gaining it. Either may be null when the other side belongs to another program.
    static LRESULT onSetFocus(CCmdTarget* t, const AFX_CALL_KAX& c)
    {
        return w(t)->OnSetFocus(CWnd::FromHandle(reinterpret_cast<HWND>(c.wParam))), 0;
    }
    static LRESULT onKillFocus(CCmdTarget* t, const AFX_CALL_KAX& c)
    {
        return w(t)->OnKillFocus(CWnd::FromHandle(reinterpret_cast<HWND>(c.wParam))), 0;
    }
    static LRESULT onDropFiles(CCmdTarget* t, const AFX_CALL_KAX& c)
    {
        return w(t)->OnDropFiles(reinterpret_cast<HDROP>(c.wParam)), 0;
    }
    static LRESULT onInitMenuPopup(CCmdTarget* t, const AFX_CALL_KAX& c)
    {
        return w(t)->OnInitMenuPopup(CMenu::FromHandle(reinterpret_cast<HMENU>(c.wParam)), LOWORD(c.lParam),
                                     HIWORD(c.lParam)),
               0;
    }
    // The data belongs to the sender and is valid only until the handler returns, so copy whatever
    // has to be kept.
    static LRESULT onCopyData(CCmdTarget* t, const AFX_CALL_KAX& c)
    {
        return w(t)->OnCopyData(CWnd::FromHandle(reinterpret_cast<HWND>(c.wParam)),
                                reinterpret_cast<COPYDATASTRUCT*>(c.lParam));
    }
    // Answers 1 where the other void handlers give 0, as WM_DRAWITEM expects TRUE from a window
    // that processed it.
    static LRESULT onDrawItem(CCmdTarget* t, const AFX_CALL_KAX& c)
    {
        return w(t)->OnDrawItem(int(c.wParam), reinterpret_cast<LPDRAWITEMSTRUCT>(c.lParam)), 1;
    }
    // The position is only 16 bits wide: 70000 arrives as 4464. For a longer range read the
    // position with GetScrollInfo. lParam names a scroll bar control and is null when the window's
    // own bar was moved.
    static LRESULT onHScroll(CCmdTarget* t, const AFX_CALL_KAX& c)
    {
        return w(t)->OnHScroll(LOWORD(c.wParam), HIWORD(c.wParam),
                               reinterpret_cast<CScrollBar*>(CWnd::FromHandle(reinterpret_cast<HWND>(c.lParam)))),
               0;
    }
    static LRESULT onVScroll(CCmdTarget* t, const AFX_CALL_KAX& c)
    {
        return w(t)->OnVScroll(LOWORD(c.wParam), HIWORD(c.wParam),
                               reinterpret_cast<CScrollBar*>(CWnd::FromHandle(reinterpret_cast<HWND>(c.lParam)))),
               0;
    }
    static LRESULT onShowWindow(CCmdTarget* t, const AFX_CALL_KAX& c)
    {
        return w(t)->OnShowWindow(BOOL(c.wParam), UINT(c.lParam)), 0;
    }
    static LRESULT onGetDlgCode(CCmdTarget* t, const AFX_CALL_KAX&) { return LRESULT(w(t)->OnGetDlgCode()); }
    // Here the other window is in lParam, not in wParam as with the focus messages.
    static LRESULT onCaptureChanged(CCmdTarget* t, const AFX_CALL_KAX& c)
    {
        return w(t)->OnCaptureChanged(CWnd::FromHandle(reinterpret_cast<HWND>(c.lParam))), 0;
    }
    static LRESULT onContextMenu(CCmdTarget* t, const AFX_CALL_KAX& c)
    {
        return w(t)->OnContextMenu(CWnd::FromHandle(reinterpret_cast<HWND>(c.wParam)), pt(c.lParam)), 0;
    }
    static LRESULT onCtlColor(CCmdTarget* t, const AFX_CALL_KAX& c)
    {
        // The WM_CTLCOLOR messages are numbered in a row in the same order as the CTLCOLOR_ kinds,
        // so a subtraction gives the kind: WM_CTLCOLORSTATIC is 0x0138, minus 0x0132 is 6, which
        // is CTLCOLOR_STATIC. Those constants must keep their order for this to hold.
        UINT kind = c.message - WM_CTLCOLORMSGBOX;
        return reinterpret_cast<LRESULT>(w(t)->OnCtlColor(CDC::FromHandle(reinterpret_cast<HDC>(c.wParam)),
                                                          CWnd::FromHandle(reinterpret_cast<HWND>(c.lParam)), kind));
    }
};
} // namespace afxkax

// The framework's window procedure.
AFX_API LRESULT AfxWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
// Registers a window class with the framework's window procedure (or answers the name of one
// registered before with the same settings). The name lives as long as the process.
AFX_API const char* AfxRegisterWndClass(UINT classStyle, HCURSOR cursor = nullptr, HBRUSH background = nullptr,
                                        HICON icon = nullptr);
AFX_API BOOL AfxRegisterClass(WNDCLASSA* wc);

// ---------------------------------------------------------------------------------------------
// Documents, views, frames
class AFX_API CDocument : public CCmdTarget {
    DECLARE_DYNAMIC(CDocument)
public:
    CDocument();
    ~CDocument() override;
    const CString& GetTitle() const { return m_strTitle; }
    virtual void SetTitle(const char* title);
    const CString& GetPathName() const { return m_strPathName; }
    virtual void SetPathName(const char* path, BOOL addToMRU = TRUE);
    CDocTemplate* GetDocTemplate() const { return m_pDocTemplate; }
    virtual BOOL IsModified() { return m_bModified; }
    virtual void SetModifiedFlag(BOOL modified = TRUE) { m_bModified = modified; }
    // The document and the view point at each other, so the links have to be made and undone
    // together. Go through these two functions, not through the members.
    void AddView(CView* view);
    void RemoveView(CView* view);
    using POSITION = size_t;
    // Views in order; the position after the last is 0.
    POSITION GetFirstViewPosition() const { return m_views.empty() ? 0 : 1; }
    // Returns the view at pos and moves pos on. With two views the positions run 1, 2 and then 0,
    // so loop while pos is not 0. Do not add or remove views inside the loop, as a position is a
    // plain count and would then mean a different view.
    CView* GetNextView(POSITION& pos) const;
    // The sender is left out, as in MFC, since it normally shows its own change already; pass null
    // to reach all views. The hint values go to OnUpdate as they are, and their meaning is a
    // matter between the document and its views.
    void UpdateAllViews(CView* sender, LPARAM hint = 0, CObject* hintObject = nullptr);
    // Empty by default. With the single-document template one document object is kept and used
    // again for the next file, so a derived class must drop its old data here; its destructor does
    // not run between files.
    virtual void DeleteContents() {}
    virtual BOOL OnNewDocument();
    virtual BOOL OnOpenDocument(const char* path);
    // Writes a new file beside the target and renames it over it, so a failed save keeps the old.
    virtual BOOL OnSaveDocument(const char* path);
    virtual void OnCloseDocument();
    // Called before the document's contents would be lost. FALSE means the user cancelled or the
    // save failed, and the caller must then leave the document open.
    virtual BOOL SaveModified();
    virtual BOOL CanCloseFrame(CFrameWnd* frame);
    virtual void OnChangedViewList();
    // Does nothing here, so a derived class that keeps its data through an archive has to override
    // it. The one function serves loading and storing, and both branches must handle the fields in
    // the same order.
    void Serialize(CArchive& ar) override {}
    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;
    virtual void ReportSaveLoadException(const char* path, CException* e, BOOL saving, UINT defaultId);

    CString m_strTitle;
    CString m_strPathName;
    CDocTemplate* m_pDocTemplate = nullptr;
    BOOL m_bModified = FALSE;
    BOOL m_bAutoDelete = TRUE;
    BOOL m_bClosing = FALSE;

protected:
    // Pointers to the attached views in order, not owned by the vector. POSITION values are the
    // index plus one, which keeps 0 free to mean the end.
    std::vector<CView*> m_views;
    DECLARE_MESSAGE_MAP()
    friend class CDocTemplate;
};

class AFX_API CView : public CWnd {
    // The class is abstract because of OnDraw, so it can be recognised at run time but not created
    // by name. A concrete view needs DECLARE_DYNCREATE for the template to make it.
    DECLARE_DYNAMIC(CView)
public:
    CDocument* GetDocument() const { return m_pDocument; }
    // Runs once the view is attached to its document and its window exists, so set-up that needs
    // the document goes here and not in the constructor, where m_pDocument is still null.
    virtual void OnInitialUpdate();
    virtual void OnUpdate(CView* sender, LPARAM hint, CObject* hintObject);
    // The view's drawing code. Use the context that is passed in and do not make one, so that the
    // same code can draw to something other than the screen.
    virtual void OnDraw(CDC* dc) = 0;
    virtual void OnActivateView(BOOL activate, CView* activateView, CView* deactiveView) {}
    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    void PostNcDestroy() override;
    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;
    ~CView() override;

    // Not owned. It is null while the view is not attached to a document, so code that may run
    // early or late has to test it.
    CDocument* m_pDocument = nullptr;

protected:
    CView() = default;
    // These handlers hide those of CWnd and are not virtual. A derived view with its own
    // ON_WM_CREATE or ON_WM_DESTROY entry is called in their place and must call the CView version
    // itself, or the work done here is left out.
    afx_msg int OnCreate(LPCREATESTRUCT cs);
    afx_msg void OnDestroy();
    afx_msg void OnPaint();
    DECLARE_MESSAGE_MAP()
};

class AFX_API CFrameWnd : public CWnd {
    DECLARE_DYNCREATE(CFrameWnd)
public:
    CFrameWnd();
    ~CFrameWnd() override;
    // Makes the frame with menu, accelerators, icon and title of resource `id` (the title is the
    // first field of string `id`, the application title when there is none).
    virtual BOOL LoadFrame(UINT id, DWORD style = WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE, CWnd* parent = nullptr,
                           CCreateContext* context = nullptr);
    BOOL Create(const char* className, const char* windowName, DWORD style = WS_OVERLAPPEDWINDOW,
                const RECT& rect = rectDefault, CWnd* parent = nullptr, const char* menuName = nullptr,
                DWORD exStyle = 0, CCreateContext* context = nullptr);
    static const CRect rectDefault;
    CView* GetActiveView() const;
    // With notify the views concerned are told through OnActivateView. The active view is the
    // first to be offered menu commands, so changing it also changes which handlers a command
    // finds.
    void SetActiveView(CView* view, BOOL notify = TRUE);
    virtual CDocument* GetActiveDocument();
    // A single-document frame is its own active frame. It is virtual so that a frame containing
    // other frames can answer with the inner one.
    virtual CFrameWnd* GetActiveFrame() { return this; }
    virtual void ActivateFrame(int cmdShow = -1);
    virtual void InitialUpdateFrame(CDocument* doc, BOOL makeVisible);
    virtual void OnUpdateFrameTitle(BOOL addToTitle);
    // Fits the view, and the status bar if there is one, into the client area. Call it after
    // showing, hiding or adding a bar, since the frame's size does not change then and no WM_SIZE
    // arrives.
    virtual void RecalcLayout(BOOL notify = TRUE);
    // Stores the base title only. The caption on screen does not change until OnUpdateFrameTitle
    // puts it together or the window text is set.
    void SetTitle(const char* title) { m_strTitle = title; }
    CString GetTitle() const { return m_strTitle; }
    // The text of the status line (kept, and shown in the frame's status bar when it has one).
    virtual void SetMessageText(const char* text);
    void SetMessageText(UINT id);
    CString GetMessageText() const { return m_strMessage; }
    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    BOOL PreTranslateMessage(MSG* msg) override;
    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void PostNcDestroy() override;
    // The place to build the client area. An override that makes its own panes does so in place of
    // the default single view, and FALSE makes the creation of the frame fail.
    virtual BOOL OnCreateClient(LPCREATESTRUCT cs, CCreateContext* context);
    CWnd* CreateView(CCreateContext* context, UINT id = AFX_IDW_PANE_FIRST);

    HACCEL m_hAccelTable = nullptr;
    HMENU m_hMenuDefault = nullptr;
    UINT m_nIDHelp = 0;
    // The choice handed to CCmdUI::DoUpdate as its disableIfNoHandler. When true, menu items
    // without a command handler are greyed; turn it off if the program enables and disables items
    // by hand.
    BOOL m_bAutoMenuEnable = TRUE;

protected:
    afx_msg int OnCreate(LPCREATESTRUCT cs);
    afx_msg void OnDestroy();
    afx_msg void OnClose();
    afx_msg void OnSize(UINT type, int cx, int cy);
    afx_msg void OnSetFocus(CWnd* oldWnd);
    // Runs just before a menu drops down, which is when its items are updated. State changed in
    // between need not be pushed into the menu.
    afx_msg void OnInitMenuPopup(CMenu* popup, UINT index, BOOL sysMenu);
    afx_msg void OnDropFiles(HDROP drop);
    afx_msg BOOL OnEraseBkgnd(CDC* dc);
    DECLARE_MESSAGE_MAP()

    CString m_strTitle;
    CString m_strMessage;
    // The view that is asked first when a command is routed. It is not owned, and it has to be
    // cleared when that view goes away, or the next command would reach a dead object.
    CView* m_pViewActive = nullptr;
    UINT m_nIDResource = 0;
    // Held for OnCreate, which receives only the creation structure, while OnCreateClient needs
    // the context too. It belongs to the caller of the creation and is of use only while that
    // runs.
    CCreateContext* m_pCreateContext = nullptr;
    BOOL m_bAddToTitle = FALSE;
};

// ---------------------------------------------------------------------------------------------
// Document templates
class AFX_API CDocTemplate : public CCmdTarget {
    DECLARE_DYNAMIC(CDocTemplate)
public:
    // The order is the order of the fields in the template's string resource, where fields are
    // separated by newlines and counted from 0. With the fields Paint, empty, Sheet, Sheets
    // (*.sht), .sht, filterExt is 4 and gives .sht. Inserting a value in the middle would shift
    // the meaning of existing strings.
    enum DocStringIndex { windowTitle, docName, fileNewName, filterName, filterExt, regFileTypeId,
                          regFileTypeName };
    ~CDocTemplate() override = default;
    virtual BOOL GetDocString(CString& out, DocStringIndex index) const;
    virtual CDocument* OpenDocumentFile(const char* path, BOOL makeVisible = TRUE) = 0;
    virtual CDocument* CreateNewDocument();
    virtual CFrameWnd* CreateNewFrame(CDocument* doc, CFrameWnd* other);
    virtual void InitialUpdateFrame(CFrameWnd* frame, CDocument* doc, BOOL makeVisible = TRUE);
    virtual void AddDocument(CDocument* doc);
    virtual void RemoveDocument(CDocument* doc);
    virtual void SetDefaultTitle(CDocument* doc) = 0;
    virtual void LoadTemplate();
    UINT GetResourceId() const { return m_nIDResource; }

    UINT m_nIDResource;
    // The three runtime classes are used to create the objects, so the classes they describe must
    // be declared with DECLARE_DYNCREATE.
    const CRuntimeClass* m_pDocClass;
    const CRuntimeClass* m_pFrameClass;
    const CRuntimeClass* m_pViewClass;
    // The whole resource string, unsplit; GetDocString picks a field from it by index.
    CString m_strDocStrings;

protected:
    CDocTemplate(UINT id, const CRuntimeClass* docClass, const CRuntimeClass* frameClass,
                 const CRuntimeClass* viewClass);
};

class AFX_API CSingleDocTemplate : public CDocTemplate {
    DECLARE_DYNAMIC(CSingleDocTemplate)
public:
    CSingleDocTemplate(UINT id, const CRuntimeClass* docClass, const CRuntimeClass* frameClass,
                       const CRuntimeClass* viewClass);
    ~CSingleDocTemplate() override;
    // Without a path: a new document (OnNewDocument); with one: OnOpenDocument and the path.
    // The one document and frame are made on first use and kept. Null on failure (the framework
    // has told the user).
    CDocument* OpenDocumentFile(const char* path, BOOL makeVisible = TRUE) override;
    void AddDocument(CDocument* doc) override;
    void RemoveDocument(CDocument* doc) override;
    void SetDefaultTitle(CDocument* doc) override;
    // Null until the first document has been made, so a caller cannot rely on it before
    // OpenDocumentFile has succeeded.
    CDocument* GetDocument() const { return m_pOnlyDoc; }

protected:
    CDocument* m_pOnlyDoc = nullptr;
};

// ---------------------------------------------------------------------------------------------
// The application
class AFX_API CCommandLineInfo : public CObject {
public:
    // FileNothing has an explicit -1, outside the run of real commands from 0 upward. Set it in
    // m_nShellCommand when the program should start without opening or creating a document.
    enum { FileNew, FileOpen, FilePrint, FilePrintTo, FileDDE, AppRegister, AppUnregister, FileNothing = -1 };
    // A parameter starting with '-' is a flag; so is one starting with '/' that names a known flag
    // (a POSIX path does not).
    virtual void ParseParam(const char* param, BOOL flag, BOOL last);
    BOOL m_bShowSplash = TRUE;
    BOOL m_bRunEmbedded = FALSE;
    BOOL m_bRunAutomated = FALSE;
    // Starts as FileNew, so a command line without parameters leads to a new document.
    int m_nShellCommand = FileNew;
    CString m_strFileName;
};

class AFX_API CRecentFileList {
public:
    // The format has a place for a number and gives the names of the entries in the section, one
    // for each file. The size is the most names that are kept.
    CRecentFileList(UINT start, const char* section, const char* entryFormat, int size);
    void Add(const char* path);
    void Remove(int index);
    // The limit, not the number of names present; GetCount gives that. A loop over the names must
    // use GetCount.
    int GetSize() const { return m_nSize; }
    int GetCount() const { return int(m_names.size()); }
    // An index outside the list gives an empty string: with 3 names, index 3 and index -1 both do.
    // A menu command for a slot that has no file can therefore be tested by the text alone.
    CString operator[](int index) const { return index >= 0 && index < GetCount() ? m_names[size_t(index)] : CString(); }
    void ReadList();
    void WriteList();

private:
    CString m_section;
    CString m_format;
    int m_nSize;
    std::vector<CString> m_names;
};

class AFX_API CWinApp : public CCmdTarget {
    DECLARE_DYNAMIC(CWinApp)
public:
    // The program defines one object of its derived class, normally at namespace scope, so this
    // runs before main. The arguments are not known yet at that point; work that needs them or a
    // window belongs in InitInstance.
    explicit CWinApp(const char* appName = nullptr);
    ~CWinApp() override;

    // FALSE means the program should not go on: the message loop is skipped and ExitInstance
    // follows. An override normally sets m_pMainWnd before it returns TRUE.
    virtual BOOL InitInstance();
    virtual int ExitInstance();
    // The message loop: until WM_QUIT, then ExitInstance's result.
    virtual int Run();
    virtual BOOL PreTranslateMessage(MSG* msg);
    // Called when the queue is empty, with a count that grows while it stays empty. Return TRUE to
    // be called again and FALSE when there is nothing left to do; do little in one call, since
    // input waits meanwhile.
    virtual BOOL OnIdle(LONG count);
    virtual CDocument* OpenDocumentFile(const char* path);
    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;

    // Register templates before ProcessShellCommand, which needs one to create or open a document.
    // The first one added is the one GetFirstDocTemplate answers.
    void AddDocTemplate(CDocTemplate* docTemplate);
    void ParseCommandLine(CCommandLineInfo& info);
    // Acts on m_nShellCommand, so ParseCommandLine has to fill in the structure first. The program
    // can change the structure between the two calls.
    BOOL ProcessShellCommand(CCommandLineInfo& info);
    // The key becomes part of the path of the profile settings. Call it before the first of them
    // is read or written, LoadStdProfileSettings included, or those go to a different place.
    void SetRegistryKey(const char* key);
    void SetRegistryKey(UINT id);
    void LoadStdProfileSettings(UINT maxMRU = 4);
    virtual void AddToRecentFileList(const char* path);
    void SaveStdProfileSettings();
    // Does nothing, as does the one below. Both exist so that programs calling them at start-up
    // still compile.
    void Enable3dControls() {}
    void Enable3dControlsStatic() {}

    // Profile settings under HKEY_CURRENT_USER "Software\<key>\<application>\<section>" (with a
    // registry key) or "Software\<application>\<section>".
    UINT GetProfileInt(const char* section, const char* entry, int defaultValue);
    CString GetProfileString(const char* section, const char* entry, const char* defaultValue = nullptr);
    // On success the function allocates the buffer and the caller frees it with delete[], as in
    // MFC. On failure there is nothing to free.
    BOOL GetProfileBinary(const char* section, const char* entry, BYTE** data, UINT* bytes);
    BOOL WriteProfileInt(const char* section, const char* entry, int value);
    // A null value removes the entry; a null entry removes the section.
    BOOL WriteProfileString(const char* section, const char* entry, const char* value);
    BOOL WriteProfileBinary(const char* section, const char* entry, const BYTE* data, UINT bytes);

    HCURSOR LoadCursor(UINT id) const;
    // The null instance asks for one of the system's own cursors, and the name is an IDC_
    // constant; LoadCursor takes the program's resources.
    HCURSOR LoadStandardCursor(const char* name) const { return ::LoadCursorA(nullptr, name); }
    HICON LoadIcon(UINT id) const;
    HICON LoadStandardIcon(const char* name) const { return ::LoadIconA(nullptr, name); }
    // In MFC's convention 1 shows the wait cursor, -1 ends it and 0 puts it back after something
    // else changed it. Calls nest through m_nWaitCursorCount, so begin and end have to balance.
    virtual void DoWaitCursor(int code);
    CWnd* GetMainWnd() const { return m_pMainWnd; }
    // Null when no template has been added, so programs without documents have to test the result.
    CDocTemplate* GetFirstDocTemplate() const { return m_templates.empty() ? nullptr : m_templates.front(); }

    afx_msg void OnFileNew();
    afx_msg void OnFileOpen();
    afx_msg void OnAppExit();

    // This and the similar members below are bare pointers that own nothing. Whatever they are
    // made to point at must live as long as the application object.
    const char* m_pszAppName = nullptr;
    const char* m_pszExeName = nullptr;
    const char* m_pszProfileName = nullptr;
    const char* m_pszRegistryKey = nullptr;
    const char* m_pszHelpFilePath = nullptr;
    HINSTANCE m_hInstance = nullptr;
    char* m_lpCmdLine = nullptr;
    int m_nCmdShow = SW_SHOWNORMAL;
    // The application's main window, which AfxGetMainWnd and the message boxes rely on. It is not
    // owned here.
    CWnd* m_pMainWnd = nullptr;
    CRecentFileList* m_pRecentFileList = nullptr;
    int m_nWaitCursorCount = 0;
    int m_nExitCode = 0;

protected:
    DECLARE_MESSAGE_MAP()
    std::vector<CDocTemplate*> m_templates;
    std::string m_appName;
    std::string m_exeName;
    std::string m_registryKey;
    std::string m_commandLine;
    std::vector<std::string> m_args;
    // AfxWinInit is outside the class and stores the argument data in members that are private
    // because they follow DECLARE_MESSAGE_MAP.
    friend AFX_API BOOL AfxWinInit(int argc, char** argv);
};


// ---------------------------------------------------------------------------------------------
// Dialogs and data exchange
class AFX_API CUserException : public CException {};

// Carries the state of one pass through DoDataExchange: the direction, the dialog and the control
// handled last. DDX_ functions take a control id and prepare that control; DDV_ functions take
// none and depend on what was prepared before them.
class AFX_API CDataExchange {
public:
    CDataExchange(CWnd* dialog, BOOL saveAndValidate) : m_bSaveAndValidate(saveAndValidate), m_pDlgWnd(dialog) {}
    // The control's window; ends the exchange when the dialog has no such control.
    HWND PrepareCtrl(int id);
    // Also marks the control as an edit, which lets Fail select its text for correction as well as
    // give it the focus.
    HWND PrepareEditCtrl(int id);
    // Ends the exchange with the focus on the control that failed (throws CUserException*).
    [[noreturn]] void Fail();
    BOOL m_bSaveAndValidate;
    CWnd* m_pDlgWnd;
    // Fail puts the focus here. A DDV_ call must therefore come right after the DDX_ call for the
    // same control; with another DDX_ in between, the user would be sent to the wrong field.
    HWND m_hWndLastControl = nullptr;
    BOOL m_bEditLastControl = FALSE;
};

// The type of the variable chooses the conversion. While saving, text that is not a number of that
// type ends the exchange through Fail; the CString version takes the text as it is.
AFX_API void DDX_Text(CDataExchange* dx, int id, int& value);
AFX_API void DDX_Text(CDataExchange* dx, int id, UINT& value);
AFX_API void DDX_Text(CDataExchange* dx, int id, long& value);
AFX_API void DDX_Text(CDataExchange* dx, int id, float& value);
AFX_API void DDX_Text(CDataExchange* dx, int id, double& value);
AFX_API void DDX_Text(CDataExchange* dx, int id, CString& value);
AFX_API void DDX_Check(CDataExchange* dx, int id, int& value);
// The index of the checked button of the group that starts with the control; -1 for none.
AFX_API void DDX_Radio(CDataExchange* dx, int id, int& value);
// The variable is the selected position, with -1 for no selection. In a sorted box the positions
// depend on the other entries, so do not treat them as fixed codes.
AFX_API void DDX_CBIndex(CDataExchange* dx, int id, int& index);
AFX_API void DDX_CBString(CDataExchange* dx, int id, CString& value);
AFX_API void DDX_LBIndex(CDataExchange* dx, int id, int& index);
AFX_API void DDX_Slider(CDataExchange* dx, int id, int& value);
AFX_API void DDX_Scroll(CDataExchange* dx, int id, int& value);
// Binds the control object to the dialog's control (subclassing it) the first time.
AFX_API void DDX_Control(CDataExchange* dx, int id, CWnd& control);
// Both limits are allowed values: with 1 to 10, the numbers 1 and 10 pass and 0 and 11 fail. It
// checks the variable passed in, so the DDX_Text call that fills it has to come first.
AFX_API void DDV_MinMaxInt(CDataExchange* dx, int value, int minVal, int maxVal);
AFX_API void DDV_MinMaxUInt(CDataExchange* dx, UINT value, UINT minVal, UINT maxVal);
AFX_API void DDV_MinMaxDouble(CDataExchange* dx, const double& value, double minVal, double maxVal);
AFX_API void DDV_MinMaxFloat(CDataExchange* dx, const float& value, float minVal, float maxVal);
AFX_API void DDV_MaxChars(CDataExchange* dx, const CString& value, int count);

class AFX_API CDialog : public CWnd {
    DECLARE_DYNAMIC(CDialog)
public:
    // Records the template and the parent only. The window is made later by DoModal or Create, so
    // the controls cannot be used until OnInitDialog.
    explicit CDialog(UINT templateId, CWnd* parent = nullptr);
    // The name is kept as a bare pointer member, so pass a literal or other text that outlives the
    // dialog object.
    explicit CDialog(const char* templateName, CWnd* parent = nullptr);
    ~CDialog() override;

    // Runs the dialog modally inside the toolkit's event loop; the value given to EndDialog, or
    // -1 when the dialog cannot be made.
    virtual INT_PTR DoModal();
    // A modeless dialog from the layout (shown when the layout says WS_VISIBLE).
    virtual BOOL Create(UINT templateId, CWnd* parent = nullptr);
    BOOL Create(const char* templateName, CWnd* parent = nullptr);
    // The controls exist by now and the dialog is about to be used. An override should call this
    // version first, as it fills the controls through UpdateData. Return TRUE to have the focus
    // placed on the first control, FALSE if the override has set it itself.
    virtual BOOL OnInitDialog();
    // Reads and checks the controls, then ends the dialog with IDOK; if the check fails the dialog
    // stays open. A modeless dialog should override this and OnCancel and call DestroyWindow,
    // since EndDialog is meant for modal ones.
    virtual void OnOK();
    virtual void OnCancel();
    // Only marks a modal dialog as finished and notes the result; DoModal returns once its loop
    // regains control, so code after this call in the handler still runs.
    void EndDialog(int result);
    BOOL PreTranslateMessage(MSG* msg) override;
    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;
    void NextDlgCtrl() const;
    void PrevDlgCtrl() const;
    void GotoDlgCtrl(CWnd* control);
    void SetDefID(UINT id);
    DWORD GetDefID() const;
    // Converts dialog units to pixels in place. The factors depend on the dialog's font, so the
    // window must exist first.
    void MapDialogRect(LPRECT rect) const { ::MapDialogRect(m_hWnd, rect); }
    BOOL IsModal() const { return m_bModal; }

    UINT m_nIDHelp = 0;
    const char* m_lpszTemplateName = nullptr;
    CWnd* m_pParentWnd = nullptr;

protected:
    CDialog();
    // Has the raw two-parameter signature that ON_MESSAGE entries call. The part meant for
    // overriding is the virtual OnInitDialog.
    afx_msg LRESULT HandleInitDialog(WPARAM, LPARAM);
    afx_msg void OnClose();
    afx_msg LRESULT OnGetDefId(WPARAM, LPARAM);
    afx_msg LRESULT OnSetDefId(WPARAM, LPARAM);
    // The font of the layout, which the controls were given.
    afx_msg LRESULT OnGetFont(WPARAM, LPARAM);
    // The keys given to the dialog itself go on to its first control that takes them.
    afx_msg LRESULT OnDialogFocus(WPARAM, LPARAM);
    afx_msg HBRUSH OnCtlColor(CDC* dc, CWnd* wnd, UINT ctlColor);
    void PostNcDestroy() override;
    // Makes the window and its controls from the layout.
    BOOL CreateFromLayout(const KAX_DIALOG_TEMPLATE* layout, CWnd* parent);
    DECLARE_MESSAGE_MAP()

    int m_nModalResult = -1;
    BOOL m_bModal = FALSE;
    BOOL m_bEndModal = FALSE;
    // The button pressed by Enter when no other button has the focus. It is IDOK until SetDefID
    // changes it.
    UINT m_nDefId = IDOK;
    UINT m_nTemplateId = 0;
    HFONT m_hFont = nullptr;
};

// Test seam: called for every modal dialog once it is shown and initialised, inside DoModal (a
// test sets its controls and ends it; nothing waits on a person). Returns the hook before.
using AfxDialogHook = std::function<void(CDialog& dialog)>;
// Keep the returned hook and set it again afterwards, so that one test's hook does not act on the
// dialogs of the next. An empty function stands for no hook.
AFX_API AfxDialogHook AfxSetDialogHook(AfxDialogHook hook);

// ---------------------------------------------------------------------------------------------
// Controls
class AFX_API CStatic : public CWnd {
    DECLARE_DYNAMIC(CStatic)
public:
    BOOL Create(const char* text, DWORD style, const RECT& rect, CWnd* parent, UINT id = 0xFFFF);
    // Returns the image shown before. The control does not take over the new bitmap, so the caller
    // has to keep it alive while it is shown and delete it afterwards.
    HBITMAP SetBitmap(HBITMAP bitmap)
    {
        return reinterpret_cast<HBITMAP>(SendMessage(STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(bitmap)));
    }
    HBITMAP GetBitmap() const { return reinterpret_cast<HBITMAP>(SendMessage(STM_GETIMAGE, IMAGE_BITMAP)); }
    // Hides CWnd::SetIcon, which takes a size flag and concerns the window's own icon. On a
    // CStatic this name sets the picture displayed in the control.
    HICON SetIcon(HICON icon) { return reinterpret_cast<HICON>(SendMessage(STM_SETICON, reinterpret_cast<WPARAM>(icon))); }
    HICON GetIcon() const { return reinterpret_cast<HICON>(SendMessage(STM_GETICON)); }
};

class AFX_API CButton : public CWnd {
    DECLARE_DYNAMIC(CButton)
public:
    BOOL Create(const char* caption, DWORD style, const RECT& rect, CWnd* parent, UINT id);
    // 0 is unchecked, 1 checked and 2 the undetermined state of a three-state button, so comparing
    // with TRUE misses the last.
    int GetCheck() const { return int(SendMessage(BM_GETCHECK)); }
    void SetCheck(int check) { SendMessage(BM_SETCHECK, WPARAM(check)); }
    UINT GetState() const { return UINT(SendMessage(BM_GETSTATE)); }
    void SetState(BOOL highlight) { SendMessage(BM_SETSTATE, WPARAM(highlight)); }
    // The low 16 bits of a style belong to the window class and the high ones are common to all
    // windows. A style of 0x50010003 gives 3, an automatic check box, without the child, visible
    // and tab-stop bits.
    UINT GetButtonStyle() const { return UINT(GetStyle() & 0xFFFF); }
    void SetButtonStyle(UINT style, BOOL redraw = TRUE) { SendMessage(BM_SETSTYLE, style, redraw); }
    HBITMAP SetBitmap(HBITMAP bitmap)
    {
        return reinterpret_cast<HBITMAP>(SendMessage(BM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(bitmap)));
    }
    // Owner-drawn buttons draw here (the parent's WM_DRAWITEM, passed back to the button).
    virtual void DrawItem(LPDRAWITEMSTRUCT dis);
    // The parent gets WM_DRAWITEM and passes it back here, and this turns it into the call to
    // DrawItem. An override that handles other messages should hand the rest on to this version,
    // or owner drawing stops.
    BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
};

class AFX_API CEdit : public CWnd {
    DECLARE_DYNAMIC(CEdit)
public:
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
    // Positions are counted between characters, so 2,5 selects three of them. The pair 0,-1
    // selects all the text, and a start of -1 removes the selection.
    void SetSel(int start, int end, BOOL noScroll = FALSE) { SendMessage(EM_SETSEL, WPARAM(start), LPARAM(end)); }
    void GetSel(int& start, int& end) const;
    // Restricts what the user can type or paste; text set by the program is not shortened. Zero
    // means the control's own largest limit, not an empty field.
    void LimitText(int chars = 0) { SendMessage(EM_LIMITTEXT, WPARAM(chars)); }
    BOOL SetReadOnly(BOOL readOnly = TRUE) { return BOOL(SendMessage(EM_SETREADONLY, WPARAM(readOnly))); }
    BOOL GetModify() const { return BOOL(SendMessage(EM_GETMODIFY)); }
    void SetModify(BOOL modified = TRUE) { SendMessage(EM_SETMODIFY, WPARAM(modified)); }
};

class AFX_API CComboBox : public CWnd {
    DECLARE_DYNAMIC(CComboBox)
public:
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
    // Returns the index of the new entry, or a negative value on failure. In a sorted box the
    // entry may land anywhere, so use the returned index for SetItemData and do not assume it is
    // the last.
    int AddString(const char* text) { return int(SendMessage(CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text))); }
    // Puts the text exactly at the index, even in a sorted box, which can break the order. An
    // index of -1 adds it at the end.
    int InsertString(int index, const char* text)
    {
        return int(SendMessage(CB_INSERTSTRING, WPARAM(index), reinterpret_cast<LPARAM>(text)));
    }
    int DeleteString(UINT index) { return int(SendMessage(CB_DELETESTRING, index)); }
    void ResetContent() { SendMessage(CB_RESETCONTENT); }
    int GetCount() const { return int(SendMessage(CB_GETCOUNT)); }
    int GetCurSel() const { return int(SendMessage(CB_GETCURSEL)); }
    // An index of -1 clears the selection. The parent gets no CBN_SELCHANGE for a change made by
    // the program, so call the handler yourself if dependent controls have to follow.
    int SetCurSel(int index) { return int(SendMessage(CB_SETCURSEL, WPARAM(index))); }
    void GetLBText(int index, CString& text) const;
    int GetLBTextLen(int index) const { return int(SendMessage(CB_GETLBTEXTLEN, WPARAM(index))); }
    // A failure also comes back as -1, which cannot be told from stored data of that value. If the
    // data holds a pointer, the box does not free it when the entry is deleted.
    DWORD_PTR GetItemData(int index) const { return DWORD_PTR(SendMessage(CB_GETITEMDATA, WPARAM(index))); }
    int SetItemData(int index, DWORD_PTR data) { return int(SendMessage(CB_SETITEMDATA, WPARAM(index), LPARAM(data))); }
    // The search begins after the entry at start and wraps round, so -1 covers the list from the
    // top. The whole text must match, without regard to case; FindString accepts an entry that
    // merely begins with the text.
    int FindStringExact(int start, const char* text) const
    {
        return int(SendMessage(CB_FINDSTRINGEXACT, WPARAM(start), reinterpret_cast<LPARAM>(text)));
    }
    int FindString(int start, const char* text) const
    {
        return int(SendMessage(CB_FINDSTRING, WPARAM(start), reinterpret_cast<LPARAM>(text)));
    }
    // Searches by beginning, as FindString does, and selects what it finds. When nothing matches
    // it returns a negative value and the selection stays as it was.
    int SelectString(int start, const char* text)
    {
        return int(SendMessage(CB_SELECTSTRING, WPARAM(start), reinterpret_cast<LPARAM>(text)));
    }
};

class AFX_API CListBox : public CWnd {
    DECLARE_DYNAMIC(CListBox)
public:
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
    int AddString(const char* text) { return int(SendMessage(LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text))); }
    int InsertString(int index, const char* text)
    {
        return int(SendMessage(LB_INSERTSTRING, WPARAM(index), reinterpret_cast<LPARAM>(text)));
    }
    int DeleteString(UINT index) { return int(SendMessage(LB_DELETESTRING, index)); }
    void ResetContent() { SendMessage(LB_RESETCONTENT); }
    int GetCount() const { return int(SendMessage(LB_GETCOUNT)); }
    int GetCurSel() const { return int(SendMessage(LB_GETCURSEL)); }
    // For list boxes with single selection. As with the combo box, -1 clears it and the parent is
    // not notified of a change made by the program.
    int SetCurSel(int index) { return int(SendMessage(LB_SETCURSEL, WPARAM(index))); }
    void GetText(int index, CString& text) const;
    int GetTextLen(int index) const { return int(SendMessage(LB_GETTEXTLEN, WPARAM(index))); }
    DWORD_PTR GetItemData(int index) const { return DWORD_PTR(SendMessage(LB_GETITEMDATA, WPARAM(index))); }
    int SetItemData(int index, DWORD_PTR data) { return int(SendMessage(LB_SETITEMDATA, WPARAM(index), LPARAM(data))); }
    int FindStringExact(int start, const char* text) const
    {
        return int(SendMessage(LB_FINDSTRINGEXACT, WPARAM(start), reinterpret_cast<LPARAM>(text)));
    }
};

class AFX_API CScrollBar : public CWnd {
    DECLARE_DYNAMIC(CScrollBar)
public:
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
    // Hides CWnd::GetScrollPos, which asks for one of the bars on a window's edge. SB_CTL says
    // that the window itself is the scroll bar, and the other calls here use it for the same
    // reason.
    int GetScrollPos() const { return ::GetScrollPos(m_hWnd, SB_CTL); }
    int SetScrollPos(int pos, BOOL redraw = TRUE) { return ::SetScrollPos(m_hWnd, SB_CTL, pos, redraw); }
    void SetScrollRange(int low, int high, BOOL redraw = TRUE) { ::SetScrollRange(m_hWnd, SB_CTL, low, high, redraw); }
    void GetScrollRange(LPINT low, LPINT high) const { ::GetScrollRange(m_hWnd, SB_CTL, low, high); }
    // The caller fills in cbSize and fMask here, unlike in GetScrollInfo below, and only the
    // members named in the mask are applied. The result is the position after clamping to the
    // range.
    BOOL SetScrollInfo(LPSCROLLINFO info, BOOL redraw = TRUE) { return ::SetScrollInfo(m_hWnd, SB_CTL, info, redraw); }
    // Sets the size and the mask itself, so the structure can be passed in uninitialised. Members
    // outside the mask are not filled and must not be read. The position is a full 32-bit number,
    // which the scroll messages cannot carry.
    BOOL GetScrollInfo(LPSCROLLINFO info, UINT mask = SIF_ALL)
    {
        info->cbSize = sizeof(SCROLLINFO);
        info->fMask = mask;
        return ::GetScrollInfo(m_hWnd, SB_CTL, info);
    }
};

typedef CWinApp CWinThread;

// Shows the wait cursor for as long as the object lives, so make it a named local variable; an
// unnamed temporary would end at once. Use Restore after a message box or dialog has changed the
// cursor in between.
class AFX_API CWaitCursor {
public:
    CWaitCursor();
    ~CWaitCursor();
    void Restore();
};

// Starts the framework for the process with the program's arguments (names, command line).
AFX_API BOOL AfxWinInit(int argc, char** argv);
// The framework's start: AfxWinInit, the application's InitInstance, then its Run (or
// ExitInstance when InitInstance refused). The program's main returns this.
AFX_API int AfxWinMain(int argc, char** argv);
AFX_API CWinApp* AfxGetApp();
AFX_API CWnd* AfxGetMainWnd();
AFX_API HINSTANCE AfxGetInstanceHandle();
AFX_API HINSTANCE AfxGetResourceHandle();
// Changes where later resource loads look, for the whole process. Save AfxGetResourceHandle first
// and set it back when done.
AFX_API void AfxSetResourceHandle(HINSTANCE h);
AFX_API const char* AfxGetAppName();
AFX_API void AfxEnableControlContainer();
// A message box owned by the main window, captioned with the application's title.
AFX_API int AfxMessageBox(const char* text, UINT type = MB_OK, UINT helpId = 0);
AFX_API int AfxMessageBox(UINT id, UINT type = MB_OK, UINT helpId = 0);
// The text of a string resource with %1 (and %2) replaced.
AFX_API void AfxFormatString1(CString& out, UINT id, const char* s1);
AFX_API void AfxFormatString2(CString& out, UINT id, const char* s1, const char* s2);
// Fields are counted from 0: in a, b, c joined by the separator, index 1 gives b. The result is
// FALSE when there are fewer fields than asked for, which differs from a field that is present but
// empty.
AFX_API BOOL AfxExtractSubString(CString& out, const char* full, int index, char sep = '\n');


#endif
