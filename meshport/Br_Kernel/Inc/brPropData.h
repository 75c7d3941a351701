// brPropData: the property records a model keeps in its property tables (links, materials,
// textures, viewpoints, lights, positions), with their stored text and binary encodings.
#ifndef BR_PROP_DATA_H
#define BR_PROP_DATA_H

#include <numbers>

#include "brArray.h"
#include "brAtData.h"
#include "brBase.h"
#include "brMatrix.h"
#include "brPtr.h"
#include "brVector.h"

// Keeps one model property per object: the base holds a state flag, a name and an attribute, and
// each derived class adds the values of its kind. Flag and name are stored once, in the base, and
// the derived classes only forward to them under their own spellings. To store a record, a caller
// sizes a buffer with EncodeSize, fills it with Encode and later hands the bytes to Decode on a
// record of the same class, with the same choice of text or binary. Accessors ending in an
// underscore give a reference to the live member, so a write through them changes the record with
// no check.
class brPropData {
public:
  // Alive means a flag of exactly 0: 1 and -1 both make this return 0, and setting the flag back
  // to 0 makes the record alive again.
  brBool IsAlive() const { return m_flag == 0; }
  int PropFlag() const { return m_flag; }
  void SetPropFlag(int f) { m_flag = f; }
  // Null on a default-constructed record that has not been named, so test it before using it as a
  // string.
  char const *PropName() const { return m_name; }
  void SetPropName(char const *name);
  brPtr<brAtData> PropAttr() const { return m_attr; }
  // Assigning through this reference bypasses SetPropAttr, and with it the rule on which
  // attributes may ride on a record.
  brPtr<brAtData> &PropAttr_() { return m_attr; }
  // Only saved user attributes of any owner ("_+" names) may ride on a record; it keeps a copy.
  void SetPropAttr(brPtr<brAtData> attr);

  // Upper bound of the bytes Encode writes in the text form.
  virtual int EncodeSize() const;
  // Bytes written into buf (room bytes); 0 when the record does not fit.
  virtual int Encode(brBool text, char *buf, int room) const;
  // Bytes consumed, 0 when the record could not be read (too few bytes, or none left after it).
  // Values that cannot be stored (negative counts, unterminated names) throw brErrInvFormat.
  virtual int Decode(brBool text, char const *buf, int size);
  // The record classes below inherit this without overriding it, while IsEqual is a separate,
  // non-virtual function of each class that takes its own type.
  virtual brBool IsSame(brPropData const &other) const;

protected:
  // Constructors, copying and the destructor are protected, so a bare base record cannot be
  // created or copied from outside; only the derived classes can be.
  brPropData() = default;
  // The member initialisers run before this body, so SetPropName already finds m_name null rather
  // than an undefined pointer.
  explicit brPropData(char const *name) { SetPropName(name); }
  // m_name is a raw pointer: a member-wise copy would leave two records pointing at one name
  // buffer, so copy and assignment are written out.
  brPropData(brPropData const &o);
  brPropData &operator=(brPropData const &o);
  // Being protected, it stops code from deleting a record through a brPropData pointer; the
  // deletion has to go through the derived type.
  virtual ~brPropData();

private:
  int m_flag = 0;
  char *m_name = nullptr;
  brPtr<brAtData> m_attr;
};

// Equality of two byte arrays of one length: every byte up to 1024 bytes, sixteen 64-byte
// windows spread over longer arrays.
brBool brPropSampledSame(char const *a, char const *b, int n);

// These are plain aliases of int, not distinct types: the compiler accepts one in place of
// another, or swapped arguments, and no overload can tell them apart.
typedef int brLitType;
typedef int brLnkType;
typedef int brTxtType;
typedef int brRepFlag;

class brMaterial : public brPropData {
public:
  brMaterial() = default;
  brMaterial(char const *name, double amb, brVector const &dif, brVector const &emi, double shin,
             brVector const &spc, double trs);
  // The defaulted copy is enough because the fields added here are plain values; the name and
  // attribute are handled by the base copy.
  brMaterial(brMaterial const &) = default;
  brMaterial &operator=(brMaterial const &) = default;
  ~brMaterial() override = default;

  // Reads the base flag itself, so a non-zero value set through SetMtlFlag also ends IsAlive.
  int MtlFlag() const { return PropFlag(); }
  void SetMtlFlag(int f) { SetPropFlag(f); }
  char const *MtlName() const { return PropName(); }
  void SetMtlName(char const *n) { SetPropName(n); }

