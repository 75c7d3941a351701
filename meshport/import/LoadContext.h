// One load of one file: opens the geometric kernel's world around the read, reads the file into a
// model, hands it to the converter and closes the world again.
#ifndef LOAD_CONTEXT_H
#define LOAD_CONTEXT_H

#include "StrPtr.h"
#include "katArray.h"
#include "xvlImport.h"

class brModel;
class kaxCoreKernel;
class kaxShape;
class kaxSimpleBox;

class LoadContext {
public:
  LoadContext(kaxCoreKernel *kernel, StrPtr const &fileName, XVL_DIV_Info const &info);
  ~LoadContext();
  LoadContext(LoadContext const &) = delete;
  LoadContext &operator=(LoadContext const &) = delete;

  // Read the file into a model of a freshly opened world; false when refused or failed (the world
  // is closed again then).
  bool ReadXVL();
  bool ReadVRML();
  // New results the caller owns; null without a model or when nothing converts.
  kaxShape *MakeShape();
  katArray<kaxSimpleBox *> *MakeBoxes();
  void Close();

  kaxCoreKernel *RefKernel() const { return m_kernel; }
  XVL_DIV_Info const &RefDivInfo() const { return m_div; }
  brModel *Model() const { return m_model; }
  StrPtr const &FileName() const { return m_fileName; }

private:
  template <class File, class Read>
  bool ReadWith(Read read);
  bool OpenWorld();
  void CloseWorld();
  // Keeps the model read, makes it current and sets its texture folder; drops its history.
  void Adopt(brModel *model);

  kaxCoreKernel *m_kernel;
  StrPtr m_fileName;
  XVL_DIV_Info m_div;
  brModel *m_model = nullptr;
  brModel *m_prevModel = nullptr;
  bool m_open = false;
  bool m_worldOpen = false;
};

// The loader the entry points construct on the stack.
class ShapeImporter {
public:
  kaxShape *LoadShape(kaxSerializer &serializer, XVL_DIV_Info const *info);
  katArray<kaxSimpleBox *> *LoadBox(kaxSerializer &serializer, XVL_DIV_Info const *info);
};

#endif
