// Rasterkit: images written by ImageMagick and hand-made BMP variants, decoded by the readers and
// through the library's entry points; damaged and hostile files fail cleanly.
#include "Rasterkit.h"

#include "rkReaders.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <array>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Checks the decoders against a known 4 x 3 picture and against BMP bytes assembled in memory,
// then checks the same formats through the functions a built DLL exports. The fixture writes the
// picture into a private folder, ImageMagick turns it into each format, and the decoded pixels are
// compared in top-down coordinates although they are stored bottom-up. Tests that depend on
// converted files skip themselves when a conversion fails. The failure tests start from input that
// decodes, or nearly does, and change one thing at a time.
struct Rgba {
    int r, g, b, a;
};

// The test picture: 4 x 3, row by row from the top.
const Rgba kPicture[3][4] = {
    {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {255, 255, 255, 255}},
    {{0, 0, 0, 255}, {10, 20, 30, 255}, {200, 100, 50, 255}, {128, 128, 128, 255}},
    {{255, 255, 0, 255}, {0, 255, 255, 255}, {255, 0, 255, 255}, {40, 80, 160, 255}},
};

// Outcome of one decode. The size and pixels are filled by the allocator, not by the decoder's
// result, so they can be set while ok is false, for example when run-length data breaks off after
// the buffer was handed out.
struct Decoded {
    bool ok = false;
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels;   // B, G, R, A, bottom-up
    // Takes y from the top and flips it to the stored order: in a 4 x 3 picture at(0, 0) reads
    // byte (2 * 4 + 0) * 4 = 32. Nothing checks the range, so tests assert ok and the size before
    // calling it.
    Rgba at(int x, int y) const
    {
        const uint8_t* p = &pixels[(size_t(height - 1 - y) * size_t(width) + size_t(x)) * 4];
        return {p[2], p[1], p[0], p[3]};
    }
};

// Runs decode with an allocator that keeps the buffer inside the result, so the pixels outlive the
// call. If the allocator is never reached, width and height stay 0 and pixels stays empty.
Decoded decodeBytes(const std::vector<uint8_t>& bytes, rasterkit::Format* format = nullptr,
                    rasterkit::Limits limits = rasterkit::Limits{})
{
    Decoded d;
    auto allocate = [&](int w, int h) -> uint8_t* {
        d.width = w;
        d.height = h;
        // The fill is neither 0 nor 255, so a byte the decoder forgot to write does not pass for
        // black, white or opaque.
        d.pixels.assign(size_t(w) * size_t(h) * 4, 0x5A);
        return d.pixels.data();
    };
    d.ok = rasterkit::decode(bytes.data(), bytes.size(), limits, allocate, format);
    return d;
}

