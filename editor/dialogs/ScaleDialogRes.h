#pragma once
// Resource ids of the scale dialog.
#define IDD_SCALE 154
#define IDC_SCALE_X 1116
#define IDC_SCALE_Y 1102
#define IDC_SCALE_Z 1103
#define IDC_SCALE_ABSOLUTE 1134
#define IDC_SCALE_RELATIVE 1137
#define IDC_SCALE_GROUP 1254
#define IDC_SCALE_IGNORE_CHILDREN 1023
#define IDC_SCALE_TO_SHAPE 134
#define IDS_SCALE_ZERO 61525
// To the top-level owner: the box (lParam) was scaled; wParam the move flag.
#define WM_SCALE_FIT 33904
// To the parent: repaint the view.
#define WM_SCALE_REPAINT 33888
