// The drawing context: construction, modes and switches, matrices, frame and picking set-up and
// the drawing of whole shapes.
#include "kaxDraw.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <atomic>
#include <utility>

#include "kaxDrawCache.h"
#include "kaxKernelLink.h"
#include "kaxShape.h"
#include "kaxTextureData.h"
#include "kaxTextureManager.h"

// Feeds shapes to fixed-function OpenGL and keeps a record beside it of the draw mode, current
// material and open primitive. Modes are partly fields here and partly switches read back from
// OpenGL, so the OpenGL context has to be current and no glBegin open when they are queried.
// InitDraw or InitPick resets that state, then DrawShape sets the switches for a pass, lets the
// shape draw through this context and puts most of them back. DrawCached replays one shape from a
// display list; KeepableWalk, StartKeptWalk, EndKeptWalk and CallKeptWalk do the same for a
// stretch of many shapes.
bool kaxDraw::_low_spec_mode = false;

namespace {
// One link serves all contexts of the process. Its pointers start as null, so each use here tests
// the pointer first.
kaxDrawLink g_link;
}

// The link is copied, so the caller's struct need not outlive the call. Install it before contexts
// are made: the constructor reads the window's options once, and a context made earlier keeps its
// defaults until its setters are called.
void kaxSetDrawLink(kaxDrawLink const &link)
{
    g_link = link;
}

kaxDrawLink const &kaxRefDrawLink()
{
    return g_link;
}

kaxDraw::kaxDraw(kaxWindow *window) : m_window(window)
{
    // Atomic, so contexts made on different threads still get different serials. The first one is
    // 1, which leaves 0 free to mean no context.
    static std::atomic<unsigned long long> made{0};
    m_serial = ++made;
    if (window && g_link.window_info) {
        kaxDrawWindowInfo info;
        g_link.window_info(window, info);
        m_visible = info.visible;
        m_wireFrame = info.wireFrame;
        m_displayFocus = info.displayFocus;
        m_groupFocus = info.groupFocus;
        m_textureMode = info.textureMode;
    }
    // The low-spec mode only closes the primitive after each draw object; primitives always
    // start without applying the current material again.
    m_postDraw = _low_spec_mode ? &kaxDraw::PostDrawLow : &kaxDraw::PostDrawHi;
    m_startPoints = &kaxDraw::StartPointsHi;
    m_startLines = &kaxDraw::StartLinesHi;
    m_startTriangles = &kaxDraw::StartTrianglesHi;
    m_startQuads = &kaxDraw::StartQuadsHi;
    m_startPolygon = &kaxDraw::StartPolygonHi;
    m_startLineLoop = &kaxDraw::StartLineLoopHi;
    // Mode 3 is material (1) plus normal (2) without texture (4), the same as the initial
    // m_drawMode. It fills the drawing function pointers, which are null until then.
    setDrawFunc(3);
}

// The context owns the lights in its 8 places; deleting an empty place does nothing.
kaxDraw::~kaxDraw()
{
    for (kaxLight *&light : m_lights) {
        delete light;
        light = nullptr;
    }
}

kaxTextureManager *kaxDraw::textureManager() const
{
    return kaxKernelTextureManager(m_kernel);
}

// ---------------------------------------------------------------------------------------------
// Modes and switches

bool kaxDraw::SetEnableCullFace(bool on)
{
    // Only what differs is set: a state change, even to the same value, makes the OpenGL driver
    // flush and validate again before the next shape, which a frame of many shapes pays for each.
    bool was = glIsEnabled(GL_CULL_FACE) == GL_TRUE;
    if (was != on) {
        if (on)
            glEnable(GL_CULL_FACE);
        else
            glDisable(GL_CULL_FACE);
    }
    // Two-sided lighting is kept opposite to culling: with back faces visible they need lighting
    // of their own. With culling on and twoSide 1 the test is true and 0 is set; with culling on
    // and twoSide 0 nothing is sent.
    GLint twoSide = 0;
    glGetIntegerv(GL_LIGHT_MODEL_TWO_SIDE, &twoSide);
    if ((twoSide != 0) == on)
        glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, on ? 0 : 1);
    return was;
}

bool kaxDraw::GetEnableCullFace() const
{
    return glIsEnabled(GL_CULL_FACE) == GL_TRUE;
}

