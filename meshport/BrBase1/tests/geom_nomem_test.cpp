// The polygon sets' own allocation sites, each run with every allocation of the call refused in
// turn: the sites seen, and what each failure leaves.
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "brError.h"
#include "brFcSet.h"
#include "brPolygon.h"
#include "brPolyln.h"
#include "geom_fixture.h"
#include "kaxAllocFail.h"
#include "kaxErrorSite.h"

namespace {

class GeomNoMemoryTest : public GeomTest {};

brArray<int> Ints(std::vector<int> const &v) { return brArray<int>(v.data(), static_cast<int>(v.size())); }
brArray<brVector> Vecs(std::vector<brVector> const &v) {
  return brArray<brVector>(v.data(), static_cast<int>(v.size()));
}

// Two triangles folded along a shared edge, each corner with a normal slot of its own.
brPolygon Fold() {
  brVector up(0, 0, 1), tilt(0, 0.6, 0.8);
  return brPolygon(Vecs({brVector(0, 0, 0), brVector(1, 0, 0), brVector(0, 1, 0), brVector(1, 1, 1),
                         brVector(0, 0, 0), brVector(1, 0, 0)}),
                   Ints({0, 1, 2, -1, 1, 3, 2, -1}), Vecs({up, up, up, tilt, tilt, tilt}),
                   brArray<brVector>(), Ints({0, 1, 2, -1, 3, 4, 5, -1}), brArray<int>(), 1, 1);
}

std::string Join(std::set<std::string> const &s) {
  std::string r;
  for (auto const &x : s) r += (r.empty() ? "" : "; ") + x;
  return r;
}

// Every refused run of op over a fresh polygon: its site and the state printed after it.
std::string Sweep(std::function<void(brPolygon &)> op, std::function<std::string(brPolygon const &)> state) {
  std::set<std::string> seen;
  brPolygon p;
  std::string site;
  KaxSweep(
      KaxAlloc::Heap, [&] { p = Fold(); }, [&] { site = ErrorSite<brErrNoMemory>([&] { op(p); }); },
      [&](long n) {
        if (n) seen.insert(site + " " + state(p));
      });
  return Join(seen);
}

std::string Normals(brPolygon const &p) {
  brPolygon f = Fold();
  for (int i = 0; i < 6; i++)
    if (!p.GetNorm(i).IsSame(f.GetNorm(i), 0.0)) return "normals changed";
  return "normals unchanged";
}

TEST_F(GeomNoMemoryTest, PolygonSites) {
  struct Row {
    char const *what;
    std::function<void(brPolygon &)> op;
    std::function<std::string(brPolygon const &)> state;
    char const *expect;
  } const rows[] = {
      {"SmoothNorm", [](brPolygon &p) { p.SmoothNorm(2.0); }, Normals,
       "brPolygon.cpp:2077 normals unchanged"},
      {"Unify", [](brPolygon &p) { p.Unify(1e-6); }, [](brPolygon const &) { return std::string(); },
       "brPolygon.cpp:1890 "},
      // The section's pieces are joined through the polyline's Unify, whose site passes through.
      {"CrossPlane", [](brPolygon &p) { p.CrossPlane(brVector(0, 0, 0.5), brVector(0, 0, 1)); },
       [](brPolygon const &p) { return std::to_string(p.PntSize()) + " points"; },
       "brPolygon.cpp:1890 6 points; brPolygon.cpp:246 6 points"},
  };
  for (auto const &r : rows) EXPECT_EQ(Sweep(r.op, r.state), r.expect) << r.what;
}

TEST_F(GeomNoMemoryTest, FaceSetOfSlots) {
  // The slot buffer and the counter: the pointer array's one site.
  for (KaxAlloc kind : {KaxAlloc::Array, KaxAlloc::Heap, KaxAlloc::Pool}) {
    KaxFailNth fail(kind, 1);
    EXPECT_EQ(ErrorSite<brErrNoMemory>([] { brFcSet s(5); }), "..\\BrBase0\\brArray.h:178") << static_cast<int>(kind);
  }
}

}  // namespace
