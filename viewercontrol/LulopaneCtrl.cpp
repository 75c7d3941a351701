/*
 * Shows a scene in a control window through a kernel the control owns, and carries the scene's
 * text in and out of the container's stream. Text reaches the screen in two steps: ReadSceneFile
 * or Serialize stores it as pending, then OnCreate or the change to user mode hands it to
 * LoadSceneText, which swaps the kernel's root. WindowProc stands before the base class: it paints
 * the design picture, sets the mouse mode from the buttons and offers other messages to the
 * kernel. The kernel, window and scene pointers are cleared together, so code that can run without
 * a window tests them first.
 */
#include "LulopaneCtrl.h"

#include "LulopaneIds.h"
#include "LulopaneResources.h"
#include "kaxCipherScene.h"
#include "kaxPickElement.h"
#include "kaxSerializer.h"
#include "kaxSimpleSceneBox.h"
#include "kaxTextBufferIO.h"
#include "kaxWin32CoreKernel.h"
#include "kaxWindow.h"
#include "urlmon.h"

#include <GL/gl.h>

#include <cstring>
#include <new>

namespace {
const char kDefaultSceneClass[] = "StdPerspectiveSceneBox";
} // namespace

CLulopaneCtrl* CLulopaneCtrl::Create(kaxcom::ModuleLock* module)
{
    return new (std::nothrow) CLulopaneCtrl(module);
}

CLulopaneCtrl::CLulopaneCtrl(kaxcom::ModuleLock* module)
    : COleControl(module, CLSID_Lulopane, &LulopaneTypeLibrary(), kLulopaneMiscStatus)
{
    InitializeIIDs(&DIID__DLulopane, &DIID__DLulopaneEvents);
    // A failed allocation leaves a null kernel and the control still exists; OnCreate tries once
    // more, and WindowProc and LoadSceneText test for null.
    m_kernel = new (std::nothrow) kaxWin32CoreKernel();
    if (m_kernel)
        m_kernel->Initialize();
    m_designPicture = LulopaneLoadBitmap(IDB_DESIGN);
}

CLulopaneCtrl::~CLulopaneCtrl()
{
    releasePending();
    deleteKernel();
    if (m_designPicture)
        DeleteObject(m_designPicture);
}

// The flag, not the length of the text, tells whether something is pending, so the two are changed
// together.
void CLulopaneCtrl::releasePending()
{
    m_pending = std::string();
    m_hasPending = false;
}

void CLulopaneCtrl::deleteKernel()
{
    // The kernel window and the root scene belong to the kernel and go with it.
    delete m_kernel;
    // All three pointers are nulled because this runs in OnDestroy and again in the destructor,
    // and because messages that arrive after WM_DESTROY must fail the test at the top of
    // WindowProc and go to the base class.
    m_kernel = nullptr;
    m_window = nullptr;
    m_rootScene = nullptr;
}

// ---------------------------------------------------------------------------------------------
// Window

int CLulopaneCtrl::OnCreate(LPCREATESTRUCTA cs)
{
    if (COleControl::OnCreate(cs) == -1)
        return -1;
    // OnDestroy deletes the kernel made by the constructor, so a control whose window is created a
    // second time gets a new one here.
    if (!m_kernel) {
        m_kernel = new (std::nothrow) kaxWin32CoreKernel();
        if (!m_kernel)
            return 0;
        m_kernel->Initialize();
    }
    if (!m_window)
        m_window = m_kernel->CreateIBWindow(m_hWnd);
    // The kernel gets an empty default scene before any pending text is tried, so it has a root
    // even when that text turns out to be unreadable.
    kaxSimpleBox* box = m_kernel->CreateBoxInstance(StrPtr(kDefaultSceneClass));
    // The cast gives null both for a missing box and for a box that is no scene; only the second
    // has something to destroy. Returning -1 from WM_CREATE makes the window creation fail.
    auto* scene = dynamic_cast<kaxSimpleSceneBox*>(box);
    if (!scene) {
        if (box)
            box->Destroy();
        return -1;
    }
    m_kernel->SetRoot(scene);
    if (m_window)
        m_window->SetScene(scene);
    m_rootScene = scene;
    // Text loaded before the window existed replaces the default scene now, in design mode too. It
    // is dropped whether or not it could be read, so it is not tried again.
    if (m_hasPending) {
        LoadSceneText(m_pending.c_str(), std::strlen(m_pending.c_str()));
        releasePending();
    }
    if (m_window) {
        m_window->SetDisplayFocus(false);
        m_window->SetDrawFaceMode(0);
        m_window->SetPickFaceMode(0);
    }
    m_kernel->Redraw();
    return 0;
}

