// brKnot: a knot value with its multiplicity; also a (value, index) entry of the sparse matrix.
#ifndef BR_KNOT_H
#define BR_KNOT_H

// Plain pair; nothing is validated.
class brKnot {
public:
  brKnot() : val(0.0), mul(0) {}
  brKnot(double v, int m) : val(v), mul(m) {}
  brKnot(brKnot const &) = default;
  brKnot &operator=(brKnot const &) = default;
  ~brKnot() = default;

  double Val() const { return val; }
  int Mul() const { return mul; }
  double &Val_() { return val; }
  int &Mul_() { return mul; }

private:
  double val;
  int mul;
};

#endif
