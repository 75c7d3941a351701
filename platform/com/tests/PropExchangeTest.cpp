// The persisted property block, and the bytes that follow it.
#include "kaxPropExchange.h"

#include <gtest/gtest.h>

namespace {

// The high word is the major version and the low word the minor one, so this is 1.0.
const DWORD kVersion = 0x00010000;

struct Props {
    kaxcom::ControlFrameworkProps framework;
    std::string scenePath;

    // One routine both loads and saves, so the order of the calls is the order of the fields in
    // the stream. Changing it makes stored blocks unreadable.
    bool Exchange(kaxcom::PropExchange& px)
    {
        // When loading, the stored version replaces this value. The last argument accepts versions
        // other than kVersion.
        DWORD version = kVersion;
        px.ExchangeVersion(version, kVersion, true);
        framework.Exchange(px);
        px.String(scenePath, "");
        return px.Ok();
    }
};

// The properties come by value because Exchange needs an object it may change, even when saving.
std::string save(Props p, const std::string& after)
{
    IStream* s = nullptr;
    EXPECT_EQ(CreateStreamOnMemory(nullptr, 0, &s), S_OK);
    kaxcom::PropExchange px(s, false);
    EXPECT_TRUE(p.Exchange(px));
    // The text follows the block directly, with no mark between them, so load finds it only if the
    // exchange reads exactly what was written.
    EXPECT_TRUE(kaxcom::WriteAll(s, after.data(), after.size()));
    LARGE_INTEGER zero;
    zero.QuadPart = 0;
    s->Seek(zero, STREAM_SEEK_SET, nullptr);
    std::string bytes;
    EXPECT_TRUE(kaxcom::ReadRest(s, 1 << 20, bytes));
    s->Release();
    return bytes;
}

// Loads a block; the rest of the stream is what follows it.
bool load(const std::string& bytes, Props& p, std::string& rest)
{
    IStream* s = nullptr;
    EXPECT_EQ(CreateStreamOnMemory(bytes.data(), bytes.size(), &s), S_OK);
    kaxcom::PropExchange px(s, true);
    bool ok = p.Exchange(px);
    // After a failed exchange the position means nothing, so the rest is not read and keeps the
    // caller's value.
    if (ok) {
        EXPECT_TRUE(kaxcom::ReadRest(s, 1 << 20, rest));
    }
    s->Release();
    return ok;
}

TEST(PropExchange, BlockRoundTripsWithTheTextAfterIt)
{
    Props p;
    // Two different extents, so mixing them up would show.
    p.framework.extentX = 5080;
    p.framework.extentY = 2540;
    p.scenePath = "/home/user/scenes/ship hull.kac";
    std::string bytes = save(p, "{BOX ...}");

    Props q;
    std::string rest;
    ASSERT_TRUE(load(bytes, q, rest));
    EXPECT_EQ(q.framework.extentX, 5080);
    EXPECT_EQ(q.framework.extentY, 2540);
    EXPECT_EQ(q.scenePath, p.scenePath);
    EXPECT_EQ(rest, "{BOX ...}");
}

TEST(PropExchange, CutOrDamagedBlocksFailWithDefaults)
{
    Props p;
    p.scenePath = "a.kac";
    std::string whole = save(p, "");
    // Every cut short of the whole block fails and leaves the path at its default.
    for (size_t cut = 0; cut < whole.size(); ++cut) {
        Props q;
        // A leftover value shows that a failed load sets the default and does not just leave the
        // field alone.
        q.scenePath = "old";
        std::string rest;
        EXPECT_FALSE(load(whole.substr(0, cut), q, rest)) << cut;
        EXPECT_EQ(q.scenePath, "") << cut;
    }
    // A string count far beyond the bytes there, or above the bound, fails without reading on.
    for (uint32_t count : {0x7FFFFFFFu, static_cast<uint32_t>(kaxcom::PropExchange::kMaxString + 1), 6u}) {
        // Keeps the bytes ahead of the string and puts a new count in front of it. The count of 6
        // is the closest miss, as only 5 bytes follow.
        std::string bad = whole.substr(0, 12);
        // The count is stored with its low byte first: 6 becomes 06 00 00 00.
        for (int i = 0; i < 4; ++i)
            bad += static_cast<char>(count >> (8 * i));
        bad += "a.kac";
        Props q;
        std::string rest;
        EXPECT_FALSE(load(bad, q, rest)) << count;
    }
}

TEST(PropExchange, OtherVersionFailsUnlessConverted)
{
    Props p;
    std::string bytes = save(p, "");
    // The version is stored low byte first as 00 00 01 00, so changing byte 2 turns 0x00010000
    // into 0x00020000.
    bytes[2] = 2; // version 2.0
    IStream* s = nullptr;
    ASSERT_EQ(CreateStreamOnMemory(bytes.data(), bytes.size(), &s), S_OK);
    kaxcom::PropExchange strict(s, true);
    DWORD version = 0;
    EXPECT_FALSE(strict.ExchangeVersion(version, kVersion, false));
    // The failure stays in the exchange object, so a caller may check Ok once after several
    // fields.
    EXPECT_FALSE(strict.Ok());
    LARGE_INTEGER zero;
    zero.QuadPart = 0;
    // The strict exchange has already read the version, so the second one must start again from
    // the front.
    s->Seek(zero, STREAM_SEEK_SET, nullptr);
    kaxcom::PropExchange lenient(s, true);
    EXPECT_TRUE(lenient.ExchangeVersion(version, kVersion, true));
    EXPECT_EQ(version, 0x00020000u);
    s->Release();
}

} // namespace
