// The texture section of the material dialog: a colour image and a transparency image loaded into
// the dialog's texture, and either taken away again. The texture reaches the material at the next
// apply; until then the dialog holds the only lock on it.
#include <cstdio>
#include <memory>
#include <string>

#include <windows.h>

#include "ColorDlg.h"
#include "EditorSettings.h"
#include "MaterialDialogRes.h"
#include "TextureImages.h"
#include "afxdlgs.h"
#include "kaxCoreKernel.h"
#include "kaxPrivateBitmap.h"
#include "kaxTextureData.h"
#include "kaxTextureLoad.h"

namespace {

char const kTextureFilter[] = "BMP Files (*.bmp)|*.bmp|PNG Files (*.png)|*.png|JPG Files (*.jpg)|*.jpg|"
                              "ALL Textuer Files(*.bmp *.png *.jpg)|*.bmp;*.png;*.jpg|";

// A name taken by other data gets "$" appended; so many tries mean the texture manager refuses the
// data itself.
constexpr int kMaxRegisterTries = 64;

// The file dialog of a texture load, with its own title and load caption.
class TextureFileDialog : public CFileDialog {
public:
    // The dialog structure holds only a pointer to the title, so the string is a member that lives
    // until DoModal has returned.
    TextureFileDialog(char const *extension, CWnd *parent)
        : CFileDialog(TRUE, extension, nullptr, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, kTextureFilter, parent),
          m_title(LoadAppString(IDS_TEXTURE_LOAD_TITLE).data()), m_caption(LoadAppString(IDS_TEXTURE_LOAD_CAPTION).data())
    {
        m_ofn.lpstrTitle = m_title.c_str();
    }

protected:
    // This window is a child of the actual file dialog, which owns the OK button, so the caption
    // has to be sent to the parent.
    BOOL OnInitDialog() override
    {
        CFileDialog::OnInitDialog();
        if (CWnd *dialog = GetParent())
            dialog->SendMessage(CDM_SETCONTROLTEXT, IDOK, reinterpret_cast<LPARAM>(m_caption.c_str()));
        return TRUE;
    }

private:
    std::string m_title;
    std::string m_caption;
};

// A copy of the file in the temporary folder, made by the caller; its name, or "" when none could
// be made.
StrPtr CopyToTemp(StrPtr const &path)
{
    StrPtr copy = kaxNewTempFile();
    if (copy.StrLen() == 0)
        return copy;
    // FALSE lets the copy overwrite a file that already exists under the temporary name. If
    // copying fails, that file is removed, so callers get either a complete copy or an empty name.
    if (!CopyFileA(path.data(), copy.data(), FALSE)) {
        DeleteFileA(copy.data());
        return StrPtr("");
    }
    // CopyFileA carries the attributes over, and a read-only source would leave a copy that
    // DeleteOwnFile could not remove.
    SetFileAttributesA(copy.data(), FILE_ATTRIBUTE_NORMAL);
    return copy;
}

bool Readable(StrPtr const &path)
{
    if (path.StrLen() == 0)
        return false;
    FILE *f = std::fopen(path.data(), "rb");
    if (!f)
        return false;
    std::fclose(f);
    return true;
}

} // namespace

// Takes ownership of data in every case: owned deletes it on a failing return and lets go only
// once the manager has accepted it. The result is the texture's id, or -1 converted to unsigned.
unsigned CColorDlg::RegisterTexture(StrPtr name, kaxTextureData *data)
{
    std::unique_ptr<kaxTextureData> owned(data);
    if (!s_pKernel || !data)
        return static_cast<unsigned>(-1);
    kaxTextureManager &textures = s_pKernel->RefTextureManager();
    for (int i = 0; i < kMaxRegisterTries; ++i) {
        unsigned const id = textures.AddTexture(name, data);
        if (id != static_cast<unsigned>(-1)) {
            owned.release();
            return id;
        }
        // Only a name held by other data is worth another try.
        if (name.StrLen() != 0 && !textures.ExistTexture(name))
            break;
        // A taken "wood.png" is tried as "wood.png$", then as "wood.png$$". A refused empty name
        // also gets here and is tried as "$" next.
        name += "$";
    }
    return static_cast<unsigned>(-1);
}

// The common last step of loading and deleting an image. The dialog takes the new id only after
// registration has succeeded, so a refusal leaves the current texture in place. The data are used
// up either way, and null gives false.
bool CColorDlg::InstallTexture(StrPtr const &name, kaxTextureData *data)
{
    if (data) {
        data->SetRepeatS(true);
        data->SetRepeatT(true);
    }
    unsigned const id = RegisterTexture(name, data);
    if (id == static_cast<unsigned>(-1))
        return false;
    TakeTexture(id);
    m_bHoldsTexture = true;
    return true;
}

