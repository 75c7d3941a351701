// What the import fuzz targets share: a kernel without windows, the scratch file an input is
// written to, and one run of the entry points on that file as the editor's import runs them. No
// input may crash, hang, overrun or let anything be thrown out of the entry points, and every load
// leaves no kernel world behind.
#ifndef MESHIMPORT_FUZZ_H
#define MESHIMPORT_FUZZ_H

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

namespace importfuzz {

class HeadlessKernel : public kaxCoreKernel {
protected:
  kaxWindow *createWindow() override { return nullptr; }
  kaxEventGenerator *createEventGenerator() override { return nullptr; }
  void shareDrawResource(kaxWindow *) override {}
};

inline HeadlessKernel *Kernel() {
  static HeadlessKernel *kernel = [] {
    // The runtime reports refused statements on stderr: into a scratch file.
    if (std::FILE *sink = std::tmpfile()) stderr = sink;
    return new HeadlessKernel;
  }();
  return kernel;
}

// A folder of this process's own under TMPDIR (or /tmp), made once; empty when it cannot be made.
inline std::string const &ScratchFolder(char const *target) {
  static std::string const dir = [target] {
    char const *tmp = std::getenv("TMPDIR");
    std::string t = std::string(tmp && *tmp ? tmp : "/tmp") + "/" + target + ".XXXXXX";
    return mkdtemp(t.data()) ? t : std::string();
  }();
  return dir;
}

inline bool WriteFile(std::string const &path, uint8_t const *data, size_t size) {
  std::FILE *f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  bool ok = std::fwrite(data, 1, size, f) == size;
  return std::fclose(f) == 0 && ok;
}

// Shape, then boxes, through one serializer on the file, as `shape` and `boxes` load them.
template <class Shape, class Boxes>
void LoadBoth(std::string const &path, Shape shape, Boxes boxes) {
  std::rewind(stderr);
  auto *file = new kaxFile;  // the serializer deletes its channel
  file->SetPath(kaxPath(StrPtr(path.c_str())));
  file->Open("r");
  kaxSerializer s(Kernel());
  s.SetIO(file);
  delete shape(s);
  if (brCurWorld) std::abort();
  if (katArray<kaxSimpleBox *> *got = boxes(s)) {
    for (unsigned i = 0; i < got->GetLength(); i++) (*got)[i]->Destroy();
    delete got;
  }
  if (brCurWorld) std::abort();
  s.SetIO(nullptr);
}

}  // namespace importfuzz

#endif
