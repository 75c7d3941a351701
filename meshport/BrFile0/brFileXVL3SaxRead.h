// brFileXVL3SaxRead: the reading context of one XVL3 read. It owns the element handlers and
// their name registry, keeps the read flags and the working state the handlers share, and runs
// the read: each document streams from its source through brXVL3FillChunk into the SAX parser.
#ifndef BR_FILE_XVL3_SAX_READ_H
#define BR_FILE_XVL3_SAX_READ_H

#include <cstdio>
#include <string>
#include <vector>

#include "brArray.h"
#include "brFileXVL3Impl.h"
#include "brSaxElem.h"
#include "brSaxReadCtx.h"

class brModel;
class brGroup;
class brShell;
class brSaxElemXVL3;
class brFileXVL3SaxRead;

// Where a document's bytes come from: the reading driver opens files; tests and callers with
// the bytes at hand read from memory.
class brXVL3Source {
public:
  virtual ~brXVL3Source() {}
  // Bytes read into buf (at most n), 0 at the end; -1 when the source failed.
  virtual long Read(unsigned char *buf, long n) = 0;
  // Called by the first start request; false when the source cannot be opened.
  virtual bool OpenLate() { return true; }
};

// The input stream of one parse.
class brXVL3InStream {
public:
  explicit brXVL3InStream(brFileXVL3SaxRead *ctx);
  ~brXVL3InStream();
  brXVL3InStream(brXVL3InStream const &) = delete;
  brXVL3InStream &operator=(brXVL3InStream const &) = delete;

  // 1 when the document is plain and open, 0 when packed (opened by the first refill);
  // brErrFileNoOpen when neither.
  int Open(char const *path);
  // Reads from the bytes given (kept by the caller) instead of a file.
  void OpenMemory(void const *bytes, long n);
  bool OpenPacked();
  bool ClosePacked();
  // 1 with *got bytes read, -1 when the source failed.
  int ReadBytes(unsigned char *buf, long n, long *got);

  int first = 1;
  int packed = 0;
  int failed = 0;  // the source failed during the parse: the read fails
  // The tail of a piece held back for the next one.
  struct Carry {
    std::vector<unsigned char> buf;
    long len = 0;
  } carry;

private:
  brFileXVL3SaxRead *m_ctx;
  brXVL3Source *m_src;
  char m_path[brXVL3PathMax];
};

// The refill function: 0 with *size bytes delivered (0 at the end), 1 when nothing could be
// delivered because the piece that must stay together is larger than *size, -1 on failure.
int brXVL3FillChunk(brXVL3InStream *stream, unsigned char *buf, long *size, int cont);

// Starts the XML library once per process (a failure is tried again by the next call).
bool brXVL3StartXml();
// The local path a "file:" URL or a plain path names; false for other URLs.
bool brXVL3LocalPath(char const *url, std::string *out);
// The text with each "%xx" escape replaced by the byte it stands for.
std::string brUrlDecode(std::string const &text);

class brFileXVL3SaxRead : public brSaxReadCtx {
public:
  brFileXVL3SaxRead(brArray<int> *userNums, brArray<brArray<char>> *userTexts);
  ~brFileXVL3SaxRead() override;

  void AddHandler(brSaxElemBase *h) override;
  brSaxElemBase *FindHandler(brXCh const *name) const;
  void NotifyRootStart(brSaxElemBase *root);
  void NotifyRootEnd(brSaxElemBase *root);
  int ResolveBinaries(brSaxElemBase *root) override;
  void ScaleNewElems(double s, int firstGrp, int firstShl) override;
  void DeleteNewElems(int firstGrp, int firstShl, int firstLyr) override;

  brModel *Read(brModel *target, brGroup *targetGroup, char const *path, int flags,
                brArray<brShell *> *shells, int *outPlain, int *outPrecision, int *outFlags);
  brModel *ParseDocument(brModel *target, char const *path, int flags, brArray<brShell *> *shells,
                         int *outPlain, int *outPrecision, int *outFlags);
  // The parse of one document held in memory (no linked documents), as ParseDocument.
  brModel *ParseMemory(brModel *target, void const *bytes, long n, int flags,
                       brArray<brShell *> *shells, int *outFlags);

  // The model assembly after the parse. Each step looks only at the elements whose ids are
  // above the old maximum ids taken before the read.
  int NeedsProcessInfo(brModel *m, int oldMaxLyr) const;
  void MergeLayers(brModel *m, int oldMaxLyr);
  void DissolveLinkGroups();
  void DropSkippedGroups(brModel *m);
  void MergeTopGroups(brModel *m, int mode, brGroup *target, int oldMaxGrp, int oldMaxShl);
  void ConvertProcessInfo(brModel *m, int oldMaxLyr);
  void RegisterNewIds(brModel *m, int const oldMax[6]);

  // The whole read of a document held in memory (as Read, with no linked documents followed
  // unless they are files), for callers that have the bytes at hand.
  brModel *ReadMemory(brModel *target, brGroup *targetGroup, void const *bytes, long n, int flags,
                      brArray<brShell *> *shells, int *outFlags);

private:
  brModel *ReadFrom(brModel *target, brGroup *targetGroup, char const *path, void const *bytes,
                    long n, int flags, brArray<brShell *> *shells, int *outPlain,
                    int *outPrecision, int *outFlags);
  brModel *RunParse(brXVL3InStream &in, int answer, int *outPlain, int *outPrecision,
                    int *outFlags);
  void Prepare(brModel *target, char const *path, int flags, brArray<brShell *> *shells);

  brArray<brSaxElemBase *> m_handlers;
  brSaxElemBase *m_registry[127];
  brArray<brSaxElemBase *> m_props;
  brArray<brGroup *> m_triedGroups;
  brArray<brArray<char>> m_triedURLs;
  int m_oldMax[6];
};

#endif
