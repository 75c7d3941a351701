// The value codec: text and binary forms of typed values, Base64 byte strings and
// the double-byte-aware character searches.
#include "brStr.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <locale.h>

#include "brError.h"

namespace {

// Throw sites of this module.
constexpr char kSrc[] = "brStr.cpp";
constexpr int kLineInt = 325;
constexpr int kLineDouble = 358;
constexpr int kLineVector = 399;
constexpr int kLineMatrix = 442;
constexpr int kLineLeadingSpace = 571;
constexpr int kLineB64Char = 633;  // a character outside the alphabet, or broken padding
constexpr int kLineB64Room = 637;  // more bytes than the caller has room for

// Text room each value needs before it is written.
constexpr int kRoomInt = 17;
constexpr int kRoomDouble = 33;
constexpr int kRoomVector = 97;
constexpr int kRoomMatrix = 513;

// Binary sizes.
constexpr int kBinInt = 4;
constexpr int kBinDouble = 8;
constexpr int kBinVector = 24;
// Sixteen doubles and one int: 16 x 8 + 4 = 132. In memory a matrix takes 136 bytes, with flag and
// projection as two ints, so it cannot be copied as one block.
constexpr int kBinMatrix = 132;

constexpr char kB64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr int kB64Line = 72;  // characters per line

// In-memory layouts of the vector and matrix values.
struct VecRec {
  double x, y, z;
};
struct MatRec {
  double m[16];
  int f;
  int prj;
};
static_assert(sizeof(VecRec) == 24 && sizeof(MatRec) == 136);

constexpr int kFullPrec = 0;

// Numbers are written and read in the C locale whatever the process uses.
class CLocale {
public:
  // uselocale changes the calling thread only, and the C locale object is made once and then kept.
  // If it cannot be made, m_old stays null and the destructor restores nothing.
  CLocale() {
    static locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    m_old = c ? uselocale(c) : static_cast<locale_t>(nullptr);
  }
  ~CLocale() {
    if (m_old) uselocale(m_old);
  }
  CLocale(CLocale const &) = delete;
  CLocale &operator=(CLocale const &) = delete;

private:
  locale_t m_old;
};

bool IsSpace(char ch) {
  return ch == ' ' || ch == '\t' || ch == '\n' || ch == '\v' || ch == '\f' || ch == '\r';
}

void Reverse(void *p, int n) {
  unsigned char *b = static_cast<unsigned char *>(p);
  for (int i = 0, j = n - 1; i < j; ++i, --j) {
    unsigned char t = b[i];
    b[i] = b[j];
    b[j] = t;
  }
}

// One token, at most 1023 characters of it, as a C string.
struct Token {
  char text[1024];
  Token(char const *p, int n) {
    // The copy gives strtod and strtol a terminator that the caller's buffer may not have. ScanInt
    // refuses longer input beforehand, since a cut number would have another value.
    if (n > 1023) n = 1023;
    std::memcpy(text, p, static_cast<std::size_t>(n));
    text[n] = '\0';
  }
};

// As "%lf" reads: a number at the token's start; unless last, the whole token.
bool ScanDouble(char const *p, int n, bool last, double &out) {
  Token t(p, n);
  char *end;
  double v = std::strtod(t.text, &end);
  if (end == t.text) return false;
  if (!last && *end) return false;
  out = v;
  return true;
}

// A whole token as a decimal int: trailing characters and numbers beyond the int range are
// refused.
bool ScanInt(char const *p, int n, int &out) {
  if (n > 1023) return false;
  Token t(p, n);
  char *end;
  // strtol sets errno on overflow but does not clear it on success, so an old ERANGE would refuse
  // a good number.
  errno = 0;
  long v = std::strtol(t.text, &end, 10);
  if (end == t.text || *end || errno == ERANGE || v < INT_MIN || v > INT_MAX) return false;
  out = static_cast<int>(v);
  return true;
}

// Finds the next count tokens from pos; each must be followed by white space
// inside the buffer. Returns false when the buffer ends first.
bool Tokens(char const *buf, int len, int &pos, int count, int *starts, int *ends) {
  int p = pos;
  for (int k = 0; k < count; ++k) {
    while (p < len && IsSpace(buf[p])) ++p;
    if (p >= len) return false;
    starts[k] = p;
    while (p < len && !IsSpace(buf[p])) ++p;
    // A token that touches the end may be cut: 12 could be the start of 123. pos is stored only
    // after all count tokens are found, so it keeps its old value here.
    if (p >= len) return false;
    ends[k] = p;
  }
  pos = p;
  return true;
}

// Bytes of count values in the binary form (a byte string is padded to a multiple of four).
std::int64_t BinaryLength(int type, int count) {
  switch (type) {
  case brStrInt: return std::int64_t(count) * kBinInt;
  case brStrDouble: return std::int64_t(count) * kBinDouble;
  case brStrVector: return std::int64_t(count) * kBinVector;
  case brStrMatrix: return std::int64_t(count) * kBinMatrix;
  default: return (std::int64_t(count) + 3) / 4 * 4;
  }
}

// Copies len bytes, reversing each step bytes when the byte order is not the machine's.
void CopyOrdered(void *dst, void const *src, std::int64_t len, int step, bool reverse) {
  std::memcpy(dst, src, static_cast<std::size_t>(len));
  // The reversal works on the copy, so the source keeps its order. len has to be a multiple of
  // step.
  if (reverse)
    for (std::int64_t off = 0; off < len; off += step) Reverse(static_cast<char *>(dst) + off, step);
}

// A matrix's flag and projection share one int: the projection above the low byte.
int MatrixWord(MatRec const &m) { return m.prj * 256 + m.f; }
// Undoes MatrixWord for flags 0 to 255: projection 2 and flag 3 make 515, which splits into 3 and
// 2 again. A negative projection survives too: -1 and 3 make -253, whose low byte is 3 and whose
// shift gives -1.
void SetMatrixWord(MatRec &m, int word) {
  m.f = word & 255;
  m.prj = word >> 8;
}

int B64Index(char ch) {
  if (ch >= 'A' && ch <= 'Z') return ch - 'A';
  if (ch >= 'a' && ch <= 'z') return ch - 'a' + 26;
  if (ch >= '0' && ch <= '9') return ch - '0' + 52;
  if (ch == '+') return 62;
  if (ch == '/') return 63;
  return -1;
}

bool IsB64Space(char ch) { return ch == ' ' || ch == '\t' || ch == '\n' || ch == '\r'; }

bool IsLead(unsigned char b) { return (b >= 0x80 && b <= 0x9F) || b >= 0xE0; }

}  // namespace

