#pragma once
// One type object per class of the object family: it holds a prototype of its class, names the
// class's super type and makes new instances. Two objects are of the same class exactly when their
// type objects are the same object.
class kaxObject;

class kaxTypeObject {
public:
    // Takes ownership of the prototype (may be null: the end of every super-type chain).
    explicit kaxTypeObject(kaxObject const *prototype = nullptr);
    virtual ~kaxTypeObject();

    kaxTypeObject(kaxTypeObject const &) = delete;
    kaxTypeObject &operator=(kaxTypeObject const &) = delete;

    // The prototype itself (not a copy); may be null.
    virtual kaxObject const *RefInstance() const;
    // A new copy of the prototype, owned by the caller; null without prototype.
    virtual kaxObject *GetInstance() const;
    // The prototype's super type; this type object itself when there is no prototype.
    virtual kaxTypeObject const *GetSuperType() const;

    // Identity, and the order of the type objects' addresses (fixed for the life of the process).
    virtual bool operator==(kaxTypeObject const &o) const { return this == &o; }
    virtual bool operator!=(kaxTypeObject const &o) const { return this != &o; }
    virtual bool operator>(kaxTypeObject const &o) const { return this > &o; }
    virtual bool operator<(kaxTypeObject const &o) const { return this < &o; }
    virtual bool operator>=(kaxTypeObject const &o) const { return this >= &o; }
    virtual bool operator<=(kaxTypeObject const &o) const { return this <= &o; }

private:
    kaxObject const *m_prototype;
};

// The class pattern of the object family, for a class C with direct base B:
//   class C : public B { KAX_DECLARE_TYPE(C) ... };          in the class body
//   KAX_DEFINE_TYPE(C, B, "ClassName")                        in C's source file
// C needs a default constructor (the prototype) and a copy constructor (onCopy).
#define KAX_DECLARE_TYPE(C) KAX_DECLARE_TYPE_AS(C, private)

// The same with the type object `_type` under the given access (public where callers name a
// class's type object directly).
#define KAX_DECLARE_TYPE_AS(C, ACCESS)                                                             \
ACCESS:                                                                                            \
    static kaxTypeObject _type;                                                                    \
                                                                                                   \
protected:                                                                                         \
    kaxTypeObject const *onGetType() const override;                                              \
    bool onIsSub(kaxObject const &o) const override;                                              \
    kaxTypeObject const *onGetSuperType() const override;                                         \
    kaxObject *onCopy() const override;                                                           \
    StrPtr onGetClassName() const override;                                                        \
                                                                                                   \
private:

#define KAX_DEFINE_TYPE(C, B, NAME)                                                                \
    kaxTypeObject C::_type(new C());                                                               \
    KAX_DEFINE_TYPE_MEMBERS(C, B, NAME)                                                            \
    kaxObject *C::onCopy() const { return new C(*this); }

// The type members but the prototype and onCopy, for a class that makes both its own way (it
// still declares `static kaxTypeObject _type` and the five members).
#define KAX_DEFINE_TYPE_MEMBERS(C, B, NAME)                                                        \
    kaxTypeObject const *C::onGetType() const { return &_type; }                                   \
    bool C::onIsSub(kaxObject const &o) const { return o.GetType() == &_type || B::onIsSub(o); }   \
    kaxTypeObject const *C::onGetSuperType() const { return B::onGetType(); }                      \
    StrPtr C::onGetClassName() const { return StrPtr(NAME); }
