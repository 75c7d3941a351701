#include "kaxTextBitmap.h"

#include <cstring>
#include <limits>

#include "kaxFont.h"
#include "kaxPrivateBitmap.h"

void FillTextLogFont(LOGFONTA &lf, kaxFont const &font, HDC dc)
{
    std::memset(&lf, 0, sizeof lf);
    // A size read from a file or the registry may be of any magnitude: heights beyond the
    // field's range are its largest value (a float out of range has no integer value).
    double const height = static_cast<double>(font.GetFontSize()) * GetDeviceCaps(dc, LOGPIXELSY) / 72;
    if (!(height == height))
        lf.lfHeight = 0;
    else if (height >= static_cast<double>(std::numeric_limits<LONG>::max()))
        lf.lfHeight = std::numeric_limits<LONG>::max();
    else if (height <= static_cast<double>(std::numeric_limits<LONG>::min()))
        lf.lfHeight = std::numeric_limits<LONG>::min();
    else
        lf.lfHeight = static_cast<LONG>(height);
    lf.lfWeight = font.GetBold() ? 800 : 400;
    lf.lfItalic = font.GetItalic() ? 1 : 0;
    lf.lfCharSet = SHIFTJIS_CHARSET;
    lf.lfPitchAndFamily = VARIABLE_PITCH | FF_ROMAN;
    // The face-name field holds 31 characters and the terminator.
    StrPtr name = font.GetFontName();
    std::strncpy(lf.lfFaceName, name.data(), LF_FACESIZE - 1);
    lf.lfFaceName[LF_FACESIZE - 1] = '\0';
}

namespace {

bool text_bitmap(char const *text, kaxPrivateBitmap &bitmap, kaxFont const &font, bool reverse)
{
    if (!text)
        return false;
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    ReleaseDC(nullptr, screen);
    SetMapMode(dc, MM_TEXT);
    LOGFONTA lf;
    FillTextLogFont(lf, font, dc);
    HFONT hfont = CreateFontIndirectA(&lf);
    HGDIOBJ oldFont = SelectObject(dc, hfont);
    TEXTMETRICA tm;
    std::memset(&tm, 0, sizeof tm);
    GetTextMetricsA(dc, &tm);
    int length = static_cast<int>(std::strlen(text));
    SIZE extent = {0, 0};
    GetTextExtentPoint32A(dc, text, length, &extent);
    int width = extent.cx;
    if (font.GetItalic())
        width += tm.tmAveCharWidth;
    int W = (width + 15) / 16 * 16;
    int H = extent.cy;
    bitmap.Allocate(W, H, 1);
    if (W > 0 && H > 0) {
        HBITMAP hbm = CreateBitmap(W, H, 1, 1, nullptr);
        HGDIOBJ oldBitmap = SelectObject(dc, hbm);
        // The outline takes the background's colour, so the reverse form is the exact complement.
        SelectObject(dc, GetStockObject(reverse ? WHITE_PEN : BLACK_PEN));
        SelectObject(dc, GetStockObject(reverse ? WHITE_BRUSH : BLACK_BRUSH));
        Rectangle(dc, 0, 0, W, H);
        SetTextColor(dc, reverse ? RGB(0, 0, 0) : RGB(255, 255, 255));
        SetBkMode(dc, TRANSPARENT);
        TextOutA(dc, (W - width) / 2, 0, text, length);
        // Upside down, so the rows go to glBitmap bottom row first.
        StretchBlt(dc, 0, 0, W, H, dc, 0, H - 1, W, -H, SRCCOPY);
        SelectObject(dc, oldBitmap);
        SelectObject(dc, oldFont);
        DeleteDC(dc);
        GetBitmapBits(hbm, bitmap.DataLength(), bitmap.Data());
        DeleteObject(hbm);
    } else {
        SelectObject(dc, oldFont);
        DeleteDC(dc);
    }
    DeleteObject(hfont);
    return true;
}

} // namespace

bool CreateTextBitmap(char const *text, kaxPrivateBitmap &bitmap, kaxFont const &font)
{
    return text_bitmap(text, bitmap, font, false);
}

bool CreateReverseTextBitmap(char const *text, kaxPrivateBitmap &bitmap, kaxFont const &font)
{
    return text_bitmap(text, bitmap, font, true);
}
