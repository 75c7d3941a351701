#include "SgVrmlPass1.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "SgClassInfo.h"

namespace {
SgClassInfo* g_info = nullptr;

// The word is exactly the one character ch.
inline bool IsOne(const char* w, char ch)
{
    return w[0] == ch && w[1] == 0;
}

void DumpList(std::FILE* out, const SgToken* t, int level)
{
    for (; t; t = t->next) {
        std::fprintf(out, "%*s%s(%d)\n", 2 * level, "", t->text ? t->text : "", t->line);
        DumpList(out, SgIsPackedGroup(t) ? *SgGroupContent(const_cast<SgToken*>(t)) : t->child, level + 1);
    }
}
}

SgVrmlPass1::SgVrmlPass1()
{
    if (!g_info)
        SgClassInfo::Register(&g_info, "SgVrmlPass1", nullptr, true);
}

SgVrmlPass1::~SgVrmlPass1()
{
    for (SgPackedWords* words : packed_)
        SgFreePackedWords(words);
    if (SgTokenHeap() == &heap_)
        SgSetTokenHeap(previousHeap_);
}

SgClassInfo* SgVrmlPass1::ClassInfo() const
{
    return g_info;
}

void SgVrmlPass1::SetError(int code, const char* format, int line)
{
    errorCode_ = code;
    std::snprintf(errorText_, sizeof errorText_, format, line);
}

int SgVrmlPass1::Parse(KwReadWord* reader)
{
    reader_ = reader;
    errorCode_ = 0;
    errorText_[0] = 0;
    stop_ = false;
    head_ = nullptr;
    if (!reader)
        return 1;
    reader->EnableComments();
    if (SgTokenHeap() != &heap_)
        previousHeap_ = SgTokenHeap();
    SgSetTokenHeap(&heap_);
    head_ = Build(false, 0);
    if (!wordIsContent_ && (std::strcmp(word_, "}") == 0 || std::strcmp(word_, "]") == 0 ||
                            std::strcmp(word_, "\"") == 0))
        std::snprintf(errorText_, sizeof errorText_, "Parentheses No Match at %d", reader->LineNumber());
    return (!head_ || errorCode_ != 0) ? 1 : 0;
}

SgToken* SgVrmlPass1::Build(bool stringLevel, int depth, SgToken* first, SgToken* last, bool haveWord)
{
    auto append = [&](SgToken* t) {
        if (last)
            last->next = t;
        else
            first = t;
        last = t;
    };
    while (!stop_) {
        int len = 0;
        if (haveWord) {
            // The word that ended a packed group's numbers is already in the buffer.
            haveWord = false;
            len = wordLength_;
        } else {
            len = reader_->ReadWord(word_, sizeof word_, &wordIsContent_);
        }
        if (len == 0) {
            word_[0] = 0;
            wordIsContent_ = false;
            return first;
        }
        // String content is never a group boundary, whatever it holds.
        if (!wordIsContent_ && (IsOne(word_, ']') || IsOne(word_, '}')))
            return first;
        if (stringLevel && !wordIsContent_ && IsOne(word_, '"'))
            return first;
        // Commas are white space wherever they stand (a comma inside a string is content).
        if (!wordIsContent_ && IsOne(word_, ','))
            continue;

        // Short texts live in the token itself; longer ones share its allocation. The length read
        // is the text's own unless the word holds a zero byte or is an empty string content.
        std::size_t textLength = 0;
        while (textLength < static_cast<std::size_t>(len) && word_[textLength])
            ++textLength;
        const bool bracket = !wordIsContent_ && IsOne(word_, '[');
        bool inlineText = textLength < sizeof(SgToken::shortText);
        std::size_t room = bracket ? sizeof(SgPackedWords) : inlineText ? 0 : textLength + 1;
        SgToken* tok = static_cast<SgToken*>(heap_.Allocate(sizeof(SgToken) + room));
        if (!tok) {
            // Reported and refused; the process goes on.
            std::fprintf(stderr, "Local Heap Allocation Error!!\n");
            SetError(2, "Out Of Memory.", 0);
            stop_ = true;
            return first;
        }
        new (tok) SgToken();
        tok->line = reader_->LineNumber();
        tok->text = inlineText ? tok->shortText : reinterpret_cast<char*>(tok + 1);
        std::memcpy(tok->text, word_, textLength + 1);

        const bool content = wordIsContent_;
        const char* open = nullptr;
        const char* close = nullptr;
        const char* missing = nullptr;
        if (!content && IsOne(word_, '[')) {
            open = "[]";
            close = "]";
            missing = "']' is missing for '[' at %d";
        } else if (!content && IsOne(word_, '{')) {
            open = "{}";
            close = "}";
            missing = "'}' is missing for '{' at %d";
        } else if (!content && IsOne(word_, '"')) {
            open = "\"\"";
            close = "\"";
            missing = "Open String at %d";
        }
        if (open) {
            std::memcpy(tok->text, open, 3);
            append(tok);
            if (depth >= kMaxDepth) {
                SetError(1, "Nesting too deep at %d", tok->line);
                stop_ = true;
                return first;
            }
            if (bracket) {
                SgPackedWords* words = new (SgPackedOf(tok)) SgPackedWords();
                try {
                    packed_.push_back(words);
                } catch (const std::bad_alloc&) {
                    std::fprintf(stderr, "Local Heap Allocation Error!!\n");
                    SetError(2, "Out Of Memory.", 0);
                    stop_ = true;
                    return first;
                }
                tok->child = BuildBracket(tok, depth + 1);
            } else {
                tok->child = Build(close[0] == '"', depth + 1);
            }
            if (stop_)
                return first;
            if (wordIsContent_ || !IsOne(word_, close[0])) {
                SetError(1, missing, tok->line);
                return first;
            }
            continue;
        }
        append(tok);
    }
    return first;
}

