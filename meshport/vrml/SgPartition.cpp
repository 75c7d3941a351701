#include "SgPartition.h"
#include "SgObject.h"

#include <memory>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <unordered_set>
#include <new>

#include "KwReadWordFile.h"
#include "SgClassInfo.h"
#include "SgField.h"
#include "SgFieldTable.h"
#include "SgIsTable.h"
#include "SgNode.h"
#include "SgMField.h"
#include "SgRouter.h"
#include "SgSField.h"
#include "SgUrl.h"
#include "SgVrmlPass1.h"

#include "SgCustomNode.h"

const char* const* SgPartitionNodeNames();
SgNode* SgPartitionNewNode(int index);
void SgResetTraversalState();
void SgPushLoading(const char* path);
void SgPopLoading();

namespace {
SgClassInfo* g_info = nullptr;

// Statements nest (DEF of DEF, node values in node values) only this deep; deeper ones are refused.
constexpr int kMaxStatementDepth = 1024;

template <class T>
void FreeOwned(SgChainNode<T*>*& list)
{
    for (SgChainNode<T*>* p = list; p; p = p->next)
        delete p->value;
    SgChain<T*>::Free(list);
    list = nullptr;
}

void CommonTail(const SgToken* current)
{
    if (current)
        std::fprintf(stderr, "Line Number %d\n", current->line);
    std::fprintf(stderr, "Error at SgPartition::RealizeNode()\n");
    std::fprintf(stderr, "\n");
}

int g_depth = 0;

struct DepthGuard {
    DepthGuard() { ++g_depth; }
    ~DepthGuard() { --g_depth; }
};
}

SgPartition::SgPartition()
{
    if (!g_info)
        SgClassInfo::Register(&g_info, "SgPartition", SgObject::ObjectClassInfo());
    router_ = new SgRouter();
    router_->SetOwner(this);
    SgResetTraversalState();
}

SgPartition::~SgPartition()
{
    if (mayHoldRings_) {
        try {
            LetGoRings();
        } catch (const std::bad_alloc&) {
            // No room to walk the scene: the rings stay, as memory the process does not get back.
            SgNoteNoMemory();
        }
    }
    for (SgNode* n : roots_)
        SgNode::Release(n);
    roots_.clear();
    rootSet_.clear();
    for (SgChainNode<SgNode*>* p = discarded_; p; p = p->next)
        SgNode::Release(p->value);
    SgChain<SgNode*>::Free(discarded_);
    discarded_ = nullptr;
    // Labels let go of their nodes too, before the router that may still name them is deleted.
    labels_.Clear();
    ReleaseProtos();
    FreeOwned(fields_);
    FreeOwned(eventIns_);
    FreeOwned(eventOuts_);
    FreeOwned(isFields_);
    FreeOwned(isEventIns_);
    FreeOwned(isEventOuts_);
    delete router_;
}

