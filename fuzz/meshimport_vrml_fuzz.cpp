// VRML text, plain or gzip-packed, through the whole import: the runtime's parse, the kernel
// model, the conversion into a shape and into boxes, as the editor's import runs them.
#include "meshimport_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  using namespace importfuzz;
  Kernel();
  std::string const &dir = ScratchFolder("meshimport_vrml_fuzz");
  if (dir.empty() || size > (1u << 20)) return 0;
  std::string const path = dir + "/scene.wrl";
  if (!WriteFile(path, data, size)) return 0;
  LoadBoth(path, LoadShapeVRML, LoadBoxVRML);
  return 0;
}
