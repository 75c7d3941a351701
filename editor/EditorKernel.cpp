#include "EditorKernel.h"

#include <new>

#include "kaxWin32CoreKernel.h"

namespace {
kaxCoreKernel *g_kernel = nullptr;
}

kaxCoreKernel *GetKernel()
{
    if (!g_kernel) {
        g_kernel = new (std::nothrow) kaxWin32CoreKernel();
        // The result is looked at where it matters: the default scene initialises again.
        if (g_kernel)
            g_kernel->Initialize();
    }
    return g_kernel;
}

void ReleaseKernel()
{
    delete g_kernel;
    g_kernel = nullptr;
}

kaxCoreKernel *PeekKernel()
{
    return g_kernel;
}
