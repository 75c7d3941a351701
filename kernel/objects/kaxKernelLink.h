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
// The kernel whose textures value objects and shapes lock: the kernel at work (below) while one
// is, else gKernel through the link; null when none is installed.
kaxCoreKernel *kaxGlobalKernel();

// A kernel at work for the life of the object: a process may run several kernels (one per viewer
// control), each with a texture manager of its own, and the materials a kernel's serializer reads
// or its boxes take with them must lock and unlock their textures in that kernel's manager. Scopes
// nest; a null kernel leaves the one at work as it is.
class kaxKernelAtWork {
public:
    explicit kaxKernelAtWork(kaxCoreKernel *kernel);
    ~kaxKernelAtWork();
    kaxKernelAtWork(kaxKernelAtWork const &) = delete;
    kaxKernelAtWork &operator=(kaxKernelAtWork const &) = delete;

private:
    kaxCoreKernel *m_before;
};
// The kernel's texture manager through the link; null without kernel or link.
kaxTextureManager *kaxKernelTextureManager(kaxCoreKernel *kernel);
