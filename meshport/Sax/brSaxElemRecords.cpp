// Property elements with records of their own kinds: "Light", "Viewpoint" (with the groups and
// shells it switches, found when the root ends), "Position" (groups placed by matrices, found
// when the root ends) and "Link"; "Binary" data blocks and "Binaries", whose end completes the
// records that named blocks read after them.
#include <xercesc/sax/AttributeList.hpp>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <numbers>
#include <string>
#include <vector>

#include "brError.h"
#include "brModel.h"
#include "brPropOp.h"
#include "brSaxElems.h"
#include "brSaxPropTab.h"
#include "brTopo.h"
#include "brWorld.h"

using namespace brSaxProp;

namespace {

// Turns lights, viewpoints, positions, links and binary blocks into model data. For each property
// element, Store works out the values, scaling lengths by the root's ratio where there are any,
// and places the record through the shared table helpers. References to things that may come later
// are put off: viewpoints and positions keep notes that RootEnd turns into group and shell
// numbers, and links whose blocks are missing are listed on the root. Binary elements append
// blocks to the root, and the end of their container triggers the completion of the waiting
// records.
constexpr char kSrc[] = "brSaxElemRecords";
constexpr double kPi = std::numbers::pi;

char const *const kLitTypes[] = {"directional", "point", "spot", "user", nullptr};
int const kLitTypeValues[] = {0, 1, 2, 15};
char const *const kLitCrd[] = {"camera", "world", "group", nullptr};
int const kLitCrdValues[] = {0, 16, 32};
char const *const kOn[] = {"false", "true", nullptr};
int const kOnValues[] = {0, 256};
char const *const kFalseTrue[] = {"false", "true", nullptr};
char const *const kShow[] = {"none", "name", "url", "string", nullptr};
char const *const kImgFiles[] = {"PIXEL", "pixel", "JPEG", "jpeg", "PNG", "png",
                                 "BMP",   "bmp",   "TIFF", "tiff", nullptr};
int const kImgFileValues[] = {4096, 4096, 4112, 4112, 4128, 4128, 4144, 4144, 4160, 4160};
char const *const kBinFormats[] = {"TEXT", "text", "PIXEL", "pixel", "JPEG", "jpeg", "PNG",
                                   "png",  "BMP",  "bmp",   "TIFF",  "tiff", nullptr};
int const kBinFormatValues[] = {-1, -1, 0, 0, 1, 1, 2, 2, 3, 3, 4, 4};

// A direction of unit length, or the zero vector for one too short to have a direction.
brVector Unit(brVector const &a) {
  // Without current tolerances 1e-6 is used. Comparing squares avoids a root and also keeps a zero
  // vector from reaching the division.
  double tol = brCurEps ? brCurEps->DistTol() : 1e-6;
  double l2 = a * a;
  if (l2 <= tol * tol) return brVector(0, 0, 0);
  return a / std::sqrt(l2);
}

// Translations follow the root's scale ratio; rotations and scales do not.
void ScaleMoves(brArray<brMatrix> &mats, double ratio) {
  // Row 3 holds the translation. The matrices are changed in place, so a caller that needs the
  // values as read must copy them first.
  for (int i = 0; i < mats.Size(); i++)
    for (int k = 0; k < 3; k++) mats[i].M_(3, k) *= ratio;
}

// The base text that resolves a relative "url" or "href" of a record.
char *Resolved(brSaxReadCtx *c, char const *r) {
  if (!r) return nullptr;
  brPropOp *op = brPropOp::Cur();
  brModel *m = CurModel();
  char const *base = nullptr;
  if (c->TargetModel() && m && op->GetTxtURL(m))
    base = op->GetTxtURL(m);
  else if (c->BaseURL()[0])
    base = c->BaseURL();
  // The caller frees the result; null tells it to use the text as written.
  return base ? brFileXVL3Impl::RelativeURL(base, c->DocPath(), r, 1) : nullptr;
}

// Falls back to the text as written when nothing was resolved, and to an empty string for null, so
// callers get a value they need not free.
std::string ResolvedText(brSaxReadCtx *c, char const *r) {
  char *t = Resolved(c, r);
  std::string out = t ? t : (r ? r : "");
  std::free(t);
  return out;
}

// The group a key names, unless it is the first group of a linked document being read.
brGroup *GroupOf(brSaxReadCtx *c, brModel *m, int key) {
  // A failed lookup gives no group, so callers can pass Find's result on without testing it.
  if (key <= 0) return nullptr;
  brGroup *g = m->FindGrp(key & 0xFFFFFF);
  if (g && c->MergeMode() == 0x40 && c->LinkTarget() && g == c->FirstGroup()) return nullptr;
  return g;
}

}  // namespace

