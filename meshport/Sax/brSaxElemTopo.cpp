// Elements that fill a shell's buffers: coordinates and stored tessellation, vertices, edges
// and faces. They build nothing themselves; the Shell handler builds at its end.
#include <xercesc/sax/AttributeList.hpp>

#include <cstring>

#include "brAtValue.h"
#include "brError.h"
#include "brSaxReadCtx.h"
#include "brSaxElems.h"
#include "brWorld.h"

namespace {

brSaxElemShell *ShellOf(brSaxStack const &st) {
  return static_cast<brSaxElemShell *>(brSaxElemBase::FindOnStack(SAX_SHELL, st));
}

// The cast is unchecked, so T must be the handler class that belongs to type. The result is null
// when the stack holds no such element, and callers test for that.
template <class T> T *Find(int type, brSaxStack const &st) {
  return static_cast<T *>(brSaxElemBase::FindOnStack(type, st));
}

// The container's attributes are appended as the same objects, so the elements inside one
// container share them. The Face handler therefore copies an entry when a face needs one of its
// own.
void AppendCommon(brArray<brPtr<brAtData>> &to, int type, brSaxStack const &st) {
  if (brSaxElemMembers *m = Find<brSaxElemMembers>(type, st))
    for (int i = 0; i < m->Common.Size(); i++) to.Insert(m->Common[i], -1);
}

// An identifier attribute goes to the element unless its text begins with "_".
void AppendId(brSaxElemShell *s, brArray<brPtr<brAtData>> &to, brPtr<brAtData> const &id) {
  if (!id) return;
  // Set even for an identifier that begins with "_" and is then left out of the list.
  s->HasIds = true;
  char const *t = static_cast<char const *>(id->AtData());
  if (!t || t[0] != '_') to.Insert(id, -1);
}

}  // namespace

// ---- vector runs --------------------------------------------------------------------------------

brArray<brVector> *brSaxElemVectors::ShellList(brSaxStack const &st, int *k) const {
  brSaxElemShell *s = ShellOf(st);
  if (!s) return nullptr;
  *k = m_type == SAX_UV ? 2 : 3;
  if (m_type == SAX_XYZ) return &s->Points();
  // A curve shell is built from Ed alone, so texture coordinates and colours, which live in Pg,
  // have nowhere to go.
  if (s->SfKind < 0) return nullptr;
  return m_type == SAX_UV ? &s->Pg.GetCrd_() : &s->Pg.GetCol_();
}

// Takes a piece of a long run before its end is known and returns how many characters it used up.
// The flags m_parts and m_stop carry the state from piece to piece until Chars closes the run.
int brSaxElemVectors::CharsPart(brSaxStack &st, brXCh *t, int n) {
  if (m_type != SAX_XYZ && m_type != SAX_UV && m_type != SAX_RGB) return 0;
  int k = 3;
  brArray<brVector> *to = m_stop ? nullptr : ShellList(st, &k);
  if (!to) return n;  // nothing of this run is read
  if (!m_parts) to->Clear();  // the run's vectors replace the list, as in Chars
  m_parts = true;
  return AppendVectorsPart(t, n, *to, k, &m_stop);
}

