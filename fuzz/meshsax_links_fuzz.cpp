// Fuzz target for XVL3 documents that link each other in merge mode: a group's "url" reads another
// local document into the same model and dissolves its first group into the linking one. The
// documents lie in this process's own folder as "a.xv3", "b.xv3" and "c.xv3", so links may name
// each other, themselves, a missing one or a path outside; any set of them either gives a sound
// model or a kernel error, never a crash, a hang or a model left behind after a failure.
// Input: up to three documents separated by NUL bytes, read from "a.xv3"; the first byte also
// picks the stored-tessellation bits, the shell-skip mode and the property mode.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "brArray.h"
#include "brError.h"
#include "brFileXVL3SaxRead.h"
#include "brKernelObj.h"
#include "brModel.h"
#include "brPropOp.h"
#include "brWorld.h"

namespace {
std::string const &Folder() {
  static std::string const dir = [] {
    char const *tmp = std::getenv("TMPDIR");
    std::string t = std::string(tmp && *tmp ? tmp : "/tmp") + "/meshsax_links_fuzz.XXXXXX";
    return mkdtemp(t.data()) ? t : std::string();
  }();
  return dir;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(uint8_t const *data, size_t size) {
  std::string const &dir = Folder();
  if (dir.empty() || size > (1u << 18)) return 0;
  if (brStartKernel() != 0) std::abort();
  brPropOp::Cur();
  char const *names[3] = {"/a.xv3", "/b.xv3", "/c.xv3"};
  size_t at = 0;
  for (char const *name : names) {
    std::string path = dir + name;
    if (at > size) {
      std::remove(path.c_str());  // no such document in this input
      continue;
    }
    void const *nul = at < size ? std::memchr(data + at, 0, size - at) : nullptr;
    size_t end = nul ? static_cast<size_t>(static_cast<uint8_t const *>(nul) - data) : size;
    std::FILE *f = std::fopen(path.c_str(), "wb");
    if (!f) return 0;
    std::fwrite(data + at, 1, end - at, f);
    std::fclose(f);
    at = end + 1;
  }
  int flags = 0x40 | 1;
  if (size > 0) flags |= (data[0] & 0x30) | (data[0] & 0x03) << 8 | (data[0] >> 6 & 3) << 2;
  bool failed = false;
  brModel *m = nullptr;
  {
    brFileXVL3SaxRead ctx(nullptr, nullptr);
    brArray<brShell *> shells;
    int content = 0;
    try {
      m = ctx.Read(nullptr, nullptr, (dir + names[0]).c_str(), flags, &shells, nullptr, nullptr, &content);
      if (m && m->Check() != 0) std::abort();
    } catch (brError const &) {
      failed = true;
    }
  }
  if (failed && brCurWorld->AllMdl().Size() != 0) std::abort();
  brWorld::Cleanup(brCurWorld);
  brWorld::Close();
  return 0;
}
