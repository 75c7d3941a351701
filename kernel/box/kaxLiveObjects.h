#pragma once
// The boxes and models alive in the process, so a name read from a text that points at an
// object deleted since finds nothing.
#include <unordered_set>

namespace kaxLiveObjects {
std::unordered_set<void const *> &Set();
} // namespace kaxLiveObjects
