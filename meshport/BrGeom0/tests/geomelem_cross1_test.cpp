// The level-1 crossings of straight geometry: lines with lines, lines with planes and faces,
// planes with planes, with the parameters their result points carry and their refusals.
#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "../../BrModel0/tests/model_fixture.h"
#include "../../BrModel0/tests/model_test_env.h"
#include "brCross1.h"
#include "brGeomElem.h"

namespace {

brVector V(double x, double y, double z) { return brVector(x, y, z); }

// The 0.0 overload of SetLine makes a 3-D line. Lines in a surface's parameter plane are built in
// the tests with the overload that takes SfData, so this helper does not serve for them.
brCurve Line(brVector const &a, brVector const &b) {
  brCurve c;
  c.SetLine(a, b, 0.0);
  return c;
}

// The parameters a result point carries, in chain order ((u, v) as two values).
std::vector<double> Prms(brPoint const &p) {
  std::vector<double> r;
  // Each companion is reached through the TopDep of the one before it, so the walk follows a
  // single chain. A line crossed with a plane yields three values, u, v and t, while two 3-D lines
  // yield two.
  for (brPoint const *d = p.TopDep(); d; d = d->TopDep()) {
    if (d->SpType() == 1) {
      r.push_back(d->U());
      r.push_back(d->V());
    } else {
      r.push_back(d->T());
    }
  }
  return r;
}

void ExpectPrms(brPoint const &p, std::vector<double> const &want, std::string const &what) {
  std::vector<double> got = Prms(p);
  // The sizes must agree before the loop indexes want. A failed ASSERT leaves this helper but not
  // the calling test, which goes on with its next check.
  ASSERT_EQ(got.size(), want.size()) << what;
  for (std::size_t i = 0; i < got.size(); i++) EXPECT_NEAR(got[i], want[i], 1e-9) << what << " parameter " << i;
}

// Runs f and passes when it throws an E raised by brCross1Int. The handler for E stands before the
// one for brError, so that the wanted error is not taken for a stray one. Checking the file name
// as well tells a refusal by the crossing code from the same error type raised somewhere else.
template <class E> void ExpectFrom(std::function<void()> const &f, char const *what) {
  try {
    f();
    ADD_FAILURE() << what << ": nothing thrown";
  } catch (E const &e) {
    EXPECT_STREQ(e.File(), "brCross1Int") << what;
  } catch (brError const &e) {
    ADD_FAILURE() << what << ": another error from " << e.File() << " " << e.Line();
  }
}

// A free plane over [x0, x1] x [y0, y1] at height z (parameters follow x and y).
brSurface Flat(double x0, double y0, double x1, double y1, double z = 0.0) {
  brSurface s;
  // The limits map to parameters from 0 to 1, not to lengths: on Flat(0, 0, 2, 2) the point (0.5,
  // 1, 0) has u = 0.25 and v = 0.5.
  s.SetPlane(1, 1, V(0, 0, z), V(1, 0, 0), V(0, 1, 0), V(0, 0, 1), x0, y0, x1, y1);
  return s;
}

}  // namespace

// Fixture that puts a brCross1 in the world's crossing cell for the length of a test, so that
// CrossCv, CrossSf and CrossSfEx called on curves and surfaces end up in the library under test.
class Cross1Test : public ModelTest {
protected:
  void SetUp() override {
    ModelTest::SetUp();
    world->CrossCell.InUse = &lib;
  }
  void TearDown() override {
    // The cell points at a member of this fixture, so it is cleared while that member still lives.
    // Otherwise the world would be left with a dangling pointer.
    world->CrossCell.InUse = nullptr;
    ModelTest::TearDown();
  }
  // Faces in the xy plane from loops of corner indices (the first loop the outer one); with
  // twin set every face also gets its back face, so that each edge has both half-edges.
  brShell *Faces(std::vector<brVector> const &pts, std::vector<std::vector<int>> const &loops, bool twin) {
    std::vector<ModelFixture::Face> faces = {loops};
    if (twin) {
      ModelFixture::Face back;
      // The loop is copied by value because it is reversed in place while the front face still
      // needs its own order. Corners 0, 1, 2, 3 become 3, 2, 1, 0, so the back face runs along the
      // same edges in the opposite sense.
      for (std::vector<int> l : loops) {
        std::reverse(l.begin(), l.end());
        back.push_back(l);
      }
      faces.push_back(back);
    }
    return ModelFixture::Build(model, pts, faces, ModelFixture::Options{true, true, false});
  }
  brFace *Square(double size, bool hole) {
    std::vector<brVector> pts = {V(0, 0, 0), V(size, 0, 0), V(size, size, 0), V(0, size, 0),
                                 V(1, 1, 0),   V(2, 1, 0),    V(2, 2, 0),       V(1, 2, 0)};
    std::vector<std::vector<int>> loops = {{0, 1, 2, 3}};
    // The hole is listed against the sense of the outer loop: (1, 1), (1, 2), (2, 2), (2, 1) is
    // clockwise where the outer corners run counter-clockwise. The size has to exceed 2 for the
    // hole to lie inside the square.
    if (hole) loops.push_back({4, 7, 6, 5});
    return Faces(pts, loops, false)->TopFc();
  }
  brCross1 lib;
};

