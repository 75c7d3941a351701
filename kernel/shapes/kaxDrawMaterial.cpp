// The drawing context's materials and colours, its texture binding and upload, the opacity of
// draw objects and its table of eight lights.
#include <GL/gl.h>

#include "kaxDraw.h"
#include "kaxDrawObject.h"
#include "kaxTextureData.h"
#include "kaxTextureManager.h"

// ---------------------------------------------------------------------------------------------
// Materials

// A change sent inside a primitive or into a list being made leaves OpenGL's current state
// other than the record says (or says it only once the primitive or list is done).
void kaxDraw::colourChanged()
{
    // Counts each call, even when the new value equals the old one.
    ++m_colourChanges;
    // With the flag cleared, the next setMaterial sends all four values instead of comparing them
    // with the record.
    if (m_primitive != PRIM_NONE || m_compiling)
        m_materialKnown = false;
}

// Sends the colour at once and records it. setMaterial compares m_colorFunc with this function's
// address to learn whether values are going straight to OpenGL.
void kaxDraw::setColor(kadColor const &c)
{
    glColor4fv(c.data());
    m_material.SetColor(c);
    colourChanged();
}

void kaxDraw::setSpecular(kadColor const &c)
{
    glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, c.data());
    m_material.SetSpecular(c);
    colourChanged();
}

void kaxDraw::setEmission(kadColor const &c)
{
    glMaterialfv(GL_FRONT_AND_BACK, GL_EMISSION, c.data());
    m_material.SetEmission(c);
    colourChanged();
}

void kaxDraw::setShininess(float s)
{
    glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, s);
    m_material.SetShininess(s);
    colourChanged();
}

// Applies the four values through the member function pointers, so the pointers decide whether
// they reach OpenGL. Values that OpenGL is known to hold already are not sent again.
void kaxDraw::setMaterial(kaxMaterial const &m)
{
    bool const sending = m_colorFunc == &kaxDraw::setColor;
    // Inside a primitive or a list being made nothing may be skipped, and nothing sent may be
    // marked as known.
    bool const outside = m_primitive == PRIM_NONE && !m_compiling;
    // For two faces in a row with equal materials, drawn outside a primitive and a list, the first
    // call sends and sets the flag and the second returns here without touching OpenGL. One
    // differing value sends all four.
    if (sending && outside && m_materialKnown && m.GetColor() == m_material.GetColor() &&
        m.GetSpecular() == m_material.GetSpecular() && m.GetEmission() == m_material.GetEmission() &&
        m.GetShininess() == m_material.GetShininess())
        return;
    (this->*m_colorFunc)(m.GetColor());
    (this->*m_specularFunc)(m.GetSpecular());
    (this->*m_emissionFunc)(m.GetEmission());
    (this->*m_shininessFunc)(m.GetShininess());
    // Other setters say nothing about OpenGL's state, so the flag must stay as it is.
    if (!sending)
        return;
    // OpenGL holds the whole material now, unless it went into a list some other code makes (a
    // kept walk is drawn while it is made).
    if (outside && !m_materialKnown && m_materialTrusted && m_foreign == 0) {
        // GL_LIST_INDEX gives the name of the list being made, or 0 for none. With m_keptList at
        // 7, an index of 0 or 7 sets the flag and 9 leaves it false. The query runs only while the
        // flag is unset, so a run of known materials does not pay for it.
        GLint compiling = 0;
        glGetIntegerv(GL_LIST_INDEX, &compiling);
        m_materialKnown = compiling == 0 || (m_keptList != 0 && static_cast<unsigned>(compiling) == m_keptList);
    }
}

// Both ways the record is dropped, so the next setMaterial sends in full. While trust is off
// setMaterial does not set the flag again, and so goes on sending.
void kaxDraw::TrustMaterial(bool on)
{
    m_materialTrusted = on;
    m_materialKnown = false;
}

// Brackets code that may change OpenGL's material behind the record. The brackets nest: after two
// enters and one leave the count is 1, and setMaterial still does not mark its values as known.
void kaxDraw::EnterForeign()
{
    ++m_foreign;
    m_materialKnown = false;
}

