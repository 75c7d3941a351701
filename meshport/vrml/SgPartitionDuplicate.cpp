// Deep copy of a scene partition: collect every node with its number of holders, copy each once,
// point the copies' node fields at copies, then carry the interface, IS bindings, routes and labels
// over.
#include <cstdio>
#include "SgObject.h"
#include <cstring>
#include <new>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "SgCustomNode.h"
#include "SgField.h"
#include "SgMField.h"
#include "SgSField.h"
#include "SgFieldTable.h"
#include "SgIsTable.h"
#include "SgNode.h"
#include "SgNodeDuplicator.h"
#include "SgPartition.h"
#include "SgRouter.h"

namespace {
template <class T>
void CopyTable(SgChainNode<T*>* from, SgChainNode<T*>** to, T* (*copy)(const T*))
{
    for (SgChainNode<T*>* p = from; p; p = p->next) {
        if (!p->value)
            continue;
        T* c = copy(p->value);
        if (c && SgChain<T*>::Append(to, c))
            delete c;
    }
}

SgFieldTable* CopyDeclaration(const SgFieldTable* from)
{
    SgFieldTable* c = new (SgNoThrow) SgFieldTable();
    if (!c)
        return nullptr;
    std::memcpy(c->typeName, from->typeName, sizeof c->typeName);
    std::memcpy(c->memberName, from->memberName, sizeof c->memberName);
    std::memcpy(c->declaredName, from->declaredName, sizeof c->declaredName);
    c->fieldFlag = from->fieldFlag;
    if (from->value) {
        c->value = SgCreateField(from->typeName);
        if (c->value)
            from->value->CopyTo(c->value);
    }
    return c;
}

// Calls hold(holder, held) for every node value of every node reachable from the start nodes, through
// node fields and into the bodies of prototype instances; each node is entered once.
template <class F>
void ForEachHold(std::vector<SgNode*> stack, F hold)
{
    std::unordered_set<const SgNode*> seen(stack.begin(), stack.end());
    auto reach = [&](SgNode* n) {
        if (n && seen.insert(n).second)
            stack.push_back(n);
    };
    while (!stack.empty()) {
        SgNode* node = stack.back();
        stack.pop_back();
        for (int i = 0; i < node->MemberCount(); ++i) {
            const SgMemberTable* m = node->Member(i);
            SgField* f = m ? m->field : nullptr;
            if (!f)
                continue;
            if (std::strcmp(f->ClassName(), "SgSFNode") == 0) {
                if (SgNode* v = *static_cast<SgSFNode*>(f)->Get()) {
                    hold(node, v);
                    reach(v);
                }
            } else if (std::strcmp(f->ClassName(), "SgMFNode") == 0) {
                SgMFNode* list = static_cast<SgMFNode*>(f);
                for (int k = 0; k < list->GetCount(); ++k)
                    if (SgNode* v = list->GetArray()[k]) {
                        hold(node, v);
                        reach(v);
                    }
            }
        }
        if (std::strcmp(node->ClassName(), "SgCustomNode") == 0)
            if (SgPartition* body = static_cast<SgCustomNode*>(node)->Body())
                for (int i = 0; i < body->NumRootNodes(); ++i)
                    reach(body->RootNode(i));
    }
}

// The nodes of an interface's default values.
std::vector<SgNode*> DefaultNodes(SgChainNode<SgFieldTable*>* fields)
{
    std::vector<SgNode*> nodes;
    for (SgChainNode<SgFieldTable*>* p = fields; p; p = p->next) {
        SgField* f = p->value ? p->value->value : nullptr;
        if (!f)
            continue;
        if (std::strcmp(f->ClassName(), "SgSFNode") == 0) {
            if (SgNode* v = *static_cast<SgSFNode*>(f)->Get())
                nodes.push_back(v);
        } else if (std::strcmp(f->ClassName(), "SgMFNode") == 0) {
            SgMFNode* list = static_cast<SgMFNode*>(f);
            for (int k = 0; k < list->GetCount(); ++k)
                if (list->GetArray()[k])
                    nodes.push_back(list->GetArray()[k]);
        }
    }
    return nodes;
}

SgIsTable* CopyBinding(const SgIsTable* from)
{
    SgIsTable* c = new (SgNoThrow) SgIsTable();
    if (!c)
        return nullptr;
    *c = *from;
    return c;
}
}

