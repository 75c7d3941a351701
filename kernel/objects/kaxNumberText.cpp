#include "kaxNumberText.h"

#include <charconv>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <clocale>
#include <cstdlib>
#include <locale.h>

namespace {

// Powers of ten held exactly: by a double up to 1e22, by an x87 long double (64-bit mantissa)
// up to 1e27.
template <typename Real>
constexpr Real kPow10[] = {1e0L,  1e1L,  1e2L,  1e3L,  1e4L,  1e5L,  1e6L,  1e7L,  1e8L,  1e9L,
                           1e10L, 1e11L, 1e12L, 1e13L, 1e14L, 1e15L, 1e16L, 1e17L, 1e18L, 1e19L,
                           1e20L, 1e21L, 1e22L, 1e23L, 1e24L, 1e25L, 1e26L, 1e27L};
template <typename Real>
constexpr int kExactPow10 = sizeof(Real) == sizeof(double) ? 22 : 27;

// Digit pairs "00" to "99".
constexpr char kPairs[] = "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
                          "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
                          "8081828384858687888990919293949596979899";

// The eight decimal digits of x (below 10^8) as the bytes of a little-endian word, made in
// two independent halves so the divisions do not wait on each other, and kept in a register
// (storing pairs and loading the word back would stall the load).
inline std::uint64_t EightDigits(std::uint32_t x)
{
    std::uint32_t const hi = x / 10000, lo = x % 10000;
    auto pair = [](std::uint32_t v) {
        std::uint16_t p;
        std::memcpy(&p, kPairs + 2 * v, 2);
        return static_cast<std::uint64_t>(p);
    };
    return pair(hi / 100) | pair(hi % 100) << 16 | pair(lo / 100) << 32 | pair(lo % 100) << 48;
}

// How many of the eight digits remain when trailing zeros are dropped (0 when all are zeros);
// the last digit is the top byte.
inline int KeptOfEight(std::uint64_t word)
{
    std::uint64_t const diff = word ^ 0x3030303030303030ull;
    return diff ? 8 - __builtin_clzll(diff) / 8 : 0;
}

// The Digits (8 or 16) decimal digits of q (below 10^Digits) at d; answers how many remain when
// trailing zeros are dropped (at least one).
template <int Digits>
int PutDigits(char *d, std::uint64_t q)
{
    static_assert(Digits == 8 || Digits == 16);
    if constexpr (Digits == 16) {
        std::uint64_t const high = EightDigits(static_cast<std::uint32_t>(q / 100000000u));
        std::uint64_t const low = EightDigits(static_cast<std::uint32_t>(q % 100000000u));
        std::memcpy(d, &high, 8);
        std::memcpy(d + 8, &low, 8);
        int const kept = KeptOfEight(low);
        if (kept > 0)
            return 8 + kept;
        int const first = KeptOfEight(high);
        return first > 0 ? first : 1;
    } else {
        std::uint64_t const word = EightDigits(static_cast<std::uint32_t>(q));
        std::memcpy(d, &word, 8);
        int const kept = KeptOfEight(word);
        return kept > 0 ? kept : 1;
    }
}

// The text "%g" gives for the sign, the significant digits (no trailing zeros, at least one) and
// the decimal exponent of the first digit, at the given precision (at most 16). `digits` may be
// read 16 characters past `count`, and `buf` holds 64 characters: the digits are copied in
// blocks of a fixed size and the end put where the text ends.
std::size_t PutG(char *buf, bool negative, char const *digits, int count, int exp10, int precision)
{
    char *o = buf;
    *o = '-';
    o += negative ? 1 : 0;
    if (exp10 < -4 || exp10 >= precision) {
        *o++ = digits[0];
        if (count > 1) {
            *o++ = '.';
            std::memcpy(o, digits + 1, 16);
            o += count - 1;
        }
        *o++ = 'e';
        *o++ = exp10 < 0 ? '-' : '+';
        unsigned e = static_cast<unsigned>(exp10 < 0 ? -exp10 : exp10);
        if (e >= 100) {
            *o++ = static_cast<char>('0' + e / 100);
            e %= 100;
        }
        std::memcpy(o, kPairs + 2 * e, 2);
        o += 2;
    } else if (exp10 >= 0) {
        int const whole = exp10 + 1;
        std::memcpy(o, digits, 16);
        if (count <= whole) {
            // Zeros up to the decimal point (at most 16 places in all).
            std::memset(o + count, '0', 16);
            o += whole;
        } else {
            o += whole;
            *o++ = '.';
            std::memcpy(o, digits + whole, 16);
            o += count - whole;
        }
    } else {
        // "0." and up to three zeros before the digits.
        std::memcpy(o, "0.000", 5);
        o += 1 - exp10;
        std::memcpy(o, digits, 16);
        o += count;
    }
    *o = '\0';
    return static_cast<std::size_t>(o - buf);
}

// "%.<Digits>g" of a normal v by one correctly rounded scaling into [10^(Digits-1), 10^Digits) in
// Real arithmetic: with v held in `bits` significant bits, the result is off by at most
// 10^Digits * 2^-(mantissa of Real) (below 1.2e-8 for floats at 8 digits in doubles, 5.5e-4 for
// doubles at 16 digits in x87 long doubles), so its rounding to a whole number is the rounding of
// the exact value unless that lies within `slack` of a half. False when it cannot tell (near
// halves, values far from 1) and the general path must decide.
template <int Digits, typename Real>
bool FormatScaled(char *buf, double v, Real slack, std::size_t &length)
{
    Real const a = static_cast<Real>(std::fabs(v));
    std::uint64_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    int const exp2 = static_cast<int>((bits >> 52) & 0x7FF) - 1023;
    // floor(exp2 * log10(2)), or one below the decimal exponent of v.
    int exp10 = (exp2 * 78913) >> 18;
    Real scaled = 0;
    for (int tries = 0;; ++tries) {
        int const shift = Digits - 1 - exp10;
        if (shift > kExactPow10<Real> || shift < -kExactPow10<Real> || tries == 2)
            return false;
        scaled = shift >= 0 ? a * kPow10<Real>[shift] : a / kPow10<Real>[-shift];
        if (scaled < kPow10<Real>[Digits - 1])
            --exp10;
        else if (scaled >= kPow10<Real>[Digits])
            ++exp10;
        else
            break;
    }
    auto q = static_cast<std::uint64_t>(scaled);
    Real const frac = scaled - static_cast<Real>(q);
    Real const off = frac - static_cast<Real>(0.5);
    if (off < slack && off > -slack)
        return false;
    if (off > 0 && ++q == static_cast<std::uint64_t>(kPow10<double>[Digits])) {
        q /= 10;
        ++exp10;
    }
    char digits[32];
    int const count = PutDigits<Digits>(digits, q);
    length = PutG(buf, v < 0, digits, count, exp10, Digits);
    return true;
}

// "%.<Digits>g" of a normal v from 1e-7 up to 10^Digits in whole-number arithmetic: v is m * 2^e
// exactly, so v * 10^shift is m * 10^shift (below 2^127 for shift up to 22) moved right by -e,
// and its whole part, remainder and half are exact. False (the caller decides) outside that range
// and for an exact half, where printf's own rule of rounding applies.
template <int Digits>
bool FormatExact(char *buf, double v, std::size_t &length)
{
    static constexpr unsigned __int128 kPow10Exact[] = {
        1ull,
        10ull,
        100ull,
        1000ull,
        10000ull,
        100000ull,
        1000000ull,
        10000000ull,
        100000000ull,
        1000000000ull,
        10000000000ull,
        100000000000ull,
        1000000000000ull,
        10000000000000ull,
        100000000000000ull,
        1000000000000000ull,
        10000000000000000ull,
        100000000000000000ull,
        1000000000000000000ull,
        10000000000000000000ull,
        static_cast<unsigned __int128>(10000000000000000000ull) * 10,
        static_cast<unsigned __int128>(10000000000000000000ull) * 100,
        static_cast<unsigned __int128>(10000000000000000000ull) * 1000,
    };
    std::uint64_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    int const biased = static_cast<int>((bits >> 52) & 0x7FF);
    if (biased == 0 || biased == 0x7FF)
        return false;
    std::uint64_t const m = (bits & ((1ull << 52) - 1)) | (1ull << 52);
    int const e2 = biased - 1075;
    // floor(exp2 * log10(2)): the decimal exponent of v or one below it; one comparison with the
    // power of ten above mostly settles which (the loop below corrects a wrong guess).
    int exp10 = ((biased - 1023) * 78913) >> 18;
    static constexpr double kPow10Near[] = {1e-16, 1e-15, 1e-14, 1e-13, 1e-12, 1e-11, 1e-10, 1e-9, 1e-8, 1e-7,
                                            1e-6,  1e-5,  1e-4,  1e-3,  1e-2,  1e-1,  1e0,   1e1,  1e2,  1e3,
                                            1e4,   1e5,   1e6,   1e7,   1e8,   1e9,   1e10,  1e11, 1e12, 1e13,
                                            1e14,  1e15,  1e16,  1e17,  1e18,  1e19,  1e20,  1e21, 1e22, 1e23};
    if (exp10 + 1 >= -16 && exp10 + 1 <= 23 && std::fabs(v) >= kPow10Near[exp10 + 1 + 16])
        ++exp10;
    std::uint64_t q = 0;
    for (int tries = 0;; ++tries) {
        int const shift = Digits - 1 - exp10;
        if (shift < 0 || shift > 22 || tries == 2)
            return false;
        unsigned __int128 const p = static_cast<unsigned __int128>(m) * kPow10Exact[shift];
        unsigned __int128 whole;
        bool up = false;
        if (e2 >= 0) {
            if (e2 > 10)
                return false;
            whole = p << e2;
        } else {
            int const down = -e2;
            if (down >= 127)
                return false;
            whole = p >> down;
            unsigned __int128 const rest = p & ((static_cast<unsigned __int128>(1) << down) - 1);
            unsigned __int128 const half = static_cast<unsigned __int128>(1) << (down - 1);
            if (rest == half)
                return false;
            up = rest > half;
        }
        if (whole < kPow10Exact[Digits - 1]) {
            --exp10;
            continue;
        }
        if (whole >= kPow10Exact[Digits]) {
            ++exp10;
            continue;
        }
        q = static_cast<std::uint64_t>(whole) + (up ? 1 : 0);
        break;
    }
    if (q == static_cast<std::uint64_t>(kPow10Exact[Digits])) {
        q /= 10;
        ++exp10;
    }
    char digits[32];
    int const count = PutDigits<Digits>(digits, q);
    length = PutG(buf, v < 0, digits, count, exp10, Digits);
    return true;
}

} // namespace

