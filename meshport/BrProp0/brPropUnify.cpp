// Merging of equal link, material and texture records: runs of equal records in sorted order
// become one, the survivors are renumbered from 1 and the elements' indices follow.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "brEuler.h"
#include "brModel.h"
#include "brPropKey.h"
#include "brPropOp.h"
#include "brPropTab.h"
#include "brTopo.h"
#include "brWorld.h"

int brPropUnify::CmpBytes(unsigned char const *a, unsigned char const *b, int n) {
  if (n <= 0) return 0;
  auto cmp = [](unsigned char const *x, unsigned char const *y, int m) {
    int c = std::memcmp(x, y, static_cast<std::size_t>(m));
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
  };
  if (n > 1024) {
    int step = n / 16;
    for (int k = 0; k < 16; k++)
      if (int c = cmp(a + k * step, b + k * step, 64)) return c;
  }
  return cmp(a, b, n);
}

// A stable sort: equal records keep their table order, so the first of a run is the one at the
// lowest position.
void brPropUnify::Sort(brArray<void const *> &order) const {
  if (order.Size() < 2) return;
  void const **d = order.Data();
  std::stable_sort(d, d + order.Size(), [this](void const *a, void const *b) { return Compare(a, b) < 0; });
}

void brPropUnify::Unify(brModel *model, int resetHistory) {
  brWorld *w = brCurWorld;
  if (!w) return;
  brEuler *eu = w->EulerCell.InUse;
  auto makeCurrent = [w, eu](brModel *m) {
    if (eu)
      eu->SetCurMdl(m);
    else
      w->SetCurMdl(m);
  };
  brModel *former = w->CurMdl();
  bool dropped = false;
  if (model) {
    makeCurrent(model);
    // Asked to, the model's history is dropped and started afresh around the renumbering.
    if (resetHistory && model->LcHst() && eu) {
      eu->DelLcHst(model);
      dropped = true;
    }
  }
  // Done puts the history back and the former model current again; a call that fails on the way
  // still gives the former model back, though the history stays dropped.
  struct Restore {
    brModel *model;
    brModel *former;
    bool dropped;
    brEuler *eu;
    decltype(makeCurrent) &make;
    void Done() {
      if (!model) return;
      if (dropped) eu->NewLcHst(model);
      model = nullptr;
      make(former);
    }
    ~Restore() {
      if (!model) return;
      try {
        make(former);
      } catch (brError const &) {
      }
    }
  } restore{model, former, dropped, eu, makeCurrent};
  brModel *cur = w->CurMdl();
  if (!cur) return restore.Done();

  Collect(m_map, m_order);
  Sort(m_order);
  int n = m_order.Size();
  for (int s = 0; s < n;) {
    int c = RecIdx(m_order[s]);
    m_map[c] = c;
    int e = s + 1;
    for (; e < n && Compare(m_order[s], m_order[e]) == 0; e++) m_map[RecIdx(m_order[e])] = c;
    s = e;
  }
  int size = m_map.Size();
  std::vector<int> fresh(static_cast<std::size_t>(size), 0);
  int next = 1;
  for (int i = 0; i < size; i++) {
    if (m_map[i] == 0) continue;
    if (m_map[i] == i)
      fresh[static_cast<std::size_t>(i)] = next++;
    else
      ClrRec(i);
  }
  for (int i = 0; i < size; i++)
    if (m_map[i] != 0) m_map[i] = fresh[static_cast<std::size_t>(m_map[i])];
  Pack();

  auto rewrite = [this, size](brElem *e) {
    int flag = 0;
    int idx = GetIdx(e, &flag);
    // Indices at or beyond the table, or of positions without a live record, stay as they are.
    if (idx > 0 && idx < size && m_map[idx] > 0) SetIdx(e, m_map[idx], flag);
  };
  // Without a record past the header no index can move: the walk over every element is saved.
  if (size <= 1) return restore.Done();
  for (brGroup *g = cur->TopGrp(); g; g = g->NextGrp()) rewrite(g);
  for (brShell *s = cur->TopShl(); s; s = s->NextShl()) {
    rewrite(s);
    for (brFace *f = s->TopFc(); f; f = f->NextFc()) rewrite(f);
    for (brEdge *e = s->TopEd(); e; e = e->NextEd()) rewrite(e);
    for (brVertex *v = s->TopVx(); v; v = v->NextVx()) rewrite(v);
  }
  restore.Done();
}

