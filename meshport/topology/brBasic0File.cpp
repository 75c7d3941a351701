// The native model file: a model (or chosen shells of it) kept as the journal that builds it
// from an empty model, with its tolerance, scale, the user attribute names of the world and,
// when asked, the steps of its history. Writing dismantles a working copy under a history and
// writes the inverse of that journal; reading decodes every record first, checking every count,
// length and number, and only then replays them on the model. A damaged file throws
// brErrInvFormat (or the error its Part of the file names) and leaves the world as it was; a
// file is written beside its target and renamed over it.
#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "brAtValue.h"
#include "brBesideFile.h"
#include "brBasic0.h"
#include "brHistory.h"
#include "brHstOp0.h"
#include "brOpData.h"

using namespace brOps;

namespace {

constexpr char kSrc[] = "brBasic0File";
constexpr char kTop[] = "Brevane Solid Data File: TOP;";
constexpr char kNode[] = "Brevane Solid Data File: NODE;";
constexpr char kEnd[] = "Brevane Solid Data File: END;";
constexpr int kLine = 76;
// Longest attribute name a file may register.
constexpr int kMaxName = 4096;

using B = brTpBuild;

[[noreturn]] void BadFormat(int line) { throw brErrInvFormat(kSrc, line); }

// Numbers go out and come in with the C locale and the file's byte order; both are put back.
class CodecGuard {
public:
  explicit CodecGuard(int order) {
    char const *l = std::setlocale(LC_NUMERIC, nullptr);
    if (l) m_locale = l;
    std::setlocale(LC_NUMERIC, "C");
    m_order = brCurStr->SetOrder(order);
  }
  ~CodecGuard() {
    brCurStr->SetOrder(m_order);
    if (!m_locale.empty()) std::setlocale(LC_NUMERIC, m_locale.c_str());
  }
  CodecGuard(CodecGuard const &) = delete;
  CodecGuard &operator=(CodecGuard const &) = delete;

private:
  std::string m_locale;
  int m_order;
};

std::string BlockLine(std::string text) {
  text += ' ';
  while (text.size() < kLine - 1) text += '*';
  text += '\n';
  return text;
}

// The model's running maximum ids become the largest numbers in use (temporary attributes go).
void MaxFromUse(brModel *m, int *table) {
  int t32[32] = {};
  m->ElHash()->Rehash(1, t32, t32 + 16, 0);
  for (int t = 16; t < 48; t++) B::SetMaxID(m, static_cast<brElType>(t), t32[t - 16]);
  if (table) std::memcpy(table, t32, sizeof t32);
}

bool Kind1(char const *name) {
  char c = name && name[0] ? name[1] : 0;
  return c == '@' || c == '$' || c == '^' || c == '*';
}

// Deletes every attribute of kind 0 from the element: through the journal when the world knows
// the name, so that the file sets it again, else directly and unrecorded.
void StripAttr(brBasic *b, brElem *e) {
  brArray<brPtr<brAtData>> all = e->AllAttr();
  std::vector<std::string> names;
  for (int i = 0; i < all.Size(); i++) names.emplace_back(all[i]->AtName());
  for (auto const &n : names) {
    if (Kind1(n.c_str())) continue;
    if (brCurWorld->FindAttr(n.c_str()))
      b->DELAT(e, n.c_str());
    else
      e->DelAttr(n.c_str(), 3);
  }
}

}  // namespace

// ---- writing -------------------------------------------------------------------------------

// The bytes go out as they are made, into a new file beside the target that Commit renames over
// the target, so that a failed save leaves the earlier file whole; a writer given up before
// Commit removes its file.
class brBasic0::FileOut {
public:
  FileOut(char const *path, int textForm) : text(textForm), m_fresh(path) {
    if (m_fresh.Ok()) m_file = ::fdopen(m_fresh.Fd(), text ? "wt" : "wb");
    if (!m_file) throw brErrFileNoOpen(kSrc, 110);
    m_fresh.Release();  // the stream owns the descriptor now
    try {
      m_buf.resize(kBuffer);
    } catch (std::bad_alloc const &) {
      Drop();
      throw brErrNoMemory(kSrc, 112);
    }
    std::setvbuf(m_file, m_buf.data(), _IOFBF, m_buf.size());
  }
  ~FileOut() { Drop(); }
  FileOut(FileOut const &) = delete;
  FileOut &operator=(FileOut const &) = delete;

