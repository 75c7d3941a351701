// Reads arbitrary bytes as scene text from a memory stream, making every element it can, and
// writes each object made back out: no input may crash, hang or leak, and the text written into
// a memory stream's own bytes is the text sent to a channel that keeps none.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "kaxObject.h"
#include "kaxSerializer.h"
#include "kaxStream.h"
#include "kaxTextBufferIO.h"

namespace {
// A channel that only takes what it is sent.
class SentIO : public kaxIO {
public:
    std::string bytes;

protected:
    kaxIO *OnCopy() const override { return new SentIO(*this); }
    bool OnInput(void *&, unsigned long, unsigned long &) override { return false; }
    bool OnOutput(void const *data, unsigned long &length, unsigned long &written) override
    {
        bytes.append(static_cast<char const *>(data), length);
        written = length;
        return true;
    }
    bool OnSeek(long) override { return false; }
    bool OnGetCurrentPos(long &) override { return false; }
    bool OnSetCurrentPos(long) override { return false; }
    int OnInputChar() override { return 0; }
    int OnOutputChar(char c) override
    {
        bytes += c;
        return c;
    }
    bool OnOpen(kaxIODescriptor *) override { return true; }
    bool OnClose(kaxIODescriptor *) override { return true; }
    bool OnIsOpen() override { return true; }
    bool OnIsEnd() override { return true; }
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > (1u << 20))
        return 0;
    kaxStream in(data, static_cast<unsigned>(size));
    in.Open();
    kaxSerializer reader;
    reader.SetIO(&in);
    if (!reader.ReadTag())
        return 0;
    // Every round makes an object of the current element or moves past one tag.
    while (reader.GetCurrentTag().StrLen() > 0) {
        std::unique_ptr<kaxObject> o(reader.CreateObject());
        if (o) {
            kaxTextBufferIO out;
            out.Open();
            kaxSerializer writer;
            writer.SetIO(&out);
            bool const wrote = writer.Write(o.get());
            SentIO sent;
            kaxSerializer sender;
            sender.SetIO(&sent);
            if (sender.Write(o.get()) != wrote || sent.bytes.size() != out.StrLen() ||
                std::memcmp(sent.bytes.data(), static_cast<char const *>(out), sent.bytes.size()) != 0)
                std::abort();
            o->Print();
        } else if (!reader.ReadTag()) {
            break;
        }
    }
    return 0;
}
