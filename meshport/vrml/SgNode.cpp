/*
 * Carries the behaviour nodes share, driven by a table of named members and special eventIns. A
 * constructor registers its entries in file-wide scratch tables and RegisterDone copies them into
 * arrays owned by the node, which parsing, writing, scanning, copying and event delivery then
 * walk. RealizeMember passes tokens to the fields, AcceptEvent copies values in or calls
 * ExecSpecialEvent, and Write puts out the fields that differ from their defaults. The reference
 * step, keep switch and write context are global and affect all nodes at once.
 */
#include "SgNode.h"
#include "SgObject.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "SgClassInfo.h"
#include "SgColor.h"
#include "SgCoordinate.h"
#include "SgIsTable.h"
#include "SgIsTableSet.h"
#include "SgNodeDuplicator.h"
#include "SgNodeScanner.h"
#include "SgNormal.h"
#include "SgPartition.h"
#include "SgRouter.h"
#include "SgStream.h"
#include "SgTextureCoordinate.h"

namespace {
SgClassInfo* g_nodeInfo = nullptr;
SgClassInfo* g_memberInfo = nullptr;
SgClassInfo* g_eventInInfo = nullptr;

// Scratch tables that receive the registrations of the node under construction.
struct ScratchMember {
    const char* name;
    SgNode* owner;
    SgField* field;
    int noEventIn;
    int noEventOut;
};
// One set serves all nodes, so a node must reach RegisterDone before another one starts to
// register: entries not yet fixed exist nowhere else.
ScratchMember g_scratchMembers[SgNode::kMaxEntries];
const char* g_scratchEventIns[SgNode::kMaxEntries];
// The node whose registrations the scratch tables hold.
const SgNode* g_scratchOwner = nullptr;

// The amount AddRef adds and Release takes off. Both calls of a pair must see the same step, or
// the count no longer tells when the last reference goes.
int g_referenceStep = 1;
// While set, a count may fall to zero without the node being destroyed.
int g_keepSwitch = 0;
// The tables used by the Write overload that takes a level. The pointer is borrowed and must stay
// valid until it is replaced.
const SgIsTableSet* g_writeContext = nullptr;

bool Same(const char* a, const char* b)
{
    // Null matches nothing, not even another null.
    return a && b && std::strcmp(a, b) == 0;
}
}

// ---------------------------------------------------------------------------------------------------
// Member and special eventIn entries

SgMemberTable::SgMemberTable()
{
    if (!g_memberInfo)
        SgClassInfo::Register(&g_memberInfo, "SgMemberTable", SgObject::ObjectClassInfo());
}

SgClassInfo* SgMemberTable::ClassInfo() const
{
    return g_memberInfo;
}

int SgMemberTable::Write(SgOutStream* stream, int level)
{
    Printf(stream, "%s ", name ? name : "");
    if (field)
        field->Write(stream, level);
    Printf(stream, "\n");
    return 0;
}

SgEventInTable::SgEventInTable()
{
    if (!g_eventInInfo)
        SgClassInfo::Register(&g_eventInInfo, "SgEventInTable", SgObject::ObjectClassInfo());
}

SgClassInfo* SgEventInTable::ClassInfo() const
{
    return g_eventInInfo;
}

// ---------------------------------------------------------------------------------------------------
// Construction and registration

SgClassInfo* SgNode::NodeClassInfo()
{
    return SgClassInfo::Register(&g_nodeInfo, "SgNode", SgObject::ObjectClassInfo());
}

SgNode::SgNode()
{
    if (!g_nodeInfo)
        NodeClassInfo();
}

SgNode::~SgNode()
{
    // Does nothing when a derived destructor has already released. Derived fields are gone by now,
    // which is why those classes make the call themselves.
    ReleaseMemberNodes();
    // A later node could be built at this same address and would take the old entries for its own.
    if (g_scratchOwner == this)
        g_scratchOwner = nullptr;
    delete[] members_;
    delete[] eventIns_;
}

SgClassInfo* SgNode::ClassInfo() const
{
    return g_nodeInfo;
}

void SgNode::ReleaseMemberNodes()
{
    if (nodesReleased_)
        return;
    // Set before the loop, so that a release leading back to this node ends at once.
    nodesReleased_ = true;
    for (int i = 0; i < memberCount_ && members_; ++i)
        if (members_[i].field)
            members_[i].field->ReleaseNodes();
}

