#include "CustomDialog.h"

#include "EditorStrings.h"
#include "SceneFileRules.h"

CCustomDialog::CCustomDialog(BOOL openFileDialog, char const *defaultExtension, char const *fileName, DWORD flags,
                             char const *filter, CWnd *parent)
    : CFileDialog(openFileDialog, defaultExtension, fileName, flags, filter, parent),
      m_okCaption(EditorString(IDS_OK)), m_open(openFileDialog != FALSE)
{
    CollectExtensions(filter);
}

CCustomDialog::~CCustomDialog() = default;

void CCustomDialog::CollectExtensions(char const *filter)
{
    std::vector<std::string> const found = ::CollectExtensions(filter);
    m_extensions.insert(m_extensions.end(), found.begin(), found.end());
    std::vector<std::string> const patterns = CollectPatternExtensions(filter);
    m_patternExtensions.insert(m_patternExtensions.end(), patterns.begin(), patterns.end());
}

void CCustomDialog::SetTitle(char const *title)
{
    m_title = title;
    m_ofn.lpstrTitle = m_title;
}

void CCustomDialog::SetOkCaption(char const *caption)
{
    m_okCaption = caption;
}

void CCustomDialog::SetFilterIndex(int index)
{
    m_ofn.nFilterIndex = static_cast<DWORD>(index);
}

BOOL CCustomDialog::OnInitDialog()
{
    CFileDialog::OnInitDialog();
    if (CWnd *dialog = GetParent())
        dialog->SendMessage(CDM_SETCONTROLTEXT, IDOK, reinterpret_cast<LPARAM>(m_okCaption.GetString()));
    return TRUE;
}

void CCustomDialog::OnFileNameChange()
{
    std::string const name(GetFileName().GetString());
    std::string const path(GetPathName().GetString());
    // A name that already ends in one of the dialog's extensions is what the person asked for; so
    // is a file chosen to be read, which is read under its own name or refused, never replaced by
    // a file of another name.
    std::string shown;
    bool const existingToRead = m_open && ::GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
    if (HasListedExtension(name, m_patternExtensions) || existingToRead ||
        !NameWithFilterExtension(name, m_extensions, m_ofn.nFilterIndex, shown))
        return;
    // The name field takes a whole path as well: the folder chosen stays whatever the dialog keeps.
    shown = path.substr(0, path.size() - name.size()) + shown;
    if (CWnd *dialog = GetParent())
        dialog->SendMessage(CDM_SETCONTROLTEXT, 1152, reinterpret_cast<LPARAM>(shown.c_str()));
}

BOOL CCustomDialog::OnFileNameOK()
{
    if (!m_open) {
        CString const path = GetPathName();
        DWORD const attributes = ::GetFileAttributesA(path);
        if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY)) {
            CString const text = path + EditorString(IDS_READ_ONLY);
            ::MessageBoxA(GetSafeHwnd(), text, EditorString(IDS_SAVE_ERROR), MB_ICONWARNING);
            return TRUE; // the name is refused; the dialog stays
        }
    }
    return CFileDialog::OnFileNameOK();
}
