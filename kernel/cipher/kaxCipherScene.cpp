/*
 * Saves scenes by serializing them to text in memory, and loads them by recovering that text and
 * parsing it. Both save functions run through kaxSaveScene. gLoadByCipher takes the compressed
 * stream and text size out of an enciphered file, while gDoThaw reads a bare stream and gets the
 * size from its caller. Both then decompress and hand the text to kaxReadSceneText, which wraps it
 * in a stream for kaxReadScene.
 */
#include "kaxCipherScene.h"

#include "kaxCipherFile.h"
#include "kaxCompressor.h"
#include "kaxObject.h"
#include "kaxSerializer.h"
#include "kaxStream.h"
#include "kaxStringTable.h"
#include "kaxTextBufferIO.h"

#include <new>
#include <vector>

namespace {

// The kernel string reporting a failed load of an enciphered scene file.
constexpr unsigned kUnprotectFailedString = 20;

} // namespace

bool kaxSaveScene(kaxCoreKernel *kernel, kaxObject const *box, const char *fileName, bool encipher)
{
    if (!box || !fileName)
        return false;
    // The text is made whole in memory first: the target is replaced only by a complete file.
    try {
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
        if (encipher)
            return kaxCipherFile::Save(fileName, text, io.StrLen()) == kaxCipherStatus::Ok;
        return kaxCipherFile::WriteFileAtomically(fileName, text, io.StrLen());
    } catch (const std::bad_alloc &) {
        return false;
    }
}

bool gSaveByCipher(kaxCoreKernel *kernel, kaxObject const *box, const char *fileName, bool, void *)
{
    return kaxSaveScene(kernel, box, fileName, true);
}

kaxObject *kaxReadScene(kaxCoreKernel *kernel, kaxIO &io, bool *closed)
{
    // Cleared first, so that every early exit and every exception leaves it false.
    if (closed)
        *closed = false;
    // Whatever fails inside, running out of memory included, fails this read alone: the
    // serializer has discarded what it made by the time the failure arrives here.
    try {
        kaxSerializer serializer(kernel);
        serializer.SetIO(&io);
        // The first tag must be read before CreateObject, which builds the object that tag names.
        if (!serializer.ReadTag())
            return nullptr;
        kaxObject *object = serializer.CreateObject();
        if (object && closed)
            *closed = serializer.ElementClosed();
        return object;
    } catch (...) {
        return nullptr;
    }
}

kaxObject *kaxReadSceneText(kaxCoreKernel *kernel, const uint8_t *text, size_t size)
{
    // The limit of 2^30 also keeps the size within the unsigned int that kaxStream is given.
    if (size > kaxCipherFile::kMaxTextSize)
        return nullptr;
    try {
        kaxStream io(text, static_cast<unsigned int>(size));
        if (!io.Open())
            return nullptr;
        return kaxReadScene(kernel, io, nullptr);
    } catch (const std::bad_alloc &) {
        return nullptr;
    }
}

kaxObject *gDoThaw(kaxCoreKernel *kernel, long textSize, const char *fileName)
{
    // The sign is tested before the cast, which would turn a negative size into a huge one.
    if (textSize < 0 || static_cast<unsigned long>(textSize) > kaxCipherFile::kMaxTextSize)
        return nullptr;
    try {
        std::vector<uint8_t> stream, text;
        if (!kaxCipherFile::ReadWholeFile(fileName, stream) ||
            !kaxCompressor::Decompress(stream.data(), stream.size(), static_cast<size_t>(textSize), text))
            return nullptr;
        return kaxReadSceneText(kernel, text.data(), text.size());
    } catch (const std::bad_alloc &) {
        return nullptr;
    }
}

namespace {

kaxObject *LoadByCipher(kaxCoreKernel *kernel, const char *fileName, StrPtr *message)
{
    std::vector<uint8_t> file, data, text;
    uint32_t textSize = 0;
    if (!fileName || !kaxCipherFile::ReadWholeFile(fileName, file) ||
        kaxCipherFile::Disassemble(file.data(), file.size(), data, textSize) != kaxCipherStatus::Ok) {
        // Earlier text in the message is overwritten here, whereas a failed Decompress or scene
        // read below leaves the message to gLoadByCipher.
        if (message)
            *message = LoadResString(kUnprotectFailedString);
        return nullptr;
    }
    // Assigning an empty vector gives the memory back, where clear() would keep the capacity, so
    // the file bytes are not held while the text is decompressed.
    file = std::vector<uint8_t>();
    if (textSize > 0 && textSize <= kaxCipherFile::kMaxTextSize &&
        kaxCompressor::Decompress(data.data(), data.size(), textSize, text)) {
        data = std::vector<uint8_t>();
        return kaxReadSceneText(kernel, text.data(), text.size());
    }
    return nullptr;
}

} // namespace

kaxObject *gLoadByCipher(kaxCoreKernel *kernel, const char *fileName, void *, StrPtr *message)
{
    kaxObject *object = nullptr;
    try {
        object = LoadByCipher(kernel, fileName, message);
    } catch (const std::bad_alloc &) {
        // Too large to thaw: the load fails like any other.
    }
    // Running out of memory or text that yields no object can arrive here with the message
    // untouched; string 20 then fills an empty one, and text the caller had put there stays.
    if (!object && message && message->StrLen() == 0)
        *message = LoadResString(kUnprotectFailedString);
    return object;
}
