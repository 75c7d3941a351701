/*
 * Implements a 4x4 transform for row vectors: rows 0 to 2 hold the images of the axes, row 3 the
 * translation, and in A * B the left factor acts first. The flag f records that the 3x3 part is a
 * pure rotation, which lets Inverse transpose instead of eliminate, so code that writes the axes
 * has to keep it truthful. Move, Rotate and Scale append a step on the right. Decompose and
 * DecompAxis split a matrix back into scale, rotation and translation, and Interpolate blends two
 * matrices through those parts. Failures are thrown as errors or reported by a return of 0.
 */
#include "brMatrix.h"

#include <cmath>
#include <cstring>

#include "brError.h"
#include "brGeomEps.h"

namespace E = brGeomEps;

namespace {

// Throw sites of this module (file name and line travel with the error).
const char *const kModule = "brMatrix.cpp";
const int kLineFrame = 138;        // brErrInvVector: axes neither rigid nor invertible
const int kLinePivot = 412;        // brErrInvMatrix: pivot within the tolerance
const int kLineInterpolate = 688;  // brErrInvMatrix: an operand does not decompose
const int kLineEigen = 833;        // brErrInvMatrix: 3x3 part not symmetric

const double kPi = 3.141592653589793;
const double kTwoPi = 6.283185307179586;
const double kHalfPi = 1.5707963267948966;
const double kNearOne = 0.999999999999;
const double kJacobiEps = 1e-6;

const brVector kE1(1.0, 0.0, 0.0), kE2(0.0, 1.0, 0.0), kE3(0.0, 0.0, 1.0);

brVector Row(double const *m, int i) { return brVector(m[i * 4], m[i * 4 + 1], m[i * 4 + 2]); }

void SetRow(double *m, int i, brVector const &v, double w) {
  m[i * 4] = v.X();
  m[i * 4 + 1] = v.Y();
  m[i * 4 + 2] = v.Z();
  m[i * 4 + 3] = w;
}

// Normalises unless the squared length passes the squared zero test.
brVector NormOrZero(brVector const &v, double tol) {
  double l2 = v.Length2();
  if (E::Cur().IsZero2(l2, tol)) return brVector();
  return v / std::sqrt(l2);
}

// Makes the frame exactly orthonormal keeping Z: X loses its Z part, Y = Z x X.
void Orthonormalise(brVector &X, brVector &Y, brVector const &Z) {
  double d = E::Dist();
  // Z must already have unit length, or the projection removes the wrong amount. The order of the
  // product below makes the frame right-handed.
  X = NormOrZero(X - (Z * X) * Z, d);
  Y = Z % X;
  Y.Unit(d);
}

// Brings an angle of up to a full turn into the range ending at pi: three quarters of a turn
// becomes minus a quarter.
double Wrap(double a) { return a > kPi ? a - kTwoPi : a; }

// Scale factors and orthonormal axes of the 3x3 part (steps shared by both decompositions).
// pick is called when the frame is left-handed and chooses which axes to negate.
template <class Pick>
bool SplitFrame(double const *m, brVector &s, brVector ax[3], double tol, double tol2, Pick pick) {
  tol = E::Tol(tol);
  tol2 = E::Tol(tol2);
  double sc[3];
  for (int i = 0; i < 3; i++) {
    ax[i] = Row(m, i);
    // The matrix is read as scale times rotation, so each row is a unit axis multiplied by its own
    // factor, and the row length gives that factor.
    sc[i] = ax[i].Length();
    if (sc[i] <= tol) return false;
  }
  for (int i = 0; i < 3; i++) ax[i] /= sc[i];
  // Rows that are not perpendicular mean shear, which scale and rotation cannot express.
  if (std::fabs(ax[0] * ax[1]) > tol2 || std::fabs(ax[1] * ax[2]) > tol2 ||
      std::fabs(ax[2] * ax[0]) > tol2)
    return false;
  if ((ax[0] % ax[1]) * ax[2] <= 0.0) {
    double d0 = ax[0].X(), d1 = ax[1].Y(), d2 = ax[2].Z();
    // Entry i is the trace left after negating axis i, and the last is the trace after negating
    // all three. A larger trace means a smaller turn. For the diagonal 1, 1, -1 the values are -1,
    // -1, 3, -1, so Z is negated: its scale becomes -1 and no rotation remains.
    double q[4] = {-d0 + d1 + d2, d0 - d1 + d2, d0 + d1 - d2, -(d0 + d1 + d2)};
    int which = pick(q);  // 0..2 one axis, 3 all three
    for (int i = 0; i < 3; i++) {
      if (which == 3 || which == i) {
        ax[i] = -ax[i];
        sc[i] = -sc[i];
      }
    }
  }
  Orthonormalise(ax[0], ax[1], ax[2]);
  s = brVector(sc[0], sc[1], sc[2]);
  return true;
}

// Translation of T(-pc) * inner * T(pc).
brVector CentreShift(brMatrix const &inner, brVector const &pc) {
  // This equals pc minus the image of pc under inner. For a half turn about z and pc = (1, 0, 0)
  // it is (2, 0, 0).
  brMatrix c;
  c.Move(-pc);
  c *= inner;
  c.Move(pc);
  return brVector(c.M(3, 0), c.M(3, 1), c.M(3, 2));
}

}  // namespace