void SgPartition::LetGoRings()
{
    // Depth first over everything the scene holds (roots, dropped nodes, labels, interface defaults):
    // a hold of a node that is on the walk's own path closes a ring and is let go. The nodes on the
    // path stay held by the ones before them, so none is freed during the walk.
    std::vector<SgNode*> starts(roots_.begin(), roots_.end());
    for (SgChainNode<SgNode*>* p = discarded_; p; p = p->next)
        starts.push_back(p->value);
    for (SgDef* d = labels_.First(); d; d = d->next)
        starts.push_back(d->node);
    for (SgChainNode<SgFieldTable*>* p = fields_; p; p = p->next)
        if (SgField* f = p->value ? p->value->value : nullptr) {
            if (std::strcmp(f->ClassName(), "SgSFNode") == 0)
                starts.push_back(*static_cast<SgSFNode*>(f)->Get());
            else if (std::strcmp(f->ClassName(), "SgMFNode") == 0)
                for (int k = 0; k < static_cast<SgMFNode*>(f)->GetCount(); ++k)
                    starts.push_back(static_cast<SgMFNode*>(f)->GetArray()[k]);
        }
    struct Frame {
        SgNode* node;
        int member;
        int element;
    };
    std::unordered_set<const SgNode*> seen;
    std::unordered_set<const SgNode*> onPath;
    std::vector<Frame> path;
    auto enter = [&](SgNode* n) {
        if (n && seen.insert(n).second) {
            onPath.insert(n);
            path.push_back({n, 0, 0});
        }
    };
    for (SgNode* start : starts) {
        enter(start);
        while (!path.empty()) {
            Frame& f = path.back();
            SgNode* node = f.node;
            if (f.member >= node->MemberCount()) {
                onPath.erase(node);
                path.pop_back();
                continue;
            }
            const SgMemberTable* m = node->Member(f.member);
            SgField* field = m ? m->field : nullptr;
            SgNode* held = nullptr;
            if (field && std::strcmp(field->ClassName(), "SgSFNode") == 0 && f.element == 0) {
                held = *static_cast<SgSFNode*>(field)->Get();
                ++f.element;
            } else if (field && std::strcmp(field->ClassName(), "SgMFNode") == 0 &&
                       f.element < static_cast<SgMFNode*>(field)->GetCount()) {
                held = static_cast<SgMFNode*>(field)->GetArray()[f.element++];
            } else {
                ++f.member;
                f.element = 0;
                continue;
            }
            if (!held || held == node)
                continue;
            if (onPath.count(held)) {
                if (std::strcmp(field->ClassName(), "SgSFNode") == 0)
                    static_cast<SgSFNode*>(field)->LetGo(held);
                else
                    static_cast<SgMFNode*>(field)->LetGo(held);
                continue;
            }
            enter(held);   // may move the path: f is not used after this
        }
    }
}

SgClassInfo* SgPartition::ClassInfo() const
{
    return g_info;
}

void SgPartition::SetBasePath(const char* path)
{
    SgCopyName(basePath_, path);
}

void SgPartition::SetProtoName(const char* name)
{
    SgCopyName(protoName_, name);
}

void SgPartition::SetKeepNodes(int on)
{
    SgNode::SetKeepSwitch(on);
}

int SgPartition::Load(const char* path, const SgLoadBase* base)
{
    KwReadWordFile reader;
    if (!path || !reader.Open(path))
        return 1;
    if (!base) {
        SgCopyName(basePath_, path);
    } else {
        SgUrlRecord rec;
        const char* absolute = nullptr;
        if (ParseUrl(base->url, nullptr, &rec) == 0 && base->url)
            absolute = ConvertUrl(&rec, base->name, 2);
        else
            absolute = ConvertUrl(nullptr, base->name, 2);
        SgCopyName(basePath_, absolute ? absolute : (base->name ? base->name : path));
    }
    long const refusedBefore = SgNoMemoryCount();
    SgVrmlPass1 pass1;
    pass1.Parse(&reader);
    reader.Close();
    // A mismatched bracket or string is kept for the caller; the tokens built before it are
    // realized all the same.
    loadError_ = pass1.ErrorText();
    SgToken* head = pass1.Head();
    int result = 0;
    bool pushed = false;
    try {
        SgPushLoading(path);
        pushed = true;
        result = RealizeList(&head);
    } catch (const std::bad_alloc&) {
        SgNoteNoMemory();
    }
    if (pushed)
        SgPopLoading();
    // Storage refused anywhere in the read has lost part of the scene (a node taken for unknown, a
    // value, label or route missing): the load fails rather than pass the rest off as the file.
    if (pass1.ErrorCode() == 2 || SgNoMemoryCount() != refusedBefore) {
        loadError_ = "Out Of Memory.";
        return 2;
    }
    return result;
}

