// The view's commands: scene files, turning controls, popup menu entries, shape import and
// export, and the HTML page.
#include <string>

#include "ColorDlg.h"
#include "CustomDialog.h"
#include "EditorKernel.h"
#include "EditorStrings.h"
#include "HtmlExport.h"
#include "EditorSettings.h"
#include "MainFrm.h"
#include "Resource.h"
#include "RollingControls.h"
#include "ScaleDialog.h"
#include "SceneFileRules.h"
#include "ShapeCommands.h"
#include "ShapeLoadManager.h"
#include "VEGA1stDoc.h"
#include "VEGA1stView.h"
#include "kaxCipher.h"
#include "kaxCoreKernel.h"
#include "kaxEvent.h"
#include "kaxHandler.h"
#include "kaxPopupMenu.h"
#include "kaxShape.h"
#include "kaxShapeUtil.h"
#include "kaxSimpleSceneBox.h"
#include "kaxWindow.h"

namespace {

// Description and pattern pairs divided by bars. OpenScene and SaveSceneAs share this list, so a
// type added here is offered by both.
char const kSceneFilter[] = "KA SceneFiles (*.kac)|*.kac|KA Scene Files (*.kax)|*.kax|";
// The position of a pair matters: ImportShape remembers the chosen entry as the dialog's 1-based
// filter index. Index 1 is VRML, 4 is *.kas and 5 the entry with the four kinds together, so a
// pair put in between makes a remembered index point at another type.
char const kImportFilter[] = "VRML Files (*.wrl *.wrl.gz)|*.wrl;*.wrl.gz|XVL Files (*.xv3)|*.xv3|DXF Files (*.dxf)|*.dxf|"
                             "KA ShapeFiles (*.kas)|*.kas|All Shape Files(*.wrl *.wrl.gz *.xv3 *.dxf *.kas)|"
                             "*.wrl;*.wrl.gz;*.xv3;*.dxf;*.kas|";
// The list ExportShape falls back to when it is asked for shape files only or has no load manager
// to supply its filters.
char const kShapeFileFilter[] = "KA ShapeFiles (*.kas)|*.kas||";

} // namespace

// ---------------------------------------------------------------------------------------------
// Scene files

// Asked only when the scene changed since it was opened or saved; Yes saves it where it is kept
// (Save As when it has no file yet).
bool CVEGA1stView::AskToSave(unsigned captionId)
{
    // True tells the caller to go on, false to leave the scene alone. An unmodified scene passes
    // without a question.
    if (!IsSceneModified())
        return true;
    switch (ShowMessage(IDS_ASK_SAVE, captionId, MB_ICONWARNING | MB_YESNOCANCEL)) {
    // The result of the save is the answer. A save that fails, or a Save As that the user cancels,
    // gives false, so the caller does not throw away unsaved work.
    case IDYES: return SaveScene();
    case IDNO: return true;
    // Cancel lands here, as does any other result of the message box.
    default: return false;
    }
}

// Replaces the scene by the default one after AskToSave agrees. Path, m_readInPart and the saved
// mark change only once SetupDefaultScene has succeeded, so a failure leaves the old scene tied to
// its old file.
void CVEGA1stView::NewScene()
{
    kaxCoreKernel *kernel = PeekKernel();
    if (!kernel)
        return;
    if (AskToSave(IDS_NEW_SCENE)) {
        if (SetupDefaultScene()) {
            SyncRollingControls();
            kernel->Redraw();
            SetScenePath("");
            // While this flag is set SaveScene goes to Save As, so it must be dropped together
            // with the path of the scene that set it.
            m_readInPart = false;
            MarkSceneSaved();
        } else {
            // A kernel that refuses to start again has left the scene it had, and its file.
            ShowMessage(IDS_START_NO_SCENE, IDS_ERROR, MB_ICONWARNING);
        }
    }
    // Reached after a Cancel or a failed set-up as well. The frame is then bound to the root the
    // kernel has at this moment.
    if (CWnd *frame = MainFrame())
        frame->SendMessage(WM_KAX_BIND_SCENE, reinterpret_cast<WPARAM>(kernel->RefRoot()));
}

