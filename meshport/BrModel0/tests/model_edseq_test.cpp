// Edge sequences and face sets over the fixture shells.
#include "brEdSeq.h"
#include "brFcSet.h"
#include "model_fixture.h"
#include "model_test_env.h"

namespace {

// Walks the loop ring once from its first half-edge. The test comes after the insertion, so a loop
// of one half-edge that is its own next still gives one entry. Position -1 appends, so index order
// is NextHf order, which the tests below rely on.
brEdSeq LoopSeq(brLoop *l) {
  brEdSeq s;
  brHalf *h = l->LpHf();
  do {
    s.Insert(h, -1);
    h = h->NextHf();
  } while (h != l->LpHf());
  return s;
}

}  // namespace

class EdSeqTest : public ModelTest {};

TEST_F(EdSeqTest, CheckChainsEndsAndBranches) {
  brShell *t = ModelFixture::Tetrahedron(model);
  brLoop *tri = t->TopFc()->OutLp();
  brEdSeq all = LoopSeq(tri);
  brArray<brVertex *> ends, branches, inner;
  EXPECT_EQ(all.CheckSeq(&ends, &branches, &inner), 0);
  EXPECT_EQ(inner.Size(), 3);
  EXPECT_EQ(ends.Size(), 0);
  brEdSeq two(2);
  two[0] = all[0];
  two[1] = all[1];
  // Half-edges a->b and b->c form an open chain, hence 1 instead of the 0 of a closed one. Its
  // ends are a and c and its one joint is b; inner held 3 vertices before, so the call refills its
  // output arrays instead of adding to them.
  EXPECT_EQ(two.CheckSeq(&ends, &branches, &inner), 1);
  EXPECT_EQ(ends.Size(), 2);
  EXPECT_EQ(inner.Size(), 1);
  brEdSeq wrong(2);
  // The same two half-edges in swapped order: b->c does not end where a->b starts, so this is no
  // chain although they share a vertex.
  wrong[0] = all[1];
  wrong[1] = all[0];
  EXPECT_EQ(wrong.CheckSeq(nullptr, nullptr, nullptr), -1);
  brEdSeq twice(2);
  twice[0] = twice[1] = all[0];
  EXPECT_THROW(twice.CheckSeq(nullptr, nullptr, nullptr), brErrInvEdSeq);
  brEdSeq mated(2);
  mated[0] = all[0];
  mated[1] = all[0]->MateHf();
  // Going out along an edge and back along its mate returns to the start, so the result is 0 as
  // for a closed chain, yet both vertices are listed as ends.
  EXPECT_EQ(mated.CheckSeq(&ends, nullptr, nullptr), 0);
  EXPECT_EQ(ends.Size(), 2);
  EXPECT_EQ(brEdSeq().CheckSeq(nullptr, nullptr, nullptr), -1);
  // No mark is left behind on any element.
  for (brEdge *e = t->TopEd(); e; e = e->NextEd()) EXPECT_EQ(e->AllAttr().Size(), 0);
  for (brVertex *v = t->TopVx(); v; v = v->NextVx()) EXPECT_EQ(v->AllAttr().Size(), 0);
}

