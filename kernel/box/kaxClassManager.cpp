/*
 * Finds box classes in the shared libraries below a folder and creates boxes by class name.
 * Initialize walks the folder tree, reads each library's class name from its version strings, and
 * fills two records: a flat one from class name to library, and a nested one that mirrors the
 * folders. Later requests look the library up in the flat record; CreateInstance gives null until
 * Initialize has succeeded. A static lock lets one initialized manager exist at a time. A separate
 * map of box names comes from a text file in the install folder.
 */
#include "kaxClassManager.h"

#include <memory>
#include <string>
#include <vector>

#include "kaxDLL.h"
#include "kaxHostLink.h"

// Set by a successful Initialize and cleared when that manager is destroyed; while it is set,
// Initialize returns false on any manager.
bool kaxClassManager::_locked = false;

namespace {
char const kInstallKey[] = "SOFTWARE\\Orvel\\Stellarix+2.5";
char const kStringTable[] = "\\StringFileInfo\\041104B0\\";
char const kBuiltIn[] = "SimpleBox";
// Plug-in libraries carry the shared-library suffix here.
char const kLibrarySuffix[] = ".so";
// Folder nesting followed below the box-library folder; deeper levels (a link back to a parent
// folder, say) are not searched.
unsigned const kMaxFolderDepth = 32;

bool ends_with_no_case(StrPtr const &text, char const *suffix)
{
    size_t n = strlen(suffix);
    // The length test must come first, or the subtraction would wrap for a text shorter than the
    // suffix. For "box.SO" the offset is 6 - 3 = 3, and ".SO" matches.
    return text.StrLen() >= n && _stricmp(text.data() + (text.StrLen() - n), suffix) == 0;
}

void append_to_path(StrPtr const &folder)
{
    // The first call returns the size including the terminating null, the second the length
    // without it, so a value that was read whole satisfies got <= size.
    DWORD size = GetEnvironmentVariableA("PATH", nullptr, 0);
    std::string value;
    if (size > 0) {
        std::vector<char> buffer(size + 1);
        DWORD got = GetEnvironmentVariableA("PATH", buffer.data(), size + 1);
        if (got > 0 && got <= size)
            value.assign(buffer.data(), got);
    }
    value += ';';
    value += folder.data();
    SetEnvironmentVariableA("PATH", value.c_str());
}

// The install folder from the registry; empty when the key or value is missing.
StrPtr install_folder()
{
    StrPtr folder("");
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kInstallKey, 0, KEY_READ, &key) != ERROR_SUCCESS)
        return folder;
    char buffer[256] = {};
    // A registry string may be stored without its terminating null, so one byte of the buffer is
    // held back: at most 255 bytes are read and the null goes in at index 255 or lower. A longer
    // value makes the query fail and leaves the folder empty.
    DWORD size = sizeof buffer - 1;
    DWORD type = 0;
    if (RegQueryValueExA(key, "INSTALLDIR", nullptr, &type, reinterpret_cast<LPBYTE>(buffer), &size) == ERROR_SUCCESS &&
        type == REG_SZ) {
        buffer[size < sizeof buffer ? size : sizeof buffer - 1] = '\0';
        folder = buffer;
    }
    RegCloseKey(key);
    return folder;
}

// The name of the entry of `folder` that equals `name` without regard to case (callers spell folder
// names in any case); the name itself when none is found.
std::string entry_no_case(std::string const &folder, char const *name)
{
    WIN32_FIND_DATAA data;
    HANDLE h = FindFirstFileA((folder + "/" + name).c_str(), &data);
    if (h == INVALID_HANDLE_VALUE)
        return name;
    std::string found = data.cFileName;
    FindClose(h);
    return found;
}
} // namespace

kaxClassManager::kaxClassManager() : m_classes(8, 16), m_categories(8, 16), m_names(8, 16)
{
}

kaxClassManager::~kaxClassManager()
{
    // Only the manager that took the lock may release it; one whose Initialize was refused must
    // leave another's lock alone.
    if (m_initialized)
        _locked = false;
    for (unsigned i = 0; i < m_classes.GetLength(); ++i) {
        if (kaxDLL *dll = m_classes.ValueAt(i)) {
            dll->Free();
            delete dll;
        }
    }
    m_classes.RemoveAll();
    FreeCategory(&m_categories);
    m_categories.RemoveAll();
    m_names.RemoveAll();
}

bool kaxClassManager::Initialize(StrPtr const &folder)
{
    if (_locked)
        return false;
    // The built-in class has no library, so its value is null: its name is listed by
    // GetClassNames, but find_library and CreateInstance return null for it.
    m_classes.Insert(NCRegularStrPtr(kBuiltIn), nullptr);
    m_categories.Insert(NCRegularStrPtr(kBuiltIn), nullptr);
    // A failed search leaves the lock free, so Initialize can be called again.
    if (!DirectorySearch(folder, &m_categories))
        return false;
    m_initialized = true;
    _locked = true;
    create_boxname_map();
    return true;
}

