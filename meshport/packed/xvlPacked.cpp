// Packed-stream layer: gzip members over zlib's raw deflate (window bits -15), the header written
// in one fixed way with the format version in its comment, reading from a local file or a URL.
#include "xvlPacked.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <vector>

#include "brBesideFile.h"
#include "urlmon.h"

namespace {

constexpr unsigned kBufSize = 16384;
constexpr unsigned char kMagic0 = 0x1F, kMagic1 = 0x8B;
constexpr unsigned char kOsCode = 0x0B;
// Header flag bits.
constexpr int kHeadCrc = 0x02, kExtra = 0x04, kName = 0x08, kComment = 0x10, kReserved = 0xE0;
// The stream's error word beyond zlib's own codes.
constexpr int kEnd = 1;

// One lock serves the whole layer, so calls on different streams also run one at a time.
// std::mutex is not recursive: code that holds it must use Open and the stream's own methods, as
// xvlUncompressFile does, because calling a locking entry point such as xvlOpenPacked from there
// would deadlock.
std::mutex &LayerLock() {
  static std::mutex m;
  return m;
}

// Process-wide cap on the unpacked bytes of one stream, 4 GiB at first. It is atomic because its
// setter and getter do not take the layer lock. Read loads it on each call, so a change also
// reaches streams that are already open.
std::atomic<std::uint64_t> g_limit{4ull << 30};

// URL streams through the blocking URL stream of the platform (local file URLs only).
struct UrlIO {
  // Returns null on failure. The read below returns the byte count, 0 at the end and -1 on an
  // error, which is what Fill and CheckHeader test for.
  void *(*open)(char const *name);
  int (*read)(void *stream, unsigned char *buf, unsigned len);
  void (*release)(void *stream);
};

void *UrlOpen(char const *name) {
  IStream *s = nullptr;
  if (URLOpenBlockingStreamA(nullptr, name, &s, 0, nullptr) != S_OK) return nullptr;
  return s;
}
int UrlRead(void *stream, unsigned char *buf, unsigned len) {
  ULONG got = 0;
  HRESULT hr = static_cast<IStream *>(stream)->Read(buf, len, &got);
  // S_FALSE marks a short read, not a failure, so the bytes counted in got are still passed on.
  if (hr != S_OK && hr != S_FALSE) return -1;
  return static_cast<int>(got);
}
void UrlRelease(void *stream) { static_cast<IStream *>(stream)->Release(); }
UrlIO const kUrlIO{UrlOpen, UrlRead, UrlRelease};

}  // namespace

struct xvlPackedStream {
  z_stream z{};
  // Set only after deflateInit2 or inflateInit2 has succeeded, so the destructor never ends a zlib
  // state that was not set up.
  bool zInit = false;
  // Sticky state of the stream: Z_OK, a negative zlib code, or kEnd. Once it is negative, reads
  // and writes fail without touching the file.
  int err = Z_OK;
  bool eof = false;
  FILE *file = nullptr;
  void *url = nullptr;
  UrlIO const *io = nullptr;
  std::vector<unsigned char> buf;  // input buffer (read) or output buffer (write)
  uLong crc = 0;
  std::uint64_t total = 0;         // unpacked bytes delivered by this stream
  std::uint64_t limit = ~0ull;     // most unpacked bytes, besides the process-wide limit
  std::string name;
  // 'r' or 'w' once Open has parsed the mode letters ('a' is kept as 'w'). It also decides which
  // zlib end call the destructor makes.
  char mode = 0;
  bool transparent = false;
  // File offset of the first byte after the first header, or of the first plain byte. Rewind and
  // the plain-byte Seek count from here.
  long start = 0;
  long pos = 0;                    // unpacked position of the reader
  std::string message;             // the last error text handed out

  ~xvlPackedStream() {
    if (zInit) {
      if (mode == 'w')
        deflateEnd(&z);
      else
        inflateEnd(&z);
    }
    if (file) std::fclose(file);
    if (url && io) io->release(url);
  }

