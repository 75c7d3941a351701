// The conversion of the model a load read into kernel shapes, materials, textures and boxes. Faces
// are tessellated into triangles placed in world coordinates (group matrices applied); hidden
// elements ("_!VisOff") are left out.
#ifndef SHAPE_CONVERTER_H
#define SHAPE_CONVERTER_H

#include <map>
#include <string>

#include "brMatrix.h"
#include "brTopo.h"
#include "katArray.h"

class LoadContext;
class brPolygon;
class kaxShape;
class kaxSimpleBox;
class kaxTextureData;

class ShapeConverter {
public:
  explicit ShapeConverter(LoadContext *lc) : m_lc(lc) {}
  ~ShapeConverter() { Clear(); }
  ShapeConverter(ShapeConverter const &) = delete;
  ShapeConverter &operator=(ShapeConverter const &) = delete;

  kaxShape *MakeShape();
  katArray<kaxSimpleBox *> *MakeBoxes();

  bool ShellToShape(kaxShape &shape, brShell *shell);
  void ShellPartToShape(kaxShape &shape, brShell *shell, brMatrix const &m);
  // The material priority text of a model, read once per run of faces.
  enum class Priority { None, Upper, Lower, Face };
  static Priority PriorityKind(char const *priority);
  int MaterialByPriority(brFace *face, brShell *shell, brGrpPath const &path, Priority priority);
  void AddPolygon(kaxShape &shape, brPolygon const &pg, int m, int t);
  // With the shape's material entries already looked up (MaterialIDs). Turned: each triangle takes
  // its corners in the reverse order (a polygon placed by a mirroring matrix).
  void AddPolygon(kaxShape &shape, brPolygon const &pg, int materialId, int texturedId, int t,
                  bool turned = false);
  void MaterialIDs(kaxShape &shape, int m, int t, int *materialId, int *texturedId);
  unsigned TextureMaterial(kaxShape &shape, int t, int textureId, bool loadedNow);
  // True when loaded just now (or when the record is missing); the id -1 when there is none.
  bool LoadTexture(int t, int *textureId);

  bool GroupToBoxes(kaxSimpleBox *parent, brGroup *group, brMatrix m, kaxShape &loose);
  void GroupToShape(kaxShape &shape, brGroup *group, brMatrix m);
  bool HasBoxChild(brGroup *group);
  bool HasBoxDescendant(brGroup *group);
  kaxSimpleBox *NewBox();
  bool SetBoxShape(kaxSimpleBox *box, kaxShape *shape);

private:
  using Cache = std::map<std::string, unsigned>;
  void Clear();
  // Before a conversion: the group tree in its regular form, equal texture records merged.
  void Prepare(brModel *model);
  void Reserve(kaxShape &shape, brModel *model);
  Cache &Materials() { return m_loose ? m_looseMtl : m_shapeMtl; }
  void Faces(kaxShape &shape, brShell *shell, brMatrix const &m, brGrpPath const &path);
  // The division settings of the load (4, 1, 0.0 without one).
  void Division(int *num, int *mode, double *tol) const;

  LoadContext *m_lc;
  bool m_loose = false;
  Cache m_shapeMtl, m_looseMtl, m_texture;
};

// The smallest power of two, from 1, that is not below n.
unsigned NextPow2(unsigned n);

#endif
