// brFileXVL3Impl: the number context of an XVL3 read (double-precision flag, base64 tables) and
// the value operations on UTF-16 text that the element handlers share; beside it the path and
// URL helpers of the reader. Scanners never throw: a missing or unreadable value consumes 0 units.
#ifndef BR_FILE_XVL3_IMPL_H
#define BR_FILE_XVL3_IMPL_H

#include <cstddef>

#include "brVector.h"

class brModel;

typedef char16_t brXCh;  // one UTF-16 unit, as the XML parser hands text over

// Length of the working buffers of the path helpers (1023 characters and the terminator).
constexpr int brXVL3PathMax = 1024;

class brFileXVL3Impl {
public:
  brFileXVL3Impl();
  virtual ~brFileXVL3Impl();
  brFileXVL3Impl(brFileXVL3Impl const &) = delete;
  brFileXVL3Impl &operator=(brFileXVL3Impl const &) = delete;

  // Makes the base64 tables once, sets the precision flag; the model given, else a new one.
  brModel *PrepareRead(brModel *target, int precision);
  int PrecisionFlag() const { return m_precision; }
  void SetPrecisionFlag(int p) { m_precision = p; }

  static int CompareName(brXCh const *a, char const *b);
  static int CompareWide(brXCh const *a, brXCh const *b);
  static brXCh const *FindChar(brXCh const *t, brXCh c);

  static int ScanInt(brXCh const *t, int *out);
  static int ScanReal(brXCh const *t, double *out);
  static int ScanVector(brXCh const *t, brVector *out, int n);
  // A blank between numbers (space, tab, line end, comma).
  static bool IsBlank(brXCh u);
  static int ScanAxisAngle(brXCh const *t, brVector *axis, double *angle);
  // Units consumed, or 0 when the buffer is too small or the text holds a character outside
  // the alphabet; *cap receives the number of bytes written either way.
  int DecodeBase64(brXCh const *t, unsigned char *out, int *cap) const;

  static int FormatInt(brXCh *out, int v);
  int FormatReal(brXCh *out, double x) const;
  int FormatVector(brXCh *out, brVector const &v, int n) const;
  int FormatVectorReal(brXCh *out, brVector const &v, double d) const;

  // Paths and URLs: 8-bit texts, double-byte aware.
  // 1 with the URL form of the path in out, 0 when refused (drive-relative, or too long).
  static int PathToURL(char const *path, char out[brXVL3PathMax]);
  // true when a ".." segment was resolved into out; false leaves out untouched.
  static bool NormalizePath(char const *text, char out[brXVL3PathMax]);
  // A new heap text (free with std::free) reaching from A's folder what R names relative to B,
  // or null.
  static char *RelativeURL(char const *a, char const *b, char const *r, int absoluteOk);
  static char *RelativeURLSwapped(char const *b, char const *a, char const *r, int absoluteOk);
  // Copies one token (blank-ended, backslash escapes) into buf of size n (always terminated; a
  // longer token is cut); returns the position where the token ended.
  static char const *NextToken(char const *text, char *buf, std::size_t n);

private:
  signed char *m_decode;  // 128 entries, null until PrepareRead
  char *m_alphabet;       // 66 characters
  int m_precision;
};

#endif