brStr *brCurStr = nullptr;

// The format strings have no content until SetPrec fills them, and Encode prints numbers through
// them. Order 1 keeps the machine's own byte order.
brStr::brStr() : m_order(1), m_prec(kFullPrec), m_round(0.0) { SetPrec(kFullPrec); }

int brStr::SetOrder(int order) {
  int old = m_order;
  m_order = order;
  return old;
}

// The size of n, 4 to 16, gives the significant digits and its sign the separator: tab for
// positive, space for negative. Any other n selects full precision and is stored as 0, so the
// returned old setting can be passed back to restore it.
int brStr::SetPrec(int n) {
  int old = m_prec;
  if ((n >= 4 && n <= 16) || (n >= -16 && n <= -4)) {
    int m = n < 0 ? -n : n;
    m_prec = n;
    // Six digits give a factor of 100000: Encode first rounds 1.234567 to 1.23457, that is to five
    // decimals whatever the size of the number, and %.6g then prints it.
    m_round = std::pow(10.0, m - 1);
    if (n > 0) {
      std::snprintf(m_fmtInt, sizeof m_fmtInt, "\t%%d");
      std::snprintf(m_fmtDbl, sizeof m_fmtDbl, "\t%%.%dg", m);
      std::snprintf(m_fmtVec, sizeof m_fmtVec, "\t%%.%dg\t%%.%dg\t%%.%dg", m, m, m);
      std::snprintf(m_fmtRow, sizeof m_fmtRow, "\t%%.%dg\t%%.%dg\t%%.%dg\t%%.%dg\n", m, m, m, m);
    } else {
      std::snprintf(m_fmtInt, sizeof m_fmtInt, " %%d");
      std::snprintf(m_fmtDbl, sizeof m_fmtDbl, " %%.%dg", m);
      std::snprintf(m_fmtVec, sizeof m_fmtVec, " %%.%dg %%.%dg %%.%dg", m, m, m);
      std::snprintf(m_fmtRow, sizeof m_fmtRow, " %%.%dg %%.%dg %%.%dg %%.%dg\n", m, m, m, m);
    }
  } else {
    m_prec = kFullPrec;
    m_round = 0.0;
    std::strcpy(m_fmtInt, "\t%d");
    std::strcpy(m_fmtDbl, "\t%.15e");
    std::strcpy(m_fmtVec, "\t%.15e\t%.15e\t%.15e");
    std::strcpy(m_fmtRow, "\t%.15e\t%.15e\t%.15e\t%.15e\n");
  }
  return old;
}

