/*
 * Finds filter libraries in a folder tree, reads their version strings into tables and calls their
 * exports to read and write shapes and boxes. A path's extension leads through m_extensions to a
 * filter's key, the whole "FilterExtension" text, and that key leads to its library and
 * description. Initialize has to succeed before loading, saving or listing does anything. Reads go
 * from the file through a serializer to the filter; saves go through a memory buffer and reach the
 * disk only when the filter reports success.
 */
#include "ShapeLoadManager.h"

#include <filesystem>
#include <memory>
#include <new>
#include <set>
#include <string>
#include <system_error>
#include <vector>

#include "kaxCipherFile.h"
#include "kaxDLL.h"
#include "kaxFile.h"
#include "kaxPath.h"
#include "kaxSerializer.h"
#include "kaxShape.h"
#include "kaxSimpleBox.h"
#include "kaxTextBufferIO.h"
#include "windows.h"

namespace fs = std::filesystem;

namespace {

char const kVersionQuery[] = "\\StringFileInfo\\041104B0\\";

// A string of a library's version block; false when the block or the string is missing.
bool version_string(std::vector<char> const &block, char const *name, std::string &text)
{
    std::string const query = std::string(kVersionQuery) + name;
    void *value = nullptr;
    UINT length = 0;
    if (!VerQueryValueA(block.data(), query.c_str(), &value, &length) || !value)
        return false;
    char const *chars = static_cast<char const *>(value);
    // The length may count the terminating zero; it is dropped so that keys and extensions compare
    // by their text alone.
    text.assign(chars, length > 0 && chars[length - 1] == '\0' ? length - 1 : length);
    return true;
}

bool ends_with_library_suffix(std::string const &path)
{
    // Libraries are ".so" files here, in any letter case.
    if (path.size() < 4)
        return false;
    std::string tail = path.substr(path.size() - 3);
    for (char &c : tail)
        c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return tail == ".so";
}

// True when `inner` lies inside (or is) `outer`; both canonical.
bool lies_within(fs::path const &inner, fs::path const &outer)
{
    // Whole path parts are compared, not characters: "/a/Lib2" is not inside "/a/Lib", though the
    // text begins the same.
    auto o = outer.begin();
    auto i = inner.begin();
    for (; o != outer.end(); ++o, ++i)
        if (i == inner.end() || *i != *o)
            return false;
    return true;
}

// Walks the tree for one ScanFolder call; folder() calls itself for each subfolder it accepts. The
// root must be canonical, as link targets are compared with it part by part.
struct Scan {
    ShapeLoadManager &manager;
    fs::path root;
    // Canonical paths, so a folder reached under two spellings counts once; each is entered before
    // its contents are read.
    std::set<fs::path> visited;

    void folder(fs::path const &dir)
    {
        std::error_code ec;
        fs::path const real = fs::canonical(dir, ec);
        // A link back to a folder already scanned would scan forever.
        if (ec || !visited.insert(real).second)
            return;
        fs::directory_iterator it(dir, ec);
        // An error ends this folder's listing without throwing, and the scan goes on in the
        // parent.
        for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
            fs::directory_entry const &entry = *it;
            std::string const name = entry.path().filename().string();
            if (name.empty() || name[0] == '.')
                continue;
            // Kept apart from ec, so an entry that cannot be examined is skipped and the loop
            // carries on.
            std::error_code sec;
            if (entry.is_symlink(sec)) {
                // A link counts only where it leads inside the filter folder.
                fs::path const target = fs::canonical(entry.path(), sec);
                if (sec || !lies_within(target, root))
                    continue;
            }
            // Whatever is no folder goes on to RegisterLibrary, which refuses names without the
            // ".so" ending.
            if (entry.is_directory(sec))
                folder(entry.path());
            else if (!sec)
                manager.RegisterLibrary(StrPtr(entry.path().string().c_str()));
        }
    }
};

// A bar inside a description or pattern would be taken for a field separator in the dialog filter;
// "a|b" becomes "alb".
StrPtr replace_bars(StrPtr const &text)
{
    StrPtr out(text);
    for (unsigned i = 0; i < out.StrLen(); ++i)
        if (out.At(i) == '|')
            out.At(i) = 'l';
    return out;
}

} // namespace

ShapeLoadManager::ShapeLoadManager() = default;

ShapeLoadManager::~ShapeLoadManager()
{
    for (unsigned i = 0; i < m_libraries.GetLength(); ++i) {
        kaxDLL *library = m_libraries.ValueAt(i);
        if (library) {
            library->Free();
            delete library;
        }
    }
    m_libraries.RemoveAll();
    m_descriptions.RemoveAll();
    m_extensions.RemoveAll();
}

bool ShapeLoadManager::Initialize(kaxCoreKernel *kernel, StrPtr const &folder)
{
    if (!kernel)
        return false;
    m_kernel = kernel;
    if (ScanFolder(folder))
        m_initialized = true;
    return m_initialized;
}

