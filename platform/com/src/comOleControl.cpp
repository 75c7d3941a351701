// The control framework: one object answering its interfaces through parts that share its count,
// a child window whose messages reach the control's WindowProc, and stream persistence.
#include "kaxOleControl.h"

#include <new>

const IID IID_IPersist = {0x0000010C, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
const IID IID_IPersistStreamInit = {0x7FD52380, 0x4E07, 0x101B, {0xAE, 0x2D, 0x08, 0x00, 0x2B, 0x2E, 0xC7, 0x13}};
const IID IID_IOleObject = {0x00000112, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
const IID IID_IOleInPlaceObject = {0x00000113, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
const IID IID_IViewObject = {0x0000010D, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
const IID IID_IPropertyPage = {0xB196B28D, 0xBAB4, 0x101A, {0xB6, 0x9C, 0x00, 0xAA, 0x00, 0x34, 0x1D, 0x07}};

#define DV_E_DVASPECT ((HRESULT)0x8004006BL)

namespace {
const char kWindowClass[] = "KaxOleControl";
// Window property that leads from a window back to its control.
const char kOwnerProp[] = "KaxOleControl.Owner";
} // namespace

COleControl::COleControl(kaxcom::ModuleLock* module, REFCLSID clsid, const kaxcom::TypeLibrary* lib,
                         DWORD miscStatus)
    : module_(module), clsid_(clsid), lib_(lib), miscStatus_(miscStatus)
{
    // Each part answers one interface and holds no count of its own; it reaches the control
    // through owner, which must be set before a part is handed out.
    unknown_.owner = this;
    dispatch_.owner = this;
    oleObject_.owner = this;
    oleControl_.owner = this;
    inPlace_.owner = this;
    persist_.owner = this;
    view_.owner = this;
    // Paired with the Unlock in the destructor, so CanUnloadNow answers S_FALSE while a control
    // exists.
    if (module_)
        module_->Lock();
}

COleControl::~COleControl()
{
    if (module_)
        module_->Unlock();
}

void COleControl::InitializeIIDs(const IID* dispatch, const IID* events)
{
    // The dispatch identifier has two uses: InternalQueryInterface answers to it, and
    // GetIDsOfNames looks names up under it.
    dispatchIid_ = dispatch ? *dispatch : GUID_NULL;
    eventsIid_ = events ? *events : GUID_NULL;
}

HRESULT COleControl::InternalQueryInterface(REFIID riid, void** ppv)
{
    if (!ppv)
        return E_POINTER;
    *ppv = nullptr;
    // IID_IUnknown always yields the same part, as COM requires for comparing object identity. The
    // address is handed out as an IUnknown pointer, so a part's interface must start at that same
    // address.
    IUnknown* found = nullptr;
    if (riid == IID_IUnknown)
        found = &unknown_;
    else if (riid == IID_IDispatch || (riid == dispatchIid_ && dispatchIid_ != GUID_NULL))
        found = &dispatch_;
    else if (riid == IID_IOleObject)
        found = &oleObject_;
    else if (riid == IID_IOleControl)
        found = &oleControl_;
    else if (riid == IID_IOleInPlaceObject)
        found = &inPlace_;
    else if (riid == IID_IPersistStreamInit || riid == IID_IPersist)
        found = &persist_;
    else if (riid == IID_IViewObject)
        found = &view_;
    if (!found)
        return E_NOINTERFACE;
    InternalAddRef();
    *ppv = found;
    return S_OK;
}

ULONG COleControl::InternalAddRef() { return static_cast<ULONG>(refs_.fetch_add(1) + 1); }

ULONG COleControl::InternalRelease()
{
    LONG left = refs_.fetch_sub(1) - 1;
    // The flag stops a second teardown when a handler below takes and drops references until the
    // count reaches zero again.
    if (left != 0 || releasing_)
        return static_cast<ULONG>(left);
    // The window goes while the whole object still exists: its handlers are the derived class's.
    releasing_ = true;
    // A reference held during teardown lets handlers pair AddRef and Release without reaching
    // zero: 1, 2, 1.
    refs_ = 1;
    DestroyControlWindow();
    // Released after the window, so OnDestroy can still query the site.
    if (site_) {
        site_->Release();
        site_ = nullptr;
    }
    delete this;
    return 0;
}

// ---------------------------------------------------------------------------------------------
// Window

LRESULT CALLBACK COleControl::ControlWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    // CreateControlWindow passes the control as the creation parameter, which arrives with
    // WM_NCCREATE. From then on the window property finds it; messages sent before that have no
    // owner and get default handling.
    COleControl* c;
    if (message == WM_NCCREATE) {
        auto* cs = reinterpret_cast<LPCREATESTRUCTA>(lParam);
        c = cs ? static_cast<COleControl*>(cs->lpCreateParams) : nullptr;
        if (c) {
            SetPropA(hwnd, kOwnerProp, c);
            // Set here, not after CreateWindowExA returns, because WM_CREATE is handled inside
            // that call and already needs the handle.
            c->m_hWnd = hwnd;
        }
    } else {
        c = static_cast<COleControl*>(GetPropA(hwnd, kOwnerProp));
    }
    if (!c)
        return DefWindowProcA(hwnd, message, wParam, lParam);
    // WM_NCDESTROY is the last message a window gets. The link is cut only after WindowProc
    // returns, since its default handling still uses m_hWnd.
    if (message == WM_NCDESTROY) {
        LRESULT r = c->WindowProc(message, wParam, lParam);
        RemovePropA(hwnd, kOwnerProp);
        c->m_hWnd = nullptr;
        return r;
    }
    return c->WindowProc(message, wParam, lParam);
}

HRESULT COleControl::CreateControlWindow(HWND parent, const RECT& pos)
{
    WNDCLASSA known;
    // The window class is shared by all controls, so only the first creation registers it.
    if (!GetClassInfoA(nullptr, kWindowClass, &known)) {
        WNDCLASSA cls{};
        cls.lpfnWndProc = &ControlWindowProc;
        cls.lpszClassName = kWindowClass;
        // No class cursor: the control chooses its cursor itself.
        if (!RegisterClassA(&cls))
            return E_FAIL;
    }
    // Width and height are derived from the edges: left 10 and right 110 give a width of 100. An
    // OnCreate that returns -1 makes this call yield null, reported as E_FAIL.
    HWND hwnd = CreateWindowExA(0, kWindowClass, "", WS_CHILD | WS_VISIBLE, pos.left, pos.top,
                                pos.right - pos.left, pos.bottom - pos.top, parent, nullptr, nullptr, this);
    return hwnd ? S_OK : E_FAIL;
}

void COleControl::DestroyControlWindow()
{
    // Without a window nothing happens, so Close, InPlaceDeactivate and the final release may
    // follow one another in any order.
    if (m_hWnd)
        DestroyWindow(m_hWnd);
    m_hWnd = nullptr;
}

void COleControl::Refresh()
{
    if (!m_hWnd)
        return;
    // Invalidating only marks the area; UpdateWindow then sends WM_PAINT at once, so OnDraw has
    // run on a visible window before this returns.
    InvalidateRect(m_hWnd, nullptr, TRUE);
    UpdateWindow(m_hWnd);
}

BOOL COleControl::AmbientUserMode()
{
    // User mode is the default when there is no site or it gives no boolean answer, as
    // GetAmbientBool then leaves the variable alone.
    bool user = true;
    kaxcom::GetAmbientBool(site_, DISPID_AMBIENT_USERMODE, user);
    return user ? TRUE : FALSE;
}

LRESULT COleControl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    // Only -1 from OnCreate aborts the creation; any other result becomes 0, which lets it go on.
    case WM_CREATE: return OnCreate(reinterpret_cast<LPCREATESTRUCTA>(lParam)) == -1 ? -1 : 0;
    case WM_DESTROY: OnDestroy(); return 0;
    // lParam packs the hit-test code in its low word and the mouse message in its high word; the
    // base OnSetCursor packs them again for the default procedure.
    case WM_SETCURSOR:
        return OnSetCursor(reinterpret_cast<HWND>(wParam), LOWORD(lParam), HIWORD(lParam));
    case WM_PAINT: {
        PAINTSTRUCT ps;
        // BeginPaint also validates the update region; without it, Windows would keep sending
        // WM_PAINT.
        HDC dc = BeginPaint(m_hWnd, &ps);
        if (dc) {
            RECT client{};
            GetClientRect(m_hWnd, &client);
            // OnDraw gets the full client area for layout and the smaller invalid rectangle for
            // limiting its work.
            OnDraw(dc, client, ps.rcPaint);
            EndPaint(m_hWnd, &ps);
        }
        return 0;
    }
    default: break;
    }
    return DefWindowProcA(m_hWnd, message, wParam, lParam);
}

int COleControl::OnCreate(LPCREATESTRUCTA) { return 0; }
void COleControl::OnDestroy() {}
BOOL COleControl::OnSetCursor(HWND hwnd, UINT hitTest, UINT message)
{
    return static_cast<BOOL>(DefWindowProcA(m_hWnd, WM_SETCURSOR, reinterpret_cast<WPARAM>(hwnd),
                                            MAKELPARAM(hitTest, message)));
}
void COleControl::OnDraw(HDC, const RECT&, const RECT&) {}
void COleControl::OnAmbientPropertyChange(DISPID) {}

// ---------------------------------------------------------------------------------------------
// Properties and persistence

void COleControl::DoPropExchange(kaxcom::PropExchange& px)
{
    // When storing with a window, the extent is taken from it first: a client area of 200 by 100
    // is saved as 200 and 100. Without a window, the last known extent is written. Loading sets
    // the fields but does not resize a window.
    if (!px.IsLoading() && m_hWnd) {
        RECT r{};
        GetClientRect(m_hWnd, &r);
        framework_.extentX = r.right - r.left;
        framework_.extentY = r.bottom - r.top;
    }
    // These two values come ahead of a derived control's own, so an override calls this base
    // method before exchanging anything else. Changing that order makes saved streams unreadable.
    framework_.Exchange(px);
}

void COleControl::Serialize(kaxcom::Archive& ar)
{
    // PropExchange only records a failure; it is turned into an exception here so that Persist can
    // report it as an HRESULT.
    kaxcom::PropExchange px(ar.GetFile(), ar.IsLoading());
    DoPropExchange(px);
    if (!px.Ok())
        throw kaxcom::ArchiveError{ar.IsLoading() ? STG_E_READFAULT : STG_E_WRITEFAULT};
}

void COleControl::OnResetState() { framework_ = kaxcom::ControlFrameworkProps(); }

// The base control has no properties. A derived class overrides this pair, and Invoke passes it
// identifiers unchecked, so unknown ones must be refused there.
HRESULT COleControl::GetDispProperty(DISPID, VARIANT*) { return DISP_E_MEMBERNOTFOUND; }
HRESULT COleControl::PutDispProperty(DISPID, const VARIANT&) { return DISP_E_MEMBERNOTFOUND; }

HRESULT COleControl::Persist(IStream* stream, bool storing)
{
    if (!stream)
        return E_POINTER;
    // Archive and allocation failures are thrown inside Serialize and become result codes here,
    // because COM callers expect an HRESULT, not an exception.
    kaxcom::Archive ar(stream, storing);
    try {
        Serialize(ar);
    } catch (const kaxcom::ArchiveError& e) {
        return e.hr;
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
    return S_OK;
}

// ---------------------------------------------------------------------------------------------
// Interfaces

HRESULT COleControl::XDispatch::GetTypeInfoCount(UINT* pctinfo)
{
    if (!pctinfo)
        return E_POINTER;
    *pctinfo = 1;
    return S_OK;
}

HRESULT COleControl::XDispatch::GetTypeInfo(UINT, LCID, ITypeInfo** ppTInfo)
{
    // The type data is reached by name through GetIDsOfNames; there is no type-information object.
    if (ppTInfo)
        *ppTInfo = nullptr;
    return E_NOTIMPL;
}

HRESULT COleControl::XDispatch::GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids)
{
    if (!names || !ids)
        return E_POINTER;
    HRESULT hr = S_OK;
    for (UINT i = 0; i < count; ++i) {
        ids[i] = DISPID_UNKNOWN;
        // Only the first entry names a member; later ones would be argument names, which are not
        // supported. For a known property followed by one argument name, ids[0] is filled, ids[1]
        // stays DISPID_UNKNOWN and the call returns DISP_E_UNKNOWNNAME.
        if (i > 0 || !names[i] || !owner->lib_ ||
            FAILED(owner->lib_->GetIDOfName(owner->dispatchIid_, names[i], &ids[i])))
            hr = DISP_E_UNKNOWNNAME;
    }
    return hr;
}

HRESULT COleControl::XDispatch::Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* params, VARIANT* result,
                                       EXCEPINFO*, UINT*)
{
    if (!params)
        return E_POINTER;
    // Tested before the get flag, so a call carrying both is treated as a put. A put takes exactly
    // one argument, the new value.
    if (flags & DISPATCH_PROPERTYPUT) {
        if (params->cArgs != 1 || !params->rgvarg)
            return DISP_E_BADPARAMCOUNT;
        return owner->PutDispProperty(id, params->rgvarg[0]);
    }
    if (flags & DISPATCH_PROPERTYGET) {
        if (params->cArgs != 0)
            return DISP_E_BADPARAMCOUNT;
        // Gives GetDispProperty somewhere to write when the caller wants no result; clearing it
        // afterwards frees whatever was put there.
        VARIANT ignored;
        VariantInit(&ignored);
        VARIANT* out = result ? result : &ignored;
        // Initialised, not cleared: anything the caller's variant held before is overwritten
        // without being released.
        VariantInit(out);
        HRESULT hr = owner->GetDispProperty(id, out);
        VariantClear(&ignored);
        return hr;
    }
    return DISP_E_MEMBERNOTFOUND;
}

