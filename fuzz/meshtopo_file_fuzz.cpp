// Fuzz target for the native model file readers: any bytes either read into a sound model (with
// the history steps the file holds) or are refused with a kernel error, leaving the world with
// no model, current model or attribute name of the attempt.
// Input: the file's bytes; an odd last byte reads into an existing model instead of a new one.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "brBasic0.h"
#include "brKernelObj.h"

namespace {

int Models(brWorld *w) {
  int n = 0;
  for (brModel *m = w->TopMdl(); m; m = m->NextMdl()) n++;
  return n;
}

// Names a read registered are taken out again, so that every input meets the same world.
void DropNewNames(brWorld *w, int const before[2]) {
  for (int kind = 0; kind < 2; kind++) {
    std::vector<std::string> names;
    for (int i = before[kind]; i < w->AttrSize(kind); i++)
      if (brPtr<brAtData> p = w->FindAttr(i, kind)) names.emplace_back(p->AtName());
    for (auto const &n : names) w->UnregAttr(n.c_str());
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  static bool started = brStartKernel() == 0;
  if (!started) return 0;
  brWorld *w = brCurWorld;
  brBasic0 *b = static_cast<brBasic0 *>(w->BasicCell.InUse);
  char const *bytes = reinterpret_cast<char const *>(data);
  int names[2] = {w->AttrSize(0), w->AttrSize(1)};
  int models = Models(w);
  brModel *cur = w->CurMdl();
  if (size > 0 && (data[size - 1] & 1)) {
    brModel *m = b->NewMdl(0);
    try {
      brArray<brShell *> got = b->ReadMdlShlMem(m, bytes, size, nullptr, nullptr);
      if (m->Check() != 0) std::abort();
      for (int i = 0; i < got.Size(); i++)
        if (!got[i] || got[i]->ShlMdl() != m) std::abort();
    } catch (brError const &) {
      if (m->TopShl() || m->LcHst()) std::abort();  // a refused read leaves the model as it was
    }
    b->DelMdl(m);
  } else {
    int hist = 1;
    brModel *m = nullptr;
    try {
      m = b->ReadMdlMem(bytes, size, nullptr, nullptr, &hist);
    } catch (brError const &) {
      if (Models(w) != models) std::abort();
    }
    if (m) {
      if (m->Check() != 0) std::abort();
      b->DelMdl(m);
    }
  }
  if (w->CurMdl() != cur || Models(w) != models) std::abort();
  DropNewNames(w, names);
  return 0;
}
