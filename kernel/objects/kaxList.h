#pragma once
// An ordered list of objects that the list owns: every object handed to it is copied in. The
// "LIST" element of the scene text, whose children are the elements' own elements.
#include "katArray.h"
#include "katPool.h"
#include "kaxObject.h"

class kaxList : public kaxObject {
    KAX_DECLARE_TYPE(kaxList)
public:
    KAT_POOLED_ALLOCATION
    // The element pointers; the list, not the array, deletes what they point to.
    class kaxObjectArray : public katArray<kaxObject *> {
    public:
        kaxObjectArray(unsigned bufferSize = 8, unsigned expandSize = 16) : katArray<kaxObject *>(bufferSize, expandSize) {}
        ~kaxObjectArray() override;
    };

    kaxList();
    kaxList(kaxObject const &o);
    kaxList(kaxList const &o);
    ~kaxList() override;

    StrPtr GetSlotCaption() const override;
    bool operator==(kaxObject const &o) const override;
    bool operator!=(kaxObject const &o) const override;
    using kaxObject::operator<;
    using kaxObject::operator>;
    using kaxObject::operator<=;
    using kaxObject::operator>=;

    virtual void SetExpandSize(unsigned n);
    virtual kaxList &operator=(kaxList const &o);
    virtual bool operator==(kaxList const &o) const;
    virtual bool operator!=(kaxList const &o) const;
    virtual bool operator>(kaxList const &o) const;
    virtual bool operator<(kaxList const &o) const;
    virtual bool operator>=(kaxList const &o) const;
    virtual bool operator<=(kaxList const &o) const;
    // Appends a copy; answers its index.
    virtual unsigned Add(kaxObject const &o);
    // Inserts a copy before the element at i; false when i is not below the length.
    virtual bool Insert(unsigned i, kaxObject const &o);
    virtual bool Update(unsigned i, kaxObject const &o);
    // The element itself; throws the integer 0 when i is not below the length.
    virtual kaxObject *At(unsigned i);
    // Copies of a's elements followed by b's replace the list's; either may be this list.
    virtual void Joint(kaxList const &a, kaxList const &b);
    // Appends copies of the elements a holds when the call starts.
    virtual void Joint(kaxList const &a);
    virtual bool Remove(unsigned i);
    virtual void RemoveAll();
    virtual bool Swap(unsigned i, unsigned j);
    virtual unsigned GetLength() const;

protected:
    // Every element's print followed by a line feed.
    StrPtr onPrint() override;
    bool ReadStart(kaxSerializer &s) override;
    bool ReadInternal(kaxSerializer &s) override;
    bool ReadEnd(kaxSerializer &s) override;
    bool WriteStart(kaxSerializer &s) const override;
    bool WriteInternal(kaxSerializer &s) const override;
    bool WriteEnd(kaxSerializer &s) const override;

private:
    kaxObjectArray m_elements;
};
