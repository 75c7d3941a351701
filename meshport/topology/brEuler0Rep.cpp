// Repeated geometry: composite surfaces of faces and composite curves of edges that occur
// several times up to a translation, a mirroring in the axes and a change of parameter
// orientation. Each group found tags its master and its copies with attributes; nothing else
// changes.
#include <algorithm>
#include <cmath>
#include <new>
#include <unordered_set>
#include <vector>

#include "brAtValue.h"
#include "brBasic0.h"
#include "brEuler0.h"

using namespace brOps;

namespace {

constexpr char kSrc[] = "brEuler0Rep";

void Need(bool ok, int line) {
  if (!ok) throw brErrInvEuler(kSrc, line);
}

struct Cand {
  brTpElem *el;
  int idx;
  double meas;
};

// The collection of one shell: faces with surfaces of Gregory surface-set shells, or edges with
// curves of Gregory surface-set and composite curve-sequence shells.
void CollectShl(brShell *s, bool faces, std::vector<Cand> &out) {
  brGmElem *g = s->ShlGm();
  if (!g) return;
  bool gregory = g->ElType() == EL_SFSET && static_cast<brSfSet *>(g)->SsType() == 2;
  bool composite = g->ElType() == EL_CVSEQ && static_cast<brCvSeq *>(g)->CsType() == 2;
  if (faces) {
    if (!gregory) return;
    for (brFace *f = s->TopFc(); f; f = f->NextFc())
      if (f->FcSf()) out.push_back({f, static_cast<int>(out.size()), -1.0});
  } else {
    if (!gregory && !composite) return;
    for (brEdge *e = s->TopEd(); e; e = e->NextEd())
      if (e->EdCv()) out.push_back({e, static_cast<int>(out.size()), -1.0});
  }
}

// Without a shell: the model's shells outside groups, then each root group's shells and its
// child groups depth first (an explicit stack: group graphs may be deep), every shell once.
void CollectMdl(brModel *m, bool faces, std::vector<Cand> &out) {
  std::unordered_set<brShell *> seen;
  std::unordered_set<brGroup *> done;
  auto take = [&](brShell *s) {
    if (seen.insert(s).second) CollectShl(s, faces, out);
  };
  for (brShell *s = m->TopShl(); s; s = s->NextShl())
    if (!s->ShlGrp()) take(s);
  std::vector<brGroup *> stack;
  for (brGroup *root = m->TopGrp(); root; root = root->NextGrp()) {
    if (root->PrGrpNum() != 0) continue;
    stack.assign(1, root);
    while (!stack.empty()) {
      brGroup *g = stack.back();
      stack.pop_back();
      if (!done.insert(g).second) continue;
      for (brShell *s = g->TopShl(); s; s = g->NextShl(s)) take(s);
      brArray<brGroup *> ch = g->AllChGrp();
      for (int i = ch.Size() - 1; i >= 0; i--) stack.push_back(ch[i]);
    }
  }
}

brSurface *SfOf(brTpElem *e) { return static_cast<brFace *>(e)->FcSf(); }
brCurve *CvOf(brTpElem *e) { return static_cast<brEdge *>(e)->EdCv(); }

brVector Corner(brSurface const &s, int k) {
  brVector p;
  s.Eval(k & 1, k >> 1, &p, nullptr, nullptr, nullptr);
  return p;
}

// Perimeter of the parameter corners for composite surfaces, chord for composite curves; -1 for
// anything else (a measure that is no number is no candidate either).
double Measure(brTpElem *e, bool faces) {
  double r = -1.0;
  if (faces) {
    brSurface *s = SfOf(e);
    if (!s || s->TstAuto() || !s->SfData() || s->SfData()->SfType() != 3) return -1.0;
    brVector p[4] = {Corner(*s, 0), Corner(*s, 1), Corner(*s, 3), Corner(*s, 2)};
    r = 0.0;
    for (int i = 0; i < 4; i++) r += (p[(i + 1) % 4] - p[i]).Length();
  } else {
    brCurve *c = CvOf(e);
    if (!c || c->TstAuto() || !c->CvData() || c->CvData()->CvType() != 3) return -1.0;
    r = (c->EndPnt() - c->StrPnt()).Length();
  }
  return std::isfinite(r) ? r : -1.0;
}

constexpr int kSigns[8][3] = {{1, 1, 1},  {-1, 1, 1}, {1, -1, 1},  {1, 1, -1},
                              {1, -1, -1}, {-1, 1, -1}, {-1, -1, 1}, {-1, -1, -1}};

brVector Scaled(brVector const &p, int const *s) { return brVector(s[0] * p.X(), s[1] * p.Y(), s[2] * p.Z()); }

brMatrix ScaleMove(int const *s, brVector const &t) {
  brMatrix m;
  m.Scale(s[0], s[1], s[2]);
  m.Move(t);
  return m;
}

// The translation that carries the scaled `from` points onto `to`, when all pairs agree on it.
bool Agree(brVector const *from, brVector const *to, int n, int const *s, double tol, brVector &t) {
  t = to[0] - Scaled(from[0], s);
  for (int k = 1; k < n; k++)
    if (!(to[k] - Scaled(from[k], s) - t).IsZero(tol)) return false;
  return true;
}

// The first orientation (0 .. codes - 1, in order) and sign combination under which the
// master's oriented geometry, scaled and then moved so that its points fall on the member's,
// is the member's geometry.
template <class E, class Orient, class Points>
bool Match(E const &master, E const &member, int codes, Orient orient, Points points, double tol,
           double tol2, int &code, brMatrix &mat) {
  brVector to[4], from[4];
  int n = points(member, to);
  for (int c = 0; c < codes; c++) {
    E o = orient(master, c);
    points(o, from);
    for (auto const &s : kSigns) {
      brVector t;
      if (!Agree(from, to, n, s, tol, t)) continue;
      brMatrix m = ScaleMove(s, t);
      E x = o.Copy();
      x.Trans(m);
      if (x.IsSame(member, 0, tol2)) {
        code = c;
        mat = m;
        return true;
      }
    }
  }
  return false;
}

// Surfaces: codes 0-3 turn the parameters by quarter steps, 4-7 turn and then reverse; the four
// parameter corners are compared.
bool MatchSf(brSurface const &master, brSurface const &member, double tol, double tol2, int &code,
             brMatrix &mat) {
  auto orient = [](brSurface const &s, int c) {
    brSurface o = s.Copy();
    o.TurnPrm(c & 3);
    if (c >= 4) o.Reverse();
    return o;
  };
  auto corners = [](brSurface const &s, brVector *p) {
    for (int k = 0; k < 4; k++) p[k] = Corner(s, k);
    return 4;
  };
  return Match(master, member, 8, orient, corners, tol, tol2, code, mat);
}

// Curves: code 1 reverses; the two ends are compared.
bool MatchCv(brCurve const &master, brCurve const &member, double tol, double tol2, int &code,
             brMatrix &mat) {
  auto orient = [](brCurve const &c, int r) {
    brCurve o = c.Copy();
    if (r) o.Reverse();
    return o;
  };
  auto ends = [](brCurve const &c, brVector *p) {
    p[0] = c.StrPnt();
    p[1] = c.EndPnt();
    return 2;
  };
  return Match(master, member, 2, orient, ends, tol, tol2, code, mat);
}

// A name the caller may use: setting it must not be refused half-way through the groups.
// True when setting it goes through the journal.
bool ChkName(char const *name, int elType, int line) {
  Need(name && name[0] && name[1], line);
  try {
    brPtr<brAtData> probe(new brAtInt(name));
  } catch (brErrInvAttr const &) {
    Need(false, line);
  }
  brPtr<brAtData> proto = brCurWorld->FindAttr(name);
  if (brAtData::AtType(name) == 1) Need(proto != nullptr, line + 1);
  if (proto) Need((proto->OwnerMask() & (1 << (12 + (elType & 15)))) != 0, line + 2);
  return proto != nullptr;
}

int FindRep(brShell *shell, char const *instName, char const *trsName, int first, bool faces) {
  brWorld *w = brCurWorld;
  brModel *m = w ? w->CurMdl() : nullptr;
  Need(m != nullptr, 10);
  if (shell) Need(w->BasicCell.InUse->ChkElem(shell) && shell->ShlMdl() == m, 11);
  int elType = faces ? EL_FACE : EL_EDGE;
  bool journalled = ChkName(instName, elType, 12);
  journalled = ChkName(trsName, elType, 15) || journalled;
  std::vector<Cand> all, cand;
  try {
    if (shell)
      CollectShl(shell, faces, all);
    else
      CollectMdl(m, faces, all);
    for (Cand &c : all) {
      c.meas = Measure(c.el, faces);
      if (c.meas >= 0.0) cand.push_back(c);
    }
    // Measures are numbers here; equal ones keep the collection order.
    std::stable_sort(cand.begin(), cand.end(), [](Cand const &a, Cand const &b) { return a.meas < b.meas; });
  } catch (std::bad_alloc const &) {
    throw brErrNoMemory(kSrc, 20);
  }
  if (cand.empty()) return first;
  if (journalled) Guard(m);
  double tol = brCurEps ? brCurEps->DistTol() : 1e-6;
  double tol2 = brCurEps ? brCurEps->SecTol() : 1e-3;
  int n = static_cast<int>(cand.size());
  std::vector<char> handled(static_cast<size_t>(n), 0);
  int group = first;
  struct Hit {
    int pos, code;
    brMatrix mat;
  };
  std::vector<Hit> hits;
  for (int pos = 0; pos < n;) {
    if (handled[pos]) {
      pos++;
      continue;
    }
    double limit = cand[pos].meas + 4.0 * tol;
    int end = pos + 1;
    while (end < n && (handled[end] || cand[end].meas <= limit)) end++;
    int master = pos;
    for (int j = pos + 1; j < end; j++)
      if (!handled[j] && cand[j].idx < cand[master].idx) master = j;
    hits.clear();
    for (int j = pos; j < end; j++) {
      if (handled[j] || j == master) continue;
      Hit h{j, 0, brMatrix()};
      bool ok = faces ? MatchSf(*SfOf(cand[master].el), *SfOf(cand[j].el), tol, tol2, h.code, h.mat)
                      : MatchCv(*CvOf(cand[master].el), *CvOf(cand[j].el), tol, tol2, h.code, h.mat);
      if (ok) hits.push_back(h);
    }
    handled[master] = 1;
    if (!hits.empty()) {
      int mid = cand[master].el->ElID();
      auto inst = [&](brTpElem *e, int code) {
        int v[3] = {group, mid, code};
        brPtr<brAtData> a(new brAtInt(instName));
        a->SetData(v, 3);
        e->SetAttr(a, 0);
      };
      inst(cand[master].el, 0);
      for (Hit const &h : hits) {
        inst(cand[h.pos].el, h.code);
        brPtr<brAtData> a(new brAtMatrix(trsName));
        a->SetData(&h.mat, 1);
        cand[h.pos].el->SetAttr(a, 0);
        handled[h.pos] = 1;
      }
      group++;
    }
    // A master behind the current position leaves it for another pass.
    if (master == pos) pos++;
  }
  return group;
}

}  // namespace

int brEuler0::FindRepFcs(brShell *s, char const *instName, char const *trsName, int first) {
  return FindRep(s, instName, trsName, first, true);
}

int brEuler0::FindRepEds(brShell *s, char const *instName, char const *trsName, int first) {
  return FindRep(s, instName, trsName, first, false);
}