  void Raw(char const *p, std::size_t n) {
    if (n > 0 && std::fwrite(p, 1, n, m_file) != n) throw brErrFileNoWrite(kSrc, 111);
  }
  void Raw(std::string const &s) { Raw(s.data(), s.size()); }
  void Put(int code, int count, void const *v, int room) {
    char local[512];
    std::vector<char> big;
    char *buf = local;
    if (room > static_cast<int>(sizeof local)) {
      big.resize(static_cast<size_t>(room));
      buf = big.data();
    }
    int n = brCurStr->Encode(text, buf, room, code, count, v);
    if (n <= 0) throw brErrFileNoWrite(kSrc, 100);
    Raw(buf, static_cast<size_t>(n));
  }
  void Chars(char const *s, int n) { Put(0, n, s, n + 8); }
  void Ints(int const *v, int n) { Put(1, n, v, 32 * n + 32); }
  void Dbl(double d) { Put(2, 1, &d, 64); }
  void Sep(char c) {
    if (text) Raw(&c, 1);
  }
  // The new file goes over the target the writer was made for.
  void Commit() {
    std::FILE *f = m_file;
    m_file = nullptr;
    bool ok = std::fflush(f) == 0;
    ok = std::fclose(f) == 0 && ok;
    if (!ok || !m_fresh.Commit()) throw brErrFileNoWrite(kSrc, 111);
  }

  int const text;

private:
  static constexpr std::size_t kBuffer = 1 << 20;
  void Drop() {
    if (!m_file) return;
    std::fclose(m_file);
    m_file = nullptr;
  }

  brBesideFile m_fresh;  // removes the new file unless it was committed
  std::FILE *m_file = nullptr;
  std::vector<char> m_buf;
};

// A step's records, each as its Encode gives it (a newline behind each in the text form): from the
// last to the first as their inverses, or from the first to the last.
void brBasic0::WriteNodeOps(FileOut &o, brNode const *step, bool inverse) {
  int n = step->OpNum();
  for (int k = 0; k < n; k++) {
    brOpData *op = step->Op(inverse ? n - 1 - k : k);
    int len = 0;
    char *buf = op->Encode(o.text, inverse, &len);
    if (!buf || len < 0) {
      std::free(buf);
      throw brErrFileNoWrite(kSrc, 120);
    }
    try {
      o.Raw(buf, static_cast<size_t>(len));
    } catch (...) {
      std::free(buf);
      throw;
    }
    std::free(buf);
    o.Sep('\n');
  }
}

// The model records: the tolerance, the scale when it is not 1 and the user attribute names the
// world has registered.
void brBasic0::WriteMdlHdr(FileOut &o, brModel *m) {
  o.Chars("MDLTOL ", 7);
  o.Dbl(m->MdlTol());
  o.Sep('\n');
  if (m->MdlScl() != 1.0) {
    o.Chars("MDLSCL ", 7);
    o.Dbl(m->MdlScl());
    o.Sep('\n');
  }
  brWorld *w = brCurWorld;
  for (int kind = 1; kind >= 0; kind--)
    for (int i = 0; i < w->AttrSize(kind); i++) {
      brPtr<brAtData> p = w->FindAttr(i, kind);
      if (!p) continue;
      char const *name = p->AtName();
      char c = name[0] ? name[1] : 0;
      if (c != '#' && c != '$' && c != '*' && c != '+') continue;
      int len = static_cast<int>(std::strlen(name)), code = p->AtClass();
      if (len <= 15) {
        o.Chars("REGATTR", 7);
        o.Sep('\t');
        char pad[16];
        std::memset(pad, ' ', 15);
        std::memcpy(pad, name, static_cast<size_t>(len));
        o.Chars(pad, 15);
      } else {
        o.Chars("REGATR2", 7);
        o.Sep('\t');
        o.Ints(&len, 1);
        o.Sep('\t');
        o.Chars(name, len);
      }
      o.Ints(&code, 1);
      o.Sep('\n');
    }
}

// The model section and, for hist's history, the node sections: the working copy's attributes
// of kind 0 are stripped and the copy is dismantled in one recorded step, whose records go out
// as their inverses from the last to the first, so that the file builds the model.
void brBasic0::WriteMdlBody(brModel *hist, brModel *copy, FileOut &o) {
  brHistory *hs = copy->LcHst();
  hs->Open(0, 0);
  StripAttr(this, copy);
  for (brLayer *l = copy->TopLyr(); l; l = l->NextLyr()) StripAttr(this, l);
  for (brGroup *g = copy->TopGrp(); g; g = g->NextGrp()) StripAttr(this, g);
  for (brShell *s = copy->TopShl(); s; s = s->NextShl()) {
    StripAttr(this, s);
    for (brFace *f = s->TopFc(); f; f = f->NextFc()) {
      StripAttr(this, f);
      for (brLoop *l = f->TopLp(); l; l = l->NextLp()) {
        StripAttr(this, l);
        brHalf *h0 = l->LpHf(), *x = h0;
        if (x) do {
            StripAttr(this, x);
            x = x->NextHf();
          } while (x != h0);
      }
    }
    for (brEdge *e = s->TopEd(); e; e = e->NextEd()) StripAttr(this, e);
    for (brVertex *v = s->TopVx(); v; v = v->NextVx()) StripAttr(this, v);
  }
  NOP(0, copy);
  DelAllAttr(copy);
  while (brLayer *l = copy->TopLyr()) UnlinkLyr(l);
  while (brGroup *g = copy->TopGrp()) UnlinkGrp(g);
  while (brShell *s = copy->TopShl()) UnlinkShl(s);
  hs->Close(0, nullptr);
  WriteMdlHdr(o, copy);
  WriteNodeOps(o, hs->CtNode(), true);
  hs->Truncate(1, 0);
  if (hist && hist->LcHst()) {
    brHistory *mh = hist->LcHst();
    for (brNode *n = mh->RtNode(); n; n = n->ChNode()) {
      o.Raw(BlockLine(kNode));
      o.Chars(n == mh->CtNode() ? "CNode  " : "NNode  ", 7);
      for (int r = 0; r < 4; r++) {
        o.Ints(n->NdMax() + 8 * r, 8);
        o.Sep('\n');
      }
      WriteNodeOps(o, n, false);
    }
  }
}

