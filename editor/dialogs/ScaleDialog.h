#pragma once
// The scale dialog: sets the scale of the kernel's focus box along X, Y and Z, absolutely or as
// a multiplier, optionally carrying the children along, and bakes a box's scale into its shape.
#include "NumericEdit.h"
#include "OwnerDrawButtons.h"

class kaxCoreKernel;
class kaxSimpleBox;

class CScaleDlg : public CDialog, public CDialogPlaceManager {
public:
    explicit CScaleDlg(CWnd* parent = nullptr);
    ~CScaleDlg() override;

    void SetKernel(kaxCoreKernel* kernel) { m_kernel = kernel; }
    const char* GetPlaceKey() override { return "ScaleDlg"; }

    float FactorX() const { return m_x; }
    float FactorY() const { return m_y; }
    float FactorZ() const { return m_z; }
    bool IsAbsolute() const { return m_absolute; }

protected:
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
    // Applies the factors; the dialog stays open.
    void OnOK() override;

    afx_msg void OnKillFocusX();
    afx_msg void OnKillFocusY();
    afx_msg void OnKillFocusZ();
    afx_msg void OnAbsolute();
    afx_msg void OnRelative();
    afx_msg void OnApplyToShape();
    afx_msg int OnCreate(LPCREATESTRUCT cs);
    afx_msg void OnDestroy();
    DECLARE_MESSAGE_MAP()

private:
    kaxSimpleBox* FocusBox() const;
    bool CarryChildren() const;
    void ShowFactors();
    void EnableBake(kaxSimpleBox* box);
    void ApplyScale(kaxSimpleBox* box, float x, float y, float z);
    void ScaleChildren(kaxSimpleBox* box, float ox, float oy, float oz, float x, float y, float z);
    static void BakeScale(kaxSimpleBox* box, float sx, float sy, float sz);
    static void BakeChildrenScale(kaxSimpleBox* box);
    float ReadFactor(CEditVal& edit);

    float m_x = 1.0f;
    float m_y = 1.0f;
    float m_z = 1.0f;
    bool m_absolute = true;
    kaxCoreKernel* m_kernel = nullptr;
    CEditVal m_editX, m_editY, m_editZ;
    CaptionButton m_apply, m_toShape, m_close;
};
