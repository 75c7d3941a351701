/*
 * Puts one bitmap window in front of the editor and takes it down again. ShowSplash makes the
 * window and keeps it in _splash, which also stops a second one while the first is up. The timer
 * and FilterAppMessage both end in HideSplash; destroying the window then leads to PostNcDestroy,
 * which deletes the object, and the destructor clears _splash. SetSplashEnabled(true) has to come
 * before ShowSplash, because the flag starts as false.
 */
#include "Splash.h"

#include "Resource.h"

bool CSplashWnd::_enabled = false;
CSplashWnd *CSplashWnd::_splash = nullptr;

BEGIN_MESSAGE_MAP(CSplashWnd, CWnd)
ON_WM_CREATE()
ON_WM_PAINT()
ON_WM_TIMER()
END_MESSAGE_MAP()

CSplashWnd::~CSplashWnd()
{
    if (_splash == this)
        _splash = nullptr;
}

void CSplashWnd::SetSplashEnabled(bool enabled)
{
    _enabled = enabled;
}

void CSplashWnd::ShowSplash(CWnd *frame)
{
    if (!_enabled || _splash)
        return;
    _splash = new CSplashWnd;
    // If the failed creation already ran PostNcDestroy, the object is gone and _splash is null, so
    // the delete does nothing; after a failed bitmap load it frees the object.
    if (!_splash->Create(frame))
        delete _splash; // the destructor clears the pointer
    else
        _splash->UpdateWindow();
}

BOOL CSplashWnd::Create(CWnd *owner)
{
    if (!m_bitmap.LoadBitmap(IDB_SPLASH))
        return FALSE;
    BITMAP bm{};
    m_bitmap.GetBitmap(&bm);
    char const *cls = AfxRegisterWndClass(0, ::LoadCursorA(nullptr, IDC_ARROW));
    if (!CreateEx(0, cls, nullptr, WS_POPUP | WS_VISIBLE, 0, 0, bm.bmWidth, bm.bmHeight,
                  owner ? owner->GetSafeHwnd() : nullptr, nullptr))
        return FALSE;
    SetWindowPos(&wndTopMost, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    return TRUE;
}

int CSplashWnd::OnCreate(LPCREATESTRUCT cs)
{
    if (CWnd::OnCreate(cs) == -1)
        return -1;
    CenterWindow();
    SetTimer(1, 2000);
    return 0;
}

void CSplashWnd::OnPaint()
{
    CPaintDC dc(this);
    CDC memory;
    if (!memory.CreateCompatibleDC(&dc))
        return;
    BITMAP bm{};
    m_bitmap.GetBitmap(&bm);
    CBitmap *old = memory.SelectObject(&m_bitmap);
    dc.BitBlt(0, 0, bm.bmWidth, bm.bmHeight, &memory, 0, 0, SRCCOPY);
    memory.SelectObject(old);
}

void CSplashWnd::OnTimer(UINT_PTR)
{
    HideSplash();
}

void CSplashWnd::HideSplash()
{
    // The object deletes itself during this call, so nothing after it may touch a member.
    DestroyWindow();
    if (CWnd *main = AfxGetMainWnd())
        main->UpdateWindow();
}

void CSplashWnd::PostNcDestroy()
{
    delete this;
}

bool CSplashWnd::FilterAppMessage(MSG *msg)
{
    if (!_splash || !msg)
        return false;
    switch (msg->message) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
    case WM_NCLBUTTONDOWN:
    case WM_NCRBUTTONDOWN:
    case WM_NCMBUTTONDOWN:
        _splash->HideSplash();
        return true;
    default:
        return false;
    }
}
