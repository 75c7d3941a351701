// The framework's file dialog over the toolkit's file chooser.
#ifndef KAX_PLATFORM_AFXDLGS_H
#define KAX_PLATFORM_AFXDLGS_H

#include "afxwin.h"

#define OFN_READONLY 0x00000001
#define OFN_OVERWRITEPROMPT 0x00000002
#define OFN_HIDEREADONLY 0x00000004
#define OFN_NOCHANGEDIR 0x00000008
#define OFN_SHOWHELP 0x00000010
#define OFN_ENABLEHOOK 0x00000020
#define OFN_NOVALIDATE 0x00000100
#define OFN_ALLOWMULTISELECT 0x00000200
#define OFN_EXTENSIONDIFFERENT 0x00000400
#define OFN_PATHMUSTEXIST 0x00000800
#define OFN_FILEMUSTEXIST 0x00001000
#define OFN_CREATEPROMPT 0x00002000
#define OFN_NOREADONLYRETURN 0x00008000
#define OFN_EXPLORER 0x00080000
#define OFN_ENABLESIZING 0x00800000

#define CDM_FIRST (WM_USER + 100)
#define CDM_GETSPEC (CDM_FIRST + 0x0000)
#define CDM_GETFILEPATH (CDM_FIRST + 0x0001)
#define CDM_GETFOLDERPATH (CDM_FIRST + 0x0002)
#define CDM_SETCONTROLTEXT (CDM_FIRST + 0x0004)
#define CDM_HIDECONTROL (CDM_FIRST + 0x0005)
#define CDM_SETDEFEXT (CDM_FIRST + 0x0006)

// Controls of the file chooser that CDM_SETCONTROLTEXT names.
#define IDC_FILE_NAME_KAX 1152

typedef struct tagOFNA {
    DWORD lStructSize;
    HWND hwndOwner;
    HINSTANCE hInstance;
    LPCSTR lpstrFilter;        // pairs of zero-ended strings, ended by an empty one
    LPSTR lpstrCustomFilter;
    DWORD nMaxCustFilter;
    DWORD nFilterIndex;        // 1 for the first pair
    LPSTR lpstrFile;
    DWORD nMaxFile;
    LPSTR lpstrFileTitle;
    DWORD nMaxFileTitle;
    LPCSTR lpstrInitialDir;
    LPCSTR lpstrTitle;
    DWORD Flags;
    WORD nFileOffset;
    WORD nFileExtension;
    LPCSTR lpstrDefExt;
    LPARAM lCustData;
    void* lpfnHook;
    LPCSTR lpTemplateName;
} OPENFILENAMEA, *LPOPENFILENAMEA;
typedef OPENFILENAMEA OPENFILENAME;

class AFX_API CCommonDialog : public CDialog {
    DECLARE_DYNAMIC(CCommonDialog)
public:
    explicit CCommonDialog(CWnd* parent) : CDialog(UINT(0), parent) {}
};

class CFileDialog;

// Test seam: answers a file dialog instead of the person. Gets the dialog (after OnInitDialog)
// and returns true with the chosen path and filter index (1 for the first filter), or false for
// Cancel. It is asked again while the dialog refuses the name (OnFileNameOK); a refusal the answer
// repeats ends as Cancel after a few rounds. Returns the answer set before.
using AfxFileDialogAnswer = std::function<bool(CFileDialog& dialog, std::string& path, int& filterIndex)>;
AFX_API AfxFileDialogAnswer AfxSetFileDialogAnswer(AfxFileDialogAnswer answer);

class AFX_API CFileDialog : public CCommonDialog {
    DECLARE_DYNAMIC(CFileDialog)
public:
    // filter: "Text (*.txt)|*.txt|All (*.*)|*.*|" pairs.
    explicit CFileDialog(BOOL openFileDialog, const char* defaultExt = nullptr, const char* fileName = nullptr,
                         DWORD flags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, const char* filter = nullptr,
                         CWnd* parent = nullptr);
    ~CFileDialog() override;

    // IDOK or IDCANCEL.
    INT_PTR DoModal() override;
    CString GetPathName() const;
    CString GetFileName() const;
    CString GetFileExt() const;
    CString GetFileTitle() const;
    CString GetFolderPath() const;
    BOOL GetReadOnlyPref() const { return (m_ofn.Flags & OFN_READONLY) != 0; }
    BOOL IsOpenDialog() const { return m_bOpenFileDialog; }
    // What CDM_SETCONTROLTEXT last gave a control of the chooser (1 the OK button, 1152 the file
    // name); empty when nothing.
    CString GetControlText(int id) const;

    OPENFILENAME m_ofn{};

protected:
    BOOL OnInitDialog() override;
    // A new name was selected (the chosen one, just before OnFileNameOK).
    virtual void OnFileNameChange();
    // The person pressed OK on a name; true refuses it and the chooser stays.
    virtual BOOL OnFileNameOK();
    virtual void OnTypeChange() {}
    afx_msg LRESULT OnSetControlText(WPARAM id, LPARAM text);
    afx_msg LRESULT OnGetFilePath(WPARAM size, LPARAM buffer);
    DECLARE_MESSAGE_MAP()

    BOOL m_bOpenFileDialog;
    std::string m_file;     // the chosen path
    std::string m_filter;   // '|' form
    std::string m_filterZ;  // zero-separated form m_ofn points at
    std::string m_defaultExt;
    std::string m_initialName;
    std::map<int, CString> m_controlTexts;
    char m_fileBuffer[4096] = {};

private:
    class Chooser;
    friend class Chooser;
};

#endif
