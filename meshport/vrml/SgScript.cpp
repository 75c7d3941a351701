/*
 * Implements a node whose fields are partly fixed and partly declared at run time.
 * RealizeDeclaration parses a declaration and calls Declare, which creates the field, keeps it in
 * declarations_ and registers it as a member beside the fixed ones. NewInstance replays the
 * declarations on a fresh node, and WriteFields writes them back in the order kind, type, name and
 * value that RealizeDeclaration reads.
 */
#include "SgScript.h"
#include "SgObject.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "SgClassInfo.h"
#include "SgPartition.h"
#include "SgRouter.h"
#include "SgStream.h"

namespace {
SgClassInfo* g_info = nullptr;
// The position is the kind number used throughout: 0 to 3, with 2 and 3 carrying a value.
// SgNameIndex needs the closing null.
const char* const kKinds[] = {"eventIn", "eventOut", "field", "exposedField", nullptr};
}

SgClassInfo* SgScript::ClassRecord()
{
    return SgClassInfo::Register(&g_info, "SgScript", SgNode::NodeClassInfo());
}

SgScript::SgScript()
{
    if (!g_info)
        ClassRecord();
    // Both flags would otherwise start as TRUE, the default of SgSFBool.
    directOutput.Set(SG_FALSE);
    mustEvaluate.Set(SG_FALSE);
    RegisterMember("url", &url, 0);
    RegisterMember("directOutput", &directOutput, 1);
    RegisterMember("mustEvaluate", &mustEvaluate, 1);
    RegisterDone();
}

SgScript::~SgScript()
{
    ReleaseMemberNodes();
}

SgClassInfo* SgScript::ClassInfo() const
{
    return g_info;
}

SgNode* SgScript::NewInstance()
{
    SgScript* copy = new (SgNoThrow) SgScript();
    if (!copy)
        return nullptr;
    // Only the declarations are repeated here; their current values are not copied.
    for (const auto& d : declarations_)
        copy->Declare(d->kind, d->type.c_str(), d->name.c_str());
    return copy;
}

SgField* SgScript::Declare(int kind, const char* type, const char* name)
{
    // A name already taken is refused, including those of the fixed fields such as url.
    if (!name || !name[0] || FindMember(name) || kind < 0 || kind > 3)
        return nullptr;
    auto d = std::make_unique<Declaration>();
    d->kind = kind;
    d->type = type ? type : "";
    d->name = name;
    d->field.reset(SgCreateField(type));
    if (!d->field)
        return nullptr;
    SgField* field = d->field.get();
    // Points into the heap-allocated Declaration, so it stays valid after the move and when
    // declarations_ grows.
    const char* memberName = d->name.c_str();
    declarations_.push_back(std::move(d));
    // eventIns take events without sending any; eventOuts and exposed fields send; fields do neither.
    RegisterMember(memberName, field, kind == 0 || kind == 2 ? 1 : 0);
    if (kind == 0) {
        // Incoming event names arrive reduced to their base names.
        char base[256];
        SgCopyName(base, memberName);
        SgEventBaseName(base);
        if (std::strcmp(base, memberName) == 0) {
            RegisterEventIn(memberName);
        } else {
            // The reduced name is stored in the declaration so that the registered pointer lasts
            // as long as the field.
            declarations_.back()->eventName = base;
            RegisterEventIn(declarations_.back()->eventName.c_str());
        }
    }
    RegisterDone();
    return field;
}

// Returns -1 with the cursor unmoved when the token is no declaration keyword, 1 when the field
// cannot be made, else 0. For "field SFInt32 count 5" the cursor first passes the name, then the
// value's Realize takes the 5.
int SgScript::RealizeDeclaration(SgCursor cursor, SgPartition* partition)
{
    SgToken* kindToken = *cursor;
    int kind = SgNameIndex(kindToken->text, kKinds);
    if (kind < 0)
        return -1;
    SgToken* type = kindToken->next;
    SgToken* name = type ? type->next : nullptr;
    if (!name) {
        std::fprintf(stderr, "SgScript::RealizeDeclaration()\n");
        std::fprintf(stderr, "  Incomplete declaration.\n");
        std::fprintf(stderr, "  Line number = %d\n", kindToken->line);
        *cursor = nullptr;
        return 0;
    }
    *cursor = name->next;
    // Inside a prototype body a declaration may be bound to the interface instead of given a value.
    if (*cursor && SgTokenIs(*cursor, "IS") && (*cursor)->next) {
        SgToken* exportName = (*cursor)->next;
        *cursor = exportName->next;
        if (!Declare(kind, type->text, name->text))
            return 1;
        if (partition)
            partition->IsLookUp(this, name->text, exportName->text);
        return 0;
    }
    // "field" and "exposedField" carry a value, which may hold nodes: it is read before the field
    // is registered, so that no node is constructed in the middle of this node's registrations.
    std::unique_ptr<SgField> value;
    if (kind >= 2) {
        value.reset(SgCreateField(type->text));
        if (!value) {
            std::fprintf(stderr, "SgScript::RealizeDeclaration()\n");
            std::fprintf(stderr, "  Unknown Field = %s\n", type->text ? type->text : "");
            std::fprintf(stderr, "  Line number = %d\n", kindToken->line);
            return 1;
        }
        value->Realize(partition, cursor);
    }
    SgField* field = Declare(kind, type->text, name->text);
    if (!field) {
        std::fprintf(stderr, "SgScript::RealizeDeclaration()\n");
        std::fprintf(stderr, "  Cannot declare %s %s.\n", type->text ? type->text : "", name->text ? name->text : "");
        std::fprintf(stderr, "  Line number = %d\n", kindToken->line);
        if (value)
            value->ReleaseNodes();
        return 1;
    }
    if (value) {
        value->CopyTo(field);
        // CopyTo gives the declared field its own reference to a node; the temporary's must be
        // given back by hand, as destroying a field does not do it.
        value->ReleaseNodes();
    }
    return 0;
}

int SgScript::ExecSpecialEvent(const char* name, SgField*, SgRouter*)
{
    // A declared eventIn is accepted under its full or its reduced name, with nothing more done
    // here.
    for (const auto& d : declarations_)
        if (d->kind == 0 && (d->name == name || d->eventName == name))
            return 0;
    return SgNode::ExecSpecialEvent(name, nullptr, nullptr);
}

int SgScript::WriteFields(SgOutStream* stream, const SgIsTableSet*)
{
    for (int i = 0; i < MemberCount(); ++i) {
        const SgMemberTable* m = Member(i);
        const Declaration* decl = nullptr;
        // Members are matched to declarations by field address; one without a match is a fixed
        // field and writes itself.
        for (const auto& d : declarations_)
            if (d->field.get() == m->field)
                decl = d.get();
        if (!decl) {
            const_cast<SgMemberTable*>(m)->Write(stream, 0);
            continue;
        }
        Printf(stream, "%s %s %s", kKinds[decl->kind], decl->type.c_str(), decl->name.c_str());
        if (decl->kind >= 2) {
            Printf(stream, " ");
            decl->field->Write(stream, 0);
        }
        Printf(stream, "\n");
    }
    return 0;
}
