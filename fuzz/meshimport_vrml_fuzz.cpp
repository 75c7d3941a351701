// VRML text through the whole import: the runtime's parse, the kernel model, the conversion into a
// shape and into boxes, as the editor's import runs them. No input may crash, hang, overrun or let
// anything be thrown out of the entry points, and every load leaves no kernel world behind.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "brWorld.h"
#include "kaxCoreKernel.h"
#include "kaxFile.h"
#include "kaxPath.h"
#include "kaxSerializer.h"
#include "kaxShape.h"
#include "kaxSimpleBox.h"
#include "xvlImport.h"

namespace {
class HeadlessKernel : public kaxCoreKernel {
protected:
  kaxWindow *createWindow() override { return nullptr; }
  kaxEventGenerator *createEventGenerator() override { return nullptr; }
  void shareDrawResource(kaxWindow *) override {}
};

std::string ScenePath() {
  char const *dir = std::getenv("TMPDIR");
  return std::string(dir && *dir ? dir : "/tmp") + "/meshimport_vrml_fuzz." + std::to_string(getpid()) + ".wrl";
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  static HeadlessKernel *kernel = [] {
    // The runtime reports refused statements on stderr: into a scratch file.
    if (std::FILE *sink = std::tmpfile()) stderr = sink;
    return new HeadlessKernel;
  }();
  static std::string const path = ScenePath();
  if (size > (1u << 20)) return 0;
  FILE *f = std::fopen(path.c_str(), "wb");
  if (!f) return 0;
  std::fwrite(data, 1, size, f);
  std::fclose(f);
  std::rewind(stderr);
  auto *file = new kaxFile;  // the serializer deletes its channel
  file->SetPath(kaxPath(StrPtr(path.c_str())));
  file->Open("r");
  kaxSerializer s(kernel);
  s.SetIO(file);
  delete LoadShapeVRML(s);
  if (brCurWorld) std::abort();
  if (katArray<kaxSimpleBox *> *boxes = LoadBoxVRML(s)) {
    for (unsigned i = 0; i < boxes->GetLength(); i++) (*boxes)[i]->Destroy();
    delete boxes;
  }
  if (brCurWorld) std::abort();
  s.SetIO(nullptr);
  return 0;
}
