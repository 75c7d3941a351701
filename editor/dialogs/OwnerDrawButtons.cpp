/*
 * Draws push buttons from a cached bitmap and turns mouse, focus and Enter messages into their
 * pressed, hover and disabled looks. The handlers set state flags, and a changed state shows once
 * DiscardFace has dropped the bitmap and the window is invalidated: DrawItem then has RenderFace
 * build a new one and copies it to the screen. RenderFace paints the shared frame and calls
 * DrawCaption and DrawPicture, through which the caption and bitmap buttons add their content.
 * Clicks are sent to the parent by SendClick. MaskedImageList supplies pictures with transparent
 * areas, cut as cells from an image and a mask bitmap.
 */
#include "OwnerDrawButtons.h"

#include <cstring>

namespace {

// Each 8-bit channel less `amount`, wrapping below zero as the byte arithmetic does.
COLORREF Darker(COLORREF c, int amount)
{
    // The BYTE cast does the wrapping: 240 less 26 is 214, while 10 less 26 becomes 240.
    return RGB(BYTE(GetRValue(c) - amount), BYTE(GetGValue(c) - amount), BYTE(GetBValue(c) - amount));
}

void Frame(CDC& dc, int l, int t, int r, int b, COLORREF c)
{
    CBrush brush(c);
    CRect rect(l, t, r, b);
    // The right and bottom edges are exclusive, so a frame of 0, 0, w, h has its last column at w
    // - 1.
    dc.FrameRect(&rect, &brush);
}

void Run(CDC& dc, std::initializer_list<POINT> points, COLORREF c)
{
    CPen pen(PS_SOLID, 1, c);
    CPen* old = dc.SelectObject(&pen);
    dc.Polyline(points.begin(), int(points.size()));
    // The old pen goes back before the local one is destroyed, since GDI will not delete a
    // selected pen.
    dc.SelectObject(old);
}

// A screen-compatible memory context (the screen's context serves as the model).
bool ScreenCompatible(CDC& mem)
{
    HDC screen = ::GetDC(nullptr);
    bool ok = mem.CreateCompatibleDC(CDC::FromHandle(screen));
    ::ReleaseDC(nullptr, screen);
    return ok;
}

} // namespace

StrPtr LoadAppString(int id)
{
    char buffer[1024];
    buffer[0] = '\0';
    // A missing string yields an empty text. A longer one is cut to 1023 characters, as the buffer
    // includes the terminator.
    if (::LoadStringA(AfxGetResourceHandle(), UINT(id), buffer, int(sizeof(buffer))) <= 0)
        buffer[0] = '\0';
    buffer[sizeof(buffer) - 1] = '\0';
    return StrPtr(buffer);
}

// ---------------------------------------------------------------------------------------------

MaskedImageList::~MaskedImageList()
{
    // The list owns both bitmaps, so no device context may still have them selected at this point.
    if (image)
        ::DeleteObject(image);
    if (mask)
        ::DeleteObject(mask);
}

bool MaskedImageList::LoadBitmaps(int imageId, int maskId, int count)
{
    // The count is only tested for zero; cells are defined separately through AddCell.
    if (imageId && maskId && count) {
        image = ::LoadBitmapA(AfxGetResourceHandle(), MAKEINTRESOURCE(imageId));
        if (image)
            mask = ::LoadBitmapA(AfxGetResourceHandle(), MAKEINTRESOURCE(maskId));
        if (image && mask)
            return true;
    }
    if (image)
        ::DeleteObject(image);
    if (mask)
        ::DeleteObject(mask);
    // One bitmap is useless without the other, so a half-finished load is undone. Clearing the
    // handles keeps the destructor from deleting them again.
    image = mask = nullptr;
    return false;
}

