#pragma once
// One plug-in library: its path, its module once loaded and its box factory once resolved.
// The library stays loaded until Free; the destructor does not unload it.
#include "StrPtr.h"
#include "windows.h"

class kaxCoreKernel;
class kaxSimpleBox;

class kaxDLL {
public:
    // The exported factory: "CreateInstanceOf" followed by the class name.
    using Factory = kaxSimpleBox *(*)(kaxCoreKernel *kernel);

    explicit kaxDLL(StrPtr const &path);
    virtual ~kaxDLL() = default;
    kaxDLL(kaxDLL const &) = delete;
    kaxDLL &operator=(kaxDLL const &) = delete;

    bool Load();
    bool Free();
    bool IsLoaded() const { return m_module != nullptr; }
    HMODULE RefHInstance() const { return m_module; }
    StrPtr GetDLLPath() const { return m_path; }
    // Loads the library and looks up the export; null when either fails.
    void *GetProcAdress(StrPtr const &name);
    // A new box from the library's factory for the class; null (and the library unloaded) when
    // the library lacks the factory.
    kaxSimpleBox *CreateInstance(StrPtr const &className, kaxCoreKernel const *kernel);

protected:
    bool SetCreateFunctionAddress(StrPtr const &className);

private:
    StrPtr m_path;
    HMODULE m_module = nullptr;
    Factory m_factory = nullptr;
};
