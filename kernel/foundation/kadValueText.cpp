/*
 * Appends numbers and small tuples to a string, and rewrites the line ends of a text. The Print
 * functions send their numbers through kaxAppendNumberG. Each Conv function first searches for
 * line ends and returns a copy when there is nothing to convert; otherwise it fills a new buffer,
 * writes the closing zero and then calls CulcLen.
 */
#include "kadValueText.h"

#include <charconv>
#include <cstring>

void kaxAppendNumberG(StrPtr &out, double value)
{
    char buf[64];
    // to_chars ignores the locale and writes no terminator, so one byte is held back for it. Six
    // significant digits turn 1234567 into 1.23457e+06.
    auto res = std::to_chars(buf, buf + sizeof buf - 1, value, std::chars_format::general, 6);
    *res.ptr = 0;
    out += buf;
}

void PrintTuple4(StrPtr &out, kadTuple4 const &t)
{
    out += "(";
    kaxAppendNumberG(out, t[0]);
    out += ", ";
    kaxAppendNumberG(out, t[1]);
    out += ", ";
    kaxAppendNumberG(out, t[2]);
    out += ") [";
    kaxAppendNumberG(out, t[3]);
    out += "]";
}

void PrintVector3(StrPtr &out, kadVector3 const &v)
{
    out += "(";
    kaxAppendNumberG(out, v.X());
    out += ", ";
    kaxAppendNumberG(out, v.Y());
    out += ", ";
    kaxAppendNumberG(out, v.Z());
    out += ")";
}

void PrintTexCoord(StrPtr &out, kadPoint const &p)
{
    kaxAppendNumberG(out, p.X());
    out += " ";
    kaxAppendNumberG(out, p.Y());
}

// In CR LF text only a real CR LF pair becomes one byte: a lone CR or LF met later is converted
// on its own, so no byte of the text is ever dropped.

StrPtr ConvToLF(StrPtr const &text)
{
    char const *s = text.data();
    unsigned n = text.StrLen();
    char const *cr = static_cast<char const *>(std::memchr(s, '\r', n));
    if (!cr)
        return StrPtr(text);
    // The bound comes first, so a CR that is the last character is not followed by a read past the
    // text.
    bool crlf = cr + 1 < s + n && cr[1] == '\n';
    // Converting to LF can shorten the text but not lengthen it, so n + 1 has room for the closing
    // zero.
    StrPtr r(n + 1);
    char *d = r.data();
    for (unsigned i = 0; i < n; ++i) {
        if (s[i] == '\r') {
            *d++ = '\n';
            // Skips the LF of a pair, so "a\r\nb" becomes "a\nb".
            if (crlf && i + 1 < n && s[i + 1] == '\n')
                ++i;
        } else {
            *d++ = s[i];
        }
    }
    *d = 0;
    r.CulcLen();
    return r;
}

StrPtr ConvToCR(StrPtr const &text)
{
    char const *s = text.data();
    unsigned n = text.StrLen();
    char const *lf = static_cast<char const *>(std::memchr(s, '\n', n));
    if (!lf)
        return StrPtr(text);
    // An LF at the very start has no character before it to look at.
    bool crlf = lf > s && lf[-1] == '\r';
    StrPtr r(n + 1);
    char *d = r.data();
    for (unsigned i = 0; i < n; ++i) {
        // Just the CR of a real pair is dropped; a lone CR falls through and is copied.
        if (crlf && s[i] == '\r' && i + 1 < n && s[i + 1] == '\n')
            continue; // the LF that follows becomes the CR
        *d++ = s[i] == '\n' ? '\r' : s[i];
    }
    *d = 0;
    r.CulcLen();
    return r;
}

StrPtr ConvToCRLF(StrPtr const &text)
{
    char const *s = text.data();
    unsigned n = text.StrLen();
    char const *cr = static_cast<char const *>(std::memchr(s, '\r', n));
    // A text whose first CR belongs to a pair counts as converted already and is returned whole.
    if (cr && cr + 1 < s + n && cr[1] == '\n')
        return StrPtr(text);
    char from = cr ? '\r' : '\n';
    unsigned added = 0;
    for (unsigned i = 0; i < n; ++i)
        if (s[i] == from)
            ++added;
    if (added == 0)
        return StrPtr(text);
    // Each converted end grows by one byte: "a\nb\n" has n = 4 and added = 2, so 7 bytes with the
    // closing zero.
    StrPtr r(n + added + 1);
    char *d = r.data();
    for (unsigned i = 0; i < n; ++i) {
        if (s[i] == from) {
            *d++ = '\r';
            *d++ = '\n';
        } else {
            *d++ = s[i];
        }
    }
    *d = 0;
    r.CulcLen();
    return r;
}
