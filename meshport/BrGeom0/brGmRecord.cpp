// Records of point, curve and surface elements: a tag, the element's flags and tolerance,
// then the record of its datum; the libraries read them back.
#include <cstdlib>
#include <cstring>
#include <memory>

#include "../BrModel0/brCodecIO.h"
#include "brError.h"
#include "brGeomElem.h"

namespace {

// The element's header values, then its datum's record behind them.
char *JoinRecord(brIO::Writer const &head, char *datum, int dlen, int mode, int *length, char const *src, int line) {
  std::size_t total = static_cast<std::size_t>(head.pos) + (datum ? static_cast<std::size_t>(dlen) + 1 : 0) + 16;
  char *r = static_cast<char *>(brCalloc(total, 1));
  if (!r) {
    std::free(datum);
    throw brErrNoMemory(src, line);
  }
  std::memcpy(r, head.buf, static_cast<std::size_t>(head.pos));
  int n = head.pos;
  if (datum) {
    if (mode) r[n++] = '\n';
    std::memcpy(r + n, datum, static_cast<std::size_t>(dlen));
    n += dlen;
    std::free(datum);
  }
  if (length) *length = n;
  return r;
}

// The header values' work area, taken from the heap like the record itself; refused, the
// element's first site throws.
struct FreeBuf {
  void operator()(char *p) const { std::free(p); }
};
std::unique_ptr<char, FreeBuf> HeadBuf(std::size_t n, char const *src, int line) {
  char *p = static_cast<char *>(brCalloc(n, 1));
  if (!p) throw brErrNoMemory(src, line);
  return std::unique_ptr<char, FreeBuf>(p);
}

}  // namespace

char *brPoint::Print(int mode, int *length) const {
  auto head = HeadBuf(72, "brPoint", 1023);
  brIO::Writer w{mode, head.get(), 56};
  double tol = m_data ? PtTol() : 0.0;
  int flag = m_data ? 1 : 0;
  if (!(w.Tab() && w.Chars("point  ", 7) && w.Put(brStrDouble, 1, &tol) && w.Int(flag)))
    throw brErrNoMemory("brPoint", 1023);
  int dlen = 0;
  char *d = m_data ? m_data->Print(mode, &dlen) : nullptr;
  return JoinRecord(w, d, dlen, mode, length, "brPoint", 1050);
}

char *brCurve::Print(int mode, int *length) const {
  auto head = HeadBuf(104, "brCurve", 1586);
  brIO::Writer w{mode, head.get(), 88};
  bool own = m_data && !TstAuto();
  int flags[2] = {TstAuto() ? 1 : 0, TstDir() ? 1 : 0};
  double tol = own ? CvTol() : 0.0;
  int kind = own ? m_data->CvType() : 0;
  if (!(w.Tab() && w.Chars("curve  ", 7) && w.Put(brStrInt, 2, flags) && w.Put(brStrDouble, 1, &tol) && w.Int(kind)))
    throw brErrNoMemory("brCurve", 1586);
  int dlen = 0;
  char *d = own ? m_data->Print(mode, &dlen) : nullptr;
  return JoinRecord(w, d, dlen, mode, length, "brCurve", 1619);
}

char *brSurface::Print(int mode, int *length) const {
  auto head = HeadBuf(72, "brSurface", 1794);
  brIO::Writer w{mode, head.get(), 56};
  bool own = m_data && !TstAuto();
  int flags[2] = {TstAuto() ? 1 : 0, TstNorm() ? 1 : 0};
  int type = own ? m_data->SfType() : 0;
  if (!(w.Tab() && w.Chars("surface", 7) && w.Put(brStrInt, 2, flags) && w.Int(type)))
    throw brErrNoMemory("brSurface", 1794);
  int dlen = 0;
  char *d = own ? m_data->Print(mode, &dlen) : nullptr;
  return JoinRecord(w, d, dlen, mode, length, "brSurface", 1820);
}
