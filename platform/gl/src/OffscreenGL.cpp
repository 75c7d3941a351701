// OffscreenGL over EGL: Mesa's surfaceless platform first (no display server at all), then the
// default display as a fallback.
#include "OffscreenGL.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>

namespace {

// The display is initialised once for the process and never terminated: terminating it would
// pull the rug from under every other context that is still alive.
EGLDisplay sharedDisplay()
{
    // The lambda runs once, even when several threads arrive together. A failure is kept too:
    // later calls get EGL_NO_DISPLAY without another try.
    static EGLDisplay display = [] {
        EGLDisplay d = EGL_NO_DISPLAY;
        auto getPlatformDisplay =
            reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
        // The entry point is an extension, looked up at run time; without it the default display
        // below is tried.
        if (getPlatformDisplay)
            d = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
        EGLint major = 0, minor = 0;
        if (d != EGL_NO_DISPLAY && eglInitialize(d, &major, &minor))
            return d;
        d = eglGetDisplay(EGL_DEFAULT_DISPLAY);
        if (d != EGL_NO_DISPLAY && eglInitialize(d, &major, &minor))
            return d;
        return EGL_NO_DISPLAY;
    }();
    return display;
}

} // namespace

// The null pointer selects the private constructor, which makes an unshared context.
OffscreenGL::OffscreenGL(int width, int height) : OffscreenGL(width, height, nullptr) {}

// If `shareWith` is not ok its context is null, and the new context is simply unshared.
OffscreenGL::OffscreenGL(int width, int height, OffscreenGL const& shareWith)
    : OffscreenGL(width, height, shareWith.context_)
{
}

// Every early return leaves the three handles null, so ok() is false and the destructor does
// nothing. Sizes below 1 become 1.
OffscreenGL::OffscreenGL(int width, int height, void* shareContext)
    : width_(width > 0 ? width : 1), height_(height > 0 ? height : 1)
{
    EGLDisplay display = sharedDisplay();
    // EGL's default API is OpenGL ES, so desktop OpenGL must be bound before the context is
    // created.
    if (display == EGL_NO_DISPLAY || !eglBindAPI(EGL_OPENGL_API))
        return;
    const EGLint configAttribs[] = {EGL_SURFACE_TYPE, EGL_PBUFFER_BIT,
                                    EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT,
                                    EGL_RED_SIZE, 8,
                                    EGL_GREEN_SIZE, 8,
                                    EGL_BLUE_SIZE, 8,
                                    EGL_ALPHA_SIZE, 8,
                                    EGL_DEPTH_SIZE, 16,
                                    EGL_NONE};
    EGLConfig configs[64];
    EGLint count = 0;
    if (!eglChooseConfig(display, configAttribs, configs, 64, &count) || count == 0)
        return;
    // Prefer exactly 8-8-8-8: the first match may carry deeper channels.
    EGLConfig config = configs[0];
    // If none of the matches, at most 64, is exactly 8-8-8-8, the first one stays chosen.
    for (EGLint i = 0; i < count; ++i) {
        EGLint r, g, b, a;
        eglGetConfigAttrib(display, configs[i], EGL_RED_SIZE, &r);
        eglGetConfigAttrib(display, configs[i], EGL_GREEN_SIZE, &g);
        eglGetConfigAttrib(display, configs[i], EGL_BLUE_SIZE, &b);
        eglGetConfigAttrib(display, configs[i], EGL_ALPHA_SIZE, &a);
        if (r == 8 && g == 8 && b == 8 && a == 8) {
            config = configs[i];
            break;
        }
    }
    // Mesa accepts any pbuffer size and fails only when drawing: refuse what the config cannot hold.
    EGLint maxWidth = 0, maxHeight = 0;
    eglGetConfigAttrib(display, config, EGL_MAX_PBUFFER_WIDTH, &maxWidth);
    eglGetConfigAttrib(display, config, EGL_MAX_PBUFFER_HEIGHT, &maxHeight);
    if (width_ > maxWidth || height_ > maxHeight)
        return;
    const EGLint contextAttribs[] = {EGL_CONTEXT_OPENGL_PROFILE_MASK, EGL_CONTEXT_OPENGL_COMPATIBILITY_PROFILE_BIT,
                                     EGL_NONE};
    // Sharing needs both contexts on one display, which sharedDisplay() ensures.
    EGLContext context = eglCreateContext(display, config, shareContext ? static_cast<EGLContext>(shareContext) : EGL_NO_CONTEXT,
                                         contextAttribs);
    if (context == EGL_NO_CONTEXT)
        return;
    const EGLint surfaceAttribs[] = {EGL_WIDTH, width_, EGL_HEIGHT, height_, EGL_NONE};
    EGLSurface surface = eglCreatePbufferSurface(display, config, surfaceAttribs);
    if (surface == EGL_NO_SURFACE) {
        // The context is not stored in the object yet, so the destructor would not free it.
        eglDestroyContext(display, context);
        return;
    }
    // makeCurrent() reads these members, so they are set before the call. If it fails they are
    // cleared again, or the destructor would destroy the same handles twice.
    display_ = display;
    context_ = context;
    surface_ = surface;
    if (!makeCurrent()) {
        eglDestroySurface(display, surface);
        eglDestroyContext(display, context);
        display_ = context_ = surface_ = nullptr;
    }
}

OffscreenGL::~OffscreenGL()
{
    if (!context_)
        return;
    // Only this object's own context is released; another one current on this thread stays
    // current.
    if (eglGetCurrentContext() == static_cast<EGLContext>(context_))
        eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    eglDestroySurface(display_, static_cast<EGLSurface>(surface_));
    eglDestroyContext(display_, static_cast<EGLContext>(context_));
}

bool OffscreenGL::ok() const
{
    // This tells that creation succeeded, not that the context is current now.
    return context_ != nullptr;
}

bool OffscreenGL::makeCurrent()
{
    if (!display_ || !context_)
        return false;
    // The bound API is a per-thread setting, so a call from another thread has to bind it again.
    if (!eglBindAPI(EGL_OPENGL_API))
        return false;
    // One surface serves for drawing and reading, so glReadPixels returns what was drawn.
    return eglMakeCurrent(display_, static_cast<EGLSurface>(surface_), static_cast<EGLSurface>(surface_),
                          static_cast<EGLContext>(context_)) == EGL_TRUE;
}

int OffscreenGL::width() const
{
    // This is the size after clamping: a requested 0 reports 1, even when creation failed.
    return width_;
}

int OffscreenGL::height() const
{
    return height_;
}
