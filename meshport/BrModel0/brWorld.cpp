// The world: start-up and shut-down, libraries, modes, marking bits and the attribute registry.
#include "brWorld.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "brAdptTess.h"
#include "brAtData.h"
#include "brElHash.h"
#include "brError.h"
#include "brGeomElem.h"
#include "brGrpHash.h"
#include "brModel.h"
#include "brPolygon.h"
#include "brTopo.h"

brWorld *brCurWorld = nullptr;

namespace {

constexpr char kSrc[] = "brWorld.cpp";
constexpr int kLineNew = 90;
constexpr int kLineParts = 120;
constexpr int kLineRegTemp = 640;
constexpr int kLinePrefix = 700;
constexpr int kLineCheckWorld = 760;
constexpr int kLineCheckModel = 770;

// The cells' interfaces are declared here but some have their type information with the modules
// that implement them (the basic-operation object's with the history module); the dynamic-type
// check of sanitizing builds must not make this module need those.
template <class T> __attribute__((no_sanitize("vptr"))) void DelCell(T *&p) {
  delete p;
  p = nullptr;
}

}  // namespace

// ---- environment ---------------------------------------------------------------------

brTpEnv::brTpEnv(brTpEnv *parent) : m_parent(parent), m_next(this), m_prev(this), m_child(nullptr) {
  if (!parent) {
    m_next = m_prev = nullptr;
    return;
  }
  brTpEnv *top = parent->m_child;
  if (top) {
    m_next = top->m_next;
    m_prev = top;
    top->m_next = this;
    m_next->m_prev = this;
  }
  parent->m_child = this;
}

brTpEnv::~brTpEnv() {
  if (m_parent) {
    if (m_next == this) {
      m_parent->m_child = nullptr;
    } else {
      m_prev->m_next = m_next;
      m_next->m_prev = m_prev;
      m_parent->m_child = m_prev;
    }
  }
  m_parent = m_next = m_prev = nullptr;
}

// ---- world ---------------------------------------------------------------------------

void *brWorld::operator new(std::size_t size) {
  void *p = brMalloc(size);
  if (!p) throw brErrNoMemory(kSrc, kLineNew);
  return p;
}

void brWorld::operator delete(void *p) { std::free(p); }

brWorld::brWorld()
    : brTpEnv(nullptr), m_curMdl(nullptr), m_eps(nullptr), m_str(nullptr), m_libs{},
      m_openCnt(0), m_geom(nullptr), m_topo(nullptr), m_mode(0), m_work(0), m_attrTab(nullptr),
      m_tmpSerial(0), m_mdlID(0), m_mdlHash(nullptr) {
  m_attrTab = new brAtHash;
  m_eps = new (std::nothrow) brEps;
  m_str = new (std::nothrow) brStr;
  if (!m_eps || !m_str) {
    delete m_eps;
    delete m_str;
    delete m_attrTab;
    throw brErrNoMemory(kSrc, kLineParts);
  }
}

brWorld::~brWorld() {
  while (brModel *m = TopMdl()) brTpBuild::DelModel(m);
  for (auto &l : m_libs) DelCell(l);
  // Operator cells: level 0, then level 1, advanced operations first.
  DelCell(AdvOpCell.Level0);
  DelCell(HstOpCell.Level0);
  DelCell(MdlOpCell.Level0);
  DelCell(GrpOpCell.Level0);
  DelCell(SsOpCell.Level0);
  DelCell(CsOpCell.Level0);
  DelCell(EulerCell.Level0);
  DelCell(AdvOpCell.Level1);
  DelCell(HstOpCell.Level1);
  DelCell(MdlOpCell.Level1);
  DelCell(GrpOpCell.Level1);
  DelCell(SsOpCell.Level1);
  DelCell(CsOpCell.Level1);
  DelCell(EulerCell.Level1);
  DelCell(BasicCell.Level0);
  DelCell(CrossCell.Level0);
  DelCell(SfLibCell.Level0);
  DelCell(CvLibCell.Level0);
  DelCell(PtLibCell.Level0);
  DelCell(BasicCell.Level1);
  DelCell(CrossCell.Level1);
  DelCell(SfLibCell.Level1);
  DelCell(CvLibCell.Level1);
  DelCell(PtLibCell.Level1);
  DelCell(m_str);
  DelCell(m_eps);
  DelCell(m_geom);
  DelCell(m_topo);
  // A world taken down without Cleanup (or after a refused one) still frees what it owns:
  // the models left in it and their table.
  DelCell(m_mdlHash);
  m_list0.Clear();
  m_list2.Clear();
  m_list1.Clear();
  m_lastFound = nullptr;
  DelCell(m_attrTab);
  FlushPools();
}

