/*
 * Turns ROUTE statements into route objects and carries events along them. A router owns its
 * routes in a chain: Realize() parses a statement and resolves its node names through the
 * partition, and AddRoute() stores the result. When a node sends an event, the router offers it to
 * its routes, and those that match pass it to their target or, without one, out through the
 * partition's owner node. A process-wide cascade number, kept by a scope object around each send,
 * stops events that run in circles. Helpers split event strings and create fields from type names.
 */
#include "SgRouter.h"
#include "SgObject.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "SgClassInfo.h"
#include "SgMField.h"
#include "SgNode.h"
#include "SgPartition.h"
#include "SgSField.h"

namespace {
// Filled in by the first constructor call of each class, so an object always finds its class info
// registered.
SgClassInfo* g_routeInfo = nullptr;
SgClassInfo* g_routerInfo = nullptr;

// Cascade bookkeeping, process-wide since events cross routers (prototype bodies): the depth of
// nested EventOut calls and the number of the cascade in progress.
int g_cascadeDepth = 0;
std::uint64_t g_cascade = 0;

// One send along routes: a send made while no cascade runs starts one (whether a router or a single
// route was asked). The sending node is held meanwhile: a target may let go of it (an SFNode or
// MFNode field was its only holder), and it, and the field it sends, stay until every route has been
// told. A node nobody holds is not counted (it may not live on the heap).
class CascadeScope {
public:
    // node_ stays null for a node that is not counted, so the destructor releases only what was
    // added here.
    explicit CascadeScope(SgNode* node)
        : node_(node && SgNode::RefCount(node) > 0 && SgNode::ReferenceStep() > 0 ? node : nullptr)
    {
        // Only the outermost send takes a new number; sends nested inside it share that number.
        if (g_cascadeDepth == 0)
            ++g_cascade;
        ++g_cascadeDepth;
        if (node_)
            SgNode::AddRef(node_);
    }
    ~CascadeScope()
    {
        --g_cascadeDepth;
        // Comes last because it may destroy the node.
        if (node_)
            SgNode::Release(node_);
    }
    // A copy would lower the depth and release the node a second time.
    CascadeScope(const CascadeScope&) = delete;
    CascadeScope& operator=(const CascadeScope&) = delete;

private:
    SgNode* node_;
};

// The position of a name is the case number in SgCreateField(), so entries must not be reordered
// or inserted without changing the switch. The closing nullptr ends the search in SgNameIndex().
const char* const kFieldTypeNames[] = {
    "SFInt",   "MFInt",   "SFFloat",  "MFFloat",  "SFVec2f", "MFVec2f",    "SFVec3f",    "MFVec3f",
    "SFRotation", "MFRotation", "SFString", "MFString", "SFTime", "MFTime", "SFColor", "MFColor",
    "SFBool",  "MFBool",  "SFImage",  "MFImage",  "SFNode",  "MFNode",     "SFInt32",    "MFInt32",
    nullptr,
};
}

// ---------------------------------------------------------------------------------------------------
// SgRoute

SgRoute::SgRoute()
{
    if (!g_routeInfo)
        SgClassInfo::Register(&g_routeInfo, "SgRoute", SgObject::ObjectClassInfo());
}

SgClassInfo* SgRoute::ClassInfo() const
{
    return g_routeInfo;
}

// Works on copies of the names, since SgEventBaseName() edits its argument in place.
int SgRoute::Set(SgRouter* router, SgNode* source, const char* sourceEvent, SgNode* target,
                 const char* targetEvent)
{
    char s[256];
    char t[256];
    SgCopyName(s, sourceEvent);
    SgCopyName(t, targetEvent);
    SgEventBaseName(s);
    SgEventBaseName(t);
    router_ = router;
    source_ = source;
    target_ = target;
    if (sourceEvent_.Set(s) || targetEvent_.Set(t))
        return SG_ERR;
    // The source learns its router only once both names are stored, so a failure above leaves the
    // source untouched.
    if (source)
        source->SetRouter(router);
    return 0;
}

