#pragma once
// Gives the drawing context what it needs of the box layer: window options and size, the frame
// walk over a window's scene box, the scene's fog, the kernel's default font.
void kaxInstallDrawLink();
