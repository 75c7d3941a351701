// The auxiliary-data library: link shells, dimension shells and their texts, and the groups that
// hold only such shells.
#include "brAuxOp.h"

#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <utility>
#include <unordered_map>
#include <vector>

#include "brBasic.h"
#include "brError.h"
#include "brEuler.h"
#include "brGeomElem.h"
#include "brModel.h"
#include "brPropOp.h"
#include "brTopo.h"
#include "brWorld.h"

namespace {

// Lead byte of a two-byte character: top bit set, outside the single-byte range 0xA0..0xDF.
bool IsLead(char c) {
  // The cast comes first because plain char may be signed, and then no byte could compare as 0xA0
  // or more. 0x83 counts as a lead byte, 0xB1 does not.
  unsigned char u = static_cast<unsigned char>(c);
  return (u & 0x80u) && !(u >= 0xA0u && u <= 0xDFu);
}

void PutText(brArray<char> *out, char const *s, int n) {
  if (!out) return;
  // The array ends up with n + 1 entries, so its size counts the NUL. With n == 0 the source is
  // not read at all.
  out->Resize(n + 1);
  if (n) std::memcpy(out->Data(), s, static_cast<std::size_t>(n));
  (*out)[n] = '\0';
}

// A copy of a byte string with its terminating NUL; null gives an empty array.
void BytesWithNul(char const *s, brArray<char> &out) {
  // Null and "" stay distinguishable by size: null leaves 0 entries, "" leaves 1, the NUL alone.
  if (!s) {
    out.Clear();
    return;
  }
  PutText(&out, s, static_cast<int>(std::strlen(s)));
}

// A missing vertex or point reads as the origin, so a caller that must tell the two apart has to
// check beforehand.
brVector VertexPos(brVertex *v) {
  brPoint *p = v ? v->VxPt() : nullptr;
  return p ? p->PosPrm() : brVector(0, 0, 0);
}

}  // namespace

brAuxOp::brAuxOp() { brPropOp::Cur(); }

// Library slot 1 belongs to this class. An occupied slot is left as it is, so repeated calls do
// nothing. A nonzero result from AddFile means the world did not take the object, and it is
// deleted here; otherwise the pointer stays with the world.
void brAuxOp::Register(brWorld *w) {
  if (!w || w->Lib(1)) return;
  brAuxOp *op = new brAuxOp(NoPropTag());
  if (w->AddFile(op) != 0) delete op;
}

// Registers on first use, and only once the property library is available. The result is null
// without a world or property library, and also when slot 1 holds an object of another type.
brAuxOp *brAuxOp::Cur() {
  brWorld *w = brCurWorld;
  if (!w) return nullptr;
  if (!brPropOp::Cur()) return nullptr;
  Register(w);
  return dynamic_cast<brAuxOp *>(w->Lib(1));
}

// ---- link shells ---------------------------------------------------------------------------

namespace {

// Throws instead of returning null, so callers use the result unchecked. The number in the
// exception tells which requirement failed: 1 here, 2 in Basic(), 3 and 4 in MakeLnkShl.
brEuler *Euler() {
  brEuler *e = brCurWorld ? brCurWorld->EulerCell.InUse : nullptr;
  if (!e) throw brErrNoModule("brAuxOp", 1);
  return e;
}

brBasic *Basic() {
  brBasic *b = brCurWorld ? brCurWorld->BasicCell.InUse : nullptr;
  if (!b) throw brErrNoModule("brAuxOp", 2);
  return b;
}

// A string-display link record stored at the table's free position, named with that index.
int NewLink(brPropOp *op, brModel *m, brArray<char> const &str, brArray<char> const &data) {
  int next = 0;
  op->GetLnkNum(m, &next);
  char name[16];
  std::snprintf(name, sizeof name, "%d", next);
  // Both sizes include the terminating NUL when the arrays come from BytesWithNul, and are 0 for a
  // null text.
  brXmlLink rec(name, 3, data.Data(), str.Data(), data.Size(), str.Size());
  return op->SetLnkTab(m, rec, 0);
}

brShell *ShellOf(brHalf *h) { return h && h->HfVx() ? h->HfVx()->VxShl() : nullptr; }

}  // namespace