// Culling that is switched off answers KAX_FACE_NONE, whatever side OpenGL still has stored. The
// stored side comes back into effect when culling is enabled again.
KAX_FACEMODE kaxDraw::GetFaceMode() const
{
    if (!GetEnableCullFace())
        return KAX_FACE_NONE;
    GLint mode = GL_BACK;
    glGetIntegerv(GL_CULL_FACE_MODE, &mode);
    return mode == GL_BACK ? KAX_FACE_BACK_CULLED : KAX_FACE_FRONT_CULLED;
}

// Modes -1 and 1 choose the culled side but do not switch culling on, so callers enable it first,
// as InitDraw, InitPick and DrawShape do. Mode 0 switches culling off and leaves the side as it
// was; other values change nothing.
KAX_FACEMODE kaxDraw::SetFaceMode(int mode)
{
    KAX_FACEMODE old = GetFaceMode();
    switch (mode) {
    case -1:
        glCullFace(GL_FRONT);
        break;
    case 0:
        SetEnableCullFace(false);
        break;
    case 1:
        glCullFace(GL_BACK);
        break;
    default:
        break;
    }
    return old;
}

// Bits above the lowest three are dropped, so 13 becomes 5 (material and texture). OpenGL's
// texture switch and the drawing function pointers have to change together with m_drawMode;
// writing the field alone would leave the old functions in use.
unsigned kaxDraw::SetDrawMode(unsigned mode)
{
    unsigned old = m_drawMode;
    m_drawMode = mode & 7;
    if (m_drawMode & 4)
        glEnable(GL_TEXTURE_2D);
    else
        glDisable(GL_TEXTURE_2D);
    setDrawFunc(m_drawMode);
    return old;
}

// Answers the old state of this one bit, so a caller can put it back without disturbing the
// others. From mode 3, setting bit 4 gives 7 and clearing bit 1 gives 2.
bool kaxDraw::set_mode_bit(unsigned bit, bool on)
{
    bool was = (m_drawMode & bit) != 0;
    SetDrawMode(on ? (m_drawMode | bit) : (m_drawMode & ~bit));
    return was;
}

// An unchanged switch sends no command. While a display list is being made, the list therefore
// lacks that command and relies on the state it was made in, which is why KeepableWalk reports the
// switches as part of its state.
bool kaxDraw::set_capability(unsigned cap, bool on)
{
    bool was = glIsEnabled(cap) == GL_TRUE;
    if (was != on) {
        if (on)
            glEnable(cap);
        else
            glDisable(cap);
    }
    return was;
}

bool kaxDraw::SetEnableLight(bool on) { return set_capability(GL_LIGHTING, on); }
bool kaxDraw::GetEnableLight() const { return glIsEnabled(GL_LIGHTING) == GL_TRUE; }
bool kaxDraw::SetEnableBlend(bool on) { return set_capability(GL_BLEND, on); }

void kaxDraw::DrawGradientQuad(kadColor const &top, kadColor const &bottom)
{
    // The corners run counter-clockwise from the upper right. Each colour is set before its two
    // positions because OpenGL takes the current colour when a vertex is sent; smooth shading then
    // blends between the edges.
    bool const cull = SetEnableCullFace(false);
    SetEnableBlend(false);
    BeginQuads();
    SetColor(top);
    SetPosition(1.0f, 1.0f, 0.0f);
    SetPosition(-1.0f, 1.0f, 0.0f);
    SetColor(bottom);
    SetPosition(-1.0f, -1.0f, 0.0f);
    SetPosition(1.0f, -1.0f, 0.0f);
    End();
    SetEnableBlend(true);
    SetEnableCullFace(cull);
}
bool kaxDraw::GetEnableBlend() const { return glIsEnabled(GL_BLEND) == GL_TRUE; }
bool kaxDraw::SetEnableLineStipple(bool on) { return set_capability(GL_LINE_STIPPLE, on); }
bool kaxDraw::GetEnableLineStipple() const { return glIsEnabled(GL_LINE_STIPPLE) == GL_TRUE; }
bool kaxDraw::SetEnablePolygonStipple(bool on) { return set_capability(GL_POLYGON_STIPPLE, on); }
bool kaxDraw::GetEnablePolygonStipple() const { return glIsEnabled(GL_POLYGON_STIPPLE) == GL_TRUE; }
bool kaxDraw::SetEnableDepthTest(bool on) { return set_capability(GL_DEPTH_TEST, on); }
bool kaxDraw::GetEnableDepthTest() const { return glIsEnabled(GL_DEPTH_TEST) == GL_TRUE; }
bool kaxDraw::SetEnableAutoNormalize(bool on) { return set_capability(GL_NORMALIZE, on); }
bool kaxDraw::GetEnableAutoNormalize() const { return glIsEnabled(GL_NORMALIZE) == GL_TRUE; }

