// Device contexts, GDI objects and menus of the application framework.
#include "afxwin.h"

#include <algorithm>
#include <cstring>
#include <unordered_map>

namespace {

// Wrappers for handles the framework did not make. They are kept for the life of the process
// (a handful per program), so a pointer handed out stays valid.
template <class T, class H>
T* wrapperOf(std::unordered_map<H, std::unique_ptr<T>>& map, H h)
{
    if (!h)
        return nullptr;
    auto it = map.find(h);
    if (it != map.end())
        return it->second.get();
    // The new wrapper is still empty; the caller writes the handle into it, on a fresh and on a
    // found one alike.
    auto wrapper = std::make_unique<T>();
    T* p = wrapper.get();
    map[h] = std::move(wrapper);
    return p;
}

// Each T has its own map, so one handle asked for as CPen and as CGdiObject gives two different
// wrappers. Compare handles, not wrapper pointers.
template <class T>
T* gdiWrapper(HGDIOBJ h)
{
    // Never freed: a wrapper does not own its handle, and must not delete it at exit.
    static auto* map = new std::unordered_map<HGDIOBJ, std::unique_ptr<T>>;
    T* w = wrapperOf(*map, h);
    if (w)
        w->m_hObject = h;
    return w;
}

} // namespace

BOOL CRect::IntersectRect(const RECT* a, const RECT* b)
{
    // Each field is read only for its own result, so a or b may be this rectangle itself. Spans
    // 0..10 and 6..20 give 6..10; spans 0..5 and 8..20 give 8..5, which counts as empty and is
    // reset.
    left = std::max(a->left, b->left);
    top = std::max(a->top, b->top);
    right = std::min(a->right, b->right);
    bottom = std::min(a->bottom, b->bottom);
    if (IsRectEmpty()) {
        SetRectEmpty();
        return FALSE;
    }
    return TRUE;
}

BOOL CRect::UnionRect(const RECT* a, const RECT* b)
{
    // Copies come first because a or b may be this rectangle. An empty operand is left out, so its
    // coordinates do not stretch the result.
    CRect ra(a), rb(b);
    if (ra.IsRectEmpty()) {
        *this = rb;
    } else if (rb.IsRectEmpty()) {
        *this = ra;
    } else {
        SetRect(std::min(ra.left, rb.left), std::min(ra.top, rb.top), std::max(ra.right, rb.right),
                std::max(ra.bottom, rb.bottom));
    }
    return !IsRectEmpty();
}

// ---------------------------------------------------------------------------------------------
// GDI objects

BOOL CGdiObject::DeleteObject()
{
    if (!m_hObject)
        return FALSE;
    HGDIOBJ h = Detach();
    return ::DeleteObject(h);
}

CPen* CPen::FromHandle(HPEN h)
{
    return gdiWrapper<CPen>(h);
}

CBrush* CBrush::FromHandle(HBRUSH h)
{
    return gdiWrapper<CBrush>(h);
}

CFont* CFont::FromHandle(HFONT h)
{
    return gdiWrapper<CFont>(h);
}

CBitmap* CBitmap::FromHandle(HBITMAP h)
{
    return gdiWrapper<CBitmap>(h);
}

// The device context is ignored and the size worked out for a fixed resolution. A pointSize10 of
// 80 (8 points) gives (7680 + 360) / 720 = 11, where the 360 rounds to nearest. The minus sign
// asks for character height rather than cell height.
BOOL CFont::CreatePointFont(int pointSize10, const char* face, CDC*)
{
    LOGFONTA lf{};
    // 96 pixels per inch, 72 points per inch.
    lf.lfHeight = -((pointSize10 * 96 + 360) / 720);
    lf.lfWeight = FW_NORMAL;
    if (face)
        std::strncpy(lf.lfFaceName, face, sizeof(lf.lfFaceName) - 1);
    return CreateFontIndirect(&lf);
}

BOOL CBitmap::LoadBitmap(UINT id)
{
    return Attach(::LoadBitmapA(AfxGetResourceHandle(), MAKEINTRESOURCE(id)));
}

BOOL CBitmap::LoadBitmap(const char* name)
{
    return Attach(::LoadBitmapA(AfxGetResourceHandle(), name));
}

BOOL CBitmap::CreateCompatibleBitmap(CDC* dc, int width, int height)
{
    return Attach(::CreateCompatibleBitmap(dc ? dc->m_hDC : nullptr, width, height));
}

// ---------------------------------------------------------------------------------------------
// Device contexts

CDC::~CDC() {}

CDC* CDC::FromHandle(HDC h)
{
    static std::unordered_map<HDC, std::unique_ptr<CDC>> map;
    CDC* dc = wrapperOf(map, h);
    // Written on a found wrapper too: the entry outlives the device context, and DeleteDC may have
    // detached it before the system hands the same value out again.
    if (dc)
        dc->m_hDC = h;
    return dc;
}

BOOL CDC::DeleteDC()
{
    if (!m_hDC)
        return FALSE;
    return ::DeleteDC(Detach());
}

namespace {

// Selects the object and answers the framework's wrapper of the one it replaced.
template <class T>
T* selectInto(HDC dc, CGdiObject* object)
{
    // A null object selects nothing and answers null. Otherwise the wrapper returned stands for
    // the previous object, and passing it back here restores the device context.
    HGDIOBJ old = object ? ::SelectObject(dc, object->m_hObject) : nullptr;
    return old ? gdiWrapper<T>(old) : nullptr;
}

} // namespace

