// The file dialog: the toolkit's file chooser, or a test's answer, with the framework's
// notifications (initialisation, name change, name check) around it.
#include "afxdlgs.h"
#include "kaxUiToolkit.h"

#include <wx/filedlg.h>
#include <wx/window.h>

#include <fnmatch.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <strings.h>

namespace {

AfxFileDialogAnswer fileDialogAnswer;

// The window that stands for the chooser around the dialog: it answers the chooser's messages.
class ChooserWnd : public CWnd {
public:
    explicit ChooserWnd(CFileDialog* dialog) : dialog_(dialog) {}
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message >= CDM_FIRST && message <= CDM_SETDEFEXT)
            return dialog_->SendMessage(message, wParam, lParam);
        return CWnd::WindowProc(message, wParam, lParam);
    }

private:
    CFileDialog* dialog_;
};

std::string baseName(const std::string& path)
{
    size_t cut = path.find_last_of("/\\");
    return cut == std::string::npos ? path : path.substr(cut + 1);
}

// The extension of the filter entry at the index (from 1) when its pattern names one plain
// extension ("*.kax" gives "kax", "*.wrl.gz" gives "wrl.gz"); empty for "*.*", for a list of
// patterns and for an index past the entries.
std::string filterExtension(const std::string& filter, unsigned index)
{
    if (index == 0)
        return std::string();
    size_t at = 0;
    for (unsigned entry = 1;; ++entry) {
        size_t const bar = filter.find('|', at);
        if (bar == std::string::npos)
            return std::string();
        size_t const end = filter.find('|', bar + 1);
        std::string const pattern = filter.substr(bar + 1, end == std::string::npos ? std::string::npos : end - bar - 1);
        if (entry == index) {
            if (pattern.size() < 3 || pattern.compare(0, 2, "*.") != 0)
                return std::string();
            std::string const extension = pattern.substr(2);
            if (extension.find_first_of("*?;. ") == 0 || extension.find_first_of("*?; ") != std::string::npos)
                return std::string();
            return extension;
        }
        if (end == std::string::npos)
            return std::string();
        at = end + 1;
    }
}

// Calls the visitor with each pattern of the filter and the number of its entry (from 1), in
// order, until the visitor answers true.
template <class Visit>
void visitPatterns(const std::string& filter, Visit const& visit)
{
    unsigned entry = 1;
    for (size_t at = filter.find('|'); at != std::string::npos; ++entry) {
        size_t const end = filter.find('|', at + 1);
        std::string const patterns = filter.substr(at + 1, end == std::string::npos ? std::string::npos : end - at - 1);
        for (size_t start = 0; start < patterns.size();) {
            size_t const stop = std::min(patterns.find(';', start), patterns.size());
            std::string const pattern = patterns.substr(start, stop - start);
            start = stop + 1;
            if (visit(entry, pattern))
                return;
        }
        // Entries come in pairs, a description and its patterns.
        at = end == std::string::npos ? end : filter.find('|', end + 1);
    }
}

// The length of the listed extension the name ends in, with its '.' (the longest when several
// fit, "wrl.gz" before "gz"); 0 when none.
size_t listedExtensionLength(const std::string& name, const std::string& filter)
{
    size_t longest = 0;
    visitPatterns(filter, [&](unsigned, const std::string& pattern) {
        if (pattern.size() < 3 || pattern.compare(0, 2, "*.") != 0 || pattern.find_first_of("*?", 2) != std::string::npos)
            return false;
        std::string const tail = pattern.substr(1);
        if (name.size() > tail.size() && tail.size() > longest &&
            strcasecmp(name.c_str() + name.size() - tail.size(), tail.c_str()) == 0)
            longest = tail.size();
        return false;
    });
    return longest;
}

// The first filter entry (from 1) one of whose patterns takes the name, in any letter case; 0
// when none does.
unsigned filterEntryFor(const std::string& name, const std::string& filter)
{
    unsigned found = 0;
    visitPatterns(filter, [&](unsigned entry, const std::string& pattern) {
        if (pattern.empty() || ::fnmatch(pattern.c_str(), name.c_str(), FNM_CASEFOLD) != 0)
            return false;
        found = entry;
        return true;
    });
    return found;
}

