// What the geometry nodes send to OpenGL: primitives, point, line and face sets, text, extrusions and
// elevation grids, named for selection where the renderer asks for it.
#include <GL/gl.h>
#include <GL/glu.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "SgBox.h"
#include "SgColor.h"
#include "SgCone.h"
#include "SgCoordinate.h"
#include "SgCylinder.h"
#include "SgElevationGrid.h"
#include "SgExtrusion.h"
#include "SgIndexedFaceSet.h"
#include "SgIndexedLineSet.h"
#include "SgNormal.h"
#include "SgOGLControl.h"
#include "SgPointSet.h"
#include "SgRender.h"
#include "SgSphere.h"
#include "SgText.h"
#include "SgTextureCoordinate.h"
#include "SgTraverse.h"

namespace {
constexpr float kToRadians = 3.1415927f * 0.005555555555555556f;

// Takes whole degrees so that callers can step by 20 and end exactly on 360 without accumulated
// error. For 90 the argument is about 1.5708.
float Sin(int degrees)
{
    return std::sin(static_cast<float>(degrees) * kToRadians);
}
float Cos(int degrees)
{
    return std::cos(static_cast<float>(degrees) * kToRadians);
}
}

// Needs a current SgOGLControl, whose quadric is created on demand. Returns 0 whether or not it
// drew, because a group hands on the first nonzero result of its children.
int SgSphere::ExecTraverse(SgMatrix*)
{
    if (!Visible())
        return 0;
    SgOGLControl* control = SgOGLControl::Current();
    if (control->NeedsQuadric())
        control->MakeQuadric();
    // MakeQuadric() may have failed, so the pointer is tested again before GLU gets it.
    if (!control->Quadric())
        return 0;
    SgPushPickName();
    gluSphere(control->Quadric(), *radius.Get(), 32, 32);
    SgPopPickName();
    return 0;
}

// Draws six separate polygons, since the three faces meeting at a corner need different normals
// and texture coordinates there.
int SgBox::ExecTraverse(SgMatrix*)
{
    if (!Visible())
        return 0;
    const bool textured = glIsEnabled(GL_TEXTURE_2D) == GL_TRUE;
    if (textured) {
        // While generation is enabled for S and T, GL computes those coordinates itself and
        // ignores the ones given with glTexCoord2f below.
        glDisable(GL_TEXTURE_GEN_S);
        glDisable(GL_TEXTURE_GEN_T);
    }
    // The field holds full edge lengths and the box is centred on the origin: size 2 4 6 gives
    // corners at ±1, ±2, ±3.
    const SgVec3f& s = *size.Get();
    const float x = s.x / 2.0f, y = s.y / 2.0f, z = s.z / 2.0f;
    struct Corner {
        float x, y, z, s, t;
    };
    struct Face {
        float nx, ny, nz;
        Corner c[4];
    };
    // The corners of each face run anticlockwise seen from outside, which GL takes as the front by
    // default. Reordering a row would turn that face inside out under back-face culling.
    const Face faces[6] = {
        {0, 0, 1, {{x, -y, z, 1, 0}, {x, y, z, 1, 1}, {-x, y, z, 0, 1}, {-x, -y, z, 0, 0}}},
        {0, 0, -1, {{-x, -y, -z, 0, 0}, {-x, y, -z, 0, 1}, {x, y, -z, 1, 1}, {x, -y, -z, 1, 0}}},
        {0, 1, 0, {{x, y, z, 1, 1}, {x, y, -z, 1, 0}, {-x, y, -z, 0, 0}, {-x, y, z, 0, 1}}},
        {0, -1, 0, {{-x, -y, z, 0, 1}, {-x, -y, -z, 0, 0}, {x, -y, -z, 1, 0}, {x, -y, z, 1, 1}}},
        {-1, 0, 0, {{-x, y, z, 1, 1}, {-x, y, -z, 1, 0}, {-x, -y, -z, 0, 0}, {-x, -y, z, 0, 1}}},
        {1, 0, 0, {{x, -y, z, 0, 1}, {x, -y, -z, 0, 0}, {x, y, -z, 1, 0}, {x, y, z, 1, 1}}},
    };
    SgPushPickName();
    for (const Face& f : faces) {
        glBegin(GL_POLYGON);
        glNormal3f(f.nx, f.ny, f.nz);
        for (const Corner& c : f.c) {
            if (textured)
                glTexCoord2f(c.s, c.t);
            glVertex3f(c.x, c.y, c.z);
        }
        glEnd();
    }
    SgPopPickName();
    return 0;
}

