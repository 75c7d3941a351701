#pragma once
// The colour picker: a modal dialog that asks the user for one colour. It opens with a red, green
// and blue (0..255 each) and, closed with OK, gives back the ones chosen. The colour is chosen in a
// two-dimensional field and a one-dimensional bar over hue, saturation and value, or typed as
// H, S, V (whole percentages) or R, G, B; a swatch shows it.
#include <cstdint>
#include <vector>

#include "afxwin.h"

#include "ColorDialogsRes.h"
#include "ColorDialogsUtil.h"
#include "NumericEdit.h"
#include "OwnerDrawButtons.h"

// The field and the bar: a picture of the HSV space with the two components on its axes, the
// third one the control's own, and a mark at the current colour. It sits on an owner-drawn button
// of the dialog but paints itself; moving the mark tells the parent with the notify message.
class CColorPickerCtrl : public CButton {
public:
    // Axis values: which component runs along an axis; any other value means none.
    enum { AxisNone = 0, AxisH = 1, AxisS = 2, AxisV = 3 };

    explicit CColorPickerCtrl(int notifyMessage);
    ~CColorPickerCtrl() override;

    // h is a fraction of a full turn (0..1), s and v are 0..1. Every setter drops the rendered
    // picture and invalidates the control without erasing.
    void SetH(float h);
    void SetS(float s);
    void SetV(float v);
    void SetHSV(float h, float s, float v);
    void GetHSV(float &h, float &s, float &v) const;
    void SetRGB(BYTE r, BYTE g, BYTE b);
    void GetRGB(BYTE &r, BYTE &g, BYTE &b) const;
    void SetXAxis(int axis);
    void SetYAxis(int axis);
    void SetAxes(int x, int y);
    int GetXAxis() const { return m_xAxis; }
    int GetYAxis() const { return m_yAxis; }

    // Puts the components of the two axes at a client point of a control of the given size
    // (points outside are pinned to the edges).
    void SetFromPoint(CPoint point, int width, int height);
    // Paints the control as its paint message does, into any context of the given client size.
    void Paint(CDC &dc, int width, int height);

protected:
    afx_msg void OnPaint();
    afx_msg BOOL OnEraseBkgnd(CDC *dc);
    afx_msg void OnLButtonDown(UINT flags, CPoint point);
    afx_msg void OnLButtonDblClk(UINT flags, CPoint point);
    afx_msg void OnMouseMove(UINT flags, CPoint point);
    afx_msg void OnLButtonUp(UINT flags, CPoint point);
    DECLARE_MESSAGE_MAP()

private:
    float *Component(int axis);
    void Changed();
    void Render(int width, int height);
    void SetFromClientPoint(CPoint point);
    void NotifyParent();

    float m_h = 1.0f;
    float m_s = 1.0f;
    float m_v = 1.0f;
    int m_xAxis = AxisH;
    int m_yAxis = AxisS;
    int m_notifyMessage;
    bool m_dragging = false;
    // The rendered picture, 0x00RRGGBB, top row first; empty when it is to be rendered again.
    std::vector<std::uint32_t> m_field;
    int m_fieldWidth = 0;
    int m_fieldHeight = 0;
};

// The swatch: its whole client area in one colour.
class CColorView : public CStatic {
public:
    // Stores the colour, invalidates the control without erasing and repaints it at once.
    void SetColor(BYTE r, BYTE g, BYTE b);
    COLORREF GetColor() const { return RGB(m_red, m_green, m_blue); }

protected:
    afx_msg void OnPaint();
    afx_msg BOOL OnEraseBkgnd(CDC *dc);
    DECLARE_MESSAGE_MAP()

private:
    BYTE m_red = 0;
    BYTE m_green = 0;
    BYTE m_blue = 0;
};

class CColorPickerDlg : public CDialog, public CDialogPlaceManager {
public:
    enum { IDD = IDD_COLOR_PICKER };

    CColorPickerDlg(int red, int green, int blue, CWnd *parent = nullptr);
    ~CColorPickerDlg() override;

    // The chosen colour (the low bytes); meaningful after the dialog ended with OK.
    void GetRGB(int &r, int &g, int &b) const;
    const char *GetPlaceKey() override { return "ColorPickerDlg"; }

    CColorPickerCtrl &Field() { return m_field; }
    CColorPickerCtrl &Bar() { return m_bar; }
    CColorView &Swatch() { return m_swatch; }

protected:
    void DoDataExchange(CDataExchange *dx) override;
    LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    BOOL OnInitDialog() override;
    afx_msg int OnCreate(LPCREATESTRUCT cs);
    afx_msg void OnDestroy();
    afx_msg void OnAxisChosen(UINT id);
    afx_msg void OnRgbCommitted(UINT id);
    afx_msg void OnHsvCommitted(UINT id);
    DECLARE_MESSAGE_MAP()

private:
    void ShowComponentsOf(CColorPickerCtrl const &control);
    void WriteNumbers(int const *ids, int const *values, int count);

    int m_H = 0;
    int m_S = 0;
    int m_V = 0;
    int m_R;
    int m_G;
    int m_B;
    CColorPickerCtrl m_bar{WM_PICKER_BAR_MOVED};
    CColorPickerCtrl m_field{WM_PICKER_FIELD_MOVED};
    CColorView m_swatch;
    CEditVal m_hEdit, m_sEdit, m_vEdit, m_rEdit, m_gEdit, m_bEdit;
    CaptionButton m_ok, m_cancel;
    // Set while the dialog itself writes into the edits, so that their handlers do nothing.
    bool m_updating = false;
};