// A file that cannot be opened gives an empty vector, which decode then reports as an unknown
// format.
std::vector<uint8_t> readFile(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void writeFile(const fs::path& p, const std::vector<uint8_t>& bytes)
{
    std::ofstream out(p, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// A folder of this test's own, with the test picture as a PAM (with alpha) and a PPM.
class Images : public ::testing::Test {
protected:
    void SetUp() override
    {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // The test name and process id keep runs that overlap from sharing a folder. Removing it
        // first clears what an earlier process with the same id may have left.
        dir_ = fs::path(KAX_TEST_DATA_DIR) / ("rasterkit-" + std::string(info->name()) + "-" + std::to_string(getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        std::vector<uint8_t> ppm, pam;
        // The sizes in both headers must match kPicture, because the raw pixel bytes follow
        // straight after the last newline.
        const std::string ppmHead = "P6\n4 3\n255\n";
        const std::string pamHead = "P7\nWIDTH 4\nHEIGHT 3\nDEPTH 4\nMAXVAL 255\nTUPLTYPE RGB_ALPHA\nENDHDR\n";
        ppm.assign(ppmHead.begin(), ppmHead.end());
        pam.assign(pamHead.begin(), pamHead.end());
        // Both formats store rows from the top, the order of kPicture, so nothing is flipped here.
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 4; ++x) {
                const Rgba& c = kPicture[y][x];
                ppm.insert(ppm.end(), {uint8_t(c.r), uint8_t(c.g), uint8_t(c.b)});
                // Alpha falls off to the right: 255, 170, 85, 0.
                pam.insert(pam.end(), {uint8_t(c.r), uint8_t(c.g), uint8_t(c.b), uint8_t(255 - 85 * x)});
            }
        writeFile(dir_ / "picture.ppm", ppm);
        writeFile(dir_ / "picture.pam", pam);
    }
    void TearDown() override { fs::remove_all(dir_); }

    // Runs ImageMagick's convert on the test picture; false when it is not there or fails.
    bool convert(const std::string& from, const std::string& options, const std::string& to)
    {
        // The pieces go to the shell unquoted, so options can hold several words and its own
        // quotes, while the folder and file names must not contain spaces. Error output is dropped
        // because a failure is reported through the return value.
        const std::string cmd = "convert " + (dir_ / from).string() + " " + options + " " + to_out(to) + " 2>/dev/null";
        // The file on disk has no format prefix, so the prefix is stripped before looking for it.
        return std::system(cmd.c_str()) == 0 && fs::exists(dir_ / strip(to));
    }
    // Drops a format prefix: "BMP3:rle.bmp" gives "rle.bmp", and a name without a colon comes back
    // unchanged.
    static std::string strip(const std::string& to)
    {
        const auto colon = to.find(':');
        return colon == std::string::npos ? to : to.substr(colon + 1);
    }
    // Puts the folder between prefix and name, since the prefix has to lead the whole argument:
    // "BMP3:rle.bmp" becomes "BMP3:" followed by the full path of rle.bmp.
    std::string to_out(const std::string& to)
    {
        const auto colon = to.find(':');
        return colon == std::string::npos ? (dir_ / to).string() : to.substr(0, colon + 1) + (dir_ / to.substr(colon + 1)).string();
    }
    // Created by SetUp and deleted with its contents by TearDown, so a derived fixture has to run
    // Images::SetUp before using it.
    fs::path dir_;
};

// Compares every pixel with kPicture. The assertions leave only this helper, so a caller's loop
// goes on with its next case; they also keep at() from indexing an empty buffer. The tolerance
// covers colour only, alpha must match exactly.
void expectPicture(const Decoded& d, int tolerance, bool alphaFalls, const char* name)
{
    ASSERT_TRUE(d.ok) << name;
    ASSERT_EQ(d.width, 4) << name;
    ASSERT_EQ(d.height, 3) << name;
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x) {
            const Rgba want = kPicture[y][x];
            const Rgba got = d.at(x, y);
            EXPECT_NEAR(got.r, want.r, tolerance) << name << " red at " << x << "," << y;
            EXPECT_NEAR(got.g, want.g, tolerance) << name << " green at " << x << "," << y;
            EXPECT_NEAR(got.b, want.b, tolerance) << name << " blue at " << x << "," << y;
            EXPECT_EQ(got.a, alphaFalls ? 255 - 85 * x : 255) << name << " alpha at " << x << "," << y;
        }
}

TEST_F(Images, WrittenByImageMagick)
{
    struct Case {
        const char* name;
        const char* from;
        const char* options;
        const char* file;
        rasterkit::Format format;
        // Largest difference allowed in a colour channel: 0 for the lossless files, 12 for JPEG
        // and 16 for CMYK JPEG, which goes through one more colour conversion. The JPEG cases use
        // 1x1 sampling because shared chroma would mix neighbouring colours in so small a picture.
        int tolerance;
        bool alpha;
    } cases[] = {
        {"png rgb", "picture.ppm", "", "rgb.png", rasterkit::Format::Png, 0, false},
        {"png rgba", "picture.pam", "", "rgba.png", rasterkit::Format::Png, 0, true},
        {"png palette", "picture.ppm", "-type Palette", "PNG8:palette.png", rasterkit::Format::Png, 0, false},
        {"png 16 bits", "picture.ppm", "-depth 16", "PNG48:deep.png", rasterkit::Format::Png, 0, false},
        {"png interlaced", "picture.ppm", "-interlace PNG", "interlaced.png", rasterkit::Format::Png, 0, false},
        {"jpeg", "picture.ppm", "-quality 100 -sampling-factor 1x1", "picture.jpg", rasterkit::Format::Jpeg, 12, false},
        {"jpeg progressive", "picture.ppm", "-quality 100 -sampling-factor 1x1 -interlace JPEG", "progressive.jpg",
         rasterkit::Format::Jpeg, 12, false},
        {"jpeg cmyk", "picture.ppm", "-quality 100 -sampling-factor 1x1 -colorspace CMYK", "cmyk.jpg",
         rasterkit::Format::Jpeg, 16, false},
        {"bmp 24 bits", "picture.ppm", "-type TrueColor", "BMP3:true.bmp", rasterkit::Format::Bmp, 0, false},
        {"bmp 8-bit palette", "picture.ppm", "-type Palette", "BMP3:palette.bmp", rasterkit::Format::Bmp, 0, false},
        {"bmp 8-bit run-length", "picture.ppm", "-type Palette -compress RLE", "BMP3:rle.bmp", rasterkit::Format::Bmp, 0, false},
        {"bmp 32 bits with alpha", "picture.pam", "-type TrueColorAlpha", "BMP:alpha.bmp", rasterkit::Format::Bmp, 0, true},
    };
    for (const Case& k : cases) {
        // The first failed conversion ends the whole test as skipped, so the cases after it do not
        // run either.
        if (!convert(k.from, k.options, k.file))
            GTEST_SKIP() << "ImageMagick's convert is not available";
        rasterkit::Format f = rasterkit::Format::Unknown;
        const Decoded d = decodeBytes(readFile(dir_ / strip(k.file)), &f);
        EXPECT_EQ(f, k.format) << k.name;
        expectPicture(d, k.tolerance, k.alpha, k.name);
    }
    // Single-channel files must be widened to equal blue, green and red with opaque alpha. This
    // part is left out quietly when either conversion fails.
    if (convert("picture.ppm", "-colorspace Gray", "gray.png") && convert("picture.ppm", "-colorspace Gray", "gray.jpg")) {
        for (const char* file : {"gray.png", "gray.jpg"}) {
            const Decoded d = decodeBytes(readFile(dir_ / file));
            ASSERT_TRUE(d.ok) << file;
            // These are the white and black pixels of kPicture. The bounds 240 and 15 leave room
            // for JPEG loss.
            const Rgba white = d.at(3, 0), black = d.at(0, 1);
            EXPECT_EQ(white.r, white.b) << file;
            EXPECT_GT(white.r, 240) << file;
            EXPECT_LT(black.g, 15) << file;
            EXPECT_EQ(black.a, 255) << file;
        }
    }
}

// BMP bytes made here for the variants ImageMagick does not write.
struct BmpSpec {
    int width = 4;
    int height = 3;   // negative: top-down
    int bpp = 24;
    // Numbered as decodeBmp reads it: 0 uncompressed, 1 run-length 8 bits, 2 run-length 4 bits, 3
    // bit fields.
    uint32_t compression = 0;
    // 12 selects the short header with 16-bit sizes and three-byte palette entries. Any other
    // value writes the 40-byte set of fields.
    uint32_t headerSize = 40;
    std::vector<uint32_t> masks;                     // after the header (bit fields)
    std::vector<std::array<uint8_t, 3>> palette;     // R, G, B
    // Copied as given, so uncompressed rows must already be padded to a multiple of four bytes and
    // be in the order the height's sign calls for.
    std::vector<uint8_t> pixelBytes;                 // as stored
};

// Lays out file header, info header, masks, palette and pixels in that order, little-endian. It
// checks nothing, which lets a spec describe a file that contradicts itself.
std::vector<uint8_t> makeBmp(const BmpSpec& s)
{
    std::vector<uint8_t> out;
    auto put16 = [&](uint32_t v) { out.insert(out.end(), {uint8_t(v), uint8_t(v >> 8)}); };
    auto put32 = [&](uint32_t v) { out.insert(out.end(), {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)}); };
    const size_t entry = s.headerSize == 12 ? 3 : 4;
    // Where the pixels start: the 5-6-5 case gives 14 + 40 + 3 * 4 = 66, the core header case 14 +
    // 12 + 4 * 3 = 38. It has to agree with what is appended below, because the reader also uses
    // it as the end of the palette.
    const uint32_t off = uint32_t(14 + s.headerSize + s.masks.size() * 4 + s.palette.size() * entry);
    out.insert(out.end(), {'B', 'M'});
    put32(off + uint32_t(s.pixelBytes.size()));
    put32(0);
    put32(off);
    put32(s.headerSize);
    if (s.headerSize == 12) {
        put16(uint32_t(s.width));
        put16(uint32_t(s.height));
        put16(1);
        put16(uint32_t(s.bpp));
    } else {
        put32(uint32_t(s.width));
        // A negative height is stored as two's complement: -2 becomes 0xFFFFFFFE, which the reader
        // turns back into -2 and takes as top-down.
        put32(uint32_t(s.height));
        put16(1);
        put16(uint32_t(s.bpp));
        put32(s.compression);
        put32(uint32_t(s.pixelBytes.size()));
        put32(2835);
        put32(2835);
        // Colours used. A palette shorter than the bit depth allows needs this count; 0 would make
        // the reader assume a full table.
        put32(uint32_t(s.palette.size()));
        put32(0);
        // The fields above end at byte 54, so this changes nothing for a 40-byte header and pads a
        // longer one with zeros.
        out.resize(14 + s.headerSize, 0);
    }
    for (uint32_t m : s.masks)
        put32(m);
    for (const auto& c : s.palette) {
        // The spec lists red first, the file stores blue first.
        out.insert(out.end(), {c[2], c[1], c[0]});
        if (entry == 4)
            out.push_back(0);
    }
    out.insert(out.end(), s.pixelBytes.begin(), s.pixelBytes.end());
    return out;
}

TEST(Bmp, HandMadeVariants)
{
    // 2 x 2 pictures: top row red, green; bottom row blue, white.
    const std::vector<std::array<uint8_t, 3>> pal = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 255}};
    // The specs encode the same picture, so one set of checks serves them all. Bottom-up data
    // starts with the blue and white row: in the 4-bit case 0x23 holds indices 2 and 3, and three
    // zero bytes pad the row to four. In 1 bit, 0x40 is binary 01000000, so the first two pixels
    // are indices 0 and 1. In the run-length case 2, 0x23 is a run of two pixels alternating
    // between 2 and 3, then 0, 0 ends the line and 0, 1 ends the picture.
    struct Case {
        const char* name;
        BmpSpec spec;
    } cases[] = {
        {"24 bits top-down", {2, -2, 24, 0, 40, {}, {}, {0, 0, 255, 0, 255, 0, 0, 0, 255, 0, 0, 255, 255, 255, 0, 0}}},
        {"24 bits bottom-up", {2, 2, 24, 0, 40, {}, {}, {255, 0, 0, 255, 255, 255, 0, 0, 0, 0, 255, 0, 255, 0, 0, 0}}},
        {"4 bits", {2, 2, 4, 0, 40, {}, pal, {0x23, 0, 0, 0, 0x01, 0, 0, 0}}},
        {"1 bit", {2, 2, 1, 0, 40, {}, {{255, 0, 0}, {0, 255, 0}}, {0x40, 0, 0, 0, 0x40, 0, 0, 0}}},
        {"16 bits 5-5-5", {2, 2, 16, 0, 40, {}, {}, {0x1F, 0x00, 0xFF, 0x7F, 0x00, 0x7C, 0xE0, 0x03}}},
        {"16 bits 5-6-5 fields", {2, 2, 16, 3, 40, {0xF800, 0x07E0, 0x001F}, {}, {0x1F, 0x00, 0xFF, 0xFF, 0x00, 0xF8, 0xE0, 0x07}}},
        {"OS/2 core header", {2, 2, 8, 0, 12, {}, pal, {2, 3, 0, 0, 0, 1, 0, 0}}},
        {"run-length 4 bits", {2, 2, 4, 2, 40, {}, pal, {2, 0x23, 0, 0, 2, 0x01, 0, 1}}},
    };
    for (const Case& k : cases) {
        const Decoded d = decodeBytes(makeBmp(k.spec));
        // Stops the test here, since the reads below would index an empty buffer after a failed
        // decode.
        ASSERT_TRUE(d.ok) << k.name;
        ASSERT_EQ(d.width, 2);
        ASSERT_EQ(d.height, 2);
        // One bit allows only red and green, so that picture repeats its top row and has no blue
        // or white to check.
        const bool twoColours = k.spec.bpp == 1;
        const Rgba tl = d.at(0, 0), tr = d.at(1, 0), bl = d.at(0, 1), br = d.at(1, 1);
        EXPECT_EQ(tl.r, 255) << k.name;
        EXPECT_EQ(tl.g, 0) << k.name;
        EXPECT_EQ(tr.g, 255) << k.name;
        EXPECT_EQ(tr.r, 0) << k.name;
        if (!twoColours) {
            EXPECT_EQ(bl.b, 255) << k.name;
            EXPECT_EQ(bl.r, 0) << k.name;
            EXPECT_EQ(br.r + br.g + br.b, 3 * 255) << k.name;
        }
        EXPECT_EQ(tl.a, 255) << k.name;
    }
}

