#pragma once
// The main window: menu and accelerators, the user's choices of drag mode, turning speed and
// turning state for the menu's check marks, the relay of commands and dialog messages to the
// view, the single-instance window property, and the scene-environment dialog.
#include "afxwin.h"

#include <string>

class CMainFrame : public CFrameWnd {
    DECLARE_DYNCREATE(CMainFrame)
public:
    CMainFrame();
    ~CMainFrame() override;

    BOOL PreCreateWindow(CREATESTRUCT &cs) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    virtual void OnFileCommand(UINT id);
    virtual void OnRotationSpeed(UINT id);
    virtual void OnRotation(UINT id);

    // The menu state, as the check marks show it.
    UINT GetSpeedCommand() const { return m_speed; }
    int GetDragMode() const { return m_dragMode; }
    bool IsTurning() const { return m_turning; }
    bool AreTurningControlsEnabled() const { return m_turningEnabled; }

protected:
    afx_msg int OnCreate(LPCREATESTRUCT cs);
    afx_msg void OnClose();
    afx_msg void OnDestroy();
    afx_msg void OnInitMenuPopup(CMenu *popup, UINT index, BOOL sysMenu);
    afx_msg void OnModeEdit();
    afx_msg void OnModeMove();
    afx_msg void OnModeRotate();
    afx_msg void OnSceneEnvironment();
    afx_msg void OnHelpGuide();
    DECLARE_MESSAGE_MAP()

private:
    LRESULT SendToView(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
    // The box for a help document that the desktop's opener could not open.
    void ShowHelpFailed();

    // The scene-environment dialog comes with the editor's dialogs; until then the command only
    // asks the view for its kernel.
    CWnd *m_sceneEnv = nullptr;
    UINT m_speed;
    int m_dragMode = 0;
    bool m_turning = false;
    bool m_turningEnabled = true;
    // The help document last handed to the opener.
    std::string m_helpDocument;
};
