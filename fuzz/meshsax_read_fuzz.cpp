// Fuzz target for the whole XVL3 read of a document held in memory: any bytes either give a
// model or a kernel error, never a crash, a hang or a model left behind after a failure.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "brError.h"
#include "brFileXVL3SaxRead.h"
#include "brKernelObj.h"
#include "brPropOp.h"
#include "brWorld.h"

extern "C" int LLVMFuzzerTestOneInput(uint8_t const *data, size_t size) {
  if (brStartKernel() != 0) std::abort();
  brPropOp::Cur();
  int flags = size > 0 ? (data[0] & 0x30) | 1 : 1;
  bool failed = false;
  {
    // The context takes a failed read back when it goes.
    brFileXVL3SaxRead ctx(nullptr, nullptr);
    try {
      ctx.ParseMemory(nullptr, data, static_cast<long>(size), flags, nullptr, nullptr);
    } catch (brError const &) {
      failed = true;
    }
  }
  if (failed && brCurWorld->AllMdl().Size() != 0) std::abort();
  brWorld::Cleanup(brCurWorld);
  brWorld::Close();
  return 0;
}
