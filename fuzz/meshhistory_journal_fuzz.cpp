// Fuzz target for the history journal block reader (binary and text forms). Whatever the bytes,
// the reader either applies the block or throws a kernel error; after a refusal the history has
// the steps it had, the same current step, and is not left locked.
#include <cstdint>
#include <cstdlib>

#include "brAtValue.h"
#include "brError.h"
#include "brHistory.h"
#include "brModel.h"
#include "brOpData.h"
#include "brReplay.h"
#include "brTopo.h"
#include "brWorld.h"

namespace {

// Replay bodies that accept every record whose first number is not negative and refuse the
// others, so that blocks which fail half-way through are replayed back.
class FuzzBasic : public brBasic, public brReplay {
public:
#define FUZZ_INT_BODY(N, P, C, F, I, O) \
  void Replay##N(int const *p) override { Check(p[0]); }
  BR_OP_INT_LIST(FUZZ_INT_BODY)
#undef FUZZ_INT_BODY
  void ReplaySETAT(int el, int, brAtData const *) override { Check(el); }
  void ReplayDELAT(int el, int, brAtData const *) override { Check(el); }
  void ReplayCHGAT(int el, int, char const *, int, int, brAtData const *, brAtData const *) override { Check(el); }
  void ReplayMSF(int id, int, brSurface const *) override { Check(id); }
  void ReplayKSF(int id, int, brSurface const *) override { Check(id); }
  void ReplayMCV(int id, int, brCurve const *) override { Check(id); }
  void ReplayKCV(int id, int, brCurve const *) override { Check(id); }
  void ReplayMPT(int id, int, brPoint const *) override { Check(id); }
  void ReplayKPT(int id, int, brPoint const *) override { Check(id); }
  void ReplayMVSHL(int s, brVector const &) override { Check(s); }
  void ReplayROTSHL(int s, brVector const &, brVector const &, double) override { Check(s); }
  void ReplaySCLSHL(int s, brVector const &, double) override { Check(s); }
  void ReplayMIRSHL(int s, brVector const &, brVector const &) override { Check(s); }
  void ReplayTRSSHL(int s, brMatrix const &) override { Check(s); }
  void ReplayTRSGRP(int g, brMatrix const &) override { Check(g); }

private:
  static void Check(int id) {
    if (id < 0) throw brErrInvBasic("FuzzBasic", 1);
  }
};

struct Env {
  FuzzBasic basic;
  brModel *model = nullptr;
  Env() {
    brWorld::Open(nullptr);
    brCurWorld->BasicCell.InUse = &basic;
    model = brTpBuild::NewModel(brCurWorld);
    brCurWorld->SetCurMdl(model);
    brAtInt *a = new brAtInt("F@MtlIdx");
    brCurWorld->RegAttr(brPtr<brAtData>(a));
  }
};

int Steps(brHistory const *h) {
  int k = 0;
  for (brNode *n = h->RtNode(); n; n = n->ChNode()) ++k;
  return k;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  static Env env;
  if (size > (1u << 20)) return 0;
  brHistory *h = new brHistory(1, env.model);
  // One earlier step on the redo side, so that both modes have something to keep.
  h->Open(0, 0);
  h->RecXCHGHF(1);
  h->Close(0, nullptr);
  h->Undo();
  brArray<char> block(reinterpret_cast<char const *>(data), static_cast<int>(size));
  brNode *ct = h->CtNode();
  int steps = Steps(h);
  try {
    h->Read(block);
  } catch (brError const &) {
    if (h->CtNode() != ct || Steps(h) != steps || h->HstStat() != brHstClosed) std::abort();
  }
  if (h->HstStat() != brHstClosed) std::abort();
  delete h;
  return 0;
}