TEST_F(EdSeqTest, MateChainAndJointParameters) {
  brShell *c = ModelFixture::Cube(model, brVector(0, 0, 0), brVector(1, 1, 1), ModelFixture::Options{true, false, false});
  brEdSeq ring = LoopSeq(c->TopFc()->OutLp());
  brEdSeq m(ring.Size());
  for (int i = 0; i < ring.Size(); i++) m[i] = ring[i];
  m.Mate().Mate();
  for (int i = 0; i < 4; i++) EXPECT_EQ(m[i], ring[i]);
  brEdSeq scrambled(4);
  scrambled[0] = ring[2];
  scrambled[1] = ring[0];
  scrambled[2] = ring[3];
  scrambled[3] = ring[1];
  brEdSeq chain = scrambled.Chain(0);
  ASSERT_EQ(chain.Size(), 4);
  EXPECT_EQ(scrambled.Size(), 0);
  // Starting from ring[2] the chain wraps round: ring[2], ring[3], ring[0], ring[1]. The entries
  // it takes leave the source sequence, which is empty afterwards.
  for (int i = 0; i < 4; i++) EXPECT_EQ(chain[i], ring[(2 + i) % 4]);
  // An open chain started in its middle: the part from there to its end.
  brEdSeq open(3);
  open[0] = ring[1];
  open[1] = ring[0];
  open[2] = ring[2];
  brEdSeq part = open.Chain(0);
  ASSERT_EQ(part.Size(), 2);
  EXPECT_EQ(part[0], ring[1]);
  EXPECT_EQ(part[1], ring[2]);
  ASSERT_EQ(open.Size(), 1);
  // ring[0] runs into the starting half-edge, and the walk only goes forward, so it stays behind.
  EXPECT_EQ(open[0], ring[0]);
  brEdSeq bad(2);
  bad[0] = ring[0];
  EXPECT_THROW(bad.Chain(0), brErrInvEdSeq);
  EXPECT_EQ(ring[0]->AllAttr().Size(), 0) << "marks are removed when the chain throws";
  EXPECT_THROW(ring.Chain(7), brErrInvEdSeq);
  brArray<double> f1 = brEdSeq().TanFactors();
  EXPECT_EQ(f1.Size(), 0);
  brEdSeq one(1);
  one[0] = ring[0];
  brArray<double> f = one.TanFactors();
  ASSERT_EQ(f.Size(), 2);
  EXPECT_EQ(f[1], 1.0);
  brEdSeq pair(2);
  pair[0] = ring[0];
  pair[1] = ring[1];
  f = pair.TanFactors();
  ASSERT_EQ(f.Size(), 3);
  // Two half-edges give three factors, and the two equal sides of the unit square put the middle
  // one at 0.5.
  EXPECT_NEAR(f[1], 0.5, 1e-12);
  EXPECT_EQ(f[2], 1.0);
  EXPECT_EQ(pair.Bound().Size(0), 2);
}

TEST_F(EdSeqTest, LongChainsAreNumberedIteratively) {
  // A strip of faces whose border is one long closed chain.
  int n = 20000;
  std::vector<brVector> pts;
  std::vector<ModelFixture::Face> faces;
  for (int i = 0; i <= n; i++) {
    pts.push_back(brVector(i, 0, 0));
    pts.push_back(brVector(i, 1, 0));
  }
  // The top and bottom of the strip, each one face with a long outer loop.
  std::vector<int> top, bottom;
  for (int i = 0; i <= n; i++) top.push_back(2 * i);
  for (int i = n; i >= 0; i--) top.push_back(2 * i + 1);
  // The bottom is the top order reversed, so each edge is met once in each direction and its two
  // half-edges join.
  for (int i = top.size(); i-- > 0;) bottom.push_back(top[i]);
  faces.push_back({top});
  faces.push_back({bottom});
  brShell *s = ModelFixture::Build(model, pts, faces, ModelFixture::Options());
  brEdSeq ring = LoopSeq(s->TopFc()->OutLp());
  brEdSeq rev;
  for (int i = ring.Size(); i-- > 0;) rev.Insert(ring[i], -1);
  // The last index holds ring[0] and each successor sits one place lower, so all 2 * 20001 = 40002
  // entries must be linked against their stored order.
  brEdSeq chain = rev.Chain(rev.Size() - 1);
  EXPECT_EQ(chain.Size(), ring.Size());
}

TEST_F(EdSeqTest, FaceSetWalks) {
  brShell *c = ModelFixture::Cube(model, brVector(0, 0, 0), brVector(1, 1, 1), ModelFixture::Options{false, true, false});
  brFcSet set;
  for (brFace *f = c->TopFc(); f; f = f->NextFc()) set.Insert(f, -1);
  brFcSet one(1);
  one[0] = set[0];
  brArray<brEdSeq> border = one.EdSeqs(1);
  ASSERT_EQ(border.Size(), 1);
  EXPECT_EQ(border[0].Size(), 4);
  // All six faces hang together, so splitting from face 0 moves the whole set into the group; the
  // emptied set then has no index 0, and the next call throws.
  brFcSet group = set.Split(0, 1);
  EXPECT_EQ(group.Size(), 6);
  EXPECT_EQ(set.Size(), 0);
  EXPECT_THROW(set.Split(0, 1), brErrInvFcSet);
  for (brFace *f = c->TopFc(); f; f = f->NextFc()) EXPECT_EQ(f->AllAttr().Size(), 0);
}
