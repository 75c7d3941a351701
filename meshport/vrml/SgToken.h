// One token of the VRML text reader's token tree, and the number conversions every value reader uses.
#pragma once

#include <cstdint>

// A bracket group has the text "[]" or "{}" and its content as children; a quoted string has the text
// of two double quotes and its content as children. Tokens live in the reader's local heap.
struct SgToken {
    SgToken* child = nullptr;
    SgToken* next = nullptr;
    char* text = nullptr;
    int line = 0;
    char shortText[4] = {};   // holds texts of up to 3 characters (commas, brackets, small numbers)
};

// A cursor is a cell holding the current token; readers advance it past what they consume.
using SgCursor = SgToken**;

inline bool SgTokenIs(const SgToken* t, const char* s)
{
    if (!t || !t->text)
        return false;
    const char* a = t->text;
    while (*a && *a == *s) {
        ++a;
        ++s;
    }
    return *a == *s;
}
inline bool SgIsComma(const SgToken* t) { return t && t->text && t->text[0] == ',' && t->text[1] == 0; }
inline bool SgIsStringToken(const SgToken* t) { return SgTokenIs(t, "\"\""); }

// Integer text: optional sign, "0x" hexadecimal or decimal; a missing text is 0. Wraps, never traps.
std::int32_t SgTextToInt(const char* text);
// Float text in the C locale whatever the process locale; anything that is not a number gives 0.
float SgTextToFloat(const char* text);
// Unsigned pixel text: "0x" and hexadecimal digits, or decimal digits.
std::uint32_t SgTextToPixel(const char* text);

// Commas between the numbers of one value are white space: skips comma tokens at the cursor.
void SgSkipCommas(SgCursor cursor);
// Number of non-comma tokens from the cursor on, counting no further than limit.
int SgCountValueTokens(const SgToken* from, int limit);
// Takes the next number token (commas skipped) and advances past it; null when the cursor runs out.
const char* SgTakeNumber(SgCursor cursor);
