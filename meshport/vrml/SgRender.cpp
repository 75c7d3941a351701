// The OpenGL renderer: the pass over groups, transforms, shapes, lights, appearances, materials and
// textures, the pick naming of drawn geometry, the selection pick, the texture-loader hook and the
// projection parameters. Geometry drawing is SgRenderGeometry.cpp.
#include <GL/gl.h>
#include <GL/glu.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "SgAnchor.h"
#include "SgAppearance.h"
#include "SgBillboard.h"
#include "SgDirectionalLight.h"
#include "SgGroup.h"
#include "SgImageTexture.h"
#include "SgLOD.h"
#include "SgMaterial.h"
#include "SgNode.h"
#include "SgOGLControl.h"
#include "SgPartition.h"
#include "SgPath.h"
#include "SgPixelTexture.h"
#include "SgRender.h"
#include "SgShape.h"
#include "SgSwitch.h"
#include "SgTextureTransform.h"
#include "SgTransform.h"
#include "SgTraverse.h"
#include "SgUrl.h"
#include "SgViewpoint.h"

namespace {
// Shared by all nodes: after five warnings in the process SgNode::ExecTraverse stays silent.
int g_warningBudget = 5;
// May be null; image textures are then skipped and their shapes drawn untextured.
SgTextureLoader g_textureLoader = &SgDefaultTextureLoader;
// The emissive colour of the material traversed last, for geometry drawn without lighting.
// SgMaterial writes it and SgUnlitColour hands it out.
float g_unlitColour[4] = {0.0f, 0.0f, 0.0f, 0.0f};
constexpr float kPi = 3.1415927f;
constexpr float kToDegrees = 180.0f / kPi;

bool DrawMaterials()
{
    return true;
}
bool DrawTextures()
{
    return true;
}
}

const float* SgUnlitColour()
{
    return g_unlitColour;
}

// Pushes the current pick in mode 1 and the current root index in mode 2; a negative value or
// another mode pushes nothing. Each call needs a matching SgPopPickName.
void SgPushPickName()
{
    int mode = SgTraverseMode();
    int value = mode == 1 ? SgCurrentPick() : mode == 2 ? SgCurrentRootIndex() : -1;
    if ((mode == 1 || mode == 2) && value >= 0)
        glPushName(static_cast<GLuint>(value));
}

// Works out the condition again instead of remembering what the push did. The mode and the sign of
// the value must therefore be the same as at the push, or the name stack loses its balance.
void SgPopPickName()
{
    int mode = SgTraverseMode();
    int value = mode == 1 ? SgCurrentPick() : mode == 2 ? SgCurrentRootIndex() : -1;
    if ((mode == 1 || mode == 2) && value >= 0)
        glPopName();
}

// Fallback for node types without a traversal of their own. Returning 0 lets the parent group go
// on with the next child.
int SgNode::ExecTraverse(SgMatrix*)
{
    if (!Visible())
        return 0;
    if (g_warningBudget > 0) {
        std::fprintf(stderr, "Warning!!  SgNode::ExecTraverse is called.\n");
        std::fprintf(stderr, "   Owner = %s\n", ClassName());
        --g_warningBudget;
    }
    return 0;
}

// ---------------------------------------------------------------------------------------------------
// Grouping nodes