TEST(Bmp, DamagedAndHostileFilesFail)
{
    // A 2 x 2 picture of 24 bits: each row is 6 bytes padded to 8, so 16 bytes are exactly enough.
    // It decodes as it stands, so a case built from it fails because of its one change.
    auto valid = [] {
        BmpSpec s;
        s.width = 2;
        s.height = 2;
        s.pixelBytes.assign(16, 0x11);
        return s;
    };
    // How some cases fail: with one byte cut, 15 / 2 leaves 7 bytes a row where 8 are needed; with
    // 16000 rows, 16 / 16000 leaves 0. 16385 is one above the default side limit, and the negative
    // height shows that the limit applies after the sign is removed. The two huge sides are
    // refused by that limit before they are multiplied.
    struct Case {
        const char* name;
        BmpSpec spec;
        size_t cut;   // bytes removed from the end
    } cases[] = {
        {"pixel data cut off", valid(), 1},
        {"width above the bound", [&] { auto s = valid(); s.width = 16385; return s; }(), 0},
        {"height above the bound", [&] { auto s = valid(); s.height = -16385; return s; }(), 0},
        {"sides whose product overflows", [&] { auto s = valid(); s.width = 0x7FFFFFFF; s.height = 0x7FFFFFFF; return s; }(), 0},
        {"promises more rows than present", [&] { auto s = valid(); s.height = 16000; return s; }(), 0},
        {"zero width", [&] { auto s = valid(); s.width = 0; return s; }(), 0},
        {"odd bit count", [&] { auto s = valid(); s.bpp = 7; return s; }(), 0},
        {"run-length on 24 bits", [&] { auto s = valid(); s.compression = 1; return s; }(), 0},
        {"embedded PNG", [&] { auto s = valid(); s.compression = 5; return s; }(), 0},
        {"top-down run-length", [&] { BmpSpec s; s.width = 2; s.height = -2; s.bpp = 8; s.compression = 1;
                                      // The run and the end code would fit a 2 x 2 picture, so
                                      // only the negative height makes the reader refuse it.
                                      s.palette = {{1, 2, 3}}; s.pixelBytes = {2, 0, 0, 1}; return s; }(), 0},
        {"run past the row", [&] { BmpSpec s; s.width = 2; s.height = 2; s.bpp = 8; s.compression = 1;
                                   // The row holds two pixels, so the third of the 200 already
                                   // fails.
                                   s.palette = {{1, 2, 3}}; s.pixelBytes = {200, 0, 0, 1}; return s; }(), 0},
        {"run-length without an end", [&] { BmpSpec s; s.width = 2; s.height = 2; s.bpp = 8; s.compression = 1;
                                            // The data stops after an end-of-line code, and the
                                            // reader fails when it finds no further pair of bytes.
                                            s.palette = {{1, 2, 3}}; s.pixelBytes = {2, 0, 0, 0}; return s; }(), 0},
        {"delta past the picture", [&] { BmpSpec s; s.width = 2; s.height = 2; s.bpp = 8; s.compression = 1;
                                         // The delta moves x to 9 in a picture two pixels wide.
                                         s.palette = {{1, 2, 3}}; s.pixelBytes = {0, 2, 9, 0, 0, 1}; return s; }(), 0},
        {"mask in pieces", [&] { auto s = valid(); s.bpp = 32; s.compression = 3; s.masks = {0xF0F0, 0x0F00, 0x000F};
                                 // Mask::set shifts 0xF0F0 down to 0xF0F, takes off the low four
                                 // ones and is left with 0xF0, which is not zero, so the mask is
                                 // not one run.
                                 return s; }(), 0},
    };
    for (const Case& k : cases) {
        std::vector<uint8_t> bytes = makeBmp(k.spec);
        bytes.resize(bytes.size() - k.cut);
        EXPECT_FALSE(decodeBytes(bytes).ok) << k.name;
    }
    // Two bytes are enough to be recognised as BMP but not to hold its headers.
    EXPECT_FALSE(decodeBytes({'B', 'M'}).ok);
    std::vector<uint8_t> bad = makeBmp(valid());
    // Bytes 10 to 13 hold the pixel offset. Setting the low two gives 65535, far beyond this
    // 70-byte file.
    bad[10] = 0xFF;   // pixel offset beyond the file
    bad[11] = 0xFF;
    EXPECT_FALSE(decodeBytes(bad).ok);
}