// Answers 0 for an event that is not this route's, so a router can offer every event to every
// route.
int SgRoute::EventOut(SgNode* node, const char* name, SgField* field)
{
    if (node != source_ || !name || std::strcmp(name, SourceEvent()) != 0)
        return 0;
    // Must come before the comparison below: for a send outside any cascade it takes the new
    // number that lets the event through.
    CascadeScope scope(node);
    // One event per route per cascade: a cycle of routes comes back here and stops.
    if (cascade_ == g_cascade)
        return 0;
    // Marked before delivery, because the target may send on at once. With routes A to B and B to
    // A in cascade 7, the event returns to the first route, finds 7 there and ends.
    cascade_ = g_cascade;
    if (target_) {
        target_->AcceptEvent(TargetEvent(), field, router_);
        return 0;
    }
    // A route without a target leads out of the partition: its owner node sends the event on under
    // the target event's name.
    SgPartition* partition = router_ ? router_->Owner() : nullptr;
    SgNode* owner = partition ? partition->OwnerNode() : nullptr;
    if (owner)
        return owner->SendEventOut(TargetEvent(), field);
    // A missing owner is reported but is no error, so the router goes on with its other routes.
    std::fprintf(stderr, "SgRoute::EventOut()\n");
    std::fprintf(stderr, "  Outbound event is launched.\n");
    std::fprintf(stderr, "  But it does not have owner node.\n");
    if (!router_)
        std::fprintf(stderr, "  SgRoute does not have an owner.\n");
    else if (!partition)
        std::fprintf(stderr, "  SgRouter does not have an owner.\n");
    else
        std::fprintf(stderr, "  SgPartition does not have an owner.\n");
    return 0;
}

// Each output may be null when the caller does not want it.
void SgRoute::Get(SgNode** source, char* sourceEvent, SgNode** target, char* targetEvent) const
{
    if (source)
        *source = source_;
    if (sourceEvent)
        SgCopyName(sourceEvent, SourceEvent());
    if (target)
        *target = target_;
    if (targetEvent)
        SgCopyName(targetEvent, TargetEvent());
}

// ---------------------------------------------------------------------------------------------------
// SgRouter

SgRouter::SgRouter()
{
    if (!g_routerInfo)
        SgClassInfo::Register(&g_routerInfo, "SgRouter", SgObject::ObjectClassInfo());
}

SgRouter::~SgRouter()
{
    // The routes go first, since the links of the chain are needed to reach them.
    for (SgChainNode<SgRoute*>* p = routes_; p; p = p->next)
        delete p->value;
    SgChain<SgRoute*>::Free(routes_);
}

SgClassInfo* SgRouter::ClassInfo() const
{
    return g_routerInfo;
}

