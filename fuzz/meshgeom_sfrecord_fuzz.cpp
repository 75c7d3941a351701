// Fuzz target for surface records as native model files carry them: the surface library's
// reader at levels 0 and 1 and the element's own reader. What was read prints and reads back
// as the same record (a composite surface, rebuilt from its joint data, as the same surface);
// a Gregory patch read is also evaluated, projected onto and divided, which must end whatever
// its points are.
// Input: byte 0 bit 0 the form (text when set), bit 1 the level, bit 2 the element's reader,
// bit 3 clamped projections; the rest is the buffer handed to the reader.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "brError.h"
#include "brGeomElem.h"
#include "brSfGreg3.h"
#include "brSfLib0.h"
#include "brWorld.h"

namespace {

std::string Print(brSurface const &s, int mode) {
  int n = 0;
  char *b = s.Print(mode, &n);
  std::string r(b, static_cast<std::size_t>(n));
  std::free(b);
  return r;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  static int const opened = brWorld::Open(nullptr);
  if (opened != 0 || size < 1) return 0;
  int mode = data[0] & 1;
  static brSfLib0 l0;
  static brSfLib1 l1;
  brSfLib &lib = (data[0] & 2) ? static_cast<brSfLib &>(l1) : l0;
  std::vector<char> buf(data + 1, data + size);  // exactly sized: over-reads are caught
  int len = static_cast<int>(buf.size());
  int used = -1;
  brSurface s;
  try {
    if (data[0] & 4)
      s.Read(mode, buf.data(), len, &used);
    else
      s = lib.Read(mode, buf.data(), len, &used);
  } catch (brError const &) {
    return 0;
  }
  if (used < 0 || used > len) std::abort();
  if (used == 0 || !s.SfData()) return 0;
  if (s.Check() != 0) std::abort();
  std::string again = Print(s, mode) + "\t";  // more of the file follows
  int used2 = 0;
  brSurface t;
  try {
    t = lib.Read(mode, again.data(), static_cast<int>(again.size()), &used2);
  } catch (brError const &) {
    std::abort();
  }
  if (used2 != static_cast<int>(again.size()) - 1 || !t.SfData() || t.TstNorm() != s.TstNorm()) std::abort();
  // A composite surface is stored by its joint data and rebuilt from them, so its second
  // record may differ in the last digits: there the two surfaces must agree instead.
  if (s.SfType() == 3) {
    for (double u : {0.0, 0.4, 1.0})
      for (double v : {0.0, 0.7, 1.0}) {
        brVector a, b;
        s.Eval(u, v, &a, nullptr, nullptr, nullptr);
        t.Eval(u, v, &b, nullptr, nullptr, nullptr);
        double scale = 1.0 + std::fabs(a.X()) + std::fabs(a.Y()) + std::fabs(a.Z());
        if ((a - b).Length() > 1e-9 * scale) std::abort();
      }
  } else if (Print(t, mode) + "\t" != again) {
    std::abort();
  }
  if (s.SfType() == 2) {
    brSfData const *d = s.SfData();
    brVector p, n, nu, nv;
    for (double u : {0.0, 0.3, 1.0})
      for (double v : {0.0, 0.6, 1.0}) {
        d->Eval(u, v, &p, nullptr, nullptr, &n, nullptr, nullptr, nullptr, nullptr, &nu, &nv);
        double k1, k2;
        d->Normal(u, v, &n, nullptr, nullptr, &k1, &k2);
        d->Project(p + n, nullptr, nullptr, nullptr, nullptr, data[0] & 8 ? 1 : 0, 0.0);
      }
    for (int m : {0, 1, 2, 3}) {
      brPolygon poly = d->Polygon(m, 1, 4, 0.5);
      if (poly.IdxSize() % 4 != 0) std::abort();
      for (int i = 0; i < poly.IdxSize(); i++)
        if (poly.GetIdx(i) < -1 || poly.GetIdx(i) >= poly.PntSize()) std::abort();
    }
  }
  return 0;
}