int SgPartition::RealizeList(SgCursor cursor)
{
    if (!cursor)
        return 0;
    while (*cursor && SgTokenIs(*cursor, "[]")) {
        SgToken* group = *cursor;
        RealizeMemberTable(group);
        *cursor = group->next;
    }
    if (!*cursor)
        return 0;
    if (SgTokenIs(*cursor, "{}")) {
        SgToken* group = *cursor;
        RealizeList(&group->child);
        *cursor = group->next;
        return 0;
    }
    while (*cursor) {
        SgToken* before = *cursor;
        SgNode* node = RealizeNode(cursor);
        if (node && AppendNode(node) != 0 && SgNode::RefCount(node) == 0)
            DiscardNode(node);
        // A statement that consumed nothing (a DEF or USE without its label) must not stall the list.
        if (*cursor == before)
            *cursor = before->next;
    }
    return 0;
}

SgNode* SgPartition::RealizeNode(SgCursor cursor)
{
    SgToken* tok = cursor ? *cursor : nullptr;
    if (!tok) {
        CommonTail(nullptr);
        return nullptr;
    }
    if (g_depth >= kMaxStatementDepth) {
        *cursor = tok->next;
        CommonTail(tok);
        return nullptr;
    }
    DepthGuard guard;
    const char* text = tok->text ? tok->text : "";
    if (std::strcmp(text, "ROUTE") == 0) {
        if (router_->Realize(cursor, this) != 0) {
            std::fprintf(stderr, "Failed to realize route.\n");
            CommonTail(*cursor);
        }
        return nullptr;
    }
    if (std::strcmp(text, "PROTO") == 0) {
        if (RealizeProto(cursor) != 0)
            *cursor = tok->next;
        return nullptr;
    }
    if (std::strcmp(text, "EXTERNPROTO") == 0) {
        if (RealizeExternProto(cursor) != 0)
            *cursor = tok->next;
        return nullptr;
    }
    if (std::strcmp(text, "DEF") == 0)
        return RealizeDef(cursor);
    if (std::strcmp(text, "USE") == 0)
        return RealizeUse(cursor);
    if (std::strcmp(text, "NULL") == 0) {
        *cursor = tok->next;
        return nullptr;
    }
    return RealizeNodeStatement(cursor, nullptr, 0);
}

namespace {
bool IsStatementKeyword(const char* text)
{
    static const char* const kKeywords[] = {"ROUTE", "PROTO", "EXTERNPROTO", "DEF", "USE", "NULL", nullptr};
    return SgNameIndex(text, kKeywords) >= 0;
}

void LabelWarning(const char* label, int line)
{
    std::fprintf(stderr, "Warning : SgPartition::RealizeDef()\n");
    std::fprintf(stderr, "  Failed to add label %s.\n", label);
    std::fprintf(stderr, "  Line number = %d\n", line);
}
}

SgNode* SgPartition::RealizeNodeStatement(SgCursor cursor, const char* label, int defLine)
{
    SgToken* tok = *cursor;
    SgNode* node = CreateNode(tok->text ? tok->text : "");
    *cursor = tok->next;
    if (!node) {
        std::fprintf(stderr, "Skipping Unknown Node.\n");
        if (*cursor && SgTokenIs(*cursor, "{}"))
            *cursor = (*cursor)->next;
        if (label && AddLabel(label, nullptr) != 0)
            LabelWarning(label, defLine);
        return nullptr;
    }
    // A DEF names its node before the body is read: a ROUTE inside the body may name the node, and a
    // Script inside it may hold the node (RealizeUse keeps it out of the node's own descendants).
    SgDef* def = nullptr;
    if (label) {
        if (AddLabel(label, node) != 0)
            LabelWarning(label, defLine);
        else
            def = labels_.First();
        node->SetDefineName(label);
    }
    int failed = 1;
    try {
        building_.push_back(node);
        buildingSet_.insert(node);
        failed = node->RealizeMember(cursor, this);
    } catch (const std::bad_alloc&) {
        SgNoteNoMemory();
    }
    buildingSet_.erase(node);
    if (!building_.empty() && building_.back() == node)
        building_.pop_back();
    if (failed != 0) {
        std::fprintf(stderr, "Failed to Realize Member.\n");
        DiscardNode(node);
        // The label names no node, as for a DEF of a node that could not be made.
        if (def && def->node == node) {
            def->node = nullptr;
            SgNode::Release(node);
        }
        CommonTail(*cursor);
        return nullptr;
    }
    return node;
}

