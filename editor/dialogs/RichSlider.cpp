/*
 * Maps a float position to a thumb on a horizontal track and mouse drags back to positions.
 * SetPos, SetRange, SetColors and Enable drop the cached bitmap and invalidate; the next paint
 * goes through DrawSlider, which calls Render when there is no cache and copies the bitmap to the
 * screen. Mouse handlers feed PosFromX into SetPos, which clamps, moves the thumb and notifies the
 * parent. The class owns m_pCache, so it is freed through DropCache.
 */
#include "RichSlider.h"

BEGIN_MESSAGE_MAP(RichSlider, CWnd)
    ON_WM_LBUTTONDOWN()
    ON_WM_MOUSEMOVE()
    ON_WM_LBUTTONUP()
    ON_WM_CAPTURECHANGED()
    ON_WM_CREATE()
    ON_WM_ERASEBKGND()
    ON_WM_SIZE()
    ON_WM_PAINT()
END_MESSAGE_MAP()

RichSlider::RichSlider() : m_colorFrom(::GetSysColor(COLOR_BTNFACE)), m_colorTo(::GetSysColor(COLOR_BTNFACE)) {}

RichSlider::~RichSlider()
{
    DropCache();
}

BOOL RichSlider::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    return CWnd::Create(nullptr, "", style, rect, parent, id);
}

// A control attached to an existing window may not have had a WM_SIZE yet, so the size comes from
// the window itself; once both sides are positive it is left to OnSize.
void RichSlider::Measure()
{
    if (m_cx > 0 && m_cy > 0)
        return;
    CRect r;
    GetWindowRect(&r);
    m_cx = r.Width();
    m_cy = r.Height();
}

void RichSlider::DropCache()
{
    delete m_pCache;
    m_pCache = nullptr;
}

void RichSlider::Redraw()
{
    if (m_hWnd)
        Invalidate(FALSE);
}

int RichSlider::XFromPos(float pos)
{
    Measure();
    // An empty range puts the thumb at the start instead of dividing by zero.
    if (m_fMax - m_fMin == 0.0f)
        return 5;
    // The thumb's tip travels from 5 to m_cx - 6, leaving room for its half width: width 111,
    // range 0..100 and position 50 give 100 * 50 / 100 + 5 = 55.
    return int(float(m_cx - 11) * pos / (m_fMax - m_fMin) + 5.0f);
}

float RichSlider::PosFromX(int x)
{
    Measure();
    if (m_cx - 10 == 0)
        return 0.0f;
    return float(x - 5) / float(m_cx - 10) * (m_fMax - m_fMin);
}

void RichSlider::SetRange(float min, float max)
{
    m_fMin = min;
    m_fMax = max;
    DropCache();
    Redraw();
}

void RichSlider::SetPos(float pos, bool notify)
{
    if (pos == m_fPos)
        return;
    if (pos < m_fMin)
        pos = m_fMin;
    if (pos > m_fMax)
        pos = m_fMax;
    m_fPos = pos;
    m_xThumb = XFromPos(pos);
    DropCache();
    Redraw();
    // The message is synchronous, so the parent's handler runs before SetPos returns and already
    // sees the new position; lParam drops the fraction, 74.6 arriving as 74.
    if (notify && m_hWnd)
        if (CWnd* parent = GetParent())
            parent->SendMessage(RICHSLIDER_MOVED, WPARAM(GetDlgCtrlID()), LPARAM(int(pos)));
}

void RichSlider::SetColors(COLORREF from, COLORREF to)
{
    // The colours matter to the gradient track only, so SetStyle(1) has to come first or the call
    // is ignored.
    if (m_nStyle != 1)
        return;
    m_colorFrom = from;
    m_colorTo = to;
    DropCache();
    Redraw();
}

void RichSlider::Enable(bool enabled)
{
    m_bEnabled = enabled;
    DropCache();
    Redraw();
}

void RichSlider::OnLButtonDown(UINT, CPoint point)
{
    if (!m_bEnabled)
        return;
    Measure();
    // Left edge of the thumb, which is XFromPos without its 5: a tip at 55 covers x 50 to 60.
    int b = m_fMax - m_fMin == 0.0f ? 0 : int(float(m_cx - 11) * m_fPos / (m_fMax - m_fMin));
    SetCapture();
    m_bDragging = true;
    if (point.x >= b && point.x <= b + 10) {
        // Keeps the distance from pointer to tip, so a thumb gripped off-centre does not jump: tip
        // 55 and pointer 52 give 3, which OnMouseMove adds back.
        m_dxGrab = m_xThumb - point.x;
    } else {
        m_dxGrab = 0;
        SetPos(PosFromX(point.x), true);
    }
    if (::IsWindow(m_hWnd)) {
        SetFocus();
        Default();
    }
}

void RichSlider::OnMouseMove(UINT, CPoint point)
{
    if (m_bDragging)
        SetPos(PosFromX(point.x + m_dxGrab), true);
    if (::IsWindow(m_hWnd))
        Default();
}

