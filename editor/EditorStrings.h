#pragma once
// The editor's string table: interface texts by resource id, as the editor shows them.
// An id without a text answers the empty string, never null.
char const *EditorString(unsigned id);

// The whole table, sorted by id, for the windowing layer's string resources.
struct EditorStringEntry {
    unsigned id;
    char const *text;
};
EditorStringEntry const *EditorStringTable(unsigned &count);

// Ids of the texts the editor shows (resource numbers of its string table).
enum EditorStringId : unsigned {
    IDS_DOCUMENT = 100,
    IDS_SCALE = 220,
    IDS_SCALE_INPUT = 221,
    IDS_SCALE_50 = 222,
    IDS_SCALE_75 = 223,
    IDS_SCALE_150 = 224,
    IDS_SCALE_200 = 225,
    IDS_SHAPE = 5120,
    IDS_SHAPE_CUBE = 5136,
    IDS_SHAPE_CONE = 5137,
    IDS_SHAPE_SQUARE = 5138,
    IDS_SHAPE_TRIANGLE = 5139,
    IDS_SHAPE_PRISM = 5152,
    IDS_SHAPE_CYLINDER = 5168,
    IDS_SHAPE_SPHERE = 5184,
    IDS_SHAPE_FILE = 5376,
    IDS_SHAPE_IMPORT = 5408,
    IDS_SHAPE_EXPORT = 5424,
    IDS_MATERIAL = 8736,
    IDS_TEXTURE_LOAD = 8976,
    IDS_TEXTURE_REMOVE = 8992,
    IDS_EDIT = 9216,
    IDS_AXIS_SIDETURN = 9265,
    IDS_AXIS_CENTER = 9268,
    IDS_ASK_SAVE = 10001,
    IDS_NEW_SCENE = 32783,
    IDS_OPEN_SCENE = 32786,
    IDS_SAVE_AS_TITLE = 32791,
    IDS_LOAD_FAILED = 40002,
    IDS_NOT_SCENE_BOX = 40003,
    IDS_IMPORT_STOPPED = 40005,
    IDS_LOCAL_AXIS = 40012,
    IDS_APP_TITLE = 57344,
    IDS_OK = 61456,
    IDS_CLOSE = 61464,
    IDS_ERROR = 61476,
    IDS_LOAD_BUTTON = 61481,
    IDS_SAVE_BUTTON = 61484,
    IDS_READ_ONLY = 61486,
    IDS_SAVE_ERROR = 61487,
    IDS_EXPORT_TITLE = 61490,
    IDS_EXPORT_BUTTON = 61491,
    IDS_FILE_DAMAGED = 61497,
    IDS_IMPORT_BUTTON = 61498,
    IDS_IMPORT_TITLE = 61499,
    IDS_OPEN_BUTTON = 61500,
    IDS_HTML_TITLE = 61504,
    IDS_HTML_NOT_SAVED = 61505,
    IDS_HTML_EXISTS = 61506,
    IDS_START_NO_INSTALL = 61508,
    IDS_START_NO_SCENE = 61509,
    IDS_START_DAMAGED = 61510,
    IDS_HELP_FAILED = 61519,
    IDS_HTML_ASK = 61537,
    // Texts of this editor beyond the original table: failures it reports that used to pass silently.
    IDS_SAVE_FAILED = 61540,
    IDS_EXPORT_FAILED = 61541,
    IDS_HTML_FAILED = 61542,
    IDS_TEXTURE_NAME_FAILED = 61543,
    IDS_FILE_NOT_FOUND = 61544,
    IDS_IMPORT_NO_FILTER = 61545,
    IDS_IMPORT_CANNOT_OPEN = 61546,
    IDS_IMPORT_EMPTY = 61547,
    IDS_IMPORT_NOT_READABLE = 61548,
    IDS_IMPORT_NO_GEOMETRY = 61549,
    IDS_IMPORT_IN_PART = 61550,
    IDS_IMPORT_WRZ = 61551,
    // A failed save where no earlier file was there to keep.
    IDS_SAVE_FAILED_NEW = 61552,
};
