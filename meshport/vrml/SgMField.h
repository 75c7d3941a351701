// Multi-valued fields: one template over the element type and the eleven concrete classes. Values live
// in an exact-size array read in place; element edits go through a working list (ArrayToList, Append /
// Remove / Replace, ListToArray), which ends the edit with one change.
#pragma once
#include "SgObject.h"

#include <cstdint>
#include <cstdio>
#include <new>

#include "SgChain.h"
#include "SgField.h"
#include "SgSField.h"


template <class T>
class SgMField : public SgField {
public:
    using Element = T;

    SgMField() = default;
    SgMField(const SgMField&) = delete;
    SgMField& operator=(const SgMField&) = delete;
    ~SgMField() override
    {
        delete[] array_;
        SgChain<T>::Free(list_);
    }

    int GetCount() const { return count_; }
    T* GetArray() { return array_; }
    const T* GetArray() const { return array_; }
    // Bounds-checked element access: null and four lines on stderr outside 0 .. count - 1.
    T* Get(int index)
    {
        if (index >= 0 && index < count_)
            return &array_[index];
        std::fprintf(stderr, "%s::Get()\n", ClassName());
        std::fprintf(stderr, "  Index Out Of Range.\n");
        std::fprintf(stderr, "  Requested %d\n", index);
        std::fprintf(stderr, "  Maximum   %d\n", count_);
        return nullptr;
    }
    // Writes count and copies every element into dest, which must hold count elements.
    int GetAll(int* count, T* dest) const
    {
        if (count)
            *count = count_;
        if (dest)
            for (int i = 0; i < count_; ++i)
                dest[i] = array_[i];
        return 0;
    }
    // Replaces all values by copies of the source's; 1 when memory runs out (field left empty).
    int Set(int n, const T* source)
    {
        BeforeSet();
        // The copy is made before the old array goes, so a field may be set from its own values.
        T* a = nullptr;
        if (n > 0 && source) {
            a = new (SgNoThrow) T[static_cast<std::size_t>(n)];
            if (!a) {
                FreeArray();
                AfterSet();
                return SG_ERR;
            }
            for (int i = 0; i < n; ++i)
                a[i] = source[i];
        }
        FreeArray();
        if (a) {
            array_ = a;
            count_ = n;
        }
        AfterSet();
        ValueChanged();
        return 0;
    }
    // Takes over an array of n values made with new[] (n 0: the array is freed), through the change
    // protocol.
    int Adopt(int n, T* values)
    {
        BeforeSet();
        FreeArray();
        if (n > 0) {
            array_ = values;
            count_ = n;
        } else {
            delete[] values;
        }
        AfterSet();
        ValueChanged();
        return 0;
    }
    // Empties the field without the change protocol.
    void Free() { FreeArray(); }

    void ArrayToList()
    {
        SgChain<T>::Free(list_);
        list_ = nullptr;
        for (int i = 0; i < count_; ++i)
            SgChain<T>::Append(&list_, array_[i]);
    }
    int Append(const T& v) { return SgChain<T>::Append(&list_, v); }
    int Remove(const T& v) { return SgChain<T>::Remove(&list_, v); }
    int Replace(const T& o, const T& n) { return SgChain<T>::Replace(list_, o, n); }
    int ListToArray()
    {
        BeforeSet();
        FreeArray();
        if (list_) {
            int n = SgChain<T>::Count(list_);
            T* a = new (SgNoThrow) T[static_cast<std::size_t>(n)];
            if (!a) {
                AfterSet();
                return SG_ERR;
            }
            int i = 0;
            for (SgChainNode<T>* p = list_; p; p = p->next)
                a[i++] = p->value;
            array_ = a;
            count_ = n;
            SgChain<T>::Free(list_);
            list_ = nullptr;
        }
        AfterSet();
        ValueChanged();
        return 0;
    }
    // The working list while an edit is in progress, else null.
    SgChainNode<T>* WorkingList() const { return list_; }

    int ExecCopyTo(SgField* target) override
    {
        if (CheckSameClass(target))
            return SG_ERR;
        return static_cast<SgMField<T>*>(target)->Set(count_, array_);
    }

protected:
    void FreeArray()
    {
        delete[] array_;
        array_ = nullptr;
        count_ = 0;
    }
    // Shared reading of bracketed or single values; readOne reads one element, 0 when it gave one.
    // tokensPerValue sizes the collection before the values are read.
    template <class ReadOne>
    int RealizeValues(SgCursor cursor, ReadOne readOne, int tokensPerValue = 1);
    // The values of a packed group of numbers, read straight from its text.
    int RealizePacked(SgToken* group);
    // Shared writing: elements, commas and line ends; perLine 8 or 1.
    template <class WriteOne>
    void WriteValues(SgOutStream* stream, int perLine, WriteOne writeOne) const;

