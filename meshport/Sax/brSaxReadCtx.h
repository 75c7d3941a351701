// brSaxReadCtx: what the element handlers of an XVL3 read see of their reading context: the
// number context, the read flags and the working state of the read. The reading driver derives
// from it and adds the handler registry and the parse.
#ifndef BR_SAX_READ_CTX_H
#define BR_SAX_READ_CTX_H

#include "brArray.h"
#include "brFileXVL3Impl.h"

class brModel;
class brGroup;
class brShell;
class brSaxElemBase;
namespace xercesc_3_2 {
class DOMDocument;
}
typedef brArray<brSaxElemBase *> brSaxStack;

class brSaxReadCtx : public brFileXVL3Impl {
public:
  brSaxReadCtx();
  ~brSaxReadCtx() override;

  // Registers a handler under its element name; the context owns it from then on.
  virtual void AddHandler(brSaxElemBase *h) = 0;
  // Calls ResolveBinaries on every property handler; their number.
  virtual int ResolveBinaries(brSaxElemBase *root) = 0;
  // The file base's operations on the elements a read added (ids from the marks on): scaling
  // them by s about the origin, and deleting them. The driver above supplies them.
  virtual void ScaleNewElems(double s, int firstGrp, int firstShl) = 0;
  virtual void DeleteNewElems(int firstGrp, int firstShl, int firstLyr) = 0;

  brModel *TargetModel() const { return m_target; }
  int CtrlMode() const { return m_ctrl; }
  int AttrMode() const { return m_attrMode; }
  int TessMode() const { return m_tess; }
  void ClearTessMode() { m_tess = 0; }
  int MergeMode() const { return m_merge; }
  int SkipMode() const { return m_skip; }
  void SetResult(brModel *m) { m_result = m; }
  brArray<brShell *> *ShellList() const { return m_shells; }
  void RaiseContent(int bits, int word) { m_content[word ? 1 : 0] |= bits; }
  brSaxStack *LiveStack() const { return m_live; }
  void SetLiveStack(brSaxStack *s) { m_live = s; }
  char const *BaseURL() const { return m_baseURL; }
  char const *FileURL() const { return m_fileURL; }
  char const *DocPath() const { return m_docPath; }
  brGroup *LinkTarget() const { return m_linkTarget; }
  brGroup *FirstGroup() const { return m_firstGroup; }
  void SetFirstGroup(brGroup *g) { m_firstGroup = g; }
  // The document that keeps unknown markup and comments, or null.
  xercesc_3_2::DOMDocument *DomDocument() const { return m_dom; }
  void SetDomDocument(xercesc_3_2::DOMDocument *d) { m_dom = d; }
  // Queues a linked document for the driver (merge mode).
  void QueueLink(brGroup *g, char const *url);
  // Groups that held a skipped "Shell" (by id), for the assembly after the parse.
  void NoteSkippedGroup(int id) { m_skipped.Insert(id, -1); }
  brArray<int> &SkippedGroups() { return m_skipped; }
  // The caller's lists of renamed elements (keys, and the names they had before), or null.
  brArray<int> *RenameKeys() const { return m_renameKeys; }
  brArray<brArray<char>> *RenameNames() const { return m_renameNames; }

protected:
  char m_baseURL[brXVL3PathMax];
  char m_fileURL[brXVL3PathMax];
  char m_docPath[brXVL3PathMax];
  brArray<brGroup *> m_pendGroups;
  brArray<brArray<char>> m_pendURLs;
  brGroup *m_linkTarget = nullptr;
  brGroup *m_firstGroup = nullptr;
  brModel *m_target = nullptr;
  int m_ctrl = 0, m_attrMode = 0, m_tess = 0, m_merge = 0, m_skip = 0;
  brModel *m_result = nullptr;
  brArray<brShell *> *m_shells = nullptr;
  int m_content[2] = {0, 0};
  brSaxStack *m_live = nullptr;
  xercesc_3_2::DOMDocument *m_dom = nullptr;
  brArray<int> m_skipped;
  brArray<int> *m_renameKeys = nullptr;
  brArray<brArray<char>> *m_renameNames = nullptr;
};

#endif
