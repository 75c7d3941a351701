/*
 * Carries out what fields have in common: announcing a change and copying to another field.
 * ValueChanged goes to the owner's cache, then to its OwnerMemberChanged, then to its eventOut.
 * CopyTo checks the classes before it calls ExecCopyTo; the base versions of ExecCopyTo and
 * Realize just report an error.
 */
#include "SgField.h"

#include <cstdio>
#include <cstring>

#include "SgNode.h"

int SgField::Write(SgOutStream*, int)
{
    return 0;
}

int SgField::Realize(SgPartition*, SgCursor cursor)
{
    std::fprintf(stderr, "SgField::Realize is called.\n");
    std::fprintf(stderr, "This function must not called.\n");
    std::fprintf(stderr, "Owner class = %s\n", ClassName());
    // A null cursor and a cursor at a null token both print as the end of the list.
    const SgToken* t = cursor ? *cursor : nullptr;
    std::fprintf(stderr, "String = %s\n", t && t->text ? t->text : "(end of list)");
    return SG_ERR;
}

int SgField::ExecCopyTo(SgField*)
{
    std::fprintf(stderr, "SgField::ExecCopyTo() is called.\n");
    std::fprintf(stderr, "  This must not be called.\n");
    return SG_ERR;
}

void SgField::Init(SgNode* owner, int plain, const char* name)
{
    owner_ = owner;
    plain_ = plain ? 1 : 0;
    name_ = name;
}

int SgField::ValueChanged()
{
    if (owner_) {
        // The cache goes first, so an owner asked for its box while reacting computes it from the
        // new value.
        owner_->ClearCache();
        // A failure here is just a warning; the event below is still sent.
        if (owner_->OwnerMemberChanged(name_, this) != 0) {
            std::fprintf(stderr, "Warning   SgField::ValueChanged()\n");
            std::fprintf(stderr, "  OwnerMemberChanged returned SG_ERR.\n");
        }
    }
    // A field not yet registered has no owner, so setting it ends quietly with 0.
    if (plain_ == 0 && owner_)
        return owner_->SendEventOut(name_, this);
    return 0;
}

int SgField::CheckSameClass(const SgField* target) const
{
    // A null target fails here too, so CopyTo passes ExecCopyTo a target whose class name matches.
    if (target && std::strcmp(ClassName(), target->ClassName()) == 0)
        return 0;
    std::fprintf(stderr, "SgField::CopyTo()\n");
    std::fprintf(stderr, "  Attempted to copy between different types.\n");
    std::fprintf(stderr, "  Original : %s\n", ClassName());
    std::fprintf(stderr, "  Target   : %s\n", target ? target->ClassName() : "(null)");
    return SG_ERR;
}

int SgField::CopyTo(SgField* target)
{
    if (CheckSameClass(target))
        return SG_ERR;
    return ExecCopyTo(target);
}
