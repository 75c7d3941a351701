// Reads arbitrary bytes as a "*.kas" file through the shape filter's LoadShape, as the editor's
// import does; a shape that comes back is written out again through SaveShape. No input may
// crash, hang or leak, and nothing may be thrown out of the filter.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "kaxSerializer.h"
#include "kaxShape.h"
#include "kaxStream.h"
#include "kaxTextBufferIO.h"

extern "C" kaxShape *LoadShape(kaxSerializer &s, int);
extern "C" bool SaveShape(kaxShape *shape, kaxSerializer &s);

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > (1u << 20))
        return 0;
    kaxStream *in = new kaxStream(data, static_cast<unsigned>(size));
    in->Open();
    kaxSerializer reader;
    reader.SetIO(in);
    kaxShape *shape = LoadShape(reader, 0);
    reader.SetIO(nullptr);
    if (!shape)
        return 0;
    kaxTextBufferIO *out = new kaxTextBufferIO();
    out->Open();
    kaxSerializer writer;
    writer.SetIO(out);
    // Writing a shape the filter read into a memory channel cannot fail.
    if (!SaveShape(shape, writer))
        std::abort();
    writer.SetIO(nullptr);
    delete shape;
    return 0;
}
