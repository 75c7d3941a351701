// The control's property page: its caption only; it exchanges no data with the control.
#ifndef LULOPANE_PROPPAGE_H
#define LULOPANE_PROPPAGE_H

#include "kaxOle.h"

class CLulopanePropPage final : public kaxcom::Object<IPropertyPage> {
public:
    static HRESULT Create(kaxcom::ModuleLock* module, REFIID riid, void** ppv);

    HRESULT GetPageInfo(PROPPAGEINFO* info) override;
    HRESULT SetObjects(ULONG count, IUnknown** objects) override;
    HRESULT Apply() override;

protected:
    explicit CLulopanePropPage(kaxcom::ModuleLock* module) : Object(module) {}
    IUnknown* Interface(REFIID riid) override;
};

#endif
