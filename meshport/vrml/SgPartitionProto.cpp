// Prototype declarations: PROTO realizes its interface and body into a partition of the prototype
// list; EXTERNPROTO takes a prototype from another local file.
#include <cstdio>
#include "SgObject.h"
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include <sys/stat.h>

#include "SgPartition.h"
#include "SgSField.h"
#include "SgUrl.h"

namespace {
// Files being loaded, outermost first: an EXTERNPROTO that leads back to one of them would load
// without end.
std::vector<std::string>& LoadingFiles()
{
    // A static inside the function is built on first use, so the list is ready even for a call
    // made during start-up. The one list is shared by all partitions, which lets a nested load see
    // the files its outer loads have open.
    static std::vector<std::string> files;
    return files;
}
// The test against this is "at least", so with 16 files already listed a further one is refused.
constexpr std::size_t kMaxExternDepth = 16;

// Without text the detail goes out through fputs and is not read as a format; with text, detail
// must hold exactly one %s.
void ExternMessage(const char* detail, const char* text, int line)
{
    std::fprintf(stderr, "SgPartition::RealizeExternProto()\n");
    if (text)
        std::fprintf(stderr, detail, text);
    else
        std::fputs(detail, stderr);
    std::fprintf(stderr, "  Line number = %d\n", line);
}

bool IsNetworkUrl(const std::string& url)
{
    if (url.find("://") == std::string::npos)
        return false;
    return !(url.size() >= 7 && CompareNoCase(url.substr(0, 7).c_str(), "file://") == 0);
}
}

// Resolves path against base, or on its own when base is empty or cannot be parsed. If the
// conversion gives null, the path comes back unchanged, and a null path becomes an empty string.
std::string SgAbsolutePath(const char* path, const char* base)
{
    SgUrlRecord rec;
    const char* abs = nullptr;
    if (base && base[0] && ParseUrl(base, nullptr, &rec) == 0)
        abs = ConvertUrl(&rec, path, 2);
    else
        abs = ConvertUrl(nullptr, path, 2);
    return abs ? std::string(abs) : std::string(path ? path : "");
}

void SgPushLoading(const char* path)
{
    // Stored in converted form because RealizeExternProto compares whole strings to detect a loop.
    LoadingFiles().push_back(SgAbsolutePath(path, nullptr));
}

void SgPopLoading()
{
    // Calling pop_back on an empty vector is undefined, so an unmatched pop is ignored.
    if (!LoadingFiles().empty())
        LoadingFiles().pop_back();
}

// Expects the keyword, a name, a "[]" group and a "{}" group in a row. On SG_ERR the cursor has
// not moved; on 0 it stands after the body, even when memory ran out and no prototype was added.
int SgPartition::RealizeProto(SgCursor cursor)
{
    SgToken* keyword = cursor ? *cursor : nullptr;
    if (!keyword)
        return SG_ERR;
    SgToken* name = keyword->next;
    SgToken* iface = name ? name->next : nullptr;
    SgToken* body = iface ? iface->next : nullptr;
    if (!name || SgTokenIs(name, "[]") || SgTokenIs(name, "{}") || !SgTokenIs(iface, "[]") ||
        !SgTokenIs(body, "{}")) {
        std::fprintf(stderr, "SgPartition::RealizeProto()\n");
        std::fprintf(stderr, "  Illegal PROTO definition.\n");
        std::fprintf(stderr, "  Line number = %d\n", keyword->line);
        return SG_ERR;
    }
    SgPartition* proto = new (SgNoThrow) SgPartition();
    if (!proto) {
        *cursor = body->next;
        return 0;
    }
    proto->SetProtoName(name->text);
    // Set before the contents are realized, since an EXTERNPROTO nested in the body resolves its
    // file against this path.
    proto->SetBasePath(basePath_);
    proto->enclosing_ = this;
    // A separate cursor lets RealizeList advance freely; the caller's cursor is set from
    // body->next instead.
    SgToken* at = iface;
    proto->RealizeList(&at);
    // The link to the enclosing partition holds only while the contents are realized.
    proto->enclosing_ = nullptr;
    *cursor = body->next;
    // A nonzero result means the list did not take the prototype, so it is still ours to delete.
    if (AddPrototype(proto) != 0) {
        std::fprintf(stderr, "SgPartition::RealizeNode()\n");
        std::fprintf(stderr, "  Out of memory.\n");
        delete proto;
    }
    return 0;
}

