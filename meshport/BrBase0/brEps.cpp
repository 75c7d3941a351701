// Tolerance settings, the tolerance stacks and the dense matrix inverse.
#include "brEps.h"

#include <cstdlib>
#include <utility>

namespace {

// Throw sites of this module.
constexpr char kSrc[] = "brEps.cpp";
constexpr int kLineInvNoMem = 91;
constexpr int kLineSize = 187;      // model size below 100
constexpr int kLineDist = 190;      // distance tolerance outside [1e-8, 0.01]
constexpr int kLineSecBelow = 195;  // second tolerance below the distance tolerance
constexpr int kLineSec = 197;       // second tolerance outside [1e-4, 0.1]
constexpr int kLineRatio = 201;     // distance tolerance / size outside [1e-12, 0.01]

// The double nearest to 1 / sqrt(3).
constexpr double kInvSqrt3 = 0.5773502691896257;

}  // namespace

brEps *brCurEps = nullptr;

// The defaults agree with Set(1000, 1e-6, 0): the second tolerance is sqrt(1e-6) = 1e-3, the ratio
// 1e-6 / 1000 = 1e-9.
brEps::brEps()
    : m_distTolR3(1e-6 * kInvSqrt3), m_distTol(1e-6), m_secTol(1e-3), m_prmTol(1e-9),
      m_zeroTol(1e-14), m_invMdlSize(1e-3), m_distTol2(1e-12), m_mdlTol(1e-6),
      m_zeroTolDef(1e-14) {}

// The square and the 1/sqrt(3) multiple are derived from the distance tolerance, so all three must
// change together.
void brEps::SetDist(double d) {
  m_distTol = d;
  m_distTol2 = d * d;
  m_distTolR3 = d * kInvSqrt3;
}

// With s and d both zero or negative, the current tolerances stay and only the stacks are written.
// The negated comparisons also reject NaN.
void brEps::Set(double s, double d, double c) {
  if (!(s <= 0.0 && d <= 0.0)) {
    if (!(s >= 100.0)) throw brErrInvEps(kSrc, kLineSize);
    if (!(d >= 1e-8 && d <= 0.01)) throw brErrInvEps(kSrc, kLineDist);
    if (c <= 0.0) c = std::sqrt(d);
    if (!(c >= d)) throw brErrInvEps(kSrc, kLineSecBelow);
    if (!(c >= 1e-4 && c <= 0.1)) throw brErrInvEps(kSrc, kLineSec);
    double r = d / s;
    if (!(r >= 1e-12 && r <= 0.01)) throw brErrInvEps(kSrc, kLineRatio);
    // Nothing is assigned before the last check has passed, so a throw leaves the settings as they
    // were.
    SetDist(d);
    m_mdlTol = d;
    m_secTol = c;
    m_prmTol = r;
    m_invMdlSize = r / d;
    m_zeroTol = m_zeroTolDef;
  }
  if (m_distStk.Size() != 1) {
    m_distStk.Resize(1);
    m_secStk.Resize(1);
    m_prmStk.Resize(1);
    m_mdlStk.Resize(1);
  }
  m_distStk[0] = m_distTol;
  m_secStk[0] = m_secTol;
  m_prmStk[0] = m_prmTol;
  m_mdlStk[0] = m_mdlTol;
}

// The stack takes the value being replaced; the current one lives only in cur.
double brEps::Push(brArray<double> &stk, double &cur, double x) {
  double saved = cur;
  stk.Insert(saved, -1);
  cur = x;
  return saved;
}

// An unmatched pop leaves the value as it is.
bool brEps::Pop(brArray<double> &stk, double &cur, double &prev) {
  prev = cur;
  int n = stk.Size();
  if (n < 1) return false;
  cur = stk[n - 1];
  stk.Resize(n - 1);
  return true;
}

// Push is not used here because it would set the tolerance without its derived values.
double brEps::PushDistTol(double x) {
  double saved = m_distTol;
  m_distStk.Insert(saved, -1);
  SetDist(x);
  return saved;
}

double brEps::PopDistTol() {
  double v = m_distTol, prev;
  if (Pop(m_distStk, v, prev)) SetDist(v);
  return prev;
}

double brEps::PushSecTol(double x) { return Push(m_secStk, m_secTol, x); }
double brEps::PopSecTol() {
  double prev;
  Pop(m_secStk, m_secTol, prev);
  return prev;
}
double brEps::PushPrmTol(double x) { return Push(m_prmStk, m_prmTol, x); }
double brEps::PopPrmTol() {
  double prev;
  Pop(m_prmStk, m_prmTol, prev);
  return prev;
}
double brEps::PushMdlTol(double x) { return Push(m_mdlStk, m_mdlTol, x); }
double brEps::PopMdlTol() {
  double prev;
  Pop(m_mdlStk, m_mdlTol, prev);
  return prev;
}

// Gauss-Jordan elimination on a row-major matrix: the steps that turn a into the identity turn b
// into the inverse. The input a is overwritten, even on failure. The caller owns the returned
// block; null means a pivot within t of zero. For {0, 2, 4, 0} the rows swap, the pivots are 4 and
// 2, and the result is {0, 0.25, 0.5, 0}.
double *brEps::InvMatrix(double *a, int n, double t) const {
  if (t < 0.0) t = m_prmTol;
  // An empty matrix still yields a block, so null keeps its one meaning.
  if (n < 1) n = 0;
  std::size_t nn = static_cast<std::size_t>(n) * static_cast<std::size_t>(n);
  double *b = static_cast<double *>(brMalloc(nn ? nn * sizeof(double) : sizeof(double)));
  if (!b) throw brErrNoMemory(kSrc, kLineInvNoMem);
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) b[i * n + j] = i == j ? 1.0 : 0.0;
  for (int j = 0; j < n; ++j) {
    int k = j;
    double best = std::fabs(a[j * n + j]);
    for (int r = j + 1; r < n; ++r) {
      double v = std::fabs(a[r * n + j]);
      if (v > best) {
        best = v;
        k = r;
      }
    }
    if (k != j) {
      for (int c = 0; c < n; ++c) {
        std::swap(a[j * n + c], a[k * n + c]);
        std::swap(b[j * n + c], b[k * n + c]);
      }
    }
    // Copied because the division below turns this element into 1 midway through the row.
    double g = a[j * n + j];
    if (-t <= g && g <= t) {
      std::free(b);
      return nullptr;
    }
    for (int c = 0; c < n; ++c) {
      a[j * n + c] /= g;
      b[j * n + c] /= g;
    }
    for (int l = 0; l < n; ++l) {
      if (l == j) continue;
      // Copied for the same reason: the element becomes zero at c == j, while later columns still
      // need the factor.
      double h = a[l * n + j];
      for (int c = 0; c < n; ++c) {
        a[l * n + c] -= h * a[j * n + c];
        b[l * n + c] -= h * b[j * n + c];
      }
    }
  }
  return b;
}
