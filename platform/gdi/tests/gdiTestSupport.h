// A memory context drawing into a small bitmap, for the pixel-rule tests.
#ifndef KAX_PLATFORM_GDITESTSUPPORT_H
#define KAX_PLATFORM_GDITESTSUPPORT_H

#include "kaxGdi.h"

#include <gtest/gtest.h>

#include <string>

// A pixel the test names and the colour it must have.
struct NamedPixel {
    const char* name;
    int x;
    int y;
    COLORREF color;
};

class Canvas {
public:
    // A colour DIB section (32 bits, top-down), or a monochrome device bitmap when mono.
    Canvas(int width, int height, bool mono = false) : width_(width), height_(height)
    {
        dc_ = CreateCompatibleDC(nullptr);
        if (mono) {
            bitmap_ = CreateBitmap(width, height, 1, 1, nullptr);
        } else {
            BITMAPINFO bmi{};
            bmi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
            bmi.bmiHeader.biWidth = width;
            bmi.bmiHeader.biHeight = -height;
            bmi.bmiHeader.biPlanes = 1;
            bmi.bmiHeader.biBitCount = 32;
            bitmap_ = CreateDIBSection(nullptr, &bmi, DIB_RGB_COLORS, &bits_, nullptr, 0);
        }
        old_ = SelectObject(dc_, bitmap_);
        RECT all{0, 0, width, height};
        FillRect(dc_, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    }
    ~Canvas()
    {
        SelectObject(dc_, old_);
        DeleteObject(bitmap_);
        DeleteDC(dc_);
    }
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    HDC dc() const { return dc_; }
    HBITMAP bitmap() const { return bitmap_; }
    void* bits() const { return bits_; }

    void expect(const NamedPixel* pixels, size_t count) const
    {
        for (size_t i = 0; i < count; ++i)
            EXPECT_EQ(GetPixel(dc_, pixels[i].x, pixels[i].y), pixels[i].color)
                << pixels[i].name << " at (" << pixels[i].x << ", " << pixels[i].y << ")\n" << dump();
    }
    template <size_t N>
    void expect(const NamedPixel (&pixels)[N]) const { expect(pixels, N); }

    // Rows of '.' (white), '#' (black), 'r' (red) and '?' (other), for failure messages.
    std::string dump() const
    {
        std::string s;
        for (int y = 0; y < height_; ++y) {
            for (int x = 0; x < width_; ++x) {
                const COLORREF c = GetPixel(dc_, x, y);
                s += c == RGB(255, 255, 255) ? '.' : c == 0 ? '#' : c == RGB(255, 0, 0) ? 'r' : '?';
            }
            s += '\n';
        }
        return s;
    }
    // Count of pixels of one colour.
    int count(COLORREF color) const
    {
        int n = 0;
        for (int y = 0; y < height_; ++y)
            for (int x = 0; x < width_; ++x)
                n += GetPixel(dc_, x, y) == color;
        return n;
    }

private:
    int width_;
    int height_;
    HDC dc_ = nullptr;
    HBITMAP bitmap_ = nullptr;
    HGDIOBJ old_ = nullptr;
    void* bits_ = nullptr;
};

constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kRed = RGB(255, 0, 0);

#endif