void kaxDraw::LeaveForeign()
{
    // An unmatched leave must not take the count below zero, or later brackets would no longer
    // balance.
    if (m_foreign > 0)
        --m_foreign;
    // Cleared on leaving too, so that the first setMaterial after the bracket sends everything.
    m_materialKnown = false;
}

// Writes the record alone: no OpenGL call, no count and no change of the known flag. The texture
// id kept in the same record is left as it was.
void kaxDraw::setMaterialRecord(kaxMaterial const &m)
{
    m_material.SetColor(m.GetColor());
    m_material.SetSpecular(m.GetSpecular());
    m_material.SetEmission(m.GetEmission());
    m_material.SetShininess(m.GetShininess());
}

void kaxDraw::SetMaterial(kaxMaterial const &m)
{
    // A material given by value belongs to no material id, so the current id is dropped. The
    // single-value setters below do the same.
    m_materialID = kNone;
    setMaterial(m);
}

void kaxDraw::SetColor(kadColor const &c)
{
    m_materialID = kNone;
    (this->*m_colorFunc)(c);
}

void kaxDraw::SetColor(float r, float g, float b, float a)
{
    SetColor(kadColor(r, g, b, a));
}

// Reads four floats, alpha included; a three-float array is too short. The other pointer overloads
// need four as well.
void kaxDraw::SetColor(float const *c)
{
    SetColor(kadColor(c[0], c[1], c[2], c[3]));
}

void kaxDraw::SetSpecular(kadColor const &c)
{
    m_materialID = kNone;
    (this->*m_specularFunc)(c);
}

void kaxDraw::SetSpecular(float r, float g, float b, float a)
{
    SetSpecular(kadColor(r, g, b, a));
}

void kaxDraw::SetSpecular(float const *c)
{
    SetSpecular(kadColor(c[0], c[1], c[2], c[3]));
}

void kaxDraw::SetEmission(kadColor const &c)
{
    m_materialID = kNone;
    (this->*m_emissionFunc)(c);
}

void kaxDraw::SetEmission(float r, float g, float b, float a)
{
    SetEmission(kadColor(r, g, b, a));
}

void kaxDraw::SetEmission(float const *c)
{
    SetEmission(kadColor(c[0], c[1], c[2], c[3]));
}

void kaxDraw::SetShininess(float s)
{
    m_materialID = kNone;
    // Serves as a range check only: a value that the scratch material's SetShininess turns down is
    // not passed on, though the material id is dropped either way.
    static kaxMaterial scratch;
    if (scratch.SetShininess(s))
        (this->*m_shininessFunc)(s);
}

// A vertex's own material goes before the object's, which counts only if some vertex has none.
// With vertex materials 2, kNone, 2 and object material 5, entries 2 and 5 must both be opaque;
// with 2, 2, 2 entry 5 is not looked at. An object without vertices is opaque.
bool kaxDraw::IsOpaque(kaxDrawObject const &object) const
{
    unsigned nv = LengthVertex(), nm = LengthMaterial();
    bool objectNeeded = false;
    for (unsigned k = 0; k < object.GetNumVertex(); ++k) {
        unsigned id = object.GetVertexIDAt(k);
        // Ids outside the vertex table are skipped, which covers corners still unset: their id is
        // the largest unsigned value.
        if (id >= nv)
            continue;
        unsigned material = (*m_vertices)[id].GetMaterialID();
        if (material == kNone) {
            objectNeeded = true;
            continue;
        }
        // A material id outside the table counts as opaque.
        if (material < nm && !(*m_materials)[material].IsOpaque())
            return false;
    }
    if (objectNeeded) {
        unsigned material = object.GetMaterialID();
        if (material < nm && !(*m_materials)[material].IsOpaque())
            return false;
    }
    return true;
}

// An empty table gives true.
bool kaxDraw::AllMaterialsOpaque() const
{
    for (unsigned i = 0, n = LengthMaterial(); i < n; ++i)
        if (!(*m_materials)[i].IsOpaque())
            return false;
    return true;
}

// ---------------------------------------------------------------------------------------------
// Textures

void kaxDraw::SetTextureID(unsigned id)
{
    // Ignored while a primitive is open, since setWithTexture would end it.
    if (m_primitive == PRIM_NONE && (m_drawMode & 4))
        setWithTexture(id);
}

