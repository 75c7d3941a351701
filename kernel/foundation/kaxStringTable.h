#pragma once
// The kernel's string table: captions of the value types and of the scene slots, the default
// font face and the kernel's messages, read by id.
#include "StrPtr.h"

// The text of string `id`; the empty string for an id the table does not hold.
StrPtr LoadResString(unsigned id);