// ---- Light ------------------------------------------------------------------------------------

brSaxElemLight::brSaxElemLight(brSaxReadCtx *ctx) : brSaxElemProp("Light", ctx) {
  AddAttr(new brSaxAttrEnum("type", &m_type, kLitTypes, kLitTypeValues, 0));
  AddAttr(new brSaxAttrVector("position", &m_pos, brVector(0, 0, 0), 3));
  AddAttr(new brSaxAttrRotation("orientation", &m_axis, &m_angle, brVector(0, 0, 1), 0.0));
  AddAttr(new brSaxAttrReal("ambientIntensity", &m_amb, 0.0));
  AddAttr(new brSaxAttrVector("color", &m_col, brVector(1, 1, 1), 3));
  AddAttr(new brSaxAttrReal("intensity", &m_int, 1.0));
  AddAttr(new brSaxAttrVector("attenuation", &m_att, brVector(1, 0, 0), 3));
  AddAttr(new brSaxAttrReal("radius", &m_rad, 100.0));
  AddAttr(new brSaxAttrReal("beamWidth", &m_beam, kPi / 2));
  AddAttr(new brSaxAttrReal("cutOffAngle", &m_cut, kPi / 4));
  AddAttr(new brSaxAttrEnum("coordSystem", &m_crd, kLitCrd, kLitCrdValues, 0));
  AddAttr(new brSaxAttrEnum("on", &m_on, kOn, kOnValues, 256));
}

brPropData const *brSaxElemLight::Record(int i) const {
  return RecordOf<brLight>(CurModel(), TabName(), i);
}

void brSaxElemLight::SetRecordName(int i, char const *name) { RenameRecord<brLight>(*this, i, name); }

int brSaxElemLight::Store(int index, int mode, brSaxElemBase *rootBase) {
  if (mode == 2) return index;
  brSaxElemXVL3 *root = static_cast<brSaxElemXVL3 *>(rootBase);
  brVector pos = m_pos, axis = m_axis, col = m_col, att = m_att;
  double angle = m_angle, amb = m_amb, inten = m_int, rad = m_rad, beam = m_beam, cut = m_cut;
  // What a kind of light cannot use takes its default.
  if (m_type == 0) {
    pos = brVector(0, 0, 0);
    att = brVector(1, 0, 0);
    rad = 100;
    beam = kPi / 2;
    cut = kPi / 4;
  } else if (m_type == 1) {
    axis = brVector(0, 0, 1);
    angle = 0;
    beam = kPi / 2;
    cut = kPi / 4;
  } else if (m_type == 15) {
    // For this type only the position, orientation, coordinate system and on state still come from
    // the file.
    amb = 0;
    col = brVector(1, 1, 1);
    inten = 1;
    att = brVector(1, 0, 0);
    rad = 100;
    beam = kPi / 2;
    cut = kPi / 4;
  }
  double ratio = root ? root->ScaleRatio() : 1.0;
  // Position and radius are lengths and follow the root's scale; attenuation, color and angles do
  // not. A position 2 along x with a ratio of 1000 is stored as 2000.
  pos = pos * ratio;
  rad *= ratio;
  axis = Unit(axis);
  cut = SnapAngle(cut);
  beam = SnapAngle(beam);
  angle = SnapAngle(angle);
  // Type, coordinate system and on state occupy separate bits of one number: a spot light in world
  // coordinates that is on gives 256 | 16 | 2 = 274.
  brLight rec(m_id, m_on | m_crd | m_type, pos, axis, angle, amb, col, inten, att, rad, beam, cut);
  if (m_recAttr) rec.SetPropAttr(m_recAttr);
  return PlaceRecord(*this, rec, index, mode);
}

// ---- Viewpoint --------------------------------------------------------------------------------

