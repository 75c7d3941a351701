// The OpenGL resources all nodes of the renderer share: the bitmap-font display lists, one GLU
// quadric and the texture objects, each texture tied to the rendering context it was made in.
//
// GL objects are deleted only while their own context is current: a texture released while another
// context (or none) is current waits until its context is current again (or the host drops the
// context's textures); at process end, objects whose context is not current are left to the system.
#pragma once

struct GLUquadric;

class SgOGLControl {
public:
    static constexpr unsigned kFontListBase = 1000;

    SgOGLControl();
    ~SgOGLControl();
    SgOGLControl(const SgOGLControl&) = delete;
    SgOGLControl& operator=(const SgOGLControl&) = delete;
    const char* ClassName() const { return "SgOGLControl"; }

    // The process-wide control, made on first use.
    static SgOGLControl* Current();

    int FontListsPending() const { return fontListsPending_; }
    int BuildFontLists();
    unsigned FontListBase() const { return kFontListBase; }

    int NeedsQuadric() const { return quadric_ ? 0 : 1; }
    int MakeQuadric();
    GLUquadric* Quadric() const { return quadric_; }

    // Makes (or refills, when *name is not 0) a texture with its mipmaps; *name is 0 afterwards when
    // the texture could not be recorded. 0.
    int CreateTexture(int width, int height, int components, const unsigned char* pixels, int repeatS, int repeatT,
                      unsigned* name);
    // Deletes the texture when its context is current, else when it is current again. 0.
    int ReleaseTexture(unsigned name);
    // Deletes every texture made under the context (which must be current) and forgets them.
    int ReleaseContextTextures(void* context);
    int TextureCount() const;

private:
    struct TextureRecord {
        unsigned name = 0;
        void* context = nullptr;
        int released = 0;   // waiting for its context to be current to be deleted
        TextureRecord* previous = nullptr;
        TextureRecord* next = nullptr;
    };
    void Unlink(TextureRecord* r);
    // Deletes the released textures of the current context.
    void DeleteReleased(void* current);

    int fontListsPending_ = 1;
    void* fontContext_ = nullptr;
    GLUquadric* quadric_ = nullptr;
    TextureRecord* first_ = nullptr;
    TextureRecord* last_ = nullptr;
};