// Whether the filter entry (from 1) lists the name among its patterns, in any letter case.
bool entryLists(const std::string& filter, unsigned entry, const std::string& name)
{
    bool lists = false;
    visitPatterns(filter, [&](unsigned at, const std::string& pattern) {
        lists = at == entry && !pattern.empty() && ::fnmatch(pattern.c_str(), name.c_str(), FNM_CASEFOLD) == 0;
        return lists || at > entry;
    });
    return lists;
}

// The chooser's current filter entry (from 0), or -1 when it has none. GTK drops the current
// filter when the file chosen is one that filter hides (a file picked by its name); the toolkit
// then complains on stderr and answers 0, the first entry, which is not what was chosen.
int currentFilterEntry(const wxFileDialog& chooser)
{
    static bool none;
    none = false;
    wxAssertHandler_t const before =
        wxSetAssertHandler([](const wxString&, int, const wxString&, const wxString&, const wxString&) { none = true; });
    int const index = chooser.GetFilterIndex();
    wxSetAssertHandler(before);
    return none ? -1 : index;
}

// The name a person typed in the save chooser. The chooser pre-fills the current name with only
// its stem selected, and adds the current filter's extension to a name that does not match the
// filter: "blue.kax" typed over the stem of "red.kac", or in full under the "*.kac" filter, comes
// back as "blue.kax.kac". A name is taken up to the first of the dialog's extensions that ends it,
// so that what was typed decides the name and the format.
std::string typedSaveName(const std::string& path, const std::string& filter)
{
    std::string typed = path;
    for (;;) {
        size_t const last = listedExtensionLength(baseName(typed), filter);
        if (!last)
            return typed;
        std::string const rest = typed.substr(0, typed.size() - last);
        if (!listedExtensionLength(baseName(rest), filter))
            return typed;
        typed = rest;
    }
}

} // namespace

AfxFileDialogAnswer AfxSetFileDialogAnswer(AfxFileDialogAnswer answer)
{
    AfxFileDialogAnswer before = std::move(fileDialogAnswer);
    fileDialogAnswer = std::move(answer);
    return before;
}

IMPLEMENT_DYNAMIC(CCommonDialog, CDialog)
IMPLEMENT_DYNAMIC(CFileDialog, CCommonDialog)

BEGIN_MESSAGE_MAP(CFileDialog, CCommonDialog)
    ON_MESSAGE(CDM_SETCONTROLTEXT, &CFileDialog::OnSetControlText)
    ON_MESSAGE(CDM_GETFILEPATH, &CFileDialog::OnGetFilePath)
END_MESSAGE_MAP()

CFileDialog::CFileDialog(BOOL openFileDialog, const char* defaultExt, const char* fileName, DWORD flags,
                         const char* filter, CWnd* parent)
    : CCommonDialog(parent), m_bOpenFileDialog(openFileDialog)
{
    m_defaultExt = defaultExt ? defaultExt : "";
    m_initialName = fileName ? fileName : "";
    m_filter = filter ? filter : "";
    m_filterZ = m_filter;
    std::replace(m_filterZ.begin(), m_filterZ.end(), '|', '\0');
    m_filterZ.push_back('\0');
    std::strncpy(m_fileBuffer, m_initialName.c_str(), sizeof(m_fileBuffer) - 1);
    m_ofn.lStructSize = sizeof(OPENFILENAME);
    m_ofn.hwndOwner = parent ? parent->GetSafeHwnd() : nullptr;
    m_ofn.lpstrFilter = m_filter.empty() ? nullptr : m_filterZ.c_str();
    m_ofn.nFilterIndex = 1;
    m_ofn.lpstrFile = m_fileBuffer;
    m_ofn.nMaxFile = sizeof(m_fileBuffer);
    m_ofn.lpstrDefExt = m_defaultExt.empty() ? nullptr : m_defaultExt.c_str();
    m_ofn.Flags = flags | OFN_EXPLORER | OFN_ENABLEHOOK;
}

CFileDialog::~CFileDialog() = default;

CString CFileDialog::GetPathName() const
{
    return CString(m_file);
}

CString CFileDialog::GetFileName() const
{
    return CString(baseName(m_file));
}

CString CFileDialog::GetFileExt() const
{
    std::string name = baseName(m_file);
    size_t dot = name.rfind('.');
    return dot == std::string::npos ? CString() : CString(name.substr(dot + 1));
}

