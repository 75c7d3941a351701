// Registration of a control module's classes and type library in the registry, and the type
// library itself as plain data that dispatch and registration read.
#ifndef KAX_PLATFORM_COMREGISTER_H
#define KAX_PLATFORM_COMREGISTER_H

#include "kaxCom.h"

#include <string>
#include <vector>

namespace kaxcom {

struct DispProperty {
    std::string name;
    DISPID id;
    VARTYPE type;
};

struct DispInterface {
    IID iid;
    std::string name;
    std::string helpString;
    std::vector<DispProperty> properties;
};

struct CoClass {
    CLSID clsid;
    std::string name;
    std::string helpString;
    IID defaultInterface;
    IID sourceInterface;
};

struct TypeLibrary {
    GUID libid;
    WORD majorVersion;
    WORD minorVersion;
    std::string name;
    std::string helpFile;
    std::string helpString;
    std::vector<DispInterface> interfaces;
    CoClass coclass;

    const DispInterface* Find(REFIID iid) const;
    // The dispatch id of a member of the interface iid; names compare without regard to case.
    // Unknown interface or name: DISP_E_UNKNOWNNAME, and *id is DISPID_UNKNOWN.
    HRESULT GetIDOfName(REFIID iid, const std::string& name, DISPID* id) const;
};

// Everything one registration writes or removes, applied as it goes and undone together when it
// is not committed: a failing step leaves the registry as it was before the first.
class RegistryTransaction {
public:
    RegistryTransaction();
    ~RegistryTransaction();
    RegistryTransaction(const RegistryTransaction&) = delete;
    RegistryTransaction& operator=(const RegistryTransaction&) = delete;

    // Creates the key path below root (and the keys above it) and sets a string value; a null or
    // empty valueName sets the key's default value.
    bool SetString(HKEY root, const std::string& path, const char* valueName, const std::string& value);
    bool CreateKey(HKEY root, const std::string& path);
    // Removes a key with everything below it; a missing key is no failure.
    bool DeleteTree(HKEY root, const std::string& path);
    // Keeps every change.
    void Commit();
    // Undoes every change made so far (also done by the destructor unless committed).
    void Rollback();

private:
    struct Undo;
    std::vector<Undo>* undo_;
    bool done_ = false;
};

struct ControlClass {
    CLSID clsid;
    std::string progId;
    std::string typeName;
    int toolboxBitmapId;
    DWORD regFlags;   // 1 insertable, 2 apartment threading
    DWORD miscStatus; // OLEMISC_* bits
    GUID libid;
    WORD majorVersion;
    WORD minorVersion;
};

#define AFXREG_INSERTABLE 0x0001
#define AFXREG_APARTMENT 0x0002

// The keys of an in-process control class (module path as its server), its ProgID and its type
// library reference.
bool RegisterControlClass(RegistryTransaction& tx, const std::string& modulePath, const ControlClass& c);
// The keys of a property page class.
bool RegisterPropertyPageClass(RegistryTransaction& tx, const std::string& modulePath, REFCLSID clsid,
                               const std::string& typeName);
// Removes a class and, when progId is not empty, its ProgID.
bool UnregisterClass(RegistryTransaction& tx, REFCLSID clsid, const std::string& progId);
// The type library's keys (its file, help folder and dispatch interfaces).
bool RegisterTypeLib(RegistryTransaction& tx, const TypeLibrary& lib, const std::string& libraryPath,
                     const std::string& helpDir);
bool UnregisterTypeLib(RegistryTransaction& tx, const TypeLibrary& lib);

#define TYPE_E_CANTLOADLIBRARY ((HRESULT)0x80029C4AL)

// The type data a module file carries (the data its export "KaxTypeLibraryData" answers), loaded
// from the file; the module stays loaded while the holder lives.
class LoadedTypeLibrary {
public:
    LoadedTypeLibrary() = default;
    ~LoadedTypeLibrary();
    LoadedTypeLibrary(const LoadedTypeLibrary&) = delete;
    LoadedTypeLibrary& operator=(const LoadedTypeLibrary&) = delete;
    // TYPE_E_CANTLOADLIBRARY when the file cannot be loaded or carries no type data.
    HRESULT Load(const std::string& path);
    const TypeLibrary* Get() const { return lib_; }

private:
    HMODULE module_ = nullptr;
    const TypeLibrary* lib_ = nullptr;
};
typedef const TypeLibrary* (*TypeLibraryDataFunction)();

// The path of the loaded module file (library or program) that holds the address; empty when none.
std::string ModulePathOf(const void* address);

// The help folder of a module path: up to and including its last '\\', '/' or ':'.
std::string ModuleFolder(const std::string& modulePath);

} // namespace kaxcom

#endif
