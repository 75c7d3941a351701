// An OpenGL context without a window or display, for tests that draw and read pixels back.
//
// Desktop OpenGL, compatibility profile (fixed-function calls, glOrtho, gluPerspective and the
// matrix stacks work), RGBA 8-8-8-8 with a depth buffer of at least 16 bits, drawn into an
// offscreen pbuffer of the given size. Made through EGL on Mesa's surfaceless platform, so it
// needs no DISPLAY.
//
//   OffscreenGL gl(64, 64);
//   ASSERT_TRUE(gl.ok());      // context made and current on this thread
//   ... draw, glReadPixels(0, 0, 64, 64, GL_RGBA, GL_UNSIGNED_BYTE, buf) ...
#ifndef KAX_PLATFORM_OFFSCREENGL_H
#define KAX_PLATFORM_OFFSCREENGL_H

class OffscreenGL {
public:
    explicit OffscreenGL(int width = 64, int height = 64);
    // A context that shares display lists and textures with `shareWith` (when that one is ok).
    OffscreenGL(int width, int height, OffscreenGL const& shareWith);
    ~OffscreenGL();
    OffscreenGL(const OffscreenGL&) = delete;
    OffscreenGL& operator=(const OffscreenGL&) = delete;

    // True when the context exists (it is then current on the constructing thread).
    bool ok() const;
    // Makes the context current on the calling thread again; false when it cannot.
    bool makeCurrent();
    int width() const;
    int height() const;

private:
    OffscreenGL(int width, int height, void* shareContext);

    void* display_ = nullptr;
    void* context_ = nullptr;
    void* surface_ = nullptr;
    int width_;
    int height_;
};

#endif
