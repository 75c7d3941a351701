// Fuzz target for composite surface records ("sfcompo"): the datum's reader, and what it read
// printed, read again and used. A datum that was read answers its queries without crashing
// and prints a record that reads back to the same joint grid.
// Input: byte 0 bit 0 the form (text when set), bit 1 bounded projections; the rest is the
// buffer handed to the reader.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "brError.h"
#include "brSfCompo.h"
#include "brWorld.h"

namespace {

// Equal within a rounding margin that grows with the values.
bool Near(brVector const &a, brVector const &b) {
  double s = 1.0 + std::fabs(a.X()) + std::fabs(a.Y()) + std::fabs(a.Z());
  return !((a - b).Length() > 1e-6 * s);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  static int const opened = brWorld::Open(nullptr);
  if (opened != 0 || size < 1) return 0;
  int mode = data[0] & 1;
  std::vector<char> buf(data + 1, data + size);  // exactly sized: over-reads are caught
  int len = static_cast<int>(buf.size());
  int used = -1;
  brSfCompo *c = nullptr;
  try {
    c = new brSfCompo(mode, buf.data(), len, &used);
  } catch (brError const &) {
    return 0;
  }
  brPtr<brSfData> keep(c);
  if (used < 0 || used > len) std::abort();
  if (used == 0) {
    if (c->Patches.Size() != 0 || c->CtlGrid.Size() != 0) std::abort();
    return 0;
  }
  int nu = c->NumU(), nv = c->NumV();
  if (nu < 2 || nv < 2 || c->UKnots[0] != 0.0 || c->UKnots[nu - 1] != 1.0 || c->VKnots[nv - 1] != 1.0 ||
      c->CtlGrid.Size() != (3 * nu - 2) * (3 * nv - 2) || c->Patches.Size() != (nu - 1) * (nv - 1))
    std::abort();
  for (int i = 0; i + 1 < nu; i++)
    if (!(c->UKnots[i + 1] > c->UKnots[i])) std::abort();
  for (int j = 0; j + 1 < nv; j++)
    if (!(c->VKnots[j + 1] > c->VKnots[j])) std::abort();
  try {
    int n = 0;
    char *rec = c->Print(mode, &n);
    std::vector<char> again(rec, rec + n);
    std::free(rec);
    again.push_back('\t');  // more of the file follows: the text's last number ends
    int used2 = 0;
    brPtr<brSfData> back(new brSfCompo(mode, again.data(), n + 1, &used2));
    brSfCompo const &b = static_cast<brSfCompo const &>(*back);
    if (used2 != n || b.NumU() != nu || b.NumV() != nv) std::abort();
    brArray<brVector> P1, P2;
    c->KnotData(nullptr, nullptr, &P1, nullptr, nullptr, nullptr);
    b.KnotData(nullptr, nullptr, &P2, nullptr, nullptr, nullptr);
    for (int k = 0; k < P1.Size(); k++)
      if (std::isfinite(P1[k].Length2()) && !Near(P1[k], P2[k])) std::abort();
    // Queries on whatever was read must end.
    c->Check();
    brVector p, nm;
    for (double u : {0.0, 0.37, 1.0})
      for (double v : {0.0, 0.61, 1.0}) {
        c->Eval(u, v, &p, nullptr, nullptr, &nm);
        c->Project(p + nm, nullptr, nullptr, nullptr, nullptr, data[0] & 2 ? 1 : 0, 0.0);
      }
    c->Area(0.1, 0.2, 0.9, 0.7);
    for (int m : {0, 1, 2}) {
      brPolygon poly = c->Polygon(m, 1, 3, 0.0);
      for (int i = 0; i < poly.IdxSize(); i++)
        if (poly.GetIdx(i) < -1 || poly.GetIdx(i) >= poly.PntSize()) std::abort();
    }
    c->TurnPrm(1);
    c->Reverse();
    if (c->Check() == -2) std::abort();
  } catch (brError const &) {
  }
  return 0;
}
