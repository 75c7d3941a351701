/*
 * Hosts controls from a module loaded at run time, standing in for an ActiveX container.
 * LoadModule must succeed before CreateControl, which takes a control through factory, interfaces,
 * site, state and activation, and then keeps it in controls_. A HostedControl holds one reference
 * for each interface it uses and gives them back in Close. The site shared by the controls answers
 * their ambient questions, so a change of user mode is set there first and announced afterwards.
 * Two helpers read and write whole files, and a third words the message for a missing scene.
 */
#include "LulopaneContainer.h"
#include "kaxCipherFile.h"

#include <sys/stat.h>

#include <cstdint>
#include <cstdio>
#include <new>

namespace {
typedef HRESULT (*ServerFunction)();
typedef HRESULT (*GetClassObjectFunction)(REFCLSID, REFIID, void**);

// Nulling the pointer lets Close run again, by hand and then from the destructor, without a second
// Release.
template <class Itf> void releaseInto(Itf*& p)
{
    if (p)
        p->Release();
    p = nullptr;
}
} // namespace

// ---------------------------------------------------------------------------------------------

HostedControl::~HostedControl() { Close(); }

HWND HostedControl::Window() const
{
    HWND hwnd = nullptr;
    if (inPlace_)
        inPlace_->GetWindow(&hwnd);
    return hwnd;
}

HRESULT HostedControl::SetProperty(const std::string& name, const std::string& value)
{
    if (!dispatch_)
        return E_UNEXPECTED;
    // GetIDsOfNames takes pointers to writable characters, hence the local copy of the name.
    std::string n = name;
    LPOLESTR names[1] = {n.data()};
    DISPID id = DISPID_UNKNOWN;
    HRESULT hr = dispatch_->GetIDsOfNames(GUID_NULL, names, 1, 0, &id);
    if (FAILED(hr))
        return hr;
    VARIANT arg;
    VariantInit(&arg);
    arg.vt = VT_BSTR;
    arg.bstrVal = SysAllocStringLen(value.data(), static_cast<UINT>(value.size()));
    if (!arg.bstrVal)
        return E_OUTOFMEMORY;
    // IDispatch wants the new value of a property put passed as an argument named
    // DISPID_PROPERTYPUT.
    DISPID named = DISPID_PROPERTYPUT;
    DISPPARAMS params = {&arg, &named, 1, 1};
    hr = dispatch_->Invoke(id, GUID_NULL, 0, DISPATCH_PROPERTYPUT, &params, nullptr, nullptr, nullptr);
    // The caller of Invoke still owns its arguments, so the string is freed here whether or not
    // the call succeeded.
    VariantClear(&arg);
    return hr;
}

HRESULT HostedControl::GetProperty(const std::string& name, std::string& value)
{
    if (!dispatch_)
        return E_UNEXPECTED;
    std::string n = name;
    LPOLESTR names[1] = {n.data()};
    DISPID id = DISPID_UNKNOWN;
    HRESULT hr = dispatch_->GetIDsOfNames(GUID_NULL, names, 1, 0, &id);
    if (FAILED(hr))
        return hr;
    VARIANT result;
    VariantInit(&result);
    DISPPARAMS none = {nullptr, nullptr, 0, 0};
    hr = dispatch_->Invoke(id, GUID_NULL, 0, DISPATCH_PROPERTYGET, &none, &result, nullptr, nullptr);
    if (SUCCEEDED(hr)) {
        // The result is not converted: another type gives DISP_E_TYPEMISMATCH and leaves value
        // unchanged.
        if (result.vt == VT_BSTR)
            value.assign(result.bstrVal ? result.bstrVal : "", SysStringLen(result.bstrVal));
        else
            hr = DISP_E_TYPEMISMATCH;
    }
    VariantClear(&result);
    return hr;
}

HRESULT HostedControl::Save(std::string& bytes)
{
    if (!persist_)
        return E_UNEXPECTED;
    IStream* stream = nullptr;
    HRESULT hr = CreateStreamOnMemory(nullptr, 0, &stream);
    if (FAILED(hr))
        return hr;
    hr = persist_->Save(stream, TRUE);
    if (SUCCEEDED(hr)) {
        LARGE_INTEGER zero{};
        // Saving leaves the position behind the last byte written; without the rewind the read
        // would find nothing.
        stream->Seek(zero, STREAM_SEEK_SET, nullptr);
        if (!kaxcom::ReadRest(stream, SIZE_MAX, bytes))
            hr = STG_E_READFAULT;
    }
    stream->Release();
    return hr;
}