void RichSlider::OnLButtonUp(UINT, CPoint)
{
    // ReleaseCapture sends WM_CAPTURECHANGED at once, so OnCaptureChanged has run before the
    // parent hears of the release; m_bDragging is still true during both.
    if (m_bDragging) {
        ::ReleaseCapture();
        if (CWnd* parent = GetParent())
            parent->SendMessage(RICHSLIDER_RELEASED, 0, 0);
    }
    m_bDragging = false;
    if (::IsWindow(m_hWnd))
        Default();
}

void RichSlider::OnCaptureChanged(CWnd*)
{
    DropCache();
    Redraw();
}

int RichSlider::OnCreate(LPCREATESTRUCT cs)
{
    return CWnd::OnCreate(cs) == -1 ? -1 : 0;
}

BOOL RichSlider::OnEraseBkgnd(CDC*)
{
    return FALSE;
}

void RichSlider::OnSize(UINT, int cx, int cy)
{
    m_cx = cx;
    m_cy = cy;
}

void RichSlider::OnPaint()
{
    CPaintDC dc(this);
    DrawSlider(&dc);
}

void RichSlider::DrawSlider(CDC* dc)
{
    if (!m_pCache)
        Render();
    if (!m_pCache || !dc)
        return;
    CDC mem;
    mem.CreateCompatibleDC(dc);
    CBitmap* old = mem.SelectObject(m_pCache);
    dc->BitBlt(0, 0, m_cx, m_cy, &mem, 0, 0, SRCCOPY);
    mem.SelectObject(old);
}

namespace {

void Line(CDC& dc, int x0, int y0, int x1, int y1)
{
    dc.MoveTo(x0, y0);
    dc.LineTo(x1, y1);
}

void FrameIn(CDC& dc, int l, int t, int r, int b, COLORREF c)
{
    CBrush brush(c);
    CRect rect(l, t, r, b);
    dc.FrameRect(&rect, &brush);
}

void PolyIn(CDC& dc, std::initializer_list<POINT> points, COLORREF c)
{
    CPen pen(PS_SOLID, 1, c);
    CPen* old = dc.SelectObject(&pen);
    dc.Polyline(points.begin(), int(points.size()));
    dc.SelectObject(old);
}

} // namespace

void RichSlider::Render()
{
    Measure();
    const int w = m_cx, h = m_cy;
    if (w < 1 || h < 1)
        return;
    HDC screen = ::GetDC(nullptr);
    CDC dc;
    dc.CreateCompatibleDC(CDC::FromHandle(screen));
    auto* bitmap = new CBitmap;
    // The bitmap is made for the screen DC because a new memory DC holds a monochrome one-pixel
    // bitmap and would yield a monochrome cache.
    bool made = bitmap->CreateCompatibleBitmap(CDC::FromHandle(screen), w, h);
    ::ReleaseDC(nullptr, screen);
    if (!made) {
        delete bitmap;
        return;
    }
    CBitmap* old = dc.SelectObject(bitmap);
    const COLORREF F = ::GetSysColor(COLOR_BTNFACE);
    const COLORREF S = RGB(BYTE(GetRValue(F) - 80), BYTE(GetGValue(F) - 80), BYTE(GetBValue(F) - 80));
    const COLORREF black = RGB(0, 0, 0), white = RGB(255, 255, 255);
    dc.FillSolidRect(0, 0, w, h, F);
    if (m_nStyle == 0) {
        CPen pen(PS_SOLID, 1, black);
        CPen* oldPen = dc.SelectObject(&pen);
        for (int x : {5, (w - 1) / 2, w - 6})
            Line(dc, x, 0, x, 2);
        dc.SelectObject(oldPen);
        FrameIn(dc, 4, 3, w - 4, h - 6, white);
        PolyIn(dc, {POINT{4, h - 8}, POINT{4, 3}, POINT{w - 5, 3}}, S);
        FrameIn(dc, 5, 4, w - 5, h - 7, black);
    } else {
        FrameIn(dc, 4, 0, w - 4, h - 6, white);
        PolyIn(dc, {POINT{4, h - 8}, POINT{4, 0}, POINT{w - 5, 0}}, S);
        FrameIn(dc, 5, 1, w - 5, h - 7, black);
        // Columns 6 to w - 7 lie inside the black frame. Width 112 gives 100 columns, t runs from
        // 0 to 0.99, and a channel going from 0 to 200 ends at 198; a width of 12 or less draws
        // none.
        int n = w - 12;
        for (int i = 0; i < n; ++i) {
            double t = double(i) / double(n);
            auto channel = [t](int from, int to) { return BYTE(int(from + t * (to - from))); };
            COLORREF c = RGB(channel(GetRValue(m_colorFrom), GetRValue(m_colorTo)),
                             channel(GetGValue(m_colorFrom), GetGValue(m_colorTo)),
                             channel(GetBValue(m_colorFrom), GetBValue(m_colorTo)));
            CPen pen(PS_SOLID, 1, c);
            CPen* oldPen = dc.SelectObject(&pen);
            Line(dc, i + 6, 2, i + 6, h - 8);
            dc.SelectObject(oldPen);
        }
    }
    const int x = m_xThumb;
    PolyIn(dc, {POINT{x, h - 6}, POINT{x - 5, h - 1}, POINT{x + 5, h - 1}, POINT{x, h - 6}}, black);
    dc.SelectObject(old);
    m_pCache = bitmap;
}
