// Single-valued fields: one template over the value type and the eleven concrete classes.
#pragma once

#include <cstdint>
#include <string>

#include "SgCol.h"
#include "SgField.h"
#include "SgImage.h"
#include "SgRotation.h"
#include "SgString.h"
#include "SgVec2f.h"
#include "SgVec3f.h"

template <class T>
class SgSField : public SgField {
public:
    SgSField() = default;
    explicit SgSField(const T& v) : value_(v) {}

    // The stored value, read in place.
    T* Get() { return &value_; }
    const T* Get() const { return &value_; }
    // Stores the value through the change protocol.
    void Set(const T& v)
    {
        BeforeSet();
        value_ = v;
        AfterSet();
        ValueChanged();
    }
    int ExecCopyTo(SgField* target) override
    {
        if (CheckSameClass(target))
            return SG_ERR;
        static_cast<SgSField<T>*>(target)->Set(value_);
        return 0;
    }

protected:
    T value_{};
};

class SgSFInt : public SgSField<std::int32_t> {
public:
    const char* ClassName() const override { return "SgSFInt"; }
    int Realize(SgPartition* partition, SgCursor cursor) override;
    int Write(SgOutStream* stream, int level) override;
};

class SgSFFloat : public SgSField<float> {
public:
    const char* ClassName() const override { return "SgSFFloat"; }
    int Realize(SgPartition* partition, SgCursor cursor) override;
    int Write(SgOutStream* stream, int level) override;
};

// A time is kept as a 32-bit float (stored files and callers rely on it); its own class name keeps it
// from being copied to or from SFFloat.
class SgSFTime : public SgSField<float> {
public:
    const char* ClassName() const override { return "SgSFTime"; }
    int Realize(SgPartition* partition, SgCursor cursor) override;
    int Write(SgOutStream* stream, int level) override;
};

class SgSFVec2f : public SgSField<SgVec2f> {
public:
    const char* ClassName() const override { return "SgSFVec2f"; }
    int Realize(SgPartition* partition, SgCursor cursor) override;
    int Write(SgOutStream* stream, int level) override;
};

class SgSFVec3f : public SgSField<SgVec3f> {
public:
    const char* ClassName() const override { return "SgSFVec3f"; }
    int Realize(SgPartition* partition, SgCursor cursor) override;
    int Write(SgOutStream* stream, int level) override;
};

class SgSFRotation : public SgSField<SgRotation> {
public:
    const char* ClassName() const override { return "SgSFRotation"; }
    int Realize(SgPartition* partition, SgCursor cursor) override;
    int Write(SgOutStream* stream, int level) override;
};

class SgSFString : public SgSField<SgString> {
public:
    const char* ClassName() const override { return "SgSFString"; }
    int Realize(SgPartition* partition, SgCursor cursor) override;
    int Write(SgOutStream* stream, int level) override;
};

class SgSFColor : public SgSField<SgCol> {
public:
    const char* ClassName() const override { return "SgSFColor"; }
    int Realize(SgPartition* partition, SgCursor cursor) override;
    int Write(SgOutStream* stream, int level) override;
};

// TRUE is stored as 0 (SG_TRUE), FALSE as 1.
class SgSFBool : public SgSField<SGBOOL> {
public:
    SgSFBool() : SgSField<SGBOOL>(SG_TRUE) {}
    const char* ClassName() const override { return "SgSFBool"; }
    int Realize(SgPartition* partition, SgCursor cursor) override;
    int Write(SgOutStream* stream, int level) override;
};

class SgSFImage : public SgSField<SgImage> {
public:
    const char* ClassName() const override { return "SgSFImage"; }
    int Realize(SgPartition* partition, SgCursor cursor) override;
    int Write(SgOutStream* stream, int level) override;
};

// Holds one reference on its node. Destruction does not touch the node: the owner calls ReleaseNodes.
class SgSFNode : public SgSField<SgNode*> {
public:
    SgSFNode() : SgSField<SgNode*>(nullptr) {}
    const char* ClassName() const override { return "SgSFNode"; }
    int Realize(SgPartition* partition, SgCursor cursor) override;
    int Write(SgOutStream* stream, int level) override;
    void BeforeSet() override;
    void AfterSet() override;
    void ReleaseNodes() override;
    // Lets go of the node, if held, without the change protocol (the scene is going away).
    void LetGo(SgNode* node);
    SgNodeDuplicator* CollectUses(SgNodeDuplicator* list) override;
    int ApplyDuplicate(SgNodeDuplicator* list) override;

private:
    SgNode* previous_ = nullptr;   // the node as it was when the current change began
};

// Joined text of a string token (children concatenated) or the token's own text.
std::string SgStringTokenText(const SgToken* token);

// `text` between quotes, as a string value is written. Values keep their escapes as read, so most are
// written as they stand; a quote that no backslash escapes, and a backslash left alone at the end (a
// string cut off by the end of its file), are escaped, or the written string would run on over
// whatever follows it.
std::string SgQuotedText(const char* text);
// Boolean text rule: "TRUE" (any case) gives SG_TRUE; anything else SG_FALSE, reported unless FALSE.
SGBOOL SgTextToBool(const char* text);
