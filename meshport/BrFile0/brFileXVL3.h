// The XVL3 file format in the kernel's library table: brFileXVL3Base keeps the settings and
// answers every read and write with brErrNoSupport, brFileXVL3Sax reads through the SAX driver,
// brFileXVL3 is the object the world holds. brDomFuncBase is the writer's hook interface.
#ifndef BR_FILE_XVL3_H
#define BR_FILE_XVL3_H

#include <cstdio>

#include "brArray.h"
#include "brFileBase.h"

class brModel;
class brGroup;
class brShell;
class brSaxElemBase;

namespace xercesc_3_2 {
class DOMDocument;
}

class brDomFuncBase {
public:
  brDomFuncBase() {}
  brDomFuncBase(brDomFuncBase const &) {}
  brDomFuncBase &operator=(brDomFuncBase const &) { return *this; }
  virtual ~brDomFuncBase() {}
  virtual bool IsAscii() { return true; }
  virtual int PreWrite(std::FILE *) { return 0; }
  virtual int PostWrite(std::FILE *) { return 0; }
};

class brFileXVL3Base : public brFileBase {
public:
  brFileXVL3Base();
  brFileXVL3Base(brFileXVL3Base const &o);
  brFileXVL3Base &operator=(brFileXVL3Base const &o);
  ~brFileXVL3Base() override;

  int LibType() const override { return 3; }
  int Startup(brWorld *) override { return 0; }
  int Cleanup(brWorld *) override { return 0; }

  // Stores the name as given (null: "UTF-8"); the Japanese and Korean encodings choose the
  // locale the next read runs under, on its own thread only.
  virtual void SetEncoding(char const *name);
  virtual char const *GetEncoding() const { return m_encoding.Data(); }
  virtual void SetFlag(int f) { m_flag = f; }
  virtual int GetFlag() const { return m_flag; }
  virtual void SetUserTables(brArray<int> const &nums, brArray<brArray<char>> const &texts);
  virtual void GetUserTables(brArray<int> *nums, brArray<brArray<char>> *texts) const;
  virtual void AddElemHandler(brSaxElemBase *h);
  virtual int ClearElemHandlers();
  virtual brSaxElemBase *ElemHandler(int i) const;
  virtual void SetWriteHook(brDomFuncBase *hook);
  virtual void DeleteWriteHook();
  virtual brDomFuncBase *WriteHook() const { return m_hook; }

  virtual int ProbeVersion(char const *path);
  virtual brModel *ReadShells(brModel *target, brGroup *group, char const *path, int flags,
                              brArray<brShell *> *shells, int *outPlain, int *outPrecision,
                              int *outFlags, xercesc_3_2::DOMDocument *dom);
  virtual brModel *ReadModel(brModel *target, char const *path, int flags,
                             brArray<brShell *> *shells, int *outPlain, int *outPrecision,
                             int *outFlags, xercesc_3_2::DOMDocument *dom);

  // Writing: this class answers every writing slot with brErrNoSupport before it opens or
  // creates anything; brFileXVL3 checks the arguments first.
  virtual void WriteShells(brArray<brShell *> const &shells, char const *path, int options);
  virtual void WriteGroup(brGroup *group, char const *path, int options);
  virtual void WriteModel(brModel *model, char const *path, int options);
  virtual void WriteShellsTo(brArray<brShell *> const &shells, void *dest, int options);
  virtual void WriteGroupTo(brGroup *group, void *dest, int options);
  virtual void WriteModelTo(brModel *model, void *dest, int options);
  virtual void WriteModelPlain(brModel *model, char const *path, int options);

  // The locale kind the encoding asks for: 0 none, 1 Japanese, 2 Korean.
  int LocaleKind() const { return m_locale; }

protected:
  brArray<char> m_encoding;
  int m_flag;
  brArray<char> m_reserved1, m_reserved2;
  brArray<brSaxElemBase *> m_handlers;
  brDomFuncBase *m_hook;
  brArray<int> m_userNums;
  brArray<brArray<char>> m_userTexts;
  int m_locale;
};

class brFileXVL3Sax : public brFileXVL3Base {
public:
  brFileXVL3Sax() {}
  int ProbeVersion(char const *path) override;
  brModel *ReadShells(brModel *target, brGroup *group, char const *path, int flags,
                      brArray<brShell *> *shells, int *outPlain, int *outPrecision, int *outFlags,
                      xercesc_3_2::DOMDocument *dom) override;
  brModel *ReadModel(brModel *target, char const *path, int flags, brArray<brShell *> *shells,
                     int *outPlain, int *outPrecision, int *outFlags,
                     xercesc_3_2::DOMDocument *dom) override;
};

// The writing slots check their arguments and the path as the XVL3 writer needs them and hand
// over the hook; no XVL3 writer is part of this library, so each then answers brErrNoSupport.
class brFileXVL3 : public brFileXVL3Sax {
public:
  brFileXVL3() {}
  void WriteShells(brArray<brShell *> const &shells, char const *path, int options) override;
  void WriteGroup(brGroup *group, char const *path, int options) override;
  void WriteModel(brModel *model, char const *path, int options) override;
  void WriteShellsTo(brArray<brShell *> const &shells, void *dest, int options) override;
  void WriteGroupTo(brGroup *group, void *dest, int options) override;
  void WriteModelTo(brModel *model, void *dest, int options) override;
  void WriteModelPlain(brModel *model, char const *path, int options) override;

private:
  [[noreturn]] void NoWriter(bool withHook, int line);
};

#endif