bool MaskedImageList::AddCell(int width, int height, int x, int y)
{
    try {
        // Cells are numbered in the order they are added, and DrawCell takes that number. The
        // stored order is width, height, then the source x and y.
        cells.push_back({width, height, x, y});
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

bool MaskedImageList::DrawCell(CDC* dc, int x, int y, int index)
{
    // False reports only a bad index; failures to draw further down still answer true.
    if (index < 0 || index >= Count())
        return false;
    // A list whose bitmaps failed to load draws nothing.
    if (!dc || !image || !mask)
        return true;
    const auto& cell = cells[size_t(index)];
    CDC maskDc, imageDc;
    if (!ScreenCompatible(maskDc) || !ScreenCompatible(imageDc))
        return true;
    HGDIOBJ oldMask = maskDc.SelectObject(mask);
    HGDIOBJ oldImage = imageDc.SelectObject(image);
    // Where the mask is white, AND keeps the background and the image must be black there so that
    // OR changes nothing. Where the mask is black, AND clears the pixel and OR puts the image's
    // colour in.
    dc->BitBlt(x, y, cell[0], cell[1], &maskDc, cell[2], cell[3], SRCAND);
    dc->BitBlt(x, y, cell[0], cell[1], &imageDc, cell[2], cell[3], SRCPAINT);
    // A bitmap can be selected into only one context at a time, so both are released for the next
    // call.
    maskDc.SelectObject(oldMask);
    imageDc.SelectObject(oldImage);
    return true;
}

// ---------------------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(OwnerDrawButton, CButton)
    ON_WM_LBUTTONDOWN()
    ON_WM_LBUTTONDBLCLK()
    ON_WM_MOUSEMOVE()
    ON_WM_LBUTTONUP()
    ON_WM_SETFOCUS()
    ON_WM_KILLFOCUS()
    ON_WM_CREATE()
    ON_WM_ERASEBKGND()
    ON_WM_SIZE()
END_MESSAGE_MAP()

OwnerDrawButton::~OwnerDrawButton() = default;

void OwnerDrawButton::DiscardFace()
{
    // Dropping the bitmap does not repaint by itself; callers also invalidate the window.
    m_face.reset();
}

bool OwnerDrawButton::Inside(CPoint point) const
{
    CRect r;
    GetClientRect(&r);
    // The right and bottom edges count as outside.
    return r.PtInRect(point);
}

void OwnerDrawButton::SendClick()
{
    // SendMessage returns only after the parent has handled the click, and that handler may
    // destroy the button's window. Callers therefore test IsWindow afterwards, and the object
    // itself has to outlive its window.
    if (CWnd* parent = GetParent())
        parent->SendMessage(WM_COMMAND, MAKEWPARAM(WORD(GetDlgCtrlID()), BN_CLICKED), reinterpret_cast<LPARAM>(m_hWnd));
}

void OwnerDrawButton::Press(CPoint point)
{
    if (!m_enabled)
        return; // swallowed: no focus, no capture
    // The flags are set before Default, because the standard processing moves the focus here and
    // OnSetFocus would clear the press if m_mouseDown were still false.
    m_pressed = m_mouseDown = Inside(point);
    DiscardFace();
    Invalidate(TRUE);
    Default();
}

void OwnerDrawButton::OnLButtonDown(UINT, CPoint point)
{
    Press(point);
}

void OwnerDrawButton::OnLButtonDblClk(UINT, CPoint point)
{
    // Windows sends this in place of the second button-down of a quick pair, so it must press the
    // button just the same.
    Press(point);
}

void OwnerDrawButton::OnMouseMove(UINT, CPoint point)
{
    if (Inside(point)) {
        // Holding the capture while the pointer is inside lets the button see it leave.
        if (GetCapture() != this) {
            ::ReleaseCapture();
            SetCapture();
            DiscardFace();
        }
        m_hover = true;
    } else {
        if (m_pressed) {
            // Leaving cancels the press: coming back sets only the hover flag, so a release after
            // that sends no click.
            m_pressed = false;
            DiscardFace();
        }
        ::ReleaseCapture();
        m_hover = false;
    }
    Invalidate(TRUE);
    Default();
}

void OwnerDrawButton::OnLButtonUp(UINT, CPoint)
{
    // Default is not called in this handler, so the standard button procedure does not see the
    // release and adds no click of its own.
    if (m_pressed)
        SendClick();
    if (!::IsWindow(m_hWnd))
        return;
    m_pressed = m_mouseDown = false;
    DiscardFace();
    Invalidate(FALSE);
}

void OwnerDrawButton::OnSetFocus(CWnd*)
{
    Default();
    // Focus that arrives without a mouse press, for example by Tab, starts from the normal look.
    if (!m_mouseDown)
        m_hover = m_mouseDown = m_pressed = false;
    // RenderFace draws the focus outline into the bitmap, so a focus change needs a new face even
    // when the flags stay the same.
    DiscardFace();
    Invalidate(TRUE);
}

void OwnerDrawButton::OnKillFocus(CWnd*)
{
    Default();
    m_hover = m_mouseDown = m_pressed = false;
    DiscardFace();
    Invalidate(TRUE);
}

int OwnerDrawButton::OnCreate(LPCREATESTRUCT cs)
{
    return CButton::OnCreate(cs) == -1 ? -1 : 0;
}

BOOL OwnerDrawButton::OnEraseBkgnd(CDC*)
{
    // DrawItem covers the button with a full face, so erasing first would only cause flicker.
    return FALSE;
}

void OwnerDrawButton::OnSize(UINT, int cx, int cy)
{
    Default();
    m_width = cx;
    m_height = cy;
}

BOOL OwnerDrawButton::PreTranslateMessage(MSG* msg)
{
    if ((msg->message == WM_KEYDOWN || msg->message == WM_KEYUP) && msg->wParam == VK_RETURN) {
        if (msg->message == WM_KEYDOWN) {
            SetCapture();
            m_pressed = true;
            // Enter clicks on key down; key up only ends the pressed look.
            SendClick();
        } else {
            ::ReleaseCapture();
            m_pressed = false;
        }
        // The parent's handler may have closed the dialog during SendClick.
        if (::IsWindow(m_hWnd)) {
            DiscardFace();
            Invalidate();
        }
        if (ConsumesEnter())
            return TRUE;
    }
    return CButton::PreTranslateMessage(msg);
}

void OwnerDrawButton::RenderFace()
{
    // Without a usable size from WM_SIZE, the window rectangle supplies one; its screen position
    // does not matter here.
    if (m_width < 1 || m_height < 1) {
        CRect r;
        GetWindowRect(&r);
        m_width = r.Width();
        m_height = r.Height();
    }
    const int w = m_width, h = m_height;
    if (w < 1 || h < 1)
        return;
    CDC dc;
    if (!ScreenCompatible(dc))
        return;
    auto face = std::make_unique<CBitmap>();
    {
        HDC screen = ::GetDC(nullptr);
        // The screen's context is the model because a new memory context holds a one-pixel
        // monochrome bitmap, and a bitmap made to match it would have no colours.
        bool made = face->CreateCompatibleBitmap(CDC::FromHandle(screen), w, h);
        ::ReleaseDC(nullptr, screen);
        if (!made)
            return;
    }
    CBitmap* old = dc.SelectObject(face.get());

    const COLORREF F = ::GetSysColor(COLOR_BTNFACE);
    const COLORREF black = RGB(0, 0, 0), white = RGB(255, 255, 255);
    // Disabled outranks pressed, and pressed outranks hover.
    Face state = !m_enabled ? Face::Disabled : m_pressed ? Face::Pressed : m_hover ? Face::Hover : Face::Normal;
    struct Colours {
        COLORREF fill, outer, inner, lineA, lineB;
    };
    // Hover shares the normal colours and differs only in what the hooks draw. With a face channel
    // of 240, a pressed button fills with 214 and has edge lines of 164 and 190.
    Colours c = state == Face::Pressed    ? Colours{Darker(F, 26), black, F, Darker(F, 76), Darker(F, 50)}
                : state == Face::Disabled ? Colours{F, Darker(F, 90), Darker(F, 50), F, white}
                                          : Colours{F, black, Darker(F, 90), F, white};

    dc.FillSolidRect(0, 0, w, h, c.fill);
    // The fill leaves the context's background colour as the fill; the caption's cell is the
    // context's default opaque white.
    dc.SetBkColor(white);
    // The caption comes before the frames, so a text that is too long cannot paint over the
    // border. The picture comes last and lies on top.
    DrawCaption(dc, state, w, h);
    Frame(dc, 0, 0, w, h, c.outer);
    Frame(dc, 1, 1, w - 1, h - 1, c.inner);
    Run(dc, {POINT{1, h - 3}, POINT{1, 1}, POINT{w - 2, 1}}, c.lineA);
    Run(dc, {POINT{2, h - 3}, POINT{2, 2}, POINT{w - 2, 2}}, c.lineB);
    // Corner pixels in the face colour make the outer frame look slightly rounded.
    for (POINT p : {POINT{0, 0}, POINT{w - 1, 0}, POINT{0, h - 1}, POINT{w - 1, h - 1}})
        dc.SetPixel(p, F);
    if (state != Face::Disabled && ::GetFocus() == m_hWnd) {
        Run(dc, {POINT{1, 1}, POINT{1, h - 2}, POINT{w - 2, h - 2}, POINT{w - 2, 1}, POINT{1, 1}}, black);
        Run(dc, {POINT{3, h - 3}, POINT{3, 3}, POINT{w - 2, 3}}, white);
    }
    DrawPicture(dc, state);
    // The bitmap must leave this context before DrawItem can select it into another. m_face is set
    // only on success, so a failed attempt leaves it empty.
    dc.SelectObject(old);
    m_face = std::move(face);
}

void OwnerDrawButton::DrawItem(LPDRAWITEMSTRUCT dis)
{
    if (!dis)
        return;
    if (m_width <= 0 || m_height <= 0) {
        CRect r;
        GetWindowRect(&r);
        m_width = r.Width();
        m_height = r.Height();
    }
    if (!m_face)
        RenderFace();
    if (!m_face)
        return;
    CDC mem;
    if (!ScreenCompatible(mem))
        return;
    CBitmap* old = mem.SelectObject(m_face.get());
    ::BitBlt(dis->hDC, 0, 0, m_width, m_height, mem.m_hDC, 0, 0, SRCCOPY);
    mem.SelectObject(old);
}

// ---------------------------------------------------------------------------------------------

void CaptionButton::EnableButton(bool enable)
{
    m_enabled = enable;
    // Before the window exists only the flag is kept. Afterwards WS_DISABLED makes Windows
    // withhold mouse input, and the tab stop goes with it.
    if (m_hWnd) {
        if (enable)
            ModifyStyle(WS_DISABLED, WS_TABSTOP);
        else
            ModifyStyle(WS_TABSTOP, WS_DISABLED);
    }
    DiscardFace();
    if (m_hWnd)
        Invalidate(TRUE);
}

void CaptionButton::DrawCaption(CDC& dc, Face face, int w, int h)
{
    // The window text is read once and kept; while m_caption is not empty, later changes to the
    // window text do not show.
    if (m_caption.IsEmpty())
        GetWindowText(m_caption);
    StrPtr faceName = LoadAppString(61462);
    CFont font;
    font.CreateFont(12, 0, 0, 0, 1, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                    DEFAULT_QUALITY, DEFAULT_PITCH, faceName.data());
    // The font has to be selected before measuring, or the centring would use another font's
    // widths.
    CFont* old = dc.SelectObject(&font);
    CSize size = dc.GetTextExtent(m_caption);
    int offset = face == Face::Pressed ? 1 : 0;
    if (face == Face::Disabled)
        dc.SetTextColor(Darker(::GetSysColor(COLOR_BTNFACE), 76));
    // In a width of 80, a text 31 wide starts at 40 - 15 = 25, or at 26 when pressed, which makes
    // it move with the button.
    dc.TextOut(w / 2 - size.cx / 2 + offset, h / 2 - size.cy / 2 + offset, m_caption);
    dc.SelectObject(old);
}

// ---------------------------------------------------------------------------------------------

void BitmapButton::EnableButton(bool enable)
{
    m_enabled = enable;
    // Only the tab stop changes here, not WS_DISABLED, so mouse messages still arrive and Press
    // ignores them through m_enabled.
    if (m_hWnd)
        ModifyStyle(enable ? 0 : WS_TABSTOP, enable ? WS_TABSTOP : 0);
    DiscardFace();
    if (m_hWnd)
        Invalidate(TRUE);
}

bool BitmapButton::LoadImages(int imageBitmapId, int maskBitmapId, int count)
{
    return m_images.LoadBitmaps(imageBitmapId, maskBitmapId, count);
}

void BitmapButton::AddCells(int cellWidth, int cellHeight, int count)
{
    for (int i = 0; i < count; ++i)
        m_images.AddCell(cellWidth, cellHeight, i * cellWidth, 0);
}

void BitmapButton::SetStateImages(int normal, int hover, int pressed, int disabled)
{
    // These are cell numbers in the order of AddCells; a number outside the list, such as -1,
    // leaves that state without a picture.
    m_normal = normal;
    m_hoverImage = hover;
    m_pressedImage = pressed;
    m_disabled = disabled;
}

void BitmapButton::DrawPicture(CDC& dc, Face face)
{
    switch (face) {
    // The extra pixel to the right and down matches the caption's shift when pressed.
    case Face::Pressed: m_images.DrawCell(&dc, 2, 2, m_pressedImage); break;
    case Face::Hover: m_images.DrawCell(&dc, 1, 1, m_hoverImage); break;
    case Face::Disabled: m_images.DrawCell(&dc, 1, 1, m_disabled); break;
    case Face::Normal: m_images.DrawCell(&dc, 1, 1, m_normal); break;
    }
}
