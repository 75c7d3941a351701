// Texture from an image file. The renderer owns the OpenGL texture object; the node keeps its name and
// whether it still matches the fields.
#pragma once

#include "SgNode.h"

class SgImageTexture : public SgNode {
public:
    SgImageTexture();
    ~SgImageTexture() override;
    const char* ClassName() const override { return "SgImageTexture"; }
    SgClassInfo* ClassInfo() const override;
    int ExecTraverse(SgMatrix* state) override;
    SgNode* NewInstance() override;
    // Any member change makes the texture object stale.
    int ClearCache() override
    {
        valid_ = 0;
        failed_ = 0;
        return 0;
    }
    // Set when the image could not be read: the node draws untextured until its fields change.
    int Failed() const { return failed_; }
    void SetFailed(int failed) { failed_ = failed; }
    // The OpenGL texture name (0: none) and whether it still matches the fields.
    unsigned TextureName() const { return textureName_; }
    void SetTextureName(unsigned name) { textureName_ = name; }
    int Valid() const { return valid_; }
    void SetValid(int valid) { valid_ = valid; }
    // Colour components of the loaded image; the loader stores the count it reports.
    int Components() const { return components_; }
    int& ComponentsRef() { return components_; }

    SgMFString url;
    SgSFBool repeatS;
    SgSFBool repeatT;

    static SgClassInfo* ClassRecord();

private:
    unsigned textureName_ = 0;
    int valid_ = 0;
    int components_ = 3;
    int failed_ = 0;
};
