// The composite curve and surface when memory runs out: every allocation of a record write or a
// construction refused in turn, the sites seen, and the datum as it was (a construction that
// fails leaves nothing behind, which the leak check of the sanitizer build sees).
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "../../BrModel0/tests/model_test_env.h"
#include "brCvCompo.h"
#include "brError.h"
#include "brSfCompo.h"
#include "kaxRefusedSites.h"

namespace {

class CompoNoMemoryTest : public ModelTest {};

template <class D> std::string Record(D const &d) {
  int n = 0;
  char *b = d.Print(1, &n);
  std::string s(b, static_cast<std::size_t>(n));
  std::free(b);
  return s;
}

TEST_F(CompoNoMemoryTest, RecordAndConstructionSites) {
  std::vector<double> k = {0, 0, 0, 0, 0.3, 1.1, 2, 2, 2, 2};
  std::vector<brVector> d;
  for (int i = 0; i < 6; i++) d.emplace_back(i, (i * 7) % 3, (i * 5) % 4);
  brCvCompo cv;
  cv.InitIdx(6, k.data(), d.data(), 0.0, 1);
  std::vector<double> uk = {0, 0, 0, 0, 1, 1, 1, 1};
  std::vector<brVector> net;
  for (int r = 0; r < 4; r++)
    for (int c = 0; c < 4; c++) net.emplace_back(c, r, 0.1 * ((r * c) % 3));
  brSfCompo sf;
  sf.InitIdx(4, 4, uk.data(), uk.data(), net.data(), 0.0);
  std::string const cvRec = Record(cv), sfRec = Record(sf);
  auto unchanged = [&](long) {
    EXPECT_EQ(Record(cv), cvRec);
    EXPECT_EQ(Record(sf), sfRec);
  };
  struct Row {
    char const *what;
    KaxAlloc which;
    std::function<void()> op;
    char const *expect;
  } const rows[] = {
      {"curve record", KaxAlloc::Heap, [&] { std::free(cv.Print(1, nullptr)); }, "brCvCompo:1129"},
      {"surface record", KaxAlloc::Heap, [&] { std::free(sf.Print(0, nullptr)); }, "brSfCompo:1739"},
      {"curve from knots", KaxAlloc::Array,
       [&] {
         brCvCompo c;
         c.InitIdx(6, k.data(), d.data(), 0.0, 1);
       },
       "..\\BrBase0\\brArray.h:131; ..\\BrBase0\\brArray.h:178"},
      {"surface from knots", KaxAlloc::Array,
       [&] {
         brSfCompo s;
         s.InitIdx(4, 4, uk.data(), uk.data(), net.data(), 0.0);
       },
       "..\\BrBase0\\brArray.h:131; ..\\BrBase0\\brArray.h:178"},
      {"curve copy", KaxAlloc::Pool, [&] { delete cv.Copy(); },
       "..\\BrBase0\\brArray.h:131; ..\\BrBase0\\brArray.h:178; brMemory.cpp:148"},
  };
  for (auto const &r : rows)
    EXPECT_EQ(RefusedSites<brErrNoMemory>(r.which, r.op, unchanged), r.expect) << r.what;
}

}  // namespace
