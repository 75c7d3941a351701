#pragma once
// The value of a slot that carries no value (a command slot). It writes nothing to the scene text.
#include "katPool.h"
#include "kaxObject.h"

class kaxCommand : public kaxObject {
    KAX_DECLARE_TYPE(kaxCommand)
public:
    KAT_POOLED_ALLOCATION
    kaxCommand() = default;
    kaxCommand(kaxCommand const &o) : kaxObject(o) {}
    ~kaxCommand() override;
    kaxCommand &operator=(kaxCommand const &) { return *this; }

    StrPtr GetSlotCaption() const override;

protected:
    StrPtr onPrint() override;
    bool ReadStart(kaxSerializer &s) override;
    bool ReadInternal(kaxSerializer &s) override;
    bool ReadEnd(kaxSerializer &s) override;
    bool WriteStart(kaxSerializer &s) const override;
    bool WriteInternal(kaxSerializer &s) const override;
    bool WriteEnd(kaxSerializer &s) const override;
};
