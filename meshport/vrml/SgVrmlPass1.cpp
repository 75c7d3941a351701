#include "SgVrmlPass1.h"

#include <cstdio>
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
        DumpList(out, t->child, level + 1);
    }
}
}

SgVrmlPass1::SgVrmlPass1()
{
    if (!g_info)
        SgClassInfo::Register(&g_info, "SgVrmlPass1", nullptr, true);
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
    head_ = Build(false, 0);
    if (!wordIsContent_ && (std::strcmp(word_, "}") == 0 || std::strcmp(word_, "]") == 0 ||
                            std::strcmp(word_, "\"") == 0))
        std::snprintf(errorText_, sizeof errorText_, "Parentheses No Match at %d", reader->LineNumber());
    return (!head_ || errorCode_ != 0) ? 1 : 0;
}

SgToken* SgVrmlPass1::Build(bool stringLevel, int depth)
{
    SgToken* first = nullptr;
    SgToken* last = nullptr;
    auto append = [&](SgToken* t) {
        if (last)
            last->next = t;
        else
            first = t;
        last = t;
    };
    while (!stop_) {
        int len = reader_->ReadWord(word_, sizeof word_, &wordIsContent_);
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
        bool inlineText = textLength < sizeof(SgToken::shortText);
        std::size_t room = inlineText ? 0 : textLength + 1;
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
            tok->child = Build(close[0] == '"', depth + 1);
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

void SgVrmlPass1::Dump(std::FILE* out) const
{
    DumpList(out, head_, 0);
}
