#pragma once
// A small picture of an image: the image stretched over the control inside a one-pixel frame,
// optionally mirrored. A disabled control shows its frame crossed out. The image is turned into a
// device bitmap once, when it is set, and only stretched at each paint.
#include "afxwin.h"

#include <memory>

class kaxPrivateBitmap;

class DrawImageCtrl : public CWnd {
public:
    DrawImageCtrl() = default;
    ~DrawImageCtrl() override;

    // Replaces the image shown (24 or 32 bits a pixel, rows bottom-up as the image keeps them, blue
    // first); null removes it, and so does an image that cannot be shown. The image is not kept.
    // Removing repaints at once; a new image waits for the caller to invalidate.
    void SetBitmap(kaxPrivateBitmap const *image);
    bool HasBitmap() const { return m_bitmap != nullptr; }
    void SetFlipLR(bool on) { m_flipLR = on; }
    void SetFlipTB(bool on) { m_flipTB = on; }
    bool GetFlipLR() const { return m_flipLR; }
    bool GetFlipTB() const { return m_flipTB; }
    void SetEnabled(bool on);
    bool GetEnabled() const { return m_enabled; }

    // Draws the control at its size into any context.
    void Paint(HDC dc, int width, int height) const;

protected:
    afx_msg int OnCreate(LPCREATESTRUCT cs);
    afx_msg BOOL OnEraseBkgnd(CDC *dc);
    afx_msg void OnSize(UINT type, int cx, int cy);
    afx_msg void OnPaint();
    afx_msg void OnDestroy();
    DECLARE_MESSAGE_MAP()

private:
    void dropBitmap();

    HBITMAP m_bitmap = nullptr;
    bool m_enabled = true;
    bool m_flipLR = false;
    bool m_flipTB = false;
    int m_width = 0;
    int m_height = 0;
};

// The pixels of a 24- or 32-bit image with each row widened to a multiple of four bytes, as a
// device-independent bitmap reads them; false for an image that cannot be read that way.
bool PadImageRows(kaxPrivateBitmap const &image, std::unique_ptr<unsigned char[]> &rows, size_t &bytes);
