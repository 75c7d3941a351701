// Arbitrary bytes as a packed file: read through a packed stream, and unpacked into a file through
// the layer's unpack. Neither may crash, hang or overrun; a stream that reads to its end must give
// what the unpack wrote, and a failed unpack leaves no file.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "xvlPacked.h"

namespace {
std::string Folder() {
  char const *dir = std::getenv("TMPDIR");
  std::string d = dir && *dir ? dir : "/tmp";
  return d + "/meshpacked_fuzz." + std::to_string(getpid());
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  static std::string const in = Folder() + ".in", out = Folder() + ".out";
  static bool limited = (xvlSetUnpackLimit(8u << 20), true);
  (void)limited;
  FILE *f = std::fopen(in.c_str(), "wb");
  if (!f) return 0;
  std::fwrite(data, 1, size, f);
  std::fclose(f);
  std::string streamed;
  int last = -2;
  if (xvlPackedStream *s = xvlOpenPacked(in.c_str())) {
    char buf[4096];
    while ((last = xvlReadPacked(s, buf, sizeof buf)) > 0) streamed.append(buf, static_cast<size_t>(last));
    xvlClosePacked(s);
  }
  std::remove(out.c_str());
  int r = xvlUncompressFile(in.c_str(), out.c_str());
  FILE *g = std::fopen(out.c_str(), "rb");
  if (r != 0 && g) std::abort();
  if (r == 0) {
    if (!g || last != 0) std::abort();
    std::string unpacked;
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, g)) > 0) unpacked.append(buf, n);
    if (unpacked != streamed) std::abort();
  }
  if (g) std::fclose(g);
  std::remove(out.c_str());
  unsigned char area[64];
  xvlProbeFile(in.c_str(), area);
  return 0;
}
