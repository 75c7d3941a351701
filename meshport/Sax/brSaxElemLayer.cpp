// "Layer": the model's layer tree with the groups and shells each layer names and the order of
// its members; "CrdSys": the model's coordinate system.
#include <xercesc/sax/AttributeList.hpp>

#include <cstring>

#include "brEuler.h"
#include "brModel.h"
#include "brPropOp.h"
#include "brSaxElems.h"
#include "brTopo.h"
#include "brWorld.h"

namespace {

// Builds the model's layers while the XML is parsed. Start creates a kernel layer, adds the groups
// and shells whose identifiers are already known, and hangs it under the layer that is still open.
// The arrays m_layers and m_pending act as stacks, so nested layer elements can share one handler
// object. Property references met inside a layer wait in m_pending until End attaches them and
// settles the member order. The coordinate system element only reads a matrix and passes it on.
char const *const kVisNames[] = {"false", "none", "true", nullptr};
int const kVisValues[] = {-1, 0, 1};

brEuler *Eu() { return brCurWorld->EulerCell.InUse; }

}  // namespace

// A null text gives an empty list, but an empty text gives one empty string, because a token is
// stored before the end is tested; callers therefore skip empty entries.
std::vector<std::string> brSaxSplitIds(char const *text) {
  std::vector<std::string> out;
  if (!text) return out;
  std::vector<char> buf(std::strlen(text) + 1);
  char const *p = text;
  for (;;) {
    char const *q = brFileXVL3Impl::NextToken(p, buf.data(), buf.size());
    out.emplace_back(buf.data());
    if (!*q) break;
    p = q + 1;
  }
  return out;
}

brSaxElemLayer::brSaxElemLayer(brSaxReadCtx *ctx) : brSaxElemBase("Layer", ctx) {
  AddAttr(new brSaxAttrString("Id", &m_id));
  AddAttr(new brSaxAttrEnum("visibility", &m_vis, kVisNames, kVisValues, 0));
  AddAttr(new brSaxAttrString("groups", &m_groups));
  AddAttr(new brSaxAttrString("shells", &m_shells));
  AddAttr(new brSaxAttrIntList("order", &m_order, 0, 0));
}

brSaxElemLayer::~brSaxElemLayer() {}

void brSaxElemLayer::RootStart(brSaxElemBase *) {
  m_layers.Clear();
  m_pending.Clear();
}

void brSaxElemLayer::Start(brSaxStack &st, xercesc::AttributeList &at) {
  brSaxElemXVL3 *root = brSaxRootOf(st);
  ReadAttrs(at);
  brModel *m = root ? root->Model() : nullptr;
  if (!m) return;
  brPropOp *op = brPropOp::Cur();
  brLayer *l = Eu()->GENLYR();
  op->SetUserID(l, m_id);
  op->SetLyrVis(l, m_vis);
  if (m_id) root->IDs()->Add(m, (EL_LAYER << 24) | l->ElID());
  for (std::string const &id : brSaxSplitIds(m_groups)) {
    if (id.empty()) continue;
    // Keys carry the kind above bit 24 and the element number in the low 24 bits; an identifier
    // that is not found is passed over.
    int key = root->IDs()->Find(m, id.c_str(), nullptr, EL_GROUP);
    if (key <= 0) continue;
    if (brGroup *g = m->FindGrp(key & 0xFFFFFF)) Eu()->ADDLGRP(l, g, nullptr);
  }
  for (std::string const &id : brSaxSplitIds(m_shells)) {
    if (id.empty()) continue;
    int key = root->IDs()->Find(m, id.c_str(), nullptr, EL_SHELL);
    if (key <= 0) continue;
    if (brShell *s = m->FindShl(key & 0xFFFFFF)) Eu()->ADDLSHL(l, s, nullptr);
  }
  if (m_order.Size() > 0) {
    // The order waits under a temporary name, because nested layers can still join this one before
    // End.
    brPtr<brAtData> a(new brAtInt("Y%LyrOdr"));
    a->SetData(m_order.Data(), m_order.Size());
    l->SetAttr(a, 0);
  }
  if (m_layers.Size() > 0) Eu()->ADDLYR(m_layers[m_layers.Size() - 1], l, nullptr);
  m_layers.Insert(l, -1);
  // An empty entry marks where this layer's attributes begin, so End stops there and leaves the
  // parent's in place.
  m_pending.Insert(brPtr<brAtData>(), -1);
}

void brSaxElemLayer::End(brSaxStack &) {
  if (m_layers.Size() == 0) return;
  brLayer *l = m_layers.Remove(-1);
  while (m_pending.Size() > 0) {
    brPtr<brAtData> a = m_pending.Remove(-1);
    if (!a) break;
    l->SetAttr(a, 0);
  }
  // The order the file gave replaces the one the kernel kept while members were added.
  if (brPtr<brAtData> o = l->DelAttr("Y%LyrOdr", 0)) {
    brPtr<brAtData> a(new brAtInt("Y@LyrOdr"));
    a->SetData(o->AtData(), o->AtSize());
    l->SetAttr(a, 0);
  }
}

void brSaxElemCrdSys::Start(brSaxStack &st, xercesc::AttributeList &at) {
  brSaxElemXVL3 *root = brSaxRootOf(st);
  if (!root || !root->Model()) return;
  m_mat = brMatrix();
  ReadTransform(at, m_mat, 0);
  brPropOp::Cur()->SetCrdSys(m_mat, 0);
}
