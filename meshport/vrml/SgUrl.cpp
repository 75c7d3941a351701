/*
 * Splits URLs and local paths into host, directory and file, and joins them again in absolute or
 * relative form. ParseUrl first completes the text from the reference or the working directory,
 * then hands network URLs to SplitNetwork and splits local paths itself. ConvertUrl parses the
 * text and either rejoins the record with JoinRecord or works out the steps from the reference's
 * directory. Its results live in static buffers, one per mode, so a later call with the same mode
 * overwrites the earlier text.
 */
#include "SgUrl.h"

#include <cctype>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

namespace {
constexpr std::size_t kMax = 255;

bool StartsNoCase(const std::string& s, const char* prefix)
{
    std::size_t n = std::strlen(prefix);
    if (s.size() < n)
        return false;
    for (std::size_t i = 0; i < n; ++i)
        if (std::tolower(static_cast<unsigned char>(s[i])) != std::tolower(static_cast<unsigned char>(prefix[i])))
            return false;
    return true;
}

bool Store(char (&dst)[256], const std::string& s)
{
    // Text that is too long is refused rather than cut; 255 characters leave room for the
    // terminating zero.
    if (s.size() > kMax)
        return false;
    std::memcpy(dst, s.c_str(), s.size() + 1);
    return true;
}

bool IsDrivePath(const std::string& s)
{
    return s.size() >= 2 && std::isalpha(static_cast<unsigned char>(s[0])) && s[1] == ':';
}

bool IsUnc(const std::string& s)
{
    return s.size() >= 2 && (s[0] == '\\' || s[0] == '/') && (s[1] == '\\' || s[1] == '/');
}

// Only whole ".." segments climb; a ".." at the top is dropped. Names that merely contain two dots stay.
std::string RemoveParents(const std::string& rest)
{
    std::vector<std::string> segs;
    std::size_t start = 0;
    // The bound includes rest.size() so that a trailing slash yields a last empty segment: "a/"
    // comes back as "a/" and "a/b/../c" as "a/c".
    while (start <= rest.size()) {
        std::size_t slash = rest.find('/', start);
        std::string seg = rest.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        if (seg == "..") {
            if (!segs.empty())
                segs.pop_back();
        } else {
            segs.push_back(seg);
        }
        if (slash == std::string::npos)
            break;
        start = slash + 1;
    }
    std::string out;
    for (std::size_t i = 0; i < segs.size(); ++i) {
        if (i)
            out += '/';
        out += segs[i];
    }
    return out;
}

// The form of the host selects the style: host "c", directory "a/b" and name "x.wrl" give
// "c:\a\b\x.wrl", while an empty host gives "/a/b/x.wrl".
std::string JoinRecord(const SgUrlRecord& r, const std::string& name)
{
    std::string out;
    if (r.kind == 1) {
        out = r.host;
        out += '/';
        if (r.directory[0]) {
            out += r.directory;
            out += '/';
        }
        return out + name;
    }
    char sep = '\\';
    if (r.host[0] == 0) {
        // A POSIX path: no host, forward slashes.
        sep = '/';
        out = "/";
    } else if (r.host[0] == '\\') {
        out = std::string(r.host) + "\\";
    } else {
        out = std::string(r.host) + ":\\";
    }
    for (const char* p = r.directory; *p; ++p)
        out += (*p == '/') ? sep : *p;
    if (r.directory[0])
        out += sep;
    return out + name;
}

bool SplitNetwork(const std::string& s, SgUrlRecord* out)
{
    std::size_t sep = s.find("://");
    std::size_t p = sep + 3;
    if (s.find('/', p) == std::string::npos)
        return false;
    while (p < s.size() && s[p] == '/')
        ++p;
    std::size_t slash = s.find('/', p);
    if (slash == std::string::npos)
        return false;
    // The scheme with its "://" and the host name; the slashes skipped between them are no part of it.
    std::string host = s.substr(0, sep + 3) + s.substr(p, slash - p);
    std::string rest = RemoveParents(s.substr(slash + 1));
    std::size_t last = rest.rfind('/');
    std::string dir = last == std::string::npos ? std::string() : rest.substr(0, last);
    std::string file = last == std::string::npos ? rest : rest.substr(last + 1);
    out->kind = 1;
    return Store(out->host, host) && Store(out->directory, dir) && Store(out->file, file);
}

char g_buffers[3][1024];

const char* Keep(int mode, const std::string& s)
{
    // The terminating zero must fit too, so 1023 characters is the longest text kept.
    if (s.size() >= sizeof g_buffers[0])
        return nullptr;
    std::memcpy(g_buffers[mode], s.c_str(), s.size() + 1);
    return g_buffers[mode];
}

std::string Lower(const char* s)
{
    std::string r(s);
    for (char& c : r)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return r;
}
}

