#pragma once
// The OpenGL drawing context handed to every draw call of the kernel. A kernel window makes one
// for each frame with its OpenGL context current; the pick manager makes one for a picking pass.
// It owns no window and no OpenGL context: it keeps only the per-frame state of immediate-mode
// drawing (current material and texture, the open primitive, the tables of the shape being
// drawn, the attached lights and the table of drawing functions chosen by the draw mode).
#include "kadColor.h"
#include "kadMatrix44.h"
#include "kadPoint.h"
#include "kadPosition.h"
#include "kadTuple4.h"
#include "kadVector3.h"
#include "katArray.h"
#include "katPtrArray.h"
#include "kaxDrawMode.h"
#include "kaxLight.h"
#include "kaxMaterial.h"
#include "kaxVertex.h"

class kaxCoreKernel;
class kaxDrawCache;
class kaxDrawObject;
class kaxFont;
class kaxPolygon;
class kaxPrivateBitmap;
class kaxQuad;
class kaxShape;
class kaxTextureData;
class kaxTextureManager;
class kaxTriangle;
class kaxWindow;
class kaxDraw;

enum KAX_FACEMODE { KAX_FACE_FRONT_CULLED = -1, KAX_FACE_NONE = 0, KAX_FACE_BACK_CULLED = 1 };
using KAX_POLYGONMODE = unsigned int; // OpenGL's polygon-mode values unchanged
enum KAX_H_OFFSET { KAX_H_OFFSET_NONE = 0, KAX_H_OFFSET_CENTER = 1, KAX_H_OFFSET_FULL = 2 };
enum KAX_V_OFFSET { KAX_V_OFFSET_NONE = 0, KAX_V_OFFSET_CENTER = 1, KAX_V_OFFSET_FULL = 2 };

// What a context reads of its window when it is made and when a frame or picking pass starts.
struct kaxDrawWindowInfo {
    bool visible = false;
    bool wireFrame = false;
    bool displayFocus = false;
    bool groupFocus = false;
    bool textureMode = false;
    int width = 0;
    int height = 0;
    int drawFaceMode = 1;
    int pickFaceMode = 1;
};

// Fog of a scene, from its slots "FogMode", "FogStart", "FogEnd", "FogDensity", "FogColor" and
// "FogHint" (mode, density and hint as the integer values of their numbers).
struct kaxDrawFog {
    int mode = 0;
    double start = 0.0;
    double end = 0.0;
    int density = 0;
    int hint = 0;
    kadColor color;
};

// The box layer above the shapes installs what a context needs of windows, kernels and scenes;
// without it a context has default options, no fog and draws no frame.
struct kaxDrawLink {
    void (*window_info)(kaxWindow const *window, kaxDrawWindowInfo &info) = nullptr;
    // Draw's walk over the window's scene box, stored box, selection and focus.
    void (*draw_frame)(kaxDraw &draw) = nullptr;
    // The fog slots of the window's scene box; false when one is missing or of another type.
    bool (*scene_fog)(kaxWindow const *window, kaxDrawFog &fog) = nullptr;
    kaxFont const *(*default_font)(kaxCoreKernel *kernel) = nullptr;
};
void kaxSetDrawLink(kaxDrawLink const &link);
kaxDrawLink const &kaxRefDrawLink();

class kaxDraw {
public:
    static constexpr unsigned kNone = static_cast<unsigned>(-1);
    // Ends the open primitive after every indexed draw; read by the constructor only.
    static bool _low_spec_mode;

    explicit kaxDraw(kaxWindow *window = nullptr);
    virtual ~kaxDraw();
    kaxDraw(kaxDraw const &) = delete;
    kaxDraw &operator=(kaxDraw const &) = delete;

    void SetKernel(kaxCoreKernel *kernel) { m_kernel = kernel; }
    kaxCoreKernel *RefKernel() const { return m_kernel; }
    kaxWindow *RefWindow() const { return m_window; }

    // Frame options; each setter answers the previous value.
    bool SetVisibleMode(bool on) { return exchange(m_visible, on); }
    bool GetVisibleMode() const { return m_visible; }
    bool SetWireFrameMode(bool on) { return exchange(m_wireFrame, on); }
    bool GetWireFrameMode() const { return m_wireFrame; }
    bool SetDisplayFocusMode(bool on) { return exchange(m_displayFocus, on); }
    bool GetDisplayFocusMode() const { return m_displayFocus; }
    bool SetGroupFocusMode(bool on) { return exchange(m_groupFocus, on); }
    bool GetGroupFocusMode() const { return m_groupFocus; }

