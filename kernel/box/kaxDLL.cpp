/*
 * Loads a plug-in library when it is first needed and makes boxes through a factory it exports.
 * Both lookups go through Load, which does nothing while a module is held, so callers need not
 * load first.
 */
#include "kaxDLL.h"

kaxDLL::kaxDLL(StrPtr const &path) : m_path(128u)
{
    m_path = path;
}

bool kaxDLL::Load()
{
    if (!m_module)
        m_module = LoadLibraryA(m_path);
    return m_module != nullptr;
}

bool kaxDLL::Free()
{
    if (!m_module)
        return true;
    if (!FreeLibrary(m_module))
        return false;
    // Reached only after a successful unload; the factory pointed into that module, so it is
    // dropped as well.
    m_module = nullptr;
    m_factory = nullptr;
    return true;
}

void *kaxDLL::GetProcAdress(StrPtr const &name)
{
    if (!Load())
        return nullptr;
    return reinterpret_cast<void *>(GetProcAddress(m_module, name));
}

bool kaxDLL::SetCreateFunctionAddress(StrPtr const &className)
{
    if (!Load())
        return false;
    StrPtr exportName("CreateInstanceOf");
    exportName += className;
    m_factory = reinterpret_cast<Factory>(GetProcAddress(m_module, exportName));
    return m_factory != nullptr;
}

kaxSimpleBox *kaxDLL::CreateInstance(StrPtr const &className, kaxCoreKernel const *kernel)
{
    if (!m_factory && !SetCreateFunctionAddress(className)) {
        Free();
        return nullptr;
    }
    return m_factory(const_cast<kaxCoreKernel *>(kernel));
}
