// brEps: the geometric kernel's tolerance set and its tolerant comparisons.
// A negative tolerance argument stands for the distance tolerance.
#ifndef BR_EPS_H
#define BR_EPS_H

#include <cmath>

#include "brArray.h"
#include "brBase.h"

class brEps {
public:
  brEps();
  brEps(brEps const &) = default;             // stacks shared, values copied
  brEps &operator=(brEps const &) = default;  // stacks shared, values copied
  ~brEps() = default;

  // Current values.
  double DistTol() const { return m_distTol; }
  double DistTol2() const { return m_distTol2; }      // its square
  double DistTolR3() const { return m_distTolR3; }    // its share per axis (/ sqrt 3)
  double SecTol() const { return m_secTol; }
  double PrmTol() const { return m_prmTol; }          // distance tolerance / model size
  double ZeroTol() const { return m_zeroTol; }
  double RatioTol() const { return m_invMdlSize; }    // 1 / model size
  double MdlTol() const { return m_mdlTol; }
  // The current model's tolerance, set when a model becomes current.
  void SetMdlTol(double t) { m_mdlTol = t; }
  double ZeroTolDef() const { return m_zeroTolDef; }
  // The values Set last made (or the defaults); pushes do not change them.
  double BaseDistTol() const { return Base(m_distStk, m_distTol); }
  double BaseSecTol() const { return Base(m_secStk, m_secTol); }
  double BasePrmTol() const { return Base(m_prmStk, m_prmTol); }
  double BaseMdlTol() const { return Base(m_mdlStk, m_mdlTol); }

  brBool IsZero(double a, double t = -1.0) const {
    t = Tol(t);
    return -t <= a && a <= t;
  }
  brBool IsPosi(double a, double t = -1.0) const { return a > Tol(t); }
  brBool IsNega(double a, double t = -1.0) const { return a < -Tol(t); }
  brBool IsSame(double a, double b, double t = -1.0) const {
    t = Tol(t);
    double d = a - b;
    return -t <= d && d <= t;
  }
  int Compare(double a, double b, double t = -1.0) const {
    t = Tol(t);
    double d = a - b;
    return d < -t ? -1 : (d > t ? 1 : 0);
  }

  // a is a square (a squared length).
  brBool IsZero2(double a, double t = -1.0) const {
    double q = Sq(t);
    return -q <= a && a <= q;
  }
  brBool IsPosi2(double a, double t = -1.0) const { return a > Sq(t); }
  brBool IsNega2(double a, double t = -1.0) const { return a < -Sq(t); }
  // a and b are squares; compared as lengths.
  brBool IsSame2(double a, double b, double t = -1.0) const {
    return IsSame(std::sqrt(a), std::sqrt(b), t);
  }
  int Compare2(double a, double b, double t = -1.0) const {
    return Compare(std::sqrt(a), std::sqrt(b), t);
  }
  // a is a square, b a plain length.
  brBool IsSame21(double a, double b, double t = -1.0) const {
    double e = a - b * b, w = 2.0 * b * Tol(t);
    return -w <= e && e <= w;
  }
  int Compare21(double a, double b, double t = -1.0) const {
    double e = a - b * b, w = 2.0 * b * Tol(t);
    return e < -w ? -1 : (e > w ? 1 : 0);
  }

  // Model size s, distance tolerance d, second tolerance c (<= 0: sqrt d).
  // Values out of range throw brErrInvEps and change nothing.
  void Set(double s, double d, double c);

  double PushDistTol(double x);
  double PopDistTol();
  double PushSecTol(double x);
  double PopSecTol();
  double PushPrmTol(double x);
  double PopPrmTol();
  double PushMdlTol(double x);
  double PopMdlTol();

  // Inverse of the n x n row-major matrix a (overwritten), by Gauss-Jordan
  // elimination with partial pivoting; a new buffer the caller releases with
  // std::free, or null when a pivot lies within t (t < 0: the parameter tolerance).
  double *InvMatrix(double *a, int n, double t = -1.0) const;

private:
  double Tol(double t) const { return t < 0.0 ? m_distTol : t; }
  // Band of the squared tests: the stored square for the distance tolerance itself.
  double Sq(double t) const {
    t = Tol(t);
    return t == m_distTol ? m_distTol2 : t * t;
  }
  static double Base(brArray<double> const &stk, double cur) {
    return stk.Size() > 0 ? stk[0] : cur;
  }
  void SetDist(double d);
  static double Push(brArray<double> &stk, double &cur, double x);
  static bool Pop(brArray<double> &stk, double &cur, double &prev);

  brArray<double> m_distStk;
  brArray<double> m_secStk;
  brArray<double> m_prmStk;
  brArray<double> m_mdlStk;
  double m_distTolR3;
  double m_distTol;
  double m_secTol;
  double m_prmTol;
  double m_zeroTol;
  double m_invMdlSize;
  double m_distTol2;
  double m_mdlTol;
  double m_zeroTolDef;
};

// The current world's tolerance set; null while no world is open.
extern brEps *brCurEps;

#endif
