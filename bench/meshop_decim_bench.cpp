// Decimation of polygon sets to a tenth of their vertices: ours (the conversion with the
// decimation flag, history off and on) beside OpenMesh's Decimater (quadric and normal-flipping
// modules) and CGAL's edge collapse with Garland-Heckbert policies, on the same closed torus of
// 100k and 1M triangles. Counters: vertices left, the symmetric Hausdorff distance to the input
// (result vertices to the exact torus, input vertices to the result's triangles), and the peak
// resident bytes the decimation added, per input edge.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <vector>

#include "bench_peakmem.h"
#include "brAdvOp0.h"
#include "brBasic0.h"
#include "brHistory.h"
#include "brKernelObj.h"
#include "brPolygon.h"
#include "brSsOp0.h"

#ifdef MESHOP_BENCH_OPENMESH
#include <OpenMesh/Core/Mesh/TriMesh_ArrayKernelT.hh>
#include <OpenMesh/Tools/Decimater/DecimaterT.hh>
#include <OpenMesh/Tools/Decimater/ModNormalFlippingT.hh>
#include <OpenMesh/Tools/Decimater/ModQuadricT.hh>
#endif
#ifdef MESHOP_BENCH_CGAL
#include <CGAL/Simple_cartesian.h>
#include <CGAL/Surface_mesh.h>
#include <CGAL/Surface_mesh_simplification/Policies/Edge_collapse/Count_ratio_stop_predicate.h>
#include <CGAL/Surface_mesh_simplification/Policies/Edge_collapse/GarlandHeckbert_plane_policies.h>
#include <CGAL/Surface_mesh_simplification/edge_collapse.h>
#endif