void brBasic0::WriteMdlFile(brModel *m, brArray<brShell *> const *shells, char const *path,
                            int text, int order, int withHistory) {
  if (!m || !path || !path[0]) throw brErrFileNoOpen(kSrc, 200);
  brWorld *w = brCurWorld;
  brModel *prev = w->CurMdl();
  FileOut o(path, text ? 1 : 0);
  brModel *copy = CopyMdl(m, shells);
  try {
    int h = copy->MdlType() == 1 ? 1 : 0;
    if (!h) NewLcHst(copy);
    MaxFromUse(copy, nullptr);
    SetCurMdl(copy);
    char top[96];
    std::snprintf(top, sizeof top, "%s  Release %d, Format %d, History %d;", kTop, m_release,
                  2 * (order ? 1 : 0) + o.text, h);
    o.Raw(BlockLine(top));
    CodecGuard codec(order ? 1 : 0);
    WriteMdlBody(withHistory && !shells ? m : nullptr, copy, o);
  } catch (...) {
    SetCurMdl(prev);
    if (copy->LcHst() && copy->LcHst()->HstStat() == brHstOpened) {
      try {
        copy->LcHst()->Close(0, nullptr);
      } catch (brError const &) {
      }
    }
    DelMdl(copy);
    throw;
  }
  SetCurMdl(prev);
  DelMdl(copy);
  o.Raw(BlockLine(kEnd));
  o.Commit();
}

void brBasic0::WriteMdl(brModel *m, char const *path, int text, int order, int withHistory) {
  // The copy and the codec the writer uses are the current world's.
  if (m && m->MdlWld() != brCurWorld) throw brErrInvModel(kSrc, 205);
  WriteMdlFile(m, nullptr, path, text, order, withHistory);
}

void brBasic0::WriteMdlList(brArray<brShell *> const &shells, char const *path, int text,
                            int order) {
  if (shells.Size() < 1 || !shells[0]) throw brErrInvBasic(kSrc, 210);
  for (int i = 1; i < shells.Size(); i++)
    if (!shells[i] || shells[i]->ShlMdl() != shells[0]->ShlMdl()) throw brErrInvModel(kSrc, 211);
  WriteMdlFile(shells[0]->ShlMdl(), &shells, path, text, order, 0);
}

// ---- reading -------------------------------------------------------------------------------

// The file's bytes and the reading position.
struct brBasic0::FileIn {
  char const *p;
  size_t n;
  size_t pos;
  int text;
  int release;

  size_t Left() const { return n - pos; }
  int LeftInt() const { return Left() > 0x7fffffff ? 0x7fffffff : static_cast<int>(Left()); }
  void SkipWhite() {
    if (!text) return;
    while (pos < n && (p[pos] == ' ' || p[pos] == '\t' || p[pos] == '\n' || p[pos] == '\r')) pos++;
  }
  // count values of a code; a value that is not there completely makes the file damaged.
  void Get(int code, int count, void *out, int line) {
    if (pos >= n) BadFormat(line);
    int used = brCurStr->Decode(text, p + pos, LeftInt(), code, count, out);
    if (used <= 0 || static_cast<size_t>(used) > Left()) BadFormat(line);
    pos += static_cast<size_t>(used);
  }
  void Sep(int line) {
    if (!text) return;
    if (pos >= n) BadFormat(line);
    pos++;
  }
  // The next 7-character tag, without consuming it; false at the end of the bytes.
  bool Peek(char *tag) {
    SkipWhite();
    size_t need = text ? 7 : 8;
    if (Left() < need) return false;
    std::memcpy(tag, p + pos, 7);
    tag[7] = 0;
    return true;
  }
  void Take() { pos += text ? 7 : 8; }
};

namespace {
using In = brBasic0::FileIn;
}  // namespace