// Reads one statement such as ROUTE A.x TO B.y; the keyword itself may already have been consumed.
// Once three tokens are found the cursor moves behind them, so the caller can read on even if a
// name then fails to resolve.
int SgRouter::Realize(SgCursor cursor, SgPartition* partition)
{
    if (!cursor || !*cursor) {
        std::fprintf(stderr, "SgRouter::Realize()\n");
        std::fprintf(stderr, "  No Routing Data.\n");
        return SG_ERR;
    }
    const SgToken* keyword = *cursor;
    const int line = keyword->line;
    if (SgTokenIs(keyword, "ROUTE"))
        *cursor = keyword->next;

    SgToken* first = *cursor;
    if (!first || !first->next || !first->next->next) {
        std::fprintf(stderr, "SgRouter::Realize()\n");
        std::fprintf(stderr, "  Unexpected End Of File. (or End of block.)\n");
        std::fprintf(stderr, "  line %d\n", line);
        return SG_ERR;
    }
    char sourceText[256];
    char targetText[256];
    SgCopyName(sourceText, first->text);
    SgToken* to = first->next;
    // A wrong word in place of TO only gives a warning. It is skipped like TO, and the route is
    // still made from its neighbours.
    if (!SgTokenIs(to, "TO")) {
        std::fprintf(stderr, "SgRouter::Realize()\n");
        std::fprintf(stderr, "  Warning : ROUTE xx TO yy.\n");
        std::fprintf(stderr, "  Unexpected \"%s\" is detected.\n", to->text ? to->text : "");
        std::fprintf(stderr, "  \"TO\" is expected.\n");
    }
    SgToken* target = to->next;
    SgCopyName(targetText, target->text);
    *cursor = target->next;

    char targetNode[256];
    char targetEvent[256];
    char sourceNode[256];
    char sourceEvent[256];
    if (SgSeparateEventString(targetNode, targetEvent, targetText) ||
        SgSeparateEventString(sourceNode, sourceEvent, sourceText)) {
        std::fprintf(stderr, "SgRouter::Realize()\n");
        std::fprintf(stderr, "  LineNumber %d\n", line);
        return SG_ERR;
    }
    SgEventBaseName(targetEvent);
    SgEventBaseName(sourceEvent);

    // Both nodes must already be known to the partition by label when the statement is read.
    SgNode* targetN = partition ? partition->FindLabel(targetNode) : nullptr;
    if (!targetN) {
        std::fprintf(stderr, "SgRouter::Realize()\n");
        std::fprintf(stderr, "  Failed to look up %s\n", targetNode);
        std::fprintf(stderr, "  LineNumber %d\n", line);
        return SG_ERR;
    }
    SgNode* sourceN = partition ? partition->FindLabel(sourceNode) : nullptr;
    if (!sourceN) {
        std::fprintf(stderr, "SgRouter::Realize()\n");
        std::fprintf(stderr, "  Failed to look up %s\n", sourceNode);
        std::fprintf(stderr, "  LineNumber %d\n", line);
        return SG_ERR;
    }
    if (AddRoute(sourceN, sourceEvent, targetN, targetEvent)) {
        std::fprintf(stderr, "SgRouter::Realize()\n");
        std::fprintf(stderr, "  Failed to AddRoute\n");
        std::fprintf(stderr, "  LineNumber %d\n", line);
        return SG_ERR;
    }
    return 0;
}

// Duplicates are not looked for: a route added twice delivers twice, as each object keeps its own
// cascade mark.
int SgRouter::AddRoute(SgNode* source, const char* sourceEvent, SgNode* target, const char* targetEvent)
{
    char s[256];
    char t[256];
    SgCopyName(s, sourceEvent);
    SgCopyName(t, targetEvent);
    SgEventBaseName(s);
    SgEventBaseName(t);
    SgRoute* route = new (SgNoThrow) SgRoute();
    if (!route)
        return SG_ERR;
    if (route->Set(this, source, s, target, t) || SgChain<SgRoute*>::Append(&routes_, route)) {
        // The chain has not taken the route over at this point, so it is deleted here.
        delete route;
        return SG_ERR;
    }
    ++count_;
    return 0;
}

int SgRouter::EventOut(SgNode* node, const char* name, SgField* field)
{
    // Held around the whole loop so that all routes share one cascade. Otherwise each route would
    // start its own, and the sender could vanish between two of them.
    CascadeScope scope(node);
    int result = 0;
    for (SgChainNode<SgRoute*>* p = routes_; p; p = p->next) {
        // The first route that reports an error keeps the event from those after it.
        if (p->value->EventOut(node, name, field)) {
            result = SG_ERR;
            break;
        }
    }
    return result;
}

int SgRouter::RouteCount() const
{
    return count_;
}

// Walks the chain from its start, so the cost grows with the index. A negative index or one past
// the end gives null.
const SgRoute* SgRouter::Route(int index) const
{
    if (index < 0)
        return nullptr;
    const SgChainNode<SgRoute*>* p = routes_;
    for (int i = 0; p && i < index; ++i)
        p = p->next;
    return p ? p->value : nullptr;
}

