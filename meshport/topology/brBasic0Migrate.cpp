// Attributes of older model files brought into the forms the running kernel expects, after a
// file's journal has been replayed: property tables and the visibility mark under their
// registered names, the one-value scale table widened, element-property lists with their
// section header, and old layer kinds and comments as the current layer attributes.
#include <cstring>
#include <string>
#include <vector>

#include "brAtValue.h"
#include "brBasic0.h"
#include "brPropKey.h"

namespace {

// Texts of a list as they are stored, byte for byte (their terminating zero byte included).
using Texts = std::vector<std::string>;

// A text with its terminating zero byte.
std::string Z(char const *s) { return std::string(s, std::strlen(s) + 1); }

// A list-of-texts attribute of the texts as they stand.
brPtr<brAtData> TextList(char const *name, Texts const &texts) {
  brPtr<brAtData> a(new brAtCharArray(name));
  brArray<brArray<char>> v(static_cast<int>(texts.size()));
  for (size_t i = 0; i < texts.size(); i++)
    if (!texts[i].empty()) v[static_cast<int>(i)] = brArray<char>(texts[i].data(), static_cast<int>(texts[i].size()));
  a->SetData(v.Data(), v.Size());
  return a;
}

// The texts of a list attribute as they are stored.
Texts TextsOf(brAtData const *a) {
  Texts out;
  brArray<char> const *v = static_cast<brArray<char> const *>(a->AtData());
  for (int i = 0; i < a->AtSize(); i++) out.emplace_back(v[i].Data(), static_cast<size_t>(v[i].Size()));
  return out;
}

// A stored text up to its first zero byte.
std::string Plain(std::string const &t) { return t.substr(0, t.find('\0')); }

// The characters of a character attribute as they are (all AtSize of them).
std::string CharsOf(brAtData const *a) {
  return std::string(static_cast<char const *>(a->AtData()), static_cast<size_t>(a->AtSize()));
}

brPtr<brAtData> IntAttr(char const *name, int v) {
  brPtr<brAtData> a(new brAtInt(name));
  a->SetData(&v, 1);
  return a;
}

// The form under which the property library registered the property names: the '@' forms once
// a library set so has switched the key table, else the '!' forms.
char RegisteredMark() { return brPropKey(2)[1]; }

// Renames the element's attribute of the other form into the registered form; true when there
// was one.
bool ToForm(brElem *e, char const *bangName, char mark) {
  std::string other = bangName;
  other[1] = mark == '!' ? '@' : '!';
  brPtr<brAtData> a = e->DelAttr(other.c_str(), 0);
  if (!a) return false;
  // The same value object under the registered name: the name is changed in place.
  const_cast<char *>(a->AtName())[1] = mark;
  e->SetAttr(a, 0);
  return true;
}

}  // namespace