TEST_F(Cross1Test, LinesWithLines) {
  struct Case {
    char const *what;
    brVector a0, a1, b0, b1;
    // Expected answer: 3 for a crossing in one point, including collinear lines that merely touch
    // end to end; 1 for a shared stretch or an operand shrunk to a point; 0 for no contact.
    int code;
    std::vector<brVector> at;
    // For each point, the parameter on the first line and then on the second. In the collinear
    // overlap of x 0..2 with x 1..3, the point x = 2 is the end of the first (1) and halfway along
    // the second (0.5), and x = 1 is halfway along the first (0.5) and the start of the second
    // (0). A line without length reports 0.5.
    std::vector<std::vector<double>> prms;
  } const cases[] = {
      {"interiors", V(0, 0, 0), V(2, 0, 0), V(1, -1, 0), V(1, 1, 0), 3, {V(1, 0, 0)}, {{0.5, 0.5}}},
      {"one end of each", V(0, 0, 0), V(1, 0, 0), V(1, 0, 0), V(1, 1, 0), 3, {V(1, 0, 0)}, {{1, 0}}},
      {"end on an interior", V(0, 0, 0), V(2, 0, 0), V(1, 0, 0), V(1, 1, 0), 3, {V(1, 0, 0)}, {{0.5, 0}}},
      {"collinear overlap", V(0, 0, 0), V(2, 0, 0), V(1, 0, 0), V(3, 0, 0), 1, {V(2, 0, 0), V(1, 0, 0)},
       {{1, 0.5}, {0.5, 0}}},
      {"collinear inside", V(0, 0, 0), V(4, 0, 0), V(3, 0, 0), V(1, 0, 0), 1, {V(3, 0, 0), V(1, 0, 0)},
       {{0.75, 0}, {0.25, 1}}},
      {"collinear touching", V(0, 0, 0), V(1, 0, 0), V(1, 0, 0), V(2, 0, 0), 3, {V(1, 0, 0)}, {{1, 0}}},
      {"collinear apart", V(0, 0, 0), V(1, 0, 0), V(2, 0, 0), V(3, 0, 0), 0, {}, {}},
      {"parallel", V(0, 0, 0), V(1, 0, 0), V(0, 1, 0), V(1, 1, 0), 0, {}, {}},
      {"skew apart", V(0, 0, 0), V(2, 0, 0), V(1, -1, 1), V(1, 1, 1), 0, {}, {}},
      {"beyond the end", V(0, 0, 0), V(1, 0, 0), V(1.5, -1, 0), V(1.5, 1, 0), 0, {}, {}},
      // The nearest point lies just beyond the end of the first line, within its tolerance.
      {"snapped to the end", V(0, 0, 0), V(1, 0, 0), V(1 + 5e-7, -1, 0), V(1 + 5e-7, 1, 0), 3, {V(1, 0, 0)},
       {{1, 0.5}}},
      {"second is a point", V(0, 0, 0), V(2, 0, 0), V(0.5, 0, 0), V(0.5, 0, 0), 1, {V(0.5, 0, 0)},
       {{0.25, 0.5}}},
      {"first is a point", V(0.5, 0, 0), V(0.5, 0, 0), V(0, 0, 0), V(2, 0, 0), 1, {V(0.5, 0, 0)},
       {{0.5, 0.25}}},
      {"both points", V(1, 1, 1), V(1, 1, 1), V(1, 1, 1), V(1, 1, 1), 1, {V(1, 1, 1)}, {{0.5, 0.5}}},
      {"point off the line", V(0, 0, 0), V(2, 0, 0), V(0.5, 1, 0), V(0.5, 1, 0), 0, {}, {}},
  };
  for (Case const &k : cases) {
    brCurve a = Line(k.a0, k.a1), b = Line(k.b0, k.b1);
    brArray<brPoint> out;
    out.Insert(brPoint(), -1);  // emptied first
    EXPECT_EQ(a.CrossCv(b, &out), k.code) << k.what;
    ASSERT_EQ(out.Size(), static_cast<int>(k.at.size())) << k.what;
    for (int i = 0; i < out.Size(); i++) {
      EXPECT_TRUE(out[i].PosPrm().IsSame(k.at[static_cast<std::size_t>(i)], 1e-6)) << k.what;
      // This is the check that proves the snapping. The position test allows 1e-6 and would accept
      // 1 + 5e-7 as well, but an unsnapped parameter of 1.0000005 misses 1 by far more than 1e-9.
      ExpectPrms(out[i], k.prms[static_cast<std::size_t>(i)], k.what);
      ASSERT_TRUE(out[i].TopDep() && out[i].TopDep()->TopDep()) << k.what;
      // The chain keeps the order of the operands, first curve and then second. The data pointers
      // are compared, so a companion on an equal but separate curve would fail.
      EXPECT_EQ(out[i].TopDep()->BaseCv(), a.CvData()) << k.what;
      EXPECT_EQ(out[i].TopDep()->TopDep()->BaseCv(), b.CvData()) << k.what;
    }
    // Without an output array the answer must be the same, so callers may ask just whether and how
    // the lines meet.
    EXPECT_EQ(a.CrossCv(b, nullptr), k.code) << k.what;
  }
}

