#pragma once
// The material list of the material dialog: one row per material with a check box for the main
// material, a colour swatch and the colour's red, green and blue. Besides drawing the swatches the
// control keeps the order in which rows were recorded as selected, which the dialog uses for Ctrl-
// and Shift-clicks and to know the latest selected row.
#include <vector>

#include "afxcmn.h"
#include "katArray.h"

class CColorListCtrl : public CListCtrl {
public:
    CColorListCtrl();
    ~CColorListCtrl() override;

    // The column during whose painting the swatches are drawn (into column 0's label area).
    int m_nSwatchColumn = 0;

    // One colour per row, in row order; the dialog keeps them in step with the rows.
    void SetColors(std::vector<COLORREF> const &colors);
    void SetColor(int row, COLORREF color);
    void AddColor(COLORREF color);
    void RemoveColor(int row);
    int GetColorCount() const { return int(m_colors.size()); }
    // The colour of a row; 0 for a row without one.
    COLORREF GetColor(int row) const;

    // Selects and focuses a row (alone unless keepOthers) and scrolls it fully into view. A row
    // outside the list changes nothing.
    void SelectItem(int row, bool keepOthers);
    // The lowest selected row; -1 when none.
    int FirstSelected() const;
    // The row under a point of the client area; -1 outside every row.
    int RowAt(CPoint point) const;

    // The record of selected rows, the latest last. Rows outside the list (negative ones) are
    // never recorded.
    void Record(int row);
    // Removes the first occurrence of the row and returns where it was; -1 when absent.
    int Unrecord(int row);
    void ClearRecord();
    // Entry i of the record; -1 when i is outside it.
    int RecordedAt(int i) const;
    int RecordCount() const;
    // Selects every recorded row, keeping the others, in record order.
    void ReselectRecorded();

    // The answer to one stage of the list's custom drawing (the swatches are drawn here).
    LRESULT CustomDraw(NMLVCUSTOMDRAW const &draw);

protected:
    afx_msg void OnCustomDraw(NMHDR *header, LRESULT *result);
    DECLARE_MESSAGE_MAP()

private:
    std::vector<COLORREF> m_colors;
    katArray<int> m_record{8, 16};
};
