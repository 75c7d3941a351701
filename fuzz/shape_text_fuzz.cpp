// Reads arbitrary bytes as shape text, textures included, into a shape of a kernel stand-in,
// writes the shape back and reads what was written: no input may crash, hang or leak. The first
// byte picks how the input is offered: in place, in place with carriage returns dropped (as a
// file's text is read), or only through the channel's reads.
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

class Channel : public kaxStream {
public:
    Channel(uint8_t const *data, size_t size, int mode)
        : kaxStream(data, static_cast<unsigned>(size)), m_mode(mode)
    {
    }

protected:
    bool OnView(kaxIOView &view) override
    {
        if (m_mode == 1 || !kaxStream::OnView(view))
            return false;
        view.dropCR = m_mode == 2;
        return true;
    }

private:
    int m_mode;
};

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
        int const mode = size ? data[0] % 3 : 0;
        Channel in(size ? data + 1 : data, size ? size - 1 : 0, mode);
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
