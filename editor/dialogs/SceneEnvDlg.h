#pragma once
// The scene-environment dialog: the background colours and the two lights (the head light, fixed
// to the viewpoint, and the sun light, fixed to the scene) of the scene box that the editor shows.
// It is modeless and kept by the main frame; nothing reaches the scene until Apply, which runs at
// once after every change while "apply changes at once" is ticked.
#include "afxwin.h"

#include "ColorDialogsRes.h"
#include "NumericEdit.h"
#include "OwnerDrawButtons.h"
#include "RichSlider.h"
#include "kadColor.h"
#include "kadVector3.h"

class kaxSimpleBox;

class CSceneEnvDlg : public CDialog {
public:
    enum { IDD = IDD_SCENE_ENV };
    // The two lights and their three colours, in the order of the dialog's rows.
    enum Light { Head = 0, Sun = 1 };
    enum Part { Ambient = 0, Specular = 1, Diffuse = 2 };

    explicit CSceneEnvDlg(CWnd *parent = nullptr);
    ~CSceneEnvDlg() override;

    // The modeless window from the dialog's layout, owned by the main window.
    BOOL Create();
    // Binds the dialog to a scene box (none is allowed) and loads every value from it.
    void SetScene(kaxSimpleBox *scene);
    kaxSimpleBox *GetScene() const { return m_scene; }
    // Writes every value into the scene's slots and asks the owner to redraw the scene.
    void Apply();
    void ApplyIfImmediate();
    // Enter anywhere in the dialog applies.
    BOOL PreTranslateMessage(MSG *msg) override;

    // What the dialog holds now (between SetScene and Apply).
    kadColor const &GetBackground(int which) const { return which == 0 ? m_background1 : m_background2; }
    void GetLightRgb(Light light, Part part, float rgb[3]) const;
    void GetLightHsv(Light light, Part part, float hsv[3]) const;
    kadVector3 const &GetLightPosition(Light light) const { return m_lights[light].position; }
    bool IsLightPositional(Light light) const { return m_lights[light].positional; }
    bool IsApplyingAtOnce() const { return m_applyImmediately != 0; }

protected:
    void DoDataExchange(CDataExchange *dx) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    afx_msg HBRUSH OnCtlColor(CDC *dc, CWnd *wnd, UINT kind);
    afx_msg void OnBackgroundClicked(UINT id);
    afx_msg void OnLightSwatchClicked(UINT id);
    afx_msg void OnEditCommitted(UINT id);
    afx_msg void OnModeChosen(UINT id);
    afx_msg void OnApplyAtOnceClicked();
    DECLARE_MESSAGE_MAP()

private:
    struct Colour {
        float rgb[3] = {0, 0, 0};
        float hsv[3] = {0, 0, 0}; // hue in degrees, saturation and value 0..1
    };
    struct LightValues {
        Colour parts[3];
        kadVector3 position;
        bool positional = false;
    };

    // The light and colour row of a swatch, slider or brightness edit; false for other controls.
    static bool RowOfControl(int id, Light &light, Part &part);
    void RefreshControls();
    void ShowBrightness(Light light, Part part);
    void SetValue(Light light, Part part, float value);
    void InvalidateControl(int id);
    CWnd *Owner() const;

    kadColor m_background1{0, 0, 0, 1};
    kadColor m_background2{0, 0, 0, 1};
    LightValues m_lights[2];
    kaxSimpleBox *m_scene = nullptr;
    int m_applyImmediately = 0;
    CBrush m_swatchBrush;
    COLORREF m_swatchColor = 0;
    CWnd *m_pOwner = nullptr;

    RichSlider m_sliders[2][3];
    CEditVal m_brightness[2][3];
    CEditVal m_position[2][3];
    CaptionButton m_apply, m_close;
};
