// Filling a four-cornered region with a grid of patches: a network of cubic curves over the
// matched side pieces, one patch per cell, averaged twists at the inner vertices, and one
// composite surface assembled from the patches' corner data.
#include <cmath>
#include <vector>

#include "brError.h"
#include "brGeomEps.h"
#include "brSfCompoCv.h"
#include "brSfLib0.h"
#include "brWorld.h"

namespace {

constexpr char kSrc[] = "brSfLib1";
// kLineGrid marks a failure of the grid's counts or of a cell's patch, kLineSpan a parameter
// interval that can't be divided by.
constexpr int kLineGrid = 4300;
constexpr int kLineSpan = 4301;

// Every interval of a parameter list has a length: the grid divides by them.
bool Increasing(brArray<double> const &prm) {
  // The negated comparison also rejects NaN, which a plain <= 0 test would let through. Lists with
  // fewer than two entries pass, so callers check the size themselves.
  for (int i = 0; i + 1 < prm.Size(); i++)
    if (!(prm[i + 1] - prm[i] > 0.0) || !std::isfinite(prm[i + 1] - prm[i])) return false;
  return true;
}

// The four control points of a curve in its running direction: a cubic's own, a straight or
// missing curve's at thirds of its chord, any other curve's Hermite form from its ends.
void Ctl4(brCurve const &c, brVector *p) {
  if (c.CvData() && c.CvType() == 2) {
    brArray<brVector> q = c.CtlPnts();
    // CtlPnts gives the points in stored order, so a set TstDir means reading them backwards.
    for (int k = 0; k < 4; k++) p[k] = q[c.TstDir() ? 3 - k : k];
    return;
  }
  p[0] = c.StrPnt(), p[3] = c.EndPnt();
  if (!c.CvData() || c.CvType() == 1) {
    p[1] = (2.0 * p[0] + p[3]) / 3.0, p[2] = (p[0] + 2.0 * p[3]) / 3.0;
  } else {
    // A cubic's end derivative is three times its end handle, hence the thirds.
    p[1] = p[0] + c.StrVec() / 3.0, p[2] = p[3] - c.EndVec() / 3.0;
  }
}

brCurve Bez(brVector const *p) {
  brCurve c;
  c.SetBez3(p, 0.0);
  return c;
}

brCurve Bez(brVector const &a, brVector const &b) {
  brVector p[4] = {a, (2.0 * a + b) / 3.0, (a + 2.0 * b) / 3.0, b};
  return Bez(p);
}

brVector EndDeriv(brCurve const &c) {
  brVector d;
  c.Eval(1.0, nullptr, &d, nullptr);
  return d;
}

}  // namespace

// The network of grid curves with their cross curves.
struct brSfLib1::GridNet {
  int count, n;
  // ux and vx take their sizes from u and v, so this declaration order must stay: members are
  // initialised in the order they are declared.
  std::vector<brCurve> u, ux, v, vx;
  brArray<double> uB, uT, vR, vL;
  GridNet(int c, int r) : count(c), n(r), u(c * (r + 1)), ux(u.size()), v((c + 1) * r), vx(v.size()) {}
  brCurve &U(int c, int r) { return u[static_cast<std::size_t>(r * count + c)]; }
  brCurve &UX(int c, int r) { return ux[static_cast<std::size_t>(r * count + c)]; }
  brCurve &V(int c, int r) { return v[static_cast<std::size_t>(r * (count + 1) + c)]; }
  brCurve &VX(int c, int r) { return vx[static_cast<std::size_t>(r * (count + 1) + c)]; }
};

// Finds the handles of a cubic from P0 to P3 by blending the tangents of two neighbouring curves,
// S0/S1 at the start with weight a and E0/E1 at the end with weight b. Lengths and directions are
// blended separately, so tangents that diverge don't shorten the handle's length factor. A
// non-null e or f replaces the blended direction; both point along the curve's travel, and their
// own length scales the handle.
void brSfLib1::InnerCtl(brVector const &P0, brVector const &P3, double a, brVector const &S0, brVector const &S1,
                        double b, brVector const &E0, brVector const &E1, brVector const *e, brVector const *f,
                        brVector *P1, brVector *P2) {
  double l0 = (1 - a) * S0.Length() + a * S1.Length(), l1 = (1 - b) * E0.Length() + b * E1.Length();
  brVector d0 = (1 - a) * brSfUnitSq(S0) + a * brSfUnitSq(S1), d1 = (1 - b) * brSfUnitSq(E0) + b * brSfUnitSq(E1);
  // Half the chord caps the handle where e or f is given. With tangent lengths 3 and 6 and a =
  // 0.5, l0 / 3 is 1.5; a chord of length 2 cuts that to 1. Blended directions are not capped.
  double h = (P3 - P0).Length() / 2.0;
  *P1 = e ? P0 + std::fmin(l0 / 3.0, h) * *e : P0 + d0 * l0 / 3.0;
  *P2 = f ? P3 - std::fmin(l1 / 3.0, h) * *f : P3 - d1 * l1 / 3.0;
}

