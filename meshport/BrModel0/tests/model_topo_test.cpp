// Topology of the fixture shells: links, Euler characteristic, ids, rings, checks, loop
// measures, boundaries and bounding boxes.
#include <cmath>
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <set>
#include <vector>

#include "../brElemPools.h"
#include "brAtValue.h"
#include "model_fixture.h"
#include "model_test_env.h"

namespace {

struct Counts {
  int v = 0, e = 0, f = 0, l = 0, h = 0;
};

// Walks every link of a shell and checks the half-edge invariants on the way.
Counts Walk(brShell *s) {
  Counts c;
  for (brVertex *v = s->TopVx(); v; v = v->NextVx()) {
    ++c.v;
    EXPECT_EQ(v->VxShl(), s);
    EXPECT_EQ(v->VxHf()->HfVx(), v);
  }
  for (brEdge *e = s->TopEd(); e; e = e->NextEd()) {
    ++c.e;
    EXPECT_TRUE(e->LfHf() && e->RtHf());
    EXPECT_NE(e->LfHf(), e->RtHf());
    EXPECT_EQ(e->LfHf()->MateHf(), e->RtHf());
    EXPECT_EQ(e->RtHf()->MateHf(), e->LfHf());
    // The two half-edges run in opposite directions.
    EXPECT_EQ(e->LfHf()->HfVx(), e->RtHf()->NextHf()->HfVx());
  }
  for (brFace *f = s->TopFc(); f; f = f->NextFc()) {
    ++c.f;
    bool outer = false;
    for (brLoop *l = f->TopLp(); l; l = l->NextLp()) {
      ++c.l;
      outer |= l == f->OutLp();
      EXPECT_EQ(l->LpFc(), f);
      brHalf *h = l->LpHf();
      do {
        ++c.h;
        EXPECT_EQ(h->HfLp(), l);
        EXPECT_EQ(h->NextHf()->PrevHf(), h);
        EXPECT_EQ(h->PrevHf()->NextHf(), h);
        EXPECT_EQ(h->MateHf()->MateHf(), h);
        h = h->NextHf();
      } while (h != l->LpHf());
    }
    EXPECT_TRUE(outer);
  }
  return c;
}

}  // namespace

class TopoTest : public ModelTest {};

TEST_F(TopoTest, FixtureInvariantsAndEulerCharacteristic) {
  struct Row {
    char const *what;
    brShell *(*make)(brModel *);
    int v, e, f, genus;
  };
  Row const rows[] = {
      {"tetrahedron", [](brModel *m) { return ModelFixture::Tetrahedron(m); }, 4, 6, 4, 0},
      {"cube", [](brModel *m) { return ModelFixture::Cube(m); }, 8, 12, 6, 0},
      {"face with a hole", [](brModel *m) { return ModelFixture::FaceWithHole(m); }, 8, 8, 2, 1},
      {"torus", [](brModel *m) { return ModelFixture::Torus(m, 5, 4); }, 20, 60, 40, 1},
  };
  for (Row const &r : rows) {
    brShell *s = r.make(model);
    Counts c = Walk(s);
    EXPECT_EQ(c.v, r.v) << r.what;
    EXPECT_EQ(c.e, r.e) << r.what;
    EXPECT_EQ(c.f, r.f) << r.what;
    EXPECT_EQ(c.h, 2 * c.e) << r.what;  // every edge has its two half-edges
    int rings = c.l - c.f;
    EXPECT_EQ(c.v - c.e + c.f - rings, 2 * (1 - r.genus)) << r.what;
    // Sound, but without a geometry element: the soft deviation.
    EXPECT_EQ(s->Check(), -2) << r.what;
  }
  EXPECT_EQ(model->Check(), -2);
}

