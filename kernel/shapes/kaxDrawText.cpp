// Text in a Windows font at a 3-D position: rendered into a one-bit bitmap, drawn with glBitmap.
#include "kaxDraw.h"
#include "kaxFont.h"
#include "kaxPrivateBitmap.h"
#include "kaxTextBitmap.h"

void kaxDraw::DrawMBText(kadPosition const &p, char const *text, int hOffset, int vOffset, kaxFont const *font)
{
    kaxPrivateBitmap bitmap(2);
    kaxFont fallback;
    if (!font && kaxRefDrawLink().default_font)
        font = kaxRefDrawLink().default_font(m_kernel);
    if (!font) {
        fallback.Initialize();
        font = &fallback;
    }
    CreateTextBitmap(text, bitmap, *font);
    DrawBitmap(p, bitmap, hOffset, vOffset);
}
