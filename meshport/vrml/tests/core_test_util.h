// Shared helpers of the runtime-core tests: text in memory as a token tree, output into a string.
#pragma once

#include <cstring>
#include <string>

#include "KwReadWordFile.h"
#include "SgStream.h"
#include "SgToken.h"
#include "SgVrmlPass1.h"

class StringChars : public KwReadChar {
public:
    explicit StringChars(std::string text) : text_(std::move(text)) {}
    int ReadBytes(char* destination, int count) override
    {
        std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(count), text_.size() - pos_);
        std::memcpy(destination, text_.data() + pos_, n);
        pos_ += n;
        return static_cast<int>(n);
    }

private:
    std::string text_;
    std::size_t pos_ = 0;
};

// The token tree of a VRML text, alive as long as this object.
struct Tokens {
    explicit Tokens(const std::string& text) : chars(text), words(&chars) { status = pass.Parse(&words); head = pass.Head(); }
    StringChars chars;
    KwReadWord words;
    SgVrmlPass1 pass;
    SgToken* head = nullptr;
    int status = 0;
};

class StringStream : public SgOutStream {
public:
    int Output(const char* text) override
    {
        text_ += text;
        return 0;
    }
    void SetName(const char* name)
    {
        std::strncpy(name_, name, sizeof name_ - 1);
    }
    const std::string& Text() const { return text_; }
    void Clear() { text_.clear(); }

private:
    std::string text_;
};