void brWorld::FlushPools() {
  brCounter::FlushPool();
  brIntFlush();
  brDblFlush();
  brVecFlush();
  brElem::FlushPools();
  brCurve::ArrayPoolFlush();
  brAdptNode::ReleasePool();
  brGrpHash::FlushPool();
  brAtHash::FlushPool();
  brElHash::FlushPool();
  brAtData::FlushPool();
  brTpSeg::FlushPool();
}

int brWorld::Open(brWorld *w) {
  if (!w) {
    try {
      w = new brWorld;
    } catch (brError const &) {
      return -1;
    }
  }
  brCurWorld = w;
  brCurEps = w->m_eps;
  brCurStr = w->m_str;
  ++w->m_openCnt;
  return 0;
}

int brWorld::Close() {
  brWorld *w = brCurWorld;
  if (!w) return 0;
  if (--w->m_openCnt > 0) return 0;
  brCurWorld = nullptr;
  brCurEps = nullptr;
  brCurStr = nullptr;
  delete w;
  return 0;
}

namespace {

// Covers a face of many corners with the world's surface library (level 1 when the world has
// it): a boundary of straight sides from each corner to the next, carrying the corners' values.
bool CutWithSfLib(int n, brVector const *corners, brVector const *const *attrs, brPolygon &out) {
  brWorld *w = brCurWorld;
  brSfLib *lib = w ? (w->SfLibCell.Level1 ? w->SfLibCell.Level1 : w->SfLibCell.InUse) : nullptr;
  if (!lib) return false;
  int flags = (attrs[0] ? 1 : 0) | (attrs[1] ? 2 : 0) | (attrs[2] ? 4 : 0);
  brBound b(n, flags);
  for (int k = 0; k < n; k++) {
    b[k].SetLine(corners[k], corners[k + 1 < n ? k + 1 : 0], 0.0);
    if (attrs[0]) b.PntNorm(k) = attrs[0][k];
    if (attrs[1]) b.Coord(k) = attrs[1][k];
    if (attrs[2]) b.Color(k) = attrs[2][k];
  }
  out = lib->PolyFaceSf(b, 2, 1, attrs[0] ? 1 : 0, 1, 0.0);
  return true;
}

}  // namespace

int brWorld::SetGeom(brGeom *g) {
  if (!g || m_geom) return 0;
  m_geom = g;
  int ok = brFillCells(brCellFill{PtLibCell, [g](int l) { return g->NewPtLib(l); }},
                       brCellFill{CvLibCell, [g](int l) { return g->NewCvLib(l); }},
                       brCellFill{SfLibCell, [g](int l) { return g->NewSfLib(l); }},
                       brCellFill{CrossCell, [g](int l) { return g->NewCross(l); }},
                       brCellFill{BasicCell, [g](int l) { return g->NewBasic(l); }});
  // The polygon sets below this level reach the surface library through this link.
  brPolygonCut = CutWithSfLib;
  return ok;
}

int brWorld::SetTopo(brTopo *t) {
  if (!t || m_topo) return 0;
  m_topo = t;
  return brFillCells(brCellFill{EulerCell, [t](int l) { return t->NewEuler(l); }},
                     brCellFill{CsOpCell, [t](int l) { return t->NewCsOp(l); }},
                     brCellFill{SsOpCell, [t](int l) { return t->NewSsOp(l); }},
                     brCellFill{GrpOpCell, [t](int l) { return t->NewGrpOp(l); }},
                     brCellFill{MdlOpCell, [t](int l) { return t->NewMdlOp(l); }},
                     brCellFill{HstOpCell, [t](int l) { return t->NewHstOp(l); }},
                     brCellFill{AdvOpCell, [t](int l) { return t->NewAdvOp(l); }});
}

