// The level-1 curve library's composite forms and its reading of composite curve records.
#include <cmath>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "../../BrModel0/tests/model_test_env.h"
#include "brCvCompo.h"
#include "brCvLib0.h"
#include "brError.h"

namespace {

// Exercises the level-1 curve library from a shared set of knots, points and derivatives. The
// builds are checked first for composite type, space type and tolerance, then the forms that
// return one curve per segment are compared with the joint data they came from. Last, built curves
// are printed to records, read back and compared, and shortened records are fed to the same
// reader. Each test gets its own fixture object, so no test depends on another having run.
constexpr double kPi = 3.14159265358979323846;

// A braced list cannot deduce T, so calls that pass one directly must spell it out, as in
// Arr<double>({1.0}).
template <class T> brArray<T> Arr(std::vector<T> const &v) { return brArray<T>(v.data(), static_cast<int>(v.size())); }

// Print hands over a malloc buffer that the caller must free. The string is built from the
// reported length, so zero bytes inside a record do not cut it short.
std::string Record(brCurve const &c, int mode) {
  int len = 0;
  char *b = c.Print(mode, &len);
  std::string r(b, static_cast<std::size_t>(len));
  std::free(b);
  return r;
}

}  // namespace

class CvCompoLibTest : public ModelTest {
protected:
  brCvLib1 lib;
  // Five control points of a cubic need 5 + 4 = 9 knots. The single interior knot 0.4 splits the
  // curve into two spans.
  std::vector<double> knots = {0, 0, 0, 0, 0.4, 1, 1, 1, 1};
  std::vector<brVector> ctl = {brVector(0, 0, 0), brVector(1, 2, 0), brVector(2, 2, 1), brVector(3, 0, 0),
                               brVector(4, 1, 0)};
  // pts, ders and prms are parallel: entry i of each describes the same joint, so they must keep
  // equal lengths.
  std::vector<brVector> pts = {brVector(0, 0, 0), brVector(1, 1, 0), brVector(2, 0, 0)};
  std::vector<brVector> ders = {brVector(2, 2, 0), brVector(2, 0, 0), brVector(2, -2, 0)};
  std::vector<double> prms = {0, 0.5, 1};
};

TEST_F(CvCompoLibTest, EveryFormBuildsACompositeOfItsSpaceType) {
  // The typed null pointer selects the overloads that take a base surface. Those report space type
  // 1 even though the base is null.
  brSfData *base = nullptr;
  // Two tangents for each of the two segments, hence four for three points.
  std::vector<brVector> tans = {brVector(3, 3, 0), brVector(3, 0, 0), brVector(3, 0, 0), brVector(3, -3, 0)};
  std::vector<brVector> mids = {brVector(0.5, 0.7, 0), brVector(1.5, 0.7, 0)};
  struct Case {
    char const *what;
    std::function<brCurve()> make;
    int sp;
  } cases[] = {
      {"CompoIdx base", [&] { return lib.CompoIdx(5, knots.data(), ctl.data(), 0.0, base); }, 1},
      {"CompoIdx 3-D", [&] { return lib.CompoIdx(5, knots.data(), ctl.data(), 0.0, 0.125); }, 0},
      {"CompoCnt base", [&] { return lib.CompoCnt(2, Arr(pts), Arr(tans), Arr(mids), 0.0, base); }, 1},
      {"CompoCnt 3-D", [&] { return lib.CompoCnt(2, Arr(pts), Arr(tans), brArray<brVector>(), 0.0, 0.125); }, 0},
      {"CompoPntEx base", [&] { return lib.CompoPntEx(Arr(prms), Arr(pts), Arr(ders), Arr(mids), 0.0, base); }, 1},
      {"CompoPntEx 3-D", [&] { return lib.CompoPntEx(Arr(prms), Arr(pts), Arr(ders), Arr(mids), 0.0, 0.125); }, 0},
      {"CompoPnt base", [&] { return lib.CompoPnt(Arr(prms), Arr(pts), Arr(ders), 0.0, base); }, 1},
      {"CompoPnt 3-D", [&] { return lib.CompoPnt(Arr(prms), Arr(pts), Arr(ders), 0.0, 0.125); }, 0},
      {"CompoVec base", [&] { return lib.CompoVec(brVector(1, 0, 0), brVector(), brVector(0, 0, 1), Arr<double>({kPi / 2}), 0.0, base); }, 1},
      {"CompoVec 3-D", [&] { return lib.CompoVec(brVector(1, 0, 0), brVector(), brVector(0, 0, 1), Arr<double>({kPi / 2}), 0.0, 0.125); }, 0},
  };
  for (auto const &c : cases) {
    brCurve cv = c.make();
    // A fatal check, because the segment count below is read through this pointer.
    ASSERT_NE(cv.CvData(), nullptr) << c.what;
    EXPECT_EQ(cv.CvType(), 3) << c.what;
    EXPECT_EQ(cv.SpType(), c.sp) << c.what;
    EXPECT_GE(static_cast<brCvCompo *>(cv.CvData())->SegNum(), 1) << c.what;
    // 0.125 is exact in binary, so the tolerance can be compared for equality.
    if (c.sp == 0) EXPECT_EQ(cv.CvTol(), 0.125) << c.what;
  }
  // Errors of the builds pass through.
  EXPECT_THROW(lib.CompoVec(brVector(0, 0, 1), brVector(), brVector(0, 0, 1), Arr<double>({1.0}), 0.0, 0.0),
               brErrInvVector);
  // The arrays are long enough; it is the count of 2 that is refused, since a cubic needs at least
  // four control points.
  EXPECT_THROW(lib.CompoIdx(2, knots.data(), ctl.data(), 0.0, 0.0), brErrInvParam);
}

