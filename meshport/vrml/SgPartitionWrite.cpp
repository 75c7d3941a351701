// Writing a partition back as VRML 97 text: DEF labels for the nodes that need one, the prototypes,
// the root nodes and the routes.
#include <cstdio>
#include <cstring>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "SgField.h"
#include "SgFieldTable.h"
#include "SgIsTableSet.h"
#include "SgNode.h"
#include "SgNodeScanner.h"
#include "SgPartition.h"
#include "SgRouter.h"
#include "SgStream.h"

namespace {
constexpr int kMaxLabel = 99999;

// How often each name occurs among the prototype names and the DEF names of the scene.
using NameCount = std::unordered_map<std::string, int>;

// The next generated label not yet in use; empty when the numbers are used up.
std::string NextLabel(int* counter, const NameCount& names)
{
    char label[16];
    while (*counter <= kMaxLabel) {
        std::snprintf(label, sizeof label, "_SG%05d", *counter);
        ++*counter;
        if (names.find(label) == names.end())
            return label;
    }
    return std::string();
}

// The name under which the node takes or sends an event of that base name: a member whose name
// reduces to it; null when there is none.
const SgMemberTable* EventMember(const SgNode* node, const char* base, bool sending)
{
    if (!node)
        return nullptr;
    const SgMemberTable* fallback = nullptr;
    char reduced[256];
    for (int i = 0; i < node->MemberCount(); ++i) {
        const SgMemberTable* m = node->Member(i);
        if (!m || !m->name)
            continue;
        if (std::strcmp(m->name, base) == 0)
            return m;
        SgCopyName(reduced, m->name);
        SgEventBaseName(reduced);
        if (!fallback && std::strcmp(reduced, base) == 0 && (sending ? !m->noEventOut : !m->noEventIn))
            fallback = m;
    }
    return fallback;
}
}

int SgPartition::WriteFile(SgOutStream* stream)
{
    Printf(stream, "#VRML V2.0 utf8\n");
    return Write(stream, static_cast<const void*>(nullptr));
}

int SgPartition::Write(SgOutStream* stream, int)
{
    return Write(stream, static_cast<const void*>(nullptr));
}

void SgPartition::AssignLabels()
{
    NameCount names;
    for (SgChainNode<SgPartition*>* p = Prototypes(); p; p = p->next)
        if (p->value && p->value->ProtoName()[0])
            ++names[p->value->ProtoName()];
    // A name counts once per node carrying it: a node met again through USE does not repeat it.
    std::unordered_set<const SgNode*> met;
    SgNodeVisitor collect([&](SgNode* node, SgNodeScanner&) {
        if (node->DefineName()[0] && met.insert(node).second)
            ++names[node->DefineName()];
        return 0;
    });
    Scan(&collect);

    labelCounter_ = 0;
    for (SgChainNode<SgPartition*>* p = Prototypes(); p; p = p->next) {
        SgPartition* proto = p->value;
        if (!proto)
            continue;
        auto it = names.find(proto->ProtoName());
        if (proto->ProtoName()[0] && it != names.end() && it->second <= 1)
            continue;
        std::string label = NextLabel(&labelCounter_, names);
        proto->SetProtoName(label.c_str());
        if (!label.empty())
            ++names[label];
    }

    std::unordered_set<const SgNode*> routed;
    for (int i = 0; i < router_->RouteCount(); ++i)
        if (const SgRoute* r = router_->Route(i)) {
            routed.insert(r->Source());
            routed.insert(r->Target());
        }
    std::unordered_set<const SgNode*> labelled;
    SgNodeVisitor label([&](SgNode* node, SgNodeScanner&) {
        if (SgNode::RefCount(node) <= 1 && routed.find(node) == routed.end())
            return 0;
        if (labelled.count(node))
            return 0;
        const char* name = node->DefineName();
        auto it = names.find(name);
        // A shared or routed node needs a name of its own: a USE or ROUTE of a repeated name would
        // find whichever node carried it last.
        if (name[0] && it != names.end() && it->second <= 1) {
            labelled.insert(node);
            return 0;
        }
        std::string generated = NextLabel(&labelCounter_, names);
        node->SetDefineName(generated.c_str());
        if (!generated.empty())
            ++names[generated];
        labelled.insert(node);
        return 0;
    });
    Scan(&label);
}

