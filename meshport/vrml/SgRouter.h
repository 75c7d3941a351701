// Routes from an eventOut of one node to an eventIn of another, kept by the partition's router in the
// order in which they were made. Events travel synchronously and depth first. A route carries at most
// one event per cascade (one top-level send and everything it sets off), so cycles of routes end.
#pragma once

#include <cstdint>

#include "SgChain.h"
#include "SgObject.h"
#include "SgString.h"
#include "SgToken.h"

class SgField;
class SgNode;
class SgPartition;
class SgRouter;

class SgRoute : public SgObject {
public:
    SgRoute();
    const char* ClassName() const override { return "SgRoute"; }
    SgClassInfo* ClassInfo() const override;

    // Fills the route (both names reduced to base names) and gives the source node the router.
    int Set(SgRouter* router, SgNode* source, const char* sourceEvent, SgNode* target, const char* targetEvent);
    // Delivers the event when this route starts at that node and event; asked with no cascade
    // running (not through a router), the call is a cascade of its own.
    int EventOut(SgNode* node, const char* name, SgField* field);
    // Copies the parts out; the text buffers hold at least 256 characters.
    void Get(SgNode** source, char* sourceEvent, SgNode** target, char* targetEvent) const;

    SgRouter* Router() const { return router_; }
    SgNode* Source() const { return source_; }
    SgNode* Target() const { return target_; }
    const char* SourceEvent() const { return sourceEvent_.Get() ? sourceEvent_.Get() : ""; }
    const char* TargetEvent() const { return targetEvent_.Get() ? targetEvent_.Get() : ""; }

private:
    SgRouter* router_ = nullptr;   // owns the route
    SgNode* source_ = nullptr;     // null: an event entering a prototype body; no reference held
    SgString sourceEvent_;
    SgNode* target_ = nullptr;     // null: an event leaving a prototype body; no reference held
    SgString targetEvent_;
    std::uint64_t cascade_ = 0;    // the cascade in which the route last carried an event
};

class SgRouter : public SgObject {
public:
    SgRouter();
    ~SgRouter() override;
    SgRouter(const SgRouter&) = delete;
    SgRouter& operator=(const SgRouter&) = delete;
    const char* ClassName() const override { return "SgRouter"; }
    SgClassInfo* ClassInfo() const override;

    // Reads one ROUTE statement; the cursor is left after the tokens read, also on failure.
    int Realize(SgCursor cursor, SgPartition* partition);
    // Appends a route; either node may be null (interface events of a prototype body).
    int AddRoute(SgNode* source, const char* sourceEvent, SgNode* target, const char* targetEvent);
    // Carries an event sent by the node (null: an event of the interface) along every matching route.
    int EventOut(SgNode* node, const char* name, SgField* field);
    int RouteCount() const;
    // 1 when there is no route at the index; the text buffers hold at least 256 characters.
    int GetRoute(SgNode** source, char* sourceEvent, SgNode** target, char* targetEvent, int index) const;
    const SgRoute* Route(int index) const;
    // 0 when the node is the source or the target of some route, else 1.
    int IsRouted(const SgNode* node) const;

    void SetOwner(SgPartition* owner) { owner_ = owner; }
    SgPartition* Owner() const { return owner_; }

private:
    SgPartition* owner_ = nullptr;
    SgChainNode<SgRoute*>* routes_ = nullptr;
    int count_ = 0;
};

// Splits "node.event": the node name before the first dot, the rest after it (each at most 255
// characters; the buffers hold 256). 1 with three lines when there is no dot.
int SgSeparateEventString(char* nodeName, char* eventName, const char* text);
// A new field of the VRML type name with its default value (no owner, no name), or null.
SgField* SgCreateField(const char* typeName);
// 0-based position of the text in a null-terminated table, or -1.
int SgNameIndex(const char* text, const char* const* table);