// Data must not be null. The texture id in the record is left to the caller, setWithTexture.
void kaxDraw::_set_texture(kaxTextureData *data)
{
    // Going from one texture to another, texturing is already enabled, so the enable is sent only
    // when there was none.
    if (!m_texture)
        glEnable(GL_TEXTURE_2D);
    m_texture = data;
    glBindTexture(GL_TEXTURE_2D, data->GetListID());
}

// Returns true only if the binding changed. An id for which no data is found, or a context without
// a manager, turns texturing off.
bool kaxDraw::setWithTexture(unsigned id)
{
    kaxTextureManager *tm = textureManager();
    kaxTextureData *data = tm ? tm->TexDataAt(id) : nullptr;
    // Also holds when both are null: an unknown id with no texture bound leaves an open primitive
    // alone.
    if (data == m_texture)
        return false;
    // OpenGL does not allow binding or enabling between glBegin and glEnd, so the primitive is
    // ended first. A caller in the middle of one must begin again when it gets true.
    end();
    if (data) {
        _set_texture(data);
    } else {
        glDisable(GL_TEXTURE_2D);
        glBindTexture(GL_TEXTURE_2D, 0);
        m_texture = nullptr;
        // The record gets kNone, not the id that led to no data.
        id = kNone;
    }
    m_material.SetTextureID(id);
    return true;
}

// Has the signature of setWithTexture but ignores the id: the outcome is no texture, whichever is
// asked for.
bool kaxDraw::setWithoutTexture(unsigned)
{
    if (!m_texture)
        return false;
    end();
    glDisable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, 0);
    m_texture = nullptr;
    m_material.SetTextureID(kNone);
    return true;
}

// Works on whatever texture is bound to GL_TEXTURE_2D, so the caller must bind the right one
// first.
void kaxDraw::registTexture(kaxTextureData const &texture)
{
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, texture.RepeatS() ? GL_REPEAT : GL_CLAMP);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, texture.RepeatT() ? GL_REPEAT : GL_CLAMP);
    GLint components;
    GLenum format;
    // A depth of 24 uploads three components and 32 four. Another depth returns with just the wrap
    // modes set and no image.
    if (texture.Depth() == 24) {
        components = 3;
        format = GL_RGB;
    } else if (texture.Depth() == 32) {
        components = 4;
        format = GL_RGBA;
    } else {
        return;
    }
    if (!texture.Data() || texture.X() <= 0 || texture.Y() <= 0)
        return;
    // Rows are laid out with the bitmap's own alignment (tight for every width but a 24-bit
    // texture one pixel wide).
    glPixelStorei(GL_UNPACK_ALIGNMENT, texture.Alignment() > 0 ? texture.Alignment() : 1);
    glTexImage2D(GL_TEXTURE_2D, 0, components, texture.X(), texture.Y(), 0, format, GL_UNSIGNED_BYTE, texture.Data());
    // Leaves the alignment at 1, which is neither OpenGL's default of 4 nor the value from before
    // the call.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
}

// ---------------------------------------------------------------------------------------------
// Lights

void kaxDraw::_place_light_vectors(unsigned place, kaxLight const &light, bool position, bool direction)
{
    GLenum id = GL_LIGHT0 + place;
    // OpenGL transforms both vectors by the modelview matrix at the moment they are given. Under
    // the identity they are eye coordinates, so a head light stays fixed to the viewer; other
    // styles use the matrix the caller has loaded.
    bool head = light.GetStyle() == KAX_LIGHT_STYLE_HEAD;
    if (head) {
        // The pop below restores the matrix but not the mode, which stays GL_MODELVIEW.
        glMatrixMode(GL_MODELVIEW);
        glPushMatrix();
        glLoadIdentity();
    }
    // Each is placed under the matrix loaded when it is given: a change of one leaves the other
    // where it was put.
    if (position)
        glLightfv(id, GL_POSITION, light.GetPosition().data());
    if (direction)
        glLightfv(id, GL_SPOT_DIRECTION, light.GetSpotDirection().data());
    if (head)
        glPopMatrix();
}

