#pragma once
// The editor's horizontal slider: a plain track with three ticks or a colour-gradient track, a
// triangular thumb under it, painted from a cached bitmap. It takes over a track bar of a dialog
// layout (DDX_Control) and tells its parent by message.
#include "afxwin.h"

// To the parent: the slider moved (wParam the control id, lParam the position truncated).
#define RICHSLIDER_MOVED 122
// To the parent: the left button was released after a drag (no parameters).
#define RICHSLIDER_RELEASED 33978

class RichSlider : public CWnd {
public:
    RichSlider();
    ~RichSlider() override;

    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
    // Paints the control into the paint context of a WM_PAINT.
    virtual void DrawSlider(CDC* dc);

    void SetRange(float min, float max);
    void SetPos(float pos, bool notify);
    void SetStyle(int style) { m_nStyle = style; }
    // Style 1 only.
    void SetColors(COLORREF from, COLORREF to);
    void Enable(bool enabled);

    float GetPos() const { return m_fPos; }
    float GetMin() const { return m_fMin; }
    float GetMax() const { return m_fMax; }
    int GetStyle() const { return m_nStyle; }
    bool IsDragging() const { return m_bDragging; }
    bool IsEnabledSlider() const { return m_bEnabled; }
    int ThumbX() const { return m_xThumb; }
    bool HasCache() const { return m_pCache != nullptr; }

    int XFromPos(float pos);
    float PosFromX(int x);

protected:
    afx_msg void OnLButtonDown(UINT flags, CPoint point);
    afx_msg void OnMouseMove(UINT flags, CPoint point);
    afx_msg void OnLButtonUp(UINT flags, CPoint point);
    afx_msg void OnCaptureChanged(CWnd* wnd);
    afx_msg int OnCreate(LPCREATESTRUCT cs);
    afx_msg BOOL OnEraseBkgnd(CDC* dc);
    afx_msg void OnSize(UINT type, int cx, int cy);
    afx_msg void OnPaint();
    DECLARE_MESSAGE_MAP()

    int m_nStyle = 0;
    bool m_bDragging = false;
    bool m_bEnabled = true;
    int m_cx = 0;
    int m_cy = 0;
    float m_fMin = 0.0f;
    float m_fMax = 1.0f;
    float m_fPos = 0.0f;
    int m_xThumb = 5;
    COLORREF m_colorFrom;
    COLORREF m_colorTo;
    int m_dxGrab = 0;
    CBitmap* m_pCache = nullptr;

private:
    void Measure();
    void DropCache();
    void Redraw();
    void Render();
};