int brWorld::Install(brGeom *geom, brTopo *topo) {
  brWorld *w = brCurWorld;
  // Refused before either object is taken, so that the caller still owns both.
  if (!w || !geom || !topo || w->m_geom || w->m_topo) return -1;
  int cells = w->SetGeom(geom) & w->SetTopo(topo);
  if (!w->m_mdlHash) w->m_mdlHash = new brElHash;
  w->m_mode = 0;
  w->m_work = 0;
  if (geom->RegAttr(w) != 0 || topo->RegAttr(w) != 0) return -1;
  return cells ? 0 : -1;
}

int brWorld::Cleanup(brWorld *w) {
  if (!w) return 0;
  for (int i = 15; i >= 0; i--)
    if (w->m_libs[i] && w->m_libs[i]->Cleanup(w) == -1) return -1;
  for (int i = w->AttrSize(1) - 1; i >= 0; i--) {
    brPtr<brAtData> p = w->FindAttr(i, 1);
    if (p) w->UnregAttr(p->AtName());
  }
  for (int i = w->AttrSize(0) - 1; i >= 0; i--) {
    brPtr<brAtData> p = w->FindAttr(i, 0);
    if (p) w->UnregAttr(p->AtName());
  }
  if (brMdlOp *op = w->MdlOpCell.InUse) op->DelMdl();
  // Without model operations (or with models they left) the models go directly.
  while (brModel *m = w->TopMdl()) brTpBuild::DelModel(m);
  DelCell(w->m_mdlHash);
  return 0;
}

int brWorld::AddFile(brLib *lib) {
  if (!lib) return -1;
  int i = lib->LibType();
  if (i < 0 || i > 15 || m_libs[i]) return -1;
  if (lib->Startup(this) == -1) return -1;
  m_libs[i] = lib;
  return 0;
}

brModel *brWorld::TopMdl() const { return static_cast<brModel *>(ChEnv()); }

brModel *brWorld::LastMdl() const {
  brTpEnv *c = ChEnv();
  return c ? static_cast<brModel *>(c->PrPrev()) : nullptr;
}

brArray<brModel *> brWorld::AllMdl() const {
  brArray<brModel *> r;
  for (brModel *m = TopMdl(); m; m = m->NextMdl()) r.Insert(m, -1);
  return r;
}

brModel *brWorld::FindMdl(int id) const {
  return m_mdlHash ? static_cast<brModel *>(m_mdlHash->Find(EL_MODEL, id)) : nullptr;
}

void brWorld::SetMode(int bits, int on) {
  if ((on ? 1 : 0) == TstMode(bits)) return;
  if (on)
    m_mode |= static_cast<unsigned>(bits);
  else
    m_mode &= ~static_cast<unsigned>(bits);
}

int brWorld::TstClrMode(int bits) {
  int t = TstMode(bits);
  SetMode(bits, 0);
  return t;
}

int brWorld::NewWorkBit(int on) {
  for (int i = 8; i <= 15; i++) {
    unsigned res = 1u << (i + 8);
    if (m_work & res) continue;
    m_work |= res;
    if (on) m_work |= 1u << i;
    return 1 << i;
  }
  return 0;
}

void brWorld::FreeWorkBit(int mask) {
  unsigned m = static_cast<unsigned>(mask);
  m_work &= ~(m | (m << 8));
}

int brWorld::Check() const {
  if (ElType() != EL_WORLD || ElID() != 0) throw brErrDestroyed(kSrc, kLineCheckWorld);
  int code = 0;
  // The ring is walked as plain children: a child is taken for a model only once it says it is one.
  for (brTpEnv *c = ChEnv(); c; c = c->NextEnv()) {
    if (c->ElType() != EL_MODEL || c->PrEnv() != this) throw brErrDestroyed(kSrc, kLineCheckModel);
    if (c->PrNext()->PrPrev() != c || c->PrPrev()->PrNext() != c)
      throw brErrDestroyed(kSrc, kLineCheckModel);
    code = brChkCombine(code, static_cast<brModel *>(c)->Check());
  }
  return code;
}

