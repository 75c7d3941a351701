// The Bezier curve and Gregory patch data and the adaptive sampling when memory runs out: every
// allocation of a record write, a copy or a division refused in turn, the sites seen, and the
// datum as it was.
#include <cmath>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "../../BrModel0/tests/model_test_env.h"
#include "brError.h"
#include "brGeomElem.h"
#include "brSfGreg3.h"
#include "kaxRefusedSites.h"

namespace {

class DatumNoMemoryTest : public ModelTest {};

template <class D> std::string Record(D const &d) {
  int n = 0;
  char *b = d.Print(1, &n);
  std::string s(b, static_cast<std::size_t>(n));
  std::free(b);
  return s;
}

// Eight spans tested one by one: the curve is bent enough that most of them split.
void CurveDivision(brCvBez3 const &bez) {
  brArray<double> t;
  brArray<brVector> p;
  bez.PllnDiv(&t, &p, 0, -9, 1e-4);
  ASSERT_GT(t.Size(), 4);
}

TEST_F(DatumNoMemoryTest, RecordCopyAndDivisionSites) {
  brVector const arc[4] = {brVector(0, 0, 0), brVector(1, 2, 0), brVector(3, 2, 1), brVector(4, 0, 0)};
  brCvBez3 bez(arc, 0);
  std::vector<brVector> net;
  for (int r = 0; r < 4; r++)
    for (int c = 0; c < 4; c++) net.emplace_back(c, r, 0.4 * std::sin(c + 2.0 * r));
  brSfGreg3 greg(net.data(), 1);
  std::string const bezRec = Record(bez), gregRec = Record(greg);
  auto unchanged = [&](long) {
    EXPECT_EQ(Record(bez), bezRec);
    EXPECT_EQ(Record(greg), gregRec);
  };
  // A copy refused by the element pool is no datum at all.
  brCvData *nothing = &bez;
  {
    KaxFailNth fail(KaxAlloc::Pool, 1);
    nothing = bez.NewData(arc, 0);
  }
  EXPECT_EQ(nothing, nullptr);
  struct Row {
    char const *what;
    KaxAlloc which;
    std::function<void()> op;
    char const *expect;
  } const rows[] = {
      {"curve record", KaxAlloc::Heap, [&] { std::free(bez.Print(1, nullptr)); }, "brCvBez3:112"},
      {"patch record", KaxAlloc::Heap, [&] { std::free(greg.Print(0, nullptr)); }, "brSfGreg3:420"},
      // The sampling's nodes: the first two nodes of a curve are the pool's own, a node for a
      // split span is the division's, and the arrays report as the arrays do.
      {"curve division", KaxAlloc::Pool, [&] { CurveDivision(bez); },
       "..\\BrBase0\\brArray.h:131; ..\\BrBase0\\brArray.h:178; brAdptTess:453; brMemory.cpp:148"},
      // The span queue's ring is a pointer array: its storage is refused as the array's.
      {"curve division, arrays", KaxAlloc::Array, [&] { CurveDivision(bez); },
       "..\\BrBase0\\brArray.h:131; ..\\BrBase0\\brArray.h:178"},
      {"curve division, heap", KaxAlloc::Heap, [&] { CurveDivision(bez); }, "..\\BrBase0\\brArray.h:178"},
      {"patch division", KaxAlloc::Pool,
       [&] {
         int nu = 0, nv = 0;
         greg.GridDiv(&nu, &nv, nullptr, nullptr, nullptr, 0, 0, 1e-3, 0);
       },
       "..\\BrBase0\\brArray.h:131; ..\\BrBase0\\brArray.h:178; brAdptTess:487"},
      {"patch division, heap", KaxAlloc::Heap,
       [&] {
         int nu = 0, nv = 0;
         greg.GridDiv(&nu, &nv, nullptr, nullptr, nullptr, 0, 0, 1e-3, 0);
       },
       "..\\BrBase0\\brArray.h:178"},
  };
  for (auto const &r : rows)
    EXPECT_EQ(RefusedSites<brErrNoMemory>(r.which, r.op, unchanged), r.expect) << r.what;
}

}  // namespace