TEST_F(TopoTest, IdsAreUniqueStableAndNotReused) {
  brShell *s = ModelFixture::Cube(model);
  std::set<int> ids;
  for (brFace *f = s->TopFc(); f; f = f->NextFc()) {
    EXPECT_TRUE(ids.insert(f->ElID()).second);
    EXPECT_EQ(model->FindFc(f->ElID()), f);
  }
  EXPECT_EQ(model->MaxFcID(), 6);
  EXPECT_EQ(model->MaxHfID(), 24);
  EXPECT_EQ(model->MaxEdID(), 12);
  EXPECT_EQ(model->MaxVxID(), 8);
  brEdge *e = s->TopEd();
  int id = e->ElID();
  brTpBuild::Unregister(model, e);
  EXPECT_EQ(model->FindEd(id), nullptr);
  EXPECT_EQ(model->MaxEdID(), 12);
  brTpBuild::Register(model, e);
  EXPECT_EQ(e->ElID(), 13);
  EXPECT_EQ(model->FindEd(13), e);
  EXPECT_EQ(s->Check(), -2);
  brTpBuild::SetID(e, 99);  // an id the model does not know
  EXPECT_THROW(s->Check(), brErrDestroyed);
  brTpBuild::SetID(e, 13);
}

// Segment links are kept aside by face: they go with the face, so a face built later in the
// same storage has none; setting none drops the link.
TEST_F(TopoTest, SegmentLinksEndWithTheirFace) {
  brShell *s = ModelFixture::Tetrahedron(model);
  brFace *a = new brFace(s), *b = new brFace(s);
  brTpSeg *sa = new brTpSeg, *sb = new brTpSeg;
  sa->PrSeg = s;
  sb->PrSeg = a;
  brTpBuild::SetSeg(a, sa);
  brTpBuild::SetSeg(b, sb);
  EXPECT_EQ(brTpBuild::SegOf(a), sa);
  EXPECT_EQ(brTpBuild::SegOf(b), sb);
  brTpBuild::SetSeg(b, nullptr);
  EXPECT_EQ(brTpBuild::SegOf(b), nullptr);
  EXPECT_EQ(brTpBuild::SegOf(a), sa);
  delete sb;
  std::uintptr_t was = reinterpret_cast<std::uintptr_t>(a);
  delete a;  // takes its link with it
  brFace *c = new brFace(s);
  EXPECT_EQ(reinterpret_cast<std::uintptr_t>(c), was);  // the pool hands the storage out again
  EXPECT_EQ(brTpBuild::SegOf(c), nullptr);
  EXPECT_EQ(brTpBuild::SegOf(b), nullptr);
  delete c;
  delete b;
}

// The outer loop stays what it was set to while the top loop moves: holes linked after it, the
// top set by hand, a loop leaving the ring, loops exchanged with another face; none set is none,
// and a face built later in the same storage has none.
TEST_F(TopoTest, OuterLoopStaysAsTheTopLoopMoves) {
  brShell *s = new brShell(model);
  brFace *a = new brFace(s), *b = new brFace(s);
  EXPECT_EQ(a->OutLp(), nullptr);
  brLoop *out = new brLoop(a);
  brTpBuild::OutLpOf(a) = out;
  EXPECT_EQ(a->OutLp(), out);
  brLoop *h1 = new brLoop(a), *h2 = new brLoop(a);  // each new loop becomes the top
  auto drop = [&](brLoop *l) {
    brTpBuild::Unregister(model, l);
    delete l;
  };
  for (brLoop *l : {out, h1, h2}) brTpBuild::Register(model, l);
  EXPECT_EQ(a->TopLp(), h2);
  EXPECT_EQ(a->OutLp(), out);
  brTpBuild::TopLpOf(a) = out;
  EXPECT_EQ(a->TopLp(), out);
  EXPECT_EQ(a->OutLp(), out);
  brTpBuild::TopLpOf(a) = h1;
  EXPECT_EQ(static_cast<brLoop *>(brTpBuild::OutLpOf(a)), out);
  brTpBuild::OutLpOf(a) = h1;  // the top loop made the outer one
  EXPECT_EQ(a->OutLp(), h1);
  brTpBuild::OutLpOf(a) = out;
  // A loop taken out of the ring moves the top on; the outer loop stays even when it is the one
  // that left, as it did when the face kept it in a field.
  drop(h2);
  EXPECT_EQ(a->OutLp(), out);
  out->UnlinkLp();
  EXPECT_NE(a->TopLp(), out);
  EXPECT_EQ(a->OutLp(), out);
  out->LinkLp(a);
  EXPECT_EQ(a->TopLp(), out);
  EXPECT_EQ(a->OutLp(), out);
  // Exchanged with a loop of another face, the outer and top places go with the place.
  brLoop *bo = new brLoop(b), *bh = new brLoop(b);
  for (brLoop *l : {bo, bh}) brTpBuild::Register(model, l);
  brTpBuild::OutLpOf(b) = bo;
  ASSERT_TRUE(brTpBuild::ExchangeLoops(model, out, bh));
  EXPECT_EQ(a->TopLp(), bh);
  EXPECT_EQ(a->OutLp(), bh);
  EXPECT_EQ(b->TopLp(), out);
  EXPECT_EQ(b->OutLp(), bo);
  ASSERT_TRUE(brTpBuild::ExchangeLoops(model, bo, h1));
  EXPECT_EQ(a->OutLp(), bh);
  EXPECT_EQ(b->OutLp(), h1);
  EXPECT_EQ(b->TopLp(), out);
  brTpBuild::OutLpOf(b) = nullptr;
  EXPECT_EQ(b->OutLp(), nullptr);
  brTpBuild::OutLpOf(b) = h1;
  std::uintptr_t was = reinterpret_cast<std::uintptr_t>(b);
  while (brLoop *l = b->TopLp()) drop(l);
  EXPECT_EQ(b->TopLp(), nullptr);
  delete b;  // takes its outer loop kept aside with it
  brFace *c = new brFace(s);
  EXPECT_EQ(reinterpret_cast<std::uintptr_t>(c), was);
  EXPECT_EQ(c->OutLp(), nullptr);
  new brLoop(c);
  EXPECT_EQ(c->OutLp(), nullptr);
  while (brLoop *l = c->TopLp()) delete l;
  while (brLoop *l = a->TopLp()) drop(l);
  delete c;
  delete a;
  delete s;
}

