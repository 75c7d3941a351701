// Value scanning and formatting of the XVL3 reader, and its path and URL helpers.
#include "brFileXVL3Impl.h"

#include <locale.h>

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "brError.h"
#include "brMdlOp0.h"
#include "brModel.h"
#include "brStr.h"
#include "brWorld.h"

namespace {

// Converts between text and values for a model reader: UTF-16 text to ints, reals, vectors and
// bytes, the same values back to text, and 8-bit paths to URLs. Scanners return the units used,
// leading blanks included, and stop on the separator, so a caller advances by that count and scans
// again; 0 means nothing was taken. Vector scanning and formatting are chains of the real-number
// routines. PrepareRead has to run before DecodeBase64, which depends on its table, and it also
// sets the precision flag that FormatReal consults. The path helpers work on std::string
// internally and copy to the caller's buffer only once the result is known to fit.
constexpr char kSrc[] = "brFileXVL3Impl";

// Character classes by the low 7 bits: 0 ordinary, 1 blank, 2 group end, 3 text end.
enum { kOrd = 0, kBlank = 1, kGroup = 2, kEnd = 3 };

struct ClassTable {
  unsigned char c[128];
  ClassTable() {
    for (int i = 0; i < 128; i++) c[i] = kOrd;
    c[0] = kEnd;
    // Tab, line feed, space and comma are interchangeable between numbers, so "1,2 3" scans as
    // three values. A semicolon is kept apart as a group end, which the scanners refuse to cross.
    c[9] = c[10] = c[32] = c[44] = kBlank;
    c[59] = kGroup;
  }
};
ClassTable const gClass;

inline int ClassOf(brXCh u) { return u == 0 ? kEnd : gClass.c[u & 0x7F]; }
inline bool IsSep(brXCh u) { return ClassOf(u) != kOrd; }

// Numbers are scanned in the C locale whatever locale the read runs under.
locale_t CLocale() {
  // Created on the first call and kept for the life of the process, so callers must not free it.
  static locale_t loc = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
  return loc;
}

// The token from t to its separator as 8-bit text (low bytes); false when it is 64 units or more.
bool TokenBytes(brXCh const *t, int *len, char buf[64]) {
  int n = 0;
  while (!IsSep(t[n])) {
    // Leaves room for the terminator in the 64-byte buffer: 63 units fit, a 64th refuses the
    // token.
    if (n >= 63) return false;
    buf[n] = static_cast<char>(t[n] & 0xFF);
    n++;
  }
  buf[n] = 0;
  *len = n;
  return true;
}

int Clamp(long long v) {
  if (v > INT_MAX) return INT_MAX;
  if (v < INT_MIN) return INT_MIN;
  return static_cast<int>(v);
}

}  // namespace

brFileXVL3Impl::brFileXVL3Impl() : m_decode(nullptr), m_alphabet(nullptr), m_precision(0) {}

brFileXVL3Impl::~brFileXVL3Impl() {
  delete[] m_decode;
  delete[] m_alphabet;
}

brModel *brFileXVL3Impl::PrepareRead(brModel *target, int precision) {
  // Only m_decode is tested, so the two tables must exist together or not at all. That is why a
  // failed allocation frees and nulls both: a later call can retry and the destructor has nothing
  // stale to delete.
  if (!m_decode) {
    m_decode = new (std::nothrow) signed char[128];
    m_alphabet = new (std::nothrow) char[67];
    if (!m_decode || !m_alphabet) {
      delete[] m_decode;
      delete[] m_alphabet;
      m_decode = nullptr;
      m_alphabet = nullptr;
      throw brErrNoMemory(kSrc, 40);
    }
  }
  std::memcpy(m_alphabet, "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/-_", 67);
  // -1 marks a character outside the alphabet. "=" stays at -1 too, so DecodeBase64 must deal with
  // padding before it looks characters up.
  for (int i = 0; i < 128; i++) m_decode[i] = -1;
  for (int i = 0; i < 66; i++) m_decode[static_cast<unsigned char>(m_alphabet[i])] = static_cast<signed char>(i);
  m_precision = precision;
  if (target) return target;
  // Reached only without a target; the new model comes from the operator module in use in the
  // current world. The tables and the precision flag are already set if this throws.
  brMdlOp0 *op = brCurWorld ? dynamic_cast<brMdlOp0 *>(brCurWorld->MdlOpCell.InUse) : nullptr;
  if (!op) throw brErrNoModule(kSrc, 50);
  return op->NewMdl(brCurWorld, 0);
}