// A null `given` means that the user picks the file in a dialog; otherwise the path is opened
// directly. The question about unsaved changes comes first in both cases, before any dialog, and a
// false answer ends the method with the scene untouched.
void CVEGA1stView::OpenScene(char const *given)
{
    kaxCoreKernel *kernel = PeekKernel();
    if (!kernel || !AskToSave(IDS_OPEN_SCENE))
        return;
    std::string path = given ? given : "";
    if (!given) {
        CCustomDialog dialog(TRUE, "kac", nullptr, OFN_HIDEREADONLY | OFN_FILEMUSTEXIST, kSceneFilter, this);
        dialog.SetTitle(EditorString(IDS_OPEN_SCENE));
        dialog.SetOkCaption(EditorString(IDS_OPEN_BUTTON));
        if (dialog.DoModal() == IDOK)
            path = dialog.GetPathName().GetString();
    }
    // A cancelled dialog leaves the path empty, and so does an empty `given`; both end here before
    // the wait cursor is put up.
    if (path.empty())
        return;

    // Without a dialog nothing has to be repainted, so the wait cursor is enough. Each branch puts
    // up exactly one wait cursor, which the EndWaitCursor after the load takes down.
    if (given)
        BeginWaitCursor();
    else
        BeginWorkAfterDialog();
    // Null means that no new scene was installed. The controls, the saved mark and the frame's
    // binding are then left as they were, and only the redraw still happens.
    kaxSimpleSceneBox *installed = OpenSceneFile(path, IDS_FILE_DAMAGED);
    EndWaitCursor();
    if (installed) {
        SyncRollingControls();
        MarkSceneSaved();
    }
    kernel->Redraw();
    if (installed)
        if (CWnd *frame = MainFrame())
            frame->SendMessage(WM_KAX_BIND_SCENE, reinterpret_cast<WPARAM>(installed));
}

// Writes the scene to its known file, or hands over to SaveSceneAs when that file can't be written
// to in place. Returns true only when a file was written, which is what AskToSave relies on.
bool CVEGA1stView::SaveScene()
{
    kaxCoreKernel *kernel = PeekKernel();
    if (!kernel)
        return false;
    // An empty path is given the same value that GetFileAttributesA returns for a file that is
    // gone, so both cases take the Save As route through one test.
    DWORD const attributes = m_scenePath.empty() ? INVALID_FILE_ATTRIBUTES : ::GetFileAttributesA(m_scenePath.c_str());
    // A scene with m_readInPart set also goes to Save As: the user has to choose the target before
    // anything is written over the file it came from.
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_READONLY) || m_readInPart)
        return SaveSceneAs();
    // Stays false when the cipher can't be created, so that case reaches the same failure message
    // as a failed write.
    bool saved = false;
    BeginWaitCursor();
    if (!IsCipherName(m_scenePath)) {
        saved = SaveWithRolling(RefScene(), m_scenePath.c_str(), nullptr);
    } else if (void *cipher = gCreateChipherObj()) {
        // Set to false here because an existing file is being rewritten. SaveSceneAs leaves this
        // setting as the new cipher object has it.
        gSetIsNew(cipher, false);
        saved = SaveWithRolling(RefScene(), m_scenePath.c_str(), cipher);
        // The call takes no handle, so it has to follow the save that uses the cipher and belongs
        // to the one create call above.
        gDeleteChipherObj();
    }
    EndWaitCursor();
    // The earlier file is left whole by the kernel's writer; the user learns that it was kept.
    if (!saved) {
        ShowMessage(IDS_SAVE_FAILED, IDS_SAVE_ERROR, MB_ICONERROR);
        return false;
    }
    MarkSceneSaved();
    return true;
}

