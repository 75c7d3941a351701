// The one Euler operator that level 1 replaces: a face keeps its surface element and takes the
// datum of another surface, which lets a Gregory set's face carry a composite surface.
#include "brBasic0.h"
#include "brEuler0.h"

namespace {

constexpr char kSrc[] = "brEuler1Geom";

void Need(bool ok, int line) {
  if (!ok) throw brErrInvEuler(kSrc, line);
}

}  // namespace

brSurface brEuler1::ChgSfData(brFace *f, brSurface const *s) {
  brBasic0 *b = Bas();
  Need(f && b->ChkElem(f), 10);
  brSurface *x = f->FcSf();
  Need(x != nullptr, 11);
  if (s == x) {
    brSurface old = x->TstAuto() ? brSurface() : *x;
    b->DSF3(x);
    b->TSF3(f, x);
    return old;
  }
  Need(s != nullptr, 12);
  if (!s->TstAuto() && s->SfData()) {
    Need(s->SfType() != 1 && s->SfType() != 2, 13);
    brSfSet *ss = f->FcShl()->ShlSs();
    Need(ss && ss->SsType() == 2, 14);
  }
  HooksUp([&](brAtData *a) { a->PreChgSfData(f); });
  brSurface old = ReplaceFcSf(f, s);
  HooksDown([&](brAtData *a) { a->PostChgSfData(f); });
  return old;
}
