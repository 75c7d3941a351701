// Fuzz target for the runtime's default texture loader: any bytes in a ".bmp" file either give an
// image whose every pixel can be read, or null, never a crash, an overrun or a hang.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "SgTraverse.h"

extern "C" int LLVMFuzzerTestOneInput(uint8_t const *data, size_t size) {
  static std::string const path = [] {
    char const *tmp = std::getenv("TMPDIR");
    return std::string(tmp && *tmp ? tmp : "/tmp") + "/vrml_bmp_fuzz." + std::to_string(getpid()) + ".BMP";
  }();
  std::FILE *f = std::fopen(path.c_str(), "wb");
  if (!f) return 0;
  std::fwrite(data, 1, size, f);
  std::fclose(f);
  int components = 0;
  unsigned char handled = 0;
  SgLoadedImage *image = SgDefaultTextureLoader(path.c_str(), &components, &handled);
  if (!handled) std::abort();  // the name ends in ".BMP"
  if (image) {
    if (components != 3 || image->width <= 0 || image->height <= 0 || !image->pixels) std::abort();
    size_t n = static_cast<size_t>(image->width) * static_cast<size_t>(image->height) * 3;
    unsigned sum = 0;
    for (size_t i = 0; i < n; i++) sum += image->pixels[i];
    // Every byte was written: the sanitizers see a read past the end, the sum keeps the loop.
    if (sum == 0xFFFFFFFFu) std::printf("%u\n", sum);
    std::free(image->pixels);
    std::free(image);
  }
  return 0;
}
