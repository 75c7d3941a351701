// Records of the geometry elements when the heap gives nothing: every allocation of Print
// refused in turn, the sites seen, and the element as it was.
#include <cstdlib>
#include <functional>
#include <set>
#include <string>

#include "../../BrModel0/tests/model_test_env.h"
#include "brError.h"
#include "brGeomElem.h"
#include "kaxAllocFail.h"
#include "kaxErrorSite.h"

namespace {

class GeomNoMemoryTest : public ModelTest {};

// Sites of every refused run of Print, each with the record the element prints afterwards.
std::string PrintSites(std::function<char *(int, int *)> print) {
  auto record = [&] {
    int n = 0;
    char *r = print(1, &n);
    std::string s(r, static_cast<std::size_t>(n));
    std::free(r);
    return s;
  };
  std::string const before = record();
  std::set<std::string> seen;
  std::string site;
  KaxSweep(
      KaxAlloc::Heap, [] {}, [&] { site = ErrorSite<brErrNoMemory>([&] { std::free(print(1, nullptr)); }); },
      [&](long n) {
        if (n) seen.insert(site + (record() == before ? "" : " (record changed)"));
      });
  std::string r;
  for (auto const &x : seen) r += (r.empty() ? "" : "; ") + x;
  return r;
}

TEST_F(GeomNoMemoryTest, PrintSites) {
  brPoint p(new brPtData(1, 2, 3), 1e-6);
  brCurve c(new brCvLine(brVector(0, 0, 0), brVector(1, 0, 0), 0), 1e-5);
  brSurface s(new brSfPlane(brVector(0, 0, 0), brVector(0, 0, 1)));
  struct Row {
    char const *what;
    std::function<char *(int, int *)> print;
    char const *expect;
  } const rows[] = {
      {"point", [&](int m, int *n) { return p.Print(m, n); }, "brPoint:1023; brPoint:1050; brPtData:113"},
      {"curve", [&](int m, int *n) { return c.Print(m, n); }, "brCurve:1586; brCurve:1619; brCvLine:87"},
      {"surface", [&](int m, int *n) { return s.Print(m, n); }, "brSfPlane:292; brSurface:1794; brSurface:1820"},
  };
  for (auto const &r : rows) EXPECT_EQ(PrintSites(r.print), r.expect) << r.what;
}

}  // namespace
