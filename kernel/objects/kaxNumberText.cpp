#include "kaxNumberText.h"

#include <charconv>
#include <clocale>
#include <cstdlib>
#include <locale.h>

std::size_t kaxFormatG(char *buf, std::size_t size, double v, int precision)
{
    auto r = std::to_chars(buf, buf + size - 1, v, std::chars_format::general, precision);
    *r.ptr = '\0';
    return static_cast<std::size_t>(r.ptr - buf);
}

double kaxStrToD(char const *text, char **end)
{
    static locale_t const c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
    return strtod_l(text, end, c);
}
