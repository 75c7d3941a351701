#pragma once
// Small pieces the colour picker and the scene-environment dialog share.
#include <cmath>
#include <cstdint>
#include <initializer_list>

#include "afxwin.h"

// Registers the layouts of the colour picker and the scene-environment dialog (once; later calls
// do nothing).
void RegisterColorDialogTemplates();

// A number truncated towards zero; what no int holds (not a number, out of range) gives 0.
inline int TruncatedInt(float x)
{
    return std::isfinite(x) && std::fabs(x) < 2147483520.0f ? int(x) : 0;
}

// The low byte of a number truncated towards zero.
inline BYTE LowByteOf(float x)
{
    return std::isfinite(x) && std::fabs(x) < 9.2e18f ? BYTE(static_cast<std::int64_t>(x) & 0xFF) : 0;
}

// The header of a 32-bit top-down picture of the given size (pixels 0x00RRGGBB, no palette).
inline BITMAPINFO TopDown32(int width, int height)
{
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    return info;
}

// Fixes the dialog's tab order: each control in turn becomes the last of its siblings.
inline void SetTabOrder(CWnd &dialog, std::initializer_list<int> ids)
{
    for (int id : ids)
        if (CWnd *control = dialog.GetDlgItem(id))
            control->SetWindowPos(&CWnd::wndBottom, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}