    bool SetEnableCullFace(bool on);
    bool GetEnableCullFace() const;
    KAX_FACEMODE GetFaceMode() const;
    KAX_FACEMODE SetFaceMode(int mode);

    unsigned SetDrawMode(unsigned mode);
    unsigned GetDrawMode() const { return m_drawMode; }
    bool SetEnableMaterial(bool on) { return set_mode_bit(1, on); }
    bool SetEnableNormal(bool on) { return set_mode_bit(2, on); }
    bool SetEnableTexCoord(bool on) { return set_mode_bit(4, on); }
    bool GetEnableMaterial() const { return (m_drawMode & 1) != 0; }
    bool GetEnableNormal() const { return (m_drawMode & 2) != 0; }
    bool GetEnableTexCoord() const { return (m_drawMode & 4) != 0; }
    unsigned SetCurrentMaterialID(unsigned id) { return exchange(m_materialID, id); }
    unsigned GetCurrentMaterialID() const { return m_materialID; }

    bool SetEnableLight(bool on);
    bool GetEnableLight() const;
    bool SetEnableBlend(bool on);
    bool GetEnableBlend() const;
    bool SetEnableLineStipple(bool on);
    bool GetEnableLineStipple() const;
    bool SetEnablePolygonStipple(bool on);
    bool GetEnablePolygonStipple() const;
    bool SetEnableDepthTest(bool on);
    bool GetEnableDepthTest() const;
    bool SetEnableAutoNormalize(bool on);
    bool GetEnableAutoNormalize() const;

    bool SetEnableSmooth(bool on);
    bool GetEnableSmooth() const;
    KAX_POLYGONMODE SetPolygonMode(KAX_POLYGONMODE mode);
    KAX_POLYGONMODE GetPolygonMode() const;
    float SetPointSize(float size);
    float GetPointSize() const;
    float SetLineWidth(float width);
    float GetLineWidth() const;
    void SetLineStipple(unsigned short pattern, unsigned char repeat);
    unsigned short GetLineStipplePattern() const;
    unsigned char GetLineStippleRepeat() const;
    void SetPolygonStipple(unsigned char const *mask);
    void GetPolygonStipple(unsigned char *mask) const;

    void SetProjectionMatrix(kadMatrix44 const &m);
    void SetLookatMatrix(kadMatrix44 const &m);
    void MulProjectionMatrix(kadMatrix44 const &m);
    void MulLookatMatrix(kadMatrix44 const &m);
    void GetProjectionMatrix(kadMatrix44 &m) const;
    void GetLookatMatrix(kadMatrix44 &m) const;
    void SetProjectionIdentity();
    void SetLookatIdentity();
    void PushProjectionMatrix();
    void PopProjectionMatrix();
    void PushLookatMatrix();
    void PopLookatMatrix();
    void SetOrthoMatrix(double left, double right, double bottom, double top, double zNear, double zFar);
    void SetFrustumMatrix(double left, double right, double bottom, double top, double zNear, double zFar);
    void SetPerspectiveMatrix(double fovy, double aspect, double zNear, double zFar);
    void SetBoxMatrix(kadMatrix44 const &box, kadMatrix44 const *scale = nullptr);
    void RemoveMatrix();

    // Within a frame's walk over the scene, a material equal to the one OpenGL holds from this
    // context is not sent again. The walk says where that holds: `TrustMaterial` for its own
    // stretch (anything else that draws between boxes ends the trust), `EnterForeign` and
    // `LeaveForeign` around code not of the kernel that may change OpenGL's state behind this
    // context; nothing is skipped while such code runs.
    void TrustMaterial(bool on);
    void EnterForeign();
    void LeaveForeign();

    // A stretch of the frame's walk kept as one display list, called in later frames instead of
    // walking again (the box layer decides when the boxes are unchanged). The walk depends on the
    // switches it reads back from OpenGL and on this context's modes: `KeepableWalk` answers them
    // as `state`, with the list space, where a walk may be kept now (within the trusted walk,
    // outside foreign code, primitives and lists being made, with no texture bound, not in the
    // low-spec mode), and then forgets the current material so that what follows assumes none.
    // Shapes drawn with textures are not for keeping: the caller leaves them out.
    struct KeptEnd {
        kaxMaterial material;
        unsigned materialID = kNone;
        bool known = false;
    };
    bool KeepableWalk(unsigned &space, unsigned &state);
    // Makes `list` from the walk that follows while drawing it, then ends it; `left` gets the
    // material record the walk left.
    void StartKeptWalk(unsigned list);
    void EndKeptWalk(KeptEnd &left);
    // Calls a kept list; the context then records what the walk left.
    void CallKeptWalk(unsigned list, KeptEnd const &left);
    // How many kept walks this context has called.
    unsigned KeptWalksCalled() const { return m_keptCalls; }
    // Tells this context from every other one made in the process.
    unsigned long long GetSerial() const { return m_serial; }

