// Reads arbitrary bytes as scene text from a memory stream, making every element it can, and
// writes each object made back out: no input may crash, hang or leak.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "kaxObject.h"
#include "kaxSerializer.h"
#include "kaxStream.h"
#include "kaxTextBufferIO.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > (1u << 20))
        return 0;
    kaxStream in(data, static_cast<unsigned>(size));
    in.Open();
    kaxSerializer reader;
    reader.SetIO(&in);
    if (!reader.ReadTag())
        return 0;
    // Every round makes an object of the current element or moves past one tag.
    while (reader.GetCurrentTag().StrLen() > 0) {
        std::unique_ptr<kaxObject> o(reader.CreateObject());
        if (o) {
            kaxTextBufferIO out;
            out.Open();
            kaxSerializer writer;
            writer.SetIO(&out);
            writer.Write(o.get());
            o->Print();
        } else if (!reader.ReadTag()) {
            break;
        }
    }
    return 0;
}
