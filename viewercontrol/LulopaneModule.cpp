// The module file's own data: its version block.
#include "windows.h"

// The version block marks the file as a self-registering control module.
KAX_VERSION_BLOCK({"FileVersion", "1, 0, 0, 1"}, {"ProductVersion", "1, 0, 0, 1"},
                  {"FileDescription", "Lulopane ActiveX Control Module"},
                  {"ProductName", "Lulopane ActiveX Control Module"}, {"InternalName", "Lulopane"},
                  {"OriginalFilename", "Lulopane.OCX"}, {"OLESelfRegister", ""});

