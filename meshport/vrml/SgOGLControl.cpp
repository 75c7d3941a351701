/*
 * Keeps the process's shared GL resources and a doubly linked list of texture records, each
 * holding the context that was current at creation. CreateTexture appends a record, and
 * ReleaseTexture either deletes it or marks it for later. DeleteReleased clears marked records
 * whenever a create or release finds their context current. Fonts and the quadric are made once,
 * on request.
 */
#include "SgOGLControl.h"
#include "SgObject.h"

#include <GL/gl.h>
#include <GL/glu.h>
#include <new>

#include "SgPlaneSensor.h"
#include "kaxGLContext.h"

int SgRendererViewQuery(float* fieldOfView, float* aspect, int* width, int* height);

SgOGLControl::SgOGLControl()
{
    // Plane sensors turn pointer positions into rays through the renderer's view.
    SgPlaneSensor::SetViewQuery(&SgRendererViewQuery);
}

SgOGLControl* SgOGLControl::Current()
{
    static SgOGLControl control;
    return &control;
}

SgOGLControl::~SgOGLControl()
{
    // The context is asked for only when textures or font lists might need deleting.
    void* current = (first_ || !fontListsPending_) ? kaxCurrentGLContext() : nullptr;
    if (!fontListsPending_ && current && current == fontContext_)
        glDeleteLists(kFontListBase, 256);
    if (quadric_)
        gluDeleteQuadric(quadric_);
    while (first_) {
        TextureRecord* r = first_;
        if (current && r->context == current)
            glDeleteTextures(1, &r->name);
        Unlink(r);
        delete r;
    }
}

int SgOGLControl::BuildFontLists()
{
    // After the first build the flag is 0, so later calls leave the lists and their recorded
    // context alone.
    if (fontListsPending_ == 1) {
        kaxBuildSystemFontLists(0, 256, kFontListBase);
        fontContext_ = kaxCurrentGLContext();
        fontListsPending_ = 0;
    }
    return 0;
}

int SgOGLControl::MakeQuadric()
{
    if (!quadric_)
        quadric_ = gluNewQuadric();
    return 0;
}

void SgOGLControl::Unlink(TextureRecord* r)
{
    if (r->previous)
        r->previous->next = r->next;
    else
        first_ = r->next;
    if (r->next)
        r->next->previous = r->previous;
    else
        last_ = r->previous;
}

void SgOGLControl::DeleteReleased(void* current)
{
    for (TextureRecord* r = first_; r && current;) {
        // Taken before the record can be deleted, since r->next is gone afterwards.
        TextureRecord* next = r->next;
        if (r->released && r->context == current) {
            glDeleteTextures(1, &r->name);
            Unlink(r);
            delete r;
        }
        r = next;
    }
}

int SgOGLControl::CreateTexture(int width, int height, int components, const unsigned char* pixels, int repeatS,
                                int repeatT, unsigned* name)
{
    void* current = kaxCurrentGLContext();
    DeleteReleased(current);
    // Rows are read without padding: a 3-pixel RGB row is 9 bytes, where GL's default alignment of
    // 4 would step 12.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    GLuint n = *name;
    const bool fresh = n == 0;
    if (fresh)
        glGenTextures(1, &n);
    glBindTexture(GL_TEXTURE_2D, n);
    // Booleans hold TRUE as 0.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, repeatS == 0 ? GL_REPEAT : GL_CLAMP);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, repeatT == 0 ? GL_REPEAT : GL_CLAMP);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    GLenum format = components == 4 ? GL_RGBA : components == 3 ? GL_RGB : components == 2 ? GL_LUMINANCE_ALPHA
                                                                                          : GL_LUMINANCE;
    // Counts 1 to 4 pass through as the internal format; anything else is treated as one luminance
    // component.
    GLint internal = components >= 1 && components <= 4 ? components : 1;
    gluBuild2DMipmaps(GL_TEXTURE_2D, internal, width, height, format, GL_UNSIGNED_BYTE, pixels);
    // A refilled texture already has its record, so adding another would delete the name twice.
    if (!fresh) {
        *name = n;
        return 0;
    }
    TextureRecord* r = new (SgNoThrow) TextureRecord();
    if (!r) {
        // Without a record the texture could not be found for deletion later, so it is given up
        // now.
        glDeleteTextures(1, &n);
        *name = 0;
        return 0;
    }
    r->name = n;
    r->context = current;
    r->previous = last_;
    if (last_)
        last_->next = r;
    else
        first_ = r;
    last_ = r;
    *name = n;
    return 0;
}

int SgOGLControl::ReleaseTexture(unsigned name)
{
    void* current = kaxCurrentGLContext();
    for (TextureRecord* r = first_; r; r = r->next) {
        if (r->name != name || r->released)
            continue;
        if (current && r->context == current) {
            glDeleteTextures(1, &r->name);
            Unlink(r);
            delete r;
        } else {
            // Deleting here would act on another context's names, or on none, so the record waits
            // for DeleteReleased.
            r->released = 1;
        }
        break;
    }
    DeleteReleased(current);
    return 0;
}

int SgOGLControl::ReleaseContextTextures(void* context)
{
    void* current = kaxCurrentGLContext();
    for (TextureRecord* r = first_; r;) {
        TextureRecord* next = r->next;
        if (r->context == context) {
            // The records go in either case, but GL is called only if the context is current.
            if (current && current == context)
                glDeleteTextures(1, &r->name);
            Unlink(r);
            delete r;
        }
        r = next;
    }
    return 0;
}

int SgOGLControl::TextureCount() const
{
    int n = 0;
    for (TextureRecord* r = first_; r; r = r->next)
        ++n;
    return n;
}
