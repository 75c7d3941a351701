// The drawing context's geometry: indexed drawing of draw objects with batching, the table of
// drawing functions the draw mode chooses, immediate drawing, bitmaps and the built-in font.
#include <GL/gl.h>

#include "kaxDraw.h"
#include "kaxPolygon.h"
#include "kaxPrivateBitmap.h"
#include "kaxTextureData.h"

namespace {

// Turns a homogeneous position into a plain point: (2, 4, 6, 2) becomes (1, 2, 3). A w of 0 is
// treated as 1, which keeps the division defined and returns x, y and z as they are.
kadVector3 point_of(kadPosition const &p)
{
    float w = p.W() != 0.0f ? p.W() : 1.0f;
    return kadVector3(p.X() / w, p.Y() / w, p.Z() / w);
}

// The turn at corner k: (p[k] - p[k-1]) x (p[k+1] - p[k]).
kadVector3 turn(kadPosition const &prev, kadPosition const &at, kadPosition const &next)
{
    // The result is not scaled to length 1: it is twice the area of the triangle prev, at, next,
    // so larger corners weigh more when turns are summed. Corners (0,0,0), (1,0,0), (1,1,0) give
    // (1,0,0) x (0,1,0) = (0,0,1), so counterclockwise corners point the normal at the viewer.
    // Three points on a line give zero.
    kadVector3 a = point_of(prev), b = point_of(at), c = point_of(next);
    return (b - a).Cross(c - b);
}

void emit(kadPosition const &p)
{
    // All four components go out, so OpenGL does the division by w itself; only the normals
    // computed here go through point_of.
    glVertex4fv(p.data());
}

} // namespace

kaxDrawObject *kaxDraw::DrawObjectAt(unsigned i) const
{
    // Throws an int, the type the indexed drawing functions below catch for a bad index. A loop
    // bounded by LengthDrawObject never gets here without a table, since the length is then 0.
    if (!m_objects)
        throw 0;
    return (*m_objects)[i];
}

unsigned kaxDraw::LengthDrawObject() const
{
    return m_objects ? m_objects->GetLength() : 0;
}

// Mode is a set of bits: 1 for materials, 2 for normals, 4 for texture. The function pointers must
// be chosen here before any DrawIndexed call or mode-dependent setter runs through them.
void kaxDraw::setDrawFunc(unsigned mode)
{
    bool M = mode & 1, N = mode & 2, T = mode & 4;
    // The order follows the mode bits, with materials changing fastest: mode 5 (materials and
    // texture) picks entry 5, drawFace<true, false, true>. Reordering the entries breaks that
    // match.
    static FaceFunc const triangles[8] = {
        &kaxDraw::drawFace<false, false, false>, &kaxDraw::drawFace<true, false, false>,
        &kaxDraw::drawFace<false, true, false>,  &kaxDraw::drawFace<true, true, false>,
        &kaxDraw::drawFace<false, false, true>,  &kaxDraw::drawFace<true, false, true>,
        &kaxDraw::drawFace<false, true, true>,   &kaxDraw::drawFace<true, true, true>};
    static PointFunc const points[4] = {&kaxDraw::drawPointVariant<false, false>, &kaxDraw::drawPointVariant<true, false>,
                                        &kaxDraw::drawPointVariant<false, true>, &kaxDraw::drawPointVariant<true, true>};
    static LineFunc const lines[4] = {&kaxDraw::drawLineVariant<false, false>, &kaxDraw::drawLineVariant<true, false>,
                                      &kaxDraw::drawLineVariant<false, true>, &kaxDraw::drawLineVariant<true, true>};
    static FaceFunc const loops[4] = {&kaxDraw::drawLineLoopVariant<false, false>,
                                      &kaxDraw::drawLineLoopVariant<true, false>,
                                      &kaxDraw::drawLineLoopVariant<false, true>,
                                      &kaxDraw::drawLineLoopVariant<true, true>};
    // Points and lines have no normal variant, so the normal bit is dropped and texture moves down
    // to bit 2: mode 6 (normals and texture) gives 2, the texture-only entry.
    unsigned mt = (M ? 1 : 0) + (T ? 2 : 0);
    // Triangles, quads and polygons share one function: it tells the kinds apart by corner count.
    m_triangleFunc = m_quadFunc = m_polygonFunc = triangles[mode & 7];
    m_pointFunc = points[mt];
    m_lineFunc = lines[mt];
    // Outlines have no normals; with materials and texture but no normals they take materials only.
    m_lineLoopFunc = (mode & 7) == 5 ? loops[1] : loops[mt];
    m_colorFunc = M ? &kaxDraw::setColor : &kaxDraw::setColor_NOP;
    m_specularFunc = M ? &kaxDraw::setSpecular : &kaxDraw::setSpecular_NOP;
    m_emissionFunc = M ? &kaxDraw::setEmission : &kaxDraw::setEmission_NOP;
    m_shininessFunc = M ? &kaxDraw::setShininess : &kaxDraw::setShininess_NOP;
    m_normalFunc = N ? &kaxDraw::setNormal : &kaxDraw::setNormal_NOP;
    m_texCoordFunc = T ? &kaxDraw::setTexCoord : &kaxDraw::setTexCoord_NOP;
}

