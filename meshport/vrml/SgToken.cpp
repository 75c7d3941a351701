/*
 * Converts token text to numbers, walks token lists and unpacks packed groups. Number parsing does
 * not depend on the process locale. A packed group keeps its words as plain text in chunks:
 * SgPackedWordReader reads them in place, while SgGroupContent turns them into ordinary tokens on
 * first use and frees the chunks. Those tokens come from the heap given to SgSetTokenHeap, which
 * has to be set before a group is expanded.
 */
#include "SgToken.h"

#include <clocale>
#include <cstring>
#include <new>
#include <cstdlib>
#include <locale.h>

#include "SgLocalHeap.h"

namespace {
// Created on the first call and kept for the life of the process.
locale_t CLocale()
{
    static locale_t loc = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return loc;
}

// Arithmetic is unsigned, so too many digits wrap around modulo 2^32 instead of being undefined.
std::uint32_t ParseUnsignedBody(const char* p)
{
    std::uint32_t v = 0;
    if (p[0] == '0' && p[1] == 'x') {
        // Every character multiplies; only hexadecimal digits add.
        for (p += 2; *p; ++p) {
            // "0x1F" gives 1, then 1 * 16 + 15 = 31. A character that is no digit still shifts:
            // "0x1G" gives 16.
            v *= 16u;
            char c = *p;
            if (c >= '0' && c <= '9')
                v += static_cast<std::uint32_t>(c - '0');
            else if (c >= 'a' && c <= 'f')
                v += static_cast<std::uint32_t>(c - 'a' + 10);
            else if (c >= 'A' && c <= 'F')
                v += static_cast<std::uint32_t>(c - 'A' + 10);
        }
        return v;
    }
    // atoi's rule: leading blanks, optional sign, digits up to the first non-digit.
    while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r' || *p == '\f' || *p == '\v')
        ++p;
    bool neg = false;
    if (*p == '+' || *p == '-')
        neg = (*p++ == '-');
    for (; *p >= '0' && *p <= '9'; ++p)
        v = v * 10u + static_cast<std::uint32_t>(*p - '0');
    return neg ? 0u - v : v;
}
}

// The sign is taken off first so that it also works before hexadecimal: "-0x10" gives -16. Values
// above the signed range wrap, so "0xFFFFFFFF" gives -1.
std::int32_t SgTextToInt(const char* text)
{
    if (!text)
        return 0;
    bool neg = false;
    if (*text == '+')
        ++text;
    else if (*text == '-') {
        neg = true;
        ++text;
    }
    std::uint32_t v = ParseUnsignedBody(text);
    if (neg)
        v = 0u - v;
    return static_cast<std::int32_t>(v);
}

namespace {
// Plain decimals ("-12.375") whose digits fit a double exactly: one exact integer divided by an exact
// power of ten is rounded once, so the result is the one the full conversion gives. False for
// anything else.
bool FastDecimal(const char* p, double* out)
{
    // Powers up to 1e22 are exact in a double, which the single rounding relies on.
    static const double kPow10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                    1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    bool neg = false;
    if (*p == '+' || *p == '-')
        neg = (*p++ == '-');
    std::uint64_t mantissa = 0;
    int digits = 0;
    int fraction = 0;
    // A long number may wrap the mantissa here; the digit count rejects it afterwards.
    for (; *p >= '0' && *p <= '9'; ++p, ++digits)
        mantissa = mantissa * 10u + static_cast<std::uint64_t>(*p - '0');
    if (*p == '.') {
        for (++p; *p >= '0' && *p <= '9'; ++p, ++digits, ++fraction)
            mantissa = mantissa * 10u + static_cast<std::uint64_t>(*p - '0');
    }
    // 15 digits stay below 2^53; leading zeros count too, which only makes the test stricter.
    if (*p != 0 || digits == 0 || digits > 15 || fraction > 22)
        return false;
    // "-12.375" arrives here as mantissa 12375 with fraction 3, giving 12375 / 1000 = 12.375
    // before the sign.
    double v = static_cast<double>(mantissa) / kPow10[fraction];
    *out = neg ? -v : v;
    return true;
}
}

float SgTextToFloat(const char* text)
{
    if (!text)
        return 0.0f;
    double fast = 0.0;
    if (FastDecimal(text, &fast))
        return static_cast<float>(fast);
    // Takes what the quick way refuses, such as exponents or more than 15 digits. The C locale
    // keeps the point as decimal separator.
    return static_cast<float>(strtod_l(text, nullptr, CLocale()));
}

