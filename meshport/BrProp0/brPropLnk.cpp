// Link and texture records: records that carry byte arrays (link targets, strings, images,
// file names), raw or in base64 by their kind.
#include <climits>
#include <cmath>
#include <cstring>

#include "brEps.h"
#include "brPropData.h"
#include "brPropIO.h"

using brPropIO::DistTol;

namespace {

// Turns link and texture records into their stored text or binary form and back, and compares
// them. Encode and Decode let brPropData handle its part first and go on from the offset it
// returns; 0 or less there ends the work with 0. The rest is read through brPropIO::In, whose ok
// flag, once false, makes later reads do nothing, so Decode need not test it after each item.
// SetBytes fills the byte arrays from callers, GetBytes from storage. In link records the signs of
// the counts and the top bit of the type tell the older layouts from the one written here.
constexpr unsigned kTopBit = 0x80000000u;

// Byte count of a constructor or setter argument: negative means a NUL-terminated text.
int SizeOf(char const *bytes, int n) {
  if (n >= 0) return bytes ? n : 0;
  // The terminating NUL counts as data: "abc" gives 4. A count of 0 or more is taken as given, so
  // such bytes may contain NULs.
  return bytes ? static_cast<int>(std::strlen(bytes)) + 1 : 0;
}

void SetBytes(brArray<char> &a, char const *bytes, int n) {
  n = SizeOf(bytes, n);
  // With an equal size the bytes go into the existing buffer, and memmove allows for a source
  // lying in that same buffer. For another size the new array is built before the old one is
  // replaced.
  if (n > 0 && n == a.Size()) {
    std::memmove(a.Data(), bytes, static_cast<std::size_t>(n));
    return;
  }
  a = n > 0 ? brArray<char>(bytes, n) : brArray<char>();
}

// A data array that still names a binary block of the file being read.
bool IsBinRef(brArray<char> const &a) {
  // The size test comes first because the array need not end in a NUL.
  return a.Size() >= 4 && std::strncmp(a.Data(), "_Bin", 4) == 0;
}

bool SameBytes(brArray<char> const &a, brArray<char> const &b) {
  return a.Size() == b.Size() &&
         (a.Size() == 0 || std::memcmp(a.Data(), b.Data(), static_cast<std::size_t>(a.Size())) == 0);
}

// Reads n stored bytes into a, raw or base64; the count is checked against the bytes left first.
void GetBytes(brPropIO::In &in, brArray<char> &a, int n, bool raw) {
  // n is the decoded length and base64 text is longer still, so a count above the bytes left is
  // impossible in either form. Count then clears in.ok before memory is taken.
  if (!in.Count(n) || n == 0) return;
  a = brArray<char>(n);
  if (raw)
    in.Raw(a.Data(), n);
  else
    in.B64(a.Data(), n);
}


}  // namespace

brXmlLink::brXmlLink() = default;

brXmlLink::brXmlLink(char const *name, char const *data, int size) : brPropData(name) {
  SetBytes(m_data, data, size);
}

brXmlLink::brXmlLink(char const *name, brLnkType type, char const *data, char const *str, int size,
                     int strSize)
    : brPropData(name), m_type(type) {
  SetBytes(m_data, data, size);
  SetBytes(m_str, str, strSize);
}

brXmlLink::brXmlLink(char const *name, brLnkType type, char const *data, char const *str,
                     char const *img, int size, int strSize, int imgSize)
    : brPropData(name), m_type(type) {
  SetBytes(m_data, data, size);
  SetBytes(m_str, str, strSize);
  SetBytes(m_img, img, imgSize);
}

// Each array is duplicated with Copy() because SetBytes can write in place: with shared storage, a
// setter on one record would alter the other.
brXmlLink::brXmlLink(brXmlLink const &o)
    : brPropData(o), m_type(o.m_type), m_data(o.m_data.Copy()), m_str(o.m_str.Copy()),
      m_img(o.m_img.Copy()) {}

