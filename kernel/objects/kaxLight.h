#pragma once
// One light source with the parameters of an OpenGL light. The "LIGHT" element of the scene text
// writes only what differs from the defaults: numbers and modes as start-tag attributes, colours
// and vectors as child elements.
#include "kadColor.h"
#include "kadTuple4.h"
#include "kadVector3.h"
#include "kaxObject.h"

class kaxTagList;

enum KAX_LIGHT_POS { KAX_LIGHT_POS_DIRECTIONAL = 0, KAX_LIGHT_POS_POSITIONAL = 1 };
enum KAX_LIGHT_STYLE { KAX_LIGHT_STYLE_HEAD = 0, KAX_LIGHT_STYLE_SCENE = 1 };

class kaxLight : public kaxObject {
    KAX_DECLARE_TYPE(kaxLight)
public:
    // Note the order: the cutoff comes before the exponent. The position's fourth component comes
    // from the position mode.
    kaxLight(kadColor const &ambient = kadColor(0, 0, 0, 1), kadColor const &diffuse = kadColor(1, 1, 1, 1),
             kadColor const &specular = kadColor(1, 1, 1, 1), kadTuple4 const &position = kadTuple4(0, 0, 1, 0),
             KAX_LIGHT_POS positionMode = KAX_LIGHT_POS_DIRECTIONAL, KAX_LIGHT_STYLE style = KAX_LIGHT_STYLE_SCENE,
             kadVector3 const &spotDirection = kadVector3(0, 0, -1), bool valid = true, float spotCutoff = 180.0f,
             float spotExponent = 0.0f, float constantAttenuation = 1.0f, float linearAttenuation = 0.0f,
             float quadraticAttenuation = 0.0f);
    kaxLight(kaxLight const &o);
    ~kaxLight() override;
    kaxLight &operator=(kaxLight const &o);

    StrPtr GetSlotCaption() const override;
    bool operator==(kaxObject const &o) const override;
    bool operator!=(kaxObject const &o) const override;
    using kaxObject::operator<;
    using kaxObject::operator>;
    using kaxObject::operator<=;
    using kaxObject::operator>=;

    void SetAmbient(kadColor const &c) { m_ambient = c; }
    void SetDiffuse(kadColor const &c) { m_diffuse = c; }
    void SetSpecular(kadColor const &c) { m_specular = c; }
    void SetPosition(kadTuple4 const &p) { m_position = p; }
    void SetPositionMode(KAX_LIGHT_POS m) { m_position[3] = m == KAX_LIGHT_POS_POSITIONAL ? 1.0f : 0.0f; }
    void SetSpotDirection(kadVector3 const &d) { m_direction = d; }
    void SetSpotExponent(float e) { m_exponent = e; }
    // Accepts 0..90 and exactly 180; otherwise false and the old cutoff stays.
    bool SetSpotCutoff(float c);
    void SetAttenuation0(float a) { m_constant = a; }
    void SetAttenuation1(float a) { m_linear = a; }
    void SetAttenuation2(float a) { m_quadratic = a; }
    void SetValid(bool v) { m_valid = v; }
    void Validate() { m_valid = true; }
    void Invalidate() { m_valid = false; }
    void SetStyle(KAX_LIGHT_STYLE s) { m_style = s; }

    kadColor const &GetAmbient() const { return m_ambient; }
    kadColor const &GetDiffuse() const { return m_diffuse; }
    kadColor const &GetSpecular() const { return m_specular; }
    kadTuple4 GetPosition() const { return m_position; }
    KAX_LIGHT_POS GetPositionMode() const { return m_position[3] != 0.0f ? KAX_LIGHT_POS_POSITIONAL : KAX_LIGHT_POS_DIRECTIONAL; }
    kadVector3 const &GetSpotDirection() const { return m_direction; }
    float GetSpotExponent() const { return m_exponent; }
    float GetSpotCutoff() const { return m_cutoff; }
    float GetAttenuation0() const { return m_constant; }
    float GetAttenuation1() const { return m_linear; }
    float GetAttenuation2() const { return m_quadratic; }
    bool GetValid() const { return m_valid; }
    KAX_LIGHT_STYLE GetStyle() const { return m_style; }

protected:
    StrPtr onPrint() override;
    bool ReadStart(kaxSerializer &s) override;
    bool ReadInternal(kaxSerializer &s) override;
    bool ReadEnd(kaxSerializer &s) override;
    bool WriteStart(kaxSerializer &s) const override;
    bool WriteInternal(kaxSerializer &s) const override;
    bool WriteEnd(kaxSerializer &s) const override;
    int onCvtTagToID(StrPtr const &tag) const override;
    StrPtr const &onCvtIDToTag(int id) const override;

private:
    static void count_up();

    kadColor m_ambient;
    kadColor m_diffuse;
    kadColor m_specular;
    kadTuple4 m_position;
    kadVector3 m_direction;
    float m_exponent;
    float m_cutoff;
    float m_constant;
    float m_linear;
    float m_quadratic;
    bool m_valid;
    KAX_LIGHT_STYLE m_style;

    // The light's names, alive while any light exists (the prototype keeps it for the process).
    static unsigned _count;
    static kaxTagList *_tag_list;
};