// Asks for a name and writes the scene there. The scene's path, m_readInPart and the saved mark
// change only after a successful write, so a cancelled or failed Save As leaves the scene with its
// earlier file and still modified.
bool CVEGA1stView::SaveSceneAs()
{
    if (!PeekKernel())
        return false;
    CCustomDialog dialog(FALSE, "kac", m_scenePath.empty() ? nullptr : m_scenePath.c_str(),
                         OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, kSceneFilter, this);
    dialog.SetTitle(EditorString(IDS_SAVE_AS_TITLE));
    dialog.SetOkCaption(EditorString(IDS_SAVE_BUTTON));
    if (dialog.DoModal() != IDOK)
        return false;
    std::string const path = dialog.GetPathName().GetString();
    // A null cipher makes SaveWithRolling get no cipher at all, which is how a name that
    // IsCipherName rejects is written.
    void *cipher = nullptr;
    if (IsCipherName(path)) {
        cipher = gCreateChipherObj();
        if (!cipher)
            return false;
    }
    BeginWorkAfterDialog();
    // Whether there is an earlier file that a failed save leaves whole.
    bool const existed = ::GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
    bool const saved = SaveWithRolling(RefScene(), path.c_str(), cipher);
    // Done before the result is looked at, so the cipher is given back after a failed save too.
    if (cipher)
        gDeleteChipherObj();
    EndWaitCursor();
    if (!saved) {
        // `existed` was read before the save, because afterwards a file just created would look
        // like an earlier one. It picks between the message for a kept earlier file and the one
        // for a new name.
        ShowMessage(existed ? IDS_SAVE_FAILED : IDS_SAVE_FAILED_NEW, IDS_SAVE_ERROR, MB_ICONERROR);
        return false;
    }
    SetScenePath(path);
    m_readInPart = false;
    MarkSceneSaved();
    return true;
}

// True lets the close go on: the scene was unmodified, was saved, or the user chose No.
bool CVEGA1stView::QueryClose()
{
    return AskToSave(IDS_CLOSE);
}

// Keeps the path and the document title in step. An empty path makes the scene untitled; a path
// that IsSceneName rejects is ignored as a whole, so neither the path nor the title changes.
void CVEGA1stView::SetScenePath(std::string const &path)
{
    CDocument *document = GetDocument();
    if (path.empty()) {
        m_scenePath.clear();
        if (document) {
            CString untitled;
            untitled.LoadString(AFX_IDS_UNTITLED);
            // CString stays empty when the string resource can't be loaded, and the literal then
            // stands in for it.
            document->SetTitle(untitled.IsEmpty() ? "Untitled" : untitled.GetString());
        }
        return;
    }
    if (!IsSceneName(path))
        return;
    m_scenePath = path;
    if (document)
        document->SetTitle(TitleForPath(path).c_str());
}

// ---------------------------------------------------------------------------------------------
// Turning controls

katArray<kaxSimpleBox *> CVEGA1stView::FindNamedBoxes(StrPtr const &role)
{
    kaxCoreKernel *kernel = PeekKernel();
    return rolling::FindNamedBoxes(kernel ? kernel->RefRoot() : nullptr, role);
}

// Carries the rolling state from the scene to the frame's controls. It is called after a new or
// opened scene is in place, since ReadState looks under the kernel's current root.
void CVEGA1stView::SyncRollingControls()
{
    kaxCoreKernel *kernel = PeekKernel();
    CWnd *frame = MainFrame();
    if (!kernel || !frame)
        return;
    rolling::State const state = rolling::ReadState(kernel->RefRoot());
    // The speed is kept as a command ID, so it can be sent as it is. A speed or toggle that is not
    // known sends nothing and leaves that control as it was, while the enable message below goes
    // out in either case.
    if (state.speedKnown)
        frame->SendMessage(WM_COMMAND, state.speed);
    if (state.toggleKnown)
        frame->SendMessage(WM_COMMAND, state.on ? ID_ROTATION_START : ID_ROTATION_STOP);
    frame->SendMessage(WM_KAX_ROLL_ENABLE, state.Enabled() ? 1 : 0);
}

// The opposite direction of SyncRollingControls: the chosen speed command is written into the
// scene. SetRollingToggle does the same for start and stop.
void CVEGA1stView::SetRollingInterval(UINT speedCommand)
{
    if (kaxCoreKernel *kernel = PeekKernel())
        rolling::SetInterval(kernel->RefRoot(), speedCommand);
}

void CVEGA1stView::SetRollingToggle(bool on)
{
    if (kaxCoreKernel *kernel = PeekKernel())
        rolling::SetToggle(kernel->RefRoot(), on);
}

void CVEGA1stView::FitRollingTarget(kaxSimpleBox *box, bool moveToOrigin)
{
    rolling::FitTarget(RefScene(), box, moveToOrigin);
}