brXmlLink &brXmlLink::operator=(brXmlLink const &o) {
  if (this == &o) return *this;
  brPropData::operator=(o);
  m_type = o.m_type;
  SetLnkData(o.m_data.Data(), o.m_data.Size());
  SetLnkStrData(o.m_str.Data(), o.m_str.Size());
  SetLnkImgData(o.m_img.Data(), o.m_img.Size());
  return *this;
}

void brXmlLink::SetLnkData(char const *bytes, int n) { SetBytes(m_data, bytes, n); }
void brXmlLink::SetLnkStrData(char const *bytes, int n) { SetBytes(m_str, bytes, n); }
void brXmlLink::SetLnkImgData(char const *bytes, int n) { SetBytes(m_img, bytes, n); }

int brXmlLink::EncodeSize() const {
  int s = m_str.Size(), i = m_img.Size();
  // An upper bound, not the exact length. Base64 takes 4 * ((s - 1) / 3 + 1) characters, and the
  // last group of 4 comes out of the constant: for s = 5 the term gives 4 while the text needs 8.
  // For s = 0 the division truncates to 0.
  return brPropData::EncodeSize() + m_data.Size() + 4 * ((s - 1) / 3 + (i - 1) / 3) +
         2 * (s / 72 + i / 72) + 88;
}

int brXmlLink::Encode(brBool text, char *buf, int room) const {
  int base = brPropData::Encode(text, buf, room);
  if (base <= 0) return 0;
  brPropIO::Out o(text, buf + base, room - base);
  o.LF();
  // ~size is negative even without data (0 gives -1, 5 gives -6). Decode knows this layout by that
  // sign; a plain size here means the oldest form.
  o.Int(~m_data.Size());
  if (m_data.Size() > 0) {
    o.Tab();
    o.Raw(m_data.Data(), m_data.Size());
  }
  o.LF();
  // The top bit announces that an image count follows the string. Decode strips it, so a type must
  // not use that bit itself.
  o.Int(static_cast<int>(static_cast<unsigned>(m_type) | kTopBit));
  o.LF();
  // The minus sign marks the string as base64; Decode would read a positive count as raw bytes.
  o.Int(-m_str.Size());
  if (m_str.Size() > 0) {
    o.LF();
    o.B64(m_str.Data(), m_str.Size());
  }
  o.LF();
  o.Int(m_img.Size());
  if (m_img.Size() > 0) {
    o.LF();
    o.B64(m_img.Data(), m_img.Size());
  }
  return o.ok ? base + o.Result() : 0;
}

int brXmlLink::Decode(brBool text, char const *buf, int size) {
  int base = brPropData::Decode(text, buf, size);
  if (base <= 0) return 0;
  brPropIO::In in(text, buf + base, size - base);
  int s = 0;
  in.Int(s);
  // Undoes the complement: -6 gives 5. Unlike a negation, this cannot overflow.
  int n = s < 0 ? ~s : s;
  if (in.Count(n) && n > 0) {
    in.Skip();
    GetBytes(in, m_data, n, true);
  }
  if (!in.ok) return 0;
  if (s >= 0) return base + in.Result();  // the oldest form ends with the link data
  int t = 0, u = 0;
  in.Int(t);
  in.Int(u);
  if (!in.ok) return 0;
  m_type = static_cast<int>(static_cast<unsigned>(t) & ~kTopBit);
  // -u below would overflow for this one value, so it is refused with an exception rather than
  // with the usual 0.
  if (u == INT_MIN) throw brErrInvFormat(brPropIO::kSrc, brPropIO::kLineCount);
  if (u > 0) {
    in.Skip();
    GetBytes(in, m_str, u, true);
  } else if (u < 0) {
    in.SkipBreak();
    GetBytes(in, m_str, -u, false);
  }
  if (in.ok && (static_cast<unsigned>(t) & kTopBit)) {  // the middle form has no image
    int v = 0;
    in.Int(v);
    if (in.Count(v) && v > 0) {
      in.SkipBreak();
      GetBytes(in, m_img, v, false);
    }
  }
  return in.ok ? base + in.Result() : 0;
}

