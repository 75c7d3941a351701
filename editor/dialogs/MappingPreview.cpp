/*
 * Turns thumb drags into start and end values in 0..1 and shows them as lines and a filled area in
 * a square. A mouse move on a bar ends in SetStart or SetEnd, which drops the bar's kept picture
 * and sends a message to MappingUI; that passes the message to its own parent and then drops its
 * own picture. OnPaint goes through CachedPicture::Show, which calls Paint only when no painted
 * bitmap is kept. So a change to anything Paint reads needs the picture dropped and the window
 * invalidated, or the old image stays on screen.
 */
#include "MappingPreview.h"

#include <cmath>

namespace {

COLORREF const kThumbFace = RGB(235, 235, 235);
COLORREF const kGreyLine = RGB(128, 128, 128);
COLORREF const kRangeFill = RGB(221, 162, 156);
COLORREF const kRangeLine = RGB(255, 0, 0);
COLORREF const kRangeLineOff = RGB(170, 164, 156);

void fillFace(HDC dc, int width, int height)
{
    RECT all{0, 0, width, height};
    ::FillRect(dc, &all, ::GetSysColorBrush(COLOR_BTNFACE));
}

void frame(HDC dc, RECT const &r, COLORREF colour)
{
    HBRUSH brush = ::CreateSolidBrush(colour);
    ::FrameRect(dc, &r, brush);
    ::DeleteObject(brush);
}

// A one-pixel line; the last point is left out, as LineTo does.
void line(HDC dc, int x0, int y0, int x1, int y1)
{
    ::MoveToEx(dc, x0, y0, nullptr);
    ::LineTo(dc, x1, y1);
}

class PenScope {
public:
    // Keeps a one-pixel pen selected for the life of the object. The previous pen is remembered
    // because a pen must be out of the context before it is deleted, so the destructor puts the
    // old one back first.
    PenScope(HDC dc, COLORREF colour) : m_dc(dc), m_pen(::CreatePen(PS_SOLID, 1, colour))
    {
        m_old = ::SelectObject(dc, m_pen);
    }
    ~PenScope()
    {
        ::SelectObject(m_dc, m_old);
        ::DeleteObject(m_pen);
    }
    PenScope(PenScope const &) = delete;
    PenScope &operator=(PenScope const &) = delete;

private:
    HDC m_dc;
    HPEN m_pen;
    HGDIOBJ m_old;
};

// Width and height recorded from the window, else from its rectangle.
void windowSize(CWnd const &w, int recordedW, int recordedH, int &width, int &height)
{
    width = recordedW;
    height = recordedH;
    if (width <= 0 || height <= 0) {
        CRect r;
        w.GetWindowRect(&r);
        width = r.Width();
        height = r.Height();
    }
}

float clampUnit(float f)
{
    // NaN counts as the lower end, so a thumb never takes a value outside the bar.
    if (!(f >= 0.0f))
        return 0.0f;
    return f > 1.0f ? 1.0f : f;
}

} // namespace

// ---------------------------------------------------------------------------------------------
void CachedPicture::Drop()
{
    if (m_bitmap)
        ::DeleteObject(m_bitmap);
    m_bitmap = nullptr;
    m_painted = false;
}

// Gives a memory context with the bitmap selected, or null for an empty size or a failed creation;
// end is called only after a non-null result. The bitmap keeps the size of the call that made it,
// which is why OnSize drops the picture. m_old carries the replaced object to end, so the two
// calls must pair up without nesting.
HDC CachedPicture::begin(int width, int height)
{
    if (width <= 0 || height <= 0)
        return nullptr;
    HDC screen = ::GetDC(nullptr);
    if (!m_bitmap) {
        m_bitmap = ::CreateCompatibleBitmap(screen, width, height);
        m_painted = false;
    }
    HDC memory = m_bitmap ? ::CreateCompatibleDC(screen) : nullptr;
    ::ReleaseDC(nullptr, screen);
    if (memory)
        m_old = ::SelectObject(memory, m_bitmap);
    return memory;
}

// Takes the bitmap out before the context goes, so it stays usable for the next paint.
void CachedPicture::end(HDC memory)
{
    ::SelectObject(memory, m_old);
    ::DeleteDC(memory);
}

// ---------------------------------------------------------------------------------------------
BEGIN_MESSAGE_MAP(ScrollRange, CWnd)
    ON_WM_CREATE()
    ON_WM_ERASEBKGND()
    ON_WM_SIZE()
    ON_WM_PAINT()
    ON_WM_LBUTTONDOWN()
    ON_WM_MOUSEMOVE()
    ON_WM_LBUTTONUP()
    ON_WM_DESTROY()
END_MESSAGE_MAP()

