/*
 * Builds an HTML page that embeds the viewer control and writes it beside a scene file.
 * WriteHtmlPage cuts the file name from the scene path, BuildHtmlPage puts its escaped form into
 * the fixed template, and HtmlPathFor gives the place to write to. Only the bare file name reaches
 * the page, so page and scene have to stay in the same folder.
 */
#include "HtmlExport.h"

#include <cstdint>
#include <iterator>

#include "kaxCipherFile.h"

char const kViewerControlClassId[] = "6F1E2D3C-4B5A-4978-8C1D-2E3F4A5B6C7D";

namespace {

char const kFileNameMark[] = "[FILENAME]";
char const kNameMark[] = "[NAME]";

std::string page_template()
{
    std::string t;
    t += "<html>\n<head>\n<title>Lulospin Contents</title>\n</head>\n<body>\n<center>\n";
    t += "<OBJECT id=\"obj\" WIDTH=\"640\" HEIGHT=\"480\" classid=\"CLSID:";
    t += kViewerControlClassId;
    t += "\">\n";
    struct Param {
        char const *name;
        char const *value;
    };
    static constexpr Param params[] = {
        {"PrpFocus", "0"},    {"PrpDrawMode", "2"}, {"PrpCullFace", "0"},
        {"PrpLockScene", "0"}, {"PrpPickMode", "1"}, {"PrpGAxis", "0"},
        {"PrpLAxis", "0"},    {"PrpBGColor", "0"},  {"PrpDefScene", kFileNameMark},
    };
    for (Param const &p : params) {
        t += "<PARAM NAME=\"";
        t += p.name;
        t += "\" VALUE=\"";
        t += p.value;
        t += "\">";
        // The object element is closed right after the last parameter, so a parameter added to the
        // array needs no change here.
        if (&p == &params[std::size(params) - 1])
            t += "</OBJECT><BR>";
        t += '\n';
    }
    t += "<a href=\"https://stellarix.example/lulospin\">Lulospin</a> / \n";
    t += "<a href=\"https://orvel.example/\">Orvel</a>\n";
    t += "</center>\n</body>\n</html>\n";
    return t;
}

// Works in one pass over the input, so the '&' of an inserted entity is not escaped again: "a&b"
// becomes "a&amp;b". Other bytes are copied unchanged.
std::string escape_html(std::string const &text)
{
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&#39;"; break;
        default: out += c;
        }
    }
    return out;
}

} // namespace

std::string FileNameOf(std::string const &path)
{
    // A path ending in a separator gives an empty name; one without a separator is returned whole.
    size_t const cut = path.find_last_of("\\/");
    return cut == std::string::npos ? path : path.substr(cut + 1);
}

std::string HtmlPathFor(std::string const &scenePath)
{
    // The size is unsigned, so subtracting 3 from a shorter path would wrap round; such a path
    // just gets "html" appended.
    if (scenePath.size() < 3)
        return scenePath + "html";
    // The dot is kept because only three characters go: "scene.kac" becomes "scene.html".
    return scenePath.substr(0, scenePath.size() - 3) + "html";
}

std::string BuildHtmlPage(std::string const &fileName)
{
    std::string const name = fileName.size() > 4 ? fileName.substr(0, fileName.size() - 4) : std::string();
    std::string const fileText = escape_html(fileName);
    std::string const nameText = escape_html(name);
    // One pass over the template: a name holding a placeholder is put in as it stands.
    std::string const t = page_template();
    std::string out;
    for (size_t i = 0; i < t.size();) {
        // sizeof counts the terminating zero, hence the minus one: the mark is 10 characters long,
        // and i skips exactly those.
        if (t.compare(i, sizeof kFileNameMark - 1, kFileNameMark) == 0) {
            out += fileText;
            i += sizeof kFileNameMark - 1;
        } else if (t.compare(i, sizeof kNameMark - 1, kNameMark) == 0) {
            out += nameText;
            i += sizeof kNameMark - 1;
        } else {
            out += t[i++];
        }
    }
    return out;
}

HtmlExportResult WriteHtmlPage(std::string const &scenePath)
{
    if (scenePath.empty())
        return HtmlExportResult::NoScenePath;
    std::string const page = BuildHtmlPage(FileNameOf(scenePath));
    bool const ok = kaxCipherFile::WriteFileAtomically(HtmlPathFor(scenePath).c_str(),
                                                       reinterpret_cast<uint8_t const *>(page.data()), page.size());
    return ok ? HtmlExportResult::Written : HtmlExportResult::WriteFailed;
}