brBool brXmlLink::IsEqual(brXmlLink const &o) const {
  // An argument that still names a binary block equals nothing, since its real bytes are not there
  // to compare.
  if (IsBinRef(o.m_str) || IsBinRef(o.m_img)) return 0;
  if (m_type != o.m_type || m_img.Size() != o.m_img.Size()) return 0;
  if (!SameBytes(m_data, o.m_data) || !SameBytes(m_str, o.m_str)) return 0;
  if (!brPropSampledSame(m_img.Data(), o.m_img.Data(), m_img.Size())) return 0;
  return IsSame(o);
}

brTexture::brTexture(char const *name, brTxtType type, brRepFlag rep, char const *data, int size,
                     double blend)
    : brPropData(name), m_type(type), m_rep(rep), m_blend(blend) {
  SetBytes(m_data, data, size);
}

brTexture::brTexture(brTexture const &o)
    : brPropData(o), m_type(o.m_type), m_rep(o.m_rep), m_data(o.m_data.Copy()),
      m_blend(o.m_blend) {}

brTexture &brTexture::operator=(brTexture const &o) {
  if (this == &o) return *this;
  brPropData::operator=(o);
  m_type = o.m_type;
  m_rep = o.m_rep;
  SetTxtData(o.m_data.Data(), o.m_data.Size());
  m_blend = o.m_blend;
  return *this;
}

void brTexture::SetTxtData(char const *bytes, int n) { SetBytes(m_data, bytes, n); }

namespace {
// A bit in 0xF00 makes the data travel raw instead of in base64; a bit in 0xF000 makes the blend
// follow it. So 0x1000 means base64 with a blend, 0x100 raw without one. Encode and Decode must
// apply the same tests, or the reader loses its place.
bool IsFileName(brTxtType t) { return (t & 0xF00) != 0; }
bool IsMapped(brTxtType t) { return (t & 0xF000) != 0; }
}  // namespace

int brTexture::EncodeSize() const {
  int d = m_data.Size();
  // The base64 term serves raw data as well: it falls short of d by at most 3 bytes (d = 3 gives
  // 0), which the constant covers.
  return brPropData::EncodeSize() + 4 * ((d - 1) / 3) + 2 * (d / 72) + 100;
}

int brTexture::Encode(brBool text, char *buf, int room) const {
  int base = brPropData::Encode(text, buf, room);
  if (base <= 0) return 0;
  brPropIO::Out o(text, buf + base, room - base);
  int head[3] = {m_type, m_rep, m_data.Size()};
  o.LF();
  o.Ints(head, 3);
  if (m_data.Size() > 0) {
    o.LF();
    if (IsFileName(m_type))
      o.Raw(m_data.Data(), m_data.Size());
    else
      o.B64(m_data.Data(), m_data.Size());
  }
  if (IsMapped(m_type)) {
    o.LF();
    o.Dbls(&m_blend, 1);
  }
  return o.ok ? base + o.Result() : 0;
}

int brTexture::Decode(brBool text, char const *buf, int size) {
  int base = brPropData::Decode(text, buf, size);
  if (base <= 0) return 0;
  brPropIO::In in(text, buf + base, size - base);
  int head[3] = {};
  in.Ints(head, 3);
  if (!in.ok) return 0;
  // The type has to be known before the data is read, since it selects the encoding and decides
  // whether a blend follows.
  m_type = head[0];
  m_rep = head[1];
  // A count beyond the bytes left clears in.ok; the blend read then does nothing and the result is
  // 0.
  if (in.Count(head[2]) && head[2] > 0) {
    in.SkipBreak();
    GetBytes(in, m_data, head[2], IsFileName(m_type));
  }
  if (IsMapped(m_type)) in.Dbls(&m_blend, 1);
  return in.ok ? base + in.Result() : 0;
}

brBool brTexture::IsEqual(brTexture const &o) const {
  if (IsBinRef(o.m_data)) return 0;
  if (m_type != o.m_type || m_rep != o.m_rep || m_data.Size() != o.m_data.Size()) return 0;
  if (std::fabs(m_blend - o.m_blend) > DistTol()) return 0;
  if (!brPropSampledSame(m_data.Data(), o.m_data.Data(), m_data.Size())) return 0;
  return IsSame(o);
}