brSaxElemViewpoint::brSaxElemViewpoint(brSaxReadCtx *ctx) : brSaxElemProp("Viewpoint", ctx) {
  AddAttr(new brSaxAttrReal("fieldOfView", &m_fov, kPi / 4));
  AddAttr(new brSaxAttrVector("position", &m_pos, brVector(0, 0, 10), 3));
  AddAttr(new brSaxAttrRotation("orientation", &m_axis, &m_angle, brVector(0, 0, 1), 0.0));
  AddAttr(new brSaxAttrReal("distance", &m_dist, 10.0));
  AddAttr(new brSaxAttrReal("nearClip", &m_near, 0.0));
  AddAttr(new brSaxAttrReal("farClip", &m_far, 0.0));
  AddAttr(new brSaxAttrEnum("bind", &m_bind, kFalseTrue, nullptr, 0));
  static char const *const names[4] = {"groupOn", "groupOff", "shellOn", "shellOff"};
  for (int i = 0; i < 4; i++) AddAttr(new brSaxAttrString(names[i], &m_lists[i]));
}

brPropData const *brSaxElemViewpoint::Record(int i) const {
  return RecordOf<brCamera>(CurModel(), TabName(), i);
}

void brSaxElemViewpoint::SetRecordName(int i, char const *name) {
  RenameRecord<brCamera>(*this, i, name);
}

void brSaxElemViewpoint::RootStart(brSaxElemBase *root) {
  brSaxElemProp::RootStart(root);
  m_notes.clear();
}

// Keeps the four lists as text, because the groups and shells they name may be read after the
// viewpoint. An attribute that was not given becomes an empty text and adds nothing later.
void brSaxElemViewpoint::Remember(int index) {
  Note n;
  n.index = index;
  for (int i = 0; i < 4; i++) n.lists[i] = m_lists[i] ? m_lists[i] : "";
  m_notes.push_back(n);
}

int brSaxElemViewpoint::Store(int index, int mode, brSaxElemBase *rootBase) {
  // The earlier record is kept, but the lists of this element are still noted for it and applied
  // in RootEnd.
  if (mode == 2) {
    Remember(index);
    return index;
  }
  brSaxElemXVL3 *root = static_cast<brSaxElemXVL3 *>(rootBase);
  double ratio = root ? root->ScaleRatio() : 1.0;
  // Scaling works in place, so it is done on a copy and m_mats keeps the values read.
  brArray<brMatrix> mats = m_mats.Copy();
  ScaleMoves(mats, ratio);
  brArray<int> none;
  brCamera rec(m_id, m_fov, m_pos * ratio, Unit(m_axis), SnapAngle(m_angle), m_dist * ratio,
               m_near * ratio, m_far * ratio, mats, none, none, none, none);
  if (m_recAttr) rec.SetPropAttr(m_recAttr);
  int used = PlaceRecord(*this, rec, index, mode);
  if (used > 0) {
    // A bound viewpoint becomes the current camera only if it was placed with mode 0 and there is
    // no target model; a document read into another model leaves the current camera unchanged.
    if (mode == 0 && !Ctx()->TargetModel() && m_bind == 1)
      brPropOp::Cur()->SetCamCur(CurModel(), used);
    Remember(used);
  }
  return used;
}

void brSaxElemViewpoint::RootEnd(brSaxElemBase *rootBase) {
  brSaxElemXVL3 *root = static_cast<brSaxElemXVL3 *>(rootBase);
  brModel *m = root ? root->Model() : nullptr;
  if (m) {
    brSaxReadCtx *c = Ctx();
    for (Note const &n : m_notes)
      ChangeRecord<brCamera>(*this, n.index, [&](brCamera &cam) {
        brArray<int> *lists[4] = {&cam.CamGrpOn_(), &cam.CamGrpOff_(), &cam.CamShlOn_(),
                                  &cam.CamShlOff_()};
        // Here k follows the order of m_lists: 0 and 1 name groups, 2 and 3 name shells.
        for (int k = 0; k < 4; k++)
          for (std::string const &id : brSaxSplitIds(n.lists[k].c_str())) {
            if (id.empty()) continue;
            int key = root->IDs()->Find(m, id.c_str(), nullptr, k < 2 ? EL_GROUP : EL_SHELL);
            if (key <= 0) continue;
            if (k < 2 && !GroupOf(c, m, key)) continue;
            lists[k]->Insert(key & 0xFFFFFF, -1);
          }
      });
  }
  m_notes.clear();
  // The notes refer to records by index, so the lists can be filled before the base class settles
  // the names.
  brSaxElemProp::RootEnd(rootBase);
}