// Stays unsigned, so a pixel such as 0xFFFFFFFF keeps its full value.
std::uint32_t SgTextToPixel(const char* text)
{
    if (!text)
        return 0;
    return ParseUnsignedBody(text);
}

void SgSkipCommas(SgCursor cursor)
{
    while (*cursor && SgIsComma(*cursor))
        *cursor = (*cursor)->next;
}

// Stops as soon as the limit is reached, so asking whether enough values follow does not walk a
// long list. Commas are passed over without counting.
int SgCountValueTokens(const SgToken* from, int limit)
{
    int n = 0;
    for (const SgToken* t = from; t && n < limit; t = t->next)
        if (!SgIsComma(t))
            ++n;
    return n;
}

const char* SgTakeNumber(SgCursor cursor)
{
    SgSkipCommas(cursor);
    SgToken* t = *cursor;
    if (!t)
        return nullptr;
    *cursor = t->next;
    // A token without text gives an empty string, so that null means just one thing: the list has
    // ended.
    return t->text ? t->text : "";
}

// ---------------------------------------------------------------------------------------------------
// Packed groups

const char kSgPackedGroupText[3] = "[]";

namespace {
// Not owned here. While it is null, SgNewToken makes no tokens.
SgLocalHeap* g_tokenHeap = nullptr;
}

void SgSetTokenHeap(SgLocalHeap* heap)
{
    g_tokenHeap = heap;
}

SgLocalHeap* SgTokenHeap()
{
    return g_tokenHeap;
}

// The text need not be terminated: length characters are copied and a zero is added. Null comes
// back without a heap or when the allocation fails.
SgToken* SgNewToken(SgLocalHeap* heap, const char* text, std::size_t length, int line)
{
    if (!heap)
        return nullptr;
    // Short texts live in the token itself; longer ones share its allocation.
    const bool inlineText = length < sizeof(SgToken::shortText);
    SgToken* tok = static_cast<SgToken*>(heap->Allocate(sizeof(SgToken) + (inlineText ? 0 : length + 1)));
    if (!tok)
        return nullptr;
    // The heap gives raw memory, so the token is constructed in place before its fields are filled
    // in.
    new (tok) SgToken();
    tok->line = line;
    // The long text begins right behind the token, in the length + 1 extra bytes requested above.
    tok->text = inlineText ? tok->shortText : reinterpret_cast<char*>(tok + 1);
    std::memcpy(tok->text, text, length);
    tok->text[length] = 0;
    return tok;
}

SgPackedWordReader::SgPackedWordReader(const SgToken* group)
{
    if (!SgIsPackedGroup(group))
        return;
    const SgPackedWords* words = SgPackedOf(group);
    chunk_ = words->first;
    count_ = words->count;
}

const char* SgPackedWordReader::Next()
{
    // A loop, not a single step, so that chunks with nothing in them are passed over too.
    while (chunk_ && at_ >= chunk_->used) {
        chunk_ = chunk_->next;
        at_ = 0;
    }
    if (!chunk_)
        return nullptr;
    const char* word = reinterpret_cast<const char*>(chunk_ + 1) + at_;
    // Words lie one after another with their terminators: after "1.5" at offset 0 the next one
    // starts at 4.
    at_ += static_cast<std::uint32_t>(std::strlen(word)) + 1;
    return word;
}

// Returns the address of the group's child link, so the result is valid only as long as the group.
// Later calls find expanded set and return the same list.
SgCursor SgGroupContent(SgToken* group)
{
    if (!SgIsPackedGroup(group) || SgPackedOf(group)->expanded)
        return &group->child;
    SgPackedWords* words = SgPackedOf(group);
    words->expanded = true;
    SgToken* last = nullptr;
    SgPackedWordReader reader(group);
    for (const char* w = reader.Next(); w; w = reader.Next()) {
        // Packed words have no line of their own, so the tokens take the group's line.
        SgToken* t = SgNewToken(g_tokenHeap, w, std::strlen(w), group->line);
        if (!t)
            break;
        if (last)
            last->next = t;
        else
            group->child = t;
        last = t;
    }
    // The tokens hold their own copies of the text, so the chunks can go now, after the reader is
    // done.
    SgFreePackedWords(words);
    return &group->child;
}

void SgFreePackedWords(SgPackedWords* words)
{
    if (!words)
        return;
    for (SgPackedChunk* c = words->first; c;) {
        // Read before the chunk is freed, as its link is gone afterwards.
        SgPackedChunk* next = c->next;
        std::free(c);
        c = next;
    }
    // Clearing the links makes a second call harmless. The SgPackedWords record itself is not
    // freed.
    words->first = nullptr;
    words->last = nullptr;
    words->count = 0;
}
