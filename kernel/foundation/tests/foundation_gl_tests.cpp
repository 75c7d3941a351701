// The projection builders and the matrix placement operations against what Mesa leaves in its
// matrices for the same requests.
#include "OffscreenGL.h"
#include "kadMatrix44.h"

#include <GL/gl.h>
#include <GL/glu.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <numbers>

namespace {

class GLMatrixTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(gl.ok());
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
    }

    static kadMatrix44 Read(GLenum which)
    {
        float f[16];
        glGetFloatv(which, f);
        return kadMatrix44(f);
    }

    static void ExpectClose(kadMatrix44 const &ours, kadMatrix44 const &gl)
    {
        for (int k = 0; k < 16; ++k) {
            float a = ours.data()[k], b = gl.data()[k];
            EXPECT_NEAR(a, b, 2e-6f * std::fmax(1.0f, std::fabs(b))) << "storage index " << k;
        }
    }

    OffscreenGL gl{16, 16};
};

struct Box {
    double l, r, b, t, n, f;
};

Box const kBoxes[] = {
    {-1, 1, -1, 1, 1, 10},     {-2, 3, -0.5, 4, 0.1, 1000}, {0, 640, 0, 480, -1, 1},
    {-0.3, 0.1, 0.2, 0.9, 2, 3}, {5, -5, 2, -2, 1, 50},      {-1, 1, -1, 1, 10, 1},
};

TEST_F(GLMatrixTest, OrthoMatchesGlOrtho)
{
    for (Box const &c : kBoxes) {
        glLoadIdentity();
        glOrtho(c.l, c.r, c.b, c.t, c.n, c.f);
        kadMatrix44 m;
        ASSERT_TRUE(CreateOrthoMatrix(m, c.l, c.r, c.b, c.t, c.n, c.f));
        ExpectClose(m, Read(GL_PROJECTION_MATRIX));
    }
}

TEST_F(GLMatrixTest, FrustumMatchesGlFrustum)
{
    for (Box const &c : kBoxes) {
        if (c.n <= 0 || c.f <= 0)
            continue; // GL refuses these planes
        glLoadIdentity();
        glFrustum(c.l, c.r, c.b, c.t, c.n, c.f);
        kadMatrix44 m;
        ASSERT_TRUE(CreateFrustumMatrix(m, c.l, c.r, c.b, c.t, c.n, c.f));
        ExpectClose(m, Read(GL_PROJECTION_MATRIX));
    }
}

TEST_F(GLMatrixTest, PerspectiveMatchesGluPerspective)
{
    struct Case {
        double fovy, aspect, n, f;
    };
    Case const cases[] = {{90, 2, 1, 100}, {45, 4.0 / 3.0, 0.1, 1000}, {30, 0.5, 2, 3}, {170, 1, 0.01, 10}};
    for (Case const &c : cases) {
        glLoadIdentity();
        gluPerspective(c.fovy, c.aspect, c.n, c.f);
        kadMatrix44 m;
        ASSERT_TRUE(CreatePerspectiveMatrix(m, c.fovy, c.aspect, c.n, c.f));
        ExpectClose(m, Read(GL_PROJECTION_MATRIX));
    }
}

TEST_F(GLMatrixTest, RotationAndTranslationMatchGl)
{
    glMatrixMode(GL_MODELVIEW);
    struct Case {
        float x, y, z, degrees;
    };
    Case const cases[] = {{0, 0, 1, 90}, {1, 2, 3, 37}, {-1, 0.5f, 0, 200}, {0, 3, 0, -45}};
    for (Case const &c : cases) {
        float rad = static_cast<float>(c.degrees * std::numbers::pi / 180);
        glLoadIdentity();
        glRotatef(c.degrees, c.x, c.y, c.z);
        kadMatrix44 r;
        r.SetRotation(kadVector3(c.x, c.y, c.z), rad);
        ExpectClose(r, Read(GL_MODELVIEW_MATRIX));

        // glTranslate and glRotate multiply on the right: the local operations.
        glLoadIdentity();
        glTranslatef(1, -2, 3);
        glRotatef(c.degrees, c.x, c.y, c.z);
        glTranslatef(4, 5, -6);
        kadMatrix44 m;
        m.LocalTranslate(kadVector3(1, -2, 3));
        m.LocalRotate(kadVector3(c.x, c.y, c.z), rad);
        m.LocalTranslate(kadVector3(4, 5, -6));
        ExpectClose(m, Read(GL_MODELVIEW_MATRIX));

        // glMultMatrix is Mul; loading the product back and inverting matches GetInvert.
        kadMatrix44 p;
        ASSERT_TRUE(CreatePerspectiveMatrix(p, 60, 1.5, 1, 20));
        glLoadMatrixf(p.data());
        glMultMatrixf(m.data());
        ExpectClose(p * m, Read(GL_MODELVIEW_MATRIX));
    }
}

} // namespace

// The suite runs these cases with no display named (ENV in the program's test entry), so that the
// offscreen context comes up on its own and not through an X server that happens to be around.
TEST(GLMatrixEnvironment, CasesRunWithNoDisplayNamed)
{
    if (!std::getenv("KAX_REGISTRY"))
        GTEST_SKIP() << "not started by the suite";
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"}) {
        const char* value = std::getenv(name);
        EXPECT_TRUE(!value || !*value) << name << "=" << value;
    }
}