bool kaxDraw::SetEnableSmooth(bool on)
{
    bool was = GetEnableSmooth();
    glShadeModel(on ? GL_SMOOTH : GL_FLAT);
    return was;
}

bool kaxDraw::GetEnableSmooth() const
{
    // Starts with OpenGL's initial value because a failed glGet, such as one inside glBegin,
    // leaves the variable untouched. The other getters here prepare their variables in the same
    // way.
    GLint model = GL_SMOOTH;
    glGetIntegerv(GL_SHADE_MODEL, &model);
    return model == GL_SMOOTH;
}

KAX_POLYGONMODE kaxDraw::SetPolygonMode(KAX_POLYGONMODE mode)
{
    KAX_POLYGONMODE old = GetPolygonMode();
    // Both sides get the same mode, which is why GetPolygonMode can answer for both from the front
    // one.
    glPolygonMode(GL_FRONT_AND_BACK, mode);
    return old;
}

KAX_POLYGONMODE kaxDraw::GetPolygonMode() const
{
    // OpenGL writes two values for this query, front and back, so a single integer would be
    // overrun.
    GLint modes[2] = {GL_FILL, GL_FILL};
    glGetIntegerv(GL_POLYGON_MODE, modes);
    return static_cast<KAX_POLYGONMODE>(modes[0]);
}

float kaxDraw::SetPointSize(float size)
{
    float old = GetPointSize();
    glPointSize(size);
    return old;
}

float kaxDraw::GetPointSize() const
{
    GLfloat v = 1.0f;
    glGetFloatv(GL_POINT_SIZE, &v);
    return v;
}

float kaxDraw::SetLineWidth(float width)
{
    float old = GetLineWidth();
    glLineWidth(width);
    return old;
}

float kaxDraw::GetLineWidth() const
{
    GLfloat v = 1.0f;
    glGetFloatv(GL_LINE_WIDTH, &v);
    return v;
}

void kaxDraw::SetLineStipple(unsigned short pattern, unsigned char repeat)
{
    // OpenGL takes the repeat factor first, the reverse of this method's order. It clamps the
    // factor to at least 1, so a repeat of 0 reads back as 1.
    glLineStipple(repeat, pattern);
}

unsigned short kaxDraw::GetLineStipplePattern() const
{
    GLint v = 0;
    glGetIntegerv(GL_LINE_STIPPLE_PATTERN, &v);
    return static_cast<unsigned short>(v);
}

unsigned char kaxDraw::GetLineStippleRepeat() const
{
    GLint v = 0;
    glGetIntegerv(GL_LINE_STIPPLE_REPEAT, &v);
    return static_cast<unsigned char>(v);
}

// The mask is 32 by 32 bits, so both this buffer and the one given to GetPolygonStipple need 128
// bytes.
void kaxDraw::SetPolygonStipple(unsigned char const *mask)
{
    glPolygonStipple(mask);
}

void kaxDraw::GetPolygonStipple(unsigned char *mask) const
{
    glGetPolygonStipple(mask);
}

// ---------------------------------------------------------------------------------------------
// Matrices

namespace {
// Runs `f` on the projection stack and then returns to the modelview stack. SetBoxMatrix and
// RemoveMatrix push and pop without choosing a stack, so leaving the projection selected would
// make them change the wrong matrix.
template <typename F>
void on_projection(F f)
{
    glMatrixMode(GL_PROJECTION);
    f();
    glMatrixMode(GL_MODELVIEW);
}
} // namespace

void kaxDraw::SetProjectionMatrix(kadMatrix44 const &m)
{
    // OpenGL reads 16 floats in column-major order, so the matrix data must already be laid out
    // that way.
    on_projection([&] { glLoadMatrixf(m.data()); });
}

