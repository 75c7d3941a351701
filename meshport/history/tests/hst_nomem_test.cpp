// The history when its pools give nothing: a step that cannot be opened changes nothing, and a
// record that cannot be made leaves the step with the records made before it.
#include <set>
#include <string>

#include "hst_test_env.h"
#include "kaxAllocFail.h"
#include "kaxErrorSite.h"

namespace {

class HstNoMemoryTest : public HstTest {};

int Steps(brHistory const *h) {
  int k = 0;
  for (brNode *n = h->RtNode(); n; n = n->ChNode()) ++k;
  return k;
}

TEST_F(HstNoMemoryTest, NodesAndRecords) {
  brHistory *h = new brHistory(1, model);
  // Opening a step: every refusal in turn.
  std::set<std::string> seen;
  std::string site;
  KaxSweep(
      KaxAlloc::Pool, [] {}, [&] { site = ErrorSite<brErrNoMemory>([&] { h->Open(0, 0); }); },
      [&](long n) {
        if (!n) return;
        seen.insert(site + " steps " + std::to_string(Steps(h)) + " current root " +
                    std::to_string(h->CtNode() == h->RtNode()));
      });
  std::string r;
  for (auto const &x : seen) r += x + "; ";
  EXPECT_EQ(r, "brMemory.cpp:148 steps 1 current root 1; ");
  // The sweep's last run opened the step; records now, the third refused.
  for (int id = 1; id <= 2; ++id) h->RecMEV(id, id, id, id, id);
  {
    KaxFailNth fail(KaxAlloc::Pool, 1);
    EXPECT_EQ(ErrorSite<brErrNoMemory>([&] { h->RecMEV(3, 3, 3, 3, 3); }), "brMemory.cpp:148");
  }
  EXPECT_EQ(h->CtNode()->OpNum(), 2);
  h->Close(0, nullptr);
  EXPECT_EQ(Steps(h), 2);
}

}  // namespace
