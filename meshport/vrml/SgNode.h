// Base of every VRML 97 node: the member table (fields under their VRML names), the special eventIns,
// the DEF name, reference counting and the router that carries the node's outgoing events.
//
// A node class's constructor gives its fields their defaults, registers them in listing order with
// RegisterMember / RegisterEventIn and ends with RegisterDone; a derived node class continues the
// registrations of its base and calls RegisterDone again. Registration goes through process-wide
// scratch tables, so node constructors must not nest.
//
// Lifetime: a node is created unreferenced (count 0). Holders (the partition's root list, its DEF
// labels, SFNode and MFNode fields) call AddRef / Release; the Release that brings the count to 0 runs OnRelease and
// deletes the node. A node that nobody ever held is destroyed with plain delete.
#pragma once

#include "SgMField.h"
#include "SgObject.h"
#include "SgSField.h"
#include "SgToken.h"
#include "SgVec3f.h"

class SgMatrix;
class SgNode;
class SgNodeDuplicator;
class SgNodeScanner;
class SgIsTableSet;
class SgPartition;
class SgRouter;

// One member entry: a field of the owner under a VRML name.
class SgMemberTable : public SgObject {
public:
    SgMemberTable();
    const char* ClassName() const override { return "SgMemberTable"; }
    SgClassInfo* ClassInfo() const override;
    // "%s " with the name, the field's value, a newline; 0.
    int Write(SgOutStream* stream, int level) override;

    const char* name = nullptr;   // constant text of the node class, not copied
    SgNode* owner = nullptr;
    SgField* field = nullptr;     // a data member of the owner
    int noEventIn = 0;            // 1: the member takes no incoming events
    int noEventOut = 0;           // 1: the member sends no events
};

// One special eventIn entry: an event the node class handles in ExecSpecialEvent.
class SgEventInTable : public SgObject {
public:
    SgEventInTable();
    const char* ClassName() const override { return "SgEventInTable"; }
    SgClassInfo* ClassInfo() const override;
    int Write(SgOutStream*, int) override { return 0; }

    const char* name = nullptr;   // constant text of the node class, not copied
};

class SgNode : public SgObject {
public:
    static constexpr int kMaxEntries = 256;

    SgNode();
    ~SgNode() override;
    SgNode(const SgNode&) = delete;
    SgNode& operator=(const SgNode&) = delete;

    const char* ClassName() const override { return "SgNode"; }
    SgClassInfo* ClassInfo() const override;
    // A node met inside a field value writes itself with the IS tables of the write in progress.
    int Write(SgOutStream* stream, int level) override;
    // DEF/USE, type name, braces, members and the IS lines of this node.
    int Write(SgOutStream* stream, const SgIsTableSet* isTables);

    // 0 for the pointing sensors (touch, drag, plane), else 1.
    virtual int PointingSensorTest() { return 1; }
    // 0 for the drag sensors, else 1.
    virtual int DragSensorTest() { return 1; }
    // A new default node of the same class (count 0), or null for classes that cannot be duplicated.
    virtual SgNode* NewInstance();
    // Runs just before Release deletes the node.
    virtual void OnRelease() {}
    // Visits the node, then the nodes its SFNode and MFNode members hold; 1 when the scanner stopped.
    virtual int Scan(SgNodeScanner* scanner);
    // Draws the node; the renderer gives the classes their drawing.
    virtual int ExecTraverse(SgMatrix* state);
    // Handles a special eventIn; only called by AcceptEvent with a name of the special eventIn table.
    virtual int ExecSpecialEvent(const char* name, SgField* field, SgRouter* router);
    // Called after a member changed (through SgField::ValueChanged).
    virtual int OwnerMemberChanged(const char* name, SgField* field);
    // Drops data derived from the members; called before OwnerMemberChanged.
    virtual int ClearCache() { return 0; }
    // 0 with the node's box in its own coordinates, 1 when it has none.
    virtual int GetBoundingBox(SgVec3f* min, SgVec3f* max);
    // "%s\n" with the class name without its "Sg".
    virtual void WriteTypeName(SgOutStream* stream);
    // Every member once (aliases skipped), in table order.
    virtual int WriteFields(SgOutStream* stream, const SgIsTableSet* isTables);
    // An interface declaration in the node's body (Script: eventIn, eventOut, field with type, name
    // and value): 0 when read (the cursor moved past it), 1 when it failed, -1 when the current
    // token starts none.
    virtual int RealizeDeclaration(SgCursor /*cursor*/, SgPartition* /*partition*/) { return -1; }
    // The children field of a grouping node, else null.
    virtual SgMFNode* ChildrenField() { return nullptr; }
    virtual SgNode* GetChild(int index);

    // Registration (constructors only).
    int RegisterMember(const char* name, SgField* field, int plain);
    int RegisterEventIn(const char* name);
    int RegisterDone();
    int RegisterEventOut(const char* name);

