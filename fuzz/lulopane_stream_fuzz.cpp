// The viewer control's persisted stream over any bytes: the property block, then the scene text read
// into the control's kernel as a container's load and the switch to user mode do. Nothing may read
// past the stream or the text, and a load that fails leaves the control usable.
#include "LulopaneApp.h"
#include "LulopaneCtrl.h"
#include "kaxShapeWarning.h"
#include "kaxSimpleBox.h"
#include "kaxWin32CoreKernel.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // One control for the run: its kernel outlives every input, as a container's control does.
    // Repaired shapes must not open a box that waits for a person.
    static CLulopaneCtrl* ctrl = [] {
        kaxSetShapeWarning([](const StrPtr&, const StrPtr&) {});
        return CLulopaneCtrl::Create(&LulopaneApp().RefModuleLock());
    }();
    static IPersistStreamInit* persist = [] {
        IPersistStreamInit* p = nullptr;
        ctrl->InternalQueryInterface(IID_IPersistStreamInit, reinterpret_cast<void**>(&p));
        return p;
    }();
    IStream* stream = nullptr;
    if (FAILED(CreateStreamOnMemory(data, size, &stream)))
        return 0;
    HRESULT hr = persist->Load(stream);
    stream->Release();
    if (FAILED(hr))
        return 0;
    kaxSimpleBox* root = ctrl->RefKernel()->RefRoot();
    const std::string& text = ctrl->PendingText();
    if (text.size() > size)
        std::abort();
    ctrl->LoadSceneText(text.c_str(), std::strlen(text.c_str()));
    // A text that is no scene box leaves the kernel's root as it was.
    if (!ctrl->RefRootScene() && ctrl->RefKernel()->RefRoot() != root)
        std::abort();
    return 0;
}