// The attribute names that this read registered; taken out again when the read fails.
struct brBasic0::NewNames {
  std::vector<std::string> names;
  bool keep = false;
  NewNames() = default;
  NewNames(NewNames const &) = delete;
  NewNames &operator=(NewNames const &) = delete;
  ~NewNames() {
    if (keep || !brCurWorld) return;
    for (auto const &n : names) brCurWorld->UnregAttr(n.c_str());
  }
};


// What one read has decoded: the model records, the journal and the stored steps.
struct brBasic0::Parsed {
  double tol = -1.0;
  double scl = 1.0;
  std::vector<brPtr<brOpData>> ops;
  int lastMark = -1;
  struct Step {
    bool current;
    int max[32];
    std::vector<brPtr<brOpData>> ops;
  };
  std::vector<Step> steps;
};

template <class Ops>
void brBasic0::ReadNodeOps(brReplay *rp, FileIn &in, Ops &ops, Parsed *model, NewNames &reg, bool shift,
                           int *lastMark) {
  char tag[8];
  while (in.Peek(tag)) {
    if (model && std::strcmp(tag, "MDLTOL ") == 0) {
      ops.Header();
      in.Take();
      in.Sep(300);
      double t;
      in.Get(2, 1, &t, 301);
      if (!std::isfinite(t) || t <= 0.0 || t > 1.0) BadFormat(302);
      model->tol = t;
    } else if (model && std::strcmp(tag, "MDLSCL ") == 0) {
      in.Take();
      in.Sep(310);
      double s;
      in.Get(2, 1, &s, 311);
      if (!std::isfinite(s) || s <= 0.0) BadFormat(312);
      model->scl = s;
    } else if (model && (std::strcmp(tag, "REGATTR") == 0 || std::strcmp(tag, "REGATR2") == 0)) {
      ops.Header();
      bool longName = tag[6] == '2';
      in.Take();
      in.Sep(320);
      std::string name;
      if (!longName) {
        char buf[16] = {};
        in.Get(0, 15, buf, 321);
        name.assign(buf, 15);
        while (!name.empty() && (name.back() == ' ' || name.back() == 0)) name.pop_back();
      } else {
        int len = 0;
        in.Get(1, 1, &len, 322);
        // The length is checked before anything is allocated for it.
        if (len < 2 || len > kMaxName || static_cast<size_t>(len) > in.Left()) BadFormat(323);
        in.Sep(324);
        std::vector<char> buf(static_cast<size_t>(len) + 1, 0);
        in.Get(0, len, buf.data(), 325);
        name.assign(buf.data(), static_cast<size_t>(len));
      }
      int code = 0;
      in.Get(1, 1, &code, 327);
      // Only user names are registered from a file.
      char c = name.size() > 1 ? name[1] : 0;
      if (name.find('\0') != std::string::npos || (c != '#' && c != '$' && c != '*' && c != '+'))
        BadFormat(328);
      brPtr<brAtData> have = brCurWorld->FindAttr(name.c_str());
      if (have) {
        if (have->AtClass() != code) throw brErrFileInvAttr(kSrc, 329);
      } else {
        brAtData *proto = brAtNewByClass(code, name.c_str());
        if (!proto) throw brErrFileInvAttr(kSrc, 330);
        if (brCurWorld->RegAttr(brPtr<brAtData>(proto)) == 1) reg.names.push_back(name);
      }
    } else if (model && std::strcmp(tag, "TBND1  ") == 0 && in.release == 0) {
      in.Take();
      in.Sep(340);
      int v[2];
      in.Get(1, 2, v, 341);
    } else {
      int used = 0;
      brOpData *op = rp->ReadRecord(in.release, in.text, shift ? 1 : 0, in.p + in.pos,
                                    in.LeftInt(), &used);
      if (!op) {
        if (used == 0) BadFormat(350);  // a record cut short
        return;                         // not a record: the section ends here
      }
      brPtr<brOpData> keep(op);
      if (used <= 0 || static_cast<size_t>(used) > in.Left()) BadFormat(351);
      in.pos += static_cast<size_t>(used);
      if (op->OpCode(0) == 0 && lastMark) *lastMark = static_cast<int>(ops.Size());
      ops.Insert(keep, -1);
    }
  }
}

