// The XVL3 element handlers: the root, groups and shells with the elements that fill a shell's
// buffers (coordinates, stored tessellation, vertices, edges, faces), and the property elements
// (materials, textures).
#ifndef BR_SAX_ELEMS_H
#define BR_SAX_ELEMS_H

#include <map>
#include <string>
#include <vector>

#include "brArray.h"
#include "brGeomElem.h"
#include "brPolygon.h"
#include "brPolyln.h"
#include "brPropAttr.h"
#include "brPropData.h"
#include "brPtr.h"
#include "brSaxElem.h"

class brModel;
class brGroup;
class brShell;
class brEdge;
class brFace;
class brPoint;
class brSaxReadCtx;

// Registers every built-in handler with the context, in registration order.
void brSaxRegisterBuiltins(brSaxReadCtx *ctx);

class brSaxElemXVL3;
// The root handler at the bottom of the stack, or null.
brSaxElemXVL3 *brSaxRootOf(brSaxStack const &st);
// The blank-separated identifiers of a list text (backslash escapes, double-byte characters
// whole); empty identifiers (two blanks in a row) are kept as empty texts.
std::vector<std::string> brSaxSplitIds(char const *text);

// Identifier texts of one read: property records (kinds 1 to 7) and layers, shells and groups
// (their "_@UserID").
class brSaxIDTable : public brAtIDHash {
public:
  explicit brSaxIDTable(char const *name) : brAtIDHash(name) {}
  brAtData *Instance() const override { return new brSaxIDTable(AtName()); }
  char const *UserID(brModel *model, int code) const override;
};

class brSaxElemXVL3 : public brSaxElemBase {
public:
  explicit brSaxElemXVL3(brSaxReadCtx *ctx);
  ~brSaxElemXVL3() override;
  int ElemType() const override { return SAX_XVL3; }
  void Start(brSaxStack &st, xercesc::AttributeList &at) override;
  void End(brSaxStack &st) override;
  // Takes back what the read made and returns to idle.
  void Cancel();

  brModel *Model() const { return m_model; }
  xercesc::DOMElement *DomElem() const override { return m_dom; }
  brSaxIDTable *IDs() const { return static_cast<brSaxIDTable *>(static_cast<brAtData *>(m_ids)); }
  double ScaleRatio() const { return m_ratio; }

  // "Binary" data blocks of the read in document order, and the records (index | kind << 24)
  // whose block was not there yet when they were stored.
  struct Block {
    std::string id;
    int format = 0;
    brArray<char> data;
  };
  std::vector<Block> Blocks;
  brArray<int> Unresolved;
  Block const *FindBlock(char const *id) const;

  // Composite curves and surfaces defined with an "Id" in this document, by their number; a
  // number without an entry has none.
  std::map<int, brCurve> CvTab;
  std::map<int, brSurface> SfTab;

private:
  void Clear();

  int m_version;
  double m_scale;
  brArray<double> m_shellBox, m_groupBox, m_visBox, m_barScale;
  int m_tsType, m_divNum, m_barMode;
  double m_divTol;
  char *m_barTitle;

  brModel *m_model = nullptr;
  brModel *m_prev = nullptr;
  bool m_newModel = false;
  int m_grpMark = 0, m_shlMark = 0, m_lyrMark = 0;
  double m_ratio = 1.0;
  brPtr<brAtData> m_ids;
  xercesc::DOMElement *m_dom = nullptr;
};

class brSaxElemGroup : public brSaxElemBase {
public:
  explicit brSaxElemGroup(brSaxReadCtx *ctx);
  ~brSaxElemGroup() override;
  int ElemType() const override { return SAX_GROUP; }
  void Start(brSaxStack &st, xercesc::AttributeList &at) override;
  void End(brSaxStack &st) override;
  void RootStart(brSaxElemBase *) override;

  // The group of the innermost open "Group" element, or null.
  brGroup *Innermost() const;
  void MarkSkipped();
  void AddPending(brPtr<brAtData> const &a) { m_pending.Insert(a, -1); }

private:
  char *m_id, *m_ref, *m_url;
  int m_type, m_vis, m_axis;
  brMatrix m_mat;
  brArray<brGroup *> m_groups;
  brArray<brPtr<brAtData>> m_pending;
};

