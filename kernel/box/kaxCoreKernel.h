#pragma once
// The kernel object every host creates first. It owns the root box with its tree, the kernel
// windows bound to host windows, the focus, the pick, texture, select and timer managers, the
// redraw timer and the mouse-mode handlers, and it routes host messages to boxes. Every box
// reports its operations through it and boxes are made by class name through it. A platform
// kernel derives from it and supplies windows, the event generator and shared drawing resources.
#include "StrPtr.h"
#include "kadColor.h"
#include "katArray.h"
#include "katChainedList.h"
#include "katRecord.h"
#include "katRegularArray.h"
#include "kaxClassManager.h"
#include "kaxFont.h"
#include "kaxOPParam.h"
#include "kaxPickElement.h"
#include "kaxPickManager.h"
#include "kaxPopupMenu.h"
#include "kaxSelectManager.h"
#include "kaxTextureManager.h"
#include "kaxTimer.h"

class kaxEvent;
class kaxEventGenerator;
class kaxGenericHandler;
class kaxHandler;
class kaxKernelHandler;
class kaxMouseEvent;
class kaxSimpleBox;
class kaxSimpleSceneBox;
class kaxSystemEvent;
class kaxWindow;

enum KAX_MOUSEMODE : int {
    KAX_MOUSE_BOX_TRANSLATE = 0,
    KAX_MOUSE_BOX_ROTATE = 1,
    KAX_MOUSE_SCENE_ZOOM = 3,
    KAX_MOUSE_SCENE_TRANSLATE = 4,
    KAX_MOUSE_SCENE_ROTATE = 5,
    KAX_MOUSE_SCENE_ROTATE_NOROLL = 6,
    KAX_MOUSE_NONE = 7,
};

class kaxCoreKernel {
public:
    using AppOperationFunc = void (*)(KAX_OP_TYPE op, kaxSimpleBox *box, kaxSimpleBox *target, kaxOPParam *param);
    using AppPopupFunc = void (*)(kaxPopupMenu &menu, int x, int y, bool &proceed);
    using WindowRecord = katRecord<void *, kaxWindow *>;
    using MessageMap = katRecord<unsigned int, katRegularArray<kaxSimpleBox *> *>;

    kaxCoreKernel();
    virtual ~kaxCoreKernel();
    // The kernel is never copied.
    kaxCoreKernel(kaxCoreKernel const &) = delete;
    kaxCoreKernel &operator=(kaxCoreKernel const &) = delete;

    bool Initialize() { return onInitialize(); }
    static kaxClassManager &RefClassManager() { return _classes; }

    // Root, focus and stored box.
    void SetRoot(kaxSimpleBox *box);
    kaxSimpleBox *RefRoot() const { return m_root; }
    kaxSimpleBox const *GetRoot() const { return m_root; }
    void SetFocus(kaxSimpleBox *box);
    void SetFocusElement(kaxPickElement const &element);
    kaxSimpleBox *RefFocus() const { return m_focus.RefBox(); }
    kaxSimpleBox const *GetFocus() const { return m_focus.RefBox(); }
    kaxPickElement &RefFocusElement() { return m_focus; }
    kaxSimpleBox *RefStoredBox() const { return m_stored; }
    void SetStoredBox(kaxSimpleBox *box) { m_stored = box; }

    // Creation.
    kaxSimpleBox *CreateBoxInstance(StrPtr const &className);
    kaxWindow *CreateIBWindow(void *hwnd);
    kaxWindow *RefCurrentWindow() const { return m_currentWindow; }
    kaxWindow const *GetCurrentWindow() const { return m_currentWindow; }
    void SetCurrentWindow(kaxWindow *window) { m_currentWindow = window; }
    WindowRecord const &RefWindowRecord() const { return m_windows; }
    kaxEventGenerator *RefEventGenerator() const { return m_generator; }

    // Host hooks.
    void SetAppPopupFunc(AppPopupFunc f) { m_appPopup = f; }
    void SetAppOperatonNotifyFunc(AppOperationFunc f) { m_appOperation = f; }
    void SetOpHookHandler(kaxGenericHandler *handler);
    kaxGenericHandler *RefOpHookHandler() const { return m_opHook; }
    void SetMouseCapture(kaxHandler *handler) { m_mouseCapture = handler; }
    kaxHandler *RefMouseCapture() const { return m_mouseCapture; }
    void ResetMouseCapture() { m_mouseCapture = nullptr; }
    void SetKeyCapture(kaxHandler *handler) { m_keyCapture = handler; }
    kaxHandler *RefKeyCapture() const { return m_keyCapture; }
    void ResetKeyCapture() { m_keyCapture = nullptr; }

