// The shape-filter library for VRML 97 (also gzip-packed, "*.wrl.gz") and XVL3 files: it hands the editor's
// serializer to Meshport's entry points, which choose the reader by the file's name. Nothing thrown
// inside crosses into the caller: a failure is a null result.
#include "kaxSerializer.h"
#include "kaxShape.h"
#include "kaxSimpleBox.h"
#include "kaxVersionBlock.h"
#include "xvlImport.h"

KAX_VERSION_BLOCK({"FilterExtension", "*.wrl;*.wrl.gz;*.xv3"},
                  {"FilterDescription", "VRML/XVL Files (*.wrl;*.wrl.gz;*.xv3)"},
                  {"FileDescription", "MeshportFilter"}, {"InternalName", "MeshportFilter"},
                  {"ProductName", "MeshportFilter"}, {"OriginalFilename", "MeshportFilter.dll"},
                  {"FileVersion", "2, 5, 0, 0"}, {"ProductVersion", "2, 5, 0, 0"});

#define KAX_FILTER_EXPORT extern "C" __attribute__((visibility("default")))

namespace {
XVL_DIV_Info const kDivision{4, 1, 0.0};
}

// A new shape owned by the caller; null when the file gives none.
KAX_FILTER_EXPORT kaxShape *LoadShape(kaxSerializer &s, int)
{
    try {
        return LoadShapeXVL(s, kDivision);
    } catch (...) {
        return nullptr;
    }
}

// New boxes owned by the caller; null when the file gives none.
KAX_FILTER_EXPORT katArray<kaxSimpleBox *> *LoadBox(kaxSerializer &s, int)
{
    try {
        return LoadBoxXVL(s, kDivision);
    } catch (...) {
        return nullptr;
    }
}

KAX_FILTER_EXPORT katArray<kaxSimpleBox *> *LoadVRML(kaxSerializer &s, int)
{
    try {
        return LoadBoxVRML(s);
    } catch (...) {
        return nullptr;
    }
}

// Why the last load of this thread gave nothing: 0 none, 1 the file cannot be opened, 2 it is
// empty, 3 its content cannot be read, 4 it holds nothing that becomes a shape; 5 the load gave a
// shape, but the file was read only up to a fault.
KAX_FILTER_EXPORT int LoadProblem()
{
    return static_cast<int>(LastImportProblem());
}

// The reader's own words on that problem, with the line where it knows it ("" when none).
KAX_FILTER_EXPORT char const *LoadProblemText()
{
    return LastImportProblemText();
}