TEST_F(Cross1Test, ReversedCurvesAndParameterSpaceLines) {
  // A curve running against its datum gives the datum's parameter.
  brCurve a = Line(V(0, 0, 0), V(4, 0, 0)), b = Line(V(1, -1, 0), V(1, 1, 0));
  // The crossing at x = 1 lies a quarter along a but three quarters along r. The expected 0.25
  // shows that the companion refers to the shared datum and not to the direction of the curve that
  // was asked.
  brCurve r = a.Reversed();
  brArray<brPoint> out;
  ASSERT_EQ(r.CrossCv(b, &out), 3);
  ExpectPrms(out[0], {0.25, 0.5}, "reversed");
  // Lines in one surface's parameter plane: the crossing is a (u, v) point without companions.
  brSurface s = Flat(0, 0, 1, 1);
  brCurve p, q;
  p.SetLine(V(0, 0, 0), V(1, 1, 0), s.SfData());
  q.SetLine(V(0, 1, 0), V(1, 0, 0), s.SfData());
  // The array still holds the point of the crossing before, so the size of 1 checked next also
  // shows that CrossCv replaces earlier results and does not add to them.
  ASSERT_EQ(p.CrossCv(q, &out), 3);
  ASSERT_EQ(out.Size(), 1);
  EXPECT_EQ(out[0].SpType(), 1);
  EXPECT_TRUE(out[0].PosPrm().IsSame(V(0.5, 0.5, 0), 1e-12));
  EXPECT_FALSE(out[0].TopDep());
}

