// Fuzz target for the property table decoder in the text and the binary form; a table that
// decodes is encoded again and must read back whole.
// Input: byte 0 the record class (low bits) and the form (top bit); the rest is the buffer.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "brError.h"
#include "brPropTab.h"
#include "brWorld.h"

namespace {

brAtData *Make(int kind) {
  switch (kind % 6) {
  case 0: return new brAtPropTab<brMaterial>("M!MtlTab");
  case 1: return new brAtPropTab<brLight>("M!LitTab");
  case 2: return new brAtPropTab<brXmlLink>("M!LnkTab");
  case 3: return new brAtPropTab<brTexture>("M!TxtTab");
  case 4: return new brAtPropTab<brCamera>("M!CamTab");
  default: return new brAtPropTab<brPosition>("M!PosTab");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size < 1 || size > (1u << 20)) return 0;
  static bool opened = brWorld::Open(nullptr) == 0;
  if (!opened) std::abort();
  int kind = data[0] & 0x7F;
  int text = data[0] >> 7;
  std::vector<char> buf(data + 1, data + size);  // exactly sized: over-reads are caught
  brPtr<brAtData> proto(Make(kind));
  brPtr<brAtData> t;
  int used = 0;
  try {
    t = proto->Decode(text, buf.data(), static_cast<int>(buf.size()), &used);
  } catch (brError const &) {
    return 0;
  }
  if (!t) {
    if (used != 0) std::abort();
    return 0;
  }
  if (used < 1 || used >= static_cast<int>(buf.size())) std::abort();
  std::string once;
  try {
    int n = 0;
    char *b = t->Encode(text, &n);
    once.assign(b, static_cast<std::size_t>(n));
    std::free(b);
  } catch (brErrInvFormat const &) {
    return 0;  // a name read in binary may start with white space, which text cannot hold
  }
  std::string again = once + "\n";
  brPtr<brAtData> back;
  int used2 = 0;
  try {
    back = proto->Decode(text, again.data(), static_cast<int>(again.size()), &used2);
  } catch (brError const &) {
    std::abort();
  }
  if (!back || used2 != static_cast<int>(once.size()) || back->AtSize() != t->AtSize()) std::abort();
  return 0;
}