void CColorDlg::GiveOwnCopy(kaxTextureData &data, StrPtr const &file)
{
    // Two textures never share one file: it goes with whichever of them is deleted first.
    StrPtr const copy = CopyToTemp(file);
    if (copy.StrLen() == 0)
        return;
    // Only files entered here can be deleted by DeleteOwnFile. When no copy could be made, the
    // data keep the file name they had.
    m_madeFiles.insert(copy.data());
    data.SetTmpName(copy);
}

// Deletes a file only if this dialog made it and no texture in the manager still names it. Callers
// therefore install or release textures first. A file still in use stays in m_madeFiles.
void CColorDlg::DeleteOwnFile(StrPtr &name)
{
    std::string const file(name.data() ? name.data() : "");
    if (file.empty() || !m_madeFiles.count(file))
        return;
    if (s_pKernel) {
        kaxTextureManager &textures = s_pKernel->RefTextureManager();
        for (unsigned i = 0; i < textures.LengthTextureArray(); ++i)
            if (kaxTextureData *data = textures.TexDataAt(i); data && data->RefTmpName() == name)
                return;
    }
    std::remove(file.c_str());
    m_madeFiles.erase(file);
}

void CColorDlg::LoadTexture(int slot)
{
    if (!s_pKernel)
        return;
    EditorSettings &settings = GetEditorSettings();
    TextureFileDialog chooser(settings.lastTextureExtension.c_str(), this);
    // The index counts from 1: 1 is the BMP entry, 4 the one for all three types.
    chooser.m_ofn.nFilterIndex = static_cast<DWORD>(settings.lastTextureFilterIndex);
    if (chooser.DoModal() != IDOK)
        return;
    if (s_nTextureID == -1)
        m_mapping.PrepareForNewTexture();
    BeginWaitCursor();
    settings.lastTextureExtension = chooser.GetFileExt().GetString();
    settings.lastTextureFilterIndex = static_cast<int>(chooser.m_ofn.nFilterIndex);
    StrPtr const path(chooser.GetPathName().GetString());
    kaxTextureManager &textures = s_pKernel->RefTextureManager();

    StrPtr format;
    std::unique_ptr<kaxTextureData> image(LoadTextureImage(path, format));
    if (!image) {
        MessageBox(LoadAppString(IDS_FILE_READ_FAILED).data(), LoadAppString(IDS_FILE_READ_ERROR).data(),
                   MB_ICONWARNING);
    } else {
        // A 24-bit picture is made 32-bit (opaque) rather than left unused.
        std::unique_ptr<kaxPrivateBitmap> widened(image->Depth() == 32 ? nullptr : Opaque32(image.get()));
        // picture owns nothing; it points to the pixels of widened or image, which must outlive
        // its uses below.
        kaxPrivateBitmap const *picture = widened ? widened.get() : image.get();
        kaxTextureData *current =
            s_nTextureID != -1 ? textures.TexDataAt(static_cast<unsigned>(s_nTextureID)) : nullptr;
        std::unique_ptr<kaxTextureData> data;
        StrPtr name;
        StrPtr replacedCopy; // the copy of an earlier load of this dialog that no apply took
        if (slot == IDC_PREVIEW_NORMAL) {
            if (current) {
                // A copy that no apply took is set aside, to be deleted once the new texture is
                // installed. Otherwise the current texture's file is only noted in
                // m_strPendingDelete and not removed here.
                if (m_strTempCopy.StrLen() != 0)
                    replacedCopy = m_strTempCopy;
                else
                    m_strPendingDelete = current->RefTmpName();
            }
            m_mapping.RenderTexturePreview(picture, IDC_PREVIEW_NORMAL);
            data.reset(TextureFromBitmap(picture));
            if (data) {
                data->SetHoldingStatusOfNormalImage(true);
                data->SetHoldingStatusOfAlphaImage(false);
                data->SetTextureFormat(format);
            }
            name = path;
        } else {
            std::unique_ptr<kaxPrivateBitmap> alpha(AlphaFromGrey(picture));
            // Without a current texture the transparency is the whole texture, marked as holding
            // alpha only. With one, its colours are joined with the new alpha, and the result
            // takes over its format and a copy of its file.
            if (!current) {
                m_mapping.RenderTexturePreview(alpha.get(), IDC_PREVIEW_NORMAL);
                data.reset(TextureFromBitmap(alpha.get()));
                if (data) {
                    data->SetHoldingStatusOfNormalImage(false);
                    data->SetHoldingStatusOfAlphaImage(true);
                }
                name = path;
            } else {
                std::unique_ptr<kaxPrivateBitmap> colour(CopyBitmapSwapped(current));
                std::unique_ptr<kaxPrivateBitmap> combined(CombineAlpha(colour.get(), alpha.get()));
                m_mapping.RenderTexturePreview(combined.get(), IDC_PREVIEW_ALPHA);
                data.reset(TextureFromBitmap(combined.get()));
                if (data) {
                    data->SetHoldingStatusOfNormalImage(true);
                    data->SetHoldingStatusOfAlphaImage(true);
                    data->SetTextureFormat(current->RefTextureFormat());
                    GiveOwnCopy(*data, current->RefTmpName());
                }
                // The current texture still holds this name, so RegisterTexture arrives at a
                // variant such as "wood.png$".
                name = textures.GetTextureName(static_cast<unsigned>(s_nTextureID));
            }
        }
        if (data) {
            StrPtr copy;
            // Only a texture with colour alone gets a copy of the chosen file. The combined one
            // already has its copy of the current texture's file, and one with alpha alone gets
            // none.
            if (data->IsHoldingNormalImage() && !data->IsHoldingAlphaImage()) {
                copy = CopyToTemp(path);
                if (copy.StrLen() != 0)
                    m_madeFiles.insert(copy.data());
                data->SetTmpName(copy);
            }
            // A texture the manager refuses is deleted, its copy with it; the dialog keeps its own.
            if (InstallTexture(name, data.release())) {
                if (copy.StrLen() != 0)
                    m_strTempCopy = copy;
                // This has to follow the installation, since DeleteOwnFile keeps a file that a
                // registered texture still names. After a refusal the earlier copy stays too.
                DeleteOwnFile(replacedCopy);
            }
        }
        m_mapping.ShowTextureState();
    }
    image.reset();
    EndWaitCursor();
    s_pKernel->Redraw();
    ApplyIfImmediate();
}

