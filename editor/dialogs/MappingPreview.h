#pragma once
// The picture of the mapping range in the material dialog: a sunken square standing for the
// texture, with the covered part filled, and two range bars (U along its bottom, V along its left
// side), each with a start and an end thumb the user drags. Both windows paint from a picture kept
// until something changes.
#include "afxwin.h"

// Sent to the parent, without parameters: the range changed; a thumb was let go after a drag.
constexpr UINT WM_MAPPING_RANGE_CHANGED = 33976;
constexpr UINT WM_MAPPING_RANGE_RELEASED = 33977;

// A painted picture of a window, made when first shown and kept until dropped.
class CachedPicture {
public:
    CachedPicture() = default;
    ~CachedPicture() { Drop(); }
    CachedPicture(CachedPicture const &) = delete;
    CachedPicture &operator=(CachedPicture const &) = delete;
    void Drop();
    bool Has() const { return m_bitmap != nullptr; }
    // Copies the picture to (0, 0) of the target, painting it first with paint(dc, w, h) when there
    // is none.
    template <class Paint> void Show(HDC target, int width, int height, Paint const &paint)
    {
        HDC memory = begin(width, height);
        if (!memory)
            return;
        if (!m_painted) {
            paint(memory, width, height);
            m_painted = true;
        }
        ::BitBlt(target, 0, 0, width, height, memory, 0, 0, SRCCOPY);
        end(memory);
    }

private:
    HDC begin(int width, int height);
    void end(HDC memory);
    HBITMAP m_bitmap = nullptr;
    HGDIOBJ m_old = nullptr;
    bool m_painted = false;
};

class ScrollRange : public CWnd {
public:
    enum { Horizontal = 0, Vertical = 1 };
    ScrollRange() = default;

    bool Create(int orientation, DWORD style, RECT const &rect, CWnd *parent, UINT id);
    // Each keeps 0 <= start <= end <= 1; a thumb pushed along by the other notifies even when quiet.
    void SetStart(float f);
    void SetEnd(float f);
    float GetStart() const { return m_start; }
    float GetEnd() const { return m_end; }
    void SetQuiet(bool on) { m_quiet = on; }
    void SetEnabled(bool on);
    bool GetEnabled() const { return m_enabled; }
    void DropPicture() { m_picture.Drop(); }
    int Orientation() const { return m_orientation; }
    // 0 none, 1 the start thumb, 2 the end thumb.
    int Dragging() const { return m_dragging; }

    // Draws the bar at its size into any context.
    void Paint(HDC dc, int width, int height) const;

protected:
    afx_msg int OnCreate(LPCREATESTRUCT cs);
    afx_msg BOOL OnEraseBkgnd(CDC *dc);
    afx_msg void OnSize(UINT type, int cx, int cy);
    afx_msg void OnPaint();
    afx_msg void OnLButtonDown(UINT flags, CPoint point);
    afx_msg void OnMouseMove(UINT flags, CPoint point);
    afx_msg void OnLButtonUp(UINT flags, CPoint point);
    afx_msg void OnDestroy();
    DECLARE_MESSAGE_MAP()

private:
    void notify(UINT message);
    void changed();
    void size(int &width, int &height) const;
    RECT thumbHit(float f, int width, int height) const;
    void drawThumb(HDC dc, float f, int width, int height) const;

    int m_orientation = Horizontal;
    float m_start = 0.0f;
    float m_end = 1.0f;
    int m_dragging = 0;
    bool m_endGrabbedLast = false;
    CachedPicture m_picture;
    bool m_enabled = false;
    bool m_quiet = false;
    int m_width = 0;
    int m_height = 0;
};

class MappingUI : public CWnd {
public:
    MappingUI() = default;

    // Makes the two bars along the preview's lower and left edges.
    bool CreateRangeBars();
    void SetUStart(float f);
    void SetUEnd(float f);
    void SetVStart(float f);
    void SetVEnd(float f);
    float GetUStart() const { return m_u.GetStart(); }
    float GetUEnd() const { return m_u.GetEnd(); }
    float GetVStart() const { return m_v.GetStart(); }
    float GetVEnd() const { return m_v.GetEnd(); }
    void SetEnabled(bool on);
    bool GetEnabled() const { return m_enabled; }
    void DropPicture() { m_picture.Drop(); }
    ScrollRange &UBar() { return m_u; }
    ScrollRange &VBar() { return m_v; }

    // Draws the square and the range at the preview's size into any context.
    void Paint(HDC dc, int width, int height) const;

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

protected:
    afx_msg int OnCreate(LPCREATESTRUCT cs);
    afx_msg BOOL OnEraseBkgnd(CDC *dc);
    afx_msg void OnSize(UINT type, int cx, int cy);
    afx_msg void OnPaint();
    afx_msg void OnDestroy();
    DECLARE_MESSAGE_MAP()

private:
    void set(ScrollRange &bar, bool start, float f);

    ScrollRange m_u;
    ScrollRange m_v;
    CachedPicture m_picture;
    bool m_enabled = false;
    int m_width = 0;
    int m_height = 0;
};
