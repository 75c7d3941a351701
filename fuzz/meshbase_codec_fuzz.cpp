// Fuzz target for the geometric kernel's value codec: text and binary values,
// Base64 byte strings and the double-byte-aware searches.
// Input: byte 0 mode bits (text, byte order), byte 1 precision, byte 2 value code,
// byte 3 count; the rest is the buffer handed to the decoder.
#include <cstdint>
#include <cstring>
#include <vector>

#include "brAtIDBase.h"
#include "brError.h"
#include "brStr.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size < 4) return 0;
  brStr codec;
  int text = data[0] & 1;
  codec.SetOrder((data[0] >> 1) & 1);
  codec.SetPrec(static_cast<int8_t>(data[1]) % 20);
  int type = data[2] % 9 - 2;  // -2 .. 6: byte strings, raw, characters, numbers
  int count = data[3] % 16;
  std::vector<char> buf(data + 4, data + size);  // exactly sized: over-reads are caught
  int length = static_cast<int>(buf.size());

  // Room for count values of the largest kind (matrices).
  std::vector<double> values(static_cast<std::size_t>(count) * 17 + 1);
  int used = 0;
  try {
    used = codec.Decode(text, buf.data(), length, type, count, values.data());
  } catch (brError const &) {
    used = -1;
  }
  if (used > length) __builtin_trap();

  if (used > 0) {
    // Whatever was read can be written again.
    std::vector<char> out(static_cast<std::size_t>(count) * 600 + 64);
    try {
      int n = codec.Encode(text, out.data(), static_cast<int>(out.size()), type, count, values.data());
      if (n < 0 || n > static_cast<int>(out.size())) __builtin_trap();
    } catch (brError const &) {
    }
  }

  std::vector<unsigned char> bytes(static_cast<std::size_t>(count) * 3);
  int got = 0;
  try {
    int e = codec.DecodeB64(buf.data(), length, bytes.data(), static_cast<int>(bytes.size()), &got);
    if (e < 0 || e >= length + 1 || got > static_cast<int>(bytes.size())) __builtin_trap();
  } catch (brError const &) {
  }

  std::vector<char> z(buf);
  z.push_back('\0');
  char const *a = brStrChr(z.data(), data[1]);
  char const *b = brStrRChr(z.data(), data[1]);
  if ((a == nullptr) != (b == nullptr) || (a && b < a)) __builtin_trap();
  int end = brAtIDBase::BaseEnd(z.data());
  if (end < 0 || end > static_cast<int>(std::strlen(z.data()))) __builtin_trap();
  return 0;
}