namespace {

brVector Deriv(brCurve const &c, double t) {
  brVector d;
  c.Eval(t, nullptr, &d, nullptr);
  return d;
}

}  // namespace

// Moves one end to V and carries its handle along, so the end derivative is kept and the other end
// stays put. The curve is a cubic afterwards, whatever it was before.
void brSfLib1::MoveEnd(brCurve &c, int atEnd, brVector const &V) {
  brVector p[4];
  Ctl4(c, p);
  if (atEnd) {
    p[2] = V + (p[2] - p[3]), p[3] = V;
  } else {
    p[1] = V + (p[1] - p[0]), p[0] = V;
  }
  c = Bez(p);
}

// Scales one of the two handles meeting where p ends and q starts, so that q's is x times p's. The
// longer one is kept: with lengths 2 and 1 and x = 1.5, q's handle becomes 3. Directions aren't
// aligned here, and an x that is not positive and finite leaves both curves alone.
void brSfLib1::MatchHandles(brCurve &p, brCurve &q, double x) {
  if (!(x > 0.0) || !std::isfinite(x)) return;
  brVector a[4], b[4];
  Ctl4(p, a);
  Ctl4(q, b);
  double dp = (a[2] - a[3]).Length(), dq = (b[1] - b[0]).Length();
  if (dp >= dq)
    b[1] = b[0] + x * dp * brSfUnitSq(b[1] - b[0]);
  else
    a[2] = a[3] + (dq / x) * brSfUnitSq(a[2] - a[3]);
  p = Bez(a);
  q = Bez(b);
}

// The result is a curve of directions, not positions: its points run linearly from one end
// direction to the other.
void brSfLib1::CrossBlend(brVector const &d0, brVector const &d1, brCurve &c) {
  c = Bez(brSfUnitSq(d0), brSfUnitSq(d1));
}

brCurve brSfLib1::NegateCv(brCurve const &c) {
  brVector p[4];
  Ctl4(c, p);
  // A Bezier curve is linear in its control points, so negating the four negates each value along
  // the curve without changing its running direction.
  for (brVector &x : p) x = -x;
  return Bez(p);
}

// A Gregory patch can have two different mixed derivatives at a corner, one for each order of
// differentiation; the mean stands for both.
brVector brSfLib1::CornerTwist(brSurface const &s, double u, double v) {
  brVector a, b;
  s.Eval(u, v, nullptr, nullptr, nullptr, nullptr, nullptr, &a, &b);
  return (a + b) / 2.0;
}

void brSfLib1::SetTwist(brSurface &s, brVector const &T, int cu, int cv, int plain) {
  brArray<brVector> P = s.CtlPnts();
  // The twenty-point form holds two versions of each inner point. A sixteen-point patch gets its
  // second versions as duplicates, which leaves its shape unchanged.
  if (P.Size() < 20) {
    P.Resize(20);
    P[16] = P[5], P[17] = P[6], P[18] = P[9], P[19] = P[10];
  }
  int k, twin;
  // At corner (0,0) a bicubic's twist is 9 * (P0 - P1 - P4 + P5), solved here for P5. The sign of
  // T alternates round the corners because u or v runs into the corner instead of out of it.
  if (cu == 0 && cv == 0)
    k = 5, twin = 16, P[5] = P[1] + P[4] - P[0] + T / 9.0;
  else if (cu == 1 && cv == 0)
    k = 6, twin = 17, P[6] = P[2] + P[7] - P[3] - T / 9.0;
  else if (cu == 1)
    k = 10, twin = 19, P[10] = P[11] + P[14] - P[15] + T / 9.0;
  else
    k = 9, twin = 18, P[9] = P[8] + P[13] - P[12] - T / 9.0;
  brSurface t;
  if (plain) {
    // With flag 1 the patch is built from the first sixteen points, so the second versions at the
    // other corners are dropped too, not just the one at this corner.
    t.SetGreg3(P.Data(), 1);
  } else {
    P[twin] = P[k];
    t.SetGreg3(P.Data(), 0);
  }
  s = t;
}

