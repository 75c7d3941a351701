// Material and light records: fixed sets of numbers after the base part.
#include <cmath>

#include "brEps.h"
#include "brPropData.h"
#include "brPropIO.h"

using brPropIO::DistTol;
using brPropIO::GetVec;
using brPropIO::PutVec;

namespace {

// Stores materials and lights as a run of doubles behind the brPropData part, with a light's
// integer type in front, and compares them within a tolerance. Encode gathers the fields in a
// local array with PutVec, which moves the pointer on by three; Decode takes them out with GetVec
// in the same order, so the two must be changed together. Two numbers match when they differ by no
// more than DistTol(), which is 1e-6 without a brCurEps; a NaN matches nothing, not even itself.
bool Near(double a, double b) { return std::fabs(a - b) <= DistTol(); }
bool Near(brVector const &a, brVector const &b) { return a.IsSame(b, DistTol()); }

}  // namespace

brMaterial::brMaterial(char const *name, double amb, brVector const &dif, brVector const &emi,
                       double shin, brVector const &spc, double trs)
    : brPropData(name), m_amb(amb), m_dif(dif), m_emi(emi), m_shin(shin), m_spc(spc), m_trs(trs) {}

// Allows 32 bytes for each of the 12 numbers: 12 * 32 = 384. A further field needs a higher bound,
// as Encode gives 0 when the room runs out.
int brMaterial::EncodeSize() const { return brPropData::EncodeSize() + 384; }

int brMaterial::Encode(brBool text, char *buf, int room) const {
  int base = brPropData::Encode(text, buf, room);
  if (base <= 0) return 0;
  double v[12], *p = v;
  *p++ = m_amb;
  PutVec(p, m_dif);
  PutVec(p, m_emi);
  *p++ = m_shin;
  PutVec(p, m_spc);
  *p++ = m_trs;
  brPropIO::Out o(text, buf + base, room - base);
  o.LF();
  o.Dbls(v, 12);
  return o.ok ? base + o.Result() : 0;
}

int brMaterial::Decode(brBool text, char const *buf, int size) {
  int base = brPropData::Decode(text, buf, size);
  if (base <= 0) return 0;
  brPropIO::In in(text, buf + base, size - base);
  double v[12];
  in.Dbls(v, 12);
  // The fields below are set only once all 12 numbers are in, so a record cut short does not leave
  // them half replaced.
  if (!in.ok) return 0;
  double const *p = v;
  m_amb = *p++;
  m_dif = GetVec(p);
  m_emi = GetVec(p);
  m_shin = *p++;
  m_spc = GetVec(p);
  m_trs = *p;
  return base + in.Result();
}

brBool brMaterial::IsEqual(brMaterial const &o) const {
  return Near(m_amb, o.m_amb) && Near(m_dif, o.m_dif) && Near(m_emi, o.m_emi) &&
         Near(m_shin, o.m_shin) && Near(m_spc, o.m_spc) && Near(m_trs, o.m_trs) && IsSame(o);
}

brLight::brLight(char const *name, brLitType type, brVector const &pos, brVector const &axis,
                 double ang, double amb, brVector const &col, double inten, brVector const *att,
                 double const *rad, double const *beam, double const *cut)
    : brPropData(name), m_type(type), m_pos(pos), m_axis(axis), m_ang(ang), m_amb(amb), m_col(col),
      m_int(inten) {
  // A null pointer leaves its member as default-initialized.
  if (att) m_att = *att;
  if (rad) m_rad = *rad;
  if (beam) m_beam = *beam;
  if (cut) m_cut = *cut;
}

// Passing the addresses of parameters is sound because the other constructor reads the values
// before it returns.
brLight::brLight(char const *name, brLitType type, brVector const &pos, brVector const &axis,
                 double ang, double amb, brVector const &col, double inten, brVector const &att,
                 double rad, double beam, double cut)
    : brLight(name, type, pos, axis, ang, amb, col, inten, &att, &rad, &beam, &cut) {}

int brLight::EncodeSize() const { return brPropData::EncodeSize() + 592; }

int brLight::Encode(brBool text, char *buf, int room) const {
  int base = brPropData::Encode(text, buf, room);
  if (base <= 0) return 0;
  // Must equal the number of values put in below: 3 + 3 + 1 + 1 + 3 + 1 + 3 + 1 + 1 + 1 = 18. The
  // type is an integer and travels as an item of its own.
  double v[18], *p = v;
  PutVec(p, m_pos);
  PutVec(p, m_axis);
  *p++ = m_ang;
  *p++ = m_amb;
  PutVec(p, m_col);
  *p++ = m_int;
  PutVec(p, m_att);
  *p++ = m_rad;
  *p++ = m_beam;
  *p++ = m_cut;
  brPropIO::Out o(text, buf + base, room - base);
  o.LF();
  o.Int(m_type);
  o.LF();
  o.Dbls(v, 18);
  return o.ok ? base + o.Result() : 0;
}

int brLight::Decode(brBool text, char const *buf, int size) {
  int base = brPropData::Decode(text, buf, size);
  if (base <= 0) return 0;
  brPropIO::In in(text, buf + base, size - base);
  int type = 0;
  double v[18];
  in.Int(type);
  in.Dbls(v, 18);
  if (!in.ok) return 0;
  m_type = type;
  double const *p = v;
  m_pos = GetVec(p);
  m_axis = GetVec(p);
  m_ang = *p++;
  m_amb = *p++;
  m_col = GetVec(p);
  m_int = *p++;
  m_att = GetVec(p);
  m_rad = *p++;
  m_beam = *p++;
  m_cut = *p;
  return base + in.Result();
}

brBool brLight::IsEqual(brLight const &o) const {
  brEps const *e = brCurEps;
  // Beam and cut are judged by brCurEps->IsSame when there is one, and by Near like the other
  // numbers when there is none.
  auto same = [e](double a, double b) { return e ? e->IsSame(a, b, -1.0) != 0 : Near(a, b); };
  return m_type == o.m_type && Near(m_pos, o.m_pos) && Near(m_axis, o.m_axis) &&
         Near(m_ang, o.m_ang) && Near(m_amb, o.m_amb) && Near(m_col, o.m_col) &&
         Near(m_int, o.m_int) && Near(m_att, o.m_att) && Near(m_rad, o.m_rad) &&
         same(m_beam, o.m_beam) && same(m_cut, o.m_cut) && IsSame(o);
}