// Compares unit by unit with the byte taken as unsigned, so bytes above 0x7F are matched as code
// values 128 to 255. A name that is a prefix of the other sorts first.
int brFileXVL3Impl::CompareName(brXCh const *a, char const *b) {
  for (;; a++, b++) {
    unsigned ua = *a, ub = static_cast<unsigned char>(*b);
    if (ua != ub) return ua < ub ? -1 : 1;
    if (!ua) return 0;
  }
}

int brFileXVL3Impl::CompareWide(brXCh const *a, brXCh const *b) {
  for (;; a++, b++) {
    unsigned ua = *a, ub = *b;
    if (ua != ub) return ua < ub ? -1 : 1;
    if (!ua) return 0;
  }
}

// The loop ends before the terminator is compared, so searching for 0 gives null.
brXCh const *brFileXVL3Impl::FindChar(brXCh const *t, brXCh c) {
  for (; *t; t++)
    if (*t == c) return t;
  return nullptr;
}

namespace {

// Skips blanks and a sign: false at the text's or a group's end; *start is the token's start.
bool brXVL3TokenStart(brXCh const *t, int *i, int *start, bool *neg) {
  while (ClassOf(t[*i]) == kBlank) ++*i;
  // A group or text end here means no value is left; the scanners then return 0 and leave their
  // output as it was.
  if (ClassOf(t[*i]) != kOrd) return false;
  *start = *i;
  *neg = t[*i] == '-';
  // The sign is stepped over but *start still points at it, so the library fallback sees the whole
  // signed token.
  if (t[*i] == '-' || t[*i] == '+') ++*i;
  return true;
}

}  // namespace

// Plain digits take the quick loop; whatever that cannot finish goes to strtoll_l. "12.5" stops at
// the point, is reread as 12, and still consumes all four units, so the next scan begins at the
// separator. A token with no leading number, such as "abc", likewise yields 0 and is consumed. A
// lone sign reads as 0.
int brFileXVL3Impl::ScanInt(brXCh const *t, int *out) {
  int i = 0, start = 0;
  bool neg = false;
  if (!brXVL3TokenStart(t, &i, &start, &neg)) return 0;
  // 64-bit accumulation of at most 16 digits cannot overflow; the result saturates to int.
  long long v = 0;
  while (i - start < 16 && t[i] >= '0' && t[i] <= '9') v = v * 10 + (t[i++] - '0');
  if (IsSep(t[i])) {
    *out = Clamp(neg ? -v : v);
    return i;
  }
  char buf[64];
  int len = 0;
  if (!TokenBytes(t + start, &len, buf)) return 0;
  long long r = strtoll_l(buf, nullptr, 10, CLocale());
  *out = Clamp(r);
  return start + len;
}

