// Viewpoint and position records: numbers followed by lists of matrices, ids and texts.
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "brAtValue.h"
#include "brEps.h"
#include "brPropData.h"
#include "brPropIO.h"

using brPropIO::DistTol;
using brPropIO::GetVec;
using brPropIO::PutVec;

namespace {

// Marks a group count word in brPosition::Encode to say that id texts follow. With 3 groups the
// word is 0x80000003, and Decode masks the bit off to get 3 back.
constexpr unsigned kTopBit = 0x80000000u;
constexpr char kIdsName[] = "_%_Dummy";  // only carries the id texts through the list codec

// A null list is accepted and becomes an empty array, which is what makes the pointer
// constructor's id lists optional.
brArray<int> CopyOf(brArray<int> const *a) { return a ? a->Copy() : brArray<int>(); }

// The count is written even when it is 0, but the values only when there are some. The reader must
// skip the values in the same case or it loses its place.
void PutInts(brPropIO::Out &o, brArray<int> const &a) {
  o.LF();
  o.Int(a.Size());
  if (a.Size() > 0) {
    o.LF();
    o.Ints(a.Data(), a.Size());
  }
}

void PutMats(brPropIO::Out &o, brArray<brMatrix> const &a) {
  o.LF();
  o.Int(a.Size());
  if (a.Size() > 0) {
    o.LF();
    o.Mats(a.Data(), a.Size());
  }
}

// The count comes from the caller because brPosition::Decode has to strip a flag bit from it
// first. On a refused or zero count the array is left as it was, so callers clear it beforehand.
void GetInts(brPropIO::In &in, brArray<int> &a, int n) {
  if (!in.Count(n) || n == 0) return;
  a = brArray<int>(n);
  in.Ints(a.Data(), n);
}

// Counterpart of PutMats. It returns nothing, so a failed read shows only in the reader's ok flag,
// which callers test afterwards.
void GetMats(brPropIO::In &in, brArray<brMatrix> &a) {
  int n = 0;
  in.Int(n);
  if (!in.Count(n) || n == 0) return;
  a = brArray<brMatrix>(n);
  in.Mats(a.Data(), n);
}

double PrmTol() { return brCurEps ? brCurEps->PrmTol() : 1e-9; }

}  // namespace

brCamera::brCamera(char const *name, double fov, brVector const &pos, brVector const &axis,
                   double ang, double gaze, double nclip, double fclip,
                   brArray<brMatrix> const *mats, brArray<int> const *grpOn,
                   brArray<int> const *grpOff, brArray<int> const *shlOn,
                   brArray<int> const *shlOff)
    : brPropData(name), m_fov(fov), m_pos(pos), m_axis(axis), m_ang(ang), m_gaze(gaze),
      m_nclip(nclip), m_fclip(fclip) {
  if (mats) m_mats = mats->Copy();
  // The slot order is also the stored order: groups on, groups off, shells on, shells off. Encode
  // and Decode both walk the array from 0 to 3, so reordering it changes the format.
  m_lists[0] = CopyOf(grpOn);
  m_lists[1] = CopyOf(grpOff);
  m_lists[2] = CopyOf(shlOn);
  m_lists[3] = CopyOf(shlOff);
}

brCamera::brCamera(char const *name, double fov, brVector const &pos, brVector const &axis,
                   double ang, double gaze, double nclip, double fclip,
                   brArray<brMatrix> const &mats, brArray<int> const &grpOn,
                   brArray<int> const &grpOff, brArray<int> const &shlOn,
                   brArray<int> const &shlOff)
    : brCamera(name, fov, pos, axis, ang, gaze, nclip, fclip, &mats, &grpOn, &grpOff, &shlOn,
               &shlOff) {}

brCamera::brCamera(brCamera const &o) : brPropData(o) { *this = o; }

brCamera &brCamera::operator=(brCamera const &o) {
  if (this == &o) return *this;
  brPropData::operator=(o);
  m_fov = o.m_fov;
  m_pos = o.m_pos;
  m_axis = o.m_axis;
  m_ang = o.m_ang;
  m_gaze = o.m_gaze;
  m_nclip = o.m_nclip;
  m_fclip = o.m_fclip;
  m_mats = o.m_mats.Copy();
  for (int i = 0; i < 4; i++) m_lists[i] = o.m_lists[i].Copy();
  return *this;
}

