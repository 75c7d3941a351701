// The boundary description of an n-sided face, written over its curve class so that it
// stands before the curve elements do: brBound derives from brBoundBase<brCurve, brBound>.
// The curve class supplies a default (empty) curve, copy and assignment, Reversed,
// AreaVec (t0, t1), CvType (1 for straight lines), StrPnt, EndPnt, StrVec, EndVec and
// Eval (t, point out, first and second derivative out, each may be null).
#ifndef BR_BOUND_BASE_H
#define BR_BOUND_BASE_H

#include <cmath>
#include <initializer_list>

#include "brArray.h"
#include "brError.h"
#include "brGeomEps.h"
#include "brVector.h"

namespace brBoundErr {
const char *const kModule = "brBound.cpp";
const int kLineTangent = 421;  // brErrInvBound: a side with a vanishing end tangent
const int kLineRatio = 447;    // brErrInvBound: a corner ratio outside (0.001, 1000)
}  // namespace brBoundErr

// Side i has its curve at element 2i of the curve array and its cross-boundary curve at
// 2i + 1 (an empty curve when none was given); corner i, the start of side i, may carry a
// point normal (data flag bit 0), a texture coordinate (bit 1) and a colour (bit 2).
// Copies share the four arrays; Copy makes new storage. Positions are not range-tested.
template <class Cv, class Self> class brBoundBase {
public:
  brBoundBase() {}
  // n sides of empty curves; n zero vectors in each optional array whose flag bit is set.
  brBoundBase(int n, int flags) { Resize(n, flags); }
  // Normals and texture coordinates with the sides when withData is true.
  brBoundBase(int n, bool withData) { Resize(n, withData); }

  Cv &operator[](int i) const { return cv[2 * i]; }
  Cv &Curve(int i) const { return cv[2 * i]; }
  Cv &Cross(int i) const { return cv[2 * i + 1]; }
  brVector &PntNorm(int i) const { return norm[i]; }
  brVector &Coord(int i) const { return crd[i]; }
  brVector &Color(int i) const { return col[i]; }

  Self Copy() const {
    Self r;
    r.cv = cv.Copy();
    r.norm = norm.Copy();
    r.crd = crd.Copy();
    r.col = col.Copy();
    return r;
  }
  void Clear() {
    cv.Clear();
    norm.Clear();
    crd.Clear();
    col.Clear();
  }

  // 0: the number of sides; else the size of the first optional array whose bit is set.
  int Size(int flags) const {
    if (flags == 0) return cv.Size() / 2;
    if (flags & 1) return norm.Size();
    if (flags & 2) return crd.Size();
    if (flags & 4) return col.Size();
    return 0;
  }
  int Size(bool coords) const { return coords ? crd.Size() : cv.Size() / 2; }
  int DataFlag() const {
    return (norm.Size() > 0 ? 1 : 0) | (crd.Size() > 0 ? 2 : 0) | (col.Size() > 0 ? 4 : 0);
  }

  // n sides; each optional array n long when its bit is set, else empty. Returns the old n.
  int Resize(int n, int flags) {
    int old = cv.Size() / 2;
    int m = n > 0 ? n : 0;
    cv.Resize(2 * m);
    norm.Resize((flags & 1) ? m : 0);
    crd.Resize((flags & 2) ? m : 0);
    col.Resize((flags & 4) ? m : 0);
    return old;
  }
  int Resize(int n, bool withData) { return Resize(n, withData ? 3 : 0); }

  void Insert(Cv const &c, int pos) { Insert(&c, nullptr, 1, pos); }
  void Insert(Cv const &c, Cv const &x, int pos) { Insert(&c, &x, 1, pos); }
  void Insert(Cv const *cs, int count, int pos) { Insert(cs, nullptr, count, pos); }
  // count sides at side position pos (negative: from the end, -1 after the last side);
  // every optional array that is present gets zero vectors at the same corners.
  void Insert(Cv const *cs, Cv const *xs, int count, int pos) {
    if (!cs || count <= 0) return;
    int n = cv.Size() / 2;
    brArray<Cv> pairs(2 * count);
    for (int k = 0; k < count; k++) {
      pairs[2 * k] = cs[k];
      if (xs) pairs[2 * k + 1] = xs[k];
    }
    cv.Insert(pairs.Data(), 2 * count, 2 * (pos < 0 ? n + pos + 1 : pos));
    brArray<brVector> zeros(count);
    for (brArray<brVector> *a : {&norm, &crd, &col}) {
      int m = a->Size();
      if (m > 0) a->Insert(zeros.Data(), count, pos < 0 ? m + pos + 1 : pos);
    }
  }

  void Remove(int pos) { Remove(1, pos); }
  // count sides from pos, or for a negative pos the count sides ending at side n + pos.
  void Remove(int count, int pos) {
    if (count <= 0) return;
    int n = cv.Size() / 2;
    int first = pos >= 0 ? pos : n + pos - count + 1;
    cv.Remove(2 * count, 2 * first);
    for (brArray<brVector> *a : {&norm, &crd, &col}) {
      int m = a->Size();
      if (m > 0) a->Remove(count, pos >= 0 ? pos : m + pos - count + 1);
    }
  }

  brArray<Cv> Curves() const { return Every(0); }
  brArray<Cv> Crosses() const { return Every(1); }
  brArray<brVector> PntNorms() const { return norm.Copy(); }
  brArray<brVector> Coords() const { return crd.Copy(); }
  brArray<brVector> Colors() const { return col.Copy(); }

  // Opposite orientation: sides in reverse order, every curve reversed; corner k then
  // holds old corner (n - k) mod n, so corner 0 stays.
  Self &Reverse() {
    int n = cv.Size() / 2;
    brArray<Cv> old = cv.Copy();
    for (int k = 0; k < n; k++) {
      cv[2 * k] = old[2 * (n - 1 - k)].Reversed();
      cv[2 * k + 1] = old[2 * (n - 1 - k) + 1].Reversed();
    }
    for (brArray<brVector> *a : {&norm, &crd, &col}) {
      int m = a->Size();
      if (m < 2) continue;
      a->Reverse();
      brVector last = (*a)[m - 1];
      for (int i = m - 1; i > 0; i--) (*a)[i] = (*a)[i - 1];
      (*a)[0] = last;
    }
    return static_cast<Self &>(*this);
  }

  // Unit normal from the sides' area vectors; zero (and area 0) for a degenerate boundary.
  brVector Normal(double *area) const {
    if (area) *area = 0.0;
    int n = cv.Size() / 2;
    brVector A;
    double perim = 0.0;
    for (int i = 0; i < n; i++) {
      Cv const &c = cv[2 * i];
      A += c.AreaVec(0.0, 1.0);
      brVector end = c.EndPnt();
      brVector start = i == 0 ? c.StrPnt() : cv[2 * (i - 1)].EndPnt();
      if (c.CvType() == 1) {
        perim += (end - start).Length();
      } else {
        brVector mid;
        c.Eval(0.5, &mid, nullptr, nullptr);
        perim += (end - mid).Length() + (mid - start).Length();
      }
    }
    double s = 0.5 * perim, d = Dist(), len = A.Length();
    if (s <= d || len / s <= d) return brVector();
    if (area) *area = len;
    return A / len;
  }

  // Average of the sides' start points.
  brVector CenPnt() const {
    int n = cv.Size() / 2;
    brVector c;
    if (n < 1) return c;
    for (int i = 0; i < n; i++) c += cv[2 * i].StrPnt();
    return c / static_cast<double>(n);
  }

  // Corner parameters (0, ..., 1) following the tangent lengths where sides meet.
  brArray<double> ChordPrm() const {
    int n = cv.Size() / 2;
    brArray<double> r;
    if (n == 0) return r;
    r.Resize(n + 1);
    r[0] = 0.0;
    if (n == 1) {
      r[1] = 1.0;
      return r;
    }
    double d = Dist();
    brArray<double> sl(n), el(n), w(n);
    int best = 0;
    for (int i = 0; i < n; i++) {
      sl[i] = cv[2 * i].StrVec().Length();
      el[i] = cv[2 * i].EndVec().Length();
      if (!(sl[i] > d) || !(el[i] > d))
        throw brErrInvBound(brBoundErr::kModule, brBoundErr::kLineTangent);
      if (sl[i] + el[i] >= sl[best] + el[best]) best = i;
    }
    auto ratio = [](double q) {
      if (!(q > 0.001 && q < 1000.0)) throw brErrInvBound(brBoundErr::kModule, brBoundErr::kLineRatio);
      return q;
    };
    w[best] = 1.0;
    for (int i = best - 1; i >= 0; i--) w[i] = w[i + 1] * ratio(el[i] / sl[i + 1]);
    for (int j = best + 1; j < n; j++) w[j] = w[j - 1] * ratio(sl[j] / el[j - 1]);
    double sum = 0.0;
    for (int i = 0; i < n; i++) sum += w[i];
    double acc = 0.0;
    for (int i = 0; i < n; i++) {
      acc += w[i] / sum;
      r[i + 1] = acc;
    }
    r[n] = 1.0;
    return r;
  }

private:
  static double Dist() { return brGeomEps::Dist(); }

  brArray<Cv> Every(int offset) const {
    int n = cv.Size() / 2;
    brArray<Cv> r(n);
    for (int i = 0; i < n; i++) r[i] = cv[2 * i + offset];
    return r;
  }

  brArray<Cv> cv;
  brArray<brVector> norm;
  brArray<brVector> crd;
  brArray<brVector> col;
};

#endif
