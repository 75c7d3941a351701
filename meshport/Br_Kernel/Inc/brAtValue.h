// The typed attribute values: arrays of characters, integers, doubles, vectors and matrices,
// the transform-following forms, one polyline set, one polygon set, lists of arrays, strings.
#ifndef BR_AT_VALUE_H
#define BR_AT_VALUE_H

#include <type_traits>

#include "brArray.h"
#include "brAtData.h"
#include "brMatrix.h"
#include "brPolygon.h"
#include "brPolyln.h"
#include "brVector.h"

// One array of T, encoded with the value code of T. Inline: a single element lives in the
// object (header bit 23) and the array stays empty.
template <class T, bool Inline> class brAtArrayBase : public brAtData {
public:
  // Untyped, so the caller must cast to the element type the class code stands for. In an Inline
  // class the address may lie inside this object, so it must not be used after the attribute is
  // gone.
  void const *AtData() const override;
  int AtSize() const override;
  brBool IsSame(brAtData const *other) const override;
  int EncSize(brBool text) const override;
  char *Encode(brBool text, int *length) const override;
  brAtData *Copy() const override;
  brAtData *Decode(brBool text, char const *buf, int length, int *used) const override;
  void SetData(void const *elems, int count) override;
  brAtData *ChgData(void const *elems, int count, int pos) override;
  int ChgSize(int size) override;

  // Goes through the virtual AtData, so it is right wherever the single inline element or the
  // array holds the values. The cast is sound only while each override in a subclass still answers
  // an address of T.
  T const *Data() const { return static_cast<T const *>(AtData()); }

protected:
  // The empty initializer of m_one zeroes a double or the char placeholder, so the object never
  // starts with an indeterminate inline value.
  explicit brAtArrayBase(char const *name) : brAtData(name), m_one() {}
  T *Elems();

  // In an Inline class its size is not the element count: with one element it is empty while that
  // element sits in m_one. Subclasses should ask AtSize there; direct use, as brAtIDBase makes of
  // it, suits only classes with Inline false.
  brArray<T> m_val;
  // With Inline false this shrinks to an unused char, so brAtMatrix, for example, does not carry a
  // spare brMatrix in each object.
  std::conditional_t<Inline, T, char> m_one;  // the single inline element
};

class brAtChar : public brAtArrayBase<char, false> {
public:
  explicit brAtChar(char const *name) : brAtArrayBase(name) {}
  // Codes are kept in stored files, so a class must keep its number, and a new class needs one
  // that is not taken.
  brAtClass AtClass() const override { return 0; }
  // Each concrete class overrides this with its own type; a subclass that left it out would
  // produce objects of its parent's class, with the parent's code. The new object takes over the
  // name but no values.
  brAtData *Instance() const override { return new brAtChar(AtName()); }
};

// Storage and encoding are those of brAtChar; only the class code and Instance tell the two apart.
class brAtString : public brAtChar {
public:
  explicit brAtString(char const *name) : brAtChar(name) {}
  brAtClass AtClass() const override { return -2; }
  brAtData *Instance() const override { return new brAtString(AtName()); }
};

class brAtInt : public brAtArrayBase<int, false> {
public:
  explicit brAtInt(char const *name) : brAtArrayBase(name) {}
  brAtClass AtClass() const override { return 1; }
  brAtData *Instance() const override { return new brAtInt(AtName()); }
};

// Inline, so an attribute with one number needs no array storage.
class brAtDouble : public brAtArrayBase<double, true> {
public:
  explicit brAtDouble(char const *name) : brAtArrayBase(name) {}
  brAtClass AtClass() const override { return 2; }
  brAtData *Instance() const override { return new brAtDouble(AtName()); }
};

class brAtVector : public brAtArrayBase<brVector, true> {
public:
  explicit brAtVector(char const *name) : brAtArrayBase(name) {}
  brAtClass AtClass() const override { return 3; }
  brAtData *Instance() const override { return new brAtVector(AtName()); }
};

// Not inline: even a single matrix goes into m_val, which keeps the object small.
class brAtMatrix : public brAtArrayBase<brMatrix, false> {
public:
  explicit brAtMatrix(char const *name) : brAtArrayBase(name) {}
  brAtClass AtClass() const override { return 4; }
  brAtData *Instance() const override { return new brAtMatrix(AtName()); }
};

// Values that follow transformations of their element, and mark the element when set or removed.
class brAtTrsPoint : public brAtVector {
public:
  // Holds the same data as brAtVector; the separate code is what lets a stored value come back as
  // the kind that follows transformations.
  explicit brAtTrsPoint(char const *name) : brAtVector(name) {}
  brAtClass AtClass() const override { return 8; }
  brAtData *Instance() const override { return new brAtTrsPoint(AtName()); }
  // Const, so the transformed value is handed back through the result and this attribute keeps its
  // own.
  brAtData *Transform(brMatrix const &m) const override;
  void OnSetAttr(brElem *e) override;
  void OnDelAttr(brElem *e) override;
};

class brAtTrsVector : public brAtVector {
public:
  explicit brAtTrsVector(char const *name) : brAtVector(name) {}
  brAtClass AtClass() const override { return 9; }
  brAtData *Instance() const override { return new brAtTrsVector(AtName()); }
  brAtData *Transform(brMatrix const &m) const override;
  void OnSetAttr(brElem *e) override;
  void OnDelAttr(brElem *e) override;
};

