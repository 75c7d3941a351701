// The three IS tables of the partition being written (bindings to interface fields, eventIns and
// eventOuts), handed to every node's Write so that a node can write its IS lines.
#pragma once

#include "SgChain.h"
#include "SgObject.h"

class SgIsTable;
class SgPartition;

class SgIsTableSet : public SgObject {
public:
    SgIsTableSet();
    // The tables of the partition (not copied).
    explicit SgIsTableSet(const SgPartition* partition);
    const char* ClassName() const override { return "SgIsTableSet"; }
    SgClassInfo* ClassInfo() const override;

    SgChainNode<SgIsTable*>* fields = nullptr;
    SgChainNode<SgIsTable*>* eventIns = nullptr;
    SgChainNode<SgIsTable*>* eventOuts = nullptr;
};