class brSaxElemShell : public brSaxElemBase {
public:
  explicit brSaxElemShell(brSaxReadCtx *ctx);
  ~brSaxElemShell() override;
  int ElemType() const override { return SAX_SHELL; }
  void Start(brSaxStack &st, xercesc::AttributeList &at) override;
  void End(brSaxStack &st) override;

  // Point list of the shell: polygon points of a surface shell, edge points of a curve shell.
  brArray<brVector> &Points() { return SfKind >= 0 ? Pg.GetPnt_() : Ed.GetPnt_(); }

  int SfKind = -1, CvKind = -1;
  bool CtrlMesh = false, HasIds = false;
  brPolygon Pg;
  // Face records read; (record, size) of each record of more than one loop, any other record
  // being one loop up to its -1 in the index list.
  int FaceRecs = 0;
  brArray<int> LoopRecs;
  brPolyln Ed;
  brArray<brCurve> EdCurves;   // sparse: only runs whose curve was given
  brArray<int> EdCurveRun;     // the run of each entry of EdCurves
  int EdRuns = 0;
  brArray<brSurface> FcSurfaces;  // sparse: only face records whose surface was given
  brArray<int> FcSurfaceRec;      // the face record of each entry of FcSurfaces
  // The curve record of the last edge run and the surface record of the last face record,
  // made empty when the run or record has none yet.
  brCurve &LastRunCurve();
  brSurface &LastFaceSurface();
  brArray<int> VxPoints, RmPoints;
  // Attributes in groups, each ended by a null entry. FcAttrs holds groups only for the face
  // records that have attributes, FcAttrRec the record of each such group: a mesh of a million
  // faces without attributes keeps no million empty groups.
  brArray<brPtr<brAtData>> ShlAttrs, FcAttrs, EdAttrs, StartAttrs, EndAttrs, VxAttrs;
  brArray<int> FcAttrRec;

private:
  // Each builds the element's shells and fills pts with the kernel point of every point index.
  brArray<brShell *> BuildSurface(brModel *m, brSaxElemXVL3 *root, brArray<brPoint *> &pts);
  brArray<brShell *> BuildCurve(brModel *m, brSaxElemXVL3 *root, brArray<brPoint *> &pts);
  void SetEdgeRuns(bool surface, brArray<brPoint *> const &pts, brArray<brVector> const &pp,
                   brSaxElemXVL3 *root);
  void SetFaceSurface(brFace *f, brSurface &rec);
  void RemoveVertices(brArray<brPoint *> &pts);

  int m_type;
  char *m_id, *m_dimStr;
  int m_vis;
  brVector m_linkPos, m_dimPos;
  int m_linkGiven, m_dimGiven;
  double m_oRnd, m_crease, m_divTol, m_catMax;
  int m_tsType, m_divNum, m_crd;
};

// "XYZ", "UV", "RGB", "Coord", "Normal", "TexCoord", "Color": vector runs in character data.
class brSaxElemVectors : public brSaxElemBase {
public:
  brSaxElemVectors(char const *name, brSaxReadCtx *ctx, int type)
      : brSaxElemBase(name, ctx), m_type(type) {}
  int ElemType() const override { return m_type; }
  void Start(brSaxStack &, xercesc::AttributeList &) override { m_parts = m_stop = false; }
  void Chars(brSaxStack &st, brXCh const *t, int n) override;
  // A shell's lists of points, texture coordinates and colours are read as their text arrives.
  int CharsPart(brSaxStack &st, brXCh *t, int n) override;

private:
  // The shell's list this element's text fills and its numbers per vector, or null.
  brArray<brVector> *ShellList(brSaxStack const &st, int *k) const;

  int m_type;
  bool m_parts = false;  // the run's front has been read
  bool m_stop = false;   // the run stopped holding vectors
};

// "Polygon" and "Polyline": stored tessellation of the enclosing face or edge.
class brSaxElemStored : public brSaxElemBase {
public:
  brSaxElemStored(char const *name, brSaxReadCtx *ctx, int type);
  int ElemType() const override { return m_type; }
  void Start(brSaxStack &st, xercesc::AttributeList &at) override;
  void End(brSaxStack &st) override;

private:
  int m_type;
  brArray<int> m_ix;
};

