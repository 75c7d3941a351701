// RSS tree build and two-mesh distance, against FCL's RSS hierarchy on the same triangles.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include <fcl/fcl.h>

#include "brEps.h"
#include "brPolygon.h"
#include "brRSSTree.h"

namespace {

struct Mesh {
  std::vector<brVector> pts;
  std::vector<int> idx;
};

// A bumpy torus (major radius 1, minor 0.3) of 2 * nu * nv triangles, turned about x by
// tilt and moved along x by dx.
Mesh Torus(int nu, int nv, double tilt, double dx) {
  Mesh m;
  double const pi = 3.14159265358979323846;
  for (int i = 0; i < nu; i++)
    for (int j = 0; j < nv; j++) {
      double u = 2 * pi * i / nu, v = 2 * pi * j / nv;
      double r = 0.3 + 0.01 * std::sin(7 * u) * std::cos(5 * v);
      double x = (1 + r * std::cos(v)) * std::cos(u), y = (1 + r * std::cos(v)) * std::sin(u),
             z = r * std::sin(v);
      double yt = y * std::cos(tilt) - z * std::sin(tilt), zt = y * std::sin(tilt) + z * std::cos(tilt);
      m.pts.emplace_back(x + dx, yt, zt);
    }
  auto at = [&](int i, int j) { return (i % nu) * nv + (j % nv); };
  for (int i = 0; i < nu; i++)
    for (int j = 0; j < nv; j++) {
      int a = at(i, j), b = at(i + 1, j), c = at(i + 1, j + 1), d = at(i, j + 1);
      m.idx.insert(m.idx.end(), {a, b, c, -1, a, c, d, -1});
    }
  return m;
}

brPolygon ToPolygon(Mesh const &m) {
  return brPolygon(m.pts.data(), static_cast<int>(m.pts.size()), m.idx.data(),
                   static_cast<int>(m.idx.size()), nullptr, 0, nullptr, 0, nullptr, 0, nullptr, 0,
                   nullptr, 0, nullptr, 0, 1, 1);
}

std::shared_ptr<fcl::BVHModel<fcl::RSSd>> ToFcl(Mesh const &m) {
  std::vector<fcl::Vector3d> v;
  for (auto const &p : m.pts) v.emplace_back(p.X(), p.Y(), p.Z());
  std::vector<fcl::Triangle> t;
  for (size_t k = 0; k + 3 < m.idx.size() + 1; k += 4) t.emplace_back(m.idx[k], m.idx[k + 1], m.idx[k + 2]);
  auto model = std::make_shared<fcl::BVHModel<fcl::RSSd>>();
  model->beginModel();
  model->addSubModel(v, t);
  model->endModel();
  return model;
}

constexpr int kNu = 400, kNv = 125;  // 100 000 triangles per mesh

// The second torus stands beside the first, turned by 30 degrees; gap in thousandths.
Mesh Second(int64_t gapMilli) { return Torus(kNu, kNv, 0.5236, 2.6 + gapMilli / 1000.0); }

Mesh const &First() {
  static Mesh m = Torus(kNu, kNv, 0.0, 0.0);
  return m;
}

void BM_BuildOurs(benchmark::State &st) {
  brEps eps;
  brCurEps = &eps;
  brPolygon p = ToPolygon(First());
  for (auto _ : st) {
    brRSSTree t(p);
    benchmark::DoNotOptimize(t.child[0]);
  }
  st.counters["triangles"] = p.IdxSize() / 4;
  brCurEps = nullptr;
}

void BM_BuildFcl(benchmark::State &st) {
  Mesh const &m = First();
  for (auto _ : st) {
    auto model = ToFcl(m);
    benchmark::DoNotOptimize(model.get());
  }
}

void BM_DistOurs(benchmark::State &st) {
  brEps eps;
  brCurEps = &eps;
  brRSSTree a(ToPolygon(First())), b(ToPolygon(Second(st.range(0))));
  double d = 0;
  for (auto _ : st) {
    brVector pa, pb;
    d = a.Dist(b, &pa, &pb);
    benchmark::DoNotOptimize(d);
  }
  st.counters["distance"] = d;
  brCurEps = nullptr;
}

void BM_DistFcl(benchmark::State &st) {
  auto a = ToFcl(First()), b = ToFcl(Second(st.range(0)));
  fcl::CollisionObjectd oa(a, fcl::Transform3d::Identity()), ob(b, fcl::Transform3d::Identity());
  fcl::DistanceRequestd req(true);
  double d = 0;
  for (auto _ : st) {
    fcl::DistanceResultd res;
    // The returned value: reading res.min_distance here gave stale values with this build.
    d = fcl::distance(&oa, &ob, req, res);
    benchmark::DoNotOptimize(d);
  }
  st.counters["distance"] = d;
}

BENCHMARK(BM_BuildOurs)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BuildFcl)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DistOurs)->Arg(20)->Arg(100)->Arg(500)->Arg(2000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DistFcl)->Arg(20)->Arg(100)->Arg(500)->Arg(2000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
