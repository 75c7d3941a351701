// The property library: prototypes, the table operations of every kind, the texture location
// and the searches over texture mappings, cameras and lights.
#include "brPropOp.h"

#include <cstring>
#include <new>
#include <typeinfo>

#include "brAtTxtCoordMap.h"
#include "brAtValue.h"
#include "brEps.h"
#include "brModel.h"
#include "brPropAttr.h"
#include "brPropTab.h"
#include "brTopo.h"
#include "brWorld.h"

namespace {

// Registers the attribute prototypes with a world, offers the table operations for each record
// kind, and searches a model by texture mapping, camera or light. The table methods do no work of
// their own: each builds a short-lived brPropTabOp from a slot's key, the name of an index
// attribute and the model, and passes its arguments on. Bit 0 of m_flags decides where the texture
// location lives, either as the name in the texture table's header or as a separate attribute, and
// the setter and getter both follow it.
brPtr<brAtData> Proto(brAtData *a) { return brPtr<brAtData>(a); }

template <class T> brPropTabOp<T> TabOp(int slot, char const *idx, brModel *m) {
  return brPropTabOp<T>(brPropKey(slot), idx, m);
}

}  // namespace

// The cell's library is a brPropOp itself nearly always: its exact type is a cheap test, where
// the cast walks the class tree at each of the many calls a bulk read makes.
brPropOp *brPropOp::Of(brLib *lib) {
  // typeid on a dereferenced null pointer would throw, so null leaves first. A class derived from
  // brPropOp fails the exact test and is found by dynamic_cast, which gives null for an unrelated
  // library.
  if (!lib) return nullptr;
  return typeid(*lib) == typeid(brPropOp) ? static_cast<brPropOp *>(lib) : dynamic_cast<brPropOp *>(lib);
}

brPropOp *brPropOp::Cur() {
  brWorld *w = brCurWorld;
  if (!w) return nullptr;
  // A library already in cell 0 is not replaced: if it is no brPropOp, the result is null.
  if (brLib *l = w->Lib(0)) return Of(l);
  brPropOp *op = new brPropOp(0);
  // A nonzero result means the world did not take the library, so it is still this method's to
  // delete.
  if (w->AddFile(op) != 0) {
    delete op;
    return nullptr;
  }
  return op;
}

int brPropOp::Startup(brWorld *world) {
  if (!world) return -1;
  auto reg = [world](brAtData *a) { world->RegAttr(Proto(a)); };
  try {
    reg(new brAtPropTab<brXmlLink>(brPropKey(1)));
    reg(new brAtPropTab<brMaterial>(brPropKey(2)));
    reg(new brAtPropTab<brTexture>(brPropKey(3)));
    reg(new brAtPropTab<brTexture>(brPropKey(4)));
    reg(new brAtPropTab<brCamera>(brPropKey(5)));
    reg(new brAtInt(brPropKey(6)));
    reg(new brAtPropTab<brLight>(brPropKey(7)));
    reg(new brAtPropTab<brPosition>(brPropKey(8)));
    reg(new brAtInt(brPropKey(9)));
    reg(new brAtPropTab<brXmlLink>("M@LnkTab"));
    reg(new brAtPropTab<brMaterial>("M@MtlTab"));
    reg(new brAtPropTab<brTexture>("M@TxtTab"));
    reg(new brAtPropTab<brTexture>("M@EnvTab"));
    reg(new brAtPropTab<brCamera>("M@CamTab"));
    reg(new brAtInt("M@CamCur"));
    reg(new brAtPropTab<brLight>("M@LitTab"));
    reg(new brAtPropTab<brPosition>("M@PosTab"));
    reg(new brAtPropIdx("_@VisOff"));
    // Comes after the brPropKey registrations above, so those use the names in force before the
    // switch. The M@ tables are registered by literal name and do not depend on it.
    if (m_flags & 1) brPropKeySwitch();
    reg(new brAtChar("M!TxtURL"));
    reg(new brAtInt("M!TsFile"));
    reg(new brAtChar("M!CATTtl"));
    reg(new brAtInt("M!CATBar"));
    reg(new brAtDouble("M!CATScl"));
    reg(new brAtPropIdx("_@LnkIdx"));
    reg(new brAtPropPos("_@LnkPos"));
    reg(new brAtPropIdx("_@MtlIdx"));
    reg(new brAtPropIdx("F@TxtIdx"));
    reg(new brAtTxtTrs("F@TxtTrs"));
    reg(new brAtTxtPrj("F@TxtPrj"));
    reg(new brAtPropIdx("F@EnvIdx"));
    reg(new brAtCrnVec("H@TxtCrd"));
    reg(new brAtCrnVec("H@PntCol"));
    reg(new brAtCrnVec("H@PntNrm"));
    reg(new brAtPropIdx("G@CamIdx"));
    reg(new brAtPropIdx("G@LitIdx"));
    reg(new brAtUserID("_@UserID"));
    reg(new brAtPropReal("S@CrsAng"));
    reg(new brAtTsMode("S@TsMode"));
    reg(new brAtInt("S@ShlCrd"));
    reg(new brAtDimStr("S@DimStr"));
    reg(new brAtPropPos("S@DimPos"));
    reg(new brAtChar("G@GrpURL"));
    reg(new brAtInt("G@AxsDrw"));
    reg(new brAtMatrix("M@CrdSys"));
    reg(new brAtPropReal("S@CATMax"));
  } catch (brErrNoMemory const &) {
    // Prototypes registered before memory ran out are not withdrawn here, and exceptions of other
    // types pass through to the caller.
    return -1;
  }
  m_mdfShl = world->NewWorkBit(1);
  // Texture coordinates left open are computed for the marked shells when a step closes.
  brAtCrnVec::SetShellHook(&brAtTxtCoordMap::UpdateShell);
  // Cell 1 stays free for the auxiliary library: whoever uses it makes one of its own.
  return 0;
}

