/*
 * Builds up and tears down the kernel, holds its root and focus, creates boxes and windows, and
 * spreads news of operations. Creation and focus changes end in OperationNotification, which tells
 * the box itself, then the registered boxes, then the application's function. PreOperation and
 * PostOperation form a separate path through handlers, where the first can refuse an operation and
 * the second only reports it. Process-wide state is the class catalogue, gKernel and a count of
 * living kernels that decides when the kernel link is set and cleared.
 */
#include "kaxCoreKernel.h"
#include "kaxDrawFrame.h"
#include "kaxEachOnce.h"
#include "kaxEvent.h"
#include "kaxHandler.h"
#include "kaxHostLink.h"
#include "kaxKernelLink.h"
#include "kaxSimpleBox.h"
#include "kaxWindow.h"

kaxCoreKernel *gKernel = nullptr;

// One catalogue serves all kernels of the process; CreateBoxInstance passes the asking kernel
// along with the class name.
kaxClassManager kaxCoreKernel::_classes;

namespace {
// Kernels alive in the process: the link stays while any one lives, so that every kernel keeps
// reaching its own texture manager after the global kernel went.
unsigned g_liveKernels = 0;
} // namespace
bool kaxCoreKernel::_mouse_capturing = false;
float kaxCoreKernel::_pitch = 0.0f;

namespace {
// Value objects and shapes reach the first kernel's texture manager through this seam.
kaxCoreKernel *global_kernel()
{
    return gKernel;
}
kaxTextureManager *kernel_textures(kaxCoreKernel *kernel)
{
    // The reference is formed without a check, so the caller must pass a living kernel.
    return &kernel->RefTextureManager();
}
} // namespace

kaxCoreKernel::kaxCoreKernel()
    : m_operationBoxes(8, 16), m_defaultFontColor(1.0f, 1.0f, 1.0f, 1.0f), m_windows(8, 16), m_messageMap(8, 8)
{
    // The handler comes first because the timer is constructed with it; the destructor deletes
    // them in the opposite order.
    m_redrawHandler = new kaxKernelHandler(this, &kaxCoreKernel::RedrawTimerProc);
    m_redrawTimer = new kaxTimer(this, m_redrawHandler, 100);

    m_boxTranslateHandler = new kaxKernelHandler(this, &kaxCoreKernel::BoxTranslateDispatcher);
    m_translateHandler = new kaxKernelHandler(this, &kaxCoreKernel::SceneTranslateDispatcher);
    m_boxRotateHandler = new kaxKernelHandler(this, &kaxCoreKernel::BoxRotateDispatcher);
    m_zoomHandler = new kaxKernelHandler(this, &kaxCoreKernel::SceneZoomDispatcher);
    m_rotateHandler = new kaxKernelHandler(this, &kaxCoreKernel::SceneRotateDispatcher);
    m_rotateNoRollHandler = new kaxKernelHandler(this, &kaxCoreKernel::SceneRotateNoRollDispatcher);
    // An alias of one of the handlers above, not a further object, so the destructor only sets it
    // to null.
    m_sceneHandler = m_rotateNoRollHandler;

    m_selectManager.SetKernel(this);
    m_pickManager.SetKernel(this);
    kaxInstallDrawLink();

    if (!gKernel)
        gKernel = this;
    // Only the step from 0 to 1 living kernels sets the link. With kernels A and B, destroying A
    // clears gKernel but leaves the count at 1 and the link in place; a kernel C made then becomes
    // gKernel and raises the count to 2 without setting the link again.
    if (g_liveKernels++ == 0) {
        kaxKernelLink link;
        link.global = &global_kernel;
        link.texture_manager = &kernel_textures;
        kaxSetKernelLink(link);
    }
    if (kaxRefHostLink().co_initialize)
        kaxRefHostLink().co_initialize();
}

