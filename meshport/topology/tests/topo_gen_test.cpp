// Shells with surface sets from indexed faces: which meshes are accepted by the manifold and the
// non-manifold generators, what the outputs hold, and the corner attributes.
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "brAtValue.h"
#include "brElHash.h"
#include "brError.h"
#include "brPolygon.h"
#include "kaxAllocFail.h"
#include "topo_fixture.h"

namespace {

brPolygon Mesh(int nPnt, std::vector<int> idx) {
  brArray<brVector> p;
  for (int i = 0; i < nPnt; i++) p.Insert(brVector(i, (i * 7) % 5, (i * 3) % 4), -1);
  brArray<int> ix;
  for (int k : idx) ix.Insert(k, -1);
  return brPolygon(p, ix, 1, 0);
}

struct GenCase {
  char const *name;
  int nPnt;
  std::vector<int> idx;
  int nonManifold;
  int shells;  // 0: generation fails
  int faces, edges, verts;
};

void PrintTo(GenCase const &c, std::ostream *o) { *o << c.name; }

class GenTest : public TopoTest, public ::testing::WithParamInterface<GenCase> {};

TEST_P(GenTest, BuildsOrRefusesAsAWhole) {
  GenCase const &c = GetParam();
  brPolygon pg = Mesh(c.nPnt, c.idx);
  brArray<brPoint *> pts;
  brArray<brSurface *> sfs;
  int maxSh = m->MaxShlID();
  brArray<brSfSet *> r = bas->GenSfSetsB(pg, 0, &pts, c.nonManifold, &sfs, m);
  EXPECT_EQ(r.Size(), c.shells);
  EXPECT_EQ(pts.Size(), c.nPnt);
  if (c.shells == 0) {
    EXPECT_EQ(m->TopShl(), nullptr);
    EXPECT_EQ(m->MaxShlID(), maxSh);
    EXPECT_EQ(sfs.Size(), 0);
    for (int i = 0; i < pts.Size(); i++) EXPECT_EQ(pts[i], nullptr);
    return;
  }
  Counts n = Count();
  EXPECT_EQ(n.s, c.shells);
  EXPECT_EQ(n.f, c.faces);
  EXPECT_EQ(n.e, c.edges);
  EXPECT_EQ(n.v, c.verts);
  EXPECT_EQ(Invariants(), "");
  EXPECT_EQ(EulerPoincare(0), 0);
  EXPECT_EQ(m->Check(), 0);
  for (int i = 0; i < r.Size(); i++) EXPECT_NE(r[i]->SsShl(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Meshes, GenTest,
    ::testing::Values(
        GenCase{"tetrahedron", 4, {0, 1, 2, -1, 0, 3, 1, -1, 1, 3, 2, -1, 0, 2, 3}, 0, 1, 4, 6, 4},
        GenCase{"triangle", 3, {0, 1, 2}, 0, 1, 2, 3, 3},
        GenCase{"two_apart", 6, {0, 1, 2, -1, 3, 4, 5}, 0, 2, 4, 6, 6},
        GenCase{"bowtie_manifold", 5, {0, 1, 2, -1, 0, 3, 4}, 0, 0, 0, 0, 0},
        GenCase{"bowtie_nonmanifold", 5, {0, 1, 2, -1, 0, 3, 4}, 1, 2, 4, 6, 6},
        GenCase{"same_orientation", 4, {0, 1, 2, -1, 0, 1, 3}, 0, 0, 0, 0, 0},
        GenCase{"same_orientation_nm", 4, {0, 1, 2, -1, 0, 1, 3}, 1, 2, 4, 6, 6},
        GenCase{"three_on_an_edge_nm", 5, {0, 1, 2, -1, 1, 0, 3, -1, 0, 1, 4}, 1, 2, 5, 8, 7},
        GenCase{"unused_points", 6, {0, 2, 4}, 0, 1, 2, 3, 3},
        GenCase{"two_points", 3, {0, 1, 1, 0}, 0, 0, 0, 0, 0},
        GenCase{"two_edges_between_two_points", 5, {0, 1, -1, 1, 0, -1, 2, 3, 4}, 0, 0, 0, 0, 0},
        GenCase{"repeated_point", 3, {0, 1, 1, 2}, 0, 0, 0, 0, 0},
        GenCase{"two_corner_face_nm", 4, {0, 1, 2, -1, 0, 3}, 1, 0, 0, 0, 0},
        GenCase{"index_beyond_points", 3, {0, 1, 3}, 0, 0, 0, 0, 0},
        GenCase{"negative_index_only", 3, {-1, -2}, 0, 0, 0, 0, 0},
        GenCase{"empty", 3, {}, 0, 0, 0, 0, 0},
        GenCase{"double_separator", 4, {0, 1, 2, -1, -1, 2, 1, 3}, 0, 1, 3, 5, 4},
        GenCase{"quad_strip", 6, {0, 1, 4, 3, -1, 1, 2, 5, 4}, 0, 1, 3, 7, 6}),
    [](::testing::TestParamInfo<GenCase> const &i) { return std::string(i.param.name); });

TEST_F(TopoTest, PointOutputsAndSplitCopies) {
  brPolygon pg = Mesh(6, {0, 1, 2, -1, 0, 3, 4});
  brArray<brPoint *> pts, list;
  brArray<int> copies;
  brArray<brSurface *> sfs;
  brArray<brSfSet *> r = bas->GenSfSetsA(pg, 0, &pts, 1, &sfs, &copies, &list, m);
  ASSERT_EQ(r.Size(), 2);
  EXPECT_EQ(pts[0], nullptr);  // split into two vertices
  EXPECT_NE(pts[1], nullptr);
  EXPECT_EQ(pts[5], nullptr);  // used by no face
  EXPECT_EQ(copies[0], 2);
  EXPECT_EQ(copies[1], 1);
  EXPECT_EQ(copies[5], 0);
  ASSERT_EQ(list.Size(), 6);
  EXPECT_EQ(list[0]->PosPrm().X(), 0.0);
  EXPECT_EQ(list[1]->PosPrm().X(), 0.0);
  EXPECT_NE(list[0], list[1]);
  ASSERT_EQ(sfs.Size(), 2);
  EXPECT_NE(sfs[0]->SfFc(), nullptr);
  EXPECT_TRUE(sfs[0]->TstAuto());
  // New elements continue the model's counters.
  int maxSh = m->MaxShlID();
  brArray<brSfSet *> r2 = bas->GenSfSets(Mesh(3, {0, 1, 2}), 2, &pts, 0, m);
  ASSERT_EQ(r2.Size(), 1);
  EXPECT_EQ(r2[0]->SsShl()->ElID(), maxSh + 1);
  EXPECT_EQ(r2[0]->SsType(), 2);
}

TEST_F(TopoTest, CornerAttributesShareOneValuePerIndex) {
  w->RegAttr(brPtr<brAtData>(new brAtVector("H@PntNrm")));
  w->RegAttr(brPtr<brAtData>(new brAtVector("H@PntCol")));
  brArray<brVector> p, nrm, col;
  for (int i = 0; i < 4; i++) p.Insert(brVector(i & 1, i >> 1, 0), -1);
  nrm.Insert(brVector(0, 0, 2), -1);
  nrm.Insert(brVector(0, 0, 1e-7), -1);
  col.Insert(brVector(0, 0, 0), -1);
  col.Insert(brVector(0, 0, 0.001), -1);
  brArray<int> idx, nIdx, cIdx;
  for (int k : {0, 1, 3, -1, 0, 3, 2}) idx.Insert(k, -1);
  for (int k : {0, 0, 1, -1, 0, 0, 1}) nIdx.Insert(k, -1);
  for (int k : {0, 1, 1, -1, 1, 1, 0}) cIdx.Insert(k, -1);
  brPolygon pg(p, idx, nrm, brArray<brVector>(), col, nIdx, brArray<int>(), cIdx, 1, 0);
  brArray<brPoint *> pts;
  brArray<brSurface *> sfs;
  brArray<brSfSet *> r = eu->GenSfSets(pg, 0, &pts, &sfs, 0);
  ASSERT_EQ(r.Size(), 1);
  ASSERT_EQ(sfs.Size(), 2);
  brHalf *h0 = sfs[0]->SfFc()->OutLp()->LpHf();
  brHalf *g0 = sfs[1]->SfFc()->OutLp()->LpHf();
  brPtr<brAtData> n0 = h0->FindAttr("H@PntNrm");
  ASSERT_TRUE(n0);
  brVector const *v = static_cast<brVector const *>(n0->AtData());
  EXPECT_EQ(v->Z(), 1.0);
  EXPECT_EQ(static_cast<brAtData *>(g0->FindAttr("H@PntNrm")), static_cast<brAtData *>(n0));
  EXPECT_FALSE(h0->NextHf()->NextHf()->FindAttr("H@PntNrm"));  // a normal of length 1e-7
  EXPECT_FALSE(h0->FindAttr("H@PntCol"));                      // black
  EXPECT_TRUE(h0->NextHf()->FindAttr("H@PntCol"));
}

// Deleting a model never reads an element it has already destroyed: the points leave the
// element table last, after faces, edges and half-edges are gone. Strips of quads of growing
// length gave a table sized ahead for them, which those removals shrank over the destroyed.
TEST_F(TopoTest, DeletingAModelReadsNoDestroyedElement) {
  for (int q = 100; q <= 260; q += 4) {
    std::vector<int> idx;
    for (int k = 0; k < q; k++) {
      idx.insert(idx.end(), {2 * k, 2 * k + 1, 2 * k + 3, -1, 2 * k, 2 * k + 3, 2 * k + 2, -1});
    }
    brModel *n = bas->NewMdl(0);
    brArray<brPoint *> pts, list;
    brArray<brSurface *> sfs;
    brArray<int> copies;
    brArray<brSfSet *> r =
        bas->GenSfSetsA(Mesh(2 * q + 2, idx), 0, &pts, 1, &sfs, &copies, &list, n);
    ASSERT_GT(r.Size(), 0) << q;
    bas->DelMdl(n);
  }
}

// Every allocation of a generation refused in turn, of each allocator: the generation fails with
// the memory error and the model is exactly as it was, also where the refusal comes after the
// last element is made (linking the faces, the outputs). Each form of the entry, manifold and
// non-manifold, one shell and two.
TEST_F(TopoTest, GenerationRefusedAnywhereLeavesTheModelAsItWas) {
  struct Case {
    char const *name;
    int nPnt;
    std::vector<int> idx;
    int nonManifold;
  };
  std::vector<Case> const cases = {
      {"tetrahedron", 4, {0, 1, 2, -1, 0, 3, 1, -1, 1, 3, 2, -1, 0, 2, 3}, 0},
      {"two_apart_unused_point", 7, {0, 1, 2, -1, 3, 4, 5}, 0},
      {"bowtie_nm", 6, {0, 1, 2, -1, 0, 3, 4}, 1},
      {"quad_strip", 6, {0, 1, 4, 3, -1, 1, 2, 5, 4}, 0},
  };
  for (Case const &c : cases)
    for (bool lists : {false, true})
      for (KaxAlloc kind : {KaxAlloc::Pool, KaxAlloc::Array, KaxAlloc::Attr, KaxAlloc::Heap}) {
        std::string const what = std::string(c.name) + (lists ? " with lists" : "") + " kind " +
                                 std::to_string(static_cast<int>(kind));
        brPolygon pg = Mesh(c.nPnt, c.idx);
        brArray<brPoint *> pts, list;
        brArray<brSurface *> sfs;
        brArray<int> copies;
        std::string before;
        int live = 0;
        bool built = false, memory = false;
        std::set<std::string> seen;
        KaxSweep(
            kind,
            [&] {
              if (m->TopShl()) {  // the last run built, or a refused one left a shell
                m = bas->NewMdl(0);
                bas->SetCurMdl(m);
              }
              before = State(m);
              live = m->ElHash()->Live();
              built = memory = false;
            },
            [&] {
              try {
                built = (lists ? bas->GenSfSetsA(pg, 0, &pts, c.nonManifold, &sfs, &copies, &list, m)
                               : bas->GenSfSetsB(pg, 0, &pts, c.nonManifold, &sfs, m))
                            .Size() > 0;
              } catch (brErrNoMemory const &) {
                memory = true;
              } catch (...) {
              }
            },
            [&](long n) {
              if (n == 0) {
                EXPECT_TRUE(built) << what;
                return;
              }
              // A shell left behind may be half linked: it is counted, never walked.
              std::string got = built ? "built" : !memory ? "another outcome" : "memory error";
              if (m->TopShl())
                got += ", a shell left with " + std::to_string(m->ElHash()->Live() - live) + " elements";
              else if (State(m) != before || m->ElHash()->Live() != live)
                got += ", the model changed";
              else
                got += ", as it was";
              seen.insert(got);
            });
        std::string r;
        for (auto const &x : seen) r += x + "; ";
        EXPECT_EQ(r, kind == KaxAlloc::Attr ? "" : "memory error, as it was; ") << what;
      }
}

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TOPO_GEN_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define TOPO_GEN_ASAN 1
#endif

#ifndef TOPO_GEN_ASAN
// The address space the process holds now, in bytes.
long MappedBytes() {
  long pages = 0;
  std::FILE *f = std::fopen("/proc/self/statm", "r");
  if (!f) return 0;
  if (std::fscanf(f, "%ld", &pages) != 1) pages = 0;
  std::fclose(f);
  return pages * sysconf(_SC_PAGESIZE);
}

// Memory running out at any point of a generation (the tables, the elements, their index): the
// read fails with no memory and the model is as it was, every element made so far gone again.
// Run in a child process whose address space is capped a little higher on each attempt until
// the mesh is built.
TEST_F(TopoTest, GenerationThatRunsOutOfMemoryLeavesTheModelAsItWas) {
  auto run = [&] {
        const int n = 160;
        std::vector<int> idx;
        for (int j = 0; j + 1 < n; j++)
          for (int i = 0; i + 1 < n; i++) {
            int a = j * n + i, b = a + 1, c = a + n, e = c + 1;
            idx.insert(idx.end(), {a, b, e, -1, a, e, c, -1});
          }
        brPolygon pg = Mesh(n * n, idx);
        int live = m->ElHash()->Live(), maxSh = m->MaxShlID(), maxFc = m->MaxFcID();
        rlimit old{};
        getrlimit(RLIMIT_AS, &old);
        int failed = 0;
        bool built = false;
        for (long extra = 1L << 20; !built && extra < (1L << 30); extra += 1L << 20) {
          rlimit cap = old;
          cap.rlim_cur = static_cast<rlim_t>(MappedBytes() + extra);
          setrlimit(RLIMIT_AS, &cap);
          brArray<brPoint *> pts;
          brArray<brSurface *> sfs;
          try {
            built = bas->GenSfSetsB(pg, 0, &pts, 0, &sfs, m).Size() == 1;
          } catch (brErrNoMemory const &) {
            failed++;
          }
          setrlimit(RLIMIT_AS, &old);
          if (!built &&
              (m->TopShl() || m->ElHash()->Live() != live || m->MaxShlID() != maxSh || m->MaxFcID() != maxFc))
            std::_Exit(2);
        }
        std::_Exit(built && failed > 3 && Invariants().empty() && m->Check() == 0 ? 0 : 3);
  };
  EXPECT_EXIT(run(), ::testing::ExitedWithCode(0), "");
}
#endif

}  // namespace