// Gives each run of missing or automatic cross curves one linear blend, cut up by the parameter
// intervals. prev must end where A starts and next must start where A ends, and prm must follow
// A's own direction.
void brSfLib1::FillCross(brBound &A, brArray<double> const &prm, brBound const &prev, brBound const &next) {
  int m = A.Size(0);
  auto missing = [&](int k) { return !A.Cross(k).CvData() || A.Cross(k).TstAuto(); };
  for (int i = 0; i < m;) {
    if (!missing(i)) {
      i++;
      continue;
    }
    int j = i;
    while (j < m && missing(j)) j++;
    // A run starts from the preceding cross curve's end, or at the corner from the previous side's
    // end tangent, negated so that it points into the region. The far end works likewise with the
    // next side's start tangent, which already points inwards.
    brVector vs = i > 0 ? A.Cross(i - 1).EndPnt() : -brSfUnitSq(prev.Curve(prev.Size(0) - 1).EndVec());
    brVector ve = j < m ? A.Cross(j).StrPnt() : brSfUnitSq(next.Curve(0).StrVec());
    brCurve X = Bez(vs, ve);
    if (prm.Size() <= m) throw brErrNoIntpl(kSrc, kLineSpan);
    double span = prm[j] - prm[i];
    if (!(span > 0.0) || !std::isfinite(span)) throw brErrNoIntpl(kSrc, kLineSpan);
    for (int k = i; k < j; k++) {
      int cnt = 0;
      // For prm 0, 1, 3, 4 with three missing curves the span is 4, and the pieces are 0 to 0.25,
      // 0.25 to 0.75 and 0.75 to 1.
      A.Cross(k) = X.Split((prm[k] - prm[i]) / span, (prm[k + 1] - prm[i]) / span, &cnt, nullptr, nullptr);
    }
    i = j;
  }
}


// Lays the inner grid lines in two independent passes that read border curves and write inner
// ones. The vertical and horizontal lines needn't meet afterwards; GridSmooth joins them. The
// parameter lists serve as blend weights and as curve parameters, so they have to run from 0 to 1.
void brSfLib1::GridInner(GridNet &g) {
  int count = g.count, n = g.n;
  brArray<double> const &uB = g.uB, &uT = g.uT, &vR = g.vR, &vL = g.vL;
  if (count > 1) {
    // Dividing by the interval turns a piece's tangent into one for the whole side: a piece
    // covering 0.25 has its tangent multiplied by 4.
    brVector tBL = g.V(0, 0).StrVec() / (vL[1] - vL[0]), tBR = g.V(count, 0).StrVec() / (vR[1] - vR[0]);
    brVector tTL = g.V(0, n - 1).EndVec() / (vL[n] - vL[n - 1]), tTR = g.V(count, n - 1).EndVec() / (vR[n] - vR[n - 1]);
    for (int c = 1; c < count; c++) {
      brVector B = g.U(c, 0).StrPnt(), T = g.U(c, n).StrPnt();
      // Border cross curves point into the region. The line leaves the top border's inside going
      // outwards, so the top direction is negated.
      brVector e = g.UX(c, 0).StrPnt(), f = -g.UX(c, n).StrPnt();
      brVector W[4];
      W[0] = B, W[3] = T;
      InnerCtl(B, T, uB[c], tBL, tBR, uT[c], tTL, tTR, &e, &f, &W[1], &W[2]);
      brCurve whole = Bez(W);
      for (int r = 0; r < n; r++) {
        brVector a, b;
        // The whole curve just supplies the vertices. Each piece is then rebuilt between them with
        // handles blended from the border pieces of the same row.
        whole.Eval(vL[r], &a, nullptr, nullptr);
        whole.Eval(vL[r + 1], &b, nullptr, nullptr);
        brVector P[4] = {a, brVector(), brVector(), b};
        // The prescribed cross directions apply only where the line touches the border, in the
        // first and the last row.
        InnerCtl(a, b, uB[c], Deriv(g.V(0, r), 0), Deriv(g.V(count, r), 0), uT[c], Deriv(g.V(0, r), 1),
                 Deriv(g.V(count, r), 1), r == 0 ? &e : nullptr, r == n - 1 ? &f : nullptr, &P[1], &P[2]);
        g.V(c, r) = Bez(P);
      }
    }
  }
  if (n > 1) {
    brVector tBL = g.U(0, 0).StrVec() / (uB[1] - uB[0]), tTL = g.U(0, n).StrVec() / (uT[1] - uT[0]);
    brVector tBR = g.U(count - 1, 0).EndVec() / (uB[count] - uB[count - 1]);
    brVector tTR = g.U(count - 1, n).EndVec() / (uT[count] - uT[count - 1]);
    for (int r = 1; r < n; r++) {
      brVector L = g.V(0, r).StrPnt(), R = g.V(count, r).StrPnt();
      brVector e = g.VX(0, r).StrPnt(), f = -g.VX(count, r).StrPnt();
      brVector W[4];
      W[0] = L, W[3] = R;
      InnerCtl(L, R, vL[r], tBL, tTL, vR[r], tBR, tTR, &e, &f, &W[1], &W[2]);
      brCurve whole = Bez(W);
      for (int c = 0; c < count; c++) {
        brVector a, b;
        whole.Eval(uB[c], &a, nullptr, nullptr);
        whole.Eval(uB[c + 1], &b, nullptr, nullptr);
        brVector P[4] = {a, brVector(), brVector(), b};
        InnerCtl(a, b, vL[r], Deriv(g.U(c, 0), 0), Deriv(g.U(c, n), 0), vR[r], Deriv(g.U(c, 0), 1),
                 Deriv(g.U(c, n), 1), c == 0 ? &e : nullptr, c == count - 1 ? &f : nullptr, &P[1], &P[2]);
        g.U(c, r) = Bez(P);
      }
    }
  }
}

