// The advanced set: its operations answer brErrNoModule without a module, and the forwarding
// operations of the surface-set and curve-sequence sets reach it with their arguments unchanged.
#include <string>

#include "brAdvOp0.h"
#include "op_fixture.h"

namespace {

// Stands in the world's advanced cell and notes what reached it.
class SpyAdv : public brAdvOp0 {
public:
  // Each override records its own name with one double and one integer; in ApxB the integer is the
  // number of edges, which shows that the array arrived with its size.
  std::string last;
  double tol = 0;
  int n = 0;
  brCurve *ApxB(brArray<brCurve *> const &edges, double t, unsigned int) override {
    last = "ApxB", tol = t, n = edges.Size();
    return nullptr;
  }
  void ApxE(brGmElem *, int kind, double t) override { last = "ApxE", tol = t, n = kind; }
  brArray<brSfSet *> Simplify(brArray<brSfSet *> &result, brSfSet *, int kind, double t) override {
    last = "Simplify", tol = t, n = kind;
    return result;
  }
  brArray<brCvSeq *> CvSeqAdvOp(brArray<brCvSeq *> &result, brCvSeq *, int mode, double t) override {
    last = "CvSeqAdvOp", tol = t, n = mode;
    return result;
  }
  brSfSet *SfSetByVec(brCvSeq *, brVector const &v, int caps, brSurface **, brSurface **) override {
    // This call has no tolerance, so tol takes the vector's z: (0, 0, 4) is expected back as 4.
    last = "SfSetByVec", tol = v.Z(), n = caps;
    return nullptr;
  }
};

class AdvTest : public OpTest {
protected:
  // The real set goes back into the cell before the base teardown runs, so that the latter does
  // not work through the spy. A null saved means nothing was swapped.
  void TearDown() override {
    if (saved) w->AdvOpCell.InUse = saved;
    OpTest::TearDown();
  }
  // Call it once per test: a second call would save the spy itself as the set to restore.
  void Spy() {
    saved = w->AdvOpCell.InUse;
    w->AdvOpCell.InUse = &spy;
  }
  SpyAdv spy;
  brAdvOp *saved = nullptr;
};

// Returns the source name the error carries, which tells which set refused. Other exceptions pass
// through and fail the test.
template <class F> std::string NoModuleFrom(F f) {
  try {
    f();
  } catch (brErrNoModule const &e) {
    return e.File();
  }
  return "nothing thrown";
}

TEST_F(AdvTest, ForwardersReachTheAdvancedOperationWithTheirArguments) {
  Spy();
  brArray<brCurve *> edges(3);
  struct Case {
    char const *name;
    std::function<void()> call;
    char const *reached;
    double tol;
    int n;
  };
  brCsOp *c1 = w->CsOpCell.InUse;
  brSsOp *s1 = w->SsOpCell.InUse;
  // The spy does not look at the pointers, so null will do; the doubles are exact in binary, so
  // EXPECT_EQ can compare them.
  std::vector<Case> cases = {
      {"ApxCSA", [&] { c1->ApxCSA(edges, 0.25, 1); }, "ApxB", 0.25, 3},
      {"ApxSSB", [&] { s1->ApxSSB(edges, 0.5, 0); }, "ApxB", 0.5, 3},
      {"ApxCSD", [&] { c1->ApxCSD(nullptr, 2, 0.125); }, "ApxE", 0.125, 2},
      {"Simplify", [&] { brArray<brSfSet *> r; s1->Simplify(r, nullptr, 7, 0.75); }, "Simplify", 0.75, 7},
      {"CvSeqAdvOp", [&] { brArray<brCvSeq *> r; c1->CvSeqAdvOp(r, nullptr, 1, 2.5); }, "CvSeqAdvOp", 2.5, 1},
      {"SfSetByVec", [&] { s1->SfSetByVec(nullptr, brVector(0, 0, 4), 1, nullptr, nullptr); }, "SfSetByVec", 4, 1},
  };
  for (Case const &c : cases) {
    SCOPED_TRACE(c.name);
    // Cleared because two cases in a row expect "ApxB"; a second call that never arrived would
    // otherwise pass the name check on the first one's record.
    spy.last.clear();
    c.call();
    EXPECT_EQ(spy.last, c.reached);
    EXPECT_EQ(spy.tol, c.tol);
    EXPECT_EQ(spy.n, c.n);
  }
}

TEST_F(AdvTest, WithoutAModuleEachSetAnswersNoModuleUnderItsOwnName) {
  brArray<brCurve *> edges;
  brArray<brSurface *> faces;
  // Level 0 has no approximation: its own sets answer.
  brSsOp *s0 = w->SsOpCell.Level0;
  brCsOp *c0 = w->CsOpCell.Level0;
  EXPECT_EQ(NoModuleFrom([&] { s0->ApxSSA(faces, 0.1, 0); }), "brSsOp");
  EXPECT_EQ(NoModuleFrom([&] { c0->ApxCSB(nullptr, 0.1, 0); }), "brCsOp");
  // A kernel whose advanced set is the plain one answers every forwarder from it, the level-1
  // approximation forwarders among them.
  brAdvOp plain;
  // saved is filled by hand here instead of through Spy, so that TearDown puts the original set
  // back.
  saved = w->AdvOpCell.InUse;
  w->AdvOpCell.InUse = &plain;
  EXPECT_EQ(NoModuleFrom([&] { w->SsOpCell.InUse->ApxSSB(edges, 0.1, 0); }), "brAdvOp");
  EXPECT_EQ(NoModuleFrom([&] { w->CsOpCell.InUse->ApxCSC(brArray<brCvSeq *>(), 0, 0.1, 0.1); }),
            "brAdvOp");
  EXPECT_EQ(NoModuleFrom([&] { ss->SfSetByVec(nullptr, brVector(1, 0, 0), 0, nullptr, nullptr); }),
            "brAdvOp");
  EXPECT_EQ(NoModuleFrom([&] { ss->PolyToCtrlMesh(brArray<brSfSet *>(), 0, 0, 0); }), "brAdvOp");
  EXPECT_EQ(NoModuleFrom([&] { ss->CtrlMeshVtx(nullptr); }), "brAdvOp");
}

}  // namespace
