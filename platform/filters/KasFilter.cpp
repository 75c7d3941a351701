// The shape-filter library for the kernel's shape text ("*.kas"). The editor hands it a
// serializer on the chosen file: LoadShape reads one shape from it, SaveShape writes one.
// Nothing thrown inside crosses into the caller: a failure is a null shape or false.
#include <new>

#include "kaxIO.h"
#include "kaxSerializer.h"
#include "kaxShape.h"
#include "kaxShapeFiler.h"
#include "kaxVersionBlock.h"

KAX_VERSION_BLOCK({"FilterExtension", "*.kas"}, {"FilterDescription", "KA ShapeFiles (*.kas)"},
                  {"FileDescription", "KasFilter"}, {"InternalName", "KasFilter"}, {"ProductName", "KasFilter"},
                  {"OriginalFilename", "KasFilter.dll"}, {"FileVersion", "2, 5, 0, 0"},
                  {"ProductVersion", "2, 5, 0, 0"});

#define KAX_FILTER_EXPORT extern "C" __attribute__((visibility("default")))

namespace {
bool readable(kaxSerializer &s)
{
    kaxIO *io = s.RefIO();
    return io && io->IsOpen();
}
} // namespace

// A new shape owned by the caller; null when the text is not a shape.
KAX_FILTER_EXPORT kaxShape *LoadShape(kaxSerializer &s, int)
{
    kaxShape *shape = nullptr;
    try {
        if (!readable(s))
            return nullptr;
        shape = new kaxShape();
        kaxShapeFiler filer(shape);
        if (filer.Read(s))
            return shape;
    } catch (...) {
        // Out of memory or a fault deep in the reader: this load fails, the caller goes on.
    }
    delete shape;
    return nullptr;
}

KAX_FILTER_EXPORT bool SaveShape(kaxShape *shape, kaxSerializer &s)
{
    try {
        if (!shape || !readable(s))
            return false;
        kaxShapeFiler filer(shape);
        return filer.Write(s);
    } catch (...) {
        return false;
    }
}
