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

// Why the last call of an entry point on this thread gave nothing, as far as the reader knows.
enum XVL_Import_Problem : std::int32_t {
  XVL_IMPORT_OK = 0,
  XVL_IMPORT_CANNOT_OPEN = 1,    // the file is not there or cannot be read
  XVL_IMPORT_EMPTY = 2,          // the file holds no bytes
  XVL_IMPORT_NOT_READABLE = 3,   // the reader refused the content (not VRML 97 or XVL3 it can read)
  XVL_IMPORT_NO_GEOMETRY = 4,    // read, but nothing in it becomes a shape
  XVL_IMPORT_IN_PART = 5,        // a shape came of it, but the file was read only up to a fault
};
XVL_Import_Problem LastImportProblem();
// What the reader found wrong, naming the line where it knows it ("" when nothing is known).
char const *LastImportProblemText();

#endif
