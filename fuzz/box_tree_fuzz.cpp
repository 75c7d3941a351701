// Reads arbitrary bytes as scene text with a kernel, so BOX, MODEL, SLOT and VIEW elements make
// whole box trees (shared models, data links), then writes, copies and destroys each tree: no
// input may crash, hang or leak.
#include <cstddef>
#include <cstdint>

#include "kaxObject.h"
#include "kaxSerializer.h"
#include "kaxShapeWarning.h"
#include "kaxSimpleBox.h"
#include "kaxStream.h"
#include "kaxTextBufferIO.h"
#include "kaxWin32CoreKernel.h"

namespace {

kaxCoreKernel *Kernel()
{
    static kaxWin32CoreKernel *kernel = [] {
        // A repaired shape must not open a box that waits for a person.
        kaxSetShapeWarning([](StrPtr const &, StrPtr const &) {});
        return new kaxWin32CoreKernel();
    }();
    return kernel;
}

void Exercise(kaxSimpleBox *box)
{
    kaxTextBufferIO out;
    out.Open();
    kaxSerializer writer(Kernel());
    writer.SetIO(&out);
    writer.Write(box);
    if (kaxObject *copy = box->Copy())
        static_cast<kaxSimpleBox *>(copy)->Destroy();
    // Taking the first child out checks the links that reach above it.
    if (box->RefChildren().GetLength() > 0) {
        kaxSimpleBox *first = box->RefChildren()[0u];
        if (first->Decompose(false))
            first->Destroy();
    }
    box->Destroy();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > (1u << 18))
        return 0;
    kaxStream in(data, static_cast<unsigned>(size));
    in.Open();
    kaxSerializer reader(Kernel());
    reader.SetIO(&in);
    if (!reader.ReadTag())
        return 0;
    katArray<kaxSimpleBox *> boxes(8, 8);
    while (reader.GetCurrentTag().StrLen() > 0) {
        kaxObject *o = reader.CreateObject();
        if (auto *box = dynamic_cast<kaxSimpleBox *>(o))
            boxes.Append(box);
        else if (o)
            delete o;
        else if (!reader.ReadTag())
            break;
    }
    // Later trees may link into earlier ones read by the same serializer: the last goes first.
    for (unsigned i = boxes.GetLength(); i-- > 0;)
        Exercise(boxes[i]);
    return 0;
}
