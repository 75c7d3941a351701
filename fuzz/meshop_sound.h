// The link check that the operation fuzz targets run on every model they leave behind: every
// loop's ring, every mate pair and every shell's own check agree.
#ifndef MESHOP_SOUND_H
#define MESHOP_SOUND_H

#include "brModel.h"
#include "brTopo.h"

inline bool Sound(brModel *m) {
  for (brShell *s = m->TopShl(); s; s = s->NextShl()) {
    for (brFace *f = s->TopFc(); f; f = f->NextFc())
      for (brLoop *l = f->TopLp(); l; l = l->NextLp()) {
        brHalf *h0 = l->LpHf(), *h = h0;
        if (!h) return false;
        do {
          if (h->HfLp() != l || h->NextHf()->PrevHf() != h) return false;
          if (h->HfVx()->VxShl() != s) return false;
          if (h->HfEd()) {
            brHalf *mt = h->MateHf();
            if (!mt || mt->MateHf() != h || mt->HfVx() != h->NextHf()->HfVx()) return false;
          }
          h = h->NextHf();
        } while (h != h0);
      }
    if (s->Check() != 0) return false;
  }
  return m->Check() == 0;
}

#endif
