#pragma once
// The editor's material dialog: edits the materials of the focus box or of the selected boxes'
// shapes (colour, opacity, shininess, emission and specular colour), which material picked faces,
// edges and vertices use, which material is a shape's main one, and the material's texture and
// texture mapping. Changes reach the shapes through Apply (the button, Enter, or after every
// committed change while "apply changes immediately" is ticked) and through adding, deleting and
// checking materials in the list, which change the shape at once.
#include <memory>
#include <set>
#include <string>

#include "afxwin.h"
#include "afxcmn.h"

#include "ColorListCtrl.h"
#include "MappingControls.h"
#include "MaterialEdit.h"
#include "NumericEdit.h"
#include "OwnerDrawButtons.h"
#include "RichSlider.h"
#include "StrPtr.h"

class kaxCoreKernel;
class kaxMaterial;
class kaxPrivateBitmap;
class kaxShape;
class kaxSimpleBox;
class kaxTextureData;

class CColorDlg : public CDialog, public CDialogPlaceManager, public MappingHost {
public:
    CColorDlg(CWnd *parent, bool focusBox);
    ~CColorDlg() override;

    // Must be called between construction and DoModal.
    static void SetKernel(kaxCoreKernel *kernel) { s_pKernel = kernel; }

    const char *GetPlaceKey() override { return "ColorDlg"; }

    // What the mapping group asks of the dialog.
    kaxCoreKernel *MappingKernel() const override { return s_pKernel; }
    kaxSimpleBox *MappingEditedBox() const override { return GetEditedBox(); }
    kaxShape *MappingEditedShape() const override { return GetEditedShape(); }
    unsigned MappingMaterialIndex() const override { return static_cast<unsigned>(s_nCurrent); }
    bool MappingSeveralTargets() const override { return SeveralBoxesOrRows(); }
    bool MappingOnFocusBox() const override { return s_bFocusBox; }
    int MappingTextureId() const override { return s_nTextureID; }
    std::unique_ptr<kaxPrivateBitmap> MappingTextureImage() const override;
    void ApplyIfImmediate() override;

    // The box whose material is shown: the focus element's, or the first selected element's.
    kaxSimpleBox *GetEditedBox() const;
    kaxShape *GetEditedShape() const;
    // Several boxes, or more than one row of the list selected: texture and mapping stay alone.
    bool SeveralBoxesOrRows() const;

    // Loads material `index` (-1: the one the element uses) of the element's box into the
    // controls; its index, or -1 when nothing was loaded.
    int ShowMaterialOf(kaxPickElement const &element, int index);
    void OnApply();

    // Read by tests and by the handlers of the texture section.
    MaterialValues const &Values() const { return m_values; }
    int EditMode() const { return m_nEditMode; }
    int Anchor() const { return m_nAnchor; }
    CColorListCtrl &List() { return m_listMaterials; }
    StrPtr const &PendingDelete() const { return m_strPendingDelete; }
    StrPtr const &TempCopy() const { return m_strTempCopy; }

    static kaxCoreKernel *s_pKernel;
    static bool s_bFocusBox;
    static int s_nCurrent;
    static int s_nTextureID;

protected:
    void DoDataExchange(CDataExchange *dx) override;
    BOOL PreTranslateMessage(MSG *msg) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    BOOL OnInitDialog() override;
    void OnCancel() override;
    void OnOK() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

    afx_msg int OnCreate(LPCREATESTRUCT cs);
    afx_msg void OnDestroy();
    afx_msg HBRUSH OnCtlColor(CDC *dc, CWnd *wnd, UINT ctlColor);
    afx_msg void OnColorSwatch();
    afx_msg void OnEmissionSwatch();
    afx_msg void OnSpecularSwatch();
    afx_msg void OnKillFocusRed() { CommitColourEdit(0); }
    afx_msg void OnKillFocusGreen() { CommitColourEdit(1); }
    afx_msg void OnKillFocusBlue() { CommitColourEdit(2); }
    afx_msg void OnKillFocusEmission() { CommitValueEdit(m_values.emission, IDC_EMISSION_PAIR); }
    afx_msg void OnKillFocusSpecular() { CommitValueEdit(m_values.specular, IDC_SPECULAR_PAIR); }
    afx_msg void OnKillFocusShininess() { CommitPercentEdit(m_values.shininess, false); }
    afx_msg void OnKillFocusOpacity() { CommitPercentEdit(m_values.opacity, true); }
    afx_msg void OnApplyButton() { OnApply(); }
    afx_msg void OnApplyImmediately();
    afx_msg void OnNothing() {}

    // Material list operations.
    afx_msg void OnAddMaterial();
    afx_msg void OnDeleteMaterial();
    afx_msg void OnListClick(NMHDR *header, LRESULT *result);
    afx_msg void OnListRightClick(NMHDR *header, LRESULT *result);
    afx_msg void OnListItemChanged(NMHDR *header, LRESULT *result);
    int DeleteMaterial(int row);
    void UpdateDeleteButton();