    int count_ = 0;
    T* array_ = nullptr;
    SgChainNode<T>* list_ = nullptr;
};

class SgMFInt : public SgMField<std::int32_t> {
public:
    const char* ClassName() const override { return "SgMFInt"; }
    int Realize(SgPartition* partition, SgCursor cursor) override;
    int Write(SgOutStream* stream, int level) override;
};

class SgMFFloat : public SgMField<float> {
public:
    const char* ClassName() const override { return "SgMFFloat"; }
    int Realize(SgPartition* partition, SgCursor cursor) override;
    int Write(SgOutStream* stream, int level) override;
};

// Times are 32-bit floats, as in SgSFTime.
class SgMFTime : public SgMField<float> {
public:
    const char* ClassName() const override { return "SgMFTime"; }
    int Realize(SgPartition* partition, SgCursor cursor) override;
    int Write(SgOutStream* stream, int level) override;
};

class SgMFVec2f : public SgMField<SgVec2f> {
public:
    const char* ClassName() const override { return "SgMFVec2f"; }
    int Realize(SgPartition* partition, SgCursor cursor) override;
    int Write(SgOutStream* stream, int level) override;
};

class SgMFVec3f : public SgMField<SgVec3f> {
public:
    const char* ClassName() const override { return "SgMFVec3f"; }
    int Realize(SgPartition* partition, SgCursor cursor) override;
    int Write(SgOutStream* stream, int level) override;
};

class SgMFRotation : public SgMField<SgRotation> {
public:
    const char* ClassName() const override { return "SgMFRotation"; }
    int Realize(SgPartition* partition, SgCursor cursor) override;
    int Write(SgOutStream* stream, int level) override;
};

// A field named "url" keeps, after its locations, the base location they are relative to.
class SgMFString : public SgMField<SgString> {
public:
    const char* ClassName() const override { return "SgMFString"; }
    int Realize(SgPartition* partition, SgCursor cursor) override;
    int Write(SgOutStream* stream, int level) override;

    // count - 1: the locations before the base.
    int UrlCount() const { return count_ - 1; }
    // Location index converted against the base in mode 0 (as is), 1 (relative) or 2 (absolute); null
    // when there is no base, the base cannot be parsed or the index is outside 0 .. count - 2.
    const char* GetUrl(int mode, int index) const;
    // The text and an empty base, through the change protocol; 1 when memory runs out.
    int SetUrl(const char* text);
};

// True for a text that starts with a scheme of its own that is no location ("javascript:").
bool SgIsSchemeText(const char* text);

class SgMFColor : public SgMField<SgCol> {
public:
    const char* ClassName() const override { return "SgMFColor"; }
    int Realize(SgPartition* partition, SgCursor cursor) override;
    int Write(SgOutStream* stream, int level) override;
};

class SgMFBool : public SgMField<SGBOOL> {
public:
    const char* ClassName() const override { return "SgMFBool"; }
    int Realize(SgPartition* partition, SgCursor cursor) override;
    int Write(SgOutStream* stream, int level) override;
};

class SgMFImage : public SgMField<SgImage> {
public:
    const char* ClassName() const override { return "SgMFImage"; }
    int Realize(SgPartition* partition, SgCursor cursor) override;
    int Write(SgOutStream* stream, int level) override;
};

// Holds one reference per element; references are handled by BeforeSet/AfterSet. Destruction does not
// release: the owner calls ReleaseNodes first.
class SgMFNode : public SgMField<SgNode*> {
public:
    ~SgMFNode() override { delete[] snapshot_; }
    const char* ClassName() const override { return "SgMFNode"; }
    int Realize(SgPartition* partition, SgCursor cursor) override;
    int Write(SgOutStream* stream, int level) override;
    void BeforeSet() override;
    void AfterSet() override;
    void ReleaseNodes() override;
    // Lets go of every entry holding the node (they become NULL), without the change protocol (the
    // scene is going away).
    void LetGo(SgNode* node);
    SgNodeDuplicator* CollectUses(SgNodeDuplicator* list) override;
    int ApplyDuplicate(SgNodeDuplicator* list) override;

private:
    int snapshotCount_ = 0;
    SgNode** snapshot_ = nullptr;   // the pointers as they were when the current change began
};