brMatrix::brMatrix() : f(1), prj(0) {
  Clear();
}

brMatrix::brMatrix(brVector const &org, brVector const &ax, brVector const &ay,
                   brVector const &az, double tol, double tol2, brPrjType type)
    : f(1), prj(type) {
  brVector X = ax, Y = ay, Z = az;
  // A negative tol skips the checks: the caller vouches for a right-handed orthonormal frame, and
  // f stays 1.
  if (tol >= 0.0) {
    double z = E::Zero();
    double lx = std::fabs(X * X - 1.0), ly = std::fabs(Y * Y - 1.0), lz = std::fabs(Z * Z - 1.0);
    double pxy = std::fabs(X * Y), pyz = std::fabs(Y * Z), pzx = std::fabs(Z * X);
    // The squared length is compared, and its error is about twice that of the length: 1.001
    // squared is off by 0.002. Hence the factor 2 on the tolerance, here and in the next branch.
    if (lx <= 2 * z && ly <= 2 * z && lz <= 2 * z && pxy <= 10 * z && pyz <= 10 * z &&
        pzx <= 10 * z && (X % Y) * Z > 0.0) {
      f = 1;
    } else if (lx > 2 * tol || ly > 2 * tol || lz > 2 * tol) {
      f = 0;
    } else {
      double d = E::Dist();
      // Nearly unit axes are normalised before the angles are judged. If the frame then proves
      // skew or left-handed, the normalised axes are the ones stored, with f = 0.
      X = NormOrZero(X, d);
      Y = NormOrZero(Y, d);
      Z = NormOrZero(Z, d);
      if (std::fabs(X * Y) > tol2 || std::fabs(Y * Z) > tol2 || std::fabs(Z * X) > tol2 ||
          (X % Y) * Z <= 0.0) {
        f = 0;
      } else {
        f = 1;
        Orthonormalise(X, Y, Z);
      }
    }
  }
  SetRow(m, 0, X, 0.0);
  SetRow(m, 1, Y, 0.0);
  SetRow(m, 2, Z, 0.0);
  SetRow(m, 3, org, 1.0);
  if (!f) {
    try {
      // A trial inversion on a copy rejects axes that span no volume, so a general matrix that
      // comes out of this constructor could be inverted with the Prm tolerance.
      brMatrix inv = *this;
      inv.Inverse(E::Prm());
    } catch (brErrInvMatrix &) {
      throw brErrInvVector(kModule, kLineFrame);
    }
  }
}