CString CFileDialog::GetFileTitle() const
{
    std::string name = baseName(m_file);
    size_t dot = name.rfind('.');
    return CString(dot == std::string::npos ? name : name.substr(0, dot));
}

CString CFileDialog::GetFolderPath() const
{
    size_t cut = m_file.find_last_of("/\\");
    return cut == std::string::npos ? CString() : CString(m_file.substr(0, cut));
}

CString CFileDialog::GetControlText(int id) const
{
    auto it = m_controlTexts.find(id);
    return it == m_controlTexts.end() ? CString() : it->second;
}

LRESULT CFileDialog::OnSetControlText(WPARAM id, LPARAM text)
{
    const char* value = text ? reinterpret_cast<const char*>(text) : "";
    m_controlTexts[int(id)] = CString(value);
    if (int(id) == IDC_FILE_NAME_KAX) {
        // A bare name is looked for in the folder the dialog shows.
        std::string name = value;
        size_t slash = m_file.rfind('/');
        if (name.find('/') == std::string::npos && slash != std::string::npos)
            m_file = m_file.substr(0, slash + 1) + name;
        else
            m_file = name;
    }
    return TRUE;
}

LRESULT CFileDialog::OnGetFilePath(WPARAM size, LPARAM buffer)
{
    if (buffer && size > 0) {
        size_t n = std::min(m_file.size(), size_t(size) - 1);
        std::memcpy(reinterpret_cast<char*>(buffer), m_file.data(), n);
        reinterpret_cast<char*>(buffer)[n] = 0;
    }
    return LRESULT(m_file.size() + 1);
}

BOOL CFileDialog::OnInitDialog()
{
    return TRUE;
}

void CFileDialog::OnFileNameChange() {}

BOOL CFileDialog::OnFileNameOK()
{
    return FALSE;
}