// Approximates the round side with 18 flat strips of 20 degrees. Both caps use the same angles as
// the side, so their edges meet it without gaps.
int SgCylinder::ExecTraverse(SgMatrix*)
{
    if (!Visible())
        return 0;
    const float r = *radius.Get();
    const float h = *height.Get() / 2.0f;
    SgPushPickName();
    // Seen from above, growing angles run anticlockwise from +z towards +x, so the cap faces up.
    if (*top.Get() == SG_TRUE) {
        glBegin(GL_POLYGON);
        glNormal3f(0.0f, 1.0f, 0.0f);
        for (int a = 0; a < 360; a += 20)
            glVertex3f(r * Sin(a), h, r * Cos(a));
        glEnd();
    }
    if (*side.Get() == SG_TRUE) {
        for (int a = 0; a < 360; a += 20) {
            const int b = a + 20;
            glBegin(GL_POLYGON);
            // The normals point straight out from the axis at each edge, and neighbouring strips
            // use the same normal at their common edge, so smooth shading hides the seams.
            glNormal3f(Sin(a), 0.0f, Cos(a));
            glVertex3f(r * Sin(a), h, r * Cos(a));
            glNormal3f(Sin(a), 0.0f, Cos(a));
            glVertex3f(r * Sin(a), -h, r * Cos(a));
            glNormal3f(Sin(b), 0.0f, Cos(b));
            glVertex3f(r * Sin(b), -h, r * Cos(b));
            glNormal3f(Sin(b), 0.0f, Cos(b));
            glVertex3f(r * Sin(b), h, r * Cos(b));
            glEnd();
        }
    }
    if (*bottom.Get() == SG_TRUE) {
        glBegin(GL_POLYGON);
        glNormal3f(0.0f, -1.0f, 0.0f);
        // Falling angles reverse the winding so that this cap faces down. 360 and 0 are both
        // visited, so the first corner is repeated at the end, which adds just an edge of
        // practically no length.
        for (int a = 360; a >= 0; a -= 20)
            glVertex3f(r * Sin(a), -h, r * Cos(a));
        glEnd();
    }
    SgPopPickName();
    return 0;
}

// Puts the apex at +height/2 and the base at -height/2 and builds the side from 18 triangles. The
// apex is sent anew for each triangle so that it can carry that triangle's normal.
int SgCone::ExecTraverse(SgMatrix*)
{
    if (!Visible())
        return 0;
    const float R = *bottomRadius.Get();
    const float hh = *height.Get() / 2.0f;
    float nx = hh, ny = R;
    const float len = std::sqrt(nx * nx + ny * ny);
    // With height and radius both 0 the division would fail; the pair then stays 0, 0.
    if (len > 0.0f) {
        nx /= len;
        ny /= len;
    }
    SgPushPickName();
    if (*side.Get() == SG_TRUE) {
        for (int a = 0; a < 360; a += 20) {
            const int b = a + 20;
            glBegin(GL_POLYGON);
            glNormal3f(nx * Sin(a), ny, nx * Cos(a));
            glVertex3f(0.0f, hh, 0.0f);
            glNormal3f(nx * Sin(a), ny, nx * Cos(a));
            glVertex3f(R * Sin(a), -hh, R * Cos(a));
            glNormal3f(nx * Sin(b), ny, nx * Cos(b));
            glVertex3f(R * Sin(b), -hh, R * Cos(b));
            glEnd();
        }
    }
    if (*bottom.Get() == SG_TRUE) {
        glBegin(GL_POLYGON);
        glNormal3f(0.0f, -1.0f, 0.0f);
        for (int a = 360; a >= 0; a -= 20) {
            // Maps the unit circle from -1..1 to 0..1, so the base cuts a disc out of the texture:
            // angle 90 gives (1, 0.5) and angle 0 gives (0.5, 1).
            glTexCoord2f((Sin(a) + 1.0f) / 2.0f, (Cos(a) + 1.0f) / 2.0f);
            glVertex3f(R * Sin(a), -hh, R * Cos(a));
        }
        glEnd();
    }
    SgPopPickName();
    return 0;
}

