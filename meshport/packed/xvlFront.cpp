// XVL file front over the packed-stream layer. Only the probe takes the front's own lock; the
// layer's entry points lock the layer.
#include "xvlFront.h"

#include <cstdio>
#include <mutex>
#include <new>

#include "brMemory.h"
#include "urlmon.h"
#include "xvlPacked.h"

namespace {

std::mutex &FrontLock() {
  static std::mutex m;
  return m;
}

// Packed: the gzip magic with at least 10 bytes, looking at no more than 256.
int Classify(unsigned char const *head, int n) {
  if (n > 256) n = 256;
  return n >= 10 && head[0] == 0x1F && head[1] == 0x8B ? 1 : 0;
}

}  // namespace

int xvlFrontProbe(char const *name) {
  std::lock_guard<std::mutex> lock(FrontLock());
  if (!name) return -1;
  unsigned char head[512];
  char work[4];
  if (FILE *f = std::fopen(brFileName(work, name, 0), "rb")) {
    size_t n = std::fread(head, 1, sizeof head, f);
    bool bad = std::ferror(f) != 0;
    std::fclose(f);
    return bad ? -1 : Classify(head, static_cast<int>(n));
  }
  IStream *s = nullptr;
  if (URLOpenBlockingStreamA(nullptr, name, &s, 0, nullptr) != S_OK || !s) return -1;
  ULONG got = 0;
  HRESULT hr = s->Read(head, sizeof head, &got);
  s->Release();
  if (hr != S_OK && hr != S_FALSE) return -1;
  return Classify(head, static_cast<int>(got));
}

xvlFrontHandle *xvlFrontOpen(char const *name) {
  xvlPackedStream *s = xvlOpenPacked(name);
  if (!s) return nullptr;
  auto *h = new (std::nothrow) xvlFrontHandle{0, s};
  if (!h) xvlClosePacked(s);
  return h;
}

int xvlFrontRead(xvlFrontHandle *h, void *buf, unsigned len) {
  if (!h) return -1;
  return xvlReadPacked(h->stream, buf, len);
}

void xvlFrontClose(xvlFrontHandle *h) {
  if (!h) return;
  xvlClosePacked(h->stream);
  delete h;
}

int xvlFrontUncompress(char const *source, char const *target) { return xvlUncompressFile(source, target); }

int xvlFrontCompress(char const *source, char const *target, int version) {
  return xvlCompressFile(source, target, version);
}
