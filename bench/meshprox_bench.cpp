// RSS tree build and two-mesh distance, against FCL's RSS hierarchy on the same triangles; the
// face-set volume tree over the same triangles as faces of a model, against FCL's OBBRSS
// hierarchy. Each case runs both sides in turn (RunPaired: ours_ms, peer_ms, ratio = peer's time
// over ours) and reports the peak memory of one call of each side. The face-set distance also
// reports how many pairs one query measures: leaf pairs, volume pairs by the volumes' own
// bound, and volume pairs by the quick bound only, and FCL's own counts of volume and leaf tests.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <vector>

#include <fcl/fcl.h>
#include <fcl/narrowphase/detail/traversal/distance/mesh_distance_traversal_node.h>
#include <fcl/narrowphase/detail/traversal/traversal_recurse.h>

#include "bench_paired.h"
#include "bench_peak.h"

#include "../meshport/BrModel0/tests/model_fixture.h"
#include "brBVTree.h"
#include "brBasic.h"
#include "brEps.h"
#include "brKernelObj.h"
#include "brMatrix.h"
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

template <class BV = fcl::RSSd> std::shared_ptr<fcl::BVHModel<BV>> ToFcl(Mesh const &m) {
  std::vector<fcl::Vector3d> v;
  for (auto const &p : m.pts) v.emplace_back(p.X(), p.Y(), p.Z());
  std::vector<fcl::Triangle> t;
  for (size_t k = 0; k + 3 < m.idx.size() + 1; k += 4) t.emplace_back(m.idx[k], m.idx[k + 1], m.idx[k + 2]);
  auto model = std::make_shared<fcl::BVHModel<BV>>();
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

struct EpsScope {
  brEps eps;
  EpsScope() { brCurEps = &eps; }
  ~EpsScope() { brCurEps = nullptr; }
};

void BM_RSSBuild(benchmark::State &st) {
  EpsScope scope;
  brPolygon p = ToPolygon(First());
  Mesh const &m = First();
  auto ours = [&] {
    brRSSTree t(p);
    benchmark::DoNotOptimize(t.child[0]);
  };
  auto peer = [&] {
    auto model = ToFcl(m);
    benchmark::DoNotOptimize(model.get());
  };
  RunPaired(st, ours, peer);
  st.counters["triangles"] = p.IdxSize() / 4;
  st.counters["ours_peak_kb"] = static_cast<double>(PeakGrowthKb(ours));
  st.counters["peer_peak_kb"] = static_cast<double>(PeakGrowthKb(peer));
}

void BM_RSSDist(benchmark::State &st) {
  EpsScope scope;
  brRSSTree a(ToPolygon(First())), b(ToPolygon(Second(st.range(0))));
  auto fa = ToFcl(First()), fb = ToFcl(Second(st.range(0)));
  fcl::CollisionObjectd oa(fa, fcl::Transform3d::Identity()), ob(fb, fcl::Transform3d::Identity());
  fcl::DistanceRequestd req(true);
  double d = 0, e = 0;
  auto ours = [&] {
    brVector pa, pb;
    d = a.Dist(b, &pa, &pb);
    benchmark::DoNotOptimize(d);
  };
  auto peer = [&] {
    fcl::DistanceResultd res;
    // The returned value: reading res.min_distance here gave stale values with this build.
    e = fcl::distance(&oa, &ob, req, res);
    benchmark::DoNotOptimize(e);
  };
  RunPaired(st, ours, peer);
  st.counters["distance"] = d;
  st.counters["peer_distance"] = e;
  st.counters["ours_peak_kb"] = static_cast<double>(PeakGrowthKb(ours));
  st.counters["peer_peak_kb"] = static_cast<double>(PeakGrowthKb(peer));
}

// --- face-set trees against FCL's OBBRSS hierarchy ---

// Both tori as shells of triangle faces (with planes and line curves) of one model.
struct FaceModel {
  brArray<brFace *> a, b;
  FaceModel() {
    brStartKernel();
    brModel *m = brCurWorld->BasicCell.InUse->NewMdl(0);
    ModelFixture::Options opt;
    opt.surfaces = true;
    opt.curves = true;
    for (int k = 0; k < 2; k++) {
      Mesh const &src = k == 0 ? First() : Second(0);
      std::vector<ModelFixture::Face> f;
      for (size_t i = 0; i + 3 < src.idx.size() + 1; i += 4)
        f.push_back({{src.idx[i], src.idx[i + 1], src.idx[i + 2]}});
      brShell *s = ModelFixture::Build(m, src.pts, f, opt);
      brArray<brFace *> &l = k == 0 ? a : b;
      for (brFace *x = s->TopFc(); x; x = x->NextFc()) l.Insert(x, -1);
    }
  }
};

FaceModel &Faces() {
  static FaceModel fm;
  return fm;
}

// The second torus's shift along x: the gap in thousandths, or the two crossing placements
// (-1: its rim through the first's tube; -2: both centred, the second turned by 30 degrees).
double Shift(int64_t arg) { return arg == -1 ? -1.3 : arg == -2 ? -2.6 : arg / 1000.0; }

std::unique_ptr<brBVTree> FaceTree(brArray<brFace *> const &faces, double dx) {
  brMatrix m;
  m.Move(brVector(dx, 0, 0));
  return std::make_unique<brBVTree>(new brOBBFaceSet(faces, m, 0, 0, 0.001, 4), nullptr);
}

std::shared_ptr<fcl::BVHModel<fcl::OBBRSSd>> ToFclObbRss(Mesh const &m) { return ToFcl<fcl::OBBRSSd>(m); }

void BM_FaceSetBuild(benchmark::State &st) {
  FaceModel &fm = Faces();
  Mesh const &m = First();
  auto ours = [&] {
    auto t = FaceTree(fm.a, 0.0);
    benchmark::DoNotOptimize(t->root);
  };
  auto peer = [&] {
    auto model = ToFclObbRss(m);
    benchmark::DoNotOptimize(model.get());
  };
  RunPaired(st, ours, peer);
  st.counters["ours_peak_kb"] = static_cast<double>(PeakGrowthKb(ours));
  st.counters["peer_peak_kb"] = static_cast<double>(PeakGrowthKb(peer));
  // Ours in its two steps, medians of three: the face set (the faces' triangles, the unified
  // points, the shared mesh) and the tree over it.
  std::vector<double> setMs, treeMs;
  for (int k = 0; k < 3; k++) {
    using Clock = std::chrono::steady_clock;
    brMatrix none;
    auto t0 = Clock::now();
    auto *set = new brOBBFaceSet(fm.a, none, 0, 0, 0.001, 4);
    auto t1 = Clock::now();
    brBVTree t(set, nullptr);
    auto t2 = Clock::now();
    setMs.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
    treeMs.push_back(std::chrono::duration<double, std::milli>(t2 - t1).count());
  }
  std::sort(setMs.begin(), setMs.end());
  std::sort(treeMs.begin(), treeMs.end());
  st.counters["ours_faceset_ms"] = setMs[1];
  st.counters["ours_tree_ms"] = treeMs[1];
}

void BM_FaceSetDist(benchmark::State &st) {
  FaceModel &fm = Faces();
  auto a = FaceTree(fm.a, 0.0), b = FaceTree(fm.b, Shift(st.range(0)));
  auto fa = ToFclObbRss(First()), fb = ToFclObbRss(Second(0));
  fcl::Transform3d tb = fcl::Transform3d::Identity();
  tb.translation() = fcl::Vector3d(Shift(st.range(0)), 0, 0);
  fcl::CollisionObjectd oa(fa, fcl::Transform3d::Identity()), ob(fb, tb);
  fcl::DistanceRequestd req(true);
  double d = 0, e = 0;
  long leafPairs = 0, volumePairs = 0, quickPairs = 0;
  auto ours = [&] {
    brVector pa, pb;
    brBVPairSearch s;
    s.Start(*a, *b, HUGE_VAL);
    d = s.Run(&pa, &pb);
    leafPairs = s.leafPairs;
    volumePairs = s.volumePairs;
    quickPairs = s.quickPairs;
    benchmark::DoNotOptimize(d);
  };
  auto peer = [&] {
    fcl::DistanceResultd res;
    e = fcl::distance(&oa, &ob, req, res);
    benchmark::DoNotOptimize(e);
  };
  RunPaired(st, ours, peer);
  st.counters["distance"] = std::sqrt(d);
  st.counters["peer_distance"] = e;
  st.counters["leaf_pairs"] = static_cast<double>(leafPairs);
  st.counters["volume_pairs"] = static_cast<double>(volumePairs);
  st.counters["quick_pairs"] = static_cast<double>(quickPairs);
  // FCL's own counts for the same query, through its traversal with statistics on (untimed).
  {
    fcl::detail::MeshDistanceTraversalNodeOBBRSS<double> node;
    fcl::DistanceResultd res;
    fcl::detail::initialize(node, *fa, fcl::Transform3d::Identity(), *fb, tb, req, res);
    node.enableStatistics(true);
    fcl::detail::distance(&node, nullptr, 2);
    st.counters["peer_volume_pairs"] = static_cast<double>(node.num_bv_tests);
    st.counters["peer_leaf_pairs"] = static_cast<double>(node.num_leaf_tests);
  }
  st.counters["ours_peak_kb"] = static_cast<double>(PeakGrowthKb(ours));
  st.counters["peer_peak_kb"] = static_cast<double>(PeakGrowthKb(peer));
}

BENCHMARK(BM_RSSBuild)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RSSDist)->Arg(20)->Arg(100)->Arg(500)->Arg(2000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FaceSetBuild)->Unit(benchmark::kMillisecond);
// Gaps in thousandths; -1 and -2 the two crossing placements.
BENCHMARK(BM_FaceSetDist)->Arg(20)->Arg(100)->Arg(500)->Arg(2000)->Arg(-1)->Arg(-2)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
