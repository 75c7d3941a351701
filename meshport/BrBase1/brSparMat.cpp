/*
 * Stores a square matrix sparsely and solves M x = b by conjugate gradients on the squared length
 * of M x - b, so M need not be symmetric. Each entry is held twice, in its row's list and in its
 * column's list, and Set keeps the two copies equal. Solve reaches the matrix through Mul alone,
 * using the row lists for M x and the column lists for the transposed product that gives the
 * gradient.
 */
#include "brSparMat.h"

#include <algorithm>
#include <new>
#include <vector>

#include "brError.h"
#include "brGeomEps.h"

namespace {

const char *const kModule = "brSparMat.cpp";
const int kLineAlloc = 61;     // brErrNoMemory: the lists
const int kLineWork = 148;     // brErrNoMemory: the work arrays
const int kLineSingular = 171; // brErrInvMatrix: M d vanishes
const int kLineNoConv = 219;   // brErrInvMatrix: three passes without an end

void Append(brArray<brKnot> &list, double v, int k) {
  int s = list.Size();
  list.Resize(s + 1);
  list[s] = brKnot(v, k);
}

double Dot(std::vector<double> const &a, std::vector<double> const &b) {
  double s = 0.0;
  for (std::size_t i = 0; i < a.size(); i++) s += a[i] * b[i];
  return s;
}

}  // namespace

brSparMat::brSparMat(int size) : n(size), rows(nullptr), cols(nullptr) {
  if (n < 1) return;
  try {
    rows = new brArray<brKnot>[n];
    cols = new brArray<brKnot>[n];
  } catch (std::bad_alloc const &) {
    // A failed cols leaves rows to be freed here, since the destructor does not run for an
    // unfinished object.
    delete[] rows;
    throw brErrNoMemory(kModule, kLineAlloc);
  }
}

brSparMat::~brSparMat() {
  delete[] cols;
  delete[] rows;
}

double brSparMat::Get(int i, int j) const {
  // Mul() of a knot is the column in a row list and the row in a column list, so the shorter list
  // can answer.
  brArray<brKnot> const &r = rows[i], &c = cols[j];
  if (c.Size() < r.Size()) {
    for (int k = 0; k < c.Size(); k++)
      if (c[k].Mul() == i) return c[k].Val();
  } else {
    for (int k = 0; k < r.Size(); k++)
      if (r[k].Mul() == j) return r[k].Val();
  }
  return 0.0;
}

void brSparMat::Set(int i, int j, double v) {
  brArray<brKnot> &r = rows[i], &c = cols[j];
  for (int k = 0; k < r.Size(); k++) {
    if (r[k].Mul() != j) continue;
    r[k].Val_() = v;
    for (int l = 0; l < c.Size(); l++)
      if (c[l].Mul() == i) c[l].Val_() = v;
    return;
  }
  Append(r, v, j);
  Append(c, v, i);
}

// y must not overlap x: y[i] is written while later rows still read x.
void brSparMat::Mul(double const *x, double *y, int transposed) const {
  brArray<brKnot> const *lists = transposed ? cols : rows;
  for (int i = 0; i < n; i++) {
    double s = 0.0;
    brArray<brKnot> const &l = lists[i];
    for (int k = 0; k < l.Size(); k++) s += l[k].Val() * x[l[k].Mul()];
    y[i] = s;
  }
}

// x is read as the starting guess and improved in place.
int brSparMat::Solve(double const *b, double *x, double *res) const {
  double p = brGeomEps::Prm();
  double tau = std::max(n * p * p, brGeomEps::Zero());
  std::vector<double> r, s, d, q, h, saved;
  try {
    r.resize(n);
    s.resize(n);
    d.resize(n);
    q.resize(n);
    h.resize(n);
    saved.resize(n);
  } catch (std::bad_alloc const &) {
    throw brErrNoMemory(kModule, kLineWork);
  }
  auto residual = [&]() {
    Mul(x, r.data(), 0);
    double rho = 0.0;
    for (int i = 0; i < n; i++) {
      r[i] -= b[i];
      rho += r[i] * r[i];
    }
    return rho;
  };
  auto done = [&](double rho) {
    if (res) *res = rho;
    return 0;
  };

  for (int pass = 0; pass < 3; pass++) {
    double rho = residual();
    if (rho <= tau) return done(rho);
    Mul(r.data(), s.data(), 1);
    for (int i = 0; i < n; i++) d[i] = s[i] = -s[i];
    double prev = rho;
    bool restart = false;
    for (int it = 0; it < 10 * n && !restart; it++) {
      Mul(d.data(), q.data(), 0);
      double sigma = Dot(q, q);
      if (sigma == 0.0) throw brErrInvMatrix(kModule, kLineSingular);
      // Exact minimum along d. With M = [2], b = 4, x = 0: r = -4, s = d = 8, q = 16, alpha = 64 /
      // 256 = 0.25, and x becomes 2.
      double alpha = Dot(d, s) / sigma;
      for (int i = 0; i < n; i++) {
        saved[i] = x[i];
        x[i] += alpha * d[i];
      }
      rho = residual();
      // An unchanged residual also ends with 0, even above tau, so res tells how close x came.
      if (rho == prev || rho <= tau) return done(rho);
      if (rho > prev) {
        // The step made things worse: keep the last accepted iterate. The residual
        // reported is that iterate's, not the rejected step's.
        for (int i = 0; i < n; i++) x[i] = saved[i];
        if (pass == 2) return done(prev);
        restart = true;
        continue;
      }
      prev = rho;
      Mul(r.data(), h.data(), 1);
      double gamma = Dot(s, s);
      if (gamma == 0.0) return done(rho);
      // h is the new gradient while s is still minus the old one, so s may be overwritten only
      // after this sum.
      double beta = 0.0;
      for (int i = 0; i < n; i++) beta += h[i] * (s[i] + h[i]);
      beta /= gamma;
      for (int i = 0; i < n; i++) {
        s[i] = -h[i];
        d[i] = s[i] + beta * d[i];
      }
    }
  }
  // Reached when the last pass spends its 10 n steps with rho still falling.
  throw brErrInvMatrix(kModule, kLineNoConv);
}
