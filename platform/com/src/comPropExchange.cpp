// The property block: little-endian 32-bit words; a string is its byte count and its bytes.
#include "kaxPropExchange.h"

#include <new>

namespace kaxcom {

namespace {
void putWord(unsigned char* b, uint32_t v)
{
    // Lowest byte first, whatever the machine's order: 0x00010002 is stored as 02 00 01 00.
    for (int i = 0; i < 4; ++i)
        b[i] = static_cast<unsigned char>(v >> (8 * i));
}
uint32_t getWord(const unsigned char* b)
{
    return static_cast<uint32_t>(b[0]) | static_cast<uint32_t>(b[1]) << 8 | static_cast<uint32_t>(b[2]) << 16 |
           static_cast<uint32_t>(b[3]) << 24;
}
} // namespace

bool PropExchange::ReadExact(void* data, ULONG size)
{
    ULONG got = 0;
    // A short read is a failure as well. Once ok_ is false the stream is not touched again, so
    // later values cannot be read from a wrong position.
    if (!ok_ || !stream_ || FAILED(stream_->Read(data, size, &got)) || got != size)
        ok_ = false;
    return ok_;
}

bool PropExchange::WriteExact(const void* data, ULONG size)
{
    if (!ok_ || !stream_ || !WriteAll(stream_, data, size))
        ok_ = false;
    return ok_;
}

bool PropExchange::ExchangeVersion(DWORD& version, DWORD defaultVersion, bool convert)
{
    unsigned char b[4];
    if (!loading_) {
        putWord(b, version);
        return WriteExact(b, 4);
    }
    if (!ReadExact(b, 4)) {
        version = defaultVersion;
        return false;
    }
    // Set before the check, so a refused block still tells the caller which version it has.
    version = getWord(b);
    if (version != defaultVersion && !convert) {
        ok_ = false;
        return false;
    }
    return true;
}

bool PropExchange::Long(LONG& value, LONG defaultValue)
{
    unsigned char b[4];
    if (!loading_) {
        // Negative values pass through the unsigned type and back: -1 is stored as FF FF FF FF.
        putWord(b, static_cast<uint32_t>(value));
        return WriteExact(b, 4);
    }
    if (!ReadExact(b, 4)) {
        value = defaultValue;
        return false;
    }
    value = static_cast<LONG>(getWord(b));
    return true;
}

bool PropExchange::String(std::string& value, const std::string& defaultValue)
{
    unsigned char b[4];
    if (!loading_) {
        // Checked before the count is written, so an oversized string adds nothing to the stream.
        if (value.size() > kMaxString) {
            ok_ = false;
            return false;
        }
        putWord(b, static_cast<uint32_t>(value.size()));
        return WriteExact(b, 4) && WriteExact(value.data(), static_cast<ULONG>(value.size()));
    }
    // The count comes from the stream and is limited before it sizes the buffer.
    if (!ReadExact(b, 4) || getWord(b) > kMaxString) {
        ok_ = false;
        value = defaultValue;
        return false;
    }
    std::string text;
    try {
        text.resize(getWord(b));
    } catch (const std::bad_alloc&) {
        ok_ = false;
    }
    if (!ok_ || !ReadExact(text.data(), static_cast<ULONG>(text.size()))) {
        value = defaultValue;
        return false;
    }
    // Replaced only once all bytes have arrived, so a cut block yields the default and never part
    // of a string.
    value = std::move(text);
    return true;
}

bool ControlFrameworkProps::Exchange(PropExchange& px)
{
    // X comes before Y in the stream; both default to 0.
    return px.Long(extentX, 0) && px.Long(extentY, 0);
}

} // namespace kaxcom