// ---------------------------------------------------------------------------------------------
// Primitives

void kaxDraw::end()
{
    // glEnd without a matching glBegin is an OpenGL error, so a second call does nothing. The
    // material record is kept here; End also clears that.
    if (m_primitive != PRIM_NONE)
        glEnd();
    m_primitive = PRIM_NONE;
}

void kaxDraw::begin(Primitive kind)
{
    // glBegin may not be nested, so an open primitive is closed first. The table is indexed by the
    // enum value: the enumerators must keep this order, and PRIM_NONE must not be passed.
    end();
    static GLenum const modes[6] = {GL_LINE_LOOP, GL_POINTS, GL_LINES, GL_TRIANGLES, GL_QUADS, GL_POLYGON};
    m_primitive = kind;
    glBegin(modes[kind]);
}

void kaxDraw::beginLow(Primitive kind)
{
    begin(kind);
    // Runs after glBegin, so whatever SetMaterial sends must be legal inside a primitive, as
    // glColor and glMaterial are.
    SetMaterial(m_material);
}

void kaxDraw::End()
{
    // The primitive closes first because texture bindings and enables cannot change between
    // glBegin and glEnd. Forgetting the material id makes the next indexed vertex with a material
    // apply it anew, even if it is the same one.
    end();
    m_materialID = kNone;
    setWithoutTexture();
}

// Starts nothing itself: it tells whether the open triangle batch can take another face. A null
// object means materials do not matter. Otherwise the last applied material must be the face's
// own: if a face of material 3 ends on a vertex of material 5, the next face of material 3 opens a
// new batch. Faces without a material never join one.
bool kaxDraw::startTriangle(kaxDrawObject const *object)
{
    if (m_primitive != PRIM_TRIANGLES)
        return false;
    if (!object)
        return true;
    return m_materialID == object->GetMaterialID() && m_materialID != kNone;
}

// ---------------------------------------------------------------------------------------------
// Vertices

void kaxDraw::applyMaterialID(unsigned id)
{
    // Repeats are skipped, so a run of vertices with one material sends it once.
    if (id == m_materialID)
        return;
    // kNone is recorded but sends nothing, so OpenGL keeps the earlier material, and the next real
    // id counts as a change.
    m_materialID = id;
    if (id != kNone) {
        setMaterial(MaterialAt(id));
        ++m_materialSets;
        m_lastMaterial = id;
        // Taken after setMaterial, so changes counted during that call are included; a later
        // difference from m_colourChanges means the colour changed after this material.
        m_colourChangesAtMaterial = m_colourChanges;
    }
}

void kaxDraw::setNormalAt(unsigned id)
{
    // A vertex without a normal keeps OpenGL's current one, left by whatever set it last.
    if (id == kNone)
        return;
    glNormal3fv(NormalAt(id).data());
}

void kaxDraw::setTexCoordAt(unsigned id)
{
    if (id == kNone)
        return;
    kadPoint const &t = TexCoordAt(id);
    (this->*m_texCoordFunc)(t.X(), t.Y());
}

template <bool M, bool N, bool T>
void kaxDraw::setIndexedVertex(kaxVertex const &v, unsigned objectMaterial)
{
    // glVertex captures the current attributes, so material, normal and texture coordinate must
    // all come before emit. A vertex's own material wins over the object's: vertex material 7 in
    // an object of material 2 draws with 7.
    if (M) {
        unsigned id = v.GetMaterialID();
        applyMaterialID(id == kNone ? objectMaterial : id);
    }
    if (N)
        setNormalAt(v.GetNormalID());
    if (T)
        setTexCoordAt(v.GetTexCoordID());
    emit(PositionAt(v.GetPositionID()));
}