  // Refills the input buffer; false at the end of the input or on an input error.
  bool Fill() {
    // The end is sticky: after an end or an error no further read is tried. Callers refill only
    // when avail_in is 0, because new data overwrites the buffer from its first byte.
    if (eof) return false;
    int n = 0;
    if (file) {
      n = static_cast<int>(std::fread(buf.data(), 1, kBufSize, file));
      if (n == 0 && std::ferror(file)) {
        err = Z_ERRNO;
        eof = true;
        return false;
      }
    } else if (url) {
      n = io->read(url, buf.data(), kBufSize);
      if (n < 0) {
        err = Z_ERRNO;
        eof = true;
        return false;
      }
    }
    if (n == 0) {
      eof = true;
      return false;
    }
    z.next_in = buf.data();
    z.avail_in = static_cast<uInt>(n);
    return true;
  }
  // Takes one input byte, refilling when needed. EOF stands for both the end and an input error;
  // Fill has set err to Z_ERRNO in the second case.
  int GetByte() {
    if (z.avail_in == 0 && !Fill()) return EOF;
    z.avail_in--;
    return *z.next_in++;
  }
  // Little-endian, as the gzip trailer stores its words: the bytes 78 56 34 12 give 0x12345678. On
  // a short input the target is left unchanged.
  bool GetLong(uLong *out) {
    uLong x = 0;
    for (int i = 0; i < 4; i++) {
      int c = GetByte();
      if (c == EOF) return false;
      x |= static_cast<uLong>(c) << (8 * i);
    }
    *out = x;
    return true;
  }

  // Reads a member header. Not the magic: the bytes stay and the stream is transparent (only at the
  // start; after a member, trailing bytes that are no header end the stream).
  void CheckHeader(bool first) {
    // Two bytes in the buffer, so that both stay when they are no magic.
    if (z.avail_in < 2 && !eof) {
      // A single leftover byte moves to the front and the new input is read in behind it. A plain
      // Fill would overwrite that byte, and a magic split across two buffers would be missed.
      if (z.avail_in == 1) buf[0] = *z.next_in;
      size_t have = z.avail_in;
      int n = 0;
      if (file) {
        n = static_cast<int>(std::fread(buf.data() + have, 1, kBufSize - have, file));
        if (n == 0 && std::ferror(file)) err = Z_ERRNO;
      } else if (url) {
        n = io->read(url, buf.data() + have, static_cast<unsigned>(kBufSize - have));
        if (n < 0) err = Z_ERRNO, n = 0;
      }
      if (n == 0) eof = true;
      z.next_in = buf.data();
      z.avail_in = static_cast<uInt>(have + static_cast<size_t>(n));
      if (err == Z_ERRNO) return;
    }
    if (z.avail_in < 2 || z.next_in[0] != kMagic0 || z.next_in[1] != kMagic1) {
      // At the start the bytes are delivered unchanged; after a member, bytes that begin no
      // further member end the stream.
      if (first)
        transparent = true, err = Z_OK;
      else
        err = kEnd;
      return;
    }
    // Both bytes are known to be in the buffer here, so they are skipped without GetByte.
    z.avail_in -= 2;
    z.next_in += 2;
    // Two declarators in one declaration are evaluated left to right, so the method byte is read
    // before the flags.
    int method = GetByte(), flags = GetByte();
    if (method != Z_DEFLATED || flags == EOF || (flags & kReserved)) {
      err = Z_DATA_ERROR;
      return;
    }
    // Skips the four time bytes, the extra flags and the system code; none of them affects
    // unpacking.
    for (int i = 0; i < 6; i++)
      if (GetByte() == EOF) {
        err = Z_DATA_ERROR;
        return;
      }
    if (flags & kExtra) {
      // Testing hi alone is enough: the end of input is sticky, so if lo was EOF then hi is too.
      // The length has its low byte first: lo 5 and hi 1 give 5 | 256 = 261 bytes to skip.
      int lo = GetByte(), hi = GetByte();
      if (hi == EOF) {
        err = Z_DATA_ERROR;
        return;
      }
      for (int len = lo | (hi << 8); len > 0; len--)
        if (GetByte() == EOF) {
          err = Z_DATA_ERROR;
          return;
        }
    }
    // The order matters, because the name precedes the comment in a gzip header. Both are
    // zero-terminated and dropped, so the version text that Open writes is not interpreted on
    // reading.
    for (int f : {kName, kComment}) {
      if (!(flags & f)) continue;
      int c;
      while ((c = GetByte()) != 0 && c != EOF) {
      }
      if (c == EOF) {
        err = Z_DATA_ERROR;
        return;
      }
    }
    // The two bytes of the header checksum are skipped without being compared.
    if (flags & kHeadCrc)
      for (int i = 0; i < 2; i++)
        if (GetByte() == EOF) {
          err = Z_DATA_ERROR;
          return;
        }
    err = Z_OK;
  }