namespace {

// std::vector with the members ReadNodeOps uses of a record list.
struct OpList {
  std::vector<brPtr<brOpData>> &v;
  int Size() const { return static_cast<int>(v.size()); }
  void Header() const {}
  void Insert(brPtr<brOpData> const &p, int) {
    try {
      v.push_back(p);
    } catch (std::bad_alloc const &) {
      throw brErrNoMemory(kSrc, 352);
    }
  }
};

bool LineIs(In &in, char const *text) {
  in.SkipWhite();
  size_t k = std::strlen(text);
  return in.Left() >= kLine - 1 && std::memcmp(in.p + in.pos, text, k) == 0;
}

// The model records go to ops (out.ops when null); the stored steps into out.
template <class Ops = OpList>
void ParseBody(brReplay *rp, In &in, brBasic0::Parsed &out, brBasic0::NewNames &reg, bool shift, bool want,
               Ops *model = nullptr) {
  if (model) {
    brBasic0::ReadNodeOps(rp, in, *model, &out, reg, shift, nullptr);
  } else {
    OpList ops{out.ops};
    brBasic0::ReadNodeOps(rp, in, ops, &out, reg, shift, &out.lastMark);
  }
  while (want && LineIs(in, kNode)) {
    in.pos += kLine - 1;
    if (in.pos < in.n && in.p[in.pos] == '\n') in.pos++;
    char tag[8];
    if (!in.Peek(tag)) BadFormat(400);
    brBasic0::Parsed::Step st;
    if (std::strcmp(tag, "CNode  ") == 0)
      st.current = true;
    else if (std::strcmp(tag, "NNode  ") == 0)
      st.current = false;
    else
      BadFormat(401);
    in.Take();
    in.Get(1, 32, st.max, 402);
    for (int v : st.max)
      if (v < 0) BadFormat(403);
    OpList stOps{st.ops};
    brBasic0::ReadNodeOps(rp, in, stOps, nullptr, reg, false, nullptr);
    out.steps.push_back(std::move(st));
  }
  if (!LineIs(in, kNode) && !LineIs(in, kEnd)) BadFormat(410);
}

// Redoes records [from, to); when one fails, the file counts as damaged. With takeBack the
// records done before it are undone here (else the open step of the model's history holds them
// and the caller takes them back through it).
void Replay(std::vector<brPtr<brOpData>> const &ops, size_t from, size_t to, bool takeBack) {
  size_t done = from;
  try {
    for (; done < to; done++) ops[done]->Redo();
  } catch (brError const &e) {
    while (takeBack && done > from) {
      try {
        ops[--done]->Undo();
      } catch (brError const &) {
      }
    }
    if (dynamic_cast<brErrNoMemory const *>(&e)) throw;
    BadFormat(500);
  }
}

// A model that a file built must pass the model's own check; one that does not came from a
// damaged file.
void Sound(brModel *m) {
  int r = 0;
  try {
    r = m->Check();
  } catch (brError const &) {
    BadFormat(510);
  }
  if (r != 0) BadFormat(511);
}

// A file's bytes in one heap block, left uninitialised before the read fills them: zeroing a
// model file of hundreds of megabytes first costs as much as reading it.
struct Bytes {
  char *p = nullptr;
  size_t n = 0;
  size_t cap = 0;
  Bytes() = default;
  Bytes(Bytes const &) = delete;
  Bytes &operator=(Bytes const &) = delete;
  ~Bytes() { std::free(p); }
  char const *data() const { return p; }
  size_t size() const { return n; }
  bool Reserve(size_t want) {
    if (want <= cap) return true;
    char *q = static_cast<char *>(brRealloc(p, want));
    if (!q) return false;
    p = q;
    cap = want;
    return true;
  }
};

void Slurp(char const *path, Bytes &bytes) {
  if (!path || !path[0]) throw brErrFileNoOpen(kSrc, 600);
  std::FILE *f = std::fopen(path, "rb");
  if (!f) throw brErrFileNoOpen(kSrc, 601);
  // One read of the whole size when it is known; whatever follows (a file that grew) in chunks.
  long size = std::fseek(f, 0, SEEK_END) == 0 ? std::ftell(f) : -1L;
  std::rewind(f);
  if (size > 0) {
    if (!bytes.Reserve(static_cast<size_t>(size))) {
      std::fclose(f);
      throw brErrNoMemory(kSrc, 602);
    }
    bytes.n = std::fread(bytes.p, 1, static_cast<size_t>(size), f);
  }
  char chunk[4096];
  size_t got;
  while ((got = std::fread(chunk, 1, sizeof chunk, f)) > 0) {
    if (bytes.n + got > bytes.cap) {
      size_t want = bytes.cap > SIZE_MAX / 2 - got ? SIZE_MAX : 2 * bytes.cap + got;
      if (!bytes.Reserve(want)) {
        std::fclose(f);
        throw brErrNoMemory(kSrc, 602);
      }
    }
    std::memcpy(bytes.p + bytes.n, chunk, got);
    bytes.n += got;
  }
  std::fclose(f);
}

// The top line: release, format and history numbers.
void ReadTop(char const *p, size_t n, int *release, int *format, int *history) {
  size_t k = std::strlen(kTop);
  if (!p || n < kLine || std::memcmp(p, kTop, k) != 0) BadFormat(700);
  char rest[kLine + 1] = {};
  std::memcpy(rest, p + k, kLine - k);
  if (std::sscanf(rest, "  Release %d, Format %d, History %d", release, format, history) != 3)
    BadFormat(701);
  if (*format < 0 || *format > 3) BadFormat(702);
}

}  // namespace

