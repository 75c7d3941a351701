// Owned text value.
#pragma once

#include "SgObject.h"
#include "SgToken.h"

class SgString : public SgObject {
public:
    SgString();
    explicit SgString(const char* text);
    // Takes the text of one token, if there is one, and advances one token.
    explicit SgString(SgCursor cursor);
    SgString(const SgString& other);
    SgString& operator=(const SgString& other);
    ~SgString() override;

    const char* ClassName() const override { return "SgString"; }
    SgClassInfo* ClassInfo() const override;

    // Null frees the text; otherwise a copy is made first (1 and the old text kept when that fails).
    int Set(const char* text);
    const char* Get() const { return text_; }

private:
    char* text_ = nullptr;
};