// Joins the grid lines at each inner vertex, then derives the inner cross curves from the joined
// lines. The visiting order counts: a blend reads end derivatives settled at the vertices below
// and to the left.
void brSfLib1::GridSmooth(GridNet &g) {
  int count = g.count, n = g.n;
  brArray<double> const &uB = g.uB, &vL = g.vL;
  if (count >= 2 && n >= 2) {
    for (int c = 1; c < count; c++)
      for (int r = 1; r < n; r++) {
        // The two lines' points differ in general, so both move to their midpoint, and with them
        // the starts of the two following pieces.
        brVector X = (g.V(c, r - 1).EndPnt() + g.U(c - 1, r).EndPnt()) / 2.0;
        MoveEnd(g.V(c, r - 1), 1, X);
        MoveEnd(g.U(c - 1, r), 1, X);
        MoveEnd(g.U(c, r), 0, X);
        MoveEnd(g.V(c, r), 0, X);
        // The ratio of the next interval to the previous one keeps the speed steady across the
        // vertex: intervals 0.2 and 0.3 call for handles in the ratio 1.5.
        MatchHandles(g.U(c - 1, r), g.U(c, r), (uB[c + 1] - uB[c]) / (uB[c] - uB[c - 1]));
        MatchHandles(g.V(c, r - 1), g.V(c, r), (vL[r + 1] - vL[r]) / (vL[r] - vL[r - 1]));
        CrossBlend(EndDeriv(g.U(c - 1, r - 1)), EndDeriv(g.U(c - 1, r)), g.VX(c, r - 1));
        CrossBlend(EndDeriv(g.V(c - 1, r - 1)), EndDeriv(g.V(c, r - 1)), g.UX(c - 1, r));
      }
  }
  // The loop above fills cross curves left of and below a vertex, which leaves out the last column
  // and the top row. These two loops add them, and also serve a grid with a single column or row.
  for (int r = 1; r < n; r++) CrossBlend(EndDeriv(g.V(count - 1, r - 1)), EndDeriv(g.V(count, r - 1)), g.UX(count - 1, r));
  for (int c = 1; c < count; c++) CrossBlend(EndDeriv(g.U(c - 1, n - 1)), EndDeriv(g.U(c - 1, n)), g.VX(c, n - 1));
}

// Hands out pointers into g, all sides in grid direction; a caller needing a closed loop must
// reverse sides 2 and 3. uNext and vNext may be null, and receive null past the last column or
// row.
void brSfLib1::GridCell(GridNet &g, int c, int r, brCurve **cell, brCurve **uNext, brCurve **vNext) {
  cell[0] = &g.U(c, r);
  cell[1] = &g.V(c + 1, r);
  cell[2] = &g.U(c, r + 1);
  cell[3] = &g.V(c, r);
  if (uNext) *uNext = c + 1 < g.count && r + 1 <= g.n ? &g.U(c + 1, r + 1) : nullptr;
  if (vNext) *vNext = c + 1 <= g.count && r + 1 < g.n ? &g.V(c + 1, r + 1) : nullptr;
}

