#pragma once
// Number texts of the scene text and of printed values, always in the C locale whatever the
// process locale is.
#include <cstddef>

// printf's "%.<precision>g" of v; returns the text length (buffer of at least 32 bytes).
std::size_t kaxFormatG(char *buf, std::size_t size, double v, int precision);
// strtod in the C locale.
double kaxStrToD(char const *text, char **end);