// Draws the whole set under one selection name. Lighting goes off so that the plain GL colours
// show, and is enabled on return.
int SgPointSet::ExecTraverse(SgMatrix*)
{
    if (!Visible())
        return 0;
    glDisable(GL_LIGHTING);
    // Name stack calls are not allowed between glBegin and glEnd, so the name has to surround the
    // whole primitive.
    SgPushPickName();
    SgNode* coords = *coord.Get();
    SgNode* colours = *color.Get();
    SgMFVec3f* points = coords ? SgNode::GetMFVec3f(coords) : nullptr;
    if (points) {
        glBegin(GL_POINTS);
        if (!colours)
            glColor4fv(SgUnlitColour());
        SgMFColor* list = colours ? SgNode::GetMFColor(colours) : nullptr;
        for (int i = 0; i < points->GetCount(); ++i) {
            // The GL colour is state that persists: points past the end of a shorter list keep the
            // last colour set. With 2 colours and 5 points, points 2 to 4 take colour 1.
            if (list && i < list->GetCount()) {
                const SgCol& c = list->GetArray()[i];
                glColor3f(c.r, c.g, c.b);
            }
            const SgVec3f& p = points->GetArray()[i];
            glVertex3f(p.x, p.y, p.z);
        }
        glEnd();
    }
    SgPopPickName();
    glEnable(GL_LIGHTING);
    return 0;
}

// Walks coordIndex one polyline at a time; p is where the line starts and k is its number, and
// GetSegment() resolves both into points and colours. Any negative entry separates lines here.
int SgIndexedLineSet::ExecTraverse(SgMatrix*)
{
    if (!Visible())
        return 0;
    const int n = coordIndex.GetCount();
    if (n < 3)
        return 0;
    const int* ci = coordIndex.GetArray();
    int p = 0;
    // Leading separators are passed first, so that polyline 0 starts at a real index.
    while (p < n && ci[p] < 0)
        ++p;
    glDisable(GL_LIGHTING);
    SgPushPickName();
    const SgVec3f* points[kMaxCorners];
    const SgCol* colours[kMaxCorners];
    // k also advances when GetSegment() fails, so later lines keep their own numbers. For 0 1 2 -1
    // 3 4 -1 the calls are k=0, p=0 and k=1, p=4.
    for (int k = 0; p < n; ++k) {
        int count = 0;
        if (GetSegment(&count, points, colours, k, p) == 0 && count > 0) {
            glBegin(GL_LINE_STRIP);
            for (int i = 0; i < count; ++i) {
                // A corner without a colour of its own must set the unlit colour explicitly, or it
                // would inherit the colour of the corner before.
                if (colours[i])
                    glColor3f(colours[i]->r, colours[i]->g, colours[i]->b);
                else
                    glColor4fv(SgUnlitColour());
                glVertex3f(points[i]->x, points[i]->y, points[i]->z);
            }
            glEnd();
        }
        while (p < n && ci[p] >= 0)
            ++p;
        // A run of several separators counts as one and gives no empty polyline a number.
        while (p < n && ci[p] < 0)
            ++p;
    }
    SgPopPickName();
    glEnable(GL_LIGHTING);
    return 0;
}

// ---------------------------------------------------------------------------------------------------
// Face sets

// The faces of a set whose attributes all follow coordIndex, sorted into batches once: triangles and
// quads as index lists for one draw each, other faces as runs of their own. Rebuilt when a member of
// the set changes or a list it indexes changes its length.
struct SgFaceSetDrawCache {
    // List lengths the batches were built for, with -1 for an absent attribute list. As points
    // starts at -1, which no real list length equals, the first comparison always leads to a
    // build.
    int points = -1, normals = -1, colours = -1, texCoords = -1;
    bool usable = false;   // every index lies inside every list it indexes
    std::vector<GLuint> triangles;
    std::vector<GLuint> quads;
    // Corners of all faces with five or more, end to end; polygonSizes tells where one stops and
    // the next begins.
    std::vector<GLuint> polygonCorners;
    std::vector<int> polygonSizes;
};

// Deletes the cache here, where its type is complete. Null is accepted, as delete ignores it.
void SgFreeFaceSetDrawCache(SgFaceSetDrawCache* cache)
{
    delete cache;
}

