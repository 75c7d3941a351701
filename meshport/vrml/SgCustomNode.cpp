/*
 * Turns a prototype into a working node. The constructor duplicates the prototype's scene as a
 * private body, makes fields for the interface declarations, registers them as members and copies
 * the declared defaults in. Later member changes pass through OwnerMemberChanged into the body,
 * and events, drawing, scans and box queries are forwarded to it as well. A node whose body could
 * not be made still exists, but has nothing to forward to.
 */
#include "SgCustomNode.h"
#include "SgObject.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "SgClassInfo.h"
#include "SgField.h"
#include "SgMField.h"
#include "SgSField.h"
#include "SgFieldTable.h"
#include "SgNodeScanner.h"
#include "SgPartition.h"
#include "SgRouter.h"
#include "SgStream.h"

namespace {
SgClassInfo* g_info = nullptr;
// Instances under construction, outermost first: a body that needs an instance of a prototype already
// being instanced would recurse without end.
int g_nesting = 0;
}

SgClassInfo* SgCustomNode::ClassRecord()
{
    return SgClassInfo::Register(&g_info, "SgCustomNode", SgNode::NodeClassInfo());
}

SgCustomNode::SgCustomNode(SgPartition* proto) : proto_(proto)
{
    if (!g_info)
        ClassRecord();
    // The early returns leave body_ null and no members registered; NewInstance tells a failed
    // node by that null body.
    if (!proto_)
        return;
    // Duplicate can construct further instances, which arrive here with g_nesting raised. The
    // outermost sees 0 and the 64th sees 63, so the 65th is refused.
    if (g_nesting >= kMaxNesting) {
        std::fprintf(stderr, "SgCustomNode::SgCustomNode()\n");
        std::fprintf(stderr, "  Prototype instances nest too deep.\n");
        std::fprintf(stderr, "  Prototype = %s\n", proto_->ProtoName());
        return;
    }
    // The count is raised just around Duplicate, so instances lying side by side in a body do not
    // add up; those inside one another do.
    ++g_nesting;
    body_ = proto_->Duplicate();
    --g_nesting;
    if (!body_)
        return;
    body_->SetOwnerNode(this);

    // The interface becomes the node's members and eventIns; the fields are made before any is
    // registered, so that no other node is constructed between the registrations.
    for (SgChainNode<SgFieldTable*>* p = body_->FieldTable(); p; p = p->next) {
        SgFieldTable* decl = p->value;
        if (!decl)
            continue;
        SgField* field = SgCreateField(decl->typeName);
        if (!field)
            continue;
        fields_.emplace_back(field);
        // Names are separate heap strings because the fields keep a pointer to the characters.
        // Strings held by value could move when names_ grows for the eventIns below, leaving those
        // pointers stale.
        names_.emplace_back(std::make_unique<std::string>(decl->declaredName));
    }
    // Here k walks fields_ while p walks the declarations, and a declaration that got no field is
    // passed over because its name differs. With a, b, c and no field for b, names_[1] is c, so b
    // is skipped and c gets fields_[1].
    std::size_t k = 0;
    for (SgChainNode<SgFieldTable*>* p = body_->FieldTable(); p && k < fields_.size(); p = p->next) {
        SgFieldTable* decl = p->value;
        if (!decl || *names_[k] != decl->declaredName)
            continue;
        RegisterMember(names_[k]->c_str(), fields_[k].get(), decl->fieldFlag);
        ++k;
    }
    for (SgChainNode<SgFieldTable*>* p = body_->EventInTable(); p; p = p->next) {
        if (!p->value)
            continue;
        // Incoming event names arrive reduced to their base names.
        names_.emplace_back(std::make_unique<std::string>(p->value->memberName));
        RegisterEventIn(names_.back()->c_str());
    }
    RegisterDone();

    // The declared defaults reach the members, and through them the bound members of the body. A
    // copy made by a duplication (no holds count) takes its source's values instead.
    if (SgNode::ReferenceStep() == 0)
        return;
    k = 0;
    for (SgChainNode<SgFieldTable*>* p = body_->FieldTable(); p && k < fields_.size(); p = p->next) {
        SgFieldTable* decl = p->value;
        if (!decl || *names_[k] != decl->declaredName)
            continue;
        if (decl->value)
            decl->value->CopyTo(fields_[k].get());
        ++k;
    }
}