// The scratch tables hold this node's entries: a derived class continues the registrations that its
// base class already fixed with RegisterDone.
void SgNode::SyncScratch()
{
    if (g_scratchOwner == this)
        return;
    g_scratchOwner = this;
    for (int i = 0; i < memberCount_; ++i) {
        const SgMemberTable& e = members_[i];
        g_scratchMembers[i] = ScratchMember{e.name, this, e.field, e.noEventIn, e.noEventOut};
    }
    for (int i = 0; i < eventInCount_; ++i)
        g_scratchEventIns[i] = eventIns_[i].name;
}

int SgNode::RegisterMember(const char* name, SgField* field, int plain)
{
    SyncScratch();
    // A full table refuses the new entry and keeps the earlier ones.
    if (memberCount_ >= kMaxEntries) {
        std::fprintf(stderr, "SgNode::RegisterMember\n");
        std::fprintf(stderr, "  Member Table Overflow.\n");
        return SG_ERR;
    }
    if (field)
        field->Init(this, plain, name);
    // A plain member starts with both event directions shut; RegisterEventIn and RegisterEventOut
    // can each open one again. The entry keeps the name pointer, not a copy, which suits string
    // literals.
    g_scratchMembers[memberCount_] = ScratchMember{name, this, field, plain ? 1 : 0, plain ? 1 : 0};
    // The count runs ahead of members_ until RegisterDone rebuilds the array, so members must not
    // be looked up in between.
    ++memberCount_;
    return 0;
}

// A name that is also a member gets that member's eventIn opened and goes on the special list as
// well. AcceptEvent then copies the value first and calls ExecSpecialEvent after it.
int SgNode::RegisterEventIn(const char* name)
{
    SyncScratch();
    for (int i = 0; i < memberCount_; ++i)
        if (Same(g_scratchMembers[i].name, name))
            g_scratchMembers[i].noEventIn = 0;
    if (eventInCount_ >= kMaxEntries) {
        std::fprintf(stderr, "SgNode::RegisterEventIn\n");
        std::fprintf(stderr, "  Event Table Overflow.\n");
        return SG_ERR;
    }
    g_scratchEventIns[eventInCount_++] = name;
    return 0;
}

// Replaces the node's arrays with exact-size copies of the scratch entries. It may run once for
// each class level: after a base class has fixed its entries, a derived class adds more and the
// arrays are rebuilt with both.
int SgNode::RegisterDone()
{
    // This must come before the deletes, because it may still read the old arrays.
    SyncScratch();
    delete[] members_;
    members_ = nullptr;
    delete[] eventIns_;
    eventIns_ = nullptr;

    if (memberCount_ > 0) {
        members_ = new (SgNoThrow) SgMemberTable[static_cast<std::size_t>(memberCount_)];
        if (!members_) {
            std::fprintf(stderr, "Cannot Register Member.\n");
            // The count goes back to 0 to agree with the null array.
            memberCount_ = 0;
            std::fprintf(stderr, "SgNode::RegisterDone()\n");
            std::fprintf(stderr, "  Class = %s\n", ClassName());
            return SG_ERR;
        }
        for (int i = 0; i < memberCount_; ++i) {
            const ScratchMember& m = g_scratchMembers[i];
            members_[i].name = m.name;
            members_[i].owner = m.owner;
            members_[i].field = m.field;
            members_[i].noEventIn = m.noEventIn;
            members_[i].noEventOut = m.noEventOut;
        }
    }
    if (eventInCount_ > 0) {
        eventIns_ = new (SgNoThrow) SgEventInTable[static_cast<std::size_t>(eventInCount_)];
        if (!eventIns_) {
            std::fprintf(stderr, "Cannot Register Event.\n");
            eventInCount_ = 0;
            std::fprintf(stderr, "SgNode::RegisterDone()\n");
            std::fprintf(stderr, "  Class = %s\n", ClassName());
            return SG_ERR;
        }
        for (int i = 0; i < eventInCount_; ++i)
            eventIns_[i].name = g_scratchEventIns[i];
    }
    return 0;
}