bool kaxClassManager::DirectorySearch(StrPtr const &folder, CategoryRecord *record)
{
    // The depth rides along in a static: the scan recurses on one thread only.
    static unsigned depth = 0;
    if (depth >= kMaxFolderDepth)
        return false;

    StrPtr pattern(folder);
    pattern += "/*";
    WIN32_FIND_DATAA data;
    HANDLE find = FindFirstFileA(pattern, &data);
    if (find == INVALID_HANDLE_VALUE)
        return false;
    append_to_path(folder);
    do {
        // Skips "." and "..", which would send the scan back into this folder and its parent,
        // along with other names that start with a dot.
        if (data.cFileName[0] == '.')
            continue;
        StrPtr path(folder);
        path += "/";
        path += data.cFileName;
        if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            // An inserted sub-record belongs to its parent and is freed by FreeCategory. The
            // search result is ignored, so a subfolder that cannot be opened or lies too deep
            // still appears as an empty category.
            auto *sub = new CategoryRecord(8, 16);
            // The top folder is scanned at depth 0, so folders up to 31 levels below it are
            // searched. The count must drop again after the call, or sibling folders would use up
            // the limit.
            ++depth;
            DirectorySearch(path, sub);
            --depth;
            if (!record->Insert(NCRegularStrPtr(data.cFileName), sub)) {
                // Only the category is dropped here; classes found below it are already in
                // m_classes and stay usable.
                FreeCategory(sub);
                delete sub;
            }
        } else {
            RegistToClassRecord(path, record);
        }
    } while (FindNextFileA(find, &data));
    FindClose(find);
    return true;
}

bool kaxClassManager::RegistToClassRecord(StrPtr const &path, CategoryRecord *record)
{
    if (path.StrLen() < 4 || !ends_with_no_case(path, kLibrarySuffix))
        return false;
    StrPtr className("");
    if (!GetClassNameFromVersionInfo(path, className) || className.StrLen() == 0)
        return false;
    auto *dll = new kaxDLL(path);
    // m_classes owns the library object once it accepts it. If the name is refused, the object is
    // deleted and the class is not added to the category either.
    if (!m_classes.Insert(NCRegularStrPtr(className), dll)) {
        delete dll;
        return false;
    }
    // Null marks a class, non-null a subfolder. FreeCategory casts every non-null value to a
    // CategoryRecord, so a library pointer must not be stored here.
    record->Insert(NCRegularStrPtr(className), nullptr);
    return true;
}

// Frees the nested records but not the one passed in, which may be a member. Clearing each pointer
// keeps a second pass from deleting it twice.
void kaxClassManager::FreeCategory(CategoryRecord *record)
{
    if (!record)
        return;
    for (unsigned i = 0; i < record->GetLength(); ++i) {
        if (auto *sub = static_cast<CategoryRecord *>(record->ValueAt(i))) {
            FreeCategory(sub);
            delete sub;
            record->ValueAt(i) = nullptr;
        }
    }
}

// The block comes from new char[] and passes to the caller, who must release it as a char array,
// not through the void pointer.
void *kaxClassManager::GetDllInfo(StrPtr const &path)
{
    DWORD handle = 0;
    DWORD size = GetFileVersionInfoSizeA(path, &handle);
    if (size == 0)
        return nullptr;
    auto *block = new char[size];
    if (!GetFileVersionInfoA(path, handle, size, block)) {
        delete[] block;
        return nullptr;
    }
    return block;
}

StrPtr kaxClassManager::QueryDllInfo(void *block, StrPtr const &valueName)
{
    StrPtr query(kStringTable);
    query += valueName;
    void *text = nullptr;
    UINT length = 0;
    if (!block || !VerQueryValueA(block, query, &text, &length) || !text)
        return StrPtr("");
    StrPtr result("");
    // The text lies inside the block, so it is copied before the caller frees that. The copy stops
    // at the first null or at length: "Cube" with length 5 gives 4 characters.
    result.StrNCat(static_cast<char const *>(text), static_cast<unsigned>(strnlen(static_cast<char const *>(text), length)));
    return result;
}

bool kaxClassManager::GetClassNameFromVersionInfo(StrPtr const &path, StrPtr &className)
{
    std::unique_ptr<char[]> block(static_cast<char *>(GetDllInfo(path)));
    if (!block)
        return false;
    StrPtr name = QueryDllInfo(block.get(), StrPtr("ClassName"));
    if (name.StrLen() == 0)
        return false;
    className = name;
    return true;
}

kaxDLL *kaxClassManager::find_library(StrPtr const &className) const
{
    kaxDLL *const *found = m_classes.Find(NCRegularStrPtr(className));
    return found ? *found : nullptr;
}

