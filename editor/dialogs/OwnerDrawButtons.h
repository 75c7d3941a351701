#pragma once
// The editor's owner-drawn push buttons: CaptionButton (text) and BitmapButton (a picture from a
// masked strip). Both draw a four-state face (normal, hover, pressed, disabled) with a focus mark
// into an off-screen bitmap kept until the state changes, follow the pointer through mouse
// capture, and report a click to the parent as an ordinary button command. Attach them to
// BS_OWNERDRAW buttons of a dialog layout with DDX_Control.
#include "afxwin.h"
#include "StrPtr.h"

#include <array>
#include <memory>
#include <vector>

// Text `id` of the program's string table (cut to 1023 bytes); empty when the table lacks it.
StrPtr LoadAppString(int id);

// Pictures cut out of one bitmap with its mask (black where the picture shows, white where it is
// transparent; the picture itself is black where transparent).
struct MaskedImageList {
    HBITMAP image = nullptr;
    HBITMAP mask = nullptr;
    std::vector<std::array<int, 4>> cells; // width, height, x, y

    MaskedImageList() = default;
    MaskedImageList(const MaskedImageList&) = delete;
    MaskedImageList& operator=(const MaskedImageList&) = delete;
    ~MaskedImageList();

    // Loads both bitmaps from the program's resources; all three arguments must be non-zero.
    // On failure neither bitmap is kept.
    bool LoadBitmaps(int imageId, int maskId, int count);
    bool AddCell(int width, int height, int x, int y);
    // Puts cell `index` at (x, y): the mask with AND, then the picture with OR.
    bool DrawCell(CDC* dc, int x, int y, int index);
    void RemoveAllCells() { cells.clear(); }
    int Count() const { return int(cells.size()); }
};

// What both buttons share: the state, the mouse and key handling and the face's frame.
class OwnerDrawButton : public CButton {
public:
    ~OwnerDrawButton() override;
    BOOL PreTranslateMessage(MSG* msg) override;
    void DrawItem(LPDRAWITEMSTRUCT dis) override;

    bool IsPressed() const { return m_pressed; }
    bool IsHover() const { return m_hover; }
    bool IsButtonEnabled() const { return m_enabled; }
    // True while a rendered face is kept.
    bool HasFace() const { return m_face != nullptr; }

protected:
    enum class Face { Normal, Hover, Pressed, Disabled };
    // Draws what lies on the frame's fill: the caption (before the frame) or the picture (after).
    virtual void DrawCaption(CDC&, Face, int /*w*/, int /*h*/) {}
    virtual void DrawPicture(CDC&, Face) {}
    // Whether Enter is kept from the base pre-translation.
    virtual bool ConsumesEnter() const = 0;

    void DiscardFace();
    void RenderFace();
    void SendClick();

    bool m_pressed = false;
    bool m_mouseDown = false;
    bool m_hover = false;
    bool m_enabled = true;
    std::unique_ptr<CBitmap> m_face;
    int m_width = 0;
    int m_height = 0;

    afx_msg void OnLButtonDown(UINT flags, CPoint point);
    afx_msg void OnLButtonDblClk(UINT flags, CPoint point);
    afx_msg void OnMouseMove(UINT flags, CPoint point);
    afx_msg void OnLButtonUp(UINT flags, CPoint point);
    afx_msg void OnSetFocus(CWnd* oldWnd);
    afx_msg void OnKillFocus(CWnd* newWnd);
    afx_msg int OnCreate(LPCREATESTRUCT cs);
    afx_msg BOOL OnEraseBkgnd(CDC* dc);
    afx_msg void OnSize(UINT type, int cx, int cy);
    DECLARE_MESSAGE_MAP()

private:
    void Press(CPoint point);
    bool Inside(CPoint point) const;
};

class CaptionButton : public OwnerDrawButton {
public:
    // Enabled: the disabled style goes and the tab stop comes; disabled: the reverse.
    void EnableButton(bool enable);
    const CString& Caption() const { return m_caption; }

protected:
    void DrawCaption(CDC& dc, Face face, int w, int h) override;
    bool ConsumesEnter() const override { return true; }

private:
    CString m_caption;
};

class BitmapButton : public OwnerDrawButton {
public:
    // Only the tab stop follows the state; the window itself stays enabled.
    void EnableButton(bool enable);
    bool LoadImages(int imageBitmapId, int maskBitmapId, int count);
    // Cells cut from a horizontal strip: cell i is {cellWidth, cellHeight, i * cellWidth, 0}.
    void AddCells(int cellWidth, int cellHeight, int count);
    void SetStateImages(int normal, int hover, int pressed, int disabled);
    MaskedImageList& Images() { return m_images; }

protected:
    void DrawPicture(CDC& dc, Face face) override;
    bool ConsumesEnter() const override { return false; }

private:
    MaskedImageList m_images;
    int m_normal = -1;
    int m_hoverImage = -1;
    int m_pressedImage = -1;
    int m_disabled = -1;
};