void HostedControl::AmbientChanged(DISPID dispid)
{
    if (control_)
        control_->OnAmbientPropertyChange(dispid);
}

HRESULT HostedControl::Draw(HDC dc, const RECT& bounds)
{
    if (!view_)
        return E_UNEXPECTED;
    return view_->Draw(DVASPECT_CONTENT, -1, nullptr, nullptr, nullptr, dc, &bounds, nullptr, nullptr, 0);
}

void HostedControl::Move(const RECT& pos)
{
    if (inPlace_)
        inPlace_->SetObjectRects(&pos, &pos);
}

void HostedControl::Deactivate()
{
    if (inPlace_)
        inPlace_->InPlaceDeactivate();
}

HRESULT HostedControl::Activate(HWND parent, const RECT& pos)
{
    return object_ ? object_->DoVerb(OLEIVERB_INPLACEACTIVATE, nullptr, nullptr, 0, parent, &pos) : E_UNEXPECTED;
}

bool HostedControl::IsDirty() { return persist_ && persist_->IsDirty() == S_OK; }

void HostedControl::Close()
{
    // The object is closed while its site is still set, and the interface pointers go only after
    // that. A control that CreateControl gave up halfway also ends here, so each pointer may be
    // null.
    if (object_) {
        object_->Close(OLECLOSE_NOSAVE);
        object_->SetClientSite(nullptr);
    }
    releaseInto(view_);
    releaseInto(control_);
    releaseInto(inPlace_);
    releaseInto(persist_);
    releaseInto(dispatch_);
    releaseInto(object_);
    releaseInto(unknown_);
}

// ---------------------------------------------------------------------------------------------

LulopaneContainer::LulopaneContainer() : site_(new kaxcom::AmbientSite) {}

LulopaneContainer::~LulopaneContainer()
{
    // Every control goes before the module that holds its code.
    controls_.clear();
    static_cast<IOleClientSite*>(site_)->Release();
    if (module_)
        FreeLibrary(module_);
}

HRESULT LulopaneContainer::LoadModule(const std::string& path)
{
    if (module_)
        return E_UNEXPECTED;
    HMODULE m = LoadLibraryA(path.c_str());
    if (!m)
        return HRESULT_FROM_WIN32(GetLastError() ? GetLastError() : ERROR_MOD_NOT_FOUND);
    if (!GetProcAddress(m, "DllGetClassObject")) {
        FreeLibrary(m);
        return E_NOINTERFACE;
    }
    // Stored only after the export was found, so a failed attempt leaves the container free to try
    // another path.
    module_ = m;
    return S_OK;
}

namespace {
HRESULT callServer(HMODULE module, const char* name)
{
    auto f = module ? reinterpret_cast<ServerFunction>(GetProcAddress(module, name)) : nullptr;
    return f ? f() : E_UNEXPECTED;
}
} // namespace

HRESULT LulopaneContainer::RegisterServer() { return callServer(module_, "DllRegisterServer"); }
HRESULT LulopaneContainer::UnregisterServer() { return callServer(module_, "DllUnregisterServer"); }
HRESULT LulopaneContainer::CanUnloadNow() { return callServer(module_, "DllCanUnloadNow"); }

HRESULT LulopaneContainer::GetClassObject(REFCLSID clsid, REFIID iid, void** ppv)
{
    auto f = module_ ? reinterpret_cast<GetClassObjectFunction>(GetProcAddress(module_, "DllGetClassObject"))
                     : nullptr;
    return f ? f(clsid, iid, ppv) : E_UNEXPECTED;
}

