// One token of the VRML text reader's token tree, and the number conversions every value reader uses.
#pragma once

#include <cstddef>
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

// A bracket group of nothing but numbers keeps its words packed as text (zero-terminated words in
// chunks) instead of one token each: the numeric fields read them straight from the text, which keeps
// large coordinate and index lists from costing a token per number. Anything else that reads the
// group asks SgGroupContent, which turns the words into tokens first.
// Chunks are allocated one by one (not from the local heap), so that each can be freed alone.
struct SgPackedChunk {
    SgPackedChunk* next;
    std::uint32_t used;
    std::uint32_t capacity;
    char* Data() { return reinterpret_cast<char*>(this + 1); }
};
struct SgPackedWords {
    SgPackedChunk* first = nullptr;
    SgPackedChunk* last = nullptr;
    std::uint32_t count = 0;
    bool expanded = false;
};
// The text of a packed group: "[]" like any bracket group, told apart by its address.
extern const char kSgPackedGroupText[3];
inline bool SgIsPackedGroup(const SgToken* t)
{
    return t && t->text == kSgPackedGroupText;
}
// A packed group's words live right after its token.
inline SgPackedWords* SgPackedOf(SgToken* t)
{
    return reinterpret_cast<SgPackedWords*>(t + 1);
}
inline const SgPackedWords* SgPackedOf(const SgToken* t)
{
    return reinterpret_cast<const SgPackedWords*>(t + 1);
}
// The cell of a group token's content; a packed group's words become tokens first (and their packed
// text is freed).
SgCursor SgGroupContent(SgToken* group);
// Frees a packed group's words once they have been read: a large file's numbers are let go as they
// are realized instead of when the whole token tree goes. The group reads as empty afterwards.
void SgFreePackedWords(SgPackedWords* words);
// Reads the words of a packed group in order.
class SgPackedWordReader {
public:
    explicit SgPackedWordReader(const SgToken* group);
    // The next word, or null after the last.
    const char* Next();
    std::uint32_t Count() const { return count_; }

private:
    const SgPackedChunk* chunk_ = nullptr;
    std::uint32_t at_ = 0;
    std::uint32_t count_ = 0;
};

class SgLocalHeap;
// The heap that tokens made from packed words come from: the reader's, while it lives.
void SgSetTokenHeap(SgLocalHeap* heap);
SgLocalHeap* SgTokenHeap();
// A token with its own copy of the text, from the heap; null when the heap is out of memory.
SgToken* SgNewToken(SgLocalHeap* heap, const char* text, std::size_t length, int line);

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
