#pragma once
// Whole enciphered scene files ("kax"): scene text in, file bytes out, and back, in memory or on
// disk. Files are replaced atomically; nothing is written beside the target but a uniquely named
// file that becomes the target or is removed.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <vector>

enum class kaxCipherStatus {
    Ok,
    ReadFailed,      // the file cannot be read
    WriteFailed,     // the target cannot be written; it is left as it was
    NotCipherFile,   // too short, or the header does not decipher to a valid one
    Damaged,         // a valid header whose sizes or data do not hold together
    EmptyText,       // nothing to save
    TooLarge,        // beyond what a file can carry
    NoKeyMaterial,   // the system random source failed
};

class kaxCipherFile {
public:
    static constexpr size_t kSizeField = 4;
    static constexpr size_t kTrailingZeros = 10;   // follow the compressed stream before padding
    static constexpr size_t kOverhead = 93;        // size field, header and key material
    // Bounds on what is written and accepted: a size field or file beyond them is damaged.
    static constexpr size_t kMaxTextSize = size_t(1) << 30;
    static constexpr size_t kMaxFileSize = 2 * kMaxTextSize + 1024;

    // Scene text to file bytes under 64 bytes of fresh key material.
    static kaxCipherStatus Encipher(const uint8_t *text, size_t size, std::vector<uint8_t> &file);
    // The same under the given 64 bytes of key material.
    static kaxCipherStatus Encipher(const uint8_t *text, size_t size, const uint8_t *material,
                                    std::vector<uint8_t> &file);
    // File bytes from an already compressed stream and the length of its text.
    static kaxCipherStatus Assemble(const uint8_t *compressed, size_t size, uint32_t textSize,
                                    const uint8_t *material, std::vector<uint8_t> &file);

    // The compressed stream and text size held by file bytes (a file whose header says the data
    // is not enciphered gives its bytes as they stand).
    static kaxCipherStatus Disassemble(const uint8_t *file, size_t size, std::vector<uint8_t> &data,
                                       uint32_t &textSize);
    // File bytes back to the scene text; a size field above maxTextSize counts as damage.
    static kaxCipherStatus Decipher(const uint8_t *file, size_t size, std::vector<uint8_t> &text,
                                    size_t maxTextSize = kMaxTextSize);

    // Scene text to an enciphered file at `fileName`, which is replaced only once complete.
    static kaxCipherStatus Save(const char *fileName, const uint8_t *text, size_t size);
    // An enciphered file back to its scene text.
    static kaxCipherStatus Load(const char *fileName, std::vector<uint8_t> &text);

    // The name's last three characters are "kax" in any case.
    static bool HasCipherName(const char *fileName);
    // The whole of a regular file of at most maxSize bytes.
    static bool ReadWholeFile(const char *fileName, std::vector<uint8_t> &bytes, size_t maxSize = kMaxFileSize);
    // Writes a uniquely named file in the target's folder and renames it over the target.
    static bool WriteFileAtomically(const char *fileName, const uint8_t *bytes, size_t size);
    // 64 bytes from the system random source.
    static bool MakeKeyMaterial(uint8_t *material);

    // Seam for tests: the function that writes file contents (fwrite when null).
    using WriteFunction = size_t (*)(const void *, size_t, size_t, std::FILE *);
    static void SetWriteFunction(WriteFunction write);
};
