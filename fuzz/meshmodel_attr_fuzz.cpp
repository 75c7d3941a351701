// Fuzz target for the attribute values' codec text: decoding of every value class in the text
// and the binary form, then the encoding of what was read decoded once more.
// Input: byte 0 the class (by its position in the list below) and the form; the rest is the
// buffer handed to the decoder.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "brAtValue.h"
#include "brError.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size < 1) return 0;
  static int const codes[] = {0, 1, 2, 3, 4, 8, 9, 10, 11, 12, 16, 17, 18, -2};
  int code = codes[(data[0] & 0x7F) % 14];
  int text = data[0] >> 7;
  brPtr<brAtData> proto(brAtNewByClass(code, code >= 16 || code == 11 || code == 12 ? "E!List" : "E!Value"));
  std::vector<char> buf(data + 1, data + size);  // exactly sized: over-reads are caught
  int used = 0;
  brPtr<brAtData> a;
  try {
    a = proto->Decode(text, buf.data(), static_cast<int>(buf.size()), &used);
  } catch (brError const &) {
    return 0;
  }
  if (!a) return 0;
  if (used < 0 || used > static_cast<int>(buf.size())) std::abort();
  // What was read encodes and reads back as the same value.
  int n = 0;
  char *enc = a->Encode(text, &n);
  std::string again(enc, static_cast<std::size_t>(n));
  std::free(enc);
  again += '\t';  // more of the file follows a stored value
  brPtr<brAtData> b;
  try {
    b = proto->Decode(text, again.data(), static_cast<int>(again.size()), &used);
  } catch (brError const &) {
    std::abort();
  }
  if (!b || b->AtSize() != a->AtSize()) std::abort();
  // Integers and characters come back bit for bit (decimal text need not for doubles).
  bool exact = code == 0 || code == 1 || code == 16 || code == 17 || code == -2;
  if (exact && !a->IsSame(b)) std::abort();
  return 0;
}