bool ScrollRange::Create(int orientation, DWORD style, RECT const &rect, CWnd *parent, UINT id)
{
    m_orientation = orientation;
    return CWnd::Create(nullptr, "", style, rect, parent, id) != FALSE;
}

// SendMessageA returns only after the parent has handled the message, so the new values must be
// stored before the call. A bar without a window sends nothing, so its values can be set before
// Create.
void ScrollRange::notify(UINT message)
{
    HWND parent = m_hWnd ? ::GetParent(m_hWnd) : nullptr;
    if (parent)
        ::SendMessageA(parent, message, 0, 0);
}

void ScrollRange::changed()
{
    m_picture.Drop();
    if (m_hWnd)
        Invalidate(TRUE);
}

// Pushes the end thumb along when the start passes it. On a range of 0.2..0.5, SetStart(0.7) gives
// 0.7..0.7 and sends the message once for the push and, unless quiet, once more for the change
// itself.
void ScrollRange::SetStart(float f)
{
    f = clampUnit(f);
    m_start = f;
    if (f > m_end) {
        m_end = f;
        notify(WM_MAPPING_RANGE_CHANGED);
    }
    changed();
    if (!m_quiet)
        notify(WM_MAPPING_RANGE_CHANGED);
}

// The mirror of SetStart: on 0.2..0.5, SetEnd(0.1) gives 0.1..0.1.
void ScrollRange::SetEnd(float f)
{
    f = clampUnit(f);
    m_end = f;
    if (f < m_start) {
        m_start = f;
        notify(WM_MAPPING_RANGE_CHANGED);
    }
    changed();
    if (!m_quiet)
        notify(WM_MAPPING_RANGE_CHANGED);
}

void ScrollRange::SetEnabled(bool on)
{
    m_enabled = on;
    if (m_hWnd)
        UpdateWindow();
}

void ScrollRange::size(int &width, int &height) const
{
    windowSize(*this, m_width, m_height, width, height);
}

// On a bar 82 long, a value of 0.5 gives p = 71 * 0.5 = 35.5, so the hit area runs from 35 up to
// but not including 45 and the drawn tip is at 40. drawThumb uses the same formula and OnMouseMove
// its inverse; the three must change together.
RECT ScrollRange::thumbHit(float f, int width, int height) const
{
    if (m_orientation == Horizontal) {
        float const p = float(width - 11) * f;
        return RECT{int(p), 0, int(p + 10.0f), 5};
    }
    float const p = float(height - 11) * f;
    return RECT{width - 6, int(p), width - 1, int(p + 10.0f)};
}

// The tip points at the square: upwards on the horizontal bar, to the right on the vertical one.
void ScrollRange::drawThumb(HDC dc, float f, int width, int height) const
{
    POINT corners[3];
    if (m_orientation == Horizontal) {
        float const p = f * float(width - 11);
        corners[0] = POINT{int(p + 5.0f), 0};
        corners[1] = POINT{int(p), 5};
        corners[2] = POINT{int(p + 10.0f), 5};
    } else {
        float const p = f * float(height - 11);
        corners[0] = POINT{width - 1, int(p + 5.0f)};
        corners[1] = POINT{width - 6, int(p)};
        corners[2] = POINT{width - 6, int(p + 10.0f)};
    }
    PenScope pen(dc, m_enabled ? RGB(0, 0, 0) : kGreyLine);
    HBRUSH brush = ::CreateSolidBrush(m_enabled ? kThumbFace : ::GetSysColor(COLOR_BTNFACE));
    HGDIOBJ old = ::SelectObject(dc, brush);
    ::Polygon(dc, corners, 3);
    ::SelectObject(dc, old);
    ::DeleteObject(brush);
}

void ScrollRange::Paint(HDC dc, int width, int height) const
{
    fillFace(dc, width, height);
    // The thumb grabbed last lies on top.
    if (m_endGrabbedLast) {
        drawThumb(dc, m_start, width, height);
        drawThumb(dc, m_end, width, height);
    } else {
        drawThumb(dc, m_end, width, height);
        drawThumb(dc, m_start, width, height);
    }
}

int ScrollRange::OnCreate(LPCREATESTRUCT cs)
{
    if (CWnd::OnCreate(cs) == -1)
        return -1;
    CRect r;
    GetClientRect(&r);
    m_width = r.Width();
    m_height = r.Height();
    return 0;
}

// OnPaint copies a picture as large as the window, so erasing first would only add flicker.
BOOL ScrollRange::OnEraseBkgnd(CDC *)
{
    return FALSE;
}

void ScrollRange::OnSize(UINT type, int cx, int cy)
{
    CWnd::OnSize(type, cx, cy);
    m_width = cx;
    m_height = cy;
    m_picture.Drop();
}