// "Vertices", "Edges", "Faces": a common attribute list for every member inside.
class brSaxElemMembers : public brSaxElemBase {
public:
  brSaxElemMembers(char const *name, brSaxReadCtx *ctx, int type)
      : brSaxElemBase(name, ctx), m_type(type) {}
  int ElemType() const override { return m_type; }
  void Start(brSaxStack &, xercesc::AttributeList &) override { Common.Clear(); }
  brArray<brPtr<brAtData>> Common;

private:
  int m_type;
};

class brSaxElemVtx : public brSaxElemBase {
public:
  explicit brSaxElemVtx(brSaxReadCtx *ctx);
  int ElemType() const override { return SAX_VTX; }
  void Start(brSaxStack &st, xercesc::AttributeList &at) override;
  void End(brSaxStack &st) override;

private:
  int m_ix, m_tmp;
  brPtr<brAtData> m_rnd, m_id;
};

class brSaxElemEdge : public brSaxElemBase {
public:
  explicit brSaxElemEdge(brSaxReadCtx *ctx);
  int ElemType() const override { return SAX_EDGE; }
  void Start(brSaxStack &st, xercesc::AttributeList &at) override;
  void End(brSaxStack &st) override;
  brPtr<brAtData> Stored;  // "E!PlnIni" of a "Polyline" inside

private:
  int const *m_ix, *m_vec;
  int m_nIx, m_nVec;
  brPtr<brAtData> m_wRnd, m_sRnd, m_eRnd, m_id;
};

class brSaxElemFace : public brSaxElemBase {
public:
  explicit brSaxElemFace(brSaxReadCtx *ctx);
  int ElemType() const override { return SAX_FACE; }
  void Start(brSaxStack &st, xercesc::AttributeList &at) override;
  void End(brSaxStack &st) override;
  brPtr<brAtData> Stored;  // "F!PlgIni" of a "Polygon" inside

private:
  int const *m_ix, *m_nx, *m_tx, *m_cx;
  int m_nIx, m_nNx, m_nTx, m_nCx;
  int m_ng, m_each;
  brPtr<brAtData> m_id;
  bool m_active = false;
};

// "CvCmp" and "SfCmp": the exact curve of the current edge and the exact surface of the current
// face, described by parameters and point indices, or referring to one defined earlier in the
// document under a number ("Id", "Ref").
class brSaxElemCvCmp : public brSaxElemBase {
public:
  explicit brSaxElemCvCmp(brSaxReadCtx *ctx);
  ~brSaxElemCvCmp() override;
  int ElemType() const override { return SAX_CVCMP; }
  void Start(brSaxStack &st, xercesc::AttributeList &at) override;

private:
  brArray<double> m_t;
  int const *m_p, *m_dp;
  int m_nP, m_nDp;
  char *m_id, *m_ref;
  int m_xp;
};

class brSaxElemSfCmp : public brSaxElemBase {
public:
  explicit brSaxElemSfCmp(brSaxReadCtx *ctx);
  ~brSaxElemSfCmp() override;
  int ElemType() const override { return SAX_SFCMP; }
  void Start(brSaxStack &st, xercesc::AttributeList &at) override;

private:
  brArray<double> m_u, m_v;
  int const *m_p, *m_du, *m_dv, *m_duv;
  int m_nP, m_nDu, m_nDv, m_nDuv;
  char *m_id, *m_ref;
  int m_xp;
};

// The number of a composite "Id" or "Ref" text: the decimal number after its first three
// characters; brErrInvFormat for a shorter text or a number outside 0 .. 2^24 - 1.
int brSaxCompoNumber(char const *text, char const *src);

// ---- property elements -----------------------------------------------------------------------

class brSaxElemProp : public brSaxElemBase {
public:
  brSaxElemProp(char const *name, brSaxReadCtx *ctx);
  ~brSaxElemProp() override;
  bool IsProp() const override { return true; }
  void RootStart(brSaxElemBase *root) override;
  void Start(brSaxStack &st, xercesc::AttributeList &at) override;
  void End(brSaxStack &st) override;
  void RootEnd(brSaxElemBase *root) override;

