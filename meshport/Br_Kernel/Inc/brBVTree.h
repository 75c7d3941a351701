// brBVTree: services of the bounding-volume tree's module: the extent of a face list and the
// proximity debug log.
#ifndef BR_BV_TREE_H
#define BR_BV_TREE_H

#include "brArray.h"

class brFace;

// The sizes of a face list's bounding box, largest first, and a fifth of the largest.
struct brBVExtent {
  double size[4] = {0.0, 0.0, 0.0, 0.0};
};

// Measures the boxes of the faces' surfaces (faces without a surface count for nothing). When no
// face has a surface, or a box cannot be made, every entry of `out` is 0.
void brBVFaceExtent(brArray<brFace *> const &faces, brBVExtent &out);

// Writes to the file named by _BR_DBG_BVTREE (opened "w+", unbuffered, at the first write
// that finds it set); returns what vfprintf returns, or 0 when there is no log.
int brBVLog(char const *fmt, ...) __attribute__((format(printf, 1, 2)));

#endif
