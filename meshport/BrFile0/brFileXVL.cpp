// VRML file class: the read's checks, the unpacking of packed files and the conversion under lock.
#include "brFileXVL.h"

#include <unistd.h>

#include <cstdio>

#include "brError.h"
#include "brMemory.h"
#include "brModel.h"
#include "brTopo.h"
#include "sgReadXVL.h"
#include "xvlPacked.h"

namespace {
char const kSrc[] = "brFileXVL";

// A temporary plain copy of a packed file, removed on every way out.
class TempCopy {
public:
  ~TempCopy() {
    if (m_used) std::remove(m_name);
  }
  char const *Make() {
    if (!brTempName(m_name, "br", 0)) return nullptr;
    m_used = true;
    return m_name;
  }

private:
  char m_name[260] = {};
  bool m_used = false;
};
}  // namespace

std::mutex &brFileXVLMutex() {
  static std::mutex m;
  return m;
}

brModel *brFileXVL::ReadWRL(brModel *model, char const *path, double tol, int mode,
                            brArray<brShell *> *newShells, int *isPlain) {
  char work[4];
  char const *source = brFileName(work, path, 0);
  FILE *f = path ? std::fopen(brFileName(work, path, 1), "rb") : nullptr;
  if (!f) throw brErrFileNoOpen(kSrc, 180);
  std::fclose(f);
  if (newShells) newShells->Resize(0);
  int packed = xvlProbeFile(source, nullptr);
  if (packed < 0) throw brErrFileNoOpen(kSrc, 189);
  TempCopy temp;
  if (packed == 1) {
    if (isPlain) *isPlain = 0;
    char const *name = temp.Make();
    if (!name) throw brErrFileNoOpen(kSrc, 197);
    if (xvlUncompressFile(source, name) != 0) throw brErrFileNoRead(kSrc, 201);
    source = name;
  } else if (isPlain) {
    *isPlain = 1;
  }
  brMutexLock lock(&brFileXVLMutex());
  int mark = model ? model->MaxShlID() : 0;
  // The wrapper group is named after the file the caller named, not the unpacked copy.
  brModel *result = sgReadVRML(model, source, tol, mode, path);
  if (!result) throw brErrInvFormat(kSrc, 235);
  if (newShells)
    for (brShell *s = result->TopShl(); s; s = s->NextShl())
      if (s->ElID() > mark) newShells->Insert(s, -1);
  return result;
}
