#pragma once
// A kadDictionary as a slot value: objects owned under unique string keys. The "DICT" element of
// the scene text, with one "DICTNODE" child per entry carrying the key in a "KEY" attribute.
#include "kadDictionary.h"
#include "katPool.h"
#include "kaxObject.h"

class kaxDictionary : public kaxObject {
    KAX_DECLARE_TYPE(kaxDictionary)
public:
    KAT_POOLED_ALLOCATION
    kaxDictionary() = default;
    kaxDictionary(kadDictionary const &d) : m_value(d) {}
    kaxDictionary(kaxDictionary const &o) : kaxObject(o), m_value(o.m_value) {}
    ~kaxDictionary() override;

    StrPtr GetSlotCaption() const override;
    bool operator==(kaxObject const &o) const override;
    bool operator!=(kaxObject const &o) const override;
    using kaxObject::operator<;
    using kaxObject::operator>;
    using kaxObject::operator<=;
    using kaxObject::operator>=;

    kadDictionary &data() { return m_value; }
    kadDictionary const &data() const { return m_value; }
    virtual operator kadDictionary const &() const { return m_value; }
    virtual operator kadDictionary &() { return m_value; }
    virtual kaxDictionary &operator=(kadDictionary const &d);
    virtual kaxDictionary &operator=(kaxDictionary const &o);
    virtual bool operator==(kadDictionary const &d) const { return m_value == d; }
    virtual bool operator==(kaxDictionary const &o) const { return m_value == o.m_value; }
    virtual bool operator!=(kadDictionary const &d) const { return m_value != d; }
    virtual bool operator!=(kaxDictionary const &o) const { return m_value != o.m_value; }

protected:
    StrPtr onPrint() override;
    bool ReadStart(kaxSerializer &s) override;
    bool ReadInternal(kaxSerializer &s) override;
    bool ReadEnd(kaxSerializer &s) override;
    bool WriteStart(kaxSerializer &s) const override;
    bool WriteInternal(kaxSerializer &s) const override;
    bool WriteEnd(kaxSerializer &s) const override;
    int onCvtTagToID(StrPtr const &tag) const override;
    StrPtr const &onCvtIDToTag(int id) const override;

private:
    // Reads the node at the current tag into an entry; false when the text cannot be gone on with.
    bool read_entry(kaxSerializer &s);
    // The current id, with a tag the serializer does not know named through this dictionary.
    int node_level_id(kaxSerializer &s) const;

    kadDictionary m_value;
};