// Run-length data may skip pixels, so a few bytes could declare a huge picture: the reader refuses
// one whose data is far too short to cover it before it asks for the buffer, and still reads
// the most compact pictures writers make.
TEST(Bmp, RunLengthDataMustCoverItsPicture)
{
    BmpSpec s;
    s.bpp = 8;
    s.compression = 1;
    s.palette = {{1, 2, 3}};
    s.pixelBytes = {2, 0, 0, 0, 0, 1};   // two pixels of colour 0, end of line, end of picture
    // Six data bytes allow 6 * 1024 = 6144 pixels. 64 x 64 is 4096 and passes, 4096 x 4096 is over
    // 16 million and does not. 16384 x 16384 sits exactly on the general size limits, so there too
    // it is the run-length check that refuses.
    struct Case {
        int side;
        bool ok;
    } cases[] = {{64, true}, {4096, false}, {16384, false}};
    for (const Case& k : cases) {
        s.width = s.height = k.side;
        const std::vector<uint8_t> bytes = makeBmp(s);
        // 14 + 40 header bytes, one palette entry of 4 and 6 bytes of data. The length is the same
        // for every side, only the declared size grows.
        ASSERT_EQ(bytes.size(), 64u);
        int allocations = 0;
        size_t allocated = 0;
        auto allocate = [&](int w, int h) -> uint8_t* {
            ++allocations;
            allocated = size_t(w) * size_t(h) * 4;
            // Static, so the buffer is still there after the allocator returns and while the
            // decoder writes to it.
            static std::vector<uint8_t> pixels;
            pixels.assign(allocated, 0);
            return pixels.data();
        };
        EXPECT_EQ(rasterkit::decodeBmp(bytes.data(), bytes.size(), rasterkit::Limits{}, allocate), k.ok) << k.side;
        // A refused picture must not reach the allocator at all, and an accepted one asks exactly
        // once.
        EXPECT_EQ(allocations, k.ok ? 1 : 0) << k.side;
        EXPECT_EQ(allocated, k.ok ? size_t(k.side) * size_t(k.side) * 4 : 0u) << k.side;
    }
}