// With a parent, the shell goes into a newly made group under it, and the given group serves only
// as the source of a matrix. Without a parent, the shell goes straight into the given group. With
// neither, it stays ungrouped.
void brAuxOp::Place(brShell *shell, brGroup *parent, brGroup *group) {
  if (!shell) return;
  if (parent) {
    brBasic *b = Basic();
    brGroup *g = b->GENGRP(shell->ShlMdl());
    if (group && group->MatCP()) b->TRSGRP(g, *group->MatCP());
    b->ADDSHL(g, shell, nullptr);
    b->ADDGRP(parent, g, nullptr);
  } else if (group) {
    Basic()->ADDSHL(group, shell, nullptr);
  }
}

// idx works both ways. A positive value asks to share that table record, and on return it holds
// the record actually used. When a live record is shared, strData and linkData are ignored.
brShell *brAuxOp::MakeLnkShl(brGroup *parent, brGroup *group, brVector const *point, brVector const *linkPos,
                             char const *strData, char const *linkData, int *idx) {
  brPropOp *op = brPropOp::Cur();
  if (!op) throw brErrNoModule("brAuxOp", 3);
  brPoint pt;
  pt.SetPnt(point ? *point : brVector(0, 0, 0), 0.0);
  brShell *shell = ShellOf(Euler()->MVFCS(2, &pt));
  brModel *m = shell ? shell->ShlMdl() : nullptr;
  // Tested before the link table is touched, since the table is reached through the model.
  if (!m) throw brErrNoModule("brAuxOp", 4);
  int at = idx && *idx > 0 ? *idx : 0;
  // A nonzero flag marks a record that is not live. Asking for index 5 when record 5 is dead
  // therefore falls back to a new record, as if no index had been given.
  if (at > 0 && op->GetLnkTab(m, at).LnkFlag() != 0) at = 0;
  if (at == 0) {
    brArray<char> str, data;
    BytesWithNul(strData, str);
    BytesWithNul(linkData, data);
    at = NewLink(op, m, str, data);
  }
  op->SetLnkIdx(shell, at);
  op->SetLnkPos(shell, linkPos ? *linkPos : brVector(0, 0, 0));
  Place(shell, parent, group);
  if (idx) *idx = at;
  return shell;
}

namespace {

// The vertex moved to a new point element at pos (of the model's tolerance).
void MoveVertex(brVertex *v, brVector const &pos) {
  // The vertex must belong to a shell within a model, because the tolerance is read through both.
  brPoint pt;
  pt.SetPnt(pos, v->VxShl()->ShlMdl()->MdlTol());
  Euler()->ChgPtData(v, &pt);
}

}  // namespace

void brAuxOp::MoveLnkShl(brShell *shell, brVector const *point, brVector const *linkPos) {
  brPropOp *op = brPropOp::Cur();
  if (!shell || !op) return;
  // Null arguments mean "leave as is": the vertex and the link position are changed independently
  // of each other.
  if (point && shell->TopVx()) MoveVertex(shell->TopVx(), *point);
  if (linkPos) op->SetLnkPos(shell, *linkPos);
}

