// Fuzz target for the surface sets made by moving wire geometry and for the simplification: a
// line set becomes curve sequences, the first is extruded, revolved or swept (along a vector onto
// a plane, or along the second sequence as its path), or a face set is simplified. Each either
// completes with shells whose links agree or is refused with a kernel error.
// Input: byte 0 the number of points (1..64), byte 1 the operation (bits 0-2) and its options
// (bit 3 Bezier sequences or control-mesh sets, bit 4 caps, bit 5 chords), byte 2 the steps
// and direction choice (bit 7 also: a control-mesh set becomes a Gregory set); then the points
// and the indices of the shared operation fuzz input.
#include <cstdint>
#include <cstdlib>

#include "brBasic0.h"
#include "brCsOp0.h"
#include "brKernelObj.h"
#include "brPolygon.h"
#include "brPolyln.h"
#include "brSsOp0.h"
#include "meshop_sound.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  static bool started = brStartKernel() == 0;
  if (!started || size < 3) return 0;
  brWorld *w = brCurWorld;
  brBasic *b = w->BasicCell.InUse;
  int np = 1 + data[0] % 64;
  int op = data[1] & 7, type = (data[1] & 8) ? 1 : 0, caps = (data[1] >> 4) & 1, chords = (data[1] >> 5) & 1;
  int steps = data[2] % 7 - 1;
  static const brVector dirs[8] = {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}, {1, 1, 1}, {0, 0, -2}, {1, 0, 1}, {0, 0, 0}, {-1, 2, 0.5}};
  brVector d = dirs[(data[2] >> 3) & 7], e = dirs[(data[2] >> 5) & 7];
  brArray<brVector> pts;
  brArray<int> idx;
  ReadMesh(data, size, np, pts, idx);
  brModel *m = b->NewMdl(0);
  b->SetCurMdl(m);
  brSsOp *ss = w->SsOpCell.InUse;
  brCsOp *cs = w->CsOpCell.InUse;
  try {
    if (op == 7) {
      brArray<brSfSet *> r = ss->GenSfSetIdx(brPolygon(pts, idx, 1, 0), 0.01, type, nullptr, nullptr);
      // Gregory sets for the narrow-face collapse.
      if (type && (data[2] & 0x80) && r.Size() > 0 && r[0]) w->EulerCell.InUse->ChgSetType(r[0]->SsShl(), -1, 2, 0, 0);
      brArray<brSfSet *> out;
      if (r.Size() > 0 && r[0]) ss->Simplify(out, r[0], steps < 0 ? 0 : steps, 0.3);
    } else {
      brArray<brCvSeq *> r = cs->GenCvSeqIdx(brPolyln(pts, idx), 0.01, type, nullptr, nullptr);
      brSurface *top = nullptr, *bottom = nullptr;
      if (r.Size() > 0 && r[0]) {
        brCvSeq *c = r[0];
        double angle = (steps + 1) * 1.3;
        switch (op) {
          case 0: ss->SfSetByVec(c, d, caps, &top, &bottom); break;
          case 1: ss->SfSetByAngle(c, brVector(0.25, 0, 0), d, angle, steps, caps, chords, &top, &bottom); break;
          case 2: ss->SfSetByAngle(c, brVector(), d, 6.283185307179586, steps, caps, chords, &top, &bottom); break;
          case 3: ss->SweepSSVec(c, d, brVector(0, 0, 3), e, caps, &top, &bottom); break;
          case 4:
            if (r.Size() > 1 && r[1]) {
              brPoint start;
              start.SetPnt(pts[0], 0.0);
              ss->SweepSS(c, r[1], &start, caps, &top, &bottom);
            }
            break;
          case 5: {
            brArray<brCvSeq *> out;
            cs->CvSeqAdvOp(out, c, steps & 1, 0.3);
            break;
          }
          default: {
            ss->SfSetByVec(c, d, 0, nullptr, nullptr);
            brSurface *first = nullptr;
            for (brShell *x = m->TopShl(); x && !first; x = x->NextShl())
              for (brFace *f = x->TopFc(); f && !first; f = f->NextFc()) first = f->FcSf();
            if (first) ss->SfSetByVecSf(first, e);
            break;
          }
        }
      }
    }
  } catch (brError const &) {
  }
  if (!Sound(m)) std::abort();
  b->DelMdl(m);
  return 0;
}