TEST_F(Images, LargePlainRunLengthPictureReads)
{
    // The exclamation mark forces the exact size regardless of proportions, and colorize 100
    // replaces every pixel with the fill colour. The colour is quoted because the shell would take
    // a bare # as the start of a comment.
    if (!convert("picture.ppm", "-resize 2000x1000! -fill '#336699' -colorize 100 -type Palette -compress RLE",
                 "BMP3:plain.bmp"))
        GTEST_SKIP() << "ImageMagick's convert is not available";
    const std::vector<uint8_t> bytes = readFile(dir_ / "plain.bmp");
    // At best a row of 2000 pixels is 8 runs of up to 255, 16 bytes, plus 2 for the end of line.
    // That makes about 18000 bytes in all, under the 31250 allowed here, so passing shows the file
    // really is run-length coded.
    ASSERT_LT(bytes.size(), size_t(2000) * 1000 / 64);   // about 110 pixels a byte
    const Decoded d = decodeBytes(bytes);
    ASSERT_TRUE(d.ok);
    ASSERT_EQ(d.width, 2000);
    ASSERT_EQ(d.height, 1000);
    // Three corners and the middle, so a wrong row order or a run that drifts across lines has
    // somewhere to show.
    for (const auto& [x, y] : {std::pair{0, 0}, std::pair{1999, 0}, std::pair{1000, 500}, std::pair{0, 999}}) {
        const Rgba c = d.at(x, y);
        EXPECT_EQ(c.r, 0x33) << x << "," << y;
        EXPECT_EQ(c.g, 0x66) << x << "," << y;
        EXPECT_EQ(c.b, 0x99) << x << "," << y;
        EXPECT_EQ(c.a, 255) << x << "," << y;
    }
}