// The order matters: the timer goes first so that no redraw tick meets a half-destroyed kernel,
// then the box tree, the event generator, the windows and the mouse-mode handlers. The kernel owns
// all of these. The captures, the hook and the application functions are only borrowed, so they
// are set to null and not deleted.
kaxCoreKernel::~kaxCoreKernel()
{
    // The scene's materials give their textures back to this kernel's manager.
    kaxKernelAtWork atWork(this);
    delete m_redrawTimer;
    m_redrawTimer = nullptr;
    delete m_redrawHandler;
    m_redrawHandler = nullptr;

    if (kaxSimpleBox *root = m_root) {
        // The member is cleared before Destroy, so code that runs during the destruction finds no
        // root instead of a dying one.
        m_root = nullptr;
        root->Destroy();
    }

    delete m_generator;
    m_generator = nullptr;

    // The scene boxes are gone; windows must not tell them anything on the way out.
    for (unsigned i = 0; i < m_windows.GetLength(); ++i)
        delete m_windows.ValueAt(i);
    m_windows.RemoveAll();
    for (unsigned i = 0; i < m_unrecordedWindows.GetLength(); ++i)
        delete m_unrecordedWindows[i];
    m_unrecordedWindows.RemoveAll();
    m_focus = kaxPickElement();

    delete m_translateHandler;
    delete m_boxTranslateHandler;
    delete m_boxRotateHandler;
    delete m_zoomHandler;
    delete m_rotateHandler;
    delete m_rotateNoRollHandler;
    m_translateHandler = m_boxTranslateHandler = m_boxRotateHandler = nullptr;
    m_zoomHandler = m_rotateHandler = m_rotateNoRollHandler = nullptr;

    m_currentWindow = nullptr;
    m_mouseCapture = nullptr;
    m_keyCapture = nullptr;
    m_stored = nullptr;
    // The map owns the box lists stored as its values, but not the boxes named in them.
    for (unsigned i = 0; i < m_messageMap.GetLength(); ++i)
        delete m_messageMap.ValueAt(i);
    m_messageMap.RemoveAll();
    m_operationBoxes.RemoveAll();

    m_appOperation = nullptr;
    m_appPopup = nullptr;
    m_opHook = nullptr;
    m_sceneHandler = nullptr;
    m_validHit = m_validBoxEvent = m_validPopupMenu = false;
    m_boxDrag = m_redrawPending = m_smoothAnimation = m_defaultGroupFocus = m_gridReflect = false;

    // Only the global kernel itself gives up the global; another kernel going must not leave
    // the first one unreachable.
    if (gKernel == this)
        gKernel = nullptr;
    if (--g_liveKernels == 0)
        kaxSetKernelLink(kaxKernelLink());
    // Called once for each kernel, not just for the last, to balance the call in the constructor.
    if (kaxRefHostLink().co_uninitialize)
        kaxRefHostLink().co_uninitialize();
}

// Drops an existing box tree, so initialising a kernel again leaves it without a root.
bool kaxCoreKernel::onInitialize()
{
    if (kaxSimpleBox *root = m_root) {
        m_root = nullptr;
        root->Destroy();
    }
    return true;
}

// ---------------------------------------------------------------------------------------------
// Root and focus

void kaxCoreKernel::SetRoot(kaxSimpleBox *box)
{
    // Only the pointer is replaced: a former root is not destroyed here, unlike in onInitialize.
    m_root = box;
    if (box)
        box->SetKernel(this);
}

void kaxCoreKernel::SetFocus(kaxSimpleBox *box)
{
    SetFocusElement(kaxPickElement(box));
}

// FOCUS_OUT is sent while m_focus still holds the old element, FOCUS_IN once it holds the new one,
// so receivers that ask for the focus see the matching state. Moving to another element of the
// same box replaces m_focus without any notification.
void kaxCoreKernel::SetFocusElement(kaxPickElement const &element)
{
    kaxSimpleBox *oldBox = m_focus.RefBox();
    kaxSimpleBox *newBox = element.RefBox();
    if (oldBox && oldBox != newBox)
        OperationNotification(KAX_OP_FOCUS_OUT, oldBox, oldBox, nullptr);
    m_focus = element;
    if (newBox && newBox != oldBox)
        OperationNotification(KAX_OP_FOCUS_IN, newBox, newBox, nullptr);
}

// ---------------------------------------------------------------------------------------------
// Creation

kaxSimpleBox *kaxCoreKernel::CreateBoxInstance(StrPtr const &className)
{
    // An unknown class, or "SimpleBox", gives null here and falls back to a plain box, so callers
    // get a box for any name. The creation is announced only after onInitialize has run.
    kaxSimpleBox *box = _classes.CreateInstance(className, this);
    if (!box)
        box = new kaxSimpleBox(this);
    box->onInitialize();
    OperationNotification(KAX_OP_CREATED, box, box, nullptr);
    return box;
}

