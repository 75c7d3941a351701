/*
 * Moves shape text between a serializer and plain numbers, character by character. A cursor takes
 * the input over when built and serves characters from a current block; its searches run to the
 * end of that block and then ask fill() for the next. finish(), also run by the destructor, gives
 * the input back at the character reached, so nothing else should read the serializer before that.
 * The writer gathers text in one string and sends it on through flush(). The parse and append
 * functions keep no state between calls.
 */
#include "kaxShapeText.h"

#include <charconv>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "kadColor.h"
#include "kaxIO.h"
#include "kaxNumberText.h"
#include "kaxSerializer.h"

namespace kaxshapetext {

// ---------------------------------------------------------------------------------------------
// Cursor

Cursor::Cursor(kaxSerializer &s) : m_s(s), m_io(s.RefIO()), m_data(m_buf)
{
    unsigned long pos = 0;
    m_inPlace = m_s.LendInput(m_view, pos);
    if (m_inPlace) {
        // Keeps m_pos from starting behind m_len, since the searches subtract one from the other.
        if (pos > m_view.size)
            pos = m_view.size;
        if (m_view.dropCR) {
            // With m_len still 0 the first peek() calls fill(), which copies into m_buf from here
            // on.
            m_viewPos = m_viewEnd = pos;
        } else {
            // The bytes are read where they lie.
            m_data = reinterpret_cast<char const *>(m_view.data);
            m_pos = pos;
            m_len = m_view.size;
            // The whole view is the one and only block, so fill() must report the end once it is
            // used up.
            m_ended = true;
        }
        return;
    }
    if (!m_io || !m_io->GetCurrentPos(m_base))
        m_ended = true;
}

// Called when the current block is used up. True promises at least one character at m_pos, which
// peek() reads without a further test.
bool Cursor::fill()
{
    if (m_ended)
        return false;
    return m_inPlace ? fill_dropping_cr() : fill_channel();
}

// Copies the next part of the view into m_buf and notes in m_viewPos and m_viewEnd which bytes it
// came from. "a\r\nb" arrives as "a\nb", while "\r\r\n" loses just its first return and arrives as
// "\r\n".
bool Cursor::fill_dropping_cr()
{
    // One carriage return before a character is passed over, as the channel reads its text.
    unsigned char const *const data = m_view.data;
    unsigned long const size = m_view.size;
    unsigned long p = m_viewEnd;
    m_viewPos = p;
    m_pos = 0;
    m_len = 0;
    while (m_len < sizeof m_buf && p < size) {
        // A return that is the view's last byte has no character behind it; it is dropped and p
        // ends at size.
        if (data[p] == '\r' && ++p >= size)
            break;
        m_buf[m_len++] = static_cast<char>(data[p++]);
    }
    m_viewEnd = p;
    if (m_len == 0) {
        m_ended = true;
        return false;
    }
    return true;
}

// Turns a count of characters taken into a view position by walking the block again with the same
// skipping rule as fill_dropping_cr(); the two must change together. For "a\r\nb" read from 0, two
// characters taken give 3, the position of 'b'.
unsigned long Cursor::view_position(std::size_t taken) const
{
    if (!m_view.dropCR)
        return static_cast<unsigned long>(taken);
    // A fully used block ends at the noted position, which also covers a return dropped at the
    // very end.
    if (taken >= m_len)
        return m_viewEnd;
    unsigned long p = m_viewPos;
    for (std::size_t i = 0; i < taken; ++i) {
        if (m_view.data[p] == '\r')
            ++p;
        ++p;
    }
    return p;
}

bool Cursor::fill_channel()
{
    if (!m_io)
        return false;
    m_base += static_cast<long>(m_len);
    m_pos = 0;
    m_len = 0;
    // A block read is kept only if the channel position moved by as many bytes as were delivered.
    // If 100 characters moved it by 103, finish() could not compute a position inside the block,
    // so the channel is set back to p0 and read again singly. Once cleared, m_linear stays false.
    if (m_linear) {
        long p0 = 0, p1 = 0;
        unsigned long got = 0;
        void *buffer = m_buf;
        if (m_io->GetCurrentPos(p0) && m_io->Input(buffer, sizeof m_buf, got) && m_io->GetCurrentPos(p1)) {
            m_base = p0;
            if (got == 0) {
                m_ended = true;
                return false;
            }
            if (p1 - p0 == static_cast<long>(got)) {
                m_len = got;
                return true;
            }
            m_io->SetCurrentPos(p0);
        }
        // The channel drops or changes bytes on the way (line ends): one character at a time.
        m_linear = false;
    }
    long p = 0;
    if (!m_io->GetCurrentPos(p)) {
        m_ended = true;
        return false;
    }
    // Remembers where this one character began, so that finish() can step back if it was only
    // peeked at.
    m_base = p;
    int c = m_io->InputChar();
    // InputChar() giving 0 may be a zero byte in the text or the end; the state of the channel
    // decides.
    if (c == 0 && (m_io->IsEnd() || !m_io->IsOpen())) {
        m_io->SetCurrentPos(p);
        m_ended = true;
        return false;
    }
    m_buf[0] = static_cast<char>(c);
    m_len = 1;
    return true;
}

void Cursor::finish()
{
    // An explicit call is followed by the destructor's, and the input must be returned only once.
    if (m_finished)
        return;
    m_finished = true;
    if (m_inPlace) {
        m_s.ReturnInput(view_position(m_pos));
        return;
    }
    if (m_io) {
        if (m_linear) {
            // The channel stands behind the whole block, so it is moved back to the first unused
            // character: base 1000 with 42 taken gives 1042. With an empty block nothing was read
            // ahead.
            if (m_len)
                m_io->SetCurrentPos(m_base + static_cast<long>(m_pos));
        } else if (m_pos == 0 && m_len == 1) {
            m_io->SetCurrentPos(m_base);
        }
    }
    m_s.ReturnInput(0);
}

bool Cursor::seek_past(char const *set)
{
    for (;;) {
        if (m_pos >= m_len && !fill())
            return false;
        char const *b = m_data + m_pos;
        std::size_t n = m_len - m_pos;
        // strchr also finds the terminating zero of the set, so a zero byte in the text has to be
        // ruled out first or it would count as a delimiter.
        for (std::size_t i = 0; i < n; ++i)
            if (b[i] && std::strchr(set, b[i])) {
                m_pos += i + 1;
                return true;
            }
        m_pos = m_len;
    }
}

// A second call without taking the character returns at once on the same spot, so a loop around
// this must consume something itself.
bool Cursor::seek_to(char const *set)
{
    for (;;) {
        if (m_pos >= m_len && !fill())
            return false;
        for (; m_pos < m_len; ++m_pos)
            if (m_data[m_pos] && std::strchr(set, m_data[m_pos]))
                return true;
    }
}

// The text is gathered piece by piece, because fill() may overwrite the block. When the input ends
// first, out still holds everything read up to there.
bool Cursor::text_through(std::string &out, char const *set)
{
    out.clear();
    for (;;) {
        if (m_pos >= m_len && !fill())
            return false;
        std::size_t start = m_pos;
        for (; m_pos < m_len; ++m_pos)
            if (m_data[m_pos] && std::strchr(set, m_data[m_pos])) {
                out.append(m_data + start, m_pos - start);
                ++m_pos;
                return true;
            }
        out.append(m_data + start, m_len - start);
    }
}

bool Cursor::collect_to(std::string &out, char const *set)
{
    out.clear();
    for (;;) {
        if (m_pos >= m_len && !fill())
            return false;
        std::size_t start = m_pos;
        for (; m_pos < m_len; ++m_pos)
            if (m_data[m_pos] && std::strchr(set, m_data[m_pos])) {
                out.append(m_data + start, m_pos - start);
                return true;
            }
        out.append(m_data + start, m_len - start);
    }
}

// If the set holds a blank, leading blanks must be skipped beforehand: " foo" with a space in the
// set gives an empty token. At the end of input the text is still trimmed and delivered, with
// false as the result.
bool Cursor::token(std::string &out, char const *set)
{
    out.clear();
    bool found = false;
    for (;;) {
        if (m_pos >= m_len && !fill())
            break;
        std::size_t start = m_pos;
        for (; m_pos < m_len; ++m_pos)
            if (m_data[m_pos] && std::strchr(set, m_data[m_pos])) {
                found = true;
                break;
            }
        out.append(m_data + start, m_pos - start);
        if (found)
            break;
    }
    std::size_t b = 0, e = out.size();
    while (b < e && is_blank(static_cast<unsigned char>(out[b])))
        ++b;
    while (e > b && is_blank(static_cast<unsigned char>(out[e - 1])))
        --e;
    if (b != 0 || e != out.size())
        out = out.substr(b, e - b);
    // The cursor stands on the delimiter, so this moves only if that is itself a blank: "foo  bar"
    // cut at a space leaves 'b' next, whereas a '>' stays unread.
    if (found)
        skip_blanks();
    return found;
}

// ---------------------------------------------------------------------------------------------
// Writer

Writer::Writer(kaxSerializer &s) : m_s(s), m_depth(s.GetTab())
{
    // Twice the size at which flush_if_full() sends, which leaves room to append between two
    // checks without reallocating.
    m_buf.reserve(1u << 17);
}

bool Writer::flush()
{
    // Needed before size() - 1 and back() below, which have no meaning for an empty buffer.
    if (m_buf.empty())
        return m_ok;
    // Through the serializer, which may hold text of its own not yet sent: the order stays. The
    // last character goes as the terminator of the text before it.
    StrPtr text(static_cast<unsigned>(m_buf.size() + 1));
    text.StrNCat(m_buf.data(), static_cast<unsigned>(m_buf.size() - 1));
    // For "abc" this passes "ab", length 2 and 'c'. A failure stays recorded in m_ok through later
    // flushes, and the buffer is emptied either way. The destructor drops the result, so call
    // flush() and look at it before the writer goes.
    if (!m_s.WriteText(text, m_buf.size() - 1, m_buf.back()))
        m_ok = false;
    m_buf.clear();
    return m_ok;
}

// ---------------------------------------------------------------------------------------------
// Numbers

namespace {

// strtod and strtol need a terminated text; short fields go through a stack copy.
template <typename F>
auto with_c_text(std::string_view text, F f)
{
    char local[64];
    if (text.size() < sizeof local) {
        std::memcpy(local, text.data(), text.size());
        local[text.size()] = '\0';
        return f(local, text.size());
    }
    std::string copy(text);
    return f(copy.c_str(), copy.size());
}

} // namespace

bool parse_double(std::string_view text, double &v)
{
    if (text.empty()) {
        v = 0.0;
        return true;
    }
    // Plain decimal numbers, the usual case, are read exactly without the C library.
    auto r = std::from_chars(text.data(), text.data() + text.size(), v);
    // Success counts only if the whole text was used. A leading '+' or blank, which from_chars
    // does not accept, goes on to kaxStrToD, which has to reach the last character too.
    if (r.ec == std::errc() && r.ptr == text.data() + text.size())
        return true;
    return with_c_text(text, [&v](char const *c, std::size_t n) {
        char *end = nullptr;
        v = kaxStrToD(c, &end);
        return end == c + n;
    });
}

bool parse_float(std::string_view text, float &v)
{
    double d = 0.0;
    bool ok = parse_double(text, d);
    v = static_cast<float>(d);
    return ok;
}

bool parse_long(std::string_view text, int base, long &v)
{
    return with_c_text(text, [&v, base](char const *c, std::size_t n) {
        char *end = nullptr;
        // Read as long long so that the limits below can be tested even where long has 32 bits;
        // "3000000000" becomes 2147483647.
        long long x = std::strtoll(c, &end, base);
        // The file format was made where long has 32 bits: out-of-range values saturate there.
        if (x > INT_MAX)
            x = INT_MAX;
        if (x < INT_MIN)
            x = INT_MIN;
        v = static_cast<long>(x);
        // The first test makes empty text fail: there end equals both c and c + n.
        return end != c && end == c + n;
    });
}

bool parse_id(std::string_view text, unsigned &v)
{
    // Fast path: optional '-', then up to nine digits.
    std::size_t i = 0, n = text.size();
    bool neg = n > 0 && text[0] == '-';
    if (neg)
        i = 1;
    // Nine digits stay below 2147483647, so x cannot overflow. An empty text, a lone '-' and
    // longer numbers go to parse_long, which rejects or saturates them.
    if (n > i && n - i <= 9) {
        long x = 0;
        std::size_t k = i;
        for (; k < n && text[k] >= '0' && text[k] <= '9'; ++k)
            x = x * 10 + (text[k] - '0');
        if (k == n) {
            // The sign is applied before the change to unsigned, so "-1" gives all bits set.
            v = static_cast<unsigned>(static_cast<int>(neg ? -x : x));
            return true;
        }
    }
    long x = 0;
    bool ok = parse_long(text, 10, x);
    v = static_cast<unsigned>(static_cast<int>(x));
    return ok;
}

bool parse_u32(std::string_view text, int base, unsigned &v)
{
    // Digits only: no blanks, no sign; a value beyond 32 bits fails.
    unsigned long long x = 0;
    if (text.empty())
        return false;
    for (char c : text) {
        // Other characters get 99, which is beyond the bases up to 16 that these digits serve.
        int d = c >= '0' && c <= '9' ? c - '0'
                : c >= 'a' && c <= 'f' ? c - 'a' + 10
                : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                       : 99;
        if (d >= base)
            return false;
        x = x * static_cast<unsigned>(base) + static_cast<unsigned>(d);
        // Testing after each digit keeps x within 32 bits before the next multiplication, so the
        // 64-bit product cannot overflow. On failure v is left as it was.
        if (x > 0xffffffffull)
            return false;
    }
    v = static_cast<unsigned>(x);
    return true;
}

bool parse_floats(std::string_view text, float *v, unsigned n, std::string_view *rest)
{
    for (unsigned i = 0; i < n; ++i) {
        // Each separator ends a field, and an empty field reads as 0: "1,,3" gives 1, 0, 3. Text
        // that runs out early fills the remaining values with 0 and still succeeds.
        std::size_t k = text.find_first_of(", \t\r\n");
        std::string_view field = k == std::string_view::npos ? text : text.substr(0, k);
        text = k == std::string_view::npos ? std::string_view() : text.substr(k + 1);
        if (!parse_float(field, v[i])) {
            if (rest)
                *rest = text;
            return false;
        }
    }
    if (rest)
        *rest = text;
    return true;
}

namespace {
int hex_digit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}
} // namespace

