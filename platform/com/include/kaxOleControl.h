// The control framework a control class derives from: reference counting, the dispatch interface
// answered from the module's type data, the embedding interfaces a container calls, the control's
// child window with its message handlers, painting through OnDraw, ambient properties and stream
// persistence of the property block.
#ifndef KAX_PLATFORM_OLECONTROL_H
#define KAX_PLATFORM_OLECONTROL_H

#include "kaxComRegister.h"
#include "kaxOle.h"
#include "kaxPropExchange.h"

#include <atomic>
#include <string>

namespace kaxcom {

// The persistence channel a control's Serialize works on: a stream, stored into or loaded from.
class Archive {
public:
    Archive(IStream* stream, bool storing) : stream_(stream), storing_(storing) {}
    bool IsStoring() const { return storing_; }
    bool IsLoading() const { return !storing_; }
    // The stream under the archive, null for an archive without one.
    IStream* GetFile() const { return stream_; }

private:
    IStream* stream_;
    bool storing_;
};

// Thrown by Serialize steps whose stream refuses a read or write; the persistence interface turns
// it into a failure result.
struct ArchiveError {
    HRESULT hr;
};

} // namespace kaxcom

class COleControl {
public:
    COleControl(const COleControl&) = delete;
    COleControl& operator=(const COleControl&) = delete;

    // The object's own IUnknown (reference counted; the object goes at the last Release, its window
    // first).
    IUnknown* GetControllingUnknown() { return &unknown_; }
    HRESULT InternalQueryInterface(REFIID riid, void** ppv);
    ULONG InternalAddRef();
    ULONG InternalRelease();

    HWND GetSafeHwnd() const { return m_hWnd; }
    BOOL IsModified() const { return modified_; }
    void SetModifiedFlag(BOOL modified = TRUE) { modified_ = modified != FALSE; }
    // Repaints the control's window at once; nothing without a window.
    void Refresh();
    // The container's ambient UserMode; true when the site does not say.
    BOOL AmbientUserMode();
    IOleClientSite* GetClientSite() const { return site_; }

protected:
    // module: the lock count the object holds while it lives; clsid: the class it reports; lib: the
    // type data its dispatch interface answers from; miscStatus: its OLEMISC_* bits.
    COleControl(kaxcom::ModuleLock* module, REFCLSID clsid, const kaxcom::TypeLibrary* lib, DWORD miscStatus);
    virtual ~COleControl();

    // The dispatch and event interfaces of the control (from its type data).
    void InitializeIIDs(const IID* dispatch, const IID* events);

    // Window messages: WindowProc sees every message first; the base dispatches to the handlers
    // below and gives everything else to DefWindowProcA.
    virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    virtual int OnCreate(LPCREATESTRUCTA cs);
    virtual void OnDestroy();
    virtual BOOL OnSetCursor(HWND hwnd, UINT hitTest, UINT message);
    // Paints the control into dc within bounds; invalid is the part that needs it.
    virtual void OnDraw(HDC dc, const RECT& bounds, const RECT& invalid);
    virtual void OnAmbientPropertyChange(DISPID dispid);

    // The property block: DoPropExchange names the properties in order (the base its own first);
    // Serialize runs it over the archive's stream and may add what follows the block.
    virtual void DoPropExchange(kaxcom::PropExchange& px);
    virtual void Serialize(kaxcom::Archive& ar);
    virtual void OnResetState();
    // The property with the dispatch id: get into result (a new value the caller clears), put from value.
    virtual HRESULT GetDispProperty(DISPID id, VARIANT* result);
    virtual HRESULT PutDispProperty(DISPID id, const VARIANT& value);

    HWND m_hWnd = nullptr;
    static constexpr DWORD kDefaultVersion = 0x00010000;

private:
    // One interface of the object; its IUnknown is the object's.
    template <class Itf> struct Part : Itf {
        COleControl* owner = nullptr;
        HRESULT QueryInterface(REFIID riid, void** ppv) override { return owner->InternalQueryInterface(riid, ppv); }
        ULONG AddRef() override { return owner->InternalAddRef(); }
        ULONG Release() override { return owner->InternalRelease(); }
    };
    struct XUnknown final : Part<IUnknown> {};
    struct XDispatch final : Part<IDispatch> {
        HRESULT GetTypeInfoCount(UINT* pctinfo) override;
        HRESULT GetTypeInfo(UINT iTInfo, LCID lcid, ITypeInfo** ppTInfo) override;
        HRESULT GetIDsOfNames(REFIID riid, LPOLESTR* names, UINT count, LCID lcid, DISPID* ids) override;
        HRESULT Invoke(DISPID id, REFIID riid, LCID lcid, WORD flags, DISPPARAMS* params, VARIANT* result,
                       EXCEPINFO* excep, UINT* argErr) override;
    };
    struct XOleObject final : Part<IOleObject> {
        HRESULT SetClientSite(IOleClientSite* site) override;
        HRESULT GetClientSite(IOleClientSite** site) override;
        HRESULT Close(DWORD saveOption) override;
        HRESULT DoVerb(LONG verb, LPMSG msg, IOleClientSite* active, LONG lindex, HWND parent,
                       LPCRECT pos) override;
        HRESULT GetUserClassID(CLSID* clsid) override;
        HRESULT GetMiscStatus(DWORD aspect, DWORD* status) override;
    };
    struct XOleControl final : Part<IOleControl> {
        HRESULT OnAmbientPropertyChange(DISPID dispid) override;
    };
    struct XInPlace final : Part<IOleInPlaceObject> {
        HRESULT GetWindow(HWND* hwnd) override;
        HRESULT InPlaceDeactivate() override;
        HRESULT SetObjectRects(LPCRECT pos, LPCRECT clip) override;
    };
    struct XPersist final : Part<IPersistStreamInit> {
        HRESULT GetClassID(CLSID* clsid) override;
        HRESULT IsDirty() override;
        HRESULT Load(IStream* stream) override;
        HRESULT Save(IStream* stream, BOOL clearDirty) override;
        HRESULT GetSizeMax(ULARGE_INTEGER* size) override;
        HRESULT InitNew() override;
    };
    struct XView final : Part<IViewObject> {
        HRESULT Draw(DWORD aspect, LONG lindex, void* pvAspect, void* ptd, HDC target, HDC dc, LPCRECT bounds,
                     LPCRECT wbounds, BOOL (*cont)(ULONG_PTR), ULONG_PTR contArg) override;
    };

    static LRESULT CALLBACK ControlWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    HRESULT CreateControlWindow(HWND parent, const RECT& pos);
    void DestroyControlWindow();
    HRESULT Persist(IStream* stream, bool storing);

    XUnknown unknown_;
    XDispatch dispatch_;
    XOleObject oleObject_;
    XOleControl oleControl_;
    XInPlace inPlace_;
    XPersist persist_;
    XView view_;

    kaxcom::ModuleLock* module_;
    CLSID clsid_;
    const kaxcom::TypeLibrary* lib_;
    DWORD miscStatus_;
    IID dispatchIid_ = GUID_NULL;
    IID eventsIid_ = GUID_NULL;
    std::atomic<LONG> refs_{1};
    IOleClientSite* site_ = nullptr;
    bool modified_ = false;
    bool releasing_ = false;
    kaxcom::ControlFrameworkProps framework_;
};

#endif
