// Enciphered scene files with a kernel: the scene text is made and read in memory, so no plain
// copy of an enciphered scene ever reaches the disk.
#include <vector>

#include "kaxCipherFile.h"
#include "kaxCoreKernel.h"
#include "kaxSerializer.h"
#include "kaxSimpleBox.h"
#include "kaxStream.h"
#include "kaxStringTable.h"
#include "kaxTextBufferIO.h"

namespace {
// "파일 프로텍트를 해제하지 못했습니다." in the kernel's string table.
unsigned const kUnprotectFailed = 20;

void fail_message(StrPtr *message)
{
    if (message && message->StrLen() == 0)
        *message = LoadResString(kUnprotectFailed);
}
} // namespace

bool gSaveByCipher(kaxCoreKernel *kernel, kaxSimpleBox *box, char const *fileName, bool, void *record)
{
    if (!box || !fileName || !record)
        return false;
    kaxTextBufferIO text;
    text.Open(nullptr);
    bool ok;
    {
        kaxSerializer serializer(kernel);
        serializer.SetIO(&text);
        ok = serializer.Write(box);
    }
    if (!ok || text.StrLen() == 0)
        return false;
    char const *bytes = text;
    return kaxCipherFile::Save(fileName, reinterpret_cast<uint8_t const *>(bytes), text.StrLen()) ==
           kaxCipherStatus::Ok;
}

kaxObject *gLoadByCipher(kaxCoreKernel *kernel, char const *fileName, void *record, StrPtr *message)
{
    std::vector<uint8_t> text;
    if (!fileName || !record || kaxCipherFile::Load(fileName, text) != kaxCipherStatus::Ok || text.empty()) {
        if (message)
            *message = LoadResString(kUnprotectFailed);
        return nullptr;
    }
    kaxStream stream(text.data(), static_cast<unsigned>(text.size()));
    stream.Open(nullptr);
    kaxSerializer serializer(kernel);
    serializer.SetIO(&stream);
    kaxObject *object = serializer.ReadTag() ? serializer.CreateObject() : nullptr;
    if (!object)
        fail_message(message);
    return object;
}