INT_PTR CFileDialog::DoModal()
{
    // The chooser's stand-in window and the dialog's own window inside it, both hidden: the
    // dialog's code talks to its parent as to the chooser.
    ChooserWnd chooser(this);
    HWND owner = m_ofn.hwndOwner;
    if (!owner && AfxGetMainWnd())
        owner = AfxGetMainWnd()->GetSafeHwnd();
    // Where the keys were: they go back there once the chooser is gone (the toolkit would give
    // them to the program's main window, not to the dialog that asked for a file).
    HWND const keys = ::GetFocus();
    const char* cls = AfxRegisterWndClass(0);
    if (!chooser.CreateEx(0, cls, m_ofn.lpstrTitle ? m_ofn.lpstrTitle : "", WS_POPUP, 0, 0, 1, 1, owner, nullptr))
        return IDCANCEL;
    if (!CreateEx(0, cls, "", WS_CHILD, 0, 0, 1, 1, chooser.m_hWnd, nullptr)) {
        chooser.DestroyWindow();
        return IDCANCEL;
    }
    m_file = m_fileBuffer;
    OnInitDialog();

    auto finishName = [this](std::string path) {
        // A name typed without an extension gets the extension of the chosen filter, or the
        // default one when that filter names no single extension, as the system's chooser does.
        std::string name = baseName(path);
        if (name.empty() || name.find('.') != std::string::npos)
            return path;
        std::string extension = filterExtension(m_filter, m_ofn.nFilterIndex);
        if (extension.empty())
            extension = m_defaultExt;
        if (!extension.empty())
            path += "." + extension;
        return path;
    };
    // The name is final once OnFileNameChange has had its say; only then is the person asked
    // about replacing a file, and about the file that will be written.
    auto replaceRefused = [this, &chooser]() {
        if (m_bOpenFileDialog || !(m_ofn.Flags & OFN_OVERWRITEPROMPT))
            return false;
        struct stat st;
        if (::stat(m_file.c_str(), &st) != 0)
            return false;
        std::string const text = m_file + " already exists.\nDo you want to replace it?";
        return ::MessageBoxA(chooser.m_hWnd, text.c_str(), m_ofn.lpstrTitle ? m_ofn.lpstrTitle : "",
                             MB_YESNO | MB_ICONWARNING) != IDYES;
    };
    INT_PTR result = IDCANCEL;
    if (fileDialogAnswer) {
        for (int round = 0; round < 8; ++round) {
            std::string path = m_file;
            int index = int(m_ofn.nFilterIndex);
            if (!fileDialogAnswer(*this, path, index))
                break;
            m_ofn.nFilterIndex = DWORD(std::max(index, 0));
            m_file = finishName(path);
            OnFileNameChange();
            if (OnFileNameOK() || replaceRefused())
                continue;
            result = IDOK;
            break;
        }
    } else if (kaxui::ensureToolkit()) {
        wxWindow* parent = owner ? kaxui::clientWidget(owner) : nullptr;
        if (parent && parent->GetParent())
            parent = wxGetTopLevelParent(parent);
        std::string folder, name = m_file;
        size_t cut = m_file.find_last_of("/\\");
        if (cut != std::string::npos) {
            folder = m_file.substr(0, cut);
            name = m_file.substr(cut + 1);
        }
        if (m_ofn.lpstrInitialDir)
            folder = m_ofn.lpstrInitialDir;
        std::string wildcard = m_filter;
        while (!wildcard.empty() && wildcard.back() == '|')
            wildcard.pop_back();
        long style = m_bOpenFileDialog ? wxFD_OPEN : wxFD_SAVE;
        if (m_bOpenFileDialog && (m_ofn.Flags & OFN_FILEMUSTEXIST))
            style |= wxFD_FILE_MUST_EXIST;
        for (int round = 0; round < 64; ++round) {
            wxFileDialog chooserDialog(parent, wxString::FromUTF8(m_ofn.lpstrTitle ? m_ofn.lpstrTitle : ""),
                                       wxString::FromUTF8(folder.c_str()), wxString::FromUTF8(name.c_str()),
                                       wildcard.empty() ? wxString(wxFileSelectorDefaultWildcardStr)
                                                        : wxString::FromUTF8(wildcard.c_str()),
                                       style);
            if (m_ofn.nFilterIndex > 0)
                chooserDialog.SetFilterIndex(int(m_ofn.nFilterIndex) - 1);
            if (chooserDialog.ShowModal() != wxID_OK)
                break;
            std::string chosen(chooserDialog.GetPath().utf8_str());
            // A file to read that the current entry does not list (picked by its name; the
            // chooser may then have dropped its filter) is under the first entry that lists it.
            // Without one, the entry the chooser opened with stays.
            int const entry = currentFilterEntry(chooserDialog);
            if (entry >= 0)
                m_ofn.nFilterIndex = DWORD(entry + 1);
            if (entry < 0 || (m_bOpenFileDialog && !entryLists(m_filter, DWORD(entry + 1), baseName(chosen)))) {
                if (unsigned const taking = filterEntryFor(baseName(chosen), m_filter))
                    m_ofn.nFilterIndex = taking;
            }
            if (!m_bOpenFileDialog)
                chosen = typedSaveName(chosen, m_filter);
            m_file = finishName(chosen);
            OnFileNameChange();
            if (OnFileNameOK() || replaceRefused()) {
                name = baseName(m_file);
                continue;
            }
            result = IDOK;
            break;
        }
    }
    if (result == IDOK) {
        std::strncpy(m_fileBuffer, m_file.c_str(), sizeof(m_fileBuffer) - 1);
        m_fileBuffer[sizeof(m_fileBuffer) - 1] = 0;
        std::string name = baseName(m_file);
        m_ofn.nFileOffset = WORD(m_file.size() - name.size());
        size_t dot = name.rfind('.');
        m_ofn.nFileExtension = dot == std::string::npos ? WORD(0) : WORD(m_ofn.nFileOffset + dot + 1);
    }
    DestroyWindow();
    chooser.DestroyWindow();
    if (owner && ::IsWindow(owner)) {
        HWND top = owner;
        while (::GetWindowLongA(top, GWL_STYLE) & WS_CHILD)
            top = ::GetParent(top);
        if (top) {
            ::SetForegroundWindow(top);
            HWND const back = keys && ::IsWindow(keys) && (keys == top || ::IsChild(top, keys)) ? keys : top;
            ::SetFocus(back);
            if (wxWindow* widget = kaxui::clientWidget(back))
                widget->SetFocus();
        }
    }
    return result;
}
