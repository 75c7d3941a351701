// A control container: loads a control module by path, makes controls through its class factory,
// gives them a client site that answers the ambient UserMode, places them in a window, sets and
// reads their properties by name, switches design and user mode, and saves and reloads their
// persisted streams.
#ifndef LULOPANE_CONTAINER_H
#define LULOPANE_CONTAINER_H

#include "kaxOleSite.h"

#include <memory>
#include <string>
#include <vector>

class LulopaneContainer;

// What the host tells its user about the scene named for PrpDefScene before the control reads it:
// a local path or "file:" URL whose file is not there gives a message naming it; anything else
// (a file that is there, another URL, an empty name) gives an empty text.
std::string MissingSceneMessage(const std::string& scene);

// One control in the container; it goes (window and object) with Close or the container.
class HostedControl {
public:
    ~HostedControl();
    HostedControl(const HostedControl&) = delete;
    HostedControl& operator=(const HostedControl&) = delete;

    HWND Window() const;
    // The string property of the name, through the control's dispatch interface.
    HRESULT SetProperty(const std::string& name, const std::string& value);
    HRESULT GetProperty(const std::string& name, std::string& value);
    // The control's persisted stream.
    HRESULT Save(std::string& bytes);
    // Tells the control the ambient property changed.
    void AmbientChanged(DISPID dispid);
    HRESULT Draw(HDC dc, const RECT& bounds);
    void Move(const RECT& pos);
    // Takes the control's window away (the control stays); its in-place verb makes a new one.
    void Deactivate();
    HRESULT Activate(HWND parent, const RECT& pos);
    bool IsDirty();
    void Close();

private:
    friend class LulopaneContainer;
    HostedControl() = default;

    IUnknown* unknown_ = nullptr;
    IOleObject* object_ = nullptr;
    IDispatch* dispatch_ = nullptr;
    IPersistStreamInit* persist_ = nullptr;
    IOleInPlaceObject* inPlace_ = nullptr;
    IOleControl* control_ = nullptr;
    IViewObject* view_ = nullptr;
};

class LulopaneContainer {
public:
    LulopaneContainer();
    ~LulopaneContainer();
    LulopaneContainer(const LulopaneContainer&) = delete;
    LulopaneContainer& operator=(const LulopaneContainer&) = delete;

    // Loads the control module; the module's DllGetClassObject must be there.
    HRESULT LoadModule(const std::string& path);
    // The module's entry points (E_UNEXPECTED without a module or without the export).
    HRESULT RegisterServer();
    HRESULT UnregisterServer();
    HRESULT CanUnloadNow();
    HRESULT GetClassObject(REFCLSID clsid, REFIID iid, void** ppv);

    // A new control of the class, loaded from state when it is given (else started new), with its
    // window a child of parent at pos, told the current mode. Null on failure, with hr set.
    HostedControl* CreateControl(REFCLSID clsid, HWND parent, const RECT& pos, const std::string* state,
                                 HRESULT* hr = nullptr);
    // Closes and forgets a control of this container.
    void DestroyControl(HostedControl* control);
    // Switches the ambient UserMode and tells every control.
    void SetUserMode(bool user);
    bool UserMode() const;
    const std::vector<std::unique_ptr<HostedControl>>& Controls() const { return controls_; }

private:
    HMODULE module_ = nullptr;
    kaxcom::AmbientSite* site_;
    std::vector<std::unique_ptr<HostedControl>> controls_;
};

// Reads a whole file of at most limit bytes; false when it cannot be read or is larger.
bool ReadFileBytes(const std::string& path, size_t limit, std::string& bytes);
// Writes a file beside the target and renames it over it, so a failed save leaves the old file whole.
bool WriteFileReplacing(const std::string& path, const std::string& bytes);

#endif
