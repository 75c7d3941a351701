#pragma once
// Peak resident memory of the process over a stretch of work, for benchmarks that set ours beside
// a peer: read from the kernel's own counters, so that mapped blocks and pages the allocator holds
// count as much as the heap's arena.
#include <malloc.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

// A line "Name: N kB" of /proc/self/status, in bytes (0 when it cannot be read).
inline double StatusBytes(char const *name) {
  std::FILE *f = std::fopen("/proc/self/status", "r");
  if (!f) return 0.0;
  char line[256];
  double r = 0.0;
  std::size_t n = std::strlen(name);
  while (std::fgets(line, sizeof line, f))
    if (std::strncmp(line, name, n) == 0) {
      r = std::atof(line + n) * 1024.0;
      break;
    }
  std::fclose(f);
  return r;
}

// Peak resident memory of what runs after it: free heap pages go back to the system and the
// high-water mark is reset, so that the peak counts what the work in between held at once.
class PeakMem {
public:
  PeakMem() {
    malloc_trim(0);
    if (std::FILE *f = std::fopen("/proc/self/clear_refs", "w")) {
      std::fputs("5", f);
      std::fclose(f);
    }
    m_base = StatusBytes("VmRSS:");
  }
  double Bytes() const { return StatusBytes("VmHWM:") - m_base; }

private:
  double m_base;
};
