// windows.h must live beside the GL and EGL headers in either order.
#include "windows.h"

#include <EGL/egl.h>
#include <GL/gl.h>
#include <GL/glu.h>

#include <gtest/gtest.h>

TEST(Win32WindowsHeader, IncludedBeforeGL)
{
    EXPECT_EQ(sizeof(HWND), sizeof(void*));
    EXPECT_EQ(sizeof(GLint), sizeof(LONG));
}
