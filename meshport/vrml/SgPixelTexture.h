// Texture from an image in the file. The renderer owns the OpenGL texture object.
#pragma once

#include "SgNode.h"

class SgPixelTexture : public SgNode {
public:
    SgPixelTexture();
    ~SgPixelTexture() override;
    const char* ClassName() const override { return "SgPixelTexture"; }
    SgClassInfo* ClassInfo() const override;
    int ExecTraverse(SgMatrix* state) override;
    SgNode* NewInstance() override;
    // Any member change makes the texture object stale.
    int ClearCache() override
    {
        valid_ = 0;
        return 0;
    }
    // The OpenGL texture name (0: none) and whether it still matches the fields.
    unsigned TextureName() const { return textureName_; }
    void SetTextureName(unsigned name) { textureName_ = name; }
    int Valid() const { return valid_; }
    void SetValid(int valid) { valid_ = valid; }

    SgSFImage image;
    SgSFBool repeatS;
    SgSFBool repeatT;

    static SgClassInfo* ClassRecord();

private:
    unsigned textureName_ = 0;
    int valid_ = 0;
};