// ---- Position ---------------------------------------------------------------------------------

brSaxElemPosition::brSaxElemPosition(brSaxReadCtx *ctx) : brSaxElemProp("Position", ctx) {
  AddAttr(new brSaxAttrString("groups", &m_groups));
  AddAttr(new brSaxAttrString("Ids", &m_ids));
}

brPropData const *brSaxElemPosition::Record(int i) const {
  return RecordOf<brPosition>(CurModel(), TabName(), i);
}

void brSaxElemPosition::SetRecordName(int i, char const *name) {
  RenameRecord<brPosition>(*this, i, name);
}

void brSaxElemPosition::RootStart(brSaxElemBase *root) {
  brSaxElemProp::RootStart(root);
  m_notes.clear();
}

int brSaxElemPosition::Store(int index, int mode, brSaxElemBase *rootBase) {
  brSaxElemXVL3 *root = static_cast<brSaxElemXVL3 *>(rootBase);
  ScaleMoves(m_mats, root ? root->ScaleRatio() : 1.0);
  Note n;
  n.groups = brSaxSplitIds(m_groups);
  n.hasIds = m_ids != nullptr;
  if (n.hasIds) n.ids = brSaxSplitIds(m_ids);
  n.mats = m_mats.Copy();
  // Every group named takes the next matrix and the next identifier text: a file that gives
  // fewer of them than groups is malformed.
  int named = 0;
  // Empty entries are not counted, just as RootEnd skips them. The check made here keeps the
  // indexing by k in RootEnd within both lists.
  for (std::string const &g : n.groups) named += g.empty() ? 0 : 1;
  if (named > n.mats.Size() || (n.hasIds && named > static_cast<int>(n.ids.size())))
    throw brErrInvFormat(kSrc, 300);
  int used = index;
  if (mode != 2) {
    // The record goes in without members, because its groups may not have been read yet; the note
    // carries them to RootEnd.
    brArray<int> noGroups;
    brArray<brMatrix> noMats;
    brArray<brArray<char>> noIds;
    brPosition rec(m_id, noGroups, noMats, noIds);
    if (m_recAttr) rec.SetPropAttr(m_recAttr);
    used = PlaceRecord(*this, rec, index, mode);
  }
  if (used > 0) {
    // The index is known only after placing. With mode 2 it is that of the earlier record, which
    // therefore gains these groups too.
    n.index = used;
    m_notes.push_back(std::move(n));
  }
  return used;
}

void brSaxElemPosition::RootEnd(brSaxElemBase *rootBase) {
  brSaxElemXVL3 *root = static_cast<brSaxElemXVL3 *>(rootBase);
  brModel *m = root ? root->Model() : nullptr;
  if (m) {
    brSaxReadCtx *c = Ctx();
    for (Note const &n : m_notes)
      ChangeRecord<brPosition>(*this, n.index, [&](brPosition &p) {
        int j = 0;
        for (std::string const &id : n.groups) {
          if (id.empty()) continue;
          // The counter advances before the lookup, so a group that is not found still uses up its
          // matrix. For three groups with the second unknown, the first takes matrix 0 and the
          // third takes matrix 2.
          int k = j++;
          int key = root->IDs()->Find(m, id.c_str(), nullptr, EL_GROUP);
          if (!GroupOf(c, m, key)) continue;
          p.PosGrp_().Insert(key & 0xFFFFFF, -1);
          p.PosMat_().Insert(n.mats[k], -1);
          if (n.hasIds) {
            std::string const &t = n.ids[static_cast<size_t>(k)];
            // An empty text still adds an entry, which keeps the identifiers in step with the
            // groups and matrices.
            p.PosIds_().Insert(t.empty() ? brArray<char>() : brArray<char>(t.c_str(), static_cast<int>(t.size()) + 1), -1);
          }
        }
      });
  }
  m_notes.clear();
  brSaxElemProp::RootEnd(rootBase);
}

// ---- Link -------------------------------------------------------------------------------------