// Returns the length used, not counting a terminator, and 0 when the arguments are unusable or the
// room is too small. Numbers as text follow the SetPrec formats, numbers in binary follow the
// SetOrder byte order, and types without a text form of their own become Base64.
int brStr::Encode(int text, char *buf, int room, int type, int count, void const *values) const {
  if (count < 1 || !buf || room < 0) return 0;
  if (!text) {
    std::int64_t const len = BinaryLength(type, count);
    if (room < len) return 0;
    if (type == brStrMatrix) {
      MatRec const *m = static_cast<MatRec const *>(values);
      char *p = buf;
      for (int i = 0; i < count; ++i) {
        CopyOrdered(p, m[i].m, 16 * kBinDouble, kBinDouble, m_order == 0);
        p += 16 * kBinDouble;
        int word = MatrixWord(m[i]);
        CopyOrdered(p, &word, kBinInt, kBinInt, m_order == 0);
        p += kBinInt;
      }
    } else if (type >= brStrInt && type <= brStrVector) {
      CopyOrdered(buf, values, len, type == brStrInt ? kBinInt : kBinDouble, m_order == 0);
    } else {
      std::memcpy(buf, values, static_cast<std::size_t>(count));
      std::memset(buf + count, 0, static_cast<std::size_t>(len - count));
    }
    return static_cast<int>(len);
  }

  std::memset(buf, 0, static_cast<std::size_t>(room));
  if (type == brStrChar || type == brStrRaw) {
    char const *src = static_cast<char const *>(values);
    // Decode skips white space before a char string, so a leading blank could not be read back. It
    // skips nothing for raw strings, which may therefore start with one.
    if (type == brStrChar && IsSpace(src[0])) throw brErrInvFormat(kSrc, kLineLeadingSpace);
    if (room < std::int64_t(count) + 1) return 0;
    std::memcpy(buf, src, static_cast<std::size_t>(count));
    // A closing zero byte would end the text one character early, so it travels as '$' and Decode
    // turns it back.
    if (buf[count - 1] == '\0') buf[count - 1] = '$';
    return count;
  }
  if (type < brStrRaw || type > brStrMatrix) {
    int n = EncodeB64(buf, room, values, count);
    return n ? n + 1 : 0;
  }

  CLocale cLocale;
  bool tabs = m_prec >= 0;
  auto R = [this](double v) { return m_round != 0.0 ? std::floor(v * m_round + 0.5) / m_round : v; };
  int need = type == brStrInt ? kRoomInt
             : type == brStrDouble ? kRoomDouble
             : type == brStrVector ? kRoomVector
                                   : kRoomMatrix;
  int pos = 0;
  auto put = [&](int n) {
    // snprintf returns the length the full text would have, so n equal to the remaining room
    // already means that the last character was lost to the terminator. pos moves only for
    // complete text.
    if (n < 0 || n >= room - pos) return false;
    pos += n;
    return true;
  };
  for (int i = 0; i < count; ++i) {
    // The fixed room is demanded even when the text is shorter: an int with 16 characters left is
    // refused, although a tab and one digit would fit.
    bool ok = room - pos >= need;
    if (ok) {
      char *p = buf + pos;
      std::size_t rem = static_cast<std::size_t>(room - pos);
      switch (type) {
      case brStrInt: ok = put(std::snprintf(p, rem, m_fmtInt, static_cast<int const *>(values)[i])); break;
      case brStrDouble:
        ok = put(std::snprintf(p, rem, m_fmtDbl, R(static_cast<double const *>(values)[i])));
        break;
      case brStrVector: {
        VecRec const &v = static_cast<VecRec const *>(values)[i];
        ok = put(std::snprintf(p, rem, m_fmtVec, R(v.x), R(v.y), R(v.z)));
        if (ok && tabs && i + 1 < count) ok = put(std::snprintf(buf + pos, room - pos, "\n"));
        break;
      }
      default: {
        MatRec const &m = static_cast<MatRec const *>(values)[i];
        for (int r = 0; r < 4 && ok; ++r)
          ok = put(std::snprintf(buf + pos, room - pos, m_fmtRow, R(m.m[4 * r]), R(m.m[4 * r + 1]),
                                 R(m.m[4 * r + 2]), R(m.m[4 * r + 3])));
        if (ok) ok = put(std::snprintf(buf + pos, room - pos, m_fmtInt, MatrixWord(m)));
        if (ok && i + 1 < count) ok = put(std::snprintf(buf + pos, room - pos, "\n"));
        break;
      }
      }
    }
    if (!ok) {
      std::memset(buf, 0, static_cast<std::size_t>(room));
      return 0;
    }
  }
  return pos;
}