    // A whole frame of the window (through the box layer), and the set-up of a picking pass.
    void Draw();
    void InitPick();
    // Sets up a frame: state, viewport, textures of the kernel and fog.
    void InitDraw();

    void DrawShape(kaxShape &shape, KAX_DRAWMODE pass, bool wire);
    // Draws as `fn` does (through this context, with the tables of one shape lent, ending with
    // End), from a display list of `cache` where one of this way of drawing (`kind`, draw mode
    // and current material) was made at the owner's change count `revision`; otherwise `fn`
    // draws and the list is made from it. What the context records afterwards is the same either
    // way. Textures, the low-spec mode, an open primitive or no list space draw directly.
    void DrawCached(kaxDrawCache &cache, unsigned kind, unsigned long long revision, void (*fn)(void *, kaxDraw &),
                    void *arg);
    void DrawFace(kaxShape &shape, unsigned face, bool wire);
    void DrawLine(kaxShape &shape, unsigned vertex, unsigned vertex2, bool highlight);
    void DrawPoint(kaxShape &shape, unsigned vertex, bool highlight);

    // Tables of the shape being drawn (not owned); each setter answers the previous table.
    katArray<kadPosition> *SetPositionArray(katArray<kadPosition> *a) { return exchange(m_positions, a); }
    katArray<kadVector3> *SetNormalArray(katArray<kadVector3> *a) { return exchange(m_normals, a); }
    katArray<kadPoint> *SetTexCoordArray(katArray<kadPoint> *a) { return exchange(m_texCoords, a); }
    katArray<kaxVertex> *SetVertexArray(katArray<kaxVertex> *a) { return exchange(m_vertices, a); }
    katArray<kaxMaterial> *SetMaterialArray(katArray<kaxMaterial> *a) { return exchange(m_materials, a); }
    katPtrArray<kaxDrawObject> *SetDObjArray(katPtrArray<kaxDrawObject> *a) { return exchange(m_objects, a); }
    // Elements; an index at or past the table's length (or a missing table) throws the integer 0.
    kadPosition const &PositionAt(unsigned i) const { return table(m_positions).At(i); }
    kadVector3 const &NormalAt(unsigned i) const { return table(m_normals).At(i); }
    kadPoint const &TexCoordAt(unsigned i) const { return table(m_texCoords).At(i); }
    kaxVertex const &VertexAt(unsigned i) const { return table(m_vertices).At(i); }
    kaxMaterial const &MaterialAt(unsigned i) const { return table(m_materials).At(i); }
    kaxDrawObject *DrawObjectAt(unsigned i) const;
    unsigned LengthPosition() const { return m_positions ? m_positions->GetLength() : 0; }
    unsigned LengthNormal() const { return m_normals ? m_normals->GetLength() : 0; }
    unsigned LengthTexCoord() const { return m_texCoords ? m_texCoords->GetLength() : 0; }
    unsigned LengthVertex() const { return m_vertices ? m_vertices->GetLength() : 0; }
    unsigned LengthMaterial() const { return m_materials ? m_materials->GetLength() : 0; }
    unsigned LengthDrawObject() const;

    void DrawIndexedPoint(unsigned vertex, unsigned material);
    void DrawIndexedLine(unsigned vertex, unsigned vertex2, unsigned material);
    void DrawIndexedTriangle(kaxTriangle const &face);
    void DrawIndexedQuad(kaxQuad const &face);
    void DrawIndexedPolygon(kaxPolygon const &face);
    void DrawIndexedLineLoop(kaxPolygon const &face);

