/*
 * Implements a string that owns a heap buffer and keeps a separate pointer to its first live byte.
 * Cutting the front only advances that pointer, while capacity is still counted from the buffer's
 * beginning, so the room checks add the bytes dropped in front. Appending goes through GrowTo,
 * which hands a replaced buffer back to the caller to delete once the new bytes are copied, as
 * they may lie in it. The extracting methods size a new string for its result and fill it with
 * StrNCpy. The case-blind classes take their comparisons from one macro.
 */
#include "StrPtr.h"

#include <cstring>

namespace {

// Smallest power of two (1, 2, 4, ...) that is at least n.
uint32_t PowerOfTwoAtLeast(uint32_t n)
{
    // Asking for 6 gives 8. The loop stops at 0x80000000 because one more shift would give 0 and
    // never end; above that n itself is returned.
    uint32_t c = 1;
    while (c < n && c != 0x80000000u)
        c <<= 1;
    return c < n ? n : c;
}

// Folds only A to Z, whatever the locale; bytes above 127 pass unchanged.
inline char FoldLower(unsigned char c)
{
    return static_cast<char>(c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c);
}

} // namespace

// Returns -1, 0 or 1. Letters compare in lower case, so '_' sorts before 'Z' here, though strcmp
// puts it after.
int kaxStrICmp(char const *a, char const *b)
{
    for (;; ++a, ++b) {
        unsigned char ca = static_cast<unsigned char>(FoldLower(static_cast<unsigned char>(*a)));
        unsigned char cb = static_cast<unsigned char>(FoldLower(static_cast<unsigned char>(*b)));
        if (ca != cb)
            return ca < cb ? -1 : 1;
        if (ca == 0)
            return 0;
    }
}

// ---------------------------------------------------------------------------------------------
// Construction

StrPtr::StrPtr(unsigned capacity)
{
    // The capacity includes the terminator: StrPtr(n + 1) has room for n characters.
    if (capacity == 0)
        capacity = 1; // room for the terminator at least
    m_buffer = new char[capacity];
    m_buffer[0] = 0;
    m_start = m_buffer;
    m_length = 0;
    m_capacity = capacity;
}

StrPtr::StrPtr(char const *text)
{
    // A null text gives the empty string.
    uint32_t n = text ? static_cast<uint32_t>(std::strlen(text)) : 0;
    m_buffer = new char[n + 1];
    if (n)
        std::memcpy(m_buffer, text, n);
    m_buffer[n] = 0;
    m_start = m_buffer;
    m_length = n;
    m_capacity = n + 1;
}

StrPtr::StrPtr(StrPtr const &other)
{
    uint32_t n = other.m_length;
    m_buffer = new char[n + 1];
    // Copies the live bytes by stored length, terminator included; room dropped at the front of
    // the source is not carried over.
    std::memcpy(m_buffer, other.m_start, n + 1);
    m_start = m_buffer;
    m_length = n;
    m_capacity = n + 1;
}

StrPtr::~StrPtr()
{
    delete[] m_buffer;
}

StrPtr &StrPtr::Set(char const *text)
{
    uint32_t n = text ? static_cast<uint32_t>(std::strlen(text)) : 0;
    // Allocated before any member changes, so the string stays as it was if new throws.
    char *fresh = new char[n + 1];
    if (n)
        std::memcpy(fresh, text, n);
    fresh[n] = 0;
    delete[] m_buffer; // only now: text may point into this string
    m_buffer = m_start = fresh;
    m_length = n;
    m_capacity = n + 1;
    return *this;
}

// Reuses the buffer when n bytes and a terminator fit, and rewinds the start to regain room cut
// from the front. The text must not lie in this string: the old buffer is deleted before the copy,
// and memcpy allows no overlap.
void kaxTextBuffer::Assign(char const *text, uint32_t n)
{
    if (n >= m_capacity) {
        char *fresh = new char[n + 1];
        delete[] m_buffer;
        m_buffer = fresh;
        m_capacity = n + 1;
    }
    m_start = m_buffer;
    if (n)
        std::memcpy(m_start, text, n);
    m_start[n] = 0;
    m_length = n;
}

StrPtr &StrPtr::operator=(char const *text)
{
    return Set(text);
}

StrPtr &StrPtr::operator=(StrPtr const &other)
{
    // Passes on only a pointer, so the text is measured to its first zero byte, whereas the copy
    // constructor goes by the stored length.
    return operator=(other.data());
}

// ---------------------------------------------------------------------------------------------
// Comparison

bool StrPtr::operator>=(StrPtr const &o) const { return std::strcmp(m_start, o.m_start) >= 0; }
bool StrPtr::operator<=(StrPtr const &o) const { return std::strcmp(m_start, o.m_start) <= 0; }
bool StrPtr::operator>(StrPtr const &o) const { return std::strcmp(m_start, o.m_start) > 0; }
bool StrPtr::operator<(StrPtr const &o) const { return std::strcmp(m_start, o.m_start) < 0; }
// The text must not be null; strcmp stops at the first zero byte.
bool StrPtr::IsEqual(char const *text) const { return std::strcmp(m_start, text) == 0; }
bool StrPtr::operator==(char const *text) const { return IsEqual(text); }
bool StrPtr::operator!=(char const *text) const { return !IsEqual(text); }

