// The interfaces through which a container embeds a control: persistence in a stream, the object's
// verbs and client site, its in-place window, drawing into a container's context, and the property
// page. Only the members a container of this system calls are part of them.
#ifndef KAX_PLATFORM_OLE_H
#define KAX_PLATFORM_OLE_H

#include "kaxCom.h"

struct IPersist : IUnknown {
    virtual HRESULT GetClassID(CLSID* pClassID) = 0;

protected:
    ~IPersist() = default;
};

// Load reads what Save wrote from the stream's current position; InitNew starts an object that was
// never saved. IsDirty: S_OK when changed since the last save or load, else S_FALSE.
struct IPersistStreamInit : IPersist {
    virtual HRESULT IsDirty() = 0;
    virtual HRESULT Load(IStream* pStm) = 0;
    virtual HRESULT Save(IStream* pStm, BOOL fClearDirty) = 0;
    virtual HRESULT GetSizeMax(ULARGE_INTEGER* pCbSize) = 0;
    virtual HRESULT InitNew() = 0;

protected:
    ~IPersistStreamInit() = default;
};

#define OLEIVERB_PRIMARY 0
#define OLEIVERB_SHOW (-1)
#define OLEIVERB_HIDE (-3)
#define OLEIVERB_UIACTIVATE (-4)
#define OLEIVERB_INPLACEACTIVATE (-5)
#define OLEOBJ_S_INVALIDVERB ((HRESULT)0x00040180L)
#define OLECLOSE_SAVEIFDIRTY 0
#define OLECLOSE_NOSAVE 1
#define DVASPECT_CONTENT 1

#define OLEMISC_RECOMPOSEONRESIZE 0x00000001
#define OLEMISC_CANTLINKINSIDE 0x00000010
#define OLEMISC_INSIDEOUT 0x00000080
#define OLEMISC_ACTIVATEWHENVISIBLE 0x00000100
#define OLEMISC_SETCLIENTSITEFIRST 0x00020000

// The embedded object: its client site (through which it asks ambient properties), its verbs (the
// in-place verbs make its window as a child of hwndParent at lprcPosRect), and closing it (its
// window goes).
struct IOleObject : IUnknown {
    virtual HRESULT SetClientSite(IOleClientSite* pClientSite) = 0;
    virtual HRESULT GetClientSite(IOleClientSite** ppClientSite) = 0;
    virtual HRESULT Close(DWORD dwSaveOption) = 0;
    virtual HRESULT DoVerb(LONG iVerb, LPMSG lpmsg, IOleClientSite* pActiveSite, LONG lindex, HWND hwndParent,
                           LPCRECT lprcPosRect) = 0;
    virtual HRESULT GetUserClassID(CLSID* pClsid) = 0;
    virtual HRESULT GetMiscStatus(DWORD dwAspect, DWORD* pdwStatus) = 0;

protected:
    ~IOleObject() = default;
};

struct IOleInPlaceObject : IUnknown {
    virtual HRESULT GetWindow(HWND* phwnd) = 0;
    virtual HRESULT InPlaceDeactivate() = 0;
    virtual HRESULT SetObjectRects(LPCRECT lprcPosRect, LPCRECT lprcClipRect) = 0;

protected:
    ~IOleInPlaceObject() = default;
};

// Drawing the object into a context of the container's, within the bounds given.
struct IViewObject : IUnknown {
    virtual HRESULT Draw(DWORD dwDrawAspect, LONG lindex, void* pvAspect, void* ptd, HDC hdcTargetDev, HDC hdcDraw,
                         LPCRECT lprcBounds, LPCRECT lprcWBounds, BOOL (*pfnContinue)(ULONG_PTR),
                         ULONG_PTR dwContinue) = 0;

protected:
    ~IViewObject() = default;
};

struct PROPPAGEINFO {
    std::string title;
    SIZE size;
};

// A property page: its title and size, and the objects it edits.
struct IPropertyPage : IUnknown {
    virtual HRESULT GetPageInfo(PROPPAGEINFO* pPageInfo) = 0;
    virtual HRESULT SetObjects(ULONG cObjects, IUnknown** ppUnk) = 0;
    virtual HRESULT Apply() = 0;

protected:
    ~IPropertyPage() = default;
};

extern const IID IID_IPersist;
extern const IID IID_IPersistStreamInit;
extern const IID IID_IOleObject;
extern const IID IID_IOleInPlaceObject;
extern const IID IID_IViewObject;
extern const IID IID_IPropertyPage;

#endif