TEST_F(Cross1Test, CurvedOrMismatchedOperandsAreRefused) {
  brCurve line = Line(V(0, 0, 0), V(1, 0, 0)), bez;
  brVector arch[4] = {V(0, 0, 0), V(0, 1, 0), V(1, 1, 0), V(1, 0, 0)};
  bez.SetBez3(arch, 0.0);
  brSurface s = Flat(0, 0, 1, 1), other = Flat(0, 0, 2, 2), greg;
  brVector net[16];
  // A 4 by 4 net: i % 4 gives the column and the integer division i / 4 the row. The height cycles
  // through 0, 0.1 and 0.2, which keeps the patch from being flat; point 5, for example, is (1, 1,
  // 0.2).
  for (int i = 0; i < 16; i++) net[i] = V(i % 4, i / 4, 0.1 * (i % 3));
  greg.SetGreg3(net, 1);
  brCurve uv, uv2;
  uv.SetLine(V(0, 0, 0), V(1, 1, 0), s.SfData());
  uv2.SetLine(V(0, 1, 0), V(1, 0, 0), other.SfData());
  brArray<brPoint> out, two;
  // Two points are supplied because CrossSfEx answers 0 for fewer, and here the type of the first
  // surface has to be the reason for the refusal.
  two.Insert(brPoint(new brPtData(V(0, 0, 0), 0), 0.0), -1);
  two.Insert(brPoint(new brPtData(V(1, 0, 0), 0), 0.0), -1);
  ExpectFrom<brErrInvCvType>([&] { line.CrossCv(bez, &out); }, "Bezier second");
  ExpectFrom<brErrInvCvType>([&] { bez.CrossCv(line, &out); }, "Bezier first");
  ExpectFrom<brErrInvSpType>([&] { line.CrossCv(uv, &out); }, "3-D with (u, v)");
  // Both lines are parameter-space lines, so their kinds agree. The refusal comes from their (u,
  // v) belonging to two different planes, where equal numbers mean different places.
  ExpectFrom<brErrInvSfData>([&] { uv.CrossCv(uv2, &out); }, "two base surfaces");
  ExpectFrom<brErrInvSfType>([&] { greg.CrossCv(line, &out); }, "patch with a line");
  ExpectFrom<brErrInvCvType>([&] { s.CrossCv(bez, &out); }, "plane with a Bezier");
  ExpectFrom<brErrInvSpType>([&] { s.CrossCv(uv, &out); }, "plane with a (u, v) line");
  // The operand types are checked even when no output is asked for.
  ExpectFrom<brErrInvSfType>([&] { s.CrossSf(greg, nullptr); }, "plane with a patch");
  ExpectFrom<brErrInvSfType>([&] { greg.CrossSfEx(s, two, nullptr, nullptr, nullptr); }, "patch first");
  // The one array was handed to all the refused curve crossings above, so a size of 0 means that
  // none of them left a partial result behind.
  EXPECT_EQ(out.Size(), 0);
}

TEST_F(Cross1Test, LinesWithAFreePlane) {
  brSurface s = Flat(0, 0, 2, 2);
  struct Case {
    char const *what;
    brVector a, b;
    // Expected answer: 3 when the line pierces the plane within its limits, 1 when it lies in the
    // plane and gives points, 0 otherwise. A line lying wholly inside also answers 0, since it
    // meets no side, whereas a line shrunk to a point inside answers 1 with that point.
    int code;
    std::vector<brVector> at;
    // In the case "across" the line runs from x = -1 to x = 3, so the side at x = 2 is met at 3/4
    // = 0.75 and the side at x = 0 at 1/4 = 0.25. The point with the larger parameter comes first
    // because the sides, not the line, set the order.
    std::vector<std::vector<double>> prms;  // u, v, then the line's parameter
  } const cases[] = {
      {"piercing inside", V(0.5, 1, -1), V(0.5, 1, 1), 3, {V(0.5, 1, 0)}, {{0.25, 0.5, 0.5}}},
      {"piercing at its start", V(0.5, 1, 0), V(0.5, 1, 1), 3, {V(0.5, 1, 0)}, {{0.25, 0.5, 0}}},
      {"piercing outside", V(3, 1, -1), V(3, 1, 1), 0, {}, {}},
      {"stopping short", V(0.5, 1, 1), V(0.5, 1, 2), 0, {}, {}},
      {"parallel above", V(0, 1, 1), V(2, 1, 1), 0, {}, {}},
      // In the plane: the sides it crosses in the order v = 0, u = 1, v = 1, u = 0.
      {"across", V(-1, 1, 0), V(3, 1, 0), 1, {V(2, 1, 0), V(0, 1, 0)}, {{1, 0.5, 0.75}, {0, 0.5, 0.25}}},
      {"into it", V(-1, 1, 0), V(1, 1, 0), 1, {V(0, 1, 0), V(1, 1, 0)}, {{0, 0.5, 0.5}, {0.5, 0.5, 1}}},
      {"wholly inside", V(0.5, 0.5, 0), V(1.5, 1.5, 0), 0, {}, {}},
      {"a point inside", V(1, 1, 0), V(1, 1, 0), 1, {V(1, 1, 0)}, {{0.5, 0.5, 0.5}}},
  };
  for (Case const &k : cases) {
    brCurve c = Line(k.a, k.b);
    brArray<brPoint> out;
    EXPECT_EQ(s.CrossCv(c, &out), k.code) << k.what;
    ASSERT_EQ(out.Size(), static_cast<int>(k.at.size())) << k.what;
    for (int i = 0; i < out.Size(); i++) {
      EXPECT_TRUE(out[i].PosPrm().IsSame(k.at[static_cast<std::size_t>(i)], 1e-6)) << k.what;
      ExpectPrms(out[i], k.prms[static_cast<std::size_t>(i)], k.what);
      EXPECT_EQ(out[i].TopDep()->BaseSf(), s.SfData()) << k.what;
    }
  }
}