// Leaves prj as it was.
brMatrix &brMatrix::Clear() {
  for (int i = 0; i < 16; i++) m[i] = (i % 5 == 0) ? 1.0 : 0.0;
  f = 1;
  return *this;
}

brVector brMatrix::GetAxes(brVector &ax, brVector &ay, brVector &az) const {
  ax = Row(m, 0);
  ay = Row(m, 1);
  az = Row(m, 2);
  return Row(m, 3);
}

brMatrix brMatrix::operator*(brMatrix const &b) const {
  brMatrix r;
  for (int i = 0; i < 4; i++)
    for (int j = 0; j < 4; j++) {
      double s = 0.0;
      for (int k = 0; k < 4; k++) s += m[i * 4 + k] * b.m[k * 4 + j];
      r.m[i * 4 + j] = s;
    }
  // A product is known to be rigid only if both factors are. The projection type comes from the
  // left factor, so appending steps with *= keeps it.
  r.f = (f && b.f) ? 1 : 0;
  r.prj = prj;
  return r;
}

brMatrix &brMatrix::operator*=(brMatrix const &b) { return *this = *this * b; }

brBool brMatrix::IsUnit(double tol) const {
  tol = E::Tol(tol);
  for (int i = 0; i < 16; i++) {
    double d = m[i] - ((i % 5 == 0) ? 1.0 : 0.0);
    if (d < -tol || d > tol) return 0;
  }
  return 1;
}

// Compares the sixteen numbers only; f and prj may differ.
brBool brMatrix::IsSame(brMatrix const &b, double tol) const {
  if (&b == this) return 1;
  tol = E::Tol(tol);
  for (int i = 0; i < 16; i++) {
    double d = m[i] - b.m[i];
    if (d < -tol || d > tol) return 0;
  }
  return 1;
}

// The shift acts after what the matrix already does. Scale(2) followed by Move by (1, 0, 0) takes
// (1, 0, 0) to x = 3, not 4.
brMatrix &brMatrix::Move(brVector const &v) {
  return *this *= brMatrix(v, kE1, kE2, kE3, -1.0, -1.0);
}

brMatrix &brMatrix::Rotate(brVector const &axis, double angle) {
  // The turned base vectors are the rows of the rotation. The axis passes through the origin, so
  // an existing translation is turned as well.
  brVector x = kE1, y = kE2, z = kE3;
  x.Rotate(axis, angle);
  y.Rotate(axis, angle);
  z.Rotate(axis, angle);
  return *this *= brMatrix(brVector(), x, y, z, -1.0, -1.0);
}

brMatrix &brMatrix::Scale(double s) { return Scale(s, s, s); }

brMatrix &brMatrix::Scale(double sx, double sy, double sz) {
  // The checked constructor is used here so that f drops to 0 for real scaling or mirroring. A
  // factor of 0 makes it throw brErrInvVector.
  return *this *= brMatrix(brVector(), brVector(sx, 0, 0), brVector(0, sy, 0),
                           brVector(0, 0, sz), E::Dist(), E::Prm());
}