// Derives from brAtMatrix, not from the two classes above, so its value is never inline.
class brAtTrsMatrix : public brAtMatrix {
public:
  explicit brAtTrsMatrix(char const *name) : brAtMatrix(name) {}
  brAtClass AtClass() const override { return 10; }
  brAtData *Instance() const override { return new brAtTrsMatrix(AtName()); }
  brAtData *Transform(brMatrix const &m) const override;
  void OnSetAttr(brElem *e) override;
  void OnDelAttr(brElem *e) override;
};

// Records and lists: the count, then each element by its own encoder.
class brAtListBase : public brAtData {
public:
  int EncSize(brBool text) const override;
  char *Encode(brBool text, int *length) const override;
  // Const, while EltDecode is not: the elements are read into another object, and this one serves
  // as the pattern.
  brAtData *Decode(brBool text, char const *buf, int length, int *used) const override;
  // Takes no text flag, unlike EltEncode, so one answer has to serve both the text and the binary
  // form.
  virtual int EltSize(int i) const = 0;
  virtual int EltEncode(int i, brBool text, char *buf, int room) const = 0;
  virtual int EltDecode(int i, brBool text, char const *buf, int length) = 0;

protected:
  explicit brAtListBase(char const *name) : brAtData(name) {}
};

class brAtPolyln : public brAtListBase {
public:
  explicit brAtPolyln(char const *name) : brAtListBase(name) {}
  brAtClass AtClass() const override { return 11; }
  // The address of the brPolyln object itself, not of its points.
  void const *AtData() const override { return &m_val; }
  // Counts the record, so it is 1 even for a polyline that was just made and has no points.
  int AtSize() const override { return 1; }
  // Answers 0 even when compared with itself, so a 0 here does not prove that the values differ.
  brBool IsSame(brAtData const *) const override { return 0; }
  brAtData *Instance() const override { return new brAtPolyln(AtName()); }
  brAtData *Copy() const override;
  void SetData(void const *elems, int count) override;
  brAtData *ChgData(void const *elems, int count, int pos) override;
  int ChgSize(int size) override;
  int EltSize(int i) const override;
  int EltEncode(int i, brBool text, char *buf, int room) const override;
  int EltDecode(int i, brBool text, char const *buf, int length) override;

private:
  brPolyln m_val;
};

// Built like brAtPolyln but sharing only brAtListBase with it, so a change to the handling of one
// has to be repeated in the other.
class brAtPolygon : public brAtListBase {
public:
  explicit brAtPolygon(char const *name) : brAtListBase(name) {}
  brAtClass AtClass() const override { return 12; }
  void const *AtData() const override { return &m_val; }
  int AtSize() const override { return 1; }
  brBool IsSame(brAtData const *) const override { return 0; }
  brAtData *Instance() const override { return new brAtPolygon(AtName()); }
  brAtData *Copy() const override;
  void SetData(void const *elems, int count) override;
  brAtData *ChgData(void const *elems, int count, int pos) override;
  int ChgSize(int size) override;
  int EltSize(int i) const override;
  int EltEncode(int i, brBool text, char *buf, int room) const override;
  int EltDecode(int i, brBool text, char const *buf, int length) override;

private:
  brPolygon m_val;
};

template <class T> class brAtArrayList : public brAtListBase {
public:
  // Points at the first brArray<T>, not at a flat run of T.
  void const *AtData() const override { return m_val.Data(); }
  // Counts the inner arrays: lists of 3, 0 and 5 integers give 3, not 8.
  int AtSize() const override { return m_val.Size(); }
  // Declared with a body of its own, unlike the polyline and polygon classes, which answer 0
  // without looking.
  brBool IsSame(brAtData const *other) const override;
  brAtData *Copy() const override;
  void SetData(void const *elems, int count) override;
  brAtData *ChgData(void const *elems, int count, int pos) override;
  int ChgSize(int size) override;
  int EltSize(int i) const override;
  int EltEncode(int i, brBool text, char *buf, int room) const override;
  int EltDecode(int i, brBool text, char const *buf, int length) override;

protected:
  explicit brAtArrayList(char const *name) : brAtListBase(name) {}
  brArray<brArray<T>> m_val;
};

class brAtCharArray : public brAtArrayList<char> {
public:
  explicit brAtCharArray(char const *name) : brAtArrayList(name) {}
  brAtClass AtClass() const override { return 16; }
  brAtData *Instance() const override { return new brAtCharArray(AtName()); }
};

class brAtIntArray : public brAtArrayList<int> {
public:
  explicit brAtIntArray(char const *name) : brAtArrayList(name) {}
  brAtClass AtClass() const override { return 17; }
  brAtData *Instance() const override { return new brAtIntArray(AtName()); }
};

// The three list codes are those of the plain arrays plus 16: 0, 1 and 2 become 16, 17 and 18.
class brAtDoubleArray : public brAtArrayList<double> {
public:
  explicit brAtDoubleArray(char const *name) : brAtArrayList(name) {}
  brAtClass AtClass() const override { return 18; }
  brAtData *Instance() const override { return new brAtDoubleArray(AtName()); }
};

// A new empty attribute of a value class by its code (what stored files keep); null for a
// code no value class answers.
brAtData *brAtNewByClass(brAtClass code, char const *name);

#endif
