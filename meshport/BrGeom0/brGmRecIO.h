// Reading helpers of the geometry records shared by the element writers and the libraries'
// readers.
#ifndef BR_GM_REC_IO_H
#define BR_GM_REC_IO_H

#include "../BrModel0/brCodecIO.h"

// Steps over the tab and line breaks that the text form puts between a record's parts.
inline void brSkipFrame(brIO::Reader &r) {
  if (!r.text) return;
  while (r.Left() > 0 && (r.buf[r.pos] == '\t' || r.buf[r.pos] == ' ' || r.buf[r.pos] == '\n' || r.buf[r.pos] == '\r'))
    ++r.pos;
}

#endif