// Marks the records replayed while it lives as going into a model of the read's own.
struct OwnModelReplay {
  OwnModelReplay(brBasic0 *b, bool own) : m_b(b), m_was(b->m_ownModel) { b->m_ownModel = own; }
  ~OwnModelReplay() { End(); }
  OwnModelReplay(OwnModelReplay const &) = delete;
  OwnModelReplay &operator=(OwnModelReplay const &) = delete;
  void End() { m_b->m_ownModel = m_was; }

private:
  brBasic0 *m_b;
  bool m_was;
};

namespace {

// Thrown by a streamed read that meets a file it cannot stream: it is read again whole.
struct ReadWhole {};

// The model records of a file replayed as they are decoded, into a model of the read's own,
// with what a read of the whole file first does: the tolerance set before the first record,
// the records up to the last mark replayed in one step of the model's history, locked, those
// after it without a history. A record that fails ends the replay; the rest of the file is
// still decoded, so that a file damaged further on fails as that damage, as when every record
// is decoded before any is replayed, and the failure is thrown at the end. A tolerance or an
// attribute name after the first record replayed cannot be streamed (ReadWhole).
class Stream {
public:
  Stream(brBasic0 *b, brModel *m, brBasic0::Parsed const &parsed)
      : m_b(b), m_mdl(m), m_parsed(parsed) {}
  Stream(Stream const &) = delete;
  Stream &operator=(Stream const &) = delete;

  int Size() const { return m_count; }
  void Header() const {
    if (m_count > 0) throw ReadWhole{};
  }
  void Insert(brPtr<brOpData> const &op, int) {
    ++m_count;
    if (m_failed) return;
    if (op->OpCode(0) == 0) {
      // A mark: what waited belongs to the step.
      for (auto const &p : m_tail) Run(p);
      m_tail.clear();
      Run(op);
      m_marked = true;
    } else if (m_marked) {
      try {
        m_tail.push_back(op);
      } catch (std::bad_alloc const &) {
        throw brErrNoMemory(kSrc, 352);
      }
    } else {
      Run(op);
    }
  }
  // After the whole file is decoded: the first failure, else the records after the last mark.
  void Finish() {
    Begin();
    if (m_failed) std::rethrow_exception(m_failed);
    if (m_tail.empty()) return;
    brHistory *h = m_mdl->LcHst();
    B::SetLcHst(m_mdl, nullptr);
    try {
      Replay(m_tail, 0, m_tail.size(), false);
    } catch (...) {
      B::SetLcHst(m_mdl, h);
      throw;
    }
    B::SetLcHst(m_mdl, h);
  }

private:
  void Begin() {
    if (m_begun) return;
    m_begun = true;
    if (m_parsed.tol > 0.0) m_b->SetMdlTol(m_mdl, m_parsed.tol);
    m_b->NewLcHst(m_mdl);
    m_mdl->LcHst()->Apply(brArray<brPtr<brOpData>>(), 0, 0);
  }
  void Run(brPtr<brOpData> const &op) {
    try {
      Begin();
      brHistory *h = m_mdl->LcHst();
      int before = h->HstStat();
      h->SetHstStat(brHstLocked);
      try {
        op->Redo();
      } catch (...) {
        h->SetHstStat(before);
        throw;
      }
      h->SetHstStat(before);
    } catch (brErrInvBasic const &) {
      Failed(std::make_exception_ptr(brErrInvFormat(kSrc, 505)));
    } catch (...) {
      Failed(std::current_exception());
    }
  }
  void Failed(std::exception_ptr e) {
    m_failed = e;
    m_tail.clear();
  }

  brBasic0 *m_b;
  brModel *m_mdl;
  brBasic0::Parsed const &m_parsed;
  std::vector<brPtr<brOpData>> m_tail;
  std::exception_ptr m_failed;
  int m_count = 0;
  bool m_begun = false;
  bool m_marked = false;
};

// The stored steps must name one current step (its index, -1 without steps).
int CurrentStep(brBasic0::Parsed const &parsed) {
  int current = -1;
  for (size_t k = 0; k < parsed.steps.size(); k++)
    if (parsed.steps[k].current) {
      if (current >= 0) BadFormat(801);
      current = static_cast<int>(k);
    }
  if (!parsed.steps.empty() && current < 0) BadFormat(802);
  return current;
}

}  // namespace

