/*
 * Supplies the property page as a COM object that reports its caption and accepts objects and
 * Apply without acting on them.
 */
#include "LulopanePropPage.h"

#include "LulopaneIds.h"
#include "LulopaneResources.h"

#include <new>

HRESULT CLulopanePropPage::Create(kaxcom::ModuleLock* module, REFIID riid, void** ppv)
{
    auto* page = new (std::nothrow) CLulopanePropPage(module);
    if (!page)
        return E_OUTOFMEMORY;
    HRESULT hr = page->QueryInterface(riid, ppv);
    // QueryInterface has taken the caller's reference, so the one from creation is dropped; if it
    // failed, this frees the page.
    page->Release();
    return hr;
}

HRESULT CLulopanePropPage::GetPageInfo(PROPPAGEINFO* info)
{
    if (!info)
        return E_POINTER;
    info->title = LulopaneLoadString(IDS_LULOPANE_PPG_CAPTION);
    info->size = SIZE{0, 0}; // no dialog template
    return S_OK;
}

HRESULT CLulopanePropPage::SetObjects(ULONG, IUnknown**) { return S_OK; }

HRESULT CLulopanePropPage::Apply() { return S_OK; }

IUnknown* CLulopanePropPage::Interface(REFIID riid)
{
    return riid == IID_IPropertyPage ? static_cast<IPropertyPage*>(this) : nullptr;
}
