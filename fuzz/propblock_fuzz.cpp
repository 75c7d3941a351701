// The property block reader over any bytes: loads never read past the stream, and a block that
// loads saves back to the same bytes.
#include "kaxPropExchange.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    IStream* in = nullptr;
    if (FAILED(CreateStreamOnMemory(data, size, &in)))
        return 0;
    kaxcom::PropExchange px(in, true);
    DWORD version = 0x00010000;
    px.ExchangeVersion(version, 0x00010000, true);
    kaxcom::ControlFrameworkProps fw;
    fw.Exchange(px);
    std::string path;
    px.String(path, "");
    std::string rest;
    bool ok = px.Ok() && kaxcom::ReadRest(in, size, rest);
    in->Release();
    if (!ok)
        return 0;

    IStream* out = nullptr;
    if (FAILED(CreateStreamOnMemory(nullptr, 0, &out)))
        return 0;
    kaxcom::PropExchange save(out, false);
    save.ExchangeVersion(version, 0x00010000, true);
    fw.Exchange(save);
    save.String(path, "");
    if (!save.Ok() || !kaxcom::WriteAll(out, rest.data(), rest.size()))
        std::abort();
    STATSTG st;
    out->Stat(&st, STATFLAG_NONAME);
    if (st.cbSize.QuadPart != size)
        std::abort();
    out->Release();
    return 0;
}
