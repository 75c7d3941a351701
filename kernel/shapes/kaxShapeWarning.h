#pragma once
// The warning the shape reader gives after it had to repair a shape. The host installs how it is
// shown (a task-modal warning box without owner); without one it is not shown.
#include "StrPtr.h"

using kaxShapeWarningFunc = void (*)(StrPtr const &text, StrPtr const &caption);

// Installs the function; answers the one installed before.
kaxShapeWarningFunc kaxSetShapeWarning(kaxShapeWarningFunc f);
void kaxShowShapeWarning(StrPtr const &text, StrPtr const &caption);
