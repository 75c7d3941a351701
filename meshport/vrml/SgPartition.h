// One VRML 97 scene: the nodes read from one text, its DEF labels, its routes, the interface and IS
// bindings of a prototype body, and the base path its relative names resolve against.
#pragma once

#include <string>
#include <unordered_set>
#include <vector>

#include "SgChain.h"
#include "SgFieldTable.h"
#include "SgIsTable.h"
#include "SgLabelTable.h"
#include "SgObject.h"
#include "SgToken.h"

class SgField;
class SgMatrix;
class SgNode;
class SgNodeScanner;
class SgPartition;
class SgOutStream;
class SgRouter;
class SgSensorDescriptor;
class SgVec3f;

// The prototype list of a partition. A duplicated partition (a prototype instance's body, a prototype
// taken from another file) shares the list of its source, so the list counts its holders and the
// last one destroys the prototypes.
struct SgProtoList {
    int holders = 1;
    SgChainNode<SgPartition*>* list = nullptr;
};

// A name and the URL it is relative to.
struct SgLoadBase {
    const char* name = nullptr;
    const char* url = nullptr;
};

class SgPartition : public SgObject {
public:
    SgPartition();
    ~SgPartition() override;
    SgPartition(const SgPartition&) = delete;
    SgPartition& operator=(const SgPartition&) = delete;

    const char* ClassName() const override { return "SgPartition"; }
    SgClassInfo* ClassInfo() const override;
    // Writes the prototypes, the root nodes and the routes as VRML 97 text; 1 when a node failed.
    // The context is not used: the partition writes with its own IS tables.
    int Write(SgOutStream* stream, int level) override;
    int Write(SgOutStream* stream, const void* context);
    // The header line, then Write.
    virtual int WriteFile(SgOutStream* stream);
    // The box of every root node's box; 1 when no node gave one.
    virtual int BoundingBox(SgVec3f* min, SgVec3f* max);
    // The middle of the bounding box; (0, 0, 0) and 1 when there is none.
    virtual int Center(SgVec3f* out);

    // An independent deep copy (owned by the caller): shared nodes stay shared, routes, labels,
    // interface and IS bindings follow the copies; the prototypes are shared with this partition.
    SgPartition* Duplicate();

    // Prototype declarations: the cursor on "PROTO" / "EXTERNPROTO". 0 when the declaration was
    // realized (the cursor moved past it), 1 when it is malformed (the cursor stays on the keyword).
    int RealizeProto(SgCursor cursor);
    int RealizeExternProto(SgCursor cursor);
    // The prototype of that name: this partition's list, then the partitions whose bodies enclose it.
    SgPartition* FindProto(const char* name) const;

    // Visits every node of the scene in order (a node held several times each time); 1 when a visit
    // stopped the scan.
    int Scan(SgNodeScanner* scanner);

    // Rendering traversal of the root nodes from an identity matrix; 1 when a node failed.
    int Traverse();
    int Traverse(int mode);
    int TraverseRoots(SgMatrix* matrix);
    int IsTraverseDisabled() const { return traverseDisabled_; }
    // Switches the traversal off for nonzero, on for 0; whether it was off before.
    int SetTraverseDisabled(int disabled);

    // Picking: the renderer's selection pick at (x, y) (the innermost name of the first hit: a
    // sensor descriptor index, or the root name 89766231 for a hit outside every sensor's group;
    // -1 without a hit), and the descriptor under the pointer (cached while the scene is not
    // drawn again).
    int Pick(int x, int y);
    SgSensorDescriptor* PickAt(int x, int y);
    void OnTouch(int x, int y, int released, double time);
    void OnPointer(int x, int y, int released);
    int TickTimeSensors();
    // The n-th Viewpoint met by a scan (0-based), or null.
    SgNode* FindViewpoint(int n);
    int RecordViewpointPaths();
    // The node at the end of a path of child indices and the Transforms' matrix on the way; 0, or 1
    // when a step finds no node.
    int NodeAtPath(const int* path, int count, SgNode** node, SgMatrix* matrix);

    // Reads the file and realizes it into this partition: 0 when the file was opened (whatever the
    // text held), 1 when it could not be opened, 2 when storage was refused on the way (LoadError
    // then reads "Out Of Memory.").
    int Load(const char* path, const SgLoadBase* base = nullptr);
    // What the last Load found wrong in the file's text (a bracket or string left open, with its
    // line), empty when nothing; what was read before it is realized all the same.
    const char* LoadError() const { return loadError_.c_str(); }
    // A statement list (also a prototype body); 0.
    int RealizeList(SgCursor cursor);
    // One statement: a node, DEF, USE, NULL, ROUTE, PROTO keyword. The node returned is not yet held.
    SgNode* RealizeNode(SgCursor cursor);
    SgNode* RealizeDef(SgCursor cursor);
    SgNode* RealizeUse(SgCursor cursor);
    // The node factory over the VRML 97 node names, then the prototypes; null when unknown.
    SgNode* CreateNode(const char* name);
    // A square-bracket group of interface declarations; 0.
    int RealizeMemberTable(SgToken* group);
    // Records an IS binding of a node's member to an interface name; 1 when the interface lacks it.
    int IsLookUp(SgNode* node, const char* member, const char* exportName);
    // Copies a changed interface field to every bound member.
    int OwnerMemberChanged(const char* exportName, SgField* field);