namespace {
// Scratch buffers of the expanded drawing, kept between drawings so that small sets allocate nothing.
struct ExpandedBuffers {
    // Three floats per corner in vertices, normals and colours and two in texCoords, all in the
    // same corner order, because GL picks from every enabled array with one number.
    std::vector<float> vertices, normals, colours, texCoords;
    // Counted in corners, not floats, as glDrawArrays expects.
    std::vector<int> faceStart, faceSize;
    std::vector<GLuint> triangles, quads;
    // clear() keeps the capacity, which is what makes the reuse pay off.
    void Clear()
    {
        vertices.clear();
        normals.clear();
        colours.clear();
        texCoords.clear();
        faceStart.clear();
        faceSize.clear();
        triangles.clear();
        quads.clear();
    }
};
// One set of buffers serves all face sets, so the contents hold only until the next expanded
// drawing, and two drawings must not run at the same time.
ExpandedBuffers& Expanded()
{
    static ExpandedBuffers buffers;
    return buffers;
}
// Sized once to kMaxCorners and handed to GetFace() as a bare pointer, so it must not be made
// smaller.
std::vector<SgFaceCorner>& CornerScratch()
{
    static std::vector<SgFaceCorner> corners(SgIndexedSet::kMaxCorners);
    return corners;
}

// Sorts the faces of coordIndex by corner count and checks their indices. A count of -1 means that
// the list is absent.
void BuildCache(SgFaceSetDrawCache& c, const SgMFInt& coordIndex, int points, int normals, int colours,
                int texCoords)
{
    // The lengths are recorded before the check, so an unusable result is remembered too and not
    // worked out again at each drawing.
    c.points = points;
    c.normals = normals;
    c.colours = colours;
    c.texCoords = texCoords;
    c.triangles.clear();
    c.quads.clear();
    c.polygonCorners.clear();
    c.polygonSizes.clear();
    c.usable = true;
    // One index addresses all arrays at once, so the shortest present list sets the bound. With 8
    // points, 8 normals, 6 colours and no texture coordinates the limit is 6, and index 7 makes
    // the cache unusable.
    int limit = points;
    for (int n : {normals, colours, texCoords})
        if (n >= 0 && n < limit)
            limit = n;
    const int n = coordIndex.GetCount();
    const int* ci = coordIndex.GetArray();
    int p = 0;
    while (p < n) {
        int start = p;
        while (p < n && ci[p] != -1)
            ++p;
        int len = p - start;
        // A longer face keeps its first kMaxCorners corners; p is already past the rest.
        if (len > SgIndexedSet::kMaxCorners)
            len = SgIndexedSet::kMaxCorners;
        for (int k = 0; k < len; ++k)
            if (ci[start + k] < 0 || ci[start + k] >= limit) {
                c.usable = false;
                return;
            }
        // For 0 1 2 -1 0 2 3 4 -1 this leaves triangles 0 1 2 and quads 0 2 3 4. Faces with fewer
        // than three corners are checked above but not stored.
        std::vector<GLuint>* target = len == 3 ? &c.triangles : len == 4 ? &c.quads : &c.polygonCorners;
        if (len >= 3) {
            for (int k = 0; k < len; ++k)
                target->push_back(static_cast<GLuint>(ci[start + k]));
            if (len > 4)
                c.polygonSizes.push_back(len);
        }
        ++p;   // the separator
    }
}

// The counts are numbers of indices, not of faces. The vertex arrays must already be set and
// enabled, since the indices refer to them; empty batches are skipped.
void DrawBatches(const GLuint* triangles, std::size_t triangleCount, const GLuint* quads, std::size_t quadCount)
{
    if (triangleCount)
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(triangleCount), GL_UNSIGNED_INT, triangles);
    if (quadCount)
        glDrawElements(GL_QUADS, static_cast<GLsizei>(quadCount), GL_UNSIGNED_INT, quads);
}
}

