/*
 * Wraps the file and cipher classes in free functions that work on named files and on one shared
 * options record. Saving takes two calls: gDoCompress replaces a text file by its compressed bytes
 * and returns the text's length, which must then be passed to gDoEncode. gDoDecode undoes only the
 * enciphering, so its output is still compressed and padded with zeros.
 */
#include "kaxCipher.h"

#include "kaxCompressor.h"

#include <vector>

namespace {

kaxCipherOperator::CipherCode *gCipherCode = nullptr;

} // namespace

// The other functions cast the record back without a check, so they may be given only this pointer
// or null.
void *gCreateChipherObj()
{
    if (!gCipherCode)
        gCipherCode = new kaxCipherOperator::CipherCode;
    return gCipherCode;
}

void gSetIsNew(void *record, bool isNew)
{
    if (record)
        static_cast<kaxCipherOperator::CipherCode *>(record)->isNew = isNew;
}

// Pointers handed out earlier are invalid after this; the next gCreateChipherObj makes a new
// record.
void gDeleteChipherObj()
{
    delete gCipherCode;
    gCipherCode = nullptr;
}

bool gGetHeader(void *, const uint8_t *bytes, uint8_t *header)
{
    return kaxCipherOperator::GetHeader(bytes, header);
}

bool gGetCipherInfo(const char *fileName, void *)
{
    if (!kaxCipherFile::HasCipherName(fileName))
        return false;
    std::vector<uint8_t> bytes;
    if (!kaxCipherFile::ReadWholeFile(fileName, bytes))
        return false;
    // Zero-filled beyond the file, as a header probe of a short file reads past its end.
    bytes.resize(bytes.size() + kaxCipherFile::kTrailingZeros, 0);
    // The zeros just added count here, so a file up to kTrailingZeros bytes short still has its
    // header examined.
    if (bytes.size() < kaxCipherFile::kSizeField + kaxCipherOperator::kHeaderSize + kaxCipherOperator::kHeaderKeySize)
        return false;
    uint8_t header[kaxCipherOperator::kHeaderSize];
    return kaxCipherOperator::GetHeader(bytes.data() + kaxCipherFile::kSizeField, header);
}

// Works in place, so a second call would compress the compressed bytes and return their length
// instead of the text's.
long gDoCompress(const char *fileName)
{
    std::vector<uint8_t> text;
    if (!kaxCipherFile::ReadWholeFile(fileName, text, kaxCipherFile::kMaxTextSize) || text.empty())
        return 0;
    std::vector<uint8_t> compressed;
    if (!kaxCompressor::Compress(text.data(), text.size(), compressed))
        return 0;
    if (!kaxCipherFile::WriteFileAtomically(fileName, compressed.data(), compressed.size()))
        return 0;
    return static_cast<long>(text.size());
}

bool gDoEncode(const char *compressedFileName, const char *targetFileName, void *record, long textSize)
{
    auto *code = static_cast<kaxCipherOperator::CipherCode *>(record);
    if (code && !code->isNew)
        gGetCipherInfo(targetFileName, record);   // examined only, as the editor's callers expect
    std::vector<uint8_t> compressed;
    if (!kaxCipherFile::ReadWholeFile(compressedFileName, compressed))
        return false;
    // The sign is tested before the conversion, which would turn -1 into a huge value.
    if (textSize <= 0 || static_cast<unsigned long>(textSize) > kaxCipherFile::kMaxTextSize)
        return false;
    uint8_t material[kaxCipherOperator::kKeyMaterialSize];
    if (!kaxCipherFile::MakeKeyMaterial(material))
        return false;
    std::vector<uint8_t> file;
    if (kaxCipherFile::Assemble(compressed.data(), compressed.size(), static_cast<uint32_t>(textSize), material,
                                file) != kaxCipherStatus::Ok)
        return false;
    return kaxCipherFile::WriteFileAtomically(targetFileName, file.data(), file.size());
}

bool gDoDecode(long fileSize, const uint8_t *fileBytes, void *, const char *outputFileName)
{
    if (!fileBytes || fileSize < 0)
        return false;
    const size_t size = static_cast<size_t>(fileSize);
    if (size < kaxCipherFile::kSizeField + kaxCipherOperator::kHeaderSize + kaxCipherOperator::kHeaderKeySize)
        return false;
    uint8_t header[kaxCipherOperator::kHeaderSize];
    if (!kaxCipherOperator::GetHeader(fileBytes + kaxCipherFile::kSizeField, header))
        return false;
    // Tested before Disassemble, which would accept a plain file and hand back all its bytes for
    // writing.
    if (!kaxCipherOperator::IsCipher(header))
        return true;
    std::vector<uint8_t> data;
    uint32_t textSize;
    if (kaxCipherFile::Disassemble(fileBytes, size, data, textSize) != kaxCipherStatus::Ok)
        return false;
    return kaxCipherFile::WriteFileAtomically(outputFileName, data.data(), data.size());
}
