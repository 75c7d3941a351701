#pragma once
// Number texts of the scene text and of printed values, always in the C locale whatever the
// process locale is.
#include <cstddef>

// printf's "%.<precision>g" of v; returns the text length (cut short to fit
// the buffer; 64 bytes take any number without a second copy).
std::size_t kaxFormatG(char *buf, std::size_t size, double v, int precision);
// strtod in the C locale.
double kaxStrToD(char const *text, char **end);