// Recognises a link shell by its shape and data: ShlCs() set, no edge, exactly one vertex and a
// stored link position. Every 0 return comes before the first output is written, so the caller's
// variables keep their values on failure.
int brAuxOp::GetLnkShl(brShell *shell, brVector *point, brVector *linkPos, brArray<char> *strData,
                       brArray<char> *linkData, int *idx) {
  brPropOp *op = brPropOp::Cur();
  if (!shell || !op) return 0;
  if (!shell->ShlCs() || shell->TopEd()) return 0;
  brVertex *v = shell->TopVx();
  if (!v || v->NextVx()) return 0;
  brVector pos;
  if (!op->GetLnkPos(shell, &pos)) return 0;
  if (linkPos) *linkPos = pos;
  if (point) *point = VertexPos(v);
  int i = op->GetLnkIdx(shell);
  brXmlLink rec;
  bool live = false;
  if (i > 0 && shell->ShlMdl()) {
    rec = op->GetLnkTab(shell->ShlMdl(), i);
    live = rec.LnkFlag() == 0;
  }
  // A shell whose record is missing or dead still counts as a link shell: the result is 1, with
  // both texts cleared and the index given as 0.
  if (live) {
    if (strData) *strData = rec.LnkStrData_().Copy();
    if (linkData) *linkData = rec.LnkData_().Copy();
  } else {
    if (strData) strData->Clear();
    if (linkData) linkData->Clear();
  }
  if (idx) *idx = live ? i : 0;
  return 1;
}

void brAuxOp::SetLnkTxt(brShell *shell, char const *strData, char const *linkData) {
  brPropOp *op = brPropOp::Cur();
  if (!shell || !op || !shell->ShlMdl()) return;
  brModel *m = shell->ShlMdl();
  int i = op->GetLnkIdx(shell);
  brXmlLink rec;
  if (i > 0) rec = op->GetLnkTab(m, i);
  brArray<char> str, data;
  BytesWithNul(strData, str);
  BytesWithNul(linkData, data);
  // The live record is rewritten at its own index, so every shell that names this index gets the
  // new texts, not just this one.
  if (i > 0 && rec.LnkFlag() == 0) {
    rec.SetLnkData(data.Data(), data.Size());
    rec.SetLnkStrData(str.Data(), str.Size());
    op->SetLnkTab(m, rec, i);
    return;
  }
  // The shell names no live record: a new one at the table's free position, and the shell is
  // pointed at it so that the text set can be read back.
  op->SetLnkIdx(shell, NewLink(op, m, str, data));
}

// Returns 1 for a group holding only shells that pass the test, 2 for a group holding only kind-1
// groups, and 0 for anything else, including empty or mixed groups. Children with groups of their
// own are refused before the recursion, so it goes just one level down.
int brAuxOp::GrpKind(brGroup *group, ShellTest test) {
  if (!group) return 0;
  brArray<brGroup *> kids = group->AllChGrp();
  brArray<brShell *> shells = group->AllShl();
  if (kids.Size() > 0) {
    if (shells.Size() > 0) return 0;
    for (int i = 0; i < kids.Size(); i++)
      if (kids[i]->ChGrpNum() > 0 || GrpKind(kids[i], test) != 1) return 0;
    return 2;
  }
  if (shells.Size() == 0) return 0;
  for (int i = 0; i < shells.Size(); i++)
    if (!(this->*test)(shells[i])) return 0;
  return 1;
}

int brAuxOp::IsLnkGrp(brGroup *group) { return GrpKind(group, &brAuxOp::IsLnkShl); }
int brAuxOp::IsDimGrp(brGroup *group) { return GrpKind(group, &brAuxOp::IsDimShl); }

// ---- dimension texts -----------------------------------------------------------------------

int brAuxOp::EscDimTxt(char const *field, brArray<char> *out, int n) {
  // Appends to out without clearing it or adding a NUL, and returns the number of bytes appended.
  // A negative n escapes a NUL-terminated text, so "a:b" becomes "a\:b" and gives 4. Otherwise the
  // first n bytes are unescaped.
  if (!field || !out) return 0;
  int before = out->Size();
  auto put = [out](char c) { out->Insert(c, -1); };
  if (n < 0) {
    for (char const *p = field; *p; p++) {
      // A two-byte character is copied whole, because its second byte may have the value of a
      // backslash (0x5C) and must not be read as one. A lead byte with nothing after it is treated
      // as an ordinary byte.
      if (IsLead(*p) && p[1]) {
        put(*p++);
        put(*p);
        continue;
      }
      if (*p == ':') put('\\');
      put(*p);
    }
  } else {
    for (int i = 0; i < n; i++) {
      if (IsLead(field[i]) && i + 1 < n) {
        put(field[i++]);
        put(field[i]);
        continue;
      }
      // Only a backslash directly before a colon is dropped; any other backslash is part of the
      // text.
      if (field[i] == '\\' && i + 1 < n && field[i + 1] == ':') i++;
      put(field[i]);
    }
  }
  return out->Size() - before;
}