// Runs in three stages: choose between the cached index lists and expanded corner arrays, point GL
// at the chosen arrays, then draw in batches or, for selection, face by face. Mode 2 leaves early
// with bare shapes.
int SgIndexedFaceSet::ExecTraverse(SgMatrix*)
{
    if (!Visible())
        return 0;
    // Three corners form a face: a final separator is optional.
    const int n = coordIndex.GetCount();
    if (n < 3)
        return 0;
    SgMFVec3f* points = SgNode::GetMFVec3f(*coord.Get());
    // A normal node also yields an SgMFVec3f, so the class name is compared to make sure that
    // these are coordinates.
    if (!points || std::strcmp((*coord.Get())->ClassName(), "SgCoordinate") != 0)
        return 0;
    int pointCount = 0, normalCount = 0, colourCount = 0, texCount = 0;
    GetArraySizes(&pointCount, &normalCount, &colourCount, &texCount);
    GLint renderMode = GL_RENDER;
    glGetIntegerv(GL_RENDER_MODE, &renderMode);
    const int* ci = coordIndex.GetArray();

    if (SgTraverseMode() == 2) {
        // Selection by root index: the outline of every face, nothing else.
        const bool named = renderMode != GL_RENDER;
        if (named)
            SgPushPickName();
        glEnableClientState(GL_VERTEX_ARRAY);
        glVertexPointer(3, GL_FLOAT, 0, points->GetArray());
        std::vector<GLuint> face;
        for (int p = 0; p < n;) {
            face.clear();
            while (p < n && ci[p] != -1) {
                // An index out of range is dropped, not the whole face: with 10 points, 0 1 99 2
                // is drawn as 0 1 2.
                if (ci[p] >= 0 && ci[p] < points->GetCount() && face.size() < static_cast<std::size_t>(kMaxCorners))
                    face.push_back(static_cast<GLuint>(ci[p]));
                ++p;
            }
            ++p;
            if (face.size() >= 3)
                glDrawElements(GL_POLYGON, static_cast<GLsizei>(face.size()), GL_UNSIGNED_INT, face.data());
        }
        glDisableClientState(GL_VERTEX_ARRAY);
        if (named)
            SgPopPickName();
        return 0;
    }

    SgNode* colourNode = *color.Get();
    SgNode* normalNode = *normal.Get();
    SgNode* texNode = *texCoord.Get();
    // Colours without normals are shown as they are. The previous lighting state is kept so that
    // it is restored only if it was on.
    const bool unlit = colourNode && !normalNode;
    GLboolean wasLit = GL_FALSE;
    if (unlit) {
        wasLit = glIsEnabled(GL_LIGHTING);
        glDisable(GL_LIGHTING);
    }

    SgMFVec3f* normals = normalNode ? SgNode::GetMFVec3f(normalNode) : nullptr;
    SgMFColor* colours = colourNode ? SgNode::GetMFColor(colourNode) : nullptr;
    SgMFVec2f* texCoords = texNode ? SgNode::GetMFVec2f(texNode) : nullptr;

    // Indexed drawing takes its normals straight from the normal list, so it needs one. The
    // expanded path can fall back on the normal that GetFace() computes.
    bool indexed = CanDrawIndexed();
    if (indexed) {
        const int pc = points->GetCount();
        const int nc = normals ? normals->GetCount() : -1;
        const int cc = colours ? colours->GetCount() : -1;
        const int tc = texCoords ? texCoords->GetCount() : -1;
        if (!drawCache)
            drawCache = new SgFaceSetDrawCache();
        // Only lengths are compared. New values in a list of the same length need no rebuild, as
        // GL reads the lists themselves, but a change to coordIndex cannot be noticed here.
        if (drawCache->points != pc || drawCache->normals != nc || drawCache->colours != cc ||
            drawCache->texCoords != tc)
            BuildCache(*drawCache, coordIndex, pc, nc, cc, tc);
        // An index outside a list: the checked, expanded drawing reports and leaves out that face.
        indexed = drawCache->usable;
    }

    ExpandedBuffers& e = Expanded();
    if (!indexed) {
        e.Clear();
        std::vector<SgFaceCorner>& corners = CornerScratch();
        int face = 0;
        // face counts in the loop header, so faces left out by continue still use up their number
        // and later faces keep their own attributes.
        for (int p = 0; p < n; ++face) {
            int start = p;
            while (p < n && ci[p] != -1)
                ++p;
            ++p;
            // p already stands behind the separator: a face starting at 4 with its -1 at 8 leaves
            // p at 9, and 9 - 1 - 4 gives 4 corners.
            if (p - 1 - start < 3)
                continue;
            const int count = GetFace(face, start, face == 0, corners.data());
            if (count < 3)
                continue;
            // Three floats make one corner: after a triangle and a quad there are 21 floats, so
            // the next face starts at corner 7.
            e.faceStart.push_back(static_cast<int>(e.vertices.size() / 3));
            e.faceSize.push_back(count);
            for (int k = 0; k < count; ++k) {
                const SgFaceCorner& c = corners[static_cast<std::size_t>(k)];
                e.vertices.insert(e.vertices.end(), {c.point->x, c.point->y, c.point->z});
                const SgVec3f& nrm = c.normal ? *c.normal : c.computedNormal;
                e.normals.insert(e.normals.end(), {nrm.x, nrm.y, nrm.z});
                // A corner without a colour gets white, and one without a texture coordinate gets
                // 0, 0 below. Skipping it would shift the values of all later corners.
                if (colours)
                    e.colours.insert(e.colours.end(), {c.color ? c.color->r : 1.0f, c.color ? c.color->g : 1.0f,
                                                       c.color ? c.color->b : 1.0f});
                if (texCoords)
                    e.texCoords.insert(e.texCoords.end(), {c.texCoord ? c.texCoord->x : 0.0f,
                                                           c.texCoord ? c.texCoord->y : 0.0f});
            }
        }
        // Triangles and quads get index lists so that each kind takes one draw call: a triangle
        // starting at corner 7 adds 7, 8, 9. Larger faces are drawn straight from their runs.
        for (std::size_t f = 0; f < e.faceSize.size(); ++f) {
            if (e.faceSize[f] == 3 || e.faceSize[f] == 4) {
                std::vector<GLuint>& list = e.faceSize[f] == 3 ? e.triangles : e.quads;
                for (int k = 0; k < e.faceSize[f]; ++k)
                    list.push_back(static_cast<GLuint>(e.faceStart[f] + k));
            }
        }
    }

    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_NORMAL_ARRAY);
    if (colours)
        glEnableClientState(GL_COLOR_ARRAY);
    if (texCoords) {
        glDisable(GL_TEXTURE_GEN_S);
        glDisable(GL_TEXTURE_GEN_T);
        glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    } else {
        glEnable(GL_TEXTURE_GEN_S);
        glEnable(GL_TEXTURE_GEN_T);
    }
    if (indexed) {
        glVertexPointer(3, GL_FLOAT, 0, points->GetArray());
        glNormalPointer(GL_FLOAT, 0, normals->GetArray());
        // The stride is the size of SgCol, so the pointer steps from colour to colour whatever
        // else the type holds.
        if (colours)
            glColorPointer(3, GL_FLOAT, sizeof(SgCol), &colours->GetArray()->r);
        if (texCoords)
            glTexCoordPointer(2, GL_FLOAT, 0, texCoords->GetArray());
    } else {
        // These pointers may be taken only now that the vectors have stopped growing, since growth
        // can move their storage.
        glVertexPointer(3, GL_FLOAT, 0, e.vertices.data());
        glNormalPointer(GL_FLOAT, 0, e.normals.data());
        if (colours)
            glColorPointer(3, GL_FLOAT, 0, e.colours.data());
        if (texCoords)
            glTexCoordPointer(2, GL_FLOAT, 0, e.texCoords.data());
    }
    if (glIsEnabled(GL_TEXTURE_2D)) {
        // With a white diffuse colour a texture that modulates the lit surface is not tinted by
        // the material.
        const float white[4] = {1.0f, 1.0f, 1.0f, 1.0f};
        glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, white);
    }

    if (renderMode == GL_RENDER) {
        glCullFace(GL_FRONT);
        glDisable(GL_CULL_FACE);
        glCullFace(GL_BACK);
        // A solid set hides its back faces. Otherwise both sides can be seen, and two-sided
        // lighting flips the normal for the back, which would stay dark without it.
        if (*solid.Get() == SG_TRUE) {
            glEnable(GL_CULL_FACE);
            glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, 0);
        } else {
            glDisable(GL_CULL_FACE);
            glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, 1);
        }
        if (indexed) {
            const SgFaceSetDrawCache& c = *drawCache;
            DrawBatches(c.triangles.data(), c.triangles.size(), c.quads.data(), c.quads.size());
            // Offset of the next face in polygonCorners: sizes 5 and 6 start at 0 and 5.
            std::size_t at = 0;
            for (int size : c.polygonSizes) {
                glDrawElements(GL_POLYGON, size, GL_UNSIGNED_INT, c.polygonCorners.data() + at);
                at += static_cast<std::size_t>(size);
            }
        } else {
            DrawBatches(e.triangles.data(), e.triangles.size(), e.quads.data(), e.quads.size());
            for (std::size_t f = 0; f < e.faceSize.size(); ++f)
                if (e.faceSize[f] > 4)
                    glDrawArrays(GL_POLYGON, e.faceStart[f], e.faceSize[f]);
        }
    } else {
        // Selection: every face by itself, named.
        auto drawOne = [](GLenum, const GLuint* corners, int count) {
            // GL writes a hit record when the name stack changes, so pushing and popping around
            // each face gives each one a record with its own depth range. One batch would merge
            // them.
            SgPushPickName();
            glDrawElements(GL_POLYGON, count, GL_UNSIGNED_INT, corners);
            SgPopPickName();
        };
        if (indexed) {
            const SgFaceSetDrawCache& c = *drawCache;
            for (std::size_t k = 0; k + 3 <= c.triangles.size(); k += 3)
                drawOne(GL_POLYGON, c.triangles.data() + k, 3);
            for (std::size_t k = 0; k + 4 <= c.quads.size(); k += 4)
                drawOne(GL_POLYGON, c.quads.data() + k, 4);
            std::size_t at = 0;
            for (int size : c.polygonSizes) {
                drawOne(GL_POLYGON, c.polygonCorners.data() + at, size);
                at += static_cast<std::size_t>(size);
            }
        } else {
            for (std::size_t f = 0; f < e.faceSize.size(); ++f) {
                SgPushPickName();
                glDrawArrays(GL_POLYGON, e.faceStart[f], e.faceSize[f]);
                SgPopPickName();
            }
        }
    }

    // An array left enabled would be read by later array drawing through pointers that may no
    // longer be valid.
    glDisableClientState(GL_VERTEX_ARRAY);
    glDisableClientState(GL_NORMAL_ARRAY);
    if (colours)
        glDisableClientState(GL_COLOR_ARRAY);
    if (texCoords)
        glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    if (unlit && wasLit)
        glEnable(GL_LIGHTING);
    // Large sets give their scratch memory back.
    if (e.vertices.capacity() > 3 * 640) {
        // The limit is 640 corners of three floats. Swapping with a fresh object releases the
        // memory when fresh goes out of scope; Clear() would keep it.
        ExpandedBuffers fresh;
        std::swap(e, fresh);
    }
    return 0;
}

