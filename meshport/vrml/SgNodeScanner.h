// Visitors over the nodes of a scene: the scanner keeps the path from the partition to the node being
// visited; the finder collects the nodes of one class.
#pragma once

#include <vector>

#include "SgObject.h"

class SgNode;

class SgNodeScanner : public SgObject {
public:
    static constexpr int kMaxPath = 32;

    SgNodeScanner();
    const char* ClassName() const override { return "SgNodeScanner"; }
    SgClassInfo* ClassInfo() const override;
    virtual SgNodeScanner* NewInstance() { return new SgNodeScanner(); }
    // Nonzero stops the scan; the base stops at the first node.
    virtual int Visit(SgNode* node);

    // 1 when the path is full: the entry is not stored but counted.
    int PushPath(SgObject* entry);
    void PopPath();
    int Depth() const { return depth_; }
    // The stored entry at a level (0: the partition), or null.
    SgObject* PathEntry(int level) const;
    // On (as built): prototype instances are visited but their bodies are not entered.
    int SkipPrototypes() const { return skipPrototypes_; }
    void SetSkipPrototypes(int on) { skipPrototypes_ = on; }

    static SgClassInfo* ClassRecord();

private:
    SgObject* path_[kMaxPath] = {};
    int depth_ = 0;
    int skipPrototypes_ = 1;
};

class SgNodeFinder : public SgNodeScanner {
public:
    SgNodeFinder();
    const char* ClassName() const override { return "SgNodeFinder"; }
    SgClassInfo* ClassInfo() const override;
    SgNodeScanner* NewInstance() override { return new SgNodeFinder(); }
    // Collects the nodes of the class looked for; the scan goes on.
    int Visit(SgNode* node) override;

    // The class name to look for, taken from an object's ClassName.
    void SetTarget(const SgObject* object);
    void SetTargetName(const char* className);
    int Count() const { return static_cast<int>(found_.size()); }
    SgNode* Found(int index) const;

private:
    const char* target_ = "";
    std::vector<SgNode*> found_;   // not held
};

// A scanner that calls a function for every node; the function's nonzero result stops the scan.
template <class F>
class SgNodeVisitor : public SgNodeScanner {
public:
    explicit SgNodeVisitor(F f) : f_(f) {}
    int Visit(SgNode* node) override { return f_(node, *this); }

private:
    F f_;
};