brSaxElemLink::brSaxElemLink(brSaxReadCtx *ctx) : brSaxElemProp("Link", ctx) {
  AddAttr(new brSaxAttrString("href", &m_href));
  AddAttr(new brSaxAttrEnum("show", &m_show, kShow, nullptr, 0));
  AddAttr(new brSaxAttrString("strBin", &m_str));
  AddAttr(new brSaxAttrString("imgUrl", &m_imgUrl));
  AddAttr(new brSaxAttrString("imgBin", &m_imgBin));
  AddAttr(new brSaxAttrEnum("imgFile", &m_imgFile, kImgFiles, kImgFileValues, 4112));
}

brPropData const *brSaxElemLink::Record(int i) const {
  return RecordOf<brXmlLink>(CurModel(), TabName(), i);
}

void brSaxElemLink::SetRecordName(int i, char const *name) {
  RenameRecord<brXmlLink>(*this, i, name);
}

int brSaxElemLink::Store(int index, int mode, brSaxElemBase *rootBase) {
  if (mode == 2) return index;
  brSaxElemXVL3 *root = static_cast<brSaxElemXVL3 *>(rootBase);
  brSaxReadCtx *c = Ctx();
  std::string data = m_href ? ResolvedText(c, m_href) : std::string();
  std::string img;
  int type = m_show;
  bool hasImg = false;
  // An image comes from an address or from a block, not both: if both attributes are given,
  // neither is used. Only the address form adds a file format to the type.
  if (m_imgUrl && !m_imgBin) {
    img = ResolvedText(c, m_imgUrl);
    // The format values leave the low four bits free for the show value: "name" with a PNG image
    // gives 1 | 4128 = 4129.
    type = m_show | m_imgFile;
    hasImg = true;
  } else if (m_imgBin && !m_imgUrl) {
    img = m_imgBin;
    hasImg = true;
  }
  brXmlLink rec(m_id, type, m_href ? data.c_str() : nullptr, m_str, hasImg ? img.c_str() : nullptr,
                -1, -1, -1);
  if (m_recAttr) rec.SetPropAttr(m_recAttr);
  bool resolved = ResolveBlocks(rec, root);
  int used = PlaceRecord(*this, rec, index, mode);
  // A record is listed for later only if it was placed with mode 0, names a block and did not get
  // all it needs.
  if (mode == 0 && (m_str || m_imgBin) && !resolved && used > 0 && root)
    root->Unresolved.Insert(used | 1 << 24, -1);
  return used;
}

void brSaxElemLink::ResolveBinaries(brSaxElemBase *rootBase) {
  brSaxElemXVL3 *root = static_cast<brSaxElemXVL3 *>(rootBase);
  // The listed links are completed before equal ones are dropped, since a link still lacking its
  // block cannot be compared by content.
  ResolvePending<brXmlLink>(*this, root);
  DropEqualAdded<brXmlLink>(*this, root);
}

// ---- Binary, Binaries -------------------------------------------------------------------------

brSaxElemBinary::brSaxElemBinary(brSaxReadCtx *ctx) : brSaxElemBase("Binary", ctx) {
  AddAttr(new brSaxAttrString("Id", &m_id));
  AddAttr(new brSaxAttrEnum("format", &m_format, kBinFormats, kBinFormatValues, 0));
}

void brSaxElemBinary::Start(brSaxStack &st, xercesc::AttributeList &at) {
  brSaxElemXVL3 *root = brSaxRootOf(st);
  if (!root) return;
  ReadAttrs(at);
  brSaxElemXVL3::Block b;
  b.id = m_id ? m_id : "";
  b.format = m_format;
  // The block is added at the start tag, so one without text exists too; a missing Id becomes an
  // empty name.
  root->Blocks.push_back(b);
}

void brSaxElemBinary::Chars(brSaxStack &st, brXCh const *t, int n) {
  brSaxElemXVL3 *root = brSaxRootOf(st);
  // The text goes to the block pushed last, which is the one Start opened. Text met before a block
  // exists is ignored.
  if (!root || root->Blocks.empty()) return;
  brArray<char> bytes;
  ReadBinary(t, n, bytes);
  root->Blocks.back().data = bytes;
}

void brSaxElemBinaries::End(brSaxStack &st) {
  // Blocks are complete only when their container closes, so this is the point where waiting
  // records can be resolved.
  if (brSaxElemXVL3 *root = brSaxRootOf(st)) Ctx()->ResolveBinaries(root);
}
