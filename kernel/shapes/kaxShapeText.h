#pragma once
// The character level of the shape text: a reading cursor over a serializer's channel, a writing
// buffer in front of it, and the number parsers and printers of the text's fields. Shared by the
// shape text reader and writer; not part of the kernel's interface.
#include <cstddef>
#include <string>
#include <string_view>

#include "kaxIO.h"

class kaxSerializer;
class kadColor;
class kadPoint;
class kadTuple4;

namespace kaxshapetext {

inline bool is_blank(int c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// Reads a serializer's input: in place when the serializer reads its bytes in memory, else the
// channel in blocks. When done the input stands right behind the last character used.
class Cursor {
public:
    explicit Cursor(kaxSerializer &s);
    ~Cursor() { finish(); }
    Cursor(Cursor const &) = delete;
    Cursor &operator=(Cursor const &) = delete;

    // The next character, -1 at the end of the input.
    int peek()
    {
        if (m_pos < m_len)
            return static_cast<unsigned char>(m_data[m_pos]);
        return fill() ? static_cast<unsigned char>(m_data[m_pos]) : -1;
    }
    int get()
    {
        int c = peek();
        if (c >= 0)
            ++m_pos;
        return c;
    }
    bool at_end() { return peek() < 0; }
    void skip_blanks()
    {
        for (int c; (c = peek()) >= 0 && is_blank(c);)
            ++m_pos;
    }
    // Steps past the first character of `set` (false when the input ends first).
    bool seek_past(char const *set);
    // Steps up to the first character of `set`, leaving it unread.
    bool seek_to(char const *set);
    // The text up to the first character of `set` (left unread), trimmed of blanks at both ends;
    // blanks behind it are skipped. False when the input ends first.
    bool token(std::string &out, char const *set);
    // The text up to the first character of `set`, which is consumed; false at the end of input.
    bool text_through(std::string &out, char const *set);
    // The text up to the first character of `set`, which stays unread; false at the end of input.
    bool collect_to(std::string &out, char const *set);
    // Puts the input right behind the last character taken and gives it back to the serializer.
    void finish();

private:
    bool fill();
    bool fill_channel();
    bool fill_dropping_cr();
    // Where the input stands after the first `taken` characters of the current block.
    unsigned long view_position(std::size_t taken) const;

    kaxSerializer &m_s;
    kaxIO *m_io = nullptr;
    kaxIOView m_view;
    bool m_inPlace = false;
    unsigned long m_viewPos = 0; // in place, dropping carriage returns: view position of m_data[0]
    unsigned long m_viewEnd = 0; // ... and behind the block's last character
    long m_base = 0;             // channel: position of m_data[0]
    char const *m_data;
    std::size_t m_pos = 0;
    std::size_t m_len = 0;
    bool m_linear = true; // channel block reads map one to one onto channel positions
    bool m_ended = false;
    bool m_finished = false;
    char m_buf[1 << 16];
};

// Collects the text and hands it to the channel in large blocks; depth is the serializer's.
class Writer {
public:
    explicit Writer(kaxSerializer &s);
    ~Writer() { flush(); }
    Writer(Writer const &) = delete;
    Writer &operator=(Writer const &) = delete;

    void put(char c) { m_buf += c; }
    void put(std::string_view text) { m_buf.append(text); }
    void tabs() { m_buf.append(static_cast<std::size_t>(m_depth > 0 ? m_depth : 0), '\t'); }
    void inc() { ++m_depth; }
    void dec() { --m_depth; }
    int depth() const { return m_depth; }
    std::string &buffer() { return m_buf; }
    bool flush_if_full()
    {
        return m_buf.size() < (1u << 16) || flush();
    }
    bool flush();
    bool ok() const { return m_ok; }

private:
    kaxSerializer &m_s;
    std::string m_buf;
    int m_depth;
    bool m_ok = true;
};

// Whole-text parsers; the value parsed so far is stored even when they fail.
bool parse_float(std::string_view text, float &v);   // strtod syntax; empty text gives 0
bool parse_double(std::string_view text, double &v); // strtod syntax; empty text gives 0
bool parse_long(std::string_view text, int base, long &v); // strtol syntax, 32-bit range
bool parse_id(std::string_view text, unsigned &v);   // decimal, signed bits ("-1" all set)
bool parse_u32(std::string_view text, int base, unsigned &v); // digits only, unsigned 32-bit range
// 2, 3 or 4 floats split at single ", \t\r\n" characters; stops at the first that fails.
bool parse_floats(std::string_view text, float *v, unsigned n, std::string_view *rest = nullptr);
bool parse_color(std::string_view text, kadColor &c);

// "%g", "%d", lower-case hexadecimal.
void append_g(std::string &out, double v);
void append_d(std::string &out, int v);
void append_u(std::string &out, unsigned v);
void append_hex(std::string &out, unsigned v);
// Decimal "r g b[ a]" (alpha only when not 1) or "#rrggbb[aa]".
void append_color(std::string &out, kadColor const &c, bool hex);

inline std::string_view trim_tail(std::string_view t)
{
    while (!t.empty() && is_blank(static_cast<unsigned char>(t.back())))
        t.remove_suffix(1);
    return t;
}
inline std::string_view trim_head(std::string_view t)
{
    while (!t.empty() && is_blank(static_cast<unsigned char>(t.front())))
        t.remove_prefix(1);
    return t;
}
// The text up to the first `sep` (all of it when none); `rest` takes what follows the separator.
inline std::string_view split(std::string_view t, char sep, std::string_view &rest, bool &found)
{
    std::size_t k = t.find(sep);
    if (k == std::string_view::npos) {
        rest = std::string_view();
        found = false;
        return t;
    }
    rest = t.substr(k + 1);
    found = true;
    return t.substr(0, k);
}

} // namespace kaxshapetext
