// The record base: flag, name and optional attribute, and the base part of every encoding.
#include "brPropData.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include "brAtValue.h"
#include "brError.h"
#include "brPropIO.h"
#include "brWorld.h"

namespace {

constexpr char kSrc[] = "brPropData";
// These numbers are handed to the thrown errors as their position. They are fixed values and do
// not follow the lines of this code.
constexpr int kLineEncAttr = 145;
constexpr int kLineDecName = 185;
constexpr int kLineAttrClass = 220;
constexpr int kLineAttrCode = 268;
constexpr int kLineSetName = 324;
constexpr int kLineSetAttr = 341;
constexpr int kMaxAttrName = 1024;  // attribute name with its NUL
// Shares a word with the name length. A name of 5 characters plus its NUL, with an attribute, is
// stored as 0x80000006.
constexpr unsigned kAttrBit = 0x80000000u;

// Null stays null. The copy belongs to the caller, who releases it with std::free, and a failed
// allocation throws before the caller has changed anything.
char *CopyName(char const *name, int line) {
  if (!name) return nullptr;
  std::size_t n = std::strlen(name) + 1;
  char *p = static_cast<char *>(brMalloc(n));
  if (!p) throw brErrNoMemory(kSrc, line);
  std::memcpy(p, name, n);
  return p;
}

// Prototype of a stored attribute name: the registered one, else a new one of the stored class,
// registered with the world when there is one.
brPtr<brAtData> Prototype(int code, char const *name) {
  brPtr<brAtData> proto;
  if (brCurWorld) proto = brCurWorld->FindAttr(name);
  if (proto) {
    // A name already registered under another class cannot be used to read this value, because the
    // stored bytes were laid out for the stored class.
    if (proto->AtClass() != code) throw brErrInvAttr(kSrc, kLineAttrClass);
    return proto;
  }
  proto = brAtNewByClass(code, name);
  if (!proto) throw brErrFileInvAttr(kSrc, kLineAttrCode);
  if (brCurWorld) brCurWorld->RegAttr(proto);
  return proto;
}

}  // namespace

// The name is duplicated since each record frees its own, while the attribute is held through the
// counted pointer and shared between both records.
brPropData::brPropData(brPropData const &o) : m_flag(o.m_flag), m_attr(o.m_attr) {
  m_name = CopyName(o.m_name, kLineSetName);
}

brPropData &brPropData::operator=(brPropData const &o) {
  if (this == &o) return *this;
  // Copied before the old name is freed, so a throw leaves this record as it was.
  char *name = CopyName(o.m_name, kLineSetName);
  std::free(m_name);
  m_name = name;
  m_flag = o.m_flag;
  m_attr = o.m_attr;
  return *this;
}

brPropData::~brPropData() { std::free(m_name); }

void brPropData::SetPropName(char const *name) {
  // Copying before freeing also makes it valid to pass the record's own name.
  char *copy = CopyName(name, kLineSetName);
  std::free(m_name);
  m_name = copy;
}

void brPropData::SetPropAttr(brPtr<brAtData> attr) {
  if (!attr) {
    m_attr = brPtr<brAtData>();
    return;
  }
  char const *n = attr->AtName();
  // Only names that begin with "_+" are accepted. An empty name stops at the first test, so the
  // second character is not read.
  if (n[0] != '_' || n[1] != '+') throw brErrInvAttr(kSrc, kLineSetAttr);
  // Keeps a copy, so later changes to the caller's attribute do not show up here.
  m_attr = brPtr<brAtData>(attr->Copy());
}

// A record named "cam" without an attribute asks for 4 + 48 = 52 bytes; without a name it is 48.
int brPropData::EncodeSize() const {
  int size = (m_name ? static_cast<int>(std::strlen(m_name)) + 1 : 0) + 48;
  if (m_attr) size += static_cast<int>(std::strlen(m_attr->AtName())) + 33 + m_attr->EncSize(1);
  return size;
}