  double AmbInt() const { return m_amb; }
  double &AmbInt_() { return m_amb; }
  // Returns a copy, so changing the result leaves the material as it was; use DifCol_ to change
  // the stored colour.
  brVector DifCol() const { return m_dif; }
  brVector &DifCol_() { return m_dif; }
  brVector EmiCol() const { return m_emi; }
  brVector &EmiCol_() { return m_emi; }
  double Shinss() const { return m_shin; }
  double &Shinss_() { return m_shin; }
  brVector SpcCol() const { return m_spc; }
  brVector &SpcCol_() { return m_spc; }
  double Trspcy() const { return m_trs; }
  double &Trspcy_() { return m_trs; }

  // The three overrides depend on each other. A field added to Encode also has to be counted in
  // EncodeSize, or a buffer of that size may be too small, and read at the same place in Decode,
  // or the values after it are read out of step.
  int EncodeSize() const override;
  int Encode(brBool text, char *buf, int room) const override;
  int Decode(brBool text, char const *buf, int size) override;
  brBool IsEqual(brMaterial const &o) const;

private:
  double m_amb = 0.0;
  brVector m_dif, m_emi;
  double m_shin = 0.0;
  brVector m_spc;
  double m_trs = 0.0;
};

class brLight : public brPropData {
public:
  brLight() = default;
  // Differs from the next constructor only in taking the last four values by address, so writing
  // &att or att decides which one is called.
  brLight(char const *name, brLitType type, brVector const &pos, brVector const &axis, double ang,
          double amb, brVector const &col, double inten, brVector const *att, double const *rad,
          double const *beam, double const *cut);
  brLight(char const *name, brLitType type, brVector const &pos, brVector const &axis, double ang,
          double amb, brVector const &col, double inten, brVector const &att, double rad,
          double beam, double cut);
  brLight(brLight const &) = default;
  brLight &operator=(brLight const &) = default;
  ~brLight() override = default;

  int LitFlag() const { return PropFlag(); }
  void SetLitFlag(int f) { SetPropFlag(f); }
  char const *LitName() const { return PropName(); }
  void SetLitName(char const *n) { SetPropName(n); }

  brLitType LitType() const { return m_type; }
  brLitType &LitType_() { return m_type; }
  brVector LitPos() const { return m_pos; }
  brVector &LitPos_() { return m_pos; }
  brVector OrtAxis() const { return m_axis; }
  brVector &OrtAxis_() { return m_axis; }
  double OrtAng() const { return m_ang; }
  double &OrtAng_() { return m_ang; }
  double AmbInt() const { return m_amb; }
  double &AmbInt_() { return m_amb; }
  brVector LitCol() const { return m_col; }
  brVector &LitCol_() { return m_col; }
  double LitInt() const { return m_int; }
  double &LitInt_() { return m_int; }
  brVector LitAtt() const { return m_att; }
  brVector &LitAtt_() { return m_att; }
  double LitRad() const { return m_rad; }
  double &LitRad_() { return m_rad; }
  double BeamWid() const { return m_beam; }
  double &BeamWid_() { return m_beam; }
  double CutOff() const { return m_cut; }
  double &CutOff_() { return m_cut; }

  int EncodeSize() const override;
  int Encode(brBool text, char *buf, int room) const override;
  int Decode(brBool text, char const *buf, int size) override;
  brBool IsEqual(brLight const &o) const;

private:
  // An untouched light has type 0x100 (256), so a test against 0 does not find lights whose type
  // was never set.
  brLitType m_type = 0x100;
  brVector m_pos;
  // Taken with the angle of 0 below, this is no rotation; the unit z axis keeps the direction from
  // having zero length.
  brVector m_axis{0.0, 0.0, 1.0};
  double m_ang = 0.0;
  double m_amb = 0.0;
  brVector m_col{1.0, 1.0, 1.0};
  double m_int = 1.0;
  brVector m_att{1.0, 0.0, 0.0};
  double m_rad = 100.0;
  // By default the beam width, pi/2 or about 1.571, is larger than the cut-off, pi/4 or about
  // 0.785, so code must not assume that the beam is the smaller of the two.
  double m_beam = std::numbers::pi / 2;
  double m_cut = std::numbers::pi / 4;
};

class brXmlLink : public brPropData {
public:
  brXmlLink();
  brXmlLink(char const *name, char const *data, int size);
  // The sizes follow in the order of their buffers: size belongs to data, strSize to str.
  brXmlLink(char const *name, brLnkType type, char const *data, char const *str, int size,
            int strSize);
  brXmlLink(char const *name, brLnkType type, char const *data, char const *str, char const *img,
            int size, int strSize, int imgSize);
  // Copying a brArray shares its storage, so a defaulted copy would let a write to one link's
  // bytes show up in the other.
  brXmlLink(brXmlLink const &o);
  brXmlLink &operator=(brXmlLink const &o);
  ~brXmlLink() override = default;

