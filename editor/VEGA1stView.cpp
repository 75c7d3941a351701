// The view's creation and destruction, its message routing, its own move and rotate drags and
// its keys.
#include "VEGA1stView.h"

#include <cmath>
#include <cstdlib>
#include <string>

#include "DefaultScene.h"
#include "EditorKernel.h"
#include "EditorStrings.h"
#include "MainFrm.h"
#include "Resource.h"
#include "SceneFileRules.h"
#include "ShapeLoadManager.h"
#include "VEGA1stDoc.h"
#include "kadGeometry.h"
#include "kadQuaternion.h"
#include "kaxCipher.h"
#include "kaxCoreKernel.h"
#include "kaxEvent.h"
#include "kaxHandler.h"
#include "kaxShapeUtil.h"
#include "kaxSimpleSceneBox.h"
#include "kaxSimpleView.h"
#include "kaxWindow.h"

IMPLEMENT_DYNCREATE(CVEGA1stView, CView)

BEGIN_MESSAGE_MAP(CVEGA1stView, CView)
ON_WM_CREATE()
ON_WM_DESTROY()
ON_WM_ERASEBKGND()
ON_WM_SETCURSOR()
ON_WM_KEYUP()
ON_WM_KEYDOWN()
ON_WM_DROPFILES()
ON_COMMAND(ID_FILE_HTML, &CVEGA1stView::OnFileHtml)
ON_COMMAND(ID_APP_EXIT, &CVEGA1stView::OnAppExit)
ON_COMMAND(ID_VIEW_RESET, &CVEGA1stView::OnResetView)
ON_COMMAND(ID_POPUP_MATERIAL, &CVEGA1stView::OnMaterial)
END_MESSAGE_MAP()

CVEGA1stView *CVEGA1stView::_view = nullptr;

namespace {

char const kInstallKey[] = "Software\\Orvel\\Stellarix+2.5";

// The drag state assumes one view.
kadVector3 g_lastPoint;
// The cursor's offset from the box centre, in eye coordinates, at the last rotate step;
// g_lastPoint holds the last move step in world coordinates.
float g_px = 0, g_py = 0;
// These four shape the blend weight in RotateBoxRoutine. atan undoes tan at both ends, so kOffset
// is 1.3 and kSpan is 2.8, and the weight runs from exactly 0 to 1 apart from rounding.
float const kT0 = std::tan(-1.3f);
float const kT1 = std::tan(1.5f);
float const kOffset = -std::atan(kT0);
float const kSpan = std::atan(kT1) - std::atan(kT0);

kadVector3 as_vector(kadPosition const &p)
{
    return kadVector3(p.X(), p.Y(), p.Z());
}

kadVector3 transform(kadMatrix44 const &m, kadVector3 const &v)
{
    kadVector3 r(v);
    m.Transform(r);
    return r;
}

} // namespace

CVEGA1stView::CVEGA1stView() = default;

CVEGA1stView::~CVEGA1stView()
{
    // OnDestroy releases the kernel too; this call covers a view deleted without its window having
    // been destroyed.
    ReleaseKernel();
    if (_view == this)
        _view = nullptr;
}

CVEGA1stDoc *CVEGA1stView::GetDocument() const
{
    return static_cast<CVEGA1stDoc *>(m_pDocument);
}

CWnd *CVEGA1stView::MainFrame() const
{
    return GetParentOwner();
}

// WindowProc, both drags and the plain keys in OnKeyUp do their editor work only while this holds.
// It is false when there is no owner.
bool CVEGA1stView::InMainFrame() const
{
    CWnd *owner = GetParentOwner();
    return owner && owner->IsKindOf(RUNTIME_CLASS(CMainFrame));
}

kaxSimpleSceneBox *CVEGA1stView::RefScene() const
{
    // Null before SetupDefaultScene has made the kernel window and again after OnDestroy.
    return m_window ? m_window->RefScene() : nullptr;
}

