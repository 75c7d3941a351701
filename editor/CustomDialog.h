#pragma once
// The editor's file dialog: the common file dialog with its own title and OK caption, whose file
// name takes the extension of the current filter, and whose save form refuses read-only files.
#include <string>
#include <vector>

#include "afxdlgs.h"

class CCustomDialog : public CFileDialog {
public:
    CCustomDialog(BOOL openFileDialog, char const *defaultExtension, char const *fileName, DWORD flags,
                  char const *filter, CWnd *parent = nullptr);
    ~CCustomDialog() override;

    void CollectExtensions(char const *filter);
    void SetTitle(char const *title);
    void SetOkCaption(char const *caption);
    void SetFilterIndex(int index);
    std::vector<std::string> const &GetExtensions() const { return m_extensions; }

protected:
    BOOL OnInitDialog() override;
    void OnFileNameChange() override;
    BOOL OnFileNameOK() override;

private:
    std::vector<std::string> m_extensions;
    // Every extension of every pattern of the filter ("wrl.gz" among them).
    std::vector<std::string> m_patternExtensions;
    CString m_title;
    CString m_okCaption;
    bool m_open;
};