void ScrollRange::OnPaint()
{
    CPaintDC dc(this);
    int width, height;
    size(width, height);
    m_picture.Show(dc.m_hDC, width, height, [this](HDC memory, int w, int h) { Paint(memory, w, h); });
}

void ScrollRange::OnLButtonDown(UINT, CPoint point)
{
    if (!m_enabled)
        return;
    // The capture keeps moves and the button release coming here when the pointer leaves the
    // narrow bar during a drag.
    if (::GetCapture() != m_hWnd) {
        if (::GetCapture())
            ::ReleaseCapture();
        SetCapture();
    }
    int width, height;
    size(width, height);
    CRect startHit(thumbHit(m_start, width, height)), endHit(thumbHit(m_end, width, height));
    // The thumb grabbed last is tried first, so two thumbs at one place can be pulled apart again.
    struct Try {
        CRect const *hit;
        int which;
    } order[2] = {{&startHit, 1}, {&endHit, 2}};
    if (m_endGrabbedLast)
        std::swap(order[0], order[1]);
    // A press beside both thumbs leaves this at 0, and the moves that follow change nothing.
    m_dragging = 0;
    for (Try const &t : order)
        if (t.hit->PtInRect(point)) {
            m_dragging = t.which;
            m_endGrabbedLast = t.which == 2;
            break;
        }
    Default();
}

void ScrollRange::OnMouseMove(UINT, CPoint point)
{
    if (!m_enabled)
        return;
    if (m_dragging) {
        int width, height;
        size(width, height);
        int const length = m_orientation == Horizontal ? width : height;
        int const at = m_orientation == Horizontal ? point.x : point.y;
        // At 11 pixels or less the thumb has no travel and the division below would have a zero or
        // negative divisor. The 5 is the distance from the thumb's edge to its tip: pixel 40 on a
        // bar 82 long gives 35 / 71, about 0.49. A captured pointer may lie outside the bar; the
        // setters clamp the result to 0..1.
        if (length > 11) {
            float f = float(at - 5) / float(length - 11);
            // A drag stops at the other thumb, while a direct call of a setter pushes it.
            if (m_dragging == 1)
                SetStart(f > m_end ? m_end : f);
            else
                SetEnd(f < m_start ? m_start : f);
        }
    }
    Default();
}

void ScrollRange::OnLButtonUp(UINT, CPoint)
{
    if (!m_enabled)
        return;
    if (m_dragging) {
        // Sent while m_dragging is still set, so a handler can ask Dragging() which thumb was let
        // go.
        notify(WM_MAPPING_RANGE_RELEASED);
        m_dragging = 0;
    }
    if (::GetCapture() == m_hWnd)
        ::ReleaseCapture();
    Default();
}

void ScrollRange::OnDestroy()
{
    m_picture.Drop();
    CWnd::OnDestroy();
}

// ---------------------------------------------------------------------------------------------
BEGIN_MESSAGE_MAP(MappingUI, CWnd)
    ON_WM_CREATE()
    ON_WM_ERASEBKGND()
    ON_WM_SIZE()
    ON_WM_PAINT()
    ON_WM_DESTROY()
END_MESSAGE_MAP()

bool MappingUI::CreateRangeBars()
{
    CRect r;
    GetClientRect(&r);
    int const w = r.Width();
    // The bars stick out past the square so that the thumb tips meet the lines drawn by Paint. At
    // 0 the U tip is 5 pixels into the bar, at w - 82 + 5 = w - 77, and at 1 it is at w - 6. Both
    // bars are 82 long, which gives the 71 pixels of travel that Paint counts with.
    if (!m_u.Create(ScrollRange::Horizontal, WS_CHILD | WS_VISIBLE, CRect(w - 82, 79, w, 85), this, 107))
        return false;
    return m_v.Create(ScrollRange::Vertical, WS_CHILD | WS_VISIBLE, CRect(w - 85, 0, w - 79, 82), this, 107);
}

// Quiet holds back the bar's ordinary message, so WindowProc does not run for it and the square's
// picture has to be dropped here. When the other thumb is pushed, the message still goes out to
// the parent.
void MappingUI::set(ScrollRange &bar, bool start, float f)
{
    bar.SetQuiet(true);
    if (start)
        bar.SetStart(f);
    else
        bar.SetEnd(f);
    bar.SetQuiet(false);
    m_picture.Drop();
    if (m_hWnd)
        Invalidate(TRUE);
}

void MappingUI::SetUStart(float f)
{
    set(m_u, true, f);
}
void MappingUI::SetUEnd(float f)
{
    set(m_u, false, f);
}
void MappingUI::SetVStart(float f)
{
    set(m_v, true, f);
}
void MappingUI::SetVEnd(float f)
{
    set(m_v, false, f);
}