    // Managers and switches.
    kaxPickManager &RefPickManager() { return m_pickManager; }
    kaxTextureManager &RefTextureManager() { return m_textureManager; }
    kaxSelectManager &RefSelectManager() { return m_selectManager; }
    kaxTimerManager &RefTimerManager() { return m_timerManager; }
    bool GetValidHit() const { return m_validHit; }
    void SetValidHit(bool on) { m_validHit = on; }
    bool GetValidBoxEvent() const { return m_validBoxEvent; }
    void SetValidBoxEvent(bool on) { m_validBoxEvent = on; }
    bool GetValidPopupMenu() const { return m_validPopupMenu; }
    void SetValidPopupMenu(bool on) { m_validPopupMenu = on; }
    bool IsGridReflect() const { return m_gridReflect; }
    void SetGridReflect(bool on) { m_gridReflect = on; }
    bool GetDefaultGroupFocus() const { return m_defaultGroupFocus; }
    void SetGroupFocus(bool on);
    static float GetPitch() { return _pitch; }
    static void SetPitch(float pitch) { _pitch = pitch; }
    bool IsRedrawPending() const { return m_redrawPending; }

    // Default font.
    bool SetDefaultFont(kaxFont const &font);
    void SetDefaultFontName(StrPtr const &name) { m_defaultFont.SetFontName(name); }
    void SetDefaultFontSize(float size) { m_defaultFont.SetFontSize(size); }
    void SetDefaultItalic(bool on) { m_defaultFont.SetItalic(on); }
    void SetDefaultBold(bool on) { m_defaultFont.SetBold(on); }
    void SetDefaultFontColor(kadColor const &color) { m_defaultFontColor = color; }
    StrPtr GetDefaultFontName() const { return m_defaultFont.GetFontName(); }
    float GetDefaultFontSize() const { return m_defaultFont.GetFontSize(); }
    bool GetDefaultItalic() const { return m_defaultFont.GetItalic(); }
    bool GetDefaultBold() const { return m_defaultFont.GetBold(); }
    StrPtr GetFontName() const { return m_defaultFont.GetFontName(); }
    float GetFontSize() const { return m_defaultFont.GetFontSize(); }
    bool GetItalic() const { return m_defaultFont.GetItalic(); }
    bool GetBold() const { return m_defaultFont.GetBold(); }
    kaxFont const &RefDefaultFont() const { return m_defaultFont; }
    kadColor const &RefDefaultFontColor() const { return m_defaultFontColor; }

    // Dispatch.
    // The host message is the platform's message record (window, id, two parameters, time, point).
    bool SendSystemEvent(void *message);
    kaxPickElement const &ChangeFocus(int x, int y);
    kaxPopupMenu CreatePopupMenu(kaxWindow *window, int x, int y);
    void Redraw();
    bool GetSmoothAnimeMode() const { return m_smoothAnimation; }
    void SetSmoothAnimeMode(bool on);
    bool AddToMessageMap(unsigned int id, kaxSimpleBox *box);
    bool RemoveFromMessageMap(unsigned int id, kaxSimpleBox *box);
    bool DispatchSystemEvent(kaxSystemEvent const &event);
    MessageMap const &RefMessageMap() const { return m_messageMap; }
    void GoodBy(kaxSimpleBox const *box);
    // Whether the pointer names a box alive now and made for this kernel.
    bool IsLiveBox(kaxSimpleBox const *box) const;
    void RemoveElements(katChainedList<kaxPickElement> &elements);

    // Mouse modes.
    void SetMouseMode(KAX_MOUSEMODE mode);
    void SetEventHandler(KAX_MOUSEMODE mode);
    kaxHandler *RefSceneHandler() const { return m_sceneHandler; }
    static bool IsMouseCapturing() { return _mouse_capturing; }