// Opens the eventOut of a member registered as plain. It stops at the first match, while
// RegisterEventIn opens each member of the name.
int SgNode::RegisterEventOut(const char* name)
{
    SyncScratch();
    for (int i = 0; i < memberCount_; ++i) {
        ScratchMember& m = g_scratchMembers[i];
        if (!Same(m.name, name))
            continue;
        m.noEventOut = 0;
        if (m.field)
            m.field->SetPlain(0);
        // Entries already fixed by RegisterDone follow at once.
        if (members_)
            members_[i].noEventOut = 0;
        return 0;
    }
    std::fprintf(stderr, "SgNode::RegisterEventOut()\n");
    std::fprintf(stderr, "  Unknown member %s is specified.\n", name ? name : "");
    std::fprintf(stderr, "  Information :\n");
    std::fprintf(stderr, "    RegisterEventOut regists any member's eventOut.\n");
    std::fprintf(stderr, "    Must not be used for special eventOut.\n");
    return SG_ERR;
}

const SgMemberTable* SgNode::Member(int index) const
{
    return index >= 0 && index < memberCount_ && members_ ? &members_[index] : nullptr;
}

const SgEventInTable* SgNode::EventIn(int index) const
{
    return index >= 0 && index < eventInCount_ && eventIns_ ? &eventIns_[index] : nullptr;
}

// ---------------------------------------------------------------------------------------------------
// Members and events

SgField* SgNode::FindMember(const char* name) const
{
    for (int i = 0; i < memberCount_ && members_; ++i)
        if (Same(members_[i].name, name))
            return members_[i].field;
    return nullptr;
}

bool SgNode::HasMemberOrEvent(const char* name) const
{
    // One test with two outcomes: a null name gives false, a direct member gives true.
    if (!name || FindMember(name))
        return name != nullptr;
    // The name is tried as written first, and only then stripped, so a member whose real name
    // begins with set_ is still found.
    char base[256];
    SgCopyName(base, name);
    SgEventBaseName(base);
    if (FindMember(base))
        return true;
    for (int i = 0; i < eventInCount_ && eventIns_; ++i)
        if (Same(eventIns_[i].name, base))
            return true;
    return false;
}

SgField* SgNode::LookUpMember(const char* name)
{
    SgField* f = FindMember(name);
    if (f)
        return f;
    std::fprintf(stderr, "SgNode::LookUpMember()\n");
    std::fprintf(stderr, "  Member not found.\n");
    std::fprintf(stderr, "  Node Type      : %s\n", ClassName());
    std::fprintf(stderr, "  Requested Tag : %s\n", name ? name : "");
    return nullptr;
}

// Reads statements from the token chain and moves the cursor past each one. A statement is a
// member bound with IS, a ROUTE, a known member followed by its value, or something
// RealizeDeclaration accepts. An unknown name ends the reading with SG_ERR.
int SgNode::RealizeMember(SgCursor cursor, SgPartition* partition)
{
    if (!cursor || !*cursor)
        return 0;
    SgToken* group = *cursor;
    if (SgTokenIs(group, "{}")) {
        // The inner call moves group->child itself, so a group can be read this way once. The
        // outer cursor goes past the group even when the inner reading fails.
        int result = RealizeMember(&group->child, partition);
        *cursor = group->next;
        return result;
    }
    while (*cursor) {
        SgToken* t = *cursor;
        // Tested before the member lookup, or the field would be given IS as its value. All three
        // tokens must be present.
        if (t->next && SgTokenIs(t->next, "IS") && t->next->next) {
            char member[256];
            char iface[256];
            SgCopyName(member, t->text);
            SgCopyName(iface, t->next->next->text);
            *cursor = t->next->next->next;
            if (partition)
                partition->IsLookUp(this, member, iface);
            continue;
        }
        if (SgTokenIs(t, "ROUTE")) {
            // Without a partition there is no label to find: a router of no partition reads the
            // statement (moving past it) and fails.
            SgRouter orphan;
            SgRouter* router = partition ? partition->Router() : &orphan;
            if (router->Realize(cursor, partition)) {
                std::fprintf(stderr, "SgNode::RealizeMember\n");
                std::fprintf(stderr, "Failed to realize route.\n");
            }
            continue;
        }
        SgField* field = FindMember(t->text);
        if (!field) {
            // Zero means a declaration was read, a positive result that it failed, and a negative
            // one that the token starts no declaration.
            int declared = RealizeDeclaration(cursor, partition);
            if (declared == 0)
                continue;
            if (declared > 0)
                return SG_ERR;
            std::fprintf(stderr, "SgNode::RealizeMember\n");
            std::fprintf(stderr, "  Unknown Tag %s\n", t->text ? t->text : "");
            std::fprintf(stderr, "  Class = %s\n", ClassName());
            return SG_ERR;
        }
        *cursor = t->next;
        // A field that cannot read its value does not end the loop; reading goes on from where the
        // field left the cursor.
        field->Realize(partition, cursor);
    }
    return 0;
}