void brSaxElemVectors::Chars(brSaxStack &st, brXCh const *t, int) {
  switch (m_type) {
  case SAX_XYZ:
  case SAX_UV:
  case SAX_RGB: {
    // The end of the run: its front, if it came in parts, is in the list already.
    bool parts = m_parts, stop = m_stop;
    // Cleared before the early return below, because the handler serves later runs too: a flag
    // left set would make the next run append to the list instead of replacing it, or be skipped.
    m_parts = m_stop = false;
    int k = 3, used = 0;
    brArray<brVector> *to = ShellList(st, &k);
    if (!to || stop) return;
    if (parts)
      AppendVectors(t, *to, k, &used);
    else
      ReadVectors(t, *to, k, 0);
    return;
  }
  default: break;
  }
  brSaxElemFace *f = Find<brSaxElemFace>(SAX_FACE, st);
  // Stored exists only if the tessellation mode let the stored element create it. Otherwise the
  // text finds no target and is dropped.
  if (f && f->Stored) {
    brPolygon &pg = *static_cast<brPolygon *>(const_cast<void *>(f->Stored->AtData()));
    // Counts the points read so far, so the coordinates have to come before the normals, texture
    // coordinates and colours that are sized by it.
    int np = pg.PntSize();
    if (m_type == SAX_COORD) {
      ReadVectors(t, pg.GetPnt_(), 3, 0);
    } else if (m_type == SAX_NORMAL) {
      int got = ReadVectors(t, pg.GetNorm_(), 3, np);
      // One normal stands for the whole face.
      if (got < pg.NormSize() && pg.NormSize() > 1)
        for (int i = 1; i < pg.NormSize(); i++) pg.GetNorm(i) = pg.GetNorm(0);
    } else if (m_type == SAX_TEXCOORD) {
      ReadVectors(t, pg.GetCrd_(), 2, np);
    } else if (m_type == SAX_COLOR) {
      ReadVectors(t, pg.GetCol_(), 3, np);
    }
    return;
  }
  brSaxElemEdge *e = Find<brSaxElemEdge>(SAX_EDGE, st);
  if (m_type == SAX_COORD && e && e->Stored) {
    brPolyln &pl = *static_cast<brPolyln *>(const_cast<void *>(e->Stored->AtData()));
    ReadVectors(t, pl.GetPnt_(), 3, 0);
  }
}

// ---- stored tessellation ----------------------------------------------------------------------

brSaxElemStored::brSaxElemStored(char const *name, brSaxReadCtx *ctx, int type)
    : brSaxElemBase(name, ctx), m_type(type) {
  AddAttr(new brSaxAttrIntList("ix", &m_ix, 0, 0));
}

namespace {

// The stored-tessellation attributes are kernel attributes like any other: their classes must
// be known to the world before an element carries one.
void Register(brAtData *proto) {
  brPtr<brAtData> p(proto);
  // A class whose name is already registered is left as it is, so this can run for each stored
  // element.
  if (!brCurWorld->FindAttr(p->AtName())) brCurWorld->RegAttr(p);
}

}  // namespace

void brSaxElemStored::Start(brSaxStack &st, xercesc::AttributeList &at) {
  brSaxReadCtx *c = Ctx();
  if (m_type == SAX_POLYGON)
    Register(new brAtPolygon("F!PlgIni"));
  else
    Register(new brAtPolyln("E!PlnIni"));
  if (m_type == SAX_POLYGON) {
    brSaxElemFace *f = Find<brSaxElemFace>(SAX_FACE, st);
    // Bit 0x20 of the mode asks for face polygons, bit 0x10 below for edge polylines. Returning
    // here leaves Stored null, which also makes Chars ignore the child coordinates.
    if (!(c->TessMode() & 0x20) || !f) return;
    ReadAttrs(at);
    // A further polygon in the same face reuses the attribute and replaces its index list.
    if (!f->Stored) f->Stored = brPtr<brAtData>(new brAtPolygon("F!PlgIni"));
    static_cast<brPolygon *>(const_cast<void *>(f->Stored->AtData()))->GetIdx_() = m_ix;
    c->RaiseContent(0x20, 0);
  } else {
    brSaxElemEdge *e = Find<brSaxElemEdge>(SAX_EDGE, st);
    if (!(c->TessMode() & 0x10) || !e) return;
    ReadAttrs(at);
    if (!e->Stored) e->Stored = brPtr<brAtData>(new brAtPolyln("E!PlnIni"));
    static_cast<brPolyln *>(const_cast<void *>(e->Stored->AtData()))->GetIdx_() = m_ix;
    c->RaiseContent(0x10, 0);
  }
}

