// The control module: its module object, the class factories of the control and its property page,
// and their registration. The four module entry points and the type data export are C functions.
#ifndef LULOPANE_APP_H
#define LULOPANE_APP_H

#include "kaxComRegister.h"

class CLulopaneApp {
public:
    BOOL InitInstance();
    int ExitInstance();
    // Live objects, live factories and LockServer calls of the module's classes.
    kaxcom::ModuleLock& RefModuleLock() { return m_lock; }
    // The lock count of the module's other object map (which holds no class).
    LONG AtlLockCount() const { return m_atlLock.Count(); }

private:
    kaxcom::ModuleLock m_lock;
    kaxcom::ModuleLock m_atlLock;
    bool m_atlInitialized = false;
};

CLulopaneApp& LulopaneApp();

// Registers (or removes) the control class, its ProgID and its type library reference.
struct CLulopaneCtrlFactory {
    static bool UpdateRegistry(kaxcom::RegistryTransaction& tx, const std::string& modulePath, bool reg);
};
struct CLulopanePropPageFactory {
    static bool UpdateRegistry(kaxcom::RegistryTransaction& tx, const std::string& modulePath, bool reg);
};

extern "C" {
HRESULT DllRegisterServer();
HRESULT DllUnregisterServer();
HRESULT DllCanUnloadNow();
HRESULT DllGetClassObject(REFCLSID rclsid, REFIID riid, void** ppv);
const kaxcom::TypeLibrary* KaxTypeLibraryData();
}

#endif
