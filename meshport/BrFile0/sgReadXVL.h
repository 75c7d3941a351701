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

// The steps of the read. Each builds in the world's current model; during a read they share its
// material and texture records (a node reached twice gives one record), called alone each call
// makes its own.
//
// The surface sets of a shape whose geometry is an indexed face set; empty for any other node.
brArray<brSfSet *> sgFaceSetToSfSets(SgNode *node);
// The curve sequences of a shape whose geometry is an indexed line set; empty for any other node.
brArray<brCvSeq *> sgLineSetToCvSeqs(SgNode *node);
// The link shell's curve sequence of a shape whose geometry is a text; null for any other node.
brCvSeq *sgTextToCvSeq(SgNode *node);
// Converts a grouping node and its descendants; out receives the node's group or null. The result
// is the number of shells made for the node's shapes and, added up, for its descendants'.
int sgGroupToGrp(SgNode *node, double tol, int mode, brGroup **out);
// The shells of the node's direct shape children, joined for the Group family unless mode is 2.
brArray<brShell *> sgShapesToShls(SgNode *node, double tol, int mode);
// The kernel group of a grouping node: its user id and, for a transform, its matrix.
brGroup *sgMakeGrp(SgNode *node);

// One read: the node-to-record maps the steps above share. While one exists it is the read in
// progress that the steps use (the file class runs one read at a time, under its mutex).
class sgVrmlReader {
public:
  explicit sgVrmlReader(brModel *model);
  ~sgVrmlReader();
  sgVrmlReader(sgVrmlReader const &) = delete;
  sgVrmlReader &operator=(sgVrmlReader const &) = delete;

  // The read in progress, or null.
  static sgVrmlReader *Current();

  brArray<brSfSet *> FaceSetToSfSets(SgNode *shape);
  brArray<brCvSeq *> LineSetToCvSeqs(SgNode *shape);
  brCvSeq *TextToCvSeq(SgNode *shape);
  int GroupToGrp(SgNode *node, double tol, int mode, brGroup **out);
  brArray<brShell *> ShapesToShls(SgNode *node, double tol, int mode);
  brGroup *MakeGrp(SgNode *node);
  void MakeCamera(SgNode *viewpoint, bool newModel);
  void MarkViewerFollowers(SgPartition &part);
  void NameRecords();
  // Unites the sets and the sequences in joining modes 0 and 1 (mode 2 joins nothing).
  static void Join(brArray<brSfSet *> &sfs, brArray<brCvSeq *> &cvs, double tol, int mode);
  // The shells of one shape added to the lists, marked invisible when hidden.
  static void ShapeShells(SgNode *shape, bool hidden, brArray<brSfSet *> &sfs, brArray<brCvSeq *> &cvs);

  // Material and texture indices of an appearance (0: none); the texture matrix out.
  int MaterialIndex(SgNode *appearance);
  int TextureIndex(SgNode *appearance, brMatrix *trs, bool *hasTrs);

private:
  brModel *m_model;
  sgVrmlReader *m_outer;
  std::unordered_map<SgNode *, int> m_mtl, m_txt;
};

#endif