// Finds the first colon that is neither escaped nor inside a two-byte character. In "a\:b:c" the
// colon at offset 2 is skipped and the one at offset 4 is returned.
char const *brAuxOp::NextDimSep(char const *text) {
  if (!text) return nullptr;
  for (char const *p = text; *p; p++) {
    if (IsLead(*p)) {
      // Stepping over a second byte here would jump past the terminating NUL.
      if (!p[1]) return nullptr;
      p++;
      continue;
    }
    if (*p == '\\' && p[1] == ':') {
      p++;
      continue;
    }
    if (*p == ':') return p;
  }
  return nullptr;
}

// Builds prefix, value, upper and lower, each closed by a colon, then the version mark. Kind 0
// with "12", "0.1" and a null lower gives "LEN:12:0.1::#2". The colon count stays at four
// whichever fields are empty, and GetDimShl depends on that.
void brAuxOp::FormDimStr(int kind, char const *value, char const *upper, char const *lower,
                         brArray<char> *text) {
  if (!text) return;
  static char const *const prefixes[4] = {"LEN:", "ANG:", "RAD:", "DIA:"};
  // An unknown kind still gets its separator, but GetDimShl will not accept the resulting text.
  char const *pre = kind >= 0 && kind <= 3 ? prefixes[kind] : ":";
  text->Clear();
  for (char const *p = pre; *p; p++) text->Insert(*p, -1);
  EscDimTxt(value ? value : "", text, -1);
  text->Insert(':', -1);
  if (upper) EscDimTxt(upper, text, -1);
  text->Insert(':', -1);
  if (lower) EscDimTxt(lower, text, -1);
  for (char const *p = ":#2"; *p; p++) text->Insert(*p, -1);
  text->Insert('\0', -1);
}

// ---- dimension shells ----------------------------------------------------------------------

int brAuxOp::DimPolyln(int kind, DimPoints const *pts, brArray<brVector> *points, brArray<int> *indices) {
  // Produces points plus runs of indices into them, each run closed by -1. MakeDimShl turns the
  // runs into edges, and GetDimVtx returns vertices in the same point order, so a change to either
  // layout must be made in both.
  if (kind < 0 || kind > 3 || !pts) return 0;
  brArray<brVector> P;
  brArray<int> I;
  auto idx = [&I](std::initializer_list<int> l) {
    for (int i : l) I.Insert(i, -1);
  };
  brVector const *p = pts->p;
  switch (kind) {
    case DimLength:
      for (int i = 0; i < 4; i++) P.Insert(p[i], -1);
      idx({0, 1, 2, 3, -1});
      break;
    case DimAngle: {
      // The tip is one unit from the apex p[2] along the normal of the two arms. With arms along x
      // and y from the origin it lies at (0, 0, 1). The second run starts at index 2 again, which
      // makes the apex the only vertex with three edges.
      brVector n = (p[1] - p[2]) % (p[3] - p[2]);
      n.Unit();
      for (brVector const &q : {p[0], p[1], p[2], p[2] + n, p[3], p[4]}) P.Insert(q, -1);
      idx({0, 1, 2, 3, -1, 2, 4, 5, -1});
      break;
    }
    default: {
      brVector d = p[1] - p[0];
      d.Unit();
      brVector w = p[2] - p[0];
      // Keeps the part of w perpendicular to the axis d. For p0 = (0,0,0), p1 = (4,0,0), p2 =
      // (1,3,0), w * d is 1 and u becomes (0,1,0), so the points are (0,1,0), (0,0,0), (4,0,0),
      // (4,0,0). Repeating p[1] gives four vertices, the count GetDimVtx demands.
      brVector u = w - (w * d) * d;
      u.Unit();
      for (brVector const &q : {p[0] + u, p[0], p[1], p[1]}) P.Insert(q, -1);
      idx({0, 1, 2, 3, -1});
      break;
    }
  }
  if (points) *points = P;
  if (indices) *indices = I;
  return 1;
}

