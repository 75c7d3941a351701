// The extent of a face list and the proximity debug log.
#include "brBVTree.h"

#include <cmath>
#include <utility>

#include "brBox.h"
#include "brGeomElem.h"
#include "brTopo.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

namespace {

FILE *g_log = nullptr;

}  // namespace

int brBVLog(char const *fmt, ...) {
  if (!g_log) {
    char const *path = std::getenv("_BR_DBG_BVTREE");
    if (!path) return 0;
    FILE *f = std::fopen(path, "w+");
    if (!f) return 0;
    std::setvbuf(f, nullptr, _IONBF, 0);
    g_log = f;
  }
  va_list ap;
  va_start(ap, fmt);
  int r = std::vfprintf(g_log, fmt, ap);
  va_end(ap);
  return r;
}

void brBVFaceExtent(brArray<brFace *> const &faces, brBVExtent &out) {
  out = brBVExtent();
  try {
    bool found = false;
    brBox box;
    for (int i = 0; i < faces.Size(); ++i) {
      brSurface *sf = faces[i] ? faces[i]->FcSf() : nullptr;
      if (!sf) continue;
      brBox const b = sf->BoxCache(0, 2);
      if (found) {
        box.AddBox(b);
      } else {
        box = b;
        found = true;
      }
    }
    if (!found) return;
    brVector const d = box.MaxPnt() - box.MinPnt();
    double v[3] = {std::fabs(d.X()), std::fabs(d.Y()), std::fabs(d.Z())};
    // Three compare-and-swaps, each only when the first is strictly smaller.
    if (v[0] < v[1]) std::swap(v[0], v[1]);
    if (v[0] < v[2]) std::swap(v[0], v[2]);
    if (v[1] < v[2]) std::swap(v[1], v[2]);
    out.size[0] = v[0];
    out.size[1] = v[1];
    out.size[2] = v[2];
    out.size[3] = v[0] * 0.2;
  } catch (...) {
    // A box that cannot be made leaves the list unmeasured.
    out = brBVExtent();
  }
}