kaxSimpleBox *kaxClassManager::CreateInstance(StrPtr const &className, kaxCoreKernel const *kernel)
{
    if (!m_initialized)
        return nullptr;
    kaxDLL *dll = find_library(className);
    return dll ? dll->CreateInstance(className, kernel) : nullptr;
}

katSmartPointer<katArray<NCRegularStrPtr>> kaxClassManager::GetClassNames() const
{
    return m_classes.GetKeys();
}

HBITMAP kaxClassManager::GetBMPResource(StrPtr const &className, unsigned int id)
{
    kaxDLL *dll = find_library(className);
    if (!dll || !dll->Load() || !kaxRefHostLink().load_bitmap)
        return nullptr;
    return static_cast<HBITMAP>(kaxRefHostLink().load_bitmap(dll->RefHInstance(), id));
}

bool kaxClassManager::GetSTRResource(StrPtr const &className, StrPtr &text, unsigned int id)
{
    kaxDLL *dll = find_library(className);
    if (!dll || !dll->Load() || !kaxRefHostLink().load_string)
        return false;
    char buffer[256] = {};
    int n = kaxRefHostLink().load_string(dll->RefHInstance(), id, buffer, sizeof buffer);
    // An empty string counts as a failure, and text is left unchanged.
    if (n <= 0)
        return false;
    text = buffer;
    return true;
}

// Reads the version block from the library's path without calling Load. Unlike QueryDllInfo, it
// tells a missing value (false, text unchanged) from an empty one (true).
bool kaxClassManager::GetSTRVersion(StrPtr const &className, StrPtr &text, StrPtr const &valueName)
{
    kaxDLL *dll = find_library(className);
    if (!dll)
        return false;
    std::unique_ptr<char[]> block(static_cast<char *>(GetDllInfo(dll->GetDLLPath())));
    if (!block)
        return false;
    StrPtr query(kStringTable);
    query += valueName;
    void *value = nullptr;
    UINT length = 0;
    if (!VerQueryValueA(block.get(), query, &value, &length) || !value)
        return false;
    text = "";
    text.StrNCat(static_cast<char const *>(value), static_cast<unsigned>(strnlen(static_cast<char const *>(value), length)));
    return true;
}

void *kaxClassManager::GetProcAdress(StrPtr const &className, StrPtr const &exportName)
{
    kaxDLL *dll = find_library(className);
    return dll ? dll->GetProcAdress(exportName) : nullptr;
}

// ---------------------------------------------------------------------------------------------
// Box-name map

bool kaxClassManager::create_boxname_map()
{
    // The map is optional: a missing folder or file leaves m_names empty and still returns true.
    StrPtr folder = install_folder();
    if (folder.StrLen() == 0)
        return true;
    std::string dir = folder.data();
    dir += "/" + entry_no_case(dir, "BOXLIB");
    std::string path = dir + "/" + entry_no_case(dir, "_boxname.txt");

    HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return true;
    std::string text;
    char buffer[4096];
    DWORD got = 0;
    while (ReadFile(file, buffer, sizeof buffer, &got, nullptr) && got > 0)
        text.append(buffer, got);
    CloseHandle(file);
    parse_boxname_map(text.data(), text.size());
    return true;
}

void kaxClassManager::parse_boxname_map(char const *text, unsigned long length)
{
    std::string rest(text, length);
    // Stop at an embedded NUL as the text of a C string would.
    rest = rest.c_str();
    // For "A=Cube,\r\nB=Ball," the items are "A=Cube" and "\r\nB=Ball". A remainder of three
    // characters or fewer, such as the line end after a last comma, ends the loop.
    while (rest.size() > 3) {
        size_t comma = rest.find(',');
        std::string item;
        if (comma == std::string::npos) {
            // A last item without its ',' is taken as it stands, so reading ends.
            item = rest;
            rest.clear();
        } else {
            item = rest.substr(0, comma);
            rest.erase(0, comma + 1);
        }
        size_t eq = item.find('=');
        std::string key = eq == std::string::npos ? item : item.substr(0, eq);
        std::string value = eq == std::string::npos ? std::string() : item.substr(eq + 1);
        if (eq == std::string::npos)
            key.clear();
        // Strips the line break and blanks left before a key by the preceding comma; the value is
        // kept exactly as written.
        size_t start = key.find_first_not_of(" \t\r\n");
        key = start == std::string::npos ? std::string() : key.substr(start);
        m_names.Insert(StrPtr(key.c_str()), StrPtr(value.c_str()));
    }
}

// Searches the map backwards, from value to key, one entry at a time. If several keys share a
// value, the first in the record's order is returned.
StrPtr kaxClassManager::val_to_key(StrPtr const &value) const
{
    for (unsigned i = 0; i < m_names.GetLength(); ++i)
        if (m_names.ValueAt(i) == value)
            return m_names.KeyAt(i);
    return StrPtr("");
}
