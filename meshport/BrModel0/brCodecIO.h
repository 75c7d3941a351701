// Sequential writing and reading of codec values into buffers of fixed size, shared by the
// attribute values and the geometry records.
#ifndef BR_CODEC_IO_H
#define BR_CODEC_IO_H

#include "brError.h"
#include "brStr.h"

namespace brIO {

inline brStr const &Codec() {
  static brStr fallback;
  return brCurStr ? *brCurStr : fallback;
}

struct Writer {
  int text;
  char *buf;
  int room;
  int pos = 0;
  bool Put(int code, int count, void const *values) {
    if (count < 1) return true;
    int n = Codec().Encode(text, buf + pos, room - pos, code, count, values);
    if (n <= 0) return false;
    pos += n;
    return true;
  }
  bool Int(int v) { return Put(brStrInt, 1, &v); }
  bool Chars(char const *s, int n) { return Put(brStrChar, n, s); }
  bool Raw(char c) {
    if (!text) return true;
    if (room - pos < 2) return false;
    buf[pos++] = c;
    buf[pos] = '\0';
    return true;
  }
  bool LF() { return Raw('\n'); }
  bool Tab() { return Raw('\t'); }
};

struct Reader {
  int text;
  char const *buf;
  int length;
  int pos = 0;
  int Left() const { return length - pos; }
  bool Get(int code, int count, void *values) {
    if (count < 1) return true;
    if (Left() < 1) return false;
    int n = Codec().Decode(text, buf + pos, Left(), code, count, values);
    if (n <= 0) return false;
    pos += n;
    return true;
  }
  bool Int(int &v) { return Get(brStrInt, 1, &v); }
  // Length of the line break here: one CR or LF, or a CR LF pair, else 0. A second LF (or a
  // lone CR after an LF) is data that begins on the next line, never part of the break.
  int BreakLen() const {
    if (Left() < 1 || (buf[pos] != '\n' && buf[pos] != '\r')) return 0;
    return buf[pos] == '\r' && Left() >= 2 && buf[pos + 1] == '\n' ? 2 : 1;
  }
  // A seven-character record tag; false when nothing could be read or nothing follows it (a
  // short record, whatever the tag says), brErrInvFormat at the given site when it is another
  // tag.
  bool Tag(char const *expect, char const *src, int line) {
    char t[8] = {};
    if (!Get(brStrChar, 7, t) || Left() < 1) return false;
    for (int i = 0; i < 7; i++)
      if (t[i] != expect[i]) throw brErrInvFormat(src, line);
    return true;
  }
};

}  // namespace brIO

#endif