namespace {

int Cmp(double a, double b) { return a < b ? -1 : (a > b ? 1 : 0); }
int Cmp(int a, int b) { return a < b ? -1 : (a > b ? 1 : 0); }
int Cmp(brVector const &a, brVector const &b) {
  if (int c = Cmp(a.X(), b.X())) return c;
  if (int c = Cmp(a.Y(), b.Y())) return c;
  return Cmp(a.Z(), b.Z());
}
unsigned char const *U(char const *p) { return reinterpret_cast<unsigned char const *>(p); }

int CmpRec(brXmlLink const &a, brXmlLink const &b) {
  if (int c = Cmp(a.LnkType(), b.LnkType())) return c;
  if (int c = Cmp(a.LnkSize(), b.LnkSize())) return c;
  if (int c = Cmp(a.LnkStrSize(), b.LnkStrSize())) return c;
  if (int c = Cmp(a.LnkImgSize(), b.LnkImgSize())) return c;
  if (int c = brPropUnify::CmpBytes(U(a.LnkData()), U(b.LnkData()), a.LnkSize())) return c;
  if (int c = brPropUnify::CmpBytes(U(a.LnkStrData()), U(b.LnkStrData()), a.LnkStrSize())) return c;
  return brPropUnify::CmpBytes(U(a.LnkImgData()), U(b.LnkImgData()), a.LnkImgSize());
}

int CmpRec(brMaterial const &a, brMaterial const &b) {
  if (int c = Cmp(a.AmbInt(), b.AmbInt())) return c;
  if (int c = Cmp(a.DifCol(), b.DifCol())) return c;
  if (int c = Cmp(a.EmiCol(), b.EmiCol())) return c;
  if (int c = Cmp(a.Shinss(), b.Shinss())) return c;
  if (int c = Cmp(a.SpcCol(), b.SpcCol())) return c;
  return Cmp(a.Trspcy(), b.Trspcy());
}

int CmpRec(brTexture const &a, brTexture const &b) {
  if (int c = Cmp(a.TxtType(), b.TxtType())) return c;
  if (int c = Cmp(a.RepFlag(), b.RepFlag())) return c;
  if (int c = Cmp(a.TxtSize(), b.TxtSize())) return c;
  if (int c = Cmp(a.TxtBlend(), b.TxtBlend())) return c;
  return brPropUnify::CmpBytes(U(a.TxtData()), U(b.TxtData()), a.TxtSize());
}

// What the four kinds share: a table of records of class T in a table slot, its index
// attribute, whether only faces carry the index, and whether the table keeps a base location.
template <class T> class brPropKindUnify : public brPropUnify {
protected:
  brPropKindUnify(brPropOp *op, int slot, char const *idx, bool faces, bool url)
      : m_op(op), m_slot(slot), m_idx(idx), m_faces(faces), m_url(url) {}

protected:
  brPropTabOp<T> Op() const { return brPropTabOp<T>(brPropKey(m_slot), m_idx, brCurWorld->CurMdl()); }

  int Compare(void const *a, void const *b) const override {
    return CmpRec(*static_cast<T const *>(a), *static_cast<T const *>(b));
  }
  void ClrRec(int i) override { Op().ClrPropTab(i); }
  int RecIdx(void const *rec) const override {
    return static_cast<int>(static_cast<T const *>(rec) - static_cast<T const *>(m_data));
  }
  int GetIdx(brElem *e, int *flag) override {
    *flag = 0;
    if (m_faces && e->ElType() != EL_FACE) return 0;
    brPropTabOp<T> op = Op();
    int idx = op.GetPropIdx(e, flag);
    return idx;
  }
  void SetIdx(brElem *e, int idx, int flag) override {
    if (m_faces && e->ElType() != EL_FACE) return;
    Op().SetPropIdx(e, idx, flag);
  }
  void Collect(brArray<int> &map, brArray<void const *> &order) override {
    brModel *m = brCurWorld->CurMdl();
    brPtr<brAtData> t = m ? m->FindAttr(brPropKey(m_slot)) : brPtr<brAtData>();
    m_data = t ? t->AtData() : nullptr;
    m_size = m_data ? t->AtSize() : 0;
    map.Clear();
    if (m_size > 0) {
      map = brArray<int>(m_size);
      for (int i = 0; i < m_size; i++) map[i] = 0;
    }
    order.Clear();
    T const *recs = static_cast<T const *>(m_data);
    for (int i = 0; i < m_size; i++)
      if (recs[i].PropFlag() == 0) order.Insert(&recs[i], -1);
  }
  void Pack() override {
    brPropTabOp<T> op = Op();
    int n = op.GetPropNum(nullptr);
    std::vector<T> keep;
    for (int i = 1; i <= n; i++) {
      T r = op.GetPropTab(i);
      if (r.PropFlag() != 0) continue;
      op.ClrPropTab(i);
      char name[16];
      std::snprintf(name, sizeof name, "%d", static_cast<int>(keep.size()) + 1);
      r.SetPropName(name);
      keep.push_back(r);
    }
    std::string url;
    bool hasUrl = false;
    brModel *m = brCurWorld->CurMdl();
    if (m_url) {
      if (char const *u = m_op->GetTxtURL(m)) {
        url = u;
        hasUrl = true;
      }
    }
    m->DelAttr(brPropKey(m_slot), 0);
    if (hasUrl) m_op->SetTxtURL(m, url.c_str());
    for (T const &r : keep) op.SetPropTab(r, 0);
  }

private:
  brPropOp *m_op;
  int m_slot;
  char const *m_idx;
  bool m_faces, m_url;
};

}  // namespace