int CVEGA1stView::ShowMessage(char const *text, unsigned captionId, UINT type)
{
    return ::MessageBoxA(m_hWnd, text, captionId ? EditorString(captionId) : "", type);
}

int CVEGA1stView::ShowMessage(unsigned textId, unsigned captionId, UINT type)
{
    return ShowMessage(EditorString(textId), captionId, type);
}

int CVEGA1stView::OnCreate(LPCREATESTRUCT cs)
{
    if (CView::OnCreate(cs) == -1)
        return -1;

    std::string line = AfxGetApp()->m_lpCmdLine ? AfxGetApp()->m_lpCmdLine : "";
    CommandLineKind const kind = CheckCommandLine(line);

    bool keyMissing = false;
    std::string folder;
    std::string filterFolder;
    if (ReadInstallFolder(kInstallKey, folder, &keyMissing))
        filterFolder = folder + "\\Lib";
    if (keyMissing) {
        ShowMessage(IDS_START_NO_INSTALL, IDS_ERROR, MB_ICONERROR);
        // _Exit ends the process at once: no destructors and no exit handlers run on the half-made
        // view.
        std::_Exit(0);
    }
    // An install folder of C:\Ed gives C:\Ed\Lib\IO, which the load manager receives below.
    filterFolder += "\\IO";

    kaxCoreKernel *kernel = GetKernel();
    m_opHookHandler = new kaxGenericHandler(this, &CVEGA1stView::AcceptOperation);
    m_popupHandler = new kaxGenericHandler(this, &CVEGA1stView::OnPopupCommand);
    m_axisHandler = new kaxGenericHandler(this, &CVEGA1stView::OnAxisCommand);
    m_shapeLoadManager = new ShapeLoadManager();
    m_shapeLoadManager->Initialize(kernel, StrPtr(filterFolder.c_str()));

    // This must come before a scene file is opened: it initializes the kernel and makes m_window,
    // which InstallScene works on, and it leaves a scene to fall back on when the file fails.
    if (!SetupDefaultScene()) {
        ShowMessage(IDS_START_NO_SCENE, IDS_ERROR, MB_ICONERROR);
        std::_Exit(0);
    }

    // A name that is no scene, or a file that cannot be opened, is told once; the editor stays
    // on its default scene.
    if (kind == CommandLineKind::Refused)
        ShowMessage(IDS_LOAD_FAILED, IDS_ERROR, MB_ICONWARNING);
    else if (kind == CommandLineKind::Scene)
        OpenSceneFile(line, IDS_START_DAMAGED);
    MarkSceneSaved();

    kernel->SetEventHandler(KAX_MOUSE_SCENE_ROTATE_NOROLL);
    kernel->SetAppPopupFunc(&CVEGA1stView::PopupHook);
    kernel->SetOpHookHandler(m_opHookHandler);
    if (m_window) {
        m_window->SetDisplayFocus(false);
        m_window->SetDrawFaceMode(0);
        m_window->SetPickFaceMode(0);
    }
    // Current() returns null until here, so code that finds the view through it sees a finished
    // one.
    _view = this;
    DragAcceptFiles();
    return 0;
}

kaxSimpleBox *CVEGA1stView::LoadSceneFile(std::string const &path, unsigned damagedId, StrPtr &message)
{
    kaxCoreKernel *kernel = PeekKernel();
    if (!kernel)
        return nullptr;
    void *cipher = gCreateChipherObj();
    kaxSimpleBox *box = nullptr;
    // Operations the kernel reports while loading are counted as the editor's own, so
    // AcceptOperation does not mark the scene as modified.
    OwnOperations own(*this);
    // No exception leaves this method: it becomes a null box with the damaged-file text, and the
    // cipher object is still deleted below.
    try {
        box = kernel->Load(path.c_str(), cipher, &message);
    } catch (...) {
        message = EditorString(damagedId);
        box = nullptr;
    }
    if (cipher)
        gDeleteChipherObj();
    return box;
}