void SgNode::SetDefineName(const char* text)
{
    // A name of more than 255 characters is refused whole, and the earlier name stays.
    if (text && std::strlen(text) > 255) {
        std::fprintf(stderr, "SgNode::SetDefineName\n");
        std::fprintf(stderr, "  Name is too long.\n");
        return;
    }
    SgCopyName(defName_, text);
}

// Delivers an event by its base name, so set_x and x_changed both reach x. Matching members with
// an open eventIn take a copy of the field, then matching special eventIns run. The first failure
// ends delivery, and members already set keep their new values.
int SgNode::AcceptEvent(const char* tag, SgField* field, SgRouter* router)
{
    char base[256];
    SgCopyName(base, tag);
    SgEventBaseName(base);
    bool matched = false;
    for (int i = 0; i < memberCount_ && members_; ++i) {
        SgMemberTable& m = members_[i];
        if (m.noEventIn || !Same(m.name, base))
            continue;
        matched = true;
        // A route from a member to itself delivers the member's own field: its value is already there
        // (and copying a list onto itself would read storage that the copy has just freed).
        if (field == m.field)
            continue;
        // A member needs a field to copy from, so null fails here, whereas a special eventIn is
        // handed the null as it is.
        if (!field || field->CopyTo(m.field))
            return SG_ERR;
    }
    for (int i = 0; i < eventInCount_ && eventIns_; ++i) {
        if (!Same(eventIns_[i].name, base))
            continue;
        matched = true;
        if (ExecSpecialEvent(base, field, router))
            return SG_ERR;
    }
    if (!matched) {
        std::fprintf(stderr, "SgNode::AcceptEvent()\n");
        std::fprintf(stderr, "Node has no event.\n");
        std::fprintf(stderr, "  Tag received   : %s\n", tag ? tag : "");
        std::fprintf(stderr, "  Field Received : %s\n", field ? field->ClassName() : "");
        std::fprintf(stderr, "  Accepter       : %s\n", ClassName());
        return SG_ERR;
    }
    return 0;
}

int SgNode::SendEventOut(const char* name, SgField* field)
{
    // A node without a router has nobody to tell, which counts as success.
    return router_ ? router_->EventOut(this, name, field) : 0;
}

// Reached when a class does not override it; the null makes Duplicate give null too.
SgNode* SgNode::NewInstance()
{
    std::fprintf(stderr, "SgNode::NewInstance is called.\n");
    std::fprintf(stderr, "  This function must not be called.\n");
    std::fprintf(stderr, "  Owner = %s\n", ClassName());
    return nullptr;
}

// Walks the node and its children depth first, visiting the node before them. A nonzero Visit
// stops the whole walk: each level takes itself off the path and hands 1 upwards. Every exit after
// PushPath needs its PopPath, or the path would keep nodes already left.
int SgNode::Scan(SgNodeScanner* scanner)
{
    if (!scanner)
        return 0;
    scanner->PushPath(this);
    if (scanner->Visit(this)) {
        scanner->PopPath();
        return 1;
    }
    // A node already being scanned is not entered again: a Script may hold a node whose body holds
    // the Script.
    for (int i = 0; i < memberCount_ && members_; ++i) {
        SgField* f = members_[i].field;
        if (!f)
            continue;
        const char* cls = f->ClassName();
        // The exact class name decides, so a field class that reports another name is not entered.
        if (std::strcmp(cls, "SgSFNode") == 0) {
            SgNode* n = *static_cast<SgSFNode*>(f)->Get();
            // The node a walk starts from has not passed through ScanKept, so its counter may be
            // 0; the comparison with this stops it from entering itself directly.
            if (n && n != this && n->scansRunning_ == 0 && ScanKept(n, scanner)) {
                scanner->PopPath();
                return 1;
            }
        } else if (std::strcmp(cls, "SgMFNode") == 0) {
            SgMFNode* list = static_cast<SgMFNode*>(f);
            // A visit may change the list: the count and array are read afresh for every child.
            for (int k = 0; k < list->GetCount(); ++k) {
                SgNode* n = list->GetArray()[k];
                if (n && n != this && n->scansRunning_ == 0 && ScanKept(n, scanner)) {
                    scanner->PopPath();
                    return 1;
                }
            }
        }
    }
    scanner->PopPath();
    return 0;
}

