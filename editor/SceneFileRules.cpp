/*
 * Pure string work on scene paths, file-dialog filters and the record one editor instance sends
 * another; no disk is read and no state is kept between calls. The scene checks share one lowered
 * copy of a name's last three characters, and the command-line check builds on them. Filter
 * strings are split at '|' into lists, which the name functions then index or search. MakeHandOver
 * and PathFromHandOver are the two ends of one message and must agree on its word and its
 * terminating zero.
 */
#include "SceneFileRules.h"

#include <strings.h>

#include <cstring>

namespace {

// Only the ASCII letters are lowered, so the locale has no say. A name under three characters
// gives an empty string, which matches no extension.
std::string last_three_lower(std::string const &path)
{
    if (path.size() < 3)
        return std::string();
    std::string tail = path.substr(path.size() - 3);
    for (char &c : tail)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return tail;
}

// Characters of UTF-8 text: every byte but continuation bytes starts one.
size_t utf8_length(std::string const &text)
{
    size_t n = 0;
    for (unsigned char c : text)
        n += (c & 0xC0) != 0x80;
    return n;
}

// The bytes of the first `count` characters from `from`.
size_t utf8_bytes(std::string const &text, size_t from, size_t count)
{
    // Stops at the byte that starts character count + 1, so a character's continuation bytes stay
    // with it: "aéb" with count 2 gives 3 bytes.
    size_t at = from;
    for (size_t seen = 0; at < text.size(); ++at) {
        if ((static_cast<unsigned char>(text[at]) & 0xC0) != 0x80 && seen++ == count)
            break;
    }
    return at - from;
}

} // namespace

std::string InstanceName(std::string const &program, char const *display)
{
    std::string shown = display ? display : "";
    // The dot is looked for only after the last colon, so dots in a host name stay: "my.host:0.1"
    // becomes "my.host:0".
    size_t const colon = shown.rfind(':');
    size_t const dot = colon == std::string::npos ? std::string::npos : shown.find('.', colon);
    if (dot != std::string::npos)
        shown.erase(dot);
    // The local forms of one display are one display.
    if (shown.compare(0, 5, "unix:") == 0)
        shown.erase(0, 4);
    return shown.empty() ? program : program + "@" + shown;
}

bool IsCipherName(std::string const &path)
{
    return last_three_lower(path) == "kax";
}

bool IsSceneName(std::string const &path)
{
    std::string const tail = last_three_lower(path);
    return tail == "kac" || tail == "kax";
}

CommandLineKind CheckCommandLine(std::string &line)
{
    if (line.empty())
        return CommandLineKind::Empty;
    // A line of just two quotes becomes empty here and is then Refused, not Empty; a single quote
    // character is too short to be a pair.
    if (line.size() >= 2 && line.front() == '"' && line.back() == '"')
        line = line.substr(1, line.size() - 2);
    return IsSceneName(line) ? CommandLineKind::Scene : CommandLineKind::Refused;
}

std::string TitleForPath(std::string const &path)
{
    size_t cut = path.rfind('\\');
    if (cut == std::string::npos)
        cut = path.rfind('/');
    return cut == std::string::npos ? path : path.substr(cut + 1);
}

std::vector<std::string> CollectExtensions(char const *filter)
{
    std::vector<std::string> extensions;
    if (!filter)
        return extensions;
    // Each test on p runs only if the one before passed, so reading stops at the terminating zero.
    // Exactly three characters are taken: "Bitmap|*.bmp" gives "bmp".
    for (char const *p = std::strchr(filter, '|'); p; p = std::strchr(p + 1, '|')) {
        if (p[1] == '*' && p[2] == '.' && p[3] && p[4] && p[5])
            extensions.emplace_back(p + 3, 3);
    }
    return extensions;
}

bool NameWithFilterExtension(std::string const &name, std::vector<std::string> const &extensions,
                             unsigned filterIndex, std::string &result)
{
    size_t const dot = name.rfind('.');
    if (dot == std::string::npos || dot == 0 || dot + 1 >= name.size())
        return false;
    if (extensions.empty() || filterIndex == 0 || filterIndex > extensions.size())
        return false;
    // With {"bmp", "png"} and index 2, "a.bmp" becomes "a.png".
    result = name.substr(0, dot + 1) + extensions[filterIndex - 1];
    return true;
}