kaxSimpleSceneBox *CVEGA1stView::OpenSceneFile(std::string const &path, unsigned damagedId)
{
    // A file that is not there is told as such, not as a damaged one.
    if (::GetFileAttributesA(path.c_str()) == INVALID_FILE_ATTRIBUTES) {
        ShowMessage((path + EditorString(IDS_FILE_NOT_FOUND)).c_str(), IDS_ERROR, MB_ICONWARNING);
        return nullptr;
    }
    StrPtr message(128u);
    // The file is loaded before the current scene is touched, so a failed load leaves the old
    // scene and its path in place.
    kaxSimpleBox *box = LoadSceneFile(path, damagedId, message);
    if (!box) {
        ShowMessage(message.StrLen() ? message.data() : EditorString(IDS_LOAD_FAILED), IDS_ERROR, MB_ICONWARNING);
        return nullptr;
    }
    // On false InstallScene has already destroyed the box, so it must not be used or freed here.
    if (!InstallScene(box, path)) {
        ShowMessage(IDS_NOT_SCENE_BOX, IDS_ERROR, MB_ICONWARNING);
        return nullptr;
    }
    // The file opened only in part: the user hears why, and Save asks for a name rather than
    // replace what remains of the file with the part that was read.
    m_readInPart = message.StrLen() != 0;
    if (m_readInPart)
        ShowMessage(message.data(), IDS_ERROR, MB_ICONWARNING);
    return dynamic_cast<kaxSimpleSceneBox *>(box);
}

bool CVEGA1stView::InstallScene(kaxSimpleBox *box, std::string const &path)
{
    kaxCoreKernel *kernel = PeekKernel();
    OwnOperations own(*this);
    // The type is checked before the old root is destroyed; a box of another kind costs the user
    // nothing of the current scene.
    auto *scene = dynamic_cast<kaxSimpleSceneBox *>(box);
    if (!scene) {
        box->Destroy();
        return false;
    }
    if (kaxSimpleBox *old = kernel->RefRoot())
        old->Destroy();
    kernel->SetRoot(scene);
    if (m_window)
        m_window->SetScene(scene);
    // The path changes only once the new scene is the root, so a refused box keeps the old name.
    SetScenePath(path);
    return true;
}

bool CVEGA1stView::SetupDefaultScene()
{
    kaxCoreKernel *kernel = GetKernel();
    if (!kernel || !kernel->Initialize())
        return false;
    // The window is made once and kept; a later call only replaces the scene in it.
    if (!m_window)
        m_window = kernel->CreateIBWindow(m_hWnd);
    if (!m_window)
        return false;
    OwnOperations own(*this);
    if (kaxSimpleBox *root = kernel->RefRoot()) {
        // The root is taken off the kernel before it is destroyed, so the kernel holds no dead box
        // while the default scene is made.
        kernel->SetRoot(nullptr);
        root->Destroy();
    }

    kaxSimpleSceneBox *scene = MakeDefaultScene(kernel, DefaultScenePath());
    if (!scene)
        return false;
    kernel->SetRoot(scene);
    m_window->SetScene(scene);
    return true;
}

// The kernel goes first, since it was given the hook handler, and the handlers are deleted after
// it. m_window is only forgotten, because the kernel made it; the handlers and the load manager
// were made with new in OnCreate.
void CVEGA1stView::OnDestroy()
{
    CView::OnDestroy();
    ReleaseKernel();
    m_window = nullptr;
    delete m_opHookHandler;
    delete m_popupHandler;
    delete m_axisHandler;
    delete m_shapeLoadManager;
    m_opHookHandler = m_popupHandler = m_axisHandler = nullptr;
    m_shapeLoadManager = nullptr;
    if (_view == this)
        _view = nullptr;
}

void CVEGA1stView::OnInitialUpdate()
{
    CView::OnInitialUpdate();
    // The framework has given the new document its default title: the scene's name comes back.
    SetScenePath(m_scenePath);
    SyncRollingControls();
}