bool parse_color(std::string_view text, kadColor &c)
{
    text = trim_head(text);
    if (!text.empty() && text[0] == '#') {
        text.remove_prefix(1);
        // Starts from the colour's present parts, so pairs that are not there keep them: "#ff80"
        // sets red to 1 and green to 128/255, leaves blue and alpha, and returns false.
        float part[4] = {c.GetR(), c.GetG(), c.GetB(), 1.0f};
        unsigned pairs = 0;
        while (pairs < 4 && text.size() >= 2) {
            int hi = hex_digit(text[0]), lo = hex_digit(text[1]);
            if (hi < 0 || lo < 0)
                break;
            part[pairs++] = static_cast<float>(hi * 16 + lo) / 255.0f;
            text.remove_prefix(2);
        }
        c.SetRGBA(part[0], part[1], part[2], pairs >= 4 ? part[3] : (pairs == 3 ? 1.0f : c.GetA()));
        return pairs >= 3;
    }
    float rgb[3] = {0.0f, 0.0f, 0.0f};
    std::string_view rest;
    bool ok = parse_floats(text, rgb, 3, &rest);
    float alpha = 1.0f;
    // Alpha is optional and never makes the colour fail: if the rest is not exactly one number,
    // alpha stays 1.
    if (ok && !rest.empty()) {
        float a = 0.0f;
        if (parse_float(rest, a))
            alpha = a;
    }
    c.SetRGBA(rgb[0], rgb[1], rgb[2], alpha);
    return ok;
}