void kaxDraw::chooseTexture(unsigned objectMaterial)
{
    // An index at or past the table's length selects no texture instead of reading outside the
    // table.
    unsigned id = objectMaterial < LengthMaterial() ? (*m_materials)[objectMaterial].GetTextureID() : kNone;
    if (id == kNone)
        setWithoutTexture();
    else
        setWithTexture(id);
}

template <bool M, bool N, bool T>
void kaxDraw::drawFace(kaxPolygon const &face)
{
    unsigned const n = face.GetNumVertex();
    if (n < 3)
        return; // a face needs three corners
    unsigned const material = face.GetMaterialID();
    // Comes before the batch test: if switching texture closes the primitive, startTriangle sees
    // that and a new one is opened.
    if (T)
        chooseTexture(material);
    if (!startTriangle(M ? &face : nullptr))
        (this->*m_startTriangles)();
    // An index error may strike in the middle of a triangle. glEnd then drops the incomplete
    // triangle, while those already finished stay drawn; left open, its stray corners would join
    // up with the next face's.
    try {
        // Normals belong to the variants that draw with them: without, a face's normal id is
        // never looked at.
        unsigned const normal = face.GetNormalID();
        // A face normal is sent once and holds for all corners, since the corners then use the
        // variant that leaves normals alone. Vertex normals count only when the face has none.
        bool const faceNormal = normal != kNone;
        if (N && faceNormal)
            glNormal3fv(NormalAt(normal).data());
        katArray<kaxVertex> const &vertices = table(m_vertices);
        unsigned const *ids = face.VertexIDs();
        auto corner = [&](unsigned k) {
            kaxVertex const &v = vertices.At(ids[k]);
            if (N && !faceNormal)
                setIndexedVertex<M, N, T>(v, material);
            else
                setIndexedVertex<M, false, T>(v, material);
        };
        // Quads as the triangles 0 1 2 and 0 2 3, polygons as the fan around corner 0.
        for (unsigned i = 2; i < n; ++i) {
            // A face of 5 corners gives 0 1 2, 0 2 3 and 0 3 4, nine vertices in all. The fan
            // fills the right area only if every corner can be seen from corner 0, as in a convex
            // face.
            corner(0);
            corner(i - 1);
            corner(i);
        }
    } catch (int) {
        // A bad index: the primitive is closed and the rest of this face skipped.
        end();
    }
}

template <bool M, bool T>
void kaxDraw::drawPointVariant(unsigned vertex, unsigned material)
{
    if (T)
        chooseTexture(material);
    // Points share one glBegin while the material stays the same; without materials in the mode,
    // any open point batch will do.
    bool continues = m_primitive == PRIM_POINTS && (!M || (material == m_materialID && material != kNone));
    if (!continues)
        (this->*m_startPoints)();
    try {
        kaxVertex const &v = VertexAt(vertex);
        bool textured = T && m_texture;
        if (M)
            textured ? setIndexedVertex<true, false, true>(v, material) : setIndexedVertex<true, false, false>(v, material);
        else
            setIndexedVertex<false, false, true>(v, material);
        (void)textured;
    } catch (int) {
        end();
    }
}

template <bool M, bool T>
void kaxDraw::drawLineVariant(unsigned vertex, unsigned vertex2, unsigned material)
{
    if (T)
        chooseTexture(material);
    bool continues = m_primitive == PRIM_LINES && (!M || (material == m_materialID && material != kNone));
    if (!continues)
        (this->*m_startLines)();
    try {
        for (unsigned id : {vertex, vertex2}) {
            kaxVertex const &v = VertexAt(id);
            // Tested after chooseTexture: when the object's material brings no texture, the
            // vertices' texture coordinate ids are not looked up at all.
            bool textured = T && m_texture;
            if (M)
                textured ? setIndexedVertex<true, false, true>(v, material)
                         : setIndexedVertex<true, false, false>(v, material);
            else
                textured ? setIndexedVertex<false, false, true>(v, material)
                         : setIndexedVertex<false, false, false>(v, material);
        }
    } catch (int) {
        end();
    }
}