// Tries the locations in order and adds the first prototype that can be loaded. Once the syntax is
// accepted the result is 0 even if no location works, so the rest of the scene is still read.
int SgPartition::RealizeExternProto(SgCursor cursor)
{
    SgToken* keyword = cursor ? *cursor : nullptr;
    if (!keyword)
        return SG_ERR;
    SgToken* name = keyword->next;
    SgToken* iface = name ? name->next : nullptr;
    SgToken* url = iface ? iface->next : nullptr;
    if (!name || SgTokenIs(name, "[]") || SgTokenIs(name, "{}") || !SgTokenIs(iface, "[]") || !url ||
        SgTokenIs(url, "{}")) {
        ExternMessage("  Illegal EXTERNPROTO definition.\n", nullptr, keyword->line);
        return SG_ERR;
    }
    *cursor = url->next;

    // One location, or a list of them tried in order.
    std::vector<std::string> urls;
    if (SgTokenIs(url, "[]")) {
        for (SgToken* t = *SgGroupContent(url); t; t = t->next)
            urls.push_back(SgStringTokenText(t));
    } else {
        urls.push_back(SgStringTokenText(url));
    }
    for (const std::string& location : urls) {
        std::string file = location;
        std::string wanted = name->text ? name->text : "";
        // "lib.wrl#Knob" loads lib.wrl and looks for Knob; "lib.wrl#" or no "#" looks for the
        // declared name. "#Knob" leaves no file and is skipped.
        std::size_t hash = file.find('#');
        if (hash != std::string::npos) {
            if (hash + 1 < file.size())
                wanted = file.substr(hash + 1);
            file.resize(hash);
        }
        if (file.empty())
            continue;
        if (IsNetworkUrl(file)) {
            ExternMessage("  Only local files are followed: %s\n", file.c_str(), keyword->line);
            continue;
        }
        std::string path = SgAbsolutePath(file.c_str(), basePath_);
        bool recursive = false;
        for (const std::string& loading : LoadingFiles())
            recursive = recursive || loading == path;
        if (recursive || LoadingFiles().size() >= kMaxExternDepth) {
            ExternMessage("  Prototype recursion through %s.\n", path.c_str(), keyword->line);
            // Ends the whole declaration: later locations in the list are not tried.
            return 0;
        }
        // Only a plain file is read: a pipe or a device named here would block the load or never end.
        struct stat info;
        SgPartition other;
        if (stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode) || other.Load(path.c_str()) != 0) {
            ExternMessage("  VRML file not found.\n", nullptr, keyword->line);
            continue;
        }
        SgPartition* found = nullptr;
        for (SgChainNode<SgPartition*>* p = other.Prototypes(); p && !found; p = p->next)
            if (p->value && wanted == p->value->ProtoName())
                found = p->value;
        if (!found) {
            ExternMessage("  Specified PROTO not found.\n", nullptr, keyword->line);
            continue;
        }
        // The match belongs to the partition loaded for this location, which is destroyed at the
        // end of this pass, so a duplicate is what gets added.
        SgPartition* copy = found->Duplicate();
        if (!copy)
            return 0;
        // The scene uses the name from its own declaration, which may differ from the one after
        // "#".
        copy->SetProtoName(name->text);
        if (AddPrototype(copy) != 0) {
            std::fprintf(stderr, "SgPartition::RealizeNode()\n");
            std::fprintf(stderr, "  Out of memory.\n");
            delete copy;
        }
        return 0;
    }
    return 0;
}
