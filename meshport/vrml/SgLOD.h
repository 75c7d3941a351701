// Level of detail: one of its levels is drawn, chosen by the distance from the bound viewpoint.
#pragma once

#include "SgNode.h"

class SgMatrix;

class SgLOD : public SgNode {
public:
    SgLOD();
    ~SgLOD() override;
    const char* ClassName() const override { return "SgLOD"; }
    SgClassInfo* ClassInfo() const override;
    int ExecTraverse(SgMatrix* state) override;
    SgNode* NewInstance() override;
    // The level to draw under the given transformation, or null (with the index lines when the level
    // chosen does not exist).
    SgNode* SelectLevel(const SgMatrix& matrix);

    SgMFNode level;
    SgSFVec3f center;
    SgMFFloat range;

    static SgClassInfo* ClassRecord();
};
