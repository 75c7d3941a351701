#pragma once
// Names mapped to kernel objects: unique StrPtr keys kept in byte order (letter case matters),
// each with a value the dictionary owns. Every value is stored as a copy of the argument and
// deleted when it is replaced, removed, cleared or when the dictionary goes.
#include <memory>

#include "StrPtr.h"
#include "katArray.h"
#include "katRecord.h"
#include "katSmartPointer.h"

class kaxObject;

class kadDictionary {
public:
    // The record of entries; it deletes keys and nodes but never the values.
    class kaxDicRecord : public katRecord<StrPtr, kaxObject *> {
    public:
        kaxDicRecord() : katRecord<StrPtr, kaxObject *>(8, 8) {}
        kaxDicRecord(kaxDicRecord const &o) : katRecord<StrPtr, kaxObject *>(o) {}
        ~kaxDicRecord() override;
    };

    kadDictionary();
    kadDictionary(kadDictionary const &o);
    virtual ~kadDictionary();

    virtual kadDictionary &operator=(kadDictionary const &o);
    virtual bool operator==(kadDictionary const &o) const;
    virtual bool operator!=(kadDictionary const &o) const;

    // False, with nothing changed, when the key exists.
    bool Add(StrPtr const &key, kaxObject const &value);
    // As Add, but the dictionary takes the object itself; when the key exists the caller keeps it.
    bool AddOwned(StrPtr const &key, std::unique_ptr<kaxObject> &value);
    // The same with the key given as text; the entry's key is made from it directly.
    bool AddOwned(char const *key, std::unique_ptr<kaxObject> &value);
    // False, with nothing stored, when the key is absent.
    bool Update(StrPtr const &key, kaxObject const &value);
    // True when the key was new, false when an existing entry received the value.
    bool Set(StrPtr const &key, kaxObject const &value);
    // The stored value itself (the dictionary keeps it), or null.
    kaxObject *At(StrPtr const &key) const;
    // In key order; KeyAt expects i below GetLength.
    StrPtr const &KeyAt(unsigned i) const;
    kaxObject *ValueAt(unsigned i) const;
    katSmartPointer<katArray<StrPtr>> GetKeyArray();
    bool Remove(StrPtr const &key);
    void RemoveAll();
    bool Merge(kadDictionary const &o);
    unsigned GetLength() const;

private:
    kaxDicRecord m_record;
};