  // An element that may stand once only; none of the property elements is.
  virtual bool IsSingle() const { return false; }
  // The matrix that the element's unregistered attributes fill as one transform (with the
  // projection type), or null; the built-in elements have none, extension handlers may.
  virtual brMatrix *TransformTarget() { return nullptr; }
  // The matrix list that the element's unregistered attributes fill as transforms, or null.
  virtual brArray<brMatrix> *TransformsTarget() { return nullptr; }
  virtual int PropKind() const = 0;
  virtual char const *DefaultPrefix() const = 0;
  // Table size now (current) or at root start.
  virtual int Count(bool current) const;
  virtual int MergeCount() const { return m_mergeCount; }
  // Record i of the model's table, null unless 0 < i < size.
  virtual brPropData const *Record(int i) const = 0;
  // Remember the table size now as the count at root start, or as the merge base count.
  virtual void NoteCount();
  virtual void NoteMergeCount();
  virtual int Store(int index, int mode, brSaxElemBase *root) = 0;
  virtual brPtr<brAtData> MakeRefAttr(int index) const;
  virtual void ResolveBinaries(brSaxElemBase *) {}
  virtual char const *TabName() const = 0;
  virtual char const *IdxName() const = 0;
  virtual void SetRecordName(int i, char const *name) = 0;
  // The class's prefix followed by a number above 0 and nothing else.
  bool IsDefaultName(char const *name) const;

  // An "Attribute" inside the element: the record's attribute (the last one given wins).
  void SetRecordAttr(brPtr<brAtData> const &a) { m_recAttr = a; }
  // The number of a default name ("_Mtl3"), 0 for any other name; brErrInvFormat for a
  // number too large to place.
  int DefaultNumber(char const *name) const;
  static long NumberedName(char const *name);

protected:
  brModel *Model() const;
  char *m_id = nullptr, *m_ref = nullptr;
  brPtr<brAtData> m_recAttr;
  int m_count = 0, m_mergeCount = 0;
};

class brSaxElemMaterial : public brSaxElemProp {
public:
  explicit brSaxElemMaterial(brSaxReadCtx *ctx);
  int ElemType() const override { return SAX_MATERIAL; }
  int PropKind() const override { return 2; }
  char const *DefaultPrefix() const override { return "_Mtl"; }
  char const *TabName() const override { return "M!MtlTab"; }
  char const *IdxName() const override { return "_@MtlIdx"; }
  brPropData const *Record(int i) const override;
  int Store(int index, int mode, brSaxElemBase *root) override;
  void SetRecordName(int i, char const *name) override;

private:
  double m_amb, m_shin, m_trs;
  brVector m_dif, m_emi, m_spc;
};

// "Texture" and "EnvTexture": one record class, two tables.
class brSaxElemTextureBase : public brSaxElemProp {
public:
  // What tells the two elements apart.
  struct Kind {
    int elemType, propKind;
    char const *prefix, *tabName, *idxName;
  };
  brSaxElemTextureBase(char const *name, brSaxReadCtx *ctx, Kind const &kind);
  ~brSaxElemTextureBase() override;
  int ElemType() const override { return m_kind.elemType; }
  int PropKind() const override { return m_kind.propKind; }
  char const *DefaultPrefix() const override { return m_kind.prefix; }
  char const *TabName() const override { return m_kind.tabName; }
  char const *IdxName() const override { return m_kind.idxName; }
  brPropData const *Record(int i) const override;
  int Store(int index, int mode, brSaxElemBase *root) override;
  void SetRecordName(int i, char const *name) override;
  void ResolveBinaries(brSaxElemBase *root) override;

private:
  Kind m_kind;
  char *m_url, *m_bin;
  int m_repS, m_repT, m_mapping, m_file;
  double m_blend;
};

class brSaxElemTexture : public brSaxElemTextureBase {
public:
  explicit brSaxElemTexture(brSaxReadCtx *ctx)
      : brSaxElemTextureBase("Texture", ctx, {SAX_TEXTURE, 3, "_Txt", "M!TxtTab", "F@TxtIdx"}) {}
};

