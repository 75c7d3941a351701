// Fuzz target for the whole XVL3 read of a document held in memory, with the assembly after the
// parse: any bytes either give a model or a kernel error, never a crash, a hang or a model left
// behind after a failure.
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
  // The first byte picks the stored-tessellation bits, the shell-skip mode and the property
  // mode; merge mode stays off, so no input makes the read open another file.
  int flags = 1;
  if (size > 0) flags |= (data[0] & 0x30) | (data[0] & 0x03) << 8 | (data[0] >> 6 & 3) << 2;
  bool failed = false;
  {
    // The context takes a failed read back when it goes.
    brFileXVL3SaxRead ctx(nullptr, nullptr);
    try {
      ctx.ReadMemory(nullptr, nullptr, data, static_cast<long>(size), flags, nullptr, nullptr);
    } catch (brError const &) {
      failed = true;
    }
  }
  if (failed && brCurWorld->AllMdl().Size() != 0) std::abort();
  brWorld::Cleanup(brCurWorld);
  brWorld::Close();
  return 0;
}