void append_g(std::string &out, double v)
{
    // Six digits need at most 13 characters, as in -1.23457e-308, so r.ec needs no test. to_chars
    // writes no terminator, hence the append up to r.ptr.
    char buf[40];
    // to_chars with a precision prints exactly what printf's "%.6g" prints, in the C locale.
    auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, 6);
    out.append(buf, r.ptr);
}

void append_d(std::string &out, int v)
{
    char buf[16];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    out.append(buf, r.ptr);
}

void append_u(std::string &out, unsigned v)
{
    char buf[16];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    out.append(buf, r.ptr);
}

void append_hex(std::string &out, unsigned v)
{
    char buf[16];
    auto r = std::to_chars(buf, buf + sizeof buf, v, 16);
    out.append(buf, r.ptr);
}

void append_color(std::string &out, kadColor const &c, bool hex)
{
    if (hex) {
        out += '#';
        // Alpha 1 can be left out because parse_color assumes 1 when it finds three parts.
        unsigned n = c.GetA() != 1.0f ? 4 : 3;
        for (unsigned i = 0; i < n; ++i) {
            // The fraction is cut off, not rounded: 0.5 gives 127, written "7f". The mask keeps
            // the table indexes below 16 for parts above 1.
            unsigned byte = static_cast<unsigned>(c[i] * 255.0f) & 0xFF;
            char pair[3] = {"0123456789abcdef"[byte >> 4], "0123456789abcdef"[byte & 15], 0};
            out += pair;
        }
        return;
    }
    // Exactly one space between parts: parse_floats would read a second one as an empty field of
    // value 0.
    append_g(out, c.GetR());
    out += ' ';
    append_g(out, c.GetG());
    out += ' ';
    append_g(out, c.GetB());
    if (c.GetA() != 1.0f) {
        out += ' ';
        append_g(out, c.GetA());
    }
}

} // namespace kaxshapetext