// ---- tables --------------------------------------------------------------------------------

#define BR_PROP_TAB_IMPL(Kind, T, Slot, Idx)                                                    \
  int brPropOp::Set##Kind##Tab(brModel *m, T const &rec, int idx) {                             \
    return TabOp<T>(Slot, Idx, m).SetPropTab(rec, idx);                                         \
  }                                                                                             \
  T brPropOp::Clr##Kind##Tab(brModel *m, int idx) { return TabOp<T>(Slot, Idx, m).ClrPropTab(idx); } \
  T brPropOp::Get##Kind##Tab(brModel *m, int idx) { return TabOp<T>(Slot, Idx, m).GetPropTab(idx); } \
  int brPropOp::Get##Kind##Num(brModel *m, int *next) { return TabOp<T>(Slot, Idx, m).GetPropNum(next); }

// The slot numbers must fit the record classes given to brPropKey in Startup, because brPropTabOp
// casts the stored records to T unchecked. Slots 3 and 4 share a class but are separate tables.
// Positions have no index attribute, hence the null name.
BR_PROP_TAB_IMPL(Lnk, brXmlLink, 1, "_@LnkIdx")
BR_PROP_TAB_IMPL(Mtl, brMaterial, 2, "_@MtlIdx")
BR_PROP_TAB_IMPL(Txt, brTexture, 3, "F@TxtIdx")
BR_PROP_TAB_IMPL(Env, brTexture, 4, "F@EnvIdx")
BR_PROP_TAB_IMPL(Cam, brCamera, 5, "G@CamIdx")
BR_PROP_TAB_IMPL(Lit, brLight, 7, "G@LitIdx")
BR_PROP_TAB_IMPL(Pos, brPosition, 8, nullptr)
#undef BR_PROP_TAB_IMPL

void brPropOp::SetTxtURL(brModel *m, char const *url) {
  if (!m) return;
  if (!(m_flags & 1)) {
    TabOp<brTexture>(3, "F@TxtIdx", m).SetPropStr(url);
    return;
  }
  // An empty text counts as none here, so it removes the attribute just as null does.
  if (url && !url[0]) url = nullptr;
  brPtr<brAtData> a = m->FindAttr("M!TxtURL");
  if (!url && !a) return;
  // The stored size includes the NUL, so "a.png" compares as 6 bytes. An unchanged text returns
  // before the model is touched.
  if (url && a && a->AtSize() == static_cast<int>(std::strlen(url)) + 1 &&
      std::memcmp(a->AtData(), url, std::strlen(url) + 1) == 0)
    return;
  m->DelAttr("M!TxtURL", 0);
  if (!url) return;
  brPtr<brAtData> n(new brAtChar("M!TxtURL"));
  n->SetData(url, static_cast<int>(std::strlen(url)) + 1);
  m->SetAttr(n, 0);
}

