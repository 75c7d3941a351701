// windows.h must live beside the GL and EGL headers in either order.
#include <EGL/egl.h>
#include <GL/gl.h>
#include <GL/glu.h>

#include "windows.h"

#include <gtest/gtest.h>

TEST(Win32WindowsHeader, IncludedAfterGL)
{
    EXPECT_EQ(sizeof(DWORD), 4u);
    EXPECT_EQ(sizeof(GLuint), sizeof(UINT));
}