    // Scenes. Save writes the box with its subtree; Load answers a new box tree the caller owns
    // (it does not become the root). A cipher record sends both through the enciphered files.
    bool Save(kaxSimpleBox *box, char const *fileName, bool cipher, void *cipherObject);
    kaxSimpleBox *Load(char const *fileName, void *cipherObject, StrPtr *message);

    // The operation protocol.
    void OperationNotification(KAX_OP_TYPE op, kaxSimpleBox *box, kaxSimpleBox *target, kaxOPParam *param);
    bool PreOperation(int op, kaxSimpleBox *box, kaxSimpleBox *target, void *param);
    void PostOperation(int op, kaxSimpleBox *box, kaxSimpleBox *target, void *param);
    bool RegistUseOPBox(kaxSimpleBox *box);
    bool UnregistUseOPBox(kaxSimpleBox *box);
    katArray<kaxSimpleBox *> const &RefOperationBoxes() const { return m_operationBoxes; }

protected:
    virtual kaxWindow *createWindow() = 0;
    virtual kaxEventGenerator *createEventGenerator() = 0;
    virtual void shareDrawResource(kaxWindow *window) = 0;
    virtual bool onInitialize();

    // The platform kernel's constructor calls this once its own members exist.
    void SetEventGenerator(kaxEventGenerator *generator) { m_generator = generator; }

    void MouseEventProc(kaxMouseEvent const &event);
    bool RedrawTimerProc(kaxEvent const &event);
    void _on_redraw(kaxWindow *window, void *dc);

    // The mouse-mode dispatchers, each bound to a kernel handler.
    bool SceneZoomDispatcher(kaxEvent const &event);
    bool SceneTranslateDispatcher(kaxEvent const &event);
    bool SceneRotateDispatcher(kaxEvent const &event);
    bool SceneRotateNoRollDispatcher(kaxEvent const &event);
    bool BoxTranslateDispatcher(kaxEvent const &event);
    bool BoxRotateDispatcher(kaxEvent const &event);

    // The mouse-mode frame: the scene a drag works on (null refuses it), the start and the end.
    kaxSimpleSceneBox *drag_scene(kaxEvent const &event, bool needsFocus) const;
    void begin_drag(kaxEvent const &event, kaxHandler *handler);
    void end_drag_on_release(kaxEvent const &event);

    static kaxClassManager _classes;
    static bool _mouse_capturing;
    static float _pitch;

private:
    kaxSimpleBox *m_root = nullptr;
    kaxPickElement m_focus;
    kaxSimpleBox *m_stored = nullptr;
    katArray<kaxSimpleBox *> m_operationBoxes;
    kaxFont m_defaultFont;
    kadColor m_defaultFontColor;
    AppOperationFunc m_appOperation = nullptr;
    AppPopupFunc m_appPopup = nullptr;
    WindowRecord m_windows;
    // Windows made for a handle that was registered already: the record keeps the first window,
    // the kernel still owns these.
    katArray<kaxWindow *> m_unrecordedWindows;
    kaxWindow *m_currentWindow = nullptr;
    kaxEventGenerator *m_generator = nullptr;
    kaxGenericHandler *m_opHook = nullptr;
    kaxKernelHandler *m_redrawHandler = nullptr;
    kaxTimer *m_redrawTimer = nullptr;
    kaxHandler *m_mouseCapture = nullptr;
    kaxHandler *m_keyCapture = nullptr;
    kaxHandler *m_sceneHandler = nullptr;
    kaxHandler *m_zoomHandler = nullptr;
    kaxHandler *m_rotateHandler = nullptr;
    kaxHandler *m_rotateNoRollHandler = nullptr;
    kaxHandler *m_translateHandler = nullptr;
    kaxHandler *m_boxTranslateHandler = nullptr;
    kaxHandler *m_boxRotateHandler = nullptr;
    kaxPickManager m_pickManager;
    kaxTextureManager m_textureManager;
    kaxSelectManager m_selectManager;
    kaxTimerManager m_timerManager;
    MessageMap m_messageMap;
    bool m_validHit = true;
    bool m_validBoxEvent = true;
    bool m_validPopupMenu = true;
    bool m_boxDrag = false;
    bool m_redrawPending = false;
    bool m_smoothAnimation = false;
    bool m_defaultGroupFocus = false;
    bool m_gridReflect = false;
};

// The first kernel constructed in the process; null before and after it is destroyed.
extern kaxCoreKernel *gKernel;