HRESULT COleControl::XOleObject::SetClientSite(IOleClientSite* site)
{
    // The new site is referenced before the old one is released, so setting the same site again
    // cannot destroy it in between. A null site detaches the control.
    if (site)
        site->AddRef();
    if (owner->site_)
        owner->site_->Release();
    owner->site_ = site;
    return S_OK;
}

HRESULT COleControl::XOleObject::GetClientSite(IOleClientSite** site)
{
    if (!site)
        return E_POINTER;
    *site = owner->site_;
    // The caller receives its own reference and must release it.
    if (*site)
        (*site)->AddRef();
    return S_OK;
}

HRESULT COleControl::XOleObject::Close(DWORD)
{
    // Only the window goes; the object lives on until its last reference is released, and a later
    // DoVerb can create a window again.
    owner->DestroyControlWindow();
    return S_OK;
}

HRESULT COleControl::XOleObject::DoVerb(LONG verb, LPMSG, IOleClientSite* active, LONG, HWND parent, LPCRECT pos)
{
    switch (verb) {
    case OLEIVERB_PRIMARY:
    case OLEIVERB_SHOW:
    case OLEIVERB_UIACTIVATE:
    case OLEIVERB_INPLACEACTIVATE:
        // The site passed with the verb is adopted only when none is set; it never replaces an
        // existing one.
        if (active && !owner->site_)
            SetClientSite(active);
        // A control with a window is just shown again: parent and pos are ignored, and moving it
        // is the job of SetObjectRects.
        if (owner->m_hWnd) {
            ShowWindow(owner->m_hWnd, SW_SHOW);
            return S_OK;
        }
        if (!parent || !pos)
            return E_INVALIDARG;
        return owner->CreateControlWindow(parent, *pos);
    case OLEIVERB_HIDE:
        if (owner->m_hWnd)
            ShowWindow(owner->m_hWnd, SW_HIDE);
        return S_OK;
    // This is a success code, so a caller that tests only with FAILED will not notice that the
    // verb did nothing.
    default: return OLEOBJ_S_INVALIDVERB;
    }
}

