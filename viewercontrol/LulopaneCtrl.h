// The viewer control: one kernel of its own with one kernel window on the control's window, the
// scene named by PrpDefScene or kept in the control's persisted stream, a design-mode picture, and
// the mouse turning, moving and zooming the scene.
#ifndef LULOPANE_CTRL_H
#define LULOPANE_CTRL_H

#include "kaxOleControl.h"

#include <string>

class kaxSimpleSceneBox;
class kaxWin32CoreKernel;
class kaxWindow;

class CLulopaneCtrl : public COleControl {
public:
    // The largest scene file or persisted scene text the control takes.
    static constexpr size_t kMaxSceneBytes = size_t(256) << 20;

    // A new control holding the module's lock; its IUnknown is GetControllingUnknown().
    static CLulopaneCtrl* Create(kaxcom::ModuleLock* module);

    std::string GetPrpDefScene() const { return m_defaultScene; }
    void SetPrpDefScene(const std::string& path);
    // Reads a plain scene file ("kac") or a file: URL of one into the pending text; true also when
    // nothing is to be read. False when it cannot be read (a missing file, another URL scheme, a
    // file above kMaxSceneBytes); the pending text then stays as it was.
    bool ReadSceneFile(const std::string& path);
    // Makes the scene text's box the kernel's root and shows it; false (scene unchanged) when the
    // text holds no scene box.
    bool LoadSceneText(const char* text, size_t length);

    bool IsDesignMode() const { return m_designMode; }
    bool HasPendingText() const { return m_hasPending; }
    const std::string& PendingText() const { return m_pending; }
    kaxWin32CoreKernel* RefKernel() const { return m_kernel; }
    kaxSimpleSceneBox* RefRootScene() const { return m_rootScene; }

protected:
    explicit CLulopaneCtrl(kaxcom::ModuleLock* module);
    ~CLulopaneCtrl() override;

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    int OnCreate(LPCREATESTRUCTA cs) override;
    void OnDestroy() override;
    BOOL OnSetCursor(HWND hwnd, UINT hitTest, UINT message) override;
    void OnDraw(HDC dc, const RECT& bounds, const RECT& invalid) override;
    void OnAmbientPropertyChange(DISPID dispid) override;
    void DoPropExchange(kaxcom::PropExchange& px) override;
    void Serialize(kaxcom::Archive& ar) override;
    void OnResetState() override;
    HRESULT GetDispProperty(DISPID id, VARIANT* result) override;
    HRESULT PutDispProperty(DISPID id, const VARIANT& value) override;

private:
    void releasePending();
    void deleteKernel();
    // The message record handed to the kernel; true when the kernel consumed it.
    bool forward(UINT message, WPARAM wParam, LPARAM lParam);
    void showScene(kaxSimpleSceneBox* scene);
    // The window shows OpenGL only: the design picture is drawn by OnDraw into an image that is
    // then put on the window through the kernel window's context.
    void paintDesignPicture();

    std::string m_defaultScene;
    kaxWin32CoreKernel* m_kernel = nullptr;
    kaxWindow* m_window = nullptr;
    bool m_designMode = true;
    HBITMAP m_designPicture = nullptr;
    kaxSimpleSceneBox* m_rootScene = nullptr;
    std::string m_pending;
    bool m_hasPending = false;
};

#endif