template <bool M, bool T>
void kaxDraw::drawLineLoopVariant(kaxPolygon const &face)
{
    // Outlines are never batched: a line loop closes back to its first vertex only at glEnd, so
    // two faces in one primitive would be joined into a single outline.
    unsigned const material = face.GetMaterialID();
    if (T)
        chooseTexture(material);
    (this->*m_startLineLoop)();
    try {
        for (unsigned k = 0; k < face.GetNumVertex(); ++k) {
            kaxVertex const &v = VertexAt(face.GetVertexIDAt(k));
            bool textured = T && m_texture;
            if (M)
                textured ? setIndexedVertex<true, false, true>(v, material)
                         : setIndexedVertex<true, false, false>(v, material);
            else
                textured ? setIndexedVertex<false, false, true>(v, material)
                         : setIndexedVertex<false, false, false>(v, material);
        }
    } catch (int) {
    }
    // Reached after a bad index too. The loop then closes through the corners already sent: an
    // error at corner 3 of 4 leaves the outline 0 1 2.
    end();
}

// The variant catches index errors itself, so m_postDraw runs after a failed draw as well. The
// same holds for the other DrawIndexed functions.
void kaxDraw::DrawIndexedPoint(unsigned vertex, unsigned material)
{
    (this->*m_pointFunc)(vertex, material);
    (this->*m_postDraw)();
}

void kaxDraw::DrawIndexedLine(unsigned vertex, unsigned vertex2, unsigned material)
{
    (this->*m_lineFunc)(vertex, vertex2, material);
    (this->*m_postDraw)();
}

void kaxDraw::DrawIndexedTriangle(kaxTriangle const &face)
{
    (this->*m_triangleFunc)(face);
    (this->*m_postDraw)();
}

void kaxDraw::DrawIndexedQuad(kaxQuad const &face)
{
    (this->*m_quadFunc)(face);
    (this->*m_postDraw)();
}

void kaxDraw::DrawIndexedPolygon(kaxPolygon const &face)
{
    (this->*m_polygonFunc)(face);
    (this->*m_postDraw)();
}

void kaxDraw::DrawIndexedLineLoop(kaxPolygon const &face)
{
    (this->*m_lineLoopFunc)(face);
    (this->*m_postDraw)();
}

// ---------------------------------------------------------------------------------------------
// Immediate drawing

void kaxDraw::SetPosition(kadPosition const &p)
{
    // Emits a vertex at once, so it belongs between a Begin call and End, after the attributes
    // meant for that vertex.
    glVertex4fv(p.data());
}

void kaxDraw::SetPosition(float x, float y, float z)
{
    glVertex4f(x, y, z, 1.0f);
}

void kaxDraw::SetPosition(float const *p)
{
    glVertex4f(p[0], p[1], p[2], 1.0f);
}

void kaxDraw::SetNormal(kadVector3 const &n)
{
    glNormal3fv(n.data());
}

void kaxDraw::SetNormal(float x, float y, float z)
{
    // Packed into an array because m_normalFunc takes a pointer; when the mode has no normals,
    // nothing is sent.
    float n[3] = {x, y, z};
    (this->*m_normalFunc)(n);
}

void kaxDraw::SetNormal(float const *n)
{
    (this->*m_normalFunc)(n);
}

void kaxDraw::setNormal(float const *n)
{
    glNormal3fv(n);
}

void kaxDraw::SetTexCoord(kadPoint const &t)
{
    (this->*m_texCoordFunc)(t.X(), t.Y());
}

void kaxDraw::SetTexCoord(float s, float t)
{
    (this->*m_texCoordFunc)(s, t);
}

void kaxDraw::SetTexCoord(float const *t)
{
    (this->*m_texCoordFunc)(t[0], t[1]);
}

void kaxDraw::setTexCoord(float s, float t)
{
    // Without a texture there are no measures to divide by. With one, s = 64 and a MeasureX of 128
    // give 0.5.
    if (!m_texture)
        return;
    glTexCoord2f(s / m_texture->MeasureX(), t / m_texture->MeasureY());
}

void kaxDraw::SetVertex(kadPosition const &p)
{
    SetPosition(p);
}

// In each SetVertex overload the position goes last, since glVertex fixes the vertex with the
// attributes current at that moment.
void kaxDraw::SetVertex(kadPosition const &p, kaxMaterial const &m)
{
    SetMaterial(m);
    SetPosition(p);
}

void kaxDraw::SetVertex(kadPosition const &p, kadVector3 const &n)
{
    glNormal3fv(n.data());
    SetPosition(p);
}

void kaxDraw::SetVertex(kadPosition const &p, kadPoint const &t)
{
    SetTexCoord(t);
    SetPosition(p);
}