TEST_F(Cross1Test, LinesWithAFaceAndItsHole) {
  brFace *f = Square(4, true);
  // The surface is taken from the face, so its loops bound it, hole included, where a free plane
  // is bounded by its parameter limits.
  brSurface const &s = *f->FcSf();
  struct Case {
    char const *what;
    brVector a, b;
    // A non-zero outer leaves the hole out of account: the line through (1.5, 1.5) answers 0 with
    // outer 0 and 3 with outer 1.
    int outer, code;
    std::vector<brVector> at;
  } const cases[] = {
      // Crossings in any order (the walk follows the face's loops), ends last.
      {"across the face", V(-1, 3, 0), V(5, 3, 0), 0, 1, {V(0, 3, 0), V(4, 3, 0)}},
      {"across the hole", V(-1, 1.5, 0), V(5, 1.5, 0), 0, 1, {V(0, 1.5, 0), V(1, 1.5, 0), V(2, 1.5, 0), V(4, 1.5, 0)}},
      {"across, outer loop only", V(-1, 1.5, 0), V(5, 1.5, 0), 1, 1, {V(0, 1.5, 0), V(4, 1.5, 0)}},
      {"ending inside", V(-1, 3, 0), V(3, 3, 0), 0, 1, {V(0, 3, 0), V(3, 3, 0)}},
      {"inside, crossing nothing", V(2.5, 2.5, 0), V(3.5, 3.5, 0), 0, 0, {}},
      {"piercing the face", V(3, 3, -1), V(3, 3, 1), 0, 3, {V(3, 3, 0)}},
      {"piercing the hole", V(1.5, 1.5, -1), V(1.5, 1.5, 1), 0, 0, {}},
      {"piercing the hole, outer loop only", V(1.5, 1.5, -1), V(1.5, 1.5, 1), 1, 3, {V(1.5, 1.5, 0)}},
      {"piercing beside the face", V(6, 6, -1), V(6, 6, 1), 0, 0, {}},
  };
  for (Case const &k : cases) {
    brCurve c = Line(k.a, k.b);
    brArray<brPoint> out;
    EXPECT_EQ(s.CrossCv(c, &out, k.outer), k.code) << k.what;
    ASSERT_EQ(out.Size(), static_cast<int>(k.at.size())) << k.what;
    // The result order depends on how the face's loops are walked, so a copy is sorted by x to
    // match the tables, which list their points by rising x. No case has two points with the same
    // x, which makes the sorted order unambiguous.
    std::vector<brPoint> byX(out.Data(), out.Data() + out.Size());
    std::sort(byX.begin(), byX.end(), [](brPoint const &x, brPoint const &y) { return x.X() < y.X(); });
    for (std::size_t i = 0; i < byX.size(); i++) {
      brPoint const &p = byX[i];
      EXPECT_TRUE(p.PosPrm().IsSame(k.at[i], 1e-6)) << k.what;
      // (u, v) on the face's plane first, then the line's parameter.
      ASSERT_TRUE(p.TopDep() && p.TopDep()->TopDep()) << k.what;
      brVector foot;
      // Evaluating the companion's (u, v) back to space checks it without assuming how the face's
      // plane is parametrised.
      s.Eval(p.TopDep()->U(), p.TopDep()->V(), &foot, nullptr, nullptr, nullptr);
      EXPECT_TRUE(foot.IsSame(p.PosPrm(), 1e-9)) << k.what;
      double t = p.TopDep()->TopDep()->T();
      // The line's parameter is checked the same way. For "across the face" the point x = 0 needs
      // t = 1/6, as -1 + 6/6 = 0.
      EXPECT_TRUE((k.a + t * (k.b - k.a)).IsSame(p.PosPrm(), 1e-9)) << k.what;
    }
  }
}

