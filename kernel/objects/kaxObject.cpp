/*
 * Implements the run-time type system and the default behaviour of the object root. A type object
 * owns one prototype and answers through it: new instances are copies of the prototype, and its
 * virtual GetSuperType leads one step up the chain. The chain ends in a type object without a
 * prototype, which gives no instance and names itself as super type. The read, write and tag hooks
 * here are the fallbacks for classes that do not override them.
 */
#include "kaxObject.h"

#include "kaxSerializer.h"

kaxTypeObject kaxObject::_type(new kaxObject());

kaxTypeObject::kaxTypeObject(kaxObject const *prototype) : m_prototype(prototype) {}

kaxTypeObject::~kaxTypeObject()
{
    delete m_prototype;
}

kaxObject const *kaxTypeObject::RefInstance() const
{
    return m_prototype;
}

// The caller owns the copy and must delete it; null marks the end of the chain.
kaxObject *kaxTypeObject::GetInstance() const
{
    return m_prototype ? m_prototype->Copy() : nullptr;
}

kaxTypeObject const *kaxTypeObject::GetSuperType() const
{
    return m_prototype ? m_prototype->GetSuperType() : this;
}

kaxObject::~kaxObject() = default;

StrPtr kaxObject::onPrint()
{
    return StrPtr("kaxObject");
}

StrPtr kaxObject::GetSlotCaption() const
{
    return GetClassName();
}

// Content plays no part: two objects whose type objects compare equal are equal here.
bool kaxObject::operator==(kaxObject const &o) const
{
    return *GetType() == *o.GetType();
}

bool kaxObject::operator!=(kaxObject const &o) const
{
    return *GetType() != *o.GetType();
}

bool kaxObject::operator>(kaxObject const &o) const
{
    return *GetType() > *o.GetType();
}

bool kaxObject::operator<(kaxObject const &o) const
{
    return *GetType() < *o.GetType();
}

bool kaxObject::operator>=(kaxObject const &o) const
{
    return *GetType() >= *o.GetType();
}

bool kaxObject::operator<=(kaxObject const &o) const
{
    return *GetType() <= *o.GetType();
}

// Climbs from o's type until this object is a sub-object of the type reached; if the chain runs
// out first, the answer is this object's own type.
kaxTypeObject const *kaxObject::GetCommonSuperType(kaxObject const &o) const
{
    kaxTypeObject const *t = o.GetType();
    if (t == GetType())
        return t;
    // IsSub takes an object rather than a type, so each step makes a temporary instance and
    // deletes it before moving up.
    for (kaxObject *inst = t->GetInstance(); inst; inst = t->GetInstance()) {
        bool sub = IsSub(*inst);
        delete inst;
        if (sub)
            return t;
        t = t->GetSuperType();
    }
    return GetType();
}

int kaxObject::CvtTagToID(StrPtr const &tag) const
{
    if (tag.StrLen() > 0 && tag.data()[0] == '/') {
        // End tags come by the thousand: the name without its "/" goes into a buffer kept for it.
        thread_local kaxTextBuffer name;
        // The next end tag on this thread overwrites the buffer, so an onCvtTagToID override must
        // not keep a reference to the name. With the root's answer of 1, "/X" gives -1.
        name.Assign(tag.data() + 1, tag.StrLen() - 1);
        return -onCvtTagToID(name);
    }
    return onCvtTagToID(tag);
}

bool kaxObject::Read(kaxSerializer &s)
{
    return s.Read(this);
}

bool kaxObject::Write(kaxSerializer &s) const
{
    return s.Write(this);
}

kaxObject *kaxObject::onCopy() const
{
    return new kaxObject(*this);
}

kaxTypeObject const *kaxObject::onGetType() const
{
    return &_type;
}

bool kaxObject::onIsSub(kaxObject const &o) const
{
    return GetType() == o.GetType();
}

kaxTypeObject const *kaxObject::onGetSuperType() const
{
    // The end of every super-type chain: no prototype, its own super type.
    static kaxTypeObject chainEnd;
    return &chainEnd;
}

StrPtr kaxObject::onGetClassName() const
{
    return StrPtr("kaxObject");
}

bool kaxObject::ReadStart(kaxSerializer &)
{
    return true;
}

bool kaxObject::ReadInternal(kaxSerializer &s)
{
    // A nested element this class does not handle is made, read and dropped.
    if (kaxObject *child = s.CreateObject()) {
        delete child;
        return true;
    }
    return s.ReadTag();
}

bool kaxObject::ReadEnd(kaxSerializer &)
{
    return true;
}

bool kaxObject::WriteStart(kaxSerializer &) const
{
    return true;
}

bool kaxObject::WriteInternal(kaxSerializer &) const
{
    return true;
}

bool kaxObject::WriteEnd(kaxSerializer &) const
{
    return true;
}

int kaxObject::onCvtTagToID(StrPtr const &) const
{
    return 1;
}

StrPtr const &kaxObject::onCvtIDToTag(int) const
{
    return EmptyName();
}

StrPtr const &kaxObject::EmptyName()
{
    // Being static, it outlives the call, so the returned reference stays valid.
    static StrPtr const empty("");
    return empty;
}