int SgTraverseGroup(SgNode* group, SgMFNode& children, SgMatrix* state)
{
    // The pick name is taken before the sensor's index replaces it, and given back with it.
    const bool named = std::strcmp(group->ClassName(), "SgGroup") == 0;
    // The transform, billboard and anchor traversals push a name before they call this function,
    // so only a plain group is named here; otherwise their name would be on the stack twice.
    if (named)
        SgPushPickName();
    const int count = children.GetCount();
    SgNode* const* kids = children.GetArray();
    SgNode* sensor = nullptr;
    // The search stops at the first child that answers 0, so one group adds at most one descriptor
    // in a pass.
    for (int i = 0; i < count && !sensor; ++i)
        if (kids[i] && kids[i]->PointingSensorTest() == 0)
            sensor = kids[i];
    int previous = 0;
    // The descriptor ties the sensor to this group and to the matrix reached so far. Its index
    // becomes the current pick, so that names pushed by the children lead back to this sensor,
    // while the outer index is kept for later.
    if (sensor) {
        SgSensorDescriptor d;
        d.SetSensor(sensor);
        d.SetScope(group);
        if (state)
            d.SetMatrix(*state);
        previous = SgExchangeCurrentPick(SgAddSensorDescriptor(d));
    }
    int result = 0;
    // Count and array are read afresh on each turn, so a child that alters the list does not leave
    // the loop with an old pointer. Null entries are skipped but still counted: the root index is
    // the position in the list.
    for (int i = 0; i < children.GetCount(); ++i) {
        SgNode* child = children.GetArray()[i];
        if (!child)
            continue;
        SgPushRootIndex(i);
        result = child->ExecTraverse(state);
        SgPopRootIndex();
        // Leaves only the loop; the pick and the name below still have to be restored.
        if (result != 0)
            break;
    }
    // Must come before the pop, which looks at the current pick to decide whether a name was
    // pushed.
    if (sensor)
        SgSetCurrentPick(previous);
    if (named)
        SgPopPickName();
    return result;
}

int SgGroup::ExecTraverse(SgMatrix* state)
{
    if (!Visible())
        return 0;
    return SgTraverseGroup(this, children, state);
}

// Follows the transform twice: in the matrix handed to the children, which ends up in sensor
// descriptors and level selection, and on the OpenGL stack, which places the geometry. Both have
// to describe the same transform. A child's failure is not passed on, so the siblings of this node
// are still drawn.
int SgTransform::ExecTraverse(SgMatrix* state)
{
    if (!Visible())
        return 0;
    SgMatrix local;
    BuildMatrix(local);
    // A null state means nothing lies above this node, so the local matrix stands alone.
    SgMatrix child = state ? SgMatrix::Multiply(*state, local) : local;
    const SgVec3f& t = *translation.Get();
    const SgVec3f& c = *center.Get();
    const SgRotation& r = *rotation.Get();
    const SgRotation& so = *scaleOrientation.Get();
    const SgVec3f& s = *scale.Get();
    SgPushPickName();
    glPushMatrix();
    // OpenGL applies these calls to a vertex from last to first: centre to the origin, scale along
    // the scaleOrientation axes, rotate, move back, translate. With centre (1, 0, 0) and scale (2,
    // 1, 1) alone, the point (2, 0, 0) goes to (1, 0, 0), (2, 0, 0) and then (3, 0, 0).
    glTranslated(t.x, t.y, t.z);
    glTranslated(c.x, c.y, c.z);
    glRotated(r.angle * kToDegrees, r.axis.x, r.axis.y, r.axis.z);
    glRotated(so.angle * kToDegrees, so.axis.x, so.axis.y, so.axis.z);
    glScaled(s.x, s.y, s.z);
    glRotated(-so.angle * kToDegrees, so.axis.x, so.axis.y, so.axis.z);
    glTranslated(-c.x, -c.y, -c.z);
    SgTraverseGroup(this, children, &child);
    glPopMatrix();
    SgPopPickName();
    return 0;
}

int SgBillboard::ExecTraverse(SgMatrix* state)
{
    if (!Visible())
        return 0;
    SgPushPickName();
    SgTraverseGroup(this, children, state);
    std::fprintf(stderr, "SgBillboard::ExecTraverse\n");
    std::fprintf(stderr, "  Warning : Not Completed Yet.\n");
    SgPopPickName();
    return 0;
}

int SgAnchor::ExecTraverse(SgMatrix* state)
{
    if (!Visible())
        return 0;
    // An exact class name test: a derived class with a name of its own pushes nothing here.
    const bool named = std::strcmp(ClassName(), "SgAnchor") == 0;
    if (named)
        SgPushPickName();
    SgTraverseGroup(this, children, state);
    if (named)
        SgPopPickName();
    return 0;
}

int SgLOD::ExecTraverse(SgMatrix* state)
{
    if (!Visible())
        return 0;
    SgPushPickName();
    // The level depends on the accumulated matrix, and only the chosen child is traversed. Its
    // result is held back until the name has been popped.
    SgNode* chosen = SelectLevel(state ? *state : SgMatrix());
    int result = chosen ? chosen->ExecTraverse(state) : 0;
    SgPopPickName();
    return result;
}