  // Returns the bytes delivered, 0 at the end and -1 on an error. Members that follow each other
  // are read as one run of bytes. If len fills up exactly at the end of a member's data, its CRC
  // may be checked only by the next call, so a caller that needs verified data must read on until
  // 0.
  int Read(unsigned char *out, unsigned len) {
    if (mode != 'r') return -1;
    if (err == Z_DATA_ERROR || err == Z_ERRNO || err < 0) return -1;
    if (err == kEnd) return 0;
    // The count is returned as an int, so a longer request is served only in part.
    if (len > INT_MAX) len = INT_MAX;
    std::uint64_t const limit = std::min(this->limit, g_limit.load());
    unsigned delivered = 0;
    if (transparent) {
      // Bytes that CheckHeader left in the buffer go out first; only then is the input refilled.
      unsigned n = std::min<unsigned>(z.avail_in, len);
      if (n) std::memcpy(out, z.next_in, n);
      z.next_in += n;
      z.avail_in -= n;
      delivered = n;
      while (delivered < len && !eof) {
        if (!Fill()) break;
        unsigned k = std::min<unsigned>(z.avail_in, len - delivered);
        std::memcpy(out + delivered, z.next_in, k);
        z.next_in += k;
        z.avail_in -= k;
        delivered += k;
      }
      if (err == Z_ERRNO) return -1;
      if (delivered == 0) err = kEnd;
    } else {
      z.next_out = out;
      z.avail_out = len;
      while (z.avail_out != 0) {
        // The result is ignored on purpose: inflate can still hold output after the input has run
        // out. When it can make no progress either, it returns Z_BUF_ERROR, which becomes
        // Z_DATA_ERROR below.
        if (z.avail_in == 0) Fill();
        if (err == Z_ERRNO) return -1;
        unsigned char *before = z.next_out;
        int r = inflate(&z, Z_NO_FLUSH);
        uInt got = static_cast<uInt>(z.next_out - before);
        // Only this round's output is added, so a call that spans two members keeps their
        // checksums apart.
        crc = crc32(crc, before, got);
        if (r == Z_STREAM_END) {
          // The CRC-32 decides; the length word after it is read and ignored.
          uLong c = 0, n = 0;
          if (!GetLong(&c) || !GetLong(&n) || c != crc) {
            err = Z_DATA_ERROR;
            return -1;
          }
          // Looks for a further member behind the trailer. If there is one, the inflater and the
          // CRC start afresh and the loop goes on filling the same output. If not, err becomes
          // kEnd: this call still returns what it has, and the next one returns 0.
          CheckHeader(false);
          if (err != Z_OK) break;
          inflateReset(&z);
          crc = crc32(0L, Z_NULL, 0);
          continue;
        }
        if (r != Z_OK) {
          // A truncated member (no progress with the input used up) is damaged data too.
          err = r == Z_MEM_ERROR ? Z_MEM_ERROR : Z_DATA_ERROR;
          return -1;
        }
      }
      delivered = len - z.avail_out;
      if (err == kEnd && delivered == 0) return 0;
      if (err != Z_OK && err != kEnd) return -1;
    }
    total += delivered;
    pos += static_cast<long>(delivered);
    // Reaching the limit exactly is allowed; one byte more makes the stream fail for good. The
    // test follows the unpacking, so out may already hold the last bytes when -1 is returned.
    if (total > limit) {
      err = Z_DATA_ERROR;
      return -1;
    }
    return static_cast<int>(delivered);
  }

  // Writes the used part of the buffer and empties it: with avail_out at 16000, 16384 - 16000 =
  // 384 bytes go to the file.
  bool FlushOut() {
    unsigned n = kBufSize - z.avail_out;
    if (n && std::fwrite(buf.data(), 1, n, file) != n) {
      err = Z_ERRNO;
      return false;
    }
    z.next_out = buf.data();
    z.avail_out = kBufSize;
    return true;
  }

  // Returns the bytes taken, which is less than len only after a failure. The packed data may stay
  // in zlib or in buf until Flush or Close.
  int Write(unsigned char const *in, unsigned len) {
    if (mode != 'w' || err != Z_OK) return 0;
    z.next_in = const_cast<unsigned char *>(in);
    z.avail_in = len;
    while (z.avail_in != 0) {
      if (z.avail_out == 0 && !FlushOut()) break;
      if (deflate(&z, Z_NO_FLUSH) != Z_OK) {
        err = Z_STREAM_ERROR;
        break;
      }
    }
    // After a break the CRC also covers bytes that were not taken. That does no harm, because err
    // is then set and Close writes no trailer.
    crc = crc32(crc, in, len);
    return static_cast<int>(len - z.avail_in);
  }

