#include "kaxCipherScene.h"

#include "kaxCipherFile.h"
#include "kaxCompressor.h"
#include "kaxObject.h"
#include "kaxSerializer.h"
#include "kaxStream.h"
#include "kaxStringTable.h"
#include "kaxTextBufferIO.h"

#include <vector>

namespace {

// The kernel string reporting a failed load of an enciphered scene file.
constexpr unsigned kUnprotectFailedString = 20;

} // namespace

bool gSaveByCipher(kaxCoreKernel *kernel, kaxObject const *box, const char *fileName, bool, void *)
{
    if (!box || !fileName)
        return false;
    kaxTextBufferIO io;
    if (!io.Open())
        return false;
    {
        kaxSerializer serializer(kernel);
        serializer.SetIO(&io);
        if (!box->Write(serializer))
            return false;
    }
    const auto *text = reinterpret_cast<const uint8_t *>(static_cast<const char *>(io));
    return kaxCipherFile::Save(fileName, text, io.StrLen()) == kaxCipherStatus::Ok;
}

kaxObject *kaxReadSceneText(kaxCoreKernel *kernel, const uint8_t *text, size_t size)
{
    if (size > kaxCipherFile::kMaxTextSize)
        return nullptr;
    kaxStream io(text, static_cast<unsigned int>(size));
    if (!io.Open())
        return nullptr;
    kaxSerializer serializer(kernel);
    serializer.SetIO(&io);
    if (!serializer.ReadTag())
        return nullptr;
    return serializer.CreateObject();
}

kaxObject *gDoThaw(kaxCoreKernel *kernel, long textSize, const char *fileName)
{
    if (textSize < 0 || static_cast<unsigned long>(textSize) > kaxCipherFile::kMaxTextSize)
        return nullptr;
    std::vector<uint8_t> stream, text;
    if (!kaxCipherFile::ReadWholeFile(fileName, stream) ||
        !kaxCompressor::Decompress(stream.data(), stream.size(), static_cast<size_t>(textSize), text))
        return nullptr;
    return kaxReadSceneText(kernel, text.data(), text.size());
}

kaxObject *gLoadByCipher(kaxCoreKernel *kernel, const char *fileName, void *, StrPtr *message)
{
    std::vector<uint8_t> file, data, text;
    uint32_t textSize = 0;
    if (!fileName || !kaxCipherFile::ReadWholeFile(fileName, file) ||
        kaxCipherFile::Disassemble(file.data(), file.size(), data, textSize) != kaxCipherStatus::Ok) {
        if (message)
            *message = LoadResString(kUnprotectFailedString);
        return nullptr;
    }
    kaxObject *object = nullptr;
    if (textSize > 0 && textSize <= kaxCipherFile::kMaxTextSize &&
        kaxCompressor::Decompress(data.data(), data.size(), textSize, text))
        object = kaxReadSceneText(kernel, text.data(), text.size());
    if (!object && message && message->StrLen() == 0)
        *message = LoadResString(kUnprotectFailedString);
    return object;
}