    // The field of the first member of that name, or null (with the look-up lines).
    SgField* LookUpMember(const char* name);
    // Like LookUpMember without the diagnostic; for callers that probe.
    SgField* FindMember(const char* name) const;
    // True when the name is a member, the eventIn or eventOut of one ("set_x", "x_changed"), or an
    // eventIn of the node's own.
    bool HasMemberOrEvent(const char* name) const;
    // Reads the node's body from the token list; the cursor is left after what was read.
    int RealizeMember(SgCursor cursor, SgPartition* partition);

    void SetDefineName(const char* text);
    const char* DefineName() const { return defName_; }

    // Delivers an incoming event (called by routes).
    int AcceptEvent(const char* tag, SgField* field, SgRouter* router);
    // Sends an outgoing event through the node's router; 0 without a router.
    int SendEventOut(const char* name, SgField* field);
    void SetRouter(SgRouter* router) { router_ = router; }
    SgRouter* Router() const { return router_; }

    // Duplication hooks.
    SgNode* Duplicate();
    SgNodeDuplicator* CollectUses(SgNodeDuplicator* list);
    int ApplyDuplicate(SgNodeDuplicator* list);

    // Member table access (writer, duplication, scans, tests).
    int MemberCount() const { return memberCount_; }
    const SgMemberTable* Member(int index) const;
    int EventInCount() const { return eventInCount_; }
    const SgEventInTable* EventIn(int index) const;

    int Visible() const { return visible_; }
    void SetVisible(int visible) { visible_ = visible; }

    // Reference counting; every operation accepts a null node.
    static int AddRef(SgNode* node);
    static void Release(SgNode* node);
    static int RefCount(const SgNode* node);
    // Scans the node with the node kept alive until its scan is over, without touching its count (the
    // writer's labelling reads the counts mid-scan); a Release that let go of it meanwhile takes effect
    // afterwards.
    static int ScanKept(SgNode* node, SgNodeScanner* scanner);
    static void SetRefCount(SgNode* node, int count);
    // The process-wide step added by AddRef: 1, 0 while a partition is being duplicated.
    static void SetReferenceStep(int step);
    static int ReferenceStep();
    // While on, Release never deletes.
    static void SetKeepSwitch(int on);
    static int KeepSwitch();
    // The IS tables handed to nodes written through field values (set by the partition's writer).
    static void SetWriteContext(const SgIsTableSet* isTables);

    // Typed accessors of the property nodes; null for a null node (silently) or another class.
    static SgCol* GetColor(SgNode* node, int index);
    static SgVec3f* GetCoord(SgNode* node, int index);
    static SgMFVec3f* GetMFVec3f(SgNode* node);
    static SgMFVec2f* GetMFVec2f(SgNode* node);
    static SgMFColor* GetMFColor(SgNode* node);

    // The node's fields will not let go of the nodes they hold when it is deleted (those holds did not
    // count: a failed duplication's copies).
    void ForgetMemberNodes() { nodesReleased_ = true; }

    // Record of "SgNode" for the classes registered under it.
    static SgClassInfo* NodeClassInfo();

protected:
    // Lets every member's field drop the nodes it holds. The most-derived destructor calls it while the
    // fields are still alive; later calls do nothing.
    void ReleaseMemberNodes();
    // What the last Release does: OnRelease, the member nodes let go, the node deleted.
    static void Destroy(SgNode* node);
    // Classes that leave members at their default values out of the text answer true for them.
    virtual bool MemberAtDefault(const SgMemberTable& /*member*/) const { return false; }
    // Exact comparisons with the default constants (as 32-bit floats) for MemberAtDefault.
    static bool IsVec2(const SgVec2f& v, float x, float y) { return v.x == x && v.y == y; }
    static bool IsVec3(const SgVec3f& v, float x, float y, float z) { return v.x == x && v.y == y && v.z == z; }
    static bool IsCol(const SgCol& c, float r, float g, float b) { return c.r == r && c.g == g && c.b == b; }
    static bool IsRot(const SgRotation& r, float x, float y, float z, float a)
    {
        return IsVec3(r.axis, x, y, z) && r.angle == a;
    }

private:
    void SyncScratch();
    // "%s IS %s\n" for every IS binding of the tables whose target is this node.
    void WriteIsLines(SgOutStream* stream, const SgIsTableSet* isTables);

    int memberCount_ = 0;
    int eventInCount_ = 0;
    SgMemberTable* members_ = nullptr;
    SgEventInTable* eventIns_ = nullptr;
    SgRouter* router_ = nullptr;   // not owned
    char defName_[256] = {};
    int refCount_ = 0;
    int visible_ = 1;
    bool nodesReleased_ = false;
    int scansRunning_ = 0;        // ScanKept calls under way on this node
    bool releaseDeferred_ = false; // its last reference went while a scan was on it
};

// Reduces an event name in place: a leading "set_" or else a trailing "_changed" is removed. Returns 0.
int SgEventBaseName(char* name);
