// Group operations when the heap gives nothing: every allocation refused in turn, the sites the
// placement and the unique names fail from; storage of the operations' own lists is the kernel's
// memory error, never a std::bad_alloc.
#include "op_fixture.h"

#include <functional>
#include <string>
#include <vector>

#include "brError.h"
#include "kaxRefusedSites.h"

namespace {

class GrpNoMemoryTest : public OpTest {
protected:
  brShell *Shell() {
    std::vector<brVector> pts = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 1}};
    return ss->GenSfSetIdx(Mesh(pts, {0, 1, 2, -1, 0, 2, 3, -1}), 0.0, 0, brNoPoints, nullptr)[0]->SsShl();
  }
};

TEST_F(GrpNoMemoryTest, PlacementAndUniqueNameSites) {
  brGroup *root = gp->GenGrp(), *c1 = gp->GenGrp(), *c2 = gp->GenGrp();
  gp->AddGrp(root, c1, nullptr);
  gp->AddGrp(root, c2, nullptr);
  gp->AddShl(c1, Shell(), nullptr);
  gp->AddShl(c2, Shell(), nullptr);
  gp->SetUserID(c1, "bolt");
  gp->SetUserID(c2, "bolt");
  struct Row {
    char const *what;
    std::function<void()> op;
    char const *site;  // the Part's site among those seen, if any
  } const rows[] = {
      {"group tree placement", [&] { gp->AutoPlaceGrp(root, 0, 0.5, nullptr); }, "brGrpOp0Auto:71"},
      {"whole model placement", [&] { gp->AutoPlaceGrp(nullptr, 0, 0.5, nullptr); }, "brGrpOp0Auto:71"},
      {"unique names of the groups", [&] { gp->MakeUniqueIDs(41, -1, nullptr, nullptr); }, nullptr},
  };
  for (auto const &r : rows) {
    std::string seen = RefusedSites<brErrNoMemory>(KaxAlloc::Heap, r.op);
    if (r.site) EXPECT_NE(seen.find(r.site), std::string::npos) << r.what << ": " << seen;
    EXPECT_EQ(seen.find("std::bad_alloc"), std::string::npos) << r.what << ": " << seen;
  }
}

}  // namespace