int SgSwitch::ExecTraverse(SgMatrix* state)
{
    if (!Visible())
        return 0;
    // No choice draws nothing and counts as success. Unlike SgLOD, a switch pushes no pick name.
    SgNode* chosen = ChosenChild();
    return chosen ? chosen->ExecTraverse(state) : 0;
}

// ---------------------------------------------------------------------------------------------------
// Shapes, appearance, material, textures, lights

int SgShape::ExecTraverse(SgMatrix* state)
{
    if (!Visible())
        return 0;
    // Texturing starts switched off for each shape, so one without a texture does not take over
    // that of the shape before; the texture nodes turn it on again.
    glDisable(GL_TEXTURE_2D);
    // The appearance goes first because it sets the OpenGL state the geometry is drawn with. A
    // failure ends the shape and is reported to the parent.
    if (SgNode* a = *appearance.Get(); a && a->ExecTraverse(state) != 0)
        return 1;
    if (SgNode* g = *geometry.Get(); g && g->ExecTraverse(state) != 0)
        return 1;
    glPushMatrix();
    // Puts the texture matrix back to identity, so that a texture transform does not reach the
    // next shape, and leaves the modelview matrix selected.
    glMatrixMode(GL_TEXTURE);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    return 0;
}

int SgAppearance::ExecTraverse(SgMatrix* state)
{
    if (!Visible())
        return 0;
    SgNode* order[3] = {nullptr, nullptr, nullptr};
    int n = 0;
    // The material has to come before the texture: a texture with three components replaces the
    // diffuse colour the material has just set. Empty slots are skipped below.
    if (DrawMaterials())
        order[n++] = *material.Get();
    if (DrawTextures())
        order[n++] = *texture.Get();
    if (DrawMaterials() || DrawTextures())
        order[n++] = *textureTransform.Get();
    for (int i = 0; i < n; ++i)
        if (order[i]) {
            int r = order[i]->ExecTraverse(state);
            if (r != 0)
                return r;
        }
    return 0;
}

int SgMaterial::ExecTraverse(SgMatrix*)
{
    if (!Visible())
        return 0;
    const float t = *transparency.Get();
    // Blending is set either way, since the state stays on from one material to the next. A
    // transparency of 0.25 gives an alpha of 0.75.
    if (t != 0.0f) {
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    } else {
        glDisable(GL_BLEND);
    }
    const float a = 1.0f - t;
    const SgCol& d = *diffuseColor.Get();
    const SgCol& s = *specularColor.Get();
    const SgCol& e = *emissiveColor.Get();
    const float ai = *ambientIntensity.Get();
    const float diffuse[4] = {d.r, d.g, d.b, a};
    const float specular[4] = {s.r, s.g, s.b, a};
    const float emission[4] = {e.r, e.g, e.b, a};
    // The ambient colour is a share of the diffuse one: an intensity of 0.2 with a red of 0.8
    // gives 0.16.
    const float ambient[4] = {ai * d.r, ai * d.g, ai * d.b, a};
    glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, diffuse);
    glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, specular);
    glMaterialfv(GL_FRONT_AND_BACK, GL_EMISSION, emission);
    glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, ambient);
    g_unlitColour[0] = e.r;
    g_unlitColour[1] = e.g;
    g_unlitColour[2] = e.b;
    g_unlitColour[3] = 0.0f;
    // Scales the field's 0 to 1 onto OpenGL's 0 to 128 and cuts off the fraction: 0.2 becomes 25.
    glMateriali(GL_FRONT_AND_BACK, GL_SHININESS, static_cast<int>(*shininess.Get() * 128.0f));
    return 0;
}

