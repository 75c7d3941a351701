// Output streams of the runtime: formatted output with automatic indentation, the record of nodes
// already written, and the URL services applied to the stream's own path.
#pragma once

#include <cstdio>

#include "SgChain.h"
#include "SgObject.h"
#include "SgUrl.h"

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
};

class SgFileOutStream : public SgOutStream {
public:
    SgFileOutStream();
    ~SgFileOutStream() override;
    const char* ClassName() const override { return "SgFileOutStream"; }
    SgClassInfo* ClassInfo() const override;
    SgStream* NewInstance() override { return new SgFileOutStream(); }
    int Output(const char* text) override;

    int Open(const char* path);
    void Attach(std::FILE* file);
    void Configure(const char* name, int baseMode, int outputMode);
    int Close();

private:
    std::FILE* file_ = nullptr;
    int ownsFile_ = 1;
    int level_ = 0;
    int atLineStart_ = 0;
};

// Formats the text and passes it to the stream's Output. Long texts are formatted into a buffer of
// their own size rather than cut or ending the process. A null stream writes nothing.
int Printf(SgOutStream* stream, const char* format, ...) __attribute__((format(printf, 2, 3)));
