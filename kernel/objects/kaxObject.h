#pragma once
// Root of everything that can sit in a slot, be drawn, be written to a scene text or be made by
// class name. Public operations forward to protected virtual ones beginning with `on`; the
// serializer drives the six read and write phases when `Read` and `Write` hand it the object.
#include "StrPtr.h"
#include "kaxTypeObject.h"

class kaxSerializer;

class kaxObject {
public:
    kaxObject() = default;
    kaxObject(kaxObject const &) {}
    kaxObject &operator=(kaxObject const &) { return *this; }
    virtual ~kaxObject();

    // The root prints its class name; subclasses override it (protected there).
    virtual StrPtr onPrint();
    virtual StrPtr GetSlotCaption() const;

    // At the root: equality of type objects, and their order.
    virtual bool operator==(kaxObject const &o) const;
    virtual bool operator!=(kaxObject const &o) const;
    virtual bool operator>(kaxObject const &o) const;
    virtual bool operator<(kaxObject const &o) const;
    virtual bool operator>=(kaxObject const &o) const;
    virtual bool operator<=(kaxObject const &o) const;

    kaxObject *Copy() const { return onCopy(); }
    kaxTypeObject const *GetType() const { return onGetType(); }
    bool IsSub(kaxObject const &o) const { return onIsSub(o); }
    kaxTypeObject const *GetSuperType() const { return onGetSuperType(); }
    kaxTypeObject const *GetCommonSuperType(kaxObject const &o) const;
    StrPtr Print() { return onPrint(); }
    StrPtr GetClassName() const { return onGetClassName(); }
    // A leading '/' (an end tag) is cut off and the id negated.
    int CvtTagToID(StrPtr const &tag) const;
    StrPtr const &CvtIDToTag(int id) const { return onCvtIDToTag(id); }
    bool Read(kaxSerializer &s);
    bool Write(kaxSerializer &s) const;

protected:
    virtual kaxObject *onCopy() const;
    virtual kaxTypeObject const *onGetType() const;
    virtual bool onIsSub(kaxObject const &o) const;
    virtual kaxTypeObject const *onGetSuperType() const;
    virtual StrPtr onGetClassName() const;
    virtual bool ReadStart(kaxSerializer &s);
    virtual bool ReadInternal(kaxSerializer &s);
    virtual bool ReadEnd(kaxSerializer &s);
    virtual bool WriteStart(kaxSerializer &s) const;
    virtual bool WriteInternal(kaxSerializer &s) const;
    virtual bool WriteEnd(kaxSerializer &s) const;
    virtual int onCvtTagToID(StrPtr const &tag) const;
    virtual StrPtr const &onCvtIDToTag(int id) const;

    // One shared empty name, the answer of a conversion that knows no name for an id.
    static StrPtr const &EmptyName();

private:
    static kaxTypeObject _type;
    friend class kaxSerializer;
};
