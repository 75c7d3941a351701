/*
 * Turns a text into an enciphered file and back, in memory or on disk. Saving compresses the text,
 * pads it with zeros, enciphers it under a key taken from fresh key material, and joins the text
 * size, header, data and material in one buffer. Loading takes these steps in reverse; the
 * material is read from the file itself, so no key is passed in. Disk writes go through a
 * temporary file that is renamed over the target only when complete.
 */
#include "kaxCipherFile.h"

#include "kaxCipherOperator.h"
#include "kaxCipherSystem.h"
#include "kaxCompressor.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>

namespace fs = std::filesystem;

namespace {

// Null means std::fwrite. The setting applies to all writes through WriteFileAtomically in the
// process.
kaxCipherFile::WriteFunction gWrite = nullptr;

// unique_ptr does not call its deleter for null, so fclose never receives a null file. The result
// of fclose is lost here, which is why the writer closes its file explicitly.
struct FileCloser {
    void operator()(std::FILE *f) const { std::fclose(f); }
};
using FileHandle = std::unique_ptr<std::FILE, FileCloser>;

uint32_t ReadLE(const uint8_t *b)
{
    return uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
}

void WriteLE(uint32_t v, uint8_t *b)
{
    b[0] = uint8_t(v);
    b[1] = uint8_t(v >> 8);
    b[2] = uint8_t(v >> 16);
    b[3] = uint8_t(v >> 24);
}

// Either separator is accepted in file names.
fs::path ToPath(const char *fileName)
{
    std::string name(fileName);
    for (char &c : name)
        if (c == '\\')
            c = '/';
    return fs::path(name);
}

// Eight random bytes become 16 digits, high half first: 0x3f gives "3f". An empty result can
// therefore only mean that no random bytes were available.
std::string HexSuffix()
{
    uint8_t random[8];
    if (!kaxCipherSystemRandom(random, sizeof random))
        return {};
    static const char digits[] = "0123456789abcdef";
    std::string hex;
    for (uint8_t b : random) {
        hex += digits[b >> 4];
        hex += digits[b & 15];
    }
    return hex;
}

} // namespace

kaxCipherStatus kaxCipherFile::Encipher(const uint8_t *text, size_t size, std::vector<uint8_t> &file)
{
    uint8_t material[kaxCipherOperator::kKeyMaterialSize];
    if (!MakeKeyMaterial(material))
        return kaxCipherStatus::NoKeyMaterial;
    return Encipher(text, size, material, file);
}

kaxCipherStatus kaxCipherFile::Encipher(const uint8_t *text, size_t size, const uint8_t *material,
                                        std::vector<uint8_t> &file)
{
    // Cleared before the first check, so every failure leaves the caller an empty file. The size
    // limit is also tested ahead of the narrowing to 32 bits below.
    file.clear();
    if (size == 0)
        return kaxCipherStatus::EmptyText;
    if (size > kMaxTextSize)
        return kaxCipherStatus::TooLarge;
    std::vector<uint8_t> compressed;
    if (!kaxCompressor::Compress(text, size, compressed))
        return kaxCipherStatus::TooLarge;
    return Assemble(compressed.data(), compressed.size(), static_cast<uint32_t>(size), material, file);
}

kaxCipherStatus kaxCipherFile::Assemble(const uint8_t *compressed, size_t size, uint32_t textSize,
                                        const uint8_t *material, std::vector<uint8_t> &file)
{
    file.clear();
    // Rounds up to whole 8-byte blocks: 13 bytes take (13 + 7) / 8 * 8 = 16, while 16 stay 16.
    const size_t padded = (size + kTrailingZeros + 7) / 8 * 8;
    if (padded + kOverhead > kMaxFileSize)
        return kaxCipherStatus::TooLarge;
    const uint32_t length = static_cast<uint32_t>(size + kTrailingZeros);

    // The zero fill supplies both the trailing zeros and the padding; only the compressed bytes
    // are copied over it.
    std::vector<uint8_t> data(padded, 0);
    std::memcpy(data.data(), compressed, size);
    uint8_t key[kaxCipherOperator::kKeySize];
    kaxCipherOperator::ExtractKey(material, key);
    // Enciphers in place. The returned length e, not the original size, determines the header and
    // the size of the file from here on.
    const uint32_t e = kaxCipherOperator::EncodeData(data.data(), length, key, data.data());

    kaxCipherOperator op;
    op.SetKeyMaterial(material, kaxCipherOperator::kKeyMaterialSize);
    uint8_t header[kaxCipherOperator::kHeaderSize];
    op.CreateHeader(header, e);

    file.assign(e + kOverhead, 0);
    WriteLE(textSize, file.data());
    // Burying starts after the size field, so that field is missing from the expected count. With
    // any other count the buffer is not a complete file and is dropped.
    if (op.BuryData(data.data(), e, header, file.data() + kSizeField) != e + kOverhead - kSizeField) {
        file.clear();
        return kaxCipherStatus::Damaged;
    }
    return kaxCipherStatus::Ok;
}