void CVEGA1stView::OnDraw(CDC *) {}

BOOL CVEGA1stView::OnEraseBkgnd(CDC *)
{
    // Claiming the background as erased keeps Windows from painting over the kernel's picture.
    return TRUE;
}

BOOL CVEGA1stView::OnSetCursor(CWnd *, UINT, UINT)
{
    // TRUE stops the default handling, which would put the class cursor back at each mouse move.
    return TRUE;
}

// The kernel's operation hook, set in OnCreate. It refuses nothing; it only watches for box events
// reported after the fact and takes them as user edits unless an OwnOperations scope or the timer
// count is open.
bool CVEGA1stView::AcceptOperation(kaxEvent const &event)
{
    auto const *operation = dynamic_cast<kaxBoxEvent const *>(&event);
    if (operation && operation->IsPostHook() && m_ownOperations == 0)
        NoteSceneChanged();
    return true;
}

void CVEGA1stView::NoteSceneChanged()
{
    if (CDocument *document = GetDocument())
        document->SetModifiedFlag(TRUE);
}

void CVEGA1stView::MarkSceneSaved()
{
    if (CDocument *document = GetDocument())
        document->SetModifiedFlag(FALSE);
}

bool CVEGA1stView::IsSceneModified() const
{
    CDocument *document = GetDocument();
    return document && document->IsModified();
}

// A message passes through up to four stages: the switch runs editor commands and decides whether
// the kernel may see it, the kernel may take it, a running drag receives it, and MFC comes last.
// Without a kernel or outside the main frame, MFC alone handles it.
LRESULT CVEGA1stView::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    kaxCoreKernel *kernel = PeekKernel();
    if (!kernel || !InMainFrame())
        return CView::WindowProc(message, wParam, lParam);

    bool offer = true;
    switch (message) {
    case WM_MOUSEMOVE:
    case WM_LBUTTONUP:
        // During a drag the kernel must not see these, or it would act on the same mouse movement
        // as the drag routine.
        if (m_active)
            offer = false;
        break;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        // The kernel is in the middle of a mouse action of its own, so the press goes to it and no
        // drag starts.
        if (kernel->RefMouseCapture())
            break;
        if (m_active) {
            offer = false;
        } else if (kernel->RefFocus() && m_armed) {
            // The drag becomes active within the press itself, so the call near the end of this
            // method passes the same WM_LBUTTONDOWN to the routine, which records its starting
            // point.
            m_active = m_armed;
            offer = false;
        }
        break;
    case WM_KAX_GET_KERNEL:
        return reinterpret_cast<LRESULT>(kernel);
    case ID_APP_EXIT:
        // Sent as a message, this asks whether the editor may close: 1 for yes, 0 for no.
        return QueryClose() ? 1 : 0;
    // The mode messages only arm a routine; dragging starts with the next press on a focused box.
    // Edit mode arms none, which leaves new presses to the kernel.
    case WM_KAX_MODE_MOVE: m_armed = &CVEGA1stView::MoveBoxRoutine; break;
    case WM_KAX_MODE_ROTATE: m_armed = &CVEGA1stView::RotateBoxRoutine; break;
    case WM_KAX_MODE_EDIT: m_armed = nullptr; break;
    case WM_KAX_NEW: NewScene(); break;
    case WM_KAX_SAVE_AS: SaveSceneAs(); break;
    case WM_KAX_SAVE: SaveScene(); break;
    case WM_KAX_OPEN: OpenScene(); break;
    case WM_COPYDATA: {
        // Only a path handed over by a second instance of the editor is opened.
        std::string path;
        if (PathFromHandOver(reinterpret_cast<COPYDATASTRUCT const *>(lParam), path))
            OpenScene(path.c_str());
        break;
    }
    // The dialogs ask for a repaint once they have changed the scene.
    case WM_KAX_INVALIDATE:
        NoteSceneChanged();
        Invalidate(FALSE);
        break;
    case WM_KAX_REDRAW:
        NoteSceneChanged();
        kernel->Redraw();
        break;
    case WM_KAX_SPEED: SetRollingInterval(static_cast<UINT>(wParam)); break;
    case WM_KAX_FIT: FitRollingTarget(reinterpret_cast<kaxSimpleBox *>(lParam), wParam != 0); break;
    case WM_KAX_TURN: SetRollingToggle(wParam != 0); break;
    default: break;
    }
    // The commands above may have ended the kernel's life (never in this program, but cheaply
    // checked).
    kernel = PeekKernel();
    if (!kernel)
        return CView::WindowProc(message, wParam, lParam);

    MSG msg{};
    msg.hwnd = m_hWnd;
    msg.message = message;
    msg.wParam = wParam;
    msg.lParam = lParam;
    msg.time = static_cast<DWORD>(::GetMessageTime());
    DWORD const pos = ::GetMessagePos();
    // The cast to short keeps the sign on screens left of or above the primary one: a low word of
    // 65526 becomes -10.
    msg.pt.x = static_cast<short>(LOWORD(pos));
    msg.pt.y = static_cast<short>(HIWORD(pos));
    {
        // What the kernel's timers move (the turning) is no edit of the user's.
        int const own = message == WM_TIMER ? 1 : 0;
        m_ownOperations += own;
        bool const taken = offer && kernel->SendSystemEvent(&msg);
        m_ownOperations -= own;
        // A message the kernel takes ends here, so message map handlers such as OnKeyUp do not see
        // it.
        if (taken)
            return 1;
    }
    if (m_active)
        (this->*m_active)(msg.hwnd, msg.message, msg.wParam, msg.lParam, msg.time, msg.pt.x, msg.pt.y);
    return CView::WindowProc(message, wParam, lParam);
}

