// Base of every field a node carries. Every value change runs the change protocol: BeforeSet, store,
// AfterSet, ValueChanged (the last tells the owner and sends the eventOut of a non-plain field).
#pragma once

#include "SgObject.h"
#include "SgToken.h"

class SgNode;
class SgPartition;
class SgNodeDuplicator;

class SgField : public SgObject {
public:
    SgField() = default;

    const char* ClassName() const override { return "SgField"; }
    // Fields register no class record of their own: ClassInfo is SgObject's.
    int Write(SgOutStream* stream, int level) override;
    // Reads the value from the token cursor; 0 when a value was read and stored.
    virtual int Realize(SgPartition* partition, SgCursor cursor);
    virtual SgNodeDuplicator* CollectUses(SgNodeDuplicator* list) { return list; }
    virtual int ApplyDuplicate(SgNodeDuplicator*) { return 0; }
    virtual void ReleaseNodes() {}
    virtual void BeforeSet() {}
    virtual void AfterSet() {}
    // Stores this field's value into a target of the same class through the target's change protocol.
    virtual int ExecCopyTo(SgField* target);

    // Called only by the node's RegisterMember.
    void Init(SgNode* owner, int plain, const char* name);
    void SetPlain(int plain) { plain_ = plain; }
    int ValueChanged();
    // Copies the value into a target of the same class (compared by class name); 1 otherwise.
    int CopyTo(SgField* target);

    SgNode* Owner() const { return owner_; }
    const char* Name() const { return name_; }
    int Plain() const { return plain_; }

protected:
    // Shared by ExecCopyTo overrides: 0 when the target has this field's class, else the CopyTo lines.
    int CheckSameClass(const SgField* target) const;

    int plain_ = 0;                 // 1: plain field, changes are not sent as events
    SgNode* owner_ = nullptr;       // not owned
    const char* name_ = nullptr;    // not copied; kept alive by whoever registered the field
};
