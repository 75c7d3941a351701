// brCvLib: the curve library behind the world's curve-library cell; it makes the curve
// elements built from arguments or read from records, and keeps the polyline size.
#ifndef BR_CV_LIB_H
#define BR_CV_LIB_H

class brCvLib {
public:
  virtual ~brCvLib() {}
  double GetPllnSize() const { return m_plln; }
  void SetPllnSize(double s) { m_plln = s; }

private:
  double m_plln = 0.0;
};

#endif
