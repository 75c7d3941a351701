// Registration keys of in-process classes and type libraries, written through a transaction that
// undoes itself unless committed.
#include "kaxComRegister.h"

#include "comFaults.h"

#include <cstring>
#include <dlfcn.h>
#include <strings.h>

namespace kaxcom {

namespace {

// How many more writes may succeed; negative turns the counting off.
int g_failAfter = -1;

// False when a test asked this write to fail.
bool writeAllowed()
{
    if (g_failAfter < 0)
        return true;
    if (g_failAfter == 0)
        return false;
    // FailRegistryWriteAfter(2) lets two writes pass, counting 2, 1, 0, and refuses the third. The
    // counter then stays at 0, so later writes fail too until it is set again. Rollback does not
    // ask here, so undoing still works.
    --g_failAfter;
    return true;
}

// A registry value kept as raw bytes with its type, so it can be written back unchanged. An empty
// name means the key's default value.
struct SavedValue {
    std::string name;
    DWORD type = REG_NONE;
    std::string data;
};

struct SavedKey {
    std::string path;
    std::vector<SavedValue> values;
};

bool keyExists(HKEY root, const std::string& path)
{
    HKEY k;
    if (RegOpenKeyExA(root, path.c_str(), 0, KEY_READ, &k) != ERROR_SUCCESS)
        return false;
    RegCloseKey(k);
    return true;
}

bool readValue(HKEY key, const char* name, SavedValue& out)
{
    DWORD type = 0, size = 0;
    // The first query asks only for the size, the second fetches the data into a buffer of that
    // size.
    if (RegQueryValueExA(key, name, nullptr, &type, nullptr, &size) != ERROR_SUCCESS)
        return false;
    std::string data(size, '\0');
    if (RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<BYTE*>(data.data()), &size) != ERROR_SUCCESS)
        return false;
    // The second query reports the bytes it really delivered, which may be fewer.
    data.resize(size);
    out.name = name ? name : "";
    out.type = type;
    out.data = std::move(data);
    return true;
}

// The key and everything below it, parents before children.
bool snapshot(HKEY root, const std::string& path, std::vector<SavedKey>& out)
{
    HKEY k;
    if (RegOpenKeyExA(root, path.c_str(), 0, KEY_READ, &k) != ERROR_SUCCESS)
        return false;
    SavedKey saved{path, {}};
    for (DWORD i = 0;; ++i) {
        char name[512];
        // Reset on every round, because the call replaces the buffer size with the length of the
        // name found.
        DWORD len = sizeof name;
        if (RegEnumValueA(k, i, name, &len, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
            break;
        SavedValue v;
        if (readValue(k, name, v))
            saved.values.push_back(std::move(v));
    }
    // Child names are collected first and the key is closed before descending, so the recursion
    // holds no open handles.
    std::vector<std::string> children;
    for (DWORD i = 0;; ++i) {
        char name[512];
        DWORD len = sizeof name;
        if (RegEnumKeyExA(k, i, name, &len, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
            break;
        children.emplace_back(name, len);
    }
    RegCloseKey(k);
    // Adding the key ahead of its children gives an order such as A, A\B, A\B\C. DeleteTree walks
    // it backwards to delete, and restoring walks it forwards.
    out.push_back(std::move(saved));
    for (const std::string& c : children)
        if (!snapshot(root, path + "\\" + c, out))
            return false;
    return true;
}

bool writeValue(HKEY root, const std::string& path, const SavedValue& v)
{
    HKEY k;
    // Creates the key if it is missing and opens it otherwise, so restoring a value does not
    // depend on its key still being there.
    if (RegCreateKeyExA(root, path.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &k, nullptr) != ERROR_SUCCESS)
        return false;
    LONG r = RegSetValueExA(k, v.name.empty() ? nullptr : v.name.c_str(), 0, v.type,
                            reinterpret_cast<const BYTE*>(v.data.data()), static_cast<DWORD>(v.data.size()));
    RegCloseKey(k);
    return r == ERROR_SUCCESS;
}

bool deleteValue(HKEY root, const std::string& path, const std::string& name)
{
    HKEY k;
    // A key that cannot be opened counts as done, as does a missing value further down: in both
    // cases there is nothing left to delete.
    if (RegOpenKeyExA(root, path.c_str(), 0, KEY_WRITE, &k) != ERROR_SUCCESS)
        return true;
    LONG r = RegDeleteValueA(k, name.empty() ? nullptr : name.c_str());
    RegCloseKey(k);
    return r == ERROR_SUCCESS || r == ERROR_FILE_NOT_FOUND;
}

} // namespace

void FailRegistryWriteAfter(int writes) { g_failAfter = writes; }

// One change and how to take it back.
struct RegistryTransaction::Undo {
    // The kind decides which fields matter: RemoveKey needs only root and path, RestoreValue the
    // old value, RemoveValue just the value's name, and RestoreTree the saved keys.
    enum Kind { RemoveKey, RestoreValue, RemoveValue, RestoreTree } kind;
    HKEY root;
    std::string path;
    SavedValue value;
    std::vector<SavedKey> tree;
};

RegistryTransaction::RegistryTransaction() : undo_(new std::vector<Undo>) {}

RegistryTransaction::~RegistryTransaction()
{
    // Leaving scope without Commit, for instance by an early return after a failure, takes back
    // every recorded change.
    if (!done_)
        Rollback();
    delete undo_;
}

bool RegistryTransaction::CreateKey(HKEY root, const std::string& path)
{
    // Create each missing key along the path on its own, so that undoing removes exactly those.
    size_t pos = 0;
    for (;;) {
        // For "CLSID\X\Control" the rounds handle "CLSID", then "CLSID\X", then the full path.
        // Keys that already exist use up no counted write and get no undo entry.
        size_t next = path.find('\\', pos);
        std::string part = path.substr(0, next);
        if (!keyExists(root, part)) {
            if (!writeAllowed())
                return false;
            HKEY k;
            if (RegCreateKeyExA(root, part.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &k, nullptr) != ERROR_SUCCESS)
                return false;
            RegCloseKey(k);
            // Recorded only after the key was created, so undoing never removes a key this
            // transaction did not make.
            undo_->push_back(Undo{Undo::RemoveKey, root, part, {}, {}});
        }
        if (next == std::string::npos)
            return true;
        pos = next + 1;
    }
}

bool RegistryTransaction::SetString(HKEY root, const std::string& path, const char* valueName,
                                    const std::string& value)
{
    // Missing keys are created first, each with its own undo entry and counted write; a failure
    // further down leaves those entries for Rollback.
    if (!CreateKey(root, path))
        return false;
    std::string name = valueName ? valueName : "";
    HKEY k;
    if (RegOpenKeyExA(root, path.c_str(), 0, KEY_READ, &k) != ERROR_SUCCESS)
        return false;
    SavedValue old;
    // The old value has to be read before it is overwritten; it decides whether undoing restores a
    // value or removes the new one.
    bool had = readValue(k, name.empty() ? nullptr : name.c_str(), old);
    RegCloseKey(k);
    if (!writeAllowed())
        return false;
    SavedValue v{name, REG_SZ, value};
    if (!writeValue(root, path, v))
        return false;
    if (had)
        undo_->push_back(Undo{Undo::RestoreValue, root, path, old, {}});
    else
        undo_->push_back(Undo{Undo::RemoveValue, root, path, v, {}});
    return true;
}

bool RegistryTransaction::DeleteTree(HKEY root, const std::string& path)
{
    // The whole tree is copied before the first deletion, since deleted values can no longer be
    // read.
    std::vector<SavedKey> tree;
    if (!snapshot(root, path, tree))
        return true; // nothing there
    // Children before parents: a key goes only once it has no sub-keys.
    for (auto it = tree.rbegin(); it != tree.rend(); ++it) {
        if (!writeAllowed())
            goto failed;
        if (RegDeleteKeyA(root, it->path.c_str()) != ERROR_SUCCESS)
            goto failed;
    }
    // One entry covers the whole tree and is added only when every key is gone. On failure nothing
    // is recorded, and the code below repairs the tree itself.
    undo_->push_back(Undo{Undo::RestoreTree, root, path, {}, std::move(tree)});
    return true;
failed:
    // Put back what this call removed before failing.
    for (const SavedKey& k : tree) {
        HKEY h;
        // The loop covers the full snapshot, also keys not yet deleted; for those the call just
        // opens the key, and their values are written again unchanged.
        if (RegCreateKeyExA(root, k.path.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &h, nullptr) == ERROR_SUCCESS)
            RegCloseKey(h);
        for (const SavedValue& v : k.values)
            writeValue(root, k.path, v);
    }
    return false;
}

void RegistryTransaction::Commit()
{
    done_ = true;
    // With the entries gone the changes can no longer be taken back, and the destructor leaves
    // them in place.
    undo_->clear();
}

void RegistryTransaction::Rollback()
{
    // Newest change first. If a value went from "a" to "b" and then to "c", undoing writes "b" and
    // then "a"; in the other order "b" would remain.
    for (auto it = undo_->rbegin(); it != undo_->rend(); ++it) {
        switch (it->kind) {
        // A key with sub-keys cannot be deleted this way. The reverse order removes the keys
        // created below it first.
        case Undo::RemoveKey: RegDeleteKeyA(it->root, it->path.c_str()); break;
        case Undo::RestoreValue: writeValue(it->root, it->path, it->value); break;
        case Undo::RemoveValue: deleteValue(it->root, it->path, it->value.name); break;
        case Undo::RestoreTree:
            for (const SavedKey& k : it->tree) {
                HKEY h;
                if (RegCreateKeyExA(it->root, k.path.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &h, nullptr) ==
                    ERROR_SUCCESS)
                    RegCloseKey(h);
                for (const SavedValue& v : k.values)
                    writeValue(it->root, k.path, v);
            }
            break;
        }
    }
    undo_->clear();
    // Stops the destructor from rolling back again. The flag is not reset here or in Commit, so
    // changes made afterwards would not be undone automatically; use a new transaction for them.
    done_ = true;
}

LoadedTypeLibrary::~LoadedTypeLibrary()
{
    // The type data was obtained from the loaded module, so pointers to it must not be used after
    // this.
    if (module_)
        FreeLibrary(module_);
}

HRESULT LoadedTypeLibrary::Load(const std::string& path)
{
    if (module_)
        FreeLibrary(module_);
    // Cleared along with the old module, as it pointed to data obtained from it. A failed load
    // therefore leaves no library, not the previous one.
    lib_ = nullptr;
    module_ = LoadLibraryA(path.c_str());
    if (!module_)
        return TYPE_E_CANTLOADLIBRARY;
    // A type library is a shared library exporting this function, which returns the data. A module
    // without it, or one that returns null, is unloaded again and reported like a missing file.
    auto data = reinterpret_cast<TypeLibraryDataFunction>(GetProcAddress(module_, "KaxTypeLibraryData"));
    lib_ = data ? data() : nullptr;
    if (!lib_) {
        FreeLibrary(module_);
        module_ = nullptr;
        return TYPE_E_CANTLOADLIBRARY;
    }
    return S_OK;
}

std::string ModulePathOf(const void* address)
{
    Dl_info info{};
    // Any address inside a loaded module will do; the result is empty when it belongs to none.
    if (!dladdr(address, &info) || !info.dli_fname)
        return std::string();
    return info.dli_fname;
}

std::string ModuleFolder(const std::string& modulePath)
{
    size_t cut = modulePath.find_last_of("\\/:");
    // The separator stays, so a file name can be appended directly: "/opt/app/x.so" gives
    // "/opt/app/". A bare file name gives an empty string.
    return cut == std::string::npos ? std::string() : modulePath.substr(0, cut + 1);
}

namespace {
// Numbers are not padded: 1 and 0 give "1.0". Registering and unregistering both build key names
// with this, so the form must stay the same.
std::string versionText(WORD major, WORD minor) { return std::to_string(major) + "." + std::to_string(minor); }
} // namespace

bool RegisterControlClass(RegistryTransaction& tx, const std::string& modulePath, const ControlClass& c)
{
    const std::string clsid = GuidToString(c.clsid);
    const std::string key = "CLSID\\" + clsid;
    // The chain stops at the first failure and returns false without cleaning up. Earlier writes
    // remain recorded in tx, and committing or undoing is left to the caller.
    bool ok = tx.SetString(HKEY_CLASSES_ROOT, key, nullptr, c.typeName) &&
              tx.SetString(HKEY_CLASSES_ROOT, key + "\\InprocServer32", nullptr, modulePath) &&
              tx.SetString(HKEY_CLASSES_ROOT, key + "\\ProgID", nullptr, c.progId) &&
              tx.CreateKey(HKEY_CLASSES_ROOT, key + "\\Control") &&
              tx.SetString(HKEY_CLASSES_ROOT, key + "\\ToolboxBitmap32", nullptr,
                           modulePath + ", " + std::to_string(c.toolboxBitmapId)) &&
              tx.SetString(HKEY_CLASSES_ROOT, key + "\\MiscStatus", nullptr, "0") &&
              tx.SetString(HKEY_CLASSES_ROOT, key + "\\MiscStatus\\1", nullptr, std::to_string(c.miscStatus)) &&
              tx.SetString(HKEY_CLASSES_ROOT, key + "\\TypeLib", nullptr, GuidToString(c.libid)) &&
              tx.SetString(HKEY_CLASSES_ROOT, key + "\\Version", nullptr,
                           versionText(c.majorVersion, c.minorVersion)) &&
              tx.SetString(HKEY_CLASSES_ROOT, c.progId, nullptr, c.typeName) &&
              tx.SetString(HKEY_CLASSES_ROOT, c.progId + "\\CLSID", nullptr, clsid);
    // A named value beside the module path, which is the default value of the same key.
    if (ok && (c.regFlags & AFXREG_APARTMENT))
        ok = tx.SetString(HKEY_CLASSES_ROOT, key + "\\InprocServer32", "ThreadingModel", "Apartment");
    // Here the presence of the key is the information; it holds no value. It is set under both the
    // class and its ProgID.
    if (ok && (c.regFlags & AFXREG_INSERTABLE))
        ok = tx.CreateKey(HKEY_CLASSES_ROOT, key + "\\Insertable") &&
             tx.CreateKey(HKEY_CLASSES_ROOT, c.progId + "\\Insertable");
    return ok;
}

bool RegisterPropertyPageClass(RegistryTransaction& tx, const std::string& modulePath, REFCLSID clsid,
                               const std::string& typeName)
{
    const std::string key = "CLSID\\" + GuidToString(clsid);
    // A page needs only its name, module and threading model; it has no ProgID, so it is removed
    // with an empty progId.
    return tx.SetString(HKEY_CLASSES_ROOT, key, nullptr, typeName) &&
           tx.SetString(HKEY_CLASSES_ROOT, key + "\\InprocServer32", nullptr, modulePath) &&
           tx.SetString(HKEY_CLASSES_ROOT, key + "\\InprocServer32", "ThreadingModel", "Apartment");
}

bool UnregisterClass(RegistryTransaction& tx, REFCLSID clsid, const std::string& progId)
{
    // Deletes whole trees, including sub-keys added by others. A class that is not registered
    // counts as success, so unregistering twice works.
    if (!tx.DeleteTree(HKEY_CLASSES_ROOT, "CLSID\\" + GuidToString(clsid)))
        return false;
    return progId.empty() || tx.DeleteTree(HKEY_CLASSES_ROOT, progId);
}

bool RegisterTypeLib(RegistryTransaction& tx, const TypeLibrary& lib, const std::string& libraryPath,
                     const std::string& helpDir)
{
    // Each version has its own key below the library identifier, so several versions can be
    // registered side by side.
    const std::string libid = GuidToString(lib.libid);
    const std::string key = "TypeLib\\" + libid + "\\" + versionText(lib.majorVersion, lib.minorVersion);
    bool ok = tx.SetString(HKEY_CLASSES_ROOT, key, nullptr, lib.helpString) &&
              tx.SetString(HKEY_CLASSES_ROOT, key + "\\0\\linux64", nullptr, libraryPath) &&
              tx.SetString(HKEY_CLASSES_ROOT, key + "\\FLAGS", nullptr, "0") &&
              tx.SetString(HKEY_CLASSES_ROOT, key + "\\HELPDIR", nullptr, helpDir);
    for (const DispInterface& itf : lib.interfaces) {
        const std::string ikey = "Interface\\" + GuidToString(itf.iid);
        // Once ok is false the remaining rounds write nothing. Each interface entry points back to
        // the library and version that describe it.
        ok = ok && tx.SetString(HKEY_CLASSES_ROOT, ikey, nullptr, itf.name) &&
             tx.SetString(HKEY_CLASSES_ROOT, ikey + "\\TypeLib", nullptr, libid) &&
             tx.SetString(HKEY_CLASSES_ROOT, ikey + "\\TypeLib", "Version",
                          versionText(lib.majorVersion, lib.minorVersion));
    }
    return ok;
}

bool UnregisterTypeLib(RegistryTransaction& tx, const TypeLibrary& lib)
{
    const std::string base = "TypeLib\\" + GuidToString(lib.libid);
    // Only this version's tree is removed here; other versions under the same identifier stay.
    if (!tx.DeleteTree(HKEY_CLASSES_ROOT, base + "\\" + versionText(lib.majorVersion, lib.minorVersion)))
        return false;
    // The library's key goes with its last version.
    HKEY k;
    if (RegOpenKeyExA(HKEY_CLASSES_ROOT, base.c_str(), 0, KEY_READ, &k) == ERROR_SUCCESS) {
        char name[256];
        DWORD len = sizeof name;
        // One sub-key at index 0 is enough to keep the parent. With 1.0 and 2.0 registered,
        // removing 1.0 still finds 2.0; removing 2.0 later finds nothing, and the parent goes as
        // well.
        bool more = RegEnumKeyExA(k, 0, name, &len, nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS;
        RegCloseKey(k);
        if (!more && !tx.DeleteTree(HKEY_CLASSES_ROOT, base))
            return false;
    }
    for (const DispInterface& itf : lib.interfaces)
        if (!tx.DeleteTree(HKEY_CLASSES_ROOT, "Interface\\" + GuidToString(itf.iid)))
            return false;
    return true;
}

const DispInterface* TypeLibrary::Find(REFIID iid) const
{
    for (const DispInterface& i : interfaces)
        if (IsEqualGUID(i.iid, iid))
            return &i;
    return nullptr;
}

HRESULT TypeLibrary::GetIDOfName(REFIID iid, const std::string& name, DISPID* id) const
{
    if (!id)
        return E_POINTER;
    *id = DISPID_UNKNOWN;
    // Names are unique per interface, not per library, so the interface is found first.
    const DispInterface* itf = Find(iid);
    if (!itf)
        return DISP_E_UNKNOWNNAME;
    // Letter case is ignored, as automation clients expect. If two names differ only in case, the
    // first in the list wins.
    for (const DispProperty& p : itf->properties)
        if (strcasecmp(p.name.c_str(), name.c_str()) == 0) {
            *id = p.id;
            return S_OK;
        }
    return DISP_E_UNKNOWNNAME;
}

} // namespace kaxcom