// Accumulates simple decimals itself and hands anything else, such as "inf" or a token past 32
// units, to strtod_l. For "1.5e3" the loop builds 1.5, ScanInt reads the exponent 3, and three
// multiplications give 1500. Its repeated decimal steps may round differently from strtod_l in the
// last bits, so changing the path choice can change values read.
int brFileXVL3Impl::ScanReal(brXCh const *t, double *out) {
  int i = 0, start = 0;
  bool neg = false;
  if (!brXVL3TokenStart(t, &i, &start, &neg)) return 0;
  if (IsSep(t[i])) {
    *out = neg ? -0.0 : 0.0;
    return i;
  }
  double v = 0.0, place = 1.0;
  bool frac = false, fast = true;
  int exp = 0;
  while (!IsSep(t[i])) {
    if (i - start >= 32) {
      fast = false;
      break;
    }
    brXCh u = t[i];
    if (u >= '0' && u <= '9') {
      if (frac) {
        place *= 0.1;
        v += (u - '0') * place;
      } else {
        v = v * 10.0 + (u - '0');
      }
      i++;
    } else if (u == '.' && !frac) {
      frac = true;
      i++;
    } else if ((u == 'e' || u == 'E') && i > start) {
      // The exponent's sign or digits follow the mark at once; a blank after it ends the token.
      if (IsSep(t[i + 1])) {
        fast = false;
        break;
      }
      // ScanInt skips leading blanks, so without the separator test above, "1e 5" would take the
      // next number as its exponent.
      int n = ScanInt(t + i + 1, &exp);
      if (n == 0) {
        fast = false;
        break;
      }
      i += 1 + n;
      break;
    } else {
      fast = false;
      break;
    }
  }
  if (fast && IsSep(t[i])) {
    // The exponent is applied one decade at a time; once the value is zero or infinite no further
    // step changes it, so a huge exponent ends within some 650 steps (and 0e999 stays 0).
    for (; exp > 0 && v != 0.0 && !std::isinf(v); exp--) v *= 10.0;
    for (; exp < 0 && v != 0.0; exp++) v *= 0.1;
    *out = neg ? -v : v;
    return i;
  }
  char buf[64];
  int len = 0;
  if (!TokenBytes(t + start, &len, buf)) return 0;
  *out = strtod_l(buf, nullptr, CLocale());
  return start + len;
}

bool brFileXVL3Impl::IsBlank(brXCh u) { return ClassOf(u) == kBlank; }

// Each component starts at the separator where the last one stopped. Components are stored as they
// are read, so a return of 0 can leave out partly overwritten. With n of 2, Z is cleared.
int brFileXVL3Impl::ScanVector(brXCh const *t, brVector *out, int n) {
  double c[3] = {0.0, 0.0, 0.0};
  int used = 0;
  for (int k = 0; k < n && k < 3; k++) {
    int u = ScanReal(t + used, &c[k]);
    if (u == 0) return 0;
    used += u;
    if (k == 0) out->X_() = c[0];
    if (k == 1) out->Y_() = c[1];
    if (k == 2) out->Z_() = c[2];
  }
  if (n == 2) out->Z_() = 0.0;
  return used;
}

// The axis may already have been changed when 0 is returned because the angle is missing.
int brFileXVL3Impl::ScanAxisAngle(brXCh const *t, brVector *axis, double *angle) {
  int u = ScanVector(t, axis, 3);
  if (u == 0) return 0;
  int v = ScanReal(t + u, angle);
  return v == 0 ? 0 : u + v;
}

// On entry *cap is the room in out, on return the bytes written. Text is taken in groups of four
// with blanks skipped in between, and reading goes on after a padded group. Trailing blanks count
// as consumed.
int brFileXVL3Impl::DecodeBase64(brXCh const *t, unsigned char *out, int *cap) const {
  int room = *cap, written = 0, i = 0;
  if (!m_decode) {
    *cap = 0;
    return 0;
  }
  auto val = [&](brXCh c) -> int { return c < 128 ? m_decode[c] : -1; };
  while (t[i]) {
    brXCh c[4];
    int k = 0;
    for (; k < 4; k++) {
      while (t[i] == ' ' || t[i] == '\n' || t[i] == '\t') i++;
      if (!t[i]) break;  // never read past the terminator; a partial group gives nothing
      c[k] = t[i++];
    }
    if (k < 4) break;
    // n is the number of bytes the group yields, from its padding. "TWE=" has n = 2: values 19, 22
    // and 4 give the bytes 77 and 97. An "=" elsewhere in the group is looked up, gives -1 and
    // fails the call.
    int n = c[2] == '=' && c[3] == '=' ? 1 : (c[3] == '=' ? 2 : 3);
    int v0 = val(c[0]), v1 = val(c[1]);
    int v2 = n >= 2 ? val(c[2]) : 0, v3 = n == 3 ? val(c[3]) : 0;
    if (v0 < 0 || v1 < 0 || v2 < 0 || v3 < 0) {
      *cap = written;
      return 0;
    }
    unsigned char b[3] = {static_cast<unsigned char>(v0 << 2 | v1 >> 4),
                          static_cast<unsigned char>(v1 << 4 | v2 >> 2),
                          static_cast<unsigned char>(v2 << 6 | v3)};
    for (int j = 0; j < n; j++) {
      // Room is checked per byte, so a full buffer holds the bytes that fitted even though the
      // call returns 0.
      if (written >= room) {
        *cap = written;
        return 0;
      }
      out[written++] = b[j];
    }
  }
  *cap = written;
  return i;
}