  // Low byte first, the counterpart of GetLong. It writes straight to the file, past buf, so buf
  // must have been flushed before.
  bool PutLong(uLong x) {
    unsigned char b[4];
    for (int i = 0; i < 4; i++) b[i] = static_cast<unsigned char>((x >> (8 * i)) & 0xFF);
    return std::fwrite(b, 1, 4, file) == 4;
  }

  // Deflates with the flush mode until zlib has nothing more to give, writing every full buffer.
  int Flush(int flush) {
    if (mode != 'w') return Z_STREAM_ERROR;
    if (err != Z_OK) return err;
    z.avail_in = 0;
    for (;;) {
      if (!FlushOut()) return err;
      int r = deflate(&z, flush);
      if (r == Z_BUF_ERROR) r = Z_OK;  // nothing was pending
      if (r != Z_OK) {
        err = r;
        return r;
      }
      if (z.avail_out != 0) break;  // zlib stopped with room left: it is done
    }
    if (!FlushOut()) return err;
    if (std::fflush(file) != 0) err = Z_ERRNO;
    return err;
  }

  // deflateParams may first have to compress pending input with the old settings, which needs
  // output room, so the call is repeated after each full buffer. A refused level or strategy is
  // only returned, not stored in err, and the stream stays usable.
  int SetParams(int level, int strategy) {
    if (mode != 'w') return Z_STREAM_ERROR;
    if (err != Z_OK) return err;
    z.next_in = nullptr;
    z.avail_in = 0;
    int r;
    do {
      if (z.avail_out == 0 && !FlushOut()) return err;
      r = deflateParams(&z, level, strategy);
    } while (r == Z_BUF_ERROR && z.avail_out == 0);
    if (r == Z_BUF_ERROR) r = Z_OK;
    return r;
  }

  // Back to the first unpacked byte; local files only.
  bool Rewind() {
    if (mode != 'r' || !file) return false;
    if (std::fseek(file, start, SEEK_SET) != 0) {
      err = Z_ERRNO;
      return false;
    }
    std::clearerr(file);
    err = Z_OK;
    eof = false;
    z.next_in = buf.data();
    z.avail_in = 0;
    crc = crc32(0L, Z_NULL, 0);
    total = 0;
    pos = 0;
    // start lies behind the first header, so the raw deflate data begins at once and no header is
    // read again.
    if (!transparent) inflateReset(&z);
    return true;
  }

  // Returns the new unpacked position or -1. err may be kEnd here, so seeking back from the end of
  // a local file works.
  long Seek(long offset, int whence) {
    if ((whence != SEEK_SET && whence != SEEK_CUR) || err == Z_ERRNO || err == Z_DATA_ERROR) return -1;
    if (mode == 'w') {
      long at = static_cast<long>(z.total_in);
      if (whence == SEEK_CUR) {
        if (offset > LONG_MAX - at) return -1;
        offset += at;
      }
      // A written stream can only move forward, and the gap is filled with zeros. From 100 to
      // 10100 the 10000 bytes go out as 4096, 4096 and 1808.
      if (offset < at) return -1;
      unsigned char zeros[4096] = {};
      for (long left = offset - at; left > 0;) {
        unsigned n = static_cast<unsigned>(std::min<long>(left, sizeof zeros));
        if (Write(zeros, n) != static_cast<int>(n)) return -1;
        left -= n;
      }
      return static_cast<long>(z.total_in);
    }
    if (mode != 'r') return -1;
    if (whence == SEEK_CUR) {
      if (offset > LONG_MAX - pos) return -1;
      offset += pos;
    }
    if (offset < 0) return -1;
    if (transparent && file) {
      // Plain bytes: straight to the place.
      // Plain bytes: straight to the place, but not past the end, as with packed data.
      struct stat st;
      if (offset > LONG_MAX - start || ::fstat(::fileno(file), &st) != 0 ||
          (S_ISREG(st.st_mode) && start + offset > st.st_size) || std::fseek(file, start + offset, SEEK_SET) != 0)
        return -1;
      std::clearerr(file);
      err = Z_OK;
      eof = false;
      z.next_in = buf.data();
      z.avail_in = 0;
      // The skipped bytes count as delivered, so the limit applies to the position in the file and
      // seeking does not get round it.
      total = static_cast<std::uint64_t>(offset);
      pos = offset;
      return pos;
    }
    // Packed data has no index: going back means unpacking again from the start, which fails for a
    // URL because Rewind needs a file. A target past the end makes Read return 0 and the seek
    // fail.
    if (offset < pos && !Rewind()) return -1;
    unsigned char skip[4096];
    while (pos < offset) {
      unsigned n = static_cast<unsigned>(std::min<long>(offset - pos, sizeof skip));
      if (Read(skip, n) <= 0) return -1;
    }
    return pos;
  }

