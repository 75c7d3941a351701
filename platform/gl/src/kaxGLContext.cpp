// Current-context query over EGL and GLX, and bitmap font lists from the GDI's system font.
#include "kaxGLContext.h"

#include "kaxGdi.h"

#include <EGL/egl.h>
#include <GL/gl.h>
#include <GL/glx.h>

#include <algorithm>
#include <memory>
#include <vector>

void* kaxCurrentGLContext()
{
    if (EGLContext c = eglGetCurrentContext(); c != EGL_NO_CONTEXT)
        return c;
    return glXGetCurrentContext();
}

int kaxBuildSystemFontLists(unsigned first, unsigned count, unsigned listBase)
{
    // Every list exists afterwards, so that calling one never draws another list by accident.
    for (unsigned i = 0; i < count; ++i) {
        glNewList(listBase + i, GL_COMPILE);
        glEndList();
    }
    // The system font as the GDI draws it; its character codes are the bytes TextOutA stands for.
    std::shared_ptr<KaxFontFace> face = kaxGdiFontFace(static_cast<HFONT>(GetStockObject(SYSTEM_FONT)));
    if (!face)
        return 1;
    GLint unpack = 4;
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &unpack);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    std::vector<GLubyte> rows;
    for (unsigned i = 0; i < count; ++i) {
        const char32_t code = first + i;
        const int advance = face->Advance(code);
        KaxGlyphImage g;
        if (!face->Glyph(code, true, g))
            g = KaxGlyphImage();
        const int width = std::max(g.width, 0), height = std::max(g.height, 0);
        const int stride = (width + 7) / 8;
        // glBitmap rows run bottom to top, one bit a pixel, the leftmost in the high bit.
        rows.assign(static_cast<std::size_t>(stride) * static_cast<std::size_t>(height), 0);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                if (g.coverage[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)] >= 128)
                    rows[static_cast<std::size_t>((height - 1 - y) * stride + x / 8)] |= static_cast<GLubyte>(0x80 >> (x % 8));
        glNewList(listBase + i, GL_COMPILE);
        glBitmap(width, height, static_cast<GLfloat>(-g.left), static_cast<GLfloat>(height - g.top),
                 static_cast<GLfloat>(advance), 0.0f, rows.empty() ? nullptr : rows.data());
        glEndList();
    }
    glPixelStorei(GL_UNPACK_ALIGNMENT, unpack);
    return 0;
}
