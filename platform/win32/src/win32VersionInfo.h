// Reading a library's version block from its ELF file without loading it.
#ifndef KAX_PLATFORM_WIN32VERSIONINFO_H
#define KAX_PLATFORM_WIN32VERSIONINFO_H

#include <cstddef>
#include <cstdint>
#include <string>

namespace kaxw32 {

// Random access to the bytes of a file or a buffer. read() fails outside [0, size()).
class ByteSource {
public:
    virtual ~ByteSource() = default;
    virtual uint64_t size() const = 0;
    virtual bool read(uint64_t offset, void* out, size_t length) const = 0;
};

class MemorySource : public ByteSource {
public:
    MemorySource(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    uint64_t size() const override { return size_; }
    bool read(uint64_t offset, void* out, size_t length) const override;

private:
    const uint8_t* data_;
    size_t size_;
};

// Largest version block accepted; real blocks are a few hundred bytes.
constexpr size_t kMaxVersionBlock = 64 * 1024;

// Finds the ".verinfo" section of a 64-bit little-endian ELF image and checks its layout.
// Every offset and size is checked against the image; anything unsound gives false.
bool readVersionBlock(const ByteSource& image, std::string& block);

// Looks a sub-block up in a sound block of at most size bytes: "\StringFileInfo\041104B0\<Name>"
// (name without regard to case) gives the NUL-terminated text and its length with the NUL;
// "\VarFileInfo\Translation" the language and code-page pair. False when absent.
bool queryVersionValue(const char* block, size_t size, const std::string& subBlock, const void** value,
                       unsigned* length);

// Length of the sound block at the start of bytes (up to and including its end mark), or 0.
size_t versionBlockLength(const char* bytes, size_t size);

} // namespace kaxw32

#endif
