#pragma once
// The seam between the value objects and the kernel object (gKernel, kaxCoreKernel), which links
// in above them. The kernel installs itself here when it is built; until then there is no global
// kernel, so materials take no texture locks and texture ids resolve to none. Tests install a
// stand-in: a kernel pointer of their own and the texture manager it answers.
class kaxCoreKernel;
class kaxTextureManager;

struct kaxKernelLink {
    // gKernel: the first kernel constructed in the process; null before.
    kaxCoreKernel *(*global)() = nullptr;
    // kaxCoreKernel::RefTextureManager of a kernel.
    kaxTextureManager *(*texture_manager)(kaxCoreKernel *kernel) = nullptr;
};

// Replaces the installed link (an empty link removes it).
void kaxSetKernelLink(kaxKernelLink const &link);
// gKernel through the link; null when none is installed.
kaxCoreKernel *kaxGlobalKernel();
// The kernel's texture manager through the link; null without kernel or link.
kaxTextureManager *kaxKernelTextureManager(kaxCoreKernel *kernel);