kaxCipherStatus kaxCipherFile::Disassemble(const uint8_t *file, size_t size, std::vector<uint8_t> &data,
                                           uint32_t &textSize)
{
    data.clear();
    textSize = 0;
    // Must precede GetHeader, which is given no length and so cannot check it itself.
    if (size < kSizeField + kaxCipherOperator::kHeaderSize + kaxCipherOperator::kHeaderKeySize)
        return kaxCipherStatus::NotCipherFile;
    if (size > kMaxFileSize)
        return kaxCipherStatus::Damaged;
    uint8_t header[kaxCipherOperator::kHeaderSize];
    if (!kaxCipherOperator::GetHeader(file + kSizeField, header))
        return kaxCipherStatus::NotCipherFile;
    // Stored before the remaining checks, so the caller may rely on textSize only when the status
    // is Ok.
    textSize = ReadLE(file);
    if (!kaxCipherOperator::IsCipher(header)) {
        // A plain header means the bytes are taken as they stand.
        data.assign(file, file + size);
        return kaxCipherStatus::Ok;
    }

    const uint32_t part = static_cast<uint32_t>(size - kSizeField);
    const uint32_t p = kaxCipherOperator::BurialOffset(header);
    const uint32_t materialLength = kaxCipherOperator::KeyMaterialLength(header);
    // Every offset is checked against the bytes present before use.
    if (materialLength != kaxCipherOperator::kKeyMaterialSize ||
        part < kaxCipherOperator::kHeaderSize + materialLength)
        return kaxCipherStatus::Damaged;
    // Cannot wrap below zero, because part was just shown to hold the header and the material.
    // With p at most e, the material ends within the file, so the key can be read at that offset.
    // A length e of 24 passes, while 20 is refused as a broken block.
    const uint32_t e = part - kaxCipherOperator::kHeaderSize - materialLength;
    if (p > e || e == 0 || e % 8 != 0)
        return kaxCipherStatus::Damaged;

    data.assign(e, 0);
    if (kaxCipherOperator::DigData(file + kSizeField, part, data.data()) != e) {
        data.clear();
        return kaxCipherStatus::Damaged;
    }
    uint8_t key[kaxCipherOperator::kKeySize];
    // The key material lies p bytes after the header, in among the data that DigData has just
    // gathered.
    kaxCipherOperator::ExtractKey(file + kSizeField + kaxCipherOperator::kHeaderSize + p, key);
    kaxCipherOperator::DecodeData(data.data(), e, key, data.data());
    return kaxCipherStatus::Ok;
}

kaxCipherStatus kaxCipherFile::Decipher(const uint8_t *file, size_t size, std::vector<uint8_t> &text,
                                        size_t maxTextSize)
{
    text.clear();
    std::vector<uint8_t> data;
    uint32_t textSize;
    const kaxCipherStatus status = Disassemble(file, size, data, textSize);
    if (status != kaxCipherStatus::Ok)
        return status;
    // Nothing is saved for an empty text, so a zero size field is damage too.
    if (textSize == 0 || textSize > maxTextSize || textSize > kMaxTextSize)
        return kaxCipherStatus::Damaged;
    if (!kaxCompressor::Decompress(data.data(), data.size(), textSize, text)) {
        text.clear();
        return kaxCipherStatus::Damaged;
    }
    return kaxCipherStatus::Ok;
}

// The disk is not touched until the whole file has been built in memory, so a failed encipherment
// leaves an existing file alone.
kaxCipherStatus kaxCipherFile::Save(const char *fileName, const uint8_t *text, size_t size)
{
    std::vector<uint8_t> file;
    const kaxCipherStatus status = Encipher(text, size, file);
    if (status != kaxCipherStatus::Ok)
        return status;
    return WriteFileAtomically(fileName, file.data(), file.size()) ? kaxCipherStatus::Ok
                                                                   : kaxCipherStatus::WriteFailed;
}