  int LnkFlag() const { return PropFlag(); }
  void SetLnkFlag(int f) { SetPropFlag(f); }
  char const *LnkName() const { return PropName(); }
  void SetLnkName(char const *n) { SetPropName(n); }

  brLnkType LnkType() const { return m_type; }
  void SetLnkType(brLnkType t) { m_type = t; }
  brLnkType &LnkType_() { return m_type; }
  // Points into the record's own storage even though the method is const. The length is LnkSize,
  // so do not rely on a terminator, and fetch the pointer again after the array is resized through
  // LnkData_.
  char *LnkData() const { return m_data.Data(); }
  int LnkSize() const { return m_data.Size(); }
  brArray<char> &LnkData_() { return m_data; }
  char *LnkStrData() const { return m_str.Data(); }
  int LnkStrSize() const { return m_str.Size(); }
  brArray<char> &LnkStrData_() { return m_str; }
  char *LnkImgData() const { return m_img.Data(); }
  int LnkImgSize() const { return m_img.Size(); }
  brArray<char> &LnkImgData_() { return m_img; }
  void SetLnkData(char const *bytes, int n);
  void SetLnkStrData(char const *bytes, int n);
  void SetLnkImgData(char const *bytes, int n);

  int EncodeSize() const override;
  int Encode(brBool text, char *buf, int room) const override;
  int Decode(brBool text, char const *buf, int size) override;
  brBool IsEqual(brXmlLink const &o) const;

private:
  brLnkType m_type = 0;
  brArray<char> m_data, m_str, m_img;
};

class brTexture : public brPropData {
public:
  brTexture() = default;
  // type and rep are both int and stand side by side, so swapping them compiles without a message.
  brTexture(char const *name, brTxtType type, brRepFlag rep, char const *data, int size,
            double blend);
  // Written out for the same reason as in brXmlLink: the data array would otherwise be shared
  // between the copies.
  brTexture(brTexture const &o);
  brTexture &operator=(brTexture const &o);
  ~brTexture() override = default;

  int TxtFlag() const { return PropFlag(); }
  void SetTxtFlag(int f) { SetPropFlag(f); }
  char const *TxtName() const { return PropName(); }
  void SetTxtName(char const *n) { SetPropName(n); }

  brTxtType TxtType() const { return m_type; }
  void SetTxtType(brTxtType t) { m_type = t; }
  brTxtType &TxtType_() { return m_type; }
  brRepFlag RepFlag() const { return m_rep; }
  void SetRepFlag(brRepFlag r) { m_rep = r; }
  brRepFlag &RepFlag_() { return m_rep; }
  char *TxtData() const { return m_data.Data(); }
  int TxtSize() const { return m_data.Size(); }
  brArray<char> &TxtData_() { return m_data; }
  void SetTxtData(char const *bytes, int n);
  double TxtBlend() const { return m_blend; }
  void SetTxtBlend(double b) { m_blend = b; }
  double &TxtBlend_() { return m_blend; }

  int EncodeSize() const override;
  int Encode(brBool text, char *buf, int room) const override;
  int Decode(brBool text, char const *buf, int size) override;
  brBool IsEqual(brTexture const &o) const;

private:
  brTxtType m_type = 0;
  brRepFlag m_rep = 0;
  brArray<char> m_data;
  double m_blend = 1.0;
};

class brCamera : public brPropData {
public:
  brCamera() = default;
  // The four int lists have one type, so only their order tells them apart: groups on, groups off,
  // shells on, shells off, as in m_lists.
  brCamera(char const *name, double fov, brVector const &pos, brVector const &axis, double ang,
           double gaze, double nclip, double fclip, brArray<brMatrix> const *mats,
           brArray<int> const *grpOn, brArray<int> const *grpOff, brArray<int> const *shlOn,
           brArray<int> const *shlOff);
  brCamera(char const *name, double fov, brVector const &pos, brVector const &axis, double ang,
           double gaze, double nclip, double fclip, brArray<brMatrix> const &mats,
           brArray<int> const &grpOn, brArray<int> const &grpOff, brArray<int> const &shlOn,
           brArray<int> const &shlOff);
  brCamera(brCamera const &o);
  brCamera &operator=(brCamera const &o);
  ~brCamera() override = default;