void SgPartition::DiscardNode(SgNode* node)
{
    // Labels and routes made inside the node's body may name it or the nodes it holds, so the node is
    // kept out of the scene but alive until the partition goes, then released with it.
    if (!node)
        return;
    if (SgChain<SgNode*>::Append(&discarded_, node) == 0)
        SgNode::AddRef(node);
}

SgNode* SgPartition::RealizeDef(SgCursor cursor)
{
    SgToken* def = *cursor;
    if (!def->next) {
        std::fprintf(stderr, "SgPartition::RealizeDef()\n");
        std::fprintf(stderr, "  Failed to fetch label for DEF.\n");
        std::fprintf(stderr, "  Line number = %d\n", def->line);
        return nullptr;
    }
    char label[256];
    SgCopyName(label, SgStringTokenText(def->next).c_str());
    *cursor = def->next->next;
    SgToken* statement = *cursor;
    if (statement && statement->text && !IsStatementKeyword(statement->text) && g_depth < kMaxStatementDepth) {
        DepthGuard guard;
        return RealizeNodeStatement(cursor, label, def->line);
    }
    SgNode* node = RealizeNode(cursor);
    if (AddLabel(label, node) != 0)
        LabelWarning(label, def->line);
    if (node)
        node->SetDefineName(label);
    return node;
}

SgNode* SgPartition::RealizeUse(SgCursor cursor)
{
    SgToken* use = *cursor;
    if (!use->next) {
        std::fprintf(stderr, "No label is defined for USE directive.\n");
        std::fprintf(stderr, "SgPartition::RealizeUse()\n");
        std::fprintf(stderr, "  Error at line number %d\n", use->line);
        return nullptr;
    }
    *cursor = use->next;
    char label[256];
    SgCopyName(label, SgStringTokenText(use->next).c_str());
    SgNode* node = UsableLabel(label);
    if (node) {
        *cursor = use->next->next;
        return node;
    }
    std::fprintf(stderr, "Failed to USE %s\n", label);
    std::fprintf(stderr, "SgPartition::RealizeUse()\n");
    std::fprintf(stderr, "  Error at line number %d\n", use->line);
    return nullptr;
}

SgNode* SgPartition::UsableLabel(const char* name)
{
    SgNode* node = FindLabel(name);
    if (!node || !buildingSet_.count(node))
        return node;
    // The node whose body is being read: a Script inside it may hold it (a Script's fields are no
    // part of the transformation hierarchy), itself included. Anywhere else the node would become its
    // own descendant, so the USE finds the older node of the name, as if this DEF were not yet made,
    // or none.
    SgNode* holder = building_.empty() ? nullptr : building_.back();
    if (holder && std::strcmp(holder->ClassName(), "SgScript") == 0) {
        if (holder != node)
            mayHoldRings_ = true;
        return node;
    }
    for (SgDef* d = labels_.First(); d; d = d->next)
        if (std::strcmp(d->name, name) == 0 && !buildingSet_.count(d->node))
            return d->node;
    return labels_.enclosing ? labels_.enclosing->Find(name) : nullptr;
}

SgNode* SgPartition::CreateNode(const char* name)
{
    int index = SgNameIndex(name, SgPartitionNodeNames());
    if (index >= 0)
        return SgPartitionNewNode(index);
    if (SgPartition* proto = FindProto(name)) {
        SgCustomNode* node = new (SgNoThrow) SgCustomNode(proto);
        // An instance whose body could not be made (nesting too deep) is no node.
        if (node && !node->Body()) {
            delete node;
            return nullptr;
        }
        return node;
    }
    std::fprintf(stderr, "Unknown Node Identifier %s\n", name ? name : "");
    return nullptr;
}