kaxCipherStatus kaxCipherFile::Load(const char *fileName, std::vector<uint8_t> &text)
{
    text.clear();
    std::vector<uint8_t> file;
    if (!ReadWholeFile(fileName, file, kMaxFileSize))
        return kaxCipherStatus::ReadFailed;
    return Decipher(file.data(), file.size(), text);
}

bool kaxCipherFile::HasCipherName(const char *fileName)
{
    if (!fileName)
        return false;
    const size_t n = std::strlen(fileName);
    if (n < 3)
        return false;
    const char *tail = fileName + n - 3;
    // Setting bit 0x20 lowers ASCII capitals: 'K' (0x4B) becomes 'k' (0x6B). No dot is required,
    // so "scenekax" matches as well as "a.KAX".
    return (tail[0] | 0x20) == 'k' && (tail[1] | 0x20) == 'a' && (tail[2] | 0x20) == 'x';
}

bool kaxCipherFile::ReadWholeFile(const char *fileName, std::vector<uint8_t> &bytes, size_t maxSize)
{
    bytes.clear();
    if (!fileName)
        return false;
    const fs::path path = ToPath(fileName);
    std::error_code ec;
    // Only regular files: a device or pipe could block or never end.
    if (!fs::is_regular_file(path, ec))
        return false;
    // The limit is applied before memory is reserved for the contents. An empty file is a success
    // with no bytes.
    const uintmax_t size = fs::file_size(path, ec);
    if (ec || size > maxSize)
        return false;
    FileHandle f(std::fopen(path.c_str(), "rb"));
    if (!f)
        return false;
    bytes.resize(static_cast<size_t>(size));
    // A file that shrank after its size was taken gives a short read, which counts as failure
    // rather than returning part of it.
    if (size > 0 && std::fread(bytes.data(), 1, bytes.size(), f.get()) != bytes.size()) {
        bytes.clear();
        return false;
    }
    return true;
}

bool kaxCipherFile::WriteFileAtomically(const char *fileName, const uint8_t *bytes, size_t size)
{
    if (!fileName || !*fileName || (size > 0 && !bytes))
        return false;
    const fs::path target = ToPath(fileName);
    if (!target.has_filename())
        return false;
    // The temporary file goes in the target's own folder, since a rename does not work across file
    // systems.
    const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");

    // A fresh name made with exclusive creation never takes over anyone's file. It is short and
    // of its own, not the target's name with more added: any name the folder takes can be saved.
    fs::path temporary;
    FileHandle f;
    // Only a name already in use is worth another try, up to 16 in all; any other error ends the
    // save at once.
    for (int attempt = 0; attempt < 16 && !f; ++attempt) {
        const std::string suffix = HexSuffix();
        if (suffix.empty())
            return false;
        temporary = folder / (".kax" + suffix + ".part");
        f.reset(std::fopen(temporary.c_str(), "wbx"));
        if (!f && errno != EEXIST)
            return false;
    }
    if (!f)
        return false;

    const WriteFunction write = gWrite ? gWrite : &std::fwrite;
    // With size 0 nothing is passed to write, so bytes may then be null.
    bool ok = size == 0 || write(bytes, 1, size, f.get()) == size;
    ok = ok && kaxCipherSyncFile(f.get());
    // The close stands left of && so that it happens even after a failed write, and its own error
    // still counts. release() gives up the handle first, which prevents a second close by
    // FileCloser.
    ok = (std::fclose(f.release()) == 0) && ok;
    std::error_code ec;
    if (ok) {
        // Keep the permissions of the file being replaced.
        const fs::file_status old = fs::status(target, ec);
        // An error here is not tested: losing the old permissions does not fail the save.
        if (!ec && fs::is_regular_file(old))
            fs::permissions(temporary, old.permissions(), ec);
        // The target keeps its old contents up to this rename, so every earlier failure needs only
        // the temporary file removed.
        ok = std::rename(temporary.c_str(), target.c_str()) == 0;
    }
    if (!ok)
        fs::remove(temporary, ec);
    return ok;
}

// The buffer must have room for kKeyMaterialSize bytes; on false its contents must not be used.
bool kaxCipherFile::MakeKeyMaterial(uint8_t *material)
{
    return kaxCipherSystemRandom(material, kaxCipherOperator::kKeyMaterialSize);
}

// Passing null restores std::fwrite. A replacement must return the number of items written, as
// fwrite does, because the save compares it with the size.
void kaxCipherFile::SetWriteFunction(WriteFunction write)
{
    gWrite = write;
}