// Builds the parsed content in the current model m (which has a history, closed) as one step:
// the records before the mark become the step and are replayed through the history; the mark and
// those after it (attributes of kind 0) are done without being recorded. The step is then opened again for
// the attribute migration and the step-end hooks. A failure leaves m as it was and throws; a
// scratch model, which the caller deletes then, is built without a trial on a copy of it.
void brBasic0::ReadMdlBody(brModel *m, Parsed const &in, int grpBase, int lyrBase, bool merge,
                           bool scratch) {
  brHistory *h = m->LcHst();
  size_t cut = in.lastMark >= 0 ? static_cast<size_t>(in.lastMark) : in.ops.size();
  brArray<brPtr<brOpData>> step(static_cast<int>(cut));
  for (size_t i = 0; i < cut; i++) step[static_cast<int>(i)] = in.ops[i];
  OwnModelReplay own(this, scratch);
  h->Apply(step, 0, scratch ? 0 : 1);
  try {
    if (cut < in.ops.size()) {
      B::SetLcHst(m, nullptr);
      try {
        Replay(in.ops, cut, in.ops.size(), true);
      } catch (...) {
        B::SetLcHst(m, h);
        throw;
      }
      B::SetLcHst(m, h);
    }
    own.End();
    CloseMdlBody(m, in.scl, grpBase, lyrBase, merge);
  } catch (...) {
    // The step is taken back through the history.
    try {
      h->Undo();
    } catch (brError const &) {
    }
    h->Truncate(0, 0);
    throw;
  }
}

// The step of a read, replayed: the scale, then the step opened again for the attribute
// migration and the step-end hooks.
void brBasic0::CloseMdlBody(brModel *m, double scl, int grpBase, int lyrBase, bool merge) {
  brHistory *h = m->LcHst();
  if (!merge) B::SetMdlScl(m, scl);
  h->Reopen();
  try {
    if (MigrateAttr(m, grpBase, lyrBase)) m_migrated = true;
    brCurWorld->TellProtos1(true, false, [](brAtData *p) { p->OnCloseHst(); });
  } catch (...) {
    h->Close(0, nullptr);
    throw;
  }
  h->Close(0, nullptr);
}

// A new model built from the file as it is decoded (see Stream); null when the file must be
// decoded whole first. A file that fails to decode leaves no model made, not even its number.
brModel *brBasic0::StreamMdl(char const *bytes, size_t size, int format, int release, bool want,
                             Parsed &parsed, NewNames &reg) {
  brWorld *w = brCurWorld;
  brModel *prev = w->CurMdl();
  brModel *m = NewMdl(0);
  int id = m->ElID();
  bool decoded = false;
  try {
    SetCurMdl(m);
    m_migrated = false;
    In in{bytes, size, kLine, format & 1, release};
    Stream st(this, m, parsed);
    {
      OwnModelReplay own(this, true);
      ParseBody(this, in, parsed, reg, false, want, &st);
      CurrentStep(parsed);
      decoded = true;
      st.Finish();
    }
    CloseMdlBody(m, parsed.scl, 0, 0, false);
  } catch (ReadWhole const &) {
    SetCurMdl(prev);
    DelMdl(m);
    B::ForgetModelID(w, id);
    return nullptr;
  } catch (...) {
    SetCurMdl(prev);
    DelMdl(m);
    if (!decoded) B::ForgetModelID(w, id);
    throw;
  }
  return m;
}

brModel *brBasic0::ReadMdlMem(char const *bytes, size_t size, int *text, int *order,
                              int *history) {
  int release = 0, format = 0, hist = 0;
  ReadTop(bytes, size, &release, &format, &hist);
  if (release < 0 || release > 2) throw brErrInvVersion(kSrc, 800);
  m_readRelease = release;
  bool want = history && *history && release == m_release;
  CodecGuard codec((format >> 1) & 1);
  NewNames reg;
  auto parsed = std::make_unique<Parsed>();
  brWorld *w = brCurWorld;
  brModel *prev = w->CurMdl();
  brModel *m = StreamMdl(bytes, size, format, release, want, *parsed, reg);
  if (!m) {
    parsed = std::make_unique<Parsed>();
    In in{bytes, size, kLine, format & 1, release};
    ParseBody(this, in, *parsed, reg, false, want);
    CurrentStep(*parsed);
    m = NewMdl(0);
    try {
      SetCurMdl(m);
      if (parsed->tol > 0.0) SetMdlTol(m, parsed->tol);
      NewLcHst(m);
      m_migrated = false;
      ReadMdlBody(m, *parsed, 0, 0, false, true);
    } catch (...) {
      SetCurMdl(prev);
      DelMdl(m);
      throw;
    }
  }
  int current = CurrentStep(*parsed);
  bool restored = false;
  try {
    SetCurMdl(m);
    Sound(m);
    brHistory *h = m->LcHst();
    int table[32];
    MaxFromUse(m, table);
    h->CtNode()->SetNdMax(table);
    h->Truncate(1, 0);
    if (current >= 0 && !m_migrated) {
      brArray<brArray<brPtr<brOpData>>> ops(static_cast<int>(parsed->steps.size()));
      std::vector<int> maxes;
      for (size_t k = 0; k < parsed->steps.size(); k++) {
        auto const &v = parsed->steps[k].ops;
        ops[static_cast<int>(k)] = brArray<brPtr<brOpData>>(v.data(), static_cast<int>(v.size()));
        maxes.insert(maxes.end(), parsed->steps[k].max, parsed->steps[k].max + 32);
      }
      h->Restore(ops.Size(), ops.Data(), maxes.data(), current);
      restored = true;
    }
    for (brShell *s = m->TopShl(); s; s = s->NextShl()) MakeSegs(s);
    if (!hist) DelLcHst(m);
  } catch (...) {
    SetCurMdl(prev);
    DelMdl(m);
    throw;
  }
  SetCurMdl(prev);
  reg.keep = true;
  if (text) *text = format & 1;
  if (order) *order = (format >> 1) & 1;
  if (history) *history = restored && hist ? 1 : 0;
  return m;
}

