#pragma once
// Control ids of the mapping group of the material dialog.
#define IDC_MAPPING_PREVIEW 108
#define IDC_MAP_FLIP_LR 1083
#define IDC_MAP_FLIP_TB 1093
#define IDC_MAP_ROTATE_PLUS 1094
#define IDC_MAP_ROTATE_MINUS 1095
#define IDC_MAP_POS_X 1096
#define IDC_MAP_POS_Y 1097
#define IDC_MAP_POS_Z 1098
#define IDC_MAP_SIZE_X 1099
#define IDC_MAP_SIZE_Y 1100
#define IDC_MAP_SIZE_Z 1101
#define IDC_MAP_FIT 1102
#define IDC_MAP_FULL 1105
#define IDC_MAP_U1 1106
#define IDC_MAP_V1 1107
#define IDC_MAP_U2 1108
#define IDC_MAP_V2 1109
#define IDC_MAP_START_U 1112
#define IDC_TEXTURE_PREVIEW 1156
#define IDC_ALPHA_PREVIEW 1157
#define IDC_MAPPING_TYPE 1244
// The pictures of the four arrow buttons (eight cells of 18 x 18: normal, then disabled) and their mask.
#define IDB_MAPPING_ARROWS_MASK 258
#define IDB_MAPPING_ARROWS 259