// ---------------------------------------------------------------------------------------------
// Appending

char *StrPtr::GrowTo(uint32_t needed, bool exact)
{
    // Room is counted from start: bytes dropped from the front are not reused in place.
    if (static_cast<uint64_t>(m_start - m_buffer) + needed <= m_capacity)
        return nullptr;
    // Needing 9 bytes gives a capacity of 16, or 9 when exact. The rounding spares a run of small
    // appends from reallocating each time.
    uint32_t newCapacity = exact ? needed : PowerOfTwoAtLeast(needed);
    char *fresh = new char[newCapacity];
    std::memcpy(fresh, m_start, m_length + 1);
    // Returned instead of deleted, because the caller may still have to read from it. When nothing
    // was replaced the caller gets null, on which delete[] does nothing.
    char *old = m_buffer;
    m_buffer = m_start = fresh;
    m_capacity = newCapacity;
    return old;
}

StrPtr &StrPtr::Add(char const *text)
{
    if (!text || !*text)
        return *this;
    uint32_t n = static_cast<uint32_t>(std::strlen(text));
    uint32_t total = m_length + n;
    char *old = GrowTo(total + 1, false);
    std::memcpy(m_start + m_length, text, n + 1);
    m_length = total;
    delete[] old; // text may have pointed into the replaced buffer
    return *this;
}

StrPtr &StrPtr::operator+=(char c)
{
    // A zero would count in m_length yet end the text for the strlen and strcmp based methods.
    if (c == 0)
        return *this;
    char *old = GrowTo(m_length + 2, false);
    m_start[m_length] = c;
    m_start[m_length + 1] = 0;
    ++m_length;
    delete[] old;
    return *this;
}

StrPtr &StrPtr::StrNCat(char const *bytes, unsigned n)
{
    // Takes exactly n bytes, zeros included, unlike the C strncat, which stops at a zero.
    uint32_t total = m_length + n;
    char *old = GrowTo(total + 1, true);
    if (n)
        std::memmove(m_start + m_length, bytes, n);
    m_start[total] = 0;
    m_length = total;
    delete[] old;
    return *this;
}

unsigned StrPtr::StrLen() const
{
    return m_length;
}

unsigned StrPtr::CulcLen()
{
    // Needed when the buffer's text was changed without m_length following; StrLen only returns
    // the stored count.
    m_length = static_cast<uint32_t>(std::strlen(m_start));
    return m_length;
}

// ---------------------------------------------------------------------------------------------
// Extracting

StrPtr &StrPtr::StrNCpy(char const *bytes, unsigned n)
{
    char *old = nullptr;
    // The extra byte is for the terminator. A replaced buffer is deleted last, as bytes may point
    // into it, and memmove covers overlap when the buffer stays.
    if (static_cast<uint64_t>(m_start - m_buffer) + n + 1 > m_capacity) {
        old = m_buffer;
        m_buffer = m_start = new char[n + 1];
        m_capacity = n + 1;
    }
    if (n)
        std::memmove(m_start, bytes, n);
    m_start[n] = 0;
    m_length = n;
    delete[] old;
    return *this;
}

StrPtr StrPtr::Left(unsigned n) const
{
    if (n > m_length)
        n = m_length;
    // Exactly the room StrNCpy needs, so it does not allocate again.
    StrPtr r(n + 1);
    r.StrNCpy(m_start, n);
    return r;
}

StrPtr StrPtr::Right(unsigned n) const
{
    if (n > m_length)
        n = m_length;
    StrPtr r(n + 1);
    // Right(2) of "abcdef" starts at byte 4 and gives "ef".
    r.StrNCpy(m_start + (m_length - n), n);
    return r;
}

StrPtr StrPtr::Mid(unsigned pos, unsigned n) const
{
    // Clamping pos first keeps m_length - pos from wrapping, and comparing n with that rest avoids
    // the sum pos + n. Mid(4, 10) of "abcdef" gives "ef".
    if (pos > m_length)
        pos = m_length;
    if (n > m_length - pos)
        n = m_length - pos;
    StrPtr r(n + 1);
    r.StrNCpy(m_start + pos, n);
    return r;
}

// ---------------------------------------------------------------------------------------------
// Cutting

StrPtr &StrPtr::CutTail(unsigned n)
{
    if (n > m_length)
        n = m_length;
    m_length -= n;
    m_start[m_length] = 0;
    return *this;
}

StrPtr &StrPtr::CutTail(char const *set)
{
    // strchr also finds the set's own terminator, so trailing zero bytes are cut too.
    while (m_length > 0 && std::strchr(set, m_start[m_length - 1]) != nullptr)
        --m_length;
    m_start[m_length] = 0;
    return *this;
}

