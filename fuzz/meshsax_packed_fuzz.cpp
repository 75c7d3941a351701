// Fuzz target for the XVL3 read of a packed (gzip) document from a file: the bytes go through the
// file front, which unpacks them, and the parse. Any bytes give a model or a kernel error, never a
// crash, a hang or a model left behind after a failure; nothing of the unpacking stays behind.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "brError.h"
#include "brFileXVL3SaxRead.h"
#include "brKernelObj.h"
#include "brPropOp.h"
#include "brWorld.h"
#include "xvlPacked.h"

namespace {
std::string InputPath() {
  char const *dir = std::getenv("TMPDIR");
  std::string d = dir && *dir ? dir : "/tmp";
  return d + "/meshsax_packed_fuzz." + std::to_string(getpid()) + ".xv3";
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(uint8_t const *data, size_t size) {
  static std::string const path = InputPath();
  static bool limited = (xvlSetUnpackLimit(8u << 20), true);
  (void)limited;
  FILE *f = std::fopen(path.c_str(), "wb");
  if (!f) return 0;
  std::fwrite(data, 1, size, f);
  std::fclose(f);
  if (brStartKernel() != 0) std::abort();
  brPropOp::Cur();
  bool failed = false;
  {
    // The context takes a failed read back when it goes.
    brFileXVL3SaxRead ctx(nullptr, nullptr);
    try {
      ctx.Read(nullptr, nullptr, path.c_str(), 1, nullptr, nullptr, nullptr, nullptr);
    } catch (brError const &) {
      failed = true;
    }
  }
  if (failed && brCurWorld->AllMdl().Size() != 0) std::abort();
  brWorld::Cleanup(brCurWorld);
  brWorld::Close();
  std::remove(path.c_str());
  return 0;
}