// Gives null for a null handle, when the platform kernel makes no window, or when the window
// refuses the handle; in that last case the new window is deleted. Otherwise the kernel owns the
// window and makes it the current one.
kaxWindow *kaxCoreKernel::CreateIBWindow(void *hwnd)
{
    if (!hwnd)
        return nullptr;
    kaxWindow *window = createWindow();
    if (!window)
        return nullptr;
    if (!window->SetWindowHandle(hwnd)) {
        delete window;
        return nullptr;
    }
    shareDrawResource(window);
    window->SetGroupFocus(m_defaultGroupFocus);
    window->SetKernel(this);
    // Insert fails for a handle already in the record. The new window then goes into the second
    // list, which the destructor also deletes.
    if (!m_windows.Insert(hwnd, window))
        m_unrecordedWindows.Append(window);
    m_currentWindow = window;
    return window;
}

void kaxCoreKernel::SetOpHookHandler(kaxGenericHandler *handler)
{
    m_opHook = handler;
}

bool kaxCoreKernel::SetDefaultFont(kaxFont const &font)
{
    m_defaultFont = font;
    return true;
}

void kaxCoreKernel::SetGroupFocus(bool on)
{
    for (unsigned i = 0; i < m_windows.GetLength(); ++i)
        m_windows.ValueAt(i)->SetGroupFocus(on);
    // Kept as the default that CreateIBWindow gives to later windows.
    m_defaultGroupFocus = on;
}

// ---------------------------------------------------------------------------------------------
// The operation protocol

void kaxCoreKernel::OperationNotification(KAX_OP_TYPE op, kaxSimpleBox *box, kaxSimpleBox *target, kaxOPParam *param)
{
    if (!box)
        return;
    box->SelfOperationNotify(op, target, param);
    // Receivers may register or unregister boxes, or destroy them, while they are told.
    kaxTellEachOnce(m_operationBoxes, [&](kaxSimpleBox *receiver) {
        receiver->OperationNotify(op, box, target, param);
        return true;
    });
    if (m_appOperation)
        m_appOperation(op, box, target, param);
}

// Asks the parent's handler, the box's own handler and the hook in that order; the first to return
// false refuses the operation, and those after it are not asked. Without a box only the hook is
// asked, and with no handlers at all the operation is allowed.
bool kaxCoreKernel::PreOperation(int op, kaxSimpleBox *box, kaxSimpleBox *target, void *param)
{
    kaxBoxEvent event(static_cast<unsigned>(op), true, box, target, param, nullptr, nullptr);
    if (box) {
        if (kaxSimpleBox *parent = box->RefParent())
            if (kaxHandler *h = parent->RefHandler())
                if (!h->Dispatch(event))
                    return false;
        // Called between the two dispatches: the parent's handler gets the event before this
        // change, the box's own handler and the hook after it.
        event.SetParentHook();
        if (kaxHandler *h = box->RefHandler())
            if (!h->Dispatch(event))
                return false;
    }
    if (m_opHook && !m_opHook->Dispatch(event))
        return false;
    return true;
}

// Follows the same order as PreOperation, but ignores the answers, so one handler's false does not
// keep the event from the others.
void kaxCoreKernel::PostOperation(int op, kaxSimpleBox *box, kaxSimpleBox *target, void *param)
{
    kaxBoxEvent event(static_cast<unsigned>(op), false, box, target, param, nullptr, nullptr);
    if (box) {
        if (kaxSimpleBox *parent = box->RefParent())
            if (kaxHandler *h = parent->RefHandler())
                h->Dispatch(event);
        event.SetParentHook();
        if (kaxHandler *h = box->RefHandler())
            h->Dispatch(event);
    }
    if (m_opHook)
        m_opHook->Dispatch(event);
}

// Registering a box twice succeeds without a second entry, so a single removal in UnregistUseOPBox
// is enough.
bool kaxCoreKernel::RegistUseOPBox(kaxSimpleBox *box)
{
    if (!box)
        return false;
    for (unsigned i = 0; i < m_operationBoxes.GetLength(); ++i)
        if (m_operationBoxes[i] == box)
            return true;
    m_operationBoxes.Append(box);
    return true;
}

bool kaxCoreKernel::UnregistUseOPBox(kaxSimpleBox *box)
{
    if (!box)
        return false;
    // Testing i before the decrement keeps the unsigned index in range: 3 entries are visited as
    // 2, 1, 0, and an empty array not at all. A box that was not registered still gives true.
    for (unsigned i = m_operationBoxes.GetLength(); i-- > 0;)
        if (m_operationBoxes[i] == box) {
            m_operationBoxes.RemoveAt(i);
            break;
        }
    return true;
}
