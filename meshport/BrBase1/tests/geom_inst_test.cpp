// What the element type changes in the container instances.
#include <cstring>

#include "brArray.h"
#include "brBox.h"
#include "brKnot.h"
#include "brMatrix.h"
#include "brPtrAry.h"
#include "geom_fixture.h"

namespace {

class InstanceTest : public GeomTest {};

TEST_F(InstanceTest, OneCharLivesInTheHandle) {
  brArray<char> a(1);
  a[0] = 'q';
  unsigned char word[sizeof(void *)];
  std::memcpy(word, &a, sizeof word);  // the data word leads the handle
  EXPECT_EQ(word[0], 'q');
  for (std::size_t i = 1; i < sizeof word; i++) EXPECT_EQ(word[i], 0);
  brArray<char> b = a;
  b[0] = 'r';
  EXPECT_EQ(a[0], 'q');  // an inline element is copied, not shared
}

TEST_F(InstanceTest, ValueClassesShareTheirBuffers) {
  brArray<double> d(1);
  brArray<double> e = d;
  e[0] = 2.5;
  EXPECT_EQ(d[0], 2.5);  // no inline state for double: one element has a buffer
  EXPECT_EQ(d.Resize(4), 1);
  EXPECT_EQ(d.Data(), e.Data());  // capacity 4 already: grown in place

  brArray<brVector> v(3);
  EXPECT_VEC_NEAR(v[2], 0, 0, 0, 0);  // default-constructed
  brArray<brVector> w = v;
  w[1] = brVector(1, 2, 3);
  EXPECT_EQ(v[1].Y(), 2.0);
  brArray<brVector> c = v.Copy();
  c[1] = brVector();
  EXPECT_EQ(v[1].Y(), 2.0);
  v.Resize(100);  // reallocation through the vector pools
  EXPECT_EQ(v[1].Z(), 3.0);
  EXPECT_EQ(v[99].X(), 0.0);

  brArray<brMatrix> m(2);
  EXPECT_TRUE(m[1].IsUnit(0.0));
  brArray<brKnot> k(5);
  EXPECT_EQ(k[4].Mul(), 0);
  brArray<brBox> b(2);
  EXPECT_EQ(b[0].SpType(), 0);
}

TEST_F(InstanceTest, NestedCopyGoesOneLevelDeep) {
  brArray<brArray<int>> outer(2);
  outer[0] = brArray<int>(3);
  outer[0][0] = 11;
  outer[1] = brArray<int>(1);
  outer[1][0] = 22;
  brArray<brArray<int>> copy = outer.Copy();
  EXPECT_NE(copy.Data(), outer.Data());
  copy[0][0] = 33;
  EXPECT_EQ(outer[0][0], 33);  // inner storage shared
  copy[1][0] = 44;
  EXPECT_EQ(outer[1][0], 22);  // an inline inner array is copied by value
}

class brFace;

TEST_F(InstanceTest, PointerArraysStartNull) {
  brPtrAry<brFace> a(5);
  EXPECT_EQ(a.Size(), 5);
  for (int i = 0; i < 5; i++) EXPECT_EQ(a[i], nullptr);
  brFace *f = reinterpret_cast<brFace *>(&a);
  a[2] = f;
  brPtrAry<brFace> b = a;
  EXPECT_EQ(b[2], f);
  EXPECT_EQ(a.Resize(7), 5);
  EXPECT_EQ(a[6], nullptr);
}

}  // namespace

namespace {

TEST(NoWorldTest, ValueTypesUseTheDefaultTolerances) {
  brEps *saved = brCurEps;
  brCurEps = nullptr;
  brArray<brBox> boxes(3);  // each box reads the distance tolerance
  EXPECT_EQ(boxes[2].BoxTol(), 1e-6);
  EXPECT_TRUE(brVector(1e-7, 0, 0).IsZero(-1));
  brCurEps = saved;
}

TEST(VectorPoolTest, VectorBuffersReturnToTheVectorPools) {
  brVecFlush();
  {
    brArray<brVector> v(7);  // capacity 8: list 1
    v[6] = brVector(1, 2, 3);
  }
  EXPECT_EQ(brVecLists.Held[1], 1);
  brArray<brVector> again(5);
  EXPECT_EQ(brVecLists.Held[1], 0);  // the cached block is taken again
  brVecFlush();
}

}  // namespace
