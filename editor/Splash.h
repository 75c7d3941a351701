#pragma once
// The splash window: the splash bitmap over the main frame, topmost, for two seconds or until a
// key or mouse button is pressed.
#include "afxwin.h"

class CSplashWnd : public CWnd {
public:
    ~CSplashWnd() override;
    static void SetSplashEnabled(bool enabled);
    static void ShowSplash(CWnd *frame);
    // True when the message hid the splash (it is then not passed on).
    static bool FilterAppMessage(MSG *msg);
    static CSplashWnd *Current() { return _splash; }

protected:
    CSplashWnd() = default;
    BOOL Create(CWnd *owner);
    void HideSplash();
    void PostNcDestroy() override;
    afx_msg int OnCreate(LPCREATESTRUCT cs);
    afx_msg void OnPaint();
    afx_msg void OnTimer(UINT_PTR id);
    DECLARE_MESSAGE_MAP()

private:
    CBitmap m_bitmap;
    static bool _enabled;
    static CSplashWnd *_splash;
};