int SgPartition::RealizeMemberTable(SgToken* group)
{
    if (!group)
        return 0;
    SgCursor c = SgGroupContent(group);
    if (*c && SgTokenIs(*c, "[]")) {
        SgToken* inner = *c;
        RealizeMemberTable(inner);
        *c = inner->next;
        return 0;
    }
    static const char* const kKinds[] = {"eventIn", "eventOut", "exposedField", "field", nullptr};
    // A name declared twice would give every instance two members of that name: what is set,
    // bound or copied reaches only the first, and the nodes the second held would be lost.
    std::unordered_set<std::string> names, fieldMembers;
    for (SgChainNode<SgFieldTable*>* list : {fields_, eventIns_, eventOuts_})
        for (SgChainNode<SgFieldTable*>* p = list; p; p = p->next)
            if (p->value) {
                names.insert(p->value->declaredName);
                if (list == fields_)
                    fieldMembers.insert(p->value->memberName);
            }
    while (*c) {
        SgToken* kind = *c;
        if (!kind->next || !kind->next->next) {
            std::fprintf(stderr, "SgPartition::RealizeMemberTable()\n");
            std::fprintf(stderr, "  Error in defining parameter table.\n");
            std::fprintf(stderr, "  Line number = %d\n", kind->line);
            // The rest of the group cannot form a declaration.
            *c = nullptr;
            break;
        }
        SgToken* type = kind->next;
        SgToken* name = type->next;
        *c = name->next;

        SgFieldTable* entry = new (SgNoThrow) SgFieldTable();
        if (!entry)
            continue;
        SgCopyName(entry->typeName, type->text);
        SgCopyName(entry->declaredName, name->text);
        SgCopyName(entry->memberName, name->text);
        SgEventBaseName(entry->memberName);
        if (!entry->memberName[0]) {
            // "set_" or "_changed" alone names no member: nothing could be bound, routed or written back.
            std::fprintf(stderr, "SgPartition::RealizeMemberTable()\n");
            std::fprintf(stderr, "  Error in defining parameter table.\n");
            std::fprintf(stderr, "  Line number = %d\n", kind->line);
            delete entry;
            continue;
        }

        int k = SgNameIndex(kind->text, kKinds);
        bool twice = names.count(entry->declaredName) || (k >= 2 && fieldMembers.count(entry->memberName));
        auto refuseTwice = [&] {
            std::fprintf(stderr, "SgPartition::RealizeMemberTable()\n");
            std::fprintf(stderr, "  Name declared twice = %s\n", name->text ? name->text : "");
            std::fprintf(stderr, "  Line number = %d\n", kind->line);
            delete entry;
        };
        if (k == 0 || k == 1) {
            if (twice) {
                refuseTwice();
                continue;
            }
            // An event of no known field type could not be written back or routed: refuse it as a field
            // of that type would be refused.
            std::unique_ptr<SgField> probe(SgCreateField(type->text));
            if (!probe) {
                std::fprintf(stderr, "SgPartition::RealizeMemberTable()\n");
                std::fprintf(stderr, "  Unknown Field = %s\n", type->text ? type->text : "");
                std::fprintf(stderr, "  Line number = %d\n", kind->line);
                delete entry;
                continue;
            }
            names.insert(entry->declaredName);
            if (SgChain<SgFieldTable*>::Append(k == 0 ? &eventIns_ : &eventOuts_, entry))
                delete entry;
        } else if (k == 2 || k == 3) {
            SgField* field = SgCreateField(type->text);
            if (!field) {
                std::fprintf(stderr, "SgPartition::RealizeMemberTable()\n");
                std::fprintf(stderr, "  Unknown Field = %s\n", type->text ? type->text : "");
                std::fprintf(stderr, "  Line number = %d\n", kind->line);
                delete entry;
                continue;
            }
            field->Realize(this, c);
            if (twice) {
                // The value is read all the same, so that the declarations after it stay in step.
                field->ReleaseNodes();
                delete field;
                refuseTwice();
                continue;
            }
            names.insert(entry->declaredName);
            fieldMembers.insert(entry->memberName);
            entry->value = field;
            entry->fieldFlag = (k == 3) ? 1 : 0;
            if (SgChain<SgFieldTable*>::Append(&fields_, entry))
                delete entry;
        } else {
            std::fprintf(stderr, "SgPartition::RealizeMemberTable()\n");
            std::fprintf(stderr, "  Unknown Type Specifier %s\n", kind->text ? kind->text : "");
            std::fprintf(stderr, "  Line number = %d\n", kind->line);
            delete entry;
        }
    }
    return 0;
}