brMatrix &brMatrix::Inverse(double tol) {
  if (f) {
    // The inverse of a rotation is its transpose, and the new translation is the old one measured
    // along the axes and negated. With X = (0, 1, 0), Y = (-1, 0, 0) and t = (5, 0, 0) it becomes
    // (0, 5, 0).
    brVector X = Row(m, 0), Y = Row(m, 1), Z = Row(m, 2), t = Row(m, 3);
    SetRow(m, 0, brVector(X.X(), Y.X(), Z.X()), 0.0);
    SetRow(m, 1, brVector(X.Y(), Y.Y(), Z.Y()), 0.0);
    SetRow(m, 2, brVector(X.Z(), Y.Z(), Z.Z()), 0.0);
    SetRow(m, 3, brVector(-(t * X), -(t * Y), -(t * Z)), 1.0);
    return *this;
  }
  tol = E::Tol(tol);
  // Work on copies so that a singular matrix is left as it was.
  double a[16], b[16];
  std::memcpy(a, m, sizeof a);
  for (int i = 0; i < 16; i++) b[i] = (i % 5 == 0) ? 1.0 : 0.0;
  // Gauss-Jordan elimination: each step that turns a towards the identity is applied to b too, so
  // b ends as the inverse. Taking the largest entry of the column as pivot limits rounding errors.
  for (int k = 0; k < 4; k++) {
    int p = k;
    if (k < 3) {
      double best = std::fabs(a[k * 4 + k]);
      for (int r = k + 1; r < 4; r++) {
        double v = std::fabs(a[r * 4 + k]);
        if (v > best) {
          best = v;
          p = r;
        }
      }
    }
    if (p != k) {
      for (int j = 0; j < 4; j++) {
        std::swap(a[k * 4 + j], a[p * 4 + j]);
        std::swap(b[k * 4 + j], b[p * 4 + j]);
      }
    }
    double g = a[k * 4 + k];
    // The limit is absolute, so a matrix with very small scale factors counts as singular.
    if (g >= -tol && g <= tol) throw brErrInvMatrix(kModule, kLinePivot);
    for (int j = 0; j < 4; j++) {
      a[k * 4 + j] /= g;
      b[k * 4 + j] /= g;
    }
    for (int r = 0; r < 4; r++) {
      if (r == k) continue;
      double h = a[r * 4 + k];
      if (h == 0.0) continue;
      for (int j = 0; j < 4; j++) {
        a[r * 4 + j] -= h * a[k * 4 + j];
        b[r * 4 + j] -= h * b[k * 4 + j];
      }
    }
  }
  std::memcpy(m, b, sizeof b);
  f = 0;
  return *this;
}

// Splits the matrix into scale, then turns about z, y and x, then translation. On failure the
// outputs describe the identity. With pc, scale and turns are taken about that point and t is what
// remains.
brBool brMatrix::Decompose(brVector &s, brVector &a, brVector &t, brVector const *pc,
                           double tol, double tol2) const {
  s = brVector(1, 1, 1);
  a = brVector();
  t = brVector();
  brVector ax[3];
  // An axis alone is negated only when its trace beats all three others strictly.
  auto pick = [](double const *q) {
    for (int i = 0; i < 3; i++) {
      bool best = true;
      for (int j = 0; j < 4; j++)
        if (j != i && !(q[i] > q[j])) best = false;
      if (best) return i;
    }
    // On a tie all three axes are negated. A left-handed frame with a zero diagonal has four equal
    // traces and ends here, whereas DecompAxis negates X alone.
    return 3;
  };
  brVector sc;
  if (!SplitFrame(m, sc, ax, tol, tol2, pick)) return 0;
  s = sc;
  t = Row(m, 3);
  brVector const &X = ax[0], &Z = ax[2];
  double prm = E::Prm(), dist = E::Dist();
  double g = 0.0;
  // With Z along the x axis, a turn about x does not move it, so that angle is undefined and stays
  // 0; the turn about z takes up the rest.
  if (!Z.IsSame(kE1, prm) && !Z.IsSame(-kE1, prm)) g = Wrap(Z.Angle(kE3, kE1, dist));
  // g brings Z into the xz plane, b then brings it onto the z axis, and c measures what is left of
  // X. These turns undo the rotation, so the results are negated and applied in reverse order.
  double b = Z.Angle(kE1) - kHalfPi;
  brVector W = X;
  W.Rotate(kE1, g);
  W.Rotate(kE2, b);
  double c = Wrap(W.Angle(kE1, kE3, dist));
  a = brVector(-g, -b, -c);
  if (pc) {
    brMatrix inner;
    inner.Scale(s.X(), s.Y(), s.Z());
    inner.Rotate(kE3, a.Z());
    inner.Rotate(kE2, a.Y());
    inner.Rotate(kE1, a.X());
    t -= CentreShift(inner, *pc);
  }
  return 1;
}