class brSaxElemEnvTexture : public brSaxElemTextureBase {
public:
  explicit brSaxElemEnvTexture(brSaxReadCtx *ctx)
      : brSaxElemTextureBase("EnvTexture", ctx, {SAX_ENVTEXTURE, 4, "_Env", "M!EnvTab", "F@EnvIdx"}) {}
};

// ---- layers, coordinate systems, attributes, texture placement ------------------------------

class brLayer;

class brSaxElemLayer : public brSaxElemBase {
public:
  explicit brSaxElemLayer(brSaxReadCtx *ctx);
  ~brSaxElemLayer() override;
  int ElemType() const override { return SAX_LAYER; }
  void RootStart(brSaxElemBase *) override;
  void Start(brSaxStack &st, xercesc::AttributeList &at) override;
  void End(brSaxStack &st) override;
  void AddPending(brPtr<brAtData> const &a) {
    if (m_layers.Size() > 0) m_pending.Insert(a, -1);
  }

private:
  char *m_id, *m_groups, *m_shells;
  int m_vis;
  brArray<int> m_order;
  brArray<brLayer *> m_layers;
  brArray<brPtr<brAtData>> m_pending;
};

class brSaxElemCrdSys : public brSaxElemBase {
public:
  explicit brSaxElemCrdSys(brSaxReadCtx *ctx) : brSaxElemBase("CrdSys", ctx) {}
  int ElemType() const override { return SAX_CRDSYS; }
  void Start(brSaxStack &st, xercesc::AttributeList &at) override;

private:
  brMatrix m_mat;
};

class brSaxElemAttribute : public brSaxElemBase {
public:
  explicit brSaxElemAttribute(brSaxReadCtx *ctx);
  ~brSaxElemAttribute() override;
  int ElemType() const override { return SAX_ATTRIBUTE; }
  void Start(brSaxStack &st, xercesc::AttributeList &at) override;
  void Chars(brSaxStack &st, brXCh const *t, int n) override;

private:
  // Hands the attribute to the element that owns it; false when there is none.
  bool HandOn(brSaxStack const &st, int parentAt, brPtr<brAtData> const &a);
  char *m_class, *m_type, *m_key, *m_value;
  brPtr<brAtData> m_proto;
};

// "TextureProjection" and "TextureTransform": one matrix attribute for the open face, or for
// every later face of the open "Faces" block.
class brSaxElemTxtPlace : public brSaxElemBase {
public:
  brSaxElemTxtPlace(char const *name, brSaxReadCtx *ctx, int type);
  int ElemType() const override { return m_type; }

protected:
  // Wraps the matrix in the attribute and hands it to the open face or "Faces" block.
  void Place(brSaxStack const &st, brMatrix const &mat, brPtr<brAtData> const &a);

private:
  int m_type;
};

// "TextureProjection": the projection type and frame of a face's texture mapping ("F@TxtPrj").
class brSaxElemTextureProjection : public brSaxElemTxtPlace {
public:
  explicit brSaxElemTextureProjection(brSaxReadCtx *ctx);
  void Start(brSaxStack &st, xercesc::AttributeList &at) override;
};

// "TextureTransform": the 2-D transform of a face's texture coordinates ("F@TxtTrs").
class brSaxElemTextureTransform : public brSaxElemTxtPlace {
public:
  explicit brSaxElemTextureTransform(brSaxReadCtx *ctx);
  void Start(brSaxStack &st, xercesc::AttributeList &at) override;

private:
  brVector m_center, m_scale, m_trans;
  double m_rot;
};

// ---- lights, viewpoints, positions, links, data blocks ------------------------------------------

class brSaxElemLight : public brSaxElemProp {
public:
  explicit brSaxElemLight(brSaxReadCtx *ctx);
  int ElemType() const override { return SAX_LIGHT; }
  int PropKind() const override { return 6; }
  char const *DefaultPrefix() const override { return "_Lit"; }
  char const *TabName() const override { return "M!LitTab"; }
  char const *IdxName() const override { return "G@LitIdx"; }
  brPropData const *Record(int i) const override;
  int Store(int index, int mode, brSaxElemBase *root) override;
  void SetRecordName(int i, char const *name) override;

private:
  int m_type, m_crd, m_on;
  brVector m_pos, m_axis, m_col, m_att;
  double m_angle, m_amb, m_int, m_rad, m_beam, m_cut;
};