// Common path of SaveScene and SaveSceneAs. The kernel's root is passed beside the scene to be
// written, and a null cipher stands for a plain file.
bool CVEGA1stView::SaveWithRolling(kaxSimpleBox *scene, char const *path, void *cipher)
{
    kaxCoreKernel *kernel = PeekKernel();
    // Must stay a named local: it lives until the return value has been computed, so it spans the
    // whole save.
    OwnOperations own(*this);
    return kernel && rolling::SaveWithRolling(kernel, kernel->RefRoot(), scene, path, cipher);
}

// With exactly one rolling target the frame is asked to fit that box, where wParam 1 also asks for
// the move to the origin, as in PostShapeChange. With none or several there is no single box to
// fit, so the scene's own starting look-at is restored.
void CVEGA1stView::OnResetView()
{
    kaxCoreKernel *kernel = PeekKernel();
    if (!kernel)
        return;
    katArray<kaxSimpleBox *> const targets = FindNamedBoxes(rolling::Target);
    if (targets.GetLength() == 1) {
        if (CWnd *frame = MainFrame())
            frame->SendMessage(WM_KAX_FIT, 1, reinterpret_cast<LPARAM>(targets[0]));
    } else if (kaxSimpleSceneBox *scene = RefScene()) {
        scene->InitializeLookat();
    }
    kernel->Redraw();
}

// ---------------------------------------------------------------------------------------------
// Popup menu

void CVEGA1stView::PopupHook(kaxPopupMenu &menu, int, int, bool &)
{
    kaxCoreKernel *kernel = PeekKernel();
    // The menu gets entries only when a box has the focus, because the commands behind them work
    // on the focus box.
    if (_view && kernel && kernel->RefFocus())
        _view->BuildPopupMenu(menu);
}

// Builds the menu from the innermost submenu outwards, so each submenu is filled before its
// address goes to its parent. An entry needs the handler whose switch knows its ID: the local-axis
// IDs are in OnAxisCommand, the others in OnPopupCommand. Entries with a null handler just open a
// submenu.
void CVEGA1stView::BuildPopupMenu(kaxPopupMenu &menu)
{
    if (!InMainFrame())
        return;
    auto label = [](unsigned id) { return StrPtr(EditorString(id)); };
    kaxPopupMenu scale(m_window);
    scale.Append(label(IDS_SCALE_50), ID_POPUP_SCALE_50, m_popupHandler);
    scale.Append(label(IDS_SCALE_200), ID_POPUP_SCALE_200, m_popupHandler);
    scale.Append(label(IDS_SCALE_INPUT), ID_POPUP_SCALE_INPUT, m_popupHandler);

    kaxPopupMenu axis(m_window);
    axis.Append(label(IDS_AXIS_SIDETURN), ID_POPUP_SIDETURN, m_axisHandler);
    axis.Append(label(IDS_AXIS_CENTER), ID_POPUP_CENTER, m_axisHandler);
    kaxPopupMenu edit(m_window);
    edit.Append(label(IDS_LOCAL_AXIS), ID_POPUP_LOCAL_AXIS, m_axisHandler, &axis);

    kaxPopupMenu file(m_window);
    file.Append(label(IDS_SHAPE_IMPORT), ID_POPUP_IMPORT, m_popupHandler);
    file.Append(label(IDS_SHAPE_EXPORT), ID_POPUP_EXPORT, m_popupHandler);
    kaxPopupMenu shape(m_window);
    // These command IDs are also used as string IDs for the labels, so a shape added here needs a
    // string under the same number.
    for (unsigned id : {ID_POPUP_CUBE, ID_POPUP_CYLINDER, ID_POPUP_CONE, ID_POPUP_SPHERE, ID_POPUP_SQUARE,
                        ID_POPUP_TRIANGLE})
        shape.Append(label(id), id, m_popupHandler);
    shape.Append(label(IDS_SHAPE_FILE), ID_POPUP_FILE, m_popupHandler, &file);

    menu.Append(label(IDS_SCALE), ID_POPUP_SCALE, nullptr, &scale);
    menu.Append(label(IDS_MATERIAL), ID_POPUP_MATERIAL, m_popupHandler);
    menu.Append(label(IDS_EDIT), ID_POPUP_EDIT, nullptr, &edit);
    menu.Append(label(IDS_SHAPE), ID_POPUP_SHAPE, nullptr, &shape);
}