// ---------------------------------------------------------------------------------------------------
// Text, extrusion, elevation grid

int SgText::ExecTraverse(SgMatrix* state)
{
    if (!Visible())
        return 0;
    SgOGLControl* control = SgOGLControl::Current();
    // The font lists are built at the first visible text, even an empty one.
    if (control->FontListsPending())
        control->BuildFontLists();
    if (string.GetCount() == 0)
        return 0;
    std::string text;
    for (int i = 0; i < string.GetCount(); ++i) {
        const char* s = string.GetArray()[i].Get();
        const std::size_t len = s ? std::strlen(s) : 0;
        // Joins the strings into one run of fewer than 255 bytes. A string that does not fit is
        // dropped whole together with those after it: lengths 200 and 60 would make 260, so only
        // the first is shown.
        if (text.size() + len >= 255)
            break;
        text.append(s ? s : "", len);
    }
    // Lighting has to be off before glRasterPos3d, because that call fixes the colour of the
    // bitmaps.
    glDisable(GL_LIGHTING);
    SgPushPickName();
    SgVec3f at(0.0f, 0.0f, 0.0f);
    if (state)
        state->TransformPoint(at, SgVec3f(0.0f, 0.0f, 0.0f));
    glRasterPos3d(at.x, at.y, at.z);
    // GL adds the base to each byte to find its list, so the letter A (65) calls list base + 65.
    glListBase(control->FontListBase());
    glCallLists(static_cast<GLsizei>(text.size()), GL_UNSIGNED_BYTE, text.data());
    SgPopPickName();
    glEnable(GL_LIGHTING);
    return 0;
}