int SgNode::ExecSpecialEvent(const char*, SgField*, SgRouter*)
{
    // Arrives here for a registered special eventIn that no derived class handles.
    std::fprintf(stderr, "SgNode::ExecSpecialEvent()\n");
    std::fprintf(stderr, "  Special Event is not defined.\n");
    std::fprintf(stderr, "  Owner Type = %s\n", ClassName());
    return SG_ERR;
}

int SgNode::OwnerMemberChanged(const char*, SgField*)
{
    return 0;
}

int SgNode::GetBoundingBox(SgVec3f*, SgVec3f*)
{
    return 1;
}

SgNode* SgNode::GetChild(int)
{
    return nullptr;
}

// ---------------------------------------------------------------------------------------------------
// Writing

void SgNode::SetWriteContext(const SgIsTableSet* isTables)
{
    g_writeContext = isTables;
}

int SgNode::Write(SgOutStream* stream, int)
{
    return Write(stream, g_writeContext);
}

int SgNode::Write(SgOutStream* stream, const SgIsTableSet* isTables)
{
    if (defName_[0]) {
        // A name with a blank in it is put in quotes, in DEF and USE alike.
        bool blank = std::strchr(defName_, ' ') != nullptr;
        if (stream && stream->FindWritten(this)) {
            Printf(stream, blank ? "USE \"%s\"\n" : "USE %s\n", defName_);
            return 0;
        }
        Printf(stream, blank ? "DEF \"%s\" " : "DEF %s ", defName_);
        // Noted before the body is written, so a node that is met again inside its own body comes
        // out as USE instead of recursing without end.
        if (stream)
            stream->AddWritten(this);
    }
    WriteTypeName(stream);
    Printf(stream, "{\n");
    if (WriteFields(stream, isTables))
        return SG_ERR;
    WriteIsLines(stream, isTables);
    Printf(stream, "}\n");
    return 0;
}

void SgNode::WriteIsLines(SgOutStream* stream, const SgIsTableSet* isTables)
{
    if (!isTables)
        return;
    // The tables cover a whole set of nodes, so only entries aimed at this one are written.
    for (const SgChainNode<SgIsTable*>* list : {isTables->fields, isTables->eventIns, isTables->eventOuts})
        for (const SgChainNode<SgIsTable*>* p = list; p; p = p->next)
            if (p->value && p->value->target == this)
                Printf(stream, "%s IS %s\n", p->value->targetMember, p->value->exportName);
}

void SgNode::WriteTypeName(SgOutStream* stream)
{
    const char* name = ClassName();
    // Drops the two-letter prefix: SgMaterial is written as Material.
    Printf(stream, "%s\n", std::strlen(name) >= 2 ? name + 2 : name);
}

int SgNode::WriteFields(SgOutStream* stream, const SgIsTableSet*)
{
    for (int i = 0; i < memberCount_ && members_; ++i) {
        SgMemberTable& m = members_[i];
        bool alias = false;
        // A field registered under two names is written once, under the name registered first.
        for (int j = 0; j < i && !alias; ++j)
            alias = members_[j].field == m.field;
        if (alias || MemberAtDefault(m))
            continue;
        m.Write(stream, 0);
    }
    return 0;
}

// ---------------------------------------------------------------------------------------------------
// Reference counting

int SgNode::AddRef(SgNode* node)
{
    if (!node)
        return 0;
    // The step is also the return value, so a caller can tell how much was added; null gives 0.
    node->refCount_ += g_referenceStep;
    return g_referenceStep;
}

