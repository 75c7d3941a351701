// Polygon-mesh data shells and polylines: the minimal topology and the attributes that hold the
// mesh, shells joined call by call, ranges and indices refused before anything changes, and
// undo and redo of the journalled build back to the same model.
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "brAtValue.h"
#include "brPolygon.h"
#include "brPolyln.h"
#include "topo_fixture.h"

namespace {

// Inserting at position -1 appends, so the array keeps the order of the list, and -1 may also
// stand among the values as the separator between faces.
brArray<int> Ints(std::vector<int> const &v) {
  brArray<int> a;
  for (int k : v) a.Insert(k, -1);
  return a;
}

// Lays the points out in a zigzag: x is the index and y alternates between 0 and 1. Six points at
// z 0 therefore span (0,0,0) to (5,1,0), the box the mesh test expects.
brArray<brVector> Vecs(int n, double z) {
  brArray<brVector> a;
  for (int i = 0; i < n; i++) a.Insert(brVector(i, i % 2, z), -1);
  return a;
}

// Two quads over six points with one normal index per corner and, when asked, texture
// coordinates and colours.
brPolygon Quads(bool crd, bool col) {
  // Each quad takes five entries, four corners and the closing -1. Positions 0 to 4 are the first
  // face and 5 to 9 the second, which is where the ranges 0,5 and 5,-1 in the tests come from.
  brArray<int> idx = Ints({0, 1, 4, 3, -1, 1, 2, 5, 4, -1});
  // The separators stand at the same positions as in the point list, so one range cuts the
  // matching run out of both lists.
  brArray<int> nix = Ints({0, 0, 0, 0, -1, 1, 1, 1, 1, -1});
  // Coordinates or colours that are not asked for are passed as empty arrays, both table and index
  // list. The mesh test relies on this when it expects no such attributes on shell or face.
  return brPolygon(Vecs(6, 0), idx, Vecs(2, 1), crd ? Vecs(3, 2) : brArray<brVector>(),
                   col ? Vecs(2, 3) : brArray<brVector>(), nix,
                   crd ? Ints({0, 1, 2, 0, -1, 1, 2, 0, 1, -1}) : brArray<int>(),
                   col ? Ints({0, 0, 0, 0, -1, 1, 1, 1, 1, -1}) : brArray<int>(), 1, 0);
}

// The x of each point equals its index, so a test can tell from a vertex's x which point of the
// polyline it was placed on.
brPolyln Line4() {
  brPolyln l;
  for (int i = 0; i < 4; i++) l.AddPnt(brVector(i, 2 * i, 0));
  for (int k : {0, 1, 2, 3}) l.AddIdx(k);
  return l;
}

// Reads an attribute's data as AtSize() ints, so it fits only the index attributes. A missing
// attribute gives {-99}, which keeps it apart from one that is present but empty.
std::vector<int> IntsOf(brElem const *e, char const *name) {
  std::vector<int> v;
  brPtr<brAtData> a = e->FindAttr(name);
  if (!a) return {-99};
  int const *p = static_cast<int const *>(a->AtData());
  for (int i = 0; i < a->AtSize(); i++) v.push_back(p[i]);
  return v;
}

class PmdTest : public TopoTest {
protected:
  // Returns the first face in the shell's ring that has no surface, or nullptr when every face has
  // one. In a mesh shell this face carries a loop for each mesh face or polyline joined to it.
  brFace *Bare(brShell *s) {
    for (brFace *f = s->TopFc(); f; f = f->NextFc())
      if (!f->FcSf()) return f;
    return nullptr;
  }
  // The model with every attribute of shells, faces and edges (name and size).
  std::string State() const {
    std::string out = Signature();
    // Only names and sizes go into the text; attribute contents are compared where a test reads
    // them through IntsOf.
    for (brShell *s = m->TopShl(); s; s = s->NextShl()) {
      out += Attrs(s);
      for (brFace *f = s->TopFc(); f; f = f->NextFc()) out += Attrs(f);
      for (brEdge *e = s->TopEd(); e; e = e->NextEd()) out += Attrs(e);
    }
    return out;
  }
  static std::string Attrs(brElem const *e) {
    std::string o = "[" + std::to_string(e->ElType()) + ":" + std::to_string(e->ElID());
    brArray<brPtr<brAtData>> all = e->AllAttr();
    std::vector<std::string> names;
    for (int i = 0; i < all.Size(); i++)
      names.push_back(std::string(all[i]->AtName()) + "=" + std::to_string(all[i]->AtSize()));
    // Sorting makes the text independent of the order in which attributes were attached, so two
    // states compare equal when they hold the same set.
    std::sort(names.begin(), names.end());
    for (auto &n : names) o += " " + n;
    return o + "]";
  }
  // Creates the model's history, picks up the operator now in use and opens a step on it. It must
  // run before any build that is to be undone, and before Close, which works through hop.
  void Open() {
    bas->NewLcHst(m);
    hop = w->HstOpCell.InUse;
    hop->OpenHst(m, 0, 1);
  }
  // Ends the step begun by Open, which has to happen before the undo and redo. The buffer that
  // CloseHst takes is dropped, as no test here reads it.
  void Close() {
    brArray<char> b;
    hop->CloseHst(m, &b);
  }
  // Null until Open has run; Close and the undo and redo calls go through it.
  brHstOp *hop = nullptr;
};

TEST_F(PmdTest, PolylineBecomesOneEdgeAndJoinsTheShellOfTheFirst) {
  brPolyln l = Line4();
  // A null shell asks for a new one, and -1 as the end means up to the end of the index list.
  brEdge *e = eu->GenPmdCvSeqs(nullptr, l, 0, -1);
  ASSERT_NE(e, nullptr);
  brShell *s = e->EdShl();
  EXPECT_EQ(IntsOf(e, "E@PmdIdx"), (std::vector<int>{0, 1, 2, 3}));
  ASSERT_NE(s->FindAttr("S@PmdPnt"), nullptr);
  EXPECT_EQ(s->FindAttr("S@PmdPnt")->AtSize(), 4);
  // The edge has two distinct vertices, yet both lie at the first point of the run (x 0), not one
  // at each end of the polyline.
  EXPECT_NE(e->LfHf()->HfVx(), e->RtHf()->HfVx());
  for (brHalf *h : {e->LfHf(), e->RtHf()}) EXPECT_EQ(h->HfVx()->VxPt()->PosPrm().X(), 0.0);
  brPolyln back;
  ASSERT_EQ(e->EdPolyln(&back), 1);
  EXPECT_EQ(back.PntSize(), 4);
  // A second polyline of the same points, from position 1 on, into that shell.
  brEdge *e2 = eu->GenPmdCvSeqs(s, l, 1, 3);
  EXPECT_EQ(e2->EdShl(), s);
  // The end of the range is exclusive: 1,3 takes positions 1 and 2, and the vertices then sit at
  // point 1.
  EXPECT_EQ(IntsOf(e2, "E@PmdIdx"), (std::vector<int>{1, 2}));
  EXPECT_EQ(e2->LfHf()->HfVx()->VxPt()->PosPrm().X(), 1.0);
  EXPECT_EQ(e2->FindAttr("S@PmdPnt"), nullptr);
  // Each polyline adds an edge, a loop and two vertices, while the shell and its one face are
  // shared: two calls give 2 edges, 2 loops and 4 vertices.
  Counts c = Count();
  EXPECT_EQ(c.s, 1);
  EXPECT_EQ(c.f, 1);
  EXPECT_EQ(c.l, 2);
  EXPECT_EQ(c.e, 2);
  EXPECT_EQ(c.v, 4);
  EXPECT_EQ(Invariants(), "");
}

TEST_F(PmdTest, MeshFacesJoinOneShellAndKeepTheirRanges) {
  brPolygon pg = Quads(false, false);
  // The counters are read before the first build so that element numbers can be checked as
  // offsets, whatever the fixture has already used.
  int const fc = m->MaxFcID(), ed = m->MaxEdID(), vx = m->MaxVxID(), shl = m->MaxShlID();
  brFace *f1 = eu->GenPmdSets(nullptr, pg, 0, 5, 0);
  ASSERT_NE(f1, nullptr);
  brShell *s = f1->FcShl();
  // The first call makes two faces: one without a surface, and the returned one, which has a
  // surface and holds the index runs.
  Counts c = Count();
  EXPECT_EQ(c.s, 1);
  EXPECT_EQ(c.f, 2);
  EXPECT_EQ(c.v, 1);
  EXPECT_EQ(c.e, 1);
  ASSERT_NE(f1->FcSf(), nullptr);
  EXPECT_EQ(IntsOf(f1, "F@PmdIdx"), (std::vector<int>{0, 1, 4, 3, -1}));
  EXPECT_EQ(IntsOf(f1, "F@PmdNix"), (std::vector<int>{0, 0, 0, 0, -1}));
  brFace *f2 = eu->GenPmdSets(s, pg, 5, -1, 0);
  EXPECT_EQ(f2->FcShl(), s);
  EXPECT_EQ(IntsOf(f2, "F@PmdIdx"), (std::vector<int>{1, 2, 5, 4, -1}));
  // Joining adds one face, one vertex and one edge. The face without surface that the second call
  // made is merged into the first one's, so the count goes from 2 to 3, not 4.
  c = Count();
  EXPECT_EQ(c.s, 1);
  EXPECT_EQ(c.f, 3);
  EXPECT_EQ(c.v, 2);
  EXPECT_EQ(c.e, 2);
  brFace *bare = Bare(s);
  ASSERT_NE(bare, nullptr);
  // Numbers relative to the counters before the first call, each ring walked from its anchor: the
  // joined shell's elements come first, the first call's shell stays, the second's face without
  // surface (3) is gone.
  {
    std::string rings = "S" + std::to_string(s->ElID() - shl) + " F";
    for (brFace *f = s->TopFc(); f; f = f->NextFc()) rings += " " + std::to_string(f->ElID() - fc);
    rings += " E";
    for (brEdge *e = s->TopEd(); e; e = e->NextEd()) rings += " " + std::to_string(e->ElID() - ed);
    rings += " V";
    for (brVertex *v = s->TopVx(); v; v = v->NextVx()) rings += " " + std::to_string(v->ElID() - vx);
    EXPECT_EQ(rings, "S1 F 4 2 1 E 2 1 V 2 1");
    EXPECT_EQ(f1->ElID() - fc, 2);
    EXPECT_EQ(f2->ElID() - fc, 4);
    EXPECT_EQ(bare->ElID() - fc, 1);
  }
  // One loop per mesh face.
  int loops = 0;
  for (brLoop *l = bare->TopLp(); l; l = l->NextLp()) loops++;
  EXPECT_EQ(loops, 2);
  // Points on the shell once; no texture coordinates or colours where the mesh has none.
  EXPECT_EQ(s->FindAttr("S@PmdPnt")->AtSize(), 6);
  // The shell is bounded by its stored points, whatever the option.
  for (int option : {0, 1, 2}) {
    brBox box;
    s->BndBox(box, option);
    EXPECT_TRUE(box.MinPnt().IsSame(brVector(0, 0, 0), 0.0)) << option;
    EXPECT_TRUE(box.MaxPnt().IsSame(brVector(5, 1, 0), 0.0)) << option;
  }
  for (char const *n : {"S@PmdCrd", "S@PmdCol", "S@PmdNrm"}) EXPECT_EQ(s->FindAttr(n), nullptr) << n;
  for (char const *n : {"F@PmdTix", "F@PmdCix"}) EXPECT_EQ(f2->FindAttr(n), nullptr) << n;
  // Mode 2 returns no face; it puts the normal table on the shell. It has to come after the check
  // above that S@PmdNrm is absent.
  EXPECT_EQ(eu->GenPmdSets(s, pg, 0, -1, 2), nullptr);
  EXPECT_EQ(s->FindAttr("S@PmdNrm")->AtSize(), 2);
  ASSERT_NE(s->FindAttr("S@PmdNfg"), nullptr);
  EXPECT_EQ(s->FindAttr("S@PmdNfg")->AtSize(), 0);
  // Mode 3 returns no face either; it stores the index run on the face without surface, here all
  // ten entries with both separators.
  EXPECT_EQ(eu->GenPmdSets(s, pg, 0, -1, 3), nullptr);
  EXPECT_EQ(IntsOf(bare, "F@PmdIdx").size(), 10u);
  brPolygon out;
  EXPECT_EQ(f2->PmdPolygon(&out, -1), 1);
  EXPECT_EQ(Invariants(), "");
}

TEST_F(PmdTest, TextureCoordinatesAndColoursTravelWithTheirIndexLists) {
  brPolygon pg = Quads(true, true);
  // Building only the second quad still stores the full tables, 3 coordinates and 2 colours, and
  // its indices keep their original values instead of being renumbered from 0.
  brFace *f = eu->GenPmdSets(nullptr, pg, 5, 10, 0);
  brShell *s = f->FcShl();
  EXPECT_EQ(s->FindAttr("S@PmdCrd")->AtSize(), 3);
  EXPECT_EQ(s->FindAttr("S@PmdCol")->AtSize(), 2);
  EXPECT_EQ(IntsOf(f, "F@PmdTix"), (std::vector<int>{1, 2, 0, 1, -1}));
  EXPECT_EQ(IntsOf(f, "F@PmdCix"), (std::vector<int>{1, 1, 1, 1, -1}));
}

TEST_F(PmdTest, BadRangesAndIndicesAreRefusedBeforeAnyChange) {
  brPolygon good = Quads(true, true);
  brFace *f = eu->GenPmdSets(nullptr, good, 0, 5, 0);
  brShell *pmd = f->FcShl();
  brArray<brPoint *> pts;
  // Four triangles over four points, each edge used twice in opposite directions, so the result is
  // one closed shell.
  brArray<brSfSet *> closed = eu->GenSfSets(
      brPolygon(Vecs(4, 0), Ints({0, 1, 2, -1, 0, 3, 1, -1, 1, 3, 2, -1, 0, 2, 3}), 1, 0), 0, &pts,
      nullptr, 0);
  ASSERT_EQ(closed.Size(), 1);
  brShell *solid = closed[0]->SsShl();  // every face has a surface
  // The tables hold 6 points, 2 normals and 3 texture coordinates, so 6, 2 and 3 are the first
  // indices out of range in the cases below.
  auto withIdx = [&](brArray<int> idx, brArray<int> nix, brArray<int> tix) {
    return brPolygon(Vecs(6, 0), idx, Vecs(2, 1), Vecs(3, 2), brArray<brVector>(), nix, tix,
                     brArray<int>(), 1, 0);
  };
  brArray<int> idx = Ints({0, 1, 4, 3, -1});
  struct Case {
    char const *name;
    std::function<void()> run;
  } cases[] = {
      {"first_beyond", [&] { eu->GenPmdSets(nullptr, good, 10, -1, 0); }},
      {"end_beyond", [&] { eu->GenPmdSets(nullptr, good, 0, 11, 0); }},
      {"empty_range", [&] { eu->GenPmdSets(nullptr, good, 3, 3, 0); }},
      {"negative_first", [&] { eu->GenPmdSets(nullptr, good, -1, 3, 0); }},
      {"range_starts_at_separator", [&] { eu->GenPmdSets(nullptr, good, 4, -1, 0); }},
      {"point_beyond", [&] { eu->GenPmdSets(nullptr, withIdx(Ints({0, 1, 6, 3}), Ints({0, 0, 0, 0}), brArray<int>()), 0, -1, 0); }},
      {"normal_list_short", [&] { eu->GenPmdSets(nullptr, withIdx(idx, Ints({0, 0}), brArray<int>()), 0, -1, 0); }},
      {"normal_beyond", [&] { eu->GenPmdSets(nullptr, withIdx(idx, Ints({0, 2, 0, 0, -1}), brArray<int>()), 0, -1, 0); }},
      {"crd_beyond", [&] { eu->GenPmdSets(nullptr, withIdx(idx, Ints({0, 0, 0, 0, -1}), Ints({0, 3, 0, 0, -1})), 0, -1, 0); }},
      {"crd_list_short", [&] { eu->GenPmdSets(nullptr, withIdx(idx, Ints({0, 0, 0, 0, -1}), Ints({0})), 0, -1, 0); }},
      {"shell_without_bare_face", [&] { eu->GenPmdSets(solid, good, 0, 5, 0); }},
      {"mode3_shell_without_bare_face", [&] { eu->GenPmdSets(solid, good, 0, -1, 3); }},
      {"mode3_index_beyond", [&] { eu->GenPmdSets(pmd, withIdx(Ints({0, 9}), Ints({0, 0}), brArray<int>()), 0, -1, 3); }},
      {"normals_without_shell", [&] { eu->GenPmdSets(nullptr, good, 0, -1, 1); }},
      {"polyline_index_beyond", [&] {
         // Line4 has points 0 to 3, so 4 is the first index beyond them.
         brPolyln l = Line4();
         l.AddIdx(4);
         eu->GenPmdCvSeqs(nullptr, l, 0, -1);
       }},
      {"polyline_range_beyond", [&] { eu->GenPmdCvSeqs(nullptr, Line4(), 2, 5); }},
      {"polyline_into_solid", [&] { eu->GenPmdCvSeqs(solid, Line4(), 0, -1); }},
      {"polyline_into_mesh_shell", [&] { eu->GenPmdCvSeqs(pmd, Line4(), 0, -1); }},
  };
  std::string before = State();
  // Compared as well as the state, because a shell made and then removed could leave the elements
  // equal but the counter raised.
  int maxShl = m->MaxShlID();
  // The cases share one model and one reference state, which works because each refused call must
  // leave the model as it was.
  for (Case const &c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_THROW(c.run(), brErrInvEuler);
    EXPECT_EQ(State(), before);
    EXPECT_EQ(m->MaxShlID(), maxShl);
  }
}

TEST_F(PmdTest, ClosedHistoryRefusesTheBuildBeforeAnyChange) {
  // The arguments below are valid, so the refusal comes from the missing step alone, and with a
  // different exception from that for bad ranges.
  bas->NewLcHst(m);  // a history without an open step
  std::string before = State();
  EXPECT_THROW(eu->GenPmdSets(nullptr, Quads(false, false), 0, 5, 0), brErrHstClosed);
  EXPECT_THROW(eu->GenPmdCvSeqs(nullptr, Line4(), 0, -1), brErrHstClosed);
  EXPECT_EQ(State(), before);
}

TEST_F(PmdTest, BuildsAreUndoneToTheEmptyModelAndRedoneToTheSameModel) {
  Open();
  std::string empty = State();
  brPolygon pg = Quads(true, true);
  // Every build falls within the one open step, mesh faces, normals, whole index list and both
  // polylines, so a single undo must take all of them back.
  brFace *f = eu->GenPmdSets(nullptr, pg, 0, 5, 0);
  eu->GenPmdSets(f->FcShl(), pg, 5, -1, 0);
  eu->GenPmdSets(f->FcShl(), pg, 0, -1, 2);
  eu->GenPmdSets(f->FcShl(), pg, 0, -1, 3);
  brEdge *e = eu->GenPmdCvSeqs(nullptr, Line4(), 0, -1);
  eu->GenPmdCvSeqs(e->EdShl(), Line4(), 1, -1);
  Close();
  std::string built = State();
  ASSERT_EQ(Invariants(), "");
  hop->UndoHst(m);
  EXPECT_EQ(State(), empty);
  hop->RedoHst(m);
  EXPECT_EQ(State(), built);
  EXPECT_EQ(Invariants(), "");
}

}  // namespace
namespace {

// Two polylines, the second into the first one's shell, on a new model: the journal of each call
// (a wire shell with its vertex, the edge to a second vertex at the same point, then either the
// point table or the join into the face, the index run last; the second vertex shares the first
// one's datum), the numbers, and the rings after the join: the joined shell's edges and vertices
// in front, its loop the face's top loop.
TEST_F(PmdTest, PolylinesTakeTheirNumbersAndRingPlacesInMakingOrder) {
  Record();
  brEdge *e = eu->GenPmdCvSeqs(nullptr, Line4(), 0, -1);
  std::vector<std::string> first = Notes();
  brEdge *e2 = eu->GenPmdCvSeqs(e->EdShl(), Line4(), 1, -1);
  std::vector<std::string> second = Notes();
  // Notes() returns everything recorded so far, so the first call's entries are cut off the front
  // to leave those of the second.
  second.erase(second.begin(), second.begin() + static_cast<long>(first.size()));
  EXPECT_EQ(first, (std::vector<std::string>{"MVFS 1,1,1,1,1", "MPT 1,1", "TPT3 1,1", "MCS 1", "TCS 1,1",
                                             "MEV 1,2,1,1,2", "MPT 2,0", "CPT 1,2", "TPT3 2,2", "MCV 1,0", "TCV3 1,1",
                                             "SETAT 1,40 S@PmdPnt", "SETAT 1,36 E@PmdIdx"}));
  // The second call builds its own shell 2 and face 2, then merges them into shell 1 and face 1.
  // It sets no S@PmdPnt, since the first shell already holds the points.
  EXPECT_EQ(second, (std::vector<std::string>{"MVFS 3,2,2,2,3", "MPT 3,2", "TPT3 3,3", "MCS 2", "TCS 2,2",
                                              "MEV 3,4,3,2,4", "MPT 4,0", "CPT 3,4", "TPT3 4,4", "MCV 2,0", "TCV3 2,2",
                                              "DCS 2,2", "KCS 2", "MRGSHL 2,1,2", "KFMRH 1,2,2",
                                              "SETAT 2,36 E@PmdIdx"}));
  // Writes an edge as its number, then each half-edge with the vertex it starts from, left before
  // right.
  auto ends = [](brEdge *x) {
    return std::to_string(x->ElID()) + ": " + std::to_string(x->LfHf()->ElID()) + "@" +
           std::to_string(x->LfHf()->HfVx()->ElID()) + " " + std::to_string(x->RtHf()->ElID()) + "@" +
           std::to_string(x->RtHf()->HfVx()->ElID());
  };
  EXPECT_EQ(ends(e), "1: 1@1 2@2");
  EXPECT_EQ(ends(e2), "2: 3@3 4@4");
  brShell *s = e->EdShl();
  ASSERT_EQ(e2->EdShl(), s);
  std::string rings;
  for (brFace *f = s->TopFc(); f; f = f->NextFc()) {
    rings += "F" + std::to_string(f->ElID()) + " L";
    for (brLoop *l = f->TopLp(); l; l = l->NextLp()) rings += " " + std::to_string(l->ElID());
    rings += " out " + std::to_string(f->OutLp()->ElID());
  }
  rings += " | E";
  for (brEdge *x = s->TopEd(); x; x = x->NextEd()) rings += " " + std::to_string(x->ElID());
  rings += " | V";
  for (brVertex *v = s->TopVx(); v; v = v->NextVx()) rings += " " + std::to_string(v->ElID());
  // Loop 2 now heads face 1's ring, but loop 1 stays the outer loop. Edge 2 and vertices 4 and 3
  // keep their numbers after the merge and stand before the older elements.
  EXPECT_EQ(rings, "F1 L 2 1 out 1 | E 2 1 | V 4 3 2 1");
}

}  // namespace