TEST_F(Cross1Test, PlanesWithPlanes) {
  struct Case {
    char const *what;
    brSurface a, b;
    int code;
    // The ends of the expected segments, in result order. For crossing planes the order within a
    // pair counts too: normal z across normal x gives +y, so the segment runs from y = 0.5 to 1.5,
    // and swapping the operands turns it round.
    std::vector<std::pair<brVector, brVector>> segs;
  };
  brSurface upright;  // x = 1, y in [0.5, 1.5], z in [-1, 1]
  upright.SetPlane(1, 1, V(1, 0, 0), V(0, 1, 0), V(0, 0, 1), V(1, 0, 0), 0.5, -1, 1.5, 1);
  brSurface wide;  // x = 1, y in [-1, 3]: beyond the square on both sides
  wide.SetPlane(1, 1, V(1, 0, 0), V(0, 1, 0), V(0, 0, 1), V(1, 0, 0), -1, -1, 3, 1);
  brSurface high;  // x = 1, z in [0.5, 1]: above the square
  high.SetPlane(1, 1, V(1, 0, 0), V(0, 1, 0), V(0, 0, 1), V(1, 0, 0), 0, 0.5, 2, 1);
  std::vector<Case> cases = {
      // Along the crossing line, in the sense of the first normal across the second.
      {"crossing", Flat(0, 0, 2, 2), upright, 3, {{V(1, 0.5, 0), V(1, 1.5, 0)}}},
      {"crossing, other order", upright, Flat(0, 0, 2, 2), 3, {{V(1, 1.5, 0), V(1, 0.5, 0)}}},
      {"crossing wide", Flat(0, 0, 2, 2), wide, 3, {{V(1, 0, 0), V(1, 2, 0)}}},
      {"apart", Flat(0, 0, 2, 2), high, 0, {}},
      {"parallel", Flat(0, 0, 2, 2), Flat(0, 0, 2, 2, 1), 0, {}},
      {"coplanar overlap",
       Flat(0, 0, 2, 2),
       Flat(1, 1, 3, 3),
       1,
       {{V(2, 1, 0), V(2, 2, 0)}, {V(1, 2, 0), V(2, 2, 0)}, {V(1, 1, 0), V(2, 1, 0)}, {V(1, 1, 0), V(1, 2, 0)}}},
      {"coplanar apart", Flat(0, 0, 1, 1), Flat(2, 2, 3, 3), 0, {}},
  };
  for (Case const &k : cases) {
    brArray<brCurve> out;
    EXPECT_EQ(k.a.CrossSf(k.b, &out), k.code) << k.what;
    ASSERT_EQ(out.Size(), static_cast<int>(k.segs.size())) << k.what;
    for (int i = 0; i < out.Size(); i++) {
      brVector s = out[i].StrPnt(), e = out[i].EndPnt();
      auto const &want = k.segs[static_cast<std::size_t>(i)];
      bool same = s.IsSame(want.first, 1e-6) && e.IsSame(want.second, 1e-6);
      // Coplanar boundaries run along the boundary lines, whose sense is theirs.
      bool swapped = k.code == 1 && s.IsSame(want.second, 1e-6) && e.IsSame(want.first, 1e-6);
      EXPECT_TRUE(same || swapped) << k.what << " segment " << i << ": " << s.X() << " " << s.Y() << " " << s.Z()
                                   << " to " << e.X() << " " << e.Y() << " " << e.Z();
      EXPECT_EQ(out[i].CvType(), 1);
    }
  }
}

