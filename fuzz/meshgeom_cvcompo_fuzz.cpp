// Fuzz target for composite curve records: the datum's own reader, or the level-1 curve
// library's reader around it. What was read prints and reads back with the same segments, and
// its evaluation, projection, division, splitting, trimming and shape tests must end whatever
// its points are.
// Input: byte 0 bit 0 the form (text when set), bit 1 the library's curve record; the rest is
// the buffer handed to the reader.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "brCvCompo.h"
#include "brCvLib0.h"
#include "brError.h"
#include "brWorld.h"

namespace {

void Exercise(brCvCompo const &c) {
  brVector p, d1, d2;
  for (double t : {-0.5, 0.0, 0.25, 0.5, 0.999, 1.0, 1.5}) {
    c.Eval(t, &p, &d1, &d2);
    c.Curvature(t, &d1);
  }
  brVector foot;
  double t = 0.0, dist = 0.0;
  c.Project(brVector(0.5, 0.25, 0.125), &foot, &t, &dist, 0, 0.0, 0, 0.0);
  c.Project(brVector(0.5, 0.25, 0.125), &foot, &t, &dist, 1, 1.0, 1, 0.6);
  brArray<double> prm;
  brArray<brVector> pts;
  c.Divide(1, 4, &prm, &pts, 0.0);
  c.Divide(0, 8, &prm, &pts, 0.01);
  c.Length(0.1, 0.9);
  c.AreaVec(0.9, 0.1);
  c.IsArc(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0.0);
  c.IsPlanar(nullptr, nullptr, 0.0);
  c.IsPoint(nullptr, 0.0);
  c.KnotData(&prm, &pts, nullptr);
  try {
    brCvData *before = nullptr, *after = nullptr;
    brCvData *mid = c.Split(0.3, 0.6, nullptr, &before, &after);
    delete before;
    delete after;
    delete mid;
  } catch (brError const &) {
  }
  try {
    delete c.Part(-0.1, 1.2, nullptr, nullptr, nullptr);
  } catch (brError const &) {
  }
  brCvCompo *r = static_cast<brCvCompo *>(c.Copy());
  r->Reverse();
  double s0 = 0, s1 = 0;
  int ok = 0;
  delete c.Join(r, nullptr, &ok, &s0, &s1);
  delete r;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  static int const opened = brWorld::Open(nullptr);
  if (opened != 0 || size < 1) return 0;
  int mode = data[0] & 1;
  static brCvLib1 lib;
  std::vector<char> buf(data + 1, data + size);  // exactly sized: over-reads are caught
  int len = static_cast<int>(buf.size());
  int used = -1;
  if (data[0] & 2) {
    brCurve c;
    try {
      c = lib.Read(mode, buf.data(), len, &used);
    } catch (brError const &) {
      return 0;
    }
    if (used < 0 || used > len) std::abort();
    if (used == 0 || !c.CvData() || c.CvType() != 3) return 0;
    Exercise(*static_cast<brCvCompo const *>(c.CvData()));
    return 0;
  }
  brCvCompo *c = nullptr;
  try {
    c = new brCvCompo(mode, buf.data(), len, &used);
  } catch (brError const &) {
    return 0;
  }
  if (used < 0 || used > len) std::abort();
  if (used == 0) {
    delete c;
    return 0;
  }
  int n = 0;
  char *out = c->Print(mode, &n);
  std::string again(out, static_cast<std::size_t>(n));
  std::free(out);
  again += "\t";  // more of the file follows
  int used2 = 0;
  brCvCompo back(mode, again.data(), static_cast<int>(again.size()), &used2);
  if (used2 != n || back.SegNum() != c->SegNum()) std::abort();
  Exercise(*c);
  delete c;
  return 0;
}
