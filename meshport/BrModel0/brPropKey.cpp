// The property key table.
#include "brPropKey.h"

namespace {

// Both tables must keep the same slot order, since a slot number is looked up in either; slot 0 is
// unused.
char const *const kBang[10] = {nullptr,    "M!LnkTab", "M!MtlTab", "M!TxtTab", "M!EnvTab",
                               "M!CamTab", "M!CamCur", "M!LitTab", "M!PosTab", "_!VisOff"};
char const *const kAt[10] = {nullptr,    "M@LnkTab", "M@MtlTab", "M@TxtTab", "M@EnvTab",
                             "M@CamTab", "M@CamCur", "M@LitTab", "M@PosTab", "_@VisOff"};
bool gSwitched = false;

}  // namespace

char const *brPropKey(int slot) {
  if (slot < 1 || slot > 9) return nullptr;
  return gSwitched ? kAt[slot] : kBang[slot];
}

// There is no way back, and key pointers fetched earlier keep the old spelling.
void brPropKeySwitch() { gSwitched = true; }
int brPropKeySwitched() { return gSwitched ? 1 : 0; }