namespace {

// What both drags need: the focus box, the scene's matrices, and the cursor at the box's depth
// in eye coordinates. False when the drag has nothing to work on.
struct DragFrame {
    kaxSimpleBox *box = nullptr;
    kadMatrix44 lookat;
    kadVector3 eye;   // the box centre in eye coordinates
    kadVector3 cursor; // the cursor in eye coordinates
};

} // namespace

// Messages other than a move, a left press or a left release are turned down, so the drag routines
// ignore the rest of what WindowProc passes them. On false, f is left unchanged.
static bool prepare_drag(CVEGA1stView &view, kaxWindow *window, UINT message, LPARAM lParam, DragFrame &f)
{
    kaxCoreKernel *kernel = PeekKernel();
    if (!kernel || !window || !window->RefScene() || !kernel->RefFocus())
        return false;
    if (message != WM_MOUSEMOVE && message != WM_LBUTTONDOWN && message != WM_LBUTTONUP)
        return false;
    kaxSimpleSceneBox *scene = window->RefScene();
    f.box = kernel->RefFocus();
    f.lookat = scene->GetLookatMatrix();
    kadMatrix44 const projection = scene->GetProjectionMatrix();
    f.eye = transform(f.lookat, as_vector(f.box->GetPosition()));
    CRect rect;
    view.GetWindowRect(&rect);
    // A cursor position alone gives only a line of sight; the box's depth picks the point on it.
    // Only the projection is undone, so the result is in eye coordinates and still needs the
    // inverse lookat matrix to reach the world.
    f.cursor = WindowToWorld(projection, GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam), rect.Width(), rect.Height(),
                             f.eye.Z());
    return true;
}

void CVEGA1stView::EndDrag()
{
    ::ReleaseCapture();
    // From the next message on, the mouse belongs to the kernel again. m_armed stays set, so
    // another press starts a new drag in the same mode.
    m_active = nullptr;
    if (kaxCoreKernel *kernel = PeekKernel())
        kernel->SetMouseMode(KAX_MOUSE_NONE);
}

