// The texts of the editor's dialogs drawn by the GDI's text engine into memory images, without a
// display: every character comes from a face that has it, none is the missing-glyph box.
#include "ColorDialogsRes.h"
#include "ColorDialogsUtil.h"
#include "MaterialDialogRes.h"
#include "MaterialDialogTemplates.h"
#include "ScaleDialogRes.h"
#include "kaxGdi.h"
#include "kaxUiResources.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

void RegisterScaleDialogResources();

namespace {

// The logical fonts the dialogs draw with: the layout's font, and the owner-drawn buttons' and
// group labels' font.
std::vector<LOGFONTA> DialogFonts(int pointSize)
{
    LOGFONTA layout{};
    layout.lfHeight = -(pointSize > 0 ? pointSize : 9) * 96 / 72;
    layout.lfWeight = FW_NORMAL;
    LOGFONTA caption{};
    caption.lfHeight = 12;
    caption.lfWeight = 1;
    caption.lfCharSet = DEFAULT_CHARSET;
    return {layout, caption};
}

bool SameImage(KaxGlyphImage const &a, KaxGlyphImage const &b)
{
    return a.width == b.width && a.height == b.height && a.left == b.left && a.top == b.top &&
           a.coverage == b.coverage;
}

struct DialogText {
    char const *dialog;
    std::string text;
    int pointSize;
};

std::vector<DialogText> AllTexts()
{
    RegisterMaterialDialogResources();
    RegisterColorDialogTemplates();
    RegisterScaleDialogResources();
    std::vector<DialogText> texts;
    struct Named {
        char const *name;
        UINT id;
    } const dialogs[] = {{"material", IDD_MATERIAL}, {"colour picker", IDD_COLOR_PICKER},
                         {"scene environment", IDD_SCENE_ENV}, {"scale", IDD_SCALE}};
    for (Named const &d : dialogs) {
        KAX_DIALOG_TEMPLATE const *layout = kaxFindDialogResource(nullptr, MAKEINTRESOURCE(d.id));
        EXPECT_NE(layout, nullptr) << d.name;
        if (!layout)
            continue;
        if (layout->caption)
            texts.push_back({d.name, layout->caption, layout->pointSize});
        for (int i = 0; i < layout->controlCount; ++i)
            if (char const *t = layout->controls[i].text; t && *t && *t != '#')
                texts.push_back({d.name, t, layout->pointSize});
    }
    return texts;
}

} // namespace

TEST(DialogTexts, EveryCharacterIsDrawnFromAFaceThatHasIt)
{
    std::vector<DialogText> const texts = AllTexts();
    ASSERT_GT(texts.size(), 50u);
    bool hangul = false;
    for (LOGFONTA const &lf : DialogFonts(9)) {
        std::shared_ptr<KaxFontFace> face = kaxGdiDefaultFontEngine()->Open(lf);
        ASSERT_NE(face, nullptr);
        // The box a face draws for what it lacks: a private-use character no face has.
        KaxGlyphImage box;
        ASSERT_TRUE(face->Glyph(U'\U0010FFFD', false, box));
        for (DialogText const &t : texts) {
            std::vector<char32_t> const chars = kaxGdiDecodeText(t.text.c_str(), int(t.text.size()));
            for (char32_t c : chars) {
                if (c <= U' ' || c == U'&')
                    continue;
                hangul = hangul || (c >= 0xAC00 && c <= 0xD7A3);
                EXPECT_TRUE(face->Covers(c)) << t.dialog << ": \"" << t.text << "\" U+" << std::hex << unsigned(c);
                KaxGlyphImage glyph;
                EXPECT_TRUE(face->Glyph(c, false, glyph)) << t.dialog << ": \"" << t.text << "\"";
                EXPECT_FALSE(SameImage(glyph, box)) << t.dialog << ": \"" << t.text << "\" U+" << std::hex << unsigned(c);
            }
        }
    }
    EXPECT_TRUE(hangul); // the dialogs' own Korean texts were among them
}

// The same through TextOut into a memory image: the Korean label differs from boxes drawn for
// characters no face has.
TEST(DialogTexts, AKoreanLabelDrawsItsLetters)
{
    auto draw = [](char const *text) {
        HDC dc = CreateCompatibleDC(nullptr);
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        info.bmiHeader.biWidth = 120;
        info.bmiHeader.biHeight = -30;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        void *bits = nullptr;
        HBITMAP image = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        HGDIOBJ oldBitmap = SelectObject(dc, image);
        LOGFONTA lf = DialogFonts(9)[0];
        HFONT font = CreateFontIndirectA(&lf);
        HGDIOBJ oldFont = SelectObject(dc, font);
        RECT all{0, 0, 120, 30};
        FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
        TextOutA(dc, 2, 2, text, int(std::string(text).size()));
        std::vector<COLORREF> pixels;
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 120; ++x)
                pixels.push_back(GetPixel(dc, x, y));
        SelectObject(dc, oldFont);
        SelectObject(dc, oldBitmap);
        DeleteObject(font);
        DeleteObject(image);
        DeleteDC(dc);
        return pixels;
    };
    std::vector<COLORREF> const label = draw("\xEB\xB0\xA9\xED\x96\xA5"); // "방향"
    std::vector<COLORREF> const boxes = draw("\xF4\x8F\xBF\xBD\xF4\x8F\xBF\xBD"); // two U+10FFFD
    std::vector<COLORREF> const blank = draw("");
    EXPECT_NE(label, blank);
    EXPECT_NE(label, boxes);
}
