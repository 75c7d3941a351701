#pragma once
// The kernel the Win32 hosts create.
// Headless part: the first initialisation (install folder, PATH, box-class catalogue, default
// font from the registry). The OpenGL kernel windows, the Win32 event generator and the sharing
// of drawing resources come with the window layer; until then windows are plain kernel windows
// and no event generator exists.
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
