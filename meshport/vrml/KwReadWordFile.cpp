#include "KwReadWordFile.h"

#include <cstring>

namespace {
inline bool IsWhite(const char* c, int n)
{
    // CR LF and LF CR arrive as one two-byte character.
    if (c[0] == '\n' || c[0] == '\r')
        return true;
    return n == 1 && (c[0] == '\t' || c[0] == ' ');
}

inline bool IsDelimiter(const char* c, int n)
{
    if (n != 1)
        return false;
    switch (c[0]) {
    case '"':
    case '\'':
    case ',':
    case '[':
    case ']':
    case '{':
    case '}':
        return true;
    default:
        return false;
    }
}

inline void Put(char* dst, const char* c, int n)
{
    for (int i = 0; i < n; ++i)
        dst[i] = c[i];
}

// A plain byte that continues a word: not white space, a line end, a delimiter or a comment start.
inline bool ContinuesWord(int b)
{
    switch (b) {
    case ' ':
    case '\t':
    case '\r':
    case '\n':
    case '"':
    case '\'':
    case ',':
    case '[':
    case ']':
    case '{':
    case '}':
    case '#':
        return false;
    default:
        return true;
    }
}

inline bool IsSingle(const char* c, int n, char ch)
{
    return n == 1 && c[0] == ch;
}
}

int KwReadWord::ReadWord(char* destination, int size, bool* isContent)
{
    if (isContent)
        *isContent = false;
    if (!destination || size <= 0)
        return 0;
    int len = 0;
    destination[0] = 0;
    char c[5];
    auto keep = [&](int n) {
        Put(pending_, c, 5);
        pendingLength_ = n;
    };
    for (;;) {
        int n = NextChar(c);
        if (n == 0) {
            destination[len] = 0;
            if (state_ == kInString && isContent && len > 0)
                *isContent = true;
            return len;
        }
        switch (state_) {
        case kBetween:
            if (comments_ && IsSingle(c, n, '#')) {
                state_ = kComment;
            } else if (IsSingle(c, n, '"')) {
                state_ = kInString;
                destination[0] = '"';
                destination[1] = 0;
                return 1;
            } else if (IsDelimiter(c, n)) {
                destination[0] = c[0];
                destination[1] = 0;
                return 1;
            } else if (!IsWhite(c, n)) {
                keep(n);
                state_ = kInWord;
            } else if (!pendingLength_) {
                // Blanks and tabs between words; line ends take the loop above, which counts them.
                for (int b = source_->PeekPlainByte(); b == ' ' || b == '\t'; b = source_->PeekPlainByte())
                    source_->SkipByte();
            }
            break;
        case kInWord:
            if (len + n > size - 1) {
                keep(n);
                destination[len] = 0;
                return len;
            }
            if (comments_ && IsSingle(c, n, '#')) {
                // A comment ends the word it interrupts.
                state_ = kComment;
                destination[len] = 0;
                return len;
            }
            if (IsDelimiter(c, n)) {
                keep(n);
                state_ = kBetween;
                destination[len] = 0;
                return len;
            }
            if (IsWhite(c, n)) {
                state_ = kBetween;
                destination[len] = 0;
                return len;
            }
            Put(destination + len, c, n);
            len += n;
            // The rest of a plain word straight from the buffer; anything else takes the loop above.
            if (!pendingLength_) {
                for (;;) {
                    int b = source_->PeekPlainByte();
                    if (b < 0 || !ContinuesWord(b) || len + 1 > size - 1)
                        break;
                    destination[len++] = static_cast<char>(b);
                    source_->SkipByte();
                }
            }
            break;
        case kInString:
            if (len + n > size - 1) {
                keep(n);
                destination[len] = 0;
                if (isContent)
                    *isContent = true;
                return len;
            }
            if (IsSingle(c, n, '"')) {
                keep(n);
                state_ = kAfterString;
                destination[len] = 0;
                if (isContent)
                    *isContent = true;
                return len > 0 ? len : 1;
            }
            // A NUL byte is no text: kept, it would cut the value short and could leave the
            // backslash before it on its own, which no longer writes as a string.
            if (IsSingle(c, n, 0))
                break;
            Put(destination + len, c, n);
            len += n;
            break;
        case kAfterString:
            state_ = kBetween;
            destination[0] = c[0];
            destination[1] = 0;
            return 1;
        case kComment:
            if (c[0] == '\r' || c[0] == '\n')
                state_ = kBetween;
            break;
        }
    }
}

int KwReadWord::ReadWordInPlace(char* destination, int size, const char** text, bool* isContent)
{
    *text = destination;
    if (state_ == kBetween && !pendingLength_ && destination && size > 1) {
        // White space between words; a line end through NextChar, which counts it.
        for (;;) {
            int b = source_->PeekByte();
            if (b == ' ' || b == '\t') {
                source_->SkipByte();
            } else if (b == '\r' || b == '\n') {
                char c[5];
                NextChar(c);
            } else {
                break;
            }
        }
        const char* run = nullptr;
        int stop = -1;
        int n = source_->PlainRun(&run, &stop, ContinuesWord);
        // A delimiter other than the quote, which opens a string, is a word of its own.
        if (n == 0 && (stop == ',' || stop == '[' || stop == ']' || stop == '{' || stop == '}' || stop == '\'')) {
            if (isContent)
                *isContent = false;
            source_->SkipByte();
            *text = run;
            return 1;
        }
        // A word ended by a blank, a tab or a delimiter is read as ReadWord reads it: the blank is
        // taken, the delimiter left for the next read (ReadWord holds it back instead). A comment
        // start stays too: the next read finds it between words.
        if (n > 0 && n <= size - 1 && stop >= 0 && stop != '\r' && stop != '\n' && (stop != '#' || comments_)) {
            if (isContent)
                *isContent = false;
            source_->SkipBytes(n);
            if (stop == ' ' || stop == '\t')
                source_->SkipByte();
            *text = run;
            return n;
        }
    }
    return ReadWord(destination, size, isContent);
}
