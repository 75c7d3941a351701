#pragma once
// Registry text lookup exported beside the enciphered scene-file functions.
#include <windows.h>

#include "StrPtr.h"

// The text of a string (REG_SZ) value of at most 260 bytes below an open root key; the empty
// string when the key does not open for reading, the value is missing, too long or not a string.
StrPtr gGetStringFromRegistry(HKEY root, const char *keyPath, const char *valueName);
