#pragma once
// Header and cipher worker of the enciphered scene file ("kax"). After the 4-byte text size a file
// holds a 25-byte header (bytes 0-23 enciphered under the 56 file bytes that follow it), the
// enciphered data with the 64 bytes of key material buried at the header's offset p:
//   [size 4][header 25][data 0..p][key material 64][data p..e]
// The key material travels in the file, so this hides the text from casual reading only.
#include <cstddef>
#include <cstdint>

class kaxCipherOperator {
public:
    // The cipher options record that hosts hand around as an untyped pointer.
    struct CipherCode {
        bool isNew = true;   // the file being saved is a new one
    };

    static constexpr uint32_t kHeaderSize = 25;
    static constexpr uint32_t kHeaderKeySize = 56;   // file bytes after the header keying it
    static constexpr uint32_t kKeyMaterialSize = 64;
    static constexpr uint32_t kKeySize = 56;
    static constexpr uint8_t kFlagCipher = 0x80;    // the data is enciphered
    static constexpr uint8_t kFlagLimit = 132;      // a deciphered flags byte below this is valid
    static constexpr uint32_t kMaxBurialOffset = 2147483647;

    kaxCipherOperator() = default;
    ~kaxCipherOperator() {}
    kaxCipherOperator(const kaxCipherOperator &) = default;
    kaxCipherOperator &operator=(const kaxCipherOperator &) = default;

    // The key material is not copied: it must outlive the operator's use.
    void SetKeyMaterial(const uint8_t *material, uint32_t length)
    {
        material_ = material;
        materialLength_ = length;
    }
    const uint8_t *RefKeyMaterial() const { return material_; }
    uint32_t GetKeyMaterialLength() const { return materialLength_; }
    uint8_t GetFlags() const { return flags_; }
    void SetFlags(uint8_t flags) { flags_ = flags; }

    // Copies the 25 header bytes at `bytes` to `header` and deciphers bytes 0-23 with the 56 bytes
    // at bytes + 25 (so 81 bytes must be readable). True when the flags byte is valid.
    static bool GetHeader(const uint8_t *bytes, uint8_t *header);
    static bool IsCipher(const uint8_t *header) { return (header[0] & kFlagCipher) != 0; }
    static uint32_t BurialOffset(const uint8_t *header);
    static uint32_t KeyMaterialLength(const uint8_t *header);

    // Plain header for `length` bytes of enciphered data.
    bool CreateHeader(uint8_t *header, uint32_t length) const;

    // The 56-byte data key from the 64 bytes of key material.
    static void ExtractKey(const uint8_t *material, uint8_t *key);

    // Lays out the file part after the size field into `out` (room for length + key material + 25)
    // and enciphers the header in place. Returns the bytes written; only the header (25) when the
    // header or the operator says the data is not enciphered; 0 when the header's burial offset or
    // key-material length does not fit this data and this operator.
    uint32_t BuryData(const uint8_t *data, uint32_t length, const uint8_t *header, uint8_t *out) const;

    // The inverse for `length` bytes of file part: the enciphered data without the key material,
    // into `out` (room for length bytes). Returns its length; 0 for an invalid or plain header, or
    // when the header's offsets do not fit the bytes present.
    static uint32_t DigData(const uint8_t *part, uint32_t length, uint8_t *out);

    // Electronic-codebook Blowfish over `length` bytes rounded up to whole blocks; the added input
    // bytes count as zero. `output` needs room for the rounded length and may be `input`.
    // Returns the rounded length.
    static uint32_t EncodeData(const uint8_t *input, uint32_t length, const uint8_t *key, uint8_t *output);
    // Deciphers (length + 7) / 8 blocks: both buffers need room for the rounded length.
    static bool DecodeData(const uint8_t *input, uint32_t length, const uint8_t *key, uint8_t *output);

private:
    const uint8_t *material_ = nullptr;
    uint32_t materialLength_ = 0;
    uint8_t flags_ = kFlagCipher;
};
