// Colour-space conversions against values worked out by hand.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "ColorSpace.h"

namespace {

// One row serves both directions: the first test feeds r, g, b and expects h, s, v, the second
// does the reverse. Hue is in degrees, saturation runs from 0 to 1, and value shares the 0 to 255
// scale of the components.
struct Hsv {
    float r, g, b;
    float h, s, v;
};

TEST(ColorSpace, RgbToHsvByHand)
{
    // For 200, 100, 50 the spread is 150, so saturation is 150 / 200 = 0.75 and hue 60 * (100 -
    // 50) / 150 = 20.
    Hsv const cases[] = {
        {255, 0, 0, 0, 1, 255},           {0, 255, 0, 120, 1, 255},
        {0, 0, 255, 240, 1, 255},         {0, 0, 0, 0, 0, 0},
        {128, 128, 128, 0, 0, 128},       {255, 255, 0, 60, 1, 255}, // red and green equal: red's branch
        {0, 255, 255, 180, 1, 255},       {255, 0, 255, 300, 1, 255},
        {200, 100, 50, 20, 0.75f, 200},   {255, 0, 128, 329.88235f, 1, 255}, // negative hue lifted by 360
    };
    for (Hsv const &c : cases) {
        // No expected result is negative, so an output left unwritten fails.
        float h = -1, s = -1, v = -1;
        EXPECT_TRUE(RGBtoHSV(c.r, c.g, c.b, &h, &s, &v));
        EXPECT_NEAR(h, c.h, 1e-4) << c.r << " " << c.g << " " << c.b;
        EXPECT_NEAR(s, c.s, 1e-6) << c.r << " " << c.g << " " << c.b;
        EXPECT_EQ(v, c.v);
        EXPECT_GE(h, 0.0f);
        EXPECT_LT(h, 360.0f);
    }
}

TEST(ColorSpace, HsvToRgbByHand)
{
    Hsv const cases[] = {
        {255, 0, 0, 360, 1, 255}, // a full turn is hue 0
        {255, 0, 0, 0, 1, 255},   {0, 0, 255, 240, 1, 255}, {200, 100, 50, 20, 0.75f, 200},
        {77, 77, 77, 123, 0, 77}, // no saturation: grey whatever the hue
        {255, 0, 255, 300, 1, 255},
    };
    for (Hsv const &c : cases) {
        float r = -1, g = -1, b = -1;
        EXPECT_TRUE(HSVtoRGB(c.h, c.s, c.v, &r, &g, &b));
        EXPECT_NEAR(r, c.r, 1e-3) << c.h;
        EXPECT_NEAR(g, c.g, 1e-3) << c.h;
        EXPECT_NEAR(b, c.b, 1e-3) << c.h;
    }
}

TEST(ColorSpace, SectorBoundaryLandsJustAbove)
{
    // 1/60 is the 32-bit 0.016666668: hue 60 lands in sector 1 a hair past its start, so its red
    // shows as 254 once truncated.
    float r, g, b;
    HSVtoRGB(60, 1, 255, &r, &g, &b);
    EXPECT_LT(r, 255.0f);
    // This tolerance alone would let 255 itself pass; the strict comparison before it rules that
    // out.
    EXPECT_NEAR(r, 254.99998f, 2e-5);
    EXPECT_EQ(g, 255.0f);
    EXPECT_EQ(b, 0.0f);
}

TEST(ColorSpace, HueWithoutSectorLeavesResultsUnwritten)
{
    // A TRUE return does not prove that the outputs were written, so callers must initialise them.
    // Both calls share these values, and either one writing would show.
    float r = 7, g = 8, b = 9;
    EXPECT_TRUE(HSVtoRGB(std::numeric_limits<float>::quiet_NaN(), 1, 255, &r, &g, &b));
    EXPECT_TRUE(HSVtoRGB(std::numeric_limits<float>::infinity(), 1, 255, &r, &g, &b));
    EXPECT_EQ(r, 7);
    EXPECT_EQ(g, 8);
    EXPECT_EQ(b, 9);
}

TEST(ColorSpace, RoundTripOverByteGrid)
{
    // 255 is 17 * 15, so the steps hit both ends of each channel: 18 values each, 5832 colours,
    // greys and black included.
    for (int r = 0; r < 256; r += 15)
        for (int g = 0; g < 256; g += 15)
            for (int b = 0; b < 256; b += 15) {
                float h, s, v, r2 = -1, g2 = -1, b2 = -1;
                RGBtoHSV(float(r), float(g), float(b), &h, &s, &v);
                HSVtoRGB(h, s, v, &r2, &g2, &b2);
                ASSERT_NEAR(r2, r, 1e-3) << r << " " << g << " " << b;
                ASSERT_NEAR(g2, g, 1e-3) << r << " " << g << " " << b;
                ASSERT_NEAR(b2, b, 1e-3) << r << " " << g << " " << b;
            }
}

TEST(ColorSpace, MaxAndMinOfAList)
{
    // The first argument is the count of values that follow.
    EXPECT_EQ(MaxOf(3, 1.0, 5.0, 2.0), 5.0);
    EXPECT_EQ(MinOf(3, 1.0, -5.0, 2.0), -5.0);
    EXPECT_EQ(MaxOf(1, 4.0), 4.0);
    EXPECT_EQ(MinOf(4, 3.0, 3.0, 9.0, 3.0), 3.0);
}

} // namespace