// Common ending of a change to the focus box's shape: the scene is noted as changed, the frame
// refits the box, and only then is the result drawn. `moveToOrigin` travels as the wParam of the
// fit message.
void CVEGA1stView::PostShapeChange(kaxSimpleBox *box, bool moveToOrigin)
{
    NoteSceneChanged();
    if (CWnd *frame = MainFrame())
        frame->SendMessage(WM_KAX_FIT, moveToOrigin ? 1 : 0, reinterpret_cast<LPARAM>(box));
    if (kaxCoreKernel *kernel = PeekKernel())
        kernel->Redraw();
}

// False means that the event was not taken: it is no popup event, or there is no kernel, focus box
// or main frame. An ID that the switch does not know still returns true.
bool CVEGA1stView::OnPopupCommand(kaxEvent const &event)
{
    auto const *popup = dynamic_cast<kaxPopupMenuEvent const *>(&event);
    kaxCoreKernel *kernel = PeekKernel();
    if (!popup || !kernel || !kernel->RefFocus() || !InMainFrame())
        return false;
    kaxSimpleBox *focus = kernel->RefFocus();
    unsigned long const id = popup->GetMenuID();
    switch (id) {
    case ID_POPUP_SCALE_INPUT: ShowScaleDialog(kernel, 1); break;
    case ID_POPUP_SCALE_50:
    case ID_POPUP_SCALE_75:
    case ID_POPUP_SCALE_150:
    case ID_POPUP_SCALE_200: {
        // The case labels let four IDs through, so the last branch can only be 200 percent.
        // ID_POPUP_SCALE_150, for example, fails the first two tests, meets the third and gives
        // 1.5.
        float const factor = id == ID_POPUP_SCALE_50 ? 0.5f
                             : id == ID_POPUP_SCALE_75 ? 0.75f
                             : id == ID_POPUP_SCALE_150 ? 1.5f
                                                        : 2.0f;
        ScaleShape(focus->RefShape(), factor);
        // False, since a scaled shape is to stay where it is; a newly created shape below passes
        // true.
        PostShapeChange(focus, false);
        break;
    }
    case ID_POPUP_CUBE:
    case ID_POPUP_CONE:
    case ID_POPUP_SQUARE:
    case ID_POPUP_TRIANGLE:
    case ID_POPUP_PRISM:
    case ID_POPUP_CYLINDER:
    case ID_POPUP_SPHERE: {
        // The seven case labels make the last branch the sphere. A new shape needs both a label
        // and a test here, or it would come out as a sphere.
        kaxShape *shape = id == ID_POPUP_CUBE       ? CreateCube()
                          : id == ID_POPUP_CONE     ? CreateCorn(32)
                          : id == ID_POPUP_SQUARE   ? CreateSquare()
                          : id == ID_POPUP_TRIANGLE ? CreateTriangle()
                          : id == ID_POPUP_PRISM    ? CreatePrism(6)
                          : id == ID_POPUP_CYLINDER ? CreateCylinder(24)
                                                    : CreateOrb(32);
        focus->SetShape(shape);
        PostShapeChange(focus, true);
        break;
    }
    case ID_POPUP_IMPORT: ImportShape(); break;
    case ID_POPUP_EXPORT: ExportShape(); break;
    case ID_POPUP_MATERIAL: ShowMaterialDialog(kernel, 1); break;
    case ID_POPUP_TEXTURE_LOAD: {
        CCustomDialog dialog(TRUE, "bmp", nullptr, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, "BMP Files (*.bmp)|*.bmp|",
                             this);
        dialog.SetTitle(EditorString(IDS_TEXTURE_LOAD));
        dialog.SetOkCaption(EditorString(IDS_LOAD_BUTTON));
        if (dialog.DoModal() == IDOK) {
            BeginWorkAfterDialog();
            // For a focus box without a shape ApplyTextureFile is not called, and this starting
            // value keeps the warning about the texture's name from appearing.
            TextureResult result = TextureResult::Applied;
            if (kaxShape *shape = focus->RefShape())
                result = ApplyTextureFile(kernel->RefTextureManager(), shape,
                                          StrPtr(dialog.GetPathName().GetString()));
            EndWaitCursor();
            if (result == TextureResult::NotRegistered)
                ShowMessage(IDS_TEXTURE_NAME_FAILED, IDS_ERROR, MB_ICONWARNING);
            else
                NoteSceneChanged();
            kernel->SetFocus(nullptr);
            kernel->Redraw();
        }
        break;
    }
    case ID_POPUP_TEXTURE_REMOVE:
        RemoveTextures(focus->RefShape());
        NoteSceneChanged();
        kernel->Redraw();
        break;
    default: break;
    }
    return true;
}