    // Immediate drawing.
    void BeginPoints() { (this->*m_startPoints)(); }
    void BeginLines() { (this->*m_startLines)(); }
    void BeginTriangles() { (this->*m_startTriangles)(); }
    void BeginQuads() { (this->*m_startQuads)(); }
    void BeginPolygon() { (this->*m_startPolygon)(); }
    void BeginLineLoop() { (this->*m_startLineLoop)(); }
    void End();
    // A quad over the whole view in the current projection and view matrices (identity for a
    // background), `top` along its upper edge and `bottom` along its lower one; no culling or
    // blending while it is drawn, blending on again afterwards.
    void DrawGradientQuad(kadColor const &top, kadColor const &bottom);
    void SetPosition(kadPosition const &p);
    void SetPosition(float x, float y, float z);
    void SetPosition(float const *p);
    void SetNormal(kadVector3 const &n);
    void SetNormal(float x, float y, float z);
    void SetNormal(float const *n);
    void SetTexCoord(kadPoint const &t);
    void SetTexCoord(float s, float t);
    void SetTexCoord(float const *t);
    void SetVertex(kadPosition const &p);
    void SetVertex(kadPosition const &p, kaxMaterial const &m);
    void SetVertex(kadPosition const &p, kadVector3 const &n);
    void SetVertex(kadPosition const &p, kadPoint const &t);
    void SetVertex(kadPosition const &p, kaxMaterial const &m, kadVector3 const &n);
    void SetVertex(kadPosition const &p, kaxMaterial const &m, kadPoint const &t);
    void SetVertex(kadPosition const &p, kadVector3 const &n, kadPoint const &t);
    void SetVertex(kadPosition const &p, kaxMaterial const &m, kadVector3 const &n, kadPoint const &t);
    void DrawPoint(kadPosition const &p);
    void DrawLine(kadPosition const *p);
    void DrawPoints(kadPosition const *p, unsigned count);
    void DrawLines(kadPosition const *p, unsigned segments);
    void DrawLineLoop(kadPosition const *p, unsigned count);
    void DrawTriangle(kadPosition const *p, kadVector3 const *normal = nullptr);
    void DrawTriangles(kadPosition const *p, unsigned count, kadVector3 const *normal = nullptr);
    void DrawQuad(kadPosition const *p, kadVector3 const *normal = nullptr);
    void DrawQuads(kadPosition const *p, unsigned count, kadVector3 const *normal = nullptr);
    void DrawPolygon(kadPosition const *p, unsigned count, kadVector3 const *normal = nullptr);

    // Bitmaps and text at a 3-D position.
    void DrawBitmap(kadPosition const &p, kaxPrivateBitmap const &bitmap, int hOffset, int vOffset);
    void DrawText(kadPosition const &p, char const *text, int hOffset, int vOffset);
    void DrawMBText(kadPosition const &p, char const *text, int hOffset, int vOffset, kaxFont const *font = nullptr);

    // Materials and colours.
    void SetMaterial(kaxMaterial const &m);
    kaxMaterial const &GetMaterial() const { return m_material; }
    void SetColor(kadColor const &c);
    void SetColor(float r, float g, float b, float a = 1.0f);
    void SetColor(float const *c);
    kadColor const &GetColor() const { return m_material.GetColor(); }
    void SetSpecular(kadColor const &c);
    void SetSpecular(float r, float g, float b, float a = 1.0f);
    void SetSpecular(float const *c);
    kadColor const &GetSpecular() const { return m_material.GetSpecular(); }
    void SetEmission(kadColor const &c);
    void SetEmission(float r, float g, float b, float a = 1.0f);
    void SetEmission(float const *c);
    kadColor const &GetEmission() const { return m_material.GetEmission(); }
    void SetShininess(float s);
    float GetShininess() const { return m_material.GetShininess(); }
    bool IsOpaque(kaxDrawObject const &object) const;
    // Whether every material of the current table is opaque, and so is every object drawn with it.
    bool AllMaterialsOpaque() const;

    void SetTextureID(unsigned id);
    unsigned GetTextureID() const { return m_material.GetTextureID(); }
    kaxTextureData *RefCurrentTexture() const { return m_texture; }