int SgPartition::Write(SgOutStream* stream, const void*)
{
    SgIsTableSet isTables(this);
    AssignLabels();

    for (SgChainNode<SgPartition*>* p = Prototypes(); p; p = p->next) {
        SgPartition* proto = p->value;
        if (!proto)
            continue;
        Printf(stream, "PROTO %s\n", proto->ProtoName());
        Printf(stream, "[\n");
        for (SgChainNode<SgFieldTable*>* f = proto->FieldTable(); f; f = f->next) {
            SgFieldTable* decl = f->value;
            if (!decl)
                continue;
            Printf(stream, decl->fieldFlag ? "field " : "exposedField ");
            Printf(stream, "%s ", decl->typeName);
            Printf(stream, "%s ", decl->memberName);
            if (decl->value)
                decl->value->Write(stream, 0);
            Printf(stream, "\n");
        }
        for (SgChainNode<SgFieldTable*>* f = proto->EventInTable(); f; f = f->next)
            if (f->value)
                Printf(stream, "eventIn %s %s\n", f->value->typeName, f->value->memberName);
        for (SgChainNode<SgFieldTable*>* f = proto->EventOutTable(); f; f = f->next)
            if (f->value)
                Printf(stream, "eventOut %s %s\n", f->value->typeName, f->value->memberName);
        Printf(stream, "]\n");
        Printf(stream, "{\n");
        proto->Write(stream, static_cast<const void*>(nullptr));
        Printf(stream, "}\n");
    }

    int result = 0;
    SgNode::SetWriteContext(&isTables);
    for (std::size_t i = 0; i < roots_.size(); ++i) {
        if (roots_[i] && roots_[i]->Write(stream, &isTables)) {
            result = SG_ERR;
            break;
        }
    }
    SgNode::SetWriteContext(nullptr);
    if (result == 0)
        WriteRoutes(stream);
    return result;
}

int SgPartition::WriteRoutes(SgOutStream* stream)
{
    char sourceEvent[256];
    char targetEvent[256];
    for (int i = 0; i < router_->RouteCount(); ++i) {
        SgNode* source = nullptr;
        SgNode* target = nullptr;
        if (router_->GetRoute(&source, sourceEvent, &target, targetEvent, i))
            continue;
        // Routes of the interface are written as IS bindings; a node never written has no label.
        if (!source || !target || !source->DefineName()[0] || !target->DefineName()[0])
            continue;
        if (stream && (!stream->FindWritten(source) || !stream->FindWritten(target)))
            continue;
        SgEventBaseName(sourceEvent);
        SgEventBaseName(targetEvent);
        std::string out = sourceEvent;
        std::string in = targetEvent;
        // A Script's events go by the names it declared, without prefix or suffix.
        const bool scriptSource = std::strcmp(source->ClassName(), "SgScript") == 0;
        const bool scriptTarget = std::strcmp(target->ClassName(), "SgScript") == 0;
        if (const SgMemberTable* m = EventMember(source, sourceEvent, true)) {
            if (std::strcmp(m->name, sourceEvent) != 0)
                out = m->name;
            else if (!m->noEventOut && !scriptSource)
                out += "_changed";
        }
        if (const SgMemberTable* m = EventMember(target, targetEvent, false)) {
            if (std::strcmp(m->name, targetEvent) != 0)
                in = m->name;
            else if (!m->noEventIn && !scriptTarget)
                in = "set_" + in;
        }
        if (!scriptSource && (out == "value" || out == "fraction"))
            out += "_changed";
        if (!scriptTarget && in == "fraction")
            in = "set_fraction";
        Printf(stream, "ROUTE %s.%s TO %s.%s\n", source->DefineName(), out.c_str(), target->DefineName(),
               in.c_str());
    }
    return 0;
}