TEST_F(TopoTest, RingsKeepCreationOrderFromTheNewest) {
  brShell *s = new brShell(model);
  brFace *a = new brFace(s), *b = new brFace(s), *c = new brFace(s);
  EXPECT_EQ(s->TopFc(), c);
  EXPECT_EQ(c->NextFc(), a);
  EXPECT_EQ(a->NextFc(), b);
  EXPECT_EQ(b->NextFc(), nullptr);
  EXPECT_EQ(c->PrevFc(), nullptr);
  delete b;
  EXPECT_EQ(s->TopFc(), a);
  EXPECT_EQ(a->NextFc(), c);
  brLoop *l1 = new brLoop(a), *l2 = new brLoop(a), *l3 = new brLoop(a);
  EXPECT_EQ(a->TopLp(), l3);
  EXPECT_EQ(l3->NextLp(), l1);
  l2->UnlinkLp();
  EXPECT_EQ(a->TopLp(), l1);
  delete l2;
  brShell *x = new brShell(model), *y = new brShell(model);
  EXPECT_EQ(model->TopShl(), y);
  EXPECT_EQ(y->NextShl(), s);
  EXPECT_EQ(s->NextShl(), x);
}

TEST_F(TopoTest, LoopNormalsOrientationAndDegenerateFaces) {
  brShell *s = ModelFixture::FaceWithHole(model);
  brFace *top = nullptr;
  for (brFace *f = s->TopFc(); f; f = f->NextFc()) {
    brVector n;
    f->OutLp()->LpNrm(n, nullptr, nullptr);
    if (n.Z() > 0.5) top = f;
  }
  ASSERT_TRUE(top);
  brVector n, chord;
  double area;
  top->OutLp()->LpNrm(n, &area, &chord);
  EXPECT_VEC_NEAR(n, 0, 0, 1, 1e-12);
  EXPECT_NEAR(area, 16.0, 1e-12);
  EXPECT_NEAR(chord.Length(), 4.0, 1e-12);
  brLoop *hole = top->TopLp() == top->OutLp() ? top->TopLp()->NextLp() : top->TopLp();
  hole->LpNrm(n, &area, nullptr);
  EXPECT_VEC_NEAR(n, 0, 0, -1, 1e-12);
  EXPECT_NEAR(area, 4.0, 1e-12);
  brVector c;
  hole->CenPnt(c);
  EXPECT_VEC_NEAR(c, 2, 2, 0, 1e-12);
  EXPECT_EQ(top->IsDegen(), 0);
  EXPECT_EQ(hole->LpOrient(), 0);  // no surface yet
  brGmBuild::AttachSurface(top, new brSurface(top->GenSurface(0, 0)));
  EXPECT_EQ(hole->LpOrient(), 2);
  EXPECT_EQ(top->OutLp()->LpOrient(), 1);
  // The outer normal is kept on the face while mode 128 is set.
  model->SetMode(128, 1);
  top->OutLp()->LpNrm(n, nullptr, nullptr);
  EXPECT_TRUE(top->FindAttr("F!OutNrm"));
  model->SetMode(128, 0);
  EXPECT_FALSE(top->FindAttr("F!OutNrm"));
  // Boundaries: the outer loop first, each side its directed curve.
  brArray<brBound> b = top->GetBound(0, 2);
  ASSERT_EQ(b.Size(), 2);
  EXPECT_EQ(b[0].Size(0), 4);
  EXPECT_VEC_NEAR(b[0].Coord(0), 0, 0, 1, 0);  // no texture coordinate at the corner
}