int SgExtrusion::ExecTraverse(SgMatrix*)
{
    if (!Visible())
        return 0;
    // ringA is the previous cross-section and ringB the current one. Both are static, so all
    // extrusions share them and a section holds at most 256 points.
    static SgVec3f ringA[256];
    static SgVec3f ringB[256];
    const int n = spine.GetCount();
    int i = 0, m = 0;
    // Spine points without a section are passed over to find the first ring. It must lie before
    // the last spine point, so a spine of fewer than two points draws nothing.
    while (i < n - 1 && GetSection(&m, ringA, 256, i) != 0)
        ++i;
    if (i >= n - 1 || m <= 0)
        return 0;
    for (int j = i + 1; j < n; ++j) {
        int mb = m;
        if (GetSection(&mb, ringB, 256, j) == 0)
            m = mb;
        for (int k = 1; k <= m; ++k) {
            const SgVec3f& a0 = ringA[k - 1];
            // The modulo closes the ring: with m = 4, k = 4 joins point 3 to point 0.
            const SgVec3f& a1 = ringA[k % m];
            const SgVec3f& b0 = ringB[k - 1];
            const SgVec3f& b1 = ringB[k % m];
            SgVec3f nrm = SgVec3f::Cross(SgVec3f::Difference(a0, b0), SgVec3f::Difference(a1, a0));
            glBegin(GL_POLYGON);
            glNormal3f(nrm.x, nrm.y, nrm.z);
            glVertex3f(b0.x, b0.y, b0.z);
            glVertex3f(b1.x, b1.y, b1.z);
            glVertex3f(a1.x, a1.y, a1.z);
            glVertex3f(a0.x, a0.y, a0.z);
            glEnd();
        }
        if (j == i + 1 && *beginCap.Get() == SG_TRUE) {
            SgVec3f nrm = SgVec3f::Difference(ringB[0], ringA[0]);
            glBegin(GL_POLYGON);
            glNormal3f(nrm.x, nrm.y, nrm.z);
            // The begin cap runs forwards through its ring and the end cap backwards, so the two
            // face opposite ways.
            for (int k = 0; k < m; ++k)
                glVertex3f(ringA[k].x, ringA[k].y, ringA[k].z);
            glEnd();
        }
        if (j == n - 1 && *endCap.Get() == SG_TRUE) {
            SgVec3f nrm = SgVec3f::Difference(ringB[0], ringA[0]);
            glBegin(GL_POLYGON);
            glNormal3f(nrm.x, nrm.y, nrm.z);
            for (int k = m - 1; k >= 0; --k)
                glVertex3f(ringB[k].x, ringB[k].y, ringB[k].z);
            glEnd();
        }
        // The current ring becomes the previous one for the next spine point.
        for (int k = 0; k < m; ++k)
            ringA[k] = ringB[k];
    }
    return 0;
}