  char const *ErrorText(int *errnum) {
    if (errnum) *errnum = err;
    if (err == Z_OK) return "";
    char const *m;
    if (err == Z_ERRNO)
      m = std::strerror(errno);
    else if (err == kEnd)
      m = zError(Z_STREAM_END);
    else
      m = z.msg ? z.msg : zError(err);
    // The text belongs to the stream and is valid until the next error text is built or the stream
    // is closed.
    message = name + ": " + (m ? m : "");
    return message.c_str();
  }

  // Finishes the member in write mode, then frees everything: the last error when negative, else
  // -1 when closing the file failed, else 0.
  int Close() {
    if (mode == 'w' && err == Z_OK) {
      z.avail_in = 0;
      for (;;) {
        if (z.avail_out == 0 && !FlushOut()) break;
        int r = deflate(&z, Z_FINISH);
        if (r == Z_STREAM_END) {
          // The rest of the deflate data must reach the file before the trailer, which PutLong
          // writes directly.
          if (!FlushOut()) break;
          // The CRC comes first, then the unpacked length modulo 2^32: a total of 4294967300 is
          // stored as 4.
          if (!PutLong(crc) || !PutLong(z.total_in & 0xFFFFFFFFul)) err = Z_ERRNO;
          break;
        }
        if (r != Z_OK) {
          err = Z_STREAM_ERROR;
          break;
        }
      }
    }
    int result = err < 0 ? err : 0;
    if (file) {
      if (std::fclose(file) != 0 && result == 0) result = -1;
      // Cleared so that the destructor does not close the file a second time. The zlib state and
      // the URL stream are left for the destructor.
      file = nullptr;
    }
    return result;
  }
};