char const *brPropOp::GetTxtURL(brModel *m) {
  if (!m) return nullptr;
  if (!(m_flags & 1)) return TabOp<brTexture>(3, "F@TxtIdx", m).GetPropStr();
  brPtr<brAtData> a = m->FindAttr("M!TxtURL");
  // The pointer leads into the attribute's own data and is not the caller's to free; a later
  // change of the location can invalidate it.
  return a && a->AtSize() > 0 ? static_cast<char const *>(a->AtData()) : nullptr;
}

// ---- searches ------------------------------------------------------------------------------

brPtrAry<brFace> brPropOp::SameTxtFcs(brFace *face) {
  brPtrAry<brFace> out;
  if (!face || !face->FcSf()) return out;
  int flag = 0;
  int idx = GetTxtIdx(face, &flag);
  if (idx <= 0) return out;
  out.Insert(face, -1);
  // A nonzero flag on the start face keeps the search from spreading: the result is that face
  // alone.
  if (flag) return out;
  double pt = brCurEps ? brCurEps->PrmTol() : 1e-9;
  double dt = brCurEps ? brCurEps->DistTol() : 1e-6;
  brMatrix prj = GetTxtPrj(face);
  brVector vec;
  brMatrix trs = GetTxtTrs(face, &vec);
  brArray<brFace *> stack, rejected;
  stack.Insert(face, -1);
  // Work bit 0x10 marks faces taken into the result and 0x20 faces turned down. A face with either
  // bit (mask 0x30) is not looked at again, which ends the search on closed shells and avoids
  // fetching its attributes twice.
  static_cast<brMemory *>(face)->SetWork(0x10u);
  while (stack.Size() > 0) {
    brFace *f = stack.Remove(-1);
    for (brLoop *l = f->TopLp(); l; l = l->NextLp()) {
      brHalf *h0 = l->LpHf();
      if (!h0) continue;
      brHalf *h = h0;
      do {
        brEdge *e = h->HfEd();
        // The other half of the same edge leads to the neighbouring face. Without an edge, a loop
        // or a face there is no neighbour to test.
        brHalf *o = e ? (e->LfHf() == h ? e->RtHf() : e->LfHf()) : nullptr;
        brFace *c = o && o->HfLp() ? o->HfLp()->LpFc() : nullptr;
        if (c && c->FcSf() && !static_cast<brMemory *>(c)->TstWork(0x30u)) {
          int cf = 0;
          int ci = GetTxtIdx(c, &cf);
          brMatrix cp = GetTxtPrj(c);
          brVector cv;
          brMatrix ct = GetTxtTrs(c, &cv);
          // Neighbours are compared with the start face, not with the face they were reached from,
          // so small differences cannot add up along a chain. Projection matrices count only when
          // the type is not 0. Only connected faces are found: with indices 3, 3, 4, 3 in a row, a
          // start at the first gives the first two.
          bool join = ci == idx && !cf && cp.PrjType() == prj.PrjType() &&
                      (prj.PrjType() == 0 || cp.IsSame(prj, pt)) && ct.IsSame(trs, pt) &&
                      (cv - vec).IsZero(dt);
          if (join) {
            static_cast<brMemory *>(c)->SetWork(0x10u);
            stack.Insert(c, -1);
            out.Insert(c, -1);
          } else {
            static_cast<brMemory *>(c)->SetWork(0x20u);
            rejected.Insert(c, -1);
          }
        }
        h = h->NextHf();
      } while (h && h != h0);
    }
  }
  // The start face is in out as well, so these two loops clear every bit set above; one left
  // behind would hide its face from the next search.
  for (int i = 0; i < out.Size(); i++) static_cast<brMemory *>(out[i])->ClrWork(0x10u);
  for (int i = 0; i < rejected.Size(); i++) static_cast<brMemory *>(rejected[i])->ClrWork(0x20u);
  return out;
}

namespace {
// The getter comes in as a member pointer so that cameras and lights share one walk over the
// model's groups. A null model gives an empty result.
brArray<brGroup *> GroupsWith(brModel *m, int idx, int (brPropOp::*get)(brElem *), brPropOp *op) {
  brArray<brGroup *> r;
  if (!m) return r;
  for (brGroup *g = m->TopGrp(); g; g = g->NextGrp())
    if ((op->*get)(g) == idx) r.Insert(g, -1);
  return r;
}
}  // namespace

brArray<brGroup *> brPropOp::FindCamGrp(brModel *m, int idx) {
  return GroupsWith(m, idx, &brPropOp::GetCamIdx, this);
}
brArray<brGroup *> brPropOp::FindLitGrp(brModel *m, int idx) {
  return GroupsWith(m, idx, &brPropOp::GetLitIdx, this);
}