TEST_F(CvCompoLibTest, KnotFormsGiveOneCubicPerSegment) {
  brArray<double> k;
  brArray<brVector> jp, jd;
  brArray<brCurve> segs = lib.CompoPntKnot(Arr(prms), Arr(pts), Arr(ders), 0.0, 0.0, &k, &jp, &jd);
  ASSERT_EQ(segs.Size(), 2);
  ASSERT_EQ(k.Size(), 3);
  for (int i = 0; i < 2; i++) {
    EXPECT_EQ(segs[i].CvType(), 2);
    EXPECT_LT((segs[i].StrPnt() - pts[i]).Length(), 1e-15);
    // Together with the start check this shows that neighbouring segments meet at pts[i + 1].
    EXPECT_LT((segs[i].EndPnt() - pts[i + 1]).Length(), 1e-15);
    // Each segment's derivative is the joint derivative scaled to its interval.
    EXPECT_LT((segs[i].CvData()->StrVec() - ders[i] * (k[i + 1] - k[i])).Length(), 1e-12);
  }
  // The joint derivatives come out in the scale of the whole curve. With knots 0, 0.5, 1 the first
  // stays (2, 2, 0), while segment 0 itself starts with (1, 1, 0).
  for (int j = 0; j < 3; j++) EXPECT_LT((jd[j] - ders[j]).Length(), 1e-12);
  // Two parameters without derivatives: one straight cubic.
  brArray<brCurve> one = lib.CompoPntKnot(Arr<double>({0, 1}), Arr(std::vector<brVector>{brVector(), brVector(3, 0, 0)}),
                                          brArray<brVector>(), 0.0, static_cast<brSfData *>(nullptr), nullptr, nullptr,
                                          nullptr);
  ASSERT_EQ(one.Size(), 1);
  EXPECT_EQ(one[0].SpType(), 1);
  EXPECT_EQ(one[0].CvData()->IsLine(nullptr, nullptr, 0.0), 1);
  brArray<brCurve> ex = lib.CompoPntExKnot(Arr(prms), Arr(pts), Arr(ders), brArray<brVector>(), 0.0, 0.0, nullptr,
                                           nullptr, nullptr);
  // An empty array of middle points is accepted and still gives one segment per interval.
  EXPECT_EQ(ex.Size(), 2);
}

TEST_F(CvCompoLibTest, CompositeRecordsReadAtLevelOne) {
  // The pair covers both space types and both directions: a 3-D curve with a tolerance, and a
  // reversed one on a null base.
  std::vector<brCurve> curves = {lib.CompoIdx(5, knots.data(), ctl.data(), 0.0, 0.125),
                                 lib.CompoPnt(Arr(prms), Arr(pts), Arr(ders), 0.0, static_cast<brSfData *>(nullptr)).Reversed()};
  brCvLib0 lib0;
  for (int mode : {0, 1})
    for (brCurve const &c : curves) {
      SCOPED_TRACE(mode);
      // The added newline ends the last number of a text record. It is not part of the record, so
      // the reader must report rec.size() bytes used, not buf.size().
      std::string rec = Record(c, mode), buf = rec + "\n";
      int used = -1;
      brCurve r = lib.Read(mode, buf.data(), static_cast<int>(buf.size()), &used);
      EXPECT_EQ(used, static_cast<int>(rec.size()));
      EXPECT_EQ(r.CvType(), 3);
      EXPECT_EQ(r.SpType(), c.SpType());
      EXPECT_EQ(r.TstDir(), c.TstDir());
      // The same joints and control points (derivatives printed again may differ in the last
      // digit: they are evaluated from the control points).
      auto *a = static_cast<brCvCompo const *>(c.CvData()), *b = static_cast<brCvCompo const *>(r.CvData());
      // Fatal on a mismatch, because the loops below index both curves by the counts of the first.
      ASSERT_EQ(b->SegNum(), a->SegNum());
      // n segments have n + 1 joints, hence the inclusive bound.
      for (int i = 0; i <= a->SegNum(); i++) EXPECT_NEAR(b->Prms()[i], a->Prms()[i], 1e-15);
      for (int i = 0; i < a->CtlNum(); i++) EXPECT_LT((b->Pnts()[i] - a->Pnts()[i]).Length(), 1e-12);
      // Every cut is refused with nothing read; level 0 has no composite curves.
      for (std::size_t k = 0; k < rec.size(); k++) {
        int u = -1;
        // Only the length shrinks; the bytes after the cut are still in the buffer, so a reader
        // that ran past k would find a whole record and fail the checks.
        brCurve s = lib.Read(mode, buf.data(), static_cast<int>(k), &u);
        EXPECT_EQ(u, 0) << k;
        EXPECT_EQ(s.CvData(), nullptr) << k;
      }
      // The record is complete here, so the exception comes from its curve type and not from its
      // length.
      EXPECT_THROW(lib0.Read(mode, buf.data(), static_cast<int>(buf.size()), &used), brErrNoModule);
    }
}