void brSaxElemStored::End(brSaxStack &st) {
  if (m_type != SAX_POLYLINE) return;
  brSaxElemEdge *e = Find<brSaxElemEdge>(SAX_EDGE, st);
  if (!e || !e->Stored) return;
  brPolyln &pl = *static_cast<brPolyln *>(const_cast<void *>(e->Stored->AtData()));
  // A polyline without indices runs through its points in order: three points give 0 1 2 -1. This
  // waits for the end because the points arrive after Start.
  if (pl.IdxSize() == 0) {
    for (int i = 0; i < pl.PntSize(); i++) pl.AddIdx(i);
    pl.AddIdx(-1);
  }
}

// ---- Vtx --------------------------------------------------------------------------------------

brSaxElemVtx::brSaxElemVtx(brSaxReadCtx *ctx) : brSaxElemBase("Vtx", ctx) {
  AddAttr(new brSaxAttrInt("ix", &m_ix, -1));
  AddAttr(new brSaxAttrInt("Tmp", &m_tmp, 0));
  AddAttr(new brSaxAttrAtReal("VRnd", &m_rnd, "V@RndFact"));
  AddAttr(new brSaxAttrAtString("Id", &m_id, "_@UserID"));
}

void brSaxElemVtx::Start(brSaxStack &st, xercesc::AttributeList &at) {
  brSaxElemShell *s = ShellOf(st);
  if (!s) return;
  ReadAttrs(at);
  // The index is stored unchecked, even the default -1. The shell tests its range at its own end,
  // when the point list is complete, and throws if it names no point.
  s->VxPoints.Insert(m_ix, -1);
  if (m_tmp) s->RmPoints.Insert(m_ix, -1);
  if ((s->SfKind == 0 || s->SfKind == 1) && m_rnd) s->VxAttrs.Insert(m_rnd, -1);
  AppendId(s, s->VxAttrs, m_id);
  AppendCommon(s->VxAttrs, SAX_VERTICES, st);
}

void brSaxElemVtx::End(brSaxStack &st) {
  // Closes the vertex's group even when it is empty. The shell takes one group per entry of
  // VxPoints, so a missing null would shift the attributes of the vertices that follow.
  if (brSaxElemShell *s = ShellOf(st)) s->VxAttrs.Insert(brPtr<brAtData>(), -1);
}

// ---- Edge -------------------------------------------------------------------------------------

brSaxElemEdge::brSaxElemEdge(brSaxReadCtx *ctx) : brSaxElemBase("Edge", ctx) {
  AddAttr(new brSaxAttrIntArray("ix", &m_ix, &m_nIx));
  AddAttr(new brSaxAttrIntArray("vec", &m_vec, &m_nVec));
  AddAttr(new brSaxAttrAtReal("WRnd", &m_wRnd, "E@RndFact"));
  AddAttr(new brSaxAttrAtVector("SRnd", &m_sRnd, "H@RndFact"));
  AddAttr(new brSaxAttrAtVector("ERnd", &m_eRnd, "H@RndFact"));
  AddAttr(new brSaxAttrAtString("Id", &m_id, "_@UserID"));
}

void brSaxElemEdge::Start(brSaxStack &st, xercesc::AttributeList &at) {
  brSaxElemShell *s = ShellOf(st);
  if (!s) return;
  Stored = nullptr;
  ReadAttrs(at);
  brArray<int> &ix = s->Ed.GetIdx_();
  if (m_nIx > 0) ix.Insert(m_ix, m_nIx, -1);
  // Each edge ends its run with -1, even one without indices, so that run numbers, EdRuns and the
  // attribute groups keep the same count.
  ix.Insert(-1, -1);
  s->EdRuns++;
  if (s->SfKind == 0 || s->SfKind == 1) {
    if (m_wRnd) s->EdAttrs.Insert(m_wRnd, -1);
    if (m_sRnd) s->StartAttrs.Insert(m_sRnd, -1);
    if (m_eRnd) s->EndAttrs.Insert(m_eRnd, -1);
  }
  AppendId(s, s->EdAttrs, m_id);
  AppendCommon(s->EdAttrs, SAX_EDGES, st);
}