// Counts in units of 16 bytes: 32 units a matrix, one an id and 27 fixed. Two matrices and five
// ids add 16 * (64 + 5 + 27) = 1536 bytes to the base size.
int brCamera::EncodeSize() const {
  int ids = 0;
  for (auto const &l : m_lists) ids += l.Size();
  return brPropData::EncodeSize() + 16 * (32 * m_mats.Size() + ids + 27);
}

// The base class writes its part first and the camera part is appended right behind it. The result
// is the length of both together, or 0 when either part fails.
int brCamera::Encode(brBool text, char *buf, int room) const {
  int base = brPropData::Encode(text, buf, room);
  if (base <= 0) return 0;
  // A negated gaze distance (negative zero included) marks that the lists follow.
  double v[11], *p = v;
  *p++ = m_fov;
  // PutVec moves p on by three, so the values fill v exactly: 1 + 3 + 3 + 4 single numbers = 11.
  PutVec(p, m_pos);
  PutVec(p, m_axis);
  *p++ = m_ang;
  *p++ = -m_gaze;
  *p++ = m_nclip;
  *p++ = m_fclip;
  brPropIO::Out o(text, buf + base, room - base);
  o.LF();
  o.Dbls(v, 11);
  PutMats(o, m_mats);
  for (auto const &l : m_lists) PutInts(o, l);
  return o.ok ? base + o.Result() : 0;
}

int brCamera::Decode(brBool text, char const *buf, int size) {
  int base = brPropData::Decode(text, buf, size);
  if (base <= 0) return 0;
  brPropIO::In in(text, buf + base, size - base);
  double v[11];
  in.Dbls(v, 11);
  // No camera field has changed up to here, though the base part has already been replaced by its
  // own Decode.
  if (!in.ok) return 0;
  double const *p = v;
  m_fov = *p++;
  m_pos = GetVec(p);
  m_axis = GetVec(p);
  m_ang = *p++;
  m_gaze = *p++;
  m_nclip = *p++;
  m_fclip = *p;
  // Cleared before the older form can return early, and because GetMats and GetInts leave an array
  // alone on a zero count. Otherwise lists from an earlier decode would survive.
  m_mats.Clear();
  for (auto &l : m_lists) l.Clear();
  // The sign bit is tested instead of comparing with 0, since a gaze distance of 0 is written as
  // -0.0 and that does not compare as less than 0.
  if (!std::signbit(m_gaze)) return base + in.Result();  // older form without lists
  m_gaze = -m_gaze;
  GetMats(in, m_mats);
  for (auto &l : m_lists) {
    int n = 0;
    in.Int(n);
    GetInts(in, l, n);
  }
  // A failure in the lists returns 0 with the numbers and any lists read so far already in place,
  // so the object must not be used as if it were unchanged.
  return in.ok ? base + in.Result() : 0;
}

// Numbers and vectors are compared within the distance tolerance, matrices within the finer
// parameter tolerance. The base's IsSame has the last word and compares the optional attributes.
brBool brCamera::IsEqual(brCamera const &o) const {
  double t = DistTol();
  auto near = [t](double a, double b) { return std::fabs(a - b) <= t; };
  if (!near(m_fov, o.m_fov) || !m_pos.IsSame(o.m_pos, t) || !m_axis.IsSame(o.m_axis, t) ||
      !near(m_ang, o.m_ang) || !near(m_gaze, o.m_gaze) || !near(m_nclip, o.m_nclip) ||
      !near(m_fclip, o.m_fclip))
    return 0;
  if (m_mats.Size() != o.m_mats.Size()) return 0;
  for (int i = 0; i < m_mats.Size(); i++)
    if (!m_mats[i].IsSame(o.m_mats[i], PrmTol())) return 0;
  return IsSame(o);
}

brPosition::brPosition(char const *name, brArray<int> const &grps, brArray<brMatrix> const &mats)
    : brPropData(name), m_grps(grps.Copy()), m_mats(mats.Copy()) {}

