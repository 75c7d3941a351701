#include "SgStream.h"

#include <cstdarg>
#include <cstring>
#include <vector>

#include "SgClassInfo.h"

namespace {
SgClassInfo* g_streamInfo = nullptr;
SgClassInfo* g_outInfo = nullptr;
SgClassInfo* g_fileInfo = nullptr;

bool EndsWithOneOf(const char* text, std::size_t n, const char* set)
{
    if (n == 0)
        return false;
    char last = text[n - 1];
    if (last == '\n' && n >= 2)
        last = text[n - 2];
    return std::strchr(set, last) != nullptr && last != 0;
}
}

SgStream::SgStream()
{
    if (!g_streamInfo)
        SgClassInfo::Register(&g_streamInfo, "SgStream", nullptr, true);
}

SgClassInfo* SgStream::ClassInfo() const
{
    return g_streamInfo;
}

SgOutStream::SgOutStream()
{
    if (!g_outInfo)
        SgClassInfo::Register(&g_outInfo, "SgOutStream", g_streamInfo);
}

SgOutStream::~SgOutStream()
{
    ClearWritten();
}

SgClassInfo* SgOutStream::ClassInfo() const
{
    return g_outInfo;
}

int SgOutStream::Output(const char*)
{
    return 0;
}

int SgOutStream::AddWritten(SgNode* node)
{
    return SgChain<SgNode*>::Append(&written_, node);
}

SgChainNode<SgNode*>* SgOutStream::FindWritten(SgNode* node) const
{
    for (SgChainNode<SgNode*>* p = written_; p; p = p->next)
        if (p->value == node)
            return p;
    return nullptr;
}

void SgOutStream::ClearWritten()
{
    SgChain<SgNode*>::Free(written_);
    written_ = nullptr;
}

int SgOutStream::ParseOwnPath(SgUrlRecord* out) const
{
    return ParseUrl(name_, nullptr, out);
}

const char* SgOutStream::ConvertUrl(const SgUrlRecord* record, const char* url) const
{
    return ::ConvertUrl(record, url, outputMode_);
}

SgFileOutStream::SgFileOutStream()
{
    if (!g_fileInfo)
        SgClassInfo::Register(&g_fileInfo, "SgFileOutStream", g_outInfo);
}

SgFileOutStream::~SgFileOutStream()
{
    if (file_ && ownsFile_)
        std::fclose(file_);
}

SgClassInfo* SgFileOutStream::ClassInfo() const
{
    return g_fileInfo;
}

int SgFileOutStream::Output(const char* text)
{
    if (!file_)
        return 1;
    std::size_t n = text ? std::strlen(text) : 0;
    if (n == 0)
        return 0;
    if (EndsWithOneOf(text, n, "]}") && level_ > 0)
        --level_;
    if (atLineStart_ && text[0] != '\n') {
        for (int i = 0; i < level_ / 4; ++i)
            std::fputc('\t', file_);
        for (int i = 0; i < level_ % 4; ++i)
            std::fputs("  ", file_);
        atLineStart_ = 0;
    }
    if (std::fwrite(text, 1, n, file_) != n)
        return 1;
    if (text[n - 1] == '\n')
        atLineStart_ = 1;
    if (EndsWithOneOf(text, n, "[{"))
        ++level_;
    return 0;
}

int SgFileOutStream::Open(const char* path)
{
    std::FILE* f = path ? std::fopen(path, "w") : nullptr;
    if (!f) {
        std::printf("SgFileOutStream::Open()\n");
        std::printf("Cannot Open Output File : %s\n", path ? path : "");
        return 1;
    }
    if (file_ && ownsFile_)
        std::fclose(file_);
    file_ = f;
    ownsFile_ = 1;
    std::strncpy(name_, path, sizeof name_ - 1);
    name_[sizeof name_ - 1] = 0;
    return 0;
}

void SgFileOutStream::Attach(std::FILE* file)
{
    if (file_ && ownsFile_)
        std::fclose(file_);
    file_ = file;
    ownsFile_ = 0;
}

void SgFileOutStream::Configure(const char* name, int baseMode, int outputMode)
{
    if (!file_)
        return;
    if (name) {
        std::strncpy(name_, name, sizeof name_ - 1);
        name_[sizeof name_ - 1] = 0;
    }
    if (baseMode != -1)
        baseMode_ = baseMode;
    if (outputMode != -1)
        outputMode_ = outputMode;
}

int SgFileOutStream::Close()
{
    if (!file_)
        return 1;
    int r = ownsFile_ ? std::fclose(file_) : 0;
    file_ = nullptr;
    return r == 0 ? 0 : 1;
}

int Printf(SgOutStream* stream, const char* format, ...)
{
    if (!stream || !format)
        return 0;
    char small[8192];
    va_list args;
    va_start(args, format);
    va_list again;
    va_copy(again, args);
    int n = std::vsnprintf(small, sizeof small, format, args);
    va_end(args);
    int result = 0;
    if (n < 0) {
        result = 1;
    } else if (static_cast<std::size_t>(n) < sizeof small) {
        result = stream->Output(small);
    } else {
        // Longer texts get a buffer of their own instead of ending the process.
        std::vector<char> big(static_cast<std::size_t>(n) + 1);
        std::vsnprintf(big.data(), big.size(), format, again);
        result = stream->Output(big.data());
    }
    va_end(again);
    return result;
}
