// Topology operations when a pool gives nothing: the sites and the state each failure leaves.
#include <climits>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "../../BrModel0/brElemPools.h"
#include "brKernelObj.h"
#include "brPolygon.h"
#include "kaxAllocFail.h"
#include "kaxTestFolder.h"
#include "topo_fixture.h"

namespace {

using B = brTpBuild;

// What an operation threw, kept without asking the heap (a sweep of the heap refuses the test's
// own requests too): the memory error's site, another exception, or nothing.
struct Outcome {
  char const *file = nullptr;
  int line = 0;
  bool other = false;
  char const *ofile = nullptr;
  std::string Text() const {
    if (other && ofile) return std::string("another error ") + ofile + ":" + std::to_string(line);
    return other ? "another error" : file ? std::string(file) + ":" + std::to_string(line) : "no error";
  }
  bool Memory() const { return file != nullptr; }
};
template <class F> Outcome Refused(F const &f) {
  Outcome o;
  try {
    f();
  } catch (brErrNoMemory const &e) {
    o.file = e.File();
    o.line = e.Line();
  } catch (brError const &e) {
    o.other = true;
    o.ofile = e.File();
    o.line = e.Line();
  } catch (...) {
    o.other = true;
  }
  return o;
}

class TopoNoMemoryTest : public TopoTest {
protected:
  // A half-edge with both marks an operation at it asks for.
  brHalf *Marked(brHalf *h) {
    bas->MRKHFLP(h);
    bas->MRKHFVX(h);
    return h;
  }
  // A spur into the face at v[0]-v[1] taken off again: its far vertex alone in an inner loop of
  // the face (the loop the spur started from is returned).
  brLoop *SpurRing(std::vector<brVertex *> &v) {
    brHalf *h = Marked(Hf(v[0], v[1]));
    brLoop *L = h->HfLp();
    bas->MEV(h);
    brHalf *b = h->PrevHf(), *a = b->PrevHf();
    Marked(a);
    bas->KEMR(a, b);
    return L;
  }
};

// A segment link refused: the shell keeps the links made so far and its bit 1, so that the next
// pass makes the segments again.
TEST_F(TopoNoMemoryTest, SegmentLinksKeepWhatWasMade) {
  std::set<std::string> seen;
  brShell *s = nullptr;
  std::string site;
  KaxSweep(
      KaxAlloc::Pool,
      [&] {
        m = bas->NewMdl(0);
        bas->SetCurMdl(m);
        s = CubeShell(2);
        ASSERT_NE(s, nullptr);
      },
      [&] { site = ErrorSite<brErrNoMemory>([&] { m->SetMode(256, 1); }); },
      [&](long n) {
        int linked = 0;
        for (brFace *f = s->TopFc(); f; f = f->NextFc()) linked += B::SegOf(f) ? 1 : 0;
        if (n) seen.insert(site + " bit1 " + std::to_string(s->TstWork(2u) ? 1 : 0) + " linked " +
                           std::to_string(linked));
      });
  std::string r;
  for (auto const &x : seen) r += x + "; ";
  EXPECT_EQ(r, "brBasic0Seg:10 bit1 1 linked 0; brBasic0Seg:10 bit1 1 linked 1; brBasic0Seg:10 bit1 1 linked 2; "
               "brBasic0Seg:10 bit1 1 linked 3; brBasic0Seg:10 bit1 1 linked 4; brBasic0Seg:10 bit1 1 linked 5; ");
}

// A model copy that runs out of memory, whichever allocator refuses which request: the copy made
// so far goes again (no model is left in the world), the source keeps what it was and none of
// the selection's flags, and the error is the kernel's memory error.
TEST_F(TopoNoMemoryTest, ModelCopyLeavesNothingBehind) {
  std::vector<brVertex *> v, u;
  brShell *a = Cube(v);
  brShell *b = Cube(u, 3.0);
  brGroup *g = bas->GENGRP(m);
  bas->ADDSHL(g, b, nullptr);
  brGroup *h = bas->GENGRP(m);
  bas->ADDSHL(h, a, nullptr);
  std::string before = State(m);
  // Geometry of a copy that failed must not stay alive: the curve and point pools hold as many
  // objects after each refused copy as before it.
  brMemPool const *curves = brElemSizePool(sizeof(brCurve)), *points = brElemSizePool(sizeof(brPoint));
  auto live = [&] { return std::to_string(curves ? curves->Live : -1) + "/" + std::to_string(points ? points->Live : -1); };
  std::string const liveBefore = live();
  brArray<brShell *> one;
  one.Insert(b, -1);
  for (brArray<brShell *> *sel : {static_cast<brArray<brShell *> *>(nullptr), &one}) {
    for (KaxAlloc kind : {KaxAlloc::Pool, KaxAlloc::Array, KaxAlloc::Attr, KaxAlloc::Heap}) {
      std::set<std::string> seen;
      brModel *copy = nullptr;
      Outcome site;
      long refused = KaxSweep(
          kind, [&] { copy = nullptr; },
          [&] { site = Refused([&] { copy = bas->CopyMdl(m, sel); }); },
          [&](long n) {
            int models = w->AllMdl().Size();
            if (n == 0) {
              EXPECT_EQ(models, 2);
              if (copy) bas->DelMdl(copy);
              return;
            }
            // The class only: which site refuses depends on the request.
            seen.insert((site.Memory() ? std::string("memory error") : site.Text()) +
                        " models " + std::to_string(models) +
                        " flags " + std::to_string(b->TstWork(1u) | b->TopFc()->TstWork(1u) | g->TstWork(1u)));
            EXPECT_EQ(State(m), before) << n;
            EXPECT_EQ(live(), liveBefore) << "geometry left alive by refusal " << n << " of allocator "
                                          << static_cast<int>(kind);
          });
      std::string r;
      for (auto const &x : seen) r += x + "; ";
      EXPECT_EQ(r, refused ? "memory error models 1 flags 0; " : "") << static_cast<int>(kind) << " " << (sel != nullptr);
    }
  }
}

// Installing the kernel objects when memory runs out. A factory refused gives no library: its
// cell runs its other level, or, with neither, the installation answers -1. A prototype refused
// ends the registration with the memory error, the prototypes registered so far staying.
TEST(InstallNoMemory, FactoriesAndPrototypes) {
  for (KaxAlloc kind : {KaxAlloc::Heap, KaxAlloc::Attr}) {
    std::set<std::string> seen;
    int r = 0;
    Outcome site;
    brGeom1 *g = nullptr;
    brTopo1Adv *t = nullptr;
    KaxSweep(
        kind,
        [&] {
          ASSERT_EQ(brWorld::Open(nullptr), 0);
          g = new brGeom1;
          t = new brTopo1Adv;
        },
        [&] { site = Refused([&] { r = brWorld::Install(g, t); }); },
        [&](long n) {
          brWorld *w = brCurWorld;
          int atLevel0 = 0, none = 0;
          auto look = [&](auto const &c) {
            if (!c.InUse) ++none;
            else if (c.InUse == c.Level0) ++atLevel0;
          };
          look(w->PtLibCell), look(w->CvLibCell), look(w->SfLibCell), look(w->CrossCell), look(w->BasicCell);
          look(w->EulerCell), look(w->CsOpCell), look(w->SsOpCell), look(w->GrpOpCell), look(w->MdlOpCell);
          look(w->HstOpCell), look(w->AdvOpCell);
          int protos = w->AttrSize(0) + w->AttrSize(1);
          std::string o = site.Text() == "no error" ? "answers " + std::to_string(r) : site.Memory() ? "throws" : site.Text();
          o += " level0 " + std::to_string(atLevel0) + " empty " + std::to_string(none);
          if (site.Memory()) o += kind == KaxAlloc::Attr ? " protos " + std::to_string(protos == n - 1) : " " + site.Text();
          if (n) seen.insert(o);
          brWorld::Cleanup(w);
          brWorld::Close();
        });
    std::string out;
    for (auto const &x : seen) out += x + "; ";
    EXPECT_EQ(out, kind == KaxAlloc::Attr ? "throws level0 0 empty 0 protos 1; "
                                          : "answers 0 level0 0 empty 0; answers 0 level0 1 empty 0; "
                                            "throws level0 0 empty 0 ..\\BrBase0\\brArray.h:178; "
                                            "throws level0 0 empty 0 brAtData:1741; "
                                            "throws level0 0 empty 0 brAtHash.cpp:140; ")
        << static_cast<int>(kind);
  }
  EXPECT_EQ(brCurWorld, nullptr);
}

// The raw operations that link two new half-edges, with each pool request refused in turn: the
// refused operation leaves the model as it was, its rings sound (a ring left half-linked used to
// bring down the model's deletion). The lone-half cases reuse the half-edge of a vertex alone in
// its loop.
TEST_F(TopoNoMemoryTest, RawOperationsRefusedLeaveTheRingsAsTheyWere) {
  struct Case {
    char const *name;
    bool lone;  // from a lone vertex instead of the cube
    std::function<std::function<void()>(std::vector<brVertex *> &, brHalf *)> prepare;
  };
  std::vector<Case> cases = {
      {"MEV", false, [&](auto &v, brHalf *) {
         brHalf *h = Marked(Hf(v[0], v[1]));
         return std::function<void()>([=, this] { bas->MEV(h); });
       }},
      {"MEV lone", true, [&](auto &, brHalf *h) { return std::function<void()>([=, this] { bas->MEV(h); }); }},
      {"MVE", false, [&](auto &v, brHalf *) {
         brHalf *h = Hf(v[0], v[1]);
         if (h->HfEd()->LfHf() != h) bas->XCHGHF(h->HfEd());
         bas->MRKHFVX(h);
         return std::function<void()>([=, this] { bas->MVE(h); });
       }},
      {"MEF", false, [&](auto &v, brHalf *) {
         brHalf *h1 = Marked(Hf(v[1], v[0])), *h2 = Hf(v[3], v[2]);
         bas->MRKHFVX(h2);
         return std::function<void()>([=, this] { bas->MEF(h1, h2); });
       }},
      {"MEF lone", true, [&](auto &, brHalf *h) { return std::function<void()>([=, this] { bas->MEF(h, h); }); }},
      {"SVME", false, [&](auto &v, brHalf *) {
         brHalf *h1 = v[0]->VxHf(), *h2 = h1->MateHf()->NextHf();
         return std::function<void()>([=, this] { bas->SVME(h1, h2); });
       }},
      {"MEKR", false, [&](auto &v, brHalf *) {
         brLoop *L = SpurRing(v);
         brHalf *h1 = Marked(L->LpHf()), *h2 = L->LpFc()->TopLp()->LpHf();
         return std::function<void()>([=, this] { bas->MEKR(h1, h2); });
       }},
  };
  for (Case const &c : cases) {
    std::set<std::string> seen;
    std::function<void()> op;
    std::string before;
    Outcome site;
    KaxSweep(
        KaxAlloc::Pool,
        [&] {
          m = bas->NewMdl(0);
          bas->SetCurMdl(m);
          std::vector<brVertex *> v;
          brHalf *lone = nullptr;
          if (c.lone)
            lone = bas->MVFS(m);
          else
            Cube(v);
          op = c.prepare(v, lone);
          before = Signature();
        },
        [&] { site = Refused(op); },
        [&](long n) {
          std::string bad = Invariants();
          if (n == 0) EXPECT_EQ(site.Text() + bad, "no error") << c.name;
          else seen.insert((site.Memory() ? std::string("memory error ") : site.Text() + " ") +
                           (!bad.empty() ? bad : Signature() == before ? "as it was" : "changed"));
        });
    std::string r;
    for (auto const &x : seen) r += x + "; ";
    EXPECT_EQ(r, "memory error as it was; ") << c.name;
  }
}

// A model whose counter of a kind already stands at the largest int (a journal or a file may set
// it there) has no number for a new element of that kind: each operation that makes one is
// refused before it links or records anything, the model, its counters and its journal as they
// were, and no counter wraps.
TEST_F(TopoNoMemoryTest, ACounterAtTheLargestNumberRefusesNewElements) {
  static constexpr brElType kAll[] = {EL_VERTEX, EL_HALF, EL_EDGE, EL_LOOP, EL_FACE, EL_SHELL, EL_GROUP, EL_LAYER};
  auto counters = [&] {
    std::string o;
    for (brElType k : kAll) o += std::to_string(m->MaxID(k)) + " ";
    return o;
  };
  auto groups = [&] {
    int n = 0;
    for (brGroup *g = m->TopGrp(); g; g = g->NextGrp()) ++n;
    for (brLayer *l = m->TopLyr(); l; l = l->NextLyr()) n += 100;
    return n;
  };
  struct Case {
    char const *name;
    std::vector<brElType> kinds;
    std::function<std::function<void()>(std::vector<brVertex *> &)> prepare;
  };
  std::vector<Case> cases = {
      {"MVFS", {EL_HALF, EL_SHELL, EL_FACE, EL_LOOP, EL_VERTEX},
       [&](auto &) { return std::function<void()>([this] { bas->MVFS(m); }); }},
      {"MEV", {EL_HALF, EL_EDGE, EL_VERTEX}, [&](auto &v) {
         brHalf *h = Marked(Hf(v[0], v[1]));
         return std::function<void()>([=, this] { bas->MEV(h); });
       }},
      {"MEF", {EL_HALF, EL_FACE, EL_LOOP, EL_EDGE}, [&](auto &v) {
         brHalf *h1 = Marked(Hf(v[1], v[0])), *h2 = Hf(v[3], v[2]);
         bas->MRKHFVX(h2);
         return std::function<void()>([=, this] { bas->MEF(h1, h2); });
       }},
      {"KEMR", {EL_LOOP}, [&](auto &v) {
         brHalf *h = Marked(Hf(v[0], v[1]));
         bas->MEV(h);
         brHalf *b = h->PrevHf(), *a = b->PrevHf();
         Marked(a);
         return std::function<void()>([=, this] { bas->KEMR(a, b); });
       }},
      {"MEKR", {EL_HALF, EL_EDGE}, [&](auto &v) {
         brLoop *L = SpurRing(v);
         brHalf *h1 = Marked(L->LpHf()), *h2 = L->LpFc()->TopLp()->LpHf();
         return std::function<void()>([=, this] { bas->MEKR(h1, h2); });
       }},
      {"MFKRH", {EL_FACE}, [&](auto &v) {
         brLoop *L = SpurRing(v);
         brLoop *inner = L->LpFc()->TopLp();
         return std::function<void()>([=, this] { bas->MFKRH(inner); });
       }},
      {"GENGRP", {EL_GROUP}, [&](auto &) { return std::function<void()>([this] { bas->GENGRP(m); }); }},
      {"GENLYR", {EL_LAYER}, [&](auto &) { return std::function<void()>([this] { bas->GENLYR(m); }); }},
  };
  for (Case const &c : cases)
    for (brElType kind : c.kinds) {
      std::vector<brVertex *> v;
      m = bas->NewMdl(0);
      bas->SetCurMdl(m);
      Cube(v);
      std::function<void()> op = c.prepare(v);
      brTpBuild::MaxIDOf(m, kind) = INT_MAX;
      std::string const before = Signature(), count = counters();
      int const lists = groups();
      Outcome site = Refused(op);
      EXPECT_EQ(site.Text(), "brTpBuild.cpp:138") << c.name << " kind " << kind;
      EXPECT_EQ(Invariants(), "") << c.name << " kind " << kind;
      EXPECT_EQ(Signature(), before) << c.name << " kind " << kind;
      EXPECT_EQ(counters(), count) << c.name << " kind " << kind;
      EXPECT_EQ(groups(), lists) << c.name << " kind " << kind;
    }
}

// A model file read that runs out of memory, in each form: the read fails with the memory error
// and leaves no model behind (the half-read one is deleted), the caller's model current again.
TEST_F(TopoNoMemoryTest, ModelFileReadLeavesNoModel) {
  std::vector<brVertex *> v;
  Cube(v);
  brGroup *g = bas->GENGRP(m);
  bas->ADDSHL(g, v[0]->VxShl(), nullptr);
  std::string p = kaxtest::TestPath("cube.mdl");
  for (int text : {0, 1}) {
    bas->WriteMdl(m, p.c_str(), text, 1, 0);
    for (KaxAlloc kind : {KaxAlloc::Pool, KaxAlloc::Array, KaxAlloc::Attr, KaxAlloc::Heap}) {
      std::set<std::string> seen;
      brModel *got = nullptr;
      Outcome site;
      long refused = KaxSweep(
          kind, [&] { got = nullptr; },
          [&] { site = Refused([&] { got = bas->ReadMdl(p.c_str(), nullptr, nullptr, nullptr); }); },
          [&](long n) {
            int models = w->AllMdl().Size();
            if (n == 0) {
              EXPECT_EQ(models, 2) << site.Text();
              if (got) bas->DelMdl(got);
              return;
            }
            seen.insert((site.Memory() ? std::string("memory error") : site.Text()) +
                        " models " + std::to_string(models) + " current " + std::to_string(w->CurMdl() == m));
          });
      std::string r;
      for (auto const &x : seen) r += x + "; ";
      EXPECT_EQ(r, refused ? "memory error models 1 current 1; " : "") << static_cast<int>(kind) << " " << text;
    }
  }
}

// Shell generation with its work tables refused in turn: each refusal is reported by the module
// of the stage that asked, the split of a non-manifold mesh by its own; the outputs, taken before
// the first element is made, by the array storage.
TEST_F(TopoNoMemoryTest, ShellGenerationStagesNameTheirModule) {
  brArray<brVector> p;
  for (int i = 0; i < 8; i++) p.Insert(brVector(i & 1, (i >> 1) & 1, i >> 2), -1);
  brArray<int> idx;
  for (int k : {0, 2, 3, 1, -1, 4, 5, 7, 6, -1, 0, 1, 5, 4, -1, 2, 6, 7, 3, -1, 0, 4, 6, 2, -1})
    idx.Insert(k, -1);
  brPolygon pg(p, idx, 1, 0);
  std::string r;
  for (int nm : {0, 1}) {
    std::set<std::string> seen;
    Outcome site;
    brArray<brPoint *> pts;
    KaxSweep(
        KaxAlloc::Heap, [] {},
        [&] { site = Refused([&] { bas->GenSfSets(pg, 1, &pts, nm, m); }); },
        [&](long n) {
          if (n) seen.insert(site.Text());
        });
    for (auto const &x : seen) r += x + " ";
    r += "| ";
  }
  EXPECT_EQ(r, "..\\BrBase0\\brArray.h:178 brBasic0Gen:20 brBasic0GenMain:20 brElHash.cpp:180 | "
               "..\\BrBase0\\brArray.h:178 brBasic0Gen:20 brBasic0GenMain:20 brBasic0GenNM:20 "
               "brElHash.cpp:180 | ");
}

// The replay of a recorded surface, curve or point makes a copy of the record's element; a copy
// that cannot be made fails with the memory error and leaves nothing under the recorded number.
TEST_F(TopoNoMemoryTest, RecordedGeometryCopies) {
  brShell *sh = CubeShell(1);
  ASSERT_NE(sh, nullptr);
  brSurface const *sf = sh->TopFc()->FcSf();
  brPoint const *pt = sh->TopVx()->VxPt();
  ASSERT_NE(sf, nullptr);
  ASSERT_NE(pt, nullptr);
  std::string r;
  for (KaxAlloc kind : {KaxAlloc::Pool, KaxAlloc::Array, KaxAlloc::Attr, KaxAlloc::Heap}) {
    for (brElType t : {EL_SURFACE, EL_POINT}) {
      std::set<std::string> seen;
      int id = 0;
      Outcome site;
      KaxSweep(
          kind, [&] { id = B::MaxIDOf(m, t) + 1; },
          [&] {
            site = Refused([&] {
              if (t == EL_SURFACE)
                bas->ReplayMSF(id, 0, sf);
              else
                bas->ReplayMPT(id, 0, pt);
            });
          },
          [&](long n) {
            if (n) seen.insert((site.Memory() ? std::string("memory error") : site.Text()) +
                               " made " + std::to_string(m->FindElem(id, t) != nullptr));
          });
      for (auto const &x : seen) r += x + "; ";
      r += "| ";
    }
  }
  // Pool: surface, point; Array: surface, point; Attr; Heap (the copies ask nothing of the last
  // two, nor the point of the array storage).
  EXPECT_EQ(r, "memory error made 0; | memory error made 0; | memory error made 0; | | | | | | ");
}

}  // namespace