// Handles the entries of the local-axis submenu, which work on the focus box. As in
// OnPopupCommand, false means that the event was not taken.
bool CVEGA1stView::OnAxisCommand(kaxEvent const &event)
{
    kaxCoreKernel *kernel = PeekKernel();
    if (!dynamic_cast<kaxPopupMenuEvent const *>(&event) || !kernel || !kernel->RefFocus())
        return false;
    kaxSimpleBox *focus = kernel->RefFocus();
    // The dynamic_cast above has already proved the event's type, so this static_cast can't meet
    // another kind of event.
    switch (static_cast<kaxPopupMenuEvent const &>(event).GetMenuID()) {
    case ID_POPUP_SIDETURN:
        NoteSceneChanged();
        SideTurn(focus->RefShape());
        // 2.0943952 is two thirds of pi, or 120 degrees. A turn by that angle about the diagonal
        // (1, 1, 1) carries each coordinate axis onto another one, and three such turns bring the
        // box back.
        focus->SingleLocalRotate(kadVector3(1, 1, 1), 2.0943952f);
        kernel->Redraw();
        break;
    case ID_POPUP_CENTER:
        NoteSceneChanged();
        CenterShapeOrigin(focus);
        kernel->Redraw();
        break;
    default: break;
    }
    return true;
}

// The material dialog edits the focus box (mode 1) or the selection (mode 0) straight in the
// kernel; afterwards no box keeps the focus.
void CVEGA1stView::ShowMaterialDialog(kaxCoreKernel *kernel, int mode)
{
    if (!kernel)
        return;
    CColorDlg dialog(this, mode != 0);
    // The constructor sets the dialog's static kernel to null, so this call has to come after it.
    // It also has to come before DoModal, because OnInitDialog stops early when there is no
    // kernel.
    CColorDlg::SetKernel(kernel);
    dialog.DoModal();
    kernel->SetFocus(nullptr);
    kernel->Redraw();
}

// The scale dialog comes with the editor's dialogs; until then the command only does what follows
// the dialog.
void CVEGA1stView::ShowScaleDialog(kaxCoreKernel *kernel, int)
{
    if (!kernel)
        return;
    // The dialog opens only for a focus box; the focus is cleared and the scene redrawn either
    // way.
    if (kernel->RefFocus()) {
        CScaleDlg dialog(this);
        dialog.SetKernel(kernel);
        dialog.DoModal();
    }
    kernel->SetFocus(nullptr);
    kernel->Redraw();
}

// Mode 0 edits the selection, where the popup entry passes 1 for the focus box. A missing kernel
// is caught inside ShowMaterialDialog.
void CVEGA1stView::OnMaterial()
{
    kaxCoreKernel *kernel = PeekKernel();
    ShowMaterialDialog(kernel, 0);
    if (kernel)
        kernel->Redraw();
}

// Repaints what the closed dialog covered before long work keeps the message loop from running.
// UpdateWindow paints at once instead of waiting for the queue. The wait cursor is left up, so
// each caller must end with EndWaitCursor.
void CVEGA1stView::BeginWorkAfterDialog()
{
    if (kaxCoreKernel *kernel = PeekKernel())
        kernel->Redraw();
    if (CWnd *frame = MainFrame()) {
        frame->Invalidate(FALSE);
        frame->UpdateWindow();
    }
    Invalidate(FALSE);
    UpdateWindow();
    BeginWaitCursor();
}

// ---------------------------------------------------------------------------------------------
// Shape import and export