void CLulopaneCtrl::OnDestroy()
{
    // The base class goes first, while the kernel still exists. The picture handle is nulled below
    // so that the destructor does not delete it twice.
    COleControl::OnDestroy();
    releasePending();
    deleteKernel();
    if (m_designPicture) {
        DeleteObject(m_designPicture);
        m_designPicture = nullptr;
    }
}

// TRUE tells Windows the message is handled, so DefWindowProc does not put the class cursor back.
BOOL CLulopaneCtrl::OnSetCursor(HWND, UINT, UINT) { return TRUE; }

// Rebuilds the MSG that the window procedure received in pieces, since the kernel takes a whole
// record. The caller must have checked m_kernel.
bool CLulopaneCtrl::forward(UINT message, WPARAM wParam, LPARAM lParam)
{
    MSG m{};
    m.hwnd = m_hWnd;
    m.message = message;
    m.wParam = wParam;
    m.lParam = lParam;
    m.time = static_cast<DWORD>(GetMessageTime());
    DWORD pos = GetMessagePos();
    // Screen coordinates are signed 16-bit halves: a low word of 0xFFF6 is -10, a point on a
    // monitor left of the primary one. Without the cast to short it would become 65526.
    m.pt.x = static_cast<short>(LOWORD(pos));
    m.pt.y = static_cast<short>(HIWORD(pos));
    return m_kernel->SendSystemEvent(&m);
}

LRESULT CLulopaneCtrl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (!m_kernel || !m_window)
        return COleControl::WindowProc(message, wParam, lParam);
    // While an element has the focus, the left button belongs to the kernel and is forwarded
    // instead of changing the mouse mode. The right button makes no such test.
    const bool focusBox = m_kernel->RefFocusElement().RefBox() != nullptr;
    switch (message) {
    case WM_DESTROY:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDBLCLK: return COleControl::WindowProc(message, wParam, lParam);
    case WM_LBUTTONDOWN:
        if (focusBox)
            break;
        // In button messages wParam tells which buttons are down, so each case picks the mode for
        // the pair. Left down gives rotate, right down as well gives translate, left released
        // gives zoom, right released gives none. The moves in between reach the kernel through
        // forward.
        m_kernel->SetMouseMode((wParam & MK_RBUTTON) ? KAX_MOUSE_SCENE_TRANSLATE : KAX_MOUSE_SCENE_ROTATE_NOROLL);
        return COleControl::WindowProc(message, wParam, lParam);
    case WM_LBUTTONUP:
        if (focusBox)
            break;
        m_kernel->SetMouseMode((wParam & MK_RBUTTON) ? KAX_MOUSE_SCENE_ZOOM : KAX_MOUSE_NONE);
        return COleControl::WindowProc(message, wParam, lParam);
    case WM_RBUTTONDOWN:
        m_kernel->SetMouseMode((wParam & MK_LBUTTON) ? KAX_MOUSE_SCENE_TRANSLATE : KAX_MOUSE_SCENE_ZOOM);
        return COleControl::WindowProc(message, wParam, lParam);
    case WM_RBUTTONUP:
        m_kernel->SetMouseMode((wParam & MK_LBUTTON) ? KAX_MOUSE_SCENE_ROTATE_NOROLL : KAX_MOUSE_NONE);
        return COleControl::WindowProc(message, wParam, lParam);
    case WM_PAINT:
        // In design mode the picture stands in for the scene: the kernel need not draw what it
        // would cover at once.
        if (m_designMode) {
            paintDesignPicture();
            return 0;
        }
        break;
    default: break;
    }
    if (forward(message, wParam, lParam))
        return 0;
    return COleControl::WindowProc(message, wParam, lParam);
}

// Draws only the design picture; in user mode the scene is the kernel's to draw. The bounds need
// not start at 0, as the container may pass a rectangle inside a larger DC.
void CLulopaneCtrl::OnDraw(HDC dc, const RECT& bounds, const RECT&)
{
    if (!m_designMode)
        return;
    HBRUSH brush = CreateSolidBrush(RGB(0, 0, 0));
    HGDIOBJ oldBrush = SelectObject(dc, brush);
    Rectangle(dc, bounds.left, bounds.top, bounds.right, bounds.bottom);
    BITMAP bm{};
    if (m_designPicture && GetObjectA(m_designPicture, sizeof bm, &bm)) {
        const LONG w = bounds.right - bounds.left, h = bounds.bottom - bounds.top;
        // A picture larger than the bounds is left out whole, not clipped, and the black plate
        // stays. Otherwise it is centred: for a width of 100 the 47-pixel picture starts at 50 -
        // 23 = 27.
        if (bm.bmHeight <= h && bm.bmWidth <= w) {
            HDC mem = CreateCompatibleDC(nullptr);
            HGDIOBJ old = SelectObject(mem, m_designPicture);
            BitBlt(dc, bounds.left + (w / 2 - bm.bmWidth / 2), bounds.top + (h / 2 - bm.bmHeight / 2), bm.bmWidth,
                   bm.bmHeight, mem, 0, 0, SRCCOPY);
            SelectObject(mem, old);
            DeleteDC(mem);
        }
    }
    // The brush must be out of the DC before it is deleted, as GDI does not delete a selected
    // object.
    SelectObject(dc, oldBrush);
    DeleteObject(brush);
}