TEST_F(Cross1Test, FacesWithHolesAndNotchesTestSegmentMidpoints) {
  brSurface cut;  // x = 1.5, y in [-1, 5], z in [-1, 1]
  // The plane reaches past the face at both ends, so the face alone limits the segments. On x =
  // 1.5 the hole takes away y from 1 to 2, leaving 0..1 and 2..4.
  cut.SetPlane(1, 1, V(1.5, 0, 0), V(0, 1, 0), V(0, 0, 1), V(1, 0, 0), -1, -1, 5, 1);
  brFace *holed = Square(4, true);
  brArray<brCurve> out;
  ASSERT_EQ(holed->FcSf()->CrossSf(cut, &out), 3);
  ASSERT_EQ(out.Size(), 2);  // the stretch over the hole is left out
  double total = 0.0;
  for (int i = 0; i < 2; i++) {
    brVector m = (out[i].StrPnt() + out[i].EndPnt()) / 2.0;
    EXPECT_TRUE(m.Y() < 1 || m.Y() > 2) << m.Y();
    total += (out[i].EndPnt() - out[i].StrPnt()).Length();
  }
  // The lengths 1 and 2 add up to 3. Together with the midpoint checks this rules out a segment
  // that covers the hole or stops short.
  EXPECT_NEAR(total, 3.0, 1e-6);
  // Only the outer loop: one segment straight across.
  ASSERT_EQ(holed->FcSf()->CrossSf(cut, &out, 1), 3);
  ASSERT_EQ(out.Size(), 1);
  EXPECT_NEAR((out[0].EndPnt() - out[0].StrPnt()).Length(), 4.0, 1e-6);

  // A U-shaped face: the line y = 3 runs out of it across the notch and back in.
  std::vector<brVector> u = {V(0, 0, 0), V(6, 0, 0), V(6, 4, 0), V(4, 4, 0),
                             V(4, 2, 0), V(2, 2, 0), V(2, 4, 0), V(0, 4, 0)};
  brShell *sh = Faces(u, {{0, 1, 2, 3, 4, 5, 6, 7}}, true);
  brSurface across;  // y = 3
  // Here u runs along z and v along x, so the limits mean z from -1 to 1 and x from -1 to 7, wider
  // than the U.
  across.SetPlane(1, 1, V(0, 3, 0), V(0, 0, 1), V(1, 0, 0), V(0, 1, 0), -1, -1, 1, 7);
  // Front and back face are both cut, since their loops run in opposite senses. At y = 3 the arms
  // cover x 0..2 and 4..6, so the midpoints lie at 1 and 5 and each length is 2; none of these
  // checks depends on the segment's direction.
  for (brFace *f = sh->TopFc(); f; f = f->NextFc()) {
    ASSERT_EQ(f->FcSf()->CrossSf(across, &out), 3);
    ASSERT_EQ(out.Size(), 2);
    for (int i = 0; i < 2; i++) {
      brVector m = (out[i].StrPnt() + out[i].EndPnt()) / 2.0;
      EXPECT_TRUE(m.X() < 2 || m.X() > 4) << m.X();
      EXPECT_NEAR((out[i].EndPnt() - out[i].StrPnt()).Length(), 2.0, 1e-6);
    }
  }
  // A square (convex) face keeps its one segment without midpoint tests.
  brShell *sq = Faces({V(0, 0, 0), V(4, 0, 0), V(4, 4, 0), V(0, 4, 0)}, {{0, 1, 2, 3}}, true);
  ASSERT_EQ(sq->TopFc()->FcSf()->CrossSf(across, &out), 3);
  ASSERT_EQ(out.Size(), 1);
}

TEST_F(Cross1Test, SegmentsFromGivenPoints) {
  brSurface a = Flat(0, 0, 2, 2), b;
  b.SetPlane(1, 1, V(1, 0, 0), V(0, 1, 0), V(0, 0, 1), V(1, 0, 0), 0.5, -1, 1.5, 1);
  auto pt = [](brVector const &v) { return brPoint(new brPtData(v, 0), 0.0); };
  brArray<brPoint> pts;
  pts.Insert(pt(V(1, 1.5, 0)), -1);
  pts.Insert(pt(V(5, 5, 5)), -1);  // off the line: left out
  pts.Insert(pt(V(1, 0.5, 0)), -1);
  pts.Insert(pt(V(1, 1, 0)), -1);
  brArray<brCurve> cs;
  brArray<int> first, second;
  // A stale entry, so that the size of 2 checked below also proves that the index arrays are
  // emptied first.
  first.Insert(7, -1);
  // CrossSfEx orders the usable points along the crossing line and joins neighbours; first and
  // second give the indices in pts of each segment's ends. The line runs towards +y, so the order
  // is 2 (y = 0.5), 3 (y = 1), 0 (y = 1.5), which gives the segments 2 to 3 and 3 to 0.
  ASSERT_EQ(a.CrossSfEx(b, pts, &cs, &first, &second), 3);
  ASSERT_EQ(cs.Size(), 2);
  EXPECT_EQ(first.Size(), 2);
  EXPECT_EQ(first[0], 2);
  EXPECT_EQ(second[0], 3);
  EXPECT_EQ(first[1], 3);
  EXPECT_EQ(second[1], 0);
  // Coinciding neighbours: skipped, or refused when strict (the outputs stay empty).
  pts.Insert(pt(V(1, 1 + 1e-8, 0)), -1);
  ASSERT_EQ(a.CrossSfEx(b, pts, &cs, &first, &second), 3);
  EXPECT_EQ(cs.Size(), 2);
  // The last argument turns on the strict mode. The arrays hold two entries from the call before,
  // so the empty sizes checked next mean that they were cleared although the call threw.
  EXPECT_THROW(a.CrossSfEx(b, pts, &cs, &first, &second, 0, 1), brErrInvPoint);
  EXPECT_EQ(cs.Size(), 0);
  EXPECT_EQ(first.Size(), 0);
  EXPECT_EQ(second.Size(), 0);
  // Fewer than two points.
  brArray<brPoint> one;
  one.Insert(pt(V(1, 1, 0)), -1);
  first.Insert(1, -1);
  EXPECT_EQ(a.CrossSfEx(b, one, &cs, &first, &second), 0);
  EXPECT_EQ(first.Size(), 0);
}