HRESULT COleControl::XOleObject::GetUserClassID(CLSID* clsid)
{
    if (!clsid)
        return E_POINTER;
    *clsid = owner->clsid_;
    return S_OK;
}

HRESULT COleControl::XOleObject::GetMiscStatus(DWORD, DWORD* status)
{
    if (!status)
        return E_POINTER;
    *status = owner->miscStatus_;
    return S_OK;
}

HRESULT COleControl::XOleControl::OnAmbientPropertyChange(DISPID dispid)
{
    owner->OnAmbientPropertyChange(dispid);
    return S_OK;
}

HRESULT COleControl::XInPlace::GetWindow(HWND* hwnd)
{
    if (!hwnd)
        return E_POINTER;
    *hwnd = owner->m_hWnd;
    // A control that is not active has no window; the caller then gets a null handle together with
    // E_FAIL.
    return owner->m_hWnd ? S_OK : E_FAIL;
}

HRESULT COleControl::XInPlace::InPlaceDeactivate()
{
    owner->DestroyControlWindow();
    return S_OK;
}

HRESULT COleControl::XInPlace::SetObjectRects(LPCRECT pos, LPCRECT)
{
    if (!pos)
        return E_POINTER;
    // Without a window the rectangle is not remembered; DoVerb brings the position when one is
    // created. The clipping rectangle is ignored.
    if (owner->m_hWnd)
        MoveWindow(owner->m_hWnd, pos->left, pos->top, pos->right - pos->left, pos->bottom - pos->top, TRUE);
    return S_OK;
}