    // Lights in 8 places; every operation on a place answers false for a bad or empty place.
    unsigned AttachLight(kaxLight const &light);
    bool DetachLight(unsigned place);
    bool SetLight(unsigned place, kaxLight const &light);
    bool SetAmbient(unsigned place, kadColor const &c);
    bool SetDiffuse(unsigned place, kadColor const &c);
    bool SetSpecular(unsigned place, kadColor const &c);
    bool SetPosition(unsigned place, kadTuple4 const &p);
    bool SetPositionMode(unsigned place, KAX_LIGHT_POS mode);
    bool SetSpotDirection(unsigned place, kadVector3 const &d);
    bool SetSpotExponent(unsigned place, float e);
    bool SetSpotCutoff(unsigned place, float c);
    bool SetAttenuation0(unsigned place, float a);
    bool SetAttenuation1(unsigned place, float a);
    bool SetAttenuation2(unsigned place, float a);
    bool SetLightSwitch(unsigned place, bool on);
    bool SetLightStyle(unsigned place, KAX_LIGHT_STYLE style);
    bool GetLight(unsigned place, kaxLight &light) const;
    bool GetAmbient(unsigned place, kadColor &c) const;
    bool GetDiffuse(unsigned place, kadColor &c) const;
    bool GetSpecular(unsigned place, kadColor &c) const;
    bool GetPosition(unsigned place, kadTuple4 &p) const;
    bool GetPositionMode(unsigned place, KAX_LIGHT_POS &mode) const;
    bool GetSpotDirection(unsigned place, kadVector3 &d) const;
    bool GetSpotExponent(unsigned place, float &e) const;
    bool GetSpotCutoff(unsigned place, float &c) const;
    bool GetAttenuation0(unsigned place, float &a) const;
    bool GetAttenuation1(unsigned place, float &a) const;
    bool GetAttenuation2(unsigned place, float &a) const;
    bool GetLightStyle(unsigned place, KAX_LIGHT_STYLE &style) const;
    bool GetLightSwitch(unsigned place, bool &on) const;

    // The kind of the open glBegin: -1 none, 0 line loop, 1 points, 2 lines, 3 triangles,
    // 4 quads, 5 polygon.
    int GetOpenPrimitive() const { return m_primitive; }

    // The built-in 8x13 font: 13 rows a glyph, bottom row first, for the codes 32 to 126.
    static unsigned char const *FontGlyph(unsigned char c);

protected:
    enum Primitive { PRIM_NONE = -1, PRIM_LINE_LOOP = 0, PRIM_POINTS = 1, PRIM_LINES = 2, PRIM_TRIANGLES = 3,
                     PRIM_QUADS = 4, PRIM_POLYGON = 5 };
    using FaceFunc = void (kaxDraw::*)(kaxPolygon const &face);
    using PointFunc = void (kaxDraw::*)(unsigned vertex, unsigned material);
    using LineFunc = void (kaxDraw::*)(unsigned vertex, unsigned vertex2, unsigned material);
    using VoidFunc = void (kaxDraw::*)();
    using ColorFunc = void (kaxDraw::*)(kadColor const &c);
    using FloatFunc = void (kaxDraw::*)(float f);
    using NormalFunc = void (kaxDraw::*)(float const *n);
    using TexFunc = void (kaxDraw::*)(float s, float t);

    void setDrawFunc(unsigned mode);
    // Face drawing: the letters say what each vertex applies (material, normal, texture).
    template <bool M, bool N, bool T> void drawFace(kaxPolygon const &face);
    template <bool M, bool T> void drawPointVariant(unsigned vertex, unsigned material);
    template <bool M, bool T> void drawLineVariant(unsigned vertex, unsigned vertex2, unsigned material);
    template <bool M, bool T> void drawLineLoopVariant(kaxPolygon const &face);
    template <bool M, bool N, bool T> void setIndexedVertex(kaxVertex const &v, unsigned objectMaterial);
    void setNormalAt(unsigned id);
    void setTexCoordAt(unsigned id);
    void applyMaterialID(unsigned id);
    void chooseTexture(unsigned objectMaterial);
    bool startTriangle(kaxDrawObject const *object);

    void StartPointsHi() { begin(PRIM_POINTS); }
    void StartLinesHi() { begin(PRIM_LINES); }
    void StartTrianglesHi() { begin(PRIM_TRIANGLES); }
    void StartQuadsHi() { begin(PRIM_QUADS); }
    void StartPolygonHi() { begin(PRIM_POLYGON); }
    void StartLineLoopHi() { begin(PRIM_LINE_LOOP); }
    void StartPointsLow() { beginLow(PRIM_POINTS); }
    void StartLinesLow() { beginLow(PRIM_LINES); }
    void StartTrianglesLow() { beginLow(PRIM_TRIANGLES); }
    void StartQuadsLow() { beginLow(PRIM_QUADS); }
    void StartPolygonLow() { beginLow(PRIM_POLYGON); }
    void StartLineLoopLow() { beginLow(PRIM_LINE_LOOP); }
    void PostDrawHi() {}
    void PostDrawLow() { end(); }
    void begin(Primitive kind);
    void beginLow(Primitive kind);
    void end();