// Sends a whole light to OpenGL. The caller must have loaded the modelview matrix the light is to
// be placed under.
void kaxDraw::_set_light(unsigned place, kaxLight const &light)
{
    GLenum id = GL_LIGHT0 + place;
    glLightfv(id, GL_AMBIENT, light.GetAmbient().data());
    glLightfv(id, GL_DIFFUSE, light.GetDiffuse().data());
    glLightfv(id, GL_SPECULAR, light.GetSpecular().data());
    _place_light_vectors(place, light);
    glLightf(id, GL_SPOT_EXPONENT, light.GetSpotExponent());
    glLightf(id, GL_SPOT_CUTOFF, light.GetSpotCutoff());
    glLightf(id, GL_CONSTANT_ATTENUATION, light.GetAttenuation0());
    glLightf(id, GL_LINEAR_ATTENUATION, light.GetAttenuation1());
    glLightf(id, GL_QUADRATIC_ATTENUATION, light.GetAttenuation2());
    if (light.GetValid())
        glEnable(id);
    else
        glDisable(id);
}

// Copies the light into the first free place, 0 to 7, and returns that place, or kNone when all
// are taken. The table owns the copy until DetachLight. With 0 and 1 taken the answer is 2; once 0
// is detached, the next light gets 0.
unsigned kaxDraw::AttachLight(kaxLight const &light)
{
    for (unsigned i = 0; i < 8; ++i)
        if (!m_lights[i]) {
            m_lights[i] = new kaxLight(light);
            _set_light(i, *m_lights[i]);
            return i;
        }
    return kNone;
}

bool kaxDraw::DetachLight(unsigned place)
{
    if (!_check_light_attached(place))
        return false;
    delete m_lights[place];
    // Null marks the place as free for AttachLight.
    m_lights[place] = nullptr;
    glDisable(GL_LIGHT0 + place);
    return true;
}

bool kaxDraw::SetLight(unsigned place, kaxLight const &light)
{
    if (!_check_light_attached(place))
        return false;
    *m_lights[place] = light;
    _set_light(place, light);
    return true;
}

// Like the other single-value setters, changes the table's copy and sends just that parameter, so
// the placed vectors stay put. An empty place returns false and sends nothing.
bool kaxDraw::SetAmbient(unsigned place, kadColor const &c)
{
    if (!_check_light_attached(place))
        return false;
    m_lights[place]->SetAmbient(c);
    glLightfv(GL_LIGHT0 + place, GL_AMBIENT, c.data());
    return true;
}

bool kaxDraw::SetDiffuse(unsigned place, kadColor const &c)
{
    if (!_check_light_attached(place))
        return false;
    m_lights[place]->SetDiffuse(c);
    glLightfv(GL_LIGHT0 + place, GL_DIFFUSE, c.data());
    return true;
}

bool kaxDraw::SetSpecular(unsigned place, kadColor const &c)
{
    if (!_check_light_attached(place))
        return false;
    m_lights[place]->SetSpecular(c);
    glLightfv(GL_LIGHT0 + place, GL_SPECULAR, c.data());
    return true;
}

bool kaxDraw::SetPosition(unsigned place, kadTuple4 const &p)
{
    if (!_check_light_attached(place))
        return false;
    m_lights[place]->SetPosition(p);
    kaxLight placed(*m_lights[place]);
    placed.SetPosition(p);
    // Only the position goes through the present matrix; the spot direction keeps its earlier
    // placement.
    _place_light_vectors(place, placed, true, false);
    return true;
}

bool kaxDraw::SetPositionMode(unsigned place, KAX_LIGHT_POS mode)
{
    if (!_check_light_attached(place))
        return false;
    m_lights[place]->SetPositionMode(mode);
    // OpenGL has no parameter for the mode, so the position is sent again from the changed light.
    _place_light_vectors(place, *m_lights[place], true, false);
    return true;
}

bool kaxDraw::SetSpotDirection(unsigned place, kadVector3 const &d)
{
    if (!_check_light_attached(place))
        return false;
    m_lights[place]->SetSpotDirection(d);
    _place_light_vectors(place, *m_lights[place], false, true);
    return true;
}

bool kaxDraw::SetSpotExponent(unsigned place, float e)
{
    if (!_check_light_attached(place))
        return false;
    m_lights[place]->SetSpotExponent(e);
    glLightf(GL_LIGHT0 + place, GL_SPOT_EXPONENT, e);
    return true;
}

