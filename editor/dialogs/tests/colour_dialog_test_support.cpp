/*
 * Lets dialog tests draw into a bitmap and read it back, read pixels from live windows, and run
 * without a user, since message boxes are counted and answered with OK. DialogTest installs that
 * answering toolkit in SetUp and restores the previous one in TearDown, so a fixture overriding
 * either must call the base.
 */
#include "colour_dialog_test_support.h"

#include "ColorDialogsUtil.h"

#include <wx/defs.h>

namespace {
class TestApp : public CWinApp {};
TestApp theApp;
} // namespace

namespace colourtest {

MemoryImage::MemoryImage(int width, int height) : m_width(width), m_height(height)
{
    BITMAPINFO const info = TopDown32(width, height);
    void *bits = nullptr;
    dc.Attach(::CreateCompatibleDC(nullptr));
    m_bitmap = ::CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    m_bits = static_cast<std::uint32_t *>(bits);
    m_old = ::SelectObject(dc, m_bitmap);
}

MemoryImage::~MemoryImage()
{
    ::SelectObject(dc, m_old);
    ::DeleteObject(m_bitmap);
    ::DeleteDC(dc.Detach());
}

COLORREF MemoryImage::At(int x, int y) const
{
    if (!m_bits || x < 0 || y < 0 || x >= m_width || y >= m_height)
        return CLR_INVALID;
    // The bitmap holds red in the high byte and COLORREF in the low one: 0x00FF8000 becomes
    // RGB(255, 128, 0).
    std::uint32_t const p = m_bits[size_t(y) * size_t(m_width) + size_t(x)];
    return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
}

COLORREF WindowPixel(CWnd &window, int x, int y)
{
    // Carries out any pending paint first, or the pixel could be stale.
    window.UpdateWindow();
    HDC dc = ::GetDC(window.m_hWnd);
    COLORREF const c = ::GetPixel(dc, x, y);
    ::ReleaseDC(window.m_hWnd, dc);
    return c;
}

int Answers::messageBox(wxWindow *, std::string const &text, std::string const &, long, char const *const *)
{
    ++boxes;
    last = text;
    return wxID_OK;
}

void DialogTest::SetUp()
{
    static char program[] = "ColourDialogTests";
    static char *argv[] = {program, nullptr};
    ASSERT_TRUE(AfxWinInit(1, argv));
    before = kaxui::setToolkit(&answers);
}

void DialogTest::TearDown()
{
    kaxui::setToolkit(before);
    AfxSetDialogHook(nullptr);
}

} // namespace colourtest