void kaxDraw::SetLookatMatrix(kadMatrix44 const &m)
{
    glMatrixMode(GL_MODELVIEW);
    glLoadMatrixf(m.data());
}

void kaxDraw::MulProjectionMatrix(kadMatrix44 const &m)
{
    on_projection([&] { glMultMatrixf(m.data()); });
}

void kaxDraw::MulLookatMatrix(kadMatrix44 const &m)
{
    glMatrixMode(GL_MODELVIEW);
    glMultMatrixf(m.data());
}

void kaxDraw::GetProjectionMatrix(kadMatrix44 &m) const
{
    // Queried by name, so the selected matrix stack does not matter and is not changed.
    glGetFloatv(GL_PROJECTION_MATRIX, m.data());
}

void kaxDraw::GetLookatMatrix(kadMatrix44 &m) const
{
    glGetFloatv(GL_MODELVIEW_MATRIX, m.data());
}

void kaxDraw::SetProjectionIdentity()
{
    on_projection([] { glLoadIdentity(); });
}

void kaxDraw::SetLookatIdentity()
{
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

void kaxDraw::PushProjectionMatrix()
{
    on_projection([] { glPushMatrix(); });
}

void kaxDraw::PopProjectionMatrix()
{
    on_projection([] { glPopMatrix(); });
}

void kaxDraw::PushLookatMatrix()
{
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
}

void kaxDraw::PopLookatMatrix()
{
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
}

void kaxDraw::SetOrthoMatrix(double left, double right, double bottom, double top, double zNear, double zFar)
{
    on_projection([&] {
        // glOrtho multiplies the current matrix, so without the identity each call would build on
        // the projection before it. The frustum and perspective setters reset for the same reason.
        glLoadIdentity();
        glOrtho(left, right, bottom, top, zNear, zFar);
    });
}

void kaxDraw::SetFrustumMatrix(double left, double right, double bottom, double top, double zNear, double zFar)
{
    on_projection([&] {
        glLoadIdentity();
        glFrustum(left, right, bottom, top, zNear, zFar);
    });
}

void kaxDraw::SetPerspectiveMatrix(double fovy, double aspect, double zNear, double zFar)
{
    on_projection([&] {
        glLoadIdentity();
        gluPerspective(fovy, aspect, zNear, zFar);
    });
}

// Pushes the box's placement onto the modelview stack; each call needs a matching RemoveMatrix. A
// scale also alters the length of normals: scaling by 2 halves them, which would darken lit faces,
// so normalizing is switched on with it.
void kaxDraw::SetBoxMatrix(kadMatrix44 const &box, kadMatrix44 const *scale)
{
    glPushMatrix();
    glMultMatrixf(box.data());
    if (scale) {
        glMultMatrixf(scale->data());
        glEnable(GL_NORMALIZE);
    }
}

void kaxDraw::RemoveMatrix()
{
    glPopMatrix();
    if (glIsEnabled(GL_NORMALIZE))
        glDisable(GL_NORMALIZE);
}

// ---------------------------------------------------------------------------------------------
// Frames and picking

void kaxDraw::Draw()
{
    if (g_link.draw_frame)
        g_link.draw_frame(*this);
}

// Each frame starts from known state, since other contexts may have left anything behind in the
// same OpenGL context. The order matters in places: culling is enabled before its side is chosen,
// and depth writing before the depth buffer is cleared.
void kaxDraw::InitDraw()
{
    kaxDrawWindowInfo info;
    if (m_window && g_link.window_info)
        g_link.window_info(m_window, info);

    // Reading the error takes a pending one off, so that it is not blamed on this frame.
    glGetError();
    m_primitive = PRIM_NONE;
    // The list space is looked up again by the first cached drawing or kept walk of the frame.
    m_listSpace = kSpaceUnknown;
    // glClear obeys the depth mask, so a mask left off by earlier drawing would keep the old
    // depths.
    glDepthMask(GL_TRUE);
    glDepthRange(0.00001, 1.0);
    glRenderMode(GL_RENDER);

    glShadeModel(GL_SMOOTH);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glEnable(GL_COLOR_MATERIAL);
    glDisable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDisable(GL_NORMALIZE);
    glEnable(GL_DITHER);
    glColorMaterial(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE);
    glFrontFace(GL_CCW);
    glCullFace(GL_BACK);
    SetEnableCullFace(true);

    glLineWidth(1.0f);
    glPointSize(5.0f);
    // Rows of pixel data are packed without padding. The 8-pixel-wide font glyphs have one byte a
    // row, which the default alignment of 4 would read as four.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glDisable(GL_LINE_STIPPLE);
    glDisable(GL_POLYGON_STIPPLE);

    glEnable(GL_LIGHTING);
    // Eight is the number of lights OpenGL guarantees, and their constants follow one another from
    // GL_LIGHT0. Lights from an earlier frame would otherwise still shine.
    for (int i = 0; i < 8; ++i)
        glDisable(GL_LIGHT0 + i);
    glDisable(GL_LIGHTING);

    SetProjectionIdentity();
    SetLookatIdentity();
    glViewport(0, 0, info.width, info.height);

    SetEnableTexCoord(m_textureMode);
    // Fragments with zero alpha are dropped completely, so they leave no depth that would hide
    // what is drawn behind them later.
    glAlphaFunc(GL_NOTEQUAL, 0.0f);
    glEnable(GL_ALPHA_TEST);

    glClearDepth(1.0);
    glClear(GL_DEPTH_BUFFER_BIT);
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glClear(GL_COLOR_BUFFER_BIT);

    // Comes after SetEnableCullFace(true), because a window mode of 1 or -1 picks just the side,
    // while 0 switches culling off again.
    SetFaceMode(info.drawFaceMode);

    // Textures are freed and loaded here because both need the OpenGL context current. Queued
    // names of kNone were not given by OpenGL and are skipped.
    if (kaxTextureManager *tm = textureManager()) {
        unsigned n = tm->LengthDeleteTexture();
        if (n) {
            for (unsigned i = 0; i < n; ++i) {
                GLuint name = tm->DeleteTextureAt(i);
                if (name != static_cast<GLuint>(kNone))
                    glDeleteTextures(1, &name);
            }
            tm->ResetDeletTexure();
        }
        for (unsigned i = 0; i < tm->LengthTextureArray(); ++i) {
            kaxTextureData *t = tm->TexDataAt(i);
            if (!t || !t->IsUntreated())
                continue;
            // A texture that already has a name is loaded again under the same one; a new name is
            // generated just for a texture without one.
            GLuint name = t->GetListID();
            if (name == static_cast<GLuint>(kNone))
                glGenTextures(1, &name);
            glBindTexture(GL_TEXTURE_2D, name);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
            // OpenGL's default minifying filter expects mipmaps, and a texture with one level
            // would then count as incomplete and not be applied.
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
            glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
            registTexture(*t);
            t->SetListID(name);
            t->Complete();
        }
        glBindTexture(GL_TEXTURE_2D, 0);
    }

    kaxDrawFog fog;
    if (m_window && g_link.scene_fog && g_link.scene_fog(m_window, fog)) {
        // Values out of range fall back instead of reaching OpenGL: mode 5 becomes 0 (no fog),
        // density -2 becomes 0 and hint 7 becomes 0 (GL_DONT_CARE).
        int mode = fog.mode < 0 || fog.mode > 3 ? 0 : fog.mode;
        int density = fog.density < 0 ? 0 : fog.density;
        int hint = fog.hint < 0 || fog.hint > 2 ? 0 : fog.hint;
        if (mode != 0) {
            glEnable(GL_FOG);
            // Linear fog uses the start and end distances; modes 2 and 3 use the density alone.
            if (mode == 1) {
                glFogi(GL_FOG_MODE, GL_LINEAR);
                glFogf(GL_FOG_START, static_cast<float>(fog.start));
                glFogf(GL_FOG_END, static_cast<float>(fog.end));
            } else {
                glFogi(GL_FOG_MODE, mode == 2 ? GL_EXP : GL_EXP2);
                glFogf(GL_FOG_DENSITY, static_cast<float>(density));
            }
            GLenum const hints[3] = {GL_DONT_CARE, GL_FASTEST, GL_NICEST};
            glHint(GL_FOG_HINT, hints[hint]);
            glFogfv(GL_FOG_COLOR, fog.color.data());
        }
    }
}

// Sets up depth, culling and matrices as a frame does, but clears just the depth buffer and loads
// no textures or fog. Draw mode 0 leaves materials, normals and texture coordinates out of the
// shapes' drawing. Both matrices end as identity, so the picking view has to be set afterwards.
void kaxDraw::InitPick()
{
    kaxDrawWindowInfo info;
    if (m_window && g_link.window_info)
        g_link.window_info(m_window, info);
    glShadeModel(GL_FLAT);
    m_primitive = PRIM_NONE;
    m_listSpace = kSpaceUnknown;
    glDepthMask(GL_TRUE);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDepthRange(0.00001, 1.0);
    glDisable(GL_BLEND);
    glDisable(GL_LINE_STIPPLE);
    glDisable(GL_POLYGON_STIPPLE);
    glDisable(GL_LIGHTING);
    glClearDepth(1.0);
    glClear(GL_DEPTH_BUFFER_BIT);
    SetColor(1.0f, 1.0f, 1.0f);
    glDisable(GL_LIGHTING);
    SetEnableCullFace(true);
    SetFaceMode(info.pickFaceMode);
    glDisable(GL_NORMALIZE);
    SetProjectionIdentity();
    SetLookatIdentity();
    SetDrawMode(0);
}

// ---------------------------------------------------------------------------------------------
// Shapes

void kaxDraw::DrawShape(kaxShape &shape, KAX_DRAWMODE pass, bool wire)
{
    // Through the const table: a drawing is no change of the shape.
    bool textured = (m_drawMode & 4) != 0 && std::as_const(shape).TexCoords().GetLength() != 0;
    // Texturing stays on just for a shape that has texture coordinates. With mode 7 and a shape
    // without them, the mode is 3 during the pass and returns to 7 at the end.
    bool oldTex = SetEnableTexCoord(textured);
    switch (pass) {
    case KAX_DRAW_OPAQUE: {
        // With m_visible set, the opaque and transparent passes draw nothing and the wireframe
        // pass alone still draws.
        if (m_visible)
            break;
        bool culled = GetEnableCullFace();
        // A shape can switch culling off for itself but cannot switch it on when the context has
        // it off.
        SetEnableCullFace(shape.GetCullFace() && GetFaceMode() != KAX_FACE_NONE);
        if (m_wireFrame || wire) {
            // Outlines are drawn unlit, in their plain colour.
            SetEnableLight(false);
            shape.DrawWireFrame(*this, false);
            SetEnableLight(true);
        } else {
            shape.DrawRender(*this, true, false);
        }
        SetEnableCullFace(culled);
        break;
    }
    case KAX_DRAW_TRANSPARENT: {
        // Outline drawing has no transparent part; the opaque pass has already drawn the whole
        // outline.
        if (m_wireFrame || wire || m_visible)
            break;
        bool culled = GetEnableCullFace();
        bool noFaceMode = GetFaceMode() == KAX_FACE_NONE;
        SetEnableCullFace(true);
        if (noFaceMode)
            SetFaceMode(1);
        shape.DrawRender(*this, false, false);
        // Faces seen from both sides are drawn in two rounds with opposite sides culled, so front
        // and back faces do not mix within one round. With no face mode the side goes 1, -1, and 0
        // then switches culling off again; with mode 1 and an unculled shape it goes 1, -1, 1.
        if (noFaceMode || !shape.GetCullFace()) {
            int mode = GetFaceMode();
            SetFaceMode(-mode);
            shape.DrawRender(*this, false, false);
            SetFaceMode(noFaceMode ? 0 : mode);
        }
        SetEnableCullFace(culled);
        break;
    }
    case KAX_DRAW_WIREFRAME: {
        // The outline takes the colour the caller has set, since materials are off. Each switch is
        // put back from its own old value.
        bool blend = SetEnableBlend(false);
        bool material = SetEnableMaterial(false);
        bool normal = SetEnableNormal(false);
        bool tex = SetEnableTexCoord(false);
        shape.DrawWireFrame(*this, true);
        SetEnableBlend(blend);
        SetEnableMaterial(material);
        SetEnableNormal(normal);
        SetEnableTexCoord(tex);
        break;
    }
    default:
        break;
    }
    SetEnableTexCoord(oldTex);
}

void kaxDraw::DrawCached(kaxDrawCache &cache, unsigned kind, unsigned long long revision,
                         void (*fn)(void *, kaxDraw &), void *arg)
{
    // Drawing that depends on state the key does not hold goes directly. Revision 0 does too,
    // since it marks an entry whose list is not usable.
    bool const direct = m_primitive != PRIM_NONE || m_texture || (m_drawMode & 4) != 0 ||
                        m_postDraw != &kaxDraw::PostDrawHi || revision == 0;
    if (!direct && m_listSpace == kSpaceUnknown) {
        unsigned space = 0;
        m_listSpace = kaxDrawCache::CurrentSpace(space) ? static_cast<int>(space) : kSpaceNone;
    }
    if (direct || m_listSpace < 0) {
        fn(arg, *this);
        return;
    }
    unsigned const space = static_cast<unsigned>(m_listSpace);
    // The way of drawing and the draw mode share one number: kind 2 in mode 3 gives 19.
    unsigned const key = (kind << 3) | (m_drawMode & 7);
    // Without materials the drawing neither reads nor sets the current material.
    unsigned const start = (m_drawMode & 1) ? m_materialID : kNone;
    kaxDrawCache::Entry *entry = cache.Find(space, key, start);
    // After a call OpenGL holds what the list left; the record follows where that is known.
    auto called = [this](kaxDrawCache::Entry const &e) {
        glCallList(e.list);
        m_primitive = PRIM_NONE;
        // The index is forgotten after a call, so later drawing does not take a material for
        // current on the strength of the index. A cached drawing that follows directly also starts
        // from kNone and can share a list with others that do.
        m_materialID = kNone;
        if (e.lastMaterial != kNone && e.lastMaterial < LengthMaterial())
            setMaterialRecord((*m_materials)[e.lastMaterial]);
        if (e.colour == kaxDrawCache::Entry::kChanged ||
            (e.colour == kaxDrawCache::Entry::kLastMaterial && e.lastMaterial >= LengthMaterial()))
            m_materialKnown = false;
    };
    if (entry && entry->revision == revision) {
        called(*entry);
        return;
    }
    // A list cannot be made while another one is: the caller's list takes the drawing itself.
    GLint compiling = 0;
    // Asked after the lookup, so a usable list costs no read back from OpenGL. A kept walk counts
    // as a list being made.
    glGetIntegerv(GL_LIST_INDEX, &compiling);
    if (compiling != 0) {
        fn(arg, *this);
        return;
    }
    if (!entry) {
        kaxDrawCache::Entry fresh;
        fresh.space = space;
        fresh.key = key;
        fresh.startMaterial = start;
        // With no list name to be had, the shape is still drawn and no entry is added.
        fresh.list = kaxDrawCache::NewList(space);
        if (fresh.list == 0) {
            fn(arg, *this);
            return;
        }
        // The pointer has to last while `fn` runs. A nested DrawCached cannot add an entry
        // meanwhile, because it finds a list being made.
        entry = &cache.Add(fresh);
    }
    // Cleared before the list is made again: if `fn` throws, the entry matches no later drawing
    // and the list is made anew next time.
    entry->revision = 0;
    // The counts before the drawing show afterwards whether it applied materials or changed
    // colours.
    unsigned const sets = m_materialSets;
    unsigned const changes = m_colourChanges;
    // Made, then called: Mesa drops the closing edge of a line loop it draws while compiling.
    glNewList(entry->list, GL_COMPILE);
    m_compiling = true;
    // While compiling, OpenGL records commands without carrying them out, so no material may be
    // skipped as already set.
    m_materialKnown = false;
    try {
        fn(arg, *this);
    } catch (...) {
        m_compiling = false;
        end();
        glEndList();
        m_materialID = kNone;
        throw;
    }
    m_compiling = false;
    end();
    glEndList();
    entry->revision = revision;
    entry->lastMaterial = m_materialSets != sets ? m_lastMaterial : kNone;
    // With 10 changes before and 12 after, a count of 12 at the last indexed material means that
    // material set the final colour. A count of 11 means something changed the colour after it,
    // and the result is recorded as unknown.
    if (m_colourChanges == changes)
        entry->colour = kaxDrawCache::Entry::kUntouched;
    else if (entry->lastMaterial != kNone && m_colourChangesAtMaterial == m_colourChanges)
        entry->colour = kaxDrawCache::Entry::kLastMaterial;
    else
        entry->colour = kaxDrawCache::Entry::kChanged;
    // Compiling put nothing on the screen, so the new list is called here to draw the shape.
    called(*entry);
}

// Answers false without writing `space` or `state` when a walk cannot be kept. Being already
// inside a kept walk is one such case, so kept walks do not nest.
bool kaxDraw::KeepableWalk(unsigned &space, unsigned &state)
{
    if (!m_materialTrusted || m_foreign != 0 || m_primitive != PRIM_NONE || m_compiling || m_keptList != 0 ||
        m_texture || m_postDraw != &kaxDraw::PostDrawHi)
        return false;
    if (m_listSpace == kSpaceUnknown) {
        unsigned found = 0;
        m_listSpace = kaxDrawCache::CurrentSpace(found) ? static_cast<int>(found) : kSpaceNone;
    }
    GLint compiling = 0;
    glGetIntegerv(GL_LIST_INDEX, &compiling);
    if (m_listSpace < 0 || compiling != 0)
        return false;
    space = static_cast<unsigned>(m_listSpace);
    // What the walk reads back from OpenGL: culling, the culled side and two-sided lighting for the
    // faces and their passes, lighting and blending around outlines and passes, normalizing after
    // scaled boxes.
    GLint cullMode = GL_BACK, twoSide = 0;
    glGetIntegerv(GL_CULL_FACE_MODE, &cullMode);
    glGetIntegerv(GL_LIGHT_MODEL_TWO_SIDE, &twoSide);
    unsigned const side = cullMode == GL_BACK ? 0u : cullMode == GL_FRONT ? 1u : 2u;
    // Packs whatever could make the same walk draw differently, so lists match just under equal
    // numbers. Mode 3 with back-face culling and lighting on, the rest off, gives 3 + 32 + 512 =
    // 547. The side takes two bits, where 2 means that both sides are culled.
    state = (m_drawMode & 7) | (m_visible ? 1u << 3 : 0u) | (m_wireFrame ? 1u << 4 : 0u) |
            (glIsEnabled(GL_CULL_FACE) ? 1u << 5 : 0u) | (side << 6) | (twoSide != 0 ? 1u << 8 : 0u) |
            (glIsEnabled(GL_LIGHTING) ? 1u << 9 : 0u) | (glIsEnabled(GL_BLEND) ? 1u << 10 : 0u) |
            (glIsEnabled(GL_NORMALIZE) ? 1u << 11 : 0u);
    m_materialID = kNone;
    m_materialKnown = false;
    return true;
}

// `list` must be a real list name: 0 in m_keptList means that no walk is being kept. EndKeptWalk
// has to follow, or later drawing goes on being recorded.
void kaxDraw::StartKeptWalk(unsigned list)
{
    // Made and drawn at once: the walk reads back the switches it sets as it goes.
    glNewList(list, GL_COMPILE_AND_EXECUTE);
    m_keptList = list;
    m_materialID = kNone;
    m_materialKnown = false;
}

void kaxDraw::EndKeptWalk(KeptEnd &left)
{
    // A walk that left a primitive open would leave it open on every call: it is closed here.
    end();
    glEndList();
    m_keptList = 0;
    // The record is taken after the walk has ended, so it describes what OpenGL holds once the
    // list has run.
    left.material = m_material;
    left.materialID = m_materialID;
    left.known = m_materialKnown;
}

// `left` must come from the EndKeptWalk of this same list. The list changes OpenGL's material
// without passing through this context, and a record that did not match would make later drawing
// skip materials it needs.
void kaxDraw::CallKeptWalk(unsigned list, KeptEnd const &left)
{
    glCallList(list);
    ++m_keptCalls;
    m_primitive = PRIM_NONE;
    setMaterialRecord(left.material);
    m_materialID = left.materialID;
    m_materialKnown = left.known;
}

// This and the next two hand over to the shape directly, without DrawShape's handling of texture,
// culling and lighting, so the modes the caller has set apply.
void kaxDraw::DrawFace(kaxShape &shape, unsigned face, bool wire)
{
    shape.DrawFace(*this, face, wire);
}

void kaxDraw::DrawLine(kaxShape &shape, unsigned vertex, unsigned vertex2, bool highlight)
{
    shape.DrawLine(*this, vertex, vertex2, highlight);
}

void kaxDraw::DrawPoint(kaxShape &shape, unsigned vertex, bool highlight)
{
    shape.DrawPoint(*this, vertex, highlight);
}
