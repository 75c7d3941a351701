// A digest of a polygon set's points (their bits) and point indices, in order (FNV-1a): two
// tessellations with the same triangles in the same order give the same value.
#ifndef KAX_POLYGON_DIGEST_H
#define KAX_POLYGON_DIGEST_H

#include <cstring>

#include "brPolygon.h"

inline unsigned long long kaxPolygonDigest(brPolygon const &P) {
  unsigned long long h = 1469598103934665603ULL;
  auto mix = [&](unsigned long long x) {
    for (int i = 0; i < 8; i++) {
      h ^= (x >> (8 * i)) & 0xFF;
      h *= 1099511628211ULL;
    }
  };
  for (int i = 0; i < P.PntSize(); i++)
    for (double c : {P.GetPnt(i).X(), P.GetPnt(i).Y(), P.GetPnt(i).Z()}) {
      unsigned long long bits;
      std::memcpy(&bits, &c, sizeof bits);
      mix(bits);
    }
  for (int i = 0; i < P.IdxSize(); i++) mix(static_cast<unsigned long long>(static_cast<long long>(P.GetIdx(i))));
  return h;
}

#endif