void CColorDlg::DeleteTexture(int slot)
{
    if (!s_pKernel)
        return;
    kaxTextureManager &textures = s_pKernel->RefTextureManager();
    if (slot == IDC_PREVIEW_NORMAL) {
        // The name is saved before the member is cleared because it decides what happens to the
        // file: an unapplied copy is deleted below, after ReleaseTexture, while the file of any
        // other current texture is only noted in m_strPendingDelete.
        StrPtr unapplied = m_strTempCopy;
        m_strTempCopy = "";
        if (unapplied.StrLen() == 0 && s_nTextureID != -1)
            if (kaxTextureData *current = textures.TexDataAt(static_cast<unsigned>(s_nTextureID)))
                m_strPendingDelete = current->RefTmpName();
        ReleaseTexture();
        s_nTextureID = -1;
        DeleteOwnFile(unapplied);
        m_mapping.ClearTexturePreviews();
        m_mapping.ShowTextureState();
        s_pKernel->Redraw();
    } else if (s_nTextureID != -1) {
        kaxTextureData *current = textures.TexDataAt(static_cast<unsigned>(s_nTextureID));
        std::unique_ptr<kaxPrivateBitmap> colour(CopyBitmapSwapped(current));
        // The transparency is taken away by joining the colours with a white alpha into a new
        // texture; the current one is not altered.
        std::unique_ptr<kaxPrivateBitmap> white(WhiteBitmap(colour.get()));
        std::unique_ptr<kaxPrivateBitmap> combined(CombineAlpha(colour.get(), white.get()));
        m_mapping.RenderTexturePreview(combined.get(), IDC_PREVIEW_NORMAL);
        std::unique_ptr<kaxTextureData> data(TextureFromBitmap(combined.get()));
        if (data && current) {
            StrPtr name("");
            // A JPG carries no transparency, so its file still matches the texture once the alpha
            // is gone, and the new data get a copy of it and the old name as a start. In other
            // cases they are marked as holding neither image and registration starts from an empty
            // name.
            bool const keepsFile = Readable(current->RefTmpName()) && current->IsHoldingNormalImage() &&
                                   current->RefTextureFormat() == StrPtr("JPG");
            data->SetHoldingStatusOfNormalImage(keepsFile);
            data->SetHoldingStatusOfAlphaImage(false);
            if (keepsFile) {
                data->SetTextureFormat(current->RefTextureFormat());
                GiveOwnCopy(*data, current->RefTmpName());
                name = textures.GetTextureName(static_cast<unsigned>(s_nTextureID));
            }
            InstallTexture(name, data.release());
        }
    }
    ApplyIfImmediate();
}
