// Streams over memory and over files.
#include "kaxCom.h"
#include "kaxTestFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

LARGE_INTEGER offset(int64_t v)
{
    LARGE_INTEGER l;
    l.QuadPart = v;
    return l;
}

// The position starts as 0xDEAD, so a refused Seek that leaves its output alone returns that mark,
// which no successful seek in these tests yields.
uint64_t seek(IStream* s, int64_t move, DWORD origin, HRESULT expect = S_OK)
{
    ULARGE_INTEGER pos;
    pos.QuadPart = 0xDEAD;
    EXPECT_EQ(s->Seek(offset(move), origin, &pos), expect);
    return pos.QuadPart;
}

// Cuts the buffer to the count Read reports. The count starts at 99999, so a Read that never sets
// it gives a long string and fails the comparison.
std::string readSome(IStream* s, ULONG n, HRESULT expect)
{
    std::string buf(n, '\0');
    ULONG got = 99999;
    EXPECT_EQ(s->Read(buf.data(), n, &got), expect);
    buf.resize(got);
    return buf;
}

TEST(MemoryStream, ReadsWritesSeeksAndGrows)
{
    IStream* s = nullptr;
    ASSERT_EQ(CreateStreamOnMemory("hello", 5, &s), S_OK);
    EXPECT_EQ(readSome(s, 3, S_OK), "hel");
    EXPECT_EQ(readSome(s, 10, S_FALSE), "lo"); // short read at the end
    EXPECT_EQ(readSome(s, 4, S_FALSE), "");

    // Two back from the end of 5 bytes is 3: the next write replaces "lo" and grows the stream to
    // 10 bytes.
    EXPECT_EQ(seek(s, -2, STREAM_SEEK_END), 3u);
    ULONG put = 0;
    ASSERT_EQ(s->Write("LOWORLD", 7, &put), S_OK);
    EXPECT_EQ(put, 7u);
    EXPECT_EQ(seek(s, 0, STREAM_SEEK_SET), 0u);
    // Asking for exactly what is left is S_OK; S_FALSE means fewer bytes came than were asked for.
    EXPECT_EQ(readSome(s, 10, S_OK), "helLOWORLD");

    // Before the start and unknown origins are refused and keep the position.
    EXPECT_EQ(seek(s, -11, STREAM_SEEK_CUR, STG_E_INVALIDFUNCTION), 0xDEADu);
    EXPECT_EQ(seek(s, 0, 7, STG_E_INVALIDFUNCTION), 0xDEADu);
    EXPECT_EQ(seek(s, 0, STREAM_SEEK_CUR), 10u);

    // Writing past the end fills the gap with zeros.
    EXPECT_EQ(seek(s, 12, STREAM_SEEK_SET), 12u);
    // Seeking to 12 is allowed with only 10 bytes. This write makes the size 13, with bytes 10 and
    // 11 as the gap.
    ASSERT_EQ(s->Write("!", 1, nullptr), S_OK);
    STATSTG st;
    ASSERT_EQ(s->Stat(&st, STATFLAG_NONAME), S_OK);
    EXPECT_EQ(st.cbSize.QuadPart, 13u);
    EXPECT_EQ(seek(s, 10, STREAM_SEEK_SET), 10u);
    // The explicit length keeps the leading zero bytes, at which a plain literal would end.
    EXPECT_EQ(readSome(s, 3, S_OK), std::string("\0\0!", 3));

    ULARGE_INTEGER size;
    size.QuadPart = 4;
    ASSERT_EQ(s->SetSize(size), S_OK);
    EXPECT_EQ(seek(s, 0, STREAM_SEEK_SET), 0u);
    std::string rest;
    ASSERT_TRUE(kaxcom::ReadRest(s, 100, rest));
    EXPECT_EQ(rest, "helL");

    IUnknown* unk = nullptr;
    ASSERT_EQ(s->QueryInterface(IID_ISequentialStream, reinterpret_cast<void**>(&unk)), S_OK);
    unk->Release();
    // A count of 0 shows that the reference taken through QueryInterface was the only extra one.
    EXPECT_EQ(s->Release(), 0u);
}

TEST(MemoryStream, ReadRestStopsAtItsLimit)
{
    IStream* s = nullptr;
    ASSERT_EQ(CreateStreamOnMemory("0123456789", 10, &s), S_OK);
    std::string out;
    EXPECT_FALSE(kaxcom::ReadRest(s, 9, out));
    // The failed call may have consumed bytes, so the second starts again from 0.
    seek(s, 0, STREAM_SEEK_SET);
    EXPECT_TRUE(kaxcom::ReadRest(s, 10, out));
    EXPECT_EQ(out, "0123456789");
    s->Release();
}

TEST(FileStream, ReadsAFileAndRefusesWhatItCannotOpen)
{
    std::filesystem::path dir = kaxtest::TestFolder();
    std::filesystem::create_directories(dir);
    std::filesystem::path file = dir / "scene.kac";
    // The temporary closes at the end of the statement, so all 9 bytes are written before the
    // stream opens.
    std::ofstream(file, std::ios::binary) << "BOX scene";

    IStream* s = nullptr;
    ASSERT_EQ(SHCreateStreamOnFileA(file.c_str(), STGM_READ, &s), S_OK);
    STATSTG st;
    ASSERT_EQ(s->Stat(&st, STATFLAG_NONAME), S_OK);
    EXPECT_EQ(st.cbSize.QuadPart, 9u);
    EXPECT_EQ(seek(s, 4, STREAM_SEEK_SET), 4u);
    EXPECT_EQ(readSome(s, 20, S_FALSE), "scene");
    ULONG put = 7;
    EXPECT_EQ(s->Write("x", 1, &put), STG_E_ACCESSDENIED);
    EXPECT_EQ(put, 0u);
    s->Release();

    // A non-null start value shows that a failed open sets the pointer to null.
    s = reinterpret_cast<IStream*>(1);
    EXPECT_EQ(SHCreateStreamOnFileA((dir / "missing.kac").c_str(), STGM_READ, &s), STG_E_FILENOTFOUND);
    EXPECT_EQ(s, nullptr);
    EXPECT_EQ(SHCreateStreamOnFileA(dir.c_str(), STGM_READ, &s), STG_E_ACCESSDENIED);
    EXPECT_EQ(SHCreateStreamOnFileA(file.c_str(), STGM_WRITE, &s), STG_E_INVALIDFUNCTION);
}

} // namespace