TEST_F(Images, DamagedPngAndJpegFail)
{
    if (!convert("picture.ppm", "-resize 64x64!", "big.png") || !convert("picture.ppm", "-resize 64x64!", "big.jpg"))
        GTEST_SKIP() << "ImageMagick's convert is not available";
    for (const char* file : {"big.png", "big.jpg"}) {
        const std::vector<uint8_t> whole = readFile(dir_ / file);
        // The whole file must decode first, otherwise the failures below would prove nothing about
        // the cuts.
        ASSERT_TRUE(decodeBytes(whole).ok) << file;
        // Twelve bytes are exactly a PNG's closing IEND chunk, so that cut leaves all the picture
        // data and removes only the end. In a JPEG it takes the end marker and what comes just
        // before it; the decoder's warning about the early end is turned into a failure.
        for (size_t keep : {whole.size() / 2, whole.size() - 12, size_t(20)}) {
            std::vector<uint8_t> cut(whole.begin(), whole.begin() + long(keep));
            EXPECT_FALSE(decodeBytes(cut).ok) << file << " cut to " << keep;
        }
    }
    // Damaged compressed data fails its check sum.
    std::vector<uint8_t> garbled = readFile(dir_ / "big.png");
    for (size_t i = garbled.size() / 3; i < garbled.size() / 3 + 16; ++i)
        garbled[i] ^= 0x5A;
    EXPECT_FALSE(decodeBytes(garbled).ok);
    // A PNG header promising a side above the bound, and one promising far more pixels than the
    // bytes could hold.
    std::vector<uint8_t> png = readFile(dir_ / "big.png");
    // Overwrites width and height in the PNG header. They are big-endian at bytes 16 and 20, after
    // the 8-byte signature and the chunk's length and type, so 16385 is written as 00 00 40 01.
    auto setSize = [&](uint32_t w, uint32_t h) {
        std::vector<uint8_t> b = png;
        for (int i = 0; i < 4; ++i) {
            b[16 + i] = uint8_t(w >> (24 - 8 * i));
            b[20 + i] = uint8_t(h >> (24 - 8 * i));
        }
        return b;   // the header CRC no longer fits either, so both checks must hold
    };
    EXPECT_FALSE(decodeBytes(setSize(16385, 4)).ok);
    // Both sides are on the limit, not above it, so the side and byte limits alone would let this
    // size through.
    EXPECT_FALSE(decodeBytes(setSize(16384, 16384)).ok);
    // The same file decoded above with the default limits, so only the lowered side limit can make
    // its 64 x 64 picture fail.
    rasterkit::Limits small;
    small.maxSide = 32;
    EXPECT_FALSE(decodeBytes(readFile(dir_ / "big.jpg"), nullptr, small).ok) << "sides above the limit";
    // Three bytes are enough for sniff to answer JPEG, but decodeJpeg wants at least four.
    EXPECT_FALSE(decodeBytes({0xFF, 0xD8, 0xFF}).ok);
    EXPECT_FALSE(decodeBytes({}).ok);
    std::vector<uint8_t> text = {'h', 'e', 'l', 'l', 'o'};
    // Starts with a wrong value, so the check below shows that decode overwrote it.
    rasterkit::Format f = rasterkit::Format::Png;
    EXPECT_FALSE(decodeBytes(text, &f).ok);
    EXPECT_EQ(f, rasterkit::Format::Unknown);
}

