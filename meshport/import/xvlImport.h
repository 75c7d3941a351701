// Meshport's four entry points: one file, named by a kernel serializer on a kaxFile, read as VRML 97
// (".wrl" anywhere in the lower-cased name) or XVL3, and returned as a new shape or a new array of
// boxes that the caller owns; null for every failure. Nothing thrown inside leaves them.
#ifndef XVL_IMPORT_H
#define XVL_IMPORT_H

#include <cstdint>

#include "katArray.h"

class kaxSerializer;
class kaxShape;
class kaxSimpleBox;

// Tessellation settings: division number, mode (0 to 3, any other value acts as 1), tolerance.
struct XVL_DIV_Info {
  std::int32_t divNum;
  std::int32_t mode;
  double tol;
};
static_assert(sizeof(XVL_DIV_Info) == 16, "16 bytes, passed by value");

kaxShape *LoadShapeXVL(kaxSerializer &serializer, XVL_DIV_Info info);
katArray<kaxSimpleBox *> *LoadBoxXVL(kaxSerializer &serializer, XVL_DIV_Info info);
// As the XVL entry points with 4, 1 and 0.0.
kaxShape *LoadShapeVRML(kaxSerializer &serializer);
katArray<kaxSimpleBox *> *LoadBoxVRML(kaxSerializer &serializer);

#endif