SgCustomNode::~SgCustomNode()
{
    ReleaseMemberNodes();
    DestroyBody();
}

SgClassInfo* SgCustomNode::ClassInfo() const
{
    return g_info;
}

void SgCustomNode::DestroyBody()
{
    // Clearing body_ before the delete means a call that comes back during it, such as
    // OwnerMemberChanged, finds no body. It also lets the destructor follow OnRelease, since
    // deleting null does nothing.
    SgPartition* body = body_;
    body_ = nullptr;
    delete body;
}

SgNode* SgCustomNode::NewInstance()
{
    SgCustomNode* node = new (SgNoThrow) SgCustomNode(proto_);
    // A node without a body is of no use to the caller, so failure to build one is reported as
    // null, just like a failed allocation.
    if (node && !node->Body()) {
        delete node;
        return nullptr;
    }
    return node;
}

void SgCustomNode::OnRelease()
{
    DestroyBody();
}

int SgCustomNode::Scan(SgNodeScanner* scanner)
{
    if (SgNode::Scan(scanner))
        return 1;
    if (!scanner || scanner->SkipPrototypes() || !body_)
        return 0;
    // While the body is scanned this node is on the scanner's path; it is taken off again even
    // when the scan was stopped early.
    scanner->PushPath(this);
    int stopped = body_->Scan(scanner);
    scanner->PopPath();
    return stopped;
}

int SgCustomNode::ExecTraverse(SgMatrix* state)
{
    if (!Visible() || !body_)
        return 0;
    return body_->TraverseRoots(state);
}

int SgCustomNode::ExecSpecialEvent(const char* name, SgField* field, SgRouter*)
{
    return body_ ? body_->Router()->EventOut(nullptr, name, field) : 0;
}

// Takes the same route as a change of the members. It is needed after a duplication, whose changes
// OwnerMemberChanged ignored; called while ReferenceStep is still 0, it has no effect.
void SgCustomNode::PushMembers()
{
    for (int i = 0; i < MemberCount(); ++i)
        if (const SgMemberTable* m = Member(i))
            OwnerMemberChanged(m->name, m->field);
}

int SgCustomNode::OwnerMemberChanged(const char* name, SgField* field)
{
    // While a duplication copies values in, holds do not count: the body gets them afterwards.
    if (!body_ || SgNode::ReferenceStep() == 0)
        return 0;
    char base[256];
    SgCopyName(base, name);
    SgEventBaseName(base);
    return body_->OwnerMemberChanged(base, field);
}

int SgCustomNode::GetBoundingBox(SgVec3f* min, SgVec3f* max)
{
    return body_ ? body_->BoundingBox(min, max) : 1;
}

void SgCustomNode::WriteTypeName(SgOutStream* stream)
{
    Printf(stream, "%s\n", proto_ ? proto_->ProtoName() : "");
}

bool SgCustomNode::MemberAtDefault(const SgMemberTable& member) const
{
    if (!proto_ || !member.field || !member.name)
        return false;
    const char* cls = member.field->ClassName();
    const bool single = std::strcmp(cls, "SgSFNode") == 0;
    // Members that do not hold nodes end here with false, even when their value equals the
    // declared default.
    if (!single && std::strcmp(cls, "SgMFNode") != 0)
        return false;
    for (SgChainNode<SgFieldTable*>* p = proto_->FieldTable(); p; p = p->next) {
        const SgFieldTable* decl = p->value;
        if (!decl || !decl->value || std::strcmp(decl->declaredName, member.name) != 0)
            continue;
        if (std::strcmp(decl->value->ClassName(), cls) != 0)
            return false;
        // Nodes are compared by address, so a separate node with equal contents counts as changed,
        // while two nulls match.
        if (single)
            return *static_cast<SgSFNode*>(member.field)->Get() == *static_cast<SgSFNode*>(decl->value)->Get();
        auto* a = static_cast<SgMFNode*>(member.field);
        auto* b = static_cast<SgMFNode*>(decl->value);
        // Empty lists do not count as default, even when both are empty. Otherwise the same nodes
        // must stand in the same order.
        if (a->GetCount() != b->GetCount() || a->GetCount() == 0)
            return false;
        for (int i = 0; i < a->GetCount(); ++i)
            if (a->GetArray()[i] != b->GetArray()[i])
                return false;
        return true;
    }
    return false;
}
