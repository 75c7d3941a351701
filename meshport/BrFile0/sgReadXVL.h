// The VRML 97 scene converter: walks the runtime's node tree and builds kernel elements, cameras,
// groups, surface-set and curve-sequence shells and material and texture records.
#ifndef SG_READ_XVL_H
#define SG_READ_XVL_H

#include <string>
#include <unordered_map>
#include <vector>

#include "brArray.h"
#include "brMatrix.h"

class SgNode;
class SgPartition;
class brModel;
class brGroup;
class brShell;
class brSfSet;
class brCvSeq;

// Reads the VRML 97 file at path into model (a new model when null) and returns the model; null when
// the parser refused the file or it held nothing that became a shell or a group. name, when given,
// names the wrapper group instead of path (the file the user named, when path is an unpacked copy).
// Kernel failures are brError exceptions; the read's history step is cancelled then, the previous
// model made current again and a model the read created deleted.
brModel *sgReadVRML(brModel *model, char const *path, double tol, int mode, char const *name = nullptr);

// One read: the node-to-record maps and the lists the scene walk keeps.
class sgVrmlReader {
public:
  sgVrmlReader(brModel *model, double tol, int mode) : m_model(model), m_tol(tol), m_mode(mode) {}

  brArray<brSfSet *> FaceSetToSfSets(SgNode *shape);
  brArray<brCvSeq *> LineSetToCvSeqs(SgNode *shape);
  brCvSeq *TextToCvSeq(SgNode *shape);
  // The shell count of the node and its descendants; out: the node's group or null.
  int GroupToGrp(SgNode *node, brGroup **out);
  brArray<brShell *> ShapesToShls(SgNode *node);
  brGroup *MakeGrp(SgNode *node);
  void MakeCamera(SgNode *viewpoint, bool newModel);
  void MarkViewerFollowers(SgPartition &part);
  void NameRecords();
  // Unites the sets and the sequences in joining modes 0 and 1 (mode 2 joins nothing).
  void Join(brArray<brSfSet *> &sfs, brArray<brCvSeq *> &cvs);
  // The shells of one shape added to the lists, marked invisible when hidden.
  void ShapeShells(SgNode *shape, bool hidden, brArray<brSfSet *> &sfs, brArray<brCvSeq *> &cvs);

  // Material and texture indices of an appearance (0: none); the texture matrix out.
  int MaterialIndex(SgNode *appearance);
  int TextureIndex(SgNode *appearance, brMatrix *trs, bool *hasTrs);

private:
  brModel *m_model;
  double m_tol;
  int m_mode;
  std::unordered_map<SgNode *, int> m_mtl, m_txt;
};

#endif