int brPropData::Encode(brBool text, char *buf, int room) const {
  brPropIO::Out o(text, buf, room);
  int nameLen = m_name ? static_cast<int>(std::strlen(m_name)) + 1 : 0;
  o.LF();
  o.Int(m_flag);
  // The length includes the NUL, so a null name gives 0 and an empty one gives 1, and Decode can
  // tell them apart.
  o.Int(static_cast<int>(static_cast<unsigned>(nameLen) | (m_attr ? kAttrBit : 0u)));
  if (m_name) {
    o.Tab();
    o.Chars(m_name, nameLen);
  }
  if (m_attr) {
    char const *an = m_attr->AtName();
    int anLen = static_cast<int>(std::strlen(an)) + 1;
    o.LF();
    // Class code and name go ahead of the value because Decode needs both to find the prototype
    // that reads it.
    o.Int(m_attr->AtClass());
    o.Int(anLen);
    o.Tab();
    o.Chars(an, anLen);
    o.LF();
    int len = 0;
    char *enc = m_attr->Encode(text, &len);
    if (!enc) throw brErrNoMemory(kSrc, kLineEncAttr);
    o.Bytes(enc, len);
    std::free(enc);
  }
  return o.Result();
}

int brPropData::Decode(brBool text, char const *buf, int size) {
  // The old name and attribute go first, so a failed decode leaves the record without them rather
  // than with stale ones.
  std::free(m_name);
  m_name = nullptr;
  m_attr = brPtr<brAtData>();
  brPropIO::In in(text, buf, size);
  int flag = 0, word = 0;
  in.Int(flag);
  if (!in.ok) return 0;
  m_flag = flag;
  in.Int(word);
  int n = static_cast<int>(static_cast<unsigned>(word) & ~kAttrBit);
  bool named = in.Count(n);
  if (!in.ok) return 0;
  if (named) {
    char *name = static_cast<char *>(brMalloc(static_cast<std::size_t>(n)));
    if (!name) throw brErrNoMemory(kSrc, kLineDecName);
    in.Chars(name, n);
    // The terminator is checked because later code runs strlen on the name. The buffer is not yet
    // owned by the record, so it is freed before either way out.
    if (!in.ok || name[n - 1] != '\0') {
      std::free(name);
      if (!in.ok) return 0;
      throw brErrInvFormat(brPropIO::kSrc, brPropIO::kLineText);
    }
    m_name = name;
  }
  if (static_cast<unsigned>(word) & kAttrBit) {
    int code = 0, m = 0;
    in.Int(code);
    in.Int(m);
    if (!in.ok) return 0;
    if (m < 1) return 0;  // an attribute name of no characters cannot be read
    // Keeps the length within the stack buffer below.
    if (m > kMaxAttrName) throw brErrInvFormat(brPropIO::kSrc, brPropIO::kLineCount);
    char an[kMaxAttrName];
    if (in.Text() && in.Left() > 0 && *in.Here() == '\t') in.Skip();
    in.Chars(an, m);
    if (!in.ok) return 0;
    // The name ends at its first NUL; only one without any would be read past its end.
    if (an[m - 1] != '\0') throw brErrInvFormat(brPropIO::kSrc, brPropIO::kLineText);
    brPtr<brAtData> proto = Prototype(code, an);
    brPtr<brAtData> a = in.Value(*proto);
    if (!a) return 0;
    m_attr = a;
  }
  return in.Result();
}

// Two records without an attribute are the same, and one with against one without is different.
// Name and flag are not compared.
brBool brPropData::IsSame(brPropData const &other) const {
  if (!m_attr && !other.m_attr) return 1;
  if (!m_attr || !other.m_attr) return 0;
  return m_attr->IsSame(other.m_attr);
}

brBool brPropSampledSame(char const *a, char const *b, int n) {
  if (n <= 0) return 1;
  if (n <= 1024) return std::memcmp(a, b, static_cast<std::size_t>(n)) == 0;
  // Larger blocks are sampled at 16 places, 64 bytes each. For n = 1600 the step is 100 and the
  // offsets run from 0 to 1500. Since n is at least 1025 the step is at least 64, so the last
  // sample stays inside. Differences between samples go unnoticed.
  int step = n / 16;
  for (int i = 0; i < 16; i++)
    if (std::memcmp(a + i * step, b + i * step, 64) != 0) return 0;
  return 1;
}
