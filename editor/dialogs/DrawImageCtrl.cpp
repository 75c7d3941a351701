/*
 * Shows an image scaled into a framed control. SetBitmap copies the pixels into rows of the layout
 * GDI expects and makes a device bitmap from them; Paint then stretches that bitmap on every
 * repaint, mirrored if asked. The control owns the bitmap and frees it when another image is set,
 * when the window is destroyed and in the destructor. The flip setters neither touch the bitmap
 * nor repaint, so the caller has to invalidate after using them.
 */
#include "DrawImageCtrl.h"

#include "kaxPrivateBitmap.h"

#include <cstring>
#include <new>

// Returns false for other depths, empty images, data too short for its rows, and failed
// allocation. The length check keeps the copy loop inside the image's data.
bool PadImageRows(kaxPrivateBitmap const &image, std::unique_ptr<unsigned char[]> &rows, size_t &bytes)
{
    int const depth = image.Depth();
    if ((depth != 24 && depth != 32) || image.X() <= 0 || image.Y() <= 0 || !image.Data())
        return false;
    size_t const packed = size_t(image.X()) * size_t(depth / 8);
    size_t const stored = size_t(image.DataX());
    // The image's own rows may be padded to its alignment; they must at least hold the pixels.
    if (stored < packed || size_t(image.DataLength()) < stored * size_t(image.Y()))
        return false;
    // Rounds up to a multiple of four: 5 pixels of 24 bits take 15 bytes and get a row of 16,
    // while 32-bit rows already fit.
    size_t const padded = (packed + 3) / 4 * 4;
    bytes = padded * size_t(image.Y());
    rows.reset(new (std::nothrow) unsigned char[bytes]);
    if (!rows)
        return false;
    unsigned char const *from = image.Data();
    for (int y = 0; y < image.Y(); ++y) {
        unsigned char *to = rows.get() + size_t(y) * padded;
        std::memcpy(to, from + size_t(y) * stored, packed);
        // Clears the 0 to 3 filler bytes, since the new array starts uninitialised.
        std::memset(to + packed, 0, padded - packed);
    }
    return true;
}

BEGIN_MESSAGE_MAP(DrawImageCtrl, CWnd)
    ON_WM_CREATE()
    ON_WM_ERASEBKGND()
    ON_WM_SIZE()
    ON_WM_PAINT()
    ON_WM_DESTROY()
END_MESSAGE_MAP()

DrawImageCtrl::~DrawImageCtrl()
{
    dropBitmap();
}

void DrawImageCtrl::dropBitmap()
{
    if (m_bitmap)
        ::DeleteObject(m_bitmap);
    m_bitmap = nullptr;
}

void DrawImageCtrl::SetBitmap(kaxPrivateBitmap const *image)
{
    // The old bitmap goes first, so a null or unusable image leaves the control empty.
    dropBitmap();
    std::unique_ptr<unsigned char[]> rows;
    size_t bytes = 0;
    // Rows are widened here, so 24-bit images of any width show as they are.
    if (!image || !PadImageRows(*image, rows, bytes)) {
        if (m_hWnd) {
            Invalidate(FALSE);
            UpdateWindow();
        }
        return;
    }
    BITMAPINFO info{};
    BITMAPINFOHEADER &h = info.bmiHeader;
    h.biSize = sizeof(BITMAPINFOHEADER);
    h.biWidth = image->X();
    h.biHeight = image->Y();
    h.biPlanes = 1;
    h.biBitCount = WORD(image->Depth());
    h.biCompression = BI_RGB;
    h.biXPelsPerMeter = 3780;
    h.biYPelsPerMeter = 3780;
    // A control not yet made into a window takes the screen's context.
    HWND const owner = m_hWnd && ::IsWindow(m_hWnd) ? m_hWnd : nullptr;
    HDC dc = ::GetDC(owner);
    m_bitmap = ::CreateDIBitmap(dc, &h, CBM_INIT, rows.get(), &info, DIB_RGB_COLORS);
    // The size is attached to the bitmap itself; Paint reads it back as the source size for
    // stretching.
    if (m_bitmap)
        ::SetBitmapDimensionEx(m_bitmap, image->X(), image->Y(), nullptr);
    ::ReleaseDC(owner, dc);
}

