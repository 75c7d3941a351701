// A node made from a prototype: its members are the prototype's interface fields, its eventIns the
// interface eventIns, and it draws, bounds and routes through its body, a copy of the prototype's
// scene of its own.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "SgNode.h"

class SgPartition;

class SgCustomNode : public SgNode {
public:
    // Instances nest (a body holding instances of other prototypes) at most this deep.
    static constexpr int kMaxNesting = 64;

    explicit SgCustomNode(SgPartition* proto);
    ~SgCustomNode() override;
    const char* ClassName() const override { return "SgCustomNode"; }
    SgClassInfo* ClassInfo() const override;

    SgNode* NewInstance() override;
    void OnRelease() override;
    int Scan(SgNodeScanner* scanner) override;
    int ExecTraverse(SgMatrix* state) override;
    int ExecSpecialEvent(const char* name, SgField* field, SgRouter* router) override;
    int OwnerMemberChanged(const char* name, SgField* field) override;
    int GetBoundingBox(SgVec3f* min, SgVec3f* max) override;
    void WriteTypeName(SgOutStream* stream) override;

    // Hands every member's value to the members of the body bound to it.
    void PushMembers();

    // The prototype (not owned) and the body (owned; null when it could not be made).
    SgPartition* Proto() const { return proto_; }
    SgPartition* Body() const { return body_; }

    static SgClassInfo* ClassRecord();

protected:
    // A node-valued member still holding its prototype's default nodes is left out of the text: the
    // reader gives it those same nodes again, which a written copy would not be.
    bool MemberAtDefault(const SgMemberTable& member) const override;

private:
    void DestroyBody();

    SgPartition* proto_;
    SgPartition* body_ = nullptr;
    // Member names and field objects of the interface, kept for the node's whole life.
    std::vector<std::unique_ptr<std::string>> names_;
    std::vector<std::unique_ptr<SgField>> fields_;
};
