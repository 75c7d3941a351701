#include "kaxKernelLink.h"

namespace {
kaxKernelLink g_link;
}

void kaxSetKernelLink(kaxKernelLink const &link)
{
    g_link = link;
}

kaxCoreKernel *kaxGlobalKernel()
{
    return g_link.global ? g_link.global() : nullptr;
}

kaxTextureManager *kaxKernelTextureManager(kaxCoreKernel *kernel)
{
    return kernel && g_link.texture_manager ? g_link.texture_manager(kernel) : nullptr;
}
