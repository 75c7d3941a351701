// Reads arbitrary bytes as shape text, textures included, into a shape of a kernel stand-in,
// writes the shape back and reads what was written: no input may crash, hang or leak.
#include <cstddef>
#include <cstdint>

#include "kaxKernelLink.h"
#include "kaxSerializer.h"
#include "kaxShape.h"
#include "kaxShapeFiler.h"
#include "kaxStream.h"
#include "kaxTextBufferIO.h"
#include "kaxTextureManager.h"

namespace {
kaxTextureManager *g_manager = nullptr;
kaxCoreKernel *const kKernel = reinterpret_cast<kaxCoreKernel *>(16);

void install()
{
    kaxKernelLink link;
    link.global = [] { return kKernel; };
    link.texture_manager = [](kaxCoreKernel *k) { return k ? g_manager : nullptr; };
    kaxSetKernelLink(link);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > (1u << 20))
        return 0;
    static bool installed = (install(), true);
    (void)installed;
    kaxTextureManager manager;
    g_manager = &manager;
    {
        kaxShape shape;
        kaxStream in(data, static_cast<unsigned>(size));
        in.Open();
        kaxSerializer reader(kKernel);
        reader.SetIO(&in);
        kaxShapeFiler(&shape).Read(reader);

        kaxTextBufferIO out;
        out.Open();
        kaxSerializer writer(kKernel);
        writer.SetIO(&out);
        kaxShapeFiler(&shape).Write(writer);

        kaxShape again;
        kaxTextBufferIO back(StrPtr(static_cast<char const *>(out)));
        back.Open();
        kaxSerializer rereader(kKernel);
        rereader.SetIO(&back);
        kaxShapeFiler(&again).Read(rereader);
    }
    g_manager = nullptr;
    return 0;
}
