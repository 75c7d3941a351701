// Entry points, the loader and the load context.
#include "LoadContext.h"

#include <cctype>
#include <cstdio>
#include <memory>
#include <new>
#include <string>

#include "ShapeConverter.h"
#include "brError.h"
#include "brFileBase.h"
#include "brFileXVL.h"
#include "brFileXVL3.h"
#include "brKernelObj.h"
#include "brMdlOp0.h"
#include "brModel.h"
#include "brPropOp.h"
#include "brWorld.h"
#include "kaxFile.h"
#include "kaxPath.h"
#include "kaxSerializer.h"
#include "kaxShape.h"
#include "kaxSimpleBox.h"

namespace {

XVL_DIV_Info const kVrmlDiv{4, 1, 0.0};

brMdlOp0 *MdlOp() { return static_cast<brMdlOp0 *>(brCurWorld->MdlOpCell.InUse); }

// The file's name when the serializer's channel is a file; null otherwise.
kaxFile *FileOf(kaxSerializer &s) { return dynamic_cast<kaxFile *>(s.RefIO()); }

bool NamesVrml(StrPtr const &name) {
  std::string lower(name.data() ? name.data() : "");
  for (char &c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return lower.find(".wrl") != std::string::npos;
}

thread_local XVL_Import_Problem lastProblem = XVL_IMPORT_OK;

// What a look at the file itself tells before any reader runs.
XVL_Import_Problem LookAtFile(StrPtr const &name) {
  std::FILE *f = name.data() && *name.data() ? std::fopen(name.data(), "rb") : nullptr;
  if (!f) return XVL_IMPORT_CANNOT_OPEN;
  bool const empty = std::fgetc(f) == EOF;
  std::fclose(f);
  return empty ? XVL_IMPORT_EMPTY : XVL_IMPORT_OK;
}

template <class Result, class Make>
Result *Load(kaxSerializer &s, XVL_DIV_Info const *info, Make make) {
  lastProblem = XVL_IMPORT_CANNOT_OPEN;
  kaxFile *file = FileOf(s);
  if (!file) return nullptr;
  LoadContext lc(s.RefKernel(), file->RefPath().RefFileName(), *info);
  lastProblem = LookAtFile(lc.FileName());
  if (lastProblem != XVL_IMPORT_OK) return nullptr;
  lastProblem = XVL_IMPORT_NOT_READABLE;
  brFileNoteProblem("");
  bool const read = NamesVrml(lc.FileName()) ? lc.ReadVRML() : lc.ReadXVL();
  Result *r = make(lc);
  lc.Close();
  bool const damaged = *brFileLastProblem() != '\0';
  lastProblem = r ? (damaged ? XVL_IMPORT_IN_PART : XVL_IMPORT_OK) : read ? XVL_IMPORT_NO_GEOMETRY : XVL_IMPORT_NOT_READABLE;
  return r;
}

}  // namespace

LoadContext::LoadContext(kaxCoreKernel *kernel, StrPtr const &fileName, XVL_DIV_Info const &info)
    : m_kernel(kernel), m_fileName(fileName), m_div(info) {}

LoadContext::~LoadContext() {
  Close();
  CloseWorld();
}

bool LoadContext::OpenWorld() {
  if (brWorld::Open(nullptr) != 0) return false;
  m_worldOpen = true;
  // Both made before either is handed over: the second refused must not lose the first.
  auto geom = std::make_unique<brGeom1>();
  auto topo = std::make_unique<brTopo1Adv>();
  if (brWorld::Install(geom.release(), topo.release()) != 0) return false;
  return true;
}

void LoadContext::CloseWorld() {
  if (!m_worldOpen) return;
  m_worldOpen = false;
  try {
    brWorld::Cleanup(brCurWorld);
  } catch (...) {
  }
  brWorld::Close();
}

void LoadContext::Adopt(brModel *model) {
  m_model = model;
  m_prevModel = MdlOp()->SetCurMdl(model);
  // The texture folder: the name up to its last separator (either kind).
  std::string name(m_fileName.data());
  size_t cut = name.find_last_of("\\/");
  if (cut != std::string::npos) brPropOp::Cur()->SetTxtURL(model, name.substr(0, cut).c_str());
  brCurWorld->EulerCell.InUse->DelLcHst(model);
  m_open = true;
}

namespace {

// Registers a new file object with the current world; one the world refuses stays ours to delete.
template <class F> F *AddOwnFile() {
  auto *f = new F;
  if (brCurWorld->AddFile(f) != 0) {
    delete f;
    return nullptr;
  }
  return f;
}

}  // namespace

// Opens the world, registers the file objects the read needs (the given format and OBJ), reads the
// model through `read` and keeps it; any failure closes the world again.
template <class File, class Read>
bool LoadContext::ReadWith(Read read) {
  if (m_open || m_worldOpen || m_fileName.StrLen() == 0) return false;
  try {
    if (!OpenWorld()) {
      CloseWorld();
      return false;
    }
    auto *file = AddOwnFile<File>();
    if (!file || !AddOwnFile<brFileOBJ>()) {
      CloseWorld();
      return false;
    }
    Adopt(read(*file));
    return true;
  } catch (...) {
    m_model = nullptr;
    m_open = false;
    CloseWorld();
    return false;
  }
}

bool LoadContext::ReadXVL() {
  return ReadWith<brFileXVL3>([this](brFileXVL3 &xvl3) {
    xvl3.SetEncoding("Shift_JIS");
    return xvl3.ReadModel(nullptr, m_fileName.data(), 1, nullptr, nullptr, nullptr, nullptr, nullptr);
  });
}

bool LoadContext::ReadVRML() {
  return ReadWith<brFileXVL>([this](brFileXVL &xvl) {
    double tol = brCurEps ? brCurEps->SecTol() : 1e-3;
    return xvl.ReadWRL(nullptr, m_fileName.data(), tol, 2, nullptr, nullptr);
  });
}

kaxShape *LoadContext::MakeShape() {
  if (!m_model) return nullptr;
  ShapeConverter conv(this);
  return conv.MakeShape();
}

katArray<kaxSimpleBox *> *LoadContext::MakeBoxes() {
  if (!m_model) return nullptr;
  ShapeConverter conv(this);
  return conv.MakeBoxes();
}

void LoadContext::Close() {
  if (!m_open) return;
  m_open = false;
  try {
    MdlOp()->SetCurMdl(m_prevModel);
    MdlOp()->DelMdlB(m_model, nullptr);
  } catch (...) {
  }
  m_model = nullptr;
  CloseWorld();
}

kaxShape *ShapeImporter::LoadShape(kaxSerializer &s, XVL_DIV_Info const *info) {
  return Load<kaxShape>(s, info, [](LoadContext &lc) { return lc.MakeShape(); });
}

katArray<kaxSimpleBox *> *ShapeImporter::LoadBox(kaxSerializer &s, XVL_DIV_Info const *info) {
  return Load<katArray<kaxSimpleBox *>>(s, info, [](LoadContext &lc) { return lc.MakeBoxes(); });
}

// The exports catch everything: a failure inside the library gives null, never an exception
// across it (the load context's destructor closes the world on the way out).
kaxShape *LoadShapeXVL(kaxSerializer &s, XVL_DIV_Info info) {
  try {
    ShapeImporter imp;
    return imp.LoadShape(s, &info);
  } catch (...) {
    return nullptr;
  }
}

katArray<kaxSimpleBox *> *LoadBoxXVL(kaxSerializer &s, XVL_DIV_Info info) {
  try {
    ShapeImporter imp;
    return imp.LoadBox(s, &info);
  } catch (...) {
    return nullptr;
  }
}

kaxShape *LoadShapeVRML(kaxSerializer &s) { return LoadShapeXVL(s, kVrmlDiv); }

katArray<kaxSimpleBox *> *LoadBoxVRML(kaxSerializer &s) { return LoadBoxXVL(s, kVrmlDiv); }

XVL_Import_Problem LastImportProblem() { return lastProblem; }

char const *LastImportProblemText() { return lastProblem == XVL_IMPORT_OK ? "" : brFileLastProblem(); }