void SgNode::Release(SgNode* node)
{
    if (!node)
        return;
    // The last reference is recognized by the count before the subtraction. With step 1, a count
    // of 2 falls to 1 and the node stays, while a count of 1 falls to 0 and the node goes. A count
    // already at 0 does not destroy it.
    int before = node->refCount_;
    node->refCount_ -= g_referenceStep;
    if (before == g_referenceStep && !g_keepSwitch) {
        // Destroying the node now would pull it from under its running Scan, so ScanKept finishes
        // the job.
        if (node->scansRunning_ > 0) {
            node->releaseDeferred_ = true;
            return;
        }
        Destroy(node);
    }
}

void SgNode::Destroy(SgNode* node)
{
    // Both calls come before delete, while the derived part still exists and virtual calls reach
    // it.
    node->OnRelease();
    node->ReleaseMemberNodes();
    delete node;
}

int SgNode::ScanKept(SgNode* node, SgNodeScanner* scanner)
{
    if (!node)
        return 0;
    // Counts the scans now inside the node, which blocks re-entry from Scan and holds back
    // Release.
    ++node->scansRunning_;
    int stopped = node->Scan(scanner);
    // Only the outermost scan to leave carries out a deferred release.
    if (--node->scansRunning_ == 0 && node->releaseDeferred_) {
        node->releaseDeferred_ = false;
        // Taken up again during the scan: it stays.
        if (node->refCount_ <= 0)
            Destroy(node);
    }
    return stopped;
}

int SgNode::RefCount(const SgNode* node)
{
    return node ? node->refCount_ : 0;
}

void SgNode::SetRefCount(SgNode* node, int count)
{
    // Writes the count directly; even a zero destroys nothing.
    if (node)
        node->refCount_ = count;
}

void SgNode::SetReferenceStep(int step)
{
    g_referenceStep = step;
}

int SgNode::ReferenceStep()
{
    return g_referenceStep;
}

void SgNode::SetKeepSwitch(int on)
{
    // Switching off does not look back: nodes whose count reached zero in the meantime are not
    // destroyed by this call.
    g_keepSwitch = on ? 1 : 0;
}

int SgNode::KeepSwitch()
{
    return g_keepSwitch;
}

// ---------------------------------------------------------------------------------------------------
// Duplication hooks

SgNode* SgNode::Duplicate()
{
    // Members are matched by name, so the clone's constructor must register the same names; one it
    // lacks is reported and left out. No reference is taken for the clone here.
    SgNode* clone = NewInstance();
    if (!clone)
        return nullptr;
    for (int i = 0; i < memberCount_ && members_; ++i) {
        SgMemberTable& m = members_[i];
        SgField* target = clone->LookUpMember(m.name);
        if (!target) {
            std::fprintf(stderr, "SgNode::Duplicate()\n");
            std::fprintf(stderr, "  Clone node does not have a member %s\n", m.name ? m.name : "");
            continue;
        }
        if (m.field)
            m.field->CopyTo(target);
    }
    return clone;
}

SgNodeDuplicator* SgNode::CollectUses(SgNodeDuplicator* list)
{
    // A node held in two places gets refCount 1 at the first meeting and 2 at the second, and its
    // members are not walked again.
    if (SgNodeDuplicator* r = SgNodeDuplicator::Find(list, this)) {
        ++r->refCount;
        return list;
    }
    SgNodeDuplicator* record = new (SgNoThrow) SgNodeDuplicator();
    if (!record)
        return list;
    record->source = this;
    record->refCount = 1;
    // The record joins the list before the members are walked, so a cycle back to this node finds
    // it and ends.
    list = SgNodeDuplicator::Append(list, record);
    for (int i = 0; i < memberCount_ && members_; ++i)
        if (members_[i].field)
            list = members_[i].field->CollectUses(list);
    return list;
}

int SgNode::ApplyDuplicate(SgNodeDuplicator* list)
{
    // Stops at the first field that fails; fields handled before it keep their changes.
    for (int i = 0; i < memberCount_ && members_; ++i)
        if (members_[i].field && members_[i].field->ApplyDuplicate(list))
            return SG_ERR;
    return 0;
}

