#pragma once
// A kernel window: the kernel's side of one host window, showing one scene box.
// Headless part: the binding to a host handle, the scene, the frame options and the host draw
// callbacks. The OpenGL window (pixel format, context, drawing a frame) derives from it in the
// Win32 window layer; here Draw draws nothing.
class kaxCoreKernel;
class kaxDraw;
class kaxSimpleSceneBox;

struct kaxRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    kaxRect() = default;
    kaxRect(int x_, int y_, int w, int h) : x(x_), y(y_), width(w), height(h) {}
    void Set(int x_, int y_, int w, int h) { *this = kaxRect(x_, y_, w, h); }
    void SetPosition(int x_, int y_) { x = x_, y = y_; }
    void SetSize(int w, int h) { width = w, height = h; }
    int &X() { return x; }
    int &Y() { return y; }
    int X() const { return x; }
    int Y() const { return y; }
    // The centre, by integer division.
    void GetCenter(int &cx, int &cy) const { cx = x + width / 2, cy = y + height / 2; }
    int &Width() { return width; }
    int &Height() { return height; }
    int Width() const { return width; }
    int Height() const { return height; }
};

class kaxWindow {
public:
    using DrawFunc = void (*)(kaxDraw &draw);

    kaxWindow() = default;
    kaxWindow(kaxWindow const &) = default;
    kaxWindow &operator=(kaxWindow const &) = default;
    virtual ~kaxWindow() = default;

    // Binds the window to a host window; false when that fails (a null handle here).
    virtual bool SetWindowHandle(void *hwnd);
    void *RefWindowHandle() const { return m_hwnd; }
    // The client rectangle; empty here.
    virtual void GetWindowRect(kaxRect &rect) const;
    // Draws the scene for a paint with the device context; nothing without a scene box.
    virtual void Draw(void *dc);

    kaxSimpleSceneBox *RefScene() const { return m_scene; }
    // Shows the scene and tells it its window; answers the scene shown before.
    kaxSimpleSceneBox *SetScene(kaxSimpleSceneBox *scene);
    kaxCoreKernel *RefKernel() const { return m_kernel; }
    void SetKernel(kaxCoreKernel *kernel) { m_kernel = kernel; }

    bool GetVisible() const { return m_visible; }
    bool GetWireFrame() const { return m_wireFrame; }
    bool GetTextureMode() const { return m_textureMode; }
    bool GetDisplayFocus() const { return m_displayFocus; }
    bool GetGroupFocus() const { return m_groupFocus; }
    bool GetCullFace() const { return m_cullFace; }
    int GetDrawFaceMode() const { return m_drawFaceMode; }
    int GetPickFaceMode() const { return m_pickFaceMode; }
    // Answers the previous value.
    bool SetGroupFocus(bool on)
    {
        bool old = m_groupFocus;
        m_groupFocus = on;
        return old;
    }

    void SetAppPreDrawFunc(DrawFunc f) { m_preDraw = f; }
    void SetAppPostDrawFunc(DrawFunc f) { m_postDraw = f; }
    DrawFunc GetAppPreDrawFunc() const { return m_preDraw; }
    DrawFunc GetAppPostDrawFunc() const { return m_postDraw; }

protected:
    kaxCoreKernel *m_kernel = nullptr;
    kaxSimpleSceneBox *m_scene = nullptr;
    void *m_hwnd = nullptr;
    bool m_visible = true;
    bool m_wireFrame = false;
    bool m_textureMode = true;
    bool m_displayFocus = true;
    bool m_groupFocus = false;
    bool m_cullFace = true;
    int m_drawFaceMode = 1;
    int m_pickFaceMode = 1;
    DrawFunc m_preDraw = nullptr;
    DrawFunc m_postDraw = nullptr;
};