bool ShapeLoadManager::ScanFolder(StrPtr const &folder)
{
    std::string dir(folder.data());
    for (char &c : dir)
        if (c == '\\')
            c = '/';
    std::error_code ec;
    if (dir.empty() || !fs::is_directory(dir, ec))
        return false;
    Scan scan{*this, fs::canonical(dir, ec), {}};
    if (ec)
        return false;
    scan.folder(dir);
    return true;
}

bool ShapeLoadManager::RegisterLibrary(StrPtr const &path)
{
    std::string const file(path.data());
    if (!ends_with_library_suffix(file))
        return false;
    DWORD handle = 0;
    DWORD const size = GetFileVersionInfoSizeA(file.c_str(), &handle);
    if (size == 0)
        return false;
    std::vector<char> block(size);
    if (!GetFileVersionInfoA(file.c_str(), 0, size, block.data()))
        return false;
    std::string extensionText, description;
    if (!version_string(block, "FilterExtension", extensionText) ||
        !version_string(block, "FilterDescription", description) || extensionText.empty())
        return false;

    // For "*.wrl;*.wrl.gz" this whole text is the key, and the loop below maps "wrl" and "wrl.gz"
    // to it. Only the part up to the first dot is cut, so the double extension stays whole.
    NCRegularStrPtr const key(extensionText.c_str());
    size_t start = 0;
    while (start <= extensionText.size()) {
        size_t end = extensionText.find(';', start);
        if (end == std::string::npos)
            end = extensionText.size();
        std::string piece = extensionText.substr(start, end - start);
        size_t const dot = piece.find('.');
        if (dot != std::string::npos)
            piece.erase(0, dot + 1);
        // An extension claimed by an earlier library stays with it.
        if (!m_extensions.Insert(NCRegularStrPtr(piece.c_str()), key))
            return false;
        start = end + 1;
    }
    if (!m_descriptions.Insert(key, NCRegularStrPtr(description.c_str())))
        return false;
    auto *library = new (std::nothrow) kaxDLL(path);
    if (!library)
        return false;
    if (!m_libraries.Insert(key, library)) {
        delete library;
        return false;
    }
    return true;
}

// The index comes from the description table in GetFilterString but is used on the library table
// here, so both must hold the same keys in the same order. Asking loads the library, and it is not
// released here.
bool ShapeLoadManager::HasEntry(unsigned index, bool save)
{
    if (!m_initialized || index >= m_libraries.GetLength())
        return false;
    kaxDLL *library = m_libraries.ValueAt(index);
    if (!library || !library->Load())
        return false;
    return library->GetProcAdress(StrPtr(save ? "SaveShape" : "LoadShape")) != nullptr;
}

StrPtr ShapeLoadManager::GetFilterString(bool save)
{
    StrPtr filter("");
    bool any = false;
    for (unsigned i = 0; i < m_descriptions.GetLength(); ++i) {
        if (!HasEntry(i, save))
            continue;
        // A description "VRML" with the key "*.wrl;*.wrl.gz" adds "VRML|*.wrl;*.wrl.gz|".
        filter += replace_bars(m_descriptions.ValueAt(i)).data();
        filter += '|';
        filter += replace_bars(m_descriptions.KeyAt(i)).data();
        filter += '|';
        any = true;
    }
    // The extra bar ends the list with "||"; with no filter the string stays empty.
    if (any)
        filter += '|';
    return filter;
}

StrPtr ShapeLoadManager::PathExtension(StrPtr const &path)
{
    unsigned const n = path.StrLen();
    unsigned i = n;
    // For "a.wrl" i stops at 2, just after the dot, and the last 5 - 2 = 3 characters are
    // returned; ".wrl" runs down to 1 and also gives "wrl".
    while (i > 1 && path.At(i - 1) != '.')
        --i;
    // Without a '.' past the first character, everything after the first character.
    if (i <= 1)
        return n > 0 ? path.Right(n - 1) : StrPtr("");
    return path.Right(n - i);
}

kaxDLL *ShapeLoadManager::library_for(StrPtr const &path)
{
    // A double extension a library claims ("wrl.gz") comes before the last one alone ("gz").
    NCRegularStrPtr const *text = nullptr;
    std::string const name(path.data() ? path.data() : "");
    size_t const cut = name.find_last_of("/\\");
    std::string const base = cut == std::string::npos ? name : name.substr(cut + 1);
    size_t const last = base.rfind('.');
    // "scene.wrl.gz" has last = 9 and before = 5, so "wrl.gz" is tried first. The test for last ==
    // 0 keeps last - 1 from wrapping.
    size_t const before = last == std::string::npos || last == 0 ? std::string::npos : base.rfind('.', last - 1);
    if (before != std::string::npos && before > 0)
        text = m_extensions.Find(NCRegularStrPtr(base.substr(before + 1).c_str()));
    if (!text)
        text = m_extensions.Find(NCRegularStrPtr(PathExtension(path)));
    if (!text)
        return nullptr;
    kaxDLL **library = m_libraries.Find(*text);
    return library ? *library : nullptr;
}

