#pragma once
// The view: the editor's bridge to the box kernel. Its client area is the kernel window the
// kernel paints; it forwards its window messages to the kernel, runs its own move and rotate
// drags, and carries the scene file commands, the turning controls, the popup menu entries,
// shape import and export and the HTML page.
#include <string>

#include "StrPtr.h"
#include "afxwin.h"
#include "katArray.h"

class kaxCoreKernel;
class kaxEvent;
class kaxGenericHandler;
class kaxPopupMenu;
class kaxSimpleBox;
class kaxSimpleSceneBox;
class kaxWindow;
class ShapeLoadManager;
class CVEGA1stDoc;

class CVEGA1stView : public CView {
    DECLARE_DYNCREATE(CVEGA1stView)
public:
    using DragRoutine = void (CVEGA1stView::*)(HWND, UINT, WPARAM, LPARAM, DWORD, int, int);

    ~CVEGA1stView() override;
    CVEGA1stDoc *GetDocument() const;

    void OnDraw(CDC *dc) override;
    void OnInitialUpdate() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    bool SetupDefaultScene();

    // Scene file commands.
    void NewScene();
    void OpenScene(char const *path = nullptr);
    bool SaveScene();
    bool SaveSceneAs();
    bool QueryClose();
    void SetScenePath(std::string const &path);
    std::string const &GetScenePath() const { return m_scenePath; }
    // The document's modified flag follows the scene: set by edits, cleared when the scene is
    // replaced or saved.
    void NoteSceneChanged();
    bool IsSceneModified() const;

    // Turning controls.
    katArray<kaxSimpleBox *> FindNamedBoxes(StrPtr const &role);
    void SyncRollingControls();
    void SetRollingInterval(UINT speedCommand);
    void SetRollingToggle(bool on);
    void FitRollingTarget(kaxSimpleBox *box, bool moveToOrigin);
    bool SaveWithRolling(kaxSimpleBox *scene, char const *path, void *cipher);

    // Popup menu.
    static void PopupHook(kaxPopupMenu &menu, int x, int y, bool &proceed);
    void BuildPopupMenu(kaxPopupMenu &menu);
    bool OnPopupCommand(kaxEvent const &event);
    bool OnAxisCommand(kaxEvent const &event);
    bool AcceptOperation(kaxEvent const &event);
    void ShowMaterialDialog(kaxCoreKernel *kernel, int mode);
    void ShowScaleDialog(kaxCoreKernel *kernel, int mode);

    // Shape import and export.
    void ImportShape();
    void ExportShape(bool shapeFileOnly = false);
    bool ImportShapeFile(char const *path);
    bool ExportShapeFile(kaxSimpleBox *box, char const *path);

    kaxWindow *RefKernelWindow() const { return m_window; }
    ShapeLoadManager *RefShapeLoadManager() const { return m_shapeLoadManager; }
    // The one view of the process (the popup hook finds it here).
    static CVEGA1stView *Current() { return _view; }

protected:
    CVEGA1stView();
    afx_msg int OnCreate(LPCREATESTRUCT cs);
    afx_msg void OnDestroy();
    afx_msg BOOL OnEraseBkgnd(CDC *dc);
    afx_msg BOOL OnSetCursor(CWnd *wnd, UINT hitTest, UINT message);
    afx_msg void OnKeyUp(UINT ch, UINT repeat, UINT flags);
    afx_msg void OnKeyDown(UINT ch, UINT repeat, UINT flags);
    afx_msg void OnDropFiles(HDROP drop);
    afx_msg void OnFileHtml();
    afx_msg void OnAppExit();
    afx_msg void OnResetView();
    afx_msg void OnMaterial();
    DECLARE_MESSAGE_MAP()

    void MoveBoxRoutine(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, DWORD time, int x, int y);
    void RotateBoxRoutine(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, DWORD time, int x, int y);

private:
    // The end of a move or rotate drag: the mouse is let go and the kernel's mouse mode cleared.
    void EndDrag();
    // The question before the scene is replaced: false when the command stops.
    bool AskToSave(unsigned captionId);
    // Messages with the editor's texts.
    // The work that follows a file dialog: the windows are painted again first, so that the
    // dialog's picture does not stay on them, then the busy cursor shows until EndWaitCursor.
    void BeginWorkAfterDialog();
    int ShowMessage(unsigned textId, unsigned captionId, UINT type);
    int ShowMessage(char const *text, unsigned captionId, UINT type);
    // Installs a loaded scene box as the root; false (and the box destroyed) for any other box.
    bool InstallScene(kaxSimpleBox *box, std::string const &path);
    // Loads a scene file; a message for the user when nothing came of it.
    kaxSimpleBox *LoadSceneFile(std::string const &path, unsigned damagedId, StrPtr &message);
    // Loads a scene file and installs it as the root, telling the user what went wrong (a file
    // that opened only in part included); the scene box installed, or null.
    kaxSimpleSceneBox *OpenSceneFile(std::string const &path, unsigned damagedId);
    void MarkSceneSaved();
    // Kernel operations made while this is above 0 are the editor's own (loading, saving, the
    // turning timer), not edits.
    int m_ownOperations = 0;
    struct OwnOperations {
        explicit OwnOperations(CVEGA1stView &v) : view(v) { ++view.m_ownOperations; }
        ~OwnOperations() { --view.m_ownOperations; }
        CVEGA1stView &view;
    };
    kaxSimpleSceneBox *RefScene() const;
    CWnd *MainFrame() const;
    bool InMainFrame() const;
    void PostShapeChange(kaxSimpleBox *box, bool moveToOrigin);

    kaxWindow *m_window = nullptr;
    kaxGenericHandler *m_opHookHandler = nullptr;
    kaxGenericHandler *m_popupHandler = nullptr;
    kaxGenericHandler *m_axisHandler = nullptr;
    DragRoutine m_armed = nullptr;
    DragRoutine m_active = nullptr;
    std::string m_scenePath;
    // The scene came from a file read only in part: Save does not write over that file.
    bool m_readInPart = false;
    ShapeLoadManager *m_shapeLoadManager = nullptr;

    static CVEGA1stView *_view;
};