// Like Decompose, but gives the rotation as one axis and one angle. Without a noticeable turn the
// axis is z and the angle 0.
brBool brMatrix::DecompAxis(brVector &s, brVector &axis, double &angle, brVector &t,
                            brVector const *pc, double tol, double tol2) const {
  s = brVector(1, 1, 1);
  axis = kE3;
  angle = 0.0;
  t = brVector();
  brVector ax[3];
  // Ties go to X before Y before Z; all three only when no single axis is at least as good.
  auto pick = [](double const *q) {
    for (int i = 0; i < 3; i++) {
      bool best = true;
      for (int j = 0; j < 4; j++)
        if (j != i && q[i] < q[j]) best = false;
      if (best) return i;
    }
    return 3;
  };
  brVector sc;
  if (!SplitFrame(m, sc, ax, tol, tol2, pick)) return 0;
  s = sc;
  double t2 = E::Tol(tol2);
  brMatrix R(brVector(), ax[0], ax[1], ax[2], -1.0, -1.0);
  // The move of each base vector is perpendicular to the rotation axis. The longest move gives the
  // most accurate direction d, and the turn from d to its image g yields both axis and angle.
  brVector r[3] = {ax[0] - kE1, ax[1] - kE2, ax[2] - kE3};
  double len[3] = {r[0].Length(), r[1].Length(), r[2].Length()};
  int di = 0;
  for (int i = 1; i < 3; i++)
    if (len[i] > len[di]) di = i;
  if (len[di] > t2) {
    brVector d = r[di] / len[di];
    brVector g = brTransVec(d, R);
    axis = NormOrZero(d % g, t2);
    // In a half turn g is the reverse of d and their cross product vanishes, so a second moved
    // direction is needed. About z, X and Y both reverse, and the axis is normal to the two.
    if (axis.IsZero(E::Dist())) {
      // Half turn: the axis is normal to two of the moved directions.
      int ei = -1;
      for (int i = 0; i < 3; i++) {
        if (i == di) continue;
        if (ei < 0 || len[i] > len[ei]) ei = i;
      }
      if (len[ei] <= t2) return 0;
      brVector e = r[ei] / len[ei];
      // The second direction must reverse as well, or this is no half turn.
      if (!(brTransVec(e, R) + e).IsZero(t2)) return 0;
      axis = d % e;
      axis.Unit(t2);
    }
    angle = d.Angle(g);
  }
  t = Row(m, 3);
  if (pc) {
    brMatrix inner;
    inner.Scale(s.X(), s.Y(), s.Z());
    inner.Rotate(axis, angle);
    t -= CentreShift(inner, *pc);
  }
  return 1;
}