TEST_F(TopoTest, StoredMeshIndicesAreChecked) {
  brShell *s = new brShell(model);
  brTpBuild::Register(model, s);
  brGmBuild::NewSfSet(s, 0);
  brVertex *v = new brVertex(s);
  brFace *f = new brFace(s);
  brLoop *l = new brLoop(f);
  brTpBuild::SetOutLp(f, l);
  brHalf *h = brTpBuild::NewHalf(l, nullptr, v);
  brEdge *e = new brEdge(s);
  brTpBuild::SetEdge(e, h, nullptr);
  brGmBuild::AttachSurface(f, new brSurface(new brSfPlane));
  brVector pts[3] = {brVector(0, 0, 0), brVector(1, 0, 0), brVector(0, 1, 0)};
  brAtVector *p = new brAtVector("S@PmdPnt");
  s->SetAttr(brPtr<brAtData>(p), 1);
  p->SetData(pts, 3);
  EXPECT_EQ(f->PmdPolygon(nullptr, 0), 1);
  int good[] = {0, 1, 2, -1}, bad[] = {0, 1, 7, -1};
  brAtInt *idx = new brAtInt("F@PmdIdx");
  brPtr<brAtData> keep(idx);
  idx->SetData(good, 4);
  f->SetAttr(keep, 1);
  brPolygon out;
  EXPECT_EQ(f->PmdPolygon(&out, -1), 1);
  EXPECT_EQ(out.PntSize(), 3);
  brAtInt *idx2 = new brAtInt("F@PmdIdx");
  brPtr<brAtData> keep2(idx2);
  idx2->SetData(bad, 4);
  f->SetAttr(keep2, 1);
  EXPECT_THROW(f->PmdPolygon(&out, -1), brErrInvFormat);
  brBox box;
  s->BndBox(box, 2);
  EXPECT_VEC_NEAR(box.MaxPnt(), 1, 1, 0, 0);
}

TEST_F(TopoTest, ModelBoxesAndSteps) {
  brBox shl, grp, vis;
  double ss = -1, gs = -1;
  EXPECT_EQ(model->BndBox(&shl, &grp, &vis, &ss, &gs, 1), 0);
  EXPECT_EQ(ss, 0.0);
  EXPECT_EQ(shl.BoxTol(), model->MdlTol());
  ModelFixture::Cube(model, brVector(0, 0, 0), brVector(3, 1, 2));
  EXPECT_EQ(model->BndBox(&shl, &grp, &ss, &gs, 1), 1);
  EXPECT_VEC_NEAR(shl.MaxPnt(), 3, 1, 2, 0);
  EXPECT_VEC_NEAR(grp.MaxPnt(), 3, 1, 2, 0);
  EXPECT_EQ(ss, 2.0);
  EXPECT_EQ(gs, 1.0);
  model->BndBox(&shl, &grp, &ss, &gs, 0);
  EXPECT_EQ(ss, 3.0);
  EXPECT_EQ(gs, 3.0);
  // The shell box of every option: points, curves, surfaces.
  brShell *t = ModelFixture::Tetrahedron(model, ModelFixture::Options{true, true, false});
  for (int option : {0, 1, 2}) {
    brBox b;
    t->BndBox(b, option);
    EXPECT_VEC_NEAR(b.MinPnt(), 0, 0, 0, 1e-12);
    EXPECT_VEC_NEAR(b.MaxPnt(), 1, 1, 1, 1e-12);
  }
  // Face boxes are kept on the face while mode 16 is set and dropped when it is cleared.
  model->SetMode(16, 1);
  brFace *f = t->TopFc();
  f->FcSf()->BoxCache(1, 1);
  EXPECT_TRUE(f->FindAttr("F!BndBox"));
  model->SetMode(0x11, 0);
  EXPECT_TRUE(f->FindAttr("F!BndBox")) << "a mask of several bits drops no cache";
  model->SetMode(16, 1);
  model->SetMode(16, 0);
  EXPECT_FALSE(f->FindAttr("F!BndBox"));
  EXPECT_EQ(t->Check(), -2);
}