std::vector<std::string> CollectPatternExtensions(char const *filter)
{
    std::vector<std::string> extensions;
    if (!filter)
        return extensions;
    // Entries come in pairs, a description and its patterns; only the patterns are read.
    std::string const text(filter);
    size_t at = text.find('|');
    while (at != std::string::npos) {
        size_t const end = text.find('|', at + 1);
        std::string const patterns = text.substr(at + 1, end == std::string::npos ? std::string::npos : end - at - 1);
        for (size_t start = 0; start <= patterns.size();) {
            size_t stop = patterns.find(';', start);
            if (stop == std::string::npos)
                stop = patterns.size();
            std::string const pattern = patterns.substr(start, stop - start);
            // A pattern with a second '*', such as "*.*", names no fixed extension and is left
            // out.
            if (pattern.size() > 2 && pattern.compare(0, 2, "*.") == 0 && pattern.find('*', 2) == std::string::npos)
                extensions.push_back(pattern.substr(2));
            start = stop + 1;
        }
        // Here at stands on the bar before a pattern field and end on the bar after it, so the
        // next bar past end closes the following description.
        at = end == std::string::npos ? end : text.find('|', end + 1);
    }
    return extensions;
}

bool HasListedExtension(std::string const &name, std::vector<std::string> const &extensions)
{
    for (std::string const &listed : extensions) {
        if (listed.empty() || name.size() <= listed.size())
            continue;
        size_t const dot = name.size() - listed.size() - 1;
        if (name[dot] == '.' && strcasecmp(name.c_str() + dot + 1, listed.c_str()) == 0)
            return true;
    }
    return false;
}

std::string PathForMessage(std::string const &path, size_t width)
{
    width = width < 16 ? 16 : width;
    // Pieces that each end in a separator, then the name; a line takes whole pieces while they fit.
    std::vector<std::string> pieces;
    for (size_t at = 0; at < path.size();) {
        size_t const cut = path.find_first_of("/\\", at);
        size_t const end = cut == std::string::npos ? path.size() : cut + 1;
        pieces.push_back(path.substr(at, end - at));
        at = end;
    }
    std::string out, line;
    size_t lineLength = 0;
    auto endLine = [&] {
        if (!out.empty())
            out += '\n';
        out += line;
        line.clear();
        lineLength = 0;
    };
    // At width 16, "/home/user/models/a.kac" fills 11 characters up to "user/"; "models/" would
    // make 18, so it starts the second line.
    for (std::string const &piece : pieces) {
        size_t const length = utf8_length(piece);
        if (lineLength && lineLength + length > width)
            endLine();
        // A piece wider than a line is broken at the width.
        for (size_t at = 0; at < piece.size();) {
            // A piece that does not fit has had the line ended first, so there is room for at
            // least one character; with none, take could be 0 and the loop would not move on.
            size_t const take = utf8_bytes(piece, at, width - lineLength);
            line += piece.substr(at, take);
            lineLength += utf8_length(piece.substr(at, take));
            at += take;
            if (at < piece.size())
                endLine();
        }
    }
    if (!line.empty() || out.empty())
        endLine();
    return out;
}

COPYDATASTRUCT MakeHandOver(std::string const &path)
{
    COPYDATASTRUCT record{};
    record.dwData = kHandOverData;
    record.cbData = static_cast<DWORD>(path.size() + 1);
    // The record only points into path, which must stay alive and unchanged until the record has
    // been used.
    record.lpData = const_cast<char *>(path.c_str());
    return record;
}

bool PathFromHandOver(COPYDATASTRUCT const *record, std::string &path)
{
    if (!record || record->dwData != kHandOverData || !record->lpData || record->cbData == 0)
        return false;
    char const *bytes = static_cast<char const *>(record->lpData);
    // The search is bounded by cbData, so bytes without a zero are not read past their end; what
    // follows the first zero is ignored.
    void const *end = std::memchr(bytes, '\0', record->cbData);
    if (!end)
        return false;
    path.assign(bytes, static_cast<char const *>(end));
    return true;
}