int SgRouter::GetRoute(SgNode** source, char* sourceEvent, SgNode** target, char* targetEvent, int index) const
{
    const SgRoute* r = Route(index);
    if (!r)
        return SG_ERR;
    r->Get(source, sourceEvent, target, targetEvent);
    return 0;
}

// Answers 0 when the node is the source or target of some route and 1 when it is not, so the
// result must not be read as a truth value.
int SgRouter::IsRouted(const SgNode* node) const
{
    for (const SgChainNode<SgRoute*>* p = routes_; p; p = p->next)
        if (p->value->Source() == node || p->value->Target() == node)
            return 0;
    return 1;
}

// ---------------------------------------------------------------------------------------------------

int SgSeparateEventString(char* nodeName, char* eventName, const char* text)
{
    // Splits at the first dot: Clock.time gives Clock and time. Without a dot both buffers stay
    // unwritten.
    const char* dot = text ? std::strchr(text, '.') : nullptr;
    if (!dot) {
        std::fprintf(stderr, "SgSeparateEventString()\n");
        std::fprintf(stderr, "  Error in ROUTE definition.\n");
        std::fprintf(stderr, "    %s\n", text ? text : "");
        return SG_ERR;
    }
    std::size_t n = static_cast<std::size_t>(dot - text);
    // nodeName needs room for 256 bytes; longer names are cut to leave space for the terminating
    // zero.
    if (n > 255)
        n = 255;
    std::memcpy(nodeName, text, n);
    nodeName[n] = 0;
    SgCopyName(eventName, dot + 1);
    return 0;
}

// Compares exactly, including case. The table must end with a null pointer; a null argument or an
// unlisted text gives -1.
int SgNameIndex(const char* text, const char* const* table)
{
    if (!text || !table)
        return -1;
    for (int i = 0; table[i]; ++i)
        if (std::strcmp(table[i], text) == 0)
            return i;
    return -1;
}

// The caller receives a new field to own, or null if the type is unknown or memory runs out.
SgField* SgCreateField(const char* typeName)
{
    switch (SgNameIndex(typeName, kFieldTypeNames)) {
    // SFInt and SFInt32 are two names for the same field class, as are MFInt and MFInt32 below.
    case 0:
    case 22:
        return new (SgNoThrow) SgSFInt();
    case 1:
    case 23:
        return new (SgNoThrow) SgMFInt();
    case 2:
        return new (SgNoThrow) SgSFFloat();
    case 3:
        return new (SgNoThrow) SgMFFloat();
    case 4:
        return new (SgNoThrow) SgSFVec2f();
    case 5:
        return new (SgNoThrow) SgMFVec2f();
    case 6:
        return new (SgNoThrow) SgSFVec3f();
    case 7:
        return new (SgNoThrow) SgMFVec3f();
    case 8:
        return new (SgNoThrow) SgSFRotation();
    case 9:
        return new (SgNoThrow) SgMFRotation();
    case 10:
        return new (SgNoThrow) SgSFString();
    case 11:
        return new (SgNoThrow) SgMFString();
    case 12:
        return new (SgNoThrow) SgSFTime();
    case 13:
        return new (SgNoThrow) SgMFTime();
    case 14:
        return new (SgNoThrow) SgSFColor();
    case 15:
        return new (SgNoThrow) SgMFColor();
    case 16:
        return new (SgNoThrow) SgSFBool();
    case 17:
        return new (SgNoThrow) SgMFBool();
    case 18:
        return new (SgNoThrow) SgSFImage();
    case 19:
        return new (SgNoThrow) SgMFImage();
    case 20:
        return new (SgNoThrow) SgSFNode();
    case 21:
        return new (SgNoThrow) SgMFNode();
    // Also reached by the -1 that SgNameIndex() gives for a null name.
    default:
        std::fprintf(stderr, "SgCreateField()\n");
        std::fprintf(stderr, "  Unknown Field Type %s\n", typeName ? typeName : "");
        return nullptr;
    }
}
