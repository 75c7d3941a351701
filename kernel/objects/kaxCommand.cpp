/*
 * Implements a value without content: the write steps succeed without output.
 */
#include "kaxCommand.h"

#include "kaxStringTable.h"

KAX_DEFINE_TYPE(kaxCommand, kaxObject, "kaxCommand")

kaxCommand::~kaxCommand() = default;

StrPtr kaxCommand::GetSlotCaption() const
{
    return LoadResString(1);
}

StrPtr kaxCommand::onPrint()
{
    return StrPtr("Command");
}

// Accepts whatever tag is current and consumes nothing, since a command has no element of its own
// to look for.
bool kaxCommand::ReadStart(kaxSerializer &)
{
    return true;
}

bool kaxCommand::ReadInternal(kaxSerializer &s)
{
    return kaxObject::ReadInternal(s);
}

bool kaxCommand::ReadEnd(kaxSerializer &)
{
    return true;
}

bool kaxCommand::WriteStart(kaxSerializer &) const
{
    return true;
}

bool kaxCommand::WriteInternal(kaxSerializer &) const
{
    return true;
}

bool kaxCommand::WriteEnd(kaxSerializer &) const
{
    return true;
}