// Scale and translation are blended linearly, rotation along the arc between two quaternions. t is
// not clamped, so values outside 0 to 1 extrapolate. The result has projection type 0. It throws
// if either matrix has shear or a vanishing scale.
brMatrix brMatrix::Interpolate(brMatrix const &b, double t) const {
  brVector s0, a0, t0, s1, a1, t1;
  double th0 = 0.0, th1 = 0.0;
  double dist = E::Dist(), prm = E::Prm();
  if (!DecompAxis(s0, a0, th0, t0, nullptr, dist, prm) ||
      !b.DecompAxis(s1, a1, th1, t1, nullptr, dist, prm))
    throw brErrInvMatrix(kModule, kLineInterpolate);
  brMatrix r;
  brVector s = (1.0 - t) * s0 + t * s1;
  r.Scale(s.X(), s.Y(), s.Z());

  double q0[4] = {std::cos(th0 / 2), std::sin(th0 / 2) * a0.X(), std::sin(th0 / 2) * a0.Y(),
                  std::sin(th0 / 2) * a0.Z()};
  double q1[4] = {std::cos(th1 / 2), std::sin(th1 / 2) * a1.X(), std::sin(th1 / 2) * a1.Y(),
                  std::sin(th1 / 2) * a1.Z()};
  double dot = 0.0;
  for (int i = 0; i < 4; i++) dot += q0[i] * q1[i];
  // A quaternion and its negative describe the same rotation; flipping one makes the blend take
  // the shorter way round.
  if (dot < 0.0) {
    for (double &c : q1) c = -c;
    dot = -dot;
  }
  auto norm4 = [](double const *a, double const *b, double sign) {
    double s = 0.0;
    for (int i = 0; i < 4; i++) s += (a[i] + sign * b[i]) * (a[i] + sign * b[i]);
    return std::sqrt(s);
  };
  double om;
  if (dot < -kNearOne)
    om = kPi - 2.0 * std::asin(norm4(q0, q1, 1.0) / 2.0);
  else if (dot > kNearOne)
    om = 2.0 * std::asin(norm4(q0, q1, -1.0) / 2.0);
  else
    om = std::acos(dot);
  double w0 = 1.0 - t, w1 = t, so = std::sin(om);
  // For almost equal rotations the sine is too small to divide by, and the linear weights stay.
  // Halfway between no turn and 90 degrees about z, om is 45 degrees and both weights are about
  // 0.541, which gives a 45 degree turn.
  if (so > prm) {
    w0 = std::sin((1.0 - t) * om) / so;
    w1 = std::sin(t * om) / so;
  }
  double q[4];
  for (int i = 0; i < 4; i++) q[i] = w0 * q0[i] + w1 * q1[i];
  double w = q[0], x = q[1], y = q[2], z = q[3];
  brMatrix rot;
  if (!(w * w + x * x + y * y + z * z <= dist)) {
    rot.M_(0, 0) = 1 - 2 * (y * y + z * z);
    rot.M_(0, 1) = 2 * (x * y + w * z);
    rot.M_(0, 2) = 2 * (x * z - w * y);
    rot.M_(1, 0) = 2 * (x * y - w * z);
    rot.M_(1, 1) = 1 - 2 * (x * x + z * z);
    rot.M_(1, 2) = 2 * (y * z + w * x);
    rot.M_(2, 0) = 2 * (x * z + w * y);
    rot.M_(2, 1) = 2 * (y * z - w * x);
    rot.M_(2, 2) = 1 - 2 * (x * x + y * y);
  }
  r *= rot;
  // Scale, rotation and move are appended in the order in which DecompAxis took them apart.
  r.Move((1.0 - t) * t0 + t * t1);
  return r;
}

// Maps p to the surface coordinates u and v. With given 0 the matrix places the projection in
// space and must be inverted first, which throws if it is singular; otherwise it already leads
// into the projection's own frame.
brVector brMatrix::PrjCoord(brVector const &p, int given) const {
  brVector l = p;
  if (!given) {
    brMatrix inv = *this;
    inv.Inverse(E::Prm());
    l.TransPnt(inv);
  } else {
    l.TransPnt(*this);
  }
  double x = l.X(), y = l.Y(), z = l.Z();
  double u, v;
  if (prj == 2 || prj == 3) {
    double r2 = x * x + y * y;
    bool off = r2 > E::Dist2();
    // The angle about z is mapped from a full turn to 0 to 1, so the point (1, 0, 0) gets u = 0.5
    // and, for type 2, v = 0.5. On the z axis the angle is undefined: u is 0, and type 2 picks v =
    // 1 or 0 by the sign of z.
    u = off ? (std::atan2(y, x) + kPi) / kTwoPi : 0.0;
    if (prj == 2)
      v = off ? (std::atan(z / std::sqrt(r2)) + kHalfPi) / kPi : (z >= 0.0 ? 1.0 : 0.0);
    else
      v = z;
    // The seam belongs to u = 0.
    if (u < 0.0 || u >= 1.0 - E::Dist()) u = 0.0;
  } else {
    u = x;
    v = y;
  }
  return brVector(u, v, 0.0);
}

