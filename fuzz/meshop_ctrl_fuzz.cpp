// Fuzz target for polygon sets prepared as control meshes and for the rounding: small indexed
// meshes are generated, restructured into quads, decimated and cleaned by the conversion, then
// rounded into control meshes and back; every step either works or is refused with a kernel
// error, and the model's links agree afterwards.
// Input: byte 0 the number of points (1..64), byte 1 the conversion flags (bit 0 copies, bit 1
// quads before the decimation, bit 2 decimation, bit 3 the crease penalty, bit 4 rounding
// afterwards, bit 5 a history, bit 6 quads, creases and corners after the decimation), byte 2
// the ratio (low nibble, in sixteenths) and the crease angle (high nibble, in sixteenths of
// pi); then the points and the indices as the other operation targets read them.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "brBasic0.h"
#include "brHistory.h"
#include "brKernelObj.h"
#include "brPolygon.h"
#include "brSsOp0.h"
#include "meshop_sound.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  static bool started = brStartKernel() == 0;
  if (!started || size < 3) return 0;
  int mode = data[1];
  unsigned flags = (mode & 1 ? 0x1u : 0u) | (mode & 2 ? 0x2u : 0u) | (mode & 4 ? 0x4u : 0u) |
                   (mode & 8 ? 0x100u : 0u) | (mode & 64 ? 0x8u : 0u);
  double ratio = (data[2] & 15) / 16.0;
  double angle = (data[2] >> 4) / 16.0 * M_PI;
  brArray<brVector> pts;
  brArray<int> idx;
  brBasic *b = brCurWorld->BasicCell.InUse;
  brModel *m = NewFuzzModel(b, data, size, (mode & 32) != 0, pts, idx);
  brSsOp *ss = brCurWorld->SsOpCell.InUse;
  try {
    brPolygon pg(pts, idx, 1, 0);
    brArray<brSfSet *> sets = ss->GenSfSetIdx(pg, 0.0, 0, brNoPoints, nullptr);
    brArray<brSfSet *> r = ss->PolyToCtrlMesh(sets, flags, ratio, angle);
    if (!Sound(m)) std::abort();
    if (mode & 16) {
      std::vector<int> ids;
      for (int i = 0; i < r.Size(); i++) ids.push_back(r[i]->SsShl()->ElID());
      for (int id : ids) {
        brShell *s = m->FindShl(id);
        if (!s || !s->ShlSs()) continue;
        brSfSet *set = s->ShlSs();
        try {
          ss->PolyToCtrlSet(set);
          ss->FindCtrlCreases(set, 1e-6);
          ss->CtrlToPolySet(set);
        } catch (brError const &) {
        }
        if (!Sound(m)) std::abort();
      }
    }
  } catch (brError const &) {
  }
  if (!Sound(m)) std::abort();
  b->DelMdl(m);
  return 0;
}
