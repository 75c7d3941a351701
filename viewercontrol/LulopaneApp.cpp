#include "LulopaneApp.h"

#include "LulopaneCtrl.h"
#include "LulopaneIds.h"
#include "LulopanePropPage.h"
#include "LulopaneResources.h"

#include <mutex>

#define LULOPANE_EXPORT __attribute__((visibility("default")))

namespace {

CLulopaneApp theApp;

// The module object starts when the library is loaded and ends when it is unloaded.
struct ModuleLifetime {
    ModuleLifetime() { theApp.InitInstance(); }
    ~ModuleLifetime() { theApp.ExitInstance(); }
} lifetime;

const char kCtrlProgId[] = "LULOPANE.LulopaneCtrl.1";

std::string modulePath() { return kaxcom::ModulePathOf(reinterpret_cast<const void*>(&DllGetClassObject)); }

HRESULT createControl(kaxcom::ModuleLock* module, REFIID riid, void** ppv)
{
    CLulopaneCtrl* ctrl = CLulopaneCtrl::Create(module);
    if (!ctrl)
        return E_OUTOFMEMORY;
    HRESULT hr = ctrl->InternalQueryInterface(riid, ppv);
    ctrl->InternalRelease();
    return hr;
}

HRESULT createPropPage(kaxcom::ModuleLock* module, REFIID riid, void** ppv)
{
    return CLulopanePropPage::Create(module, riid, ppv);
}

const kaxcom::ClassEntry kClasses[] = {
    {&CLSID_Lulopane, &createControl},
    {&CLSID_LulopanePropPage, &createPropPage},
};

bool updateRegistryAll(kaxcom::RegistryTransaction& tx, const std::string& path, bool reg)
{
    return CLulopaneCtrlFactory::UpdateRegistry(tx, path, reg) &&
           CLulopanePropPageFactory::UpdateRegistry(tx, path, reg);
}

// The type library as a registration tool finds it: in the module file, else in the file of the
// same name with the extension ".tlb".
HRESULT loadModuleTypeLib(const std::string& path, kaxcom::LoadedTypeLibrary& out)
{
    HRESULT hr = out.Load(path);
    if (SUCCEEDED(hr))
        return hr;
    size_t slash = path.find_last_of("\\/:");
    size_t dot = path.find_last_of('.');
    std::string tlb = (dot == std::string::npos || (slash != std::string::npos && dot < slash)) ? path
                                                                                               : path.substr(0, dot);
    return out.Load(tlb + ".tlb");
}

// The other object map's class-factory lock; its map is empty, so nothing is ever made under it.
std::mutex g_atlFactoryLock;

} // namespace

CLulopaneApp& LulopaneApp() { return theApp; }

BOOL CLulopaneApp::InitInstance()
{
    std::lock_guard<std::mutex> guard(g_atlFactoryLock);
    m_atlInitialized = true;
    return TRUE;
}

int CLulopaneApp::ExitInstance()
{
    std::lock_guard<std::mutex> guard(g_atlFactoryLock);
    m_atlInitialized = false;
    return 0;
}

bool CLulopaneCtrlFactory::UpdateRegistry(kaxcom::RegistryTransaction& tx, const std::string& path, bool reg)
{
    if (!reg)
        return kaxcom::UnregisterClass(tx, CLSID_Lulopane, kCtrlProgId);
    kaxcom::ControlClass c{CLSID_Lulopane,
                           kCtrlProgId,
                           LulopaneLoadString(IDS_LULOPANE),
                           IDB_LULOPANE,
                           AFXREG_INSERTABLE | AFXREG_APARTMENT,
                           kLulopaneMiscStatus,
                           LIBID_LULOPANELib,
                           kLulopaneLibMajor,
                           kLulopaneLibMinor};
    return kaxcom::RegisterControlClass(tx, path, c);
}

bool CLulopanePropPageFactory::UpdateRegistry(kaxcom::RegistryTransaction& tx, const std::string& path, bool reg)
{
    if (!reg)
        return kaxcom::UnregisterClass(tx, CLSID_LulopanePropPage, "");
    return kaxcom::RegisterPropertyPageClass(tx, path, CLSID_LulopanePropPage, LulopaneLoadString(IDS_LULOPANE_PPG));
}

// Registration runs as one transaction: a failing step takes back what the steps before it wrote.
extern "C" LULOPANE_EXPORT HRESULT DllRegisterServer()
{
    const std::string path = modulePath();
    const std::string helpDir = kaxcom::ModuleFolder(path);
    kaxcom::RegistryTransaction tx;
    if (path.empty() || !kaxcom::RegisterTypeLib(tx, LulopaneTypeLibrary(), path, helpDir))
        return SELFREG_E_TYPELIB;
    if (!updateRegistryAll(tx, path, true))
        return SELFREG_E_CLASS;
    kaxcom::LoadedTypeLibrary loaded;
    HRESULT hr = loadModuleTypeLib(path, loaded);
    if (FAILED(hr))
        return hr;
    if (!kaxcom::RegisterTypeLib(tx, *loaded.Get(), path, helpDir))
        return TYPE_E_REGISTRYACCESS;
    tx.Commit();
    return S_OK;
}

extern "C" LULOPANE_EXPORT HRESULT DllUnregisterServer()
{
    const std::string path = modulePath();
    kaxcom::RegistryTransaction tx;
    if (!kaxcom::UnregisterTypeLib(tx, LulopaneTypeLibrary()))
        return SELFREG_E_TYPELIB;
    if (!updateRegistryAll(tx, path, false))
        return SELFREG_E_CLASS;
    kaxcom::LoadedTypeLibrary loaded;
    if (SUCCEEDED(loadModuleTypeLib(path, loaded)) && !kaxcom::UnregisterTypeLib(tx, *loaded.Get()))
        return TYPE_E_REGISTRYACCESS;
    tx.Commit();
    return S_OK;
}

extern "C" LULOPANE_EXPORT HRESULT DllCanUnloadNow()
{
    return kaxcom::CanUnloadNow(theApp.RefModuleLock()) == S_OK && theApp.AtlLockCount() == 0 ? S_OK : S_FALSE;
}

extern "C" LULOPANE_EXPORT HRESULT DllGetClassObject(REFCLSID rclsid, REFIID riid, void** ppv)
{
    // The module's own classes first; the other object map is empty, which gives the same answers
    // for anything else (E_POINTER without an out pointer, else CLASS_E_CLASSNOTAVAILABLE).
    return kaxcom::GetClassObject(theApp.RefModuleLock(), kClasses, sizeof kClasses / sizeof kClasses[0], rclsid,
                                  riid, ppv);
}

extern "C" LULOPANE_EXPORT const kaxcom::TypeLibrary* KaxTypeLibraryData() { return &LulopaneTypeLibrary(); }