TEST_F(Cross1Test, CoplanarFaceWithACurvedEdgeIsRefused) {
  // A square face whose last edge is a cubic: its boundary cannot be read as a line.
  std::vector<brVector> pts = {V(0, 0, 0), V(2, 0, 0), V(2, 2, 0), V(0, 2, 0)};
  brShell *sh = ModelFixture::Build(model, pts, {{{0, 1, 2, 3}}}, ModelFixture::Options{true, true, false});
  brFace *f = sh->TopFc();
  for (brEdge *e = sh->TopEd(); e; e = e->NextEd()) {
    brHalf *lf = e->LfHf();
    brVector a = lf->HfVx()->VxPt()->PosPrm(), b = lf->NextHf()->HfVx()->VxPt()->PosPrm();
    // Picks the edge from (0, 2, 0) back to (0, 0, 0). A tolerance of 0 is enough because the
    // corner coordinates are small whole numbers taken straight from pts.
    if (!a.IsSame(V(0, 2, 0), 0)) continue;
    // The edge already has a line from the fixture, which has to go before the cubic is attached
    // in its place.
    brGmBuild::KillCurve(e);
    brCurve *c = new brCurve;
    // The inner control points sit at the thirds of the edge, moved by 0.1 in x: (0.1, 4/3, 0) and
    // (0.1, 2/3, 0). The ends stay on the vertices, so the loop remains closed, while the middle
    // of the edge bulges by 0.75 * 0.1 = 0.075.
    brVector q[4] = {a, a + (b - a) / 3.0 + V(0.1, 0, 0), a + 2.0 * (b - a) / 3.0 + V(0.1, 0, 0), b};
    c->SetBez3(q, 0.0);
    brGmBuild::AttachCurve(e, c);
  }
  brSurface other = Flat(1, 1, 3, 3);
  brArray<brPoint> two;
  // The two points are the ends of the overlap's side on x = 2, which lies on a straight edge. The
  // refusal therefore comes from the curved edge elsewhere in the boundary.
  two.Insert(brPoint(new brPtData(V(2, 1, 0), 0), 0.0), -1);
  two.Insert(brPoint(new brPtData(V(2, 2, 0), 0), 0.0), -1);
  brArray<brCurve> cs;
  brArray<int> first, second;
  ExpectFrom<brErrInvCvType>([&] { f->FcSf()->CrossSfEx(other, two, &cs, &first, &second); }, "face first");
  // With the face as second operand the refusal must be the same, since coplanar surfaces need
  // both boundaries.
  ExpectFrom<brErrInvCvType>([&] { other.CrossSfEx(*f->FcSf(), two, &cs, &first, &second); }, "face second");
  EXPECT_EQ(cs.Size(), 0);
  EXPECT_EQ(first.Size(), 0);
  // Crossing planes do not read the edges: the crossing line alone decides.
  brSurface upright;
  upright.SetPlane(1, 1, V(2, 0, 0), V(0, 1, 0), V(0, 0, 1), V(1, 0, 0), 0, -1, 3, 1);
  EXPECT_EQ(f->FcSf()->CrossSfEx(upright, two, &cs, &first, &second), 3);
  EXPECT_EQ(cs.Size(), 1);
}
