/*
 * Builds small face sets in code and checks how brPolygon stores, merges, renumbers, triangulates,
 * transforms, unifies and smooths them. A set holds points plus an index list in which -1 ends a
 * face; normals and texture coordinates run parallel to the points or go through index lists of
 * their own. The helpers turn std::vector data into brArray arguments and index lists back into
 * vectors, so that whole lists can be compared at once. Expected values are worked out by hand
 * from the literal points and indices, so changing an input means recomputing the numbers below
 * it.
 */
#include <cmath>
#include <vector>

#include "brError.h"
#include "brMatrix.h"
#include "brPolygon.h"
#include "geom_fixture.h"

namespace {

class PolygonTest : public GeomTest {};

// data() of an empty vector may be null, so the empty case takes the default constructor instead
// of passing a pointer and a zero count.
brArray<int> Ints(std::vector<int> const &v) {
  return v.empty() ? brArray<int>() : brArray<int>(v.data(), static_cast<int>(v.size()));
}

brArray<brVector> Vecs(std::vector<brVector> const &v) {
  return v.empty() ? brArray<brVector>() : brArray<brVector>(v.data(), static_cast<int>(v.size()));
}

std::vector<int> ToVec(brArray<int> const &a) {
  std::vector<int> r;
  for (int i = 0; i < a.Size(); i++) r.push_back(a[i]);
  return r;
}

// One face over its own three points, with the counter-clockwise and convex arguments both 1.
// Tests that need other flags clear them afterwards.
brPolygon Tri(brVector a, brVector b, brVector c) {
  return brPolygon(Vecs({a, b, c}), Ints({0, 1, 2, -1}), 1, 1);
}

TEST_F(PolygonTest, DefaultSet) {
  brPolygon p;
  EXPECT_EQ(p.PntSize() + p.IdxSize() + p.NormSize() + p.CrdSize() + p.ColSize() +
                p.NormIdxSize() + p.CrdIdxSize() + p.ColIdxSize(),
            0);
  EXPECT_TRUE(p.TstCcw());
  EXPECT_TRUE(p.TstCvx());
  EXPECT_FALSE(p.TstErr());
  // The flags add up as bits: counter-clockwise 1, convex 2, error 4. A default set has 1 + 2 = 3;
  // setting error and clearing convex leaves 1 + 4 = 5.
  EXPECT_EQ(p.GetFlag_(), 3);
  p.TglErr().ClrCvx();
  EXPECT_EQ(p.GetFlag_(), 5);
}

TEST_F(PolygonTest, NextFaceWalk) {
  brPolygon p;
  // The list starts with two stray terminators and lacks a final one. The walk skips leading -1
  // entries, returns the corner count and sets s to the first corner and e to one past the last.
  // The first face therefore spans 2 to 5, and the second ends at the list size, 8.
  p.AddIdx(Ints({-1, -1, 0, 1, 2, -1, 3, 4}));
  int s = -1, e = -1;
  EXPECT_EQ(p.NextFace(0, s, e), 3);
  EXPECT_EQ(s, 2);
  EXPECT_EQ(e, 5);
  // Passing the previous end back in continues the walk, since position 5 holds the -1 that gets
  // skipped. A start at or past the list size returns 0.
  EXPECT_EQ(p.NextFace(5, s, e), 2);
  EXPECT_EQ(s, 6);
  EXPECT_EQ(e, 8);
  EXPECT_EQ(p.NextFace(8, s, e), 0);
  EXPECT_EQ(s, 8);
  EXPECT_EQ(e, 8);
  EXPECT_EQ(p.NextFace(99, s, e), 0);
}

TEST_F(PolygonTest, ArrayConstructorsCopyWhileCopiesShare) {
  brArray<brVector> pts = Vecs({brVector(1, 0, 0), brVector(2, 0, 0), brVector(3, 0, 0)});
  brArray<int> idx = Ints({0, 1, 2, -1});
  brPolygon p(pts, idx, 1, 0);
  EXPECT_EQ(p.GetFlag_(), 1);
  // The set took its own copy of the array, so this write must not reach it.
  pts[0] = brVector(9, 9, 9);
  EXPECT_EQ(p.GetPnt(0).X(), 1.0);

  // Copying the object shares its arrays, so a write through p shows up in q. Copy() detaches
  // them: d keeps the 7 after p changes to 5.
  brPolygon q = p;
  p.GetPnt_()[1] = brVector(7, 7, 7);
  EXPECT_EQ(q.GetPnt(1).X(), 7.0);
  brPolygon d = p.Copy();
  p.GetPnt_()[1] = brVector(5, 5, 5);
  EXPECT_EQ(d.GetPnt(1).X(), 7.0);
  EXPECT_EQ(d.GetFlag_(), 1);

  int const ix[] = {0, 1, 2, -1};
  brVector const nv[] = {brVector(0, 0, 1)};
  // A null pointer with count 0 leaves that attribute empty. The last two arguments are
  // counter-clockwise 0 and convex 1, which gives flag value 2.
  brPolygon b(pts.Data(), 3, ix, 4, nv, 1, nullptr, 0, nullptr, 0, nullptr, 0, nullptr, 0,
              nullptr, 0, 0, 1);
  EXPECT_EQ(b.PntSize(), 3);
  EXPECT_EQ(b.NormSize(), 1);
  EXPECT_EQ(b.CrdSize(), 0);
  EXPECT_EQ(b.GetFlag_(), 2);
}

TEST_F(PolygonTest, ClearKeepsFlagsAndAddIdxDoesNotOffset) {
  brPolygon p = Tri(brVector(0, 0, 0), brVector(1, 0, 0), brVector(0, 1, 0));
  p.ClrCcw().Clear();
  EXPECT_EQ(p.PntSize(), 0);
  EXPECT_FALSE(p.TstCcw());
  p.AddPnt(brVector(1, 2, 3)).AddPnt(p.GetPnt(0));
  EXPECT_EQ(p.GetPnt(1).Z(), 3.0);
  // Indices are appended exactly as given, so the second face refers to points 0 and 1 again.
  // Merge is the call that shifts them.
  p.AddIdx(Ints({0, 1, -1})).AddIdx(Ints({0, 1, -1}));
  EXPECT_EQ(ToVec(p.GetIdx_()), (std::vector<int>{0, 1, -1, 0, 1, -1}));
  // The second argument is the position to write at: 5 and 6 replace positions 3 and 4, then -7
  // replaces position 5. Values are stored without a range check against the two points.
  p.SetIdx(Ints({5, 6}), 3).SetIdx(-7, 5);
  EXPECT_EQ(ToVec(p.GetIdx_()), (std::vector<int>{0, 1, -1, 5, 6, -7}));
}

TEST_F(PolygonTest, MergeOffsetsIndices) {
  brPolygon a = Tri(brVector(0, 0, 0), brVector(1, 0, 0), brVector(0, 1, 0));
  brPolygon b = Tri(brVector(0, 0, 1), brVector(1, 0, 1), brVector(0, 1, 1));
  // Indices from b are shifted by the three points already in a, so 0, 1, 2 become 3, 4, 5, while
  // -1 stays a terminator.
  a.Merge(b);
  EXPECT_EQ(a.PntSize(), 6);
  EXPECT_EQ(ToVec(a.GetIdx_()), (std::vector<int>{0, 1, 2, -1, 3, 4, 5, -1}));
  EXPECT_EQ(a.GetPnt(4).Z(), 1.0);
  a.Merge(a);  // with itself: a snapshot is appended
  EXPECT_EQ(a.PntSize(), 12);
  EXPECT_EQ(a.GetIdx(15), -1);
  EXPECT_EQ(a.GetIdx(14), 11);
  brPolygon sharer = a;  // shares all arrays with a
  // Appending must read the old contents although both sets start on the same arrays. Position 30
  // is old position 14, so 11 + 12 = 23, and sharer must still see its 12 points.
  a.Merge(sharer);
  EXPECT_EQ(a.PntSize(), 24);
  EXPECT_EQ(a.GetIdx(30), 23);
  EXPECT_EQ(a.GetPnt(23).Z(), 1.0);
  EXPECT_EQ(sharer.PntSize(), 12);
  EXPECT_EQ(sharer.GetIdx(14), 11);
}

TEST_F(PolygonTest, MergeAdmissionAndFlags) {
  brPolygon withNorm = Tri(brVector(0, 0, 0), brVector(1, 0, 0), brVector(0, 1, 0));
  withNorm.AddNorm(Vecs({brVector(0, 0, 1), brVector(0, 0, 1), brVector(0, 0, 1)}));
  // A set without points accepts whatever attributes the other one brings.
  brPolygon empty;
  EXPECT_NO_THROW(empty.Merge(withNorm));
  EXPECT_EQ(empty.NormSize(), 3);

  brPolygon plain = Tri(brVector(0, 0, 0), brVector(1, 0, 0), brVector(0, 1, 0));
  try {
    plain.Merge(withNorm);
    FAIL() << "no throw";
  } catch (brErrInvPolygon &e) {
    // The reported line tells the refusals apart: 1654 when one set has normals and the other has
    // none, 1659 further down when the orientations differ.
    EXPECT_EQ(e.Line(), 1654);
    EXPECT_STREQ(e.File(), "brPolygon.cpp");
  }
  EXPECT_EQ(plain.PntSize(), 3);  // unchanged

  brPolygon cw = withNorm.Copy();
  cw.ClrCcw();
  // Orientation must match even when the receiving set is empty, because a default set counts as
  // counter-clockwise.
  brPolygon fresh;
  try {
    fresh.Merge(cw);
    FAIL() << "no throw";
  } catch (brErrInvPolygon &e) {
    EXPECT_EQ(e.Line(), 1659);
  }
  EXPECT_EQ(fresh.PntSize(), 0);

  brPolygon a = plain.Copy(), b = plain.Copy();
  b.ClrCvx().SetErr();
  // The merged set is convex only if both were, and is in error if either was.
  a.Merge(b);
  EXPECT_FALSE(a.TstCvx());
  EXPECT_TRUE(a.TstErr());
  EXPECT_TRUE(a.TstCcw());
}

TEST_F(PolygonTest, MergeNormalIndexLists) {
  // This set: normals parallel to its points. Other: normals through an index list.
  brPolygon a = Tri(brVector(0, 0, 0), brVector(1, 0, 0), brVector(0, 1, 0));
  a.AddNorm(Vecs({brVector(1, 0, 0), brVector(0, 1, 0), brVector(0, 0, 1)}));
  brPolygon b = Tri(brVector(0, 0, 1), brVector(1, 0, 1), brVector(0, 1, 1));
  b.AddNorm(Vecs({brVector(0, 0, -1)}));
  b.AddNormIdx(Ints({0, 0, 0, -1}));
  // As b brings an index list, a needs one too, and its point indices 0, 1, 2 serve as that list.
  // The entries of b move up by the three normals of a, so 0 becomes 3.
  a.Merge(b);
  EXPECT_EQ(ToVec(a.GetNormIdx_()), (std::vector<int>{0, 1, 2, -1, 3, 3, 3, -1}));
  EXPECT_EQ(a.NormSize(), 4);

  // The other way round: this set's index list continues with other's point indices.
  brPolygon c = b.Copy();
  brPolygon d = Tri(brVector(0, 0, 2), brVector(1, 0, 2), brVector(0, 1, 2));
  d.AddNorm(Vecs({brVector(1, 0, 0), brVector(0, 1, 0), brVector(0, 0, 1)}));
  // Here c holds one normal, so the point indices 0, 1, 2 of d continue its normal list as 1, 2,
  // 3.
  c.Merge(d);
  EXPECT_EQ(ToVec(c.GetNormIdx_()), (std::vector<int>{0, 0, 0, -1, 1, 2, 3, -1}));
}

TEST_F(PolygonTest, ReindexCompacting) {
  brVector P[4] = {brVector(0, 0, 0), brVector(1, 0, 0), brVector(2, 0, 0), brVector(3, 0, 0)};
  brPolygon p(Vecs({P[0], P[1], P[2], P[3]}), Ints({2, 3, -1, 3, 2, 9, -1}), 1, 1);
  // Only points 2 and 3 are used, and they become 0 and 1. Index 9 lies outside the four points
  // and turns into -1, so the list keeps its length of seven.
  brPolygon r = p.Reindex(1);
  EXPECT_EQ(r.PntSize(), 2);
  EXPECT_EQ(r.GetPnt(0).X(), 2.0);
  EXPECT_EQ(r.GetPnt(1).X(), 3.0);
  EXPECT_EQ(ToVec(r.GetIdx_()), (std::vector<int>{0, 1, -1, 1, 0, -1, -1}));
  EXPECT_EQ(p.PntSize(), 4);  // unchanged

  brPolygon none;
  none.ClrCcw();
  EXPECT_EQ(none.Reindex(1).GetFlag_(), 2);
}

TEST_F(PolygonTest, ReindexWithAttributeLists) {
  // A quad and a triangle sharing an edge, normals through an index list.
  brPolygon p(Vecs({brVector(0, 0, 0), brVector(1, 0, 0), brVector(1, 1, 0), brVector(0, 1, 0),
                    brVector(2, 0, 0)}),
              Ints({0, 1, 2, 3, -1, 1, 4, 2, -1}), 1, 1);
  p.AddNorm(Vecs({brVector(0, 0, 1), brVector(0, 0, -1), brVector(1, 0, 0)}));
  p.AddNormIdx(Ints({0, 0, 0, 0, -1, 2, 2, 7, -1}));
  // With argument 0 each corner gets its own point and normal, 4 + 3 = 7 of both, and the normal
  // index list is no longer needed. Corner 4 read normal 2, hence (1, 0, 0).
  brPolygon e = p.Reindex(0);
  EXPECT_EQ(e.PntSize(), 7);
  EXPECT_EQ(e.NormSize(), 7);
  EXPECT_EQ(e.NormIdxSize(), 0);
  EXPECT_EQ(ToVec(e.GetIdx_()), (std::vector<int>{0, 1, 2, 3, -1, 4, 5, 6, -1}));
  EXPECT_VEC_NEAR(e.GetNorm(4), 1, 0, 0, 0);
  EXPECT_VEC_NEAR(e.GetNorm(6), 0, 0, 0, 0);  // out-of-range normal index reads nothing

  // With argument 1 the index lists stay and unused entries go: normals 0 and 2 become 0 and 1,
  // and the out-of-range 7 becomes -1.
  brPolygon k = p.Reindex(1);
  EXPECT_EQ(k.PntSize(), 5);
  EXPECT_EQ(k.NormSize(), 2);  // normal 1 is unused
  EXPECT_EQ(ToVec(k.GetNormIdx_()), (std::vector<int>{0, 0, 0, 0, -1, 1, 1, -1, -1}));
}

TEST_F(PolygonTest, TriangulateSplitsQuadsAlongTheShorterDiagonal) {
  struct {
    brVector q[4];
    std::vector<int> idx;
  } const cases[] = {
      // equal diagonals: along P0-P2
      {{brVector(0, 0, 0), brVector(2, 0, 0), brVector(2, 1, 0), brVector(0, 1, 0)},
       {0, 1, 2, -1, 0, 2, 3, -1}},
      {{brVector(0, 0, 0), brVector(3, 0, 0), brVector(1, 1, 0), brVector(0, 1, 0)},
       {0, 1, 2, -1, 0, 2, 3, -1}},
      {{brVector(0, 0, 0), brVector(1, 0, 0), brVector(5, 3, 0), brVector(0, 1, 0)},
       {0, 1, 3, -1, 1, 2, 3, -1}},
  };
  // Squared diagonals P0-P2 against P1-P3 are 5 and 5, 2 and 10, then 34 and 2, so only the last
  // quad is cut along P1-P3. The input is flagged non-convex, yet the triangles come back flagged
  // convex.
  for (auto const &c : cases) {
    brPolygon p(Vecs({c.q[0], c.q[1], c.q[2], c.q[3]}), Ints({0, 1, 2, 3, -1}), 1, 0);
    brPolygon t = p.Triangulate();
    EXPECT_EQ(ToVec(t.GetIdx_()), c.idx);
    EXPECT_EQ(t.PntSize(), 4);
    EXPECT_TRUE(t.TstCvx());
  }
}

TEST_F(PolygonTest, TriangulateCornerFormAndAttributes) {
  // A triangle, a two-corner face and a quad sharing points; normals through an index list,
  // texture coordinates parallel to the points.
  brPolygon p(Vecs({brVector(0, 0, 0), brVector(1, 0, 0), brVector(1, 1, 0), brVector(0, 1, 0)}),
              Ints({0, 1, 2, -1, 0, 2, -1, 0, 1, 2, 3, -1}), 1, 1);
  p.AddNorm(Vecs({brVector(0, 0, 1), brVector(0, 0, 2)}));
  p.AddNormIdx(Ints({0, 0, 0, -1, 1, 1, -1, 1, 1, 1, 1, -1}));
  p.AddCrd(Vecs({brVector(), brVector(), brVector(), brVector()}));
  // Normals with their own index list force one point per corner. The quad's corners become 3 to 6
  // and are cut from its first corner into 3, 4, 5 and 3, 5, 6.
  brPolygon t = p.Triangulate();
  EXPECT_EQ(t.PntSize(), 7);  // 3 + 4 corners; the two-corner face gives nothing
  EXPECT_EQ(ToVec(t.GetIdx_()), (std::vector<int>{0, 1, 2, -1, 3, 4, 5, -1, 3, 5, 6, -1}));
  EXPECT_EQ(t.NormSize(), 7);
  EXPECT_EQ(t.GetNorm(0).Z(), 1.0);
  EXPECT_EQ(t.GetNorm(3).Z(), 2.0);
  EXPECT_EQ(t.NormIdxSize(), 0);
  EXPECT_EQ(t.CrdSize(), 0);  // parallel attributes are not carried

  // A set that is not flagged counter-clockwise is refused, not turned round.
  brPolygon cw = p.Copy();
  cw.ClrCcw();
  try {
    cw.Triangulate();
    FAIL() << "no throw";
  } catch (brErrInvPolygon &e) {
    EXPECT_EQ(e.Line(), 1364);
  }
}

// Without a world there is no surface library to cover a pentagon (with one, the tessellation
// tests cover it).
TEST_F(PolygonTest, TriangulateWithoutSurfaceLibraryRefusesLargeFaces) {
  brPolygon p(Vecs({brVector(0, 0, 0), brVector(1, 0, 0), brVector(2, 1, 0), brVector(1, 2, 0),
                    brVector(0, 1, 0)}),
              Ints({0, 1, 2, 3, 4, -1}), 1, 1);
  EXPECT_THROW(p.Triangulate(), brErrNoModule);
}

TEST_F(PolygonTest, Trans) {
  brPolygon p = Tri(brVector(0, 0, 0), brVector(1, 0, 0), brVector(0, 1, 0));
  p.AddNorm(Vecs({brVector(1, 0, 0)}));
  brMatrix m;
  m.Move(brVector(1, 2, 3));
  // The move shifts points but must leave normals alone, as they are directions.
  p.Trans(m);
  EXPECT_VEC_NEAR(p.GetPnt(1), 2, 2, 3, 0);
  EXPECT_VEC_NEAR(p.GetNorm(0), 1, 0, 0, 0);
  brMatrix r;
  r.Rotate(brVector(0, 0, 1), 3.141592653589793 / 2);
  r.Scale(2.0);
  // The quarter turn takes (1, 0, 0) to (0, 1, 0) and the scale doubles it, so the normal ends
  // with length 2.
  p.Trans(r);
  EXPECT_VEC_NEAR(p.GetNorm(0), 0, 2, 0, 1e-15);  // not renormalised
}

TEST_F(PolygonTest, UnifySharesCoincidentPoints) {
  // Two triangles over six points; the shared edge is duplicated within tolerance,
  // and a seventh point is used by nothing.
  brPolygon p(Vecs({brVector(0, 0, 0), brVector(1, 0, 0), brVector(0, 1, 0),
                    brVector(1, 0, 5e-7), brVector(1, 1, 0), brVector(0, 1, -5e-7),
                    brVector(7, 7, 7)}),
              Ints({0, 1, 2, -1, 3, 4, 5, -1}), 1, 1);
  p.Unify(1e-6);
  EXPECT_EQ(p.PntSize(), 4);
  std::vector<int> idx = ToVec(p.GetIdx_());
  ASSERT_EQ(idx.size(), 8u);
  EXPECT_EQ(idx[1], idx[4]);  // (1,0,0) shared
  EXPECT_EQ(idx[2], idx[6]);  // (0,1,0) shared
  EXPECT_EQ(idx[3], -1);
  // Positions 3 and 7 hold the terminators and are left out.
  for (int i : {0, 1, 2, 4, 5, 6}) {
    ASSERT_GE(idx[i], 0);
    ASSERT_LT(idx[i], 4);
  }
  EXPECT_VEC_NEAR(p.GetPnt(idx[5]), 1, 1, 0, 0);
  // The sorted order: by x, then y, then z.
  EXPECT_VEC_NEAR(p.GetPnt(0), 0, 0, 0, 0);
  EXPECT_VEC_NEAR(p.GetPnt(3), 1, 1, 0, 0);
}

TEST_F(PolygonTest, UnifyKeepsPointsWhoseNormalsDiffer) {
  brPolygon p(Vecs({brVector(0, 0, 0), brVector(0, 0, 0), brVector(0, 0, 0)}),
              Ints({0, 1, 2, -1}), 1, 1);
  // All three points coincide, but the normal of the middle one differs, so it stays apart while
  // the first and last merge.
  p.AddNorm(Vecs({brVector(0, 0, 1), brVector(0, 1, 0), brVector(0, 0, 1)}));
  p.Unify(1e-6);
  EXPECT_EQ(p.PntSize(), 2);
  EXPECT_EQ(p.NormSize(), 2);
  std::vector<int> idx = ToVec(p.GetIdx_());
  EXPECT_EQ(idx[0], idx[2]);
  EXPECT_NE(idx[0], idx[1]);
  EXPECT_VEC_NEAR(p.GetNorm(idx[1]), 0, 1, 0, 0);

  // An attribute with its own index list is grouped over that list.
  brPolygon q = Tri(brVector(0, 0, 0), brVector(1, 0, 0), brVector(0, 1, 0));
  q.AddCrd(Vecs({brVector(0.5, 0.5, 0), brVector(0.5, 0.5, 0), brVector(0.9, 0, 0)}));
  q.AddCrdIdx(Ints({0, 1, 1, -1}));
  // Coordinates 0 and 1 are equal and fall together; the third is named by no index and is
  // dropped.
  q.Unify(1e-6);
  EXPECT_EQ(q.CrdSize(), 1);
  EXPECT_EQ(ToVec(q.GetCrdIdx_()), (std::vector<int>{0, 0, 0, -1}));
}

TEST_F(PolygonTest, UnifyOfEmptyIndexListClears) {
  brPolygon p;
  p.AddPnt(brVector(1, 1, 1)).AddNorm(brVector(0, 0, 1)).ClrCvx();
  // No index uses the point, so nothing survives; the flags do.
  p.Unify(1e-6);
  EXPECT_EQ(p.PntSize(), 0);
  EXPECT_EQ(p.NormSize(), 0);
  EXPECT_FALSE(p.TstCvx());
}

// Unit cube, eight shared points, six faces, a normal slot per corner holding its face's
// normal.
brPolygon Cube() {
  std::vector<brVector> pts;
  // The bits of k are the coordinates: bit 0 is x, bit 1 is y, bit 2 is z, so k = 6 is (0, 1, 1).
  for (int k = 0; k < 8; k++) pts.push_back(brVector(k & 1, (k >> 1) & 1, (k >> 2) & 1));
  // Corners run counter-clockwise seen from outside, and fn below lists the outward normals in the
  // same face order. Both tables must change together.
  int const faces[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4},
                           {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
  brVector const fn[6] = {brVector(0, 0, -1), brVector(0, 0, 1), brVector(0, -1, 0),
                          brVector(0, 1, 0), brVector(-1, 0, 0), brVector(1, 0, 0)};
  std::vector<int> idx, nidx;
  std::vector<brVector> norms;
  for (int f = 0; f < 6; f++) {
    for (int c = 0; c < 4; c++) {
      idx.push_back(faces[f][c]);
      nidx.push_back(static_cast<int>(norms.size()));
      norms.push_back(fn[f]);
    }
    // Both lists end each face at the same position, so one position names the same corner in
    // each.
    idx.push_back(-1);
    nidx.push_back(-1);
  }
  return brPolygon(Vecs(pts), Ints(idx), Vecs(norms), brArray<brVector>(), Ints(nidx),
                   brArray<int>(), 1, 1);
}

TEST_F(PolygonTest, SmoothNormKeepsCubeCreases) {
  brPolygon c = Cube();
  brPolygon before = c.Copy();
  // Neighbouring cube faces meet at pi/2, about 1.57. A limit of 1.0 lies below that, so no
  // normals are joined and they must stay exactly equal.
  c.SmoothNorm(1.0);
  for (int i = 0; i < 24; i++) EXPECT_TRUE(c.GetNorm(i).IsSame(before.GetNorm(i), 0.0));
  c.SmoothNorm(0.0);
  for (int i = 0; i < 24; i++) EXPECT_TRUE(c.GetNorm(i).IsSame(before.GetNorm(i), 0.0));
}

TEST_F(PolygonTest, SmoothNormRoundsCubeCorners) {
  brPolygon c = Cube();
  // A limit of 2.0 lies above pi/2, so the three face normals at each corner blend into one unit
  // vector along the cube's diagonal.
  c.SmoothNorm(2.0);
  double r = 1 / std::sqrt(3.0);
  for (int i = 0; i < c.IdxSize(); i++) {
    int k = c.GetIdx(i);
    if (k < 0) continue;
    brVector p = c.GetPnt(k);
    brVector n = c.GetNorm(c.GetNormIdx(i));
    // Maps coordinate 0 to -r and 1 to r: point (1, 0, 1) expects (r, -r, r).
    EXPECT_VEC_NEAR(n, (p.X() * 2 - 1) * r, (p.Y() * 2 - 1) * r, (p.Z() * 2 - 1) * r, 1e-15);
  }
  // Above pi behaves as pi.
  brPolygon d = Cube();
  d.SmoothNorm(10.0);
  EXPECT_VEC_NEAR(d.GetNorm(0), -r, -r, -r, 1e-15);
}

TEST_F(PolygonTest, SmoothNormLeavesSingleCornersAlone) {
  brPolygon p = Tri(brVector(0, 0, 0), brVector(1, 0, 0), brVector(0, 1, 0));
  p.AddNorm(Vecs({brVector(0, 0, 5), brVector(0, 0, 5), brVector(0, 0, 5)}));
  p.AddNormIdx(Ints({0, 1, 2, -1}));
  // No other face touches these corners, so there is nothing to blend, and the length of 5 must
  // survive unnormalised.
  p.SmoothNorm(1.0);
  EXPECT_VEC_NEAR(p.GetNorm(0), 0, 0, 5, 0);
}

}  // namespace