// Expects the four sides as a loop and takes each corner from one side, so the sides must already
// meet. Cross curves are not read.
brSurface brSfLib1::InnerPatch(brBound const &cell) {
  brVector q[16], b[4];
  Ctl4(cell.Curve(0), b);
  q[0] = b[0], q[1] = b[1], q[2] = b[2], q[3] = b[3];
  Ctl4(cell.Curve(1), b);
  q[7] = b[1], q[11] = b[2], q[15] = b[3];
  Ctl4(cell.Curve(2), b);
  q[14] = b[1], q[13] = b[2], q[12] = b[3];
  Ctl4(cell.Curve(3), b);
  q[8] = b[1], q[4] = b[2];
  // Each inner point averages two interpolations at thirds between opposite handles. On a flat 3
  // by 3 square, q1 = (1,0) and q13 = (1,3) give (1,1), as do q4 = (0,1) and q7 = (3,1).
  q[5] = ((2.0 * q[1] + q[13]) / 3.0 + (2.0 * q[4] + q[7]) / 3.0) / 2.0;
  q[6] = ((2.0 * q[2] + q[14]) / 3.0 + (q[4] + 2.0 * q[7]) / 3.0) / 2.0;
  q[9] = ((q[1] + 2.0 * q[13]) / 3.0 + (2.0 * q[8] + q[11]) / 3.0) / 2.0;
  q[10] = ((q[2] + 2.0 * q[14]) / 3.0 + (q[8] + 2.0 * q[11]) / 3.0) / 2.0;
  brSurface s;
  s.SetGreg3(q, 1);
  return s;
}

brArray<brSurface> brSfLib1::GridPatches(GridNet &g) {
  int count = g.count, n = g.n;
  brArray<brSurface> pat(count * n);
  auto P = [&](int c, int r) -> brSurface & { return pat[r * count + c]; };
  brBound cell(4, 0);
  for (int c = 0; c < count; c++)
    for (int r = 0; r < n; r++) {
      brCurve *side[4];
      GridCell(g, c, r, side, nullptr, nullptr);
      brCurve s[4] = {*side[0], *side[1], side[2]->Reversed(), side[3]->Reversed()};
      // The bound is reused for each cell, so the previous cell's cross curves are cleared.
      for (int k = 0; k < 4; k++) cell.Curve(k) = s[k], cell.Cross(k) = brCurve();
      // Cells off the border need no prescribed cross curves; in a 3 by 3 grid that is just the
      // middle one.
      if (0 < c && c < count - 1 && 0 < r && r < n - 1) {
        P(c, r) = InnerPatch(cell);
        continue;
      }
      // A cell wants its cross curves pointing inwards. Inner ones point towards growing u or v,
      // which is outwards on the right and top sides, hence the negation; border ones already
      // point in.
      brCurve x[4] = {g.UX(c, r), c == count - 1 ? g.VX(c + 1, r) : NegateCv(g.VX(c + 1, r)),
                      r == n - 1 ? g.UX(c, r + 1).Reversed() : NegateCv(g.UX(c, r + 1)).Reversed(),
                      g.VX(c, r).Reversed()};
      for (int k = 0; k < 4; k++) cell.Cross(k) = x[k];
      // The qualified name calls brSfLib0's own PolyFaceArr, even if a derived class overrides it.
      brArray<brSurface> one = brSfLevel0().brSfLib0::PolyFaceArr(cell, 4);
      if (one.Size() < 1) throw brErrNoIntpl(kSrc, kLineGrid);
      P(c, r) = one[0];
    }
  for (int c = 1; c < count; c++)
    for (int r = 1; r < n; r++) {
      // The four patches round the vertex get one common twist. Each twist is read before any of
      // the four is changed.
      brVector T = 0.25 * (CornerTwist(P(c, r), 0, 0) + CornerTwist(P(c - 1, r), 1, 0) +
                           CornerTwist(P(c, r - 1), 0, 1) + CornerTwist(P(c - 1, r - 1), 1, 1));
      SetTwist(P(c - 1, r - 1), T, 1, 1, 1);
      SetTwist(P(c, r - 1), T, 0, 1, c != count - 1);
      // Patches in the last column or last row keep the twenty-point form; the others end up
      // plain.
      SetTwist(P(c, r), T, 0, 0, c != count - 1 && r != n - 1);
      SetTwist(P(c - 1, r), T, 1, 0, r != n - 1);
    }
  return pat;
}