std::size_t kaxFormatG(char *buf, std::size_t size, double v, int precision)
{
    // The scene text writes floats at 8 digits and doubles at 16; those go the short way when it
    // decides the digits surely. Below the normal range the exponent bits say nothing.
    if (size == 0)
        return 0;
    if (size < 64) {
        // The short ways write in blocks of a fixed size: they need the room.
        char wide[64];
        std::size_t const n = kaxFormatG(wide, sizeof wide, v, precision);
        if (n + 1 <= size) {
            std::memcpy(buf, wide, n + 1);
            return n;
        }
        auto r = std::to_chars(buf, buf + size - 1, v, std::chars_format::general, precision);
        *r.ptr = '\0';
        return static_cast<std::size_t>(r.ptr - buf);
    }
    if (std::isfinite(v) && std::fabs(v) >= DBL_MIN) {
        std::size_t length = 0;
        if (precision == 16 && FormatExact<16>(buf, v, length))
            return length;
        if (precision == 8 && static_cast<double>(static_cast<float>(v)) == v &&
            (FormatExact<8>(buf, v, length) || FormatScaled<8, double>(buf, v, 1e-6, length)))
            return length;
        if constexpr (std::numeric_limits<long double>::digits >= 64)
            if (precision == 16 && FormatScaled<16, long double>(buf, v, 1e-3L, length))
                return length;
    }
    auto r = std::to_chars(buf, buf + size - 1, v, std::chars_format::general, precision);
    *r.ptr = '\0';
    return static_cast<std::size_t>(r.ptr - buf);
}

double kaxStrToD(char const *text, char **end)
{
    static locale_t const c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
    return strtod_l(text, end, c);
}