SgPartition* SgPartition::Duplicate()
{
    SgPartition* q = new (SgNoThrow) SgPartition();
    if (!q)
        return nullptr;

    // Holds taken while copying do not count: the copies get the counts of their sources' holders.
    // A prototype instance copied here copies its own body with a duplication of its own, so the step
    // and the record index in force are put back at the end.
    const int outerStep = SgNode::ReferenceStep();
    SgNodeDuplicator::Index* outerIndex = SgNodeDuplicator::CurrentIndex();
    SgNode::SetReferenceStep(0);
    SgNodeDuplicator::Index index;
    SgNodeDuplicator::SetIndex(&index);

    SgNodeDuplicator* list = nullptr;
    for (SgNode* n : roots_)
        if (n)
            list = n->CollectUses(list);

    q->SetProtoName(protoName_);
    q->mayHoldRings_ = mayHoldRings_;
    SgCopyName(q->basePath_, basePath_);
    bool failed = false;
    try {
        q->roots_ = roots_;
    } catch (const std::bad_alloc&) {
        SgNoteNoMemory();
        failed = true;
    }

    // DEF labels hold their node too: a source's count is its holders in the scene plus its labels.
    std::unordered_map<const SgNode*, int> labelHolds;
    for (SgDef* d = labels_.First(); d; d = d->next)
        if (d->node)
            ++labelHolds[d->node];

    // Nodes of this scene bound by IS into the bodies of prototype instances are held there as well.
    // Those holds are counted only when the counts differ, which few scenes make them do.
    std::unordered_map<const SgNode*, int> bodyHolds;
    bool bodyHoldsCounted = false;
    auto countBodyHolds = [&]() {
        bodyHoldsCounted = true;
        std::vector<SgNode*> roots;
        for (SgNode* n : roots_)
            if (n)
                roots.push_back(n);
        ForEachHold(roots, [&](SgNode* holder, SgNode* held) {
            if (!SgNodeDuplicator::Find(list, holder) && SgNodeDuplicator::Find(list, held))
                ++bodyHolds[held];
        });
    };

    // Nodes of interface default values belong to the prototypes, which the copy shares: an instance
    // holding its prototype's default (or this body's own defaults) holds the same node in the copy.
    std::vector<SgNode*> defaults = DefaultNodes(fields_);
    for (SgNodeDuplicator* r = list; r; r = r->next)
        if (r->source && std::strcmp(r->source->ClassName(), "SgCustomNode") == 0)
            if (SgPartition* proto = static_cast<SgCustomNode*>(r->source)->Proto()) {
                std::vector<SgNode*> more = DefaultNodes(proto->fields_);
                defaults.insert(defaults.end(), more.begin(), more.end());
            }
    std::unordered_set<const SgNode*> kept(defaults.begin(), defaults.end());
    ForEachHold(defaults, [&](SgNode*, SgNode* held) { kept.insert(held); });
    auto isKept = [&](const SgNodeDuplicator* r) { return r->duplicate && r->duplicate == r->source; };

    // How often the scene holds a source: its count less the holds of labels and of prototype bodies.
    auto holders = [&](const SgNodeDuplicator& r) {
        int n = SgNode::RefCount(r.source);
        auto held = labelHolds.find(r.source);
        if (held != labelHolds.end())
            n -= held->second;
        if (n != r.refCount && !bodyHoldsCounted)
            countBodyHolds();
        auto inBodies = bodyHolds.find(r.source);
        if (inBodies != bodyHolds.end())
            n -= inBodies->second;
        return n;
    };
    for (SgNodeDuplicator* r = list; r && !failed; r = r->next) {
        if (!r->source)
            continue;
        if (kept.count(r->source)) {
            r->duplicate = r->source;
            continue;
        }
        if (r->Duplicate(holders)) {
            std::fprintf(stderr, "SgPartition::DuplicateNode()\n");
            std::fprintf(stderr, "  Duplicate Failed.\n");
            std::fprintf(stderr, "SgPartition::Duplicate()\n");
            std::fprintf(stderr, "  DuplicateNode()\n");
            failed = true;
            break;
        }
    }

    if (!failed) {
        for (SgNode*& root : q->roots_) {
            SgNode* dup = SgApplyDuplicate(list, root);
            if (!dup || (SgFirstApplication(list, root) && dup->ApplyDuplicate(list))) {
                std::fprintf(stderr, "SgPartition::ApplyDuplicate()\n");
                std::fprintf(stderr, "  Duplicate Failed.\n");
                std::fprintf(stderr, "SgPartition::Duplicate()\n");
                std::fprintf(stderr, "  ApplyDuplicate()\n");
                failed = true;
                break;
            }
            root = dup;
        }
        try {
            if (!failed)
                q->rootSet_.insert(q->roots_.begin(), q->roots_.end());
        } catch (const std::bad_alloc&) {
            SgNoteNoMemory();
            failed = true;
        }
    }
    if (!failed) {
        for (SgNodeDuplicator* r = list; r; r = r->next)
            if (r->applied != r->refCount) {
                std::fprintf(stderr, "SgPartition::VerifyDuplicate()\n");
                std::fprintf(stderr, "  Verify Error!!\n");
                std::fprintf(stderr, "SgPartition::Duplicate()\n");
                std::fprintf(stderr, "  VerifyDuplicate()\n");
                break;
            }
    }
    if (failed) {
        // A copy that shares nodes with its source would free them twice: nothing is kept of it. The
        // copies hold nothing that counts (step 0), so deleting them changes no other node.
        q->roots_.clear();
        // The copies may hold one another: none lets go of what it holds before all are deleted.
        for (SgNodeDuplicator* r = list; r; r = r->next)
            if (r->duplicate && !isKept(r))
                r->duplicate->ForgetMemberNodes();
        for (SgNodeDuplicator* r = list; r; r = r->next)
            if (!isKept(r))
                delete r->duplicate;
        SgNodeDuplicator::FreeList(list);
        SgNodeDuplicator::SetIndex(outerIndex);
        SgNode::SetReferenceStep(outerStep);
        delete q;
        return nullptr;
    }
    SgNode::SetReferenceStep(1);
    // The copy's holds on shared default nodes count now, once for every holder.
    for (SgNodeDuplicator* r = list; r; r = r->next)
        if (isKept(r))
            for (int i = 0; i < r->applied; ++i)
                SgNode::AddRef(r->source);

    auto duplicateOf = [&](SgNode* node) -> SgNode* {
        if (!node)
            return nullptr;
        SgNodeDuplicator* r = SgNodeDuplicator::Find(list, node);
        return r ? r->duplicate : nullptr;
    };

    CopyTable(fields_, &q->fields_, CopyDeclaration);
    CopyTable(eventIns_, &q->eventIns_, CopyDeclaration);
    CopyTable(eventOuts_, &q->eventOuts_, CopyDeclaration);
    SgChainNode<SgIsTable*>* SgPartition::*tables[] = {&SgPartition::isFields_, &SgPartition::isEventIns_,
                                                       &SgPartition::isEventOuts_};
    for (auto table : tables) {
        CopyTable(this->*table, &(q->*table), CopyBinding);
        for (SgChainNode<SgIsTable*>* p = q->*table; p; p = p->next) {
            SgNode* dup = duplicateOf(p->value->target);
            if (!dup) {
                std::fprintf(stderr, "SgPartition::DuplicateIsTable()\n");
                std::fprintf(stderr, "  Failed to find duplicated node.\n");
                p->value->target = nullptr;
                continue;
            }
            p->value->target = dup;
        }
    }

    // Routes; an end of no node is an event of the prototype's interface and stays so.
    char sourceEvent[256];
    char targetEvent[256];
    for (int i = 0; i < router_->RouteCount(); ++i) {
        SgNode* source = nullptr;
        SgNode* target = nullptr;
        if (router_->GetRoute(&source, sourceEvent, &target, targetEvent, i))
            continue;
        SgNode* s = duplicateOf(source);
        SgNode* t = duplicateOf(target);
        if (source && !s) {
            std::fprintf(stderr, "SgPartition::Duplicate()\n");
            std::fprintf(stderr, "  Cannot get event launcher.\n");
            continue;
        }
        if (target && !t) {
            std::fprintf(stderr, "SgPartition::Duplicate()\n");
            std::fprintf(stderr, "  Cannot get event target.\n");
            continue;
        }
        q->router_->AddRoute(s, sourceEvent, t, targetEvent);
    }

    // Labels, oldest first, so that the copy's table shadows names as the source's does.
    int count = labels_.Count();
    char name[256];
    for (int i = count - 1; i >= 0; --i) {
        SgNode* node = nullptr;
        if (labels_.Get(i, name, &node)) {
            std::fprintf(stderr, "SgPartition::DuplicateFrom()\n");
            std::fprintf(stderr, "  Cannot Get Definition : ID= %d\n", i);
            continue;
        }
        SgNode* dup = duplicateOf(node);
        // A label inside a default value (a DEF in the value) names the same node in the copy.
        if (node && !dup && kept.count(node))
            dup = node;
        if (node && !dup) {
            std::fprintf(stderr, "SgPartition::DuplicateFrom()\n");
            std::fprintf(stderr, "  Cannot Duplicate Definition\n");
        }
        q->labels_.Add(name, dup);
    }

    if (protos_) {
        ++protos_->holders;
        q->protos_ = protos_;
    }
    // Prototype instances among the copies took no interface values into their bodies while holds did
    // not count; now they do.
    for (SgNodeDuplicator* r = list; r; r = r->next)
        if (r->duplicate && std::strcmp(r->duplicate->ClassName(), "SgCustomNode") == 0)
            static_cast<SgCustomNode*>(r->duplicate)->PushMembers();
    SgNodeDuplicator::FreeList(list);
    SgNodeDuplicator::SetIndex(outerIndex);
    SgNode::SetReferenceStep(outerStep);
    return q;
}