HostedControl* LulopaneContainer::CreateControl(REFCLSID clsid, HWND parent, const RECT& pos,
                                                const std::string* state, HRESULT* result)
{
    HRESULT ignored;
    // Gives the code below one place for the result even when the caller passes null.
    HRESULT& hr = result ? *result : ignored;
    IClassFactory* factory = nullptr;
    hr = GetClassObject(clsid, IID_IClassFactory, reinterpret_cast<void**>(&factory));
    if (FAILED(hr))
        return nullptr;
    // From here on each early return destroys the half-made control, whose destructor calls Close.
    std::unique_ptr<HostedControl> c(new HostedControl);
    hr = factory->CreateInstance(nullptr, IID_IUnknown, reinterpret_cast<void**>(&c->unknown_));
    factory->Release();
    if (FAILED(hr))
        return nullptr;
    auto ask = [&](REFIID iid, auto*& out) {
        return SUCCEEDED(c->unknown_->QueryInterface(iid, reinterpret_cast<void**>(&out)));
    };
    if (!ask(IID_IOleObject, c->object_) || !ask(IID_IDispatch, c->dispatch_) ||
        !ask(IID_IPersistStreamInit, c->persist_) || !ask(IID_IOleInPlaceObject, c->inPlace_) ||
        !ask(IID_IOleControl, c->control_) || !ask(IID_IViewObject, c->view_)) {
        hr = E_NOINTERFACE;
        return nullptr;
    }
    // The site first, so the control can ask its ambients from the start.
    c->object_->SetClientSite(static_cast<IOleClientSite*>(site_));
    // A new object is given its state once, either by Load or by InitNew. This comes before
    // activation, so the window is created with the state already in place.
    if (state) {
        IStream* stream = nullptr;
        hr = CreateStreamOnMemory(state->data(), state->size(), &stream);
        if (SUCCEEDED(hr)) {
            hr = c->persist_->Load(stream);
            stream->Release();
        }
    } else {
        hr = c->persist_->InitNew();
    }
    if (FAILED(hr))
        return nullptr;
    hr = c->object_->DoVerb(OLEIVERB_INPLACEACTIVATE, nullptr, static_cast<IOleClientSite*>(site_), 0, parent, &pos);
    if (FAILED(hr))
        return nullptr;
    // The control cannot know the site's mode by itself, so it is told to ask for it once, now
    // that it has a window.
    c->AmbientChanged(DISPID_AMBIENT_USERMODE);
    controls_.push_back(std::move(c));
    return controls_.back().get();
}

void LulopaneContainer::DestroyControl(HostedControl* control)
{
    for (auto it = controls_.begin(); it != controls_.end(); ++it)
        if (it->get() == control) {
            controls_.erase(it);
            // Returns at once, as the erase has made the iterator invalid. A pointer that is not
            // in the list changes nothing.
            return;
        }
}

void LulopaneContainer::SetUserMode(bool user)
{
    // The site changes first because the controls read the new value back from it during the
    // notification.
    site_->SetUserMode(user);
    for (auto& c : controls_)
        c->AmbientChanged(DISPID_AMBIENT_USERMODE);
}

bool LulopaneContainer::UserMode() const { return site_->UserMode(); }

bool ReadFileBytes(const std::string& path, size_t limit, std::string& bytes)
{
    IStream* stream = nullptr;
    if (FAILED(SHCreateStreamOnFileA(path.c_str(), STGM_READ, &stream)))
        return false;
    bool ok = kaxcom::ReadRest(stream, limit, bytes);
    stream->Release();
    return ok;
}

bool WriteFileReplacing(const std::string& path, const std::string& bytes)
{
    // The kernel's writer: a new file of its own short name beside the target, renamed over it.
    return kaxCipherFile::WriteFileAtomically(path.c_str(), reinterpret_cast<const uint8_t*>(bytes.data()),
                                              bytes.size());
}

// An empty result means there is nothing to report: no scene is named, the file exists, or the
// name is a URL of another scheme, which is not checked.
std::string MissingSceneMessage(const std::string& scene)
{
    if (scene.empty())
        return std::string();
    std::string path = scene;
    // Tested before the general "://" search, which would also match file URLs.
    if (path.compare(0, 5, "file:") == 0) {
        path.erase(0, 5);
        // "file:///a/b" and "file://localhost/a/b" name /a/b.
        if (path.compare(0, 2, "//") == 0) {
            // The search starts behind the two slashes: in "//localhost/a/b" it finds index 11,
            // leaving "/a/b"; in "///a/b" it finds index 2, with the same result. A host without a
            // path leaves nothing and is reported as missing.
            size_t const slash = path.find('/', 2);
            path = slash == std::string::npos ? std::string() : path.substr(slash);
        }
    } else if (path.find("://") != std::string::npos) {
        return std::string();
    }
    struct stat st;
    if (!path.empty() && ::stat(path.c_str(), &st) == 0)
        return std::string();
    return "The scene file " + scene + " was not found.";
}