// ---- registry ------------------------------------------------------------------------

brArray<brPtr<brAtData>> &brWorld::ListOf(brAtData const *p) {
  if (p->AtType() == 1) return p->AtClass() == -1 ? m_list1 : m_list2;
  return m_list0;
}

int brWorld::RegAttr(brPtr<brAtData> proto) {
  if (!proto) return 0;
  char const *name = proto->AtName();
  if (name[1] == '%') throw brErrInvAttr(kSrc, kLineRegTemp);
  if (m_attrTab->FindAttr(name)) return 0;
  m_attrTab->SetAttr(proto);
  brArray<brPtr<brAtData>> &list = ListOf(proto);
  if (proto->AtType() == 1 && !proto->IsTemp()) {
    int pos = 0;
    for (int i = list.Size() - 1; i >= 0; i--)
      if (!list[i]->IsTemp()) {
        pos = i + 1;
        break;
      }
    list.Insert(proto, pos < list.Size() ? pos : -1);
  } else {
    list.Insert(proto, -1);
  }
  m_listStamp++;
  return 1;
}

brPtr<brAtData> brWorld::UnregAttr(char const *name) {
  if (!name) return brPtr<brAtData>();
  brPtr<brAtData> p = m_attrTab->FindAttr(name);
  if (!p) return p;
  m_lastFound = nullptr;
  m_attrTab->DelAttr(name);
  // The entry that goes from the list is the prototype that went from the table: a system name
  // is known by its first eight bytes, so the name asked for may differ from the prototype's own
  // past them, and the two would otherwise part (the list keeping a name the table has lost).
  brArray<brPtr<brAtData>> &list = ListOf(p);
  for (int i = list.Size() - 1; i >= 0; i--)
    if (static_cast<brAtData *>(list[i]) == static_cast<brAtData *>(p)) {
      list.Remove(1, i);
      m_listStamp++;
      break;
    }
  return p;
}

brPtr<brAtData> brWorld::FindAttr(char const *name) const {
  if (!name) return brPtr<brAtData>();
  // The registry holds one prototype per name, so a registered prototype of the same name is
  // the one the table would find.
  if (m_lastFound && brAtData::SameName(m_lastFound->AtName(), name)) return brPtr<brAtData>(m_lastFound);
  brPtr<brAtData> p = m_attrTab->FindAttr(name);
  if (p) m_lastFound = p;
  return p;
}

brPtr<brAtData> brWorld::FindAttr(int index, brAtType kind) const {
  if (index < 0) return brPtr<brAtData>();
  if (kind == 1) {
    int n1 = m_list1.Size(), n2 = m_list2.Size();
    if (index < n1) return m_list1[index];
    if (index < n1 + n2) return m_list2[index - n1];
    return brPtr<brAtData>();
  }
  if (index < m_list0.Size()) return m_list0[index];
  return brPtr<brAtData>();
}

int brWorld::AttrSize(brAtType kind) const {
  return kind == 1 ? m_list1.Size() + m_list2.Size() : m_list0.Size();
}

void brWorld::MakeTmpName(char const *prefix, char *out) {
  if (!prefix || !prefix[0] || std::isspace(static_cast<unsigned char>(prefix[0])) ||
      (prefix[1] != '%' && prefix[1] != '^'))
    throw brErrInvAttr(kSrc, kLinePrefix);
  char num[16];
  std::snprintf(num, sizeof num, "%6X", static_cast<unsigned>(m_tmpSerial) & 0xFFFFFFu);
  out[0] = prefix[0];
  out[1] = prefix[1];
  for (int i = 0; i < 6; i++) out[2 + i] = num[i] == ' ' ? '+' : num[i];
  std::memset(out + 8, 0, 8);
  m_tmpSerial = (m_tmpSerial + 1) & 0xFFFFFF;
}
