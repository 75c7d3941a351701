// A canonical text of a scene (classes, DEF names, member values, sharing, routes, prototypes) that
// compares trees; used by the tests and the fuzz targets.
#pragma once

#include <algorithm>
#include <vector>
#include <cstring>
#include <map>
#include <string>

#include "SgCustomNode.h"
#include "SgFieldTable.h"
#include "SgIsTable.h"
#include "SgPartition.h"
#include "SgRouter.h"
#include "SgStream.h"

namespace vrml_tree {

// Collects what is written into a string.
class TextStream : public SgOutStream {
public:
    int Output(const char* text) override
    {
        text_ += text;
        return 0;
    }
    const std::string& Text() const { return text_; }

private:
    std::string text_;
};

class TreeDescriber {
public:
    // withUrls false leaves url fields out: the writer rewrites locations relative to the file it
    // writes, which does not give back texts that are no sound locations.
    explicit TreeDescriber(bool withUrls = true) : withUrls_(withUrls) {}
    std::string Describe(SgPartition& p)
    {
        std::string out;
        for (SgChainNode<SgPartition*>* proto = p.Prototypes(); proto; proto = proto->next) {
            SgPartition* body = proto->value;
            out += "PROTO " + std::string(body->ProtoName()) + " [";
            for (SgChainNode<SgFieldTable*>* f = body->FieldTable(); f; f = f->next)
                out += " " + std::string(f->value->fieldFlag ? "field " : "exposedField ") + f->value->typeName +
                       " " + f->value->memberName + "=" + Value(f->value->value);
            for (SgChainNode<SgFieldTable*>* f = body->EventInTable(); f; f = f->next)
                out += " eventIn " + std::string(f->value->typeName) + " " + f->value->memberName;
            for (SgChainNode<SgFieldTable*>* f = body->EventOutTable(); f; f = f->next)
                out += " eventOut " + std::string(f->value->typeName) + " " + f->value->memberName;
            TreeDescriber inner(withUrls_);
            out += " ] {" + inner.Describe(*body) + "}\n";
            // Bindings of nodes outside the body's scene (dropped for their errors) are no part of it.
            for (SgChainNode<SgIsTable*>* is = body->IsFieldTable(); is; is = is->next)
                if (inner.ids_.count(is->value->target))
                    out += "  IS " + inner.Id(is->value->target) + "." + is->value->targetMember + "=" +
                           is->value->exportName + "\n";
        }
        for (int i = 0; i < p.NumRootNodes(); ++i)
            out += Node(p.RootNode(i), 0) + "\n";
        // Routes as a set: the order of fan-out is no part of a scene, and the writer puts a node's
        // event bindings after its fields whatever order the file had.
        std::vector<std::string> routes;
        char se[256], te[256];
        for (int i = 0; i < p.Router()->RouteCount(); ++i) {
            SgNode *s = nullptr, *t = nullptr;
            p.Router()->GetRoute(&s, se, &t, te, i);
            // A route to a node outside the scene (one dropped for its errors) is no part of it.
            if ((s && !ids_.count(s)) || (t && !ids_.count(t)))
                continue;
            routes.push_back("ROUTE " + Id(s) + "." + se + " -> " + Id(t) + "." + te + "\n");
        }
        std::sort(routes.begin(), routes.end());
        for (const std::string& r : routes)
            out += r;
        return out;
    }

private:
    std::string Id(SgNode* n)
    {
        if (!n)
            return "(interface)";
        auto it = ids_.find(n);
        return it == ids_.end() ? "(unknown)" : "#" + std::to_string(it->second);
    }
    std::string Value(SgField* f)
    {
        if (!f)
            return "-";
        std::string cls = f->ClassName();
        if (cls == "SgSFNode") {
            SgNode* n = *static_cast<SgSFNode*>(f)->Get();
            return n ? Node(n, 1) : "NULL";
        }
        if (cls == "SgMFNode") {
            auto* list = static_cast<SgMFNode*>(f);
            std::string out = "[";
            for (int i = 0; i < list->GetCount(); ++i)
                out += " " + (list->GetArray()[i] ? Node(list->GetArray()[i], 1) : std::string("NULL"));
            return out + " ]";
        }
        // Locations compare by what they name, however they were written.
        if (cls == "SgMFString" && f->Name() && std::strcmp(f->Name(), "url") == 0) {
            if (!withUrls_)
                return "(url)";
            auto* url = static_cast<SgMFString*>(f);
            std::string out = "[";
            for (int i = 0; i < url->UrlCount(); ++i) {
                const char* abs = url->GetUrl(2, i);
                out += std::string(" ") + (abs ? abs : "?");
            }
            return out + " ]";
        }
        TextStream s;
        f->Write(&s, 0);
        return s.Text();
    }
    std::string Node(SgNode* n, int)
    {
        auto it = ids_.find(n);
        if (it != ids_.end())
            return "USE#" + std::to_string(it->second);
        int id = static_cast<int>(ids_.size());
        ids_[n] = id;
        std::string out = std::string(n->ClassName()) + "#" + std::to_string(id) + "(" + n->DefineName() + "){";
        if (std::strcmp(n->ClassName(), "SgCustomNode") == 0)
            out += "proto=" + std::string(static_cast<SgCustomNode*>(n)->Proto()->ProtoName()) + " ";
        for (int i = 0; i < n->MemberCount(); ++i) {
            const SgMemberTable* m = n->Member(i);
            out += std::string(m->name) + "=" + Value(m->field) + ";";
        }
        return out + "}";
    }
    std::map<SgNode*, int> ids_;
    bool withUrls_ = true;
};

inline std::string Describe(SgPartition& p, bool withUrls = true)
{
    TreeDescriber d(withUrls);
    return d.Describe(p);
}


inline std::string WriteText(SgPartition& p)
{
    TextStream s;
    p.WriteFile(&s);
    return s.Text();
}

}  // namespace vrml_tree
