// Queries of the geometry elements over the model: walks over points and sets, the shell's
// geometry element, an edge's ends and neighbours, surface classes and plane frames, set boxes.
#include "topo_fixture.h"

namespace {

class QueryTest : public TopoTest {
protected:
  void SetUp() override {
    TopoTest::SetUp();
    a = Cube(v, 0.0);
    b = Cube(u, 2.0);
  }
  std::vector<brVertex *> v, u;
  brShell *a = nullptr, *b = nullptr;
};

// The points met walking with step from start, start included.
template <class Step> std::vector<brPoint *> Walk(brPoint *start, Step step) {
  std::vector<brPoint *> r;
  for (brPoint *p = start; p; p = (p->*step)()) r.push_back(p);
  return r;
}

}  // namespace

TEST_F(QueryTest, PointsWalkTheirShellAndTheModel) {
  brShell *first = m->TopShl(), *second = first->NextShl();
  ASSERT_NE(second, nullptr);
  brPoint *top = first->TopVx()->VxPt();
  brPoint *last = second->EndVx()->VxPt();
  std::vector<brPoint *> all = Walk(top, &brPoint::NextPt);
  EXPECT_EQ(all.size(), 16u);
  EXPECT_EQ(all.back(), last);
  EXPECT_EQ(last->NextPt(), nullptr);
  std::vector<brPoint *> back = Walk(last, &brPoint::PrevPt);
  EXPECT_EQ(std::vector<brPoint *>(back.rbegin(), back.rend()), all);
  EXPECT_EQ(Walk(top, &brPoint::NextShlPt).size(), 8u);
  EXPECT_EQ(Walk(last, &brPoint::PrevShlPt).size(), 8u);
  EXPECT_EQ(top->PtShlGm(), first->ShlGm());
  EXPECT_NE(top->PtShlGm(), nullptr);
  // A temporary point walks nowhere.
  brPoint loose = P(0, 0, 0);
  EXPECT_EQ(loose.NextPt(), nullptr);
  EXPECT_EQ(loose.PrevShlPt(), nullptr);
  EXPECT_EQ(loose.PtShlGm(), nullptr);
}

TEST_F(QueryTest, SetsWalkTheModelAndBoxTheirShells) {
  brSfSet *sa = a->ShlSs(), *sb = b->ShlSs();
  ASSERT_NE(sa, nullptr);
  ASSERT_NE(sb, nullptr);
  brSfSet *first = m->TopShl()->ShlSs();
  brSfSet *other = first == sa ? sb : sa;
  EXPECT_EQ(first->NextSs(), other);
  EXPECT_EQ(other->NextSs(), nullptr);
  EXPECT_EQ(other->PrevSs(), first);
  EXPECT_EQ(first->PrevSs(), nullptr);
  brBox box = sb->BndBox(0);
  EXPECT_NEAR(box.MinPnt().X(), 2.0, 1e-9);
  EXPECT_NEAR(box.MaxPnt().X(), 3.0, 1e-9);
  EXPECT_NEAR(box.MaxPnt().Z(), 1.0, 1e-9);
}

TEST_F(QueryTest, EdgesKnowTheirEndsFacesAndNeighbours) {
  brEdge *e = a->TopEd();
  brCurve *c = brGmBuild::AutoCurve(e);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->CvShlGm(), a->ShlGm());
  brPoint *p0 = nullptr, *p1 = nullptr;
  brSurface *s0 = reinterpret_cast<brSurface *>(1), *s1 = s0;
  c->EdPnts(&p0, &p1, &s0, &s1);
  EXPECT_EQ(p0, e->LfHf()->HfVx()->VxPt());
  EXPECT_EQ(p1, e->RtHf()->HfVx()->VxPt());
  EXPECT_EQ(s0, e->LfHf()->HfLp()->LpFc()->FcSf());
  EXPECT_EQ(s1, e->RtHf()->HfLp()->LpFc()->FcSf());
  // Neighbours at the first end: the edge before it where its half-edge starts there, and with
  // side 4 the edge after it where its half-edge ends there.
  brHalf *l = e->LfHf(), *r = e->RtHf();
  brEdge *before = l->PrevHf()->HfEd(), *after = r->NextHf()->HfEd();
  brCurve *cb = brGmBuild::AutoCurve(before), *ca = brGmBuild::AutoCurve(after);
  brPoint *far = nullptr;
  EXPECT_EQ(c->NbrCv(p0, 0, &far), cb);
  EXPECT_EQ(far, l->PrevHf()->HfVx()->VxPt());
  EXPECT_EQ(c->NbrCv(p0, 4, &far), ca);
  EXPECT_EQ(far, r->NextHf()->NextHf()->HfVx()->VxPt());
  // At the second end the half-edges swap roles.
  EXPECT_EQ(c->NbrCv(p1, 4, nullptr), brGmBuild::AutoCurve(l->NextHf()->HfEd()));
  brCurve loose;
  far = p0;
  EXPECT_EQ(loose.NbrCv(p0, 4, &far), nullptr);
  EXPECT_EQ(far, nullptr);
  loose.EdPnts(&p0, nullptr, &s0, nullptr);
  EXPECT_EQ(p0, nullptr);
  EXPECT_EQ(s0, nullptr);
  EXPECT_EQ(loose.CvShlGm(), nullptr);
}

TEST_F(QueryTest, SurfacesTellTheirClassAndPlaneFrame) {
  brFace *f = a->TopFc();
  brSurface *s = brGmBuild::AutoSurface(f);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->SfShlGm(), a->ShlGm());
  EXPECT_EQ(s->SfClass(), 0);
  brVector n = s->PlnNrm(), o = s->PlnOrg();
  EXPECT_NEAR(n.Length(), 1.0, 1e-9);
  // The origin lies in the face's plane, which holds its corners.
  brVector corner = f->TopLp()->LpHf()->HfVx()->VxPt()->PtData()->PosPrm();
  EXPECT_NEAR((corner - o) * n, 0.0, 1e-9);
  brSurface none;
  EXPECT_EQ(none.SfClass(), -1);
  EXPECT_EQ(none.SfShlGm(), nullptr);
  brVector net[16];
  for (int i = 0; i < 16; i++) net[i] = brVector(i % 4, i / 4, (i % 3) ? 0.5 : 0.0);
  brSurface patch;
  patch.SetGreg3(net, 1);
  EXPECT_EQ(patch.SfClass(), 0);
  EXPECT_THROW(patch.PlnOrg(), brErrNoModule);
  EXPECT_THROW(patch.PlnNrm(), brErrNoModule);
}
