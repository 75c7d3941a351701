// Packed streams: one or more gzip members over zlib's raw deflate, with the format version in the
// header comment ("XVL:version=N"). The entry points below are the only way in; each holds the
// layer's process-wide lock for its whole call.
#ifndef XVL_PACKED_H
#define XVL_PACKED_H

#include <cstddef>
#include <cstdint>

struct xvlPackedStream;

// 0, or -1 on any failure. The target is written beside itself and renamed over it only when the
// whole copy succeeded; a failure leaves no partial file behind.
int xvlCompressFile(char const *source, char const *target, int version);
// The same for unpacking; a source that is not packed is copied unchanged.
int xvlUncompressFile(char const *source, char const *target);
// 1 packed (1F 8B and at least 10 bytes), 0 plain, -1 unreadable. The optional 64-byte area is
// cleared, except after a gzip head of fewer than 10 bytes.
int xvlProbeFile(char const *name, unsigned char *area);
// A packed (or transparent) stream on a local file or, failing that, a URL; null on failure.
xvlPackedStream *xvlOpenPacked(char const *name);
// Bytes delivered, 0 at the end, -1 after a data or input error (a bad CRC, a truncated member,
// more unpacked bytes than the limit allows).
int xvlReadPacked(xvlPackedStream *s, void *buf, unsigned len);
void xvlClosePacked(xvlPackedStream *s);
// zlib's one-call forms; any negative result is -1.
int xvlCompressBuffer(unsigned char const *src, unsigned long srcLen, unsigned char *dst,
                      unsigned long *dstLen, int level);
int xvlUncompressBuffer(unsigned char const *src, unsigned long srcLen, unsigned char *dst,
                        unsigned long *dstLen);

// The most unpacked bytes one packed stream may deliver (all members together); reading past it
// fails the read. Process-wide; 4 GiB unless changed.
void xvlSetUnpackLimit(std::uint64_t bytes);
std::uint64_t xvlUnpackLimit();

#endif