    // Texture section.
    afx_msg void OnLoadTexture1() { LoadTexture(IDC_PREVIEW_NORMAL_SLOT); }
    afx_msg void OnDeleteTexture1() { DeleteTexture(IDC_PREVIEW_NORMAL_SLOT); }
    afx_msg void OnLoadTexture2() { LoadTexture(IDC_PREVIEW_ALPHA_SLOT); }
    afx_msg void OnDeleteTexture2() { DeleteTexture(IDC_PREVIEW_ALPHA_SLOT); }
    void LoadTexture(int slot);
    void DeleteTexture(int slot);

    DECLARE_MESSAGE_MAP()

private:
    enum { IDC_EMISSION_PAIR = 0, IDC_SPECULAR_PAIR = 1 };
    enum { IDC_PREVIEW_NORMAL_SLOT = 1156, IDC_PREVIEW_ALPHA_SLOT = 1157 };
    // The caption buttons: apply, close, the four texture buttons, Fit, Full, add and delete.
    enum { kApply, kClose, kLoad1, kDelete1, kLoad2, kDelete2, kFit, kFull, kAdd, kDelete };

    // The box the list, add, delete and apply work on: mode 0 the focus element's, mode 1 the
    // first selected element's, mode 2 none.
    kaxSimpleBox *ModeBox() const;
    // The element a material is shown for after a click or a delete: the focus element when it
    // has a box, else the last selected one; null when there is neither.
    kaxPickElement const *ShowElement() const;
    kaxPickElement const *FirstSelected() const;
    int SelectedRowCount() const;
    std::vector<int> SelectedRows() const;
    void FillMaterialList(kaxSimpleBox *box);
    void RefreshRow(int row);
    void LoadControls();
    void UpdateSliderGradients();
    void RedrawSwatch(int id);
    void StoreControlsToMaterial(kaxMaterial &material);
    void ShowTextureSection(bool show);
    void EnableTextureButtons(bool enable);
    void EnableRowControls(bool enable);
    void SetEditNumber(int id, int value, bool isSigned = true);
    void CommitColourEdit(int component);
    void CommitValueEdit(float (&colour)[6], int which);
    void CommitPercentEdit(int &member, bool opacity);
    void SliderMoved(int id, int position);
    bool PickColour(int &red, int &green, int &blue);
    // The picker on an emission or specular colour; what it gives is shown and applied.
    void PickValueColour(float (&colour)[6], int which);
    void ClickListRow(NMHDR *header, bool withKeys);
    // The texture `id` becomes the dialog's own, the lock of the one before it going back.
    void TakeTexture(unsigned id);
    // Gives back the dialog's lock on its texture; the texture index stays.
    void ReleaseTexture();
    // Registers data under name, with "$" appended while the name is taken; its id, or -1.
    unsigned RegisterTexture(StrPtr name, kaxTextureData *data);
    // Registers data (repeating both ways) and makes it the dialog's texture; false, with the data
    // deleted and the texture as it was, when the manager refuses it.
    bool InstallTexture(StrPtr const &name, kaxTextureData *data);
    // Gives the texture a temporary copy of its own of the file (nothing when none can be made).
    void GiveOwnCopy(kaxTextureData &data, StrPtr const &file);
    // Deletes a temporary file only when this dialog made it and no texture still holds it.
    void DeleteOwnFile(StrPtr &name);
    void RedrawParent();

    CEditVal m_editShininess, m_editOpacity, m_editSpecular, m_editEmission;
    CEditVal m_editStartU;
    CEditVal m_editRed, m_editGreen, m_editBlue;
    CButton m_checkApplyImmediately;
    CEditVal m_editV2, m_editV1, m_editU2, m_editU1;
    CEditVal m_editSizeZ, m_editSizeY, m_editSizeX, m_editPosZ, m_editPosY, m_editPosX;
    BitmapButton m_arrows[4];
    CComboBox m_comboMapping;
    CColorListCtrl m_listMaterials;
    CStatic m_swatchColor, m_swatchEmission, m_swatchSpecular;
    MaterialValues m_values;
    int m_bApplyImmediately = 0;
    RichSlider m_sliderRed, m_sliderGreen, m_sliderBlue, m_sliderEmission, m_sliderSpecular, m_sliderShininess,
        m_sliderOpacity;
    CaptionButton m_buttons[10];
    CImageList m_stateImages;
    bool m_bUpdating = false;
    CBrush m_brushSwatch;
    COLORREF m_colorSwatch = 0;
    int m_nEditMode = 0;
    CWnd *m_pParent = nullptr;
    int m_nAnchor = -1;
    MappingControls m_mapping{*this};
    StrPtr m_strPendingDelete;
    StrPtr m_strTempCopy;
    // Temporary copies this dialog made; the only files it deletes.
    std::set<std::string> m_madeFiles;
    // Whether s_nTextureID carries a lock of the dialog's own.
    bool m_bHoldsTexture = false;
};