StrPtr &StrPtr::CutOff(unsigned n)
{
    if (n > m_length)
        n = m_length;
    // No bytes move. The room in front stays unused until the buffer is replaced or the start is
    // rewound.
    m_start += n;
    m_length -= n;
    return *this;
}

StrPtr &StrPtr::CutOff(char const *set)
{
    return CutOff(static_cast<unsigned>(std::strspn(m_start, set)));
}

StrPtr StrPtr::Delimit(char const *set)
{
    unsigned n = static_cast<unsigned>(std::strcspn(m_start, set));
    StrPtr token(n + 1);
    token.StrNCpy(m_start, n);
    // Drops the one delimiter along with the token, if there is one. "a,,b" yields "a", then an
    // empty token, then "b"; an emptied string goes on yielding empty tokens, so callers must test
    // the length.
    CutOff(n < m_length ? n + 1 : n);
    return token;
}

bool StrPtr::Trim(char const *pattern)
{
    char const *hit = std::strstr(m_start, pattern);
    if (!hit)
        return false;
    // Everything up to and including the first match goes: "key=val" with "=" leaves "val".
    // Without a match the string is unchanged.
    CutOff(static_cast<unsigned>(hit - m_start + std::strlen(pattern)));
    return true;
}

namespace {
// Bytes 0x81 to 0x9F open a two-byte character here.
inline bool IsLeadByte(char c)
{
    unsigned char u = static_cast<unsigned char>(c);
    return u >= 0x81 && u <= 0x9F;
}
} // namespace

unsigned StrPtr::MBStrLen() const
{
    unsigned leads = 0;
    for (uint32_t i = 0; i < m_length;) {
        if (IsLeadByte(m_start[i])) {
            ++leads;
            // The second byte is skipped unread, since it may itself fall in the lead range. Bytes
            // 41 82 A0 42 hold one lead, so the result is 4 - 1 = 3.
            i += 2;
        } else {
            ++i;
        }
    }
    return m_length - leads;
}

StrPtr &StrPtr::MBCutTail(unsigned n)
{
    unsigned count = MBStrLen();
    if (n >= count) {
        m_start = m_buffer;
        m_length = 0;
        m_start[0] = 0;
        return *this;
    }
    // Keep the bytes of the first count - n characters.
    unsigned keep = count - n;
    // Counted from the front, because a byte seen from the end does not tell whether it is a
    // second half. Cutting one character from 41 82 A0 42 keeps two, which are 3 bytes.
    uint32_t bytes = 0;
    for (unsigned c = 0; c < keep && bytes < m_length; ++c)
        bytes += IsLeadByte(m_start[bytes]) ? 2 : 1;
    if (bytes > m_length) // a lead byte as the very last byte
        bytes = m_length;
    return CutTail(m_length - bytes);
}

// ---------------------------------------------------------------------------------------------
// Case-blind strings

#define KAX_NC_STRING_BODIES(X)                                                                    \
    bool X::operator>=(StrPtr const &o) const { return StrPtr::operator>=(o); }                   \
    bool X::operator<=(StrPtr const &o) const { return StrPtr::operator<=(o); }                   \
    bool X::operator>(StrPtr const &o) const { return StrPtr::operator>(o); }                     \
    bool X::operator<(StrPtr const &o) const { return StrPtr::operator<(o); }                     \
    bool X::IsEqual(char const *t) const { return kaxStrICmp(data(), t) == 0; }                   \
    bool X::operator==(char const *t) const { return IsEqual(t); }                                \
    bool X::operator!=(char const *t) const { return !IsEqual(t); }                               \
    bool X::operator>=(X const &o) const { return kaxStrICmp(data(), o.data()) >= 0; }            \
    bool X::operator<=(X const &o) const { return kaxStrICmp(data(), o.data()) <= 0; }            \
    bool X::operator>(X const &o) const { return kaxStrICmp(data(), o.data()) > 0; }              \
    bool X::operator<(X const &o) const { return kaxStrICmp(data(), o.data()) < 0; }              \
    bool X::IsEqual(StrPtr const &o) const { return std::strcmp(data(), o.data()) == 0; }         \
    bool X::IsEqual(X const &o) const { return kaxStrICmp(data(), o.data()) == 0; }               \
    bool X::operator==(StrPtr const &o) const { return IsEqual(o); }                              \
    bool X::operator==(X const &o) const { return IsEqual(o); }                                   \
    bool X::operator!=(StrPtr const &o) const { return !IsEqual(o); }                             \
    bool X::operator!=(X const &o) const { return !IsEqual(o); }

// Case is ignored against plain text and the same class, but a StrPtr operand compares exactly: an
// NCStrPtr "ABC" equals the literal "abc", not a StrPtr holding "abc".
KAX_NC_STRING_BODIES(NCStrPtr)
KAX_NC_STRING_BODIES(NCRegularStrPtr)

#undef KAX_NC_STRING_BODIES