namespace {
SgIsTable* NewIs(SgNode* node, const char* member, const char* exportName)
{
    SgIsTable* is = new (SgNoThrow) SgIsTable();
    if (!is)
        return nullptr;
    SgCopyName(is->exportName, exportName);
    SgEventBaseName(is->exportName);
    SgCopyName(is->declaredExportName, exportName);
    is->target = node;
    SgCopyName(is->targetMember, member);
    SgEventBaseName(is->targetMember);
    return is;
}

const SgFieldTable* FindDeclared(SgChainNode<SgFieldTable*>* list, const char* name)
{
    for (SgChainNode<SgFieldTable*>* p = list; p; p = p->next)
        if (p->value && std::strcmp(p->value->declaredName, name) == 0)
            return p->value;
    return nullptr;
}
}

int SgPartition::IsLookUp(SgNode* node, const char* member, const char* exportName)
{
    if (!member || !exportName)
        return SG_ERR;
    SgChainNode<SgIsTable*>** table = nullptr;
    int route = 0;
    if (!member[0]) {
        // A binding of no member could be neither kept nor written back.
    } else if (FindDeclared(fields_, exportName)) {
        table = &isFields_;
    } else if (FindDeclared(eventIns_, exportName)) {
        table = &isEventIns_;
        route = 1;
    } else if (FindDeclared(eventOuts_, exportName)) {
        table = &isEventOuts_;
        route = 2;
    }
    // Fields and eventIns are known by the node's tables; its own eventOuts (a sensor's touchTime) are
    // not, so those bindings are taken as they stand.
    if (route != 2 && node && !node->HasMemberOrEvent(member))
        table = nullptr;
    if (!table) {
        std::fprintf(stderr, "SgPartition::IsLookUp()\n");
        std::fprintf(stderr, "  'IS' target not found.\n");
        std::fprintf(stderr, "  Target Name  = %s\n", member);
        std::fprintf(stderr, "  Export Name  = %s\n", exportName);
        std::fprintf(stderr, "  Owner Type   = %s\n", node ? node->ClassName() : "");
        return SG_ERR;
    }
    SgIsTable* is = NewIs(node, member, exportName);
    if (!is)
        return SG_ERR;
    if (SgChain<SgIsTable*>::Append(table, is)) {
        delete is;
        return SG_ERR;
    }
    if (route == 1)
        router_->AddRoute(nullptr, is->exportName, node, is->targetMember);
    else if (route == 2)
        router_->AddRoute(node, is->targetMember, nullptr, is->exportName);
    return 0;
}