// Returns how much of buf was used, and 0 when it ends too early; malformed text throws instead.
// In numeric text, the values before the failing one have been stored by then, so the target is
// not left as it was.
int brStr::Decode(int text, char const *buf, int length, int type, int count, void *values) const {
  if (count < 1 || !buf || length < 1) return 0;
  if (!text) {
    std::int64_t const len = BinaryLength(type, count);
    if (length < len) return 0;
    if (type == brStrMatrix) {
      MatRec *m = static_cast<MatRec *>(values);
      char const *p = buf;
      for (int i = 0; i < count; ++i) {
        CopyOrdered(m[i].m, p, 16 * kBinDouble, kBinDouble, m_order == 0);
        p += 16 * kBinDouble;
        int word;
        CopyOrdered(&word, p, kBinInt, kBinInt, m_order == 0);
        SetMatrixWord(m[i], word);
        p += kBinInt;
      }
    } else if (type >= brStrInt && type <= brStrVector) {
      CopyOrdered(values, buf, len, type == brStrInt ? kBinInt : kBinDouble, m_order == 0);
    } else {
      std::memcpy(values, buf, static_cast<std::size_t>(count));
    }
    return static_cast<int>(len);
  }

  if (type == brStrChar || type == brStrRaw) {
    int pos = 0;
    if (type == brStrChar) {
      while (pos < length && IsSpace(buf[pos])) ++pos;
      if (pos >= length) return 0;
    }
    if (length - pos < count) return 0;
    char *dst = static_cast<char *>(values);
    std::memcpy(dst, buf + pos, static_cast<std::size_t>(count));
    if (dst[count - 1] == '$') dst[count - 1] = '\0';
    return pos + count;
  }
  if (type < brStrRaw || type > brStrMatrix) {
    int n = 0;
    int e = DecodeB64(buf, length, values, count, &n);
    return e ? e + 1 : 0;
  }

  CLocale cLocale;
  int pos = 0;
  int starts[17], ends[17];
  for (int i = 0; i < count; ++i) {
    switch (type) {
    case brStrInt: {
      if (!Tokens(buf, length, pos, 1, starts, ends)) return 0;
      if (!ScanInt(buf + starts[0], ends[0] - starts[0], static_cast<int *>(values)[i]))
        throw brErrInvFormat(kSrc, kLineInt);
      break;
    }
    case brStrDouble: {
      if (!Tokens(buf, length, pos, 1, starts, ends)) return 0;
      if (!ScanDouble(buf + starts[0], ends[0] - starts[0], true, static_cast<double *>(values)[i]))
        throw brErrInvFormat(kSrc, kLineDouble);
      break;
    }
    case brStrVector: {
      if (!Tokens(buf, length, pos, 3, starts, ends)) return 0;
      VecRec &v = static_cast<VecRec *>(values)[i];
      double *dst[3] = {&v.x, &v.y, &v.z};
      // Characters stuck to a number are tolerated in the third component only; 1x as the first
      // one throws.
      for (int k = 0; k < 3; ++k)
        if (!ScanDouble(buf + starts[k], ends[k] - starts[k], k == 2, *dst[k]))
          throw brErrInvFormat(kSrc, kLineVector);
      break;
    }
    default: {
      // All 17 tokens are located before one is converted, so a matrix cut short returns 0 without
      // touching its slot.
      if (!Tokens(buf, length, pos, 17, starts, ends)) return 0;
      MatRec &m = static_cast<MatRec *>(values)[i];
      for (int k = 0; k < 16; ++k)
        if (!ScanDouble(buf + starts[k], ends[k] - starts[k], false, m.m[k]))
          throw brErrInvFormat(kSrc, kLineMatrix);
      int word;
      if (!ScanInt(buf + starts[16], ends[16] - starts[16], word))
        throw brErrInvFormat(kSrc, kLineMatrix);
      SetMatrixWord(m, word);
      break;
    }
    }
  }
  return pos;
}