namespace {

// Opens a stream: name or descriptor, mode letters as gzio takes them, the format version for the
// written header and the URL access for names that are no local file.
xvlPackedStream *Open(char const *name, int fd, char const *mode, int version, UrlIO const *io) {
  if (!mode) return nullptr;
  std::unique_ptr<xvlPackedStream> s(new (std::nothrow) xvlPackedStream);
  if (!s) return nullptr;
  int level = Z_DEFAULT_COMPRESSION, strategy = Z_DEFAULT_STRATEGY;
  std::string fmode;
  for (char const *p = mode; *p && fmode.size() < 80; p++) {
    char c = *p;
    if (c == 'r') s->mode = 'r';
    if (c == 'w' || c == 'a') s->mode = 'w';
    // Digits, f and h are zlib settings and are kept from fopen: "wb6" gives level 6 and the file
    // mode "wb". Mode 'a' stays in the file mode, so the new member is appended behind the
    // existing ones, where Read goes on to it.
    if (c >= '0' && c <= '9')
      level = c - '0';
    else if (c == 'f')
      strategy = Z_FILTERED;
    else if (c == 'h')
      strategy = Z_HUFFMAN_ONLY;
    else
      fmode += c;
  }
  if (!s->mode) return nullptr;
  if (fd >= 0) {
    char tag[32];
    std::snprintf(tag, sizeof tag, "<fd:%d>", fd);
    s->name = tag;
  } else {
    if (!name) return nullptr;
    s->name = name;
  }
  try {
    s->buf.resize(kBufSize);
  } catch (std::bad_alloc const &) {
    return nullptr;
  }
  s->crc = crc32(0L, Z_NULL, 0);
  if (s->mode == 'w') {
    if (deflateInit2(&s->z, level, Z_DEFLATED, -MAX_WBITS, 8, strategy) != Z_OK) return nullptr;
    s->z.next_out = s->buf.data();
    s->z.avail_out = kBufSize;
  } else {
    if (inflateInit2(&s->z, -MAX_WBITS) != Z_OK) return nullptr;
    s->z.next_in = s->buf.data();
    s->z.avail_in = 0;
  }
  s->zInit = true;
  if (fd >= 0) {
    // A copy of the descriptor, so that a failed open leaves the caller's own one open.
    int d = ::dup(fd);
    s->file = d >= 0 ? ::fdopen(d, fmode.c_str()) : nullptr;
    if (!s->file && d >= 0) ::close(d);
  } else
    s->file = std::fopen(name, fmode.c_str());
  if (!s->file) {
    // A URL is tried only when reading by name and after the local open has failed.
    if (fd >= 0 || !io || s->mode != 'r') return nullptr;
    s->url = io->open(name);
    if (!s->url) return nullptr;
    s->io = io;
  }
  if (s->mode == 'w') {
    unsigned char head[10] = {kMagic0, kMagic1, Z_DEFLATED, static_cast<unsigned char>(version >= 2 ? kComment : 0),
                              0, 0, 0, 0, 0, kOsCode};
    if (std::fwrite(head, 1, 10, s->file) != 10) return nullptr;
    if (version >= 2) {
      char text[40];
      // Writing n + 1 bytes includes the terminating zero, which ends the comment field. Version 2
      // gives 13 characters and the zero, so the whole header is 10 + 14 = 24 bytes.
      int n = std::snprintf(text, sizeof text, "XVL:version=%d", version);
      if (std::fwrite(text, 1, static_cast<size_t>(n) + 1, s->file) != static_cast<size_t>(n) + 1) return nullptr;
    }
  } else {
    // A damaged header still opens: its error fails the first read.
    s->CheckHeader(true);
    // What is still in the buffer has been read from the file but not used. For a 1000-byte file
    // with a 24-byte header, ftell gives 1000 and avail_in is 976, so start is 24.
    s->start = s->file ? std::ftell(s->file) - static_cast<long>(s->z.avail_in) : 0;
  }
  // On success the stream works on its own copy and the caller's descriptor is closed here, so the
  // caller must not close it again.
  if (fd >= 0) ::close(fd);
  return s.release();
}

// Reads up to n head bytes of a file or, failing that, a URL; -1 when neither can be read.
int HeadBytes(char const *name, unsigned char *head, int n) {
  if (!name) return -1;
  if (FILE *f = std::fopen(name, "rb")) {
    size_t got = std::fread(head, 1, static_cast<size_t>(n), f);
    bool bad = std::ferror(f) != 0;
    std::fclose(f);
    return bad ? -1 : static_cast<int>(got);
  }
  void *u = kUrlIO.open(name);
  if (!u) return -1;
  int got = 0;
  // A URL stream may deliver less than asked, so reading goes on until n bytes are there or the
  // end comes.
  while (got < n) {
    int k = kUrlIO.read(u, head + got, static_cast<unsigned>(n - got));
    if (k < 0) {
      got = -1;
      break;
    }
    if (k == 0) break;
    got += k;
  }
  kUrlIO.release(u);
  return got;
}

}  // namespace

// ---- entry points ----------------------------------------------------------------------------

int xvlCompressFile(char const *source, char const *target, int version) {
  std::lock_guard<std::mutex> lock(LayerLock());
  if (!source || !target) return -1;
  FILE *in = std::fopen(source, "rb");
  if (!in) return -1;
  brBesideFile out(target);
  if (!out.Ok()) {
    std::fclose(in);
    return -1;
  }
  std::unique_ptr<xvlPackedStream> s(Open(nullptr, out.Fd(), "wb6", version, nullptr));
  if (!s) {
    std::fclose(in);
    return -1;
  }
  out.Release();  // the stream's file owns the descriptor now
  std::vector<unsigned char> block(kBufSize);
  bool ok = true;
  for (;;) {
    size_t n = std::fread(block.data(), 1, kBufSize, in);
    if (n == 0) {
      // A count of 0 means the end or a read error; only ferror tells them apart.
      ok = !std::ferror(in);
      break;
    }
    if (s->Write(block.data(), static_cast<unsigned>(n)) != static_cast<int>(n)) {
      ok = false;
      break;
    }
  }
  std::fclose(in);
  // Close writes the last data and the trailer, so its result must be known before Commit.
  if (s->Close() != 0) ok = false;
  s.reset();
  return ok && out.Commit() ? 0 : -1;
}

