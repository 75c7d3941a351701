#pragma once
// CEditVal, the numeric edit of the editor's dialogs, and CDialogPlaceManager, the store of
// where a dialog was last shown.
#include "afxwin.h"

#include <cfloat>
#include <climits>

// Refuses keystrokes that would leave the text unreadable as a number, brings the text into its
// range when the focus leaves, and sends the kill-focus notification on Enter too, so that a
// dialog commits its numbers in one place (ON_EN_KILLFOCUS).
class CEditVal : public CEdit {
public:
    ~CEditVal() override;
    void SetRealMode(bool real) { m_realMode = real; }
    void SetIntRange(int min, int max)
    {
        m_intMin = min;
        m_intMax = max;
    }
    void SetRealRange(double min, double max)
    {
        m_realMin = min;
        m_realMax = max;
    }
    // Rewrites the text as a number of the mode inside the range ("0" for an empty text).
    void Normalize();
    BOOL PreTranslateMessage(MSG* msg) override;

    bool RealMode() const { return m_realMode; }
    // Whether a text may stand in the edit while the user types.
    static bool Acceptable(const char* text);

protected:
    afx_msg void OnChar(UINT ch, UINT repeat, UINT flags);
    afx_msg void OnKillFocus(CWnd* newWnd);
    afx_msg BOOL OnKillFocusReflect();
    DECLARE_MESSAGE_MAP()

private:
    bool m_realMode = false;
    int m_intMin = INT_MIN;
    int m_intMax = INT_MAX;
    double m_realMin = -DBL_MAX;
    double m_realMax = DBL_MAX;
};

// A second base of the dialogs that remember their place: section "Dialogs" of the application
// profile, entry GetPlaceKey(), ten numbers "flags:showCmd:minX:minY:maxX:maxY:left:top:right:bottom".
class CDialogPlaceManager {
public:
    virtual ~CDialogPlaceManager() = default;
    virtual const char* GetPlaceKey() = 0;
    // From the dialog's destruction handler, after the default destruction processing.
    void SavePlacement(CWnd* wnd);
    // From the creation handler, after the default creation succeeded. The window keeps its size
    // and takes the stored left and top. False when nothing usable is stored.
    bool RestorePlacement(CWnd* wnd);
};