int brBasic0::MigrateAttr(brModel *m, int grpBase, int lyrBase) {
  bool changed = false;
  static char const *const kTables[] = {"M!LnkTab", "M!MtlTab", "M!TxtTab", "M!EnvTab",
                                        "M!CamTab", "M!CamCur", "M!LitTab", "M!PosTab"};
  char const mark = RegisteredMark();
  for (char const *t : kTables)
    if (ToForm(m, t, mark)) changed = true;

  // Visibility: a new attribute of the registered prototype with the old one's data.
  char vis = mark;
  std::string visName = std::string("_") + vis + "VisOff";
  std::string visOther = std::string("_") + (vis == '!' ? '@' : '!') + "VisOff";
  if (brPtr<brAtData> proto = brCurWorld->FindAttr(visName.c_str())) {
    std::vector<brElem *> els;
    for (brLayer *l = m->TopLyr(); l; l = l->NextLyr()) els.push_back(l);
    for (brGroup *g = m->TopGrp(); g; g = g->NextGrp()) els.push_back(g);
    for (brShell *s = m->TopShl(); s; s = s->NextShl()) els.push_back(s);
    for (brElem *e : els) {
      brPtr<brAtData> old = e->DelAttr(visOther.c_str(), 0);
      if (!old) continue;
      brPtr<brAtData> a(proto->Instance());
      a->SetData(old->AtData(), old->AtSize());
      e->SetAttr(a, 0);
      changed = true;
    }
  }

  // The one-value scale table.
  if (brPtr<brAtData> s = m->FindAttr("M!CATScl")) {
    if (s->AtClass() == 2 && s->AtSize() == 1) {
      double x = *static_cast<double const *>(s->AtData());
      if (x > 0) {
        double v[36] = {};
        for (int i = 0; i < 9; i++) v[i] = x * (-1.0 + 0.25 * i);
        brPtr<brAtData> a(new brAtDouble("M!CATScl"));
        a->SetData(v, 36);
        m->SetAttr(a, 0);
      } else {
        m->DelAttr("M!CATScl", 0);
      }
      changed = true;
    }
  }

  // Element-property lists of the groups the file made get their section header.
  for (brGroup *g = m->TopGrp(); g; g = g->NextGrp()) {
    if (g->ElID() <= grpBase) continue;
    brPtr<brAtData> a = g->FindAttr("_*_ElementProperty");
    if (!a || a->AtClass() != 16 || a->AtSize() <= 2) continue;
    Texts old = TextsOf(a);
    if (Plain(old[1]) == "section") continue;
    Texts now{Z(""), Z("section"), Z("Pro/E")};
    now.insert(now.end(), old.begin(), old.end());
    g->SetAttr(TextList("_*_ElementProperty", now), 0);
    changed = true;
  }

  // Old layers: the first new top-level layer tells whether the file has them.
  brLayer *first = nullptr;
  for (brLayer *l = m->TopLyr(); l && !first; l = l->NextLyr())
    if (l->ElID() > lyrBase && !l->PrLyr()) first = l;
  if (!first || first->FindAttr("Y*_TopLayer") || first->FindAttr("Y*_TopProcess"))
    return changed ? 1 : 0;
  brConvertLayerProcessInfo(m, lyrBase);
  return 1;
}

// Process information of the layers numbered above lyrBase as element properties: top-level
// layers become layers or processes, comments and working times of the others become their
// element-property lists, and the model gets the two list definitions.
void brConvertLayerProcessInfo(brModel *m, int lyrBase) {
  std::vector<brLayer *> layers;
  for (brLayer *l = m->TopLyr(); l; l = l->NextLyr())
    if (l->ElID() > lyrBase) layers.push_back(l);
  for (brLayer *l : layers) {
    if (l->PrLyr()) {
      brPtr<brAtData> lc = l->DelAttr("Y*_LayerComments", 0);
      brPtr<brAtData> pc = l->DelAttr("Y*_ProcessComments", 0);
      brPtr<brAtData> wt = l->DelAttr("Y*_WorkingTime", 0);
      if (!lc && !pc && !wt) continue;
      Texts t{Z(""), Z("section"), Z("XVL_SYSTEM_SECTION")};
      if (lc && lc->AtSize() > 0) t.insert(t.end(), {Z("XVL_Comments"), Z("note"), CharsOf(lc)});
      if (pc && pc->AtSize() > 0) t.insert(t.end(), {Z("XVL_Comments"), Z("note"), CharsOf(pc)});
      if (wt && wt->AtSize() > 0) t.insert(t.end(), {Z("XVL_WorkingTime"), Z("text"), CharsOf(wt)});
      l->SetAttr(TextList("_*_ElementProperty", t), 0);
    } else {
      std::string user;
      if (brPtr<brAtData> u = l->FindAttr("_@UserID")) user = CharsOf(u);
      brPtr<brAtData> lt = l->DelAttr("Y*_LayerTop", 0);
      brPtr<brAtData> pt = l->DelAttr("Y*_ProcessTop", 0);
      bool process = pt || (!lt && user.compare(0, 7, "Process") == 0);
      l->SetAttr(IntAttr(process ? "Y*_TopProcess" : "Y*_TopLayer", 0), 0);
    }
  }
  Texts def{Z(""), Z("section"), Z("XVL_SYSTEM_SECTION"), Z("XVL_Comments"), Z("note"), Z("")};
  m->SetAttr(TextList("M*_LayerPropertyDef", def), 0);
  def.insert(def.end(), {Z("XVL_WorkingTime"), Z("text"), Z("")});
  m->SetAttr(TextList("M*_ProcessPropertyDef", def), 0);
}