    void setColor(kadColor const &c);
    void setColor_NOP(kadColor const &) {}
    void setSpecular(kadColor const &c);
    void setSpecular_NOP(kadColor const &) {}
    void setEmission(kadColor const &c);
    void setEmission_NOP(kadColor const &) {}
    void setShininess(float s);
    void setShininess_NOP(float) {}
    void setNormal(float const *n);
    void setNormal_NOP(float const *) {}
    void setTexCoord(float s, float t);
    void setTexCoord_NOP(float, float) {}
    void setMaterial(kaxMaterial const &m);
    // What setMaterial records of a material with materials on, without drawing anything.
    void setMaterialRecord(kaxMaterial const &m);

    bool setWithTexture(unsigned id);
    bool setWithoutTexture(unsigned id = kNone);
    void _set_texture(kaxTextureData *data);
    void registTexture(kaxTextureData const &texture);

    void _set_light(unsigned place, kaxLight const &light);
    // The light's position and spot direction (those asked for), placed by its style.
    void _place_light_vectors(unsigned place, kaxLight const &light, bool position = true, bool direction = true);
    bool _check_light_attached(unsigned place) const { return place < 8 && m_lights[place]; }

    kaxTextureManager *textureManager() const;

private:
    template <typename T>
    static T exchange(T &slot, T value)
    {
        T old = slot;
        slot = value;
        return old;
    }
    template <typename A>
    static A const &table(A *a)
    {
        if (!a)
            throw 0;
        return *a;
    }
    bool set_mode_bit(unsigned bit, bool on);
    bool set_capability(unsigned cap, bool on);

    unsigned m_materialID = kNone;
    // Materials applied by index, for lists to learn which was last.
    unsigned m_materialSets = 0;
    unsigned m_lastMaterial = kNone;
    // Colour and material changes sent, and their count when a material was last applied by
    // index (applyMaterialID).
    unsigned m_colourChanges = 0;
    unsigned m_colourChangesAtMaterial = 0;
    // OpenGL's current colour, specular, emission and shininess are the record's (m_material):
    // only while trusted, outside foreign code, primitives and lists being made.
    bool m_materialKnown = false;
    bool m_materialTrusted = false;
    unsigned m_foreign = 0;
    bool m_compiling = false;
    // The kept walk being made (drawn at the same time), 0 when none.
    unsigned m_keptList = 0;
    unsigned m_keptCalls = 0;
    unsigned long long m_serial;
    void colourChanged();
    // The list space of the frame: unknown until the first cached drawing, none without lists.
    enum : int { kSpaceUnknown = -2, kSpaceNone = -1 };
    int m_listSpace = kSpaceUnknown;
    kaxTextureData *m_texture = nullptr;
    int m_primitive = PRIM_NONE;
    kaxCoreKernel *m_kernel = nullptr;
    kaxWindow *m_window;
    kaxLight *m_lights[8] = {};
    kaxMaterial m_material;
    katArray<kadPosition> *m_positions = nullptr;
    katArray<kadVector3> *m_normals = nullptr;
    katArray<kadPoint> *m_texCoords = nullptr;
    katArray<kaxVertex> *m_vertices = nullptr;
    katArray<kaxMaterial> *m_materials = nullptr;
    katPtrArray<kaxDrawObject> *m_objects = nullptr;
    PointFunc m_pointFunc = nullptr;
    LineFunc m_lineFunc = nullptr;
    FaceFunc m_triangleFunc = nullptr;
    FaceFunc m_quadFunc = nullptr;
    FaceFunc m_polygonFunc = nullptr;
    FaceFunc m_lineLoopFunc = nullptr;
    VoidFunc m_postDraw;
    VoidFunc m_startPoints;
    VoidFunc m_startLines;
    VoidFunc m_startTriangles;
    VoidFunc m_startQuads;
    VoidFunc m_startPolygon;
    VoidFunc m_startLineLoop;
    NormalFunc m_normalFunc = nullptr;
    TexFunc m_texCoordFunc = nullptr;
    ColorFunc m_colorFunc = nullptr;
    ColorFunc m_specularFunc = nullptr;
    ColorFunc m_emissionFunc = nullptr;
    FloatFunc m_shininessFunc = nullptr;
    unsigned m_drawMode = 3;
    bool m_visible = false;
    bool m_wireFrame = false;
    bool m_displayFocus = false;
    bool m_groupFocus = false;
    bool m_textureMode = false;
};
