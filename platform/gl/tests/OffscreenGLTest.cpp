/*
 * Checks an off-screen GL context from creation to pixel readback, with the display variables
 * removed from the environment. Each test builds its own OffscreenGL, asks ok() and then draws
 * with plain GL calls, relying on the constructor to leave the new context current. Only the test
 * with two contexts switches between them with makeCurrent. Results are judged by reading back
 * pixels, matrices or buffer sizes.
 */
#include "OffscreenGL.h"

#include <GL/gl.h>
#include <GL/glu.h>
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

// Even under a virtual X server these tests run as if there were no display at all.
const bool kNoDisplay = [] {
    // Runs while the namespace constants are initialised, before gtest's main starts a test, and
    // changes the environment of the whole process.
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    return true;
}();

// Reads the bound context; y counts from the bottom row, as GL does.
std::array<uint8_t, 4> pixelAt(int x, int y)
{
    std::array<uint8_t, 4> p{};
    glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p.data());
    return p;
}

TEST(OffscreenGL, ComesUpWithoutDisplay)
{
    EXPECT_TRUE(kNoDisplay);
    EXPECT_EQ(getenv("DISPLAY"), nullptr);
    OffscreenGL gl(32, 16);
    ASSERT_TRUE(gl.ok());
    EXPECT_EQ(gl.width(), 32);
    EXPECT_EQ(gl.height(), 16);
    GLint bits[5] = {};
    glGetIntegerv(GL_RED_BITS, &bits[0]);
    glGetIntegerv(GL_GREEN_BITS, &bits[1]);
    glGetIntegerv(GL_BLUE_BITS, &bits[2]);
    glGetIntegerv(GL_ALPHA_BITS, &bits[3]);
    glGetIntegerv(GL_DEPTH_BITS, &bits[4]);
    EXPECT_EQ(bits[0], 8);
    EXPECT_EQ(bits[1], 8);
    EXPECT_EQ(bits[2], 8);
    EXPECT_EQ(bits[3], 8);
    EXPECT_GE(bits[4], 16);
}

// A red triangle over the lower-left half of a blue square:
//   (0,1) +
//         | \        pixel (4,4) is inside, (28,28) outside
//   (0,0) +--+ (1,0)
TEST(OffscreenGL, DrawsTriangleAndReadsPixelsBack)
{
    OffscreenGL gl(32, 32);
    ASSERT_TRUE(gl.ok());
    glViewport(0, 0, 32, 32);
    glClearColor(0.0f, 0.0f, 1.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0.0, 1.0, 0.0, 1.0, -1.0, 1.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glColor3f(1.0f, 0.0f, 0.0f);
    glBegin(GL_TRIANGLES);
    glVertex2f(0.0f, 0.0f);
    glVertex2f(1.0f, 0.0f);
    glVertex2f(0.0f, 1.0f);
    glEnd();
    glFinish();
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    // The hypotenuse runs from (32,0) to (0,32) in pixels: 4 + 4 is below 32 and so red, 28 + 28
    // is above it and keeps the clear colour.
    EXPECT_EQ(pixelAt(4, 4), (std::array<uint8_t, 4>{255, 0, 0, 255}));
    EXPECT_EQ(pixelAt(28, 28), (std::array<uint8_t, 4>{0, 0, 255, 255}));
}

TEST(OffscreenGL, DepthTestHidesFartherSurface)
{
    OffscreenGL gl(8, 8);
    ASSERT_TRUE(gl.ok());
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-1, 1, -1, 1, -1, 1);
    auto quad = [](float z, float r, float g) {
        glColor3f(r, g, 0);
        glBegin(GL_QUADS);
        glVertex3f(-1, -1, z);
        glVertex3f(1, -1, z);
        glVertex3f(1, 1, z);
        glVertex3f(-1, 1, z);
        glEnd();
    };
    // With this projection z = 0.5 lands at depth 0.25 and z = -0.5 at 0.75. The default test is
    // GL_LESS, so the second quad is rejected; without the test it would paint green over red.
    quad(0.5f, 1, 0);  // nearer: the eye looks down -z
    quad(-0.5f, 0, 1); // farther, drawn second
    glFinish();
    EXPECT_EQ(pixelAt(4, 4), (std::array<uint8_t, 4>{255, 0, 0, 255}));
}

TEST(OffscreenGL, CompatibilityMatrixStacks)
{
    OffscreenGL gl;
    ASSERT_TRUE(gl.ok());
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-2.0, 2.0, -1.0, 1.0, 1.0, 3.0);
    GLfloat m[16];
    glGetFloatv(GL_PROJECTION_MATRIX, m);
    // Matrices come back column by column. Here m[0] = 2/4, m[5] = 2/2, m[10] = -2/(3-1) and m[14]
    // = -(3+1)/(3-1).
    EXPECT_FLOAT_EQ(m[0], 0.5f);
    EXPECT_FLOAT_EQ(m[5], 1.0f);
    EXPECT_FLOAT_EQ(m[10], -1.0f);
    EXPECT_FLOAT_EQ(m[14], -2.0f);
    glLoadIdentity();
    gluPerspective(90.0, 1.0, 1.0, 3.0);
    glGetFloatv(GL_PROJECTION_MATRIX, m);
    // A 90 degree angle gives a scale of 1/tan(45) = 1. With near 1 and far 3, m[10] = (3+1)/(1-3)
    // = -2 and m[14] = 2*3*1/(1-3) = -3.
    EXPECT_NEAR(m[0], 1.0f, 1e-6);
    EXPECT_NEAR(m[10], -2.0f, 1e-6);
    EXPECT_NEAR(m[11], -1.0f, 1e-6);
    EXPECT_NEAR(m[14], -3.0f, 1e-6);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST(OffscreenGL, TwoContextsKeepTheirOwnPixels)
{
    OffscreenGL a(4, 4);
    OffscreenGL b(4, 4);
    ASSERT_TRUE(a.ok());
    ASSERT_TRUE(b.ok());
    ASSERT_TRUE(a.makeCurrent());
    glClearColor(1, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    ASSERT_TRUE(b.makeCurrent());
    glClearColor(0, 1, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glFinish();
    EXPECT_EQ(pixelAt(1, 1), (std::array<uint8_t, 4>{0, 255, 0, 255}));
    // Going back to the first context must show red again; green here would mean that both draw
    // into one buffer.
    ASSERT_TRUE(a.makeCurrent());
    EXPECT_EQ(pixelAt(1, 1), (std::array<uint8_t, 4>{255, 0, 0, 255}));
}

} // namespace

namespace {

// A size no pbuffer can have: the helper reports failure instead of handing out a half context.
TEST(OffscreenGL, ImpossibleSizeIsNotOk)
{
    // 1 << 20 is 1048576 pixels a side. The small one made afterwards shows that the failure does
    // not spoil later contexts.
    OffscreenGL gl(1 << 20, 1 << 20);
    EXPECT_FALSE(gl.ok());
    OffscreenGL fine(4, 4);
    EXPECT_TRUE(fine.ok());
}

} // namespace