brPosition::brPosition(char const *name, brArray<int> const &grps, brArray<brMatrix> const &mats,
                       brArray<brArray<char>> const &ids)
    : brPosition(name, grps, mats) {
  CopyIds(ids);
}

brPosition::brPosition(brPosition const &o)
    : brPropData(o), m_grps(o.m_grps.Copy()), m_mats(o.m_mats.Copy()) {
  CopyIds(o.m_ids);
}

brPosition &brPosition::operator=(brPosition const &o) {
  if (this == &o) return *this;
  brPropData::operator=(o);
  m_grps = o.m_grps.Copy();
  m_mats = o.m_mats.Copy();
  CopyIds(o.m_ids);
  return *this;
}

// Copies the outer array and each text in it. The new array is complete before it replaces m_ids.
void brPosition::CopyIds(brArray<brArray<char>> const &ids) {
  brArray<brArray<char>> v(ids.Size());
  for (int i = 0; i < ids.Size(); i++) v[i] = ids[i].Copy();
  m_ids = v;
}

// Hands out copies of the texts, so a caller that edits the result does not reach m_ids.
brArray<brArray<char>> brPosition::PosIds() const {
  brArray<brArray<char>> v(m_ids.Size());
  for (int i = 0; i < m_ids.Size(); i++) v[i] = m_ids[i].Copy();
  return v;
}

int brPosition::EncodeSize() const {
  int size = brPropData::EncodeSize() + 512 * m_mats.Size() + 16 * m_grps.Size() + 32;
  for (int i = 0; i < m_ids.Size(); i++) {
    int d = m_ids[i].Size();
    // Room for one encoded id text. For 145 bytes it is 4 * 48 + 2 * 2 + 20 = 216; an empty text
    // still gets 20, because (0 - 1) / 3 truncates to 0.
    size += 4 * ((d - 1) / 3) + 2 * (d / 72) + 20;
  }
  return size;
}

int brPosition::Encode(brBool text, char *buf, int room) const {
  int base = brPropData::Encode(text, buf, room);
  if (base <= 0) return 0;
  brPropIO::Out o(text, buf + base, room - base);
  int g = m_grps.Size();
  o.LF();
  // The bit is set even when there are no ids, so the id block is always written and Decode always
  // expects it in this form.
  o.Int(static_cast<int>(static_cast<unsigned>(g) | kTopBit));  // id texts follow
  if (g > 0) {
    o.LF();
    o.Ints(m_grps.Data(), g);
  }
  PutMats(o, m_mats);
  o.LF();
  brPtr<brAtData> ids(new brAtCharArray(kIdsName));
  ids->SetData(m_ids.Data(), m_ids.Size());
  int len = 0;
  char *enc = ids->Encode(text, &len);
  if (!enc) throw brErrNoMemory(brPropIO::kSrc, 145);
  o.Bytes(enc, len);
  // The encoded block belongs to this method once Encode returns it, and its bytes have already
  // gone to the output.
  std::free(enc);
  return o.ok ? base + o.Result() : 0;
}

int brPosition::Decode(brBool text, char const *buf, int size) {
  int base = brPropData::Decode(text, buf, size);
  if (base <= 0) return 0;
  // All three are emptied first, so zero counts and the older form, which has no ids, end with
  // empty arrays.
  m_grps.Clear();
  m_mats.Clear();
  m_ids.Clear();
  brPropIO::In in(text, buf + base, size - base);
  int g = 0;
  in.Int(g);
  // The flag has to go before the count is checked, since with the top bit set the word is a
  // negative int.
  GetInts(in, m_grps, static_cast<int>(static_cast<unsigned>(g) & ~kTopBit));
  GetMats(in, m_mats);
  if (!in.ok) return 0;
  if (!(static_cast<unsigned>(g) & kTopBit)) return base + in.Result();  // older form
  brPtr<brAtData> proto(new brAtCharArray(kIdsName));
  brPtr<brAtData> ids = in.Value(*proto);
  if (!ids) return 0;
  // The texts are duplicated because the decoded attribute that holds them is released when this
  // method returns.
  CopyIds(brArray<brArray<char>>(static_cast<brArray<char> const *>(ids->AtData()), ids->AtSize()));
  return base + in.Result();
}