int xvlUncompressFile(char const *source, char const *target) {
  std::lock_guard<std::mutex> lock(LayerLock());
  if (!source || !target) return -1;
  // Without URL access only a local source is accepted. A plain source opens too, and its bytes
  // are copied unchanged.
  std::unique_ptr<xvlPackedStream> s(Open(source, -1, "rb", 0, nullptr));
  if (!s) return -1;
  // A small file must not fill the target's folder: the plain copy stays within the bound that
  // the packed size allows.
  struct stat st;
  if (!s->file || ::fstat(::fileno(s->file), &st) != 0) return -1;
  s->limit = xvlUnpackBound(static_cast<std::uint64_t>(st.st_size));
  brBesideFile out(target);
  if (!out.Ok()) return -1;
  FILE *f = ::fdopen(out.Fd(), "wb");
  if (!f) return -1;
  out.Release();
  std::vector<unsigned char> block(kBufSize);
  bool ok = true;
  for (;;) {
    int n = s->Read(block.data(), kBufSize);
    // Read returns 0 only after the trailer of the last member has matched, so a damaged file does
    // not reach Commit.
    if (n == 0) break;
    if (n < 0 || std::fwrite(block.data(), 1, static_cast<size_t>(n), f) != static_cast<size_t>(n)) {
      ok = false;
      break;
    }
  }
  if (std::fclose(f) != 0) ok = false;
  if (s->Close() != 0) ok = false;
  s.reset();
  return ok && out.Commit() ? 0 : -1;
}

// Returns 1 for packed, 0 for plain and -1 for unreadable. A non-null area must hold 64 bytes; it
// is left untouched on -1 and for a magic with fewer than 10 bytes.
int xvlProbeFile(char const *name, unsigned char *area) {
  std::lock_guard<std::mutex> lock(LayerLock());
  unsigned char head[256];
  int n = HeadBytes(name, head, 256);
  if (n < 0) return -1;
  bool gzip = n >= 2 && head[0] == kMagic0 && head[1] == kMagic1;
  if (gzip && n < 10) return 0;
  if (area) std::memset(area, 0, 64);
  return gzip ? 1 : 0;
}

xvlPackedStream *xvlOpenPacked(char const *name) {
  std::lock_guard<std::mutex> lock(LayerLock());
  return Open(name, -1, "rb", 0, &kUrlIO);
}

int xvlReadPacked(xvlPackedStream *s, void *buf, unsigned len) {
  std::lock_guard<std::mutex> lock(LayerLock());
  if (!s || (!buf && len)) return -1;
  return s->Read(static_cast<unsigned char *>(buf), len);
}

void xvlClosePacked(xvlPackedStream *s) {
  std::lock_guard<std::mutex> lock(LayerLock());
  if (!s) return;
  s->Close();
  delete s;
}

// Produces zlib's own wrapped format, not a gzip member, so the stream functions do not see the
// result as packed. dstLen holds the capacity on entry and the size on return.
int xvlCompressBuffer(unsigned char const *src, unsigned long srcLen, unsigned char *dst,
                      unsigned long *dstLen, int level) {
  std::lock_guard<std::mutex> lock(LayerLock());
  if (!dstLen) return -1;
  uLongf n = *dstLen;
  int r = compress2(dst, &n, src, srcLen, level);
  *dstLen = n;
  return r < 0 ? -1 : r;
}

// Expects the output of xvlCompressBuffer. The unpack limit plays no part here; the capacity in
// dstLen bounds the result.
int xvlUncompressBuffer(unsigned char const *src, unsigned long srcLen, unsigned char *dst,
                        unsigned long *dstLen) {
  std::lock_guard<std::mutex> lock(LayerLock());
  if (!dstLen) return -1;
  uLongf n = *dstLen;
  int r = uncompress(dst, &n, src, srcLen);
  *dstLen = n;
  return r < 0 ? -1 : r;
}

// On success the stream takes over fd; on failure it stays open and remains the caller's.
xvlPackedStream *xvlDOpenPacked(int fd, char const *mode, int version) {
  std::lock_guard<std::mutex> lock(LayerLock());
  if (fd < 0) return nullptr;
  return Open(nullptr, fd, mode, version, nullptr);
}

int xvlSetParamsPacked(xvlPackedStream *s, int level, int strategy) {
  std::lock_guard<std::mutex> lock(LayerLock());
  return s ? s->SetParams(level, strategy) : Z_STREAM_ERROR;
}

int xvlGetcPacked(xvlPackedStream *s) {
  std::lock_guard<std::mutex> lock(LayerLock());
  unsigned char c;
  return s && s->Read(&c, 1) == 1 ? c : -1;
}

