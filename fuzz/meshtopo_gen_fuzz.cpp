// Fuzz target for shell generation from indexed faces: any index list (indices out of range,
// repeated points, faces of one or two corners, non-manifold fans) either builds closed shells
// whose links agree or leaves the model empty.
// Input: byte 0 the number of points (1..64), byte 1 bit 0 the non-manifold switch; every further
// byte one index (signed: negative bytes separate faces).
#include <cstdint>
#include <cstdlib>

#include "brBasic0.h"
#include "brKernelObj.h"
#include "brPolygon.h"

namespace {

// Every half-edge's ring, mate and vertex agree; returns false at the first fault.
bool Sound(brModel *m) {
  for (brShell *s = m->TopShl(); s; s = s->NextShl())
    for (brFace *f = s->TopFc(); f; f = f->NextFc())
      for (brLoop *l = f->TopLp(); l; l = l->NextLp()) {
        brHalf *h0 = l->LpHf(), *h = h0;
        if (!h) return false;
        do {
          if (h->HfLp() != l || h->NextHf()->PrevHf() != h) return false;
          brHalf *mt = h->MateHf();
          if (!mt || mt->MateHf() != h || mt->HfVx() != h->NextHf()->HfVx()) return false;
          if (h->HfVx()->VxShl() != s) return false;
          h = h->NextHf();
        } while (h != h0);
      }
  return m->Check() == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  static bool started = brStartKernel() == 0;
  if (!started || size < 2) return 0;
  brBasic *b = brCurWorld->BasicCell.InUse;
  int np = 1 + data[0] % 64;
  brArray<brVector> pts;
  for (int i = 0; i < np; i++) pts.Insert(brVector(i % 7, (i * 3) % 5, i / 7), -1);
  brArray<int> idx;
  for (size_t k = 2; k < size; k++) idx.Insert(static_cast<int>(static_cast<int8_t>(data[k])), -1);
  brPolygon pg(pts, idx, 1, 0);
  brModel *m = b->NewMdl(0);
  brArray<brPoint *> out, list;
  brArray<brSurface *> sfs;
  brArray<int> copies;
  brArray<brSfSet *> r = b->GenSfSetsA(pg, 0, &out, data[1] & 1, &sfs, &copies, &list, m);
  if (out.Size() != np) std::abort();
  if (r.Size() == 0) {
    if (m->TopShl() || sfs.Size() != 0) std::abort();
  } else if (!Sound(m)) {
    std::abort();
  }
  b->DelMdl(m);
  return 0;
}