int brAuxOp::GetDimVtx(brShell *shell, int kind, brArray<brVertex *> *vertices, brArray<brVector> *points) {
  // Recovers the point order from connectivity, since shell order need not match it. A shell of
  // any other shape gives 0, and the outputs are not touched until the whole shape has been
  // accepted.
  if (!shell || kind < 0 || kind > 3) return 0;
  // The wire graph of the shell: vertices in shell order and their neighbours.
  std::vector<brVertex *> vx;
  std::unordered_map<brVertex const *, int> at;
  for (brVertex *v = shell->TopVx(); v; v = v->NextVx()) {
    if (vx.size() > 6) return 0;
    at[v] = static_cast<int>(vx.size());
    vx.push_back(v);
  }
  // An angle has its five points plus the tip. In both shapes the edges number one fewer than the
  // vertices.
  std::size_t want = kind == DimAngle ? 6 : 4;
  if (vx.size() != want) return 0;
  std::vector<std::vector<int>> nb(want);
  std::size_t edges = 0;
  for (brEdge *e = shell->TopEd(); e; e = e->NextEd()) {
    if (++edges > want - 1) return 0;
    brHalf *lf = e->LfHf(), *rt = e->RtHf();
    if (!lf) return 0;
    brVertex *a = lf->HfVx();
    // Without a right half, the far end of the edge is taken from the half that follows the left
    // one.
    brVertex *b = rt ? rt->HfVx() : (lf->NextHf() ? lf->NextHf()->HfVx() : nullptr);
    auto ia = at.find(a), ib = at.find(b);
    if (ia == at.end() || ib == at.end() || ia->second == ib->second) return 0;
    nb[static_cast<std::size_t>(ia->second)].push_back(ib->second);
    nb[static_cast<std::size_t>(ib->second)].push_back(ia->second);
  }
  if (edges != want - 1) return 0;
  auto deg = [&nb](int i) { return static_cast<int>(nb[static_cast<std::size_t>(i)].size()); };
  // Walks from `from` towards `next` while the path goes on through vertices of degree 2.
  auto walk = [&](int from, int next, std::vector<int> &out) {
    // The walk stops at the first vertex whose degree is not 2, such as a free end or the apex.
    // The size and degree tests after each call reject paths that stopped too early or came back
    // to the apex.
    out.push_back(next);
    while (deg(next) == 2) {
      std::vector<int> const &n = nb[static_cast<std::size_t>(next)];
      int after = n[0] == from ? n[1] : n[0];
      from = next;
      next = after;
      out.push_back(next);
    }
  };
  std::vector<int> order;
  if (kind != DimAngle) {
    // The chain starts at the end made first (the lower id): the builders make the vertices
    // in point order.
    int start = -1;
    for (int i = 0; i < static_cast<int>(want); i++)
      if (deg(i) == 1 && (start < 0 || vx[static_cast<std::size_t>(i)]->ElID() < vx[static_cast<std::size_t>(start)]->ElID()))
        start = i;
    if (start < 0) return 0;
    order.push_back(start);
    walk(start, nb[static_cast<std::size_t>(start)][0], order);
    if (order.size() != 4 || deg(order.back()) != 1) return 0;
  } else {
    int c = -1;
    for (int i = 0; i < 6; i++)
      if (deg(i) == 3) {
        if (c >= 0) return 0;
        c = i;
      }
    if (c < 0) return 0;
    int tip = -1;
    std::vector<std::vector<int>> arms;
    for (int n : nb[static_cast<std::size_t>(c)]) {
      // Of the apex's three neighbours, the one with no further edge is the tip; the other two
      // must each lead to exactly one more vertex.
      if (deg(n) == 1) {
        if (tip >= 0) return 0;
        tip = n;
        continue;
      }
      std::vector<int> arm;
      walk(c, n, arm);
      if (arm.size() != 2 || deg(arm[1]) != 1) return 0;
      arms.push_back(arm);
    }
    if (tip < 0 || arms.size() != 2) return 0;
    // The tip stands on the normal of the first arm crossed with the second.
    brVector pc = VertexPos(vx[static_cast<std::size_t>(c)]);
    brVector a = VertexPos(vx[static_cast<std::size_t>(arms[0][0])]) - pc;
    brVector b = VertexPos(vx[static_cast<std::size_t>(arms[1][0])]) - pc;
    // A negative product means the arms were found in reverse order. With a = (0,1,0), b = (1,0,0)
    // and the tip at (0,0,1), a % b is (0,0,-1), the product is -1 and the arms are swapped.
    if ((a % b) * (VertexPos(vx[static_cast<std::size_t>(tip)]) - pc) < 0.0) std::swap(arms[0], arms[1]);
    order = {arms[0][1], arms[0][0], c, tip, arms[1][0], arms[1][1]};
  }
  if (vertices) vertices->Clear();
  if (points) points->Clear();
  for (int i : order) {
    brVertex *v = vx[static_cast<std::size_t>(i)];
    if (vertices) vertices->Insert(v, -1);
    if (points) points->Insert(VertexPos(v), -1);
  }
  return 1;
}