// The link table: its indices on elements of every kind.
class brLnkUnify : public brPropKindUnify<brXmlLink> {
public:
  explicit brLnkUnify(brPropOp *op) : brPropKindUnify(op, 1, "_@LnkIdx", false, false) {}
};

// The material table: its indices on elements of every kind.
class brMtlUnify : public brPropKindUnify<brMaterial> {
public:
  explicit brMtlUnify(brPropOp *op) : brPropKindUnify(op, 2, "_@MtlIdx", false, false) {}
};

// The texture table: its indices on faces only; the table's base location stays.
class brTxtUnify : public brPropKindUnify<brTexture> {
public:
  explicit brTxtUnify(brPropOp *op) : brPropKindUnify(op, 3, "F@TxtIdx", true, true) {}
};

// The environment-texture table: its indices on faces only.
class brEnvUnify : public brPropKindUnify<brTexture> {
public:
  explicit brEnvUnify(brPropOp *op) : brPropKindUnify(op, 4, "F@EnvIdx", true, false) {}
};

void brPropOp::UnifyLnkTab(brModel *m) { brLnkUnify(this).Unify(m, (m_flags & 1) ? 0 : 1); }
void brPropOp::UnifyMtlTab(brModel *m) { brMtlUnify(this).Unify(m, (m_flags & 1) ? 0 : 1); }
void brPropOp::UnifyTxtTab(brModel *m) { brTxtUnify(this).Unify(m, (m_flags & 1) ? 0 : 1); }
void brPropOp::UnifyEnvTab(brModel *m) { brEnvUnify(this).Unify(m, (m_flags & 1) ? 0 : 1); }