int SgPartition::OwnerMemberChanged(const char* exportName, SgField* field)
{
    int copied = 0;
    for (SgChainNode<SgIsTable*>* p = isFields_; p; p = p->next) {
        SgIsTable* is = p->value;
        if (!is || !exportName || std::strcmp(is->exportName, exportName) != 0)
            continue;
        SgField* target = is->target ? is->target->LookUpMember(is->targetMember) : nullptr;
        if (!target) {
            std::fprintf(stderr, "SgPartition::OwnerMemberChanged()\n");
            std::fprintf(stderr, "  Target does not have requested member.\n");
            std::fprintf(stderr, "  Tag = %s\n", is->targetMember);
            std::fprintf(stderr, "  Export Name = %s\n", exportName);
            std::fprintf(stderr, "  Field Type = %s\n", field ? field->ClassName() : "");
            std::fprintf(stderr, "  Target Node Type = %s\n", is->target ? is->target->ClassName() : "");
            return SG_ERR;
        }
        if (!field || field->CopyTo(target) != 0) {
            std::fprintf(stderr, "SgPartition::OwnerMemberChanged()\n");
            std::fprintf(stderr, "  Copy Failed.\n");
            continue;
        }
        ++copied;
    }
    if (copied == 0) {
        std::fprintf(stderr, "SgPartition::OwnerMemberChanged()\n");
        std::fprintf(stderr, "  IS target not found.(Maybe not used)\n");
        std::fprintf(stderr, "  Export Name = %s\n", exportName ? exportName : "");
        std::fprintf(stderr, "  Field Type = %s\n", field ? field->ClassName() : "");
    }
    return 0;
}

SgPartition* SgPartition::FindProto(const char* name) const
{
    if (!name)
        return nullptr;
    for (const SgPartition* scope = this; scope; scope = scope->enclosing_)
        for (SgChainNode<SgPartition*>* p = scope->Prototypes(); p; p = p->next)
            if (p->value && std::strcmp(p->value->ProtoName(), name) == 0)
                return p->value;
    return nullptr;
}

int SgPartition::AddPrototype(SgPartition* proto)
{
    if (!protos_) {
        protos_ = new (SgNoThrow) SgProtoList();
        if (!protos_)
            return SG_ERR;
    }
    return SgChain<SgPartition*>::Append(&protos_->list, proto) ? SG_ERR : 0;
}

void SgPartition::ReleaseProtos()
{
    if (!protos_)
        return;
    if (--protos_->holders == 0) {
        FreeOwned(protos_->list);
        delete protos_;
    }
    protos_ = nullptr;
}

int SgPartition::AddLabel(const char* name, SgNode* node)
{
    return labels_.Add(name, node);
}

int SgPartition::RemoveLabel(const char* name)
{
    return labels_.Remove(name);
}

SgNode* SgPartition::FindLabel(const char* name)
{
    return labels_.Find(name);
}

int SgPartition::AppendNode(SgNode* node)
{
    if (rootSet_.count(node)) {
        std::fprintf(stderr, "SgPartition::AppendNode()\n");
        std::fprintf(stderr, "  Node is already included.\n");
        return SG_ERR;
    }
    try {
        // Room first (doubling), so that the push below cannot fail after the set took the node.
        if (roots_.size() == roots_.capacity())
            roots_.reserve(roots_.empty() ? 8 : 2 * roots_.size());
        rootSet_.insert(node);
    } catch (const std::bad_alloc&) {
        SgNoteNoMemory();
        return SG_ERR;
    }
    roots_.push_back(node);
    SgNode::AddRef(node);
    return 0;
}

int SgPartition::DeleteNode(SgNode* node)
{
    if (rootSet_.erase(node)) {
        roots_.erase(std::find(roots_.begin(), roots_.end(), node));
        SgNode::Release(node);
        return 0;
    }
    std::fprintf(stderr, "SgPartition::DeleteNode()\n");
    std::fprintf(stderr, "  Node is not included.\n");
    return SG_ERR;
}

int SgPartition::NumRootNodes() const
{
    return static_cast<int>(roots_.size());
}

SgNode* SgPartition::RootNode(int index) const
{
    if (index < 0 || static_cast<std::size_t>(index) >= roots_.size())
        return nullptr;
    return roots_[static_cast<std::size_t>(index)];
}
