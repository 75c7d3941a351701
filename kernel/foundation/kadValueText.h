// Printing of the plain value types (C-locale "%g" numbers, appended to a string) and conversion
// of line ends between LF, CR and CR LF.
#pragma once

#include "StrPtr.h"
#include "kadPoint.h"
#include "kadTuple4.h"
#include "kadVector3.h"

void PrintTuple4(StrPtr &out, kadTuple4 const &t);     // "(%g, %g, %g) [%g]"
void PrintVector3(StrPtr &out, kadVector3 const &v);   // "(%g, %g, %g)"
void PrintTexCoord(StrPtr &out, kadPoint const &p);    // "%g %g"

// The style of the whole text is judged once, from its first line end.
StrPtr ConvToLF(StrPtr const &text);
StrPtr ConvToCR(StrPtr const &text);
StrPtr ConvToCRLF(StrPtr const &text);

// Appends a number as the C library's "%g" prints it in the C locale, whatever the process
// locale is.
void kaxAppendNumberG(StrPtr &out, double value);