TEST_F(TopoTest, EmptyInputsGiveTheirStatedResults) {
  brShell *s = new brShell(model);
  brTpBuild::Register(model, s);
  brBox b;
  for (int option : {0, 1, 2}) {
    s->BndBox(b, option);
    EXPECT_VEC_NEAR(b.MaxPnt(), 0, 0, 0, 0);
  }
  EXPECT_EQ(s->SfState(), 2);
  EXPECT_EQ(s->TopSf(), nullptr);
  EXPECT_EQ(s->EndPt(), nullptr);
  EXPECT_THROW(s->Check(), brErrDestroyed);  // a registered shell needs a face and a vertex
  brSfSet *ss = brGmBuild::NewSfSet(s, 0);
  EXPECT_EQ(ss->SsPnts(nullptr), -1);
  brGroup *g = new brGroup(model);
  brTpBuild::Register(model, g);
  brGrpPath p;
  EXPECT_EQ(g->TopGrpPath(p, nullptr, nullptr, 0).Size(), 1);
  EXPECT_EQ(g->NextGrpPath(p, brGrpPath(), nullptr, nullptr).Size(), 0);
  EXPECT_EQ(g->AllShl().Size(), 0);
  EXPECT_EQ(g->NextShl(nullptr), nullptr);
  EXPECT_EQ(g->Check(), 0);
  brCurve point;
  point.SetLine(brVector(1, 1, 1), brVector(1, 1, 1), 0.0);
  EXPECT_TRUE(point.IsPoint());
  EXPECT_EQ(point.LenPrm(0.5), 0.5);
  brArray<double> prm;
  point.Divide(4, 0, &prm, nullptr, 0.001);
  EXPECT_EQ(prm.Size(), 2);
  brSurface none;
  brBox nb = none.BndBox(0, 0);
  EXPECT_VEC_NEAR(nb.MaxPnt(), 0, 0, 0, 0);
  EXPECT_THROW(none.Normal(0, 0, nullptr, nullptr, nullptr, nullptr, nullptr), brErrInvSurface);
}

// A corner of a polyline chain compares its two edges on the attributes the option names; the
// ends of the chain are always seams.
TEST_F(TopoTest, ChainCornersCompareWhatTheOptionAsks) {
  std::vector<brVector> p = {brVector(0, 0, 0), brVector(1, 0, 0), brVector(2, 0, 0)};
  brShell *s = ModelFixture::Build(model, p, {{{0, 1, 2, 1}}}, ModelFixtureOptions());
  brGmBuild::NewCvSeq(s, 0);
  brVertex *mid = nullptr;
  for (brVertex *v = s->TopVx(); v; v = v->NextVx())
    if (v->VxPt()->PosPrm().X() == 1.0)
      mid = v;
    else
      EXPECT_EQ(v->IsAttrSeam(271), 1);
  ASSERT_NE(mid, nullptr);
  brEdge *e = mid->VxHf()->HfEd(), *f = mid->VxHf()->MateHf()->NextHf()->HfEd();
  ASSERT_NE(e, f);
  auto setInt = [](brElem *el, char const *name, int v) {
    brAtInt *a = new brAtInt(name);
    brPtr<brAtData> keep(a);
    a->SetData(&v, 1);
    el->SetAttr(keep, 1);
  };
  setInt(e, "_@MtlIdx", 2);
  setInt(f, "_@MtlIdx", 2);
  EXPECT_EQ(mid->IsAttrSeam(271), 0);
  setInt(e, "_@UserID", 1);
  struct Row {
    int option, seam;
  } const rows[] = {{271, 1}, {0x1, 1}, {0x4, 0}, {0x2, 0}, {0, 0}};
  for (Row const &r : rows) EXPECT_EQ(mid->IsAttrSeam(r.option), r.seam) << r.option;
  setInt(f, "_@MtlIdx", 3);
  EXPECT_EQ(mid->IsAttrSeam(0x4), 1);
  // Indices kept by a class of its own (as the property library keeps them: class -1, its
  // value class through BaseClass) are compared by their values too.
  struct Idx : brAtInt {
    using brAtInt::brAtInt;
    brAtClass BaseClass() const override { return 1; }
    brAtClass AtClass() const override { return -1; }
  };
  for (int fv : {2, 3}) {
    int ev = 2;
    brPtr<brAtData> a(new Idx("_@MtlIdx")), b(new Idx("_@MtlIdx"));
    a->SetData(&ev, 1);
    b->SetData(&fv, 1);
    e->SetAttr(a, 1);
    f->SetAttr(b, 1);
    EXPECT_EQ(mid->IsAttrSeam(0x4), fv == ev ? 0 : 1) << fv;
  }
}

