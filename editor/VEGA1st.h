#pragma once
// The editor's application object: start-up with the single-instance rule and the hand-over of
// a scene path to the instance already running, the profile settings and the document template.
#include "afxwin.h"
#include "OwnerDrawButtons.h"

class CVEGA1stApp : public CWinApp {
public:
    CVEGA1stApp();
    BOOL InitInstance() override;
    BOOL PreTranslateMessage(MSG *msg) override;

protected:
    afx_msg void OnAppAbout();
    DECLARE_MESSAGE_MAP()

private:
    // A second instance: brings the first one's window to the front and hands it the path.
    void HandOverToRunningInstance(CString const &path);
    // Whether the framework's opening of the file named on the command line can run: the view
    // takes the command line as a scene, and the file opens for reading.
    bool FrameworkOpensStartFile(CString const &path) const;
};

class CAboutDlg : public CDialog {
public:
    CAboutDlg();

protected:
    void DoDataExchange(CDataExchange *dx) override;

private:
    CaptionButton m_ok;
};