void MappingUI::SetEnabled(bool on)
{
    m_enabled = on;
    for (ScrollRange *bar : {&m_u, &m_v}) {
        bar->SetEnabled(on);
        // The bar's own SetEnabled keeps the picture, which still has the colours of the previous
        // state.
        bar->DropPicture();
        if (bar->m_hWnd)
            bar->Invalidate(TRUE);
    }
    if (m_hWnd)
        UpdateWindow();
}

// The parent is told first and reads the new values through the getters, as the messages carry
// none; only then is the square marked for repainting. Both messages still go on to the base
// class.
LRESULT MappingUI::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    HWND parent = m_hWnd ? ::GetParent(m_hWnd) : nullptr;
    if (message == WM_MAPPING_RANGE_CHANGED) {
        if (parent)
            ::SendMessageA(parent, WM_MAPPING_RANGE_CHANGED, 0, 0);
        m_picture.Drop();
        Invalidate(TRUE);
    } else if (message == WM_MAPPING_RANGE_RELEASED) {
        if (parent)
            ::SendMessageA(parent, WM_MAPPING_RANGE_RELEASED, 0, 0);
    }
    return CWnd::WindowProc(message, wParam, lParam);
}

void MappingUI::Paint(HDC dc, int w, int h) const
{
    fillFace(dc, w, h);
    // The sunken square.
    frame(dc, RECT{w - 79, 3, w - 3, 79}, kGreyLine);
    {
        // Covers the bottom and right sides of the grey frame, which makes the square look sunken.
        // The block ends the pen's life before the next one is selected.
        PenScope white(dc, RGB(255, 255, 255));
        ::MoveToEx(dc, w - 79, 78, nullptr);
        ::LineTo(dc, w - 4, 78);
        ::LineTo(dc, w - 4, 3);
    }
    frame(dc, RECT{w - 78, 4, w - 4, 78}, RGB(0, 0, 0));

    // The range: 71 pixels stand for 0..1.
    int const uS = int(71.0f * GetUStart()), uE = int(71.0f * GetUEnd());
    int const vS = int(71.0f * GetVStart()), vE = int(71.0f * GetVEnd());
    int const x0 = w - 77 + uS, x1 = w - 77 + uE, y0 = 5 + vS, y1 = 5 + vE;
    // Fills only the pixels between the lines. For 0.25 to 0.75, uS is 17 and uE is 53, so the
    // lines stand at w - 60 and w - 24 and the fill takes the 35 columns from w - 59 to w - 25.
    // With start and end on one pixel or on neighbours the rectangle is empty and is skipped.
    RECT fill{x0 + 1, y0 + 1, x0 + 1 + (uE - uS - 1), y0 + 1 + (vE - vS - 1)};
    if (fill.right > fill.left && fill.bottom > fill.top) {
        HBRUSH brush = ::CreateSolidBrush(m_enabled ? kRangeFill : ::GetSysColor(COLOR_BTNFACE));
        ::FillRect(dc, &fill, brush);
        ::DeleteObject(brush);
    }
    PenScope pen(dc, m_enabled ? kRangeLine : kRangeLineOff);
    // With the last point left out, each line covers 72 pixels, here rows 5 to 76, which is just
    // the inside of the black frame.
    line(dc, x0, 5, x0, 77);
    line(dc, x1, 5, x1, 77);
    line(dc, w - 77, y0, w - 5, y0);
    line(dc, w - 77, y1, w - 5, y1);
}

int MappingUI::OnCreate(LPCREATESTRUCT cs)
{
    if (CWnd::OnCreate(cs) == -1)
        return -1;
    CRect r;
    GetClientRect(&r);
    m_width = r.Width();
    m_height = r.Height();
    // A result of -1 makes the creation of the window fail, so the preview does not come up
    // without its bars.
    return CreateRangeBars() ? 0 : -1;
}

BOOL MappingUI::OnEraseBkgnd(CDC *)
{
    return FALSE;
}

void MappingUI::OnSize(UINT type, int cx, int cy)
{
    CWnd::OnSize(type, cx, cy);
    m_width = cx;
    m_height = cy;
    m_picture.Drop();
}

void MappingUI::OnPaint()
{
    CPaintDC dc(this);
    int width, height;
    windowSize(*this, m_width, m_height, width, height);
    m_picture.Show(dc.m_hDC, width, height, [this](HDC memory, int w, int h) { Paint(memory, w, h); });
}

void MappingUI::OnDestroy()
{
    m_picture.Drop();
    CWnd::OnDestroy();
}
