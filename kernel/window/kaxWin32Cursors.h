#pragma once
// The kernel library's own cursors, compiled in and registered with the window system under the
// library's instance handle, as resources 105 (pointing hand) and 101 (grabbing hand).
#include "windows.h"

// The instance handle the kernel library's resources are found under.
HINSTANCE kaxKernelInstance();

// 0 the system arrow, 1 the pointing hand, 2 the grabbing hand: loaded on first use and kept for
// the process; null when the window system cannot give it.
HCURSOR kaxKernelCursor(int which);