void *ShapeLoadManager::export_for(StrPtr const &path, char const *name)
{
    // Null stands both for no filter and for a filter without this export, which the callers treat
    // alike.
    kaxDLL *library = library_for(path);
    return library ? library->GetProcAdress(StrPtr(name)) : nullptr;
}

namespace {

// Runs a filter's reading export on a serializer over the file; the empty result when the file
// cannot be opened or the filter throws (a filter is outside code: what it throws fails this read
// and nothing else).
template <class Result, class Call>
Result read_through(kaxCoreKernel *kernel, StrPtr const &path, Call const &call)
{
    // Declared before the serializer, so it outlives the serializer that points to it.
    kaxFile file;
    file.SetPath(kaxPath(path));
    if (!file.Open("r"))
        return Result();
    kaxSerializer serializer(kernel);
    serializer.SetIO(&file);
    try {
        return call(serializer);
    } catch (...) {
        return Result();
    }
}

} // namespace

kaxShape *ShapeLoadManager::LoadShapeFile(StrPtr const &path)
{
    // Set first, so each early return up to the export check reports it, an uninitialized manager
    // included.
    m_lastProblem = LoadProblem::NoFilter;
    m_lastProblemText.clear();
    if (!m_initialized)
        return nullptr;
    auto load = reinterpret_cast<LoadShapeFunc>(export_for(path, "LoadShape"));
    if (!load)
        return nullptr;
    std::error_code ec;
    if (!fs::is_regular_file(path.data(), ec)) {
        m_lastProblem = LoadProblem::CannotOpen;
        return nullptr;
    }
    if (fs::file_size(path.data(), ec) == 0 && !ec) {
        m_lastProblem = LoadProblem::Empty;
        return nullptr;
    }
    kaxShape *shape = read_through<kaxShape *>(m_kernel, path, [load](kaxSerializer &s) { return load(s, 0); });
    using ProblemFunc = int (*)();
    using ProblemTextFunc = char const *(*)();
    // Asked after the read, as the answer concerns the load just made. A filter without the export
    // counts as code 0: None with a shape, Unknown without.
    auto problem = reinterpret_cast<ProblemFunc>(export_for(path, "LoadProblem"));
    auto problemText = reinterpret_cast<ProblemTextFunc>(export_for(path, "LoadProblemText"));
    int const code = problem ? problem() : 0;
    char const *text = problemText ? problemText() : nullptr;
    m_lastProblemText = text ? text : "";
    if (shape)
        m_lastProblem = code == 5 ? LoadProblem::InPart : LoadProblem::None;
    else
        m_lastProblem = code == 1   ? LoadProblem::CannotOpen
                        : code == 2 ? LoadProblem::Empty
                        : code == 3 ? LoadProblem::NotReadable
                        : code == 4 ? LoadProblem::NoGeometry
                                    : LoadProblem::Unknown;
    return shape;
}

// Any failure gives an empty array, and m_lastProblem is not touched, so LastLoadProblem still
// tells of the last LoadShapeFile.
katArray<kaxSimpleBox *> ShapeLoadManager::load_boxes(StrPtr const &path, char const *name)
{
    katArray<kaxSimpleBox *> result(8, 8);
    if (!m_initialized)
        return result;
    auto load = reinterpret_cast<LoadBoxesFunc>(export_for(path, name));
    if (!load)
        return result;
    katArray<kaxSimpleBox *> *boxes =
        read_through<katArray<kaxSimpleBox *> *>(m_kernel, path, [load](kaxSerializer &s) { return load(s, 0); });
    if (!boxes)
        return result;
    for (unsigned i = 0; i < boxes->GetLength(); ++i)
        result.Append((*boxes)[i]);
    // The filter's array is deleted here, while the boxes it listed live on through result.
    boxes->RemoveAll();
    delete boxes;
    return result;
}

katArray<kaxSimpleBox *> ShapeLoadManager::LoadVRMLFile(StrPtr const &path)
{
    return load_boxes(path, "LoadVRML");
}

katArray<kaxSimpleBox *> ShapeLoadManager::LoadBoxFile(StrPtr const &path)
{
    return load_boxes(path, "LoadBox");
}

bool ShapeLoadManager::SaveShapeFile(kaxShape *shape, StrPtr const &path)
{
    if (!m_initialized || !shape)
        return false;
    auto save = reinterpret_cast<SaveShapeFunc>(export_for(path, "SaveShape"));
    if (!save)
        return false;
    // The filter writes into memory; the file the user keeps is replaced only by a whole new one.
    kaxTextBufferIO io;
    if (!io.Open())
        return false;
    bool saved = false;
    {
        // The block ends the serializer before the buffer it writes to is read.
        kaxSerializer serializer(m_kernel);
        serializer.SetIO(&io);
        try {
            saved = save(shape, serializer);
        } catch (...) {
            saved = false;
        }
    }
    if (!saved)
        return false;
    auto const *bytes = reinterpret_cast<uint8_t const *>(static_cast<char const *>(io));
    return kaxCipherFile::WriteFileAtomically(path.data(), bytes, io.StrLen());
}