HRESULT COleControl::XPersist::GetClassID(CLSID* clsid)
{
    if (!clsid)
        return E_POINTER;
    *clsid = owner->clsid_;
    return S_OK;
}

HRESULT COleControl::XPersist::IsDirty() { return owner->modified_ ? S_OK : S_FALSE; }

HRESULT COleControl::XPersist::Load(IStream* stream)
{
    HRESULT hr = owner->Persist(stream, false);
    // Freshly loaded state matches its stream, so it counts as unmodified. After a failed load the
    // flag keeps its earlier value.
    if (SUCCEEDED(hr))
        owner->modified_ = false;
    return hr;
}

HRESULT COleControl::XPersist::Save(IStream* stream, BOOL clearDirty)
{
    HRESULT hr = owner->Persist(stream, true);
    // A container saving a copy passes false for clearDirty, and the control stays modified with
    // respect to its own storage.
    if (SUCCEEDED(hr) && clearDirty)
        owner->modified_ = false;
    return hr;
}

HRESULT COleControl::XPersist::GetSizeMax(ULARGE_INTEGER*) { return E_NOTIMPL; }

HRESULT COleControl::XPersist::InitNew()
{
    // Starts a new control from defaults instead of a stream; the alternative to Load.
    owner->OnResetState();
    return S_OK;
}

HRESULT COleControl::XView::Draw(DWORD aspect, LONG, void*, void*, HDC, HDC dc, LPCRECT bounds, LPCRECT,
                                 BOOL (*)(ULONG_PTR), ULONG_PTR)
{
    if (aspect != DVASPECT_CONTENT)
        return DV_E_DVASPECT;
    if (!dc || !bounds)
        return E_INVALIDARG;
    // Draws into the container's device context, so no window is needed. The bounds serve as both
    // client and invalid rectangle, which asks for a complete drawing.
    owner->OnDraw(dc, *bounds, *bounds);
    return S_OK;
}