// Writes lines of at most 72 characters, then '$' and a terminator, and returns the offset of the
// '$'. One byte gives four characters and a line end, so 5. Empty input gives a lone line end and
// 1, which keeps it apart from the failure value 0.
int brStr::EncodeB64(char *buf, int room, void const *bytes, int n) const {
  if (!buf) return 0;
  std::int64_t nn = n < 0 ? 0 : n;
  // For short input this asks for more than is written: 100 bytes need 1 + 132 + 20 = 153 here,
  // against 138 + 2 = 140 in the exact test below. It counts a line end per 72 bytes although a
  // line holds 54, so for long input the exact test decides.
  if (room < nn / 72 + ((std::int64_t(n) - 1) / 3) * 4 + 20) return 0;
  std::int64_t chars = (nn + 2) / 3 * 4;
  std::int64_t len = n < 1 ? 1 : chars + chars / kB64Line + (chars % kB64Line ? 1 : 0);
  if (room < len + 2) return 0;
  char *p = buf;
  if (n < 1) {
    *p++ = '\n';
  } else {
    unsigned char const *b = static_cast<unsigned char const *>(bytes);
    int col = 0;
    for (std::int64_t i = 0; i < nn; i += 3) {
      unsigned v = unsigned(b[i]) << 16;
      if (i + 1 < nn) v |= unsigned(b[i + 1]) << 8;
      if (i + 2 < nn) v |= b[i + 2];
      *p++ = kB64[(v >> 18) & 63];
      *p++ = kB64[(v >> 12) & 63];
      *p++ = i + 1 < nn ? kB64[(v >> 6) & 63] : '=';
      *p++ = i + 2 < nn ? kB64[v & 63] : '=';
      col += 4;
      if (col == kB64Line) {
        *p++ = '\n';
        col = 0;
      }
    }
    if (p[-1] != '\n') *p++ = '\n';
  }
  *p++ = '$';
  *p = '\0';
  return static_cast<int>(len);
}

