/*
 * Answers a control that queries its site for IDispatch and then asks for a property by number, as
 * GetAmbientBool does.
 */
#include "kaxOleSite.h"

namespace kaxcom {

HRESULT AmbientSite::GetTypeInfoCount(UINT* n)
{
    if (!n)
        return E_POINTER;
    *n = 0;
    return S_OK;
}

HRESULT AmbientSite::Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS*, VARIANT* result, EXCEPINFO*, UINT*)
{
    // A call without a result variant is refused too.
    if (id != DISPID_AMBIENT_USERMODE || !(flags & DISPATCH_PROPERTYGET) || !result)
        return DISP_E_MEMBERNOTFOUND;
    result->vt = VT_BOOL;
    result->boolVal = userMode_ ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
}

IUnknown* AmbientSite::Interface(REFIID riid)
{
    // Both bases derive from IUnknown, so each cast picks one base explicitly.
    if (riid == IID_IOleClientSite)
        return static_cast<IOleClientSite*>(this);
    if (riid == IID_IDispatch)
        return static_cast<IDispatch*>(this);
    return nullptr;
}

} // namespace kaxcom
