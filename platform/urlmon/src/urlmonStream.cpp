/*
 * Turns a "file:" URL into a local path and opens that file as a read-only stream.
 * URLOpenBlockingStreamA hands the URL to FileUrlToPath, which either fills in the path or names
 * the HRESULT to return, then opens the path and checks its size before giving the stream out.
 * IsUrl is a separate syntax test that the opening call does not use.
 */
#include "urlmon.h"

#include <cstring>
#include <strings.h>

namespace kaxurl {

namespace {
// Plain ASCII ranges, so the locale has no say and bytes above 127 never count.
bool isSchemeChar(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '+' || c == '-' ||
           c == '.';
}
} // namespace

bool IsUrl(const char* text)
{
    if (!text)
        return false;
    const char* colon = std::strchr(text, ':');
    // The colon must stand at index 2 or later: "C:\a" has it at 1 and is refused.
    if (!colon || colon - text < 2 || !((text[0] >= 'a' && text[0] <= 'z') || (text[0] >= 'A' && text[0] <= 'Z')))
        return false;
    for (const char* p = text; p < colon; ++p)
        if (!isSchemeChar(*p))
            return false;
    return true;
}

bool FileUrlToPath(const char* url, std::string& path, HRESULT& failure)
{
    // Preset, so the bare false returns below report a damaged URL; only the scheme check replaces
    // it.
    failure = INET_E_INVALID_URL;
    if (!url)
        return false;
    std::string u(url);
    size_t colon = u.find(':');
    bool hasScheme = colon != std::string::npos && colon > 0;
    for (size_t i = 0; hasScheme && i < colon; ++i)
        hasScheme = isSchemeChar(u[i]);
    if (!hasScheme)
        return false;
    if (colon != 4 || strncasecmp(u.c_str(), "file", 4) != 0) {
        failure = INET_E_UNKNOWN_PROTOCOL;
        return false;
    }
    std::string rest = u.substr(5);
    for (char& c : rest)
        if (c == '\\')
            c = '/';
    // Query and fragment are no part of a file's name.
    size_t end = rest.find_first_of("?#");
    // Cut before decoding, so an escaped %3F or %23 stays in the name.
    if (end != std::string::npos)
        rest.resize(end);
    if (rest.compare(0, 2, "//") == 0) {
        size_t slash = rest.find('/', 2);
        // For "//localhost/a" the slash is at 11, so the host is the 9 characters from 2 and "/a"
        // remains; "///a" gives an empty host.
        std::string host = rest.substr(2, slash == std::string::npos ? std::string::npos : slash - 2);
        if (!host.empty() && strcasecmp(host.c_str(), "localhost") != 0)
            return false; // another machine's file
        rest = slash == std::string::npos ? std::string() : rest.substr(slash);
    }
    if (rest.empty() || rest[0] != '/')
        return false;
    std::string out;
    out.reserve(rest.size());
    for (size_t i = 0; i < rest.size(); ++i) {
        if (rest[i] != '%') {
            out += rest[i];
            continue;
        }
        int hi = i + 1 < rest.size() ? kaxcom::HexDigit(rest[i + 1]) : -1;
        int lo = i + 2 < rest.size() ? kaxcom::HexDigit(rest[i + 2]) : -1;
        if (hi < 0 || lo < 0)
            return false;
        char c = static_cast<char>(hi * 16 + lo);
        if (c == '\0')
            return false; // would cut the name short
        out += c;
        // Steps over both digits. Decoded text is not decoded again: "%2541" gives "%41".
        i += 2;
    }
    path = std::move(out);
    failure = S_OK;
    return true;
}

} // namespace kaxurl

HRESULT URLOpenBlockingStreamA(LPUNKNOWN, LPCSTR szURL, IStream** ppStream, DWORD, LPBINDSTATUSCALLBACK)
{
    if (!ppStream)
        return E_POINTER;
    *ppStream = nullptr;
    if (!szURL)
        return E_INVALIDARG;
    std::string path;
    HRESULT failure;
    if (!kaxurl::FileUrlToPath(szURL, path, failure))
        return failure;
    IStream* stream = nullptr;
    HRESULT hr = SHCreateStreamOnFileA(path.c_str(), STGM_READ, &stream);
    if (hr == STG_E_FILENOTFOUND)
        return INET_E_RESOURCE_NOT_FOUND;
    if (FAILED(hr))
        return INET_E_DOWNLOAD_FAILURE;
    STATSTG st;
    if (FAILED(stream->Stat(&st, STATFLAG_NONAME))) {
        stream->Release();
        return INET_E_DOWNLOAD_FAILURE;
    }
    // A file of exactly the limit passes. On refusal the stream is released here, as the caller
    // gets only null.
    if (st.cbSize.QuadPart > KAX_URL_STREAM_LIMIT) {
        stream->Release();
        return HRESULT_FROM_WIN32(ERROR_FILE_TOO_LARGE);
    }
    *ppStream = stream;
    return S_OK;
}