int brAuxOp::GetDimShl(brShell *shell, int *kind, brArray<brVector> *points, brVector *dimPos,
                       brArray<char> *value, brArray<char> *upper, brArray<char> *lower) {
  // Everything is checked before any output is written, so a 0 return leaves the arguments
  // unchanged.
  brPropOp *op = brPropOp::Cur();
  if (!shell || !op || !shell->ShlCs()) return 0;
  brVector pos;
  if (!op->GetDimPos(shell, &pos)) return 0;
  char const *text = op->GetDimStr(shell);
  if (!text) return 0;
  char const *sep[4];
  char const *p = text;
  // Four separators split the text into prefix, value, upper, lower and tail. The tail decides the
  // version: empty is 1, "#2" is 2, anything else is refused.
  for (int i = 0; i < 4; i++) {
    sep[i] = NextDimSep(p);
    if (!sep[i]) return 0;
    p = sep[i] + 1;
  }
  int version;
  if (!*p)
    version = 1;
  else if (std::strcmp(p, "#2") == 0)
    version = 2;
  else
    return 0;
  static char const *const prefixes[4] = {"LEN:", "ANG:", "RAD:", "DIA:"};
  int k = -1;
  std::size_t preLen = static_cast<std::size_t>(sep[0] - text) + 1;
  for (int i = 0; i < 4; i++)
    if (preLen == 4 && std::memcmp(text, prefixes[i], 4) == 0) k = i;
  if (k < 0) return 0;
  brArray<brVector> pts;
  if (!GetDimVtx(shell, k, nullptr, &pts)) return 0;
  if (dimPos) *dimPos = pos;
  if (kind) *kind = k;
  // For an angle these are six points with the tip at index 3, not the layout DimPolyln takes as
  // input.
  if (points) *points = pts;
  // Field i lies between separator i and separator i + 1; a version-1 tolerance gets its sign.
  auto field = [&](int i, brArray<char> *out, char sign) {
    if (!out) return;
    char const *b = sep[i] + 1;
    int n = static_cast<int>(sep[i + 1] - b);
    out->Clear();
    // From "LEN:12:0.1:0.2:" the upper text reads "+0.1" and the lower "-0.2"; with the tail "#2"
    // they come back unsigned. An empty field or a single space never gets a sign.
    bool signed_ = version == 1 && sign && n > 0 && !(n == 1 && *b == ' ');
    if (signed_) out->Insert(sign, -1);
    EscDimTxt(b, out, n);
    out->Insert('\0', -1);
  };
  field(0, value, 0);
  field(1, upper, '+');
  field(2, lower, '-');
  return 1;
}