// The read's own lists and tables come from the standard library; a refusal there fails the
// read as the buffer's does (the model read so far is gone by then).
brModel *brBasic0::ReadMdl(char const *path, int *text, int *order, int *history) {
  Bytes bytes;
  Slurp(path, bytes);
  try {
    return ReadMdlMem(bytes.data(), bytes.size(), text, order, history);
  } catch (std::bad_alloc const &) {
    throw brErrNoMemory(kSrc, 602);
  }
}

brArray<brShell *> brBasic0::ReadMdlShlMem(brModel *m, char const *bytes, size_t size, int *text,
                                           int *order) {
  if (!m) throw brErrInvBasic(kSrc, 899);
  int release = 0, format = 0, hist = 0;
  ReadTop(bytes, size, &release, &format, &hist);
  if (release < 0 || release > 2) BadFormat(900);
  m_readRelease = release;
  CodecGuard codec((format >> 1) & 1);
  In in{bytes, size, kLine, format & 1, release};
  Parsed parsed;
  NewNames reg;
  brWorld *w = brCurWorld;
  brModel *prev = w->CurMdl();
  brArray<brShell *> made;
  bool ownHst = false;
  // A trial read of the file alone into a scratch model first: a damaged file fails there, and
  // the given model is never half built. The content then goes into the model with its numbers
  // shifted above the model's own, which keeps it as consistent as it was alone.
  {
    In trial{bytes, size, kLine, format & 1, release};
    Parsed alone;
    brModel *scratch = NewMdl(0);
    try {
      SetCurMdl(scratch);
      ParseBody(this, trial, alone, reg, false, false);
      NewLcHst(scratch);
      ReadMdlBody(scratch, alone, 0, 0, true, true);
      Sound(scratch);
    } catch (...) {
      SetCurMdl(prev);
      DelMdl(scratch);
      throw;
    }
    SetCurMdl(prev);
    DelMdl(scratch);
  }
  try {
    SetCurMdl(m);
    // Numbers are shifted above the model's own while the records are decoded.
    ParseBody(this, in, parsed, reg, true, false);
    if (parsed.scl != m->MdlScl()) BadFormat(901);
    brHistory *h = m->LcHst();
    if (!h) {
      // A history for the time of the read only; the model keeps its type.
      h = brHstOp0::NewLcHst(m);
      ownHst = true;
    }
    if (h->HstStat() != brHstClosed) throw brErrHstOpened(kSrc, 902);
    int shlBase = m->MaxShlID();
    double tol = m->MdlTol();
    m_migrated = false;
    ReadMdlBody(m, parsed, m->MaxGrpID(), m->MaxLyrID(), true, false);
    for (brShell *s = m->TopShl(); s; s = s->NextShl())
      if (s->ElID() > shlBase) made.Insert(s, -1);
    int table[32];
    MaxFromUse(m, table);
    h->CtNode()->SetNdMax(table);
    if (m_migrated) {
      h->Truncate(0, 0);
      h->Truncate(1, 0);
    } else if (m->MdlTol() != tol || release != m_release) {
      h->Truncate(1, 0);
    }
    for (brShell *s = m->TopShl(); s; s = s->NextShl()) MakeSegs(s);
  } catch (...) {
    if (ownHst) brHstOp0::DelLcHst(m);
    SetCurMdl(prev);
    throw;
  }
  if (ownHst) brHstOp0::DelLcHst(m);
  SetCurMdl(prev);
  reg.keep = true;
  if (text) *text = format & 1;
  if (order) *order = (format >> 1) & 1;
  return made;
}

brArray<brShell *> brBasic0::ReadMdlShl(brModel *m, char const *path, int *text, int *order) {
  Bytes bytes;
  Slurp(path, bytes);
  try {
    return ReadMdlShlMem(m, bytes.data(), bytes.size(), text, order);
  } catch (std::bad_alloc const &) {
    throw brErrNoMemory(kSrc, 602);
  }
}
