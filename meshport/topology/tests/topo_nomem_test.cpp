// Topology operations when a pool gives nothing: the sites and the state each failure leaves.
#include <set>
#include <string>

#include "brPolygon.h"
#include "kaxAllocFail.h"
#include "topo_fixture.h"

namespace {

using B = brTpBuild;

class TopoNoMemoryTest : public TopoTest {};

// A segment link refused: the shell keeps the links made so far and its bit 1, so that the next
// pass makes the segments again.
TEST_F(TopoNoMemoryTest, SegmentLinksKeepWhatWasMade) {
  std::set<std::string> seen;
  brShell *s = nullptr;
  std::string site;
  KaxSweep(
      KaxAlloc::Pool,
      [&] {
        m = bas->NewMdl(0);
        bas->SetCurMdl(m);
        s = CubeShell(2);
        ASSERT_NE(s, nullptr);
      },
      [&] { site = ErrorSite<brErrNoMemory>([&] { m->SetMode(256, 1); }); },
      [&](long n) {
        int linked = 0;
        for (brFace *f = s->TopFc(); f; f = f->NextFc()) linked += B::SegOf(f) ? 1 : 0;
        if (n) seen.insert(site + " bit1 " + std::to_string(s->TstWork(2u) ? 1 : 0) + " linked " +
                           std::to_string(linked));
      });
  std::string r;
  for (auto const &x : seen) r += x + "; ";
  EXPECT_EQ(r, "brBasic0Seg:10 bit1 1 linked 0; brBasic0Seg:10 bit1 1 linked 1; brBasic0Seg:10 bit1 1 linked 2; "
               "brBasic0Seg:10 bit1 1 linked 3; brBasic0Seg:10 bit1 1 linked 4; brBasic0Seg:10 bit1 1 linked 5; ");
}

}  // namespace