brShell *brAuxOp::MakeDimShl(brGroup *parent, brGroup *group, int kind, DimPoints const *pts, brVector const *dimPos,
                             char const *value, char const *upper, char const *lower) {
  brPropOp *op = brPropOp::Cur();
  brArray<brVector> P;
  brArray<int> I;
  if (!op || !DimPolyln(kind, pts, &P, &I)) return nullptr;
  // The polylines through the Euler operators: the first point starts the shell, every further
  // point of a run grows an edge from the vertex of the point before it; a run that starts at
  // a point already made starts at that point's vertex.
  brEuler *eu = Euler();
  // Maps each point index to its vertex and stays null until that vertex is made. For an angle,
  // the second run finds index 2 already made, so 4 grows from 2 and 5 from 4.
  std::vector<brVertex *> vx(static_cast<std::size_t>(P.Size()), nullptr);
  brShell *shell = nullptr;
  int prev = -1;
  for (int k = 0; k < I.Size(); k++) {
    int i = I[k];
    if (i < 0 || i >= P.Size()) {
      // Forgetting the previous point keeps the next run from being joined to the end of this one.
      prev = -1;
      continue;
    }
    brVertex *&v = vx[static_cast<std::size_t>(i)];
    if (!shell) {
      brPoint pt;
      pt.SetPnt(P[i], 0.0);
      brHalf *h = eu->MVFCS(2, &pt);
      shell = ShellOf(h);
      v = h->HfVx();
    } else if (prev >= 0 && !v && vx[static_cast<std::size_t>(prev)]) {
      brVertex *from = vx[static_cast<std::size_t>(prev)];
      brPoint pt;
      pt.SetPnt(P[i], 0.0);
      brHalf *at = from->VxHf();
      eu->MEV(at, &pt, nullptr);  // polyline sides are straight: no curve
      // After MEV the half just before "at" starts at the new vertex.
      v = at->PrevHf()->HfVx();
    }
    prev = i;
  }
  if (!shell) return nullptr;
  brArray<char> text;
  FormDimStr(kind, value, upper, lower, &text);
  op->SetDimStr(shell, text.Data());
  op->SetDimPos(shell, dimPos ? *dimPos : brVector(0, 0, 0));
  Place(shell, parent, group);
  return shell;
}

void brAuxOp::MoveDimShl(brShell *shell, DimPoints const *pts, brVector const *dimPos) {
  brPropOp *op = brPropOp::Cur();
  if (!shell || !op) return;
  int kind = 0;
  if (pts && GetDimShl(shell, &kind, nullptr, nullptr, nullptr, nullptr, nullptr)) {
    brArray<brVector> P;
    brArray<int> I;
    // All vertices are collected before any is moved, because GetDimVtx uses current positions to
    // order the arms of an angle. A shell with unreadable text keeps its points, yet dimPos is
    // still applied.
    brArray<brVertex *> vx;
    // The new points lie as the shell's vertices do: the i-th vertex goes to the i-th point.
    if (DimPolyln(kind, pts, &P, &I) && GetDimVtx(shell, kind, &vx, nullptr) &&
        vx.Size() == P.Size())
      for (int i = 0; i < vx.Size(); i++) MoveVertex(vx[i], P[i]);
  }
  if (dimPos) op->SetDimPos(shell, *dimPos);
}

void brAuxOp::SetDimTxt(brShell *shell, char const *value, char const *upper, char const *lower) {
  brPropOp *op = brPropOp::Cur();
  int kind = 0;
  // A shell whose text cannot be read has no kind to keep: it is left alone.
  if (!op || !GetDimShl(shell, &kind, nullptr, nullptr, nullptr, nullptr, nullptr)) return;
  brArray<char> text;
  // All three texts are replaced: a null one becomes empty rather than keeping its old content.
  // The result is a version-2 text, so GetDimShl no longer adds signs to the tolerances.
  FormDimStr(kind, value, upper, lower, &text);
  op->SetDimStr(shell, text.Data());
}