// The library as callers load it: by path, entry points by name.
class Library : public Images {
protected:
    // The base fixture goes first because the tests need its folder. A failed assertion here keeps
    // the test body from running, so the bodies use the three pointers without checking them.
    void SetUp() override
    {
        Images::SetUp();
        module_ = LoadLibraryA((std::string(KAX_STAGE_DIR) + "\\Lib\\Rasterkit.dll").c_str());
        ASSERT_NE(module_, nullptr);
        // GetProcAddress returns an untyped function pointer, so the compiler cannot notice if the
        // type in the header and the exported function drift apart.
        file_ = reinterpret_cast<RasterkitGetHBitmapProc>(GetProcAddress(module_, "GetHBitmap"));
        typed_ = reinterpret_cast<RasterkitGetHBitmapWithTypeProc>(GetProcAddress(module_, "GetHBitmapWithType"));
        stream_ = reinterpret_cast<RasterkitGetHBitmapFromStreamWithTypeProc>(
            GetProcAddress(module_, "GetHBitmapFromStreamWithType"));
        ASSERT_TRUE(file_ && typed_ && stream_);
    }
    HMODULE module_ = nullptr;
    RasterkitGetHBitmapProc file_ = nullptr;
    RasterkitGetHBitmapWithTypeProc typed_ = nullptr;
    RasterkitGetHBitmapFromStreamWithTypeProc stream_ = nullptr;
};

