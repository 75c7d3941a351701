// Fuzz target for the XVL3 scanners and path helpers: numbers, vectors, base64 and paths from
// any text; no read beyond the text's terminator or write beyond an output buffer; vectors read
// in parts, as a long run's text arrives, are the vectors of the whole run.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "brFileXVL3Impl.h"
#include "brSaxElems.h"

extern "C" int LLVMFuzzerTestOneInput(uint8_t const *data, size_t size) {
  std::u16string t;
  for (size_t i = 0; i + 1 < size; i += 2) t.push_back(static_cast<char16_t>(data[i] | data[i + 1] << 8));
  int iv = 0;
  double dv = 0;
  brVector v;
  size_t n = t.size();
  for (size_t at = 0; at < n;) {
    int used = brFileXVL3Impl::ScanInt(t.c_str() + at, &iv);
    int u2 = brFileXVL3Impl::ScanReal(t.c_str() + at, &dv);
    brFileXVL3Impl::ScanVector(t.c_str() + at, &v, 3);
    brFileXVL3Impl::ScanAxisAngle(t.c_str() + at, &v, &dv);
    if (static_cast<size_t>(used) > n - at || static_cast<size_t>(u2) > n - at) std::abort();
    at += used ? used : 1;
  }
  {
    // Character data never holds U+0000 (XML has no such character): the run is the text up to the
    // first one, which is also where the whole-run reader stops.
    std::u16string const text(t.c_str());
    size_t const n = text.size();
    brArray<brVector> whole, parts;
    int used = 0;
    brSaxElemBase::AppendVectors(text.c_str(), whole, 3, &used);
    std::u16string run;
    bool stop = false;
    size_t step = 1 + (size ? data[0] % 13 : 0);
    for (size_t at = 0; at < n; at += step) {
      run += text.substr(at, step);
      if (stop) {
        run.clear();
        continue;
      }
      int u = brSaxElemBase::AppendVectorsPart(run.data(), static_cast<int>(run.size()), parts, 3, &stop);
      if (u < 0 || static_cast<size_t>(u) > run.size()) std::abort();
      run.erase(0, static_cast<size_t>(u));
    }
    if (!stop) brSaxElemBase::AppendVectors(run.c_str(), parts, 3, &used);
    if (parts.Size() != whole.Size()) std::abort();
    for (int i = 0; i < whole.Size(); i++)
      if (std::memcmp(&parts[i], &whole[i], sizeof(brVector)) != 0) std::abort();
  }
  static brFileXVL3Impl ctx;
  static bool ready = (ctx.PrepareRead(reinterpret_cast<brModel *>(1), 0), true);
  (void)ready;
  std::vector<unsigned char> out(size / 2 + 1);
  int cap = static_cast<int>(out.size());
  ctx.DecodeBase64(t.c_str(), out.data(), &cap);
  if (cap < 0 || cap > static_cast<int>(out.size())) std::abort();

  std::string s(reinterpret_cast<char const *>(data), size);
  s = s.c_str();  // up to the first NUL
  char url[brXVL3PathMax];
  brFileXVL3Impl::PathToURL(s.c_str(), url);
  brFileXVL3Impl::NormalizePath(s.c_str(), url);
  size_t half = s.size() / 2;
  std::string a = s.substr(0, half), b = s.substr(half);
  if (char *r = brFileXVL3Impl::RelativeURL(a.c_str(), b.c_str(), "x/../t.png", 1)) std::free(r);
  char tok[16];
  brFileXVL3Impl::NextToken(s.c_str(), tok, sizeof tok);
  return 0;
}