// Element storage: the slot index a pool writes into the header word's top byte runs through
// the chunk, so the largest index seen over many objects tells the slots per chunk of the size
// class (and of the kinds with pools of their own); storage given back is handed out again.
TEST(ElemPools, SlotsPerChunkFollowTheSizeClass) {
  struct Row {
    std::size_t size;
    int kind;  // -1: the size-class pools
    unsigned perChunk;
  };
  Row const rows[] = {
      {44, -1, 128}, {64, -1, 128}, {200, -1, 128}, {256, -1, 128}, {152, -1, 16},
      {400, -1, 128}, {640, -1, 128}, {sizeof(brFace), brElem::kPoolFace, 128},
      {sizeof(brHalf), brElem::kPoolHalf, 128}, {sizeof(brEdge), brElem::kPoolEdge, 128},
  };
  for (Row const &r : rows) {
    std::vector<void *> held;
    unsigned top = 0;
    for (int i = 0; i < 700; ++i) {
      void *p = r.kind < 0 ? brElem::operator new(r.size)
                           : brElem::KindNew(r.size, static_cast<brElem::KindPool>(r.kind));
      unsigned hdr;
      std::memcpy(&hdr, static_cast<char *>(p) + brMemory::kHdrOffset, sizeof hdr);
      top = std::max(top, hdr >> 24);
      held.push_back(p);
    }
    EXPECT_EQ(top + 1, r.perChunk) << r.size;
    for (void *p : held) {
      if (r.kind < 0)
        brElem::operator delete(p, r.size);
      else
        brElem::KindDelete(p, r.size, static_cast<brElem::KindPool>(r.kind));
    }
  }
}

// The first and last geometry of a model: Top* walks the shells from the top one along the
// ring, Last* from the last one backwards, each within a shell from its first or last element.
TEST_F(TopoTest, FirstAndLastGeometryWalkTheShellRingBothWays) {
  for (bool none : {model->LastSs() == nullptr, model->LastCs() == nullptr, model->LastSf() == nullptr,
                    model->LastCv() == nullptr, model->LastPt() == nullptr})
    EXPECT_TRUE(none);
  std::vector<brVector> line = {brVector(0, 0, 0), brVector(1, 0, 0), brVector(2, 0, 0)};
  // Made in this order; the ring runs w2 (top), w1, p, q (last).
  brShell *w1 = ModelFixture::Wire(model, line, {0, 1, 2});
  ModelFixtureOptions withSurfaces, withCurves;
  withSurfaces.surfaces = true;
  withCurves.curves = true;
  brShell *p = ModelFixture::Cube(model, brVector(0, 0, 0), brVector(1, 1, 1), withSurfaces);
  EXPECT_EQ(p->ShlType(), 0);
  brSfSet *pSet = brGmBuild::NewSfSet(p, 0);
  brShell *q = ModelFixture::Tetrahedron(model, withCurves);
  brSfSet *qSet = brGmBuild::NewSfSet(q, 0);
  brShell *w2 = ModelFixture::Wire(model, line, {0, 1, 2});
  ASSERT_EQ(model->TopShl(), w2);
  ASSERT_EQ(model->LastShl(), q);

  EXPECT_EQ(w1->ShlType(), 2);
  EXPECT_EQ(p->ShlType(), 1);
  EXPECT_EQ(w1->ShlSs(), nullptr);
  EXPECT_EQ(p->ShlCs(), nullptr);
  EXPECT_EQ(p->ShlSs(), pSet);

  EXPECT_EQ(model->TopSs(), pSet);
  EXPECT_EQ(model->LastSs(), qSet);
  EXPECT_EQ(model->TopCs(), w2->ShlCs());
  EXPECT_EQ(model->LastCs(), w1->ShlCs());  // past q and p, which have none
  // Only p has surfaces: the last one is on its last face, the first on its top face.
  EXPECT_EQ(model->TopSf(), p->TopFc()->FcSf());
  EXPECT_EQ(model->LastSf(), p->EndFc()->FcSf());
  EXPECT_NE(model->TopSf(), model->LastSf());
  // Only q has curves.
  EXPECT_EQ(model->TopCv(), q->TopEd()->EdCv());
  EXPECT_EQ(model->LastCv(), q->EndEd()->EdCv());
  EXPECT_NE(model->TopCv(), model->LastCv());
  EXPECT_EQ(model->TopPt(), w2->TopVx()->VxPt());
  EXPECT_EQ(model->LastPt(), q->EndVx()->VxPt());
}

