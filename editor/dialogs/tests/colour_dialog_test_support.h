// What the colour dialogs' tests share: a memory image to paint controls into, the pixels a
// window shows, and a fixture that starts the framework and answers message boxes.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "afxwin.h"
#include "kaxUiToolkit.h"

namespace colourtest {

// A 32-bit top-down picture with a context drawing into it.
class MemoryImage {
public:
    MemoryImage(int width, int height);
    ~MemoryImage();
    MemoryImage(MemoryImage const &) = delete;
    MemoryImage &operator=(MemoryImage const &) = delete;
    COLORREF At(int x, int y) const;

    CDC dc;

private:
    HBITMAP m_bitmap = nullptr;
    HGDIOBJ m_old = nullptr;
    std::uint32_t *m_bits = nullptr;
    int m_width;
    int m_height;
};

// The colour a window shows at a client point, painted now.
COLORREF WindowPixel(CWnd &window, int x, int y);

// Message boxes are counted and answered with OK.
class Answers : public kaxui::Toolkit {
public:
    int boxes = 0;
    std::string last;
    int messageBox(wxWindow *, std::string const &text, std::string const &, long, char const *const *) override;
};

class DialogTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    Answers answers;
    kaxui::Toolkit *before = nullptr;
};

} // namespace colourtest
