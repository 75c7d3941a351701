// A container's client site for its controls: it answers the ambient UserMode through its dispatch
// interface, from a flag the container switches.
#ifndef KAX_PLATFORM_OLESITE_H
#define KAX_PLATFORM_OLESITE_H

#include "kaxOle.h"

namespace kaxcom {

class AmbientSite final : public Object<IOleClientSite>, public IDispatch {
public:
    explicit AmbientSite(bool userMode = true) : userMode_(userMode) {}

    void SetUserMode(bool user) { userMode_ = user; }
    bool UserMode() const { return userMode_; }

    HRESULT QueryInterface(REFIID riid, void** ppv) override { return Object::QueryInterface(riid, ppv); }
    ULONG AddRef() override { return Object::AddRef(); }
    ULONG Release() override { return Object::Release(); }
    HRESULT GetTypeInfoCount(UINT* n) override;
    HRESULT GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return DISP_E_UNKNOWNNAME; }
    HRESULT Invoke(DISPID id, REFIID riid, LCID lcid, WORD flags, DISPPARAMS* params, VARIANT* result,
                   EXCEPINFO* excep, UINT* argErr) override;

protected:
    IUnknown* Interface(REFIID riid) override;

private:
    bool userMode_;
};

} // namespace kaxcom

#endif