int ParseUrl(const char* text, const SgUrlRecord* reference, SgUrlRecord* out)
{
    if (!text)
        return 0;
    if (!out)
        return 1;
    std::string s(text);
    if (s.size() > kMax)
        return 1;
    if (StartsNoCase(s, "file://")) {
        s.erase(0, 7);
    } else if (reference && s.size() > 1 && s[0] == '/' && s[1] != '/') {
        // Host-relative: on the reference's host (or drive).
        if (reference->kind == 1)
            s = std::string(reference->host) + s;
        else if (reference->host[0] && reference->host[0] != '\\')
            s = std::string(reference->host) + ":" + s;
        else
            s = std::string(reference->host) + s;
    }

    // Filled in place of *out, which is assigned only after a successful split and so keeps its
    // old content on failure.
    SgUrlRecord rec;
    bool network = s.find("://") != std::string::npos;
    bool relative = !IsDrivePath(s) && !IsUnc(s) && !(s.size() > 0 && (s[0] == '/' || s[0] == '\\'));
    if (!network && reference && reference->kind == 1 && !IsDrivePath(s) && !IsUnc(s)) {
        // Relative to a network reference: joined and split as a network URL.
        std::string joined = JoinRecord(*reference, s);
        if (!SplitNetwork(joined, &rec))
            return 1;
        *out = rec;
        return 0;
    }
    if (network) {
        if (!SplitNetwork(s, &rec))
            return 1;
        *out = rec;
        return 0;
    }

    // From here on only "/" separates, which the splitting and RemoveParents rely on.
    for (char& c : s)
        if (c == '\\')
            c = '/';
    if (relative) {
        if (reference) {
            // JoinRecord writes backslashes for drive and UNC records, so the joined text has to
            // be converted again.
            s = JoinRecord(*reference, s);
            for (char& c : s)
                if (c == '\\')
                    c = '/';
        } else {
            char cwd[4096];
            if (!getcwd(cwd, sizeof cwd))
                return 1;
            std::string base(cwd);
            if (base.empty() || base.back() != '/')
                base += '/';
            s = base + s;
        }
    }
    std::string host, rest;
    if (IsDrivePath(s)) {
        // A drive needs a rooted path: "c:/a" is accepted, "c:a" is refused.
        if (s.size() < 3 || s[2] != '/')
            return 1;
        host = s.substr(0, 1);
        rest = s.substr(3);
    } else if (IsUnc(s)) {
        std::size_t slash = s.find('/', 2);
        // The server name must be non-empty and followed by a slash, so "//srv" alone is refused.
        if (slash == std::string::npos || slash == 2)
            return 1;
        // The two leading backslashes are what JoinRecord and the host-relative case above look
        // for to tell a server from a drive letter.
        host = "\\\\" + s.substr(2, slash - 2);
        rest = s.substr(slash + 1);
    } else if (!s.empty() && s[0] == '/') {
        rest = s.substr(1);
    } else {
        return 1;
    }
    rest = RemoveParents(rest);
    std::size_t last = rest.rfind('/');
    std::string dir = last == std::string::npos ? std::string() : rest.substr(0, last);
    std::string file = last == std::string::npos ? rest : rest.substr(last + 1);
    rec.kind = 0;
    if (!Store(rec.host, host) || !Store(rec.directory, dir) || !Store(rec.file, file))
        return 1;
    *out = rec;
    return 0;
}

const char* ConvertUrl(const SgUrlRecord* reference, const char* text, int mode)
{
    if (!text || mode < 0 || mode > 2)
        return nullptr;
    if (mode == 0)
        return Keep(0, text);
    SgUrlRecord rec;
    if (ParseUrl(text, reference, &rec))
        return nullptr;
    // No relative path leads to another host or kind, so mode 1 falls back to the absolute form
    // there.
    if (mode == 2 || !reference || reference->kind != rec.kind || CompareNoCase(reference->host, rec.host) != 0)
        return Keep(mode, JoinRecord(rec, rec.file));

    // Lower-casing is done byte by byte and keeps lengths, so offsets found in these copies also
    // hold in the original directories used below.
    std::string a = Lower(reference->directory), b = Lower(rec.directory);
    // Counts the leading characters both directories share, including the slash after the last
    // common segment when one directory goes deeper.
    std::size_t shared = 0;
    if (a == b) {
        shared = a.size();
    } else if (b.size() > a.size() && b.compare(0, a.size(), a) == 0 && b[a.size()] == '/') {
        shared = a.size() + 1;
    } else if (a.size() > b.size() && a.compare(0, b.size(), b) == 0 && a[b.size()] == '/') {
        shared = b.size() + 1;
    } else {
        std::size_t i = 0;
        while (i < a.size() && i < b.size() && a[i] == b[i])
            ++i;
        // The match may stop inside a name, so it is cut back to the last slash before the
        // difference: "a/bc" and "a/bd" agree for 3 characters but share only "a/", which is 2.
        std::size_t slash = a.rfind('/', i == 0 ? 0 : i - 1);
        shared = (i == 0 || slash == std::string::npos || slash >= i) ? 0 : slash + 1;
    }
    std::string result;
    std::string refDir(reference->directory), textDir(rec.directory);
    if (refDir.size() > shared) {
        std::string remain = refDir.substr(shared);
        // One ".." for each reference segment left, which is one more than its slashes. From
        // "a/bc/d" to file "f" in "a/bd" the remainder "bc/d" gives "../..", and the result is
        // "../../bd/f". Equal directories leave just the file name.
        result = "../";
        for (char c : remain)
            if (c == '/')
                result += "../";
        result.pop_back();
    }
    if (textDir.size() > shared) {
        if (!result.empty())
            result += '/';
        result += textDir.substr(shared);
    }
    if (!result.empty())
        result += '/';
    result += rec.file;
    return Keep(1, result);
}

int CompareNoCase(const char* a, const char* b)
{
    // Null compares as an empty string.
    std::string x = Lower(a ? a : ""), y = Lower(b ? b : "");
    int c = x.compare(y);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

void ToLower(char* text)
{
    if (!text)
        return;
    // The cast matters because tolower is undefined for negative char values other than EOF.
    for (; *text; ++text)
        *text = static_cast<char>(std::tolower(static_cast<unsigned char>(*text)));
}