// Each mouse move shifts the box by the world distance between the previous and the current cursor
// point, both taken at the box's depth, so the box keeps up with the cursor whether it is near or
// far.
void CVEGA1stView::MoveBoxRoutine(HWND, UINT message, WPARAM, LPARAM lParam, DWORD, int, int)
{
    DragFrame f;
    if (!InMainFrame() || !prepare_drag(*this, m_window, message, lParam, f))
        return;
    kaxCoreKernel *kernel = PeekKernel();
    kadMatrix44 const inverse = f.lookat.GetInvert();
    kadVector3 const world = transform(inverse, f.cursor);
    switch (message) {
    case WM_LBUTTONDOWN:
        g_lastPoint = world;
        break;
    case WM_MOUSEMOVE: {
        // Capture keeps the moves and the button release coming when the cursor leaves the window;
        // EndDrag lets it go.
        SetCapture();
        kernel->SetMouseMode(KAX_MOUSE_BOX_TRANSLATE);
        // For example, a last point of (2, 1, -10) with the box at depth -20 is scaled by 2 to (4,
        // 2, -20). A depth of 0 is left alone, as it cannot be divided by.
        kadVector3 last = transform(f.lookat, g_lastPoint);
        // The previous point brought to the box's depth along its line of sight.
        if (last.Z() != 0.0f)
            last *= f.eye.Z() / last.Z();
        kadVector3 const previous = transform(inverse, last);
        kadVector3 const step = world - previous;
        f.box->GlobalMove(step);
        kernel->Redraw();
        g_lastPoint = previous + step;
        break;
    }
    case WM_LBUTTONUP:
        EndDrag();
        break;
    default: break;
    }
}

// Turns the box about the axis a trackball gives for the last and current cursor offsets. The
// angle is a blend of the trackball's own and one taken from the length of the movement, weighted
// by how far the axis points along the line of sight.
void CVEGA1stView::RotateBoxRoutine(HWND, UINT message, WPARAM, LPARAM lParam, DWORD, int, int)
{
    DragFrame f;
    if (!InMainFrame() || !prepare_drag(*this, m_window, message, lParam, f))
        return;
    kaxCoreKernel *kernel = PeekKernel();
    switch (message) {
    case WM_LBUTTONDOWN:
        g_px = f.cursor.X() - f.eye.X();
        g_py = f.cursor.Y() - f.eye.Y();
        break;
    case WM_MOUSEMOVE: {
        SetCapture();
        kernel->SetMouseMode(KAX_MOUSE_BOX_ROTATE);
        float const dx = f.cursor.X() - f.eye.X();
        float const dy = f.cursor.Y() - f.eye.Y();
        kaxSimpleView const *boxView = f.box->RefView();
        if (!boxView)
            break;
        // The largest scale is used so that the ball still encloses a box stretched unevenly: an
        // orb radius of 2 with scales 1, 3 and 2 gives a ball of radius 6.
        float const m = std::max({boxView->GetScaleX(), boxView->GetScaleY(), boxView->GetScaleZ()});
        float const r = boxView->GetOrbRadius() * m;
        // A box without extent has no ball to turn on.
        if (!(r > 0.0f))
            break;
        kadVector3 axis;
        float angle = 0;
        trackball(g_px, g_py, dx, dy, r).GetAxisAngle(axis, angle);
        kadVector3 worldAxis(axis);
        // The trackball works in eye coordinates, while GlobalRotate takes a world axis.
        f.lookat.GetInvert().Rotate(worldAxis);
        worldAxis.Normal();
        kadVector3 eyeAxis(worldAxis);
        f.lookat.Rotate(eyeAxis);
        eyeAxis.Normal();
        kadVector3 move(dx - g_px, dy - g_py, 0);
        // The direction on the screen that is square to the axis: movement along it rolls the
        // ball, and movement parallel to the axis does not. s below is the signed length of the
        // movement in this direction.
        kadVector3 across = eyeAxis.Cross(kadVector3(0, 0, 1));
        across.Normal();
        kadVector3 direction(move);
        direction.Normal();
        float const s = move.Length() * direction.Dot(across);
        // Grows with the movement but levels off, staying under an eighth of a turn's half, pi / 8
        // or about 0.39 radians. A movement as long as the radius gives about 0.32.
        float const a1 = 0.25f * std::atan(s * static_cast<float>(M_PI) / r);
        // 0 when the axis lies in the screen plane, 1 when it points along the line of sight.
        // Rounding can push it just above 1, where asin has no value, hence the min below.
        float const k = std::fabs(eyeAxis.Dot(kadVector3(0, 0, 1)));
        // The weight of the trackball's angle: 0 for k = 0, 1 for k = 1. It rises quickly, as k =
        // 0.5 already gives about 0.88.
        float const t =
            (std::atan(kT0 + (kT1 - kT0) * std::asin(std::min(k, 1.0f)) * 2.0f / static_cast<float>(M_PI)) + kOffset) /
            kSpan;
        f.box->GlobalRotate(worldAxis, angle * t + (1.0f - t) * a1);
        // The next move is measured from here, so the turns add up step by step.
        g_px = dx;
        g_py = dy;
        kernel->Redraw();
        break;
    }
    case WM_LBUTTONUP:
        EndDrag();
        break;
    default: break;
    }
}