namespace {

// kR is the radius of the circle the tube's centre runs along, kr that of the tube. MakeTorus and
// TorusDist must use the same pair, or the distances would be measured to another torus.
double const kR = 1.0, kr = 0.4;

// A torus of n x m quads, each split into two triangles (2 n m triangles).
struct Torus {
  // Three coordinates per point, and in tri three point indices per triangle.
  std::vector<double> xyz;
  std::vector<int> tri;
  int points = 0;
};

Torus MakeTorus(int triangles) {
  // n steps go round the ring and m round the tube. The factor 2.5 is kR / kr, which makes n about
  // 2.5 m and the quads roughly square. Rounding down gives slightly fewer triangles than asked
  // for: 100000 yields n = 353 and m = 141, so 49773 points and 99546 triangles.
  int n = static_cast<int>(std::sqrt(triangles / 2.0 * 2.5)), m = std::max(3, triangles / 2 / n);
  Torus t;
  t.points = n * m;
  for (int i = 0; i < n; i++)
    for (int j = 0; j < m; j++) {
      double u = 2 * M_PI * i / n, v = 2 * M_PI * j / m;
      t.xyz.insert(t.xyz.end(), {(kR + kr * std::cos(v)) * std::cos(u), (kR + kr * std::cos(v)) * std::sin(u),
                                 kr * std::sin(v)});
    }
  for (int i = 0; i < n; i++)
    for (int j = 0; j < m; j++) {
      // The remainders join the last row and column to the first, so the mesh is closed. Point (i,
      // j) is number i * m + j, the order in which the loop above stored them. Both triangles use
      // the diagonal a-c, in opposite directions, which keeps their orientation consistent.
      int a = i * m + j, b = ((i + 1) % n) * m + j, c = ((i + 1) % n) * m + (j + 1) % m, d = i * m + (j + 1) % m;
      t.tri.insert(t.tri.end(), {a, b, c, a, c, d});
    }
  return t;
}

double TorusDist(double x, double y, double z) {
  // q is the signed distance from the centre circle, measured in the plane z = 0. For (1.5, 0, 0)
  // it is 0.5, and the point lies 0.5 - 0.4 = 0.1 off the surface.
  double q = std::sqrt(x * x + y * y) - kR;
  return std::fabs(std::sqrt(q * q + z * z) - kr);
}

struct Tri {
  double p[3][3];
};

// Finds q, the point of the triangle closest to p, by deciding which corner, edge or interior
// region p belongs to, and returns the distance to it. The dot products are shared by all the
// tests.
double PointTri(double const *p, Tri const &t) {
  double const *a = t.p[0], *b = t.p[1], *c = t.p[2];
  double ab[3], ac[3], ap[3];
  for (int k = 0; k < 3; k++) ab[k] = b[k] - a[k], ac[k] = c[k] - a[k], ap[k] = p[k] - a[k];
  auto dot = [](double const *u, double const *v) { return u[0] * v[0] + u[1] * v[1] + u[2] * v[2]; };
  double d1 = dot(ab, ap), d2 = dot(ac, ap);
  double bp[3], cp[3];
  for (int k = 0; k < 3; k++) bp[k] = p[k] - b[k], cp[k] = p[k] - c[k];
  double d3 = dot(ab, bp), d4 = dot(ac, bp), d5 = dot(ab, cp), d6 = dot(ac, cp);
  // Unscaled barycentric weights of a, b and c for p's projection onto the plane. A weight that is
  // zero or negative puts the projection on or beyond the edge opposite that corner.
  double va = d3 * d6 - d5 * d4, vb = d5 * d2 - d1 * d6, vc = d1 * d4 - d3 * d2;
  double q[3];
  if (d1 <= 0 && d2 <= 0) {
    for (int k = 0; k < 3; k++) q[k] = a[k];
  } else if (d3 >= 0 && d4 <= d3) {
    for (int k = 0; k < 3; k++) q[k] = b[k];
  } else if (vc <= 0 && d1 >= 0 && d3 <= 0) {
    // d1 - d3 is the squared length of ab, so v is the fraction of the way from a to b. With a =
    // (0, 0, 0), b = (2, 0, 0), c = (0, 2, 0) and p = (0.5, -1, 0), d1 = 1 and d3 = -3 give v =
    // 0.25, so q = (0.5, 0, 0) and the distance is 1.
    double v = d1 / (d1 - d3);
    for (int k = 0; k < 3; k++) q[k] = a[k] + v * ab[k];
  } else if (d6 >= 0 && d5 <= d6) {
    for (int k = 0; k < 3; k++) q[k] = c[k];
  } else if (vb <= 0 && d2 >= 0 && d6 <= 0) {
    double w = d2 / (d2 - d6);
    for (int k = 0; k < 3; k++) q[k] = a[k] + w * ac[k];
  } else if (va <= 0 && (d4 - d3) >= 0 && (d5 - d6) >= 0) {
    double w = (d4 - d3) / ((d4 - d3) + (d5 - d6));
    for (int k = 0; k < 3; k++) q[k] = b[k] + w * (c[k] - b[k]);
  } else {
    // The projection falls inside the triangle. Dividing by the sum makes the weights add up to
    // one, so a's weight is implied by v and w.
    double den = 1.0 / (va + vb + vc), v = vb * den, w = vc * den;
    for (int k = 0; k < 3; k++) q[k] = a[k] + ab[k] * v + ac[k] * w;
  }
  double d = 0;
  for (int k = 0; k < 3; k++) d += (p[k] - q[k]) * (p[k] - q[k]);
  return std::sqrt(d);
}

// Symmetric Hausdorff distance between the torus mesh and a result given as triangles and
// vertices: result vertices to the exact torus, input vertices to the nearest result triangle
// found through a grid of cells.
double Hausdorff(Torus const &in, std::vector<Tri> const &out, std::vector<double> const &outPts) {
  double h = 0;
  for (size_t i = 0; i + 2 < outPts.size(); i += 3) h = std::max(h, TorusDist(outPts[i], outPts[i + 1], outPts[i + 2]));
  // The cell size is the longest edge in the result. No triangle is then wider than a cell along
  // an axis, so it spans at most two cells each way and is listed in few of them.
  double cell = 0;
  for (Tri const &t : out)
    for (int e = 0; e < 3; e++) {
      double d = 0;
      for (int k = 0; k < 3; k++) d += std::pow(t.p[e][k] - t.p[(e + 1) % 3][k], 2);
      cell = std::max(cell, std::sqrt(d));
    }
  // Without triangles, or with only point-sized ones, there is no cell size to divide by, and just
  // the first half of the distance is returned.
  if (cell <= 0) return h;
  auto key = [&](double x, double y, double z) {
    long long a = static_cast<long long>(std::floor(x / cell)), b = static_cast<long long>(std::floor(y / cell)),
              c = static_cast<long long>(std::floor(z / cell));
    // Different cells may share a key. That only adds triangles to the candidates, and PointTri
    // measures each of them exactly, so a clash costs time but does not change a distance for the
    // worse.
    return (a * 73856093) ^ (b * 19349663) ^ (c * 83492791);
  };
  std::unordered_map<long long, std::vector<int>> grid;
  for (size_t i = 0; i < out.size(); i++) {
    double lo[3], hi[3];
    for (int k = 0; k < 3; k++) {
      lo[k] = std::min({out[i].p[0][k], out[i].p[1][k], out[i].p[2][k]});
      hi[k] = std::max({out[i].p[0][k], out[i].p[1][k], out[i].p[2][k]});
    }
    // Enters the triangle in every cell its bounding box touches. key takes coordinates, not cell
    // numbers, so the cell's centre is passed: the added 0.5 keeps rounding from tipping it into a
    // neighbour.
    for (double x = std::floor(lo[0] / cell); x <= std::floor(hi[0] / cell); x++)
      for (double y = std::floor(lo[1] / cell); y <= std::floor(hi[1] / cell); y++)
        for (double z = std::floor(lo[2] / cell); z <= std::floor(hi[2] / cell); z++)
          grid[key((x + 0.5) * cell, (y + 0.5) * cell, (z + 0.5) * cell)].push_back(static_cast<int>(i));
  }
  for (int i = 0; i < in.points; i++) {
    double const *p = &in.xyz[3 * i];
    // 1e300 means no candidate yet, and the test after the search keeps it out of the maximum.
    double best = 1e300;
    // Looks at the 27 cells around the point. Whatever part of a triangle is within one cell size
    // of p lies in one of them, so a nearest distance up to the cell size is found exactly.
    for (int dx = -1; dx <= 1; dx++)
      for (int dy = -1; dy <= 1; dy++)
        for (int dz = -1; dz <= 1; dz++) {
          auto it = grid.find(key(p[0] + dx * cell, p[1] + dy * cell, p[2] + dz * cell));
          if (it == grid.end()) continue;
          for (int t : it->second) best = std::min(best, PointTri(p, out[t]));
        }
    if (best < 1e300) h = std::max(h, best);
  }
  return h;
}

void Report(benchmark::State &state, Torus const &in, int left, double haus, double peak) {
  state.counters["vertices_left"] = left;
  state.counters["hausdorff"] = haus;
  // In a closed triangle mesh each triangle has three edges and each edge two triangles, hence 1.5
  // edges per triangle: 99546 triangles have 149319 edges.
  state.counters["extra_bytes_per_edge"] = peak / (1.5 * in.tri.size() / 3);
  state.counters["triangles"] = static_cast<double>(in.tri.size() / 3);
}

// What our decimation leaves of each torus (history on or off): the vertices and the Hausdorff
// distance (to six digits). A change that moves either changes the collapses made, so the row
// fails, and the new figures go here only once the change is meant.
struct Expected {
  // Matched against the benchmark's argument, so it holds 100000 and not the 99546 triangles
  // MakeTorus really builds.
  int triangles;  // as asked for
  int left;
  double hausdorff;
};
// The vertex counts are a tenth of the input points, rounded down: 49773 gives 4977 and 499746
// gives 49974.
constexpr Expected kExpected[] = {{100000, 4977, 1.33739e-3}, {1000000, 49974, 1.68903e-4}};

// The count must match exactly and the distance to one part in 100000, which for 1.33739e-3 is
// about 1.3e-8. The same row serves history on and off, so recording must not alter the collapses.
// A size without a row passes.
bool AsExpected(benchmark::State &state, int left, double haus) {
  for (Expected const &x : kExpected)
    if (x.triangles == state.range(0))
      return left == x.left && std::fabs(haus - x.hausdorff) <= 1e-5 * x.hausdorff;
  return true;
}

void BM_OursDecimate(benchmark::State &state) {
  Torus in = MakeTorus(static_cast<int>(state.range(0)));
  bool history = state.range(1) != 0;
  brStartKernel();
  brWorld *w = brCurWorld;
  brBasic *b = w->BasicCell.InUse;
  int left = 0;
  double haus = 0, peak = 0;
  for (auto _ : state) {
    state.PauseTiming();
    // Each round gets a model of its own, since the decimation changes the sets it is given; the
    // kernel itself stays open across rounds.
    brModel *m = b->NewMdl(0);
    b->SetCurMdl(m);
    brArray<brVector> pts(in.points);
    for (int i = 0; i < in.points; i++) pts[i] = brVector(in.xyz[3 * i], in.xyz[3 * i + 1], in.xyz[3 * i + 2]);
    std::vector<int> idx;
    // Four entries per triangle, the -1 ending the face.
    for (size_t f = 0; f < in.tri.size(); f += 3) idx.insert(idx.end(), {in.tri[f], in.tri[f + 1], in.tri[f + 2], -1});
    brPolygon pg(pts, brArray<int>(idx.data(), static_cast<int>(idx.size())), 1, 0);
    brArray<brSfSet *> sets = w->SsOpCell.InUse->GenSfSetIdx(pg, 0.0, 0, brNoPoints, nullptr);
    if (history) {
      // The history is created and opened before PeakMem starts, so the extra memory of the rows
      // with history is what the decimation itself records.
      b->NewLcHst(m);
      m->LcHst()->Open(0, 1);
    }
    // Starts after the input is built, so that the peak counts only what the decimation adds. The
    // other two benchmarks place it likewise.
    PeakMem mem;
    state.ResumeTiming();
    // 0.1 is the share of vertices to keep, the same goal the OpenMesh row sets.
    brArray<brSfSet *> r = w->SsOpCell.InUse->PolyToCtrlMesh(sets, 0x4, 0.1, M_PI / 3);
    state.PauseTiming();
    // Read before the vectors below are filled, or the memory of the check would be counted as the
    // decimation's.
    peak = mem.Bytes();
    std::vector<Tri> tris;
    std::vector<double> outPts;
    left = 0;
    for (int i = 0; i < r.Size(); i++) {
      brShell *s = r[i]->SsShl();
      // left is counted in the loop header and runs on over all the sets, as the result may hold
      // more than one shell.
      for (brVertex *v = s->TopVx(); v; v = v->NextVx(), left++) {
        brVector p = v->VxPt()->PosPrm();
        outPts.insert(outPts.end(), {p.X(), p.Y(), p.Z()});
      }
      for (brFace *f = s->TopFc(); f; f = f->NextFc()) {
        if (!f->FcSf()) continue;
        std::vector<brVector> q;
        // The half-edges form a ring, so the walk ends when it is back at h0; testing at the
        // bottom lets the first corner in.
        brHalf *h0 = f->OutLp()->LpHf(), *h = h0;
        do {
          q.push_back(h->HfVx()->VxPt()->PosPrm());
          h = h->NextHf();
        } while (h != h0);
        // Cuts the face into a fan from its first corner: corners 0 to 3 give (0, 1, 2) and (0, 2,
        // 3), a triangle gives itself, and fewer than three corners give nothing.
        for (size_t k = 1; k + 1 < q.size(); k++)
          tris.push_back({{{q[0].X(), q[0].Y(), q[0].Z()}, {q[k].X(), q[k].Y(), q[k].Z()}, {q[k + 1].X(), q[k + 1].Y(), q[k + 1].Z()}}});
      }
    }
    haus = Hausdorff(in, tris, outPts);
    // tris and outPts hold copies of the coordinates, so the model can go; it is deleted off the
    // clock.
    b->DelMdl(m);
    state.ResumeTiming();
  }
  Report(state, in, left, haus, peak);
  // Checked after Report, with the figures the last round left.
  if (!AsExpected(state, left, haus)) state.SkipWithError("the vertices left or the Hausdorff distance moved");
  brWorld::Cleanup(brCurWorld);
  brWorld::Close();
}
BENCHMARK(BM_OursDecimate)->Args({100000, 0})->Args({100000, 1})->Args({1000000, 0})->Args({1000000, 1})
    ->Unit(benchmark::kMillisecond)->Iterations(1);

#ifdef MESHOP_BENCH_OPENMESH
// OpenMesh stores points as floats by default; doubles match the input and the other two rows.
struct OmTraits : OpenMesh::DefaultTraits {
  typedef OpenMesh::Vec3d Point;
};
typedef OpenMesh::TriMesh_ArrayKernelT<OmTraits> OmMesh;

void BM_OpenMeshDecimate(benchmark::State &state) {
  Torus in = MakeTorus(static_cast<int>(state.range(0)));
  int left = 0;
  double haus = 0, peak = 0;
  for (auto _ : state) {
    state.PauseTiming();
    OmMesh mesh;
    std::vector<OmMesh::VertexHandle> vh;
    for (int i = 0; i < in.points; i++) vh.push_back(mesh.add_vertex(OmMesh::Point(in.xyz[3 * i], in.xyz[3 * i + 1], in.xyz[3 * i + 2])));
    for (size_t f = 0; f < in.tri.size(); f += 3) mesh.add_face(vh[in.tri[f]], vh[in.tri[f + 1]], vh[in.tri[f + 2]]);
    PeakMem mem;
    state.ResumeTiming();
    OpenMesh::Decimater::DecimaterT<OmMesh> dec(mesh);
    OpenMesh::Decimater::ModQuadricT<OmMesh>::Handle quad;
    OpenMesh::Decimater::ModNormalFlippingT<OmMesh>::Handle flip;
    // The modules have to be added before initialize, which prepares them for decimate_to. The
    // quadric module ranks the collapses, while the normal-flipping one only allows or forbids
    // them.
    dec.add(quad);
    dec.add(flip);
    dec.initialize();
    dec.decimate_to(static_cast<size_t>(in.points / 10));
    // Collapsed elements are merely marked as deleted until this call. n_vertices would still
    // count them, so it must run before the result is read.
    mesh.garbage_collection();
    state.PauseTiming();
    peak = mem.Bytes();
    std::vector<Tri> tris;
    std::vector<double> outPts;
    left = static_cast<int>(mesh.n_vertices());
    for (auto v : mesh.vertices()) {
      auto p = mesh.point(v);
      outPts.insert(outPts.end(), {p[0], p[1], p[2]});
    }
    for (auto f : mesh.faces()) {
      Tri t;
      int k = 0;
      for (auto v : mesh.fv_range(f)) {
        auto p = mesh.point(v);
        for (int c = 0; c < 3; c++) t.p[k][c] = p[c];
        if (++k == 3) break;
      }
      tris.push_back(t);
    }
    haus = Hausdorff(in, tris, outPts);
    state.ResumeTiming();
  }
  Report(state, in, left, haus, peak);
}
BENCHMARK(BM_OpenMeshDecimate)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(1);
#endif

#ifdef MESHOP_BENCH_CGAL
typedef CGAL::Simple_cartesian<double> CgK;
typedef CGAL::Surface_mesh<CgK::Point_3> CgMesh;

void BM_CgalDecimate(benchmark::State &state) {
  namespace SMS = CGAL::Surface_mesh_simplification;
  Torus in = MakeTorus(static_cast<int>(state.range(0)));
  int left = 0;
  double haus = 0, peak = 0;
  for (auto _ : state) {
    state.PauseTiming();
    CgMesh mesh;
    std::vector<CgMesh::Vertex_index> vh;
    for (int i = 0; i < in.points; i++) vh.push_back(mesh.add_vertex(CgK::Point_3(in.xyz[3 * i], in.xyz[3 * i + 1], in.xyz[3 * i + 2])));
    for (size_t f = 0; f < in.tri.size(); f += 3) mesh.add_face(vh[in.tri[f]], vh[in.tri[f + 1]], vh[in.tri[f + 2]]);
    PeakMem mem;
    state.ResumeTiming();
    // This ratio is of edges, not vertices. On a closed triangulated torus there are exactly three
    // edges per vertex, so a tenth of the edges is also a tenth of the vertices.
    SMS::Count_ratio_stop_predicate<CgMesh> stop(0.1);
    // Cost and placement both come from this one object, as they work on the same quadrics.
    // Building it is timed, like the setup of OpenMesh's modules.
    SMS::GarlandHeckbert_plane_policies<CgMesh, CgK> gh(mesh);
    SMS::edge_collapse(mesh, stop, CGAL::parameters::get_cost(gh.get_cost()).get_placement(gh.get_placement()));
    // Compacts the storage within the timed part, as the OpenMesh row does.
    mesh.collect_garbage();
    state.PauseTiming();
    peak = mem.Bytes();
    std::vector<Tri> tris;
    std::vector<double> outPts;
    left = static_cast<int>(mesh.number_of_vertices());
    for (auto v : mesh.vertices()) {
      auto const &p = mesh.point(v);
      outPts.insert(outPts.end(), {p.x(), p.y(), p.z()});
    }
    for (auto f : mesh.faces()) {
      Tri t;
      int k = 0;
      for (auto v : CGAL::vertices_around_face(mesh.halfedge(f), mesh)) {
        auto const &p = mesh.point(v);
        t.p[k][0] = p.x(), t.p[k][1] = p.y(), t.p[k][2] = p.z();
        if (++k == 3) break;
      }
      tris.push_back(t);
    }
    haus = Hausdorff(in, tris, outPts);
    state.ResumeTiming();
  }
  Report(state, in, left, haus, peak);
}
BENCHMARK(BM_CgalDecimate)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(1);
#endif

}  // namespace

BENCHMARK_MAIN();