// Reads up to and including a newline, at most len - 1 bytes: with len 5, "abcdef\n" comes as
// "abcd" and then "ef\n". Null means that nothing could be read, except for len 1, which gives an
// empty string.
char *xvlGetsPacked(xvlPackedStream *s, char *buf, int len) {
  std::lock_guard<std::mutex> lock(LayerLock());
  if (!s || !buf || len <= 0) return nullptr;
  int n = 0;
  while (n < len - 1) {
    unsigned char c;
    if (s->Read(&c, 1) != 1) break;
    buf[n++] = static_cast<char>(c);
    if (c == '\n') break;
  }
  buf[n] = '\0';
  return n > 0 || len == 1 ? buf : nullptr;
}

int xvlPrintfPacked(xvlPackedStream *s, char const *format, ...) {
  std::lock_guard<std::mutex> lock(LayerLock());
  if (!s || !format || s->mode != 'w') return 0;
  char text[4096];
  va_list args;
  va_start(args, format);
  int n = std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  // A result that would not fit is refused whole rather than cut.
  if (n <= 0 || n >= static_cast<int>(sizeof text)) return 0;
  return s->Write(reinterpret_cast<unsigned char const *>(text), static_cast<unsigned>(n));
}

int xvlPutcPacked(xvlPackedStream *s, int c) {
  std::lock_guard<std::mutex> lock(LayerLock());
  unsigned char b = static_cast<unsigned char>(c);
  return s && s->mode == 'w' && s->Write(&b, 1) == 1 ? b : -1;
}

int xvlPutsPacked(xvlPackedStream *s, char const *text) {
  std::lock_guard<std::mutex> lock(LayerLock());
  // err is tested here because Write returns 0 on a failed stream, which for an empty text would
  // look like success.
  if (!s || !text || s->mode != 'w' || s->err != Z_OK) return -1;
  size_t len = std::strlen(text);
  if (len > INT_MAX) return -1;
  int n = s->Write(reinterpret_cast<unsigned char const *>(text), static_cast<unsigned>(len));
  return n == static_cast<int>(len) ? n : -1;
}

int xvlFlushPacked(xvlPackedStream *s, int flush) {
  std::lock_guard<std::mutex> lock(LayerLock());
  // Z_FINISH is refused, since ending the member is left to Close, which adds the trailer.
  if (!s || flush < Z_NO_FLUSH || flush > Z_FULL_FLUSH) return Z_STREAM_ERROR;
  return s->Flush(flush);
}

long xvlSeekPacked(xvlPackedStream *s, long offset, int whence) {
  std::lock_guard<std::mutex> lock(LayerLock());
  return s ? s->Seek(offset, whence) : -1;
}

int xvlRewindPacked(xvlPackedStream *s) {
  std::lock_guard<std::mutex> lock(LayerLock());
  return s && s->Rewind() ? 0 : -1;
}

long xvlTellPacked(xvlPackedStream *s) {
  std::lock_guard<std::mutex> lock(LayerLock());
  if (!s) return -1;
  return s->mode == 'w' ? static_cast<long>(s->z.total_in) : s->pos;
}

// Becomes 1 once a read has met the end, which can be the read that delivered the last bytes or
// the one after it.
int xvlEofPacked(xvlPackedStream *s) {
  std::lock_guard<std::mutex> lock(LayerLock());
  return s && s->mode == 'r' && s->err == kEnd ? 1 : 0;
}

char const *xvlErrorPacked(xvlPackedStream *s, int *errnum) {
  std::lock_guard<std::mutex> lock(LayerLock());
  if (!s) {
    if (errnum) *errnum = Z_STREAM_ERROR;
    return zError(Z_STREAM_ERROR);
  }
  return s->ErrorText(errnum);
}

void xvlSetUnpackLimit(std::uint64_t bytes) { g_limit.store(bytes); }
std::uint64_t xvlUnpackLimit() { return g_limit.load(); }

std::uint64_t xvlUnpackBound(std::uint64_t packedBytes) {
  constexpr std::uint64_t kRatio = 256, kFloor = 1u << 20, kCeiling = 1ull << 30;
  // Comparing with kCeiling / kRatio (4 MiB) first keeps the product from overflowing. 1000 packed
  // bytes give 256000, raised to the floor of 1 MiB; 10000 give 2560000; 5 MiB give the ceiling of
  // 1 GiB.
  std::uint64_t bound = packedBytes > kCeiling / kRatio ? kCeiling : std::max(packedBytes * kRatio, kFloor);
  return std::min(bound, g_limit.load());
}
