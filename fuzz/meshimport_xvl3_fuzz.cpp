// XVL3 documents, plain or packed, through the whole import: the read into the kernel model (with
// composite, Gregory and stored polygon faces and textures held as bytes in the document), the
// tessellation and the conversion into a shape and into boxes.
// Input: the document; its last byte picks the division number and the tessellation mode.
#include "meshimport_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  using namespace importfuzz;
  Kernel();
  std::string const &dir = ScratchFolder("meshimport_xvl3_fuzz");
  if (dir.empty() || size > (1u << 20)) return 0;
  std::string const path = dir + "/model.xv3";
  if (!WriteFile(path, data, size)) return 0;
  int const pick = size ? data[size - 1] : 0;
  // Division numbers 1 to 8 keep a run short; modes beyond 0-3 act as 1.
  XVL_DIV_Info const info{1 + (pick & 7), (pick >> 3) & 7, (pick >> 6) * 0.01};
  LoadBoth(
      path, [&](kaxSerializer &s) { return LoadShapeXVL(s, info); },
      [&](kaxSerializer &s) { return LoadBoxXVL(s, info); });
  return 0;
}