  int CamFlag() const { return PropFlag(); }
  void SetCamFlag(int f) { SetPropFlag(f); }
  char const *CamName() const { return PropName(); }
  void SetCamName(char const *n) { SetPropName(n); }

  double FldView() const { return m_fov; }
  double &FldView_() { return m_fov; }
  brVector CamPos() const { return m_pos; }
  brVector &CamPos_() { return m_pos; }
  brVector OrtAxis() const { return m_axis; }
  brVector &OrtAxis_() { return m_axis; }
  double OrtAng() const { return m_ang; }
  double &OrtAng_() { return m_ang; }
  double DistGaz() const { return m_gaze; }
  double &DistGaz_() { return m_gaze; }
  double DistNClip() const { return m_nclip; }
  double &DistNClip_() { return m_nclip; }
  double DistFClip() const { return m_fclip; }
  double &DistFClip_() { return m_fclip; }
  // Copies the whole array at each call: CamMat()[i] = m changes only a temporary, and a loop
  // should fetch the result once. CamMat_ reaches the stored matrices.
  brArray<brMatrix> CamMat() const { return m_mats.Copy(); }
  brArray<brMatrix> &CamMat_() { return m_mats; }
  brArray<int> CamGrpOn() const { return m_lists[0].Copy(); }
  brArray<int> &CamGrpOn_() { return m_lists[0]; }
  brArray<int> CamGrpOff() const { return m_lists[1].Copy(); }
  brArray<int> &CamGrpOff_() { return m_lists[1]; }
  brArray<int> CamShlOn() const { return m_lists[2].Copy(); }
  brArray<int> &CamShlOn_() { return m_lists[2]; }
  brArray<int> CamShlOff() const { return m_lists[3].Copy(); }
  brArray<int> &CamShlOff_() { return m_lists[3]; }

  int EncodeSize() const override;
  int Encode(brBool text, char *buf, int room) const override;
  int Decode(brBool text, char const *buf, int size) override;
  brBool IsEqual(brCamera const &o) const;

private:
  double m_fov = std::numbers::pi / 4;
  // Lies 10 from the origin, the same length as the default gaze distance below; change the two
  // together if the default view should keep that match.
  brVector m_pos{0.0, 0.0, 10.0};
  brVector m_axis{0.0, 0.0, 1.0};
  double m_ang = 0.0;
  double m_gaze = 10.0;
  // Near and far both start at 0, an empty depth range, so a projection cannot be built from the
  // defaults as they stand.
  double m_nclip = 0.0;
  double m_fclip = 0.0;
  brArray<brMatrix> m_mats;
  // The accessors above pick a list by fixed position, CamShlOn for example being m_lists[2], so
  // reordering the entries would silently swap their meaning.
  brArray<int> m_lists[4];  // groups on, groups off, shells on, shells off
};

class brPosition : public brPropData {
public:
  brPosition() = default;
  brPosition(char const *name, brArray<int> const &grps, brArray<brMatrix> const &mats);
  brPosition(char const *name, brArray<int> const &grps, brArray<brMatrix> const &mats,
             brArray<brArray<char>> const &ids);
  brPosition(brPosition const &o);
  brPosition &operator=(brPosition const &o);
  ~brPosition() override = default;

  int PosFlag() const { return PropFlag(); }
  void SetPosFlag(int f) { SetPropFlag(f); }
  char const *PosName() const { return PropName(); }
  void SetPosName(char const *n) { SetPropName(n); }

  brArray<int> PosGrp() const { return m_grps.Copy(); }
  brArray<int> &PosGrp_() { return m_grps; }
  brArray<brMatrix> PosMat() const { return m_mats.Copy(); }
  brArray<brMatrix> &PosMat_() { return m_mats; }
  // Copying the outer array alone would copy its elements by brArray assignment, which shares
  // their characters, so this is not the one-line Copy its neighbours use.
  brArray<brArray<char>> PosIds() const;
  brArray<brArray<char>> &PosIds_() { return m_ids; }

  int EncodeSize() const override;
  int Encode(brBool text, char *buf, int room) const override;
  int Decode(brBool text, char const *buf, int size) override;
  // Adds no comparison of its own: the argument is passed on as a brPropData and the inherited
  // virtual function decides.
  brBool IsEqual(brPosition const &o) const { return IsSame(o); }

private:
  void CopyIds(brArray<brArray<char>> const &ids);

  // The three arrays have separate lengths, and the underscore accessors can resize one without
  // the others, so check each size before pairing entries by index.
  brArray<int> m_grps;
  brArray<brMatrix> m_mats;
  brArray<brArray<char>> m_ids;
};

#endif