// Draws each cell between four neighbouring grid points as two triangles: a 3 by 2 grid has 2
// cells and 4 triangles. An xDimension below 2 simply leaves the inner loop empty.
int SgElevationGrid::ExecTraverse(SgMatrix*)
{
    if (!Visible())
        return 0;
    const int xd = *xDimension.Get();
    const int zd = *zDimension.Get();
    if (zd < 2)
        return 0;
    const bool perVertex = *colorPerVertex.Get() == SG_TRUE;
    for (int j = 0; j + 1 < zd; ++j) {
        for (int i = 0; i + 1 < xd; ++i) {
            SgVec3f c[4];
            const int ci[4][2] = {{i, j}, {i + 1, j}, {i + 1, j + 1}, {i, j + 1}};
            bool inside = true;
            // Stops at the first point that GetGridPoint() cannot supply, and the whole cell is
            // then left out.
            for (int k = 0; k < 4 && inside; ++k)
                inside = GetGridPoint(ci[k][0], ci[k][1], &c[k]) == 0;
            if (!inside)
                continue;
            SgCol colour;
            if (!perVertex && GetGridColor(&colour, i, j) == 0)
                glColor3f(colour.r, colour.g, colour.b);
            // Four heights need not lie in one plane, so the cell is cut along the diagonal from
            // corner 1 to corner 3.
            const int tris[2][3] = {{0, 1, 3}, {1, 2, 3}};
            for (const auto& t : tris) {
                glBegin(GL_POLYGON);
                for (int k : t) {
                    // Without a colour for this point the GL colour set before stays in force.
                    if (perVertex && GetGridColor(&colour, ci[k][0], ci[k][1]) == 0)
                        glColor3f(colour.r, colour.g, colour.b);
                    glVertex3f(c[k].x, c[k].y, c[k].z);
                }
                glEnd();
            }
        }
    }
    return 0;
}