void brSaxElemEdge::End(brSaxStack &st) {
  brSaxElemShell *s = ShellOf(st);
  if (!s) return;
  // Turns end points and end tangents into a cubic Bezier curve by moving a third of each tangent
  // inward. Ends (0,0,0) and (3,0,0) with both tangents (3,0,0) give inner control points (1,0,0)
  // and (2,0,0), a straight line. The values of "vec" are indices into the shell's points, like
  // those of "ix".
  if (m_nVec == 2 && m_nIx >= 2) {
    brArray<brVector> &p = s->Points();
    int n = p.Size();
    int i0 = m_ix[0], i1 = m_ix[1], t0 = m_vec[0], t1 = m_vec[1];
    if (i0 < 0 || i1 < 0 || t0 < 0 || t1 < 0 || i0 >= n || i1 >= n || t0 >= n || t1 >= n)
      throw brErrInvFormat("brSaxElemEdge", 120);
    brVector c[4] = {p[i0], p[i0] + p[t0] / 3.0, p[i1] - p[t1] / 3.0, p[i1]};
    brCurve cv;
    cv.SetBez3(c, 0.0);
    s->LastRunCurve() = cv;
  }
  // The polyline child creates this after Start, so it joins the group here, before the closing
  // null.
  if (Stored) {
    s->EdAttrs.Insert(Stored, -1);
    Stored = nullptr;
  }
  s->EdAttrs.Insert(brPtr<brAtData>(), -1);
  // The same kinds as in Start and in the shell's edge pass, so the start and end groups stay in
  // step with the edges.
  if (s->SfKind == 0 || s->SfKind == 1) {
    s->StartAttrs.Insert(brPtr<brAtData>(), -1);
    s->EndAttrs.Insert(brPtr<brAtData>(), -1);
  }
}

// ---- Face -------------------------------------------------------------------------------------

brSaxElemFace::brSaxElemFace(brSaxReadCtx *ctx) : brSaxElemBase("Face", ctx) {
  AddAttr(new brSaxAttrIntArray("ix", &m_ix, &m_nIx));
  AddAttr(new brSaxAttrIntArray("nx", &m_nx, &m_nNx));
  AddAttr(new brSaxAttrIntArray("tx", &m_tx, &m_nTx));
  AddAttr(new brSaxAttrIntArray("cx", &m_cx, &m_nCx));
  AddAttr(new brSaxAttrInt("NG", &m_ng, 0));
  AddAttr(new brSaxAttrInt("eachFace", &m_each, 0));
  AddAttr(new brSaxAttrAtString("Id", &m_id, "_@UserID"));
}

namespace {

// Appends the list parallel to the face's n points (or -1 each when the face has none) and -1;
// entries past the face's n points are not the face's and are left out, while a non-empty list
// shorter than the face has no entry for its last points. The shell's list stays empty, which
// means -1 throughout, until a face has one: then it gets its -1 for the base entries of the
// faces before.
void AppendParallel(brArray<int> &to, int const *v, int nv, int n, int base) {
  if (nv != 0 && nv < n) throw brErrInvFormat("brSaxElemFace", 100);
  // Once the list has begun, a face without entries still adds its -1 values. The shell discards a
  // list whose length differs from that of the point indices.
  if (nv == 0 && to.Size() == 0) return;
  int at = to.Size();
  to.Resize(base + n + 1);
  int *d = to.Data();
  // With one three-point face before (base 4) and entries 5 6 7 for this one, the list becomes -1
  // -1 -1 -1 5 6 7 -1.
  for (int i = at; i < base; i++) d[i] = -1;
  for (int i = 0; i < n; i++) d[base + i] = nv ? v[i] : -1;
  d[base + n] = -1;
}

}  // namespace

