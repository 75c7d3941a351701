// Current-context query over EGL and GLX, and bitmap font lists through fontconfig and FreeType.
#include "kaxGLContext.h"

#include <EGL/egl.h>
#include <GL/gl.h>
#include <GL/glx.h>
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <string>
#include <vector>

void* kaxCurrentGLContext()
{
    if (EGLContext c = eglGetCurrentContext(); c != EGL_NO_CONTEXT)
        return c;
    return glXGetCurrentContext();
}

namespace {
std::string MonospaceFontFile()
{
    std::string file;
    if (!FcInit())
        return file;
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>("monospace"));
    if (!pattern)
        return file;
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    if (FcPattern* match = FcFontMatch(nullptr, pattern, &result)) {
        FcChar8* path = nullptr;
        if (FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch && path)
            file = reinterpret_cast<const char*>(path);
        FcPatternDestroy(match);
    }
    FcPatternDestroy(pattern);
    return file;
}
}

int kaxBuildSystemFontLists(unsigned first, unsigned count, unsigned listBase)
{
    // Every list exists afterwards, so that calling one never draws another list by accident.
    for (unsigned i = 0; i < count; ++i) {
        glNewList(listBase + i, GL_COMPILE);
        glEndList();
    }
    std::string file = MonospaceFontFile();
    FT_Library library = nullptr;
    if (file.empty() || FT_Init_FreeType(&library))
        return 1;
    FT_Face face = nullptr;
    if (FT_New_Face(library, file.c_str(), 0, &face) || FT_Set_Pixel_Sizes(face, 0, 13)) {
        if (face)
            FT_Done_Face(face);
        FT_Done_FreeType(library);
        return 1;
    }
    GLint unpack = 4;
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &unpack);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    std::vector<GLubyte> rows;
    for (unsigned i = 0; i < count; ++i) {
        unsigned code = first + i;
        if (FT_Load_Char(face, code, FT_LOAD_RENDER | FT_LOAD_MONOCHROME | FT_LOAD_TARGET_MONO))
            continue;
        const FT_GlyphSlot g = face->glyph;
        const FT_Bitmap& b = g->bitmap;
        const int width = static_cast<int>(b.width), height = static_cast<int>(b.rows);
        const int stride = (width + 7) / 8;
        // glBitmap rows run bottom to top; FreeType's top to bottom.
        rows.assign(static_cast<std::size_t>(stride) * static_cast<std::size_t>(height), 0);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < stride; ++x)
                rows[static_cast<std::size_t>((height - 1 - y) * stride + x)] =
                    b.buffer[y * b.pitch + x];
        glNewList(listBase + i, GL_COMPILE);
        glBitmap(width, height, static_cast<GLfloat>(-g->bitmap_left),
                 static_cast<GLfloat>(height - g->bitmap_top), static_cast<GLfloat>(g->advance.x) / 64.0f, 0.0f,
                 rows.empty() ? nullptr : rows.data());
        glEndList();
    }
    glPixelStorei(GL_UNPACK_ALIGNMENT, unpack);
    FT_Done_Face(face);
    FT_Done_FreeType(library);
    return 0;
}