// Which storage serves a size: sizes round up to a multiple of 4, 4 to 640 bytes come from
// their class's pool (640 the last of the 160), 0 and anything above 640 from the heap, and a
// delete with size 0 gives nothing back.
TEST(ElemPools, SizesUpTo640TakeTheirClassLargerOnesTheHeap) {
  brMemPool const *first = brElemSizePool(1), *last = brElemSizePool(640);
  ASSERT_NE(first, nullptr);
  ASSERT_NE(last, nullptr);
  EXPECT_EQ(last - first, 159);
  struct Row {
    std::size_t size;
    int cls;  // index of the pool, -1 for the heap
  } const rows[] = {{0, -1}, {1, 0}, {4, 0}, {5, 1}, {152, 37}, {637, 159}, {640, 159}, {641, -1}, {4096, -1}};
  for (Row const &r : rows) {
    brMemPool const *pool = brElemSizePool(r.size);
    EXPECT_EQ(pool ? static_cast<int>(pool - first) : -1, r.cls) << r.size;
    if (r.size == 0) continue;  // nothing could give a heap block of size 0 back
    brMemPool const *watch = pool ? pool : last;  // the heap leaves even the last pool alone
    int before = watch->Live;
    void *p = brElem::operator new(r.size);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(watch->Live, before + (pool ? 1 : 0)) << r.size;
    void (*volatile del)(void *, std::size_t) = &brElem::operator delete;
    del(p, 0);  // a no-op: the object stays handed out
    EXPECT_EQ(watch->Live, before + (pool ? 1 : 0)) << r.size;
    brElem::operator delete(p, r.size);
    EXPECT_EQ(watch->Live, before) << r.size;
  }
}

// Flushing hands every class's cached free list back to its chunks: a chunk left with no
// object goes, one that still holds an object stays.
TEST(ElemPools, FlushEmptiesTheCachesAndKeepsWhatIsHandedOut) {
  brElem::FlushPools();
  brMemPool const *small = brElemSizePool(12), *big = brElemSizePool(640);
  ASSERT_EQ(big->Live, 0);  // no element is that large: the class holds no chunk
  ASSERT_EQ(big->Chunks, 0);
  int chunksSmall = small->Chunks;
  void *keep = brElem::operator new(640);
  void *drop = brElem::operator new(640);
  brElem::operator delete(drop, 640);
  EXPECT_EQ(big->Cached, 1);
  std::vector<void *> held;
  for (int i = 0; i < 300; ++i) held.push_back(brElem::operator new(12));
  for (void *p : held) brElem::operator delete(p, 12);
  EXPECT_EQ(small->Cached, 300);
  EXPECT_GT(small->Chunks, chunksSmall);
  brElem::FlushPools();
  EXPECT_EQ(small->Cached, 0);
  EXPECT_EQ(small->CacheHead, nullptr);
  EXPECT_EQ(small->Chunks, chunksSmall);  // the chunks made for the 300 are gone again
  EXPECT_EQ(big->Cached, 0);
  EXPECT_EQ(big->Live, 1);
  EXPECT_EQ(big->Chunks, 1);  // it still holds `keep`
  // The flushed slot is back in its chunk and is handed out again from there.
  void *again = brElem::operator new(640);
  EXPECT_EQ(again, drop);
  EXPECT_EQ(big->Chunks, 1);
  brElem::operator delete(again, 640);
  brElem::operator delete(keep, 640);
  brElem::FlushPools();
  EXPECT_EQ(big->Chunks, 0);
}
