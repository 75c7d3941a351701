/*
 * Keeps the installed link and the kernel at work in two process-wide variables; each scope saves
 * the previous kernel and puts it back when it ends.
 */
#include "kaxKernelLink.h"

namespace {
kaxKernelLink g_link;
kaxCoreKernel *g_atWork = nullptr;
} // namespace

kaxKernelAtWork::kaxKernelAtWork(kaxCoreKernel *kernel) : m_before(g_atWork)
{
    if (kernel)
        g_atWork = kernel;
}

kaxKernelAtWork::~kaxKernelAtWork()
{
    g_atWork = m_before;
}

void kaxSetKernelLink(kaxKernelLink const &link)
{
    g_link = link;
}

kaxCoreKernel *kaxGlobalKernel()
{
    // Without a texture manager function in the link, the kernel at work is passed over.
    if (g_atWork && g_link.texture_manager)
        return g_atWork;
    return g_link.global ? g_link.global() : nullptr;
}

kaxTextureManager *kaxKernelTextureManager(kaxCoreKernel *kernel)
{
    return kernel && g_link.texture_manager ? g_link.texture_manager(kernel) : nullptr;
}
