// The proximity debug log.
#include "brBVTree.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

namespace {

FILE *g_log = nullptr;

}  // namespace

int brBVLog(char const *fmt, ...) {
  if (!g_log) {
    char const *path = std::getenv("_BR_DBG_BVTREE");
    if (!path) return 0;
    FILE *f = std::fopen(path, "w+");
    if (!f) return 0;
    std::setvbuf(f, nullptr, _IONBF, 0);
    g_log = f;
  }
  va_list ap;
  va_start(ap, fmt);
  int r = std::vfprintf(g_log, fmt, ap);
  va_end(ap);
  return r;
}
