// Output streams of the runtime: formatted output with automatic indentation, the record of nodes
// already written, and the URL services applied to the stream's own path.
#pragma once

#include <cstdio>
#include <memory>
#include <string>
#include <unordered_set>

#include "SgChain.h"
#include "SgObject.h"
#include "SgUrl.h"

class brBesideFile;

class SgNode;

class SgStream : public SgObject {
public:
    SgStream();
    const char* ClassName() const override { return "SgStream"; }
    SgClassInfo* ClassInfo() const override;
    virtual SgStream* NewInstance() { return new SgStream(); }
};

class SgOutStream : public SgStream {
public:
    SgOutStream();
    ~SgOutStream() override;
    const char* ClassName() const override { return "SgOutStream"; }
    SgClassInfo* ClassInfo() const override;
    SgStream* NewInstance() override { return new SgOutStream(); }
    // Writes nothing and returns 0 here; file streams override it.
    virtual int Output(const char* text);

    int AddWritten(SgNode* node);
    SgChainNode<SgNode*>* FindWritten(SgNode* node) const;
    void ClearWritten();
    // The stream's own name parsed as a URL record; 1 when it cannot be parsed.
    int ParseOwnPath(SgUrlRecord* out) const;
    // The URL converted against the record in the stream's output mode.
    const char* ConvertUrl(const SgUrlRecord* record, const char* url) const;

    const char* Name() const { return name_; }
    int BaseMode() const { return baseMode_; }
    int OutputMode() const { return outputMode_; }

protected:
    char name_[256] = {};
    int baseMode_ = 2;     // absolute
    int outputMode_ = 1;   // relative
    SgChainNode<SgNode*>* written_ = nullptr;
    std::unordered_set<const SgNode*> writtenSet_;   // the same nodes, for quick look-ups
};

class SgFileOutStream : public SgOutStream {
public:
    SgFileOutStream();
    ~SgFileOutStream() override;
    const char* ClassName() const override { return "SgFileOutStream"; }
    SgClassInfo* ClassInfo() const override;
    SgStream* NewInstance() override { return new SgFileOutStream(); }
    int Output(const char* text) override;

    // Writes into a new file beside the path, which Close renames over it: a failed write leaves an
    // earlier file whole.
    int Open(const char* path);
    void Attach(std::FILE* file);
    void Configure(const char* name, int baseMode, int outputMode);
    // 1 when there is no file or the text could not be written (the earlier file then stays).
    int Close();

private:
    std::FILE* file_ = nullptr;
    std::unique_ptr<brBesideFile> pending_;   // the new file of Open, renamed over name_ by Close
    int failed_ = 0;
    int ownsFile_ = 1;
    int level_ = 0;
    int atLineStart_ = 0;
};

// Formats the text and passes it to the stream's Output. Long texts are formatted into a buffer of
// their own size rather than cut or ending the process. A null stream writes nothing.
int Printf(SgOutStream* stream, const char* format, ...) __attribute__((format(printf, 2, 3)));

// The shortest of "%.6g" and "%.9g" (C locale) that reads back as the same float.
struct SgFloatText {
    explicit SgFloatText(float value);
    char text[32];
};
