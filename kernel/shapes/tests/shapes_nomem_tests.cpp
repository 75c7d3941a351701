// Shape text read while the heap gives nothing: with every allocation of the read refused in
// turn, the read either fails and leaves an empty shape, or reads the whole shape; it never ends
// the process, and (under the leak checker) keeps nothing.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "kaxAllocFail.h"
#include "kaxShapeFiler.h"
#include "kaxTextBufferIO.h"
#include "kaxTextureLoad.h"
#include "shapes_test_support.h"

namespace {

std::string Fixture(char const *name)
{
    std::ifstream in(std::string(KAX_TEST_SRC_DIR) + "/fixtures/" + name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(ShapeTextNoMemory, AReadFailsWholeOrReadsWhole)
{
    std::string const text = Fixture("triangle.kas");
    kaxShape *shape = nullptr;
    kaxSerializer *s = nullptr;
    bool ok = false;
    long failed = 0, whole = 0;
    long refused = KaxSweep(
        KaxAlloc::Heap,
        [&] {
            shape = new kaxShape;
            s = new kaxSerializer(nullptr);
            auto *io = new kaxTextBufferIO(StrPtr(text.c_str()));
            io->Open();
            s->SetIO(io);
        },
        [&] { ok = kaxShapeFiler(shape).Read(*s); },
        [&](long n) {
            unsigned const positions = shape->Positions().GetLength();
            unsigned const objects = shape->DrawObjects().GetLength();
            if (ok) {
                ++whole;
                EXPECT_EQ(positions, 3u) << n;
                EXPECT_EQ(objects, 1u) << n;
            } else {
                ++failed;
                EXPECT_EQ(positions, 0u) << n;
                EXPECT_EQ(objects, 0u) << n;
            }
            s->SetIO(nullptr);
            delete s;
            delete shape;
        });
    EXPECT_GT(refused, 0);
    EXPECT_GT(failed, 0);
    EXPECT_EQ(failed + whole, refused + 1);
}

// Resampling into a new image whose storage the heap refuses: false, the destination untouched,
// whether the rows are copied (same size) or blended (new size).
TEST(ShapeTextNoMemory, StretchWithoutRoomIsFalse)
{
    unsigned char const two[6] = {10, 20, 30, 40, 50, 60};
    unsigned const sizes[][2] = {{2, 1}, {4, 3}};
    for (auto const &wh : sizes) {
        unsigned char *out = nullptr;
        bool ok = true;
        long refused = KaxSweep(
            KaxAlloc::Heap, [] {}, [&] { ok = CopyStretch(two, out, 2, 1, 1, wh[0], wh[1], 1, 3); },
            [&](long n) {
                if (n) {
                    EXPECT_FALSE(ok) << wh[0];
                    EXPECT_EQ(out, nullptr) << wh[0];
                } else {
                    EXPECT_TRUE(ok) << wh[0];
                }
                delete[] out;
                out = nullptr;
            });
        EXPECT_EQ(refused, 1) << wh[0];
    }
}

} // namespace