void DrawImageCtrl::SetEnabled(bool on)
{
    m_enabled = on;
    if (m_hWnd)
        Invalidate(TRUE);
}

void DrawImageCtrl::Paint(HDC dc, int width, int height) const
{
    COLORREF const face = ::GetSysColor(COLOR_BTNFACE);
    // The face fill leaves out the one-pixel border, which the frame covers afterwards.
    RECT inside{1, 1, width - 1, height - 1};
    HBRUSH faceBrush = ::CreateSolidBrush(face);
    ::FillRect(dc, &inside, faceBrush);
    ::DeleteObject(faceBrush);

    RECT all{0, 0, width, height};
    if (m_enabled) {
        ::FrameRect(dc, &all, static_cast<HBRUSH>(::GetStockObject(BLACK_BRUSH)));
    } else {
        // The grey of the crossed-out box: 76 below the face in each byte, wrapping as bytes do.
        COLORREF const dim = RGB(BYTE(GetRValue(face) - 76), BYTE(GetGValue(face) - 76), BYTE(GetBValue(face) - 76));
        HBRUSH dimBrush = ::CreateSolidBrush(dim);
        ::FrameRect(dc, &all, dimBrush);
        ::DeleteObject(dimBrush);
        HPEN pen = ::CreatePen(PS_SOLID, 1, dim);
        HGDIOBJ old = ::SelectObject(dc, pen);
        ::MoveToEx(dc, 0, 0, nullptr);
        ::LineTo(dc, width, height);
        ::MoveToEx(dc, width, 0, nullptr);
        ::LineTo(dc, 0, height);
        ::SelectObject(dc, old);
        ::DeleteObject(pen);
    }

    if (!m_bitmap)
        return;
    SIZE size{0, 0};
    ::GetBitmapDimensionEx(m_bitmap, &size);
    HDC memory = ::CreateCompatibleDC(dc);
    if (!memory)
        return;
    HGDIOBJ old = ::SelectObject(memory, m_bitmap);
    ::SetStretchBltMode(dc, COLORONCOLOR);
    // A negative extent makes StretchBlt mirror. At width 100 the plain picture starts at 1 with
    // width 98; flipped, it starts at 98 with width -98.
    int const x = m_flipLR ? width - 2 : 1, w = m_flipLR ? -(width - 2) : width - 2;
    int const y = m_flipTB ? height - 2 : 1, h = m_flipTB ? -(height - 2) : height - 2;
    ::StretchBlt(dc, x, y, w, h, memory, 0, 0, size.cx, size.cy, SRCCOPY);
    ::SelectObject(memory, old);
    ::DeleteDC(memory);
}

int DrawImageCtrl::OnCreate(LPCREATESTRUCT cs)
{
    if (CWnd::OnCreate(cs) == -1)
        return -1;
    CRect r;
    GetClientRect(&r);
    m_width = r.Width();
    m_height = r.Height();
    return 0;
}

BOOL DrawImageCtrl::OnEraseBkgnd(CDC *)
{
    // Paint covers the whole area itself, so nothing is erased here.
    return FALSE;
}

void DrawImageCtrl::OnSize(UINT type, int cx, int cy)
{
    CWnd::OnSize(type, cx, cy);
    m_width = cx;
    m_height = cy;
}

void DrawImageCtrl::OnPaint()
{
    CPaintDC dc(this);
    int width = m_width, height = m_height;
    // Without a recorded size, the window rectangle supplies one.
    if (width <= 0 || height <= 0) {
        CRect r;
        GetWindowRect(&r);
        width = r.Width();
        height = r.Height();
    }
    Paint(dc, width, height);
}

void DrawImageCtrl::OnDestroy()
{
    // Sets the handle to null as well, so the destructor's later call does nothing.
    dropBitmap();
    CWnd::OnDestroy();
}