void CVEGA1stView::ImportShape()
{
    kaxCoreKernel *kernel = PeekKernel();
    if (!kernel || !kernel->RefFocus())
        return;
    // Kept in a local for the fit message at the end, which is sent after a cancelled dialog too.
    kaxSimpleBox *focus = kernel->RefFocus();
    EditorSettings &settings = GetEditorSettings();
    CCustomDialog dialog(TRUE, settings.lastImportExtension.c_str(), nullptr,
                         OFN_FILEMUSTEXIST | OFN_ENABLEHOOK | OFN_HIDEREADONLY, kImportFilter, this);
    dialog.SetTitle(EditorString(IDS_IMPORT_TITLE));
    dialog.SetOkCaption(EditorString(IDS_IMPORT_BUTTON));
    dialog.SetFilterIndex(settings.lastImportFilterIndex);
    if (dialog.DoModal() == IDOK) {
        BeginWorkAfterDialog();
        // Remembered before the import runs, so the next dialog opens with the same type even when
        // this file can't be read.
        settings.lastImportExtension = dialog.GetFileExt().GetString();
        settings.lastImportFilterIndex = static_cast<int>(dialog.m_ofn.nFilterIndex);
        ImportShapeFile(dialog.GetPathName().GetString());
        EndWaitCursor();
    }
    if (CWnd *frame = MainFrame())
        frame->SendMessage(WM_KAX_FIT, 1, reinterpret_cast<LPARAM>(focus));
    kernel->SetFocus(nullptr);
    kernel->Redraw();
}

// True means that the import was tried, not that it succeeded: problems are reported to the user
// here. False is returned only when the kernel, the focus box or the path is missing.
bool CVEGA1stView::ImportShapeFile(char const *path)
{
    kaxCoreKernel *kernel = PeekKernel();
    if (!kernel || !kernel->RefFocus() || !path || !*path)
        return false;
    kaxShape *shape = m_shapeLoadManager ? m_shapeLoadManager->LoadShapeFile(StrPtr(path)) : nullptr;
    if (shape) {
        kernel->RefFocus()->SetShape(shape);
        NoteSceneChanged();
        kaxPickElement &focus = kernel->RefFocusElement();
        // The focus element's IDs belonged to the shape just replaced. They are set to the largest
        // unsigned value so that they no longer point at its parts.
        focus.SetDrawObjectID(static_cast<unsigned>(-1));
        focus.SetVertexID(static_cast<unsigned>(-1));
        focus.SetVertexID2(static_cast<unsigned>(-1));
        kernel->Redraw();
        // A file read only up to a fault: what was read is in, and the user hears where it stopped.
        if (m_shapeLoadManager->LastLoadProblem() == ShapeLoadManager::LoadProblem::InPart) {
            std::string text = PathForMessage(path) + "\n" + EditorString(IDS_IMPORT_IN_PART);
            if (!m_shapeLoadManager->LastLoadProblemText().empty())
                text += "\n" + m_shapeLoadManager->LastLoadProblemText();
            ShowMessage(text.c_str(), IDS_IMPORT_TITLE, MB_ICONWARNING);
        }
    } else {
        // The focus box keeps the shape it had; the message names the file and, where it is
        // known, why nothing came of it.
        std::string text = PathForMessage(path) + "\n";
        // Zero means that no sentence about the cause is added; the message then has the path, any
        // detail from the load manager and the closing line.
        unsigned cause = 0;
        // Without a load manager nothing could read the file, so this counts as having no filter
        // for it.
        switch (m_shapeLoadManager ? m_shapeLoadManager->LastLoadProblem() : ShapeLoadManager::LoadProblem::NoFilter) {
        case ShapeLoadManager::LoadProblem::NoFilter:
            // Packed VRML named "*.wrz" is read under another name only; the user learns which.
            cause = HasListedExtension(path, {"wrz"}) ? IDS_IMPORT_WRZ : IDS_IMPORT_NO_FILTER;
            break;
        case ShapeLoadManager::LoadProblem::CannotOpen: cause = IDS_IMPORT_CANNOT_OPEN; break;
        case ShapeLoadManager::LoadProblem::Empty: cause = IDS_IMPORT_EMPTY; break;
        case ShapeLoadManager::LoadProblem::NotReadable: cause = IDS_IMPORT_NOT_READABLE; break;
        case ShapeLoadManager::LoadProblem::NoGeometry: cause = IDS_IMPORT_NO_GEOMETRY; break;
        default: break;
        }
        if (cause)
            text += std::string(EditorString(cause)) + "\n";
        if (m_shapeLoadManager && !m_shapeLoadManager->LastLoadProblemText().empty())
            text += m_shapeLoadManager->LastLoadProblemText() + "\n";
        text += EditorString(IDS_IMPORT_STOPPED);
        ShowMessage(text.c_str(), IDS_IMPORT_TITLE, MB_ICONWARNING);
    }
    return true;
}

