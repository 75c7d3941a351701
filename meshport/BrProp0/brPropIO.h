// Item-by-item writing and reading of property records. Writing stops at the first item that
// does not fit; reading stops at the first item that cannot be read or after which no byte
// remains, so a record always decodes with at least one byte behind it.
#ifndef BR_PROP_IO_H
#define BR_PROP_IO_H

#include <cstring>

#include "../BrModel0/brCodecIO.h"
#include "brAtData.h"
#include "brEps.h"
#include "brMatrix.h"
#include "brVector.h"

namespace brPropIO {

inline constexpr char kSrc[] = "brPropData";
inline constexpr int kLineCount = 401;   // a negative or impossible count
inline constexpr int kLineText = 402;    // a name without its terminating NUL
inline constexpr int kLineB64 = 403;     // base64 text of another length than stored

struct Out {
  brIO::Writer w;
  bool ok = true;
  Out(brBool text, char *buf, int room) : w{text, buf, room} {}
  bool Text() const { return w.text != 0; }
  void Put(int code, int n, void const *v) {
    if (ok && n > 0) ok = w.Put(code, n, v);
  }
  void Int(int v) { Put(brStrInt, 1, &v); }
  void Ints(int const *v, int n) { Put(brStrInt, n, v); }
  void Dbls(double const *v, int n) { Put(brStrDouble, n, v); }
  void Mats(brMatrix const *m, int n) { Put(brStrMatrix, n, m); }
  void Chars(char const *s, int n) { Put(brStrChar, n, s); }
  void Raw(char const *s, int n) { Put(brStrRaw, n, s); }
  void B64(char const *s, int n) { Put(-2, n, s); }
  void LF() { if (ok) ok = w.LF(); }
  void Tab() { if (ok) ok = w.Tab(); }
  // Bytes copied as they stand in both forms.
  void Bytes(char const *s, int n) {
    if (!ok || n < 1) return;
    if (w.room - w.pos < n) {
      ok = false;
      return;
    }
    std::memcpy(w.buf + w.pos, s, static_cast<std::size_t>(n));
    w.pos += n;
  }
  int Result() const { return ok ? w.pos : 0; }
};

struct In {
  brIO::Reader r;
  bool ok = true;
  In(brBool text, char const *buf, int size) : r{text, buf, size < 0 ? 0 : size} {}
  bool Text() const { return r.text != 0; }
  int Left() const { return r.Left(); }
  char const *Here() const { return r.buf + r.pos; }
  // A step is good when it read something and left at least one byte.
  void After(bool got) {
    if (ok && (!got || r.Left() < 1)) ok = false;
  }
  void Get(int code, int n, void *v) {
    if (ok && n > 0) After(r.Get(code, n, v));
  }
  void Int(int &v) { Get(brStrInt, 1, &v); }
  void Ints(int *v, int n) { Get(brStrInt, n, v); }
  void Dbls(double *v, int n) { Get(brStrDouble, n, v); }
  void Mats(brMatrix *m, int n) { Get(brStrMatrix, n, m); }
  void Chars(char *s, int n) { Get(brStrChar, n, s); }
  void Raw(char *s, int n) { Get(brStrRaw, n, s); }
  void B64(char *s, int n) {
    if (!ok || n < 1) return;
    if (!Text()) return Get(-2, n, s);
    int got = 0;
    int end = brIO::Codec().DecodeB64(Here(), Left(), s, n, &got);
    if (end <= 0) return After(false);
    if (got != n) throw brErrInvFormat(kSrc, kLineB64);
    r.pos += end + 1;
    After(true);
  }
  // An attribute value in the prototype's own encoding; null when it cannot be read.
  brPtr<brAtData> Value(brAtData const &proto) {
    if (!ok) return brPtr<brAtData>();
    int used = 0;
    brPtr<brAtData> a(proto.Decode(r.text, Here(), Left(), &used));
    if (!a || used < 1 || used > Left()) {
      ok = false;
      return brPtr<brAtData>();
    }
    r.pos += used;
    After(true);
    return ok ? a : brPtr<brAtData>();
  }
  // Text form only: one byte.
  void Skip() {
    if (!ok || !Text()) return;
    r.pos++;
    After(true);
  }
  // Text form only: a line break (one byte, or a CR LF pair).
  void SkipBreak() {
    if (!ok || !Text()) return;
    int n = r.BreakLen();
    r.pos += n > 0 ? n : 1;
    After(true);
  }
  // A stored count of items that each take at least one byte: true when they are to be read.
  // A count below 1 means no items (the record reads on); more than the bytes left cannot be
  // read (checked before anything is allocated for it).
  bool Count(int n) {
    if (!ok || n < 1) return false;
    if (n > Left()) ok = false;
    return ok;
  }
  int Result() const { return ok ? r.pos : 0; }
};

inline double DistTol() { return brCurEps ? brCurEps->DistTol() : 1e-6; }

// Vectors travel as three double items each.
inline void PutVec(double *&p, brVector const &v) {
  *p++ = v.X();
  *p++ = v.Y();
  *p++ = v.Z();
}
inline brVector GetVec(double const *&p) {
  brVector v(p[0], p[1], p[2]);
  p += 3;
  return v;
}

}  // namespace brPropIO

#endif