void brSaxElemFace::Start(brSaxStack &st, xercesc::AttributeList &at) {
  brSaxElemShell *s = ShellOf(st);
  m_active = s && s->SfKind != -1;
  if (!m_active) return;
  Stored = nullptr;
  ReadAttrs(at);
  int n = m_nIx;
  brArray<int> &ix = s->Pg.GetIdx_();
  // The face's first position, taken before the resize. The parallel lists below are aligned to
  // it.
  int base = ix.Size();
  ix.Resize(base + n + 1);
  int *d = ix.Data();
  for (int i = 0; i < n; i++) d[base + i] = m_ix[i];
  d[base + n] = -1;
  if (s->SfKind == 0) AppendParallel(s->Pg.GetNormIdx_(), m_nx, m_nNx, n, base);
  AppendParallel(s->Pg.GetCrdIdx_(), m_tx, m_nTx, n, base);
  AppendParallel(s->Pg.GetColIdx_(), m_cx, m_nCx, n, base);
  // A negative index inside "ix" separates loops. For 0 1 2 3 -1 4 5 6, n is 8 and the record
  // holds the face number and 9, the closing -1 included. Without the record the shell would end
  // the face at the first -1 and take the second loop for another face.
  bool loops = false;
  for (int i = 0; i < n && !loops; i++) loops = m_ix[i] < 0;
  if (loops) {
    s->LoopRecs.Insert(s->FaceRecs, -1);
    s->LoopRecs.Insert(n + 1, -1);
  }
  s->FaceRecs++;
  AppendId(s, s->FcAttrs, m_id);
  AppendCommon(s->FcAttrs, SAX_FACES, st);
}

void brSaxElemFace::End(brSaxStack &st) {
  brSaxElemShell *s = ShellOf(st);
  if (!m_active || !s) return;
  // "NG": the face's own surface runs the other way.
  if (m_ng != 0) {
    // Done at the end so that a surface given by a child is already in the record. Without one,
    // the reversed empty record tells the shell to take the face's surface away.
    brSurface &f = s->LastFaceSurface();
    f = f.Reversed();
  }
  bool env = false;
  int i = s->FcAttrs.Size() - 1;
  // Walks back to the null that closed the previous group, so it sees this face's attributes
  // alone. The copies keep the face's index attributes apart from those shared through the
  // container.
  for (; i >= 0 && s->FcAttrs[i]; i--) {
    brAtData *a = s->FcAttrs[i];
    if (std::strcmp(a->AtName(), "F@TxtIdx") == 0 && m_each)
      s->FcAttrs[i] = brPtr<brAtData>(a->Copy());
    else if (std::strcmp(a->AtName(), "F@EnvIdx") == 0) {
      env = true;
      if (m_nCx) s->FcAttrs[i] = brPtr<brAtData>(a->Copy());
    }
  }
  // A face with colour indices but no such attribute gets a new one from the registered prototype;
  // if none is registered, it goes without.
  if (m_nCx && !env && brCurWorld) {
    if (brPtr<brAtData> proto = brCurWorld->FindAttr("F@EnvIdx")) {
      brPtr<brAtData> a(proto->Instance());
      int v = static_cast<int>(0x80ffffffu);
      a->SetData(&v, 1);
      s->FcAttrs.Insert(a, -1);
    }
  }
  if (Stored) {
    s->FcAttrs.Insert(Stored, -1);
    Stored = nullptr;
  }
  // The face's group: what came since the last group ended.
  int n = s->FcAttrs.Size();
  // Unlike vertices and edges, a face without attributes leaves no null. FcAttrRec names the
  // owners instead: attributes on faces 0 and 2 of three give two groups and the records 0 and 2.
  if (n > 0 && s->FcAttrs[n - 1]) {
    s->FcAttrs.Insert(brPtr<brAtData>(), -1);
    s->FcAttrRec.Insert(s->FaceRecs - 1, -1);
  }
}
