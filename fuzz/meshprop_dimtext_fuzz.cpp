// Fuzz target for dimension texts read from a shell's attribute: whatever the bytes, reading
// answers 0 or a kind whose polylines are a chain, with fields that lie inside the text; a
// version-2 text formed again from fields that end cleanly reads back the same fields.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "../meshport/BrModel0/tests/model_fixture.h"
#include "brAuxOp.h"
#include "brGeomElem.h"
#include "brModel.h"
#include "brPropOp.h"
#include "brTopo.h"
#include "brWorld.h"

namespace {

std::string Str(brArray<char> const &a) { return a.Size() ? std::string(a.Data()) : std::string(); }

bool EndsOpen(std::string const &f) {
  // A trailing backslash would escape the separator after it; a trailing lead byte would take it.
  for (std::size_t i = 0; i < f.size(); i++) {
    unsigned char u = static_cast<unsigned char>(f[i]);
    bool lead = (u & 0x80u) && !(u >= 0xA0u && u <= 0xDFu);
    if (lead) {
      if (i + 1 == f.size()) return true;
      i++;
    } else if (f[i] == '\\' && i + 1 == f.size()) {
      return true;
    }
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size > 4096) return 0;
  static brShell *shell = [] {
    if (brWorld::Open(nullptr) != 0) std::abort();
    brModel *m = brTpBuild::NewModel(brCurWorld);
    brCurWorld->SetCurMdl(m);
    brShell *s = ModelFixture::Wire(m, {brVector(0, 0, 0), brVector(0, 1, 0), brVector(2, 1, 0), brVector(2, 0, 0)},
                                    {0, 1, 2, 3, -1});
    brPropOp::Cur()->SetDimPos(s, brVector(0, 0, 0));
    return s;
  }();
  brAuxOp *aux = brAuxOp::Cur();
  brPropOp *op = brPropOp::Cur();
  std::string text(reinterpret_cast<char const *>(data), size);
  text = text.c_str();
  op->SetDimStr(shell, text.c_str());
  int kind = -1;
  brArray<char> v, u, l;
  if (!aux->GetDimShl(shell, &kind, nullptr, nullptr, &v, &u, &l)) return 0;
  if (kind != 0 && kind != 2 && kind != 3) std::abort();  // a chain of four vertices
  std::string sv = Str(v), su = Str(u), sl = Str(l);
  if (sv.size() + su.size() + sl.size() > text.size() + 2) std::abort();
  if (text.size() < 2 || text.compare(text.size() - 2, 2, "#2") != 0) return 0;
  if (EndsOpen(sv) || EndsOpen(su) || EndsOpen(sl)) return 0;
  aux->SetDimTxt(shell, sv.c_str(), su.c_str(), sl.c_str());
  brArray<char> v2, u2, l2;
  if (!aux->GetDimShl(shell, &kind, nullptr, nullptr, &v2, &u2, &l2)) std::abort();
  if (Str(v2) != sv || Str(u2) != su || Str(l2) != sl) std::abort();
  return 0;
}
