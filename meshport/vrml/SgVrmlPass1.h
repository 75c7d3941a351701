// Builds the token tree of a VRML text: words nested into bracket, brace and string groups, every
// token and text allocated from one local heap freed with this object.
#pragma once

#include <vector>

#include "KwReadWordFile.h"
#include "SgLocalHeap.h"
#include "SgObject.h"
#include "SgToken.h"

class SgVrmlPass1 : public SgObject {
public:
    // Deeper nesting of groups is refused (error code 1) so that hostile input cannot exhaust the stack.
    static constexpr int kMaxDepth = 256;

    SgVrmlPass1();
    ~SgVrmlPass1() override;
    SgVrmlPass1(const SgVrmlPass1&) = delete;
    SgVrmlPass1& operator=(const SgVrmlPass1&) = delete;
    const char* ClassName() const override { return "SgVrmlPass1"; }
    SgClassInfo* ClassInfo() const override;

    // Nonzero when the token list is empty or an error code was set.
    int Parse(KwReadWord* reader);
    int Parse(KwReadWordFile* reader) { return Parse(reader->Words()); }
    SgToken* Head() const { return head_; }
    // 0 none, 1 bracket or string mismatch (or nesting too deep), 2 out of memory.
    int ErrorCode() const { return errorCode_; }
    const char* ErrorText() const { return errorText_; }
    // One line "%s(%d)" per token, indented by two blanks per level, to the given stream.
    void Dump(std::FILE* out) const;

private:
    // One level of tokens; a level that continues a packed group starts with its tokens and the word
    // already read.
    SgToken* Build(bool stringLevel, int depth, SgToken* first = nullptr, SgToken* last = nullptr,
                   bool haveWord = false);
    // A square-bracket group: packed while its words are numbers, else read as tokens.
    SgToken* BuildBracket(SgToken* group, int depth);
    void SetError(int code, const char* format, int line);

    int errorCode_ = 0;
    char errorText_[256] = {};
    KwReadWord* reader_ = nullptr;
    SgToken* head_ = nullptr;
    SgLocalHeap heap_;
    SgLocalHeap* previousHeap_ = nullptr;   // the token heap in force before Parse (a file loading another)
    // Every packed group made, so that the words not freed as they were realized are freed at the end.
    std::vector<SgPackedWords*> packed_;
    char word_[256] = {};
    bool wordIsContent_ = false;
    int wordLength_ = 0;
    bool stop_ = false;
};
