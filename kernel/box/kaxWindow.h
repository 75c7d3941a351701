#pragma once
// A kernel window: the kernel's side of one host window. It shows one scene box, carries the
// drawing switches every drawing context made for it reads, and reaches the host window and its
// OpenGL context through six operations a platform window supplies.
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
    int &Width() { return width; }
    int &Height() { return height; }
    int Width() const { return width; }
    int Height() const { return height; }
    // The centre, by integer division.
    void GetCenter(int &cx, int &cy) const { cx = x + width / 2, cy = y + height / 2; }
};


class kaxWindow {
public:
    using DrawFunc = void (*)(kaxDraw &draw);

    kaxWindow() = default;
    kaxWindow(kaxWindow const &) = default;
    kaxWindow &operator=(kaxWindow const &) = default;
    virtual ~kaxWindow() = default;

    // Binds the window to a host window and makes its OpenGL context; false when that fails.
    bool SetWindowHandle(void *hwnd) { return onSetWindowHandle(hwnd); }
    void *RefWindowHandle() const { return onRefWindowHandle(); }
    // The client rectangle, (0, 0, width, height).
    void GetWindowRect(kaxRect &rect) const { onGetWindowRect(rect); }
    // Makes the window's OpenGL context current on the device context given (or one of its own);
    // false when one is attached already or none can be had.
    bool Attach(void *dc, bool painting);
    bool Detach();
    bool Swap() { return onSwap(); }
    bool IsPainting() const { return m_painting; }

    // Draws the scene for a paint, on the device context given or one of the window's own;
    // nothing without a scene box.
    void Draw(void *dc);

    kaxSimpleSceneBox *RefScene() const { return m_scene; }
    // Shows the scene and tells it its window; answers the scene shown before.
    kaxSimpleSceneBox *SetScene(kaxSimpleSceneBox *scene);
    kaxCoreKernel *RefKernel() const { return m_kernel; }
    void SetKernel(kaxCoreKernel *kernel) { m_kernel = kernel; }

    // Each setter answers the previous value.
    bool SetVisible(bool on) { return exchange(m_visible, on); }
    bool SetWireFrame(bool on) { return exchange(m_wireFrame, on); }
    bool SetTextureMode(bool on) { return exchange(m_textureMode, on); }
    bool SetDisplayFocus(bool on) { return exchange(m_displayFocus, on); }
    bool SetGroupFocus(bool on) { return exchange(m_groupFocus, on); }
    bool SetCullFace(bool on) { return exchange(m_cullFace, on); }
    int SetDrawFaceMode(int mode) { return exchange(m_drawFaceMode, mode); }
    int SetPickFaceMode(int mode) { return exchange(m_pickFaceMode, mode); }
    bool GetVisible() const { return m_visible; }
    bool GetWireFrame() const { return m_wireFrame; }
    bool GetTextureMode() const { return m_textureMode; }
    bool GetDisplayFocus() const { return m_displayFocus; }
    bool GetGroupFocus() const { return m_groupFocus; }
    bool GetCullFace() const { return m_cullFace; }
    int GetDrawFaceMode() const { return m_drawFaceMode; }
    int GetPickFaceMode() const { return m_pickFaceMode; }

    void SetAppPreDrawFunc(DrawFunc f) { m_preDraw = f; }
    void SetAppPostDrawFunc(DrawFunc f) { m_postDraw = f; }
    DrawFunc GetAppPreDrawFunc() const { return m_preDraw; }
    DrawFunc GetAppPostDrawFunc() const { return m_postDraw; }

protected:
    virtual bool onSetWindowHandle(void *hwnd) = 0;
    virtual void onGetWindowRect(kaxRect &rect) const = 0;
    virtual bool onAttach(void *dc, bool painting) = 0;
    virtual bool onDetach() = 0;
    virtual bool onSwap() = 0;
    virtual void *onRefWindowHandle() const = 0;

private:
    template <class T> static T exchange(T &slot, T value)
    {
        T old = slot;
        slot = value;
        return old;
    }

    kaxCoreKernel *m_kernel = nullptr;
    kaxSimpleSceneBox *m_scene = nullptr;
    bool m_painting = false;
    bool m_visible = true;
    bool m_wireFrame = false;
    bool m_textureMode = true;
    bool m_displayFocus = false;
    bool m_groupFocus = false;
    int m_drawFaceMode = 1;
    int m_pickFaceMode = 1;
    bool m_cullFace = true;
    DrawFunc m_preDraw = nullptr;
    DrawFunc m_postDraw = nullptr;
};
