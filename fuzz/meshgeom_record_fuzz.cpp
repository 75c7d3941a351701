// Fuzz target for the point and curve records read by the point and curve libraries: any bytes
// give a point or curve, an empty one, or a kernel error; what was read prints and reads back
// as the same record.
// Input: byte 0 bit 0 point or curve, bit 1 the curve library's level, bit 7 the form (text or
// binary); the rest is the buffer handed to the reader.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <type_traits>
#include <vector>

#include "brCvLib0.h"
#include "brError.h"
#include "brGeomElem.h"
#include "brPtLib0.h"

namespace {

// A composite curve's record holds joint derivatives evaluated from its control points; read
// back they give the same control points up to rounding, not bit for bit.
bool SameCompo(brCurve const &a, brCurve const &b) {
  brArray<brVector> p = a.CvData()->CtlPnts(), q = b.CvData()->CtlPnts();
  if (p.Size() != q.Size() || a.CvData()->Knots().Size() != b.CvData()->Knots().Size()) return false;
  double scale = 1.0;
  for (int i = 0; i < p.Size(); i++)
    scale = std::fmax(scale, std::fmax(std::fabs(p[i].X()), std::fmax(std::fabs(p[i].Y()), std::fabs(p[i].Z()))));
  for (int i = 0; i < p.Size(); i++)
    if (!((p[i] - q[i]).Length() <= 1e-9 * scale)) return false;
  return true;
}

// The record of g, read back from a buffer with one byte more (a file goes on after a record).
template <class G, class Read> void RoundTrip(G const &g, int text, Read read) {
  int n = 0;
  char *rec = g.Print(text, &n);
  std::string first(rec, static_cast<std::size_t>(n));
  std::free(rec);
  std::string buf = first + "\n";
  int used = -1;
  // Read straight into its place: an assignment would not carry a curve's automatic flag.
  G again = [&] {
    try {
      return read(buf, &used);
    } catch (brError const &) {
      std::abort();
    }
  }();
  if (used != n) std::abort();
  if constexpr (std::is_same_v<G, brCurve>) {
    if (g.CvData() && g.CvType() == 3) {
      if (!again.CvData() || again.CvType() != 3 || !SameCompo(g, again)) std::abort();
      return;
    }
  }
  rec = again.Print(text, &n);
  std::string second(rec, static_cast<std::size_t>(n));
  std::free(rec);
  // Binary values come back bit for bit; the decimal text is stable once printed.
  if (second != first) {
    std::string buf2 = second + "\n";
    G third = read(buf2, &used);
    rec = third.Print(text, &n);
    std::string last(rec, static_cast<std::size_t>(n));
    std::free(rec);
    if (last != second || !text) std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size < 1) return 0;
  static brPtLib0 const points;
  static brCvLib0 const curves0;
  static brCvLib1 const curves1;
  int text = data[0] >> 7;
  brCvLib0 const &curves = (data[0] & 2) ? curves1 : curves0;
  std::vector<char> buf(data + 1, data + size);  // exactly sized: over-reads are caught
  int len = static_cast<int>(buf.size()), used = -1;
  try {
    if (data[0] & 1) {
      brCurve c = curves.Read(text, buf.data(), len, &used);
      if (used < 0 || used > len || (used == 0 && c.CvData())) std::abort();
      if (used > 0)
        RoundTrip(c, text, [&](std::string const &b, int *u) { return curves.Read(text, b.data(), static_cast<int>(b.size()), u); });
    } else {
      brPoint p = points.Read(text, buf.data(), len, &used);
      if (used < 0 || used > len || (used == 0 && p.PtData())) std::abort();
      if (used > 0)
        RoundTrip(p, text, [&](std::string const &b, int *u) { return points.Read(text, b.data(), static_cast<int>(b.size()), u); });
    }
  } catch (brError const &) {
  }
  return 0;
}