// Uses m_window without a test; WindowProc, its caller, has already made sure of it.
void CLulopaneCtrl::paintDesignPicture()
{
    PAINTSTRUCT ps;
    // BeginPaint also validates the update region; without it and the EndPaint below, Windows
    // would keep sending WM_PAINT.
    HDC dc = BeginPaint(m_hWnd, &ps);
    if (!dc)
        return;
    RECT client{};
    GetClientRect(m_hWnd, &client);
    const int w = client.right, h = client.bottom;
    if (w > 0 && h > 0) {
        void* bits = nullptr;
        HDC mem = CreateCompatibleDC(nullptr);
        // At 32 bits a row is exactly w * 4 bytes, 404 for a width of 101, so it has no padding
        // and matches the GL_BGRA read with alignment 4 below.
        HBITMAP image = mem ? LulopaneCreateImage(w, h, 32, &bits) : nullptr;
        if (image && bits) {
            HGDIOBJ old = SelectObject(mem, image);
            OnDraw(mem, client, ps.rcPaint);
            if (m_window->Attach(dc, false)) {
                glPushAttrib(GL_ALL_ATTRIB_BITS);
                glViewport(0, 0, w, h);
                glMatrixMode(GL_PROJECTION);
                glPushMatrix();
                // With both matrices at identity the corners of the viewport are -1 and 1, which
                // puts the raster position at its top-left corner.
                glLoadIdentity();
                glMatrixMode(GL_MODELVIEW);
                glPushMatrix();
                glLoadIdentity();
                glDisable(GL_DEPTH_TEST);
                glDisable(GL_LIGHTING);
                glDisable(GL_TEXTURE_2D);
                glDisable(GL_BLEND);
                glDisable(GL_FOG);
                glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
                glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
                // The image's first row is its top: drawn downward from the top-left corner.
                glRasterPos2f(-1.0f, 1.0f);
                glPixelZoom(1.0f, -1.0f);
                glDrawPixels(w, h, GL_BGRA, GL_UNSIGNED_BYTE, bits);
                glPixelZoom(1.0f, 1.0f);
                glPopMatrix();
                glMatrixMode(GL_PROJECTION);
                glPopMatrix();
                glMatrixMode(GL_MODELVIEW);
                glPopAttrib();
                m_window->Swap();
                m_window->Detach();
            }
            SelectObject(mem, old);
        }
        if (image)
            DeleteObject(image);
        if (mem)
            DeleteDC(mem);
    }
    EndPaint(m_hWnd, &ps);
}

void CLulopaneCtrl::OnAmbientPropertyChange(DISPID dispid)
{
    if (dispid != DISPID_AMBIENT_USERMODE)
        return;
    if (AmbientUserMode()) {
        m_designMode = false;
        // Without a window the text stays pending and OnCreate loads it.
        if (m_window && m_hasPending) {
            LoadSceneText(m_pending.c_str(), std::strlen(m_pending.c_str()));
            releasePending();
        }
    } else {
        m_designMode = true;
    }
    Refresh();
}

// ---------------------------------------------------------------------------------------------
// Scenes

bool CLulopaneCtrl::LoadSceneText(const char* text, size_t length)
{
    if (!m_kernel || !text)
        return false;
    kaxObject* object = kaxReadSceneText(m_kernel, reinterpret_cast<const uint8_t*>(text), length);
    if (!object)
        return false;
    auto* box = dynamic_cast<kaxSimpleBox*>(object);
    if (!box) {
        delete object;
        return false;
    }
    auto* scene = dynamic_cast<kaxSimpleSceneBox*>(box);
    if (!scene) {
        box->Destroy();
        return false;
    }
    // The new box is fully read before the old root goes, so a bad text leaves the scene as it
    // was. m_rootScene still holds the old pointer until showScene runs, so nothing may come
    // between.
    kaxSimpleBox* old = m_kernel->RefRoot();
    if (old && old != box)
        old->Destroy();
    showScene(scene);
    return true;
}

