// Shape text through a serializer on memory, and a stand-in kernel that answers a texture manager.
#pragma once

#include <string>

#include "kaxKernelLink.h"
#include "kaxSerializer.h"
#include "kaxShape.h"
#include "kaxShapeFiler.h"
#include "kaxTextBufferIO.h"
#include "kaxTextureManager.h"

namespace shapetest {

// The texture manager of a kernel that is no more than an address; installed as the global kernel.
struct FakeKernel {
    kaxTextureManager manager;
    FakeKernel()
    {
        self() = this;
        kaxKernelLink link;
        link.global = [] { return reinterpret_cast<kaxCoreKernel *>(self()); };
        link.texture_manager = [](kaxCoreKernel *k) -> kaxTextureManager * {
            return k ? &reinterpret_cast<FakeKernel *>(k)->manager : nullptr;
        };
        kaxSetKernelLink(link);
    }
    ~FakeKernel()
    {
        kaxSetKernelLink(kaxKernelLink());
        self() = nullptr;
    }
    kaxCoreKernel *kernel() { return reinterpret_cast<kaxCoreKernel *>(this); }
    static FakeKernel *&self()
    {
        static FakeKernel *k = nullptr;
        return k;
    }
};

inline std::string WriteShape(kaxShape &shape, kaxCoreKernel *kernel = nullptr, kaxSerializer *with = nullptr)
{
    auto *io = new kaxTextBufferIO();
    io->Open();
    kaxSerializer own(kernel);
    kaxSerializer &s = with ? *with : own;
    s.SetIO(io);
    kaxShapeFiler filer(&shape);
    filer.Write(s);
    std::string text(static_cast<char const *>(*io), io->StrLen());
    s.SetIO(nullptr);
    return text;
}

// Reads the text into the shape; `rest` receives what the reader left unread.
inline bool ReadShape(kaxShape &shape, std::string const &text, kaxCoreKernel *kernel = nullptr,
                      std::string *rest = nullptr, kaxSerializer *with = nullptr)
{
    auto *io = new kaxTextBufferIO(StrPtr(text.c_str()));
    io->Open();
    kaxSerializer own(kernel);
    kaxSerializer &s = with ? *with : own;
    s.SetIO(io);
    kaxShapeFiler filer(&shape);
    bool ok = filer.Read(s);
    if (rest) {
        long p = 0;
        io->GetCurrentPos(p);
        *rest = text.substr(static_cast<std::size_t>(p));
    }
    s.SetIO(nullptr);
    return ok;
}

} // namespace shapetest