// Exports the shape of the focus box. Whether or not the user cancels, the focus is cleared and
// the scene redrawn afterwards.
void CVEGA1stView::ExportShape(bool shapeFileOnly)
{
    kaxCoreKernel *kernel = PeekKernel();
    if (!kernel || !kernel->RefFocus())
        return;
    // Held in a named variable because the dialog is given a bare pointer into it, which must stay
    // valid while the dialog is in use.
    StrPtr const filter =
        shapeFileOnly || !m_shapeLoadManager ? StrPtr(kShapeFileFilter) : m_shapeLoadManager->GetFilterString(true);
    CCustomDialog dialog(FALSE, "kas", nullptr, OFN_FILEMUSTEXIST | OFN_OVERWRITEPROMPT, filter.data(), this);
    dialog.SetTitle(EditorString(IDS_EXPORT_TITLE));
    dialog.SetOkCaption(EditorString(IDS_EXPORT_BUTTON));
    if (dialog.DoModal() == IDOK) {
        BeginWorkAfterDialog();
        ExportShapeFile(kernel->RefFocus(), dialog.GetPathName().GetString());
        EndWaitCursor();
    }
    kernel->SetFocus(nullptr);
    kernel->Redraw();
}

// Like ImportShapeFile, returns true once the export was tried, even when it failed and the user
// was told. False means a missing kernel, box or path.
bool CVEGA1stView::ExportShapeFile(kaxSimpleBox *box, char const *path)
{
    if (!PeekKernel() || !box || !path || !*path)
        return false;
    // A missing load manager gives false and so leads to the same message as a failed write.
    bool const saved = m_shapeLoadManager && m_shapeLoadManager->SaveShapeFile(box->RefShape(), StrPtr(path));
    // The earlier file stays whole when the filter failed; the user is told.
    if (!saved)
        ShowMessage(IDS_EXPORT_FAILED, IDS_ERROR, MB_ICONWARNING);
    return true;
}

// ---------------------------------------------------------------------------------------------
// HTML page

void CVEGA1stView::OnFileHtml()
{
    if (!PeekKernel())
        return;
    // Yes saves the scene under a chosen name first, No builds the page for the file the scene
    // already has, and Cancel stops.
    int const answer = ShowMessage(IDS_HTML_ASK, IDS_HTML_TITLE, MB_ICONWARNING | MB_YESNOCANCEL);
    if (answer == IDCANCEL)
        return;
    if (answer == IDYES) {
        if (!SaveSceneAs())
            return;
    } else if (m_scenePath.empty()) {
        ShowMessage(IDS_HTML_NOT_SAVED, IDS_HTML_TITLE, MB_ICONWARNING);
        return;
    }
    // The page's name is derived from the scene's path, so that path must be settled by now. The
    // checks above have turned away an untitled scene after No and an unsuccessful Save As after
    // Yes.
    std::string const page = HtmlPathFor(m_scenePath);
    // An existing page is replaced only after a Yes; a page that does not exist yet skips the
    // question.
    if (::GetFileAttributesA(page.c_str()) != INVALID_FILE_ATTRIBUTES &&
        ::MessageBoxA(m_hWnd, EditorString(IDS_HTML_EXISTS), EditorString(IDS_APP_TITLE), MB_YESNO) != IDYES)
        return;
    if (WriteHtmlPage(m_scenePath) != HtmlExportResult::Written)
        ShowMessage(IDS_HTML_FAILED, IDS_HTML_TITLE, MB_ICONWARNING);
}