namespace {
// A word that can only be a number: a digit first (after a sign or point), then only what numbers
// and hexadecimal numbers are written with.
// Looks at the length given only: the word may lie in the read buffer without a terminating zero.
bool IsNumberWord(const char* w, int length)
{
    int p = 0;
    if (p < length && (w[p] == '+' || w[p] == '-'))
        ++p;
    if (p < length && w[p] == '.')
        ++p;
    if (p >= length || w[p] < '0' || w[p] > '9')
        return false;
    for (int i = 0; i < length; ++i) {
        const char c = w[i];
        const bool ok = (c >= '0' && c <= '9') || c == '.' || c == '+' || c == '-' || c == 'e' || c == 'E' ||
                        c == 'x' || c == 'X' || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
        if (!ok)
            return false;
    }
    return true;
}
}

namespace {
constexpr std::uint32_t kFirstChunk = 512;
constexpr std::uint32_t kLargestChunk = 65536;

// The last chunk of a finished group gives back the room it did not use.
void ShrinkLastChunk(SgPackedWords* words)
{
    SgPackedChunk* last = words->last;
    if (!last || last->capacity - last->used < 256)
        return;
    auto* smaller = static_cast<SgPackedChunk*>(std::realloc(last, sizeof(SgPackedChunk) + last->used));
    if (!smaller || smaller == last) {
        if (smaller)
            smaller->capacity = smaller->used;
        return;
    }
    smaller->capacity = smaller->used;
    if (words->first == last) {
        words->first = smaller;
    } else {
        SgPackedChunk* c = words->first;
        while (c->next != last)
            c = c->next;
        c->next = smaller;
    }
    words->last = smaller;
}
}

SgToken* SgVrmlPass1::BuildBracket(SgToken* group, int depth)
{
    group->text = const_cast<char*>(kSgPackedGroupText);
    SgPackedWords* words = SgPackedOf(group);
    while (!stop_) {
        // Numbers are taken straight from the read buffer where they lie there whole.
        const char* text = word_;
        int len = reader_->ReadWordInPlace(word_, sizeof word_, &text, &wordIsContent_);
        if (len == 0) {
            word_[0] = 0;
            wordIsContent_ = false;
            return nullptr;
        }
        const bool inPlace = text != word_;
        auto one = [&](char ch) { return !wordIsContent_ && len == 1 && text[0] == ch; };
        if (one(']')) {
            // The caller checks the closing word in the word buffer.
            std::memcpy(word_, "]", 2);
            ShrinkLastChunk(words);
            return nullptr;
        }
        if (one(','))
            continue;
        // A number word holds no zero byte, so its length is its text's.
        if (!wordIsContent_ && IsNumberWord(text, len)) {
            const std::uint32_t need = static_cast<std::uint32_t>(len) + 1;
            SgPackedChunk* chunk = words->last;
            if (!chunk || chunk->capacity - chunk->used < need) {
                // Small groups take small chunks; each further chunk doubles, up to 64 KiB.
                std::uint32_t capacity = chunk ? chunk->capacity * 2 + sizeof(SgPackedChunk) : kFirstChunk;
                if (capacity > kLargestChunk)
                    capacity = kLargestChunk;
                capacity -= sizeof(SgPackedChunk);
                chunk = static_cast<SgPackedChunk*>(std::malloc(sizeof(SgPackedChunk) + capacity));
                if (!chunk) {
                    std::fprintf(stderr, "Local Heap Allocation Error!!\n");
                    SetError(2, "Out Of Memory.", 0);
                    stop_ = true;
                    return nullptr;
                }
                chunk->next = nullptr;
                chunk->used = 0;
                chunk->capacity = capacity;
                if (words->last)
                    words->last->next = chunk;
                else
                    words->first = chunk;
                words->last = chunk;
            }
            std::memcpy(chunk->Data() + chunk->used, text, static_cast<std::size_t>(len));
            chunk->Data()[chunk->used + static_cast<std::uint32_t>(len)] = 0;
            chunk->used += need;
            ++words->count;
            continue;
        }
        // Not a list of numbers: the words so far become tokens and the rest is read as tokens.
        if (inPlace) {
            std::memcpy(word_, text, static_cast<std::size_t>(len));
            word_[len] = 0;
        }
        SgCursor content = SgGroupContent(group);
        group->text = group->shortText;
        std::memcpy(group->shortText, "[]", 3);
        SgToken* last = *content;
        while (last && last->next)
            last = last->next;
        wordLength_ = len;
        return Build(false, depth, *content, last, true);
    }
    return nullptr;
}

void SgVrmlPass1::Dump(std::FILE* out) const
{
    DumpList(out, head_, 0);
}