namespace {
// Has OpenGL generate the texture coordinates from the object's own x and y, times planeScale. At
// 0.5 an object from -1 to 1 spans one repeat of the image, at 1.0 it spans two.
void EnableTexturing(unsigned name, float planeScale)
{
    glEnable(GL_TEXTURE_2D);
    glTexEnvf(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glTexGenf(GL_S, GL_TEXTURE_GEN_MODE, GL_OBJECT_LINEAR);
    glTexGenf(GL_T, GL_TEXTURE_GEN_MODE, GL_OBJECT_LINEAR);
    const float s[4] = {planeScale, 0.0f, 0.0f, 0.0f};
    const float t[4] = {0.0f, planeScale, 0.0f, 0.0f};
    glTexGenfv(GL_S, GL_OBJECT_PLANE, s);
    glTexGenfv(GL_T, GL_OBJECT_PLANE, t);
    glEnable(GL_TEXTURE_GEN_S);
    glEnable(GL_TEXTURE_GEN_T);
    glBindTexture(GL_TEXTURE_2D, name);
}

// Texels are multiplied with the lit colour, so a white diffuse colour lets the image's own
// colours through. It also sets the diffuse alpha to 1.
void WhiteDiffuse()
{
    const float white[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, white);
}
}

// Drops a stale texture object, loads and uploads the image if there is none, then binds it. Cases
// without a usable image return 0, so the shape is still drawn. A current control must exist
// whenever a texture is released or created.
int SgImageTexture::ExecTraverse(SgMatrix*)
{
    if (!Visible())
        return 0;
    SgOGLControl* control = SgOGLControl::Current();
    // The fields have changed since the upload. With the name at 0 the block below loads the image
    // again.
    if (Valid() == 0 && TextureName() != 0) {
        control->ReleaseTexture(TextureName());
        SetTextureName(0);
        SetValid(1);
    }
    // A name OpenGL no longer knows is treated like no name at all, and the image is loaded again.
    if (TextureName() == 0 || !glIsTexture(TextureName())) {
        // An image that could not be read is not tried again until the fields change.
        if (Failed())
            return 0;
        const char* path = url.GetUrl(2, 0);
        if (!path || !path[0])
            return 0;
        int components = 0;
        unsigned char handled = 0;
        SgLoadedImage* image = g_textureLoader ? g_textureLoader(path, &components, &handled) : nullptr;
        // The loader did not take this kind of file, or there is no loader. This is not marked as
        // failed, so the next pass asks again and a loader installed later gets its turn.
        if (!handled)
            return 0;
        if (!image) {
            // The shape is drawn untextured and the pass goes on.
            std::fprintf(stderr, "Texture Read Error.\n");
            SetFailed(1);
            return 0;
        }
        ComponentsRef() = components;
        unsigned name = 0;
        control->CreateTexture(image->width, image->height, components, image->pixels, *repeatS.Get(),
                               *repeatT.Get(), &name);
        SetTextureName(name);
        SetValid(1);
        // Released with std::free, so a loader has to allocate both the pixels and the structure
        // with malloc.
        std::free(image->pixels);
        std::free(image);
        if (name == 0)
            return 0;
    }
    EnableTexturing(TextureName(), 1.0f);
    if (Components() == 3)
        WhiteDiffuse();
    return 0;
}

// Same course as the image texture, except that the pixels come straight from the field and
// nothing is loaded or freed.
int SgPixelTexture::ExecTraverse(SgMatrix*)
{
    if (!Visible())
        return 0;
    SgOGLControl* control = SgOGLControl::Current();
    if (Valid() == 0 && TextureName() != 0) {
        control->ReleaseTexture(TextureName());
        SetTextureName(0);
        SetValid(1);
    }
    const SgImage& img = *image.Get();
    if (TextureName() == 0) {
        // An empty image leaves the shape untextured and is not an error.
        if (!img.Pixels() || img.Width() <= 0 || img.Height() <= 0)
            return 0;
        unsigned name = 0;
        control->CreateTexture(img.Width(), img.Height(), img.Components(), img.Pixels(), *repeatS.Get(),
                               *repeatT.Get(), &name);
        SetTextureName(name);
        SetValid(1);
        if (name == 0)
            return 0;
    }
    EnableTexturing(TextureName(), 0.5f);
    if (img.Components() == 3)
        WhiteDiffuse();
    return 0;
}

int SgTextureTransform::ExecTraverse(SgMatrix*)
{
    if (!Visible())
        return 0;
    const SgVec2f& c = *center.Get();
    const SgVec2f& s = *scale.Get();
    const SgVec2f& t = *translation.Get();
    glPushMatrix();
    glMatrixMode(GL_TEXTURE);
    glLoadIdentity();
    glTranslatef(c.x, c.y, 0.0f);
    glScalef(s.x, s.y, 1.0f);
    glRotatef(*rotation.Get() * kToDegrees, 0.0f, 0.0f, 1.0f);
    glTranslatef(t.x, t.y, 0.0f);
    // Later nodes and the shape's geometry expect the modelview matrix to be selected. The texture
    // matrix set here lasts until SgShape resets it.
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    return 0;
}

// All directional lights share GL_LIGHT1, so the one traversed last decides its settings, and one
// that is off disables it.
int SgDirectionalLight::ExecTraverse(SgMatrix*)
{
    if (!Visible())
        return 0;
    if (*on.Get() != SG_TRUE) {
        glDisable(GL_LIGHT1);
        return 0;
    }
    glEnable(GL_LIGHT1);
    const SgCol& c = *color.Get();
    const float diffuse[4] = {c.r, c.g, c.b, 1.0f};
    const float specular[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    const float ai = *ambientIntensity.Get();
    const float ambient[4] = {ai, ai, ai, 1.0f};
    glLightfv(GL_LIGHT1, GL_DIFFUSE, diffuse);
    glLightfv(GL_LIGHT1, GL_SPECULAR, specular);
    glLightfv(GL_LIGHT1, GL_AMBIENT, ambient);
    SgVec3f d = *direction.Get();
    if (d.NotUnit()) {
        d.Normalize();
        // Stored normalized so that the warning is given once.
        direction.Set(d);
        std::fprintf(stderr, "SgDirectionalLight::Traverse()\n");
        std::fprintf(stderr, "  Unnormalized Direction Detected.\n");
        std::fprintf(stderr, "  Automatically Normalizing.\n");
    }
    // The last component 0 marks a light at infinity, and OpenGL wants the vector towards the
    // light: direction (0, 0, -1) becomes (0, 0, 1, 0). The modelview matrix of this moment is
    // applied to it.
    const float position[4] = {-d.x, -d.y, -d.z, 0.0f};
    glLightfv(GL_LIGHT1, GL_POSITION, position);
    return 0;
}

// ---------------------------------------------------------------------------------------------------
// Selection pick, projection and the view query of drag sensors

int SgPartition::Pick(int x, int y)
{
    // Draws the scene in selection mode around the pointer and returns the innermost name of the
    // first hit record, or -1 when there is none.
    SgViewpoint* vp = SgViewpoint::Bound();
    if (!vp)
        return -1;
    GLuint buffer[256];
    // The buffer has to be set before selection mode is entered, and the name stack only reacts to
    // calls made in that mode.
    glSelectBuffer(256, buffer);
    glRenderMode(GL_SELECT);
    glInitNames();
    // A bottom name for the whole scene, so geometry outside any named group still yields a record
    // with one name.
    glPushName(89766231u);
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // Pointer rows count from the top and OpenGL's from the bottom: in a viewport 400 high, y =
    // 100 becomes 300. The pick region of 3 by 3 pixels must be multiplied in before the
    // perspective.
    gluPickMatrix(x, viewport[3] - y, 3, 3, viewport);
    const double aspect = viewport[3] > 0 ? static_cast<double>(viewport[2]) / viewport[3] : 1.0;
    gluPerspective(*vp->fieldOfView.Get() * kToDegrees, aspect, 1.0, vp->farDistance);
    // The view matrix leads from the eye to the world, while drawing needs the way back, hence the
    // inverse.
    float inverse[16];
    if (vp->viewMatrix.GetInverse(inverse) == 0)
        glMultMatrixf(inverse);
    glMatrixMode(GL_MODELVIEW);
    Traverse(1);
    glPopName();
    // Leaving selection mode returns the number of records, negative when the buffer overflowed;
    // both that and 0 mean no pick.
    GLint hits = glRenderMode(GL_RENDER);
    if (hits <= 0)
        return -1;
    // The first record: name count, depths, then the names; its last name is the innermost.
    GLuint names = buffer[0];
    // The names start at the fourth entry, so at most 253 fit. This also keeps the later copy
    // within hit, and the count of at least 1 makes its last index valid.
    if (names == 0 || 3 + names > 256)
        return -1;
    SgPath path;
    if (path.Set(static_cast<int>(names), reinterpret_cast<const int*>(buffer + 3)) != 0)
        return -1;
    int hit[256];
    int count = 0;
    path.Get(&count, hit);
    // The root name alone (a hit outside every sensor's group) is answered as it stands: the
    // descriptor look-up finds nothing for it.
    return hit[count - 1];
}

// Each pointer may be null when its value is not wanted. Without a bound viewpoint the field of
// view is 45 degrees; the two distances are fixed values and do not come from the viewpoint.
void GetProjection(float* fieldOfView, float* aspect, float* nearDistance, float* farDistance)
{
    SgViewpoint* vp = SgViewpoint::Bound();
    if (fieldOfView)
        *fieldOfView = vp ? *vp->fieldOfView.Get() * 180.0f / kPi : 45.0f;
    float viewport[4] = {0.0f, 0.0f, 1.0f, 1.0f};
    glGetFloatv(GL_VIEWPORT, viewport);
    if (aspect)
        *aspect = viewport[3] != 0.0f ? viewport[2] / viewport[3] : 1.0f;
    if (nearDistance)
        *nearDistance = 0.5f;
    if (farDistance)
        *farDistance = 10000.0f;
}

// Has the signature of SgViewQuery, so it can be given to SgPlaneSensor::SetViewQuery. A viewport
// without area is reported as 1; width and height are written in both cases and must not be null.
int SgRendererViewQuery(float* fieldOfView, float* aspect, int* width, int* height)
{
    GetProjection(fieldOfView, aspect, nullptr, nullptr);
    GLint viewport[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_VIEWPORT, viewport);
    *width = viewport[2];
    *height = viewport[3];
    return viewport[2] > 0 && viewport[3] > 0 ? 0 : 1;
}

// Multiplies onto the current matrix, so the caller has to select and reset the projection matrix
// first.
void SgViewpoint::Projection(int width, int height) const
{
    const double a = height > 0 ? static_cast<double>(width) / height : 1.0;
    // Serves as a zoom factor below, not as a clipping distance; 0 is replaced by 1 to keep the
    // divisions valid.
    const double nearD = nearDistance != 0.0f ? nearDistance : 1.0;
    if (IsPerspective()) {
        gluPerspective(*fieldOfView.Get() * kToDegrees, a, 0.1, farDistance);
        // A factor of 1 moves nothing; 2 gives (1 - 0.5) * 10 and brings the scene 5 units nearer.
        glTranslatef(0.0f, 0.0f, static_cast<float>((1.0 - 1.0 / nearD) * 10.0));
    } else {
        // The visible half height is 4 / nearD, so a factor of 2 shows 2 units either way and
        // doubles the size on screen.
        glOrtho(-a * 4.0 / nearD, a * 4.0 / nearD, -4.0 / nearD, 4.0 / nearD, -farDistance, farDistance);
    }
}

// ---------------------------------------------------------------------------------------------------
// Texture loader

void SetTextureLoader(SgTextureLoader loader)
{
    g_textureLoader = loader;
}

SgTextureLoader GetTextureLoader()
{
    return g_textureLoader;
}

namespace {
// Built byte by byte, so neither the host's byte order nor the alignment matters: 36 04 00 00 in
// hex gives 1078. The casts come before the shifts to keep the top byte out of a sign bit.
std::uint32_t Le32(const unsigned char* p)
{
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}
unsigned Le16(const unsigned char* p)
{
    return static_cast<unsigned>(p[0]) | static_cast<unsigned>(p[1]) << 8;
}
}

// Reads an uncompressed BMP into RGB rows of three bytes per pixel. A null result with handled 0
// means another kind of file, with handled 1 a BMP that could not be read; SgImageTexture gives up
// only on the second.
SgLoadedImage* SgDefaultTextureLoader(const char* path, int* components, unsigned char* handled)
{
    *handled = 0;
    const char* dot = path ? std::strrchr(path, '.') : nullptr;
    if (!dot || CompareNoCase(dot + 1, "bmp") != 0)
        return nullptr;
    *handled = 1;
    *components = 3;
    std::FILE* f = std::fopen(path, "rb");
    if (!f)
        return nullptr;
    // The file header of 14 bytes and the basic info header of 40; a shorter file is refused.
    unsigned char head[54];
    SgLoadedImage* image = nullptr;
    if (std::fread(head, 1, sizeof head, f) == sizeof head && head[0] == 'B' && head[1] == 'M') {
        const std::uint32_t offset = Le32(head + 10);
        const std::int32_t width = static_cast<std::int32_t>(Le32(head + 18));
        std::int32_t height = static_cast<std::int32_t>(Le32(head + 22));
        const unsigned bits = Le16(head + 28);
        const std::uint32_t compression = Le32(head + 30);
        const bool topDown = height < 0;
        // The lowest height has no positive counterpart: it is refused with the other bad sizes.
        if (topDown)
            height = height == INT32_MIN ? 0 : -height;
        const bool plain = (bits == 24 && compression == 0) || (bits == 32 && (compression == 0 || compression == 3)) ||
                           (bits == 8 && compression == 0);
        if (plain && width > 0 && height > 0 && width <= 16384 && height <= 16384) {
            unsigned char palette[256 * 4] = {};
            // The palette follows the info header, whose size varies and is read from the file.
            // With 256 zeroed entries any index byte stays in range, even when the file holds
            // fewer.
            if (bits == 8) {
                const std::uint32_t headerSize = Le32(head + 14);
                std::fseek(f, 14 + static_cast<long>(headerSize), SEEK_SET);
                if (std::fread(palette, 1, sizeof palette, f) == 0)
                    std::memset(palette, 0, sizeof palette);
            }
            // Rows are padded to a multiple of four bytes: 5 pixels of 24 bits take 15 bytes and
            // are stored in 16.
            const std::size_t stride = (static_cast<std::size_t>(width) * bits / 8 + 3) & ~static_cast<std::size_t>(3);
            const std::size_t w = static_cast<std::size_t>(width), h = static_cast<std::size_t>(height);
            // Nothing is allocated for rows the file does not hold: a header of a few bytes may
            // claim 16384 rows of 16384 pixels.
            long fileSize = -1;
            if (std::fseek(f, 0, SEEK_END) == 0)
                fileSize = std::ftell(f);
            // Testing the offset first keeps the subtraction from wrapping, and dividing avoids a
            // product that could overflow. With a stride of 300 and 100 rows, 29999 bytes hold
            // only 99 rows and are refused.
            if (fileSize < 0 || offset > static_cast<std::uint64_t>(fileSize) ||
                (static_cast<std::uint64_t>(fileSize) - offset) / stride < h) {
                std::fclose(f);
                return nullptr;
            }
            unsigned char* row = static_cast<unsigned char*>(std::malloc(stride));
            unsigned char* pixels = static_cast<unsigned char*>(std::malloc(w * h * 3));
            image = static_cast<SgLoadedImage*>(std::malloc(sizeof(SgLoadedImage)));
            // One flag gathers all failures, so everything is released in one place below; free
            // accepts the null pointers of failed allocations.
            bool ok = row && pixels && image && std::fseek(f, static_cast<long>(offset), SEEK_SET) == 0;
            // The result starts with the bottom row, as OpenGL expects: of three rows stored top
            // down, the first goes to output row 2.
            for (std::size_t y = 0; ok && y < h; ++y) {
                ok = std::fread(row, 1, stride, f) == stride;
                // Rows run bottom to top in the file unless the height was negative.
                unsigned char* out = pixels + (topDown ? h - 1 - y : y) * w * 3;
                for (std::size_t x = 0; ok && x < w; ++x) {
                    // A palette entry takes four bytes, as does a 32-bit pixel. Both start with
                    // blue, green and red, which are swapped to RGB; the fourth byte is ignored.
                    const unsigned char* in = bits == 8 ? palette + 4 * row[x] : row + x * (bits / 8);
                    out[3 * x] = in[2];
                    out[3 * x + 1] = in[1];
                    out[3 * x + 2] = in[0];
                }
            }
            std::free(row);
            // On success the caller takes over the pixels and the structure and frees both;
            // otherwise both are freed here and null is returned.
            if (ok) {
                image->width = width;
                image->height = height;
                image->pixels = pixels;
            } else {
                std::free(pixels);
                std::free(image);
                image = nullptr;
            }
        }
    }
    std::fclose(f);
    return image;
}
