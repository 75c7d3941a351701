// 2D transformation of texture coordinates.
#pragma once

#include "SgNode.h"

// ExecTraverse receives the matrix state, so this node takes part in a traversal. The four fields
// are registered under the names they have here.
class SgTextureTransform : public SgNode {
public:
    SgTextureTransform();
    ~SgTextureTransform() override;
    const char* ClassName() const override { return "SgTextureTransform"; }
    SgClassInfo* ClassInfo() const override;
    int ExecTraverse(SgMatrix* state) override;
    SgNode* NewInstance() override;

    SgSFVec2f center;
    SgSFFloat rotation;
    SgSFVec2f scale;
    SgSFVec2f translation;

    static SgClassInfo* ClassRecord();
};