void kaxDraw::SetVertex(kadPosition const &p, kaxMaterial const &m, kadVector3 const &n)
{
    SetMaterial(m);
    glNormal3fv(n.data());
    SetPosition(p);
}

void kaxDraw::SetVertex(kadPosition const &p, kaxMaterial const &m, kadPoint const &t)
{
    SetMaterial(m);
    SetTexCoord(t);
    SetPosition(p);
}

void kaxDraw::SetVertex(kadPosition const &p, kadVector3 const &n, kadPoint const &t)
{
    glNormal3fv(n.data());
    SetTexCoord(t);
    SetPosition(p);
}

void kaxDraw::SetVertex(kadPosition const &p, kaxMaterial const &m, kadVector3 const &n, kadPoint const &t)
{
    SetMaterial(m);
    glNormal3fv(n.data());
    SetTexCoord(t);
    SetPosition(p);
}

// The immediate Draw functions each open and close their own primitive, so nothing is batched
// across calls, and End also clears the material record and the texture.
void kaxDraw::DrawPoint(kadPosition const &p)
{
    BeginPoints();
    emit(p);
    End();
}

void kaxDraw::DrawLine(kadPosition const *p)
{
    BeginLines();
    emit(p[0]);
    emit(p[1]);
    End();
}

void kaxDraw::DrawPoints(kadPosition const *p, unsigned count)
{
    BeginPoints();
    for (unsigned i = 0; i < count; ++i)
        emit(p[i]);
    End();
}

// Reads 2 * segments positions; the segments are separate, so a shared end point must be given
// twice.
void kaxDraw::DrawLines(kadPosition const *p, unsigned segments)
{
    BeginLines();
    for (unsigned i = 0; i < segments; ++i) {
        emit(p[2 * i]);
        emit(p[2 * i + 1]);
    }
    End();
}

void kaxDraw::DrawLineLoop(kadPosition const *p, unsigned count)
{
    BeginLineLoop();
    for (unsigned i = 0; i < count; ++i)
        emit(p[i]);
    End();
}

void kaxDraw::DrawTriangle(kadPosition const *p, kadVector3 const *normal)
{
    DrawTriangles(p, 1, normal);
}

// Reads 3 * count positions. A given normal serves all triangles; otherwise each gets its own flat
// one from the turn at its middle corner.
void kaxDraw::DrawTriangles(kadPosition const *p, unsigned count, kadVector3 const *normal)
{
    BeginTriangles();
    if (normal)
        glNormal3fv(normal->data());
    for (unsigned i = 0; i < count; ++i) {
        kadPosition const *t = p + 3 * i;
        if (!normal)
            glNormal3fv(turn(t[0], t[1], t[2]).Normal().data());
        emit(t[0]);
        emit(t[1]);
        emit(t[2]);
    }
    End();
}

void kaxDraw::DrawQuad(kadPosition const *p, kadVector3 const *normal)
{
    BeginTriangles();
    if (normal) {
        glNormal3fv(normal->data());
    } else {
        // A quad need not be flat, so the turns at corners 1 and 2 are added. For a unit square
        // both are (0,0,1), and the sum (0,0,2) is scaled to (0,0,1).
        kadVector3 sum = turn(p[0], p[1], p[2]) + turn(p[1], p[2], p[3]);
        glNormal3fv(sum.Normal().data());
    }
    emit(p[0]);
    emit(p[1]);
    emit(p[2]);
    emit(p[2]);
    emit(p[3]);
    emit(p[0]);
    End();
}

void kaxDraw::DrawQuads(kadPosition const *p, unsigned count, kadVector3 const *normal)
{
    BeginTriangles();
    if (normal)
        glNormal3fv(normal->data());
    for (unsigned i = 0; i < count; ++i) {
        kadPosition const *q = p + 4 * i;
        // Both branches split the quad along the diagonal 0 2 with the same winding; only the
        // starting corner of the second triangle differs.
        if (normal) {
            emit(q[0]);
            emit(q[1]);
            emit(q[2]);
            emit(q[2]);
            emit(q[3]);
            emit(q[0]);
        } else {
            // Adds the turns at all four corners, so larger corners weigh more and a bent quad
            // gets an averaged normal.
            kadVector3 sum = turn(q[3], q[0], q[1]) + turn(q[0], q[1], q[2]) + turn(q[1], q[2], q[3]) +
                             turn(q[2], q[3], q[0]);
            glNormal3fv(sum.Normal().data());
            emit(q[0]);
            emit(q[1]);
            emit(q[2]);
            emit(q[0]);
            emit(q[2]);
            emit(q[3]);
        }
    }
    End();
}