// Returns the offset of the closing '$' or zero byte, and 0 when neither lies within length or
// nothing precedes it. The encoding of no bytes starts with a line end, so it returns 1 with a
// count of 0.
int brStr::DecodeB64(char const *text, int length, void *out, int room, int *count) const {
  if (!text || length < 1 || text[0] == '\0') return 0;
  int e = 0;
  while (e < length && text[e] != '$' && text[e] != '\0') ++e;
  if (e >= length || e == 0) return 0;

  unsigned char *dst = static_cast<unsigned char *>(out);
  int written = 0;
  int pos = 0;
  bool padded = false;
  for (;;) {
    while (pos < e && IsB64Space(text[pos])) ++pos;
    if (pos >= e) break;
    if (padded) throw brErrInvFormat(kSrc, kLineB64Char);  // data after the padding
    char c[4];
    for (int k = 0; k < 4; ++k) {
      while (pos < e && IsB64Space(text[pos])) ++pos;
      if (pos >= e) throw brErrInvFormat(kSrc, kLineB64Char);  // a cut group
      c[k] = text[pos++];
    }
    int a = B64Index(c[0]), b = B64Index(c[1]);
    int d3 = c[2] == '=' ? 0 : B64Index(c[2]);
    int d4 = c[3] == '=' ? 0 : B64Index(c[3]);
    // AB=C is refused, since a pad in third place needs one in fourth. A pad in the first two
    // places fails through B64Index.
    if (a < 0 || b < 0 || d3 < 0 || d4 < 0 || (c[2] == '=' && c[3] != '='))
      throw brErrInvFormat(kSrc, kLineB64Char);
    int n = c[3] != '=' ? 3 : (c[2] != '=' ? 2 : 1);
    padded = n < 3;
    if (room - written < n) throw brErrInvFormat(kSrc, kLineB64Room);
    // QUI= has the indices 16, 20 and 8: 16 * 4 + 20 / 16 = 65, then (20 * 16 + 8 / 4) & 255 = 66,
    // the bytes of AB.
    dst[written++] = static_cast<unsigned char>((a * 4 + b / 16) & 255);
    if (n > 1) dst[written++] = static_cast<unsigned char>((b * 16 + d3 / 4) & 255);
    if (n > 2) dst[written++] = static_cast<unsigned char>((d3 * 64 + d4) & 255);
  }
  if (count) *count = written;
  return e;
}

// In UTF-8 no byte of a multi-byte character is ASCII, so a search for an ASCII character must
// not step over the byte after a double-byte lead there.
bool brStrIsUtf8(char const *s, long n) {
  if (!s) return true;
  unsigned char const *p = reinterpret_cast<unsigned char const *>(s);
  unsigned char const *end = n < 0 ? nullptr : p + n;
  while (end ? p < end : *p != 0) {
    unsigned char b = *p;
    int k = b < 0x80 ? 0 : (b & 0xE0) == 0xC0 ? 1 : (b & 0xF0) == 0xE0 ? 2 : (b & 0xF8) == 0xF0 ? 3 : -1;
    if (k < 0 || (k == 1 && b < 0xC2)) return false;
    ++p;
    // Without an end pointer, the terminator itself fails the continuation test, so a cut
    // character cannot lead the scan past it.
    for (int i = 0; i < k; i++, ++p)
      if ((end && p >= end) || (*p & 0xC0) != 0x80) return false;
  }
  return true;
}

// Unlike strchr, a search for the zero byte finds nothing, as the loop ends on it. The whole
// string is judged before the search, because a single high byte does not tell the encodings
// apart.
char *brStrChr(char const *s, int c) {
  if (!s) return nullptr;
  unsigned char const *p = reinterpret_cast<unsigned char const *>(s);
  unsigned char want = static_cast<unsigned char>(c);
  bool utf8 = brStrIsUtf8(s);
  for (; *p; ++p) {
    if (*p == want) return const_cast<char *>(reinterpret_cast<char const *>(p));
    // The second byte of a pair may equal an ASCII character: in 0x83 0x5C the 0x5C is no
    // backslash, so it is stepped over. The lead itself has been compared already.
    if (!utf8 && IsLead(*p)) {
      if (!p[1]) return nullptr;
      ++p;
    }
  }
  return nullptr;
}

// Scans forward and remembers the latest match, because going backwards a byte could not be told
// apart as a lead or a second byte.
char *brStrRChr(char const *s, int c) {
  if (!s) return nullptr;
  unsigned char const *p = reinterpret_cast<unsigned char const *>(s);
  unsigned char want = static_cast<unsigned char>(c);
  char *last = nullptr;
  bool utf8 = brStrIsUtf8(s);
  for (; *p; ++p) {
    if (*p == want) last = const_cast<char *>(reinterpret_cast<char const *>(p));
    if (!utf8 && IsLead(*p)) {
      if (!p[1]) break;
      ++p;
    }
  }
  return last;
}