// Finds eigenvalues and eigenvectors of the symmetric 3x3 part by Jacobi rotations, largest value
// first. Null output pointers are skipped.
void brMatrix::Eigen(brVector *v1, brVector *v2, brVector *v3, double *e1, double *e2,
                     double *e3) const {
  double dist = E::Dist();
  if (std::fabs(M(0, 1) - M(1, 0)) > dist || std::fabs(M(0, 2) - M(2, 0)) > dist ||
      std::fabs(M(1, 2) - M(2, 1)) > dist)
    throw brErrInvMatrix(kModule, kLineEigen);
  double A[3][3], V[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  for (int i = 0; i < 3; i++)
    for (int j = 0; j < 3; j++) A[i][j] = M(i, j);
  auto small = [](double v) { return v >= -kJacobiEps && v <= kJacobiEps; };
  static const int pairs[3][2] = {{0, 1}, {0, 2}, {1, 2}};
  // Clearing one entry can refill another, so the pairs are swept repeatedly until all are small,
  // with a limit of 50 sweeps.
  for (int sweep = 0; sweep < 50; sweep++) {
    if (small(A[0][1]) && small(A[1][0]) && small(A[0][2]) && small(A[2][0]) && small(A[1][2]) &&
        small(A[2][1]))
      break;
    for (auto const &pq : pairs) {
      int p = pq[0], q = pq[1];
      if (small(A[p][q])) continue;
      // t is the tangent of the angle that clears A[p][q], taken as the smaller root so the turn
      // is at most 45 degrees. For diagonal entries 2 and 2 with 1 beside them, th = 0 and t = 1,
      // leaving 1 and 3. For huge th the shorter formula avoids squaring it.
      double th = (A[q][q] - A[p][p]) / (2.0 * A[p][q]);
      double t;
      if (std::fabs(th) > 1000000.0)
        t = A[p][q] / (A[q][q] - A[p][p]);
      else
        t = (th >= 0.0 ? 1.0 : -1.0) / (std::fabs(th) + std::sqrt(th * th + 1.0));
      double c = 1.0 / std::sqrt(t * t + 1.0), s = t * c;
      double J[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
      J[p][p] = J[q][q] = c;
      J[p][q] = s;
      J[q][p] = -s;
      double T[3][3], N[3][3];
      for (int i = 0; i < 3; i++)  // T = A * J
        for (int j = 0; j < 3; j++) T[i][j] = A[i][0] * J[0][j] + A[i][1] * J[1][j] + A[i][2] * J[2][j];
      for (int i = 0; i < 3; i++)  // A = J^T * T
        for (int j = 0; j < 3; j++) N[i][j] = J[0][i] * T[0][j] + J[1][i] * T[1][j] + J[2][i] * T[2][j];
      std::memcpy(A, N, sizeof A);
      for (int i = 0; i < 3; i++)  // V = V * J
        for (int j = 0; j < 3; j++) T[i][j] = V[i][0] * J[0][j] + V[i][1] * J[1][j] + V[i][2] * J[2][j];
      std::memcpy(V, T, sizeof V);
      // Removes the rounding residue of the entry just cleared.
      A[p][q] = A[q][p] = 0.0;
    }
  }
  brVector vec[3];
  double val[3];
  for (int k = 0; k < 3; k++) {
    // The eigenvectors are the columns of V, since the rotations were multiplied in from the
    // right.
    vec[k] = NormOrZero(brVector(V[0][k], V[1][k], V[2][k]), dist);
    val[k] = A[k][k];
  }
  auto order = [&](int i, int j) {
    if (val[i] < val[j]) {
      // Each value moves with its vector. A swap can leave the three vectors left-handed.
      std::swap(val[i], val[j]);
      std::swap(vec[i], vec[j]);
    }
  };
  order(0, 1);
  order(0, 2);
  order(1, 2);
  if (v1) *v1 = vec[0];
  if (v2) *v2 = vec[1];
  if (v3) *v3 = vec[2];
  if (e1) *e1 = val[0];
  if (e2) *e2 = val[1];
  if (e3) *e3 = val[2];
}