void CLulopaneCtrl::showScene(kaxSimpleSceneBox* scene)
{
    m_kernel->SetRoot(scene);
    if (m_window) {
        m_window->SetScene(scene);
        m_window->SetDisplayFocus(false);
        m_window->SetDrawFaceMode(0);
        m_window->SetPickFaceMode(0);
    }
    m_rootScene = scene;
    m_kernel->Redraw();
}

bool CLulopaneCtrl::ReadSceneFile(const std::string& path)
{
    if (!m_kernel)
        return true;
    if (path.size() < 3 || path.compare(path.size() - 3, 3, "kac") != 0)
        return true;
    IStream* stream = nullptr;
    HRESULT hr = kaxurl::IsUrl(path.c_str()) ? URLOpenBlockingStreamA(nullptr, path.c_str(), &stream, 0, nullptr)
                                             : SHCreateStreamOnFileA(path.c_str(), STGM_READ, &stream);
    if (FAILED(hr) || !stream)
        return false;
    // The size is checked before anything is read, and the read stops at the bound whatever the
    // file does meanwhile.
    STATSTG st{};
    std::string text;
    // The bound is inclusive: a file of exactly 268,435,456 bytes is still read.
    bool ok = SUCCEEDED(stream->Stat(&st, STATFLAG_NONAME)) && st.cbSize.QuadPart <= kMaxSceneBytes &&
              kaxcom::ReadRest(stream, kMaxSceneBytes, text);
    stream->Release();
    if (!ok)
        return false;
    m_pending = std::move(text);
    m_hasPending = true;
    return true;
}

void CLulopaneCtrl::SetPrpDefScene(const std::string& path)
{
    if (path != m_defaultScene) {
        m_defaultScene = path;
        if (!path.empty())
            ReadSceneFile(path);
    }
    SetModifiedFlag(TRUE);
}

// ---------------------------------------------------------------------------------------------
// Properties and persistence

HRESULT CLulopaneCtrl::GetDispProperty(DISPID id, VARIANT* result)
{
    if (id != dispidPrpDefScene)
        return DISP_E_MEMBERNOTFOUND;
    BSTR copy = SysAllocStringLen(m_defaultScene.data(), static_cast<UINT>(m_defaultScene.size()));
    if (!copy)
        return E_OUTOFMEMORY;
    result->vt = VT_BSTR;
    result->bstrVal = copy;
    return S_OK;
}

HRESULT CLulopaneCtrl::PutDispProperty(DISPID id, const VARIANT& value)
{
    if (id != dispidPrpDefScene)
        return DISP_E_MEMBERNOTFOUND;
    if (value.vt != VT_BSTR)
        return DISP_E_TYPEMISMATCH;
    // A null BSTR is a valid empty string; SysStringLen gives 0 for it.
    SetPrpDefScene(std::string(value.bstrVal ? value.bstrVal : "", SysStringLen(value.bstrVal)));
    return S_OK;
}

void CLulopaneCtrl::DoPropExchange(kaxcom::PropExchange& px)
{
    DWORD version = kDefaultVersion;
    px.ExchangeVersion(version, kDefaultVersion, true);
    COleControl::DoPropExchange(px);
    // Straight into the field: a path that comes from persistence reads no file.
    px.String(m_defaultScene, "");
}

void CLulopaneCtrl::OnResetState()
{
    COleControl::OnResetState();
    m_defaultScene.clear();
}

void CLulopaneCtrl::Serialize(kaxcom::Archive& ar)
{
    // The base class handles the property block first; the scene text has no length of its own and
    // runs to the end of the stream, so it must stay last.
    COleControl::Serialize(ar);
    IStream* file = ar.GetFile();
    if (ar.IsStoring()) {
        std::string text;
        try {
            if (m_rootScene && m_kernel) {
                kaxTextBufferIO io;
                if (io.Open()) {
                    kaxSerializer serializer(m_kernel);
                    serializer.SetIO(&io);
                    if (m_rootScene->Write(serializer))
                        text.assign(static_cast<const char*>(io), io.StrLen());
                }
            } else if (m_hasPending) {
                text = m_pending.c_str();
            }
        } catch (...) {
            // A scene that cannot be written leaves the stream with the property block alone.
            text.clear();
        }
        // Thrown outside the try block, so a failed write reaches the caller and is not swallowed
        // with the scene's own errors.
        if (!text.empty() && (!file || !kaxcom::WriteAll(file, text.data(), text.size())))
            throw kaxcom::ArchiveError{STG_E_WRITEFAULT};
        return;
    }
    if (!file)
        return;
    releasePending();
    std::string rest;
    if (kaxcom::ReadRest(file, kMaxSceneBytes, rest)) {
        m_pending = std::move(rest);
        m_hasPending = true;
    }
    Refresh();
}