CGdiObject* CDC::SelectObject(CGdiObject* object)
{
    return selectInto<CGdiObject>(m_hDC, object);
}

CPen* CDC::SelectObject(CPen* pen)
{
    return selectInto<CPen>(m_hDC, pen);
}

CBrush* CDC::SelectObject(CBrush* brush)
{
    return selectInto<CBrush>(m_hDC, brush);
}

CFont* CDC::SelectObject(CFont* font)
{
    return selectInto<CFont>(m_hDC, font);
}

CBitmap* CDC::SelectObject(CBitmap* bitmap)
{
    return selectInto<CBitmap>(m_hDC, bitmap);
}

CGdiObject* CDC::SelectStockObject(int index)
{
    HGDIOBJ old = ::SelectObject(m_hDC, ::GetStockObject(index));
    return old ? gdiWrapper<CGdiObject>(old) : nullptr;
}

CPoint CDC::MoveTo(int x, int y)
{
    POINT old{0, 0};
    ::MoveToEx(m_hDC, x, y, &old);
    return CPoint(old);
}

void CDC::FillSolidRect(const RECT* r, COLORREF color)
{
    // The brush lives for this call only; the context's own selected brush and background colour
    // stay as they were.
    HBRUSH brush = ::CreateSolidBrush(color);
    ::FillRect(m_hDC, r, brush);
    ::DeleteObject(brush);
}

void CDC::FillSolidRect(int x, int y, int cx, int cy, COLORREF color)
{
    RECT r{x, y, x + cx, y + cy};
    FillSolidRect(&r, color);
}

void CDC::Draw3dRect(const RECT* r, COLORREF topLeft, COLORREF bottomRight)
{
    Draw3dRect(r->left, r->top, r->right - r->left, r->bottom - r->top, topLeft, bottomRight);
}

void CDC::Draw3dRect(int x, int y, int cx, int cy, COLORREF topLeft, COLORREF bottomRight)
{
    // The top and left strips stop one pixel short, leaving the top-right and bottom-left corners
    // to the second colour. With x = 10 and cx = 20 the top strip covers 10 to 28.
    FillSolidRect(x, y, cx - 1, 1, topLeft);
    FillSolidRect(x, y, 1, cy - 1, topLeft);
    // The width of -1 makes a rectangle from 30 back to 29 in that example, the last column inside
    // the frame.
    FillSolidRect(x + cx, y, -1, cy, bottomRight);
    FillSolidRect(x, y + cy, cx, -1, bottomRight);
}

int CDC::DrawText(const char* text, int count, LPRECT rect, UINT format)
{
    return ::DrawTextA(m_hDC, text, count, rect, format);
}

CSize CDC::GetTextExtent(const char* text, int count) const
{
    SIZE size{0, 0};
    ::GetTextExtentPoint32A(m_hDC, text, count, &size);
    return CSize(size);
}

void CDC::DrawFocusRect(const RECT* r)
{
    ::DrawFocusRect(m_hDC, r);
}

// The handle is copied, so EndPaint gets the window given to BeginPaint even if the CWnd has been
// detached since.
CPaintDC::CPaintDC(CWnd* wnd) : m_hWnd(wnd ? wnd->m_hWnd : nullptr)
{
    Attach(::BeginPaint(m_hWnd, &m_ps));
}

CPaintDC::~CPaintDC()
{
    ::EndPaint(m_hWnd, &m_ps);
    Detach();
}

// A null window gives the device context of the whole screen, and ReleaseDC then gets the same
// null handle.
CClientDC::CClientDC(CWnd* wnd) : m_hWnd(wnd ? wnd->m_hWnd : nullptr)
{
    Attach(::GetDC(m_hWnd));
}

CClientDC::~CClientDC()
{
    ::ReleaseDC(m_hWnd, Detach());
}

// ---------------------------------------------------------------------------------------------
// Menus

CMenu::~CMenu() {}

CMenu* CMenu::FromHandle(HMENU h)
{
    static std::unordered_map<HMENU, std::unique_ptr<CMenu>> map;
    CMenu* m = wrapperOf(map, h);
    if (m)
        m->m_hMenu = h;
    return m;
}

BOOL CMenu::LoadMenu(UINT id)
{
    return Attach(::LoadMenuA(AfxGetResourceHandle(), MAKEINTRESOURCE(id)));
}

BOOL CMenu::DestroyMenu()
{
    if (!m_hMenu)
        return FALSE;
    return ::DestroyMenu(Detach());
}

CMenu* CMenu::GetSubMenu(int position) const
{
    // An item that opens no submenu gives a null handle and so a null pointer.
    return FromHandle(::GetSubMenu(m_hMenu, position));
}

int CMenu::GetMenuString(UINT id, CString& text, UINT flags) const
{
    // The first call only measures. For a four-character text n is 4, the buffer holds 5 bytes
    // with the terminator, and resize cuts it back to 4. The flags decide whether id is a command
    // or a position.
    int n = ::GetMenuStringA(m_hMenu, id, nullptr, 0, flags);
    std::string buffer(size_t(n) + 1, '\0');
    n = ::GetMenuStringA(m_hMenu, id, buffer.data(), n + 1, flags);
    buffer.resize(size_t(n));
    text = CString(buffer);
    return n;
}

BOOL CMenu::TrackPopupMenu(UINT flags, int x, int y, CWnd* owner, LPCRECT rect)
{
    return ::TrackPopupMenu(m_hMenu, flags, x, y, 0, owner ? owner->m_hWnd : nullptr, rect);
}