void CVEGA1stView::OnKeyDown(UINT ch, UINT repeat, UINT flags)
{
    CView::OnKeyDown(ch, repeat, flags);
}

void CVEGA1stView::OnKeyUp(UINT ch, UINT repeat, UINT flags)
{
    kaxCoreKernel *kernel = PeekKernel();
    // The high bit of GetKeyState means the key is down. With Ctrl, Shift or Alt held, the letter
    // is not one of the plain keys below and goes to the base class.
    bool const modified = (::GetKeyState(VK_CONTROL) & 0x8000) || (::GetKeyState(VK_SHIFT) & 0x8000) ||
                          (::GetKeyState(VK_MENU) & 0x8000);
    if (!kernel || modified) {
        CView::OnKeyUp(ch, repeat, flags);
        return;
    }
    if (kernel->RefMouseCapture() || !kernel->RefFocus() || !InMainFrame())
        return;
    // Scaling, import and export need whole boxes to be picked; the material dialog opens in any
    // pick mode.
    bool const boxes = kernel->RefPickManager().GetPickMode() == KAX_PICK_BOX;
    switch (ch) {
    case 'C': ShowMaterialDialog(kernel, 1); break;
    case 'E':
        if (boxes)
            ShowScaleDialog(kernel, 1);
        break;
    case VK_F5:
        if (boxes)
            ImportShape();
        break;
    case VK_F6:
        if (boxes)
            ExportShape(true);
        break;
    default: break;
    }
    CView::OnKeyUp(ch, repeat, flags);
}

void CVEGA1stView::OnDropFiles(HDROP drop)
{
    // The index 0xFFFFFFFF asks for the number of files. A drop of several files is ignored, since
    // the view holds one scene.
    if (PeekKernel() && ::DragQueryFileA(drop, 0xFFFFFFFFu, nullptr, 0) == 1) {
        // The name is read whole, however long it is.
        UINT const length = ::DragQueryFileA(drop, 0, nullptr, 0);
        // The reported length leaves out the closing null, so one more character is reserved for
        // it and cut off again afterwards.
        std::string name(length + 1, '\0');
        ::DragQueryFileA(drop, 0, name.data(), length + 1);
        name.resize(length);
        if (!name.empty())
            OpenScene(name.c_str());
    }
    ::DragFinish(drop);
}

void CVEGA1stView::OnAppExit()
{
    // Exit goes through the frame's WM_CLOSE, the same way as closing its window.
    if (CWnd *owner = GetParentOwner())
        owner->SendMessage(WM_CLOSE);
}
