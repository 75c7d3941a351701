#pragma once
// The kernel the Win32 hosts create: OpenGL kernel windows sharing the first window's lists, the
// Win32 event generator, and the first initialisation (install folder, PATH, box-class
// catalogue, default font from the registry).
#include "kaxCoreKernel.h"

class kaxWin32CoreKernel : public kaxCoreKernel {
public:
    kaxWin32CoreKernel();
    ~kaxWin32CoreKernel() override = default;

protected:
    kaxWindow *createWindow() override;
    kaxEventGenerator *createEventGenerator() override;
    void shareDrawResource(kaxWindow *window) override;
    bool onInitialize() override;
};
