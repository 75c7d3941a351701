// brSfLib: the surface library behind the world's surface-library cell; it makes the surface
// elements built from arguments or read from records, and keeps the polygon size.
#ifndef BR_SF_LIB_H
#define BR_SF_LIB_H

class brSfLib {
public:
  virtual ~brSfLib() {}
  double GetPlgnSize() const { return m_plgn; }
  void SetPlgnSize(double s) { m_plgn = s; }

private:
  double m_plgn = 0.0;
};

#endif