// ---------------------------------------------------------------------------------------------------
// Typed accessors of the property nodes

SgCol* SgNode::GetColor(SgNode* node, int index)
{
    if (!node)
        return nullptr;
    // The static_cast below is valid only for this class, so the name is checked first.
    if (!Same(node->ClassName(), "SgColor")) {
        std::fprintf(stderr, "SgNode::GetColor()\n");
        std::fprintf(stderr, "  Source node is not a Color node.\n");
        std::fprintf(stderr, "  %s is given.\n", node->ClassName());
        return nullptr;
    }
    SgMFColor& list = static_cast<SgColor*>(node)->color;
    // Catches indexes that are too large. A negative one goes on to Get, which reports it and
    // gives null.
    if (index >= list.GetCount()) {
        std::fprintf(stderr, "SgNode::GetColor()\n");
        std::fprintf(stderr, "  Index %d is out of range.\n", index);
        std::fprintf(stderr, "  Maximum %d\n", list.GetCount());
        return nullptr;
    }
    return list.Get(index);
}

SgVec3f* SgNode::GetCoord(SgNode* node, int index)
{
    if (!node)
        return nullptr;
    if (!Same(node->ClassName(), "SgCoordinate")) {
        std::fprintf(stderr, "SgNode::GetCoord()\n");
        std::fprintf(stderr, "  Source node is not a Coordinate node.\n");
        std::fprintf(stderr, "  %s is given.\n", node->ClassName());
        return nullptr;
    }
    SgMFVec3f& list = static_cast<SgCoordinate*>(node)->point;
    if (index >= list.GetCount()) {
        std::fprintf(stderr, "SgNode::GetCoord()\n");
        std::fprintf(stderr, "  Index %d is out of range.\n", index);
        std::fprintf(stderr, "  Maximum %d\n", list.GetCount());
        return nullptr;
    }
    // The result points into the field's own array and is good only until the field is next set.
    return list.Get(index);
}

SgMFVec3f* SgNode::GetMFVec3f(SgNode* node)
{
    if (!node)
        return nullptr;
    // Two node classes keep their values in the same field type, so one accessor serves both.
    if (Same(node->ClassName(), "SgCoordinate"))
        return &static_cast<SgCoordinate*>(node)->point;
    if (Same(node->ClassName(), "SgNormal"))
        return &static_cast<SgNormal*>(node)->vector;
    std::fprintf(stderr, "SgNode::GetMFVec3f()\n");
    std::fprintf(stderr, "  Node must be SgCoordinate or SgNormal.\n");
    return nullptr;
}

SgMFVec2f* SgNode::GetMFVec2f(SgNode* node)
{
    if (!node)
        return nullptr;
    if (Same(node->ClassName(), "SgTextureCoordinate"))
        return &static_cast<SgTextureCoordinate*>(node)->point;
    std::fprintf(stderr, "SgNode::GetMFVec2f()\n");
    std::fprintf(stderr, "  Node must be SgTextureCoordinate.\n");
    return nullptr;
}

SgMFColor* SgNode::GetMFColor(SgNode* node)
{
    if (!node)
        return nullptr;
    if (Same(node->ClassName(), "SgColor"))
        return &static_cast<SgColor*>(node)->color;
    std::fprintf(stderr, "SgNode::GetMFColor()\n");
    std::fprintf(stderr, "  Node must be SgColor.\n");
    return nullptr;
}

// ---------------------------------------------------------------------------------------------------

int SgEventBaseName(char* name)
{
    if (!name)
        return 0;
    if (std::strncmp(name, "set_", 4) == 0) {
        // Source and target overlap, which memmove allows and strcpy does not; the extra 1 moves
        // the terminator. Since the function returns here, set_x_changed becomes x_changed and
        // keeps its ending.
        std::memmove(name, name + 4, std::strlen(name + 4) + 1);
        return 0;
    }
    std::size_t n = std::strlen(name);
    static const char kChanged[] = "_changed";
    const std::size_t k = sizeof(kChanged) - 1;
    // The length test keeps name + n - k from pointing before the start. For foo_changed, n is 11
    // and k is 8, so the text is cut at index 3 and foo remains.
    if (n >= k && std::strcmp(name + n - k, kChanged) == 0)
        name[n - k] = 0;
    return 0;
}