bool kaxDraw::SetSpotCutoff(unsigned place, float c)
{
    // The place must be checked first, as the second test dereferences it. False therefore means
    // an empty place or a refused cutoff, and in both cases OpenGL is not told.
    if (!_check_light_attached(place) || !m_lights[place]->SetSpotCutoff(c))
        return false;
    glLightf(GL_LIGHT0 + place, GL_SPOT_CUTOFF, c);
    return true;
}

bool kaxDraw::SetAttenuation0(unsigned place, float a)
{
    if (!_check_light_attached(place))
        return false;
    m_lights[place]->SetAttenuation0(a);
    glLightf(GL_LIGHT0 + place, GL_CONSTANT_ATTENUATION, a);
    return true;
}

bool kaxDraw::SetAttenuation1(unsigned place, float a)
{
    if (!_check_light_attached(place))
        return false;
    m_lights[place]->SetAttenuation1(a);
    glLightf(GL_LIGHT0 + place, GL_LINEAR_ATTENUATION, a);
    return true;
}

bool kaxDraw::SetAttenuation2(unsigned place, float a)
{
    if (!_check_light_attached(place))
        return false;
    m_lights[place]->SetAttenuation2(a);
    glLightf(GL_LIGHT0 + place, GL_QUADRATIC_ATTENUATION, a);
    return true;
}

bool kaxDraw::SetLightSwitch(unsigned place, bool on)
{
    if (!_check_light_attached(place))
        return false;
    // The copy's flag is kept in step because _set_light switches the light by it.
    m_lights[place]->SetValid(on);
    if (on)
        glEnable(GL_LIGHT0 + place);
    else
        glDisable(GL_LIGHT0 + place);
    return true;
}

bool kaxDraw::SetLightStyle(unsigned place, KAX_LIGHT_STYLE style)
{
    if (!_check_light_attached(place))
        return false;
    // A new style means another matrix for the vectors, so they are placed again. Without the
    // test, repeating the same style would move a light that is not a head light to wherever the
    // present matrix puts it.
    if (m_lights[place]->GetStyle() != style) {
        m_lights[place]->SetStyle(style);
        _place_light_vectors(place, *m_lights[place]);
    }
    return true;
}

// Each getter leaves out untouched and returns false for an empty place. EXPR may use light and
// place; the switch getter uses only place, hence maybe_unused.
#define KAX_LIGHT_GETTER(NAME, TYPE, EXPR)                                                         \
    bool kaxDraw::NAME(unsigned place, TYPE &out) const                                            \
    {                                                                                              \
        if (!_check_light_attached(place))                                                         \
            return false;                                                                          \
        [[maybe_unused]] kaxLight const &light = *m_lights[place];                                 \
        out = EXPR;                                                                                \
        return true;                                                                               \
    }
// Values come from the table's copy, so vectors are as stored there and not in the eye coordinates
// OpenGL keeps. GetLightSwitch alone asks OpenGL.
KAX_LIGHT_GETTER(GetLight, kaxLight, light)
KAX_LIGHT_GETTER(GetAmbient, kadColor, light.GetAmbient())
KAX_LIGHT_GETTER(GetDiffuse, kadColor, light.GetDiffuse())
KAX_LIGHT_GETTER(GetSpecular, kadColor, light.GetSpecular())
KAX_LIGHT_GETTER(GetPosition, kadTuple4, light.GetPosition())
KAX_LIGHT_GETTER(GetPositionMode, KAX_LIGHT_POS, light.GetPositionMode())
KAX_LIGHT_GETTER(GetSpotDirection, kadVector3, light.GetSpotDirection())
KAX_LIGHT_GETTER(GetSpotExponent, float, light.GetSpotExponent())
KAX_LIGHT_GETTER(GetSpotCutoff, float, light.GetSpotCutoff())
KAX_LIGHT_GETTER(GetAttenuation0, float, light.GetAttenuation0())
KAX_LIGHT_GETTER(GetAttenuation1, float, light.GetAttenuation1())
KAX_LIGHT_GETTER(GetAttenuation2, float, light.GetAttenuation2())
KAX_LIGHT_GETTER(GetLightStyle, KAX_LIGHT_STYLE, light.GetStyle())
KAX_LIGHT_GETTER(GetLightSwitch, bool, glIsEnabled(GL_LIGHT0 + place) == GL_TRUE)
#undef KAX_LIGHT_GETTER