    virtual int AddLabel(const char* name, SgNode* node);
    virtual int RemoveLabel(const char* name);
    virtual SgNode* FindLabel(const char* name);

    int AppendNode(SgNode* node);
    int DeleteNode(SgNode* node);
    int NumRootNodes() const;
    SgNode* RootNode(int index) const;

    const char* BasePath() const { return basePath_; }
    void SetBasePath(const char* path);
    const char* ProtoName() const { return protoName_; }
    void SetProtoName(const char* name);
    SgRouter* Router() const { return router_; }
    SgLabelTable* Labels() { return &labels_; }

    // Interface declarations and IS bindings, in declaration order.
    SgChainNode<SgFieldTable*>* FieldTable() const { return fields_; }
    SgChainNode<SgFieldTable*>* EventInTable() const { return eventIns_; }
    SgChainNode<SgFieldTable*>* EventOutTable() const { return eventOuts_; }
    SgChainNode<SgIsTable*>* IsFieldTable() const { return isFields_; }
    SgChainNode<SgIsTable*>* IsEventInTable() const { return isEventIns_; }
    SgChainNode<SgIsTable*>* IsEventOutTable() const { return isEventOuts_; }
    // Prototype bodies owned by this partition, searched by name by the node factory.
    SgChainNode<SgPartition*>* Prototypes() const { return protos_ ? protos_->list : nullptr; }
    // Appends a prototype body, which the list then owns; 1 when out of memory (not appended).
    int AddPrototype(SgPartition* proto);

    // The prototype-instance node whose body this partition is, or null.
    SgNode* OwnerNode() const { return ownerNode_; }
    void SetOwnerNode(SgNode* node) { ownerNode_ = node; }

    // The process-wide keep switch of the reference counting.
    static void SetKeepNodes(int on);

private:
    std::string loadError_;
    // A node statement (the cursor on its type name); with a label, the DEF that names it, which is
    // made before the node's members are read.
    SgNode* RealizeNodeStatement(SgCursor cursor, const char* label, int defLine);
    // The node a USE inside the bodies being read finds (see RealizeUse).
    SgNode* UsableLabel(const char* name);
    // A Script that holds a node whose body holds the Script makes a ring of holds that no count
    // ever frees: the holds back along such rings are let go before the nodes are released.
    void LetGoRings();
    // Drops a node whose members failed to realize, and the labels that named nodes dying with it.
    void DiscardNode(SgNode* node);
    void ReleaseProtos();
    // The writer's label assignment (shared or routed nodes get a unique DEF name).
    void AssignLabels();
    int WriteRoutes(SgOutStream* stream);

    SgRouter* router_ = nullptr;
    char protoName_[256] = {};
    SgChainNode<SgFieldTable*>* fields_ = nullptr;
    SgChainNode<SgFieldTable*>* eventIns_ = nullptr;
    SgChainNode<SgFieldTable*>* eventOuts_ = nullptr;
    SgChainNode<SgIsTable*>* isFields_ = nullptr;
    SgChainNode<SgIsTable*>* isEventIns_ = nullptr;
    SgChainNode<SgIsTable*>* isEventOuts_ = nullptr;
    SgLabelTable labels_;
    // The root nodes in order, and the set of them: a scene of thousands of groups is appended to and
    // indexed without a walk.
    std::vector<SgNode*> roots_;
    std::unordered_set<const SgNode*> rootSet_;
    SgChainNode<SgNode*>* discarded_ = nullptr;   // nodes whose members failed to realize
    SgProtoList* protos_ = nullptr;
    char basePath_[256] = {};
    SgNode* ownerNode_ = nullptr;
    const SgPartition* enclosing_ = nullptr;   // while a prototype body is realized: its definer
    std::vector<SgNode*> building_;   // nodes whose members are being realized, outermost first
    std::unordered_set<const SgNode*> buildingSet_;
    bool mayHoldRings_ = false;   // a Script came to hold a node whose body it is in
    int labelCounter_ = 0;
    int traverseDisabled_ = 0;
    int pickStale_ = 1;
    int pickIndex_ = -1;
};
