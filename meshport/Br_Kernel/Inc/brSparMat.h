// brSparMat: square sparse matrix with a least-squares solver.
#ifndef BR_SPAR_MAT_H
#define BR_SPAR_MAT_H

#include "brArray.h"
#include "brKnot.h"

// Entries stand twice: as (value, column) in their row list and as (value, row) in their
// column list, in the order of their first Set; so M x and M^T x both run over lists.
// Indices are not tested: callers stay within 0 .. n - 1.
class brSparMat {
public:
  explicit brSparMat(int n);
  ~brSparMat();
  brSparMat(brSparMat const &) = delete;
  brSparMat &operator=(brSparMat const &) = delete;

  int Size() const { return n; }
  // 0.0 for an entry never set.
  double Get(int i, int j) const;
  void Set(int i, int j, double v);
  // y = M x, or M^T x when transposed is non-zero; x and y hold n doubles.
  void Mul(double const *x, double *y, int transposed) const;
  // Minimises |M x - b|^2 by conjugate gradients on the normal equations from the start
  // value in x; writes the squared residual when res is not null. Returns 0; throws
  // brErrInvMatrix when it cannot converge.
  int Solve(double const *b, double *x, double *res) const;

private:
  int n;
  brArray<brKnot> *rows;
  brArray<brKnot> *cols;
};

#endif