int brFileXVL3Impl::FormatInt(brXCh *out, int v) {
  char buf[16];
  int n = std::snprintf(buf, sizeof buf, "%d", v);
  // The copy runs through index n to carry the terminator; out needs up to 12 units, for
  // -2147483648.
  for (int i = 0; i <= n; i++) out[i] = static_cast<unsigned char>(buf[i]);
  return n;
}

int brFileXVL3Impl::FormatReal(brXCh *out, double x) const {
  char buf[64];
  int n;
  double ax = std::fabs(x);
  // uselocale switches the calling thread only, so the decimal mark is a point. Each path must
  // reach the restoring call below; an early return would leave the thread in the C locale.
  locale_t old = uselocale(CLocale());
  if (m_precision) {
    n = std::snprintf(buf, sizeof buf, "%.15g", x);
  } else if (ax < 0.0001 || ax > 10000.0 || !std::isfinite(x)) {
    n = std::snprintf(buf, sizeof buf, "%g", x);
  } else {
    long long ip = static_cast<long long>(ax);
    int g = 0;
    for (long long q = ip; q > 0; q /= 10) g++;
    // Aims at six significant digits: integer digits reduce d, zeros after the point raise it.
    // 12.34567 has g = 2 and d = 4, giving "12.3457"; 0.05 gets d = 7. Since ax is at most 10000,
    // d is at least 1, so a point is always printed and the zero stripping below stops there.
    int d = 6 - g + (ax < 0.1) + (ax < 0.01) + (ax < 0.001);
    double f = ax - static_cast<double>(ip);
    long long scale = 1;
    for (int k = 0; k < d; k++) scale *= 10;
    double sf = f * static_cast<double>(scale);
    long long fd = static_cast<long long>(sf);
    // The rest of the last digit, scaled to one digit, rounds up above 4.99.
    if ((sf - static_cast<double>(fd)) * 10.0 > 4.99) fd++;
    // Rounding can carry into the integer part: 9.999999 gives fd = 100000 with scale 100000, so
    // it becomes 10 and prints as "10".
    if (fd >= scale) {
      ip++;
      fd = 0;
    }
    // The sign is printed separately because ip and fd come from the absolute value; -0.5 has ip =
    // 0 and would lose it. fd is padded with zeros to d digits, so 5 with d = 4 prints as "0005".
    n = std::snprintf(buf, sizeof buf, "%s%lld.%0*lld", x < 0 ? "-" : "", ip, d, fd);
    while (n > 0 && buf[n - 1] == '0') buf[--n] = 0;
    if (n > 0 && buf[n - 1] == '.') buf[--n] = 0;
  }
  uselocale(old);
  for (int i = 0; i <= n; i++) out[i] = static_cast<unsigned char>(buf[i]);
  return n;
}

int brFileXVL3Impl::FormatVector(brXCh *out, brVector const &v, int n) const {
  int w = FormatReal(out, v.X());
  // Overwrites the terminator FormatReal left; the last number written supplies the final one.
  out[w++] = ' ';
  w += FormatReal(out + w, v.Y());
  if (n == 3) {
    out[w++] = ' ';
    w += FormatReal(out + w, v.Z());
  }
  return w;
}

int brFileXVL3Impl::FormatVectorReal(brXCh *out, brVector const &v, double d) const {
  int w = FormatVector(out, v, 3);
  out[w++] = ' ';
  return w + FormatReal(out + w, d);
}

// ---- paths and URLs (8-bit, double-byte aware) ----------------------------------------------