void kaxDraw::DrawPolygon(kadPosition const *p, unsigned count, kadVector3 const *normal)
{
    if (count < 3)
        return; // no area to draw
    BeginTriangles();
    if (normal) {
        glNormal3fv(normal->data());
    } else {
        kadVector3 sum;
        // The index wraps at the end: with 4 corners, k = 3 takes p[2], p[3] and p[0]. At an
        // inward corner the turn points the other way and is subtracted from the sum.
        for (unsigned k = 1; k < count; ++k)
            sum += turn(p[k - 1], p[k], p[(k + 1) % count]);
        glNormal3fv(sum.Normal().data());
    }
    // A fan around p[0], as in drawFace, so count corners give count - 2 triangles and the polygon
    // should be convex.
    for (unsigned i = 2; i < count; ++i) {
        emit(p[0]);
        emit(p[i - 1]);
        emit(p[i]);
    }
    End();
}

// ---------------------------------------------------------------------------------------------
// Bitmaps and text

void kaxDraw::DrawBitmap(kadPosition const &p, kaxPrivateBitmap const &bitmap, int hOffset, int vOffset)
{
    // glRasterPos and glBitmap are not allowed between glBegin and glEnd, so an open batch must be
    // closed first.
    end();
    // Must precede glRasterPos, which fixes the bitmap's colour: with lighting on, that colour
    // would be computed from the lights and material.
    bool lit = SetEnableLight(false);
    // Offset 1 centres the bitmap on p and 2 puts its right edge there: for a width of 16 the
    // shift is 8 or 16 pixels to the left.
    float h = hOffset == 1 ? bitmap.X() / 2.0f : (hOffset == 2 ? static_cast<float>(bitmap.X()) : 0.0f);
    float v = vOffset == 1 ? bitmap.Y() / 2.0f : (vOffset == 2 ? static_cast<float>(bitmap.Y()) : 0.0f);
    glRasterPos3f(p.X(), p.Y(), p.Z());
    // An empty bitmap draws nothing but still moves the raster position, here in pixels, after p
    // has been projected.
    glBitmap(0, 0, 0.0f, 0.0f, -h, -v, nullptr);
    // Rows of the bitmap start on 2-byte boundaries: a row 8 pixels wide holds one byte of pixels
    // and one of padding.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 2);
    if (bitmap.Data() && bitmap.X() > 0 && bitmap.Y() > 0)
        glBitmap(bitmap.X(), bitmap.Y(), 0.0f, 0.0f, 0.0f, 0.0f, bitmap.Data());
    if (lit)
        SetEnableLight(true);
}

void kaxDraw::DrawText(kadPosition const &p, char const *text, int hOffset, int vOffset)
{
    end();
    bool lit = SetEnableLight(false);
    std::size_t length = 0;
    // A null text has length 0 and draws nothing.
    while (text && text[length])
        ++length;
    // Each glyph advances 9 pixels, so "abc" is 27 wide: centring shifts it left by 13.5, right
    // alignment by 27.
    float h = hOffset == 1 ? 4.5f * length : (hOffset == 2 ? 9.0f * length : 0.0f);
    float v = vOffset == 0 || vOffset == 1 ? 7.0f : 0.0f;
    glRasterPos3f(p.X(), p.Y(), p.Z());
    glBitmap(0, 0, 0.0f, 0.0f, -h, -v, nullptr);
    // Glyph rows are single bytes with no padding. The setting is OpenGL state, so the 2 that
    // DrawBitmap sets would make glyphs read with the wrong stride.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    for (std::size_t i = 0; i < length; ++i) {
        // Only the printable codes have glyphs; anything else is passed over.
        unsigned char const *glyph = FontGlyph(static_cast<unsigned char>(text[i]));
        // Glyphs are 8 by 13 pixels. The origin of 2 puts the lowest two rows below the baseline,
        // and the advance of 9 leaves a one-pixel gap.
        if (glyph)
            glBitmap(8, 13, 0.0f, 2.0f, 9.0f, 0.0f, glyph);
    }
    // Lighting comes back only if it was on before, so a caller drawing unlit stays unlit.
    if (lit)
        SetEnableLight(true);
}
