/*
 * Holds the one installed warning function and passes each warning to it, dropping the warning
 * while none is installed.
 */
#include "kaxShapeWarning.h"

namespace {
kaxShapeWarningFunc g_warning = nullptr;
}

kaxShapeWarningFunc kaxSetShapeWarning(kaxShapeWarningFunc f)
{
    kaxShapeWarningFunc old = g_warning;
    g_warning = f;
    return old;
}

void kaxShowShapeWarning(StrPtr const &text, StrPtr const &caption)
{
    if (g_warning)
        g_warning(text, caption);
}