brSurface brSfLib1::GridCompo(int count, int n, brArray<brSurface> const &patches) {
  brArray<brVector> pts((count + 1) * (n + 1)), du(2 * count * (n + 1)), dv(2 * n * (count + 1)), tw(4 * count * n);
  for (int r = 0; r < n; r++)
    for (int c = 0; c < count; c++) {
      brSurface const &s = patches[r * count + c];
      for (int k = 0; k < 4; k++) {
        int t = k & 1, sv = k >> 1;
        brVector x, su, svv, a, b;
        s.Eval(t, sv, &x, &su, &svv, nullptr, nullptr, &a, &b);
        // For a 2 by 1 grid, the upper right corner of cell c = 1 lands at 5 in pts, 7 in du, 5 in
        // dv and 7 in tw, the last place of each.
        pts[(r + sv) * (count + 1) + c + t] = x;
        // Neighbouring cells share an edge, so its derivatives come from the upper or right-hand
        // cell; the lower or left-hand one writes them just at the grid's far edge.
        if (sv == 0 || r == n - 1) du[2 * ((r + sv) * count + c) + t] = su;
        if (t == 0 || c == count - 1) dv[2 * r * (count + 1) + sv * (count + 1) + c + t] = svv;
        tw[(2 * r + sv) * 2 * count + 2 * c + t] = (a + b) / 2.0;
      }
    }
  brSurface out;
  out.SetCompoCnt(count, n, pts, du, dv, tw, brArray<brVector>(), brArray<brVector>(), 0.0);
  return out;
}

brSurface brSfLib1::FillGrid(brBound const &A0in, brBound const &A1in, brBound const &A2in, brBound const &A3in,
                             brArray<double> const &U, brArray<double> const &U2, brArray<double> const &V,
                             brArray<double> const &V2, brBound const &S0, brBound const &S1, brBound const &S2,
                             brBound const &S3) {
  int count = A0in.Size(0), n = A1in.Size(0);
  // The cast comes before the multiplication, so large counts can't overflow int ahead of the
  // limit of 1048576 cells.
  if (count < 1 || n < 1 || A2in.Size(0) != count || A3in.Size(0) != n || U.Size() != count + 1 ||
      U2.Size() != count + 1 || V.Size() != n + 1 || V2.Size() != n + 1 || (long long)count * n > (1 << 20))
    throw brErrNoIntpl(kSrc, kLineGrid);
  if (!Increasing(U) || !Increasing(U2) || !Increasing(V) || !Increasing(V2)) throw brErrNoIntpl(kSrc, kLineSpan);
  // 1. Missing cross curves.
  brBound A0 = A0in.Copy(), A1 = A1in.Copy(), A2 = A2in.Copy(), A3 = A3in.Copy();
  // The corner tangents come from S0 to S3 and not from the A bounds, so these four calls don't
  // depend on each other.
  FillCross(A0, U, S3, S1);
  FillCross(A2, U2, S1, S3);
  FillCross(A1, V, S0, S2);
  FillCross(A3, V2, S2, S0);
  // 2. The border of the network.
  GridNet g(count, n);
  brVector p[4];
  for (int c = 0; c < count; c++) {
    g.U(c, 0) = A0.Curve(c);
    g.UX(c, 0) = A0.Cross(c);
    // Sides 2 and 3 run against the grid, so both the order of their pieces and each piece's
    // direction are turned round.
    g.U(count - 1 - c, n) = A2.Curve(c).Reversed();
    Ctl4(A2.Cross(c), p);
    brVector q[4] = {p[3], p[2], p[1], p[0]};
    g.UX(count - 1 - c, n) = Bez(q);
  }
  for (int r = 0; r < n; r++) {
    g.V(count, r) = A1.Curve(r);
    Ctl4(A1.Cross(r), p);
    g.VX(count, r) = Bez(p);
    g.V(0, r) = A3.Curve(n - 1 - r).Reversed();
    Ctl4(A3.Cross(n - 1 - r), p);
    brVector q[4] = {p[3], p[2], p[1], p[0]};
    g.VX(0, r) = Bez(q);
  }
  // 3. Parameters, all in side 0's and side 1's directions.
  g.uB = U, g.vR = V;
  g.uT = brSfFlipPrm(U2), g.vL = brSfFlipPrm(V2);
  // 4.-7.
  GridInner(g);
  GridSmooth(g);
  brArray<brSurface> pat = GridPatches(g);
  return GridCompo(count, n, pat);
}
