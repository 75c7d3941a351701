#pragma once
// The few operating-system services the scene-file cipher needs beyond the C++ library.
#include <cstddef>
#include <cstdint>
#include <cstdio>

// Fills `size` bytes from the system random source; false when it fails.
bool kaxCipherSystemRandom(uint8_t *out, size_t size);
// Flushes a written file to the disk; false when that fails.
bool kaxCipherSyncFile(std::FILE *file);
