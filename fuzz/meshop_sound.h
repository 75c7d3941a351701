// The input reading and the link check that the operation fuzz targets share. The link check
// runs on every model they leave behind: every loop's ring, every mate pair, every vertex's
// count of the half-edges starting at it and every shell's own check agree.
#ifndef MESHOP_SOUND_H
#define MESHOP_SOUND_H

#include <cstddef>
#include <cstdint>
#include <unordered_map>

#include "brArray.h"
#include "brBasic.h"
#include "brHistory.h"
#include "brModel.h"
#include "brTopo.h"
#include "brVector.h"

// The input shared by the operation fuzz targets: after the three header bytes, np points of
// three bytes on a coarse grid (so that corners coincide), then one signed index per byte.
inline void ReadMesh(const uint8_t *data, size_t size, int np, brArray<brVector> &pts,
                     brArray<int> &idx) {
  size_t k = 3;
  for (int i = 0; i < np; i++) {
    int c[3] = {0, 0, 0};
    for (int j = 0; j < 3; j++) c[j] = k < size ? data[k++] % 8 : (i + j) % 3;
    pts.Insert(brVector(c[0] * 0.5, c[1] * 0.5, c[2] * 0.5), -1);
  }
  for (; k < size; k++) idx.Insert(static_cast<int>(static_cast<int8_t>(data[k])), -1);
}

// A new current model for one input with its mesh read (np points from byte 0), and a history
// open on it when asked.
inline brModel *NewFuzzModel(brBasic *b, const uint8_t *data, size_t size, bool history,
                             brArray<brVector> &pts, brArray<int> &idx) {
  ReadMesh(data, size, 1 + data[0] % 64, pts, idx);
  brModel *m = b->NewMdl(0);
  b->SetCurMdl(m);
  if (history) {
    b->NewLcHst(m);
    m->LcHst()->Open(0, 1);
  }
  return m;
}

inline bool Sound(brModel *m) {
  for (brShell *s = m->TopShl(); s; s = s->NextShl()) {
    // Every vertex counts the half-edges that start at it, whatever fan they lie in.
    std::unordered_map<brVertex const *, int> starts;
    for (brFace *f = s->TopFc(); f; f = f->NextFc())
      for (brLoop *l = f->TopLp(); l; l = l->NextLp()) {
        brHalf *h0 = l->LpHf(), *h = h0;
        if (!h) return false;
        do {
          if (h->HfLp() != l || h->NextHf()->PrevHf() != h) return false;
          if (h->HfVx()->VxShl() != s) return false;
          starts[h->HfVx()]++;
          if (h->HfEd()) {
            brHalf *mt = h->MateHf();
            if (!mt || mt->MateHf() != h || mt->HfVx() != h->NextHf()->HfVx()) return false;
          }
          h = h->NextHf();
        } while (h != h0);
      }
    for (brVertex *v = s->TopVx(); v; v = v->NextVx())
      if (v->VxHfNum() != starts[v]) return false;
    if (s->Check() != 0) return false;
  }
  return m->Check() == 0;
}

#endif
