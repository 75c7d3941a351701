// brReplay: what the basic-operation object offers the operation records. Its replay bodies
// redo one recorded raw operation on the world's current model (a record's Redo calls the
// body of its own operation, its Undo the body of its inverse), and its record prototype
// table turns a stored record name into a record. The basic-operation object derives from it
// and overrides the bodies; a body it does not provide throws brErrNoModule.
#ifndef BR_REPLAY_H
#define BR_REPLAY_H

#include "brArray.h"
#include "brElem.h"
#include "brOpList.h"
#include "brPtr.h"

class brAtData;
class brSurface;
class brCurve;
class brPoint;
class brVector;
class brMatrix;
class brModel;
class brHalf;

class brReplay {
public:
  brReplay();
  brReplay(brReplay const &);
  brReplay &operator=(brReplay const &);
  virtual ~brReplay();

  // The basic-operation object of the current world, as its replay interface; brErrNoModule
  // when the world has none.
  static brReplay *World();

  // Bodies of the int-field records: p holds the fields in the record's text order (the
  // inverse order where the record's Undo says so).
#define BR_REPLAY_INT_BODY(N, P, C, F, I, O) virtual void Replay##N(int const *p);
  BR_OP_INT_LIST(BR_REPLAY_INT_BODY)
#undef BR_REPLAY_INT_BODY
  // Attribute bodies: type 42 is the current model whatever the number. SETAT sets a copy of
  // value, DELAT deletes the attribute of value's name, CHGAT changes with a copy of part.
  virtual void ReplaySETAT(int el, int type, brAtData const *value);
  virtual void ReplayDELAT(int el, int type, brAtData const *value);
  virtual void ReplayCHGAT(int el, int type, char const *name, int first, int second,
                           brAtData const *part, brAtData const *other);
  // Geometry bodies: the record's own element copy, which the body does not change.
  virtual void ReplayMSF(int id, int datum, brSurface const *s);
  virtual void ReplayKSF(int id, int datum, brSurface const *s);
  virtual void ReplayMCV(int id, int datum, brCurve const *c);
  virtual void ReplayKCV(int id, int datum, brCurve const *c);
  virtual void ReplayMPT(int id, int datum, brPoint const *p);
  virtual void ReplayKPT(int id, int datum, brPoint const *p);
  // Whole-shell and group transformations.
  virtual void ReplayMVSHL(int shl, brVector const &v);
  virtual void ReplayROTSHL(int shl, brVector const &pnt, brVector const &axis, double angle);
  virtual void ReplaySCLSHL(int shl, brVector const &ctr, double factor);
  virtual void ReplayMIRSHL(int shl, brVector const &pnt, brVector const &nrm);
  virtual void ReplayTRSSHL(int shl, brMatrix const &m);
  virtual void ReplayTRSGRP(int grp, brMatrix const &m);

  // Redoes the records on a copy of the current model that is thrown away afterwards, so that
  // records that do not fit the model fail there and nothing of the model changes: throws what
  // the replay throws. 0 when this object makes no such copy (the caller must then rely on
  // taking back what a failed replay did), 1 after a trial that passed.
  virtual int TrialReplay(brArray<brPtr<brOpData>> const &recs);

  // Record prototype table: cell 0 is the built marker (the reserved pointer until built),
  // cells 1-255 the buckets of an open-addressing table keyed by the record name.
  void MakeOpProto();
  static int OpNameHash(char const *name);
  brOpData *OpProto(int cell) const { return cell > 0 && cell < 256 ? m_proto[cell] : nullptr; }
  brBool ProtoBuilt() const { return m_proto[0] == nullptr; }
  // Reads one record at buf through the table (the table is built first): the new record, or
  // null with *used 0 when nothing complete is there and -1 when no record class has the
  // name. Throws what the record readers throw.
  brOpData *ReadRecord(int release, brBool text, brBool shiftIds, char const *buf, int length,
                       int *used);

protected:
  // Checked access for the bodies: a recorded number is never trusted. Each throws
  // brErrInvBasic (with the number) when the element is not in the current model.
  static brModel *Model();
  static brElem *NeedElem(int id, brElType t);
  template <class T> static T *Need(int id, brElType t) { return static_cast<T *>(NeedElem(id, t)); }
  // 0 stands for no element (null); any other number must resolve.
  template <class T> static T *Opt(int id, brElType t) {
    return id == 0 ? nullptr : static_cast<T *>(NeedElem(id, t));
  }
  // The element that an attribute record names: the current model for type 42.
  static brElem *NeedAt(int el, int type);

  // Forces the number of the next element of a kind: the counter is set to id - 1 (id must be
  // positive and free); at the end it becomes the larger of its present and its saved value.
  class Forced {
  public:
    Forced(brElType t, int id);
    ~Forced();
    Forced(Forced const &) = delete;
    Forced &operator=(Forced const &) = delete;

  private:
    brModel *m_mdl;
    brElType m_type;
    int m_saved;
  };
  // Gives new half-edges their recorded numbers (each must be positive and free); at the end
  // the half-edge counter is the larger of its value at construction and the numbers given.
  class HfNumbers {
  public:
    HfNumbers();
    ~HfNumbers();
    HfNumbers(HfNumbers const &) = delete;
    HfNumbers &operator=(HfNumbers const &) = delete;
    // Before an operation that makes the half-edges to be numbered a and then b (each only
    // when made; the numbers checked free): the counter goes just below the first made when
    // those made follow one another, so that they are made under their numbers, else above
    // every number, so that giving them theirs afterwards meets no half-edge.
    void Make(int a, brBool aMade, int b, brBool bMade);
    void Give(brHalf *h, int id);

  private:
    brModel *m_mdl;
    int m_max;
  };

private:
  brPtr<brOpData> m_proto[256];
};

#endif
