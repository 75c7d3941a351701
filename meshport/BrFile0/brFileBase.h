// brFileBase: base of the kernel's file-format libraries (VRML, XVL3, OBJ). Besides construction it
// gives the readers three operations on the elements a read added to the current model: naming an
// element after its file, rescaling the new elements, and deleting them. New elements are those
// whose id lies above the model's running maximum of their kind taken before the read.
#ifndef BR_FILE_BASE_H
#define BR_FILE_BASE_H

#include "brElem.h"

class brModel;

// What the last read of this thread found wrong in its file, as text naming the line (empty: nothing
// known). The VRML and XVL3 reads note what they meet; the caller clears it before a read.
char const *brFileLastProblem();
void brFileNoteProblem(char const *text);

class brFileBase : public brLib {
public:
  // Makes sure the current world has its property library (cell 0).
  brFileBase();
  brFileBase(brFileBase const &o);
  brFileBase &operator=(brFileBase const &o);
  ~brFileBase() override;

  // Gives the element the file's base name (without its last extension, with the suffix) as its
  // user id; an empty name removes it.
  static void SetFileUserID(brElem *e, char const *path, char const *suffix);
  static void SetFileUserID(brElem *e, char const *path) { SetFileUserID(e, path, nullptr); }
  // Scales the current model's groups and shells with ids of at least the given ones by s.
  static void ScaleNewElems(double s, int firstGrp, int firstShl);
  // Deletes the current model's layers, shells and groups with ids of at least the given ones.
  static void DeleteNewElems(int firstGrp, int firstShl, int firstLyr);
  // floor(value x scale + 0.5) / scale.
  static double ModDouble(double value, double scale);

protected:
  // The text-line reader's push-back ring and the import bracket of the OBJ and STL formats.
  char m_ring[1024];
  int m_ringRead = 0;
  int m_ringWrite = 0;
  brModel *m_prevMdl = nullptr;
  int m_grpMark = 0;
  int m_shlMark = 0;
  int m_lyrMark = 0;
  int m_exportStep = 0;
  int m_faceLimit = 0;
};

// The Wavefront OBJ format's library (cell 4); only its construction is on the import road.
class brFileOBJ : public brFileBase {
public:
  brFileOBJ() {}
  int LibType() const override { return 4; }
};

#endif
