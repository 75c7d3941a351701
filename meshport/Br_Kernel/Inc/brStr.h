// brStr: the value codec of the kernel's record formats. Arrays of characters,
// integers, doubles, vectors and matrices in a text form or a binary form, and a
// Base64 text form for byte strings. Text is written and read in the C locale.
#ifndef BR_STR_H
#define BR_STR_H

// Value codes passed with every call.
enum {
  brStrRaw = -1,   // characters taken as they stand
  brStrChar = 0,   // characters; text form rejects leading white space
  brStrInt = 1,    // 32-bit integers
  brStrDouble = 2,
  brStrVector = 3, // three doubles (the layout of brVector)
  brStrMatrix = 4  // sixteen doubles, then the ints F and Prj (the layout of brMatrix)
  // any other code: byte strings, Base64 in the text form
};

class brStr {
public:
  brStr();

  // Writes count values into buf (room bytes), text form when text is non-zero;
  // returns the bytes written, 0 when count < 1 or the room is too small.
  int Encode(int text, char *buf, int room, int type, int count, void const *values) const;
  // Reads count values from buf (length bytes); returns the bytes consumed, 0 when
  // count < 1 or the buffer holds too little. A text number that does not scan
  // throws brErrInvFormat.
  int Decode(int text, char const *buf, int length, int type, int count, void *values) const;

  int SetOrder(int order);  // 1 little-endian (the platform's), 0 big-endian
  int GetOrder() const { return m_order; }
  int SetPrec(int n);       // 0 full; 4..16 tab-separated; -16..-4 blank-separated
  int GetPrec() const { return m_prec; }

  // Base64 text of n bytes ended by '$' (and a NUL behind it); returns the text's
  // length without the '$', 0 when the room is too small.
  int EncodeB64(char *buf, int room, void const *bytes, int n) const;
  // Decodes Base64 text up to its '$' (or NUL) among the first length bytes into
  // out, which has room bytes; stores the byte count in *count and returns the
  // position of the '$'. 0 for an empty text or one starting with '$'. Characters
  // outside the alphabet, broken padding or too little room throw brErrInvFormat.
  int DecodeB64(char const *text, int length, void *out, int room, int *count) const;
  int DecodeBase64(char const *text, int length, void *out, int room, int *count) const {
    return DecodeB64(text, length, out, room, count);
  }

private:
  int m_order;
  int m_prec;
  double m_round;  // 10^(|prec| - 1), 0 at full precision
  char m_fmtInt[64];
  char m_fmtDbl[64];
  char m_fmtVec[64];
  char m_fmtRow[64];
};

// The current world's codec; null while no world is open.
extern brStr *brCurStr;

// Whether the text (its first n bytes, or up to its end when n is negative) is valid UTF-8;
// texts that are not are taken as Shift_JIS by the scans that step over double-byte characters.
bool brStrIsUtf8(char const *s, long n = -1);

// First and last byte c in s, stepping over double-byte (Shift_JIS) characters.
char *brStrChr(char const *s, int c);
char *brStrRChr(char const *s, int c);

#endif
