/*
 * Formats text, indents it and writes it to a file that replaces the old one when it is closed.
 * Printf formats in the C locale and calls the stream's Output, which tracks the nesting level
 * from brackets at the end of each text. Open starts a new file beside the target, and Close
 * commits it if no write failed. The base output stream also records written nodes in a list and a
 * set, which must change together.
 */
#include "SgStream.h"
#include "SgObject.h"

#include <cstdarg>
#include <cstring>
#include <locale.h>
#include <new>
#include <vector>

#include "SgClassInfo.h"
#include "brBesideFile.h"
#include "SgToken.h"

namespace {
SgClassInfo* g_streamInfo = nullptr;
SgClassInfo* g_outInfo = nullptr;
SgClassInfo* g_fileInfo = nullptr;

// Looks at the last character, or at the one before a final newline: "}\n" is judged by its brace.
// Brackets elsewhere in the text do not count.
bool EndsWithOneOf(const char* text, std::size_t n, const char* set)
{
    if (n == 0)
        return false;
    char last = text[n - 1];
    if (last == '\n' && n >= 2)
        last = text[n - 2];
    // strchr also finds the terminator of the set, so a zero character has to be ruled out.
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
    // The base constructor has already run, so g_streamInfo is filled in when it is passed as the
    // parent.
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
    // The set is touched only after the append succeeded, so a failure leaves list and set in
    // agreement. Duplicates are not checked: a node added twice is in the list twice.
    if (SgChain<SgNode*>::Append(&written_, node))
        return 1;
    writtenSet_.insert(node);
    return 0;
}

SgChainNode<SgNode*>* SgOutStream::FindWritten(SgNode* node) const
{
    // The set settles the case of an unwritten node without walking the list, which is searched
    // only for a node known to be there.
    if (writtenSet_.find(node) == writtenSet_.end())
        return nullptr;
    for (SgChainNode<SgNode*>* p = written_; p; p = p->next)
        if (p->value == node)
            return p;
    return nullptr;
}

void SgOutStream::ClearWritten()
{
    SgChain<SgNode*>::Free(written_);
    written_ = nullptr;
    writtenSet_.clear();
}

int SgOutStream::ParseOwnPath(SgUrlRecord* out) const
{
    return ParseUrl(name_, nullptr, out);
}

const char* SgOutStream::ConvertUrl(const SgUrlRecord* record, const char* url) const
{
    // The leading :: is needed, since the member of the same name would otherwise hide the free
    // function.
    return ::ConvertUrl(record, url, outputMode_);
}

SgFileOutStream::SgFileOutStream()
{
    if (!g_fileInfo)
        SgClassInfo::Register(&g_fileInfo, "SgFileOutStream", g_outInfo);
}

SgFileOutStream::~SgFileOutStream()
{
    // A file still open is finished here, commit included, but the result is lost. Call Close
    // directly to learn of a failure.
    Close();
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
    // A closing bracket lowers the level before the indentation is written, so it lines up with
    // the line that opened it.
    if (EndsWithOneOf(text, n, "]}") && level_ > 0)
        --level_;
    // Text that starts with a newline gets no indentation, so blank lines stay empty.
    if (atLineStart_ && text[0] != '\n') {
        // Four levels make one tab and each level left over two spaces: level 6 gives one tab and
        // four spaces.
        for (int i = 0; i < level_ / 4; ++i)
            std::fputc('\t', file_);
        for (int i = 0; i < level_ % 4; ++i)
            std::fputs("  ", file_);
        atLineStart_ = 0;
    }
    if (std::fwrite(text, 1, n, file_) != n) {
        // Stays set until the next Open or Attach, so that Close will not commit a file with a
        // part missing.
        failed_ = 1;
        return 1;
    }
    if (text[n - 1] == '\n')
        atLineStart_ = 1;
    if (EndsWithOneOf(text, n, "[{"))
        ++level_;
    return 0;
}

int SgFileOutStream::Open(const char* path)
{
    // The new file has a short name of its own in the path's folder: any name the folder takes
    // can be written.
    std::unique_ptr<brBesideFile> fresh;
    std::FILE* f = nullptr;
    // Longer paths are refused, not cut, because Close uses name_ as the target of the commit.
    if (path && path[0] && std::strlen(path) < sizeof name_) {
        fresh.reset(new (SgNoThrow) brBesideFile(path));
        // Release comes only after fdopen has taken the descriptor, which from then on is closed
        // by fclose.
        if (fresh && fresh->Ok() && (f = ::fdopen(fresh->Fd(), "w")) != nullptr)
            fresh->Release();
    }
    if (!f) {
        std::printf("SgFileOutStream::Open()\n");
        std::printf("Cannot Open Output File : %s\n", path ? path : "");
        return 1;
    }
    // The previous file must be closed before name_, failed_ and pending_ change, since Close uses
    // all three to finish it. A failed Open returns earlier and leaves that file in use.
    Close();
    file_ = f;
    ownsFile_ = 1;
    failed_ = 0;
    pending_ = std::move(fresh);
    std::strncpy(name_, path, sizeof name_ - 1);
    name_[sizeof name_ - 1] = 0;
    return 0;
}

void SgFileOutStream::Attach(std::FILE* file)
{
    Close();
    failed_ = 0;
    file_ = file;
    // The caller keeps ownership: Close will flush this file but not close it.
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
    // A mode of -1 keeps the present one, as a null name keeps the present name.
    if (baseMode != -1)
        baseMode_ = baseMode;
    if (outputMode != -1)
        outputMode_ = outputMode;
}

int SgFileOutStream::Close()
{
    if (!file_)
        return 1;
    // Buffered text may fail to reach the disk only at this point, so this result counts as much
    // as failed_.
    int r = ownsFile_ ? std::fclose(file_) : std::fflush(file_);
    file_ = nullptr;
    bool ok = r == 0 && !failed_;
    if (pending_) {
        // A new file not renamed goes with its writer.
        if (ok)
            ok = pending_->Commit(name_);
        pending_.reset();
    }
    return ok ? 0 : 1;
}

int Printf(SgOutStream* stream, const char* format, ...)
{
    if (!stream || !format)
        return 0;
    // Numbers are written in the C locale, whatever locale the process has switched to.
    static locale_t cLocale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    // uselocale changes the calling thread alone. If the C locale could not be created, the
    // present one stays in use.
    locale_t previous = cLocale ? uselocale(cLocale) : static_cast<locale_t>(nullptr);
    char small[8192];
    va_list args;
    va_start(args, format);
    va_list again;
    // The first vsnprintf uses up args, so the second pass needs its own copy.
    va_copy(again, args);
    int n = std::vsnprintf(small, sizeof small, format, args);
    va_end(args);
    int result = 0;
    if (n < 0) {
        // Up to 8191 characters fit, as the terminator takes one place.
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
    if (previous)
        uselocale(previous);
    return result;
}

// 0.1f is kept as "0.1". 16777216 first becomes "1.67772e+07", which reads back as 16777200, so it
// is written again with nine digits as "16777216".
SgFloatText::SgFloatText(float value)
{
    static locale_t cLocale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    locale_t previous = cLocale ? uselocale(cLocale) : static_cast<locale_t>(nullptr);
    std::snprintf(text, sizeof text, "%.6g", double(value));
    // NaN never equals itself; it is written as it is.
    if (value == value && SgTextToFloat(text) != value)
        std::snprintf(text, sizeof text, "%.9g", double(value));
    if (previous)
        uselocale(previous);
}