namespace {

// A Shift_JIS lead byte: the byte after it belongs to the same character. Texts that are valid
// UTF-8 (attributes come transcoded to it, and so do the system's paths) have none: there every
// byte of a multi-byte character is above 0x7F, so no ASCII byte is ever skipped.
bool IsLead(unsigned char b, bool utf8) { return !utf8 && ((b >= 0x80 && b <= 0x9F) || b >= 0xE0); }
bool IsAlpha(unsigned char b) { return (b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z'); }

// Every "%" of s as "%25", lead bytes' partners untouched.
std::string Escape(std::string const &s) {
  bool utf8 = brStrIsUtf8(s.c_str());
  std::string r;
  r.reserve(s.size() + 8);
  for (size_t i = 0; i < s.size(); i++) {
    unsigned char b = static_cast<unsigned char>(s[i]);
    if (IsLead(b, utf8) && i + 1 < s.size()) {
      r += s[i];
      r += s[++i];
    } else if (b == '%') {
      r += "%25";
    } else {
      r += s[i];
    }
  }
  return r;
}

// Splits at "/" and lets each "../" remove the segment before it: "a/b/../c" becomes "a/c". The
// result is true only if something was removed. *out may be written on false as well, so callers
// must go by the result.
bool Normalize(std::string const &in, std::string *out) {
  if (in.find("../") == std::string::npos) return false;
  bool utf8 = brStrIsUtf8(in.c_str());
  std::vector<std::string> segs;  // output segments, each with its "/"
  bool removed = false;
  size_t i = 0;
  while (i < in.size()) {
    size_t j = i;
    while (j < in.size()) {
      unsigned char b = static_cast<unsigned char>(in[j]);
      if (IsLead(b, utf8) && j + 1 < in.size()) {
        j += 2;
        continue;
      }
      if (b == '/') break;
      j++;
    }
    if (j >= in.size()) {
      segs.push_back(in.substr(i));  // the last segment as it is
      break;
    }
    std::string seg = in.substr(i, j + 1 - i);
    // A "../" with nothing to cancel is kept, and as it starts with "." the next one cannot remove
    // it: "../../a" stays as it is.
    if (seg == "../" && !segs.empty() && segs.back()[0] != '.') {
      segs.pop_back();
      removed = true;
    } else {
      segs.push_back(seg);
    }
    i = j + 1;
  }
  std::string r;
  for (auto const &s : segs) r += s;
  *out = r;
  return removed;
}

bool ToURL(char const *path, std::string *out) {
  if (!path) return false;
  std::string s(path);
  if (s.size() >= static_cast<size_t>(brXVL3PathMax)) return false;
  bool utf8 = brStrIsUtf8(path);
  for (size_t i = 0; i < s.size(); i++) {
    unsigned char b = static_cast<unsigned char>(s[i]);
    // The second byte of a Shift_JIS character can be 0x5C, the code of a backslash; skipping it
    // keeps the character from being broken by the replacement below.
    if (IsLead(b, utf8) && i + 1 < s.size()) {
      i++;
      continue;
    }
    if (b == '\\') s[i] = '/';
  }
  std::string n;
  if (Normalize(s, &n)) s = n;
  std::string r;
  if (!s.empty() && s[0] == '/') {
    r = "file://" + Escape(s);
  } else if (s.size() >= 2 && IsAlpha(static_cast<unsigned char>(s[0])) && s[1] == ':') {
    // "C:a" depends on the drive's current folder and has no URL form here, so it is refused.
    if (s.size() < 3 || s[2] != '/') return false;
    r = "file:///" + Escape(s);
    r[9] = '|';
  } else if (s.find("://") != std::string::npos) {
    // Text that is already a URL is not escaped, so an existing "%20" does not turn into "%2520".
    r = s;
  } else {
    r = Escape(s);
  }
  // Checked again because the prefix and each "%25" lengthen the text; callers copy the result
  // into brXVL3PathMax bytes without a test of their own.
  if (r.size() >= static_cast<size_t>(brXVL3PathMax)) return false;
  *out = r;
  return true;
}

std::string Folder(std::string const &s) {
  size_t p = s.rfind('/');
  return p == std::string::npos ? std::string() : s.substr(0, p + 1);
}

// The position of the root "/" of a URL (after the host, or after a drive), npos when none.
size_t RootOf(std::string const &s) {
  size_t p = s.find("://");
  if (p == std::string::npos) return std::string::npos;
  size_t r = s.find('/', p + 3);
  if (r == std::string::npos) return r;
  if (s.compare(0, 8, "file:///") == 0 && s.size() > 10 && IsAlpha(static_cast<unsigned char>(s[8])) &&
      s[9] == '|') {
    size_t d = s.find('/', 10);
    return d;
  }
  return r;
}

}  // namespace

int brFileXVL3Impl::PathToURL(char const *path, char out[brXVL3PathMax]) {
  std::string r;
  if (!ToURL(path, &r)) return 0;
  std::memcpy(out, r.c_str(), r.size() + 1);
  return 1;
}

bool brFileXVL3Impl::NormalizePath(char const *text, char out[brXVL3PathMax]) {
  if (!text) return false;
  std::string r;
  if (!Normalize(text, &r) || r.size() >= static_cast<size_t>(brXVL3PathMax)) return false;
  std::memcpy(out, r.c_str(), r.size() + 1);
  return true;
}

// Resolves r against b's folder, then drops the leading folders shared with a's. With a = "a/b/m",
// b = "a/c/n" and r = "t", the target is "a/c/t", the shared part "a/", and the result "../c/t".
// Null also means that no rewriting applies, as when both folders are equal or r is absolute.
char *brFileXVL3Impl::RelativeURL(char const *a, char const *b, char const *r, int absoluteOk) {
  if (!a || !b || !r || !*a || !*b || !*r) return nullptr;
  std::string A, B, R;
  if (!ToURL(a, &A) || !ToURL(b, &B) || !ToURL(r, &R)) return nullptr;
  bool ua = A.find("://") != std::string::npos, ub = B.find("://") != std::string::npos;
  if (ua != ub || R.find("://") != std::string::npos) return nullptr;
  std::string fa = Folder(A), fb = Folder(B);
  if (fa == fb) return nullptr;
  std::string t = fb + R, n;
  if (t.size() >= static_cast<size_t>(brXVL3PathMax)) return nullptr;
  if (Normalize(t, &n)) t = n;
  // Common leading segments.
  size_t common = 0, i = 0;
  while (true) {
    size_t ea = fa.find('/', i), et = t.find('/', i);
    if (ea == std::string::npos || et == std::string::npos || ea != et ||
        fa.compare(i, ea - i, t, i, et - i) != 0)
      break;
    common = ea + 1;
    i = ea + 1;
  }
  std::string res;
  if (ua) {
    size_t ra = RootOf(fa), rt = RootOf(t);
    // If the shared part stops short of the root slash, scheme, host or drive differ and no "../"
    // chain can reach the target; only the absolute URL is left, if the caller accepts it.
    if (ra == std::string::npos || rt == std::string::npos || common <= ra || common <= rt) {
      if (!absoluteOk) return nullptr;
      res = t;
    }
  }
  if (res.empty()) {
    // One "../" for each folder of a below the shared part.
    for (size_t k = common; k < fa.size(); k++)
      if (fa[k] == '/') res += "../";
    res += t.substr(common);
  }
  char *out = static_cast<char *>(std::malloc(res.size() + 17));
  if (!out) throw brErrNoMemory(kSrc, 400);
  std::memcpy(out, res.c_str(), res.size() + 1);
  return out;
}

char *brFileXVL3Impl::RelativeURLSwapped(char const *b, char const *a, char const *r, int absoluteOk) {
  return RelativeURL(a, b, r, absoluteOk);
}

char const *brFileXVL3Impl::NextToken(char const *text, char *buf, std::size_t n) {
  std::size_t w = 0;
  auto put = [&](char c) {
    // Characters that do not fit are dropped while the scan goes on, so the returned position is
    // the token's real end even when buf was cut.
    if (w + 1 < n) buf[w++] = c;
  };
  // The token is UTF-8 when its bytes up to the first unescaped space are: a UTF-8 token ends
  // there, whatever its characters.
  char const *p = text;
  while (*p && *p != ' ') p += *p == '\\' && p[1] ? 2 : 1;
  bool utf8 = brStrIsUtf8(text, static_cast<long>(p - text));
  p = text;
  while (*p && *p != ' ') {
    unsigned char b = static_cast<unsigned char>(*p);
    if (b == '\\' && p[1]) {
      p++;
      put(*p++);
    } else if (IsLead(b, utf8) && p[1]) {
      put(*p++);
      put(*p++);
    } else {
      put(*p++);
    }
  }
  if (n > 0) buf[w < n ? w : n - 1] = 0;
  return p;
}
