#pragma once
// A line of text rendered with a font into a one-bit bitmap for glBitmap: width the text's pixel
// width rounded up to a multiple of 16, height the text's height, rows bottom row first, the
// leftmost pixel in the top bit of a byte, the text centred horizontally.
#include "wingdi.h"

class kaxFont;
class kaxPrivateBitmap;

// Set bits are the glyph pixels; false, with the bitmap untouched, for a null text.
bool CreateTextBitmap(char const *text, kaxPrivateBitmap &bitmap, kaxFont const &font);
// The same with the bits inverted: set bits are the background.
bool CreateReverseTextBitmap(char const *text, kaxPrivateBitmap &bitmap, kaxFont const &font);
// The font description of a kernel font on the given device context.
void FillTextLogFont(LOGFONTA &logFont, kaxFont const &font, HDC dc);