TEST_F(Library, GivesBottomUp32BitSectionsAndTheFormatName)
{
    if (!convert("picture.ppm", "", "picture.jpg") || !convert("picture.ppm", "-type TrueColor", "BMP3:picture.bmp") ||
        !convert("picture.pam", "", "picture.png"))
        GTEST_SKIP() << "ImageMagick's convert is not available";
    struct Case {
        const char* file;
        const char* name;
        bool alpha;
    } cases[] = {{"picture.png", "PNG", true}, {"picture.jpg", "JPG", false}, {"picture.bmp", "BMP", false}};
    for (const Case& k : cases) {
        RasterkitFormatName format;
        // Filled with text and no terminator, so the comparison below passes only if the library
        // wrote both the name and its end.
        std::memset(format.text, 'x', sizeof format.text);
        std::string path = (dir_ / k.file).string();
        const HBITMAP bm = file_(path.c_str(), &format);
        ASSERT_NE(bm, nullptr) << k.file;
        EXPECT_STREQ(format.text, k.name);
        DIBSECTION ds{};
        // GetObject reports the full DIBSECTION size only for a DIB section; an ordinary bitmap
        // would give the smaller BITMAP size.
        ASSERT_EQ(GetObjectA(bm, sizeof ds, &ds), int(sizeof ds));
        EXPECT_EQ(ds.dsBm.bmWidth, 4);
        EXPECT_EQ(ds.dsBm.bmHeight, 3);
        EXPECT_EQ(ds.dsBmih.biBitCount, 32);
        EXPECT_EQ(ds.dsBmih.biHeight, 3) << "bottom-up";
        // Four pixels of four bytes, with no padding.
        EXPECT_EQ(ds.dsBm.bmWidthBytes, 16);
        // Bytes run blue, green, red, alpha, so yellow means high values at 2 and 1 and a low one
        // at 0. The wide bounds are there for the JPEG, which is saved here without the quality
        // options used earlier.
        const auto* bits = static_cast<const uint8_t*>(ds.dsBm.bmBits);
        // First row in memory is the picture's bottom row: yellow at its left.
        EXPECT_GT(bits[2], 200) << k.file;
        EXPECT_GT(bits[1], 200) << k.file;
        EXPECT_LT(bits[0], 60) << k.file;
        EXPECT_EQ(bits[3], 255) << "opaque where the image has no alpha";
        // Alpha of the fourth pixel in the row, where the ramp reaches 255 - 85 * 3 = 0.
        EXPECT_EQ(bits[3 * 4 + 3], k.alpha ? 0 : 255) << k.file;
        // The caller owns the bitmap. Its bits go with it, so they must not be read after this.
        EXPECT_TRUE(DeleteObject(bm));
    }
    // Callers build paths with backslashes.
    std::string back = (dir_ / "picture.bmp").string();
    for (char& c : back)
        if (c == '/')
            c = '\\';
    // The format name is optional: null is passed and a bitmap is still expected.
    const HBITMAP viaBackslashes = typed_(back.c_str(), 3, nullptr);
    EXPECT_NE(viaBackslashes, nullptr);
    DeleteObject(viaBackslashes);

    const std::vector<uint8_t> bytes = readFile(dir_ / "picture.png");
    RasterkitFormatName format;
    const HBITMAP fromBytes = stream_(bytes.data(), bytes.size(), 6, &format);
    ASSERT_NE(fromBytes, nullptr);
    EXPECT_STREQ(format.text, "PNG");
    DeleteObject(fromBytes);
}

TEST_F(Library, FailuresGiveNullAndAnEmptyName)
{
    RasterkitFormatName format;
    // Filled so that an empty name afterwards must have been written by the failing call.
    std::memset(format.text, 'x', sizeof format.text);
    EXPECT_EQ(file_((dir_ / "missing.png").string().c_str(), &format), nullptr);
    // Each error code belongs to the call just before it, so no other system call may be put
    // between the two.
    EXPECT_EQ(GetLastError(), DWORD(ERROR_FILE_NOT_FOUND));
    EXPECT_STREQ(format.text, "");
    // SetUp wrote this file, so it opens and the error has to be about its content, unlike the
    // missing file above.
    EXPECT_EQ(file_((dir_ / "picture.ppm").string().c_str(), &format), nullptr) << "not a format read here";
    EXPECT_EQ(GetLastError(), DWORD(ERROR_BAD_FORMAT));
    // The same file with type number 8 must report the parameter, not the format.
    EXPECT_EQ(typed_((dir_ / "picture.ppm").string().c_str(), 8, &format), nullptr);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
    EXPECT_EQ(typed_(nullptr, 0, &format), nullptr);
    // Only half of the eight-byte PNG signature, so the data is not recognised as PNG.
    const uint8_t junk[4] = {0x89, 'P', 'N', 'G'};
    EXPECT_EQ(stream_(junk, sizeof junk, 4, &format), nullptr);
    // This and the next two calls each have one bad argument: null data with a size, data with
    // size 0, and a negative type.
    EXPECT_EQ(stream_(nullptr, 10, 4, &format), nullptr);
    EXPECT_EQ(stream_(junk, 0, 4, nullptr), nullptr);
    EXPECT_EQ(stream_(junk, sizeof junk, -1, nullptr), nullptr);
    EXPECT_STREQ(format.text, "");
}

} // namespace
