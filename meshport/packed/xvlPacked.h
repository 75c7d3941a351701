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
// Stream operations besides the system's own roads. Error results: -1 (or null) for a null stream,
// a stream of the other direction or bad arguments; zlib's negative codes where they say more.

// A stream over an open descriptor, named "<fd:N>"; mode letters as for files ('r', 'w'/'a', a
// level digit, 'f' filtered, 'h' Huffman only). A written header carries the version. On success
// the stream owns the descriptor; on failure the caller still does. Null on failure.
xvlPackedStream *xvlDOpenPacked(int fd, char const *mode, int version);
// Write mode: new level and strategy for the data that follow; 0 or a negative zlib code.
int xvlSetParamsPacked(xvlPackedStream *s, int level, int strategy);
// One unpacked byte, or -1 at the end or on error.
int xvlGetcPacked(xvlPackedStream *s);
// Reads up to len-1 bytes, stopping after a newline, and ends them with a NUL; buf, or null when
// nothing was read (end, error, bad arguments).
char *xvlGetsPacked(xvlPackedStream *s, char *buf, int len);
// Formats into a 4096-byte buffer and writes it; bytes written, 0 when the text does not fit,
// formatting fails or writing fails.
int xvlPrintfPacked(xvlPackedStream *s, char const *format, ...) __attribute__((format(printf, 2, 3)));
// The byte written, or -1.
int xvlPutcPacked(xvlPackedStream *s, int c);
// Bytes written, or -1.
int xvlPutsPacked(xvlPackedStream *s, char const *text);
// Write mode: pushes out all pending data with a zlib flush mode (Z_NO_FLUSH up to Z_FULL_FLUSH;
// the member is finished only by the close); 0 or a negative zlib code.
int xvlFlushPacked(xvlPackedStream *s, int flush);
// Position in unpacked bytes. Read mode rewinds and skips as needed; write mode moves forward only,
// writing zeros. SEEK_SET and SEEK_CUR only. The new position, or -1.
long xvlSeekPacked(xvlPackedStream *s, long offset, int whence);
// Read mode: back to the first unpacked byte; 0, or -1.
int xvlRewindPacked(xvlPackedStream *s);
long xvlTellPacked(xvlPackedStream *s);
// 1 once a read found the end of the data, else 0.
int xvlEofPacked(xvlPackedStream *s);
// "name: message" for the stream's last error (empty text when there is none); the code goes to
// *errnum when given. The text lives until the next call on the stream.
char const *xvlErrorPacked(xvlPackedStream *s, int *errnum);

void xvlSetUnpackLimit(std::uint64_t bytes);
std::uint64_t xvlUnpackLimit();
// The most unpacked bytes xvlUncompressFile writes for a packed file of `packedBytes`: 256 times
// its size (honest text packs at well under 30:1), at least 1 MiB, at most 1 GiB, and never more
// than the unpack limit. A file that unpacks beyond it is refused, so that a small file cannot fill
// the temporary folder.
std::uint64_t xvlUnpackBound(std::uint64_t packedBytes);

#endif
