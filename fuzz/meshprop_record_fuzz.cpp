// Fuzz target for the property record decoders in the text and the binary form; a record that
// decodes is encoded again and must read back (to the same bytes in the binary form).
// Input: byte 0 the record class (low bits) and the form (top bit); the rest is the buffer.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "brError.h"
#include "brPropData.h"

namespace {

std::shared_ptr<brPropData> Make(int kind) {
  switch (kind % 6) {
  case 0: return std::make_shared<brMaterial>();
  case 1: return std::make_shared<brLight>();
  case 2: return std::make_shared<brXmlLink>();
  case 3: return std::make_shared<brTexture>();
  case 4: return std::make_shared<brCamera>();
  default: return std::make_shared<brPosition>();
  }
}

std::string Encoded(brPropData const &r, int text) {
  int room = r.EncodeSize();
  std::vector<char> buf(static_cast<std::size_t>(room));
  int n = r.Encode(text, buf.data(), room);
  if (n <= 0) std::abort();  // the size bound must always hold
  return std::string(buf.data(), static_cast<std::size_t>(n));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size < 1 || size > (1u << 20)) return 0;
  int kind = data[0] & 0x7F;
  int text = data[0] >> 7;
  std::vector<char> buf(data + 1, data + size);  // exactly sized: over-reads are caught
  auto r = Make(kind);
  int used = 0;
  try {
    used = r->Decode(text, buf.data(), static_cast<int>(buf.size()));
  } catch (brError const &) {
    return 0;
  }
  if (used < 0 || used >= static_cast<int>(buf.size()) + (buf.empty() ? 1 : 0)) std::abort();
  if (used == 0) return 0;
  std::string once;
  try {
    once = Encoded(*r, text);  // a name read in binary may start with white space
  } catch (brErrInvFormat const &) {
    return 0;
  }
  std::string again = once + "\n";
  auto b = Make(kind);
  int back = 0;
  try {
    back = b->Decode(text, again.data(), static_cast<int>(again.size()));
  } catch (brError const &) {
    std::abort();
  }
  if (back != static_cast<int>(once.size())) std::abort();
  // Binary values come back bit for bit (decimal text need not for doubles).
  if (!text && Encoded(*b, text) != once) std::abort();
  return 0;
}