class brSaxElemViewpoint : public brSaxElemProp {
public:
  explicit brSaxElemViewpoint(brSaxReadCtx *ctx);
  int ElemType() const override { return SAX_VIEWPOINT; }
  int PropKind() const override { return 5; }
  char const *DefaultPrefix() const override { return "_Cam"; }
  char const *TabName() const override { return "M!CamTab"; }
  char const *IdxName() const override { return "G@CamIdx"; }
  brPropData const *Record(int i) const override;
  int Store(int index, int mode, brSaxElemBase *root) override;
  void SetRecordName(int i, char const *name) override;
  brArray<brMatrix> *TransformsTarget() override { return &m_mats; }
  void RootStart(brSaxElemBase *root) override;
  void RootEnd(brSaxElemBase *root) override;

private:
  struct Note {
    int index;
    std::string lists[4];
  };
  void Remember(int index);
  double m_fov, m_angle, m_dist, m_near, m_far;
  brVector m_pos, m_axis;
  int m_bind;
  char *m_lists[4];  // groups on, groups off, shells on, shells off
  brArray<brMatrix> m_mats;
  std::vector<Note> m_notes;
};

class brSaxElemPosition : public brSaxElemProp {
public:
  explicit brSaxElemPosition(brSaxReadCtx *ctx);
  int ElemType() const override { return SAX_POSITION; }
  int PropKind() const override { return 7; }
  char const *DefaultPrefix() const override { return "_Pos"; }
  char const *TabName() const override { return "M!PosTab"; }
  char const *IdxName() const override { return "_@PosIdx"; }
  brPropData const *Record(int i) const override;
  int Store(int index, int mode, brSaxElemBase *root) override;
  void SetRecordName(int i, char const *name) override;
  brPtr<brAtData> MakeRefAttr(int) const override { return brPtr<brAtData>(); }
  brArray<brMatrix> *TransformsTarget() override { return &m_mats; }
  void RootStart(brSaxElemBase *root) override;
  void RootEnd(brSaxElemBase *root) override;

private:
  struct Note {
    int index;
    std::vector<std::string> groups, ids;
    bool hasIds;
    brArray<brMatrix> mats;
  };
  char *m_groups, *m_ids;
  brArray<brMatrix> m_mats;
  std::vector<Note> m_notes;
};

class brSaxElemLink : public brSaxElemProp {
public:
  explicit brSaxElemLink(brSaxReadCtx *ctx);
  int ElemType() const override { return SAX_LINK; }
  int PropKind() const override { return 1; }
  char const *DefaultPrefix() const override { return "_Lnk"; }
  char const *TabName() const override { return "M!LnkTab"; }
  char const *IdxName() const override { return "_@LnkIdx"; }
  brPropData const *Record(int i) const override;
  int Store(int index, int mode, brSaxElemBase *root) override;
  void SetRecordName(int i, char const *name) override;
  void ResolveBinaries(brSaxElemBase *root) override;

private:
  char *m_href, *m_str, *m_imgUrl, *m_imgBin;
  int m_show, m_imgFile;
};

class brSaxElemBinary : public brSaxElemBase {
public:
  explicit brSaxElemBinary(brSaxReadCtx *ctx);
  int ElemType() const override { return SAX_BINARY; }
  void Start(brSaxStack &st, xercesc::AttributeList &at) override;
  void Chars(brSaxStack &st, brXCh const *t, int n) override;

private:
  char *m_id;
  int m_format;
};

class brSaxElemBinaries : public brSaxElemBase {
public:
  explicit brSaxElemBinaries(brSaxReadCtx *ctx) : brSaxElemBase("Binaries", ctx) {}
  int ElemType() const override { return SAX_BINARIES; }
  void End(brSaxStack &st) override;
};

#endif
