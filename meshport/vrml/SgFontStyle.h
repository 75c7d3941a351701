// Text style fields. They do not change drawing: text is drawn with the renderer's one bitmap font.
//
#pragma once
#include "SgObject.h"

#include <new>

#include "SgNode.h"

class SgFontStyle : public SgNode {
public:
    SgFontStyle();
    ~SgFontStyle() override;
    const char* ClassName() const override { return "SgFontStyle"; }
    SgClassInfo* ClassInfo() const override;
    int ExecTraverse(SgMatrix*) override { return 0; }
    SgNode* NewInstance() override { return new (SgNoThrow) SgFontStyle(); }
    // Any member change asks for the font to be rebuilt.
    int ClearCache() override
    {
        rebuild_ = 1;
        return 0;
    }
    int Rebuild() const { return rebuild_; }
    void SetRebuild(int rebuild) { rebuild_ = rebuild; }
    // A font handle for the renderer; nothing in the runtime sets it.
    void* FontHandle() const { return fontHandle_; }

    SgSFString family;
    SgSFBool horizontal;
    SgMFString justify;
    SgSFString language;
    SgSFBool leftToRight;
    SgSFFloat size;
    SgSFFloat spacing;
    SgSFString style;
    SgSFBool topToBottom;

    static SgClassInfo* ClassRecord();

private:
    int rebuild_ = 1;
    void* fontHandle_ = nullptr;
};
