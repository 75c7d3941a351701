// One VRML 97 scene: the nodes read from one text, its DEF labels, its routes, the interface and IS
// bindings of a prototype body, and the base path its relative names resolve against.
#pragma once

#include "SgChain.h"
#include "SgFieldTable.h"
#include "SgIsTable.h"
#include "SgLabelTable.h"
#include "SgObject.h"
#include "SgToken.h"

class SgField;
class SgNode;
class SgRouter;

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

    // Reads the file and realizes it into this partition: 0 when the file was opened (whatever the
    // text held), 1 when it could not be opened.
    int Load(const char* path, const SgLoadBase* base = nullptr);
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
    SgChainNode<SgPartition*>* Prototypes() const { return protos_; }

    // The prototype-instance node whose body this partition is, or null.
    SgNode* OwnerNode() const { return ownerNode_; }
    void SetOwnerNode(SgNode* node) { ownerNode_ = node; }

    // The process-wide keep switch of the reference counting.
    static void SetKeepNodes(int on);

private:
    // Drops a node whose members failed to realize, and the labels that named nodes dying with it.
    void DiscardNode(SgNode* node);

    SgRouter* router_ = nullptr;
    char protoName_[256] = {};
    SgChainNode<SgFieldTable*>* fields_ = nullptr;
    SgChainNode<SgFieldTable*>* eventIns_ = nullptr;
    SgChainNode<SgFieldTable*>* eventOuts_ = nullptr;
    SgChainNode<SgIsTable*>* isFields_ = nullptr;
    SgChainNode<SgIsTable*>* isEventIns_ = nullptr;
    SgChainNode<SgIsTable*>* isEventOuts_ = nullptr;
    SgLabelTable labels_;
    SgChainNode<SgNode*>* roots_ = nullptr;
    SgChainNode<SgNode*>* discarded_ = nullptr;   // nodes whose members failed to realize
    SgChainNode<SgPartition*>* protos_ = nullptr;
    char basePath_[256] = {};
    SgNode* ownerNode_ = nullptr;
};
