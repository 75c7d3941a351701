// The XVL file front: tells plain XML from a packed stream, and opens, reads and closes packed
// streams, unpacks and packs whole files, all through the packed-stream layer.
#ifndef XVL_FRONT_H
#define XVL_FRONT_H

struct xvlPackedStream;

// A packed stream opened by the front.
struct xvlFrontHandle {
  int kind;  // 0: a stream of the packed-stream layer
  xvlPackedStream *stream;
};

// 1 packed stream, 0 plain (anything else), -1 unreadable (a file or URL).
int xvlFrontProbe(char const *name);
xvlFrontHandle *xvlFrontOpen(char const *name);
// Bytes delivered (0 at the end), -1 for a null handle or an error.
int xvlFrontRead(xvlFrontHandle *h, void *buf, unsigned len);
void xvlFrontClose(xvlFrontHandle *h);
// 0 success, -1 failure.
int xvlFrontUncompress(char const *source, char const *target);
int xvlFrontCompress(char const *source, char const *target, int version);

#endif
