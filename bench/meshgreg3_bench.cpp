// Speed of the Gregory patch against OpenCASCADE's Bezier surface on the same bicubic net:
// points and normals on a 65 x 65 grid (our division and our node-by-node evaluation against
// the peer's D1 per node), and the projection of 100,000 points near the patch. Counters give
// the ratio (peer time over ours), how many feet agree within 1e-9, each side's success rate,
// and each side's peak resident memory above the process's own, measured in a child process.
#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <random>
#include <vector>

#include <GeomAPI_ProjectPointOnSurf.hxx>
#include <Geom_BezierSurface.hxx>
#include <TColgp_Array2OfPnt.hxx>
#include <gp_Pnt.hxx>
#include <gp_Vec.hxx>

#include "bench_paired.h"
#include "brSfGreg3.h"
#include "brWorld.h"

namespace {

// Each benchmark declares its World before the patch and arrays, so that Close runs after they are
// destroyed.
struct World {
  World() { brWorld::Open(nullptr); }
  ~World() { brWorld::Close(); }
};

// A wavy bicubic net over [0, 3] x [0, 3].
void Net(brVector *p) {
  // One row of four per r. The x and y of a control point are its column and row numbers, evenly
  // spaced, so a bicubic Bezier patch over this net has x = 3u and y = 3v, and only z is wavy.
  static double const z[16] = {0.0, 0.6, -0.3, 0.3, 0.9, 1.5, 1.2, -0.6, -0.3, 1.8, 0.6, 0.9, 0.6, 0.0, 0.9, 0.3};
  for (int r = 0; r < 4; r++)
    for (int k = 0; k < 4; k++) p[4 * r + k] = brVector(k, r, z[4 * r + k]);
}

// Pole indices start at 1 and the first one runs along u, hence (k + 1, r + 1): columns of the net
// follow u and rows follow v. With the two swapped, the peer would be a transposed patch and no
// node would match ours.
Handle(Geom_BezierSurface) Peer(brVector const *p) {
  TColgp_Array2OfPnt poles(1, 4, 1, 4);
  for (int r = 0; r < 4; r++)
    for (int k = 0; k < 4; k++) poles(k + 1, r + 1) = gp_Pnt(p[4 * r + k].X(), p[4 * r + k].Y(), p[4 * r + k].Z());
  return new Geom_BezierSurface(poles);
}

// Peak resident memory (kB) of a child that runs f once, less that of a child that does nothing.
template <class F> long PeakKb(F const &f) {
  // The peak resident size is a high-water mark that never falls within a process, so each
  // measurement gets its own child. What the child writes stays in the child: the parent's result
  // arrays keep the values of the timed run.
  auto child = [](auto const &g) {
    pid_t pid = fork();
    if (pid == 0) {
      g();
      // Leaves without exit handlers or a flush of the output buffers inherited from the parent,
      // which would otherwise be written twice.
      _exit(0);
    }
    int st = 0;
    struct rusage ru {};
    wait4(pid, &st, 0, &ru);
    return static_cast<long>(ru.ru_maxrss);
  };
  // The idle child stands for the pages inherited through fork; subtracting it leaves what f
  // itself added.
  long base = child([] {});
  return child(f) - base;
}

// Intervals per direction, so there are kGrid + 1 = 65 nodes. Being a power of two, 64 makes i /
// kGrid exact, with both ends at exactly 0 and 1.
constexpr int kGrid = 64;

// The peer's point and unit normal at grid node (i, j).
void PeerNode(Handle(Geom_BezierSurface) const &s, int i, int j, gp_Pnt &q, gp_Vec &n) {
  gp_Vec du, dv;
  s->D1(static_cast<double>(i) / kGrid, static_cast<double>(j) / kGrid, q, du, dv);
  n = du.Crossed(dv);
  double l = n.Magnitude();
  // Where the two derivatives are parallel or vanish the product has no usable direction, and it
  // is left unscaled to avoid dividing by zero.
  if (l > 1e-12) n /= l;
}

void BM_Greg3GridDivide(benchmark::State &state) {
  World w;
  brVector p[20];
  Net(p);
  brSfGreg3 g(p, 1);
  Handle(Geom_BezierSurface) s = Peer(p);
  brArray<brVector> pts, nrm;
  // Holds 65 * 65 = 4225 nodes, with node (i, j) at j * 65 + i: node (2, 1) is entry 67.
  std::vector<gp_Pnt> opts((kGrid + 1) * (kGrid + 1));
  std::vector<gp_Vec> onrm(opts.size());
  auto ours = [&] {
    int nu = 0, nv = 0;
    g.Divide(1, kGrid, &nu, &nv, nullptr, &pts, &nrm, 0.0);
    benchmark::DoNotOptimize(pts.Data());
  };
  auto peer = [&] {
    for (int j = 0; j <= kGrid; j++)
      for (int i = 0; i <= kGrid; i++) PeerNode(s, i, j, opts[j * (kGrid + 1) + i], onrm[j * (kGrid + 1) + i]);
    benchmark::DoNotOptimize(opts.data());
  };
  RunPaired(state, ours, peer);
  double worst = 0;
  // Compares entry by entry what the two lambdas left behind, so it has to follow RunPaired. It
  // pairs equal positions, which relies on Divide listing the nodes with the u direction running
  // fastest, as the peer's loop does.
  for (int k = 0; k < pts.Size(); k++) {
    gp_Pnt const &q = opts[static_cast<std::size_t>(k)];
    worst = std::fmax(worst, (pts[k] - brVector(q.X(), q.Y(), q.Z())).Length());
  }
  state.counters["max_point_diff"] = worst;
  // Fifty runs in one child let memory that grows from run to run show up in the peak.
  state.counters["ours_peak_kb"] = static_cast<double>(PeakKb([&] {
    for (int r = 0; r < 50; r++) ours();
  }));
  state.counters["peer_peak_kb"] = static_cast<double>(PeakKb([&] {
    for (int r = 0; r < 50; r++) peer();
  }));
}
BENCHMARK(BM_Greg3GridDivide)->Unit(benchmark::kMillisecond)->Iterations(200);

void BM_Greg3NodeEval(benchmark::State &state) {
  World w;
  brVector p[20];
  Net(p);
  brSfGreg3 g(p, 1);
  Handle(Geom_BezierSurface) s = Peer(p);
  std::vector<brVector> pts((kGrid + 1) * (kGrid + 1)), nrm(pts.size());
  auto ours = [&] {
    for (int j = 0; j <= kGrid; j++)
      for (int i = 0; i <= kGrid; i++)
        g.Eval(static_cast<double>(i) / kGrid, static_cast<double>(j) / kGrid, &pts[j * (kGrid + 1) + i], nullptr,
               nullptr, &nrm[j * (kGrid + 1) + i]);
    benchmark::DoNotOptimize(pts.data());
  };
  auto peer = [&] {
    // The node's point and normal are locals here, so their sum is handed to DoNotOptimize to keep
    // the evaluations from being dropped.
    double acc = 0;
    for (int j = 0; j <= kGrid; j++)
      for (int i = 0; i <= kGrid; i++) {
        gp_Pnt q;
        gp_Vec n;
        PeerNode(s, i, j, q, n);
        acc += q.X() + n.X();
      }
    benchmark::DoNotOptimize(acc);
  };
  RunPaired(state, ours, peer);
}
BENCHMARK(BM_Greg3NodeEval)->Unit(benchmark::kMillisecond)->Iterations(200);

void BM_Greg3Project(benchmark::State &state) {
  World w;
  brVector p[20];
  Net(p);
  brSfGreg3 g(p, 1);
  Handle(Geom_BezierSurface) s = Peer(p);
  int const n = 100000;
  // The fixed seed gives every run the same points to project.
  std::mt19937 rng(7);
  std::uniform_real_distribution<double> uni(0.02, 0.98), off(-0.2, 0.2);
  std::vector<brVector> q(n);
  for (int i = 0; i < n; i++) {
    brVector x, nn;
    g.Eval(uni(rng), uni(rng), &x, nullptr, nullptr, &nn);
    // Moving x along the patch normal makes x a perpendicular foot of the new point. It need not
    // be the nearest one, since on a wavy patch another part may lie closer.
    q[static_cast<std::size_t>(i)] = x + off(rng) * nn;
  }
  std::vector<brVector> ourFoot(n), peerFoot(n);
  std::vector<char> ourOk(n), peerOk(n);
  std::vector<brVector> peerPrm(n);
  GeomAPI_ProjectPointOnSurf proj;
  // The surface and its parameter range are loaded once; Perform then only takes a new point.
  proj.Init(s, 0.0, 1.0, 0.0, 1.0);
  auto ours = [&] {
    for (int i = 0; i < n; i++)
      ourOk[static_cast<std::size_t>(i)] =
          static_cast<char>(g.Project(q[static_cast<std::size_t>(i)], &ourFoot[static_cast<std::size_t>(i)], nullptr,
                                      nullptr, nullptr, 1, 0.0));
  };
  auto peer = [&] {
    for (int i = 0; i < n; i++) {
      brVector const &x = q[static_cast<std::size_t>(i)];
      proj.Perform(gp_Pnt(x.X(), x.Y(), x.Z()));
      // Both tests come before NearestPoint, which raises an exception when there is no solution.
      bool ok = proj.IsDone() && proj.NbPoints() > 0;
      peerOk[static_cast<std::size_t>(i)] = static_cast<char>(ok);
      if (ok) {
        gp_Pnt f = proj.NearestPoint();
        double u = 0, v = 0;
        proj.LowerDistanceParameters(u, v);
        peerFoot[static_cast<std::size_t>(i)] = brVector(f.X(), f.Y(), f.Z());
        // The parameters are kept in X and Y for the border test after the timing.
        peerPrm[static_cast<std::size_t>(i)] = brVector(u, v, 0);
      }
    }
  };
  RunPaired(state, ours, peer);
  // A foot on the patch's border is no perpendicular foot: the clamped projection leaves it.
  int oursN = 0, peerN = 0, agree = 0, border = 0;
  double worst = 0;
  for (int i = 0; i < n; i++) {
    std::size_t k = static_cast<std::size_t>(i);
    oursN += ourOk[k];
    peerN += peerOk[k];
    brVector const &pp = peerPrm[k];
    // Counts points that only the peer found and whose foot has a parameter within 1e-9 of 0 or 1.
    // A foot at (1, 0.4) counts, one at (0.5, 0.4) does not. peerPrm is filled only on success, so
    // peerOk is tested before its values matter.
    if (!ourOk[k] && peerOk[k] && (pp.X() < 1e-9 || pp.X() > 1 - 1e-9 || pp.Y() < 1e-9 || pp.Y() > 1 - 1e-9)) ++border;
    // A foot is compared only where both sides report one; elsewhere an entry may never have been
    // written.
    if (ourOk[k] && peerOk[k]) {
      double d = (ourFoot[k] - peerFoot[k]).Length();
      worst = std::fmax(worst, d);
      if (d <= 1e-9) ++agree;
    }
  }
  state.counters["ours_found"] = static_cast<double>(oursN) / n;
  state.counters["peer_found"] = static_cast<double>(peerN) / n;
  // The share is of all n points, so a point missed by either side lowers it.
  state.counters["agree_1e-9"] = static_cast<double>(agree) / n;
  state.counters["ours_missed_border_feet"] = static_cast<double>(border) / n;
  state.counters["max_foot_diff"] = worst;
  state.counters["ours_peak_kb"] = static_cast<double>(PeakKb(ours));
  state.counters["peer_peak_kb"] = static_cast<double>(PeakKb(peer));
}
BENCHMARK(BM_Greg3Project)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
